#pragma once

#include "database/objectdatabase.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class SubSelectDialog;
}

// Asks for the line, object and sub-index a sub-object is moved to. Offered are the RECORD
// objects and the ARRAY objects of the given data type from 0x2000 to 0xBFFF of every project
// line, with their sub-indices and the free places after them. The choice is read back from
// the shown texts; an empty list gives 0.
class SubSelectDialog : public QDialog
{
    Q_OBJECT

public:
    // Offered as extra place for a new sub-object below the usual upper range.
    static constexpr quint8 spareSubIndex = 128;

    SubSelectDialog(ObjectDataBase *database, ushort dataType, QWidget *parent = nullptr);
    ~SubSelectDialog() override;

    uchar getSelectedLine() const;
    ushort getSelectedIndex() const;
    uchar getSelectedSubIndex() const;

    void fillIndexCombo(uchar line);
    void fillSubCombo(uchar line, ushort index);

private Q_SLOTS:
    void on_cbLine_currentIndexChanged(int index);
    void on_cbIndex_activated(int index);
    void on_cbSub_activated(int index);
    void on_buttonBox_accepted();

private:
    Ui::SubSelectDialog *ui;
    QPointer<ObjectDataBase> database;
    ushort dataType = 0;
};
