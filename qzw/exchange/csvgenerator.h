#pragma once

#include "generation/abstractgenerator.h"

#include <QString>

// Writes the CSV documentation table of one CANopen line: one row per sub-object. Nothing
// reads it back; the importable list is the ICSV file.
class CSVGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    CSVGenerator();

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    QString outputFilePath() const;

public Q_SLOTS:
    void doJob() override;
};
