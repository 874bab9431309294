#include "projectcomparison.h"

#include "projectdiffdialog.h"
#include "shelledition.h"

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QDebug>
#include <QSet>

#include <functional>

namespace {

// The settings the dialog has no table for (descriptions, EnergyBus devices): every item
// whose value differs counts, so an edit there carries its number too.
int countSettingDifferences(ObjectDataBase *current, ObjectDataBase *other)
{
    int count = 0;
    const auto differing = [&count](const QStringList &currentItems, const QStringList &otherItems,
                                    const std::function<QString(ObjectDataBase *, const QString &)> &read,
                                    ObjectDataBase *a, ObjectDataBase *b) {
        QSet<QString> items(currentItems.cbegin(), currentItems.cend());
        items.unite(QSet<QString>(otherItems.cbegin(), otherItems.cend()));
        for (const QString &item : std::as_const(items))
            count += read(a, item) != read(b, item) ? 1 : 0;
    };
    differing(current->getDescriptionSettingItems(), other->getDescriptionSettingItems(),
              [](ObjectDataBase *db, const QString &item) { return db->getDescriptionSetting(item, 0); }, current,
              other);
    differing(current->getEnergyBusSettingItems(), other->getEnergyBusSettingItems(),
              [](ObjectDataBase *db, const QString &item) { return db->getEnergyBusSetting(item); }, current, other);
    return count;
}

} // namespace

ProjectComparison::ProjectComparison(QWidget *dialogParent)
    : QObject(dialogParent)
    , dialogParent(dialogParent)
{
}

ObjectDataBase *ProjectComparison::fileDatabase()
{
    // Made on first use: a run that compares nothing ("-g") has none.
    if (!otherDatabase) {
        otherDatabase = new ObjectDataBase(this);
        // A comparison opens its own file into this database and reports a failure there.
        if (!otherDatabase->createNewDataBase())
            qWarning() << "comparison database:" << otherDatabase->getLastError();
    }
    return otherDatabase;
}

ProjectDiffDialog *ProjectComparison::prepare()
{
    const bool made = !dialog;
    if (made)
        dialog = new ProjectDiffDialog(dialogParent);
    const Tabs tabs = tabsFor(project);
    dialog->setTabsShown(tabs.canopen, tabs.j1939, tabs.rawCan);
    // Set before the dialog compares: what it loads goes into its own database, never into
    // the unchanged state a count left it with.
    if (!made)
        dialog->setOtherDatabase(fileDatabase());
    dialog->setDatabase(project);
    dialog->setOtherDatabase(fileDatabase());
    dialog->setMultiLine(true);
    dialogLines = project ? project->getNodeList() : QList<quint8>();
    dialogProject = project;
    return dialog;
}

ProjectDiffDialog *ProjectComparison::prepareCount()
{
    // The count walks every line itself; the dialog's own comparison of the line it shows
    // (which setting the project or listing the lines runs once it has a database to compare
    // with) would only repeat it. A new dialog has none yet, so setting it up compares nothing.
    const QList<quint8> lines = project ? project->getNodeList() : QList<quint8>();
    if (dialog && (lines != dialogLines || dialogProject != project))
        return prepare();
    const Tabs tabs = tabsFor(project);
    if (!dialog) {
        dialog = new ProjectDiffDialog(dialogParent);
        dialog->setTabsShown(tabs.canopen, tabs.j1939, tabs.rawCan);
        dialog->setDatabase(project);
        dialog->setMultiLine(true);
        dialogLines = lines;
        dialogProject = project;
    } else {
        dialog->setTabsShown(tabs.canopen, tabs.j1939, tabs.rawCan);
    }
    return dialog;
}

void ProjectComparison::rememberCleanState()
{
    hasCleanState = false;
    if (!project)
        return;
    if (!cleanState) {
        cleanState = new ObjectDataBase(this);
        // The dialog compares against the state in place; should it load a file into it (its
        // own Compare, another line chosen), the state is gone and the file stands for it.
        connect(cleanState, &ObjectDataBase::updateNotify, this, [this](ObjectDataBase::ChangeSet change) {
            if (change.type == ObjectDataBase::ProjectReplaced)
                hasCleanState = false;
        });
    }
    hasCleanState = cleanState->openCopyOf(project);
    if (!hasCleanState)
        qWarning() << "unchanged project state:" << cleanState->getLastError();
}

int ProjectComparison::countDifferences(const QString &projectPath)
{
    ProjectDiffDialog *shown = prepareCount();
    ObjectDataBase *other = nullptr;
    if (hasCleanState) {
        // Compared where it is: the state stays for the next question.
        other = cleanState;
        shown->setOtherDatabase(cleanState);
        if (!shown->compareWithLoaded(projectPath))
            return -1;
    } else {
        other = fileDatabase();
        shown->setOtherDatabase(other);
        if (projectPath.isEmpty() || !shown->compareWithProject(projectPath))
            return -1;
    }
    return shown->getDifferenceCount() + countSettingDifferences(project, other);
}

void ProjectComparison::showDifferences()
{
    if (dialog)
        dialog->show();
}

ProjectComparison::Tabs ProjectComparison::tabsFor(ObjectDataBase *db)
{
    const ShellEdition::Kind edition = ShellEdition::current();
    Tabs tabs{edition != ShellEdition::J1939, edition != ShellEdition::CANopen,
              edition != ShellEdition::J1939 && edition != ShellEdition::CANopen};
    if (db) {
        for (quint8 line : db->getLineList()) {
            const LineType type = db->getLineType(line);
            tabs.canopen = tabs.canopen || ProjectLines::carriesCANopen(type);
            tabs.j1939 = tabs.j1939 || type == LineType::J1939 || type == LineType::CANopenJ1939;
            tabs.rawCan = tabs.rawCan || type == LineType::RawCAN;
        }
    }
    return tabs;
}
