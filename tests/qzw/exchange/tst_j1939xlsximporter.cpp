/*
 * Tests the J1939 XLSX importer end to end. Each test writes a small workbook into a temporary
 * directory, runs the importer against a fresh ObjectDataBase that holds a Staging node, and then
 * checks four things: whether the import succeeded, the exact remarks in result.errors, the last
 * progress value, and the PGNs and SPNs stored in Staging. Most sheets are built with the row()
 * helper, whose cells follow the heading order. Tests that need raw sheet XML, several sheets or a
 * broken archive write the file themselves, then call run() directly.
 */
#include "annextestsupport.h"

#include "exchange/j1939xlsximporter.h"
#include "xlsxtestwriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AnnexTest;
using XlsxTest::writeWorkbook;

namespace {

// Heading order used by every generated sheet: Revised, PGN, label, acronym, description, rate
// (index 5), priority (index 6), SPN, SP label, length and position (index 10). Tests that patch
// cells by index rely on this order.
const QStringList currentHeadings = {
    QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("PG Label"), QStringLiteral("PG Acronym"),
    QStringLiteral("PG Description"), QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
    QStringLiteral("SPN"), QStringLiteral("SP Label"), QStringLiteral("SP Length"), QStringLiteral("SP Position in PG")};
// The same eleven columns under older heading names, in the same order. groups_data pairs them
// with the older sheet name "SPNs & PGNs" so both spellings are imported alike.
const QStringList olderHeadings = {
    QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("Parameter Group Label"), QStringLiteral("Acronym"),
    QStringLiteral("PGN Description"), QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
    QStringLiteral("SPN"), QStringLiteral("SPN Name"), QStringLiteral("SPN Length"), QStringLiteral("SPN Position in PGN")};

// Builds one data row in heading order. Note that the arguments put length before position. Label
// "Lamps", acronym "DM1", rate "1 s" and priority "6" are fixed, which is why groups() expects the
// name "DM1 Lamps" and a cycle time of 1000 ms.
QStringList row(const QString &pgn, const QString &description, const QString &spn, const QString &name,
                const QString &length, const QString &position)
{
    return {QString(), pgn, QStringLiteral("Lamps"), QStringLiteral("DM1"), description,
            QStringLiteral("1 s"), QStringLiteral("6"), spn, name, length, position};
}

} // namespace

class tst_J1939XLSXImporter : public QObject
{
    Q_OBJECT

private:
    // Writes rows, with optional merged ranges, to annex.xlsx and imports it into db. The old file
    // is removed first because dir lives for the whole test object. If the workbook cannot be
    // written, a default-constructed Run is returned without importing, so the caller's checks
    // fail.
    Run import(const QString &sheet, const QList<QStringList> &rows, const QStringList &merges = {})
    {
        const QString path = dir.filePath(QStringLiteral("annex.xlsx"));
        QFile::remove(path);
        if (!writeWorkbook(path, sheet, rows, 0, merges))
            return Run();
        J1939XLSXImporter importer;
        return run(importer, db.get(), path);
    }

    // One temporary directory for all test functions; files written by earlier tests stay in it
    // until the object is destroyed.
    QTemporaryDir dir;
    // Recreated in init() before every test function and data row, so no import sees PGNs left by
    // another.
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    // A failed QVERIFY here aborts the test before any import runs against a half-built database.
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    void cleanup() { db.reset(); }

    void groups_data();
    void groups();
    void layout_data();
    void layout();
    void numbersOutOfRangeLeaveTheRow();
    void mergedCells_data();
    void mergedCells();
    void mergedRangeThatIsNone();
    void rowsBeyondTheSheet_data();
    void rowsBeyondTheSheet();
    void rowsFarApart();
    void missingColumnsAndSheet();
    void sheets_data();
    void sheets();
    void laterRowsOfAGroup_data();
    void laterRowsOfAGroup();
    void brokenArchives_data();
    void brokenArchives();
    void tooManyEntries();
};

// Runs groups() once with the current sheet and heading names and once with the older ones.
void tst_J1939XLSXImporter::groups_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("current names") << "SPs & PGs" << currentHeadings;
    QTest::newRow("older names") << "SPNs & PGNs" << olderHeadings;
}

void tst_J1939XLSXImporter::groups()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, headings);
    // A group defined elsewhere is left out, so its blank priority is nothing to name.
    QStringList elsewhere = row(QStringLiteral("64000"), QStringLiteral("see DOCUMENT J1939-81"), QStringLiteral("2"),
                                QStringLiteral("Elsewhere"), QStringLiteral("1 byte"), QStringLiteral("1"));
    // Blanks the default priority of the "see DOCUMENT" row. Because that group is left out, no
    // priority remark may appear for it.
    elsewhere[6].clear();
    // Sheet rows: title 1, headings 2, then 65226 rows 3 to 5, the non-numeric PGN row 6, the
    // excluded 64000 row 7 and the unlabelled 65000 row 8. The remarks below quote these numbers.
    const Run result = import(sheet, {
        {QStringLiteral("Title of the annex")},
        headings,
        row(QStringLiteral("65226"), QStringLiteral("Active diagnostic codes"), QStringLiteral("1213"),
            QStringLiteral("Malfunction Lamp"), QStringLiteral("2 bits"), QStringLiteral("1.7")),
        row(QStringLiteral("65226"), QString(), QStringLiteral("10000"), QStringLiteral("Code"),
            QStringLiteral("2 bytes"), QStringLiteral("3.2")),
        row(QStringLiteral("65226"), QString(), QStringLiteral("1214"), QStringLiteral("Text"),
            QStringLiteral("Variable - up to 1785 bytes"), QStringLiteral("5-6")),
        row(QStringLiteral("not a number"), QString(), QStringLiteral("1"), QStringLiteral("Skipped"),
            QStringLiteral("1 byte"), QStringLiteral("1")),
        elsewhere,
        row(QStringLiteral("65000"), QString(), QStringLiteral("3"), QString(), QStringLiteral("1 byte"), QStringLiteral("1")),
    });
    QVERIFY(result.succeeded);
    // The row whose PGN is no number, the SPN that shares the bits of the one before and the
    // SPN without a label are named with their rows.
    QCOMPARE(result.errors.size(), 3);
    // Row 6 is the "not a number" PGN row, reported and skipped.
    QVERIFY2(result.errors.at(0).endsWith(QLatin1String("annex.xlsx, row(s) 6: the PGN is no number; the row was not imported.")),
             qPrintable(result.errors.at(0)));
    // Row 5 is SPN 1214, whose "5-6" position overlaps the "2 bytes" Code SPN at "3.2" before it.
    QVERIFY2(result.errors.at(1).endsWith(QLatin1String("share bits with the SPN before them and were moved behind it:\n"
                                                        "row 5: PGN 65226, SPN 1214 Text (bit 32 to 33)")),
             qPrintable(result.errors.at(1)));
    // Row 8 has an empty SP label. It is dropped, yet its group 65000 is still created, as the PGN
    // list below shows.
    QVERIFY2(result.errors.at(2).endsWith(QLatin1String("have no SP label and were not imported; the SPNs behind them keep "
                                                        "their bits:\nrow 8: PGN 65000, SPN 3")),
             qPrintable(result.errors.at(2)));
    QCOMPARE(result.lastProgress, 100);
    // The "See document" group is left out with its SPN rows; the last group stays without SPNs.
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{65000, 65226}));
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65226, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("DM1 Lamps"));
    // The rate text "1 s" becomes 1000 ms.
    QCOMPARE(pgn.cycletime_ms, quint16(1000));
    QCOMPARE(pgn.priority, quint8(6));
    // A 6-bit gap, a 9-bit gap (one UNSIGNED9 filler) with numbers the group does not use, an
    // overlap without filler, and a variable length as a string of 14280 bits.
    QCOMPARE(describeSPNs(db.get(), 65226),
             QStringLiteral("10001 0 dummy0 104 0 2 dummy0\n"
                            "1213 1 Malfunction Lamp 100 0 2 malfunctionlamp\n"
                            "10002 2 dummy0 106 0 2 dummy0\n"
                            "10000 3 Code 6 0 2 code\n"
                            "1214 4 Text 121 14280 2 text"));
}

void tst_J1939XLSXImporter::layout_data()
{
    // Rows of "pgn|spn|name|position|length"; the sheet has a data length column of 2 bytes.
    QTest::addColumn<QStringList>("rows");
    // Each data row gets a "PG Data Length" cell of "2", so an SPN past bit 15 is out of range.
    QTest::addColumn<QString>("spns");   // describeSPNs of PGN 65000
    QTest::addColumn<QString>("remark"); // the one remark expected, or empty for none
    // Rows are stored by position, not sheet order: A at position 1 comes first although its row
    // is second.
    QTest::newRow("rows against the position order")
        << QStringList{"65000|2|B|2|1 byte", "65000|1|A|1|1 byte"} << "1 0 A 5 0 2 a\n2 1 B 5 0 2 b" << QString();
    // Position 2 directly follows A's byte, so the interleaved 65001 row adds no filler to 65000.
    QTest::newRow("a group coming back continues without a filler")
        << QStringList{"65000|1|A|1|1 byte", "65001|9|X|1|1 byte", "65000|2|B|2|1 byte"}
        << "1 0 A 5 0 2 a\n2 1 B 5 0 2 b" << QString();
    // B starts at byte 2, which is bit 8, and is 16 bits long, so it ends at bit 23. That is
    // beyond the 16 bits of a 2-byte group; it is still stored and reported.
    QTest::newRow("beyond the data length")
        << QStringList{"65000|1|A|1|1 byte", "65000|2|B|2|2 bytes"} << "1 0 A 5 0 2 a\n2 1 B 6 0 2 b"
        << "reach beyond the data length of their PGN:\nrow 3: PGN 65000, SPN 2 B (bits 8 to 23 of 16)";
    // The SPN behind keeps its bits: a filler takes those of the row left out.
    QTest::newRow("an SPN without a label")
        << QStringList{"65000|5401||1|1 byte", "65000|5402|Has label|2|1 byte"}
        << "10000 0 dummy0 5 0 2 dummy0\n5402 1 Has label 5 0 2 haslabel"
        << "have no SP label and were not imported; the SPNs behind them keep their bits:\nrow 2: PGN 65000, SPN 5401";
    // Rows are numbered from 2 because the headings take row 1. The second 5404 at row 3 is
    // dropped, and C at position 2 takes that byte with no filler.
    QTest::newRow("an SPN given twice keeps the first")
        << QStringList{"65000|5404|First|1|1 byte", "65000|5404|Second same number|2|1 byte", "65000|7|C|2|1 byte"}
        << "5404 0 First 5 0 2 first\n7 1 C 5 0 2 c"
        << "the first record of each was kept, these were not imported:\n"
           "row 3: PGN 65000, SPN 5404 Second same number (first in row 2)";
    // A row with no SPN and no label only carries group data: it adds no SPN, no filler and no
    // remark.
    QTest::newRow("a row that only describes its group")
        << QStringList{"65000|||1|1 byte", "65000|1|A|1|1 byte"} << "1 0 A 5 0 2 a" << QString();
}

void tst_J1939XLSXImporter::layout()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, spns);
    QFETCH(QString, remark);
    // Adds the data length heading as a twelfth column after the standard eleven.
    QList<QStringList> sheet{currentHeadings + QStringList{QStringLiteral("PG Data Length")}};
    for (const QString &spec : std::as_const(rows)) {
        const QStringList p = spec.split(QLatin1Char('|'));
        // The spec gives position before length; indices 4 and 3 swap them into row()'s argument
        // order, and the appended "2" fills the data length column.
        sheet << row(p.at(0), QString(), p.at(1), p.at(2), p.at(4), p.at(3)) + QStringList{QStringLiteral("2")};
    }
    const Run result = import(QStringLiteral("SPs & PGs"), sheet);
    QVERIFY(result.succeeded);
    QCOMPARE(describeSPNs(db.get(), 65000), spns);
    // An empty remark means the import must produce no remark at all, not merely no matching one.
    if (remark.isEmpty()) {
        QCOMPARE(result.errors, QStringList());
    } else {
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors.at(0).endsWith(remark), qPrintable(result.errors.at(0)));
    }
}

// A PGN, SPN or priority too large for its field is not cut to another one: the row is left
// out with a remark naming file and row.
void tst_J1939XLSXImporter::numbersOutOfRangeLeaveTheRow()
{
    QStringList highPriority = row(QStringLiteral("65000"), QString(), QStringLiteral("4"), QStringLiteral("D"),
                                   QStringLiteral("1 byte"), QStringLiteral("1"));
    // Index 6 is the default priority column.
    highPriority[6] = QStringLiteral("262"); // 6 once cut to a byte
    // Headings take row 1, so "Kept" is row 2, PGN 327690 row 3, SPN 600000 row 4 and priority 262
    // row 5.
    const Run result = import(QStringLiteral("SPs & PGs"), {
        currentHeadings,
        row(QStringLiteral("65226"), QString(), QStringLiteral("1213"), QStringLiteral("Kept"),
            QStringLiteral("1 byte"), QStringLiteral("1")),
        row(QStringLiteral("327690"), QString(), QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("1 byte"),
            QStringLiteral("1")),
        row(QStringLiteral("65226"), QString(), QStringLiteral("600000"), QStringLiteral("C"),
            QStringLiteral("1 byte"), QStringLiteral("2")),
        highPriority,
    });
    QVERIFY(result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    // All three out-of-range rows are gathered into a single remark that lists rows 3, 4 and 5.
    QVERIFY2(result.errors.first().contains(QLatin1String("annex.xlsx, row(s) 3, 4, 5:")), qPrintable(result.errors.first()));
    // 65000 appears only on the priority-262 row, so leaving that row out means its group is never
    // created.
    QCOMPARE(db->getPGNList(Staging, TX), QList<quint32>{65226});
    QCOMPARE(db->getSPNList(Staging, 65226, TX), QList<quint32>{1213});
}

void tst_J1939XLSXImporter::mergedCells_data()
{
    // Three SPN rows of PGN 65226 (rows 3 to 5), the PGN, priority and rate cells written in
    // row 3 only and merged over the rows as given.
    QTest::addColumn<QStringList>("merges");
    // Row 4 leaves its PGN cell empty, so it only belongs to 65226 through the merge of column B.
    QTest::addColumn<QString>("spn");      // SPN cell of row 4
    QTest::addColumn<QString>("priority"); // default priority cell of row 3
    QTest::addColumn<QString>("spns");     // describeSPNs of 65226
    QTest::addColumn<int>("taken");        // the group's priority
    QTest::addColumn<QString>("remark");   // part of the one remark expected, or empty for none
    // Column B is the PGN, F the rate and G the priority. Title row 1 and headings row 2 put the
    // three data rows at 3 to 5.
    QTest::newRow("PGN merged over its rows")
        << QStringList{"B3:B5", "G3:G5"} << "512" << "3"
        << "511 0 A 5 0 2 a\n512 1 B 5 0 2 b\n513 2 C 5 0 2 c" << 3 << QString();
    // One range covering rate and priority over three rows must act like two single-column merges.
    QTest::newRow("merged over rows and columns")
        << QStringList{"B3:B5", "F3:G5"} << "512" << "3"
        << "511 0 A 5 0 2 a\n512 1 B 5 0 2 b\n513 2 C 5 0 2 c" << 3 << QString();
    // Only B is merged here, yet rows 4 and 5 lack rate and priority without a remark. A filler
    // numbered 10000 takes the byte of the unreadable SPN, so C keeps position 3.
    QTest::newRow("SPN that is no number")
        << QStringList{"B3:B5"} << "n/a" << "3"
        << "511 0 A 5 0 2 a\n10000 1 dummy0 5 0 2 dummy0\n513 2 C 5 0 2 c" << 3
        << "1 SPN(s) of %1 have no SPN number that can be read and were not imported:\n"
           "row 4: PGN 65226, B (SPN \"n/a\")";
    // The unreadable priority falls back to 6, which "taken" checks, and the remark quotes the
    // cell text.
    QTest::newRow("priority that is no number")
        << QStringList{"B3:B5"} << "512" << "high"
        << "511 0 A 5 0 2 a\n512 1 B 5 0 2 b\n513 2 C 5 0 2 c" << 6
        << "1 parameter group(s) of %1 have no default priority that can be read and were given priority 6, the "
           "default of J1939:\nrow 3: PGN 65226 (default priority \"high\")";
}

void tst_J1939XLSXImporter::mergedCells()
{
    QFETCH(QStringList, merges);
    QFETCH(QString, spn);
    QFETCH(QString, priority);
    QFETCH(QString, spns);
    QFETCH(int, taken);
    QFETCH(QString, remark);
    QStringList first = row(QStringLiteral("65226"), QString(), QStringLiteral("511"), QStringLiteral("A"),
                            QStringLiteral("1 byte"), QStringLiteral("1"));
    // Only the first data row carries the priority under test; the others get theirs from a merge
    // or not at all.
    first[6] = priority;
    QStringList second = row(QString(), QString(), spn, QStringLiteral("B"), QStringLiteral("1 byte"), QStringLiteral("2"));
    QStringList third = row(QString(), QString(), QStringLiteral("513"), QStringLiteral("C"), QStringLiteral("1 byte"),
                            QStringLiteral("3"));
    // Rate and priority are blank in rows 4 and 5, so any values there can only come from merged
    // cells or from the group's first row.
    for (QStringList *r : {&second, &third}) {
        (*r)[5].clear(); // rate
        (*r)[6].clear(); // priority
    }
    // The title row shifts the headings to row 2, matching the B3:B5-style ranges in the data.
    const Run result = import(QStringLiteral("SPs & PGs"), {{QStringLiteral("Title")}, currentHeadings, first, second, third}, merges);
    QVERIFY(result.succeeded);
    QCOMPARE(db->getPGNList(Staging, TX), QList<quint32>{65226});
    QCOMPARE(describeSPNs(db.get(), 65226), spns);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65226, TX, pgn));
    // Compared as int so the data table can give the expected priority as a plain number.
    QCOMPARE(int(pgn.priority), taken);
    QCOMPARE(pgn.cycletime_ms, quint16(1000));
    if (remark.isEmpty()) {
        QCOMPARE(result.errors, QStringList());
    } else {
        QCOMPARE(result.errors.size(), 1);
        // The remark template carries the file path as %1, filled in here from the same directory
        // the import used.
        const QString expected = remark.arg(dir.filePath(QStringLiteral("annex.xlsx")));
        QVERIFY2(result.errors.at(0).contains(expected), qPrintable(result.errors.at(0)));
    }
}

void tst_J1939XLSXImporter::mergedRangeThatIsNone()
{
    // "B2:A1" names its corners in reverse order, so it describes no cell range.
    const Run result = import(QStringLiteral("SPs & PGs"),
                              {currentHeadings, row(QStringLiteral("65226"), QString(), QStringLiteral("1"),
                                                    QStringLiteral("A"), QStringLiteral("1 byte"), QStringLiteral("1"))},
                              {QStringLiteral("B2:A1")});
    // One bad range fails the whole import, not just the rows it touches; the empty PGN list below
    // confirms nothing was stored.
    QVERIFY(!result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.at(0).contains(QLatin1String("has a merged range \"B2:A1\" that is none")), qPrintable(result.errors.at(0)));
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

void tst_J1939XLSXImporter::rowsBeyondTheSheet_data()
{
    // The sheet's XML after a heading row: each names a row or column beyond the last of a
    // sheet, which refuses the file.
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("merges");
    QTest::addColumn<QString>("named");
    // Inline-string cell template with an explicit reference in %1.
    const QString text = QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>x</t></is></c>");
    // Row 1048576 and column XFD are the last row and column an XLSX sheet can have. Each case
    // here names something past them.
    QTest::newRow("a lone cell in row 1500000000")
        << QStringLiteral("<row r=\"1500000000\">%1</row>").arg(text.arg(QLatin1String("A1500000000")))
        << QStringList() << "has the cell A1500000000, beyond row 1048576 or column XFD";
    // A cell without a reference takes column A of its row, so the remark names A2147483647.
    QTest::newRow("the last row of int")
        << QStringLiteral("<row r=\"2147483647\"><c><v>1</v></c></row>") << QStringList()
        << "has the cell A2147483647, beyond row 1048576";
    QTest::newRow("an empty row beyond the last")
        << QStringLiteral("<row r=\"1048577\"/>") << QStringList() << "has row 1048577, beyond row 1048576";
    // A row without a number counts on from the one before, which makes it row 1048577.
    QTest::newRow("a row without a number after the last row")
        << QStringLiteral("<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row><row><c><v>2</v></c></row>")
        << QStringList() << "has the row after row 1048576, beyond";
    QTest::newRow("a column beyond XFD")
        << QStringLiteral("<row r=\"3\">%1</row>").arg(text.arg(QLatin1String("XFE3"))) << QStringList()
        << "has the cell XFE3, beyond";
    // The unreferenced cell after XFD3 counts on to XFE3.
    QTest::newRow("a cell without a reference after XFD")
        << QStringLiteral("<row r=\"3\"><c r=\"XFD3\"><v>1</v></c><c><v>2</v></c></row>") << QStringList()
        << "has the cell XFE3, beyond";
    QTest::newRow("a merged range to the last row of int")
        << QStringLiteral("<row r=\"3\"><c r=\"B3\"><v>65000</v></c></row>") << QStringList{"B3:B2147483647"}
        << "has a merged range \"B3:B2147483647\" beyond row 1048576";
    // "3x" is rejected as not being a reference, rather than read as row 3.
    QTest::newRow("a row number that is none")
        << QStringLiteral("<row r=\"3x\"><c><v>1</v></c></row>") << QStringList()
        << "has a row \"3x\" that is no cell reference";
}

void tst_J1939XLSXImporter::rowsBeyondTheSheet()
{
    QFETCH(QString, cells);
    QFETCH(QStringList, merges);
    QFETCH(QString, named);
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    // Heading cells carry no references, so they take columns A onward in order.
    QString headings = QStringLiteral("<row r=\"1\">");
    for (int c = 0; c < currentHeadings.size(); ++c)
        headings += QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(currentHeadings.at(c));
    headings += QStringLiteral("</row>");
    QVERIFY(XlsxTest::writeSheetXml(path, QStringLiteral("SPs & PGs"), headings + cells, merges));
    // Keeps the test file small, so the time bound below depends on how the importer handles far
    // row numbers, not on the file size.
    QVERIFY(QFileInfo(path).size() < 4096);
    QElapsedTimer timer;
    timer.start();
    J1939XLSXImporter importer;
    const Run result = run(importer, db.get(), path);
    // A ten-second bound: a far row or merge must be refused without stepping through every row up
    // to it.
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!result.succeeded);
    // Progress still reaches 100 when the file is refused.
    QCOMPARE(result.lastProgress, 100);
    QCOMPARE(result.errors.size(), 1);
    // The refusal names both the file path and the sheet before the specific reason.
    QVERIFY2(result.errors.at(0).startsWith(QStringLiteral("The file %1 could not be read as a workbook: the sheet SPs & PGs ")
                                                .arg(path))
                 && result.errors.at(0).contains(named),
             qPrintable(result.errors.at(0)));
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

// Rows far apart, up to the last row and column of a sheet, are read; only the rows that
// are there are visited.
void tst_J1939XLSXImporter::rowsFarApart()
{
    const QString path = dir.filePath(QStringLiteral("apart.xlsx"));
    QString cells = QStringLiteral("<row r=\"1\">");
    for (int c = 0; c < currentHeadings.size(); ++c)
        cells += QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(currentHeadings.at(c));
    cells += QStringLiteral("</row>");
    // Writes a 65226 row at a given sheet row with explicit references. Cells start at column B
    // because c starts at 1, so the blank Revised cell is skipped.
    const auto record = [](int rowNumber, const QString &spn, const QString &name, const QString &position) {
        const QStringList values = row(QStringLiteral("65226"), QString(), spn, name, QStringLiteral("1 byte"), position);
        QString out = QStringLiteral("<row r=\"%1\">").arg(rowNumber);
        for (int c = 1; c < values.size(); ++c)
            out += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                       .arg(QChar(u'A' + c)).arg(rowNumber).arg(values.at(c));
        return out + QStringLiteral("</row>");
    };
    // Row 2 and row 1000000: the gap between them must not produce fillers or remarks.
    cells += record(2, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"));
    cells += record(1000000, QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("2"));
    // No cell, no row: a row without a reference counts on from the row before it.
    cells += QStringLiteral("<row r=\"1048575\"/><row><c r=\"XFD1048576\"><v>7</v></c></row>");
    QVERIFY(XlsxTest::writeSheetXml(path, QStringLiteral("SPs & PGs"), cells));
    J1939XLSXImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(result.succeeded);
    QCOMPARE(result.errors, QStringList());
    // SPN 2 follows SPN 1 directly, so the far-away row is read with no filler between them.
    QCOMPARE(describeSPNs(db.get(), 65226), QStringLiteral("1 0 A 5 0 2 a\n2 1 B 5 0 2 b"));
}

void tst_J1939XLSXImporter::missingColumnsAndSheet()
{
    QStringList headings = currentHeadings;
    // Removing a required heading fails the import before any rows are read.
    headings.removeAll(QStringLiteral("Transmission Rate"));
    Run result = import(QStringLiteral("SPs & PGs"), {headings});
    QVERIFY(!result.succeeded);
    QCOMPARE(result.errors, QStringList{QStringLiteral("Error in parsing XLSX file. The following columns could not be found: \nTransmission Rate")});

    // Without either description heading, both accepted spellings are named in the remark as
    // missing.
    headings.removeAll(QStringLiteral("PG Description"));
    result = import(QStringLiteral("SPs & PGs"), {headings});
    QCOMPARE(result.errors, QStringList{QStringLiteral("Error in parsing XLSX file. The following columns could not be found: \n"
                                                      "PG Description, PGN Description, Transmission Rate")});

    // Headings without a row to import: refused.
    result = import(QStringLiteral("SPs & PGs"), {currentHeadings});
    QVERIFY(!result.succeeded);
    // The remark names the workbook path, so it is built from the same file that import() wrote.
    QCOMPARE(result.errors, QStringList{QStringLiteral("The file %1 holds no row with a PGN; nothing was imported.")
                                            .arg(dir.filePath(QStringLiteral("annex.xlsx")))});

    // A sheet under neither annex name: the import fails, progress still reaches 100, and nothing
    // is stored.
    result = import(QStringLiteral("Other"), {currentHeadings});
    QVERIFY(!result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    QCOMPARE(result.errors, QStringList{QStringLiteral("Error in parsing XLSX file.\nSPs & PGs table does not exist in file")});
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

void tst_J1939XLSXImporter::sheets_data()
{
    using XlsxTest::Sheet;
    QTest::addColumn<QList<Sheet>>("sheets");
    QTest::addColumn<QList<quint32>>("pgns"); // imported
    QTest::addColumn<QStringList>("remarks"); // "%1" the file
    // Builds an annex-layout sheet: headings plus one SPN row for the given PGN.
    const auto annex = [](const QString &pgn) {
        return QList<QStringList>{currentHeadings, row(pgn, QString(), QStringLiteral("1"), QStringLiteral("A"),
                                                       QStringLiteral("1 byte"), QStringLiteral("1"))};
    };
    // A sheet whose content is not in the annex layout. On its own it must draw no remark.
    const Sheet notes{QStringLiteral("Notes"), {{QStringLiteral("Title")}, {QStringLiteral("Revised in 2024")}}};
    using P = QList<quint32>;
    // Only the sheet named exactly "SPs & PGs" is read; a similar sheet in annex layout is
    // reported by name and its 1-based number.
    QTest::newRow("a second sheet in the annex layout")
        << QList<Sheet>{{"SPs & PGs", annex("65000")}, {"SPs & PGs 2", annex("65001")}} << P{65000}
        << QStringList{"%1: 1 sheet(s) in the layout of the annex were not read, only \"SPs & PGs\" (sheet 1): "
                       "\"SPs & PGs 2\" (sheet 2)"};
    // The current name wins even though the older-named sheet comes first. That is why 65001 is
    // imported, not 65000.
    QTest::newRow("the older sheet name beside the current one")
        << QList<Sheet>{{"SPNs & PGNs", annex("65000")}, notes, {"SPs & PGs", annex("65001")}} << P{65001}
        << QStringList{"%1: 1 sheet(s) in the layout of the annex were not read, only \"SPs & PGs\" (sheet 3): "
                       "\"SPNs & PGNs\" (sheet 1)"};
    // A repeated name gives two remarks: one for the duplicate name, and one because that sheet is
    // also in the annex layout and unread.
    QTest::newRow("two sheets of one name: the first is read")
        << QList<Sheet>{{"SPs & PGs", annex("65000")}, {"SPs & PGs", annex("65001")}} << P{65000}
        << QStringList{"%1: 1 sheet(s) have the name of an earlier sheet; a name selects the first sheet that "
                       "has it, so these were not looked for by it: \"SPs & PGs\" (sheet 2)",
                       "%1: 1 sheet(s) in the layout of the annex were not read, only \"SPs & PGs\" (sheet 1): "
                       "\"SPs & PGs\" (sheet 2)"};
    // Duplicate names are reported even for sheets that are not annexes.
    QTest::newRow("two notes sheets of one name")
        << QList<Sheet>{notes, {"SPs & PGs", annex("65000")}, notes} << P{65000}
        << QStringList{"%1: 1 sheet(s) have the name of an earlier sheet; a name selects the first sheet that "
                       "has it, so these were not looked for by it: \"Notes\" (sheet 3)"};
    // Plain paths: sheets of other layouts are no annex.
    QTest::newRow("a notes sheet besides") << QList<Sheet>{notes, {"SPs & PGs", annex("65000")}} << P{65000}
                                           << QStringList();
    QTest::newRow("the annex sheet alone") << QList<Sheet>{{"SPNs & PGNs", annex("65000")}} << P{65000}
                                           << QStringList();
}

void tst_J1939XLSXImporter::sheets()
{
    QFETCH(QList<XlsxTest::Sheet>, sheets);
    QFETCH(QList<quint32>, pgns);
    QFETCH(QStringList, remarks);
    const QString path = dir.filePath(QStringLiteral("sheets.xlsx"));
    // Removes the file left by an earlier data row so the new workbook starts fresh.
    QFile::remove(path);
    QVERIFY(XlsxTest::writeSheets(path, sheets));
    J1939XLSXImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(result.succeeded);
    QCOMPARE(db->getPGNList(Staging, TX), pgns);
    QStringList expected;
    // Each remark template gets the workbook path in place of %1.
    for (const QString &remark : std::as_const(remarks))
        expected << remark.arg(path);
    QCOMPARE(result.errors, expected);
}

void tst_J1939XLSXImporter::laterRowsOfAGroup_data()
{
    // Rows of "pgn|spn|rate|priority", each of a 1-byte SPN at its own byte; headings in row 1.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("priority"); // of PGN 65000
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("remark");
    // Shared start of the remark for a later record that disagrees with the first record of its
    // PGN.
    const QString remark = QStringLiteral("1 record(s) of %1 give their PGN another label, priority, rate or data "
                                          "length than the first record of that PGN; the first record's were kept:\n");
    // With headings in row 1, the first 65000 record is row 2 and the conflicting one row 4. "2 s"
    // is quoted as 2000 ms, and the first record's rate and priority are kept.
    QTest::newRow("a group coming again with another rate and priority")
        << QStringList{"65000|1|1 s|6", "65001|9|1 s|6", "65000|2|2 s|3"} << 6 << 1000
        << remark + "row 4: PGN 65000 with priority 3, cycle time 2000 ms, inhibit time 0 ms; row 2 gave priority 6, "
                    "cycle time 1000 ms, inhibit time 0 ms";
    // Only the cycle time differs, so the remark leaves out the priority.
    QTest::newRow("adjacent rows of another rate")
        << QStringList{"65000|1|1 s|6", "65000|2|100 ms|6"} << 6 << 1000
        << remark + "row 3: PGN 65000 with cycle time 100 ms, inhibit time 0 ms; row 2 gave cycle time 1000 ms, "
                    "inhibit time 0 ms";
    // Repeating the same rate and priority after another group gives no remark.
    QTest::newRow("the same head again") << QStringList{"65000|1|1 s|3", "65001|9|2 s|6", "65000|2|1 s|3"} << 3 << 1000
                                         << QString();
    // Blank rate and priority in a later row take the first row's values silently.
    QTest::newRow("later rows without rate and priority")
        << QStringList{"65000|1|1 s|3", "65001|9|2 s|6", "65000|2||"} << 3 << 1000 << QString();
}

void tst_J1939XLSXImporter::laterRowsOfAGroup()
{
    QFETCH(QStringList, rows);
    QFETCH(int, priority);
    QFETCH(int, cycle);
    QFETCH(QString, remark);
    QList<QStringList> sheet{currentHeadings};
    for (const QString &spec : std::as_const(rows)) {
        const QStringList p = spec.split(QLatin1Char('|'));
        // Label "S" plus the SPN number, with the position equal to that number. SPN 1 and SPN 2
        // sit in consecutive bytes, so no filler is needed.
        QStringList cells = row(p.at(0), QString(), p.at(1), QStringLiteral("S") + p.at(1), QStringLiteral("1 byte"),
                                p.at(1));
        cells[5] = p.at(2);
        cells[6] = p.at(3);
        sheet << cells;
    }
    const Run result = import(QStringLiteral("SPs & PGs"), sheet);
    QVERIFY(result.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65000, TX, pgn));
    QCOMPARE(int(pgn.priority), priority);
    QCOMPARE(int(pgn.cycletime_ms), cycle);
    // Both SPNs stay even when the group data disagrees; only the later group values are dropped.
    QCOMPARE(db->getSPNList(Staging, 65000, TX), (QList<quint32>{1, 2}));
    if (remark.isEmpty())
        QCOMPARE(result.errors, QStringList());
    else
        QCOMPARE(result.errors, QStringList{remark.arg(dir.filePath(QStringLiteral("annex.xlsx")))});
}

void tst_J1939XLSXImporter::brokenArchives_data()
{
    QTest::addColumn<QByteArray>("content");
    // Starts with the ZIP local file header signature, but no valid archive follows it.
    QTest::newRow("no zip") << QByteArray("PK\x03\x04 this is not a zip archive");
    // Plain text that is not a ZIP archive at all.
    QTest::newRow("text") << QByteArray("Revised;PGN\n");
}

void tst_J1939XLSXImporter::brokenArchives()
{
    QFETCH(QByteArray, content);
    const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    J1939XLSXImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    // The single remark must name the file, and progress still reaches 100.
    QVERIFY(result.errors.at(0).contains(QLatin1String("broken.xlsx")));
    QCOMPARE(result.lastProgress, 100);
}

void tst_J1939XLSXImporter::tooManyEntries()
{
    const QString path = dir.filePath(QStringLiteral("many.xlsx"));
    // Passes 10000 where import() passes 0. The importer must refuse the resulting file with a
    // remark about more than 10000 entries.
    QVERIFY(writeWorkbook(path, QStringLiteral("SPs & PGs"), {currentHeadings}, 10000));
    J1939XLSXImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.at(0).contains(QLatin1String("more than 10000 entries")), qPrintable(result.errors.at(0)));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_J1939XLSXImporter)
#include "tst_j1939xlsximporter.moc"
