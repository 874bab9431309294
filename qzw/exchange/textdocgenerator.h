#pragma once

#include "generation/abstractgenerator.h"

#include <QString>

class QTextStream;

// Writes the object dictionary of one CANopen line as plain text, object by object.
// Also the base of the PGN text generator, which shares its file naming.
class TextDocGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    TextDocGenerator();

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // "<project>_doc<suffix>.txt", or with generateML "<project>_<line><suffix>.txt": the
    // suffix keeps the two texts of a line that is CANopen and J1939 apart.
    QString outputFilePath() const;

public Q_SLOTS:
    void doJob() override;

protected:
    // Common start of both text generators.
    GeneratorStatus startTextGeneration(const QString &name);

private:
    void writeObject(QTextStream &out, quint16 index);
    void writeSubObject(QTextStream &out, quint16 index, quint8 subIndex);
};
