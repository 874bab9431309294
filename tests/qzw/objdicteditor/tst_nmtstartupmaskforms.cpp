/*
 * Tests the NMT startup masks for objects 0x1F80 and 0x1F81. The 0x1F80 mask shows bits 0 to 6 of
 * sub-index 0 as check boxes cb0 to cb6. The 0x1F81 mask shows one table row per entry, with seven
 * flag boxes and two spin boxes (retry factor, guard time). Fixture writes the given sub-index
 * values into a fresh project and loads the mask. Each test compares the widgets with the stored
 * texts, edits them, and checks what saveData writes back.
 */
#include "dialoganswerer.h"
#include "nmtstartupmaskforms.h"
#include "projectfixture.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

template <typename Mask>
struct Fixture
{
    ProjectFixture project;
    std::unique_ptr<Mask> form;
    quint16 index;

    explicit Fixture(quint16 objectIndex)
        : index(objectIndex)
    {
    }

    // The object with the given sub-indices and values, and the mask loaded on it.
    bool open(const QMap<quint8, QString> &values)
    {
        // The last addObject argument is 8 when sub-indices beyond 0 are given, otherwise 7.
        if (!project.open() || !project.addObject(0, index, "NMT", {}, values.size() > 1 ? 8 : 7))
            return false;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!project.setValue(0, index, it.key(), it.value()))
                return false;
        form = std::make_unique<Mask>();
        form->setIndex(index);
        form->setLine(0);
        form->setDatabase(&project.db);
        return form->loadData();
    }

    // Returns the stored text, so the tests can tell an unchanged "5" from a rewritten "0x05".
    QString value(quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
    QList<quint8> subs() { return project.db.getSubIndexList(0, index); }
};

QCheckBox *box(const NMT_1F80_MaskForm &form, int bit)
{
    return form.findChild<QCheckBox *>(QStringLiteral("cb%1").arg(bit));
}

QTableWidget *table(const NMT_1F81_MaskForm &form)
{
    return form.findChild<QTableWidget *>("tableWidget");
}

// A row as "flags/retry/guard", the flags as seven 0/1 digits for columns 0 to 6.
QString rowText(const NMT_1F81_MaskForm &form, int row)
{
    QTableWidget *t = table(form);
    QString flags;
    for (int column = 0; column < 7; ++column)
        flags += t->cellWidget(row, column)->findChild<QCheckBox *>()->isChecked() ? '1' : '0';
    return QStringLiteral("%1/%2/%3")
        .arg(flags)
        .arg(qobject_cast<QSpinBox *>(t->cellWidget(row, 7))->value())
        .arg(qobject_cast<QSpinBox *>(t->cellWidget(row, 8))->value());
}

// Sub-index 0 holds count; sub-index n holds 0x0n01 in four hex digits, for example 1 → "0x0101"
// and 5 → "0x0501".
QMap<quint8, QString> entries(int count)
{
    QMap<quint8, QString> values{{0, QString::number(count)}};
    for (int sub = 1; sub <= count; ++sub)
        values.insert(quint8(sub), QStringLiteral("0x%1").arg(sub * 0x100 + 1, 4, 16, QLatin1Char('0')));
    return values;
}

} // namespace

class TestNmtStartupMaskForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupBits_data();
    void startupBits();
    void startupReloadFollowsTheValue();
    void assignmentLoadAndSave();
    void assignmentCompactsSubIndices();
    void assignmentAddAndDelete();
    void assignmentBounds();
};

void TestNmtStartupMaskForms::startupBits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked"); // boxes cb0..cb6
    QTest::addColumn<int>("toggle");      // bit toggled before saving, -1 none
    QTest::addColumn<QString>("saved");
    // Bit 7 is no box: saving drops it.
    QTest::newRow("0x85") << "0x85" << "1010000" << -1 << "0x05";
    // The shown bits already match, so the stored "5" is not rewritten as hexadecimal.
    QTest::newRow("5 unchanged writes nothing") << "5" << "1010000" << -1 << "5";
    QTest::newRow("formula reads as 0") << "$NODEID" << "0000000" << -1 << "$NODEID";
    // Setting bit 6 of 0x01 gives 0x41.
    QTest::newRow("set bit 6") << "0x01" << "1000000" << 6 << "0x41";
    QTest::newRow("clear the only bit") << "0x08" << "0001000" << 3 << "0x00";
    QTest::newRow("all seven") << "0x3f" << "1111110" << 6 << "0x7f";
}

void TestNmtStartupMaskForms::startupBits()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    QFETCH(int, toggle);
    Fixture<NMT_1F80_MaskForm> f(0x1F80);
    QVERIFY(f.open({{0, stored}}));
    QString shown;
    for (int bit = 0; bit < 7; ++bit)
        shown += box(*f.form, bit)->isChecked() ? '1' : '0';
    QCOMPARE(shown, checked);
    if (toggle >= 0)
        box(*f.form, toggle)->toggle();
    QVERIFY(f.form->saveData());
    // QTEST compares against the row's "saved" column.
    QTEST(f.value(0), "saved");
}

void TestNmtStartupMaskForms::startupReloadFollowsTheValue()
{
    Fixture<NMT_1F80_MaskForm> f(0x1F80);
    QVERIFY(f.open({{0, "0x05"}}));
    // The value is changed behind the form, so only the next loadData can show it.
    QVERIFY(f.project.setValue(0, 0x1F80, 0, "0x01"));
    QVERIFY(f.form->loadData());
    QVERIFY(box(*f.form, 0)->isChecked());
    QVERIFY(!box(*f.form, 2)->isChecked());
    QVERIFY(f.form->saveData());
    // The reloaded state matches the stored value, so its text stays "0x01".
    QCOMPARE(f.value(0), QStringLiteral("0x01"));
    const QString caption = box(*f.form, 2)->accessibleName();
    QCOMPARE(caption, QStringLiteral("Shall not switch into NMT State 'Operational' by itself"));
}

void TestNmtStartupMaskForms::assignmentLoadAndSave()
{
    Fixture<NMT_1F81_MaskForm> f(0x1F81);
    QVERIFY(f.open({{0, "2"}, {1, "0x3e80305"}, {2, "0xffffffff"}}));
    QCOMPARE(table(*f.form)->rowCount(), 2);
    // Slave and Boot Slave, retry factor 3, guard time 1000; guard times show at most 65000.
    QCOMPARE(rowText(*f.form, 0), QStringLiteral("1100000/3/1000"));
    QCOMPARE(rowText(*f.form, 1), QStringLiteral("1111111/255/65000"));
    QVERIFY(f.form->saveData());
    QCOMPARE(f.value(1), QStringLiteral("0x3e80305"));
    // Bit 1 is never kept; the guard time is the one shown.
    QCOMPARE(f.value(2), QStringLiteral("0xfde8fffd"));
    QCOMPARE(f.value(0), QStringLiteral("2"));
}

void TestNmtStartupMaskForms::assignmentCompactsSubIndices()
{
    Fixture<NMT_1F81_MaskForm> f(0x1F81);
    // Entries at sub-indices 1, 5 and 128 (added next) load as three rows, although sub-index 0
    // says 5.
    QVERIFY(f.open({{0, "5"}, {1, "0x0001"}, {5, "0x0205"}}));
    QVERIFY(f.project.setValue(0, 0x1F81, 128, "0x0001"));
    QVERIFY(f.form->loadData());
    QCOMPARE(table(*f.form)->rowCount(), 3);
    table(*f.form)->setCurrentCell(2, 0);
    f.form->deleteEntry();
    QVERIFY(f.form->saveData());
    // After the row for sub-index 128 is deleted, saving writes the remaining entries to
    // contiguous sub-indices 1 and 2 and sets the count to 2.
    QCOMPARE(f.subs(), (QList<quint8>{0, 1, 2}));
    QCOMPARE(f.value(0), QStringLiteral("2"));
    QCOMPARE(f.value(1), QStringLiteral("0x0001"));
    QCOMPARE(f.value(2), QStringLiteral("0x0205"));
    // The new entry is made after entry 1.
    QCOMPARE(f.project.db.getSubIndexName(0, 0x1F81, 2, false), f.project.db.getSubIndexName(0, 0x1F81, 1, false));

    // Without sub-index 1 the first entry there is serves as the pattern.
    Fixture<NMT_1F81_MaskForm> g(0x1F81);
    QVERIFY(g.open({{0, "1"}, {4, "0x0001"}}));
    QVERIFY(g.form->saveData());
    QCOMPARE(g.subs(), (QList<quint8>{0, 1}));
    QCOMPARE(g.value(1), QStringLiteral("0x0001"));
}

void TestNmtStartupMaskForms::assignmentAddAndDelete()
{
    Fixture<NMT_1F81_MaskForm> f(0x1F81);
    QVERIFY(f.open(entries(5)));
    QTableWidget *t = table(*f.form);
    // Nothing happens without a current row, and the first row stays.
    f.form->addEntry();
    f.form->deleteEntry();
    t->setCurrentCell(0, 0);
    f.form->deleteEntry();
    // All three calls leave the five rows as they were.
    QCOMPARE(t->rowCount(), 5);

    t->setCurrentCell(1, 0);
    f.form->addEntry();
    QCOMPARE(t->rowCount(), 6);
    // The inserted row starts with every flag, retry and guard time at zero.
    QCOMPARE(rowText(*f.form, 2), QStringLiteral("0000000/0/0"));
    QVERIFY(f.form->saveData());
    QCOMPARE(f.value(0), QStringLiteral("6"));
    // The new entry is saved as "0x0000" at sub-index 3; the later entries move up one sub-index
    // with their texts unchanged.
    const QStringList expected{"0x0101", "0x0201", "0x0000", "0x0301", "0x0401", "0x0501"};
    for (quint8 sub = 1; sub <= 6; ++sub)
        QCOMPARE(f.value(sub), expected.at(sub - 1));
}

void TestNmtStartupMaskForms::assignmentBounds()
{
    // More than one entry per node-ID cannot be added.
    Fixture<NMT_1F81_MaskForm> f(0x1F81);
    QVERIFY(f.open(entries(127)));
    QTableWidget *t = table(*f.form);
    QCOMPARE(t->rowCount(), 127);
    t->setCurrentCell(5, 0);
    // The answerer counts the message the refused add shows.
    DialogAnswerer answerer;
    f.form->addEntry();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(t->rowCount(), 127);

    // An object without entries: "Add node" does nothing, saving clears the count.
    Fixture<NMT_1F81_MaskForm> empty(0x1F81);
    QVERIFY(empty.open({{0, "3"}}));
    empty.form->addEntry();
    QCOMPARE(table(*empty.form)->rowCount(), 0);
    QVERIFY(empty.form->saveData());
    QCOMPARE(empty.value(0), QStringLiteral("0"));
    // The empty object showed no further message.
    QCOMPARE(answerer.count(), 1);
}

QTEST_MAIN(TestNmtStartupMaskForms)
#include "tst_nmtstartupmaskforms.moc"
