#include "eb_6000_maskform.h"
#include "projectfixture.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr quint16 devicesIndex = 0x6000;

struct Mask
{
    ProjectFixture project;
    std::unique_ptr<EB_6000_MaskForm> mask;

    // 0x6000 with the count in sub-index 0 and the entries in sub-indices 1..n.
    bool open(const QString &count, const QStringList &entries)
    {
        if (!project.open({0}) || !project.addObject(0, devicesIndex, QStringLiteral("Virtual devices"), {0}, 8)
            || !project.setValue(0, devicesIndex, 0, count))
            return false;
        for (int i = 0; i < entries.size(); ++i)
            if (!project.setValue(0, devicesIndex, quint8(i + 1), entries[i]))
                return false;
        return true;
    }

    bool load()
    {
        mask = std::make_unique<EB_6000_MaskForm>();
        mask->setIndex(devicesIndex);
        return mask->setLine(0) && mask->setDatabase(&project.db) && mask->loadData();
    }

    QTableWidget *table() const { return mask->findChild<QTableWidget *>("tableWidget"); }
    // Column 3 holds a combo box as a cell widget, not an item; the result is null where a row has
    // none.
    QComboBox *function(int row) const { return qobject_cast<QComboBox *>(table()->cellWidget(row, 3)); }

    QStringList row(int r) const
    {
        return {table()->item(r, 0)->text(), table()->item(r, 1)->text(), table()->item(r, 2)->text(),
                function(r) ? function(r)->currentText() : QString()};
    }

    QString stored(quint8 sub) { return project.db.getSubIndexDefaultValue(0, devicesIndex, sub); }
};

} // namespace

class TestEB6000MaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryCount_data();
    void entryCount();
    void loadShowsFields();
    void save_data();
    void save();
    void changedSubIndicesWriteNothing();
};

void TestEB6000MaskForm::entryCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("rows");
    // The count is the low byte of sub-index 0, capped at 127: 200 shows 127, 0x105 shows 5, and
    // text with no number shows no rows.
    QTest::newRow("200 shows 127") << "200" << 127;
    QTest::newRow("low byte of 0x105") << "0x105" << 5;
    QTest::newRow("fewer than the entries") << "3" << 3;
    QTest::newRow("no number") << "many" << 0;
}

void TestEB6000MaskForm::entryCount()
{
    QFETCH(QString, count);
    QFETCH(int, rows);
    QStringList entries;
    // Entry i puts i in bits 8-15 (i = 5 gives 0x01000505), so column 2 of the last row shows the
    // row count.
    for (int i = 1; i <= 130; ++i)
        entries << QStringLiteral("0x0100%1").arg(i, 2, 16, QLatin1Char('0')) + QStringLiteral("05");
    Mask m;
    QVERIFY(m.open(count, entries));
    QVERIFY(m.load());
    QCOMPARE(m.table()->rowCount(), rows);
    if (rows > 0)
        QCOMPARE(m.table()->item(rows - 1, 2)->text(), QString::number(rows));
}

void TestEB6000MaskForm::loadShowsFields()
{
    Mask m;
    QVERIFY(m.open("3", {"0x01020305", "0x01020320", "0x00000081"}));
    QVERIFY(m.load());
    // Bytes from high to low fill columns 0, 1 and 2 and the function: 0x01020305 is 1, 2, 3 and
    // function 0x05.
    QCOMPARE(m.row(0), QStringList({"1", "2", "3", "Voltage Converter"}));
    // An unlisted function byte (0x20) shows as reserved, whose item data is 0.
    QCOMPARE(m.row(1), QStringList({"1", "2", "3", "reserved"}));
    QCOMPARE(m.function(1)->currentData().toInt(), 0);
    QCOMPARE(m.row(2), QStringList({"0", "0", "0", "Manufacturer Specific (active)"}));
    QCOMPARE(m.function(0)->count(), 17);
    // Looking at the entries writes nothing: a write would fail while updates are blocked.
    m.project.db.setBlockUpdates(true);
    QVERIFY(m.mask->saveData());
    m.project.db.setBlockUpdates(false);
    QCOMPARE(m.stored(2), QStringLiteral("0x01020320"));
}

void TestEB6000MaskForm::save_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // for column 3 the function's text
    QTest::addColumn<QString>("saved");
    QTest::newRow("instance number 4") << "0x01020305" << 2 << "4" << "0x01020405";
    QTest::newRow("hexadecimal class") << "0x01020305" << 0 << "0x10" << "0x10020305";
    QTest::newRow("octal offset") << "0x01020305" << 1 << "010" << "0x01080305";
    // Fields are not masked to a byte: 256 typed into column 2 reaches bit 16 and turns the 0x02
    // there into 0x03.
    QTest::newRow("wide number spills") << "0x01020305" << 2 << "256" << "0x01030005";
    QTest::newRow("function") << "0x01020305" << 3 << "EBC" << "0x01020304";
    // Saving the entry writes the reserved item's 0 in place of 0x20.
    QTest::newRow("unlisted function becomes 0") << "0x01020320" << 2 << "4" << "0x01020400";
    // A number equal to the stored one leaves the text untouched.
    QTest::newRow("same value typed otherwise") << "0x01020305" << 2 << "0x3" << "0x01020305";
}

void TestEB6000MaskForm::save()
{
    QFETCH(QString, stored);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Mask m;
    QVERIFY(m.open("1", {stored}));
    QVERIFY(m.load());
    if (column == 3)
        m.function(0)->setCurrentText(typed);
    else
        m.table()->item(0, column)->setText(typed);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(1), saved);
    QCOMPARE(m.stored(0), QStringLiteral("1"));
}

void TestEB6000MaskForm::changedSubIndicesWriteNothing()
{
    Mask m;
    QVERIFY(m.open("2", {"0x01020305", "0x01020306"}));
    QVERIFY(m.load());
    // After loading, sub-index 1 is removed and the count is set to 1 behind the mask's back.
    QVERIFY(m.project.db.deleteSubIndex(0, devicesIndex, 1, false));
    QVERIFY(m.project.db.setSubIndexDefaultValue(0, devicesIndex, 0, "1"));
    m.table()->item(0, 2)->setText("7");
    m.table()->item(1, 2)->setText("8");
    // The save succeeds without recreating sub-index 1.
    QVERIFY(m.mask->saveData());
    QVERIFY(!m.project.db.hasSubIndex(0, devicesIndex, 1));
    // Sub-index 2 fell out of the count.
    QCOMPARE(m.stored(2), QStringLiteral("0x01020306"));
}

QTEST_MAIN(TestEB6000MaskForm)
#include "tst_eb_6000_maskform.moc"
