#pragma once

#include "basemainform.h"

// Stand-ins for the editor pages of the subsystems not built yet. Each offers what the main
// window uses of its page (object name, line and expert-mode slots) and shows a note; the
// page's own subsystem replaces it.
class StandInPage : public BaseMainForm
{
    Q_OBJECT

public:
    explicit StandInPage(QWidget *parent = nullptr);

    // What the main window has told the page, for the tests.
    int lineChanges = 0;
    quint8 line = 0;
    bool expertMode = false;

public Q_SLOTS:
    void lineHandle(quint8 newLine);
    void updateData(ObjectDataBase::ChangeSet) override {}
    void saveData() override {}
    void handleExpertMode(bool active) override { expertMode = active; }
};

class CANopenStackSettingsFormV4 : public StandInPage
{
    Q_OBJECT
public:
    CANopenStackSettingsFormV4(quint8 line, QWidget *parent = nullptr);
};

class J1939SettingsForm : public StandInPage
{
    Q_OBJECT
public:
    using StandInPage::StandInPage;
};

class J1939SignalForm : public StandInPage
{
    Q_OBJECT
public:
    using StandInPage::StandInPage;
};

class DeviceDescriptionForm : public StandInPage
{
    Q_OBJECT
public:
    using StandInPage::StandInPage;
};

class CANSignalForm : public StandInPage
{
    Q_OBJECT
public:
    using StandInPage::StandInPage;
};

class Ombrel : public StandInPage
{
    Q_OBJECT
public:
    explicit Ombrel(QWidget *parent = nullptr);
    void startBlinking() {}
    void stopBlinking() {}
};

class ObjectDictionaryForm : public StandInPage
{
    Q_OBJECT
public:
    using StandInPage::StandInPage;
    void setExpertFlag(bool flag) { expertFlag = flag; }
    bool setProfileDatabase(ObjectDataBase *db);
    void setMultiLine(bool on) { multiLine = on; }
    bool isMultiLine() const { return multiLine; }

    bool expertFlag = false;
    bool profileLoaded = false;
    // The last object asked for; -1 before any.
    int shownIndex = -1;
    int shownSubIndex = -1;

public Q_SLOTS:
    void gotoIndex(ushort index) { shownIndex = index; }
    void gotoSubIndex(ushort index, uchar subIndex)
    {
        shownIndex = index;
        shownSubIndex = subIndex;
    }

private:
    QPointer<ObjectDataBase> profileDatabase;
};
