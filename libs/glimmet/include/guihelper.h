#pragma once

#include "glimmet_global.h"

#include <QMessageBox>
#include <QString>
#include <QVariant>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSettings;
class QTableWidget;

// Message boxes centred over a parent window, and saving and restoring the input widgets of a
// form in the settings, each under its object name. A widget with the dynamic property
// "ExcludeSaving" (whatever its value) is left out; tables take part only with "SaveTable".
// Without a settings object the application's settings scope is used (organisation and the
// application property "AppNameWithVersion"), or the given INI file.
class GLIMMET_EXPORT GuiHelper
{
public:
    GuiHelper() {}
    GuiHelper &operator=(const GuiHelper &) { return *this; }
    GuiHelper &operator=(GuiHelper &&) { return *this; }

    // Modal box; the parent only places it. Gives the standard button that closed it. In a run
    // nobody answers (UnattendedBoxes) the box is a line on standard error instead.
    static int showMessageBox(QWidget *parent, QString title, QString text, QString informativeText,
                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
    // Non-modal box as a child of the parent; nothing without a parent. Always -1.
    static int showNonBlockingMessageBox(QWidget *parent, QString title, QString text, QString informativeText,
                                         QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);

    static void saveSettings(QWidget *form, const QString &group, const QString &fileName = QString(),
                             QSettings *settings = nullptr);
    // False when the settings hold no such group (nothing is changed then).
    static bool restoreSettings(QWidget *form, const QString &group, const QString &fileName = QString(),
                                QSettings *settings = nullptr);
    static void saveSetting(const QString &group, const QString &key, const QVariant &value,
                            const QString &fileName = QString(), QSettings *settings = nullptr);
    static QVariant restoreSetting(const QString &group, const QString &key, const QString &fileName = QString(),
                                   QSettings *settings = nullptr);

    // Selects the first item whose user-role data equals the value; index gets its row, or the
    // item count when there is none.
    static bool setComboboxValue(QComboBox *comboBox, const QVariant &value, int *index = nullptr);
    static void makeLabelBold(QLabel *label, bool bold);
    // The owner's context menu of that name, made once and emptied for refilling. A menu made
    // anew for each popup would leave the owner's long-lived actions tied to the deleted one on
    // the accessibility bus, where they then no longer show in the next menu.
    static QMenu *reusableMenu(QWidget *owner, const QString &name);
    // Names a control by its label, such as the row or column of the table cell it sits in. On
    // Linux a combo box reads its current entry as its name, so its label goes into its
    // description there too.
    static void setAccessibleLabel(QWidget *widget, const QString &label);
    // Gives the line edit Qt's clear button, named: Qt's shows only an icon.
    static void enableClearButton(QLineEdit *edit, const QString &buttonName);
    // A text the view cuts short (a narrow column, a deep branch) shows in full as the item's
    // tooltip while the item has none of its own.
    static void showCutTextAsToolTip(QAbstractItemView *view);

private:
    static void saveTable(QTableWidget *table, QSettings &settings);
    static void restoreTable(QTableWidget *table, QSettings &settings);
};
