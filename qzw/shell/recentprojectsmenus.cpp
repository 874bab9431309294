/*
 * Rebuilds the two project submenus from RecentProjects on each rebuild call, replacing the menus
 * of the call before, and turns every entry into an openRequested signal carrying the entry's full
 * path. The object is a child of the window and so lives as long as it does.
 */
#include "recentprojectsmenus.h"

#include "recentprojects.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSettings>

RecentProjectsMenus::RecentProjectsMenus(QAction *recentAction, QAction *exampleAction, QWidget *window)
    : QObject(window)
    , recentAction(recentAction)
    , exampleAction(exampleAction)
    , window(window)
{
}

QAction *RecentProjectsMenus::addEntry(QMenu *menu, const QString &text, const QString &path)
{
    QAction *entry = menu->addAction(text);
    entry->setData(path);
    // The path is captured by value, so each entry's signal carries its own copy.
    connect(entry, &QAction::triggered, this, [this, path] { Q_EMIT openRequested(path); });
    return entry;
}

void RecentProjectsMenus::rebuild(const QString &stackPath, const QString &projectFolder)
{
    // A rebuild may come from an entry of the old menu, so that one goes once it is idle.
    if (recentMenu)
        recentMenu->deleteLater();
    recentMenu = new QMenu(tr("&Recent Projects"), window);
    QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
    for (const QString &path : RecentProjects::listed(settings))
        addEntry(recentMenu, path, path);
    recentAction->setMenu(recentMenu.data());
    recentAction->setText(tr("&Recent Projects"));

    if (exampleMenu)
        exampleMenu->deleteLater();
    const QString stack = RecentProjects::stackFolder(stackPath, projectFolder);
    if (stack.isEmpty()) {
        // Without a stack folder the action is left without a menu and disabled; the old example
        // menu has already been scheduled for deletion above.
        exampleAction->setMenu(static_cast<QMenu *>(nullptr));
        exampleAction->setText(tr("Specify path to protocol stack in settings to list example projects"));
        exampleAction->setToolTip(tr("If the path to the stack is specified in the settings dialog, the examples "
                                     "projects will be listed here after restart of the tool."));
        exampleAction->setEnabled(false);
        return;
    }
    exampleMenu = new QMenu(tr("&Example Projects"), window);
    for (const auto &folder : RecentProjects::examples(stack)) {
        QMenu *submenu = exampleMenu->addMenu(folder.first);
        for (const QString &path : folder.second)
            addEntry(submenu, path.mid(stack.size() + 1), path);
    }
    exampleAction->setMenu(exampleMenu.data());
    exampleAction->setText(tr("&Example Projects"));
    exampleAction->setToolTip(QString());
    exampleAction->setEnabled(true);
}
