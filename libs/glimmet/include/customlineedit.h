#pragma once

#include "glimmet_global.h"

#include <QLineEdit>
#include <QStringList>

class QMimeData;

// A line edit that takes a dropped local file whose suffix is registered (exactly, case
// included): its text becomes the file's absolute path and, unless switched off, returnPressed
// is emitted as if the user had confirmed the entry. Nothing is accepted until a suffix is added.
class GLIMMET_EXPORT CustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomLineEdit(QWidget *parent = nullptr);

    // Without the dot: "eds", not ".eds".
    void addAcceptedSuffix(const QString &suffix);
    void setInvokeReturnPressed(bool invoke);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The local file that a drop of this data would take, or an empty text.
    QString acceptedFile(const QMimeData *data) const;

    QStringList acceptedSuffixes;
    bool invokeReturnPressed = true;
};
