// Modeless dialogs and windows of the main window through Quit, closing the window, New and
// Open: the program ends cleanly whatever is on screen, and an import dialog never outlives
// the project or the line it imports into.

#include "database/objectdatabase.h"
#include "dialoganswerer.h"
#include "fileimportdialog.h"
#include "guihelper.h"
#include "lineimportdialog.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The import dialog Import File opens for a line of this type.
QDialog *importDialog(ZvqMainWindow &window, const QString &lineType)
{
    if (lineType == "2")
        return window.findChild<J1939ProjectImportDialog *>();
    if (lineType == "4")
        return window.findChild<RawCANProjectImportDialog *>();
    return window.findChild<FileImportDialog *>();
}

QStringList visibleTopLevels()
{
    QStringList shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << QString::fromLatin1(top->metaObject()->className());
    return shown;
}

// Runs steps inside the application's event loop, as the program runs them, and gives the
// loop's exit code: 0 once Quit has ended it, -1 when it is still running after the steps.
// Its timers belong to the call and stop with it, so none is left to end a later test's loop.
int runInEventLoop(const std::function<void()> &steps)
{
    QTimer start;
    QTimer end;
    start.setSingleShot(true);
    end.setSingleShot(true);
    // The steps end with a Quit: its exit has been asked for. Otherwise the loop ends here.
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    QObject::connect(&start, &QTimer::timeout, [&steps, &end] {
        steps();
        end.start(0);
    });
    start.start(0);
    const int code = QApplication::exec();
    start.stop();
    end.stop();
    return code;
}

} // namespace

class TestModelessWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void endWithImportDialogOpen_data();
    void endWithImportDialogOpen();
    void quitWithEveryWindowOpen();
    void importDialogGoesWithItsLine();
    void quitTwiceEndsOnce_data();
    void quitTwiceEndsOnce();
    void quitDuringFileCommand_data();
    void quitDuringFileCommand();

private:
    // The project as its saved file, opened in the window as the program opens it.
    QString openSaved(ZvqMainWindow &window, const QString &lineType);

    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<DialogAnswerer> answerer;
    QTemporaryDir dir;
};

void TestModelessWindows::init()
{
    setEdition("J1939 Zymoplan", true);
    // A project as New makes it, so an open finds every setting the pages show.
    project.reset(new ObjectDataBase);
    QVERIFY(project->openDataBase(":/databases/data/mtj1939.data", true));
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    answerer.reset(new DialogAnswerer);
}

void TestModelessWindows::cleanup()
{
    answerer.reset();
    project.reset();
    profile.reset();
}

QString TestModelessWindows::openSaved(ZvqMainWindow &window, const QString &lineType)
{
    const QString saved = dir.filePath("saved.zvqp");
    if (!project->setGeneralSetting("line0type", lineType) || !project->saveDatabase(saved))
        return QString();
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    return window.openProject(saved) ? saved : QString();
}

void TestModelessWindows::endWithImportDialogOpen_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QString>("way");
    const QStringList ways{"Quit", "close the window", "title bar, reopen, Quit", "New, Quit", "Open, Quit"};
    const QList<QPair<const char *, const char *>> dialogs{{"file import", "1"}, {"J1939 import", "2"},
                                                           {"raw CAN import", "4"}};
    for (const auto &[name, type] : dialogs)
        for (const QString &way : ways)
            QTest::addRow("%s, %s", name, qPrintable(way)) << "J1939 Zymoplan" << type << way;
    QTest::newRow("EnergyBus edition, file import, Quit") << "EnergyBus Ombrel" << "1" << "Quit";
    QTest::newRow("EnergyBus edition, file import, close the window")
        << "EnergyBus Ombrel" << "1" << "close the window";
}

// Every way the program ends, with an import dialog on screen.
void TestModelessWindows::endWithImportDialogOpen()
{
    QFETCH(QString, edition);
    QFETCH(QString, lineType);
    QFETCH(QString, way);
    setEdition(edition);
    QPointer<QDialog> dialog;
    {
        ZvqMainWindow window({"qzw"});
        const QString saved = openSaved(window, lineType);
        QVERIFY(!saved.isEmpty());
        window.show();
        QAction *import = window.findChild<QAction *>("action_Import_File");
        QAction *quit = window.findChild<QAction *>("actionQuit");
        const int code = runInEventLoop([&] {
            import->trigger();
            dialog = importDialog(window, lineType);
            QVERIFY(dialog && dialog->isVisible());
            if (way == "title bar, reopen, Quit") {
                dialog->windowHandle()->close();
                QVERIFY(QTest::qWaitFor([&] { return !dialog; }));
                import->trigger();
                dialog = importDialog(window, lineType);
                QVERIFY(dialog && dialog->isVisible());
            } else if (way == "New, Quit") {
                window.findChild<QAction *>("actionNew_Project")->trigger();
            } else if (way == "Open, Quit") {
                QVERIFY(window.openProject(saved));
            }
            // The dialog goes with the project it imports into.
            if (way.contains("New") || way.contains("Open"))
                QVERIFY(QTest::qWaitFor([&] { return !dialog; }));
            // Quit after New or Open here finds the Common Settings page's values changed and
            // asks; the answer is no concern of this test.
            if (way.contains("New") || way.contains("Open"))
                answerer->pressStandardButton(QMessageBox::Discard);
            if (way == "close the window")
                window.close();
            else
                quit->trigger();
        });
        if (!way.contains("New") && !way.contains("Open"))
            QVERIFY2(answerer->count() == 0, qPrintable(answerer->seen().value(0).text));
        QCOMPARE(code, 0);
        // Closing the window ends the program from inside its own close: the window is gone
        // with main's end, every other one already now.
        QCOMPARE(visibleTopLevels().filter(QStringLiteral("Dialog")), QStringList());
    }
    QVERIFY(!dialog);
}

// The other modeless windows stay open through Quit together with an import dialog.
void TestModelessWindows::quitWithEveryWindowOpen()
{
    setEdition("CAN Zymoplan");
    GuiHelper::saveSetting("General", "metadata", true);
    ZvqMainWindow window({"qzw"});
    QVERIFY(!openSaved(window, "1").isEmpty());
    window.show();
    const int code = runInEventLoop([&] {
        for (const char *name : {"action_Import_File", "actionSearch_setting", "actionProjecttransformer",
                                 "action_Project_Diff", "actionChangelog", "actionCos_conf_h", "action_Hel_p"})
            window.findChild<QAction *>(name)->trigger();
        for (int i = 0; i < 4; ++i)
            window.on_ZvqMainWindow_customContextMenuRequested(QPoint());
        QVERIFY2(visibleTopLevels().size() >= 7, qPrintable(visibleTopLevels().join(", ")));
        window.findChild<QAction *>("actionQuit")->trigger();
    });
    QVERIFY2(answerer->count() == 0, qPrintable(answerer->seen().value(0).text));
    QCOMPARE(code, 0);
    QCOMPARE(visibleTopLevels(), QStringList());
}

// Deleting the last line closes the import dialog of that line, not that of another.
void TestModelessWindows::importDialogGoesWithItsLine()
{
    for (quint8 line : {1, 2}) {
        QVERIFY(project->addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(project->setGeneralSetting(QStringLiteral("line%1type").arg(line), "2"));
    }
    QVERIFY(project->setGeneralSetting("line0type", "2"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    window.updateLinesComboBox();
    auto *lines = window.findChild<QComboBox *>("linesComboBox");
    lines->setCurrentIndex(lines->findData(1));
    window.findChild<QAction *>("action_Import_File")->trigger();
    QPointer<J1939ProjectImportDialog> dialog = window.findChild<J1939ProjectImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->line(), quint8(1));

    answerer->pressStandardButton(QMessageBox::Yes);
    lines->setCurrentIndex(lines->findData(254));
    QVERIFY(!project->hasNode(2));
    QVERIFY(dialog && dialog->isVisible());

    QTRY_COMPARE(lines->count(), 6);
    lines->setCurrentIndex(lines->findData(0));
    answerer->pressStandardButton(QMessageBox::Yes);
    lines->setCurrentIndex(lines->findData(254));
    QVERIFY(!project->hasNode(1));
    QVERIFY(QTest::qWaitFor([&] { return !dialog; }));
}

void TestModelessWindows::quitTwiceEndsOnce_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("unchanged project") << false;
    QTest::newRow("unsaved change, second Quit while the question is open") << true;
}

// A second Quit, right after the first or while the first one's question is open, is no
// second end and no second question: the program ends once, with 0.
void TestModelessWindows::quitTwiceEndsOnce()
{
    QFETCH(bool, edited);
    ZvqMainWindow window({"qzw"});
    QVERIFY(!openSaved(window, "2").isEmpty());
    window.show();
    QAction *quit = window.findChild<QAction *>("actionQuit");
    if (edited) {
        QVERIFY(project->setGeneralSetting("changed", "1"));
        answerer->answerWith([quit](QWidget *question) {
            quit->trigger();
            // Still the one question, waiting for its answer.
            QVERIFY(question->isVisible());
            qobject_cast<QMessageBox *>(question)->button(QMessageBox::Discard)->click();
        });
    }
    int ends = 0;
    int code = 1;
    {
        // The loop's own timers go with this object, so none of them reaches a later loop.
        QObject context;
        connect(qApp, &QCoreApplication::aboutToQuit, &context, [&ends] { ++ends; });
        QTimer::singleShot(0, &context, [&] {
            quit->trigger();
            quit->trigger();
            QTimer::singleShot(0, &context, [] { QCoreApplication::exit(-1); });
        });
        code = QApplication::exec();
    }
    QCOMPARE(code, 0);
    QCOMPARE(ends, 1);
    QCOMPARE(answerer->count(), edited ? 1 : 0);
    QVERIFY(!window.isVisible());
}

void TestModelessWindows::quitDuringFileCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("closeWindow"); // else File › Quit
    QTest::addColumn<QMessageBox::StandardButton>("commandAnswer"); // NoButton: a chooser comes first
    // What is shown, in order: the command's question or chooser, then what follows of it, then
    // Quit's question where unsaved changes remain.
    QTest::addColumn<QStringList>("shown");
    const QString question = "The current project contains 1 unsaved modifications.";
    const QString quitQuestion = "The project contains unsaved modifications.";
    for (const bool closeWindow : {false, true}) {
        const char *way = closeWindow ? "close the window" : "Quit";
        QTest::addRow("New's question cancelled, %s", way)
            << "New" << closeWindow << QMessageBox::Cancel << QStringList{question, quitQuestion};
        // New replaced the project: nothing is left to ask about.
        QTest::addRow("New's question, discard, %s", way)
            << "New" << closeWindow << QMessageBox::Discard << QStringList{question};
        QTest::addRow("Open's question cancelled, %s", way)
            << "Open" << closeWindow << QMessageBox::Cancel << QStringList{question, quitQuestion};
        QTest::addRow("Open's chooser, %s", way)
            << "Open" << closeWindow << QMessageBox::Discard << QStringList{question, "QFileDialog", quitQuestion};
        QTest::addRow("Save As chooser, %s", way)
            << "Save As" << closeWindow << QMessageBox::NoButton << QStringList{"QFileDialog", quitQuestion};
    }
}

// Quit, or closing the window, while a file command's question or chooser is open is kept:
// once the command has ended the program asks about what is still unsaved and ends, with 0.
void TestModelessWindows::quitDuringFileCommand()
{
    QFETCH(QString, command);
    QFETCH(bool, closeWindow);
    QFETCH(QMessageBox::StandardButton, commandAnswer);
    QFETCH(QStringList, shown);
    ZvqMainWindow window({"qzw"});
    const QString saved = openSaved(window, "2");
    QVERIFY(!saved.isEmpty());
    window.show();
    QVERIFY(project->setGeneralSetting("changed", "1"));
    QAction *quit = window.findChild<QAction *>("actionQuit");
    QAction *action = window.findChild<QAction *>(command == "New"    ? "actionNew_Project"
                                                  : command == "Open" ? "actionOpen_Project"
                                                                      : "actionSave_Project_as");
    QVERIFY(action);
    bool keptOpen = false;
    const auto quitThenAnswer = [&](QWidget *open, const std::function<void(QWidget *)> &answer) {
        if (closeWindow)
            window.close();
        else
            quit->trigger();
        QCoreApplication::processEvents();
        // The question or chooser stays, waiting for its answer; nothing else came up.
        keptOpen = open->isVisible() && QApplication::activeModalWidget() == open;
        answer(open);
    };
    const auto reject = [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); };
    if (commandAnswer == QMessageBox::NoButton) {
        answerer->answerWith([&](QWidget *chooser) { quitThenAnswer(chooser, reject); });
    } else if (shown.contains("QFileDialog")) {
        answerer->pressStandardButton(commandAnswer);
        answerer->answerWith([&](QWidget *chooser) { quitThenAnswer(chooser, reject); });
    } else {
        answerer->answerWith([&](QWidget *box) {
            quitThenAnswer(box, [commandAnswer](QWidget *question) {
                qobject_cast<QMessageBox *>(question)->button(commandAnswer)->click();
            });
        });
    }
    answerer->pressStandardButton(QMessageBox::Discard);
    int ends = 0;
    int code = 1;
    {
        QObject context;
        connect(qApp, &QCoreApplication::aboutToQuit, &context, [&ends] { ++ends; });
        QTimer::singleShot(0, &context, [action] { action->trigger(); });
        // The loop ends here only when the Quit was lost.
        QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(-1); });
        code = QApplication::exec();
    }
    QVERIFY(keptOpen);
    QCOMPARE(code, 0);
    QCOMPARE(ends, 1);
    QStringList seen;
    for (const DialogAnswerer::Seen &one : answerer->seen())
        seen << (one.text.isEmpty() ? one.className : one.text);
    QCOMPARE(seen, shown);
    QVERIFY(!window.isVisible());
    // Nothing was saved on the way.
    ObjectDataBase file;
    QVERIFY(file.openDataBase(saved));
    QCOMPARE(file.getGeneralSetting("changed"), QString());
}

QTEST_MAIN(TestModelessWindows)
#include "tst_modelesswindows.moc"
