/*
 * Reads a colon-separated profile database into the project database's line, all inside one
 * transaction. Each non-empty line not starting with '#' is an object line when "::" stands at
 * position 4, else a sub-object line; "$target=source" lines copy objects, and only when
 * includeObjectCopies is set. A line that cannot be read is skipped with a remark in malformed and
 * remarks and the rest is still read, while a failed database write ends the transaction with
 * false. firstLines remembers the line of each object and sub-index so that repeats are skipped,
 * outside collects lines beyond the index range, and yielded records that something was written.
 */
#include "codbimporter.h"

#include "eightbittext.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"
#include "exchange/exchangelog.h"
#include "database/valueranges.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Profile databases are a few hundred kilobytes; anything far larger is no profile database.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// Fields a line must have: every line kind reads up to the PDO mapping qualifier (field 22),
// except the object line of an ARRAY or RECORD, which ends with its object code (field 5).
constexpr int fullLineFields = 23;
// Fields 0 to 5, so an ARRAY or RECORD object line needs no more than its object code.
constexpr int shortObjectFields = 6;

// A number past the end gives an empty string, so the missing fields of a short line read as empty
// instead of indexing out of range.
QString field(const QStringList &fields, int number)
{
    return number < fields.size() ? fields.at(number) : QString();
}

// "d[ro,rw]" gives "ro,rw"; a single letter gives nothing.
QString allowedAccessTypes(const QString &text)
{
    // The first two characters and the last one are dropped without checking what they are:
    // "d[ro,rw]" has 8 characters and gives mid(2, 5), which is "ro,rw".
    return text.size() > 3 ? text.mid(2, text.size() - 3) : QString();
}

// The largest number a sub-object key column holds, as the project files read it.
quint32 columnMaximum(const char *column)
{
    const ColumnRange *range = ValueRanges::storedColumn(QStringLiteral("SubObjects"), QLatin1String(column));
    // Without a stored range for the column, the whole 32-bit range is allowed.
    return range ? quint32(range->maximum) : 0xFFFFFFFFu;
}

// Mappable when field 21 is "y", or when it is empty and field 22 is "d"; "n" and every other
// value give no mapping.
bool isMappable(const QStringList &fields)
{
    const QString mapping = field(fields, 21).trimmed();
    return mapping == QLatin1String("y")
           || (mapping.isEmpty() && field(fields, 22).trimmed() == QLatin1String("d"));
}

// A limit as sign and magnitude, so that the whole range of 64-bit unsigned values and
// negative limits both fit.
struct Limit
{
    bool negative = false;
    quint64 magnitude = 0;

    // Every negative limit sorts below every non-negative one, and among negatives the larger
    // magnitude is the smaller: {-,5} < {-,3} < {+,0} < {+,2}.
    bool operator<(const Limit &o) const
    {
        if (negative != o.negative)
            return negative;
        return negative ? magnitude > o.magnitude : magnitude < o.magnitude;
    }
    QString toString() const
    {
        // A negative zero, as left by an overflowing "-" literal, prints as "0".
        return (negative && magnitude != 0 ? QStringLiteral("-") : QString())
               + QString::number(magnitude);
    }
};

// Group 1 is the optional minus and group 2 the digits, read in base 16 or 10; on overflow the
// sign is kept, the magnitude becomes 0 and tooLarge is set when given.
Limit limitFromMatch(const QRegularExpressionMatch &match, bool hex, bool *tooLarge)
{
    Limit limit;
    limit.negative = !match.captured(1).isEmpty();
    bool ok = false;
    limit.magnitude = match.captured(2).toULongLong(&ok, hex ? 16 : 10);
    if (!ok) { // more digits than 64 bits hold
        limit.magnitude = 0;
        if (tooLarge)
            *tooLarge = true;
    }
    return limit;
}

const QRegularExpression &hexLiteral()
{
    // Not anchored, so it finds a hex literal anywhere in the text, after "$NODEID+" for example.
    static const QRegularExpression pattern(QStringLiteral("(-?)0[xX]([0-9A-Fa-f]+)"));
    return pattern;
}

const QRegularExpression &decimalRun()
{
    // Also matches the digits inside a hex literal: "0x7F" holds the runs "0" and "7".
    static const QRegularExpression pattern(QStringLiteral("(-?)([0-9]+)"));
    return pattern;
}

} // namespace

CODBImporter::CODBImporter() = default;

namespace {

// A real limit ("3.40282E+38", "-1.5") stands as written: its digits are no runs of their own.
bool isRealLiteral(const QString &text)
{
    // Matches "1.", ".5", "1e5" and "3.4E+38", but not a plain integer such as "12", because
    // digits without a point must be followed by an exponent.
    static const QRegularExpression pattern(
        QStringLiteral("^[-+]?(?:[0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+(?=[eE]))(?:[eE][-+]?[0-9]+)?$"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace

// The first hex literal wins, then the first decimal run, else "0": "$NODEID+0x180" gives "384",
// "-5" gives "-5" and "none" gives "0".
QString CODBImporter::readLowLimit(const QString &text, bool *tooLarge)
{
    if (isRealLiteral(text))
        return text.trimmed();
    QRegularExpressionMatch match = hexLiteral().match(text);
    if (match.hasMatch())
        return limitFromMatch(match, true, tooLarge).toString();
    match = decimalRun().match(text);
    if (match.hasMatch())
        return limitFromMatch(match, false, tooLarge).toString();
    return QStringLiteral("0");
}

QString CODBImporter::readHighLimit(const QString &text, bool *tooLarge)
{
    if (isRealLiteral(text))
        return text.trimmed();
    // Every literal is read, so an overflow in any of them sets tooLarge; with no literal both
    // last values stay 0 and the result is "0".
    Limit lastHex;
    Limit lastDecimal;
    Limit largest;
    bool any = false;
    QRegularExpressionMatchIterator it = hexLiteral().globalMatch(text);
    while (it.hasNext()) {
        lastHex = limitFromMatch(it.next(), true, tooLarge);
        if (!any || largest < lastHex)
            largest = lastHex;
        any = true;
    }
    it = decimalRun().globalMatch(text);
    while (it.hasNext()) {
        lastDecimal = limitFromMatch(it.next(), false, tooLarge);
        if (!any || largest < lastDecimal)
            largest = lastDecimal;
        any = true;
    }
    // A limit that depends on the node-ID can reach at most node-ID 127.
    if (text.contains(QLatin1String("NODEID"), Qt::CaseInsensitive)) {
        const Limit nodeIdMax{false, 127};
        return (nodeIdMax < largest ? nodeIdMax : largest).toString();
    }
    // Traced for "0x7F": lastHex is 127, the decimal runs are "0" and "7" so lastDecimal is 7, and
    // the result is "127".
    return (lastHex < lastDecimal ? lastDecimal : lastHex).toString();
}

void CODBImporter::doImport()
{
    // Every list of a previous import is cleared before anything can fail.
    beginImport();
    malformed.clear();
    remarks.clear();
    outside.clear();
    firstLines.clear();
    yielded = false;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);
    if (importFile.isEmpty()) {
        failImport(tr("No readable file has been given for the import."));
        finishImport();
        return;
    }
    QFile file(importFile);
    if (!file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened for reading: %2")
                       .arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    // The size is checked before readAll, so no oversized file is read into memory.
    if (file.size() > maxFileSize) {
        failImport(tr("The file %1 is too large for a profile database.").arg(importFile));
        finishImport();
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failImport(tr("The file %1 could not be read: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    // Read as 8-bit text, a wide one would give nothing but lines that are left out.
    if (const QString refusal = EightBitText::wideRefusal(importFile, data); !refusal.isEmpty()) {
        failImport(refusal);
        finishImport();
        return;
    }
    // decode reports through the pointer which encoding it used; a Windows-1252 file gets a remark
    // after the import.
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    const QStringList lines =
        EdsIniFile::unifyLineEnds(EightBitText::decode(data, &encoding)).split(QLatin1Char('\n'));

    // Stays 0 while lines are only skipped; set to the line whose write failed, which also ends
    // the transaction.
    int failedLine = 0;
    const bool committed = dataBase->runInTransaction([&]() {
        for (int i = 0; i < lines.size(); ++i) {
            const QString &text = lines.at(i);
            const int lineNumber = i + 1;
            // Lines are not trimmed, so a '#' after leading spaces does not make a comment.
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                continue;
            if (text.startsWith(QLatin1Char('$'))) {
                if (includeObjectCopies)
                    readObjectCopy(text, lineNumber);
                continue;
            }
            const QStringList fields = text.split(QLatin1Char(':'));
            // "1000::..." has "::" at position 4, with the sub-index field empty, and is an object
            // line; "1018:1:..." is a sub-object line.
            const bool written = text.indexOf(QLatin1String("::")) == 4
                                     ? readObjectLine(fields, lineNumber)
                                     : readSubObjectLine(fields, lineNumber);
            if (!written) {
                failedLine = lineNumber;
                return false;
            }
        }
        // A profile may hold no object yet (the shipped ones of some profiles do); one whose
        // every line was left out is refused.
        return yielded || remarks.isEmpty() || !outside.isEmpty();
    });
    // The transaction's own refusal: nothing written, some line skipped and none outside the
    // range; failedLine 0 tells it apart from a failed write.
    if (!yielded && !remarks.isEmpty() && outside.isEmpty() && failedLine == 0) {
        failImport(tr("No line of %1 could be read:\n%2").arg(importFile, listed(remarks)));
    } else if (!committed) {
        // Either a write failed on a known line or the transaction itself failed and the
        // database's last error is shown.
        failImport(failedLine > 0
                       ? tr("The profile database %1 could not be imported: writing line %2 "
                            "failed.")
                             .arg(importFile)
                             .arg(failedLine)
                       : tr("The profile database %1 could not be imported: %2")
                             .arg(importFile, dataBase->getLastError()));
    } else {
        // Nothing written and nothing skipped, as for a file of comments only.
        if (!yielded && remarks.isEmpty())
            yieldWithoutWrites();
        if (encoding == EightBitText::Encoding::Windows1252)
            Q_EMIT importError(EightBitText::windows1252Remark(importFile));
        if (!remarks.isEmpty())
            Q_EMIT importError(tr("%n line(s) of %1 were left out:\n%2", nullptr, int(remarks.size()))
                                   .arg(importFile, listed(remarks)));
        // Objects and copies left out only because their index lies outside the range are reported
        // apart from the skipped lines.
        reportOutsideRange(outside);
    }
    finishImport();
}

void CODBImporter::skipShortLine(int lineNumber)
{
    skipLine(lineNumber, tr("the line has too few fields"));
}

void CODBImporter::skipLine(int lineNumber, const QString &reason)
{
    // A remark, not a failure: the rest of the file is still read.
    malformed.append(lineNumber);
    qCDebug(lcExchange) << Q_FUNC_INFO << importFile << "line" << lineNumber << reason;
    remarks << tr("line %1: %2").arg(lineNumber).arg(reason);
}

// An empty type or access field passes; a non-empty type that maps to 0 and an unknown non-empty
// access are both named in one remark, joined with "; ".
bool CODBImporter::knownTypeAndAccess(const QStringList &fields, int lineNumber)
{
    QStringList unknown;
    const QString type = field(fields, 7).trimmed();
    if (!type.isEmpty() && COHelper::mapDataTypeString(type) == 0)
        unknown << tr("the data type \"%1\" is no data type").arg(type);
    const QString access = field(fields, 9);
    bool known = false;
    COHelper::normalizeAccessType(access, &known);
    if (!known && !access.isEmpty())
        unknown << tr("the access type \"%1\" is no access type").arg(access);
    if (unknown.isEmpty())
        return true;
    skipLine(lineNumber, unknown.join(QLatin1String("; ")));
    return false;
}

QString CODBImporter::accessType(const QStringList &fields)
{
    // "RW" is stored in the model's own form, "rw".
    return field(fields, 9).isEmpty() ? QStringLiteral("ro") : COHelper::normalizeAccessType(field(fields, 9));
}

bool CODBImporter::knownCategory(const QStringList &fields, int lineNumber)
{
    // Trimmed and lowercased, so " M " and "Optional" pass, and so does an empty category.
    const QString category = field(fields, 3).trimmed().toLower();
    for (const char *known : {"", "m", "mandatory", "o", "optional", "c", "conditional"}) {
        if (category == QLatin1String(known))
            return true;
    }
    skipLine(lineNumber, tr("the category \"%1\" is none of mandatory, optional, conditional").arg(field(fields, 3)));
    return false;
}

bool CODBImporter::knownMapping(const QStringList &fields, int lineNumber)
{
    // Only an empty field, "y" or "n" passes, compared case-sensitively after trimming.
    const QString mapping = field(fields, 21).trimmed();
    if (mapping.isEmpty() || mapping == QLatin1String("y") || mapping == QLatin1String("n"))
        return true;
    skipLine(lineNumber, tr("the PDO mapping \"%1\" is none of y, n").arg(field(fields, 21)));
    return false;
}

// Both limits share one tooLarge flag, so an overflow in either skips the line; the high limit is
// checked even when readLimits would not read it.
bool CODBImporter::limitsFit(const QStringList &fields, int lineNumber)
{
    const QString low = field(fields, 15);
    if (low.isEmpty() || low == QLatin1String("d") || low == QLatin1String("n"))
        return true;
    bool tooLarge = false;
    readLowLimit(low, &tooLarge);
    readHighLimit(field(fields, 17), &tooLarge);
    if (!tooLarge)
        return true;
    // Read as 0 the limit would refuse every value, or take every one.
    skipLine(lineNumber, tr("the limits \"%1\" and \"%2\" hold a number larger than 64 bits")
                             .arg(low, field(fields, 17)));
    return false;
}

void CODBImporter::readLimits(const QStringList &fields, ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    // Starts from the data type's default limits; an empty, "d" or "n" low limit keeps both of
    // them.
    COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
    const QString low = field(fields, 15);
    if (low.isEmpty() || low == QLatin1String("d") || low == QLatin1String("n"))
        return;
    sub.lowlimit = readLowLimit(low);
    // A high limit not given is the type's, not 0, which would refuse every value above the
    // low limit.
    const QString high = field(fields, 17);
    // A high limit without a digit, such as "-", keeps the type's upper limit.
    if (std::any_of(high.cbegin(), high.cend(), [](QChar c) { return c.isDigit(); }))
        sub.uplimit = readHighLimit(high);
}

bool CODBImporter::firstOf(quint16 index, int subIndex, int lineNumber)
{
    // The low 9 bits hold subIndex + 1, so the object line (-1) gets 0 and sub-indices 0 to 255
    // get 1 to 256: index 0x1000 with sub-index 2 gives 0x200003.
    const quint32 key = quint32(index) << 9 | quint32(subIndex + 1);
    if (const auto first = firstLines.constFind(key); first != firstLines.constEnd()) {
        skipLine(lineNumber, subIndex < 0 ? tr("object 0x%1 repeats line %2").arg(index, 4, 16, QLatin1Char('0')).arg(first.value())
                                          : tr("sub-index %1 of object 0x%2 repeats line %3")
                                                .arg(subIndex)
                                                .arg(index, 4, 16, QLatin1Char('0'))
                                                .arg(first.value()));
        return false;
    }
    firstLines.insert(key, lineNumber);
    return true;
}

bool CODBImporter::readHexField(const QStringList &fields, int position, quint32 maximum, int lineNumber,
                                quint32 &value)
{
    bool number = false;
    // The field is read as hex by prefixing "0x"; position 0 is named "index" in the remark and
    // any other position "sub-index".
    const quint64 read = Helper::toUInt64(QStringLiteral("0x") + field(fields, position), &number);
    if (!number) {
        // Read as 0 it would land on another object or sub-object.
        skipLine(lineNumber, tr("\"%1\" is no hexadecimal %2")
                                 .arg(field(fields, position), position == 0 ? tr("index") : tr("sub-index")));
        return false;
    }
    if (read > maximum) {
        // Cut to size it would land on another object.
        skipLine(lineNumber, tr("the number %1 is larger than 0x%2")
                                 .arg(field(fields, position))
                                 .arg(maximum, 0, 16));
        return false;
    }
    value = quint32(read);
    return true;
}

void CODBImporter::readObjectCopy(const QString &text, int lineNumber)
{
    // Anchored only at the start: four hex digits of the target, "=", four of the source, and
    // anything after them is ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^\\$([0-9A-Fa-f]{4})=([0-9A-Fa-f]{4})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        skipLine(lineNumber, tr("\"%1\" is no copy line \"$target=source\"").arg(text));
        return;
    }
    // The pattern allows exactly four hex digits, so these conversions always fit 16 bits.
    const quint16 target = quint16(match.captured(1).toUInt(nullptr, 16));
    const quint16 source = quint16(match.captured(2).toUInt(nullptr, 16));
    // A copy is an object of the file like any other: outside the range it is not made.
    if (!inIndexRange(target)) {
        outside << tr("line %1: copy to object 0x%2").arg(lineNumber).arg(target, 4, 16, QLatin1Char('0'));
        return;
    }
    // The source must exist already, read on an earlier line or copied; a failed copy is a skipped
    // line, not a failed write, so the transaction goes on.
    if (!dataBase->copyIndex(line, source, line, target)) {
        skipLine(lineNumber, tr("object 0x%1 could not be copied to 0x%2: %3")
                                 .arg(source, 4, 16, QLatin1Char('0'))
                                 .arg(target, 4, 16, QLatin1Char('0'))
                                 .arg(dataBase->hasIndex(line, source) ? dataBase->getLastError()
                                                                       : tr("it was not read")));
        return;
    }
    yielded = true;
}

bool CODBImporter::readObjectLine(const QStringList &fields, int lineNumber)
{
    quint32 indexValue = 0;
    // A skipped line returns true so that the import continues; only a failed database write
    // returns false.
    if (!readHexField(fields, 0, columnMaximum("objectindex"), lineNumber, indexValue))
        return true;
    const quint16 index = quint16(indexValue);
    if (!inIndexRange(index)) {
        outside << tr("line %1: object 0x%2").arg(lineNumber).arg(index, 4, 16, QLatin1Char('0'));
        return true;
    }
    const QString objectCode = field(fields, 5);
    const bool isVar = objectCode == QLatin1String("VAR");
    if (!isVar && objectCode != QLatin1String("ARRAY") && objectCode != QLatin1String("RECORD")) {
        skipLine(lineNumber, tr("the object code \"%1\" is none of VAR, ARRAY, RECORD").arg(objectCode));
        return true;
    }
    // The object code is known here, so a VAR needs all 23 fields and an ARRAY or RECORD only 6.
    if (fields.size() < (isVar ? fullLineFields : shortObjectFields)) {
        skipShortLine(lineNumber);
        return true;
    }
    if (!knownCategory(fields, lineNumber))
        return true;
    // The checks come before firstOf, so a refused line does not claim its index; a VAR also
    // claims sub-index 0, since it is stored as that sub-object.
    if ((isVar && (!knownTypeAndAccess(fields, lineNumber) || !knownMapping(fields, lineNumber)
                   || !limitsFit(fields, lineNumber)))
        || !firstOf(index, -1, lineNumber)
        || (isVar && !firstOf(index, 0, lineNumber)))
        return true;
    yielded = true;
    if (isVar)
        return readVarObjectLine(fields, index);

    // An ARRAY or RECORD gets no data type here; an ARRAY takes its type from its sub-index 1 in
    // readSubObjectLine.
    ObjectDataBase::INDEX_DATA_T record;
    record.name = field(fields, 2);
    record.objecttype = objectCode == QLatin1String("ARRAY") ? CANopen::OC_ARRAY : CANopen::OC_RECORD;
    record.category = COHelper::convertCategory(field(fields, 3));
    return dataBase->addIndex(line, index, record);
}

bool CODBImporter::readVarObjectLine(const QStringList &fields, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = field(fields, 2);
    object.datatype = COHelper::mapDataTypeString(field(fields, 7));
    object.objecttype = CANopen::OC_VAR;
    object.category = COHelper::convertCategory(field(fields, 3));
    if (!dataBase->addIndex(line, index, object))
        return false;

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = object.datatype;
    sub.accesstype = accessType(fields);
    const QString allowed = allowedAccessTypes(field(fields, 10));
    // Only set when given, unlike a sub-object line, which always overwrites it.
    if (!allowed.isEmpty())
        sub.allowedaccesstypes = allowed;
    sub.defaultvalue = field(fields, 19);
    sub.pdomapping.setValue(isMappable(fields) ? PDOMapping::Optional : PDOMapping::NoMapping);
    // A VAR's limits are its sub-index 0's, read as a sub-object line's.
    readLimits(fields, sub);
    // A DOMAIN gets implementation 2 and a variable name from the decimal index and the sub-index:
    // index 0x2000 gives "v_81920".
    if (sub.datatype == CAN::DT_DOMAIN) {
        sub.implementation = 2;
        sub.varname = QStringLiteral("v_%1%2").arg(index).arg(0);
    } else if (sub.datatype == CAN::DT_VISIBLE_STRING) {
        sub.implementation = 1;
        // An empty VISIBLE_STRING default becomes a single space of size 1.
        if (sub.defaultvalue.isEmpty()) {
            sub.defaultvalue = QStringLiteral(" ");
            sub.size = 1;
        }
    }
    return dataBase->addSubIndex(line, index, 0, sub);
}

bool CODBImporter::readSubObjectLine(const QStringList &fields, int lineNumber)
{
    quint32 indexValue = 0;
    if (!readHexField(fields, 0, columnMaximum("objectindex"), lineNumber, indexValue))
        return true;
    const quint16 index = quint16(indexValue);
    // The range is checked before the field count, so a short line outside the range is reported
    // in outside, not in remarks.
    if (!inIndexRange(index)) {
        outside << tr("line %1: object 0x%2 sub-index %3").arg(lineNumber).arg(index, 4, 16, QLatin1Char('0')).arg(field(fields, 1));
        return true;
    }
    if (fields.size() < fullLineFields) {
        skipShortLine(lineNumber);
        return true;
    }
    quint32 subValue = 0;
    if (!readHexField(fields, 1, columnMaximum("subindex"), lineNumber, subValue))
        return true;
    const quint8 subIndex = quint8(subValue);
    if (!knownTypeAndAccess(fields, lineNumber) || !knownMapping(fields, lineNumber)
        || !limitsFit(fields, lineNumber))
        return true;
    // Sub-objects without their object would be saved and never generated.
    if (!dataBase->hasIndex(line, index)) {
        skipLine(lineNumber, tr("sub-index %1 of object 0x%2 has no object line before it")
                                 .arg(subIndex)
                                 .arg(index, 4, 16, QLatin1Char('0')));
        return true;
    }
    ObjectDataBase::INDEX_DATA_T object;
    // When the object cannot be read, the VAR check and the ARRAY and RECORD settings below are
    // left out but the sub-object is still written.
    const bool objectRead = dataBase->getIndex(line, index, object);
    // A VAR is its sub-index 0 alone: another sub-index would be saved and never generated.
    if (objectRead && object.objecttype == CANopen::OC_VAR && subIndex != 0) {
        skipLine(lineNumber, tr("sub-index %1 of object 0x%2 belongs to a VAR, which has no sub-index but 0")
                                 .arg(subIndex)
                                 .arg(index, 4, 16, QLatin1Char('0')));
        return true;
    }
    if (!firstOf(index, subIndex, lineNumber))
        return true;
    yielded = true;

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = field(fields, 2);
    sub.datatype = COHelper::mapDataTypeString(field(fields, 7));
    sub.accesstype = accessType(fields);
    sub.allowedaccesstypes = allowedAccessTypes(field(fields, 10));
    sub.defaultvalue = field(fields, 19);
    sub.pdomapping.setValue(isMappable(fields) ? PDOMapping::Optional : PDOMapping::NoMapping);
    sub.defaultineds = true;
    // Sub-index 0 always writes its default to the EDS; other sub-indices only when a default is
    // given.
    sub.writedefaulttoeds = (sub.defaultvalue.isEmpty() && subIndex != 0) ? 0 : 1;

    readLimits(fields, sub);
    sub.limitineds = false;

    if (objectRead) {
        // Sub-index 1 gives an ARRAY its data type, and the object record is written again with
        // addIndex to keep it.
        if (subIndex == 1 && object.objecttype == CANopen::OC_ARRAY) {
            object.datatype = sub.datatype;
            if (!dataBase->addIndex(line, index, object))
                return false;
        }
        // Sub-index 0 of an ARRAY or RECORD from index 0x2000 upward gets implementation 1, unless
        // the data type below changes it again.
        if (subIndex == 0 && index >= 0x2000
            && (object.objecttype == CANopen::OC_ARRAY || object.objecttype == CANopen::OC_RECORD))
            sub.implementation = 1;
    }

    // Applied after the object's settings, so a DOMAIN's implementation 2 overrides the 1 given
    // above.
    if (sub.datatype == CAN::DT_DOMAIN) {
        sub.implementation = 2;
        sub.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    } else if (sub.datatype == CAN::DT_VISIBLE_STRING) {
        sub.implementation = 1;
        if (sub.defaultvalue.isEmpty()) {
            sub.defaultvalue = QStringLiteral(" ");
            sub.size = 1;
        }
    }
    return dataBase->addSubIndex(line, index, subIndex, sub);
}
