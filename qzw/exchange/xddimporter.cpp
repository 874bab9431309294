#include "xddimporter.h"

#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>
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
    bool writeFailed = false;
    QString xmlError;
    const bool committed = dataBase->runInTransaction([&]() {
        QXmlStreamReader xml(&file);
        bool haveObject = false;
        bool objectWanted = false;
        quint16 objectIndex = 0;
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
                const QString indexText = attribute(attributes, "index");
                uint index = 0;
                haveObject = readHex(indexText, index);
                if (indexText.isEmpty())
                    continue;
                const QString type = attribute(attributes, "objectType");
                bool typeRead = true;
                const qint64 objectType = type.isEmpty() ? qint64(CANopen::OC_VAR) : Helper::toDecimal(type, &typeRead);
                uint dataType = CAN::DT_UNSIGNED8;
                const bool typed = readHex(attribute(attributes, "dataType"), dataType);
                if (!haveObject || !inRange(index, 1, 0xFFFF) || !typeRead || objectType < 0 || objectType > 0xFF
                    || (typed && !inRange(dataType, 0, 0xFFFF))) {
                    xml.raiseError(tr("The object %1 has an index, object type or data type out of range.")
                                       .arg(indexText));
                    break;
                }
                objectIndex = quint16(index);
                // An object outside the chosen range is read for its checks only.
                objectWanted = inIndexRange(objectIndex);
                if (!objectWanted)
                    continue;
                ObjectDataBase::INDEX_DATA_T object;
                object.name = attribute(attributes, "name");
                object.objecttype = int(objectType);
                object.datatype = quint16(typed ? dataType : uint(CAN::DT_UNSIGNED8));
                if (!dataBase->addIndex(line, objectIndex, object)) {
                    writeFailed = true;
                    return false;
                }
            } else if (name == QLatin1String("CANopenFDDataElement") && haveObject) {
                const QString subText = attribute(attributes, "subIndex");
                if (subText.isEmpty())
                    continue;
                uint subIndex = 0;
                uint dataType = CAN::DT_UNSIGNED8;
                const bool typed = readHex(attribute(attributes, "dataType"), dataType);
                if (!readHex(subText, subIndex) || !inRange(subIndex, 0, 0xFF)
                    || (typed && !inRange(dataType, 0, 0xFFFF))) {
                    xml.raiseError(tr("The sub-index %1 of object 0x%2 or its data type is out of range.")
                                       .arg(subText)
                                       .arg(objectIndex, 4, 16, QLatin1Char('0')));
                    break;
                }
                ObjectDataBase::SUBINDEX_DATA_T sub;
                sub.name = attribute(attributes, "name");
                sub.datatype = quint16(typed ? dataType : uint(CAN::DT_UNSIGNED8));
                sub.defaultvalue = attribute(attributes, "defaultValue");
                sub.defaultineds = !sub.defaultvalue.isEmpty();
                sub.writedefaulttoeds = sub.defaultvalue.isEmpty() ? 0 : 1;
                const QString pdo = attribute(attributes, "accessPDO");
                if (attribute(attributes, "modification") == QLatin1String("false")) {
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
                    const QString access = attribute(attributes, "accessUSDO");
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
                if (objectWanted && !dataBase->addSubIndex(line, objectIndex, quint8(subIndex), sub)) {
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
        return xmlError.isEmpty() && sawObject;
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
    } else if (!committed) {
        failImport(tr("The device description %1 could not be imported: %2")
                       .arg(importFile, dataBase->getLastError()));
    }
    finishImport();
}
