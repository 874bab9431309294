/*
 * Builds small XLSX packages as ZIP archives through QuaZip, writing each part with addEntry and
 * stopping at the first part that fails. writeWorkbook turns rows of texts into sheetData cell XML
 * plus a shared-string list, then hands both to writeSheetXml. writeSheetXml wraps them in a
 * two-sheet workbook whose first sheet is empty. writeSheets instead writes one worksheet part per
 * Sheet, numbered from 1 in list order. Column letters are built as 'A' plus the cell's position,
 * so only rows of up to 26 cells get letter references.
 */
#pragma once

// Writes small XLSX workbooks for the workbook import's test and benchmark.

#include <quazip.h>
#include <quazipfile.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace XlsxTest {

inline QString escaped(const QString &text)
{
    // toHtmlEscaped replaces &, <, > and the double quote, so a value can go into element text and
    // into the double-quoted attributes written here.
    return text.toHtmlEscaped();
}

inline bool addEntry(QuaZip &zip, const QString &name, const QByteArray &data)
{
    // Opens a new entry in an archive that must already be open for creation.
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool ok = file.write(data) == data.size();
    // The entry is closed even after a short write, so it is finished before the caller opens the
    // next one.
    file.close();
    // The zip error is read after close, which reports failures from finishing the entry as well
    // as from writing it.
    return ok && file.getZipError() == 0;
}

// A workbook with one sheet whose sheetData holds cells and whose merged ranges are merges
// (ranges such as "B3:B5"), written as given.
inline bool writeSheetXml(const QString &path, const QString &sheet, const QString &cells,
                          const QStringList &merges = {}, const QStringList &shared = {}, int emptyEntries = 0);

// A workbook with one sheet: whole numbers become number cells, texts alternate between
// shared and inline strings, empty texts get no cell (one with a style inside a merged range,
// as spreadsheets write them). merges are ranges such as "B3:B5".
inline bool writeWorkbook(const QString &path, const QString &sheet, const QList<QStringList> &rows,
                          int emptyEntries = 0, const QStringList &merges = {})
{
    // Shared texts are kept in first-use order, and a t="s" cell stores its position in this list;
    // repeated texts get separate items.
    QStringList shared;
    QString cells;
    for (int r = 0; r < rows.size(); ++r) {
        cells += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &value = rows[r][c];
            // rows[1][2] becomes "C2": column letter 'A' + 2, row 1 + 1.
            const QString ref = QString(QChar(u'A' + c)) + QString::number(r + 1);
            if (value.isEmpty()) {
                // When any merge is given, every empty text gets a styled empty cell, whether or
                // not it lies inside a range; without merges it gets no cell.
                if (!merges.isEmpty())
                    cells += QStringLiteral("<c r=\"%1\" s=\"1\"/>").arg(ref);
                continue;
            }
            bool number = false;
            // toUInt succeeds only for unsigned whole numbers, so "42" becomes a number cell while
            // "-3" and "1.5" stay text.
            value.toUInt(&number);
            if (number) {
                cells += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, value);
            } else if ((r + c) % 2) {
                // The index is read before appending, so the first shared text gets 0.
                cells += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
                shared << value;
            } else {
                cells += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, escaped(value));
            }
        }
        cells += QStringLiteral("</row>");
    }
    return writeSheetXml(path, sheet, cells, merges, shared, emptyEntries);
}

inline bool writeSheetXml(const QString &path, const QString &sheet, const QString &cells,
                          const QStringList &merges, const QStringList &shared, int emptyEntries)
{
    QString merged;
    for (const QString &range : merges)
        merged += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(range);
    // The mergeCells element is written only when there are ranges, and its count is the number of
    // ranges.
    if (!merged.isEmpty())
        merged = QStringLiteral("<mergeCells count=\"%1\">%2</mergeCells>").arg(merges.size()).arg(merged);
    QString sst;
    for (const QString &s : std::as_const(shared))
        sst += QStringLiteral("<si><r><t>%1</t></r><rPh><t>x</t></rPh></si>").arg(escaped(s));

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QString ns = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    // The given sheet is listed second (rId2) after an empty "Notes" sheet (rId1). Its
    // relationship target is absolute while the first one's is relative. The && chain stops at the
    // first entry that fails.
    bool ok = addEntry(zip, QStringLiteral("xl/workbook.xml"),
                       QStringLiteral("<?xml version=\"1.0\"?><workbook %1><sheets>"
                                      "<sheet name=\"Notes\" sheetId=\"1\" r:id=\"rId1\"/>"
                                      "<sheet name=\"%2\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>")
                           .arg(ns, escaped(sheet)).toUtf8())
              && addEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
                          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"x\"/>"
                          "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\" Type=\"x\"/></Relationships>")
              && addEntry(zip, QStringLiteral("xl/sharedStrings.xml"),
                          QStringLiteral("<?xml version=\"1.0\"?><sst %1>%2</sst>").arg(ns, sst).toUtf8())
              && addEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml"),
                          QStringLiteral("<?xml version=\"1.0\"?><worksheet %1><sheetData/></worksheet>").arg(ns).toUtf8())
              && addEntry(zip, QStringLiteral("xl/worksheets/sheet2.xml"),
                          QStringLiteral("<?xml version=\"1.0\"?><worksheet %1><sheetData>%2</sheetData>%3</worksheet>")
                              .arg(ns, cells, merged).toUtf8());
    // Adds emptyEntries zero-length entries named pad/0, pad/1, … after the workbook parts.
    for (int k = 0; ok && k < emptyEntries; ++k)
        ok = addEntry(zip, QStringLiteral("pad/%1").arg(k), QByteArray());
    // The archive is closed even after a failed entry; success needs both the entries and the
    // close to succeed.
    zip.close();
    return ok && zip.getZipError() == 0;
}

// A workbook of several sheets in the order given, names repeated as given; whole numbers
// become number cells, other texts inline strings.
struct Sheet
{
    QString name;
    QList<QStringList> rows;
};

inline bool writeSheets(const QString &path, const QList<Sheet> &sheets)
{
    const QString ns = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    QString list;
    QString relations;
    for (int k = 0; k < sheets.size(); ++k) {
        // sheetId, relationship id and part name all use k + 1: the third sheet gets sheetId 3,
        // rId3 and worksheets/sheet3.xml.
        list += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(escaped(sheets[k].name)).arg(k + 1);
        relations += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\" Type=\"x\"/>").arg(k + 1);
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    bool ok = addEntry(zip, QStringLiteral("xl/workbook.xml"),
                       QStringLiteral("<?xml version=\"1.0\"?><workbook %1><sheets>%2</sheets></workbook>")
                           .arg(ns, list).toUtf8())
              && addEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
                          QStringLiteral("<?xml version=\"1.0\"?><Relationships "
                                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1"
                                         "</Relationships>").arg(relations).toUtf8());
    for (int k = 0; ok && k < sheets.size(); ++k) {
        QString cells;
        const QList<QStringList> &rows = sheets[k].rows;
        for (int r = 0; r < rows.size(); ++r) {
            cells += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString &value = rows[r][c];
                const QString ref = QString(QChar(u'A' + c)) + QString::number(r + 1);
                bool number = false;
                value.toUInt(&number);
                // An empty text gets no cell, but its row element is still written, so a row of
                // only empty texts becomes an empty <row>.
                if (number)
                    cells += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, value);
                else if (!value.isEmpty())
                    cells += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, escaped(value));
            }
            cells += QStringLiteral("</row>");
        }
        ok = addEntry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1),
                      QStringLiteral("<?xml version=\"1.0\"?><worksheet %1><sheetData>%2</sheetData></worksheet>")
                          .arg(ns, cells).toUtf8());
    }
    // Closed even if a sheet entry failed, and the loop above stops at the first such failure.
    zip.close();
    return ok && zip.getZipError() == 0;
}

} // namespace XlsxTest
