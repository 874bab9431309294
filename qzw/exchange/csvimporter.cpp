/*
 * Imports a comma- or semicolon-separated object list into the project database, with one data row
 * per sub-object, and collects copy and delete lines for the caller to apply later. doImport
 * decodes the whole file and takes the first line that is not blank or a comment as the column
 * line, which sets the separator and the column order. It then sends each later line, inside one
 * database transaction, either to handleCopyLine/handleDeleteLine or to parseDataRow, which checks
 * the row and writes it. The per-run members (refusal, skipped, outOfRange, firstRows, yielded)
 * carry each line's outcome to the report made after the transaction, and
 * getCopyList/getDeleteList hand the collected lists out afterwards.
 */
#include "csvimporter.h"

#include "csvformat.h"

#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"

#include "eightbittext.h"
#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>

namespace {

// "ManagedVariable, ManagedConst, Variable, VirtualObject": the texts of the column.
QString implementationNames()
{
    QStringList names;
    // Gathers the texts of codes 0, 1, 2 and so on, stopping at the first code whose text is
    // empty.
    for (quint8 code = 0; !CsvFormat::implementationText(code).isEmpty(); ++code)
        names << CsvFormat::implementationText(code);
    return names.join(QLatin1String(", "));
}

// The columns a data row is read from.
const char *const usedColumns[] = {
    "index", "sub", "objectcode", "datatype", "edsname", "varname", "access", "mapable", "hasdefault",
    "defaultineds", "value", "description", "size", "implementation", "haslimit", "lowlimit", "uplimit",
    "nvstorage", "line",
};

QStringList knownColumnNames()
{
    // Built on the first call only, from usedColumns in their declared order, which is also the
    // order named in the unknown-column remark.
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : usedColumns)
            list << QLatin1String(name);
        return list;
    }();
    return names;
}

// "\"lowlimt\", \"valeu\"".
QString quotedList(const QStringList &names)
{
    // Wraps each name in double quotes and joins them with ", ", so {"a", "b"} gives "a", "b" with
    // each name quoted.
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QLatin1String(", "));
}

} // namespace

CsvImporter::CsvImporter() = default;

// Copy entries come in pairs, target first and source second. Returns true only when there is at
// least one entry.
bool CsvImporter::getCopyList(QList<SubAddress> &copyListRef)
{
    copyListRef = copyList;
    qCDebug(lcExchange) << "mcl" << copyList.size();
    return !copyList.isEmpty();
}

// Returns true only when the run collected at least one delete entry.
bool CsvImporter::getDeleteList(QList<SubAddress> &deleteListRef)
{
    deleteListRef = deleteList;
    qCDebug(lcExchange) << "mdl" << deleteList.size();
    return !deleteList.isEmpty();
}

void CsvImporter::doImport()
{
    // beginImport comes before any early return, and every exit below ends with finishImport.
    beginImport();
    // The lists are emptied before the first check, so a run that fails early never hands out the
    // lists of an earlier run.
    copyList.clear();
    deleteList.clear();
    listLinesUnread.clear();
    listLinesOutside.clear();
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    QFile file(importFile);
    if (importFile.isEmpty()) {
        // setFile has refused the path: it does not exist or cannot be read.
        failImport(tr("No readable file has been given for the import."));
        finishImport();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened for reading: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }

    // Per-run state. refusal, documentation and readFailed choose the failure message at the end;
    // yielded records whether anything was taken.
    bool readFailed = false;
    refusal.clear();
    skipped.clear();
    outOfRange.clear();
    firstRows.clear();
    yielded = false;
    bool documentation = false;
    // decode may set encoding through the pointer; a Windows-1252 result adds a remark, but only
    // after a successful run.
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    // The file is read whole, its line ends are unified and it is split on '\n', so lineNumber
    // counts the lines of the file as a reader sees them.
    const QStringList lines =
        EdsIniFile::unifyLineEnds(EightBitText::decode(file.readAll(), &encoding)).split(QLatin1Char('\n'));
    // Returning false from the lambda rolls back everything written so far and leaves committed
    // false. The branch after the transaction then picks the message.
    const bool committed = dataBase->runInTransaction([&]() {
        // A read error is found before anything is written; readFailed selects the read-error
        // message later.
        if (file.error() != QFileDevice::NoError) {
            readFailed = true;
            return false;
        }
        bool haveColumns = false;
        int lineNumber = 0;
        for (const QString &text : lines) {
            ++lineNumber;
            // Blank and '#' lines are passed over everywhere, including before the column line.
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                continue;
            if (!haveColumns) {
                // A comma wins when both separators occur. A line with neither keeps whatever
                // separator already holds.
                if (text.contains(QLatin1Char(',')))
                    separator = QLatin1Char(',');
                else if (text.contains(QLatin1Char(';')))
                    separator = QLatin1Char(';');
                columns.clear();
                // Names are lowercased and trimmed, so "Index " in the file matches "index".
                for (const QString &name : CsvFormat::FieldSplitter::split(text.toLower(), separator))
                    columns.append(name.trimmed());
                // A documentation table is recognised by its exact column line. The run ends
                // before any row is written and gets its own explanatory message.
                if (columns.join(QLatin1Char(',')) == CsvFormat::documentationColumnLine().toLower()) {
                    documentation = true;
                    return false;
                }
                // A column read twice would leave one of its fields unread in every row.
                for (const char *name : usedColumns) {
                    // For columns {index, sub, index}, first is 0 and again is 2, so the message
                    // names columns 1 and 3.
                    const qsizetype first = columns.indexOf(QLatin1String(name));
                    const qsizetype again = first < 0 ? -1 : columns.indexOf(QLatin1String(name), first + 1);
                    if (again < 0)
                        continue;
                    refusal = tr("%1, line %2: the column line names the column \"%3\" twice, as columns %4 "
                                 "and %5.")
                                  .arg(importFile)
                                  .arg(lineNumber)
                                  .arg(QLatin1String(name))
                                  .arg(first + 1)
                                  .arg(again + 1);
                    return false;
                }
                // A misspelt column ("lowlimt") would lose its values in every row without a word.
                unknownColumns.clear();
                for (const QString &name : std::as_const(columns)) {
                    // Empty names, such as those after a trailing separator, are not reported, and
                    // a name that repeats is listed once.
                    if (!name.isEmpty() && !knownColumnNames().contains(name) && !unknownColumns.contains(name))
                        unknownColumns << name;
                }
                // Kept for the unknown-column remark, which is made after the transaction.
                columnLine = lineNumber;
                if (!columns.contains(QLatin1String("index"))) {
                    refusal = tr("%1, line %2: the column line names no column \"index\"; the file is no "
                                 "object list.")
                                  .arg(importFile)
                                  .arg(lineNumber);
                    return false;
                }
                haveColumns = true;
                continue;
            }

            // A record is one line: a quote that does not close on its line spoils that line
            // only, never the rows after it.
            if (text.trimmed().isEmpty())
                continue; // the separator lines of the written list
            CsvFormat::FieldSplitter splitter(separator);
            splitter.addLine(text);
            if (splitter.needsMoreLines()) {
                skip(lineNumber, tr("a quoted field is not closed on its line"));
                continue;
            }
            const QStringList fields = splitter.fields();
            // Copy and delete lines have the keyword alone in their first field: a data row
            // whose first field merely starts with the letter ("counter") is none.
            const QString keyword = fields.constFirst().trimmed();
            // Sizes are taken before handling the line: if a list grows, its last entry is this
            // line's reason, and it is paired with the line's text for the caller.
            if (keyword == QLatin1String("d") || keyword == QLatin1String("c")) {
                // A list line left out is kept apart too: the caller applies the lists and
                // answers for every line of them.
                const qsizetype unread = skipped.size();
                const qsizetype outside = outOfRange.size();
                if (keyword == QLatin1String("d"))
                    handleDeleteLine(fields, lineNumber);
                else
                    handleCopyLine(fields, lineNumber);
                if (skipped.size() > unread)
                    listLinesUnread << QStringLiteral("%1 (%2)").arg(text.trimmed(), skipped.constLast());
                if (outOfRange.size() > outside)
                    listLinesOutside << QStringLiteral("%1 (%2)").arg(text.trimmed(), outOfRange.constLast());
            } else if (!parseDataRow(fields, lineNumber)) {
                return false;
            }
        }
        // If some rows lay outside the index range, the run still commits so that
        // reportOutsideRange can name them, even when nothing else was taken.
        if (!yielded && outOfRange.isEmpty()) {
            if (!haveColumns)
                refusal = tr("The file %1 holds no column line and no row: it is no object list.").arg(importFile);
            else if (skipped.isEmpty())
                refusal = tr("The file %1 holds no row of objects.").arg(importFile);
            else
                refusal = tr("No row of %1 could be read:\n%2").arg(importFile, listed(skipped));
            return false;
        }
        return true;
    });

    // Copy and delete entries refer to rows that were rolled back, so they are dropped along with
    // them.
    if (!committed) {
        // Nothing of the file was kept, so nothing is left to copy or delete either.
        copyList.clear();
        deleteList.clear();
        listLinesUnread.clear();
        listLinesOutside.clear();
        // Message priority: an explicit refusal, then the documentation table, then a read
        // failure, and last the database's own error.
        if (!refusal.isEmpty())
            failImport(refusal);
        else if (documentation)
            failImport(tr("%1 is the CSV documentation table of a project and cannot be imported: its "
                          "names join object and sub-object names and it holds no variable names. "
                          "Import the project's object list (.icsv) instead.").arg(importFile));
        else if (readFailed)
            failImport(tr("The file %1 could not be read completely: %2").arg(importFile, file.errorString()));
        else
            failImport(tr("The content of %1 could not be written into the project: %2")
                           .arg(importFile, dataBase->getLastError()));
    } else {
        // The remarks below are emitted only after a commit; a failed run reports just its single
        // failure.
        if (encoding == EightBitText::Encoding::Windows1252)
            Q_EMIT importError(EightBitText::windows1252Remark(importFile));
        if (!unknownColumns.isEmpty())
            Q_EMIT importError(tr("%1, line %2: the column line names %n column(s) this reader does not know, whose "
                                  "values were not read: %3. The columns it knows are: %4.",
                                  nullptr, int(unknownColumns.size()))
                                   .arg(importFile)
                                   .arg(columnLine)
                                   .arg(quotedList(unknownColumns), knownColumnNames().join(QLatin1String(", "))));
        // Copy and delete lines are applied by the caller once the run has ended.
        if (!copyList.isEmpty() || !deleteList.isEmpty())
            yieldWithoutWrites();
        if (!skipped.isEmpty())
            Q_EMIT importError(tr("%n line(s) of %1 could not be read and were skipped:\n%2", nullptr,
                                  int(skipped.size()))
                                   .arg(importFile, listed(skipped)));
        // Rows and list lines outside the index range are named here, separately from the
        // unreadable ones.
        reportOutsideRange(outOfRange);
    }
    // Reached on both branches, so every run that got past the first checks ends here.
    finishImport();
}

void CsvImporter::skip(int lineNumber, const QString &reason)
{
    skipped << tr("line %1: %2").arg(lineNumber).arg(reason);
}

void CsvImporter::handleCopyLine(const QStringList &fields, int lineNumber)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << fields << fields.size();
    // Values that are no index or sub-index leave the line out, as zero does.
    if (fields.size() == 3) {
        // Three fields give "c, target object, source object", copying whole objects. Zero from
        // either field leaves the line out.
        const quint16 target = quint16(Helper::toUnsignedAtMost(fields.at(1), 0xFFFF));
        const quint16 source = quint16(Helper::toUnsignedAtMost(fields.at(2), 0xFFFF));
        if (target != 0 && source != 0) {
            // The copy writes its target: outside the chosen range it is left out.
            if (!inIndexRange(target)) {
                outOfRange << tr("line %1: copy line").arg(lineNumber);
                return;
            }
            // The pair is appended target first, which is the order getCopyList promises to the
            // caller.
            copyList.append({target, 0, true});
            copyList.append({source, 0, true});
            yielded = true;
            return;
        }
    } else if (fields.size() == 4) {
        bool targetOk = false;
        bool sourceOk = false;
        // Four fields give "c, object, target sub-index, source sub-index". The ok flags are
        // needed because 0 is a valid sub-index. So "c,0x2000,1,2" adds {0x2000,1} then
        // {0x2000,2}, and equal sub-indices are refused.
        const quint16 index = quint16(Helper::toUnsignedAtMost(fields.at(1), 0xFFFF));
        const quint8 target = quint8(Helper::toUnsignedAtMost(fields.at(2), 0xFF, &targetOk));
        const quint8 source = quint8(Helper::toUnsignedAtMost(fields.at(3), 0xFF, &sourceOk));
        if (index != 0 && targetOk && sourceOk && target != source) {
            if (!inIndexRange(index)) {
                outOfRange << tr("line %1: copy line").arg(lineNumber);
                return;
            }
            copyList.append({index, target, false});
            copyList.append({index, source, false});
            yielded = true;
            return;
        }
    }
    // An index that reads as a number yet lies where no output carries an object is named with
    // the carried range; only what is no index at all gets the line's form.
    const qsizetype indexFields = fields.size() == 3 ? 2 : fields.size() == 4 ? 1 : 0;
    for (qsizetype k = 1; k <= indexFields; ++k) {
        if (const QString why = uncarriedIndex(fields.at(k)); !why.isEmpty()) {
            // The wording names which field failed: the object of the sub-index form, or the
            // target or source of the whole-object form.
            skip(lineNumber, fields.size() == 4 ? tr("the copy line's object %1").arg(why)
                                 : k == 1      ? tr("the copy line's target %1").arg(why)
                                               : tr("the copy line's source %1").arg(why));
            return;
        }
    }
    skip(lineNumber, tr("a copy line needs a target and a source object, or an object and two different "
                        "sub-indices"));
}

QString CsvImporter::uncarriedIndex(const QString &field)
{
    bool ok = false;
    // A field that does not parse, or that parses to a carried index, gives an empty result, so
    // the caller falls back to its general message.
    const quint64 index = Helper::toUInt64(field, &ok);
    if (!ok || ObjectDataBase::isCarriedIndex(index))
        return QString();
    // Both bounds are printed as four lowercase hex digits, padded with zeros.
    return tr("%1 lies outside 0x%2 to 0x%3, the objects gen_objdict.c and the EDS file carry")
        .arg(field.trimmed())
        .arg(ObjectDataBase::FirstCarriedIndex, 4, 16, QLatin1Char('0'))
        .arg(ObjectDataBase::LastCarriedIndex, 4, 16, QLatin1Char('0'));
}

void CsvImporter::handleDeleteLine(const QStringList &fields, int lineNumber)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << fields << fields.size();
    // Two fields give "d, object", deleting a whole object; zero from the field leaves the line
    // out.
    if (fields.size() == 2) {
        const quint16 index = quint16(Helper::toUnsignedAtMost(fields.at(1), 0xFFFF));
        if (index != 0) {
            if (!inIndexRange(index)) {
                outOfRange << tr("line %1: delete line").arg(lineNumber);
                return;
            }
            deleteList.append({index, 0, true});
            yielded = true;
            return;
        }
    } else if (fields.size() == 3) {
        const quint16 index = quint16(Helper::toUnsignedAtMost(fields.at(1), 0xFFFF));
        // Three fields give "d, object, sub-index"; the ok flag lets sub-index 0 through, so
        // "d,0x2000,0" deletes sub-index 0 only.
        bool ok = false;
        const quint8 subIndex = quint8(Helper::toUnsignedAtMost(fields.at(2), 0xFF, &ok));
        if (index != 0 && ok) {
            if (!inIndexRange(index)) {
                outOfRange << tr("line %1: delete line").arg(lineNumber);
                return;
            }
            deleteList.append({index, subIndex, false});
            yielded = true;
            return;
        }
    }
    // Only two- and three-field lines get the range message; other lengths get the line's required
    // form.
    if (fields.size() >= 2 && fields.size() <= 3) {
        if (const QString why = uncarriedIndex(fields.at(1)); !why.isEmpty()) {
            skip(lineNumber, tr("the delete line's object %1").arg(why));
            return;
        }
    }
    skip(lineNumber, tr("a delete line needs an object, or an object and a sub-index"));
}

void CsvImporter::applyImplementationRules(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index,
                                           quint8 subIndex, const QString &implementation) const
{
    // Looked up once per process. Zero means the name maps to no type, and the rule is then
    // skipped.
    static const quint16 u8s = COHelper::mapDataTypeString(QStringLiteral("U8S"));
    // The rules run in order and later ones override earlier ones: U8S and const give 1, and the
    // checks below may replace that.
    if (u8s != 0 && data.datatype == u8s)
        data.implementation = 1;
    if (data.accesstype == QLatin1String("const"))
        data.implementation = 1;
    if (implementation.toLower() == QLatin1String("virtualobject")) {
        data.implementation = 3;
    } else if (data.datatype == CAN::DT_DOMAIN) {
        // The stack reaches a domain only through an application variable.
        data.implementation = 2;
        if (data.varname.isEmpty())
            data.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    } else if (const int code = CsvFormat::implementationCode(implementation); code >= 0) {
        // The object list says how each sub-object is kept; a read-only text kept as a
        // managed constant must not come back as a managed variable.
        if (code != 2 || !data.varname.isEmpty())
            data.implementation = quint8(code);
    }
}

bool CsvImporter::parseDataRow(const QStringList &fields, int lineNumber)
{
    // Always found, because doImport refuses a column line without "index".
    const qsizetype indexColumn = columns.indexOf(QLatin1String("index"));
    // Returning true means the row is dealt with, stored or skipped; false aborts the whole
    // import.
    if (fields.size() < 5) {
        skip(lineNumber, tr("the row has fewer than five fields"));
        return true;
    }
    // A field more than the column line has (a separator inside an unquoted name) moves
    // every value behind it into the next column.
    if (fields.size() > columns.size()) {
        skip(lineNumber, tr("the row has %1 fields, more than the %2 columns of the column line, so its values "
                            "would stand under other columns; the row was left out")
                             .arg(fields.size())
                             .arg(columns.size()));
        return true;
    }
    // Columns missing from the column line have index -1 and pass. A present column at position 16
    // fails a row of 12 fields.
    for (const char *name : usedColumns) {
        // A short row would shift its values into the wrong fields.
        if (columns.indexOf(QLatin1String(name)) >= fields.size()) {
            skip(lineNumber, tr("the row has %1 fields and ends before the column \"%2\"")
                                 .arg(fields.size())
                                 .arg(QLatin1String(name)));
            return true;
        }
    }
    // Returns a pointer into fields, or null when the column line lacks the name; it is valid only
    // while fields lives.
    auto column = [&](const char *name) -> const QString * {
        const qsizetype c = columns.indexOf(QLatin1String(name));
        return c < 0 ? nullptr : &fields.at(c);
    };
    // The fallback applies only to a missing column; a column that is present but blank gives an
    // empty string.
    auto value = [&](const char *name, const QString &fallback = QString()) {
        const QString *text = column(name);
        return text ? *text : fallback;
    };

    // A number too large for its field refuses the file: cut to size it would land on
    // another object. A blank field takes the default.
    const auto fitting = [&](const char *name, quint32 maximum, quint32 fallback, quint32 &number) {
        // The maximum is printed in hex without padding: a sub of "300" against 0xFF gives "from 0
        // to 0xff" and refuses the file.
        const QString text = value(name).trimmed();
        if (text.isEmpty()) {
            number = fallback;
            return true;
        }
        bool fits = false;
        number = quint32(Helper::toUnsignedAtMost(text, maximum, &fits));
        if (!fits)
            refusal = tr("%1, line %2: the %3 \"%4\" is no number from 0 to 0x%5.")
                          .arg(importFile)
                          .arg(lineNumber)
                          .arg(QLatin1String(name), text)
                          .arg(maximum, 0, 16);
        return fits;
    };

    bool ok = false;
    // An index that is no number at all is skipped, while one that is a number but too large is
    // refused by fitting below.
    Helper::toUInt64(fields.at(indexColumn), &ok);
    if (!ok) {
        skip(lineNumber, tr("\"%1\" is no object index").arg(fields.at(indexColumn)));
        return true;
    }
    quint32 indexValue = 0;
    quint32 subValue = 0;
    quint32 writeDefaultValue = 1;
    quint32 sizeValue = 0;
    // The defaultineds fallback is 1 when the column is missing and 0 when it is present but
    // blank.
    if (!fitting("index", 0xFFFF, 0, indexValue) || !fitting("sub", 0xFF, 0, subValue)
        || !fitting("defaultineds", 0xFF, column("defaultineds") ? 0 : 1, writeDefaultValue)
        || !fitting("size", 0xFFFF, 0, sizeValue))
        return false;
    const quint16 index = quint16(indexValue);
    const quint8 subIndex = quint8(subValue);
    const quint16 size = quint16(sizeValue);
    // A blank sub gives "object 0x2000"; otherwise "object 0x2000 sub-index 3", with the sub-index
    // in decimal.
    const QString place = subIndex == 0 && value("sub").trimmed().isEmpty()
                              ? tr("object 0x%1").arg(index, 4, 16, QLatin1Char('0'))
                              : tr("object 0x%1 sub-index %2").arg(index, 4, 16, QLatin1Char('0')).arg(subIndex);
    if (!inIndexRange(index)) {
        outOfRange << tr("line %1: %2").arg(lineNumber).arg(place);
        return true;
    }

    // A value that names nothing of its column would become the column's default.
    QStringList unknown;
    // A missing objectcode column reads as "VARIABLE"; a blank field is not reported and keeps
    // whatever string2objectCode returns for it.
    const QString objectCode = value("objectcode", QStringLiteral("VARIABLE"));
    bool known = false;
    const CANopen::ObjectCode code = COHelper::string2objectCode(objectCode, &known);
    if (!known && !objectCode.trimmed().isEmpty())
        unknown << tr("the object code \"%1\" is no object code").arg(objectCode);
    const QString typeText = value("datatype").trimmed();
    // A type code of 0 stands for no type here, both for a blank field and for an unknown name.
    const quint16 rowType = CsvFormat::dataTypeCode(typeText);
    if (rowType == 0 && !typeText.isEmpty())
        unknown << tr("the data type \"%1\" is no data type").arg(typeText);
    const QString accessText = value("access").trimmed();
    const QString access = COHelper::normalizeAccessType(accessText, &known);
    if (!known && !accessText.isEmpty())
        unknown << tr("the access \"%1\" is no access type").arg(accessText);
    const QString implementation = value("implementation").trimmed();
    if (!implementation.isEmpty() && CsvFormat::implementationCode(implementation) < 0)
        unknown << tr("the implementation \"%1\" is none of %2").arg(implementation, implementationNames());
    // Yes-no columns: a blank field keeps the column's default.
    const auto flag = [&](const char *name, bool fallback) {
        const QString text = value(name).trimmed();
        bool isFlag = true;
        const bool result = CsvFormat::readBoolean(text, fallback, &isFlag);
        if (!isFlag)
            unknown << tr("the %1 \"%2\" is neither yes nor no").arg(QLatin1String(name), text);
        return result;
    };
    // A missing hasdefault column means true. haslimit defaults to true only when its column is
    // missing and a limit column exists.
    const bool hasDefault = flag("hasdefault", !column("hasdefault"));
    const bool limits = flag("haslimit", !column("haslimit") && (column("lowlimit") || column("uplimit")));
    const bool nvStorage = flag("nvstorage", false);
    // The mapping column takes the mapping words and numbers of the written list, and yes or no.
    PDOMapping mapping;
    if (const QString mapable = value("mapable").trimmed(); !mapable.isEmpty()) {
        bool isFlag = false;
        // Yes or no is tried first, then the mapping words. A pure decimal number is accepted even
        // when it yields no mappable value.
        const bool mappable = CsvFormat::readBoolean(mapable, false, &isFlag);
        mapping = isFlag ? PDOMapping(mappable) : PDOMapping::fromCSVString(mapable);
        bool isNumber = false;
        Helper::toUnsignedDecimal(mapable, &isNumber);
        if (!isFlag && !isNumber && !mapping.isMappable())
            unknown << tr("the mapable \"%1\" is no PDO mapping").arg(mapable);
    }
    // All unknown values of the row are gathered first, so one remark names every one of them.
    if (!unknown.isEmpty()) {
        skip(lineNumber, tr("%1: %2; the row was left out").arg(place, unknown.join(QLatin1String("; "))));
        return true;
    }

    const QString varName = value("varname");
    // The name falls back from edsname to varname, then to "Object_2000" with the index as four
    // hex digits.
    QString name = CsvFormat::textOfField(value("edsname"));
    if (name.isEmpty())
        name = !varName.isEmpty() ? varName : QStringLiteral("Object_%1").arg(index, 4, 16, QLatin1Char('0'));
    const quint8 writeDefault = quint8(writeDefaultValue);
    const QString defaultValue = CsvFormat::textOfField(value("value"));
    const QString description = CsvFormat::textOfField(value("description"));

    // Remembered across rows so that later sub-index rows of this ARRAY without a type take its
    // type.
    if (code == CANopen::OC_ARRAY && !objectCode.trimmed().isEmpty())
        arrayDataType = rowType;

    // The importer's own line is used unless a line column gives a decimal number from 0 to 255.
    quint8 target = line;
    if (const QString *lineText = column("line")) {
        const quint64 number = Helper::toUnsignedDecimal(*lineText, &ok);
        if (!ok || number > 0xFF) {
            skip(lineNumber, tr("\"%1\" is no line 0 to 255").arg(*lineText));
            return true;
        }
        target = quint8(number);
    }

    // The row of an ARRAY or RECORD itself (no sub-index given) is not its sub-index 0 row.
    const bool objectRow = value("sub").trimmed().isEmpty() && code != CANopen::OC_VAR;
    const quint64 key = quint64(target) << 32 | quint64(index) << 16 | quint64(subIndex) << 1 | (objectRow ? 1 : 0);
    if (const auto first = firstRows.constFind(key); first != firstRows.constEnd()) {
        skip(lineNumber, tr("%1 repeats the row of line %2 and was left out").arg(place).arg(first.value()));
        return true;
    }
    if (subIndex != 0) {
        ObjectDataBase::INDEX_DATA_T owner;
        // The lookup sees the project and also the objects created by earlier rows of this
        // transaction.
        if (!dataBase->getIndex(target, index, owner)) {
            skip(lineNumber, tr("%1 has no object: neither the project nor a row before it creates object 0x%2; "
                                "the row was left out")
                                 .arg(place)
                                 .arg(index, 4, 16, QLatin1Char('0')));
            return true;
        }
        // A VAR is its sub-index 0 alone: another sub-index would be saved and never generated.
        if (owner.objecttype == CANopen::OC_VAR) {
            skip(lineNumber, tr("%1 belongs to a VAR, which has no sub-index but 0; the row was left out").arg(place));
            return true;
        }
    }
    if (subIndex == 0 && rowType == 0 && !objectRow) {
        // A VAR object's type comes from its row alone; no type is guessed for it.
        ObjectDataBase::INDEX_DATA_T existing;
        // An existing object decides by its stored code; otherwise the row's own object code
        // decides.
        const bool var = dataBase->getIndex(target, index, existing) ? existing.objecttype == CANopen::OC_VAR
                                                                     : code == CANopen::OC_VAR;
        if (var) {
            skip(lineNumber, tr("%1 has no data type; the row was left out").arg(place));
            return true;
        }
    }
    // The key is recorded only after every check has passed, so a skipped row never blocks a later
    // row for the same sub-object.
    firstRows.insert(key, lineNumber);
    yielded = true;

    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    if (!varName.isEmpty()) {
        data.implementation = 2;
        data.varname = varName;
    }
    // Called only after the data type is set, because the default limits depend on it; an empty
    // limit field takes the type's default.
    auto setLimits = [&]() {
        data.limitineds = limits;
        QString low, high;
        COHelper::getDefaultLimits(data.datatype, low, high);
        data.lowlimit = value("lowlimit");
        data.uplimit = value("uplimit");
        if (data.lowlimit.isEmpty())
            data.lowlimit = low;
        if (data.uplimit.isEmpty())
            data.uplimit = high;
    };

    if (subIndex != 0) {
        // Sub-index 0, the read-only U8 count, is created once per object before its first other
        // sub-index. A failed write aborts the import.
        if (!dataBase->hasSubIndex(target, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T first;
            first.name = QStringLiteral("Highest Subindex supported");
            first.datatype = CAN::DT_UNSIGNED8;
            first.accesstype = QStringLiteral("ro");
            first.implementation = 1;
            if (!dataBase->addSubIndex(target, index, 0, first))
                return false;
        }
        data.description = description;
        // With no type in the row, the type of the last ARRAY row read is used.
        data.datatype = rowType != 0 ? rowType : arrayDataType;
        data.defaultineds = hasDefault;
        data.writedefaulttoeds = writeDefault;
    } else {
        // A VAR's row is its object's and its sub-index 0's: both take the description, as
        // both take the name. An ARRAY's or RECORD's own row is the object's alone.
        if (!objectRow)
            data.description = description;
        // The object is created only by the first row that reaches it; later rows add sub-indices
        // only.
        if (!dataBase->hasIndex(target, index)) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = name;
            // An ARRAY or RECORD row without a type says so, as the written list does for a
            // RECORD read from a device file without DataType.
            if (rowType != 0 || code != CANopen::OC_VAR)
                object.datatype = rowType;
            object.objecttype = code;
            object.description = description;
            if (!dataBase->addIndex(target, index, object))
                return false;
        }
        ObjectDataBase::INDEX_DATA_T object;
        if (dataBase->getIndex(target, index, object)
            && (object.objecttype == CANopen::OC_ARRAY || object.objecttype == CANopen::OC_RECORD)) {
            // Sub-index 0 of an ARRAY or RECORD holds the count, so it is U8 whatever type the row
            // gives.
            data.datatype = CAN::DT_UNSIGNED8;
            // The sub-index 0 row of the written list says whether the count goes into the
            // EDS; the object's own row and a list without the columns write it.
            data.defaultineds = objectRow || !column("hasdefault") || hasDefault;
            data.writedefaulttoeds = objectRow || !column("defaultineds") ? 1 : writeDefault;
            // This 0 can still be replaced by applyImplementationRules, which runs later.
            if (COHelper::isPdoMappingIndex(index) && access == QLatin1String("rw"))
                data.implementation = 0;
        } else {
            data.defaultineds = hasDefault;
            data.datatype = rowType != 0 ? rowType : quint16(CAN::DT_UNSIGNED8);
            data.writedefaulttoeds = writeDefault;
        }
    }
    data.accesstype = access;
    data.pdomapping = mapping;
    data.defaultvalue = defaultValue;
    setLimits();
    // A size of 0, including a blank field, keeps whatever size data already holds.
    if (size != 0)
        data.size = size;
    // Runs after the access type is set, because const access takes part in the rules.
    applyImplementationRules(data, index, subIndex, implementation);
    data.nvstorage = nvStorage;
    // A failed write returns false, which rolls back the whole file.
    return dataBase->addSubIndex(target, index, subIndex, data);
}
