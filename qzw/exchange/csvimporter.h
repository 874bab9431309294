#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QStringList>

// One entry of the copy and delete lists of a CSV import.
struct SubAddress
{
    quint16 index = 0;
    quint8 subIndex = 0;
    bool wholeObject = false; // the whole object; subIndex is 0 then

    bool operator==(const SubAddress &o) const
    {
        return index == o.index && subIndex == o.subIndex && wholeObject == o.wholeObject;
    }
};

// Reads a comma- or semicolon-separated object list whose first line names the columns (the
// ICSV file among them) into one line, in one transaction: a failed write leaves the project
// as it was. Copy ("c...") and delete ("d...") lines are collected for the caller, who applies
// them after the import: the copy list in pairs (target, source), the delete list entry by
// entry. Objects outside the importer's index range are left out.
class CsvImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CsvImporter();

public Q_SLOTS:
    void doImport() override;
    bool getCopyList(QList<SubAddress> &copyListRef);
    bool getDeleteList(QList<SubAddress> &deleteListRef);

private:
    // False when the row cannot be stored, or (with refusal set) holds a number that does not
    // fit its field.
    bool parseDataRow(const QStringList &fields, int lineNumber);
    void handleCopyLine(const QStringList &fields, int lineNumber);
    void handleDeleteLine(const QStringList &fields, int lineNumber);
    // Names a line that was left out, for the remark at the end of the run.
    void skip(int lineNumber, const QString &reason);
    void applyImplementationRules(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index, quint8 subIndex,
                                  const QString &implementation) const;

    QStringList columns;
    QChar separator = QLatin1Char(',');
    quint16 arrayDataType = 0;
    QList<SubAddress> copyList;
    QList<SubAddress> deleteList;
    // Why the file was refused, naming file and line.
    QString refusal;
    // Lines left out, each with its number and reason; rows outside the index range.
    QStringList skipped;
    int outOfRange = 0;
};
