#pragma once

#include "textdocgenerator.h"

#include "database/objectdatabase.h"

// Writes the PGNs and SPNs of one J1939 line as tab-separated text. The text is also an
// exchange format (DOCTXTImporter reads it back): labels, tabs and spellings are fixed.
class J1939TextDocGenerator : public TextDocGenerator
{
    Q_OBJECT

public:
    J1939TextDocGenerator();

    GeneratorStatus startGeneration() override;
    // The run is short and always written whole: an abort request is accepted but does not
    // cut it.
    GeneratorStatus abortGeneration() override;

public Q_SLOTS:
    void doJob() override;

private:
    void writePGN(QTextStream &out, quint8 direction, quint32 number);
    void writeSPN(QTextStream &out, quint8 direction, quint32 pgn, quint32 spn);
};
