#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QHash>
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
// as it was. Copy and delete lines (the keyword "c" or "d" alone in the first field) are
// collected for the caller, who applies them after the import: the copy list in pairs
// (target, source), the delete list entry by entry. Objects outside the importer's index range
// are left out and named. A row is left out, and named with its line, when it repeats an
// object or sub-object, when it names a sub-object of an object the list has not created, when
// it is the row of a VAR object and gives no data type, or when a value of an enumerated column
// (object code, data type (a name or its code), access, implementation, mapable) or of a
// yes-no column (hasdefault, haslimit, nvstorage; CsvFormat::readBoolean) is none of its
// values. A column name the reader does not know is named with the names it knows. A file
// from which nothing could be read is refused.
class CsvImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CsvImporter();

public Q_SLOTS:
    void doImport() override;
    bool getCopyList(QList<SubAddress> &copyListRef);
    bool getDeleteList(QList<SubAddress> &deleteListRef);
    // The copy and delete lines of the last run that are in neither list, as written with the
    // reason: those that do not read, and those outside the index range.
    QStringList unreadListLines() const { return listLinesUnread; }
    QStringList outsideRangeListLines() const { return listLinesOutside; }

private:
    // False when the row cannot be stored, or (with refusal set) holds a number that does not
    // fit its field.
    bool parseDataRow(const QStringList &fields, int lineNumber);
    void handleCopyLine(const QStringList &fields, int lineNumber);
    void handleDeleteLine(const QStringList &fields, int lineNumber);
    // Names a line that was left out, for the remark at the end of the run.
    void skip(int lineNumber, const QString &reason);
    // "0x0000 lies outside 0x1000 to 0xffff, ..." when field reads as an index that no output
    // carries; empty when it is carried or no number at all.
    static QString uncarriedIndex(const QString &field);
    void applyImplementationRules(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index, quint8 subIndex,
                                  const QString &implementation) const;

    QStringList columns;
    QChar separator = QLatin1Char(',');
    quint16 arrayDataType = 0;
    QList<SubAddress> copyList;
    QList<SubAddress> deleteList;
    QStringList listLinesUnread;
    QStringList listLinesOutside;
    // Names of the column line that no field is read from, and the column line's number.
    QStringList unknownColumns;
    int columnLine = 0;
    // Why the file was refused, naming file and line.
    QString refusal;
    // Lines left out, each with its number and reason; rows outside the index range.
    QStringList skipped;
    QStringList outOfRange;
    // The line of the first row of each object row or sub-object (line, index, sub-index,
    // whether it is the row of an ARRAY or RECORD itself): a later row for it is named and
    // left out, so that two rows never mix their fields.
    QHash<quint64, int> firstRows;
    // Whether a row or a copy or delete line was taken; a file without any is refused.
    bool yielded = false;
};
