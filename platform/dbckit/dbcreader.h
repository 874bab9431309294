#pragma once

#include "dbcdatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class DbcReaderPrivate;

// Reads the DBC text format. Statements that cannot be read (too few fields, numbers that
// are no numbers, a signal outside a message, a repeated identifier) are skipped and each
// becomes one warning naming its line; a signal whose name another signal of its message
// still has once the long names are applied is skipped the same way. Statements the tool
// has no use for (named value tables, signal groups, environment variables, ...) are skipped
// silently; a signal's value descriptions ("VAL_"), value type ("SIG_VALTYPE_") and extended
// multiplexing ("SG_MUL_VAL_") and a message's transmitters ("BO_TX_BU_") are kept, as is the
// line of each attribute value and default. Only an unreadable or oversized file and a text
// left open at the end of the file fail the whole read.
//
// The bytes are read as every outside file of 8-bit text is (EightBitText): UTF-8, else
// Windows-1252 (the usual encoding of DBC tools); any line ends.
class DbcReader
{
public:
    enum Error {
        NoError,
        FileError,   // the file cannot be opened or read
        SizeError,   // larger than maxFileSize
        FormatError, // a text in double quotes is not closed
    };

    // Larger files are refused rather than read into memory.
    static constexpr qint64 maxFileSize = 128 * 1024 * 1024;

    DbcReader();
    ~DbcReader();
    DbcReader(const DbcReader &) = delete;
    DbcReader &operator=(const DbcReader &) = delete;

    bool parseFile(const QString &path);
    // fileName only names the source in messages.
    bool parseData(const QByteArray &data, const QString &fileName = QString());

    const DbcDatabase &database() const;
    Error error() const;
    // Names the file and the line.
    QString errorString() const;
    // "<file>:<line>: <reason>", in file order.
    QStringList warnings() const;

    // Whether the file was no UTF-8 text and was read as Windows-1252.
    bool readAsWindows1252() const;

private:
    std::unique_ptr<DbcReaderPrivate> d;
};
