#pragma once

#include "glimmet_global.h"

#include <QLineEdit>
#include <QString>

// A line edit that behaves like a link: a completed left click emits clicked with the stored
// link, and a non-empty link shows the pointing-hand cursor.
class GLIMMET_EXPORT ClickableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ClickableLineEdit(QWidget *parent = nullptr);

    // The text becomes the tooltip; the displayed text stays as it is.
    void setLinkText(const QString &text, const QString &link);

Q_SIGNALS:
    void clicked(QString link);

public Q_SLOTS:
    void clear();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString link;
    bool pressed = false;
};
