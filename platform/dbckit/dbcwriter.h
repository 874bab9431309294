#pragma once

#include "dbcdatabase.h"

#include <QByteArray>

// Writes a DbcDatabase as DBC text (UTF-8, LF line ends): each message as one "BO_" line
// followed by its "SG_" lines and an empty line; one "CM_", "BA_DEF_", "BA_DEF_DEF_" or "BA_"
// statement per line (texts in double quotes, '"' and '\' escaped with '\'). DbcReader reads
// the result back to an equal database.
class DbcWriter
{
public:
    static QByteArray toText(const DbcDatabase &database);
    // Number text as DBC tools write it: no exponent for ordinary values, no trailing zeros.
    static QString numberText(double value);
};
