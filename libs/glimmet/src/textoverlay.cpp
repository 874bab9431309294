/*
 * Draws a text in faint, nearly transparent black, centred in the rectangle set by setCoords, on a
 * widget that lets mouse events pass through. The Arial font is shrunk in steps until the text
 * fits. It is recomputed only on resizes beyond the threshold, so setCoords has to come before the
 * resize that should use the new rectangle.
 */
#include "textoverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int largestPointSize = 400;
constexpr int pointSizeStep = 30;
// Smaller size changes keep the font, so dragging a splitter does not measure on every pixel.
constexpr int resizeThreshold = 30;
constexpr int textAlpha = 10;

} // namespace

TextOverlay::TextOverlay(const QString &text, QWidget *parent)
    : QWidget(parent)
    , text(text)
{
    setPalette(QPalette(Qt::transparent));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextOverlay::setCoords(const QPoint &topLeft, const QPoint &bottomRight)
{
    rectangle = QRect(topLeft, bottomRight);
}

void TextOverlay::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    if (qAbs(size.width() - lastSize.width()) > resizeThreshold
        || qAbs(size.height() - lastSize.height()) > resizeThreshold) {
        lastSize = size;
        calcNewTextSize();
    }
    QWidget::resizeEvent(event);
}

// Tries 400, 370, 340 points and so on, and keeps the first size whose text is narrower and lower
// than the rectangle. It stops at 10 points, because 10 − 30 is not positive, even if the text
// still does not fit.
void TextOverlay::calcNewTextSize()
{
    QFont candidate(QStringLiteral("Arial"), largestPointSize);
    setFont(candidate);
    for (;;) {
        const QFontMetrics metrics(candidate);
        if (metrics.horizontalAdvance(text) < rectangle.width() && metrics.height() < rectangle.height())
            break;
        if (candidate.pointSize() - pointSizeStep <= 0)
            break;
        candidate.setPointSize(candidate.pointSize() - pointSizeStep);
    }
    setFont(candidate);
}

void TextOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(QColor(0, 0, 0, textAlpha));
    painter.drawText(rectangle, Qt::AlignCenter, text);
}
