#pragma once

#include <QDialog>

namespace Ui {
class DiffConfigurationDialog;
}

// "Project Diff: Configuration": sub-object properties to ignore at a merge. The choices are
// offered only; nothing reads them yet.
class DiffConfigurationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DiffConfigurationDialog(QWidget *parent = nullptr);
    ~DiffConfigurationDialog() override;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::DiffConfigurationDialog *ui;
};
