#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QHash>
#include <QSet>
#include <QStringList>

struct DbcMessage;
struct DbcSignal;

// Imports a DBC file into a J1939 line: each message becomes a PGN and each signal
// an SPN at the bit the file gives, in bit order, with managed "Dummy" SPNs of up to 64 bits
// in the gaps. Messages of the parameter groups the J1939 stack handles itself, and the fixed
// DM1 message of the files DBCGenerator writes, are left out and named. An SPN number is
// never changed: a signal repeating one of its message is left out and named; a signal
// without one takes the lowest free number, named when the file gives numbers to others.
// Signals beyond the message's length are named. Reads back the
// attributes that the DBC file generator writes ("SPN", "SigType",
// "vorlin_implementation_type", "vorlin_variable_name", "vorlin_bitsize", "GenMsgCycleTime");
// a value such an attribute cannot take is named with what the signal got instead. Signed
// signals get the signed type of their width. What a line cannot hold (a standard identifier,
// a length below 8 bytes) is named with the message's line.
// A message is a transmit PGN, unless the file names the device's node (the database
// attribute "vorlin_device" of the files DBCGenerator writes) and another node sends it: then
// it is a received PGN, so that the tool's own file reads back with each PGN's direction.
// The whole import is one transaction: a failed write leaves the project as it was.
class DBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DBCImporter();

    // PGN of a J1939 identifier: bits 8 to 25, with the destination address (PDU specific)
    // 0 for a PDU1 group (PDU format below 240).
    static quint32 pgnOfIdentifier(quint32 identifier);

    // First SPN number of the filler SPNs.
    static constexpr quint32 firstDummyNumber = 0x7E100;

public Q_SLOTS:
    void doImport() override;

private:
    // What the attributes of a signal give, with the values they cannot take named.
    struct SignalAttributes
    {
        quint64 spnNumber = 0;
        bool haveNumber = false;
        bool numberInvalid = false; // named with the values their attribute cannot take
        qint64 sigType = 0;
        int implementation = -1; // none given
        quint64 bitSize = 0;
        bool haveBitSize = false;
        QString variableName;
    };
    SignalAttributes readAttributes(const DbcMessage &message, const DbcSignal &signal);
    bool importMessage(const DbcMessage &message, quint32 pgnNumber);
    // Fills a gap of bits from bit start: several SPNs when no single data type has its length.
    bool addDummyEntry(quint32 bits, quint32 start, quint32 &position);
    bool addPGN(const ObjectDataBase::PGN &pgn);
    bool addSPN(quint32 number, const ObjectDataBase::SPN &spn);
    quint32 freeSpnNumber(quint32 from);

    quint32 currentPGN = 0;
    quint8 currentDirection = ObjectDataBase::DirectionTransmit;
    // PGNs the line had before the import, by PGN and direction.
    QSet<quint64> existingPgns;
    // SPN numbers of the current PGN, and per searched start the next number to try.
    QSet<quint32> usedSpnNumbers;
    QHash<quint32, quint32> nextFreeFrom;
    // SPN numbers the signals of the current message give; no other signal takes them.
    QSet<quint32> givenNumbers;
    // True when a signal of the file carries an "SPN" attribute: one without it is then named.
    bool fileGivesSpnNumbers = false;
    // "line: message.signal (SPN n, ...)" of signals that repeat an SPN number, and of
    // signals without one in a file that gives them, with the number they took.
    QStringList repeatedNumbers;
    QStringList unnumbered;
    QSet<QString> usedVariableNames;
    // "message.signal (bit from to bit to)" of the signals that could not keep their bits.
    QStringList folded; // multiplexed
    QStringList moved;  // overlapping
    // Signals left out because a number of theirs does not fit the project, with file and line.
    QStringList outOfRange;
    // Attribute values their attribute cannot take, with what was imported instead.
    QStringList invalidValues;
};
