#include "xddimporter.h"

#include "devicefilestorage.h"

#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Device descriptions are at most a few megabytes.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

QString attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toString();
}

bool readHex(const QString &text, uint &value)
{
    bool ok = false;
    value = text.toUInt(&ok, 16);
    return ok;
}

// An index, sub-index or data type out of its range would wrap onto another entry when
// narrowed; such a file is refused.
bool inRange(uint value, uint first, uint last)
{
    return value >= first && value <= last;
}

// What a CiA 1311 boolean attribute (xsd:boolean) says: "true" or "1", "false" or "0".
// Absent reads as fallback; any other text leaves known false.
bool readBoolean(const QString &text, bool fallback, bool &known)
{
    const QString value = text.trimmed();
    known = true;
    if (value.isEmpty())
        return fallback;
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    known = false;
    return fallback;
}

// The attributes of a data element (or of a VAR object that has none) that its sub-object is
// made of. What the reader cannot take goes into unknown (the sub-object is left out); what it
// reads with a choice of its own goes into changes.
bool readElement(const QXmlStreamAttributes &attributes, quint16 index, quint8 subIndex,
                 ObjectDataBase::SUBINDEX_DATA_T &sub, QStringList &unknown, QStringList &changes)
{
    const QString dataTypeText = attribute(attributes, "dataType");
    uint dataType = 0;
    if (dataTypeText.isEmpty())
        unknown << XDDImporter::tr("it has no dataType");
    else if (!readHex(dataTypeText, dataType))
        unknown << XDDImporter::tr("the dataType \"%1\" is no data type").arg(dataTypeText);
    const QString modification = attribute(attributes, "modification");
    bool knownModification = true;
    const bool constant = !readBoolean(modification, true, knownModification);
    if (!knownModification)
        unknown << XDDImporter::tr("the modification \"%1\" is neither true nor false").arg(modification);
    const QString pdo = attribute(attributes, "accessPDO");
    const QString access = attribute(attributes, "accessUSDO");
    static const QStringList pdoTexts = {QStringLiteral("no"), QStringLiteral("tr"), QStringLiteral("r"),
                                         QStringLiteral("t")};
    static const QStringList accessTexts = {QStringLiteral("ro"), QStringLiteral("wo"), QStringLiteral("rw")};
    if (!pdo.isEmpty() && !pdoTexts.contains(pdo))
        unknown << XDDImporter::tr("the accessPDO \"%1\" is none of no, tr, r, t").arg(pdo);
    if (!access.isEmpty() && !accessTexts.contains(access))
        unknown << XDDImporter::tr("the accessUSDO \"%1\" is none of ro, wo, rw").arg(access);
    if (!unknown.isEmpty())
        return false;

    sub.name = attribute(attributes, "name");
    sub.datatype = quint16(dataType);
    // The actual value is what a DCF holds as ParameterValue; default and value by the rule of
    // the EDS reader, so that a DCF and the XDD written from it read as one project.
    DeviceFileStorage::takeValues(sub,
                                  {attributes.hasAttribute(QLatin1String("defaultValue")),
                                   attribute(attributes, "defaultValue"),
                                   attributes.hasAttribute(QLatin1String("actualValue")),
                                   attribute(attributes, "actualValue")},
                                  false);
    sub.denotation = attribute(attributes, "denotation");
    // A constant keeps its PDO mapping: the generator writes one for constants too.
    if (pdo == QLatin1String("tr"))
        sub.pdomapping = PDOMapping(PDOMapping::Optional);
    else if (pdo == QLatin1String("r"))
        sub.pdomapping = PDOMapping(PDOMapping::RPDO);
    else if (pdo == QLatin1String("t"))
        sub.pdomapping = PDOMapping(PDOMapping::TPDO);
    else
        sub.pdomapping = PDOMapping(PDOMapping::NoMapping);
    if (constant) {
        sub.accesstype = QStringLiteral("const");
    } else {
        if (access.isEmpty())
            changes << XDDImporter::tr("it has no accessUSDO and was read as ro");
        if (access == QLatin1String("wo"))
            sub.accesstype = access;
        else if (access == QLatin1String("rw"))
            sub.accesstype = pdo == QLatin1String("t")   ? QStringLiteral("rwr")
                             : pdo == QLatin1String("r") ? QStringLiteral("rww")
                                                         : QStringLiteral("rw");
        else
            sub.accesstype = QStringLiteral("ro");
    }
    const QString low = attribute(attributes, "lowLimit");
    const QString high = attribute(attributes, "highLimit");
    if (low.isEmpty() && high.isEmpty()) {
        COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
        sub.limitineds = false;
    } else {
        sub.lowlimit = low;
        sub.uplimit = high;
        sub.limitineds = true;
    }
    // What the file cannot say, by the rule of the EDS reader.
    DeviceFileStorage::deriveImplementation(sub, index, subIndex);
    return true;
}

// The description of each parameter by its uniqueID (its own "description" child, the English
// one when there are several; of two parameters of one uniqueID the first, the other named in
// repeats), which objects and data elements name in their uniqueIDRef. The file is read once for them ahead of the
// objects, so a reference may stand before its parameter; an XML error ends this pass quietly
// and is reported by the reading of the objects.
QHash<QString, QString> readParameterDescriptions(QIODevice &file, QStringList &repeats)
{
    QHash<QString, QString> descriptions;
    QHash<QString, qint64> lines;
    QXmlStreamReader xml(&file);
    bool inParameter = false;
    int depth = 0;            // elements open inside the current parameter
    QString taken;            // its uniqueID; empty when it has none or repeats an earlier one
    bool english = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            break;
        if (token == QXmlStreamReader::EndElement && inParameter) {
            if (depth == 0)
                inParameter = false;
            else
                --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inParameter) {
            if (xml.name() != QLatin1String("parameter"))
                continue;
            inParameter = true;
            depth = 0;
            english = false;
            const QString id = xml.attributes().value(QLatin1String("uniqueID")).toString();
            taken.clear();
            if (id.isEmpty())
                continue;
            if (const auto first = lines.constFind(id); first != lines.constEnd()) {
                repeats << XDDImporter::tr("line %1: the parameter \"%2\" repeats the uniqueID of line %3 and was "
                                           "left out")
                               .arg(xml.lineNumber())
                               .arg(id)
                               .arg(first.value());
                continue;
            }
            lines.insert(id, xml.lineNumber());
            taken = id;
            descriptions.insert(taken, QString());
        } else if (depth == 0 && xml.name() == QLatin1String("description")) {
            const bool isEnglish = xml.attributes().value(QLatin1String("lang")) == QLatin1String("en");
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!taken.isEmpty() && !english && (isEnglish || descriptions.value(taken).isEmpty())) {
                descriptions.insert(taken, text);
                english = isEnglish;
            }
        } else {
            ++depth;
        }
    }
    return descriptions;
}

// An object read so far: it is written when the next object starts or the document ends, once
// its data elements are known.
struct PendingObject
{
    bool active = false;
    quint16 index = 0;
    qint64 line = 0;
    QString place;
    bool typed = false;
    ObjectDataBase::INDEX_DATA_T object;
    QXmlStreamAttributes attributes;
    QList<std::pair<quint8, ObjectDataBase::SUBINDEX_DATA_T>> subs;
    // Data elements met, those left out included.
    int elements = 0;
};

} // namespace

XDDImporter::XDDImporter() = default;

void XDDImporter::doImport()
{
    beginImport();
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);
    if (importFile.isEmpty()) {
        failImport(tr("No readable file has been given for the import."));
        finishImport();
        return;
    }
    QFile file(importFile);
    if (!file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened for reading: %2")
                       .arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    if (file.size() > maxFileSize) {
        failImport(tr("The file %1 is too large for a device description.").arg(importFile));
        finishImport();
        return;
    }

    // "line N: ..." of every element left out (parameters of a repeated uniqueID first), of
    // every one read with a choice of the reader's own, and of every object outside the index
    // range.
    QStringList remarks;
    const QHash<QString, QString> descriptions = readParameterDescriptions(file, remarks);
    if (!file.seek(0)) {
        failImport(tr("The file %1 could not be read: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }

    dataBase->setThreadLock(true);
    bool sawObject = false;
    bool stored = false;
    bool writeFailed = false;
    QString xmlError;
    QStringList changed;
    QStringList outside;
    // "line N: ..." of every uniqueIDRef that names no parameter of the file.
    QStringList dangling;
    const QString objectPlace = tr("object 0x%1");
    const QString subPlace = tr("sub-index %2 of object 0x%1");
    const bool committed = dataBase->runInTransaction([&]() {
        QXmlStreamReader xml(&file);
        // Whether data elements belong to an object to be stored; a left-out object's elements
        // are named with it.
        enum class Current { None, Stored, LeftOut } current = Current::None;
        PendingObject pending;
        // The first line of each object, and of each sub-index of the current object: a
        // repeated one is left out, as the EDS reader keeps the first of two sections.
        QHash<quint16, qint64> objectLines;
        QHash<quint8, qint64> subLines;
        const auto leaveOut = [&](const QString &what) {
            remarks << tr("line %1: %2").arg(xml.lineNumber()).arg(what);
        };
        const auto hexText = [](uint value, int width) { return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')); };
        // The description a uniqueIDRef names; one naming no parameter is remarked.
        const auto description = [&](const QXmlStreamAttributes &attributes, const QString &place) {
            const QString id = attribute(attributes, "uniqueIDRef");
            if (id.isEmpty())
                return QString();
            const auto found = descriptions.constFind(id);
            if (found != descriptions.constEnd())
                return found.value();
            dangling << tr("line %1: %2 refers to the parameter \"%3\", which the file does not hold")
                            .arg(xml.lineNumber())
                            .arg(place, id);
            return QString();
        };
        // Writes the pending object; false when the database refused it.
        const auto flush = [&]() {
            if (!pending.active)
                return true;
            pending.active = false;
            const auto noteAt = [&](QStringList &list, const QString &what) {
                list << tr("line %1: %2").arg(pending.line).arg(what);
            };
            const bool isVar = pending.object.objecttype == CANopen::OC_VAR;
            if (pending.subs.isEmpty()) {
                if (isVar && pending.elements > 0) {
                    // What was named as left out stays out: no value is made up in its place.
                    noteAt(remarks, tr("%1 was left out with its data elements, none of which could be read")
                                        .arg(pending.place));
                    return true;
                }
                if (isVar) {
                    // A VAR may describe its value on the object itself, with no data element.
                    ObjectDataBase::SUBINDEX_DATA_T sub;
                    QStringList unknown;
                    QStringList changes;
                    if (!readElement(pending.attributes, pending.index, 0, sub, unknown, changes)) {
                        noteAt(remarks, tr("%1 has no data element, and its own attributes make none: %2; it was "
                                           "left out")
                                            .arg(pending.place, unknown.join(QLatin1String("; "))));
                        return true;
                    }
                    for (const QString &change : std::as_const(changes))
                        noteAt(changed, tr("%1: %2").arg(pending.place, change));
                    pending.subs.append({quint8(0), sub});
                } else {
                    QStringList values;
                    for (const char *name : {"defaultValue", "actualValue", "lowLimit", "highLimit", "denotation"}) {
                        if (!attribute(pending.attributes, name).isEmpty())
                            values << QLatin1String(name);
                    }
                    if (!values.isEmpty())
                        noteAt(remarks, tr("%1 has no data element to hold its %2; they were left out")
                                            .arg(pending.place, values.join(QLatin1String(", "))));
                }
            }
            if (!pending.typed && pending.object.objecttype != CANopen::OC_RECORD) {
                // A VAR's type is that of its value, an ARRAY's that of its entries.
                const quint8 from = isVar ? 0 : 1;
                const auto entry = std::find_if(pending.subs.cbegin(), pending.subs.cend(),
                                                [from](const auto &sub) { return sub.first >= from; });
                if (entry == pending.subs.cend()) {
                    noteAt(remarks, tr("%1 has no dataType and no data element to take it from; it was left out")
                                        .arg(pending.place));
                    return true;
                }
                pending.object.datatype = entry->second.datatype;
                noteAt(changed, tr("%1 has no dataType; it takes the dataType %2 of its sub-index %3")
                                    .arg(pending.place, hexText(entry->second.datatype, 4), hexText(entry->first, 2)));
            }
            if (!dataBase->addIndex(line, pending.index, pending.object)) {
                writeFailed = true;
                return false;
            }
            for (const auto &[subIndex, sub] : std::as_const(pending.subs)) {
                if (!dataBase->addSubIndex(line, pending.index, subIndex, sub)) {
                    writeFailed = true;
                    return false;
                }
            }
            stored = true;
            return true;
        };
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                xml.raiseError(tr("Document type declarations are not accepted."));
                break;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == QLatin1String("productName")) {
                const QString product = xml.readElementText();
                if (xml.hasError())
                    break;
                if (!dataBase->setDescriptionSetting(QStringLiteral("ProductName"), product, line)) {
                    writeFailed = true;
                    return false;
                }
                continue;
            }
            if (name == QLatin1String("vendorName")) {
                const QString vendor = xml.readElementText();
                if (xml.hasError())
                    break;
                if (!dataBase->setDescriptionSetting(QStringLiteral("VendorName"), vendor, line)) {
                    writeFailed = true;
                    return false;
                }
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == QLatin1String("ProfileBody")) {
                // What the file says of itself, as an EDS's [FileInfo] does.
                for (const auto &[attributeName, item] : {std::pair{"fileCreator", "CreatedBy"},
                                                          std::pair{"fileModifiedBy", "ModifiedBy"},
                                                          std::pair{"fileVersion", "FileVersion"}}) {
                    if (attributes.hasAttribute(QLatin1String(attributeName))
                        && !dataBase->setDescriptionSetting(QLatin1String(item), attribute(attributes, attributeName),
                                                            line)) {
                        writeFailed = true;
                        return false;
                    }
                }
                continue;
            }
            if (name == QLatin1String("CANopenFDDataObject")) {
                if (!flush())
                    return false;
                sawObject = true;
                current = Current::LeftOut;
                subLines.clear();
                const QString indexText = attribute(attributes, "index");
                if (indexText.isEmpty()) {
                    leaveOut(tr("a CANopenFDDataObject without index was left out with its data elements"));
                    continue;
                }
                uint index = 0;
                const bool indexRead = readHex(indexText, index);
                const QString type = attribute(attributes, "objectType");
                bool typeRead = true;
                const qint64 objectType = type.isEmpty() ? qint64(CANopen::OC_VAR) : Helper::toDecimal(type, &typeRead);
                const QString dataTypeText = attribute(attributes, "dataType");
                uint dataType = CAN::DT_UNSIGNED8;
                const bool typed = readHex(dataTypeText, dataType);
                if (!indexRead || !inRange(index, 1, 0xFFFF) || !typeRead || objectType < 0 || objectType > 0xFF
                    || (typed && !inRange(dataType, 0, 0xFFFF))) {
                    xml.raiseError(tr("The object %1 has an index, object type or data type out of range.")
                                       .arg(indexText));
                    break;
                }
                const quint16 objectIndex = quint16(index);
                const QString place = objectPlace.arg(hexText(objectIndex, 4));
                if (const auto first = objectLines.constFind(objectIndex); first != objectLines.constEnd()) {
                    leaveOut(tr("%1 repeats the object of line %2 and was left out with its data elements")
                                 .arg(place)
                                 .arg(first.value()));
                    continue;
                }
                objectLines.insert(objectIndex, xml.lineNumber());
                if (!inIndexRange(objectIndex)) {
                    outside << tr("line %1: %2").arg(xml.lineNumber()).arg(place);
                    continue;
                }
                if (!typed && !dataTypeText.isEmpty()) {
                    leaveOut(tr("%1: the dataType \"%2\" is no data type; the object was left out with its data "
                                "elements")
                                 .arg(place, dataTypeText));
                    continue;
                }
                pending = PendingObject();
                pending.active = true;
                pending.index = objectIndex;
                pending.line = xml.lineNumber();
                pending.place = place;
                pending.typed = typed;
                pending.attributes = attributes;
                pending.object.name = attribute(attributes, "name");
                pending.object.description = description(attributes, place);
                pending.object.objecttype = int(objectType);
                // A RECORD has no type of its own; the generator writes none for it, and, as
                // from an EDS without DataType, it is kept as none.
                pending.object.datatype = quint16(typed ? dataType : 0u);
                current = Current::Stored;
            } else if (name == QLatin1String("CANopenFDDataElement")) {
                if (current == Current::None)
                    leaveOut(tr("a CANopenFDDataElement before any CANopenFDDataObject was left out"));
                if (current != Current::Stored)
                    continue;
                ++pending.elements;
                const QString subText = attribute(attributes, "subIndex");
                if (subText.isEmpty()) {
                    leaveOut(tr("a CANopenFDDataElement of %1 without subIndex was left out")
                                 .arg(objectPlace.arg(hexText(pending.index, 4))));
                    continue;
                }
                uint subIndex = 0;
                uint dataType = 0;
                const bool typed = readHex(attribute(attributes, "dataType"), dataType);
                if (!readHex(subText, subIndex) || !inRange(subIndex, 0, 0xFF)
                    || (typed && !inRange(dataType, 0, 0xFFFF))) {
                    xml.raiseError(tr("The sub-index %1 of object 0x%2 or its data type is out of range.")
                                       .arg(subText)
                                       .arg(pending.index, 4, 16, QLatin1Char('0')));
                    break;
                }
                const QString place = subPlace.arg(hexText(pending.index, 4), hexText(subIndex, 2));
                if (const auto first = subLines.constFind(quint8(subIndex)); first != subLines.constEnd()) {
                    leaveOut(tr("%1 repeats the data element of line %2 and was left out").arg(place).arg(first.value()));
                    continue;
                }
                subLines.insert(quint8(subIndex), xml.lineNumber());
                ObjectDataBase::SUBINDEX_DATA_T sub;
                QStringList unknown;
                QStringList changes;
                // A text the reader cannot name would become a default.
                if (!readElement(attributes, pending.index, quint8(subIndex), sub, unknown, changes)) {
                    leaveOut(tr("%1: %2; it was left out").arg(place, unknown.join(QLatin1String("; "))));
                    continue;
                }
                sub.description = description(attributes, place);
                for (const QString &change : std::as_const(changes))
                    changed << tr("line %1: %2: %3").arg(xml.lineNumber()).arg(place, change);
                pending.subs.append({quint8(subIndex), sub});
            }
        }
        if (xml.hasError()) {
            xmlError = tr("%1, line %2: %3")
                           .arg(importFile)
                           .arg(xml.lineNumber())
                           .arg(xml.errorString());
        } else if (!flush()) {
            return false;
        }
        // A failed import changes nothing, the product name read before the fault included.
        return xmlError.isEmpty() && sawObject && (stored || !outside.isEmpty());
    });
    dataBase->setThreadLock(false);

    if (writeFailed) {
        failImport(tr("The device description %1 could not be imported: %2")
                       .arg(importFile, dataBase->getLastError()));
    } else if (!sawObject || !xmlError.isEmpty()) {
        if (!sawObject) {
            qCDebug(lcExchange) << Q_FUNC_INFO << "no cia 1311";
            failImport(tr("%1 is not in CiA 1311 XDD format.").arg(importFile));
        }
        if (!xmlError.isEmpty())
            failImport(xmlError);
    } else if (!stored && outside.isEmpty()) {
        failImport(tr("No data object of %1 could be read:\n%2").arg(importFile, listed(remarks)));
    } else if (!committed) {
        failImport(tr("The device description %1 could not be imported: %2")
                       .arg(importFile, dataBase->getLastError()));
    } else {
        if (!remarks.isEmpty())
            Q_EMIT importError(tr("%n element(s) of %1 were left out:\n%2", nullptr, int(remarks.size()))
                                   .arg(importFile, listed(remarks)));
        if (!changed.isEmpty())
            Q_EMIT importError(tr("%n element(s) of %1 lack an attribute and were completed as named:\n%2", nullptr,
                                  int(changed.size()))
                                   .arg(importFile, listed(changed)));
        if (!dangling.isEmpty())
            Q_EMIT importError(tr("%n uniqueIDRef(s) of %1 name no parameter of the file; the description was left "
                                  "empty:\n%2",
                                  nullptr, int(dangling.size()))
                                   .arg(importFile, listed(dangling)));
        reportOutsideRange(outside);
    }
    finishImport();
}
