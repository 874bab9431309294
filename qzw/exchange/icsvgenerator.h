#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QString>

class QTextStream;

// Writes the ICSV file of one CANopen line: one row per object (ARRAY and RECORD only) and
// per sub-object, in the column layout that CsvImporter reads back.
class ICSVGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    ICSVGenerator();

    // With false the next run leaves out the description column (17 columns instead of 18).
    void setDescriptionColumn(bool withDescription) { descriptionColumn = withDescription; }

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    QString outputFilePath() const;

    // Description text of one field: line breaks become markers, white space is simplified.
    static QString descriptionField(const QString &description);

public Q_SLOTS:
    void doJob() override;

private:
    void writeObjectRow(QTextStream &out, quint16 index, const ObjectDataBase::INDEX_DATA_T &object);
    void writeSubObjectRow(QTextStream &out, quint16 index, quint8 subIndex,
                           const ObjectDataBase::INDEX_DATA_T &object,
                           const ObjectDataBase::SUBINDEX_DATA_T &sub);

    bool descriptionColumn = true;
};
