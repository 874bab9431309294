#include "mpdolistmaskform.h"
#include "odlane/canopentypes.h"
#include "projectfixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr quint16 scannerIndex = 0x1FA0;
constexpr quint16 dispatcherIndex = 0x1FD0;

template<typename Form>
struct Mask
{
    ProjectFixture project;
    std::unique_ptr<Form> mask;
    // Stays 0 until open() picks the list object.
    quint16 index = 0;

    // The list object with the given entries as (sub-index, value); sub-index 0 holds the
    // highest sub-index. 0x2000 sub-index 1 is the object "Speed".
    bool open(quint16 listIndex, const QList<QPair<quint8, QString>> &entries)
    {
        index = listIndex;
        if (!project.open({0}) || !project.addObject(0, 0x2000, QStringLiteral("Drive"), {0, 1}, 9))
            return false;
        ObjectDataBase::SUBINDEX_DATA_T speed;
        speed.name = QStringLiteral("Speed");
        if (!project.db.addSubIndex(0, 0x2000, 1, speed))
            return false;
        if (!project.addObject(0, index, QStringLiteral("List"), {0}, 8))
            return false;
        ObjectDataBase::SUBINDEX_DATA_T record;
        record.datatype = listIndex == scannerIndex ? CAN::DT_UNSIGNED32 : CAN::DT_UNSIGNED64;
        record.accesstype = QStringLiteral("rw");
        for (const auto &[sub, value] : entries) {
            record.name = QStringLiteral("Entry %1").arg(sub);
            record.defaultvalue = value;
            if (!project.db.addSubIndex(0, index, sub, record))
                return false;
        }
        return project.setValue(0, index, 0, QString::number(entries.isEmpty() ? 0 : entries.last().first));
    }

    bool load()
    {
        // A new form on every load discards any edits held by the previous one.
        mask = std::make_unique<Form>();
        mask->setIndex(index);
        // The steps run in order and stop at the first failure.
        return mask->setLine(0) && mask->setDatabase(&project.db) && mask->loadData();
    }

    // The template keyword is needed because mask's type depends on Form.
    QTableWidget *table() const { return mask->template findChild<QTableWidget *>(); }
    void click(const char *button) { mask->template findChild<QPushButton *>(button)->click(); }

    QStringList row(int r) const
    {
        QStringList texts;
        for (int column = 0; column < table()->columnCount(); ++column)
            texts << (table()->item(r, column) ? table()->item(r, column)->text() : QString());
        return texts;
    }

    void setRow(int r, const QStringList &texts)
    {
        // Only as many columns as texts are written; the name column is left to the form.
        for (int column = 0; column < texts.size(); ++column)
            table()->item(r, column)->setText(texts[column]);
    }

    // Every stored sub-object as "sub name value".
    QStringList stored()
    {
        QStringList list;
        for (const quint8 sub : project.db.getSubIndexList(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            project.db.getSubIndex(0, index, sub, record);
            // Sub-index 0 gets an empty name, so its string has two spaces, such as "0  2".
            list << QStringLiteral("%1 %2 %3").arg(sub).arg(sub ? record.name : QString(), record.defaultvalue);
        }
        return list;
    }
};

using Scanner = Mask<MPDO_ScannerMaskForm>;
using Dispatcher = Mask<MPDO_DispachterForm>;

} // namespace

class TestMpdoListMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scannerLoadsAndNames();
    void scannerSaves_data();
    void scannerSaves();
    void untouchedListIsNotWritten();
    void renumbersAndCopiesFirstEntry();
    void addStopsAt255();
    void addInsertsAfterCurrentRow();
    void dispatcherRoundTrip();
    void entriesWithoutPatternGetEntryType();
};

void TestMpdoListMaskForm::scannerLoadsAndNames()
{
    Scanner m;
    QVERIFY(m.open(scannerIndex, {{1, "0x01200001"}, {2, "0x03300002"}}));
    QVERIFY(m.load());
    // The fourth column names the mapped object from the database: "Speed" for 0x2000 sub-index 1,
    // empty for 0x3000, which does not exist.
    QCOMPARE(m.row(0), QStringList({"0x2000", "0x01", "1", "Speed"}));
    QCOMPARE(m.row(1), QStringList({"0x3000", "0x02", "3", ""}));
    QCOMPARE(m.table()->item(0, 3)->flags(), Qt::NoItemFlags);
    // Typing another object into a row names it.
    m.setRow(1, {"0x2000", "1"});
    QCOMPARE(m.table()->item(1, 3)->text(), QStringLiteral("Speed"));
    // "2000" without 0x reads as decimal 0x07D0, which names no object, so the name clears.
    m.table()->item(1, 0)->setText("2000");
    QCOMPARE(m.table()->item(1, 3)->text(), QString());
}

void TestMpdoListMaskForm::scannerSaves_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("saved");
    QTest::newRow("hexadecimal") << QStringList{"0x2000", "0x01", "1"} << "0x01200001";
    // 2000 is 0x07D0, so index 0x07D0, sub-index 1 and top byte 1 give 0x0107d001.
    QTest::newRow("index typed without 0x is decimal") << QStringList{"2000", "1", "1"} << "0x0107d001";
    // A leading 0 makes "010" octal, which is 8, hence the low byte 0x08.
    QTest::newRow("octal sub-index") << QStringList{"0x2000", "010", "0"} << "0x00200008";
    QTest::newRow("empty row") << QStringList{"", "", ""} << "0x00000000";
    // Sub-index 0x100 does not fit its byte: (0x2000 << 8) | 0x100 = 0x200100, so it carries into
    // the index bits.
    QTest::newRow("wide sub-index carries") << QStringList{"0x2000", "0x100", "0"} << "0x00200100";
}

void TestMpdoListMaskForm::scannerSaves()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, saved);
    Scanner m;
    QVERIFY(m.open(scannerIndex, {}));
    QVERIFY(m.load());
    m.click("btnAdd");
    m.setRow(0, cells);
    QVERIFY(m.mask->saveData());
    // The one added row is saved as sub-index 1 named "Scan 1", with count 1.
    QCOMPARE(m.stored(), QStringList({"0  1", "1 Scan 1 " + saved}));
}

void TestMpdoListMaskForm::untouchedListIsNotWritten()
{
    Scanner m;
    QVERIFY(m.open(scannerIndex, {{2, "0x01200001"}, {7, "0x01200002"}}));
    const QStringList before = m.stored();
    QVERIFY(m.load());
    // Even with database updates blocked, saving an untouched list must succeed.
    m.project.db.setBlockUpdates(true);
    QVERIFY(m.mask->saveData());
    m.project.db.setBlockUpdates(false);
    QVERIFY(m.mask->saveData());
    // Stored sub-indices 2 and 7 stay as they were; an unchanged list is not renumbered.
    QCOMPARE(m.stored(), before);
}

void TestMpdoListMaskForm::renumbersAndCopiesFirstEntry()
{
    Scanner m;
    QVERIFY(m.open(scannerIndex, {{2, "0x01200001"}, {7, "0x01200002"}}));
    QVERIFY(m.load());
    m.table()->item(1, 2)->setText("2");
    QVERIFY(m.mask->saveData());
    // Sub-indices 2 and 7 are rewritten as 1 and 2. The edited third cell of the second row
    // becomes the top byte: 0x02200002.
    QCOMPARE(m.stored(), QStringList({"0  2", "1 Scan 1 0x01200001", "2 Scan 2 0x02200002"}));
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(m.project.db.getSubIndex(0, scannerIndex, 2, entry));
    QCOMPARE(entry.accesstype, QStringLiteral("rw"));
    // The rewritten entry keeps the "rw" access and the UNSIGNED32 type of the list's first entry.
    QCOMPARE(entry.datatype, quint16(CAN::DT_UNSIGNED32));

    QVERIFY(m.load());
    m.click("btnRemoveAll");
    QCOMPARE(m.table()->rowCount(), 0);
    QVERIFY(m.mask->saveData());
    // With every row removed, only sub-index 0 remains, with count 0.
    QCOMPARE(m.stored(), QStringList({"0  0"}));
}

void TestMpdoListMaskForm::addStopsAt255()
{
    Scanner m;
    QVERIFY(m.open(scannerIndex, {}));
    QVERIFY(m.load());
    // 256 clicks, one more than the list can hold; the click after the button is disabled adds
    // nothing.
    for (int i = 0; i < 256; ++i)
        m.click("btnAdd");
    QCOMPARE(m.table()->rowCount(), MpdoListMask::maxEntries);
    QVERIFY(!m.mask->findChild<QPushButton *>("btnAdd")->isEnabled());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, scannerIndex, 0), QStringLiteral("255"));
    QCOMPARE(m.project.db.getSubIndexName(0, scannerIndex, 255, false), QStringLiteral("Scan 255"));
    m.table()->setCurrentCell(3, 0);
    m.click("btnRemove");
    QCOMPARE(m.table()->rowCount(), 254);
    // Removing one row below the limit enables Add again.
    QVERIFY(m.mask->findChild<QPushButton *>("btnAdd")->isEnabled());
}

void TestMpdoListMaskForm::addInsertsAfterCurrentRow()
{
    Scanner m;
    QVERIFY(m.open(scannerIndex, {{1, "0x01200001"}, {2, "0x02200001"}}));
    QVERIFY(m.load());
    m.table()->setCurrentCell(0, 1);
    m.click("btnAdd");
    // Add inserts an empty row below the current row, pushing the old second row down to row 2.
    QCOMPARE(m.row(1), QStringList({"", "", "", ""}));
    QCOMPARE(m.row(2).at(2), QStringLiteral("2"));
    m.table()->setCurrentCell(2, 0);
    m.click("btnRemove");
    QVERIFY(m.mask->saveData());
    // After the old second row is removed, the inserted empty row is saved as sub-index 2 with
    // value 0x00000000.
    QCOMPARE(m.stored(), QStringList({"0  2", "1 Scan 1 0x01200001", "2 Scan 2 0x00000000"}));
}

void TestMpdoListMaskForm::dispatcherRoundTrip()
{
    Dispatcher m;
    QVERIFY(m.open(dispatcherIndex, {{1, "0x120000121000205"}}));
    QVERIFY(m.load());
    // 0x0120000121000205 unpacks from the top byte down as 01, index 0x2000, sub-index 01, index
    // 0x2100, sub-index 02, and 05 in the low byte.
    QCOMPARE(m.row(0), QStringList({"1", "0x2000", "1", "0x2100", "2", "5"}));
    m.click("btnAdd");
    m.setRow(1, {"1", "0x2000", "1", "0x2100", "2", "5"});
    m.click("btnAdd");
    // 256 in the last cell is 0x100, which carries into the byte above. With 0x10 in the top byte,
    // that gives 0x1000000000000100.
    m.setRow(2, {"0x10", "", "", "", "", "256"});
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(), QStringList({"0  3", "1 Dispatch 1 0x120000121000205", "2 Dispatch 2 0x120000121000205",
                                      "3 Dispatch 3 0x1000000000000100"}));
}

void TestMpdoListMaskForm::entriesWithoutPatternGetEntryType()
{
    Dispatcher m;
    QVERIFY(m.open(dispatcherIndex, {}));
    QVERIFY(m.load());
    m.click("btnAdd");
    QVERIFY(m.mask->saveData());
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(m.project.db.getSubIndex(0, dispatcherIndex, 1, entry));
    QCOMPARE(entry.datatype, quint16(CAN::DT_UNSIGNED64));
    // Although the type is UNSIGNED64, the empty entry is saved with the eight-digit text
    // 0x00000000.
    QCOMPARE(entry.defaultvalue, QStringLiteral("0x00000000"));
}

QTEST_MAIN(TestMpdoListMaskForm)
#include "tst_mpdolistmaskform.moc"
