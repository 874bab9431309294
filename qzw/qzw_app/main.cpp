#include "database/objectdatabase.h"
#include "vorlinbaseapplication.h"
#include "zvqmainwindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    VorlinBaseApplication app(argc, argv, QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vorlin.example"));
    app.initSettings(3);
    QApplication::setStartDragTime(100);
    QApplication::setStartDragDistance(10);

    ObjectDataBase projectDatabase;
    const ObjectDataBase::NODE_DATA_T nodeRecord;
    projectDatabase.createNewDataBase();
    projectDatabase.addNode(0, nodeRecord);
    const QString name = QCoreApplication::applicationName();
    if (name.contains(QLatin1String("CANopen")))
        projectDatabase.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("%1").arg(1));
    else if (name.contains(QLatin1String("J1939")))
        projectDatabase.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("%1").arg(2));

    ObjectDataBase profileDatabase;
    profileDatabase.createNewDataBase();
    profileDatabase.addNode(0, nodeRecord);
    profileDatabase.removeUnusedStrings();

    int result = 0;
    {
        ZvqMainWindow window(QCoreApplication::arguments());
        window.setProjectDatabase(&projectDatabase);
        window.setProfileDatabase(&profileDatabase);
        window.showPagesForLine(0, false);
        if (!QCoreApplication::arguments().contains(QStringLiteral("-hidden")))
            window.show();

        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.size() > 1 && arguments.at(1) != QLatin1String("-j1939")
            && !arguments.at(1).contains(QLatin1String("--")))
            window.openProject(arguments.at(1));
        else
            window.doThingsAfterStartup();
        qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
        QTimer::singleShot(0, &window, &ZvqMainWindow::doThingsAfter1Second);
        QObject::connect(&window, &ZvqMainWindow::sigInstrumentFunctions, &app,
                         &VorlinBaseApplication::onInstrumentFunctionChanged, Qt::DirectConnection);
        result = QApplication::exec();
    }
    // The window goes first, then the databases (each deletes its working file).
    return result;
}
