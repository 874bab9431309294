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

