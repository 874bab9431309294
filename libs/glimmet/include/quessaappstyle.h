#pragma once

#include "glimmet_global.h"

#include <QPointer>
#include <QProxyStyle>

class QStyleOptionToolButton;

// Style of the GUI programs: the base style draws almost everything; branch indicators and
// tab close buttons come from the platform's default style, splitters show grip dots, header
// empty areas a soft gradient, and a chosen horizontal header can rotate its labels.
class GLIMMET_EXPORT QuessaAppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QuessaAppStyle(QStyle *baseStyle, QString defaultStyleName);
    ~QuessaAppStyle() override;

    QString getDefaultStyleName() const;
    void setVerticalWidget(QWidget *header);
    static QColor darkShade();
    static QColor lightShade();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    void drawSplitterDots(const QStyleOption *option, QPainter *painter) const;
    void drawHeaderEmptyArea(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawToolButton(const QStyleOptionToolButton *option, QPainter *painter, const QWidget *widget) const;

    QPointer<QStyle> mDefaultStyle;
    // Compared by address only.
    const QWidget *mVerticalWidget = nullptr;
};
