/*
 * Reads the J1939 annex from a workbook's "SPs & PGs" sheet (or the older "SPNs & PGNs") and hands
 * it to the J1939 text importer's group layout, which it extends. The heading row (the first row
 * whose column 1 reads "Revised") maps each heading, in either naming, to its column. Each later
 * row with a PGN then gives a group head through readPGNRow and an SPN through readSPNRow, in that
 * order. The database is written by writeGroups inside one transaction. The other sheets are
 * looked at only afterwards, because selecting one replaces the cells of the sheet read.
 */
#include "j1939xlsximporter.h"

#include "xlsxdocument.h"
#include "exchange/exchangelog.h"

#include <QDebug>

#include <algorithm>

namespace {

struct Heading
{
    QStringList names; // current annex naming first, then the older one
    bool required;
};

// In the order in which missing columns are named.
const Heading &heading(int column)
{
    // Indexed by the Column value, so the table must hold ColumnCount entries in enum order; a
    // cell matches a heading only when its text equals one of the names exactly.
    static const Heading headings[] = {
        {{QStringLiteral("Default Priority")}, true},
        {{QStringLiteral("PG Acronym"), QStringLiteral("Acronym")}, true},
        {{QStringLiteral("PG Data Length"), QStringLiteral("PGN Data Length")}, false},
        {{QStringLiteral("PG Description"), QStringLiteral("PGN Description")}, false},
        {{QStringLiteral("PG Label"), QStringLiteral("Parameter Group Label")}, true},
        {{QStringLiteral("PGN")}, true},
        {{QStringLiteral("SP Label"), QStringLiteral("SPN Name")}, true},
        {{QStringLiteral("SP Length"), QStringLiteral("SPN Length")}, true},
        {{QStringLiteral("SP Position in PG"), QStringLiteral("SPN Position in PGN")}, true},
        {{QStringLiteral("SPN")}, true},
        {{QStringLiteral("Transmission Rate")}, true},
    };
    return headings[column];
}

} // namespace

J1939XLSXImporter::J1939XLSXImporter()
{
    // Unlike the text import, variable-length parameters here become strings carrying their bits.
    variableLengthAsString = true;
}

J1939XLSXImporter::~J1939XLSXImporter() = default;

QString J1939XLSXImporter::dummyName(quint16 /*chunkBits*/, quint16 restBits) const
{
    // Only the bits still to come name a filler: dummyName(8, 16) gives "dummy16".
    return tr("dummy%1").arg(restBits);
}

QString J1939XLSXImporter::text(int row, Column column) const
{
    // Column 0 marks a heading that was not found, so its cells read as empty.
    if (columns[column] == 0)
        return QString();
    return workbook->cellAt(row, columns[column]).value_or(QString());
}

void J1939XLSXImporter::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    // Reset on every run, so the dummy SPN numbers of each import start at the same value.
    dummyCounter = 0x7E100;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    workbook = std::make_unique<XlsxDocument>(importFile);
    if (importFile.isEmpty() || !workbook->load()) {
        failImport(tr("The file %1 could not be read as a workbook: %2").arg(importFile, workbook->errorString()));
        workbook.reset();
        finishImport();
        return;
    }
    // The current annex naming is tried first, then the older one.
    if (!workbook->selectSheet(QStringLiteral("SPs & PGs"))
        && !workbook->selectSheet(QStringLiteral("SPNs & PGNs"))) {
        // An empty error string means the workbook was read but has neither sheet.
        failImport(workbook->errorString().isEmpty()
                       ? tr("Error in parsing XLSX file.\nSPs & PGs table does not exist in file")
                       : tr("The file %1 could not be read as a workbook: %2").arg(importFile, workbook->errorString()));
        workbook.reset();
        finishImport();
        return;
    }

    QString error;
    QStringList remarks;
    // importRows reports a missing column through error and returns false; written also depends on
    // the transaction.
    const bool written = dataBase->runInTransaction([&]() { return importRows(error, remarks); });
    // Remarks are only given when the columns were found: otherwise no row was read and the layout
    // has nothing to say.
    if (error.isEmpty()) {
        remarks << layoutRemarks() << otherSheets();
        for (const QString &remark : std::as_const(remarks))
            Q_EMIT importError(remark);
    }
    if (!error.isEmpty())
        failImport(error);
    else if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    else if (!hasGroups())
        failImport(tr("The file %1 holds no row with a PGN; nothing was imported.").arg(importFile));
    // Released only now, because otherSheets still reads it.
    workbook.reset();
    finishImport();
}

QStringList J1939XLSXImporter::otherSheets()
{
    // Read after the import: selecting a sheet replaces the cells of the one read.
    const QStringList names = workbook->sheetNames();
    const int read = workbook->selectedSheet();
    QStringList duplicates;
    QStringList annexSheets;
    for (int k = 0; k < names.size(); ++k) {
        const QString where = tr("\"%1\" (sheet %2)").arg(names.at(k)).arg(k + 1);
        // indexOf finds the first sheet of a name: for "A", "B", "A", sheet 3 is named a
        // duplicate.
        if (names.indexOf(names.at(k)) < k)
            duplicates << where;
        // The sheet already imported and any sheet that fails to select are not checked.
        if (k == read || !workbook->selectSheetAt(k))
            continue;
        const QList<int> rows = workbook->rows();
        // The same "Revised" test that finds the heading row marks a sheet in the annex layout.
        const bool annex = std::any_of(rows.cbegin(), rows.cend(), [this](int row) {
            return workbook->cellAt(row, 1).value_or(QString()) == QLatin1String("Revised");
        });
        if (annex)
            annexSheets << where;
    }
    QStringList remarks;
    if (!duplicates.isEmpty())
        remarks << tr("%1: %n sheet(s) have the name of an earlier sheet; a name selects the first sheet "
                      "that has it, so these were not looked for by it: %2", nullptr, int(duplicates.size()))
                       .arg(importFile, duplicates.join(QLatin1String(", ")));
    if (!annexSheets.isEmpty())
        remarks << tr("%1: %n sheet(s) in the layout of the annex were not read, only \"%2\" (sheet %3): %4",
                      nullptr, int(annexSheets.size()))
                       .arg(importFile, names.value(read)).arg(read + 1).arg(annexSheets.join(QLatin1String(", ")));
    return remarks;
}

QString J1939XLSXImporter::recordAt(int sourceLine) const
{
    return tr("row %1").arg(sourceLine);
}

bool J1939XLSXImporter::importRows(QString &error, QStringList &remarks)
{
    prepareGroups();
    const XlsxDocument::Range range = workbook->dimension();
    // Only the rows that hold cells are visited: the time goes with the file, not with the
    // number of its last row.
    const QList<int> rows = workbook->rows();
    // With no heading row, firstRecord stays past the end and no record is read.
    qsizetype firstRecord = rows.size();
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (workbook->cellAt(rows.at(k), 1).value_or(QString()) == QLatin1String("Revised")) {
            // A row number, kept so that the heading cells can be read again by it.
            headingRow = quint32(rows.at(k));
            firstRecord = k + 1;
            break;
        }
    }
    if (headingRow > 0) {
        // Columns are 1-based and 0 is the not-found mark, so a range reaching down to 0 reads no
        // headings.
        for (int c = range.firstColumn; c <= range.lastColumn && c > 0; ++c) {
            // A heading merged over columns names its first column only.
            if (workbook->isMergedCopy(int(headingRow), c))
                continue;
            const QString name = workbook->cellAt(int(headingRow), c).value_or(QString());
            for (int k = 0; k < ColumnCount; ++k) {
                // A later column with the same heading replaces an earlier one, and an older name
                // such as "SPN Name" maps to the same column as "SP Label".
                if (heading(k).names.contains(name))
                    columns[k] = c;
            }
        }
    }
    bool missing = false;
    QStringList names;
    for (int k = 0; k < ColumnCount; ++k) {
        // Without the data length only the check against it is left out.
        if (columns[k] != 0 || k == PgDataLength)
            continue;
        // Optional columns do not cause the error, but when it is raised they are listed with the
        // required ones.
        missing = missing || heading(k).required;
        names << heading(k).names;
    }
    if (missing) {
        error = tr("Error in parsing XLSX file. The following columns could not be found: \n")
                + names.join(QLatin1String(", "));
        return false;
    }

    // PGNs have 18 bits, SPNs 19, priorities 3: a row with a larger number is left out, not
    // cut to another group or number.
    QStringList outOfRange;
    QStringList notANumber;
    // Gives false for an absent column or a cell that is no unsigned number; such a cell is left
    // to readSPNRow or takePriority.
    const auto above = [this](int row, Column column, quint32 maximum) {
        return columns[column] != 0 && workbook->unsignedAt(row, columns[column]).value_or(0) > maximum;
    };
    for (qsizetype k = firstRecord; k < rows.size(); ++k) {
        const int r = rows.at(k);
        // The PGN column is required, so columns[Pgn] is set here.
        const std::optional<quint32> pgn = workbook->unsignedAt(r, columns[Pgn]);
        if (!pgn) {
            // Rows without a PGN (notes, blank rows) are no records.
            if (!text(r, Pgn).trimmed().isEmpty())
                notANumber << QString::number(r);
            continue;
        }
        // 0x3FFFF is the largest 18-bit number: a PGN of 262144 leaves the whole row out.
        if (*pgn > 0x3FFFF || above(r, Spn, 0x7FFFF) || above(r, DefaultPriority, 7)) {
            outOfRange << QString::number(r);
            continue;
        }
        // The PGN row must come first: it makes the group current, and addSpnRow adds to that
        // group.
        readPGNRow(*pgn, r);
        readSPNRow(r);
    }
    if (!outOfRange.isEmpty())
        remarks << (tr("%1, row(s) %2: the PGN, SPN or priority is out of range; the row was not "
                              "imported.").arg(importFile, outOfRange.join(QLatin1String(", "))));
    if (!notANumber.isEmpty())
        remarks << tr("%1, row(s) %2: the PGN is no number; the row was not imported.")
                       .arg(importFile, notANumber.join(QLatin1String(", ")));
    return writeGroups();
}

void J1939XLSXImporter::readPGNRow(quint32 pgn, int row)
{
    // The rows that follow a group's first row say whether it is defined elsewhere by it
    // alone; those of a group that is added give its head again, to be compared.
    const bool continuing = pgn == currentPGN;
    // Later rows of a group that is defined elsewhere add nothing to its head.
    if (continuing && !currentAdds())
        return;
    GroupHead head;
    // Only the first row of a run decides whether the group is defined elsewhere; a continuing row
    // reaches this point only when the group adds SPNs.
    const bool elsewhere = !continuing
                           && text(row, PgDescription).contains(QLatin1String("See document"), Qt::CaseInsensitive);
    head.record.name = text(row, PgAcronym) + QLatin1Char(' ') + text(row, PgLabel);
    // A group defined elsewhere is not added: what its cells lack is nothing to name.
    if (!elsewhere) {
        const std::optional<quint32> priority = workbook->unsignedAt(row, columns[DefaultPriority]);
        // An empty or non-numeric cell gives defaultPriority 6, named with the row.
        head.record.priority = takePriority(priority.has_value(), priority.value_or(0), text(row, DefaultPriority), pgn, row);
        head.priorityGiven = priority.has_value();
        head.rateGiven = takeRates(head.record, text(row, TransmissionRate), pgn, row);
    }
    head.record.direction = ObjectDataBase::DirectionTransmit;
    // "8" gives 64 bits; a variable or empty length gives 0, which leaves out the check against
    // it.
    head.lengthBits = parseGroupLength(text(row, PgDataLength));
    // The SPN rows of a group defined elsewhere go with it: no SPNs without their PGN.
    beginGroup(pgn, head, !elsewhere, row);
}

void J1939XLSXImporter::readSPNRow(int row)
{
    // Built for every record row, including those of a group that is not added; beginGroup's
    // addRecord decides whether it gives SPNs.
    SpnRow spn;
    const std::optional<quint32> number = workbook->unsignedAt(row, columns[Spn]);
    spn.number = number.value_or(0);
    // A missing or non-numeric SPN leaves number 0 and hasNumber false, so it is named rather than
    // taken as SPN 0.
    spn.hasNumber = number.has_value();
    spn.numberText = text(row, Spn);
    spn.name = text(row, SpLabel);
    // "2 bytes" gives 16 bits and "1 byte 4 bits" gives 12; a unit other than bits and bytes gives
    // 0.
    spn.bits = parseLength(text(row, SpLength), &spn.variable);
    spn.lengthText = text(row, SpLength);
    spn.positionText = text(row, SpPosition);
    // An empty position, or one naming byte 0, leaves hasPosition false, so the SPN cannot be laid
    // out.
    spn.start = parsePosition(spn.positionText, &spn.hasPosition);
    spn.sourceLine = row;
    addSpnRow(spn);
}
