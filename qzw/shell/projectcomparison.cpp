#include "projectcomparison.h"

#include "projectdiffdialog.h"
#include "shelledition.h"

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QDebug>

ProjectComparison::ProjectComparison(QWidget *dialogParent)
    : QObject(dialogParent)
    , dialogParent(dialogParent)
    , otherDatabase(new ObjectDataBase(this))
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

int ProjectComparison::countDifferences(const QString &projectPath)
{
    ProjectDiffDialog *shown = prepare();
    return shown->compareWithProject(projectPath) ? shown->getDifferenceCount() : -1;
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
