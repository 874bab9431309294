#pragma once

#include "glimmet_global.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// A transparent widget, invisible to the mouse, that paints one faint text centred in a
// rectangle with the largest font of the series 400, 370, ... 10 points that lets it fit.
// The font is recomputed only when the widget's size changed by more than 30 pixels.
class GLIMMET_EXPORT TextOverlay : public QWidget
{
    Q_OBJECT

public:
    TextOverlay(const QString &text, QWidget *parent = nullptr);

    // Both corners lie inside the rectangle. Neither recomputes the font nor repaints.
    void setCoords(const QPoint &topLeft, const QPoint &bottomRight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void calcNewTextSize();

    QString text;
    QRect rectangle;
    QSize lastSize{0, 0};
};
