/*
 * A line edit that acts as a link. A left press followed by a left release emits clicked with the
 * stored link, even an empty one, wherever the release lands. setLinkText puts the text in the
 * tooltip and shows a pointing cursor while a link is set; clear drops the link and the cursor.
 */
#include "clickablelineedit.h"

#include <QMouseEvent>

ClickableLineEdit::ClickableLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void ClickableLineEdit::setLinkText(const QString &text, const QString &link)
{
    setToolTip(text);
    if (link.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    this->link = link;
}

void ClickableLineEdit::clear()
{
    link.clear();
    unsetCursor();
    QLineEdit::clear();
}

void ClickableLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
    QLineEdit::mousePressEvent(event);
}

void ClickableLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Where the button is released does not matter.
    if (event->button() == Qt::LeftButton && pressed) {
        pressed = false;
        Q_EMIT clicked(link);
    }
    QLineEdit::mouseReleaseEvent(event);
}
