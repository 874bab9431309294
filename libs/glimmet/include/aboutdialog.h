#pragma once

#include "glimmet_global.h"

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// About box: a caller's heading above the project's contact block and the notice on the Qt
// licence. Close ends the dialog's life, so every About command builds a new one.
class GLIMMET_EXPORT AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent);
    ~AboutDialog() override;

    void setAboutText(const QString &text);

private Q_SLOTS:
    void on_pushButton_clicked();

private:
    Ui::AboutDialog *ui;
};
