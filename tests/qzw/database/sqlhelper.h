#pragma once

#include "database/objectdatabase.h"

#include <QStringList>

// Runs one raw statement on the database's statement path; rows (when given) receive one text
// per row, its values each followed by a blank.
inline bool runSql(ObjectDataBase &db, const QString &sql, QStringList *rows = nullptr)
{
    SqlRows result;
    const bool ok = db.execQuery(result, sql);
    if (rows) {
        rows->clear();
        for (const QVariantList &row : result.rows()) {
            QString text;
            for (const QVariant &value : row)
                text += value.toString() + QLatin1Char(' ');
            rows->append(text);
        }
    }
    return ok;
}
