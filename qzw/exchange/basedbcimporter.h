#pragma once

#include "basedataimporter.h"

#include "dbckit/dbcdatabase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

// Reads a DBC file into memory, per CAN identifier: message name, comment, cycle time and
// signals in bit order. Writes nothing into the project. Runs like every importer in a worker thread
// of its own; the raw-CAN DBC importer starts it and waits for it.
//
// Also the shared ground of the DBC importers: reading a file into a DbcDatabase with its
// remarks, where a signal lies, and unique variable names.
class BASEDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    struct DBCSignal
    {
        int dataType = 0;
        double factor = 0;
        double offset = 0;
        double minimum = 0;
        double maximum = 0;
        quint32 startBit = 0; // lowest bit the signal covers
        quint16 length = 0;
        QString unit; // as written, double quotes included
        QString name; // with the multiplexer indicator, if any, after a blank
        bool bigEndian = false;
        int sourceLine = 0; // line of the file that defines the signal
        QString comment;    // CM_ SG_
    };

    BASEDBCImporter();

    // Identifiers as written in the file (an extended frame keeps bit 31), in file order.
    QList<quint32> getCANIDs() const { return canIds; }
    quint32 getCycleTime(quint32 canId) const { return cycleTimes.value(canId, 0); }
    // The message's comment (CM_ BO_); empty when it has none.
    QString getMessageComment(quint32 canId) const { return messageComments.value(canId); }
    // A null text for an unknown identifier.
    QString getMessageName(quint32 canId) const { return messageNames.value(canId); }
    // The length in bytes the file gives, and the line of the message; 0 for an unknown one.
    quint32 getDlc(quint32 canId) const { return dlcs.value(canId, 0); }
    int getMessageLine(quint32 canId) const { return messageLines.value(canId, 0); }
    // Sorted by start bit.
    QList<DBCSignal> getSignals(quint32 canId) const { return signalTable.value(canId); }
    // True for a message that another node than the file's device node sends (deviceNode):
    // the device receives it. False for every message of a file that names no device.
    bool isReceived(quint32 canId) const { return receivedIds.contains(canId); }
    // Whether message is sent by the device of a file whose device node is device; true for
    // every message when device is empty.
    static bool sentByDevice(const DbcMessage &message, const QString &device);

    // Start bit of an "SG_" line of a DBC file.
    static quint16 startBitOfLine(const QString &line);
    static bool lessByStartBit(const QString &first, const QString &second);
    static bool lessSignalByStartBit(const DBCSignal &first, const DBCSignal &second);

    // Reads path into db. False when the file cannot be read at all (error says why, naming
    // the file and line). The pseudo-message of signals in no frame is taken out. A message
    // without a cycle time of its own gets the file's default; a cycle time that is no number
    // is taken out, one above 65535 ms is cut to that (cycleTimeOf then reads it). remarks get
    // one sentence each, with the lines concerned, about lines that were skipped, the signals
    // of the pseudo-message, cycle times taken out or cut, floating-point signals of a width
    // without a real type, signed signals of a width without a signed type, the scaling,
    // ranges, units and value descriptions that a line has no place for, the sending and
    // receiving nodes, extended multiplexing, and big-endian signals, whose byte order the
    // project cannot keep.
    // A message whose identifier is beyond the 29 bits of an extended frame (bit 31, the mark
    // of one, aside) and a signal of 0 bits are taken out and named: cut, the identifier
    // would name another frame; a signal of no bits holds no value. directionsKept: the
    // importer takes each message's direction from the device node (deviceNode), which is
    // then not named among the nodes that are not imported.
    static bool readFile(const QString &path, DbcDatabase &db, QString &error, QStringList &remarks,
                         bool directionsKept = false);
    // The node that the database attribute "vorlin_device" names when "BU_" lists it: the
    // device that a DBC file of DBCGenerator describes. Empty for every other file.
    static QString deviceNode(const DbcDatabase &db);
    // The cycle time of a message of a database that readFile has read.
    static quint16 cycleTimeOf(const DbcMessage &message);
    // "line <line>: <text>", an entry of a remark's list.
    static QString atLine(int line, const QString &text);
    // The message in which DBC tools keep signals that belong to no frame.
    static bool isIndependentSignalsMessage(const DbcMessage &message);
    // REAL32 or REAL64 for an IEEE float or double of its width, else the type of its length,
    // signed for a signed signal of a width that has a signed type.
    static ushort signalDataType(const DbcSignal &signal);
    // Where a signal goes in the project's little-endian layout: the lowest bit it covers.
    static quint32 placedStartBit(const DbcSignal &signal) { return signal.lowestBit(); }
    // The signal's name with its multiplexer indicator after a blank, as the project keeps it.
    static QString projectSignalName(const DbcSignal &signal);
    // Signals of message sorted by placedStartBit; signals of one start bit keep file order.
    static QList<const DbcSignal *> signalsInBitOrder(const DbcMessage &message);
    // name, or name with "_2", "_3", ... when used already holds it; the result joins used.
    static QString uniqueName(const QString &name, QSet<QString> &used);

public Q_SLOTS:
    void doImport() override;

private:
    // Gives messages without a cycle time the file's default and checks every cycle time.
    static void takeCycleTimes(const QString &path, DbcDatabase &db, QStringList &remarks);

    QList<quint32> canIds;
    QMap<quint32, quint32> cycleTimes;
    QMap<quint32, QString> messageNames;
    QHash<quint32, QString> messageComments;
    QHash<quint32, quint32> dlcs;
    QHash<quint32, int> messageLines;
    QHash<quint32, QList<DBCSignal>> signalTable;
    QSet<quint32> receivedIds;
};
