#pragma once

#include "htmlgenerator.h"

// Writes the PGNs and SPNs of one J1939 line as an HTML page: a table of contents and one
// table per PGN and per SPN. A PGN in both directions is listed and tabled twice.
class J1939HTMLGenerator : public HTMLGenerator
{
    Q_OBJECT

public:
    J1939HTMLGenerator();

    GeneratorStatus startGeneration() override;

public Q_SLOTS:
    void doJob() override;

private:
    void writeTocEntry(QTextStream &out, quint8 direction, quint32 number);
    void writePGNTable(QTextStream &out, quint8 direction, quint32 number);
    void writeSPNTable(QTextStream &out, quint8 direction, quint32 pgn, quint32 spn);
};
