/*
 * Builds and reads the shared fields of the comma-separated object lists: index, data type and
 * implementation texts and their reverse readings, default values brought to one form, yes-no
 * words, separator counts and RFC 4180 quoting. Writers pass each record through joinFields, which
 * quotes fields and turns line breaks into the Helper::csvDescLinebreak marker so a record stays
 * on one line. Readers feed lines to a FieldSplitter, which keeps its finished fields, the open
 * field and the quote state between addLine calls, then turn markers back with textOfField.
 */
#include "csvformat.h"

#include "helper.h"
#include "odlane/cohelper.h"

namespace CsvFormat {

QString indexText(quint16 index)
{
    // Four lowercase hex digits after "0x", zero-padded: 0x10 gives "0x0010".
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString subIndexText(quint8 subIndex)
{
    return QStringLiteral("0x%1").arg(subIndex, 2, 16, QLatin1Char('0'));
}

QString dataTypeText(quint16 code)
{
    if (code == 0)
        return QString();
    const QString name = COHelper::index2DataTypeString(code);
    // A code with no name is written as its number, so 0x0101 gives "0x0101".
    return name.isEmpty() ? QStringLiteral("0x%1").arg(code, 4, 16, QLatin1Char('0')) : name;
}

quint16 dataTypeCode(const QString &text)
{
    // The name lookup comes first; only when it yields 0 is the trimmed text read as a number
    // bounded by 0xFFFF.
    if (const quint16 code = COHelper::mapDataTypeString(text); code != 0)
        return code;
    return quint16(Helper::toUnsignedAtMost(text.trimmed(), 0xFFFF));
}

QString implementationText(quint8 code)
{
    switch (code) {
    case 0: return QStringLiteral("ManagedVariable");
    case 1: return QStringLiteral("ManagedConst");
    case 2: return QStringLiteral("Variable");
    case 3: return QStringLiteral("VirtualObject");
    default: return QString();
    }
}

int implementationCode(const QString &text)
{
    const QString wanted = text.trimmed();
    // Codes 0 to 3 are the only ones with a text, so an empty or unknown text matches none and
    // gives -1; "variable" gives 2.
    for (quint8 code = 0; code < 4; ++code) {
        if (wanted.compare(implementationText(code), Qt::CaseInsensitive) == 0)
            return code;
    }
    return -1;
}

QString documentationColumnLine()
{
    // Eighteen columns, in the order in which the CSV generator builds each record's fields.
    return QStringLiteral("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,"
                          "refuseRead,refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable");
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString normalizedValue(quint16 dataType, const QString &stored, bool wide64)
{
    using VC = COHelper::ValueClass;
    const COHelper::DataTypeInfo *info = COHelper::dataTypeInfo(dataType);
    // A type without table information keeps its stored text.
    if (!info)
        return stored;
    bool ok = false;
    QString result;
    switch (info->valueClass) {
    case VC::Signed:
        // A 64-bit signed type is read with 64 bits only when wide64 is set; otherwise it goes
        // through the 32-bit reading, and if that fails the stored text is returned.
        result = wide64 && info->bits > 32 ? QString::number(Helper::toInt64(stored, &ok))
                                           : QString::number(Helper::toInt32(stored, &ok));
        break;
    case VC::Unsigned:
        // Types of up to 8 bits are accepted up to 0xFFFF: "300" gives "300", while "70000" fails
        // and is returned as stored.
        if (info->bits <= 8) {
            const quint32 value = Helper::toUInt32(stored, &ok);
            ok = ok && value <= 0xFFFF;
            result = QString::number(value);
        } else {
            result = wide64 && info->bits > 32 ? QString::number(Helper::toUInt64(stored, &ok))
                                               : QString::number(Helper::toUInt32(stored, &ok));
        }
        break;
    case VC::Real:
        // Six significant digits: "3.40282E+38" gives "3.40282e+38".
        if (info->bits == 32)
            result = QString::number(double(stored.trimmed().toFloat(&ok)), 'g', 6);
        else
            result = QString::number(stored.trimmed().toDouble(&ok), 'g', 6);
        break;
    default: // booleans, strings, times and domains keep their text
        return stored;
    }
    // Any reading that fails returns the stored text as written.
    return ok ? result : stored;
}

bool readBoolean(const QString &text, bool fallback, bool *known)
{
    const QString t = text.trimmed().toLower();
    // known starts true and is cleared only when a non-blank text matches none of the words.
    if (known)
        *known = true;
    if (t.isEmpty())
        return fallback;
    for (const char *word : {"yes", "true", "1", "y"}) {
        if (t == QLatin1String(word))
            return true;
    }
    for (const char *word : {"no", "false", "0", "n"}) {
        if (t == QLatin1String(word))
            return false;
    }
    if (known)
        *known = false;
    return fallback;
}

int separatorLinesBefore(quint16 previous, quint16 index)
{
    int lines = 0;
    // Each range start that lies after previous and at or before index adds one line; previous
    // 0x1800 and index 0x6100 give 2, and 0x2000 to 0x2001 gives 0.
    if (previous < 0x2000 && index >= 0x2000)
        ++lines;
    if (previous < 0x6000 && index >= 0x6000)
        ++lines;
    return lines;
}

QString field(const QString &text, QChar separator)
{
    const bool lineBreak = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !lineBreak)
        return text;
    QString quoted = text;
    // Every record stays on one line: line breaks travel as the description's marker.
    if (lineBreak) {
        // Each CR and each LF becomes one marker.
        quoted.replace(QLatin1Char('\r'), QLatin1String(Helper::csvDescLinebreak));
        quoted.replace(QLatin1Char('\n'), QLatin1String(Helper::csvDescLinebreak));
        // A field that needed only its line breaks replaced stays unquoted.
        if (!quoted.contains(separator) && !quoted.contains(QLatin1Char('"')))
            return quoted;
    }
    // Inner quotes are doubled before the field is wrapped: a"b gives "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString textOfField(QString text)
{
    return text.replace(QLatin1String(Helper::csvDescLinebreak), QLatin1String("\n"));
}

QString joinFields(const QStringList &fields, QChar separator)
{
    QString line;
    // The separator goes only between fields, so an empty list gives an empty line.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(fields.at(i), separator);
    }
    return line;
}

void FieldSplitter::addLine(const QString &line)
{
    // Lines after the first belong to a quoted field left open, so the line break is put back into
    // it.
    if (started) // the line break belongs to the open quoted field
        current += QLatin1Char('\n');
    started = true;
    // The extra 1 counts each line end.
    taken += line.size() + 1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c != QLatin1Char('"')) {
                current += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                // After the closing quote the field stays open, and its later characters are taken
                // as plain text up to the next separator.
                inQuotes = false;
            }
        } else if (c == separator) {
            done.append(current);
            current.clear();
            fieldStart = true;
        } else if (c == QLatin1Char('"') && fieldStart) {
            inQuotes = true;
            fieldStart = false;
        } else {
            current += c;
            fieldStart = false;
        }
    }
}

QStringList FieldSplitter::fields() const
{
    QStringList result = done;
    // The open field is always appended, so "" gives one empty field and "a,b," gives three.
    result.append(current);
    return result;
}

QStringList FieldSplitter::split(const QString &line, QChar separator)
{
    FieldSplitter splitter(separator);
    // A single line; a quote still open at its end leaves the rest of the line in its last field.
    splitter.addLine(line);
    return splitter.fields();
}

} // namespace CsvFormat
