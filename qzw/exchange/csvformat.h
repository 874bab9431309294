#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Shared pieces of the comma-separated object lists: the ICSV file (written and read) and the
// CSV documentation table (written only).
namespace CsvFormat {

// "0x1a00" and "0x0a": the index and sub-index forms of both files.
QString indexText(quint16 index);
QString subIndexText(quint8 subIndex);

// The data type field: the type's name, or for a code the table has no name for (a
// manufacturer's type of a device file) "0x" and the code as 4 hex digits; empty for 0.
QString dataTypeText(quint16 code);
// The code of a data type field: a name or short name in any letter case, or a C-style number
// from 1 to 0xFFFF; 0 for anything else, a blank field included.
quint16 dataTypeCode(const QString &text);

// "ManagedVariable", "ManagedConst", "Variable", "VirtualObject"; empty for other codes.
QString implementationText(quint8 code);
// The code of one of those texts in any letter case; -1 for any other text.
int implementationCode(const QString &text);

// Column line of the CSV documentation table, which is written only: its names join object
// and sub-object names and it carries "NONE" for missing variable names.
QString documentationColumnLine();
QString yesNo(bool value);
// A yes-no field in any letter case: "yes", "true", "1", "y" or "no", "false", "0", "n";
// a blank one gives fallback. Any other text gives fallback and clears known.
bool readBoolean(const QString &text, bool fallback, bool *known = nullptr);

// The default value as the files carry it: numbers of the known numeric types in decimal
// (reals in "%g" form), everything else, and anything that does not parse, as stored.
// wide64: the 64-bit types are read with their full width (the CSV table) instead of as
// 32-bit numbers (the ICSV file, which thereby keeps larger values as stored).
QString normalizedValue(quint16 dataType, const QString &stored, bool wide64);

// Blank separator lines before the object at index when the previous one was at previous:
// one when crossing 0x2000, one when crossing 0x6000.
int separatorLinesBefore(quint16 previous, quint16 index);

// A field as written: unchanged unless it holds the separator, a double quote or a line
// break. Line breaks become the marker Helper::csvDescLinebreak, so that every record is one
// line; a field holding the separator or a quote is quoted with its double quotes doubled
// (RFC 4180), so that it stays one field when read back.
QString field(const QString &text, QChar separator = QLatin1Char(','));
// A text field as read: every line-break marker turned back into a line break.
QString textOfField(QString text);
QString joinFields(const QStringList &fields, QChar separator = QLatin1Char(','));

// Splits records into fields, honouring quoted fields (RFC 4180); a record of the reader is
// one line, so a quote still open at its end spoils that line. A double quote only opens a quoted field at the start of a field, so that unquoted
// files with a stray quote inside a field read as before. Feed the lines of one record until
// needsMoreLines() is false.
class FieldSplitter
{
public:
    explicit FieldSplitter(QChar separator) : separator(separator) {}

    // The first or the next physical line of the record (without its line end).
    void addLine(const QString &line);
    // A quoted field is still open at the end of the lines fed so far.
    bool needsMoreLines() const { return inQuotes; }
    // Characters taken so far, to bound a record that never closes its quote.
    qsizetype size() const { return taken; }
    QStringList fields() const;

    static QStringList split(const QString &line, QChar separator);

private:
    QChar separator;
    QStringList done;
    QString current;
    bool started = false;
    bool inQuotes = false;
    bool fieldStart = true;
    qsizetype taken = 0;
};

} // namespace CsvFormat
