/*
 * A proxy style that redraws a chosen set of elements and passes everything else to its base
 * style. Dock widget frames and titles are drawn as nothing. Splitters get dots, and header empty
 * areas get a gradient. The header given to setVerticalWidget has its labels turned upright. Tool
 * buttons are laid out by hand. A second style, made by name through QStyleFactory, draws branch
 * and tab-close indicators when it exists. Item views centre check indicators for items that
 * report AlignHCenter under a private role.
 */
#include "quessaappstyle.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// Items return alignment flags under this role; only the AlignHCenter bit is tested, in
// subElementRect.
constexpr int centredAlignmentRole = Qt::UserRole + 250;

// f percent of a and the rest of b, channel by channel, with a's alpha.
QColor mix(const QColor &a, const QColor &b, int f)
{
    // Integer division truncates each term: mix(black, white, 60) gives 0 + 255*40/100 = 102 per
    // channel.
    return QColor(a.red() * f / 100 + b.red() * (100 - f) / 100,
                  a.green() * f / 100 + b.green() * (100 - f) / 100,
                  a.blue() * f / 100 + b.blue() * (100 - f) / 100, a.alpha());
}

} // namespace

// The factory returns null for an unknown name, and every use checks for that. Otherwise the style
// is parented to this object, so it is deleted with it.
QuessaAppStyle::QuessaAppStyle(QStyle *baseStyle, QString defaultStyleName)
    : QProxyStyle(baseStyle)
    , mDefaultStyle(QStyleFactory::create(defaultStyleName))
{
    if (mDefaultStyle)
        mDefaultStyle->setParent(this);
}

QuessaAppStyle::~QuessaAppStyle() = default;

QString QuessaAppStyle::getDefaultStyleName() const
{
    return mDefaultStyle ? mDefaultStyle->objectName() : QString();
}

void QuessaAppStyle::setVerticalWidget(QWidget *header)
{
    // Only compared by address in drawControl and never dereferenced.
    mVerticalWidget = header;
}

QColor QuessaAppStyle::darkShade()
{
    return QColor(0, 0, 0, 255);
}

QColor QuessaAppStyle::lightShade()
{
    return QColor(255, 255, 255, 255);
}

void QuessaAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_FrameDockWidget:
        return;
    case PE_IndicatorBranch:
    case PE_IndicatorTabClose:
        // Without a default style the base style draws them.
        if (mDefaultStyle) {
            mDefaultStyle->drawPrimitive(element, option, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QuessaAppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case CE_HeaderLabel: {
        const auto *header = qobject_cast<const QHeaderView *>(widget);
        const auto *headerOption = qstyleoption_cast<const QStyleOptionHeader *>(option);
        // Applies only while that header is horizontal; other headers, and the same header when
        // vertical, fall through to the base style.
        if (header && header->orientation() == Qt::Horizontal && header == mVerticalWidget) {
            // Not a header option: nothing to rotate, and nothing sensible to draw.
            if (headerOption) {
                painter->save();
                // With the origin at the section's bottom-right corner and the axes turned a
                // quarter back, text drawn at 0,0 reads upward, with its glyphs to the left of the
                // right edge.
                painter->translate(option->rect.bottomRight());
                painter->rotate(-90);
                painter->drawText(0, 0, headerOption->text);
                painter->restore();
            }
            return;
        }
        break;
    }
    case CE_Splitter:
        drawSplitterDots(option, painter);
        return;
    case CE_DockWidgetTitle:
        return;
    case CE_ToolBoxTabShape:
        // The panel is sunken when the tab is pressed or on, has a 1-pixel line and is filled with
        // the button brush.
        qDrawShadePanel(painter, option->rect, option->palette,
                        option->state & (State_Sunken | State_On), 1,
                        &option->palette.brush(QPalette::Button));
        return;
    case CE_HeaderEmptyArea:
        drawHeaderEmptyArea(option, painter, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QuessaAppStyle::drawSplitterDots(const QStyleOption *option, QPainter *painter) const
{
    const QRect &r = option->rect;
    // Nine dot pairs are drawn, at offsets -32 to 32 in steps of 8. A 2x3 light block sits under a
    // 1x2 dark one, so a highlight shows below and to the right. A horizontal splitter gets a
    // column of them, otherwise a row; a rect under 2 pixels gets nothing.
    if (r.width() < 2 || r.height() < 2)
        return;
    const QPoint c = r.center();
    for (int d = -32; d <= 32; d += 8) {
        if (option->state & State_Horizontal) {
            painter->fillRect(c.x() + 1, c.y() + d, 2, 3, lightShade());
            painter->fillRect(c.x() + 1, c.y() + d, 1, 2, darkShade());
        } else {
            painter->fillRect(c.x() + d, c.y() - 1, 3, 2, lightShade());
            painter->fillRect(c.x() + d, c.y() + 1, 2, 1, darkShade());
        }
    }
}

void QuessaAppStyle::drawHeaderEmptyArea(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QRect &r = option->rect;
    const QColor button = option->palette.button().color();
    const QColor light = button.lighter(104);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    const QBrush &window = option->palette.brush(QPalette::Window);
    // The window brush's gradient stops are reused when it has any. Otherwise the button colour
    // fades toward a 4% lighter shade, with a step between 0.5 and 0.501: for a grey of 200 and a
    // light shade of 208, the colours there are 203 and 204.
    if (window.gradient()) {
        gradient.setStops(window.gradient()->stops());
    } else {
        gradient.setColorAt(0, button);
        gradient.setColorAt(0.5, mix(button, light, 60));
        gradient.setColorAt(0.501, mix(button, light, 40));
        gradient.setColorAt(0.92, light);
        gradient.setColorAt(1, light);
    }
    painter->fillRect(r, QBrush(gradient));

    painter->save();
    const auto *header = qobject_cast<const QHeaderView *>(widget);
    // A vertical header gets a faint line just above the area and a stronger one down its right
    // edge; any other widget gets a faint line left of it and a stronger one along its bottom.
    // save and restore keep the pens local.
    if (header && header->orientation() == Qt::Vertical) {
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawLine(r.left() - 1, r.top() - 1, r.right() - 1, r.top() - 1);
        painter->setPen(QColor(0, 0, 0, 80));
        painter->drawLine(r.topRight(), r.bottomRight());
    } else {
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() - 1);
        painter->setPen(QColor(0, 0, 0, 80));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}

QRect QuessaAppStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const QRect r = QProxyStyle::subElementRect(element, option, widget);
    const auto *itemOption = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (!itemOption)
        return r;
    // Only item-view options whose item reports AlignHCenter under the private role are changed;
    // everything else keeps the base rect.
    const QVariant alignment = itemOption->index.data(centredAlignmentRole);
    if (alignment.isNull() || !(alignment.toUInt() & Qt::AlignHCenter))
        return r;
    if (element == SE_ItemViewItemCheckIndicator) {
        // The indicator is centred in the item: for x 10, width 100 and an indicator 16 wide, the
        // left edge is 10 + 50 - 8 = 52.
        return QRect(option->rect.x() + option->rect.width() / 2 - r.width() / 2, r.top(), r.width(), r.height());
    }
    // The focus rect is stretched from x 0 to the base rect's right edge.
    if (element == SE_ItemViewItemFocusRect)
        return QRect(0, r.top(), r.left() + r.width(), r.height());
    return r;
}

void QuessaAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    // Only tool buttons are drawn here; a tool-button control without a tool-button option draws
    // nothing.
    if (control != CC_ToolButton) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (const auto *toolOption = qstyleoption_cast<const QStyleOptionToolButton *>(option))
        drawToolButton(toolOption, painter, widget);
}

void QuessaAppStyle::drawToolButton(const QStyleOptionToolButton *option, QPainter *painter,
                                    const QWidget *widget) const
{
    // Going through proxy() lets overrides in an outer style apply to every part drawn below.
    const QStyle *style = proxy();
    const QRect button = style->subControlRect(CC_ToolButton, option, SC_ToolButton, widget);
    QRect menuArea = style->subControlRect(CC_ToolButton, option, SC_ToolButtonMenu, widget);

    // Auto-raise buttons lose Raised unless they are both hovered and enabled. Sunken always
    // reaches the menu part, but reaches the button part only when it is the active subcontrol, so
    // pressing the arrow leaves the main part up.
    State buttonState = option->state & ~State_Sunken;
    if ((option->state & State_AutoRaise)
        && !((option->state & State_MouseOver) && (option->state & State_Enabled)))
        buttonState &= ~State_Raised;
    State menuState = buttonState;
    if (option->state & State_Sunken) {
        menuState |= State_Sunken;
        if (option->activeSubControls & SC_ToolButton)
            buttonState |= State_Sunken;
    }

    QStyleOption panel = *option;
    // The button panel is drawn only when there is a state to show.
    if ((option->subControls & SC_ToolButton) && (buttonState & (State_Sunken | State_On | State_Raised))) {
        panel.rect = button;
        panel.state = buttonState;
        style->drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
    }

    if (option->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        // Only the base option is copied. The rect sits 3 pixels inside the button and, for a
        // split button, stops short of the arrow part.
        focus.rect.adjust(3, 3, -3, -3);
        if (option->features & QStyleOptionToolButton::MenuButtonPopup)
            focus.rect.adjust(0, 0, -style->pixelMetric(PM_MenuButtonIndicator, option, widget), 0);
        style->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }

    QStyleOptionToolButton label = *option;
    label.state = buttonState;
    const int frame = style->pixelMetric(PM_DefaultFrameWidth, option, widget);
    label.rect = button.adjusted(frame, frame, -frame, -frame);
    style->drawControl(CE_ToolButtonLabel, &label, painter, widget);

    if (option->subControls & SC_ToolButtonMenu) {
        // The drop-down area always ends at the last pixel column of the button.
        menuArea.moveRight(option->rect.width() - 2);
        // For a width of 40, the area first ends at column 38 and then grows to column 39.
        menuArea.setRight(menuArea.right() + 1);
        panel.rect = menuArea;
        panel.state = menuState;
        if (menuState & (State_Sunken | State_On | State_Raised))
            style->drawPrimitive(PE_IndicatorButtonDropDown, &panel, painter, widget);
        style->drawPrimitive(PE_IndicatorArrowDown, &panel, painter, widget);
    } else if (option->features & QStyleOptionToolButton::HasMenu) {
        const int m = style->pixelMetric(PM_MenuButtonIndicator, option, widget);
        const QRect &o = option->rect;
        QStyleOptionToolButton arrow = *option;
        // A small arrow goes in the bottom-right corner: for m 12 on a 40x30 rect at 0,0, it is
        // 6x6 at 32,22.
        arrow.rect = QRect(o.right() + 5 - m, o.top() + o.height() - m + 4, m - 6, m - 6);
        style->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}

int QuessaAppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    // 0 turns off the popup-menu style of combo box lists.
    case SH_ComboBox_Popup:
        return 0;
    case SH_ToolTip_WakeUpDelay:
        // Widgets with the fastTooltip property set show tooltips at once.
        if (widget && widget->property("fastTooltip").toBool())
            return 0;
        break;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
