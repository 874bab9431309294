#pragma once

#include "basemainform.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The device-description facts of one CANopen line that the EDS, XDD and HTML writers read
// from the DescriptionSettings table: bit rates, LSS, self-starting, dummy mapping, vendor and
// product texts, granularity, comment and additional EDS sections. The page holds nothing of
// its own: it shows its line's rows when told of a change and writes every item back when the
// main window asks it to save.
class DeviceDescriptionForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit DeviceDescriptionForm(QWidget *parent = nullptr);
    ~DeviceDescriptionForm() override;

    quint8 line() const { return pageLine; }

public Q_SLOTS:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(uchar currentLine);
    void on_btnResetChanges_clicked();

private:
    void buildWidgets();
    QCheckBox *addCheckBox(const QString &item, const QString &objectName, const QString &caption);
    QLineEdit *addLineEdit(const QString &item, const QString &objectName);
    void loadLine();
    void reportFailedWrites(quint8 line, const QStringList &items, const QString &reason);

    // The items in the order they are written, with the widget that shows each.
    QList<QPair<QString, QCheckBox *>> checkBoxes;
    QList<QPair<QString, QLineEdit *>> lineEdits;
    QComboBox *cbGranularity = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QPlainTextEdit *teAdditional = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *comboBox = nullptr;
    QPushButton *btnResetChanges = nullptr;

    bool saving = false;
    // Until the page has shown its line's values, its widgets hold placeholders that a save
    // must not write over the stored ones.
    bool shown = false;
    quint8 pageLine = 0;
};
