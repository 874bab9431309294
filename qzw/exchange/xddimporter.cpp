#include "xddimporter.h"

#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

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

    dataBase->setThreadLock(true);
    bool sawObject = false;
    bool stored = false;
    bool writeFailed = false;
    QString xmlError;
    // "line N: ..." of every element left out, and of every object outside the index range.
    QStringList remarks;
    QStringList outside;
    const QString objectPlace = tr("object 0x%1");
    const QString subPlace = tr("sub-index %2 of object 0x%1");
    const bool committed = dataBase->runInTransaction([&]() {
        QXmlStreamReader xml(&file);
        // Whether data elements belong to a stored object; a left-out object's elements are
        // named with it.
        enum class Current { None, Stored, LeftOut } current = Current::None;
        quint16 objectIndex = 0;
        // The first line of each object, and of each sub-index of the current object: a
        // repeated one is left out, as the EDS reader keeps the first of two sections.
        QHash<quint16, qint64> objectLines;
        QHash<quint8, qint64> subLines;
        const auto leaveOut = [&](const QString &what) {
            remarks << tr("line %1: %2").arg(xml.lineNumber()).arg(what);
        };
        const auto hexText = [](uint value, int width) { return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')); };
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
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == QLatin1String("CANopenFDDataObject")) {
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
                objectIndex = quint16(index);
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
                ObjectDataBase::INDEX_DATA_T object;
                object.name = attribute(attributes, "name");
                object.objecttype = int(objectType);
                object.datatype = quint16(typed ? dataType : uint(CAN::DT_UNSIGNED8));
                if (!dataBase->addIndex(line, objectIndex, object)) {
                    writeFailed = true;
                    return false;
                }
                current = Current::Stored;
                stored = true;
            } else if (name == QLatin1String("CANopenFDDataElement")) {
                if (current == Current::None)
                    leaveOut(tr("a CANopenFDDataElement before any CANopenFDDataObject was left out"));
                if (current != Current::Stored)
                    continue;
                const QString subText = attribute(attributes, "subIndex");
                if (subText.isEmpty()) {
                    leaveOut(tr("a CANopenFDDataElement of %1 without subIndex was left out")
                                 .arg(objectPlace.arg(hexText(objectIndex, 4))));
                    continue;
                }
                uint subIndex = 0;
                const QString dataTypeText = attribute(attributes, "dataType");
                uint dataType = CAN::DT_UNSIGNED8;
                const bool typed = readHex(dataTypeText, dataType);
                if (!readHex(subText, subIndex) || !inRange(subIndex, 0, 0xFF)
                    || (typed && !inRange(dataType, 0, 0xFFFF))) {
                    xml.raiseError(tr("The sub-index %1 of object 0x%2 or its data type is out of range.")
                                       .arg(subText)
                                       .arg(objectIndex, 4, 16, QLatin1Char('0')));
                    break;
                }
                const QString place = subPlace.arg(hexText(objectIndex, 4), hexText(subIndex, 2));
                if (const auto first = subLines.constFind(quint8(subIndex)); first != subLines.constEnd()) {
                    leaveOut(tr("%1 repeats the data element of line %2 and was left out").arg(place).arg(first.value()));
                    continue;
                }
                subLines.insert(quint8(subIndex), xml.lineNumber());
                // A text the reader cannot name would become a default.
                QStringList unknown;
                if (!typed && !dataTypeText.isEmpty())
                    unknown << tr("the dataType \"%1\" is no data type").arg(dataTypeText);
                const bool constant = attribute(attributes, "modification") == QLatin1String("false");
                const QString pdo = attribute(attributes, "accessPDO");
                const QString access = attribute(attributes, "accessUSDO");
                if (!constant) {
                    static const QStringList pdoTexts = {QStringLiteral("no"), QStringLiteral("tr"), QStringLiteral("r"),
                                                         QStringLiteral("t")};
                    static const QStringList accessTexts = {QStringLiteral("ro"), QStringLiteral("wo"),
                                                            QStringLiteral("rw")};
                    if (!pdo.isEmpty() && !pdoTexts.contains(pdo))
                        unknown << tr("the accessPDO \"%1\" is none of no, tr, r, t").arg(pdo);
                    if (!access.isEmpty() && !accessTexts.contains(access))
                        unknown << tr("the accessUSDO \"%1\" is none of ro, wo, rw").arg(access);
                }
                if (!unknown.isEmpty()) {
                    leaveOut(tr("%1: %2; it was left out").arg(place, unknown.join(QLatin1String("; "))));
                    continue;
                }
                ObjectDataBase::SUBINDEX_DATA_T sub;
                sub.name = attribute(attributes, "name");
                sub.datatype = quint16(typed ? dataType : uint(CAN::DT_UNSIGNED8));
                sub.defaultvalue = attribute(attributes, "defaultValue");
                sub.defaultineds = !sub.defaultvalue.isEmpty();
                sub.writedefaulttoeds = sub.defaultvalue.isEmpty() ? 0 : 1;
                if (constant) {
                    sub.accesstype = QStringLiteral("const");
                    sub.pdomapping = PDOMapping(PDOMapping::NoMapping);
                    sub.implementation = 1;
                } else {
                    sub.implementation = 0;
                    if (pdo == QLatin1String("no"))
                        sub.pdomapping = PDOMapping(PDOMapping::NoMapping);
                    else if (pdo == QLatin1String("tr"))
                        sub.pdomapping = PDOMapping(PDOMapping::Optional);
                    else if (pdo == QLatin1String("r"))
                        sub.pdomapping = PDOMapping(PDOMapping::RPDO);
                    else if (pdo == QLatin1String("t"))
                        sub.pdomapping = PDOMapping(PDOMapping::TPDO);
                    if (access == QLatin1String("ro") || access == QLatin1String("wo"))
                        sub.accesstype = access;
                    else if (access == QLatin1String("rw"))
                        sub.accesstype = pdo == QLatin1String("t")   ? QStringLiteral("rwr")
                                         : pdo == QLatin1String("r") ? QStringLiteral("rww")
                                                                     : QStringLiteral("rw");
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
                if (!dataBase->addSubIndex(line, objectIndex, quint8(subIndex), sub)) {
                    writeFailed = true;
                    return false;
                }
            }
        }
        if (xml.hasError())
            xmlError = tr("%1, line %2: %3")
                           .arg(importFile)
                           .arg(xml.lineNumber())
                           .arg(xml.errorString());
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
        if (!outside.isEmpty())
            Q_EMIT importError(outsideRangeRemark(outside));
    }
    finishImport();
}
