#pragma once

#include <QDialog>

namespace Ui {
class IndexDestinationDialog;
}

// Asks for the name and the index under which the object in the copy buffer is pasted.
// OK and Cancel only set the results and hide the dialog, so exec() never reports acceptance:
// the caller reads getDestinationIndex(), which is 0 unless OK was pressed.
class IndexDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    IndexDestinationDialog(const QString &objectName, ushort index, QWidget *parent = nullptr);
    ~IndexDestinationDialog() override;

    ushort getDestinationIndex() const { return destinationIndex; }
    QString getObjectName() const { return objectName; }

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::IndexDestinationDialog *ui;
    QString objectName;
    ushort destinationIndex = 0;
};
