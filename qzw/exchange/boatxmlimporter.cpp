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
    variableFields.clear();
    splitFields.clear();
    replacedDefinitions.clear();
    definedPgns.clear();
    repeatingSets.clear();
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
    else {
        if (!variableFields.isEmpty())
            Q_EMIT importError(tr("%n field(s) have no bit length and were taken as texts of variable "
                                  "length: %1", nullptr, int(variableFields.size()))
                                   .arg(variableFields.join(QLatin1String(", "))));
        if (!splitFields.isEmpty())
            Q_EMIT importError(tr("%n field(s) have a width without a data type of its own and were "
                                  "split into several SPNs that cover it: %1", nullptr, int(splitFields.size()))
                                   .arg(splitFields.join(QLatin1String(", "))));
        if (!replacedDefinitions.isEmpty())
            Q_EMIT importError(tr("%n definition(s) were replaced by a later definition of the same PGN: %1",
                                  nullptr, int(replacedDefinitions.size()))
                                   .arg(replacedDefinitions.join(QLatin1String(", "))));
        QStringList repeating;
        for (auto it = repeatingSets.cbegin(); it != repeatingSets.cend(); ++it) {
            if (dataBase->hasPGN(line, it.key(), transmit))
                repeating << tr("%1 (%2: %3)").arg(it.key()).arg(dataBase->getPGNName(line, it.key(), transmit),
                                                                 it.value().join(QLatin1String(", ")));
        }
        if (!repeating.isEmpty())
            Q_EMIT importError(tr("%n PGN(s) have a set of fields that repeats as often as the message "
                                  "says; each set was imported once: %1", nullptr, int(repeating.size()))
                                   .arg(repeating.join(QLatin1String(", "))));
        if (!removed.isEmpty())
            Q_EMIT importError(tr("%n parameter group(s) were removed from the line because they have no "
                                  "field or a field whose bit length has no data type: %1", nullptr,
                                  int(removed.size()))
                                   .arg(removed.join(QLatin1String(", "))));
    }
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
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PGNInfo")) {
            pgn = 0; // a field outside a group belongs to none
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool ok = true;
        if (reader.name() == QLatin1String("PGNInfo")) {
            pgn = readPGNInfo(reader, ok);
            // readPGNInfo stops at the group's first field or at its end.
            if (reader.isEndElement())
                pgn = 0;
        }
        if (ok && reader.isStartElement() && reader.name() == QLatin1String("Field") && pgn != 0)
            readField(reader, pgn, ok);
        if (!ok)
            return false;
    }
    return !reader.hasError();
}

quint32 BoatXMLImporter::readPGNInfo(QXmlStreamReader &reader, bool &ok)
{
    // Number and description in any order, up to the first field or the end of the group.
    quint32 pgn = 0;
    QString description;
    QStringList repeats;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PGNInfo"))
            break;
        if (token != QXmlStreamReader::StartElement)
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
        }
        else if (reader.name() == QLatin1String("Description"))
            description = reader.readElementText();
        else if (reader.name() == QLatin1String("Field"))
            break;
        else if (reader.name() == QLatin1String("RepeatingFields")
                 || (reader.name().startsWith(QLatin1String("RepeatingFieldSet"))
                     && reader.name().size() > 17 && reader.name().mid(17).toString().toUInt() > 0)) {
            // The number of fields of the set that repeats ("...CountField" and the like are
            // other elements).
            const quint64 count = Helper::toUInt64(reader.readElementText());
            if (count > 0)
                repeats << tr("%n field(s)", nullptr, int(qMin<quint64>(count, 0x7FFFFFFF)));
        }
    }
    if (pgn != 0 && !reader.hasError()) {
        // A later definition of a group replaces the earlier one (or the line's own) whole,
        // so that no field of the earlier one stays behind.
        if (dataBase->hasPGN(line, pgn, transmit)) {
            if (definedPgns.contains(pgn))
                replacedDefinitions << QStringLiteral("%1 (%2)").arg(pgn).arg(dataBase->getPGNName(line, pgn, transmit));
            if (!dataBase->deletePGN(line, pgn, transmit)) {
                ok = false;
                return pgn;
            }
        }
        definedPgns.insert(pgn);
        if (repeats.isEmpty())
            repeatingSets.remove(pgn);
        else
            repeatingSets.insert(pgn, repeats);
        ObjectDataBase::PGN record;
        record.name = description;
        record.direction = transmit;
        ok = dataBase->addPGN(line, pgn, record);
        fieldCounter = 1;
    }
    return pgn;
}

quint32 BoatXMLImporter::readField(QXmlStreamReader &reader, quint32 pgn, bool &ok)
{
    // Only the field's own elements count: one without a bit length must not take the
    // next field's.
    QString name;
    QString bitLength;
    bool hasBitLength = false;
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && reader.name() == QLatin1String("Name")) {
                name = reader.readElementText();
                continue;
            }
            if (depth == 0 && reader.name() == QLatin1String("BitLength")) {
                bitLength = reader.readElementText();
                hasBitLength = true;
                continue;
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    if (reader.hasError())
        return fieldCounter;
    // A position is 16 bits, and so is a bit length: more would wrap or be cut.
    bool number = false;
    const quint64 bits = hasBitLength ? Helper::toUInt64(bitLength, &number) : 0;
    if ((number && bits > 0xFFFF) || fieldCounter > 0x10000) {
        reader.raiseError(tr("The field %1 of PGN %2 has the bit length %3; a PGN holds at most "
                             "65536 fields of at most 65535 bits.")
                              .arg(fieldCounter)
                              .arg(pgn)
                              .arg(bitLength));
        ok = false;
        return fieldCounter;
    }

    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.defaultvalue = QStringLiteral("0");
    const bool reserved = name.toLower() == QLatin1String("reserved");
    spn.implementation = reserved ? 0 : 2;
    if (!hasBitLength) {
        // A text of variable length: its length is known only when it is sent.
        spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
        variableFields << tr("%1 %2 (field %3)").arg(pgn).arg(name).arg(fieldCounter);
        if (!reserved)
            spn.varname = makeVariableName(pgn, name);
        ok = addField(reader, pgn, spn);
        return fieldCounter;
    }
    spn.bitsize = quint16(bits);
    spn.datatype = getDataTypeForBitSize(spn.bitsize, false);
    if (spn.datatype != 0) {
        if (!reserved)
            spn.varname = makeVariableName(pgn, name);
        ok = addField(reader, pgn, spn);
        return fieldCounter;
    }
    // A width without a data type (a 34-bit reserved field): parts of the widest types that
    // fit, as the DBC import fills its gaps, so that the fields behind keep their bits.
    splitFields << tr("%1 %2 (field %3, %4 bits)").arg(pgn).arg(name).arg(fieldCounter).arg(bits);
    ushort rest = ushort(bits);
    for (int part = 1; rest > 0 && ok; ++part) {
        const ushort before = rest;
        ObjectDataBase::SPN piece = spn;
        piece.datatype = getDataTypeAndRest(rest, false);
        piece.bitsize = quint16(before - rest);
        if (part > 1)
            piece.name = tr("%1 part %2").arg(name).arg(part);
        if (!reserved)
            piece.varname = makeVariableName(pgn, piece.name);
        ok = addField(reader, pgn, piece);
    }
    return fieldCounter;
}

bool BoatXMLImporter::addField(QXmlStreamReader &reader, quint32 pgn, const ObjectDataBase::SPN &field)
{
    // A position is 16 bits: a field beyond would wrap onto the first ones.
    if (fieldCounter > 0x10000) {
        reader.raiseError(tr("PGN %1 has more than 65536 fields.").arg(pgn));
        return false;
    }
    ObjectDataBase::SPN spn = field;
    // The fields' order is the order of the bits.
    spn.pos = quint16(fieldCounter - 1);
    spn.slot_df = slotOf(spn.datatype);
    const bool written = dataBase->addSPN(line, pgn, transmit, fieldCounter, spn);
    ++fieldCounter;
    return written;
}

bool BoatXMLImporter::removeIncompleteGroups(QStringList &removed)
{
    // What the groups hold at the end counts: a later definition may have replaced a field.
    const QList<quint32> pgns = dataBase->getPGNList(line, transmit);
    for (const quint32 pgn : pgns) {
        const QList<quint32> spns = dataBase->getSPNList(line, pgn, transmit);
        bool keep = !spns.isEmpty();
        for (const quint32 number : spns) {
            ObjectDataBase::SPN spn;
            if (!dataBase->getSPN(line, pgn, transmit, number, spn))
                return false;
            if (spn.datatype == 0) {
                keep = false;
                break;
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
