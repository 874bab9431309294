/*
 * Turns a line edit into a drop target for one local file. Drag enter and drag move accept only
 * when the first dropped URL is a local file with a registered suffix. A drop writes that file's
 * absolute path as the text and, with the invoke flag set, emits returnPressed as if the user had
 * confirmed the entry.
 */
#include "customlineedit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

CustomLineEdit::CustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
}

void CustomLineEdit::addAcceptedSuffix(const QString &suffix)
{
    acceptedSuffixes.append(suffix);
}

void CustomLineEdit::setInvokeReturnPressed(bool invoke)
{
    invokeReturnPressed = invoke;
}

QString CustomLineEdit::acceptedFile(const QMimeData *data) const
{
    // Only the first of several dragged files decides.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return QString();
    const QFileInfo file(url.toLocalFile());
    // The suffix is the part after the last dot and is compared case-sensitively: with "csv"
    // registered, "data.CSV" and "data.csv.bak" are refused.
    if (!acceptedSuffixes.contains(file.suffix()))
        return QString();
    return file.absoluteFilePath();
}

// The line edit's own drag handling is bypassed, so dragged plain text is refused as well.
void CustomLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CustomLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CustomLineEdit::dropEvent(QDropEvent *event)
{
    const QString file = acceptedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    setText(file);
    if (invokeReturnPressed)
        Q_EMIT returnPressed();
}
