#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the cells of an XLSX workbook (a zip archive of XML parts): sheets by name, shared
// and inline strings, numbers as written, merged cells, and the used range. The archive comes from
// outside: the entries, their uncompressed sizes and the total read are capped, the XML is
// read in pieces as it is unpacked, and a document type definition is refused.
class XlsxDocument
{
public:
    static constexpr int maxEntries = 10000;
    static constexpr qint64 maxEntrySize = 256 * 1024 * 1024;
    static constexpr qint64 maxTotalSize = 512 * 1024 * 1024;
    // Cells that merged ranges may cover beside their first cell, in all.
    static constexpr qint64 maxMergedCells = 1024 * 1024;
    // The last row and column (XFD) of a sheet; a cell beyond refuses the sheet.
    static constexpr int maxRow = 1048576;
    static constexpr int maxColumn = 16384;

    struct Range
    {
        int firstRow = 0;
        int lastRow = 0;
        int firstColumn = 0;
        int lastColumn = 0;
    };

    explicit XlsxDocument(const QString &path);

    // Reads the workbook's sheet list and shared strings. False with errorString() when the
    // file is no readable workbook.
    bool load();
    QString errorString() const { return error; }
    // The names of the sheets in the workbook's order; a name may stand twice.
    QStringList sheetNames() const { return sheetOrder; }

    // Reads the cells of the sheet (the first of that name); false when there is no such
    // sheet or it cannot be read (with errorString() for the latter, naming a cell beyond the
    // last row or column).
    bool selectSheet(const QString &name);
    // The same for the sheet at position (0-based) of sheetNames().
    bool selectSheetAt(int position);
    // Position of the sheet last selected; -1 before any.
    int selectedSheet() const { return selected; }
    // Rows and columns that hold cells (1-based; all 0 for an empty sheet).
    Range dimension() const { return range; }
    // The rows that hold a cell or part of a merged range, ascending.
    QList<int> rows() const { return rowList; }
    // Text of the cell (a shared or inline string, or a number as written); nothing when the
    // sheet has no such cell. A cell of a merged range reads as the range's first cell.
    std::optional<QString> cellAt(int row, int column) const;
    // True for a cell of a merged range other than its first (top left) one.
    bool isMergedCopy(int row, int column) const;
    // The cell as an unsigned number; nothing when it is missing or not a whole number.
    std::optional<quint32> unsignedAt(int row, int column) const;

private:
    bool mergeCells(const QString &sheet, const QStringList &merges);

    QString path;
    QString error;
    qint64 totalRead = 0;
    QStringList sheetOrder;
    QStringList sheetPaths; // entry path in the archive of each sheet of sheetOrder
    int selected = -1;
    QStringList sharedStrings;
    QHash<quint64, QString> cells;
    QHash<quint64, quint64> mergedFrom; // cell of a merged range -> the range's first cell
    QList<int> rowList;
    Range range;
};
