#pragma once

#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// The outcome of one statement of a project database, read completely while the statement
// ran under the database's statement lock: its rows as plain values, the column names, the
// error and the number of changed rows. Nothing in it refers to the connection, so it may be
// kept, copied and read on any thread. Stepping works like a query's: next() before the first
// row.
class SqlRows
{
public:
    bool next()
    {
        if (position < rowList.size())
            ++position;
        return position < rowList.size();
    }
    // The column of the current row; invalid before the first row, after the last and for a
    // column the statement does not have.
    QVariant value(int column) const
    {
        if (position < 0 || position >= rowList.size())
            return QVariant();
        return rowList.at(position).value(column);
    }
    QVariant value(const QString &column) const
    {
        return value(int(names.indexOf(column)));
    }
    // The current row with its column names.
    QSqlRecord record() const;
    const QList<QVariantList> &rows() const { return rowList; }
    const QStringList &columnNames() const { return names; }
    qsizetype size() const { return rowList.size(); }
    bool isEmpty() const { return rowList.isEmpty(); }
    QSqlError lastError() const { return error; }
    int numRowsAffected() const { return affected; }
    QVariant lastInsertId() const { return insertId; }

private:
    friend class ObjectDataBase;
    QStringList names;
    QList<QVariantList> rowList;
    QSqlError error;
    int affected = -1;
    QVariant insertId;
    qsizetype position = -1;
};
