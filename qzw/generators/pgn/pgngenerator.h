#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>
#include <tuple>

class AtomicFile;
class QIODevice;
class QTextStream;

// gen_pgn.c: the J1939 stack configuration of a J1939-only project, one group of tables per
// line. Before its worker starts the generator adds the Address Claiming PGN with the NAME
// fields to the J1939 lines, so that every writer sees the NAME as ordinary project data.
//
// The section writers write only to the output device and flush before they return: the
// multi-protocol generator hands them its own open file with setOutputDevice() and calls
// them in its own order. writeManagedVariables() runs first; the later writers read its slots.
class PGNGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    // Which element of which managed-variable array holds a signal (SPN of a PGN, or data
    // element of a CAN-ID). The direction is part of it: a signal of the same numbers in
    // both directions of a line has an element of its own in each.
    struct SlotKey
    {
        quint8 line = 0;
        quint8 direction = 0;
        quint32 number = 0; // PGN or CAN-ID
        quint32 signal = 0; // SPN or data element number
        bool operator<(const SlotKey &o) const
        {
            return std::tie(line, number, signal, direction) < std::tie(o.line, o.number, o.signal, o.direction);
        }
    };

    ~PGNGeneratorBase() override;

    // True unless gen_pgn.c exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // Adds PGN 0xEE00 with its NAME signals to every J1939 line (and every line with more than
    // one transmit PGN); the rows are updated when they exist. Always true.
    bool declareIdentify(bool unused = true);
    // Writes the transmit PGN 0xEE00 "Address Claiming" of one line with its NAME SPNs (the
    // reserved bit only without v4), numbered by position in NAME order; withBitPositions
    // gives each SPN its bit within the NAME, else 0. Stops at the first refused write.
    static constexpr quint32 addressClaimingPgn = 0xEE00;
    static bool addAddressClaimingPgn(ObjectDataBase *db, quint8 lineNumber, bool v4, bool withBitPositions);
    // The device the section writers append to; not closed when replaced.
    void setOutputDevice(QIODevice *device);
    void readSafetySupport();

    // ---- section writers -------------------------------------------------------------------
    bool writeManagedVariables(bool multiLineOutput);
    bool writePgnMappingTables(bool multiLineOutput);
    bool writeTxPgnConfig(bool multiLineOutput);
    bool writeRxPgnConfig(bool multiLineOutput);
    bool writeNameInformation(bool multiLineOutput);
    // True when a J1939 line got its line record.
    bool writePgnConfiguration(bool multiLineOutput);
    // j1939StackInit with the service values (the classic flavour inside the function).
    bool writeJ1939StackInit(bool multiLineOutput);
    // The three CAN FD trailer lines of a configuration record.
    static QString getAtfTypeName(ObjectDataBase::PGN record);

    // "&mv_<type>[<slot>]"; dataType 0: the SPN's own. bitSize: the width of a signal whose
    // type is 0 (a width without a data type of its own).
    QString getManagedVariableAddress(quint8 lineNumber, quint32 number, quint32 signal, quint8 direction,
                                      quint16 dataType, quint16 bitSize = 0);
    QString getManagedVariableComment(const SlotKey &key) const;
    // Start-up assignments of the NAME fields (for arrays written without initial values).
    QString writeManagedVariableInit(bool multiLineOutput);

public Q_SLOTS:
    void doJob() override;

protected:
    explicit PGNGeneratorBase(bool v4);

    bool prepareOutputFile(bool multiLineOutput);
    // Appends a section to the output device (UTF-8) and flushes it; nothing without device.
    void appendToDevice(const QString &text);

    const bool v4;
    QPointer<QIODevice> outputDevice;
    std::unique_ptr<AtomicFile> outputFile;
    QMap<SlotKey, quint16> managedVariableSlots;
    bool safetySupport = false;

private:
    // The configuration records of a line and direction: the PGNs the mapping tables hold
    // (safe ones left out with safety support) without the address claim, which has a record
    // of its own. Array sizes, entries and the line record all count this one list.
    QList<quint32> configuredPgns(quint8 lineNumber, quint8 direction);
    bool isJ1939Line(quint8 lineNumber);
    void writePgnConfig(bool multiLineOutput, quint8 direction);
    // Lines 0..31 with a PGN (or, with CAN-IDs, a CAN-ID) in either direction.
    QList<quint8> linesWithSignals(bool withCanIds);
    // Mapping table of one PGN or CAN-ID.
    void writeJ1939Table(QTextStream &s, quint8 lineNumber, quint8 direction, quint32 pgn, const QString &prefix,
                         bool dynamic);
    void writeRawCanTable(QTextStream &s, quint8 lineNumber, quint8 direction, quint32 canId, const QString &prefix);
    // Reference, length and tag of one entry; the J1939 string types keep their reference.
    void entryParts(const ObjectDataBase::SPN &record, quint8 lineNumber, quint8 direction, bool j1939,
                    QString &reference, quint32 &length, QString &tag, bool &stringType);
};

// Classic stack headers (CO_ names).
class PGNGenerator : public PGNGeneratorBase
{
    Q_OBJECT

public:
    PGNGenerator() : PGNGeneratorBase(false) {}
};

// V4 stack headers (CORE_ names, variable references in byte-pointer arrays).
class PGNGeneratorV4 : public PGNGeneratorBase
{
    Q_OBJECT

public:
    PGNGeneratorV4() : PGNGeneratorBase(true) {}

    // The V4 name of the start-up writer: service values before the function.
    bool writeServiceInitVars(bool multiLineOutput) { return writeJ1939StackInit(multiLineOutput); }
};
