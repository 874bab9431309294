#pragma once

#include "srdogeneratorbase.h"

// gen_srdo.c written wholly from code, without the stack's template: configuration, process
// variables, copy code and the SRDO functions the stack calls. The driver uses
// SrdoGeneratorStatic; this class is kept for projects built against stacks without a
// template.
class SrdoGenerator : public SrdoGeneratorBase
{
    Q_OBJECT

public:
    SrdoGenerator();
    ~SrdoGenerator() override;

    // Copy code of one SRDO of a line, without prefix and without checks.
    void writeSrdoPackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex);
    void writeSrdoUnpackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex, bool normal);

public Q_SLOTS:
    void doJob() override;

private:
    void writeHead(QTextStream &stream);
    void writeStaticModuleData(QTextStream &stream);
    void writeInternalFunctions(QTextStream &stream);
    void writeGetDataPtr(QTextStream &stream);
    void writeSetDefaultValue(QTextStream &stream);
    void writeTransmitMapping(QTextStream &stream);
    void writeReceiveFunction(QTextStream &stream, bool normal);

    // Blocks of C this generator owns: the prototypes of the file's local functions and the
    // SRDO functions that close the file.
    QString prototypesText() const;
    QString closingText() const;
};
