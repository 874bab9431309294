#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include "sqlrows.h"
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class ObjectDataBase;
struct ColumnRange;
class QTemporaryDir;

// Converts a project to and from its text form (.zvqt): an INI file with one group per table,
// in which string-table ids appear as their texts. Used by ObjectDataBase only, on the stack,
// for exactly one conversion.
//
// Reading accepts only the tables and columns the project schema has and refuses a malformed
// file as a whole (errorString() says where). Writing goes to a temporary file first and
// replaces the target only when everything was written.
class DatabaseTextConverter : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseTextConverter(QObject *parent = nullptr);
    ~DatabaseTextConverter() override;

    // Removes the temporary folders that ended runs left behind.
    static void sweepLeftovers();

    // Every statement of the conversion runs through this database's statement path.
    void setObjectDataBase(ObjectDataBase *database);
    void setOutputFile(const QString &path);
    void setInputFile(const QString &path);

    // Writes the whole project; false (with errorString()) when anything could not be read or
    // written, the previous file at the path then being untouched.
    bool convertSqlToText();
    // Fills the database, which must hold a new empty project, from the text file.
    bool convertTextToSql();

    QString errorString() const { return error; }
    // Things left out that the caller may show (tables the text form has no place for).
    QStringList warnings() const { return warningList; }

public:
    struct TextTree;
    class IniWriter;

private:
    struct ColumnInfo
    {
        QString name;   // as the schema spells it
        QString type;   // declared type, lower case; empty when untyped
        bool stringId = false;   // holds ids of the Strings table
        const ColumnRange *range = nullptr;   // the values it may hold; nullptr: any
        bool isInteger() const { return type.contains(QLatin1String("int")); }
        // What a NULL or blank value of the column is stored as when the project is saved.
        enum NormalForm { Kept, Zero, EmptyText };
        NormalForm normalForm() const
        {
            if (type.contains(QLatin1String("integer")))
                return Zero;
            return type.contains(QLatin1String("text")) ? EmptyText : Kept;
        }
    };
    static bool isBlank(const QVariant &value, ColumnInfo::NormalForm form);

    // Writer.
    // onlyColumns: when given, the columns of the tables looked at (the others have no blanks).
    bool normalizeEmptyValues(const QStringList &tables, const QStringList &onlyColumns = {});
    bool exportSettingsTable(const QString &table);
    bool exportNodes();
    bool exportObjects(const QString &table);
    bool exportSubObjects(const QString &table);
    bool exportDirectedTable(const QString &table, const QString &outerColumn,
                             const QString &innerColumn);
    bool exportUDSSettings(const QString &table);
    bool exportRows(const QString &table);

    // Reader.
    bool importNodes();
    bool importSettings(const QString &table);
    bool importObjects(const QString &table);
    bool importSubObjects(const QString &table);
    bool importDirectedTable(const QString &table, const QString &outerColumn,
                             const QString &innerColumn);
    bool importUDSSettings(const QString &table);
    bool importRows(const QString &table);
    bool collectRowValues(const QString &table, const QString &where,
                          QStringList &columns, QVariantList &values);
    bool columnValue(const ColumnInfo &column, const QString &where, const QVariant &raw,
                     bool toStringId, QVariant &value);
    bool insertRow(const QString &table, const QStringList &columns, const QVariantList &values,
                   bool replace);
    bool expectNoKeys(const QString &where);
    bool expectNoGroups(const QString &where);
    // A column of the object or sub-object table as its keys are read.
    struct KeyColumn
    {
        enum Kind { Metadata, Text, Integer, StringId, SetterText };
        ColumnInfo info;
        Kind kind = Text;
        int slot = 0;          // the same for keys naming the same column
    };
    // Positions of the current group's keys with the metadata key last.
    const std::vector<int> &keysMetadataLast();
    // Columns, values and exactly kept columns of the current group for the object and
    // sub-object setters; the key columns are refused.
    bool objectRowValues(const QString &table, const QString &where, QStringList &columns,
                         QVariantList &values, QStringList &exact);
    // Value of the key at position in the current group.
    bool objectColumnValue(const KeyColumn &column, int position, const QString &where,
                           QVariant &value, bool &exactText);
    // Reads the file into the tree, checking it line by line: an unterminated quote, a key
    // given twice with different values or a row lacking columns refuse it.
    bool scanText(const QByteArray &content);
    // "file, line n: " for the current group (and key) of the reader, when it is known.
    QString location() const;

    // Shared.
    // Clears the last run's error and warnings; false without database or file path.
    bool startRun(const QString &path);
    // One row of a statement's result, its values looked up by column name.
    struct RowView
    {
        const QStringList &names;
        const QVariantList &values;
        QVariant value(const QString &column) const;
    };
    // How a column of a table's rows is written.
    struct OutColumn
    {
        enum Kind { Plain, StringId, Metadata, ObjectMetadata };
        int index;      // in the statement's columns
        QString name;
        Kind kind;
    };
    QList<OutColumn> outColumns(const QString &kind, const QStringList &names,
                                const QStringList &keyColumns) const;
    void writeRow(const QList<OutColumn> &columns, const QVariantList &row);
    // order: the columns that order the rows, unique for each row.
    bool exportRecords(const QString &table, const QStringList &order, const QStringList &keyColumns,
                       const std::function<QString(const RowView &)> &groupOf);
    bool run(SqlRows &query, const QString &sql, const QVariantList &values = {});
    QList<ColumnInfo> columnInfo(const QString &table);
    bool findColumn(const QString &table, const QString &key, ColumnInfo &column);
    bool fail(const QString &message);
    void warn(const QString &message);
    // Tells the database's listeners how far the run has come, once per change.
    void progressTo(int percent);
    int lastPercent = -1;

    QPointer<ObjectDataBase> objectDataBase;
    std::unique_ptr<IniWriter> writer;
    QString outputPath;
    QString inputPath;
    QHash<QString, QList<ColumnInfo>> columnCache;
    // Reader: the column of every key met so far, by table.
    QHash<QString, QHash<QString, ColumnInfo>> foundColumns;
    // Reader: for the object or sub-object table being read, the column of each key name of
    // the tree (an index in keyColumns, -1 before its first use), looked up once per table.
    QString keyColumnsTable;
    std::vector<int> keyColumnOf;
    QList<KeyColumn> keyColumns;
    std::vector<int> slotSeenInRow;   // the last row that gave each slot
    int rowNumber = 0;
    std::vector<char> metadataName;   // by key name of the tree
    std::vector<int> keyOrder;
    // Reader: the file's groups and keys.
    std::unique_ptr<TextTree> tree;
    QString currentKey;
    QString error;
    QStringList warningList;
};
