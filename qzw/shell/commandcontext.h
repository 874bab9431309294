#pragma once

#include <QString>

class ObjectDataBase;

// What the window's command groups need to know of the project on screen.
class CommandContext
{
public:
    virtual ~CommandContext() = default;

    virtual ObjectDataBase *projectDatabase() const = 0;
    virtual ObjectDataBase *profileDatabase() const = 0;
    // Empty while the project has no file.
    virtual QString projectFolder() const = 0;
    virtual QString projectName() const = 0;
    // The position of the line selection, the line on screen.
    virtual int selectedLine() const = 0;
    // The index of the page on screen in the tool box.
    virtual int currentPage() const = 0;
    // The page shown saves; every page catches up with pending changes.
    virtual void flushPage() = 0;
    virtual bool expertMode() const = 0;
    // The communication profile read at start-up has ended: the import dialogs read into
    // the line it fills.
    virtual void waitForProfile() = 0;
    // A command that changes or replaces the project asks this in its own handler (so no
    // path around a disabled menu reaches its work): false, after saying why, while the
    // window waits for a generation, a question, the busy note or the EnergyBus Apply review.
    // command is the command's name as the user sees it.
    virtual bool mayChangeProject(const QString &command) = 0;
};
