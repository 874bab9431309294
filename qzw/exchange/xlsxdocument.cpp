/*
 * Unpacks an XLSX archive part by part with QuaZip and streams each part's XML through
 * QXmlStreamReader to a handler for that part. load reads the workbook's sheet list, resolves each
 * sheet's relationship id to its path in the archive, and collects the shared strings.
 * selectSheetAt then reads one sheet's cells into a hash keyed by row and column, maps the other
 * cells of merged ranges to each range's first cell, and builds the sorted list of occupied rows.
 * cellAt and unsignedAt answer from those hashes, so they need a successful load and selection
 * first. totalRead is reset only by load, so the size cap spans the workbook parts and every sheet
 * selected after it.
 */
#include "xlsxdocument.h"

#include "helper.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Row in the high 32 bits, column in the low ones: row 12, column 55 gives 0x0000000C00000037, and
// shifting right by 32 recovers the row, as the row list below does.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Read sets row and column; None is anything but letters followed by digits, or a zero row or
// column; Beyond is well formed but past maxRow or maxColumn.
enum class Reference { Read, None, Beyond };

// "BC12" -> row 12, column 55. A row or column beyond the last of a sheet is no cell of one,
// and stopping there keeps every later step within int.
Reference parseCellReference(QStringView ref, int &row, int &column)
{
    // Letters give the column in base 26 without a zero digit, e.g. B = 2, then 2 * 26 + 3 = 55
    // for "BC".
    qsizetype k = 0;
    qint64 c = 0;
    while (k < ref.size() && ref[k].isLetter()) {
        // Lowercase letters are accepted; letters outside A to Z that isLetter still admits make
        // the reference None.
        const char16_t ch = ref[k].toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            return Reference::None;
        // Once past maxColumn the value stops growing, so it cannot overflow and still compares as
        // Beyond below.
        if (c <= XlsxDocument::maxColumn)
            c = c * 26 + (ch - u'A' + 1);
        ++k;
    }
    const QStringView digits = ref.mid(k);
    // A bare "12" or a bare "BC" is None.
    if (c == 0 || digits.isEmpty())
        return Reference::None;
    qint64 r = 0;
    for (const QChar d : digits) {
        if (d < QLatin1Char('0') || d > QLatin1Char('9'))
            return Reference::None;
        // The same stop for rows, while the remaining characters are still checked to be digits.
        if (r <= XlsxDocument::maxRow)
            r = r * 10 + (d.unicode() - u'0');
    }
    // "A0" is None; leading zeros, as in "A012", read as row 12.
    if (r == 0)
        return Reference::None;
    // "XFE1" gives column 16385 and is Beyond.
    if (r > XlsxDocument::maxRow || c > XlsxDocument::maxColumn)
        return Reference::Beyond;
    row = int(r);
    column = int(c);
    return Reference::Read;
}

// "BC" of column 55.
QString columnName(qint64 column)
{
    QString letters;
    // Counts in base 26 without zero: 55 gives 54 % 26 = 2 ('C'), then (55 - 1) / 26 = 2 gives
    // 'B'. A column of zero or less gives an empty string.
    for (qint64 c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((c - 1) % 26)));
    return letters;
}

// Joins the entry's folder and a relationship target ("worksheets/sheet1.xml" or
// "/xl/worksheets/sheet1.xml").
QString resolve(const QString &base, const QString &target)
{
    // A leading slash counts from the archive root.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // ".." drops one folder but never climbs above the root, and "." is passed over: "xl" with
    // "../x.xml" gives "x.xml". An empty target gives "xl" itself.
    QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
        {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

XlsxDocument::XlsxDocument(const QString &filePath) : path(filePath)
{
}

// Unpacks one entry in pieces and hands every XML token to onToken; false with the error set
// when the entry is missing, too large or no well-formed XML.
static bool readEntry(const QString &archivePath, const QString &entry, qint64 &totalRead,
                      QString &error, const std::function<void(QXmlStreamReader &)> &onToken)
{
    // Each call opens the archive anew, so the parts are read one after another and independently.
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        error = QStringLiteral("the file is no zip archive (code %1)").arg(zip.getZipError());
        return false;
    }
    // The entry count is checked before the entry is looked up.
    if (zip.getEntriesCount() > XlsxDocument::maxEntries) {
        error = QStringLiteral("the archive has more than %1 entries").arg(XlsxDocument::maxEntries);
        return false;
    }
    if (!zip.setCurrentFile(entry)) {
        error = QStringLiteral("the archive has no part %1").arg(entry);
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the part %1 cannot be unpacked (code %2)").arg(entry).arg(file.getZipError());
        return false;
    }
    QXmlStreamReader reader;
    qint64 entryRead = 0;
    for (;;) {
        // Pieces of 64 KiB let both caps be checked before more is unpacked, and the XML never has
        // to be held whole.
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        entryRead += chunk.size();
        totalRead += chunk.size();
        if (entryRead > XlsxDocument::maxEntrySize || totalRead > XlsxDocument::maxTotalSize) {
            error = QStringLiteral("the part %1 unpacks to more than the %2 bytes read at most")
                        .arg(entry).arg(XlsxDocument::maxEntrySize);
            return false;
        }
        reader.addData(chunk);
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // A premature end here means the reader needs the next piece; the inner loop stops and
            // waits for it.
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            if (reader.hasError())
                break;
            // Refusing any DTD means no entity the part declares is ever expanded.
            if (token == QXmlStreamReader::DTD) {
                error = QStringLiteral("the part %1 has a document type definition, which is not read").arg(entry);
                return false;
            }
            onToken(reader);
        }
        // Any other XML error ends the reading at once.
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            break;
    }
    // An empty piece may mean the end or a failed unpack; the zip error tells them apart.
    if (file.getZipError() != UNZ_OK) {
        error = QStringLiteral("the part %1 cannot be unpacked (code %2)").arg(entry).arg(file.getZipError());
        return false;
    }
    // If the entry ended inside the document, the premature end error is still set and is reported
    // here with its line.
    if (reader.hasError()) {
        error = QStringLiteral("the part %1 is no readable XML (line %2): %3")
                    .arg(entry).arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    return true;
}

bool XlsxDocument::load()
{
    // State from an earlier load is cleared, so a second load starts afresh.
    error.clear();
    totalRead = 0;
    sheetOrder.clear();
    sheetPaths.clear();
    selected = -1;
    sharedStrings.clear();

    // Sheet names and their relationship ids, then the ids' parts.
    QList<QPair<QString, QString>> sheets;
    if (!readEntry(path, QStringLiteral("xl/workbook.xml"), totalRead, error, [&](QXmlStreamReader &r) {
            if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
                QString id;
                for (const QXmlStreamAttribute &a : r.attributes()) {
                    // Matches the local name, so a prefixed relationship id is found; of several
                    // such attributes, the last wins.
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                }
                sheets.append({r.attributes().value(QLatin1String("name")).toString(), id});
            }
        }))
        return false;
    QHash<QString, QString> targets;
    if (!readEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels"), totalRead, error, [&](QXmlStreamReader &r) {
            if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
                targets.insert(r.attributes().value(QLatin1String("Id")).toString(),
                               r.attributes().value(QLatin1String("Target")).toString());
        }))
        return false;
    // sheetOrder and sheetPaths stay parallel: one index names a sheet and its part.
    for (const auto &sheet : std::as_const(sheets)) {
        sheetOrder << sheet.first;
        sheetPaths << resolve(QStringLiteral("xl"), targets.value(sheet.second));
    }

    // Shared strings are optional; rich text runs are joined, phonetic hints left out.
    QuaZip zip(path);
    // The part's presence is probed first, so that a workbook without shared strings still loads.
    if (zip.open(QuaZip::mdUnzip) && zip.setCurrentFile(QStringLiteral("xl/sharedStrings.xml"))) {
        zip.close();
        QString current;
        bool inText = false;
        // Depth of phonetic hints, since their t elements hold text that is not part of the
        // string.
        int phonetic = 0;
        if (!readEntry(path, QStringLiteral("xl/sharedStrings.xml"), totalRead, error, [&](QXmlStreamReader &r) {
                if (r.isStartElement()) {
                    if (r.name() == QLatin1String("si"))
                        current.clear();
                    else if (r.name() == QLatin1String("rPh"))
                        ++phonetic;
                    else if (r.name() == QLatin1String("t"))
                        inText = phonetic == 0;
                } else if (r.isEndElement()) {
                    // One entry per si, so an index in a cell is the position in this list.
                    if (r.name() == QLatin1String("si"))
                        sharedStrings << current;
                    else if (r.name() == QLatin1String("rPh"))
                        --phonetic;
                    else if (r.name() == QLatin1String("t"))
                        inText = false;
                } else if (r.isCharacters() && inText) {
                    current += r.text();
                }
            }))
            return false;
    }
    return true;
}

bool XlsxDocument::selectSheet(const QString &name)
{
    // Of two sheets of one name, the first: as the sheet list shows them.
    const qsizetype position = sheetOrder.indexOf(name);
    return position >= 0 && selectSheetAt(int(position));
}

bool XlsxDocument::selectSheetAt(int position)
{
    if (position < 0 || position >= sheetPaths.size())
        return false;
    const QString entry = sheetPaths.at(position);
    const QString name = sheetOrder.at(position);
    // Set before reading, so it stays set even when the sheet fails to read.
    selected = position;
    cells.clear();
    mergedFrom.clear();
    rowList.clear();
    range = Range();
    QStringList merges;

    // The current position: a row or cell without an r attribute follows the one before it.
    int row = 0;
    int column = 0;
    QString type;
    QString text;
    bool inValue = false;
    bool inCell = false;
    QString bad;    // a reference that is none
    QString beyond; // a cell beyond the last row or column of a sheet
    QString rowBeyond; // the number of a row beyond the last, until its first cell names it
    const bool ok = readEntry(path, entry, totalRead, error, [&](QXmlStreamReader &r) {
        // After the first bad or beyond reference, the rest of the part is still read to its end,
        // but nothing is taken from it.
        if (!bad.isEmpty() || !beyond.isEmpty())
            return;
        if (r.isStartElement()) {
            const QStringView n = r.name();
            if (n == QLatin1String("row")) {
                const QStringView ref = r.attributes().value(QLatin1String("r"));
                int refRow = 0;
                int refColumn = 0;
                // A row without r is the one after the previous row.
                if (ref.isEmpty()) {
                    if (row >= maxRow)
                        beyond = QStringLiteral("the row after row %1").arg(row);
                    else
                        ++row;
                } else {
                    // A row reference holds digits only; prefixing "A" reuses the cell parser, so
                    // "12" reads as "A12", row 12.
                    const Reference read = ref.front().isDigit()
                                               ? parseCellReference(QStringLiteral("A%1").arg(ref), refRow, refColumn)
                                               : Reference::None;
                    switch (read) {
                    case Reference::Read: row = refRow; break;
                    case Reference::None: bad = QStringLiteral("row \"%1\"").arg(ref); break;
                    // Named by its first cell when it has one, else when it ends.
                    case Reference::Beyond: rowBeyond = ref.toString(); break;
                    }
                }
                // A cell without r in a new row then lands in column 1.
                column = 0;
            } else if (n == QLatin1String("c")) {
                inCell = true;
                text.clear();
                // "s" marks a shared string index; inline string text arrives through t elements
                // below.
                type = r.attributes().value(QLatin1String("t")).toString();
                const QStringView ref = r.attributes().value(QLatin1String("r"));
                // Inside a row beyond the last, the first cell refuses the sheet. Without r it is
                // named by the next column and the row as written: column 0 in row "1048577" gives
                // "A1048577".
                if (!rowBeyond.isEmpty()) {
                    beyond = QStringLiteral("the cell %1")
                                 .arg(ref.isEmpty() ? columnName(qint64(column) + 1) + rowBeyond : ref.toString());
                } else if (ref.isEmpty()) {
                    if (column >= maxColumn)
                        beyond = QStringLiteral("the cell %1%2").arg(columnName(qint64(column) + 1)).arg(row);
                    else
                        ++column;
                } else {
                    int refRow = 0;
                    int refColumn = 0;
                    switch (parseCellReference(ref, refRow, refColumn)) {
                    // A cell's reference overrides the row as well as the column.
                    case Reference::Read: row = refRow; column = refColumn; break;
                    case Reference::None: bad = QStringLiteral("cell \"%1\"").arg(ref); break;
                    case Reference::Beyond: beyond = QStringLiteral("the cell %1").arg(ref); break;
                    }
                }
            } else if (inCell && (n == QLatin1String("v") || n == QLatin1String("t"))) {
                inValue = true;
            } else if (n == QLatin1String("mergeCell")) {
                // Merges are applied after the loop, once all cell values are known.
                merges << r.attributes().value(QLatin1String("ref")).toString();
            }
        } else if (r.isEndElement()) {
            const QStringView n = r.name();
            if (n == QLatin1String("v") || n == QLatin1String("t")) {
                inValue = false;
            } else if (n == QLatin1String("row") && !rowBeyond.isEmpty()) {
                beyond = QStringLiteral("row %1").arg(rowBeyond);
            } else if (n == QLatin1String("c")) {
                inCell = false;
                // A cell that came before any row is dropped.
                if (row <= 0 || column <= 0)
                    return;
                QString value = text;
                if (type == QLatin1String("s")) {
                    bool isIndex = false;
                    // An index that is no number or lies out of range gives an empty value, which
                    // is then dropped.
                    const int index = text.toInt(&isIndex);
                    value = isIndex ? sharedStrings.value(index) : QString();
                }
                // Empty cells are not stored, so they widen neither the range nor the row list.
                if (value.isEmpty())
                    return;
                cells.insert(cellKey(row, column), value);
                // 0 means the range has no cell yet.
                if (range.firstRow == 0 || row < range.firstRow)
                    range.firstRow = row;
                range.lastRow = qMax(range.lastRow, row);
                if (range.firstColumn == 0 || column < range.firstColumn)
                    range.firstColumn = column;
                range.lastColumn = qMax(range.lastColumn, column);
            }
        } else if (r.isCharacters() && inValue) {
            text += r.text();
        }
    });
    // Only when the reading itself worked; otherwise readEntry's error stands.
    if (ok && !bad.isEmpty()) {
        error = QStringLiteral("the sheet %1 has a %2 that is no cell reference").arg(name, bad);
        return false;
    }
    if (ok && !beyond.isEmpty()) {
        error = QStringLiteral("the sheet %1 has %2, beyond row %3 or column XFD, the last of a sheet")
                    .arg(name, beyond).arg(maxRow);
        return false;
    }
    // Merges are applied only to a sheet that read without error.
    if (!ok || !mergeCells(name, merges))
        return false;
    // The rows that hold a cell, once each and in order: the readers visit these only, so
    // a lone cell far down costs no more than any other.
    QSet<int> present;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        present.insert(int(it.key() >> 32));
    for (auto it = mergedFrom.cbegin(); it != mergedFrom.cend(); ++it)
        present.insert(int(it.key() >> 32));
    // A QSet has no order, so the rows are sorted here.
    rowList = QList<int>(present.cbegin(), present.cend());
    std::sort(rowList.begin(), rowList.end());
    return true;
}

bool XlsxDocument::mergeCells(const QString &sheet, const QStringList &merges)
{
    // Each cell of a merged range reads as its first; only cells inside the used range count,
    // and their number is capped, as a range may span the whole sheet.
    qint64 covered = 0;
    for (const QString &merge : merges) {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        // "A1:C3" gives top 1, left 1, bottom 3, right 3; a lone reference without a colon is
        // refused.
        const qsizetype colon = merge.indexOf(QLatin1Char(':'));
        const Reference from = colon < 0 ? Reference::None : parseCellReference(QStringView(merge).left(colon), top, left);
        const Reference to = colon < 0 ? Reference::None : parseCellReference(QStringView(merge).mid(colon + 1), bottom, right);
        if (from == Reference::Beyond || to == Reference::Beyond) {
            error = QStringLiteral("the sheet %1 has a merged range \"%2\" beyond row %3 or column XFD, the last of a sheet")
                        .arg(sheet, merge).arg(maxRow);
            return false;
        }
        // A reversed range such as "C3:A1" is refused.
        if (from != Reference::Read || to != Reference::Read || bottom < top || right < left) {
            error = QStringLiteral("the sheet %1 has a merged range \"%2\" that is none").arg(sheet, merge);
            return false;
        }
        const auto first = cells.constFind(cellKey(top, left));
        if (first == cells.constEnd())
            continue; // an empty range reads as empty cells
        // Clipping to the used range: a merge "A1:XFD1048576" over a used range A1:C3 visits 9
        // cells, not the whole sheet.
        for (int r = qMax(top, range.firstRow); r <= qMin(bottom, range.lastRow); ++r) {
            for (int c = qMax(left, range.firstColumn); c <= qMin(right, range.lastColumn); ++c) {
                // A cell with a value of its own keeps it.
                if ((r == top && c == left) || cells.contains(cellKey(r, c)))
                    continue;
                // The count runs over all merges of the sheet together.
                if (++covered > maxMergedCells) {
                    error = QStringLiteral("the merged ranges of the sheet %1 cover more than %2 cells")
                                .arg(sheet).arg(maxMergedCells);
                    return false;
                }
                // In overlapping ranges, the later range's first cell replaces the earlier one for
                // a shared cell.
                mergedFrom.insert(cellKey(r, c), cellKey(top, left));
            }
        }
    }
    return true;
}

bool XlsxDocument::isMergedCopy(int row, int column) const
{
    return mergedFrom.contains(cellKey(row, column));
}

std::optional<QString> XlsxDocument::cellAt(int row, int column) const
{
    // A cell's own value comes first, then the first cell of its merged range.
    auto it = cells.constFind(cellKey(row, column));
    if (it == cells.constEnd()) {
        const auto merged = mergedFrom.constFind(cellKey(row, column));
        if (merged == mergedFrom.constEnd())
            return std::nullopt;
        // mergedFrom only points at cells that were found in cells, so this lookup finds its cell.
        it = cells.constFind(*merged);
    }
    return *it;
}

std::optional<quint32> XlsxDocument::unsignedAt(int row, int column) const
{
    const std::optional<QString> text = cellAt(row, column);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // A plain decimal is tried first; it must fit in 32 bits.
    const quint64 value = Helper::toUnsignedDecimal(*text, &ok);
    if (ok && value <= 0xFFFFFFFFu)
        return quint32(value);
    // Numbers may be written as "65226.0" or "6.5226E4".
    const double d = text->trimmed().toDouble(&ok);
    // Otherwise a whole, non-negative double within 32 bits: "6.5226E4" gives 65226, while "1.5"
    // and "-3" give nothing.
    if (!ok || d < 0 || d > 4294967295.0 || std::floor(d) != d)
        return std::nullopt;
    return quint32(d);
}
