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

// A decimal attribute value; 0 when it is none or does not fit.
quint32 decimal32(const QString &text)
{
    const quint64 value = Helper::toUnsignedDecimal(text);
    return value <= 0xFFFFFFFFu ? quint32(value) : 0;
}

} // namespace

DBCImporter::DBCImporter() = default;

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
    QStringList withoutPgn;
    QStringList stackHandled;
    QStringList repeated;
    outOfRange.clear();
    QHash<quint32, QString> imported;
    const int total = int(db.messages.size());
    int done = 0;
    const bool written = dataBase->runInTransaction([&]() {
        for (const DbcMessage &message : std::as_const(db.messages)) {
            ++done;
            // Bit 31 (extended frame), the priority and the source address fall away.
            const quint32 pgn = (message.id >> 8) & 0x3FFFF;
            if (pgn == 0) {
                withoutPgn << message.name;
                continue;
            }
            // The stack sends and answers these itself (a DBC file written by this tool
            // lists some of them); a line that defines them fails the model check.
            if (ModelChecker::stackHandledPgns().contains(pgn)) {
                stackHandled << tr("%1 (PGN 0x%2)").arg(message.name).arg(pgn, 0, 16);
                continue;
            }
            // Several senders of one parameter group share its PGN: the first one defines it.
            if (imported.contains(pgn)) {
                repeated << tr("%1 (PGN 0x%2, as %3)").arg(message.name)
                                .arg(pgn, 0, 16).arg(imported.value(pgn));
                continue;
            }
            imported.insert(pgn, message.name);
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
    if (!withoutPgn.isEmpty())
        remarks << tr("%n message(s) of %1 have an identifier without a parameter group number "
                      "and were not imported: %2", nullptr, int(withoutPgn.size()))
                       .arg(importFile, withoutPgn.join(QLatin1String(", ")));
    if (!stackHandled.isEmpty())
        remarks << tr("%n message(s) of %1 carry a parameter group that the J1939 stack handles "
                      "itself and were not imported: %2", nullptr, int(stackHandled.size()))
                       .arg(importFile, stackHandled.join(QLatin1String(", ")));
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
                      "were not imported: %2", nullptr, int(repeated.size()))
                       .arg(importFile, repeated.join(QLatin1String(", ")));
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
    pgn.cycletime_ms = clamp16(Helper::toUInt32(
        dbcAttribute(message.attributes, QStringLiteral("GenMsgCycleTime"))));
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
        // "SPN" and the older "GenSigStartValue" carry the number; the first value stays
        // unless a later one is not 0.
        quint32 spnNumber = 0;
        bool haveNumber = false;
        int sigType = 0;
        QString implementation;
        QString bitSize;
        QString variableName;
        for (const DbcAttributeValue &a : signal->attributes) {
            if (a.name == QLatin1String("SPN") || a.name == QLatin1String("GenSigStartValue")) {
                const quint32 value = decimal32(a.value);
                if (!haveNumber || value != 0) {
                    spnNumber = value;
                    haveNumber = true;
                }
            } else if (a.name == QLatin1String("SigType")) {
                sigType = int(Helper::toDecimal(a.value));
            } else if (a.name == QLatin1String("vorlin_implementation_type")) {
                implementation = a.value;
            } else if (a.name == QLatin1String("vorlin_bitsize")) {
                bitSize = a.value;
            } else if (a.name == QLatin1String("vorlin_variable_name")) {
                variableName = a.value;
            }
        }

        if (spnNumber > 0x7FFFF || (!bitSize.isNull() && Helper::toUnsignedDecimal(bitSize) > 0xFFFF)) {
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
        spn.datatype = BASEDBCImporter::signalDataType(*signal, false);
        if (sigType == 8) // "StringDelimiter"
            spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
        spn.implementation = 2;
        if (!implementation.isNull())
            spn.implementation = (implementation.isEmpty() || !implementation.at(0).isDigit()
                                  || implementation.at(0) == QLatin1Char('0')) ? 0 : 2;
        if (!bitSize.isNull())
            spn.bitsize = clamp16(decimal32(bitSize));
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
        if (!signal->multiplexIndicator.isEmpty() && signal->multiplexIndicator != QLatin1String("M"))
            folded << tr("%1.%2 (bit %3 to %4)").arg(message.name, spn.name).arg(start).arg(running);
        else if (start < running)
            moved << tr("%1.%2 (bit %3 to %4)").arg(message.name, spn.name).arg(start).arg(running);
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
        if (!addSPN(freeSpnNumber(spnNumber), spn))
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
