#include "dbcimporter.h"

#include "basedbcimporter.h"

#include "dbckit/dbcdatabase.h"

#include "generation/modelchecker.h"
#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>

namespace {

constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;

quint16 clamp16(quint32 value)
{
    return quint16(qMin<quint32>(value, 0xFFFF));
}

// The line of a message: "Name (what)".
QString entry(const DbcMessage &message, const QString &what)
{
    return BASEDBCImporter::atLine(message.sourceLine, QStringLiteral("%1 (%2)").arg(message.name, what));
}

} // namespace

DBCImporter::DBCImporter() = default;

quint32 DBCImporter::pgnOfIdentifier(quint32 identifier)
{
    quint32 pgn = (identifier >> 8) & 0x3FFFF;
    if (((pgn >> 8) & 0xFF) < 0xF0)
        pgn &= 0x3FF00;
    return pgn;
}

void DBCImporter::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    DbcDatabase db;
    QString error;
    QStringList remarks;
    if (!BASEDBCImporter::readFile(importFile, db, error, remarks)) {
        failImport(error);
        finishImport();
        return;
    }

    // Only a PGN the line had before can hold SPNs already; new ones are not asked about.
    const QList<quint32> before = dataBase->getPGNList(line, transmit);
    existingPgns = QSet<quint32>(before.cbegin(), before.cend());
    moved.clear();
    folded.clear();
    invalidValues.clear();
    QStringList stackHandled;
    QStringList repeated;
    QStringList standard;
    QStringList short8;
    outOfRange.clear();
    QHash<quint32, QString> imported;
    const int total = int(db.messages.size());
    int done = 0;
    const bool written = dataBase->runInTransaction([&]() {
        for (const DbcMessage &message : std::as_const(db.messages)) {
            ++done;
            // Bit 31 (extended frame), the priority and the source address fall away, and of a
            // PDU1 group (PDU format below 240) the destination address too: TSC1 is PGN 0.
            const quint32 pgn = pgnOfIdentifier(message.id);
            // The stack sends and answers these itself (a DBC file written by this tool
            // lists some of them); a line that defines them fails the model check.
            if (ModelChecker::stackHandledPgns().contains(pgn)) {
                stackHandled << entry(message, tr("PGN 0x%1").arg(pgn, 0, 16));
                continue;
            }
            // Several senders of one parameter group share its PGN: the first one defines it.
            if (imported.contains(pgn)) {
                repeated << entry(message, tr("PGN 0x%1, as %2").arg(pgn, 0, 16).arg(imported.value(pgn)));
                continue;
            }
            imported.insert(pgn, message.name);
            // J1939 frames are extended; a standard one is taken by the bits its PGN would have.
            if (!message.isExtended() && message.id <= 0x7FF)
                standard << entry(message, tr("identifier 0x%1, PGN 0x%2").arg(message.id, 0, 16).arg(pgn, 0, 16));
            if (message.dlc < 8)
                short8 << entry(message, tr("DLC %1").arg(message.dlc));
            if (!importMessage(message, pgn))
                return false;
            if (total > 0 && done % 256 == 0)
                Q_EMIT progress(uchar(done * 99 / total));
        }
        return true;
    });
    if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    if (!standard.isEmpty())
        remarks << tr("%n message(s) of %1 have a standard (11-bit) identifier, which carries no "
                      "parameter group; each was imported under the PGN of the identifier's bits "
                      "from 8 on:\n%2", nullptr, int(standard.size()))
                       .arg(importFile, BASEDBCImporter::listed(standard));
    if (!stackHandled.isEmpty())
        remarks << tr("%n message(s) of %1 carry a parameter group that the J1939 stack handles "
                      "itself and were not imported:\n%2", nullptr, int(stackHandled.size()))
                       .arg(importFile, BASEDBCImporter::listed(stackHandled));
    if (!short8.isEmpty())
        remarks << tr("%n message(s) of %1 are shorter than 8 bytes; a J1939 line keeps no length "
                      "of its own, and on classic CAN such a group is sent and written to a DBC "
                      "file with 8 bytes:\n%2", nullptr, int(short8.size()))
                       .arg(importFile, BASEDBCImporter::listed(short8));
    if (!invalidValues.isEmpty())
        remarks << tr("%n attribute value(s) of %1 are not what their attribute takes; each is "
                      "named with what was imported instead:\n%2", nullptr, int(invalidValues.size()))
                       .arg(importFile, BASEDBCImporter::listed(invalidValues));
    if (!folded.isEmpty())
        remarks << tr("%n multiplexed signal(s) of %1 were placed one after the other, each after "
                      "the signals before it, and keep their multiplexer value in their name:\n%2",
                      nullptr, int(folded.size()))
                       .arg(importFile, BASEDBCImporter::listed(folded));
    if (!moved.isEmpty())
        remarks << tr("%n signal(s) of %1 share bits with the signal before them and were moved "
                      "behind it:\n%2", nullptr, int(moved.size()))
                       .arg(importFile, BASEDBCImporter::listed(moved));
    if (!repeated.isEmpty())
        remarks << tr("%n message(s) of %1 repeat the parameter group of an earlier message and "
                      "were not imported:\n%2", nullptr, int(repeated.size()))
                       .arg(importFile, BASEDBCImporter::listed(repeated));
    remarks << outOfRange;
    for (const QString &remark : std::as_const(remarks))
        Q_EMIT importError(remark);
    finishImport();
}

bool DBCImporter::importMessage(const DbcMessage &message, quint32 pgnNumber)
{
    currentPGN = pgnNumber;
    ObjectDataBase::PGN pgn;
    pgn.name = message.name;
    pgn.desc = message.comment;
    pgn.cycletime_ms = BASEDBCImporter::cycleTimeOf(message);
    pgn.priority = quint8((message.id >> 26) & 7);
    pgn.direction = transmit;
    if (message.signalList.isEmpty())
        return addPGN(pgn);

    // A PGN that the line had already keeps its SPNs; new ones take free numbers.
    usedSpnNumbers.clear();
    if (existingPgns.contains(pgnNumber)) {
        const QList<quint32> existing = dataBase->getSPNList(line, pgnNumber, transmit);
        usedSpnNumbers = QSet<quint32>(existing.cbegin(), existing.cend());
    }
    nextFreeFrom.clear();

    quint32 running = 0;
    quint32 position = 0;
    for (const DbcSignal *signal : BASEDBCImporter::signalsInBitOrder(message)) {
        // "SPN" and the older "GenSigStartValue" carry the number, "SPN" first where both are
        // given; of one attribute the first value stays unless a later one is not 0.
        quint64 spnNumber = 0;
        bool haveNumber = false;
        quint64 startValueNumber = 0;
        bool haveStartValue = false;
        qint64 sigType = 0;
        int implementation = -1; // none given
        quint64 bitSize = 0;
        bool haveBitSize = false;
        QString variableName;
        // A value its attribute cannot take is named with what the signal gets instead.
        const auto invalid = [&](const DbcAttributeValue &a, const QString &instead) {
            invalidValues << BASEDBCImporter::atLine(
                a.sourceLine, tr("%1 \"%2\" of %3.%4: %5").arg(a.name, a.value, message.name, signal->name, instead));
        };
        for (const DbcAttributeValue &a : signal->attributes) {
            bool ok = false;
            if (a.name == QLatin1String("SPN") || a.name == QLatin1String("GenSigStartValue")) {
                const bool spnAttribute = a.name == QLatin1String("SPN");
                quint64 &number = spnAttribute ? spnNumber : startValueNumber;
                bool &have = spnAttribute ? haveNumber : haveStartValue;
                const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
                if (!ok) {
                    invalid(a, tr("no SPN number; the signal takes a free one"));
                } else if (!have || value != 0) {
                    number = value;
                    have = true;
                }
            } else if (a.name == QLatin1String("SigType")) {
                const qint64 value = Helper::toDecimal(a.value, &ok);
                if (ok)
                    sigType = value;
                else
                    invalid(a, tr("no number; the signal's type follows from its length"));
            } else if (a.name == QLatin1String("vorlin_implementation_type")) {
                // 0 "Managed", anything else "Variable".
                const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
                implementation = ok && value != 0 ? 2 : 0;
                if (!ok)
                    invalid(a, tr("no number; the signal was imported as managed"));
            } else if (a.name == QLatin1String("vorlin_bitsize")) {
                const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
                if (ok) {
                    bitSize = value;
                    haveBitSize = true;
                } else {
                    invalid(a, tr("no number; the signal's bit size follows from its length"));
                }
            } else if (a.name == QLatin1String("vorlin_variable_name")) {
                variableName = a.value;
            }
        }

        if (!haveNumber && haveStartValue)
            spnNumber = startValueNumber;
        if (spnNumber > 0x7FFFF || bitSize > 0xFFFF) {
            outOfRange << tr("%1, line %2: the SPN number or bit size of the signal %3 is out of range; "
                             "the signal was not imported.")
                              .arg(importFile)
                              .arg(signal->sourceLine)
                              .arg(signal->name);
            continue;
        }
        const quint32 length = signal->length;
        ObjectDataBase::SPN spn;
        spn.name = BASEDBCImporter::projectSignalName(*signal);
        spn.desc = signal->comment;
        spn.defaultvalue = QStringLiteral("0");
        spn.datatype = BASEDBCImporter::signalDataType(*signal);
        if (sigType == 8) // "StringDelimiter"
            spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
        spn.implementation = implementation < 0 ? 2 : quint8(implementation);
        if (haveBitSize)
            spn.bitsize = quint16(bitSize);
        else if (spn.datatype == CAN::DT_UNKNOWN || spn.datatype == CAN::DT_OCTET_STRING)
            spn.bitsize = clamp16(length); // no type of this width: the length must not get lost
        if (variableName.isNull())
            variableName = makeAbbreviation(spn.name);
        spn.varname = variableName.isEmpty()
                          ? variableName
                          : BASEDBCImporter::uniqueName(variableName, usedVariableNames);

        // A J1939 group has one layout: signals that share bits (multiplexed ones, or
        // overlapping ones) follow the signal before them instead, and are named in a remark.
        const quint32 start = BASEDBCImporter::placedStartBit(*signal);
        if (start > running && !addDummyEntry(start - running, position))
            return false;
        const auto place = [&]() {
            return BASEDBCImporter::atLine(signal->sourceLine, tr("%1.%2 (bit %3 to %4)")
                                                                   .arg(message.name, spn.name).arg(start).arg(running));
        };
        if (!signal->multiplexIndicator.isEmpty() && signal->multiplexIndicator != QLatin1String("M"))
            folded << place();
        else if (start < running)
            moved << place();
        running = qMax(running, start);

        // A position is 16 bits, an SPN number 19 bits, a bit size 16: what does not fit
        // would land on another SPN or lose its length.
        if (position > 0xFFFF) {
            outOfRange << tr("%1, line %2: the message %3 has more SPNs than the 65536 positions of "
                             "a parameter group; the signals from %4 on were not imported.")
                              .arg(importFile)
                              .arg(signal->sourceLine)
                              .arg(message.name, signal->name);
            break;
        }
        spn.pos = quint16(position);
        if (!addSPN(freeSpnNumber(quint32(spnNumber)), spn))
            return false;
        running += length;
        ++position;
    }
    // Written once its SPNs are known, so no later pass has to count them.
    pgn.mappingcount = clamp16(quint32(usedSpnNumbers.size()));
    return addPGN(pgn);
}

bool DBCImporter::addPGN(const ObjectDataBase::PGN &pgn)
{
    if (!dataBase->addPGN(line, currentPGN, pgn))
        return false;
    qCDebug(lcExchange) << "addPGN:" << currentPGN;
    return true;
}

bool DBCImporter::addDummyEntry(quint32 bits, quint32 &position)
{
    while (bits > 0 && position <= 0xFFFF) {
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Dummy");
        spn.desc = QStringLiteral("Dummy Entry");
        spn.defaultvalue = QStringLiteral("0");
        // A filler is a managed variable, so it needs no variable name whatever the import
        // makes of the signals; the stack keeps managed variables of up to 64 bits.
        spn.implementation = 0;
        if (bits > 64) {
            spn.datatype = CAN::DT_UNSIGNED64;
            bits -= 64;
        } else {
            // A width without a data type of its own becomes several fillers, so that the
            // SPNs behind the gap keep their places.
            ushort rest = ushort(bits);
            spn.datatype = getDataTypeAndRest(rest, false);
            bits = rest;
        }
        spn.pos = quint16(position);
        if (!addSPN(freeSpnNumber(firstDummyNumber), spn))
            return false;
        ++position;
    }
    return true;
}

bool DBCImporter::addSPN(quint32 number, const ObjectDataBase::SPN &spn)
{
    usedSpnNumbers.insert(number);
    return dataBase->addSPN(line, currentPGN, transmit, number, spn);
}

quint32 DBCImporter::freeSpnNumber(quint32 from)
{
    // Every number from `from` below the remembered one is taken already.
    quint32 number = qMax(from, nextFreeFrom.value(from, from));
    while (usedSpnNumbers.contains(number))
        ++number;
    nextFreeFrom.insert(from, number + 1);
    return number;
}
