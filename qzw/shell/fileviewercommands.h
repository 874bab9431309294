#pragma once

#include <QObject>
#include <QString>

class CommandContext;
class Reporter;
class QWidget;
namespace Ui {
class ZvqMainWindow;
}

// The File Viewer menu: the files the generators and exporters wrote into the project
// folder, shown in the file viewer or handed to the desktop. A per-line file ("name_L")
// stands in for the project-wide one when that is missing.
class FileViewerCommands : public QObject
{
    Q_OBJECT

public:
    FileViewerCommands(CommandContext *context, Reporter *reporter, QWidget *window);

    // Connects the menu's entries and shows those whose files exist as the menu opens.
    void connectActions(Ui::ZvqMainWindow *ui);
    void updateMenu();

    // Empty while the project has never been saved.
    QString projectFilePath(const QString &fileName) const;
    QString projectOrLineFile(const QString &suffix) const;
    QString xddFilePath() const;

    void openFileViewer(const QString &path);
    // Hands a file to the desktop's program for it; says so when it is missing or refused.
    static void openWithDesktop(Reporter *reporter, const QString &path, const QString &what);

private:
    // False, after saying that the file named by what does not exist yet, while the project
    // has never been saved.
    bool hasFolder(const QString &what) const;

    CommandContext *context;
    Reporter *reporter;
    QWidget *window;
    Ui::ZvqMainWindow *ui = nullptr;
};
