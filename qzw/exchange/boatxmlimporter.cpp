#include "boatxmlimporter.h"

#include "database/objectdatabase.h"

#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;

quint16 slotOf(quint16 dataType)
{
    switch (dataType) {
    case CAN::DT_UNSIGNED8: return 53;
    case CAN::DT_UNSIGNED16: return 54;
    case CAN::DT_UNSIGNED32: return 55;
    case CAN::DT_UNSIGNED64: return 56;
    default: return 52;
    }
}

} // namespace

BoatXMLImporter::BoatXMLImporter() = default;

void BoatXMLImporter::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    QFile file(importFile);
    if (importFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    if (file.size() > maxFileSize) {
        failImport(tr("The file %1 is larger than %2 bytes and was not imported.").arg(importFile).arg(maxFileSize));
        finishImport();
        return;
    }

    QXmlStreamReader reader(&file);
    QString documentError;
    QStringList removed;
    const bool written = dataBase->runInTransaction([&]() {
        if (!readDocument(reader)) {
            if (reader.hasError())
                documentError = tr("The file %1 is no readable NMEA 2000 PGN list (line %2, column %3): %4")
                                    .arg(importFile).arg(reader.lineNumber()).arg(reader.columnNumber())
                                    .arg(reader.errorString());
            return false;
        }
        return removeIncompleteGroups(removed);
    });
    if (!documentError.isEmpty())
        failImport(documentError);
    else if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    else if (!removed.isEmpty())
        Q_EMIT importError(tr("%n parameter group(s) were removed from the line because they have no "
                              "field or a field whose bit length has no data type: %1", nullptr,
                              int(removed.size()))
                               .arg(removed.join(QLatin1String(", "))));
    finishImport();
}

bool BoatXMLImporter::readDocument(QXmlStreamReader &reader)
{
    quint32 pgn = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Entities of a document type could make the document grow without bound.
            reader.raiseError(tr("The document has a document type definition, which is not read."));
            return false;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool ok = true;
        if (reader.name() == QLatin1String("PGNInfo")) {
            pgn = readPGNInfo(reader, ok);
        } else if (reader.name() == QLatin1String("Field") && pgn != 0) {
            readField(reader, pgn, ok);
        }
        if (!ok)
            return false;
    }
    return !reader.hasError();
}

quint32 BoatXMLImporter::readPGNInfo(QXmlStreamReader &reader, bool &ok)
{
    quint32 pgn = 0;
    QString description;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("PGN")) {
            const QString text = reader.readElementText();
            bool number = false;
            const quint64 read = Helper::toUInt64(text, &number);
            // PGNs have 18 bits; a larger number is refused, not cut to another group.
            if (number && read > 0x3FFFF) {
                reader.raiseError(tr("The PGN %1 is larger than 0x3FFFF.").arg(text));
                ok = false;
                return 0;
            }
            pgn = quint32(read);
        } else if (reader.name() == QLatin1String("Description")) {
            description = reader.readElementText();
            break;
        } else if (reader.name() == QLatin1String("RepeatingFields")) {
            break;
        }
    }
    if (pgn != 0) {
        ObjectDataBase::PGN record;
        record.name = description;
        record.direction = transmit;
        ok = dataBase->addPGN(line, pgn, record);
        fieldCounter = 1;
        if (!typesKnown.contains(pgn))
            typesKnown.insert(pgn, true);
    }
    return pgn;
}

quint32 BoatXMLImporter::readField(QXmlStreamReader &reader, quint32 pgn, bool &ok)
{
    QString name;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("Name")) {
            name = reader.readElementText();
        } else if (reader.name() == QLatin1String("BitLength")) {
            const QString text = reader.readElementText();
            bool number = false;
            const quint64 bits = Helper::toUInt64(text, &number);
            // The position of a field is one byte, its length 16 bits: more would wrap.
            if ((number && bits > 0xFFFF) || fieldCounter > 0x100) {
                reader.raiseError(tr("The field %1 of PGN %2 has the bit length %3; a PGN holds at most "
                                     "256 fields of at most 65535 bits.")
                                      .arg(fieldCounter)
                                      .arg(pgn)
                                      .arg(text));
                ok = false;
                return pgn;
            }
            ObjectDataBase::SPN spn;
            // The fields' order is the order of the bits.
            spn.pos = quint8(fieldCounter - 1);
            spn.name = name;
            spn.defaultvalue = QStringLiteral("0");
            spn.bitsize = quint16(bits);
            spn.datatype = getDataTypeForBitSize(spn.bitsize, false);
            if (name.toLower() == QLatin1String("reserved")) {
                spn.implementation = 0;
            } else {
                spn.implementation = 2;
                spn.varname = makeVariableName(pgn, name);
            }
            spn.slot_df = slotOf(spn.datatype);
            if (spn.datatype == 0)
                typesKnown.insert(pgn, false);
            withFields.insert(pgn);
            ok = dataBase->addSPN(line, pgn, transmit, fieldCounter, spn);
            ++fieldCounter;
            break;
        } else if (reader.name() == QLatin1String("Signed")) {
            break;
        }
    }
    return fieldCounter;
}

bool BoatXMLImporter::removeIncompleteGroups(QStringList &removed)
{
    const QList<quint32> pgns = dataBase->getPGNList(line, transmit);
    for (const quint32 pgn : pgns) {
        bool keep = true;
        const auto known = typesKnown.constFind(pgn);
        if (known != typesKnown.constEnd()) {
            keep = *known && withFields.contains(pgn);
        } else {
            // A group the line had before the import.
            const QList<quint32> spns = dataBase->getSPNList(line, pgn, transmit);
            keep = !spns.isEmpty();
            for (const quint32 number : spns) {
                ObjectDataBase::SPN spn;
                if (!dataBase->getSPN(line, pgn, transmit, number, spn))
                    return false;
                if (spn.datatype == 0) {
                    keep = false;
                    break;
                }
            }
        }
        if (keep)
            continue;
        removed << QStringLiteral("%1 (%2)").arg(pgn).arg(dataBase->getPGNName(line, pgn, transmit));
        if (!dataBase->deletePGN(line, pgn, transmit))
            return false;
    }
    return true;
}
