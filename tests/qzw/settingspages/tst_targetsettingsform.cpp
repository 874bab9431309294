/*
 * Checks TargetSettingsForm's round trip: whatever setSettings or a direct edit of its target
 * table puts in, getSettings must hand back. Each test builds a fresh form, and read() gathers all
 * six outputs of getSettings into one Values.
 */
#include "targetsettingsform.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

class TestTargetSettingsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newPageDefaults();
    void timerText_data();
    void timerText();
    void unknownEndiannessReadsAsNone();
    void valuesComeBackUnchanged();
};

namespace {

// Every field starts at a value that none of the tests expects, so a field that getSettings leaves
// unwritten fails the comparisons rather than passing by chance.
struct Values
{
    quint32 timer = 1;
    quint8 endianness = 7;
    bool filter = true;
    bool groupFilter = true;
    QString defines = "x";
    QString targetId = "x";
};

Values read(const TargetSettingsForm &form)
{
    Values values;
    form.getSettings(values.timer, values.endianness, values.filter, values.groupFilter, values.defines,
                     values.targetId);
    return values;
}

} // namespace

void TestTargetSettingsForm::newPageDefaults()
{
    TargetSettingsForm form;
    const Values values = read(form);
    QCOMPARE(values.timer, 10000u);
    QCOMPARE(values.endianness, quint8(0));
    QVERIFY(!values.filter);
    QVERIFY(!values.groupFilter);
    QVERIFY(values.defines.isEmpty());
    QVERIFY(values.targetId.isEmpty());
}

void TestTargetSettingsForm::timerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("timer");
    QTest::newRow("hex") << "0x2710" << 10000u;
    QTest::newRow("decimal") << "250" << 250u;
    // The tests expect C-style number prefixes: a leading 0 reads as octal, so "010" gives 8. Text
    // with no number at all gives 0.
    QTest::newRow("octal") << "010" << 8u;
    QTest::newRow("no number") << "fast" << 0u;
}

void TestTargetSettingsForm::timerText()
{
    QFETCH(QString, text);
    QFETCH(quint32, timer);
    TargetSettingsForm form;
    // Row 0, column 1 of the target table holds the timer as text. It is written directly here, as
    // a user's edit of that cell would write it.
    form.findChild<QTableWidget *>("tblTarget")->item(0, 1)->setText(text);
    QCOMPARE(read(form).timer, timer);
    // Shown in decimal once set back.
    form.setSettings(read(form).timer, 0, false, false, QString(), QString());
    // After the round trip, "0x2710" comes back as "10000" and "fast" as "0".
    QCOMPARE(form.findChild<QTableWidget *>("tblTarget")->item(0, 1)->text(), QString::number(timer));
}

void TestTargetSettingsForm::unknownEndiannessReadsAsNone()
{
    TargetSettingsForm form;
    form.setSettings(100, 2, false, false, QString(), QString());
    // Row 1, column 1 holds the endianness as a combo box. The value 2 matches none of its
    // entries, so the box shows no text and getSettings reports 255.
    auto *box = qobject_cast<QComboBox *>(form.findChild<QTableWidget *>("tblTarget")->cellWidget(1, 1));
    QVERIFY(box);
    QVERIFY(box->currentText().isEmpty());
    QCOMPARE(read(form).endianness, quint8(255));
}

void TestTargetSettingsForm::valuesComeBackUnchanged()
{
    TargetSettingsForm form;
    // Several lines, quotes, an empty line and a comment check that the defines text comes back
    // character for character.
    const QString defines = "#define A 1\n#define B 'b'\n\n// end";
    form.setSettings(4000, 1, true, false, defines, "DSPIC_DEBUG");
    const Values values = read(form);
    QCOMPARE(values.timer, 4000u);
    QCOMPARE(values.endianness, quint8(1));
    QVERIFY(values.filter);
    QVERIFY(!values.groupFilter);
    QCOMPARE(values.defines, defines);
    QCOMPARE(values.targetId, QStringLiteral("DSPIC_DEBUG"));
}

QTEST_MAIN(TestTargetSettingsForm)
#include "tst_targetsettingsform.moc"
