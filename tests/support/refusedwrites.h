#pragma once

#include "database/objectdatabase.h"

#include <QStringList>

// A project whose file refuses writes, as a full disk or a file locked elsewhere would: a
// trigger makes SQLite abort each insert, update or delete of the table with "refused". when
// narrows it to the rows an SQL condition on new.* (insert, update) or old.* (delete) names.
inline bool refuseWrites(ObjectDataBase &db, const QString &table, const QStringList &events = {"insert", "update", "delete"},
                         const QString &when = QString())
{
    static int made = 0;
    for (const QString &event : events) {
        SqlRows rows;
        const QString condition = when.isEmpty() ? QString() : QStringLiteral(" when ") + when;
        if (!db.execQuery(rows, QStringLiteral("create trigger refuse_%1 before %2 on %3%4 begin "
                                               "select raise(abort, 'refused'); end")
                                    .arg(++made)
                                    .arg(event, table, condition)))
            return false;
    }
    return true;
}

// The rows of a table as texts, to compare a project before and after a refused change.
inline QStringList tableRows(ObjectDataBase &db, const QString &table)
{
    SqlRows result;
    QStringList rows;
    if (!db.execQuery(result, QStringLiteral("select * from %1 order by rowid").arg(table)))
        return {QStringLiteral("unreadable")};
    for (const QVariantList &row : result.rows()) {
        QString text;
        for (const QVariant &value : row)
            text += value.toString() + QLatin1Char(' ');
        rows.append(text);
    }
    return rows;
}
