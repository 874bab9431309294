#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class AtomicFile;

// gen_extern_decl.h and gen_var_decl.c: the declarations, and optional definitions, of the
// application variables that the J1939 SPNs and raw CAN data elements of lines 0..31 name.
// Each variable (or array base name) is declared once, at its first use.
//
// An array is declared with empty brackets but defined with as many elements as the largest
// numeric index its names use needs (buf[0] and buf[3] define buf[4]): empty brackets in a
// definition would make it a one-element array that the stack overruns.
class ExtDeclGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~ExtDeclGeneratorBase() override;

    // True unless gen_extern_decl.h exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // C type and size text of a variable of this data type; empty type: none known.
    QString cType(quint16 dataType, quint16 bitSize, QString &sizeText) const;

public Q_SLOTS:
    void doJob() override;

protected:
    explicit ExtDeclGeneratorBase(bool v4);

    bool prepareOutputFiles();
    void writeDeclarations(bool multiLineOutput);

private:
    // The J1939 or raw CAN group of one line and direction.
    void writeJ1939Group(quint8 lineNumber, quint8 direction, quint8 sdmReceiveCount);
    void writeRawCanGroup(quint8 lineNumber, quint8 direction);
    void writeHeading(const QString &text);
    void declareVariable(const ObjectDataBase::SPN &record, const QString &arraySuffix);
    QString dataTypeInclude();

    const bool v4;
    std::unique_ptr<AtomicFile> externDeclFile;
    std::unique_ptr<AtomicFile> varDeclFile;
    QStringList declaredNames;
    // The body of gen_var_decl.c in pieces; an array definition's size piece is filled in
    // once every name of the run has been seen.
    QStringList varDeclPieces;
    struct ArrayDefinition
    {
        int piece = 0; // index in varDeclPieces
        quint32 size = 1;
    };
    QHash<QString, ArrayDefinition> arrays;
};

// Classic stack: non-safe PGNs only; the data-type header by use_core_headers.
class ExtDeclGenerator : public ExtDeclGeneratorBase
{
    Q_OBJECT

public:
    ExtDeclGenerator() : ExtDeclGeneratorBase(false) {}
};

// V4 stack: every PGN, with the array suffix of multi-source and safety data receivers.
class ExtDeclGeneratorV4 : public ExtDeclGeneratorBase
{
    Q_OBJECT

public:
    ExtDeclGeneratorV4() : ExtDeclGeneratorBase(true) {}
};
