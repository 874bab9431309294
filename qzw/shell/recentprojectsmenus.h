#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

// The Recent Projects and Example Projects menus of the File menu. Their entries ask to open
// a project; what they list comes from RecentProjects.
class RecentProjectsMenus : public QObject
{
    Q_OBJECT

public:
    RecentProjectsMenus(QAction *recentAction, QAction *exampleAction, QWidget *window);

    // Lists the recent projects, and the examples below the stack folder the project's stack
    // path names (relative to the project folder).
    void rebuild(const QString &stackPath, const QString &projectFolder);

Q_SIGNALS:
    void openRequested(const QString &path);

private:
    QAction *addEntry(QMenu *menu, const QString &text, const QString &path);

    QAction *recentAction;
    QAction *exampleAction;
    QWidget *window;
    QPointer<QMenu> recentMenu;
    QPointer<QMenu> exampleMenu;
};
