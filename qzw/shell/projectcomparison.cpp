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
    , otherDatabase(new ObjectDataBase(this))
    , cleanState(new ObjectDataBase(this))
{
    // A comparison opens its own file into this database and reports a failure there.
    if (!otherDatabase->createNewDataBase())
        qWarning() << "comparison database:" << otherDatabase->getLastError();
}

ProjectDiffDialog *ProjectComparison::prepare()
{
    if (!dialog)
        dialog = new ProjectDiffDialog(dialogParent);
    const Tabs tabs = tabsFor(project);
    dialog->setTabsShown(tabs.canopen, tabs.j1939, tabs.rawCan);
    dialog->setDatabase(project);
    dialog->setOtherDatabase(otherDatabase);
    dialog->setMultiLine(true);
    return dialog;
}

void ProjectComparison::rememberCleanState()
{
    hasCleanState = project && cleanState->openCopyOf(project);
    if (project && !hasCleanState)
        qWarning() << "unchanged project state:" << cleanState->getLastError();
}

int ProjectComparison::countDifferences(const QString &projectPath)
{
    ProjectDiffDialog *shown = prepare();
    if (hasCleanState && otherDatabase->openCopyOf(cleanState)) {
        if (!shown->compareWithLoaded(projectPath))
            return -1;
    } else if (projectPath.isEmpty() || !shown->compareWithProject(projectPath)) {
        return -1;
    }
    return shown->getDifferenceCount() + countSettingDifferences(project, otherDatabase);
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
