#include "edsimporter.h"

#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"
#include "odlane/edsparser.h"

#include "helper.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

EDSImporter::EDSImporter()
{
    parser = new EdsParser(this);
}

EDSImporter::~EDSImporter()
{
    subEntries.clear();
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

    delete parser.data();
    parser = new EdsParser(this);
    connect(parser, &EdsParser::newIndex, this, &EDSImporter::newIndex, Qt::DirectConnection);
    connect(parser, &EdsParser::newSubIndex, this, &EDSImporter::newSubIndex, Qt::DirectConnection);

    subEntries.clear();
    if (!parser->LoadEds(importFile)) {
        // Nothing of an unreadable file may replace the line's description settings.
        failImport(tr("The file %1 could not be read as an EDS or DCF file: %2")
                       .arg(importFile, parser->errorString()));
    } else {
        if (!subEntries.isEmpty() && !dataBase->addSubIndices(subEntries))
            writeFailed = true;
        dataBase->setCurrentLine(line);
        if (!importDescriptionSettings())
            writeFailed = true;
        if (!addMissingPdoObjects())
            writeFailed = true;
        if (!importDescriptionComments())
            writeFailed = true;
        if (writeFailed)
            failImport(tr("The content of %1 could not be written completely into the project: %2")
                           .arg(importFile, dataBase->getLastError()));
    }

    dataBase->setThreadLock(false);
    finishImport();
}

void EDSImporter::newIndex(const CANopen::CANopenIndex &object)
{
    if (!dataBase || !inRange(object.index))
        return;
    ObjectDataBase::INDEX_DATA_T data;
    data.name = object.parameterName;
    data.objecttype = object.objectType;
    if (object.dataType != 0)
        data.datatype = object.dataType;
    if (!dataBase->addIndex(line, object.index, data))
        writeFailed = true;

    if (object.objectType != CANopen::OC_ARRAY || object.compactSubObj == 0)
        return;

    ObjectDataBase::SUBINDEX_DATA_T first;
    first.name = QStringLiteral("Highest subindex supported");
    first.datatype = 5;
    first.accesstype = QStringLiteral("ro");
    first.pdomapping = PDOMapping(PDOMapping::NoMapping);
    first.defaultvalue = QString::number(object.compactSubObj);
    if (!dataBase->addSubIndex(line, object.index, 0, first))
        writeFailed = true;

    const QMap<QString, QString> names = parser ? parser->getCompactSubObjNames(object.index)
                                                : QMap<QString, QString>();
    for (int sub = 1; sub <= object.compactSubObj; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T entry;
        entry.name = names.value(QString::number(sub),
                                 object.parameterName + QLatin1Char(' ') + QString::number(sub));
        entry.datatype = object.dataType;
        entry.accesstype = object.accessType;
        entry.defaultvalue = object.defaultValue;
        entry.pdomapping = PDOMapping(object.pdoMapping ? PDOMapping::Optional : PDOMapping::NoMapping);
        if (!dataBase->addSubIndex(line, object.index, quint8(sub), entry))
            writeFailed = true;
    }
}

void EDSImporter::newSubIndex(const CANopenSubindex &sub)
{
    if (!dataBase || !inRange(sub.index))
        return;
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.datatype = sub.dataType;
    data.accesstype = sub.accessType;
    data.name = sub.parameterName;
    // A DCF entry without ParameterValue keeps its default value.
    data.defaultvalue = (dcfMode && sub.hasParameterValue) ? sub.parameterValue : sub.defaultValue;
    data.currentvalue = sub.parameterValue;
    data.dcfcomponent = !sub.parameterValue.isEmpty();
    data.denotation = sub.denotation;
    data.writedefaulttoeds = sub.hasDefaultValue ? 1 : 0;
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
        ObjectDataBase::INDEX_DATA_T object;
        if (dataBase->getIndex(line, sub.index, object) && object.objecttype == CANopen::OC_ARRAY) {
            object.datatype = sub.dataType;
            if (!dataBase->addIndex(line, sub.index, object))
                writeFailed = true;
        }
    }

    if (sub.dataType == CAN::DT_DOMAIN) {
        data.implementation = 2;
        data.varname = QStringLiteral("v_%1%2").arg(sub.index).arg(sub.subIndex);
    }

    subEntries.append(ObjectDataBase::SubEntry(line, sub.index, sub.subIndex, data));
}

bool EDSImporter::importDescriptionSettings()
{
    if (!dataBase)
        return false;
    EdsIniFile ini;
    if (!ini.load(importFile))
        return false;

    struct Group
    {
        const char *section;
        QStringList keys;
    };
    const Group groups[] = {
        {"FileInfo", {"FileVersion", "FileRevision", "CreatedBy", "ModifiedBy"}},
        {"DummyUsage", {"Dummy0001", "Dummy0002", "Dummy0003", "Dummy0004", "Dummy0005",
                        "Dummy0006", "Dummy0007"}},
        {"DeviceInfo", {"VendorName", "ProductName", "OrderCode", "LSS_Supported", "BaudRate_10",
                        "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250",
                        "BaudRate_500", "BaudRate_800", "BaudRate_1000", "NrOfRXPDO",
                        "NrOfTXPDO",
                        // written by the generator: without it a round trip would lose it
                        "Granularity"}},
    };
    bool ok = true;
    for (const Group &group : groups) {
        const QString section = QLatin1String(group.section);
        for (const QString &key : group.keys)
            ok = dataBase->setDescriptionSetting(key, ini.value(section, key)) && ok;
    }

    // A damaged count must not make us run through billions of missing lines.
    const QString comments = QStringLiteral("Comments");
    const quint32 lines = qMin<quint32>(Helper::toUInt32(ini.value(comments, QStringLiteral("Lines"))),
                                        quint32(ini.keys(comments).size()));
    QString comment;
    for (quint32 k = 1; k <= lines; ++k)
        comment += ini.value(comments, QStringLiteral("Line%1").arg(k)) + QLatin1Char('\n');
    ok = dataBase->setDescriptionSetting(QStringLiteral("Comment"), comment) && ok;
    return ok;
}

bool EDSImporter::addMissingPdoObjects()
{
    const quint32 rxCount = Helper::toUInt32(dataBase->getDescriptionSetting(QStringLiteral("NrOfRXPDO")));
    const quint32 txCount = Helper::toUInt32(dataBase->getDescriptionSetting(QStringLiteral("NrOfTXPDO")));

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
            if (pass.kind == 2) {
                if (!dataBase->hasIndex(line, index))
                    ok = addPdoMappingObject(index) && ok;
                continue;
            }
            if (!dataBase->hasIndex(line, index))
                ok = addPdoCommunicationObject(index, pass.kind == 1) && ok;
            if (!dataBase->hasIndex(line, quint16(index + 0x200)))
                ok = addPdoMappingObject(quint16(index + 0x200)) && ok;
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
    struct Row
    {
        quint8 sub;
        const char *name;
        quint16 datatype;
        const char *access;
        QString defaultValue;
        QString currentValue;
    };
    QList<Row> rows = {
        {0, "Number of Entries", 5, "ro", highest, highest},
        {1, "COB-ID", 7, "rw", QStringLiteral("0x80000000"), QString()},
        {2, "Transmission Type", 5, "rw", QStringLiteral("0xFF"), QString()},
    };
    if (transmit) {
        rows.append({3, "Inhibit Time", 6, "rw", QStringLiteral("0"), QString()});
        rows.append({5, "Event Timer", 6, "rw", QStringLiteral("0"), QString()});
    }
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.writedefaulttoeds = 0;
    data.lowlimit = QStringLiteral("0");
    data.uplimit = highest;
    for (const Row &row : rows) {
        data.name = QLatin1String(row.name);
        data.datatype = row.datatype;
        data.accesstype = QLatin1String(row.access);
        data.defaultvalue = row.defaultValue;
        data.currentvalue = row.currentValue;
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

    ObjectDataBase::SUBINDEX_DATA_T data;
    data.writedefaulttoeds = 0;
    data.datatype = 5;
    data.accesstype = QStringLiteral("rw");
    data.name = QStringLiteral("Number of Entries");
    data.defaultvalue = QStringLiteral("8");
    data.currentvalue = QStringLiteral("8");
    data.lowlimit = QStringLiteral("0");
    data.uplimit = QStringLiteral("8");
    data.limitineds = true;
    ok = dataBase->addSubIndex(line, index, 0, data) && ok;
    data.datatype = 7;
    data.defaultvalue = QStringLiteral("0x00000000");
    data.currentvalue.clear();
    for (quint8 sub = 1; sub <= 8; ++sub) {
        data.name = tr("Mappping Entry %1").arg(sub);
        ok = dataBase->addSubIndex(line, index, sub, data) && ok;
    }
    return ok;
}

bool EDSImporter::importDescriptionComments()
{
    QFile file(importFile);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the parse has read it; without a second look there are no comments

    QString text = EdsIniFile::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    static const QRegularExpression header(
        QStringLiteral("^\\[([0-9a-f]{4})(?:sub([0-9a-f]{1,2}))?\\]"),
        QRegularExpression::CaseInsensitiveOption);

    bool ok = true;
    QString lastHeader;
    QString buffer;
    bool pending = false;

    auto closeSection = [&](const QString &newHeader) {
        // The comment lines of a section, joined by line ends; the last line end is not part
        // of the description, or every round trip would add an empty line.
        if (pending && !buffer.isEmpty()) {
            if (buffer.endsWith(QLatin1Char('\n')))
                buffer.chop(1);
            const QRegularExpressionMatch match = header.match(lastHeader);
            const quint16 index = match.hasMatch() ? quint16(match.captured(1).toUInt(nullptr, 16)) : 0;
            if (match.hasMatch() && inRange(index)) {
                if (!match.captured(2).isEmpty()) {
                    const quint8 sub = quint8(match.captured(2).toUInt(nullptr, 16));
                    ObjectDataBase::SUBINDEX_DATA_T data;
                    if (dataBase->getSubIndex(line, index, sub, data)) {
                        data.description = buffer;
                        ok = dataBase->addSubIndex(line, index, sub, data) && ok;
                    }
                } else {
                    ObjectDataBase::INDEX_DATA_T object;
                    if (dataBase->getIndex(line, index, object)) {
                        object.description = buffer;
                        ok = dataBase->addIndex(line, index, object) && ok;
                        // Only a VAR's section also holds the entries of its sub-index 0; the
                        // sub-objects of a RECORD or ARRAY have sections of their own.
                        ObjectDataBase::SUBINDEX_DATA_T data;
                        const bool single = object.objecttype != CANopen::OC_ARRAY
                                            && object.objecttype != CANopen::OC_RECORD;
                        if (single && dataBase->getSubIndex(line, index, 0, data)) {
                            data.description = buffer;
                            ok = dataBase->addSubIndex(line, index, 0, data) && ok;
                        }
                    }
                }
            }
        }
        lastHeader = newHeader;
        buffer.clear();
        pending = false;
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &current = lines.at(i);
        if (current.startsWith(QLatin1String(";;"))) {
            buffer += current.mid(2) + QLatin1Char('\n');
            pending = true;
            if (i == lines.size() - 1)
                closeSection(QString());
            continue;
        }
        if (current.startsWith(QLatin1Char('['))) {
            closeSection(current);
            continue;
        }
        if (i == lines.size() - 1)
            closeSection(QString());
    }
    return ok;
}
