#pragma once

#include "generators/objdict/objdictgeneratorv4.h"

#include <memory>

class PGNGeneratorV4;

// gen_mp.c for the V4 stack: the classic multi-protocol source with the V4 neighbours (the
// ObjDictGeneratorV4 writers, an owned PGNGeneratorV4) and the V4 start functions. A project
// of raw CAN lines only gets gen_rawcan.c; a single-line project with the UDS bootloader
// setting gets gen_uds.c, which holds no PGN or raw CAN tables. The object name stays
// "gen_mp.c".
//
// No meta-object of its own: the slot doJob is that of the object dictionary generator.
class MultiProGeneratorV4 : public ObjDictGeneratorV4
{
public:
    MultiProGeneratorV4();
    ~MultiProGeneratorV4() override;

    // True unless gen_mp.c exists and is not writable.
    bool isOutputWritable() override;
    // Decides the line mode and adds the Address Claiming PGN to the J1939 lines before the
    // worker starts.
    GeneratorStatus startGeneration() override;
    void doJob() override;

    // The service values of the raw CAN, CANopen and J1939 modules.
    QString getRawCanInitVars();
    QString getServiceInitVars();
    QString getJ1939InitVars();

protected:
    // Opens gen_mp.c, gen_rawcan.c or gen_uds.c and writes its head (and gen_user.h).
    bool prepareOutputFile() override;

    // The records and start functions of the stack.
    void writeStackInit();
    // The single CANopen-and-J1939 line 0 inside the entry function.
    void writeProtocolLineInit(QTextStream &s);
    void writeJ1939ProtocolInit(QTextStream &s);

    std::unique_ptr<PGNGeneratorV4> pgnGenerator;
    bool hasCanOpen = false;
    bool hasJ1939 = false;
    bool hasRawCan = false;
    bool rawCanOnly = false;
    bool udsOnly = false;
    quint32 assignEntries = 0; // od_assign entries of the file

private:
    void writeLineFunction(QTextStream &s, quint8 lineNumber, bool fd, quint16 &assignmentOffset,
                           quint16 &descriptionOffset);
    QString outputFilePath() const;
};
