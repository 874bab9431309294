#pragma once

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QObject>
#include <QPointer>

class BaseMainForm;
class CANSignalForm;
class CANopenStackSettingsFormV4;
class DeviceDescriptionForm;
class GeneralSettingsForm3;
class GeneratorOutputForm;
class J1939SettingsForm;
class J1939SignalForm;
class ObjectDictionaryForm;
class Ombrel;
class QToolBox;
class QToolButton;

// The editor pages in the window's tool box: which pages the type of the line on screen
// shows, their titles, the page left saving itself, and every page catching up on what
// changed while it was not shown. Shift+wheel over the tool box steps through the pages.
class LinePages : public QObject
{
    Q_OBJECT

public:
    // The pages are the owner's children; typeButton names the type of the line shown.
    LinePages(QToolBox *toolBox, QToolButton *typeButton, QWidget *owner);

    void setDatabase(ObjectDataBase *db);
    bool setProfileDatabase(ObjectDataBase *db);

    void showPagesForLine(uchar line, bool blockSignals);
    void removeLinePages();
    void setPageEnabled(QWidget *page, bool enabled);
    // The pages of a line carry its number in their titles.
    void retitle(uchar line);
    // After New the pages the line's type has no use for are switched off; after an open
    // only the editing pages follow the type.
    void applyLineTypeAfterNew(LineType type);
    void applyLineTypeAfterOpen(LineType type);

    // The page shown saves; every page catches up with pending changes.
    void flush();
    // The page that was on screen before the current change of page, if it is an editor.
    BaseMainForm *shownPage() const;
    // Pages hear of a new project's content queued; they catch up at once and write nothing:
    // a later save writes only the fields the user edits.
    void catchUp();
    void showOutputPage();

    ObjectDictionaryForm *objectDictionary() const;
    GeneratorOutputForm *generatorOutput() const;
    J1939SignalForm *j1939Signals() const;
    CANSignalForm *canSignals() const;
    Ombrel *ombrel() const;

public Q_SLOTS:
    void setLine(uchar line);
    void setExpertMode(bool active);
    // The tool box changed to the page at index: the page left saves.
    void pageActivated(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBox *toolBox;
    QToolButton *typeButton;
    QWidget *owner;
    QPointer<ObjectDataBase> projectDatabase;
    QPointer<GeneralSettingsForm3> generalSettingsForm;
    QPointer<CANopenStackSettingsFormV4> stackSettingsForm;
    QPointer<J1939SettingsForm> j1939SettingsForm;
    QPointer<J1939SignalForm> j1939SignalForm;
    QPointer<ObjectDictionaryForm> objectDictionaryForm;
    QPointer<DeviceDescriptionForm> deviceDescriptionForm;
    QPointer<CANSignalForm> canSignalForm;
    QPointer<GeneratorOutputForm> generatorOutputForm;
    QPointer<Ombrel> ombrelForm;
    int lastPageIndex = -1;
    quint64 lastWheelTimestamp = 0;
};
