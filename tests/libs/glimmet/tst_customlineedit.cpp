/*
 * Tests the file drops of CustomLineEdit. The first dropped URL decides, and it is taken only if
 * it is a local file whose suffix after the last dot matches an accepted suffix, with letter case
 * counting. A taken drop replaces the text with the absolute path and by default emits
 * returnPressed; setInvokeReturnPressed(false) switches that off. Drag events are built by hand
 * and sent straight to the widget, so no real drag or shown window is needed.
 */
#include "customlineedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns a new QMimeData; drag takes ownership of it.
QMimeData *files(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QMimeData *plainText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// Sends drag enter, drag move and drop with the data; tells whether each was accepted.
struct DragResult
{
    bool enter = false;
    bool move = false;
    bool drop = false;
};

// Each event is ignored before it is sent, so isAccepted reports only the widget's own decision;
// one data object serves all three events and is freed on return.
DragResult drag(QWidget *target, QMimeData *data)
{
    QScopedPointer<QMimeData> owner(data);
    const QPointF point(5, 5);
    DragResult result;
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(target, &enter);
    result.enter = enter.isAccepted();
    QDragMoveEvent move(point.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QCoreApplication::sendEvent(target, &move);
    result.move = move.isAccepted();
    QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(target, &drop);
    result.drop = drop.isAccepted();
    return result;
}

} // namespace

class TestCustomLineEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drop_data();
    void drop();
    void nothingAcceptedWithoutSuffix();
    void returnPressedCanBeSwitchedOff();
};

void TestCustomLineEdit::drop_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("taken"); // empty: refused

    // No file is created: the widget decides on the path alone.
    const QString folder = QDir::tempPath();
    QTest::newRow("eds") << QList<QUrl>{QUrl::fromLocalFile(folder + "/x.eds")} << folder + "/x.eds";
    QTest::newRow("suffix after the last dot") << QList<QUrl>{QUrl::fromLocalFile(folder + "/a.tar.eds")}
                                               << folder + "/a.tar.eds";
    // x.EDS against the accepted eds is refused.
    QTest::newRow("letter case counts") << QList<QUrl>{QUrl::fromLocalFile(folder + "/x.EDS")} << "";
    QTest::newRow("other suffix") << QList<QUrl>{QUrl::fromLocalFile(folder + "/x.dcf")} << "";
    // Not a local file, so it is refused despite its suffix.
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/x.eds")} << "";
    QTest::newRow("first of two decides, taken")
        << QList<QUrl>{QUrl::fromLocalFile(folder + "/first.eds"), QUrl::fromLocalFile(folder + "/second.dcf")}
        << folder + "/first.eds";
    QTest::newRow("first of two decides, refused")
        << QList<QUrl>{QUrl::fromLocalFile(folder + "/first.dcf"), QUrl::fromLocalFile(folder + "/second.eds")} << "";
    // A relative file is taken with its absolute path.
    QTest::newRow("relative") << QList<QUrl>{QUrl::fromLocalFile("rel.eds")} << QDir::current().absoluteFilePath("rel.eds");
}

void TestCustomLineEdit::drop()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, taken);
    CustomLineEdit edit;
    edit.addAcceptedSuffix("eds");
    edit.setText("before");
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);
    const DragResult result = drag(&edit, files(urls));
    // Enter, move and drop all follow the same decision.
    const bool accepted = !taken.isEmpty();
    QCOMPARE(result.enter, accepted);
    QCOMPARE(result.move, accepted);
    QCOMPARE(result.drop, accepted);
    QCOMPARE(edit.text(), accepted ? taken : QStringLiteral("before"));
    // returnPressed fires once for a taken drop and never for a refused one.
    QCOMPARE(returns.size(), accepted ? 1 : 0);
}

void TestCustomLineEdit::nothingAcceptedWithoutSuffix()
{
    CustomLineEdit edit;
    // Drops and dragging are on from construction, yet with no accepted suffix nothing is taken.
    QVERIFY(edit.acceptDrops());
    QVERIFY(edit.dragEnabled());
    edit.setText("before");
    const DragResult file = drag(&edit, files({QUrl::fromLocalFile("/tmp/x.eds")}));
    QVERIFY(!file.enter && !file.drop);
    // Dragged text is refused even where a plain line edit would take it.
    edit.addAcceptedSuffix("eds");
    const DragResult text = drag(&edit, plainText("/tmp/x.eds"));
    QVERIFY(!text.enter && !text.move && !text.drop);
    QCOMPARE(edit.text(), QStringLiteral("before"));
}

void TestCustomLineEdit::returnPressedCanBeSwitchedOff()
{
    CustomLineEdit edit;
    edit.addAcceptedSuffix("dcf");
    // The drop is still taken and the text set; only the signal is left out.
    edit.setInvokeReturnPressed(false);
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);
    QVERIFY(drag(&edit, files({QUrl::fromLocalFile("/tmp/x.dcf")})).drop);
    QCOMPARE(edit.text(), QStringLiteral("/tmp/x.dcf"));
    QCOMPARE(returns.size(), 0);
}

QTEST_MAIN(TestCustomLineEdit)
#include "tst_customlineedit.moc"
