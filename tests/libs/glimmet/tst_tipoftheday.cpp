/*
 * Tests a tip-of-the-day dialog that reads one tip per line as text, optional middle parts and a
 * picture name, each separated by semicolons. It starts at the tip after the given last index,
 * wrapping to the first, and Next and Prev page around the list as a ring. Pictures come from
 * :/totd/totd/, and only names ending in lower-case ".gif" play as a movie. The index is a uchar,
 * so only the first 256 tips are reachable. The newTipValues signal carries the index and the
 * check box state, and only the Close button emits it.
 */
#include "tipoftheday.h"

#include <QCheckBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>

namespace {

// One tip per line; the pictures are this test's own resources under :/totd/totd/.
QString writeTips(const QTemporaryDir &dir, const QByteArray &content)
{
    // On any open or write failure the helper returns an empty path, and the dialog then gets no
    // readable file.
    const QString path = dir.filePath("tips.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return path;
}

QByteArray numberedTips(int count)
{
    QByteArray content;
    for (int tip = 0; tip < count; ++tip)
        content += "tip " + QByteArray::number(tip) + ";\n";
    return content;
}

QString shownText(TipOfTheDay &dialog)
{
    // toPlainText gives the tip without markup, so the rows can compare it with plain strings.
    return dialog.findChild<QTextBrowser *>("textBrowser")->toPlainText();
}

void click(TipOfTheDay &dialog, const char *button)
{
    dialog.findChild<QPushButton *>(button)->click();
}

} // namespace

class TestTipOfTheDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAfterTheLastTip_data();
    void startsAfterTheLastTip();
    void pagesBothWays();
    void pictures();
    void blankLineIsAnEmptyTip();
    void onlyCloseReportsTheValues();
    void missingFileKeepsThePlaceholders();
    void indexStaysOnOneByte();
    void form();
};

void TestTipOfTheDay::startsAfterTheLastTip_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("shown");
    // The last index 4 is the final tip of five, so the dialog wraps to tip 0.
    QTest::newRow("last of five") << 5 << 4 << "tip 0";
    QTest::newRow("fifth of ten") << 10 << 4 << "tip 5";
    // A last index beyond the list also starts at tip 0.
    QTest::newRow("beyond the list") << 5 << 200 << "tip 0";
}

void TestTipOfTheDay::startsAfterTheLastTip()
{
    QFETCH(int, count);
    QFETCH(int, last);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    TipOfTheDay dialog(writeTips(dir, numberedTips(count)), true, uchar(last));
    QCOMPARE(shownText(dialog), shown);
}

void TestTipOfTheDay::pagesBothWays()
{
    QTemporaryDir dir;
    // With the start flag false the starting tip is still the one after index 2, which wraps to 0;
    // Prev from 0 then wraps back to 2.
    TipOfTheDay dialog(writeTips(dir, numberedTips(3)), false, 2);
    QCOMPARE(shownText(dialog), QStringLiteral("tip 0"));
    click(dialog, "btnPrev");
    QCOMPARE(shownText(dialog), QStringLiteral("tip 2"));
    click(dialog, "btnNext");
    QCOMPARE(shownText(dialog), QStringLiteral("tip 0"));
    click(dialog, "btnNext");
    QCOMPARE(shownText(dialog), QStringLiteral("tip 1"));
    click(dialog, "btnPrev");
    QCOMPARE(shownText(dialog), QStringLiteral("tip 0"));
}

void TestTipOfTheDay::pictures()
{
    QTemporaryDir dir;
    // The picture is the last part of a line, and blanks around it are dropped. The lines are laid
    // out so that each of the following steps covers one case.
    TipOfTheDay dialog(writeTips(dir, "Use F1 for help;help.gif\n"
                                      "a;b;pic.png\n"
                                      "tall one; tall.png \n"
                                      "upper-case suffix;still.GIF\n"
                                      "missing;none.png\n"),
                       false, 255);
    dialog.show();
    auto *picture = dialog.findChild<QLabel *>("imgLabel");

    // Tip 0: the animation plays.
    QCOMPARE(shownText(dialog), QStringLiteral("Use F1 for help"));
    QVERIFY(!picture->isHidden());
    QVERIFY(picture->movie());
    QCOMPARE(picture->movie()->fileName(), QStringLiteral(":/totd/totd/help.gif"));
    QCOMPARE(picture->movie()->state(), QMovie::Running);
    // QPointer becomes null when the movie is deleted, so the test can see below that the old
    // movie was replaced.
    QPointer<QMovie> movie = picture->movie();

    // Tip 1: the middle part is ignored; a low picture keeps its size.
    click(dialog, "btnNext");
    QCOMPARE(shownText(dialog), QStringLiteral("a"));
    QVERIFY(!picture->isHidden());
    QVERIFY(!picture->movie());
    // The test's own picture is 20 x 30 and is shown at that size because it is lower than the
    // label.
    QCOMPARE(picture->pixmap().size(), QSize(20, 30));

    // Tip 2: blanks around the name drop out; a tall picture is scaled to the label's 440 pixels.
    click(dialog, "btnNext");
    QCOMPARE(picture->pixmap().height(), 440);

    // Tip 3: only a lower-case gif plays.
    click(dialog, "btnNext");
    QVERIFY(!picture->movie());
    QCOMPARE(picture->pixmap().size(), QSize(12, 12));

    // Tip 4: a picture missing from the resources hides the label, the text stays.
    click(dialog, "btnNext");
    QCOMPARE(shownText(dialog), QStringLiteral("missing"));
    QVERIFY(picture->isHidden());

    // Back to the animation: the earlier one was replaced.
    click(dialog, "btnNext");
    QVERIFY(picture->movie());
    QVERIFY(!movie);
}

void TestTipOfTheDay::blankLineIsAnEmptyTip()
{
    QTemporaryDir dir;
    // With index 0 the dialog starts at the second line, which is blank: its text is empty and the
    // label is hidden.
    TipOfTheDay dialog(writeTips(dir, "first;pic.png\n\nthird;\n"), false, 0);
    QCOMPARE(shownText(dialog).trimmed(), QString());
    QVERIFY(dialog.findChild<QLabel *>("imgLabel")->isHidden());
    click(dialog, "btnNext");
    QCOMPARE(shownText(dialog), QStringLiteral("third"));
    click(dialog, "btnNext");
    // Next after the third line wraps around to the first.
    QCOMPARE(shownText(dialog), QStringLiteral("first"));
}

void TestTipOfTheDay::onlyCloseReportsTheValues()
{
    QTemporaryDir dir;
    const QString tips = writeTips(dir, numberedTips(5));
    {
        TipOfTheDay dialog(tips, true, 1);
        QSignalSpy spy(&dialog, &TipOfTheDay::newTipValues);
        dialog.show();
        dialog.close();
        dialog.show();
        // Closing through close() or reject() must emit nothing.
        dialog.reject();
        QCOMPARE(spy.size(), 0);
    }
    TipOfTheDay dialog(tips, true, 1);
    QSignalSpy spy(&dialog, &TipOfTheDay::newTipValues);
    dialog.show();
    // The dialog starts at tip 2 (after index 1), and Next moves it to 3, which is the reported
    // index.
    click(dialog, "btnNext");
    dialog.findChild<QCheckBox *>("checkBox")->setChecked(false);
    click(dialog, "btnClose");
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<uchar>(), uchar(3));
    QCOMPARE(spy.first().at(1).toBool(), false);
    QVERIFY(!dialog.isVisible());
}

void TestTipOfTheDay::missingFileKeepsThePlaceholders()
{
    // When the file cannot be read, the form keeps its own texts and the check box stays checked.
    TipOfTheDay dialog(QDir::temp().filePath("no-such-tip-file.txt"), true, 0);
    QCOMPARE(shownText(dialog), QStringLiteral("Ladida"));
    QCOMPARE(dialog.findChild<QLabel *>("imgLabel")->text(), QStringLiteral("placeholdertext"));
    QVERIFY(dialog.findChild<QCheckBox *>("checkBox")->isChecked());
}

void TestTipOfTheDay::indexStaysOnOneByte()
{
    // Of 300 tips only the first 256 are reachable; the count enters as 300 mod 256 = 44.
    QTemporaryDir dir;
    TipOfTheDay dialog(writeTips(dir, numberedTips(300)), false, 42);
    QCOMPARE(shownText(dialog), QStringLiteral("tip 43"));
    click(dialog, "btnNext");
    // Index 43 is the last of the 44 tips that count, so Next wraps to 0 and Prev returns to 43.
    QCOMPARE(shownText(dialog), QStringLiteral("tip 0"));
    click(dialog, "btnPrev");
    QCOMPARE(shownText(dialog), QStringLiteral("tip 43"));
}

void TestTipOfTheDay::form()
{
    QTemporaryDir dir;
    TipOfTheDay dialog(writeTips(dir, numberedTips(1)), false, 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tip of the day"));
    QCOMPARE(dialog.findChild<QCheckBox *>("checkBox")->text(), QStringLiteral("Show Tips on Startup"));
    // The icon button must carry an icon and an accessible name, since it has no text to read.
    auto *icon = dialog.findChild<QPushButton *>("pushButton_4");
    QVERIFY(!icon->icon().isNull());
    QVERIFY(!icon->accessibleName().isEmpty());
    QVERIFY(!QPixmap(":/data/icons/questionmark.png").isNull());
}

QTEST_MAIN(TestTipOfTheDay)
#include "tst_tipoftheday.moc"
