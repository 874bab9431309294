#include "edsimporter.h"

#include "devicefilestorage.h"
#include "edsdescriptionkeys.h"

#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"
#include "odlane/edsparser.h"

#include "eightbittext.h"
#include "helper.h"

#include <QRegularExpression>

#include <functional>
#include <tuple>

EDSImporter::EDSImporter() : parser(new EdsParser(this))
{
    connect(parser, &EdsParser::newIndex, this, &EDSImporter::newIndex, Qt::DirectConnection);
    connect(parser, &EdsParser::newSubIndex, this, &EDSImporter::newSubIndex, Qt::DirectConnection);
}

void EDSImporter::doImport()
{
    beginImport();
    writeFailed = false;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);
    dataBase->setThreadLock(true);

    subEntries.clear();
    outside.clear();
    notes.clear();
    writtenIndex = -1;
    writtenObjects = 0;
    bool noObjectTaken = false;
    // One transaction for the whole run: a file that is refused, or a write that fails at any
    // step, leaves the project as it was.
    bool loaded = false;
    formatError.clear();
    dataBase->runInTransaction([&]() {
        const QList<quint16> indices = dataBase->getIndexList(line);
        existingIndices = QSet<quint16>(indices.cbegin(), indices.cend());
        loaded = parser->LoadEds(importFile);
        if (!loaded || writeFailed || !formatError.isEmpty())
            return false;
        // A file that states objects and gives none is no import: its header alone would make
        // another device's comment and information the line's. A file of a header only is one.
        if (writtenObjects == 0 && statesObjects(parser->iniFile())) {
            noObjectTaken = true;
            return false;
        }
        const auto step = [this](const std::function<bool()> &write) {
            if (!writeFailed && !write())
                writeFailed = true;
        };
        step([this]() { return subEntries.isEmpty() || dataBase->addSubIndices(subEntries); });
        step([this]() { return importDescriptionSettings(parser->iniFile()); });
        step([this]() { return addMissingPdoObjects(); });
        step([this]() { return importDescriptionComments(); });
        return !writeFailed;
    });
    // Said of a file the run takes, where its other remarks go.
    if (loaded && formatError.isEmpty() && !writeFailed
        && parser->iniFile().encoding() == EightBitText::Encoding::Windows1252)
        Q_EMIT importError(EightBitText::windows1252Remark(importFile));
    if (loaded && !formatError.isEmpty()) {
        // Nothing of a file that contradicts itself is kept.
        failImport(formatError);
    } else if (!loaded) {
        // Nothing of an unreadable file may replace the line's description settings.
        failImport(tr("The file %1 could not be read as an EDS or DCF file: %2")
                       .arg(importFile, parser->errorString()));
    } else if (noObjectTaken) {
        // Why each object was left out, as for a run that goes through.
        reportLeftOut();
        failImport(tr("No object of %1 could be imported, so nothing of it was taken, its comment and device "
                      "information neither; the project is left as it was.")
                       .arg(importFile));
    } else if (writeFailed) {
        failImport(tr("The content of %1 could not be written into the project, which was left as it "
                      "was: %2")
                       .arg(importFile, dataBase->getLastError()));
    } else {
        // The file and device information is an EDS file's yield as its objects are.
        const EdsIniFile &ini = parser->iniFile();
        for (const char *section : {"FileInfo", "DeviceInfo", "DummyUsage", "Comments"}) {
            if (ini.hasSection(QLatin1String(section)))
                yieldWithoutWrites();
        }
        reportLeftOut();
        if (const QStringList unread = unreadParts(); !unread.isEmpty())
            Q_EMIT importError(tr("%n section(s) or key(s) of %1 were not read; the project keeps nothing of them:\n%2",
                                  nullptr, int(unread.size()))
                                   .arg(importFile, listed(unread)));
    }

    dataBase->setThreadLock(false);
    finishImport();
}

void EDSImporter::newIndex(const CANopen::CANopenIndex &object)
{
    if (!dataBase)
        return;
    if (!inIndexRange(object.index)) {
        outside.insert(object.index);
        return;
    }
    // An object the line holds already is replaced as a whole: none of its old sub-objects
    // may stay beside the file's (connections to it are kept).
    if (existingIndices.contains(object.index) && !dataBase->deleteIndex(line, object.index, true))
        writeFailed = true;
    ObjectDataBase::INDEX_DATA_T data;
    data.name = object.parameterName;
    markLiteral(data.name, data.metadata);
    data.objecttype = object.objectType;
    // What the file says, also when it says nothing (a RECORD without DataType): the record's
    // default would invent UNSIGNED8.
    data.datatype = object.dataType;
    writtenIndex = -1;
    if (dataBase->addIndex(line, object.index, data)) {
        ++writtenObjects;
        writtenIndex = object.index;
        lastObject = data;
    } else {
        writeFailed = true;
    }

    // Compact storage stands for its sub-objects; other tools also write it for RECORDs (PDO
    // mapping objects of DCF files), which would otherwise arrive without any.
    if ((object.objectType != CANopen::OC_ARRAY && object.objectType != CANopen::OC_RECORD)
        || object.compactSubObj == 0)
        return;
    // A DCF's "[xxxxValue]" section holds the entries' values, as ParameterValue does for
    // written-out entries; its NrOfEntries counts the values it lists.
    const EdsIniFile &ini = parser->iniFile();
    const QString valueSection = QStringLiteral("%1Value").arg(object.index, 4, 16, QLatin1Char('0'));
    QHash<int, QString> entryKeys;
    if (!checkValueSection(ini, valueSection, object.compactSubObj, entryKeys))
        return;
    // The entries' values by the rule of written-out entries: the object's DefaultValue is the
    // default of each entry, the count that of sub-index 0.
    auto applyValue = [&](ObjectDataBase::SUBINDEX_DATA_T &entry, const QString &key, bool hasDefault) {
        const bool hasValue = !key.isEmpty() && ini.contains(valueSection, key);
        DeviceFileStorage::takeValues(entry,
                                      {hasDefault, entry.defaultvalue, hasValue,
                                       hasValue ? ini.value(valueSection, key) : QString()},
                                      dcfMode);
    };

    ObjectDataBase::SUBINDEX_DATA_T first;
    first.name = QStringLiteral("Highest subindex supported");
    first.datatype = CAN::DT_UNSIGNED8;
    first.accesstype = QStringLiteral("ro");
    first.pdomapping = PDOMapping(PDOMapping::NoMapping);
    first.defaultvalue = QString::number(object.compactSubObj);
    // Unchecked limits span the type, as for written-out entries.
    COHelper::getDefaultLimits(first.datatype, first.lowlimit, first.uplimit);
    // Sub-index 0 of a mapping object is the number of mapped entries, which the listed values
    // are; of other objects it stays the highest sub-index, whatever number of values is listed.
    // A dynamic mapping writes that number too, so it takes the record's access type.
    const bool mapping = COHelper::isPdoMappingIndex(object.index);
    applyValue(first, mapping ? QStringLiteral("NrOfEntries") : QString(), true);
    if (mapping && !object.accessType.isEmpty())
        first.accesstype = object.accessType;
    if (!dataBase->addSubIndex(line, object.index, 0, first))
        writeFailed = true;

    const QMap<QString, QString> names = parser->getCompactSubObjNames(object.index);
    for (int sub = 1; sub <= object.compactSubObj; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T entry;
        entry.name = names.value(QString::number(sub),
                                 object.parameterName + QLatin1Char(' ') + QString::number(sub));
        markLiteral(entry.name, entry.metadata);
        entry.datatype = object.dataType;
        COHelper::getDefaultLimits(entry.datatype, entry.lowlimit, entry.uplimit);
        entry.accesstype = object.accessType;
        entry.defaultvalue = object.defaultValue;
        entry.pdomapping = PDOMapping(object.pdoMapping ? PDOMapping::Optional : PDOMapping::NoMapping);
        applyValue(entry, entryKeys.value(sub), !object.defaultValue.isEmpty());
        // What the file cannot say of an entry, by the rule of written-out entries.
        DeviceFileStorage::deriveImplementation(entry, object.index, quint8(sub));
        if (!dataBase->addSubIndex(line, object.index, quint8(sub), entry))
            writeFailed = true;
    }
}

void EDSImporter::reportLeftOut()
{
    if (const QStringList remarks = parser->remarks() + notes; !remarks.isEmpty())
        Q_EMIT importError(tr("%n section(s) or line(s) of %1 were left out or read once:\n%2", nullptr,
                              int(remarks.size()))
                               .arg(importFile, listed(remarks)));
    reportOutsideRange(outsideSections());
}

QStringList EDSImporter::outsideSections() const
{
    QStringList places;
    if (outside.isEmpty())
        return places;
    const EdsIniFile &ini = parser->iniFile();
    for (const QString &section : ini.sectionNames()) {
        quint16 index = 0;
        int subIndex = -1;
        if (EdsParser::parseObjectSectionName(section, index, subIndex) && subIndex < 0 && outside.contains(index))
            places << tr("line %1: section [%2]").arg(ini.sectionLine(section)).arg(section);
    }
    return places;
}

bool EDSImporter::statesObjects(const EdsIniFile &ini)
{
    static const QRegularExpression objectLike(QStringLiteral("^[0-9a-f]{4}(sub|$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString &section : ini.sectionNames()) {
        if (objectLike.match(section).hasMatch())
            return true;
    }
    for (const char *list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        for (const QString &key : ini.keys(QLatin1String(list))) {
            if (key.compare(QLatin1String("SupportedObjects"), Qt::CaseInsensitive) != 0)
                return true;
        }
    }
    return false;
}

QStringList EDSImporter::unreadParts() const
{
    // The keys of an object's or sub-object's section that the parser reads.
    static const QStringList objectKeys = {
        QStringLiteral("ParameterName"), QStringLiteral("ObjectType"),    QStringLiteral("DataType"),
        QStringLiteral("AccessType"),    QStringLiteral("DefaultValue"),  QStringLiteral("ParameterValue"),
        QStringLiteral("PDOMapping"),    QStringLiteral("LowLimit"),      QStringLiteral("HighLimit"),
        QStringLiteral("ObjFlags"),      QStringLiteral("Denotation"),    QStringLiteral("SubNumber"),
        QStringLiteral("CompactSubObj"),
    };
    // [FileInfo]: the items the project keeps, and the stamps of the file itself (its name,
    // format version, description and times), which a file written from the project states
    // anew.
    static const QStringList fileInfoKeys = {
        QStringLiteral("FileVersion"),      QStringLiteral("FileRevision"),     QStringLiteral("CreatedBy"),
        QStringLiteral("ModifiedBy"),       QStringLiteral("FileName"),         QStringLiteral("EDSVersion"),
        QStringLiteral("Description"),      QStringLiteral("CreationTime"),     QStringLiteral("CreationDate"),
        QStringLiteral("ModificationTime"), QStringLiteral("ModificationDate"),
    };
    // Read whole: device information and dummy usage (the keys no item models are kept as
    // they are), the comment lines and the object lists. The parser names what it leaves out
    // of them, and of the name and value lists of compact objects.
    static const QStringList wholeSections = {
        QStringLiteral("DeviceInfo"),       QStringLiteral("DummyUsage"),      QStringLiteral("Comments"),
        QStringLiteral("MandatoryObjects"), QStringLiteral("OptionalObjects"), QStringLiteral("ManufacturerObjects"),
    };
    static const QRegularExpression parserSection(QStringLiteral("^[0-9a-f]{4}(sub|name$|value$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // A section of a vendor's own may hold thousands of keys: a few name it.
    constexpr qsizetype namedKeys = 5;

    const EdsIniFile &ini = parser->iniFile();
    QStringList parts;
    const auto unreadKeys = [&](const QString &section, const QStringList &read) {
        for (const QString &key : ini.keys(section)) {
            if (!read.contains(key, Qt::CaseInsensitive))
                parts << tr("line %1: [%2] %3").arg(ini.keyLine(section, key)).arg(section, key);
        }
    };
    for (const QString &section : ini.sectionNames()) {
        quint16 index = 0;
        int subIndex = -1;
        if (EdsParser::parseObjectSectionName(section, index, subIndex)) {
            // A section left out, or outside the range, is named as such.
            if (inIndexRange(index) && parser->delivered(section))
                unreadKeys(section, objectKeys);
            continue;
        }
        if (parserSection.match(section).hasMatch() || wholeSections.contains(section, Qt::CaseInsensitive))
            continue;
        if (section.compare(QLatin1String("FileInfo"), Qt::CaseInsensitive) == 0) {
            unreadKeys(section, fileInfoKeys);
            continue;
        }
        // The node-ID the line has already is no statement lost: the EDS written from the line
        // gives it so.
        if (section.compare(QLatin1String("DeviceComissioning"), Qt::CaseInsensitive) == 0
            && ini.contains(section, QStringLiteral("NodeID"))) {
            bool known = false;
            const quint64 nodeId = Helper::toUInt64(
                dataBase->getGeneralSettingList(QStringLiteral("co_node_id")).storedElement(line), &known);
            bool read = false;
            if (known && Helper::toUInt64(ini.value(section, QStringLiteral("NodeID")), &read) == nodeId && read) {
                unreadKeys(section, {QStringLiteral("NodeID")});
                continue;
            }
        }
        const QStringList keys = ini.keys(section);
        QString keyText = keys.mid(0, namedKeys).join(QLatin1String(", "));
        if (keys.size() > namedKeys)
            keyText += tr(" and %n more key(s)", nullptr, int(keys.size() - namedKeys));
        parts << (keys.isEmpty() ? tr("line %1: section [%2]").arg(ini.sectionLine(section)).arg(section)
                                 : tr("line %1: section [%2] (%3)").arg(ini.sectionLine(section)).arg(section, keyText));
    }
    return parts;
}

bool EDSImporter::checkValueSection(const EdsIniFile &ini, const QString &section, int compactSubObj,
                                    QHash<int, QString> &entryKeys)
{
    if (!ini.hasSection(section))
        return true;
    // Whatever the section lists must be an entry the object has: a value for another
    // sub-index, or a count beyond the entries, would be lost or invented.
    QString fault;
    bool ok = false;
    const QString count = ini.value(section, QStringLiteral("NrOfEntries"));
    const quint64 entries = Helper::toUInt64(count, &ok);
    if (!ok)
        fault = tr("NrOfEntries \"%1\" is not a number").arg(count);
    else if (entries > quint64(compactSubObj))
        fault = tr("NrOfEntries %1 is more than the %2 entries of CompactSubObj").arg(entries).arg(compactSubObj);
    for (const QString &key : ini.keys(section)) {
        if (!fault.isEmpty())
            break;
        if (key.compare(QLatin1String("NrOfEntries"), Qt::CaseInsensitive) == 0)
            continue;
        bool isNumber = false;
        const uint sub = key.toUInt(&isNumber);
        if (!isNumber || sub == 0 || sub > uint(compactSubObj)) {
            fault = tr("\"%1\" is not an entry 1 to %2 of the object").arg(key).arg(compactSubObj);
        } else if (const auto first = entryKeys.constFind(int(sub)); first != entryKeys.cend()) {
            notes << tr("line %1: [%2] %3 gives entry %4 again, which %5 on line %6 gives first; it was left out.")
                         .arg(ini.keyLine(section, key))
                         .arg(section, key)
                         .arg(sub)
                         .arg(*first)
                         .arg(ini.keyLine(section, *first));
        } else {
            entryKeys.insert(int(sub), key);
        }
    }
    if (fault.isEmpty())
        return true;
    if (formatError.isEmpty())
        formatError = tr("%1, section [%2]: %3.").arg(importFile, section, fault);
    return false;
}

void EDSImporter::markLiteral(const QString &name, ObjectDataBase::MetadataMap &metadata)
{
    if (name.contains(QLatin1Char('$')) || name.contains(QLatin1Char('{')))
        metadata.insert(ObjectDataBase::literalNameKey(), QStringLiteral("1"));
}

void EDSImporter::newSubIndex(const CANopenSubindex &sub)
{
    if (!dataBase || !inIndexRange(sub.index))
        return;
    // Each sub-object comes from a section of its own: the file's sections bound their number.
    // A real section takes far more than 64 characters, which bounds what a file of bare
    // headers can make us reserve. The entry is filled where it stays.
    if (subEntries.isEmpty()) {
        const EdsIniFile &ini = parser->iniFile();
        subEntries.reserve(qMin(ini.sectionCount(), ini.text().size() / 64));
    }
    ObjectDataBase::SUBINDEX_DATA_T &data =
        subEntries.emplaceBack(line, sub.index, sub.subIndex, ObjectDataBase::SUBINDEX_DATA_T()).data;
    data.datatype = sub.dataType;
    data.accesstype = sub.accessType;
    data.name = sub.parameterName;
    markLiteral(data.name, data.metadata);
    // A DCF entry without ParameterValue keeps its default value.
    DeviceFileStorage::takeValues(
        data, {sub.hasDefaultValue, sub.defaultValue, sub.hasParameterValue, sub.parameterValue}, dcfMode);
    data.denotation = sub.denotation;
    data.refuseread = sub.refuseRead;
    data.refusewrite = sub.refuseWrite;

    PDOMapping mapping(sub.pdoMapping ? PDOMapping::Optional : PDOMapping::NoMapping);
    if (sub.pdoMapping) {
        if (data.accesstype == QLatin1String("ro") || data.accesstype == QLatin1String("rwr"))
            mapping.setValue(PDOMapping::TPDO);
        else if (data.accesstype == QLatin1String("wo") || data.accesstype == QLatin1String("rww"))
            mapping.setValue(PDOMapping::RPDO);
    }
    data.pdomapping = mapping;

    if (sub.hasLimits) {
        data.lowlimit = sub.lowLimit;
        data.uplimit = sub.highLimit;
    } else {
        COHelper::getDefaultLimits(sub.dataType, data.lowlimit, data.uplimit);
    }
    data.limitineds = sub.hasLimits;

    if (sub.subIndex == 1) {
        // An array takes the data type of its entries.
        const bool last = writtenIndex == sub.index;
        ObjectDataBase::INDEX_DATA_T object = last ? lastObject : ObjectDataBase::INDEX_DATA_T();
        if ((last || dataBase->getIndex(line, sub.index, object)) && object.objecttype == CANopen::OC_ARRAY) {
            object.datatype = sub.dataType;
            if (!dataBase->addIndex(line, sub.index, object))
                writeFailed = true;
            else if (last)
                lastObject = object;
        }
    }

    DeviceFileStorage::deriveImplementation(data, sub.index, sub.subIndex);
}

bool EDSImporter::importDescriptionSettings()
{
    EdsIniFile ini;
    return dataBase && ini.load(importFile) && importDescriptionSettings(ini);
}

bool EDSImporter::importDescriptionSettings(const EdsIniFile &ini)
{
    struct Group
    {
        const char *section;
        QStringList keys;
    };
    const Group groups[] = {
        {"FileInfo", {"FileVersion", "FileRevision", "CreatedBy", "ModifiedBy"}},
        {"DummyUsage", EdsDescriptionKeys::dummyUsage},
        {"DeviceInfo", QStringList{"VendorName", "ProductName", "OrderCode", "LSS_Supported"}
                           + EdsDescriptionKeys::baudRates
                           + QStringList{"NrOfRXPDO", "NrOfTXPDO",
                                         // written by the generator: without it a round trip
                                         // would lose it
                                         "Granularity"}},
    };
    bool ok = true;
    for (const Group &group : groups) {
        const QString section = QLatin1String(group.section);
        // A key the file leaves out is no statement about the device: nothing is stored.
        for (const QString &key : group.keys) {
            if (ini.contains(section, key))
                ok = dataBase->setDescriptionSetting(key, ini.value(section, key), line) && ok;
        }
    }

    // Keys of [DeviceInfo] and [DummyUsage] that the project does not model (CompactPDO,
    // Dummy0010, ...) are kept as they are, "key=value" per line, and written back.
    for (const auto &[section, item, modelled] :
         {std::tuple{QStringLiteral("DeviceInfo"), EdsDescriptionKeys::otherDeviceInfo, EdsDescriptionKeys::deviceInfo},
          std::tuple{QStringLiteral("DummyUsage"), EdsDescriptionKeys::otherDummyUsage, EdsDescriptionKeys::dummyUsage}}) {
        QStringList other;
        for (const QString &key : ini.keys(section)) {
            if (!modelled.contains(key, Qt::CaseInsensitive))
                other << key + QLatin1Char('=') + ini.value(section, key);
        }
        ok = dataBase->setDescriptionSetting(item, other.join(QLatin1Char('\n')), line) && ok;
    }

    // A damaged count must not make us run through billions of missing lines.
    const QString comments = QStringLiteral("Comments");
    const quint32 lines = qMin<quint32>(Helper::toUInt32(ini.value(comments, QStringLiteral("Lines"))),
                                        quint32(ini.keys(comments).size()));
    QString comment;
    for (quint32 k = 1; k <= lines; ++k)
        comment += ini.value(comments, QStringLiteral("Line%1").arg(k)) + QLatin1Char('\n');
    ok = dataBase->setDescriptionSetting(QStringLiteral("Comment"), comment, line) && ok;
    for (const QString &key : ini.keys(comments)) {
        if (!key.startsWith(QLatin1String("Line"), Qt::CaseInsensitive)
            || key.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0)
            continue;
        bool isNumber = false;
        const quint32 k = QStringView(key).sliced(4).toUInt(&isNumber);
        if (isNumber && k >= 1 && k <= lines && key.compare(QStringLiteral("Line%1").arg(k), Qt::CaseInsensitive) == 0)
            continue;
        notes << tr("line %1: [Comments] %2 lies beyond the %3 comment line(s) read (Lines=%4) and was left out.")
                     .arg(ini.keyLine(comments, key))
                     .arg(key)
                     .arg(lines)
                     .arg(ini.value(comments, QStringLiteral("Lines")));
    }
    return ok;
}

bool EDSImporter::addMissingPdoObjects()
{
    const quint32 rxCount = Helper::toUInt32(dataBase->getDescriptionSetting(QStringLiteral("NrOfRXPDO"), line));
    const quint32 txCount = Helper::toUInt32(dataBase->getDescriptionSetting(QStringLiteral("NrOfTXPDO"), line));

    struct Pass
    {
        quint16 first;
        quint16 last;
        quint32 count;
        int kind; // 0 receive communication, 1 transmit communication, 2 mapping only
    };
    const Pass passes[] = {
        {0x1400, 0x15FF, rxCount, 0},
        {0x1800, 0x19FF, txCount, 1},
        {0x1600, 0x17FF, rxCount, 2},
        {0x1A00, 0x1BFF, txCount, 2},
    };
    bool ok = true;
    for (const Pass &pass : passes) {
        if (quint32(dataBase->getIndexList(line, pass.first, pass.last).size()) >= pass.count)
            continue;
        // A count beyond the range would run into the neighbouring range's objects.
        const quint32 end = qMin<quint32>(quint32(pass.first) + pass.count, quint32(pass.last) + 1);
        for (quint32 i = pass.first; i < end; ++i) {
            const quint16 index = quint16(i);
            const quint16 mapping = pass.kind == 2 ? index : quint16(index + 0x200);
            // Only objects inside the chosen range are written, the added ones too.
            if (pass.kind != 2 && inIndexRange(index) && !dataBase->hasIndex(line, index))
                ok = addPdoCommunicationObject(index, pass.kind == 1) && ok;
            if (inIndexRange(mapping) && !dataBase->hasIndex(line, mapping))
                ok = addPdoMappingObject(mapping) && ok;
        }
    }
    return ok;
}

bool EDSImporter::addPdoCommunicationObject(quint16 index, bool transmit)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::OC_RECORD;
    object.name = transmit ? tr("Transmit PDO parameter %1").arg(index - 0x17FF)
                           : tr("Receive PDO parameter %1").arg(index - 0x13FF);
    bool ok = dataBase->addIndex(line, index, object);

    const QString highest = transmit ? QStringLiteral("5") : QStringLiteral("2");
    // The predefined connection set: the first four PDOs of each direction have COB-IDs
    // derived from the node-ID, the others start invalid.
    const quint16 number = transmit ? quint16(index - 0x1800) : quint16(index - 0x1400);
    const QString cobId = number < 4
        ? EdsParser::normalizeNodeIdExpression(QStringLiteral("$NODEID+0x%1")
                                                   .arg((transmit ? 0x180 : 0x200) + 0x100 * number, 0, 16))
        : QStringLiteral("0x80000000");
    struct Row
    {
        quint8 sub;
        const char *name;
        quint16 datatype;
        const char *access;
        QString defaultValue;
    };
    QList<Row> rows = {
        {0, "Number of Entries", 5, "ro", highest},
        {1, "COB-ID", 7, "rw", cobId},
        {2, "Transmission Type", 5, "rw", QStringLiteral("0xFF")},
    };
    if (transmit) {
        rows.append({3, "Inhibit Time", 6, "rw", QStringLiteral("0")});
        rows.append({5, "Event Timer", 6, "rw", QStringLiteral("0")});
    }
    // The defaults are all the project knows of these objects: the files written give them
    // in full (a file read back would otherwise hold them empty). No DCF gave a value.
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.lowlimit = QStringLiteral("0");
    data.uplimit = highest;
    for (const Row &row : rows) {
        data.name = QLatin1String(row.name);
        data.datatype = row.datatype;
        data.accesstype = QLatin1String(row.access);
        data.defaultvalue = row.defaultValue;
        ok = dataBase->addSubIndex(line, index, row.sub, data) && ok;
    }
    return ok;
}

bool EDSImporter::addPdoMappingObject(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::OC_RECORD;
    object.name = QStringLiteral("Mapping Parameter");
    bool ok = dataBase->addIndex(line, index, object);

    // Granularity 0 announces a mapping that cannot be changed: then it is read-only.
    // The file's own value: the project's item may hold a default the file never stated.
    bool known = false;
    const quint32 granularity =
        Helper::toUInt32(parser->iniFile().value(QStringLiteral("DeviceInfo"), QStringLiteral("Granularity")), &known);
    const bool fixed = known && granularity == 0;
    // Written back in full, as the communication objects are.
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.datatype = CAN::DT_UNSIGNED8;
    data.accesstype = fixed ? QStringLiteral("ro") : QStringLiteral("rw");
    data.name = QStringLiteral("Number of Entries");
    data.defaultvalue = QStringLiteral("8");
    data.lowlimit = QStringLiteral("0");
    data.uplimit = QStringLiteral("8");
    data.limitineds = true;
    ok = dataBase->addSubIndex(line, index, 0, data) && ok;
    // Entries are UNSIGNED32 mapping values over their whole range.
    data.datatype = CAN::DT_UNSIGNED32;
    data.defaultvalue = QStringLiteral("0x00000000");
    COHelper::getDefaultLimits(data.datatype, data.lowlimit, data.uplimit);
    data.limitineds = false;
    for (quint8 sub = 1; sub <= 8; ++sub) {
        data.name = tr("Mapping Entry %1").arg(sub);
        ok = dataBase->addSubIndex(line, index, sub, data) && ok;
    }
    return ok;
}

bool EDSImporter::importDescriptionComments()
{
    // The text the parse read: the comment lines are the ones it passed over.
    bool ok = true;
    QString header;  // the line that opened the current section
    QString comment; // its ";;" lines, each with its line end
    EdsIniFile::forEachLine(parser->iniFile().text(), [&](QStringView current) {
        if (current.startsWith(QLatin1String(";;"))) {
            comment += current.sliced(2);
            comment += QLatin1Char('\n');
        } else if (current.startsWith(QLatin1Char('['))) {
            ok = storeDescription(header, comment) && ok;
            header = current.toString();
            comment.clear();
        }
    });
    return storeDescription(header, comment) && ok;
}

bool EDSImporter::storeDescription(const QString &header, QString comment)
{
    const qsizetype close = header.indexOf(QLatin1Char(']'));
    quint16 index = 0;
    int subIndex = -1;
    if (comment.isEmpty() || close < 0
        || !EdsParser::parseObjectSectionName(header.mid(1, close - 1), index, subIndex) || !inIndexRange(index))
        return true;
    // The comments of a section left out go with it: they must not describe what the project
    // or the compact storage holds at that place.
    if (!parser->delivered(header.mid(1, close - 1).trimmed()))
        return true;
    // The last line end is not part of the description, or every round trip would add an
    // empty line.
    comment.chop(1);

    if (subIndex >= 0) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!dataBase->getSubIndex(line, index, quint8(subIndex), data))
            return true;
        data.description = comment;
        return dataBase->addSubIndex(line, index, quint8(subIndex), data);
    }

    ObjectDataBase::INDEX_DATA_T object;
    if (!dataBase->getIndex(line, index, object))
        return true;
    object.description = comment;
    bool ok = dataBase->addIndex(line, index, object);
    // Only a VAR's section also holds the entries of its sub-index 0; the sub-objects of a
    // RECORD or ARRAY have sections of their own.
    if (object.objecttype == CANopen::OC_ARRAY || object.objecttype == CANopen::OC_RECORD)
        return ok;
    ObjectDataBase::SUBINDEX_DATA_T data;
    if (dataBase->getSubIndex(line, index, 0, data)) {
        data.description = comment;
        ok = dataBase->addSubIndex(line, index, 0, data) && ok;
    }
    return ok;
}
