#pragma once

#include "database/objectdatabase.h"

#include <QObject>
#include <QPointer>

class CommandContext;
class DebugConsoleDialog;
class FileImportDialog;
class J1939ProjectImportDialog;
class LinePages;
class ProjectTranformatorGui;
class RawCANProjectImportDialog;
class Reporter;
class SearchSettingDialog;
class QWidget;
namespace Ui {
class ZvqMainWindow;
}

// The tool commands of the window: the Edit menu on the page shown, Import File for the
// protocol of the line on screen, the settings dialog, the search, the project transformer
// and the debug console.
class ToolCommands : public QObject
{
    Q_OBJECT

public:
    ToolCommands(CommandContext *context, Reporter *reporter, LinePages *pages, Ui::ZvqMainWindow *ui,
                 QWidget *window);
    ~ToolCommands() override;

    void connectActions();
    // The import dialogs follow this project: they close when it is replaced (New, Open) or
    // when the line they import into is removed.
    void setProjectDatabase(ObjectDataBase *db);

    void importFile();
    void openSettings();
    void openTransformer();
    void showSearch();
    // The search of the generator output page: the dialog centred over the window.
    void searchFor(const QString &text);
    // The debug console has no menu entry: every fourth right-click on the window shows it.
    void countRightClick();
    void resetRightClicks() { rightClicks = 0; }

private:
    void editShownPage(int action);
    void openFileImportDialog(quint8 line);
    void openJ1939ImportDialog(quint8 line);
    void openRawImportDialog(quint8 line);
    void projectChanged(const ObjectDataBase::ChangeSet &change);

    CommandContext *context;
    Reporter *reporter;
    LinePages *pages;
    Ui::ZvqMainWindow *ui;
    QWidget *window;
    QPointer<ObjectDataBase> project;
    QPointer<SearchSettingDialog> searchDialog;
    QPointer<DebugConsoleDialog> debugConsole;
    QPointer<FileImportDialog> fileImportDialog;
    QPointer<J1939ProjectImportDialog> j1939ImportDialog;
    QPointer<RawCANProjectImportDialog> rawImportDialog;
    QPointer<ProjectTranformatorGui> transformerWindow;
    int rightClicks = 0;
};
