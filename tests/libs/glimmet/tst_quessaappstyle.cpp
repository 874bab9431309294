/*
 * Checks QuessaAppStyle, built over a Fusion base, by painting single controls into off-screen
 * images and reading back pixels, rectangles and style hints. Each test makes its own style from
 * QStyleFactory and fills a QImage with mid-grey through blank(). It paints with a QPainter scoped
 * in braces, so painting has ended before any pixel is read. Results are compared with pixelsOf()
 * bounding boxes or with single pixel reads. The tool-button test puts RecordingStyle in front of
 * the style, so the parts the style draws through proxy() can be inspected.
 */
#include "quessaappstyle.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

namespace {

// Mid-grey differs from both black and white, so any pixel still equal to this colour was left
// untouched by the style.
const QColor background(0x80, 0x80, 0x80);

QImage blank(int w, int h)
{
    // ARGB32 makes pixel() return exact QRgb values, and an opaque fill gives alpha 255, so
    // comparisons with qRgb() match.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

// Bounding box of the pixels of one colour.
QRect pixelsOf(const QImage &image, QRgb colour)
{
    // A default QRect is null, and uniting it with a 1x1 rect yields that rect, so the box grows
    // from the first match. Example: matches at (3,17) and (3,82) give QRect(3,17,1,66). With no
    // match the null rect is returned.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Sits in front of the style under test, which draws its parts through proxy(), and
// remembers where the drop-down parts of a tool button went.
class RecordingStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Only the two drop-down primitives are logged, with the rect each was given, and every
    // primitive is still passed on so painting proceeds normally.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorArrowDown || element == PE_IndicatorButtonDropDown)
            drawn.append({element, option->rect});
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // It is mutable because drawPrimitive is const, and entries stay in call order.
    mutable QList<QPair<PrimitiveElement, QRect>> drawn;
};

} // namespace

class TestQuessaAppStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultStyleName();
    void splitterDots_data();
    void splitterDots();
    void headerEmptyAreaEdges_data();
    void headerEmptyAreaEdges();
    void headerEmptyAreaTakesWindowGradient();
    void styleHints();
    void toolButtonDropDownEndsAtLastColumn();
    void centredCheckIndicator();
};

void TestQuessaAppStyle::defaultStyleName()
{
    // The names are compared lower-cased, so only the spelling of the looked-up style matters; an
    // unknown name must yield an empty string.
    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Windows");
    QCOMPARE(style.getDefaultStyleName().toLower(), QStringLiteral("windows"));
    QuessaAppStyle unknown(QStyleFactory::create("Fusion"), "NoSuchStyle");
    QCOMPARE(unknown.getDefaultStyleName(), QString());
}

void TestQuessaAppStyle::splitterDots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QRect>("black");   // empty: nothing drawn

    // Centre of a 100-pixel side starting at 0 is 49 (QRect::center rounds down).
    QTest::newRow("1 pixel wide") << QSize(1, 100) << true << QRect();
    // A side only one pixel thick leaves no room for dots, so the whole image must stay blank.
    QTest::newRow("1 pixel high") << QSize(100, 1) << false << QRect();
    // On a 6-wide handle the dots sit in column 3 and span 66 rows, starting 32 rows above the
    // centre: rows 17 to 82.
    QTest::newRow("vertical handle") << QSize(6, 100) << true << QRect(3, 49 - 32, 1, 64 + 2);
    QTest::newRow("horizontal handle") << QSize(100, 6) << false << QRect(49 - 32, 3, 64 + 2, 1);
}

void TestQuessaAppStyle::splitterDots()
{
    QFETCH(QSize, size);
    QFETCH(bool, horizontal);
    QFETCH(QRect, black);

    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Fusion");
    QImage image = blank(size.width(), size.height());
    QStyleOption option;
    option.rect = QRect(QPoint(0, 0), size);
    // State_Horizontal goes with the tall handle, whose dots run down the y axis; the loop below
    // relies on this pairing.
    option.state = horizontal ? QStyle::State_Horizontal : QStyle::State_None;
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_Splitter, &option, &painter);
    }
    // A null expected rect means the painted image must equal a fresh blank one, pixel for pixel.
    if (black.isNull()) {
        QCOMPARE(image, blank(size.width(), size.height()));
        return;
    }
    QCOMPARE(pixelsOf(image, qRgb(0, 0, 0)), black);
    // Nine dots: count the black runs along the handle.
    int dots = 0;
    bool inDot = false;
    const int length = horizontal ? size.height() : size.width();
    // This walks the line through the dot column or row and counts rising edges: each change from
    // non-black to black starts a new dot.
    for (int i = 0; i < length; ++i) {
        const QPoint p = horizontal ? QPoint(black.x(), i) : QPoint(i, black.y());
        const bool isBlack = image.pixel(p) == qRgb(0, 0, 0);
        dots += isBlack && !inDot;
        inDot = isBlack;
    }
    QCOMPARE(dots, 9);
    // Only the presence of some white pixel is checked, not where it is.
    QVERIFY(pixelsOf(image, qRgb(255, 255, 255)).isValid());
}

void TestQuessaAppStyle::headerEmptyAreaEdges_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("vertical") << int(Qt::Vertical);
    QTest::newRow("horizontal") << int(Qt::Horizontal);
}

// The darker edge (alpha 80) is on the right of a vertical header, at the bottom otherwise.
void TestQuessaAppStyle::headerEmptyAreaEdges()
{
    QFETCH(int, orientation);
    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Fusion");
    // The header is passed as the widget so the style can read its orientation.
    QHeaderView header{Qt::Orientation(orientation)};
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 30);
    // With white Button and Window colours the interior must come out pure white (grey 255), while
    // one edge must be more than 20 levels darker.
    option.palette.setColor(QPalette::Button, Qt::white);
    option.palette.setBrush(QPalette::Window, Qt::white);
    QImage image = blank(40, 30);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, &header);
    }
    const int inner = qGray(image.pixel(20, 15));
    const int right = qGray(image.pixel(39, 15));
    const int bottom = qGray(image.pixel(20, 29));
    QCOMPARE(inner, 255);
    if (orientation == Qt::Vertical) {
        QVERIFY(right < 255 - 20);
        QCOMPARE(bottom, inner);
    } else {
        QVERIFY(bottom < 255 - 20);
        QCOMPARE(right, inner);
    }
}

void TestQuessaAppStyle::headerEmptyAreaTakesWindowGradient()
{
    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Fusion");
    // The gradient is one unit long, but the checks need red to dominate row 0 and blue to
    // dominate row 99. That only holds if the gradient is spread over the 101-pixel height rather
    // than spent in the first pixel.
    QLinearGradient windowGradient(0, 0, 0, 1);
    windowGradient.setColorAt(0, Qt::red);
    windowGradient.setColorAt(1, Qt::blue);
    QStyleOption option;
    option.rect = QRect(0, 0, 10, 101);
    option.palette.setBrush(QPalette::Window, QBrush(windowGradient));
    QImage image = blank(10, 101);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter);
    }
    QVERIFY(qRed(image.pixel(5, 0)) > 240);
    QVERIFY(qBlue(image.pixel(5, 0)) < 15);
    QVERIFY(qBlue(image.pixel(5, 99)) > 240);
    QVERIFY(qRed(image.pixel(5, 99)) < 15);
}

void TestQuessaAppStyle::styleHints()
{
    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Fusion");
    QWidget fast, slow, plain;
    fast.setProperty("fastTooltip", true);
    slow.setProperty("fastTooltip", false);
    // The baseline comes from a plain Fusion style, so only the deviations of QuessaAppStyle are
    // tested.
    const int normal = QStyleFactory::create("Fusion")->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    // A true fastTooltip property gives zero delay. A false property, a missing property or no
    // widget all fall back to the Fusion value.
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &fast), 0);
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &slow), normal);
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &plain), normal);
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), normal);
    // The combo-box popup hint is forced to 0 whatever the base returns.
    QCOMPARE(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
}

void TestQuessaAppStyle::toolButtonDropDownEndsAtLastColumn()
{
    auto *inner = new QuessaAppStyle(QStyleFactory::create("Fusion"), "Fusion");
    // The QProxyStyle constructor takes ownership of inner and becomes its proxy, so inner's
    // drawing calls through proxy() land in RecordingStyle::drawPrimitive.
    RecordingStyle recorder(inner);
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 60, 24);
    // MenuButtonPopup with both sub-controls makes the style draw a separate drop-down part beside
    // the button.
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    option.text = "Go";
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    QImage image = blank(60, 24);
    {
        QPainter painter(&image);
        // Drawing starts at inner, not at the recorder, so only the calls inner makes through
        // proxy() are recorded.
        inner->drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
    }
    // Exactly two parts must be recorded, with the drop-down frame before the arrow. Both must end
    // at column 59, the last of the 60-wide rect, because right() is left + width - 1.
    QCOMPARE(recorder.drawn.size(), 2);
    QCOMPARE(recorder.drawn.at(0).first, QStyle::PE_IndicatorButtonDropDown);
    for (const auto &part : recorder.drawn)
        QCOMPARE(part.second.right(), 59);
}

void TestQuessaAppStyle::centredCheckIndicator()
{
    QuessaAppStyle style(QStyleFactory::create("Fusion"), "Fusion");
    // The model supplies a real index, whose data the style reads when placing the indicator.
    QStandardItemModel model(1, 1);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.index = model.index(0, 0);
    const QRect plain = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr);
    // Setting AlignHCenter under UserRole + 250 switches to centring. The indicator keeps its
    // size, and its left edge moves to 100 minus half its width, so a 13-pixel indicator gives 100
    // - 6 = 94.
    model.setData(option.index, uint(Qt::AlignHCenter), Qt::UserRole + 250);
    const QRect centred = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr);
    QCOMPARE(centred.size(), plain.size());
    QCOMPARE(centred.left(), 100 - plain.width() / 2);
}

QTEST_MAIN(TestQuessaAppStyle)
#include "tst_quessaappstyle.moc"
