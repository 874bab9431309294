/*
 * Tests a text overlay widget that lets mouse events through and has a fully transparent window
 * colour. It draws its text in Arial at a point size fitted to a rectangle set with setCoords.
 * Without a rectangle the font is 10 points. With one, the size steps down from 400 in steps of 30
 * until the text fits. It is computed again only when a resize differs by more than 30 pixels from
 * the size used at the last computation. paintsFaintText renders the widget off screen to check
 * how dark its ink is.
 */
#include "textoverlay.h"

#include <QPainter>
#include <QTest>

class TestTextOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transparentToTheMouse();
    void nullRectangleEndsAtTenPoints();
    void fontFitsTheRectangle();
    void onlyLargeResizesRecompute();
    void paintsFaintText();
};

void TestTextOverlay::transparentToTheMouse()
{
    TextOverlay overlay("Demo");
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(overlay.palette().color(QPalette::Window).alpha(), 0);
}

void TestTextOverlay::nullRectangleEndsAtTenPoints()
{
    QWidget parent;
    TextOverlay overlay("Demo", &parent);
    // No rectangle was set, so resizing must settle the font at 10 points.
    parent.show();
    overlay.resize(200, 100);
    QCoreApplication::processEvents();
    QCOMPARE(overlay.font().pointSize(), 10);
    QCOMPARE(overlay.font().family(), QStringLiteral("Arial"));
}

void TestTextOverlay::fontFitsTheRectangle()
{
    QWidget parent;
    TextOverlay overlay("Demo", &parent);
    // The test checks the text against a width of 600 and a height of 200 for these corners.
    overlay.setCoords(QPoint(0, 0), QPoint(599, 199));
    parent.show();
    overlay.resize(600, 200);
    const int size = overlay.font().pointSize();
    // Sizes run 400, 370, 340 and so on; for example 130 passes, because (400 - 130) % 30 == 0.
    QVERIFY2(size > 10 && size < 400 && (400 - size) % 30 == 0, qPrintable(QString::number(size)));
    // The largest of the series that fits: 30 points more would not.
    QFont larger = overlay.font();
    larger.setPointSize(size + 30);
    const QFontMetrics metrics(larger);
    // The next larger size must overflow the width or the height, which shows the overlay picked
    // the largest size that fits.
    QVERIFY(metrics.horizontalAdvance("Demo") >= 600 || metrics.height() >= 200);
    const QFontMetrics fitting(overlay.font());
    QVERIFY(fitting.horizontalAdvance("Demo") < 600 && fitting.height() < 200);
}

void TestTextOverlay::onlyLargeResizesRecompute()
{
    QWidget parent;
    TextOverlay overlay("Demo", &parent);
    overlay.setCoords(QPoint(0, 0), QPoint(599, 199));
    parent.show();
    overlay.resize(600, 200);
    const int fitted = overlay.font().pointSize();
    QVERIFY(fitted > 10);

    // A new rectangle alone changes nothing.
    overlay.setCoords(QPoint(0, 0), QPoint(0, 0));
    QCOMPARE(overlay.font().pointSize(), fitted);
    // 630 x 230 is exactly 30 more in each direction than 600 x 200, which is not enough for a new
    // computation.
    overlay.resize(630, 230);
    QCOMPARE(overlay.font().pointSize(), fitted);
    // Measured from the size of the last computation, not of the last resize.
    overlay.resize(631, 200);
    QCOMPARE(overlay.font().pointSize(), 10);

    overlay.setCoords(QPoint(0, 0), QPoint(599, 199));
    // The height now differs by 30 from the 631 x 200 of the last computation, so nothing is
    // recomputed even though the rectangle is back.
    overlay.resize(631, 230);
    QCOMPARE(overlay.font().pointSize(), 10);
    // 162 is 38 below 200, so the size is computed again from the restored rectangle and matches
    // the first result.
    overlay.resize(631, 162);
    QCOMPARE(overlay.font().pointSize(), fitted);
}

void TestTextOverlay::paintsFaintText()
{
    // Wide glyphs give enough ink to measure, and render works without showing the widget.
    TextOverlay overlay("MMMM");
    overlay.setCoords(QPoint(0, 0), QPoint(199, 99));
    overlay.resize(200, 100);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // This starts at white (gray 255) and keeps the darkest gray level found among all pixels.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    // Black at alpha 10 over white: a few steps below white, never darker.
    QVERIFY2(darkest < 255 && darkest >= 240, qPrintable(QString::number(darkest)));
}

QTEST_MAIN(TestTextOverlay)
#include "tst_textoverlay.moc"
