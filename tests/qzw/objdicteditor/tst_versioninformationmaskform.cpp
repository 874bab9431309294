/*
 * Checks the form that shows object 0x1030 as a table. Each sub-index from 1 on becomes one row,
 * and the row splits the stored 32-bit value into six fields: a 12-bit one and five 4-bit ones. So
 * 0x12345678 shows as 291 (0x123), 4, 5, 6, 7, 8. Mask builds a one-line project that holds the
 * object, and load then binds a fresh form to it, so open must come first and each load replaces
 * the form. Saving packs the fields back into the sub-index default value as eight-digit lowercase
 * hex.
 */
#include "dialoganswerer.h"
#include "projectfixture.h"
#include "versioninformationmaskform.h"

#include <QTableWidget>
#include <QTest>

namespace {

constexpr quint16 versionIndex = 0x1030;

struct Mask
{
    ProjectFixture project;
    // Replaced on every load, so the previous form and its table are destroyed then.
    std::unique_ptr<VersionInformationMaskForm> mask;

    // 0x1030 with the given entries in sub-indices 1..n.
    bool open(const QStringList &entries)
    {
        // Sub-index 0 holds the entry count, so an empty list leaves a count of 0 and the form
        // shows no rows.
        if (!project.open({0}) || !project.addObject(0, versionIndex, QStringLiteral("Version"), {0}, 8)
            || !project.setValue(0, versionIndex, 0, QString::number(entries.size())))
            return false;
        for (int i = 0; i < entries.size(); ++i)
            if (!project.setValue(0, versionIndex, quint8(i + 1), entries[i]))
                return false;
        return true;
    }

    bool load()
    {
        // A new form each time, so a second load reads the project as the previous save left it.
        mask = std::make_unique<VersionInformationMaskForm>();
        mask->setIndex(versionIndex);
        // The calls short-circuit: loadData runs only after the line and the database were
        // accepted.
        return mask->setLine(0) && mask->setDatabase(&project.db) && mask->loadData();
    }

    QTableWidget *table() const { return mask->findChild<QTableWidget *>("tblVersion"); }

    // Texts of every column of row r, so a whole row compares in one step.
    QStringList row(int r) const
    {
        QStringList texts;
        for (int column = 0; column < table()->columnCount(); ++column)
            texts << table()->item(r, column)->text();
        return texts;
    }

    // Reads the default value, which is where the form saves.
    QString stored(quint8 sub) { return project.db.getSubIndexDefaultValue(0, versionIndex, sub); }
};

} // namespace

class TestVersionInformationMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadSplitsEntry_data();
    void loadSplitsEntry();
    void save_data();
    void save();
    void untouchedEntriesWriteNothing();
    void removedSubIndexStaysRemoved();
};

void TestVersionInformationMaskForm::loadSplitsEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("fields");
    const QStringList example{"291", "4", "5", "6", "7", "8"};
    QTest::newRow("hexadecimal") << "0x12345678" << example;
    QTest::newRow("decimal") << "305419896" << example;
    QTest::newRow("upper case") << "0X12345678" << example;
    // All 32 bits set: 0xfff is 4095 and each 4-bit field is 15.
    QTest::newRow("highest") << "0xffffffff" << QStringList{"4095", "15", "15", "15", "15", "15"};
    // An empty entry loads as all zeros.
    QTest::newRow("empty") << "" << QStringList{"0", "0", "0", "0", "0", "0"};
}

void TestVersionInformationMaskForm::loadSplitsEntry()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, fields);
    Mask m;
    QVERIFY(m.open({stored}));
    QVERIFY(m.load());
    QCOMPARE(m.table()->rowCount(), 1);
    QCOMPARE(m.row(0), fields);
    // The sixth column, the lowest four bits, is headed Class.
    QCOMPARE(m.table()->horizontalHeaderItem(5)->text(), QStringLiteral("Class"));
}

void TestVersionInformationMaskForm::save_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("column"); // -1: nothing edited
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("unchanged") << "0x12345678" << -1 << "" << "0x12345678";
    QTest::newRow("decimal rewritten") << "305419896" << -1 << "" << "0x12345678";
    QTest::newRow("upper case rewritten") << "0X1234567A" << -1 << "" << "0x1234567a";
    QTest::newRow("short hex padded") << "0x105" << -1 << "" << "0x00000105";
    QTest::newRow("text that is no number stays") << "$NODEID+1" << -1 << "" << "$NODEID+1";
    // Octal 010 is 8, so the lowest field goes from 0 to 8.
    QTest::newRow("class typed in octal") << "0x12345670" << 5 << "010" << "0x12345678";
    QTest::newRow("hex typed") << "0x12345678" << 0 << "0xabc" << "0xabc45678";
    // Fields are shifted and added, not ORed: 16 in the field at bits 8..11 adds 0x1000, which
    // lifts the 5 above it to 6.
    QTest::newRow("version 16 carries into the sub-part") << "0x12345678" << 3 << "16" << "0x12346078";
    // 4096 shifted into the top field is 0x100000000, which falls off 32 bits and leaves 0 there.
    QTest::newRow("document above 12 bits wraps") << "0x12345678" << 0 << "4096" << "0x00045678";
    // Once a field is edited, text that is no number counts as 0 in the other fields, leaving only
    // 2 in bits 16..19.
    QTest::newRow("edited text that is no number") << "$NODEID+1" << 1 << "2" << "0x00020000";
}

void TestVersionInformationMaskForm::save()
{
    QFETCH(QString, stored);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Mask m;
    QVERIFY(m.open({stored}));
    QVERIFY(m.load());
    // With -1 the table stays as loaded, so only the rewriting of the stored text is checked.
    if (column >= 0)
        m.table()->item(0, column)->setText(typed);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(1), saved);
    // A second load shows what was saved.
    QVERIFY(m.load());
    // Saving the reloaded form must give the same text, so the written value reads back to the
    // same fields.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(1), saved);
}

void TestVersionInformationMaskForm::untouchedEntriesWriteNothing()
{
    // A write while updates are blocked fails, so a save that succeeds wrote nothing.
    Mask m;
    QVERIFY(m.open({"0x12345678", "0x00000001"}));
    QVERIFY(m.load());
    m.project.db.setBlockUpdates(true);
    // Nothing differs from what was loaded, so this save must not try the blocked database.
    QVERIFY(m.mask->saveData());
    // Row 1 is sub-index 2; its class goes from 1 to 2.
    m.table()->item(1, 5)->setText("2");
    {
        // The refused write reaches the user.
        DialogAnswerer answerer;
        QVERIFY(!m.mask->saveData());
        // DialogAnswerer counts the dialogs it answered while it lived; here that is exactly the
        // one error.
        QCOMPARE(answerer.count(), 1);
    }
    m.project.db.setBlockUpdates(false);

    Mask empty;
    QVERIFY(empty.open({}));
    QVERIFY(empty.load());
    // A count of 0 gives an empty table.
    QCOMPARE(empty.table()->rowCount(), 0);
    empty.project.db.setBlockUpdates(true);
    QVERIFY(empty.mask->saveData());
    // Only sub-index 0 remains, so the save added no sub-index.
    QCOMPARE(empty.project.db.getSubIndexList(0, versionIndex, 0), QList<quint8>{0});
}

void TestVersionInformationMaskForm::removedSubIndexStaysRemoved()
{
    Mask m;
    QVERIFY(m.open({"0x00000001", "0x00000002"}));
    QVERIFY(m.load());
    // Deleted after load, so the form still shows a row for sub-index 1.
    QVERIFY(m.project.db.deleteSubIndex(0, versionIndex, 1, false));
    m.table()->item(0, 5)->setText("9");
    m.table()->item(1, 5)->setText("3");
    QVERIFY(m.mask->saveData());
    // The edited row of the deleted sub-index is not written back, so the sub-index is not
    // recreated.
    QVERIFY(!m.project.db.hasSubIndex(0, versionIndex, 1));
    // Rows keep their own sub-index: row 1 still writes sub-index 2, class 3.
    QCOMPARE(m.stored(2), QStringLiteral("0x00000003"));
}

QTEST_MAIN(TestVersionInformationMaskForm)
#include "tst_versioninformationmaskform.moc"
