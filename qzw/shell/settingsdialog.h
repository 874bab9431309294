#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>

namespace Ui {
class SettingsDialog;
}

// The Options menu's "Settings": edits the application settings (groups "General" and
// "EDSChecker", read on opening; OK writes those the user changed) and seven settings of the
// open project, which the main window hands in and takes back by index (setValue / getValue).
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Index of the project values exchanged with the main window.
    enum ProjectValue {
        PostGenEnabled = 0,
        PostGenCommand = 1,
        PostGenArguments = 2,
        PostGenWait = 3,
        GenerateML = 4,
        DisableDocu = 5,
        StackPath = 6,
        ProjectValueCount = 7,
    };

    SettingsDialog(QWidget *parent, bool j1939Edition);
    ~SettingsDialog() override;

    // The project's MiscSettings item behind an index; empty for other indices.
    static QString projectKey(int index);
    // Other indices are ignored, or give an invalid QVariant.
    void setValue(int index, const QVariant &value);
    QVariant getValue(int index) const;
    // Whether the user changed the value since setValue; the caller stores only those.
    bool isChanged(int index) const;

public Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_btnFileSelect_clicked();
    void on_btnPathSelect_clicked();
    void on_gbProjectPostGen_toggled(bool checked);
    void on_gbGlobalPostGen_toggled(bool checked);

private:
    // Every application setting of the dialog as OK would write it.
    QList<QPair<QString, QVariant>> applicationValues() const;

    Ui::SettingsDialog *ui;
    bool j1939Edition;
    // As read on opening: OK writes only the keys whose value differs.
    QList<QPair<QString, QVariant>> readValues;
    QVariant projectValuesGiven[ProjectValueCount];
};
