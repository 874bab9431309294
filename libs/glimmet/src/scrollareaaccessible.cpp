#include "scrollareaaccessible_p.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>

namespace {

// The scroll area as a client area whose children are its child widgets (viewport, scroll bar
// containers, corner widget), each asked for only while it exists.
class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }
};

QAccessibleInterface *scrollAreaFactory(const QString &className, QObject *object)
{
    // Asked per class of the object's class chain, most derived first: Qt's own interfaces of
    // item views, text edits and MDI areas match their classes before this one is reached.
    if (className != QLatin1String("QAbstractScrollArea") && className != QLatin1String("QScrollArea"))
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

namespace glimmet_private {

void installScrollAreaAccessibility()
{
    // Factories installed later are asked first, so this one precedes Qt's widget factory.
    QAccessible::removeFactory(scrollAreaFactory);
    QAccessible::installFactory(scrollAreaFactory);
}

} // namespace glimmet_private
