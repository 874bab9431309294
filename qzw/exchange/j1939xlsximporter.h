#pragma once

#include "j1939importer.h"

#include <memory>

class XlsxDocument;

// Imports the J1939 digital annex workbook (sheet "SPs & PGs", or "SPNs & PGNs" in older
// annexes): columns are found by their headings in the row whose first cell reads
// "Revised"; parameter groups that the annex defines in other documents ("See document")
// are left out; variable-length parameters become strings with their bits. Only the rows that
// hold cells are read, and a cell beyond the last row or column of a sheet refuses the file.
// Other sheets in the annex layout are named, not read, and so are sheets whose name an
// earlier sheet has (the first of a name is read).
class J1939XLSXImporter : public J1939Importer
{
    Q_OBJECT

public:
    J1939XLSXImporter();
    ~J1939XLSXImporter() override;

public Q_SLOTS:
    void doImport() override;

protected:
    // A workbook is a ZIP archive.
    bool readsEightBitText() const override { return false; }

protected:
    QString dummyName(quint16 chunkBits, quint16 restBits) const override;
    QString recordAt(int sourceLine) const override;

private:
    enum Column {
        DefaultPriority,
        PgAcronym,
        PgDataLength,
        PgDescription,
        PgLabel,
        Pgn,
        SpLabel,
        SpLength,
        SpPosition,
        Spn,
        TransmissionRate,
        ColumnCount
    };

    bool importRows(QString &error, QStringList &remarks);
    void readPGNRow(quint32 pgn, int row);
    void readSPNRow(int row);
    QString text(int row, Column column) const;
    // Remarks on the sheets besides the one read: those of a name that an earlier sheet has,
    // and those in the annex layout (a row whose first cell reads "Revised"), which are not
    // read.
    QStringList otherSheets();

    std::unique_ptr<XlsxDocument> workbook;
    quint32 headingRow = 0;
    int columns[ColumnCount] = {};
};
