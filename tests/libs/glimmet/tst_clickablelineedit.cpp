/*
 * Tests ClickableLineEdit, which emits clicked with its stored link after a left press and left
 * release, even when the release happens outside the widget. setLinkText sets the tool tip and the
 * link. A non-empty link gives a pointing-hand cursor of the widget's own. An empty link, or
 * clear, unsets that cursor, and clear also empties the link.
 */
#include "clickablelineedit.h"

#include <QSignalSpy>
#include <QTest>

class TestClickableLineEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leftClickEmitsTheLink();
    void linkTextAndClear();
};

void TestClickableLineEdit::leftClickEmitsTheLink()
{
    ClickableLineEdit edit;
    edit.setLinkText("Open the manual", "manual.pdf");
    QSignalSpy spy(&edit, &ClickableLineEdit::clicked);

    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("manual.pdf"));

    // Right clicks emit nothing.
    QTest::mouseClick(&edit, Qt::RightButton);
    QCOMPARE(spy.size(), 1);

    // A right release between the left press and release does not end the click.
    QTest::mousePress(&edit, Qt::LeftButton);
    QTest::mouseRelease(&edit, Qt::RightButton);
    QCOMPARE(spy.size(), 1);
    // Released outside the widget still counts.
    QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    QCOMPARE(spy.size(), 2);

    // A release without a press is no click.
    QTest::mouseRelease(&edit, Qt::LeftButton);
    QCOMPARE(spy.size(), 2);

    // An empty link is emitted too.
    edit.setLinkText("nothing", QString());
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.last().first().toString(), QString());
}

void TestClickableLineEdit::linkTextAndClear()
{
    // A parent window, so the unset cursor can be compared with the shape it inherits.
    QWidget window;
    ClickableLineEdit edit(&window);
    edit.setText("shown");
    edit.setLinkText("tip", "link");
    QCOMPARE(edit.toolTip(), QStringLiteral("tip"));
    QCOMPARE(edit.text(), QStringLiteral("shown"));
    QVERIFY(edit.testAttribute(Qt::WA_SetCursor));
    QCOMPARE(edit.cursor().shape(), Qt::PointingHandCursor);

    edit.setLinkText("other tip", QString());
    QCOMPARE(edit.toolTip(), QStringLiteral("other tip"));
    // With WA_SetCursor off the widget has no cursor of its own and shows its parent's.
    QVERIFY(!edit.testAttribute(Qt::WA_SetCursor));
    QCOMPARE(edit.cursor().shape(), window.cursor().shape());

    edit.setLinkText("tip", "link");
    QSignalSpy spy(&edit, &ClickableLineEdit::clicked);
    // clear drops the link as well: the next click emits an empty string.
    edit.clear();
    QCOMPARE(edit.text(), QString());
    QVERIFY(!edit.testAttribute(Qt::WA_SetCursor));
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(spy.first().first().toString(), QString());
}

QTEST_MAIN(TestClickableLineEdit)
#include "tst_clickablelineedit.moc"
