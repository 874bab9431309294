#include "database/objectdatabase.h"
#include "startoptions.h"
#include "vorlinbaseapplication.h"
#include "zvqmainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>

// Each edition is a program of its own, built from this entry with its product name.
#ifndef QZW_PRODUCT_NAME
#define QZW_PRODUCT_NAME "J1939 Zymoplan"
#endif

int main(int argc, char *argv[])
{
    VorlinBaseApplication app(argc, argv, QStringLiteral(QZW_PRODUCT_NAME), QStringLiteral("4.2.0"));
    QCoreApplication::setApplicationName(QStringLiteral(QZW_PRODUCT_NAME));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vorlin.example"));
    app.initSettings(3);
    QApplication::setStartDragTime(100);
    QApplication::setStartDragDistance(10);
    // What killed runs left (working copies, temporary folders) goes at start.
    ObjectDataBase::sweepLeftovers();

    // The empty project stands until the first open or New replaces it.
    ObjectDataBase projectDatabase;
    const ObjectDataBase::NODE_DATA_T nodeRecord;
    if (!projectDatabase.createNewDataBase() || !projectDatabase.addNode(0, nodeRecord))
        qWarning() << "empty project not created:" << projectDatabase.getLastError();
    if (const int type = StartOptions::emptyProjectLineType(QCoreApplication::applicationName());
        type != 0 && !projectDatabase.setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(type)))
        qWarning() << "line type of the empty project not set:" << projectDatabase.getLastError();

    ObjectDataBase profileDatabase;
    if (!profileDatabase.createNewDataBase() || !profileDatabase.addNode(0, nodeRecord))
        qWarning() << "profile database not created:" << profileDatabase.getLastError();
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
        const QString projectPath = StartOptions::projectPathArgument(arguments);
        if (projectPath.isEmpty()) {
            window.doThingsAfterStartup();
        } else {
            if (!window.openProject(projectPath))
                window.startProjectNotOpened();
            window.loadProfileDatabase301();
        }
        qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
        QTimer::singleShot(0, &window, &ZvqMainWindow::doThingsAfter1Second);
        QObject::connect(&window, &ZvqMainWindow::sigInstrumentFunctions, &app,
                         &VorlinBaseApplication::onInstrumentFunctionChanged, Qt::DirectConnection);
        result = QApplication::exec();
    }
    // The window goes first, then the databases (each deletes its working file).
    return result;
}
