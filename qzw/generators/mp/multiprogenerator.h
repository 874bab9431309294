#pragma once

#include "database/perlinelist.h"
#include "generators/objdict/objdictgenerator.h"

#include <memory>

class PGNGenerator;

// gen_mp.c for the classic stack: the one source that configures the multi-protocol stack of
// a device with J1939 or raw CAN lines. The PGN sections come from an owned PGNGenerator that
// writes into this file, the object dictionary sections (with a CANopen line) from the
// ObjDictGenerator writers; this class adds the head, the raw CAN tables and the order. A
// project of raw CAN lines only gets gen_rawcan.c instead; the object name stays "gen_mp.c".
//
// No meta-object of its own: the slot doJob and the translation context are those of
// ObjDictGenerator.
class MultiProGenerator : public ObjDictGenerator
{
public:
    MultiProGenerator();
    ~MultiProGenerator() override;

    // True unless gen_mp.c exists and is not writable.
    bool isOutputWritable() override;
    // Decides the line mode and adds the Address Claiming PGN to the J1939 lines before the
    // worker starts.
    GeneratorStatus startGeneration() override;
    void doJob() override;

protected:
    // Opens gen_mp.c or gen_rawcan.c and writes its head (and gen_user.h); false with the
    // run's error when a file cannot be written.
    bool prepareOutputFile() override;
    // Transmit and receive tables and the rawcanConfig structure of every raw CAN line.
    bool writeRawCanConfiguration();

    // The start functions of the stack: entry function, common function, one function per
    // line and the PDO-routing finish (single-line: the entry function alone).
    void writeStackInit();
    // The single CANopen-and-J1939 line 0 inside the entry function.
    void writeProtocolLineInit(QTextStream &s);
    void writeJ1939ProtocolInit(QTextStream &s);
    void writeRawCanProtocolInit(QTextStream &s);
    // The CANopen service statements of a line in one of the three forms: single-line inside
    // the entry function, body of a CANopen line function, block of a CANopen-and-J1939 line.
    enum class CanOpenForm : quint8 { Single, Line, Mixed };
    void writeCanOpenStatements(QTextStream &s, quint8 lineNumber, CanOpenForm form, quint16 assignmentOffset);

    std::unique_ptr<PGNGenerator> pgnGenerator;
    bool hasCanOpen = false;
    bool hasJ1939 = false;
    bool hasRawCan = false;
    bool rawCanOnly = false;
    bool rawCanWithoutIds = false;
    quint32 assignEntries = 0; // od_assign entries of the file

    LineType lineType(quint8 lineNumber);
    QString outputFilePath() const;
};
