#pragma once

#include <QDialog>

namespace Ui {
class SelectSubindexDialog;
}

// Asks for the sub-index at which a new sub-object is added: one of the offered numbers or a
// typed decimal number.
class SelectSubindexDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectSubindexDialog(QWidget *parent = nullptr);
    ~SelectSubindexDialog() override;

    void setSubIndexList(const QList<uchar> &subIndices);
    // The shown text as a decimal number, lower 8 bits; 0 for text that is no such number.
    uchar getSelectedSubIndex() const;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::SelectSubindexDialog *ui;
};
