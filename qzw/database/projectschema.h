#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one description of the project file format: every table, global or one per line, and
// every column with its declared type and whether it holds ids of the Strings table. Creating a
// project, opening and migrating files, the text form, the removal of unused strings and the
// removal of a line all read it; no other code spells out a table definition.
namespace ProjectSchema {

struct Column
{
    const char *name;
    const char *type;       // declared type with constraints ("integer not null"); may be empty
    bool stringId = false;  // holds an id of the Strings table
};

struct Table
{
    const char *name;          // per-line tables: the name without the line number
    bool perLine;
    QList<Column> columns;     // in file order
    const char *constraints;   // table constraints after the columns, or nullptr
    // Columns that identify a row; checked when rows come in from a file.
    QStringList keyColumns;

    QString nameFor(int line) const { return perLine ? QLatin1String(name) + QString::number(line) : QLatin1String(name); }
    QStringList columnNames() const;
    const Column *column(const QString &columnName) const;
    bool isStringId(const QString &columnName) const;
};

// Every table in creation order: the global tables first, then the per-line tables.
const QList<Table> &tables();
const Table *table(const QString &baseName);
// The table of a stored name ("SubObjects3" is SubObjects of line 3), nullptr when the name is
// none of the schema's; line is -1 for global tables.
const Table *tableOf(const QString &storedName, int *line);

// "create table if not exists <name> (...)" of table for line (ignored for global tables).
QString createStatement(const Table &table, int line = -1);
// "create index if not exists <name>_lookup on <name> (...)" over the columns rows of table are
// looked up by, empty for tables whose key already gives them one. The text form and
// comparisons read tables only, so the index changes neither.
QString indexStatement(const Table &table, int line = -1);
// What makes table for line with its lookup index: createStatement, then indexStatement when
// there is one. Used wherever a line's tables are made, so that none lacks its index.
QStringList createStatements(const Table &table, int line = -1);
// "<verb> into <name> (every column, in order) values(?, ...)": an insert of whole rows
// naming its columns, verb "insert" or "insert or replace".
QString insertStatement(const Table &table, int line = -1, const char *verb = "insert");
QString insertStatement(const char *baseName, int line = -1, const char *verb = "insert");
// The declared type without constraints ("integer" of "integer not null").
QString baseType(const Column &column);
// A name as an SQL identifier: between double quotes, every quote inside doubled.
QString quoteIdentifier(const QString &name);

} // namespace ProjectSchema
