#include "dbcimporter.h"

#include "basedbcimporter.h"
#include "dbcgenerator.h"

#include "dbckit/dbcdatabase.h"

#include "generation/modelchecker.h"
#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>

#include <climits>

namespace {

constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 receive = ObjectDataBase::DirectionReceive;

// One key for a PGN of one direction.
quint64 groupKey(quint32 pgn, quint8 direction)
{
    return (quint64(direction) << 32) | pgn;
}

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
    if (!BASEDBCImporter::readFile(importFile, db, error, remarks, true)) {
        failImport(error);
        finishImport();
        return;
    }

    // Only a PGN the line had before can hold SPNs already; new ones are not asked about.
    existingPgns.clear();
    for (const quint8 direction : {receive, transmit}) {
        for (const quint32 number : dataBase->getPGNList(line, direction))
            existingPgns.insert(groupKey(number, direction));
    }
    // A file this tool wrote names the device: what another node sends, the device receives.
    // Every other file is read as the device's own messages.
    const QString device = BASEDBCImporter::deviceNode(db);
    moved.clear();
    folded.clear();
    invalidValues.clear();
    repeatedNumbers.clear();
    unnumbered.clear();
    fileGivesSpnNumbers = false;
    for (const DbcMessage &message : std::as_const(db.messages)) {
        for (const DbcSignal &signal : message.signalList)
            fileGivesSpnNumbers = fileGivesSpnNumbers || !dbcAttribute(signal.attributes, QStringLiteral("SPN")).isNull();
    }
    QStringList beyondLength;
    QStringList stackHandled;
    QStringList repeated;
    QStringList standard;
    QStringList short8;
    outOfRange.clear();
    QHash<quint64, QString> imported;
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
            // The DM1 message a DBC file of this tool adds to every line; a DM1 group that the
            // line defines has SPNs of its own.
            if (DBCGenerator::isFixedDm1Message(message)) {
                stackHandled << entry(message, tr("PGN 0x%1, the fixed DM1 message").arg(pgn, 0, 16));
                continue;
            }
            currentDirection = BASEDBCImporter::sentByDevice(message, device) ? transmit : receive;
            // Several senders of one parameter group share its PGN: the first one defines it.
            const quint64 key = groupKey(pgn, currentDirection);
            if (imported.contains(key)) {
                repeated << entry(message, tr("PGN 0x%1, as %2").arg(pgn, 0, 16).arg(imported.value(key)));
                continue;
            }
            imported.insert(key, message.name);
            // J1939 frames are extended; a standard one is taken by the bits its PGN would have.
            if (!message.isExtended() && message.id <= 0x7FF)
                standard << entry(message, tr("identifier 0x%1, PGN 0x%2").arg(message.id, 0, 16).arg(pgn, 0, 16));
            if (message.dlc < 8)
                short8 << entry(message, tr("DLC %1").arg(message.dlc));
            quint64 end = 0;
            for (const DbcSignal &signal : message.signalList)
                end = qMax(end, quint64(BASEDBCImporter::placedStartBit(signal)) + signal.length);
            if (end > quint64(message.dlc) * 8)
                beyondLength << entry(message, tr("DLC %1, %n bit(s)", nullptr, int(qMin<quint64>(end, INT_MAX)))
                                                   .arg(message.dlc));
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
    if (!beyondLength.isEmpty())
        remarks << tr("The signals of %n message(s) of %1 reach beyond the length (DLC) the message "
                      "gives; each signal was imported at the bits the file gives:\n%2", nullptr,
                      int(beyondLength.size()))
                       .arg(importFile, BASEDBCImporter::listed(beyondLength));
    if (!repeatedNumbers.isEmpty())
        remarks << tr("%n signal(s) of %1 give an SPN number that an earlier signal of their "
                      "message has; the first signal in bit order keeps it, and these were not "
                      "imported:\n%2", nullptr, int(repeatedNumbers.size()))
                       .arg(importFile, BASEDBCImporter::listed(repeatedNumbers));
    if (!unnumbered.isEmpty())
        remarks << tr("%n signal(s) of %1 have no SPN attribute; each took the lowest number from 0 "
                      "that no other SPN of its group has:\n%2", nullptr, int(unnumbered.size()))
                       .arg(importFile, BASEDBCImporter::listed(unnumbered));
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

DBCImporter::SignalAttributes DBCImporter::readAttributes(const DbcMessage &message, const DbcSignal &signal)
{
    SignalAttributes result;
    // "SPN" and the older "GenSigStartValue" carry the number, "SPN" first where both are
    // given; of one attribute the first value stays unless a later one is not 0.
    quint64 startValueNumber = 0;
    bool haveStartValue = false;
    // A value its attribute cannot take is named with what the signal gets instead.
    const auto invalid = [&](const DbcAttributeValue &a, const QString &instead) {
        invalidValues << BASEDBCImporter::atLine(
            a.sourceLine, tr("%1 \"%2\" of %3.%4: %5").arg(a.name, a.value, message.name, signal.name, instead));
    };
    for (const DbcAttributeValue &a : signal.attributes) {
        bool ok = false;
        if (a.name == QLatin1String("SPN") || a.name == QLatin1String("GenSigStartValue")) {
            const bool spnAttribute = a.name == QLatin1String("SPN");
            quint64 &number = spnAttribute ? result.spnNumber : startValueNumber;
            bool &have = spnAttribute ? result.haveNumber : haveStartValue;
            const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
            if (!ok) {
                invalid(a, tr("no SPN number; the signal takes a free one"));
                result.numberInvalid = true;
            } else if (!have || value != 0) {
                number = value;
                have = true;
            }
        } else if (a.name == QLatin1String("SigType")) {
            const qint64 value = Helper::toDecimal(a.value, &ok);
            if (ok)
                result.sigType = value;
            else
                invalid(a, tr("no number; the signal's type follows from its length"));
        } else if (a.name == QLatin1String("vorlin_implementation_type")) {
            // 0 "Managed", anything else "Variable".
            const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
            result.implementation = ok && value != 0 ? 2 : 0;
            if (!ok)
                invalid(a, tr("no number; the signal was imported as managed"));
        } else if (a.name == QLatin1String("vorlin_bitsize")) {
            const quint64 value = Helper::toUnsignedDecimal(a.value, &ok);
            if (ok) {
                result.bitSize = value;
                result.haveBitSize = true;
            } else {
                invalid(a, tr("no number; the signal's bit size follows from its length"));
            }
        } else if (a.name == QLatin1String("vorlin_variable_name")) {
            result.variableName = a.value;
        }
    }
    if (!result.haveNumber && haveStartValue) {
        result.spnNumber = startValueNumber;
        result.haveNumber = true;
    }
    return result;
}

bool DBCImporter::importMessage(const DbcMessage &message, quint32 pgnNumber)
{
    currentPGN = pgnNumber;
    ObjectDataBase::PGN pgn;
    pgn.name = message.name;
    pgn.desc = message.comment;
    pgn.cycletime_ms = BASEDBCImporter::cycleTimeOf(message);
    pgn.priority = quint8((message.id >> 26) & 7);
    pgn.direction = currentDirection;
    if (message.signalList.isEmpty())
        return addPGN(pgn);

    // A PGN that the line had already keeps its SPNs.
    usedSpnNumbers.clear();
    if (existingPgns.contains(groupKey(pgnNumber, currentDirection))) {
        const QList<quint32> existing = dataBase->getSPNList(line, pgnNumber, currentDirection);
        usedSpnNumbers = QSet<quint32>(existing.cbegin(), existing.cend());
    }
    nextFreeFrom.clear();

    const QList<const DbcSignal *> ordered = BASEDBCImporter::signalsInBitOrder(message);
    QList<SignalAttributes> attributes;
    attributes.reserve(ordered.size());
    // An SPN number belongs to the first signal in bit order that gives it (or to the SPN the
    // line's PGN has already); a signal that repeats it is left out and named, never
    // renumbered. The numbers given are kept from the free numbers of the other signals.
    QHash<quint32, const DbcSignal *> owners;
    for (const DbcSignal *signal : ordered) {
        attributes << readAttributes(message, *signal);
        const SignalAttributes &a = attributes.last();
        if (a.haveNumber && a.spnNumber <= 0x7FFFF && !owners.contains(quint32(a.spnNumber))
            && !usedSpnNumbers.contains(quint32(a.spnNumber)))
            owners.insert(quint32(a.spnNumber), signal);
    }
    givenNumbers = QSet<quint32>(owners.keyBegin(), owners.keyEnd());

    quint32 running = 0;
    quint32 stringEnd = 0; // of the string before, which the file gives as its first byte
    quint32 position = 0;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const DbcSignal *signal = ordered.at(i);
        const SignalAttributes &a = attributes.at(i);
        const quint32 start = BASEDBCImporter::placedStartBit(*signal);
        if (a.spnNumber > 0x7FFFF || a.bitSize > 0xFFFF) {
            outOfRange << tr("%1, line %2: the SPN number or bit size of the signal %3 is out of range; "
                             "the signal was not imported.")
                              .arg(importFile)
                              .arg(signal->sourceLine)
                              .arg(signal->name);
            continue;
        }
        // An SPN's bit position is 16 bits: a later start would wrap onto another bit.
        if (qMax(running, start) > 0xFFFF) {
            outOfRange << tr("%1, line %2: the signal %3 starts at bit %4, beyond the last position (65535) "
                             "of an SPN, and was not imported.")
                              .arg(importFile)
                              .arg(signal->sourceLine)
                              .arg(signal->name)
                              .arg(qMax(running, start));
            continue;
        }
        if (a.haveNumber && owners.value(quint32(a.spnNumber)) != signal) {
            const DbcSignal *owner = owners.value(quint32(a.spnNumber));
            repeatedNumbers << BASEDBCImporter::atLine(
                signal->sourceLine, owner ? tr("%1.%2 (SPN %3, as %4)").arg(message.name, signal->name).arg(a.spnNumber).arg(owner->name)
                                          : tr("%1.%2 (SPN %3, which the PGN of the line has)")
                                                .arg(message.name, signal->name).arg(a.spnNumber));
            continue;
        }
        const quint32 length = signal->length;
        ObjectDataBase::SPN spn;
        spn.name = BASEDBCImporter::projectSignalName(*signal);
        spn.desc = signal->comment;
        spn.defaultvalue = QStringLiteral("0");
        spn.datatype = BASEDBCImporter::signalDataType(*signal);
        if (a.sigType == 8) // "StringDelimiter"
            spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
        spn.implementation = a.implementation < 0 ? 2 : quint8(a.implementation);
        if (a.haveBitSize)
            spn.bitsize = quint16(a.bitSize);
        else if (spn.datatype == CAN::DT_UNKNOWN || spn.datatype == CAN::DT_OCTET_STRING)
            spn.bitsize = clamp16(length); // no type of this width: the length must not get lost
        QString variableName = a.variableName;
        if (variableName.isNull())
            variableName = makeAbbreviation(spn.name);
        spn.varname = variableName.isEmpty()
                          ? variableName
                          : BASEDBCImporter::uniqueName(variableName, usedVariableNames);

        // A J1939 group has one layout: signals that share bits (multiplexed ones, or
        // overlapping ones) follow the signal before them instead, and are named in a remark.
        // The bits a string holds beyond its first byte are no gap.
        const quint32 filledFrom = qMax(running, qMin(stringEnd, start));
        if (start > filledFrom && !addDummyEntry(start - filledFrom, filledFrom, position))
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
        // The bit the file gives, which gen_pgn.c and a DBC file written again keep.
        spn.bitposition = quint16(running);
        quint32 number = 0;
        if (a.haveNumber) {
            number = quint32(a.spnNumber);
        } else {
            number = freeSpnNumber(0);
            if (fileGivesSpnNumbers && !a.numberInvalid)
                unnumbered << BASEDBCImporter::atLine(
                    signal->sourceLine, tr("%1.%2 (SPN %3)").arg(message.name, signal->name).arg(number));
        }
        if (!addSPN(number, spn))
            return false;
        stringEnd = spn.datatype == CAN::DT_VIS_STRING_ASTERIKS ? running + spn.bitsize : 0;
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

bool DBCImporter::addDummyEntry(quint32 bits, quint32 start, quint32 &position)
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
        spn.bitposition = quint16(start);
        start += ObjectDataBase::packedLengthBits(spn.datatype, spn.bitsize);
        if (!addSPN(freeSpnNumber(firstDummyNumber), spn))
            return false;
        ++position;
    }
    return true;
}

bool DBCImporter::addSPN(quint32 number, const ObjectDataBase::SPN &spn)
{
    usedSpnNumbers.insert(number);
    return dataBase->addSPN(line, currentPGN, currentDirection, number, spn);
}

quint32 DBCImporter::freeSpnNumber(quint32 from)
{
    // Every number from `from` below the remembered one is taken already; a number a signal
    // of the message gives stays its own.
    quint32 number = qMax(from, nextFreeFrom.value(from, from));
    while (usedSpnNumbers.contains(number) || givenNumbers.contains(number))
        ++number;
    nextFreeFrom.insert(from, number + 1);
    return number;
}
