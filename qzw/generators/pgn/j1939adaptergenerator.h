#pragma once

#include "generation/abstractgenerator.h"

#include <QString>

#include <memory>

class AtomicFile;

// gen_j1939_adapter.c and gen_j1939_adapter.cs: getters and setters of the SPN variables of
// line 0 for a C# application, with the matching DllImport declarations. The generation run
// never starts it; whoever wants the adapter runs it directly.
class J1939AdapterGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    J1939AdapterGenerator();
    ~J1939AdapterGenerator() override;

    // True unless gen_j1939_adapter.c exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // C type of an SPN variable of this data type; bitSize: the width of a signal of type 0.
    static QString cType(quint16 dataType, quint16 bitSize = 0);
    static QString getCSharpType(const QString &cTypeName);

public Q_SLOTS:
    void doJob() override;

private:
    bool prepareOutputFiles();
    bool writeAdapter();

    std::unique_ptr<AtomicFile> adapterFile;
    std::unique_ptr<AtomicFile> wrapperFile;
};
