#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class CommandContext;
class HelpViewerDialog;
class ManualHandler;
class QMenuBar;
class QToolButton;
class Reporter;
class QWidget;
namespace Ui {
class ZvqMainWindow;
}

// The Help menu: the help of the page on screen, the edition's PDF manuals, the change log,
// About, and asking the update service for a newer version.
class HelpCommands : public QObject
{
    Q_OBJECT

public:
    // Product code sent to the update service.
    static constexpr const char *updateProductCode = "47120";
    // Product codes in the names of the PDF manuals below "doc".
    static constexpr const char *canopenManualCode = "zpcanopen";
    static constexpr const char *j1939ManualCode = "zpj1939";

    HelpCommands(CommandContext *context, Reporter *reporter, QWidget *window);
    ~HelpCommands() override;

    // The help topic of the page at pageIndex of the tool box.
    static QString helpTopic(int pageIndex, bool energyBusEdition);
    // The edition's PDF manuals, in the order they open.
    static QStringList manualPaths();

    // Connects the menu's entries; the manuals found below "doc" get a menu of their own.
    void connectActions(Ui::ZvqMainWindow *ui, QMenuBar *menuBar);

    void showHelp();
    void openManuals();
    void showChangelog();
    void showAbout();
    // Sends nothing while no update service is configured.
    void startUpdateCheck();
    // The user's own check: nothing is sent without a configured service; the user is told so
    // instead of silence.
    void checkForUpdates();
    // The service's answer: a box for the user's own check, else an update button.
    void newVersion(const QString &newVersionString, const QString &productCode, bool newerVersion);

private:
    CommandContext *context;
    Reporter *reporter;
    QWidget *window;
    Ui::ZvqMainWindow *ui = nullptr;
    QPointer<HelpViewerDialog> helpDialog;
    QPointer<ManualHandler> manualHandler;
    QPointer<QToolButton> updateButton;
    bool manualUpdateCheck = false;
};
