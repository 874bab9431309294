/*
 * Drives the main window of the configuration tool with Qt Test and checks what a user would see.
 * Each test function builds its own window, usually wires in the fresh project and profile
 * databases that init creates, and then acts on it as a user would, through combo items, actions,
 * keys and wheel events. It then checks the tool box pages, the combo texts, the dialogs shown and
 * what the databases hold. A DialogAnswerer answers the boxes and dialogs the window opens and
 * records each one, so questions and refusals are checked through its seen list. setEdition picks
 * the product edition before a window is built, and the anonymous-namespace helpers read the tool
 * box and line combo and choose combo items by their data.
 */
#include "cansignalform.h"
#include "desktopurlcatcher.h"
#include "debugconsoledialog.h"
#include "devicedescriptionform.h"
#include "canopenstacksettingsformv4.h"
#include "dialoganswerer.h"
#include "indexform.h"
#include "subindexform.h"
#include "targetsettingsform.h"
#include "versioninformationmaskform.h"
#include "guihelper.h"
#include "objectdictionaryform.h"
#include "j1939settingsform.h"
#include "j1939signalform.h"
#include "generalsettingsform3.h"
#include "updateservicestandin.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include "ombrel.h"
#include "projectdiffdialog.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>
#include <QSettings>

#include <functional>
#include <memory>

namespace {

using WidgetMaker = std::function<QWidget *()>;

// Returns the tool box item titles in display order, because the tests compare whole ordered lists
// such as Common Settings first and Generator Output last.
QStringList pageTitles(ZvqMainWindow &window)
{
    auto *toolBox = window.findChild<QToolBox *>("tbMain");
    QStringList titles;
    for (int i = 0; i < toolBox->count(); ++i)
        titles.append(toolBox->itemText(i));
    return titles;
}

// The tool bar's line selection (the pages hold combo boxes of their own).
QComboBox *linesCombo(ZvqMainWindow &window)
{
    // The tool bar's line combo is the one that holds an item with data 254, the delete-last-line
    // entry, and that picks it out from the page combos; the function returns null when no combo
    // has such an item.
    for (QComboBox *combo : window.findChildren<QComboBox *>())
        if (combo->findData(254) >= 0)
            return combo;
    return nullptr;
}

QStringList comboTexts(ZvqMainWindow &window)
{
    auto *combo = window.findChild<QComboBox *>("linesComboBox");
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Chooses the combo item carrying the data, as the user would.
void chooseLineItem(ZvqMainWindow &window, int data)
{
    // setCurrentIndex makes the combo emit its index change as a user choice would, so the
    // window's handler runs. Data that no item carries gives index -1.
    auto *combo = window.findChild<QComboBox *>("linesComboBox");
    combo->setCurrentIndex(combo->findData(data));
}

// Adds an object at index, with one sub-index 0 whose sharedlines flag is shared. A failing
// QVERIFY here returns only from this helper, so the calling test carries on with the failure
// already recorded.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, bool shared = false,
               const QString &name = QStringLiteral("unnamed object"))
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    QVERIFY(db.addIndex(line, index, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.sharedlines = shared;
    QVERIFY(db.addSubIndex(line, index, 0, sub));
}

} // namespace

// QTest data columns need a registered metatype, and this lets the page factories travel through
// them, so textBoxesPassTab builds a fresh page for each row.
Q_DECLARE_METATYPE(WidgetMaker)

class TestZvqMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void titleAndGeometry();
    void hiddenStaysUnshown();
    void transformerFollowsMetadata();
    void expertMode_data();
    void expertMode();
    void pagesPerLineType_data();
    void pagesPerLineType();
    void pagesFollowTypeChange();
    void lineChangeReachesPages();
    void j1939PagesActInEveryEdition_data();
    void j1939PagesActInEveryEdition();
    void pageWithoutProjectSaysWhy();
    void shiftWheelStepsPages();
    void addJ1939Line();
    void addCanopenLine_data();
    void addCanopenLine();
    void deleteLastLine();
    void newLineAfterHighest();
    void noLineBeyondProjectLimit();
    void duplicateLastLine();
    void searchRequestCentresDialog();
    void fileViewerMenuShowsExistingFiles();
    void fileViewerOpensPerLineFile_data();
    void fileViewerOpensPerLineFile();
    void fileViewerOnMissingFileSaysSo_data();
    void fileViewerOnMissingFileSaysSo();
    void helpTopicFollowsPage_data();
    void helpTopicFollowsPage();
    void f1ShowsHelpWhereEditionHasIt_data();
    void f1ShowsHelpWhereEditionHasIt();
    void fourthRightClickShowsDebugConsole();
    void manualUpdateCheckShowsAnswer_data();
    void manualUpdateCheckShowsAnswer();
    void updateCheckWithoutServiceSaysSo();
    void automaticAnswersAddOneUpdateButton_data();
    void automaticAnswersAddOneUpdateButton();
    void missingManualIsReported();
    void transformerWindowIsReused();
    void editMenuReachesShownPage();
    void projectDiffOpensComparison();
    void commandsOnEveryLineType_data();
    void commandsOnEveryLineType();
    void labelsAndComparisonFollowLineTypes_data();
    void labelsAndComparisonFollowLineTypes();
    void toolBarShowsIcons();
    void textBoxesPassTab_data();
    void textBoxesPassTab();
    void commandsWhileBusy_data();
    void commandsWhileBusy();
    void untypedLineClaimsNoProtocol_data();
    void untypedLineClaimsNoProtocol();

private:
    // init creates this before every test function and data row, and cleanup destroys it. Windows
    // receive only raw pointers from project.get(), so each window is local to its test body and
    // is gone before cleanup runs.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    // Created for each test so the boxes a window opens are answered and recorded. Tests read
    // count and seen and queue answers with pressStandardButton and answerWith before the action
    // that opens the box.
    std::unique_ptr<DialogAnswerer> answerer;
};

void TestZvqMainWindow::init()
{
    // Several tests switch editions with setEdition; choosing J1939 again here keeps one test's
    // edition from reaching the next.
    setEdition("J1939 Zymoplan", true);
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->setGeneralSetting("line0type", "2"));
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    answerer.reset(new DialogAnswerer);
}

// The answerer goes first, then both databases; the windows are locals of the test bodies and were
// destroyed before this runs.
void TestZvqMainWindow::cleanup()
{
    answerer.reset();
    project.reset();
    profile.reset();
}

// Checks the first-start look: the title with and without a project name appended after " - ", the
// size and position, the manual entry, and that only Common Settings is paged when no project is
// set.
void TestZvqMainWindow::titleAndGeometry()
{
    ZvqMainWindow window({"qzw"});
    QCOMPARE(window.windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0"));
    window.updateWindowTitle("p");
    QCOMPARE(window.windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0 - p"));
    // The default 400 by 400 is below the minimum size.
    QCOMPARE(window.size(), QSize(700, 600));
    // The position 200,200 is the default the window takes on a start with no geometry saved in
    // settings.
    QCOMPARE(window.pos(), QPoint(200, 200));
    // No PDF manuals next to the test: no manuals menu, "&Manual" stays.
    QVERIFY(window.findChild<QAction *>("action_Manual")->isVisible());
    // None of the menu bar's top-level entries may be called "Manuals".
    for (QAction *menu : window.menuBar()->actions())
        QVERIFY(menu->text() != QStringLiteral("Manuals"));
    // With no project database set, the tool box holds the Common Settings page alone.
    QCOMPARE(window.findChild<QToolBox *>("tbMain")->count(), 1);
    QCOMPARE(pageTitles(window), QStringList{"Common Settings"});
    // Building the window must open no box at all.
    QCOMPARE(answerer->count(), 0);
}

// A saved maximized state must not show a window that is started with -hidden, while an ordinary
// start still restores it.
void TestZvqMainWindow::hiddenStaysUnshown()
{
    // Saved before either window exists, so both constructors see it.
    GuiHelper::saveSetting("Geometry", "maximized", true);
    {
        // The inner scope destroys the hidden window before the second window is built. The second
        // check also shows that the hidden window did not clear the saved maximized flag.
        ZvqMainWindow window({"qzw", "-hidden"});
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isMaximized());
    }
    ZvqMainWindow shown({"qzw"});
    QVERIFY(shown.isMaximized());
}

// The project transformer action is visible only when the General/metadata setting is true at the
// time the window is built.
void TestZvqMainWindow::transformerFollowsMetadata()
{
    {
        ZvqMainWindow window({"qzw"});
        QVERIFY(!window.findChild<QAction *>("actionProjecttransformer")->isVisible());
    }
    // Saved between the two windows, and a fresh window is built to pick it up.
    GuiHelper::saveSetting("General", "metadata", true);
    ZvqMainWindow window({"qzw"});
    QVERIFY(window.findChild<QAction *>("actionProjecttransformer")->isVisible());
}

void TestZvqMainWindow::expertMode_data()
{
    // Every Zymoplan edition is expected to start in expert mode, and the EnergyBus edition is
    // not.
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("expert");
    QTest::newRow("J1939") << "J1939 Zymoplan" << true;
    QTest::newRow("CAN") << "CAN Zymoplan" << true;
    QTest::newRow("CANopen") << "CANopen Zymoplan" << true;
    QTest::newRow("EnergyBus") << "EnergyBus Ombrel" << false;
}

// One expert flag per edition drives several widgets: the Import Settings buttons on two pages,
// the object dictionary's expert mode, the device description's cb_1000 box and the checked state
// of the menu action.
void TestZvqMainWindow::expertMode()
{
    QFETCH(QString, edition);
    QFETCH(bool, expert);
    setEdition(edition);
    ZvqMainWindow window({"qzw"});
    // Import Settings is the common settings page's expert-only command.
    QCOMPARE(window.findChild<GeneralSettingsForm3 *>("Common Settings")->findChild<QPushButton *>("btnImportSettings")->isEnabled(),
             expert);
    // The page widgets exist as children of the window even when the tool box lists only Common
    // Settings, so findChild reaches them by object name without any project being set.
    QCOMPARE(window.findChild<CANopenStackSettingsFormV4 *>("CANopen Stack Settings")->findChild<QPushButton *>("btnImportSettings")->isEnabled(),
             expert);
    QCOMPARE(window.findChild<ObjectDictionaryForm *>()->isExpertMode(), expert);
    QCOMPARE(window.findChild<DeviceDescriptionForm *>()->findChild<QCheckBox *>("cb_1000")->isEnabled(), expert);
    QCOMPARE(window.findChild<QAction *>("actionEnable_Expert_Mode")->isChecked(), expert);
    // The EnergyBus edition puts its own device settings page in front of Common Settings.
    if (edition == "EnergyBus Ombrel")
        QCOMPARE(pageTitles(window), (QStringList{"EnergyBus Device Settings", "Common Settings"}));
    // The databases are set after the checks. This row only requires the calls to succeed on a
    // window built in each edition.
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
}

void TestZvqMainWindow::pagesPerLineType_data()
{
    // Expected pages and type button text for each stored line type: "1" CANopen, "2" J1939, "5"
    // both, "4" raw CAN. A non-empty serverSupport is written to the J1939 cia510serversupport
    // setting.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serverSupport");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("button");
    QTest::newRow("CANopen") << "1" << "" << QStringList{"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                                                        "CANopen Object Dictionary", "Generator Output"}
                             << "CANopen";
    // With server support "0", a J1939 line shows no object dictionary; "0x1" adds the dictionary
    // just before Generator Output.
    QTest::newRow("J1939") << "2" << "0" << QStringList{"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                                       "Generator Output"}
                           << "J1939";
    QTest::newRow("J1939 with CiA 510 server") << "2" << "0x1"
                                               << QStringList{"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                                              "CANopen Object Dictionary", "Generator Output"}
                                               << "J1939";
    QTest::newRow("both") << "5" << "" << QStringList{"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                                                     "CANopen Object Dictionary", "J1939 Configuration",
                                                     "J1939 Signal Definition", "Generator Output"}
                          << "both";
    QTest::newRow("raw CAN") << "4" << "" << QStringList{"Common Settings", "CAN ID Database", "Generator Output"} << "raw CAN";
}

void TestZvqMainWindow::pagesPerLineType()
{
    QFETCH(QString, type);
    QFETCH(QString, serverSupport);
    QFETCH(QStringList, pages);
    QFETCH(QString, button);
    QVERIFY(project->setGeneralSetting("line0type", type));
    if (!serverSupport.isEmpty())
        QVERIFY(project->setJ1939Setting("cia510serversupport", serverSupport));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    // A page switched off earlier comes back on.
    window.showPagesForLine(0, true);
    // Disables Generator Output between the two calls. The second showPagesForLine must enable it
    // again, and the loop below checks this on both the tool box item and the widget.
    window.setPageEnabled(window.findChild<QWidget *>("Generator Output"), false);
    window.showPagesForLine(0, false);
    QCOMPARE(pageTitles(window), pages);
    auto *toolBox = window.findChild<QToolBox *>("tbMain");
    for (int i = 0; i < toolBox->count(); ++i)
        QVERIFY(toolBox->isItemEnabled(i) && toolBox->widget(i)->isEnabled());
    // The type button is taken to be the disabled, text-only tool button that has text. If several
    // match, the last one found is used.
    QToolButton *typeButton = nullptr;
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (!b->isEnabled() && b->toolButtonStyle() == Qt::ToolButtonTextOnly && !b->text().isEmpty())
            typeButton = b;
    QVERIFY(typeButton);
    QCOMPARE(typeButton->text(), button);
    auto *dictionary = window.findChild<ObjectDictionaryForm *>();
    // A J1939 line shows the dictionary only with CiA 510 server support, and then editable.
    if (type == "2" && pages.contains("CANopen Object Dictionary")) {
        // Expert mode is switched off first so that the re-show has to turn it back on; if it were
        // left on, the check would pass even if showPagesForLine did nothing.
        dictionary->setExpertFlag(false);
        window.showPagesForLine(0, false);
        QVERIFY(dictionary->isExpertMode());
    }
}

// Changes the type of the line on show and checks that pages of the former type are removed while
// Generator Output stays last.
void TestZvqMainWindow::pagesFollowTypeChange()
{
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line1type", "0"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.showPagesForLine(0, false);
    // A line without a protocol keeps none of the CANopen pages of the line shown before.
    window.showPagesForLine(1, false);
    QCOMPARE(pageTitles(window), (QStringList{"Common Settings", "Generator Output"}));
    // From CANopen to raw CAN: the CANopen pages go, the generator output stays last.
    QVERIFY(project->setGeneralSetting("line1type", "4"));
    window.showPagesForLine(1, false);
    QCOMPARE(pageTitles(window), (QStringList{"Common Settings", "CAN ID Database", "Generator Output"}));
}

// Every edition shows the J1939 pages for a J1939 line, and in every edition they act on the
// project: Add PGN opens its dialog (it once did nothing in the EnergyBus edition), the J1939
// configuration shows what is stored.
void TestZvqMainWindow::j1939PagesActInEveryEdition_data()
{
    QTest::addColumn<QString>("edition");
    // One row per edition, named by the edition string, the EnergyBus edition included.
    for (const char *edition : {"CAN Zymoplan", "J1939 Zymoplan", "CANopen Zymoplan", "EnergyBus Ombrel"})
        QTest::newRow(edition) << edition;
}

void TestZvqMainWindow::j1939PagesActInEveryEdition()
{
    QFETCH(QString, edition);
    setEdition(edition);
    QVERIFY(project->setJ1939Setting("sdm_loop_counter", "1234"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.showPagesForLine(0, false);
    QVERIFY(pageTitles(window).contains("J1939 Signal Definition"));
    QVERIFY(pageTitles(window).contains("J1939 Configuration"));
    auto *settings = window.findChild<J1939SettingsForm *>("J1939 Configuration");
    settings->lineHandle(0);
    QCOMPARE(settings->findChild<QLineEdit *>("edtSDGLoopCounter")->text(), QStringLiteral("1234"));
    auto *signalPage = window.findChild<J1939SignalForm *>("J1939 Signal Definition");
    // Add PGN is found by its text among the page's actions; if several match, the last one is
    // used.
    QAction *addPGN = nullptr;
    for (QAction *action : signalPage->findChildren<QAction *>())
        if (action->text() == QLatin1String("Add PGN"))
            addPGN = action;
    QVERIFY(addPGN);
    // The answerer must record exactly one dialog, of class AddPGNDialog, which shows the page
    // acted on the window's project.
    addPGN->trigger();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().className, QStringLiteral("AddPGNDialog"));
}

// A command of a page that has no project says why it does nothing.
void TestZvqMainWindow::pageWithoutProjectSaysWhy()
{
    // A standalone page that is never given a project must explain, in one box, why Add PGN does
    // nothing; both the main and the informative text are checked.
    J1939SignalForm page;
    for (QAction *action : page.findChildren<QAction *>()) {
        if (action->text() == QLatin1String("Add PGN"))
            action->trigger();
    }
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("Add PGN cannot run."));
    QCOMPARE(answerer->seen().first().informativeText, QStringLiteral("This page has no project to act on."));
}

void TestZvqMainWindow::lineChangeReachesPages()
{
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line1type", "2"));
    QVERIFY(project->setDescriptionSetting("VendorName", "Line one vendor", 1));
    QVERIFY(project->setGeneralSetting("co_node_id", "5,6"));
    // Runs in two editions, and each window is built after setEdition, so it is built under that
    // edition.
    for (const QString edition : {"J1939 Zymoplan", "CANopen Zymoplan"}) {
        setEdition(edition);
        ZvqMainWindow window({"qzw"});
        window.setProjectDatabase(project.get());
        // The combo has to be filled from the project before an item with data 1 can be chosen.
        window.updateLinesComboBox();
        chooseLineItem(window, 1);
        QCOMPARE(window.getCurrentLine(), uchar(1));
        QCOMPARE(window.findChild<J1939SignalForm *>("J1939 Signal Definition")->line(), quint8(1));
        QCOMPARE(window.findChild<J1939SettingsForm *>("J1939 Configuration")->line(), quint8(1));
        QCOMPARE(window.findChild<GeneralSettingsForm3 *>("Common Settings")->getCurrentLine(), uchar(1));
        auto *description = window.findChild<DeviceDescriptionForm *>("CANopen Device Description");
        QCOMPARE(description->line(), quint8(1));
        QCOMPARE(description->findChild<QLineEdit *>("edtVendor")->text(), QString("Line one vendor"));
        auto *stackPage = window.findChild<CANopenStackSettingsFormV4 *>("CANopen Stack Settings");
        QCOMPARE(stackPage->line(), quint8(1));
        // The page reads the project in every edition.
        QCOMPARE(stackPage->findChild<QTableWidget *>("tblCANopenLine")->item(1, 1)->text(), QStringLiteral("6"));
    }
}

void TestZvqMainWindow::shiftWheelStepsPages()
{
    // A raw CAN line gives three pages, Common Settings, CAN ID Database and Generator Output, so
    // index 2 is the last one.
    QVERIFY(project->setGeneralSetting("line0type", "4"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.showPagesForLine(0, false);
    auto *toolBox = window.findChild<QToolBox *>("tbMain");
    toolBox->setCurrentIndex(0);
    // Sends a vertical wheel event with the given delta, modifiers and timestamp at a point inside
    // the tool box, and returns whether it was consumed.
    const auto wheel = [toolBox](int delta, Qt::KeyboardModifiers modifiers, ulong stamp) {
        QWheelEvent event(QPointF(5, 5), toolBox->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // The timestamp is what tells a repeated delivery of one event apart from a new event, as
        // the repeat with stamp 2 below shows.
        event.setTimestamp(stamp);
        // True when the window's filter consumed it.
        return QCoreApplication::sendEvent(toolBox, &event);
    };
    QVERIFY(wheel(120, Qt::ShiftModifier, 1));  // first page: nothing before it, still consumed
    QCOMPARE(toolBox->currentIndex(), 0);
    // A negative delta steps forward one page, from 0 to 1.
    wheel(-120, Qt::ShiftModifier, 2);
    QCOMPARE(toolBox->currentIndex(), 1);
    wheel(-120, Qt::ShiftModifier, 2);  // the same event again
    QCOMPARE(toolBox->currentIndex(), 1);
    // Stamp 3 steps to page 2; stamp 4 would go past the last page, so the index stays at 2.
    wheel(-120, Qt::ShiftModifier, 3);
    wheel(-120, Qt::ShiftModifier, 4);  // last page
    QCOMPARE(toolBox->currentIndex(), 2);
    // Control together with Shift, and no modifier at all, must not step: either would move back
    // to 1 if the window handled it.
    wheel(120, Qt::ShiftModifier | Qt::ControlModifier, 5);
    wheel(120, Qt::NoModifier, 6);
    QCOMPARE(toolBox->currentIndex(), 2);
}

void TestZvqMainWindow::addJ1939Line()
{
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    window.updateLinesComboBox();
    // The question box appears inside the combo's handler, so its answer has to be queued before
    // the item is chosen.
    answerer->pressStandardButton(QMessageBox::Yes);
    chooseLineItem(window, 255);
    QCOMPARE(answerer->seen().value(0).text, QStringLiteral("Do you want to add a new line?"));
    // The title of the question box is the edition and version with two spaces between them, not
    // the window title.
    QCOMPARE(answerer->seen().value(0).title, QStringLiteral("J1939 Zymoplan  4.2.0"));
    QVERIFY(project->hasNode(1));
    QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("2"));
    QVERIFY(project->getIndexList(1).isEmpty());
    QCOMPARE(window.getCurrentLine(), uchar(1));
    // QTRY_COMPARE lets the event loop run, because the combo is refilled after the handler
    // returns. The new line is then selected at index 1.
    QTRY_COMPARE(comboTexts(window), (QStringList{"Line 0 - J1939", "Line 1 - J1939", "Add empty line",
                                                  "Duplicate last line", "Delete last line"}));
    QCOMPARE(window.findChild<QComboBox *>("linesComboBox")->currentIndex(), 1);
}

void TestZvqMainWindow::addCanopenLine_data()
{
    QTest::addColumn<bool>("lineZeroHas1001");
    QTest::newRow("from line 0") << true;
    QTest::newRow("from the profile") << false;
}

void TestZvqMainWindow::addCanopenLine()
{
    QFETCH(bool, lineZeroHas1001);
    setEdition("CAN Zymoplan");
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    const QList<quint16> base{0x1000, 0x1001, 0x1017, 0x1018, 0x1200};
    for (quint16 index : base) {
        if (index != 0x1001 || lineZeroHas1001)
            addObject(*project, 0, index);
        // addNode(255) runs once per index, and QVERIFY requires every call to return true, so
        // adding a node that already exists must succeed.
        QVERIFY(profile->addNode(255, ObjectDataBase::NODE_DATA_T()));
        addObject(*profile, 255, index, false, "profile object");
    }
    addObject(*project, 0, 0x1800);
    addObject(*project, 0, 0x2100, true);
    addObject(*project, 0, 0x2200, false);
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    window.updateLinesComboBox();
    // The CAN edition appends a Change Line Type entry to the combo's commands.
    QCOMPARE(comboTexts(window).last(), QStringLiteral("Change Line Type"));
    answerer->pressStandardButton(QMessageBox::Yes);
    answerer->answerWith([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select CAN protocol for line 1:"));
        dialog->findChild<QPushButton *>("btnCANopen")->click();
    });
    chooseLineItem(window, 255);
    // Both queued answers, the Yes and the protocol choice, must have been used.
    QCOMPARE(answerer->pendingAnswers(), 0);
    QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("1"));
    QList<quint16> expected = base;
    expected.append(0x2100);
    QCOMPARE(project->getIndexList(1), expected);
    QCOMPARE(project->getIndexName(1, 0x1000), lineZeroHas1001 ? QStringLiteral("unnamed object") : QStringLiteral("profile object"));
    QTRY_COMPARE(comboTexts(window).mid(0, 2), (QStringList{"Line 0 - CANopen", "Line 1 - CANopen"}));

    // Changing the line's type keeps its objects and shows the raw CAN page.
    answerer->pressStandardButton(QMessageBox::Yes);
    answerer->answerWith([](QWidget *dialog) { dialog->findChild<QPushButton *>("btnCAN")->click(); });
    chooseLineItem(window, 252);
    QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("4"));
    QCOMPARE(project->getIndexList(1), expected);
    QVERIFY(pageTitles(window).contains("CAN ID Database"));
    QVERIFY(!pageTitles(window).contains("CANopen Object Dictionary"));
}

void TestZvqMainWindow::deleteLastLine()
{
    {
        ZvqMainWindow window({"qzw"});
        window.setProjectDatabase(project.get());
        window.updateLinesComboBox();
        chooseLineItem(window, 254);
        QCOMPARE(answerer->count(), 0);
        QVERIFY(project->hasNode(0));
        QCOMPARE(window.findChild<QComboBox *>("linesComboBox")->currentIndex(), 0);
    }
    for (quint8 line : {1, 2})
        QVERIFY(project->addNode(line, ObjectDataBase::NODE_DATA_T()));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.updateLinesComboBox();
    answerer->pressStandardButton(QMessageBox::No);
    chooseLineItem(window, 254);
    QVERIFY(project->hasNode(2));
    answerer->pressStandardButton(QMessageBox::Yes);
    chooseLineItem(window, 0);
    chooseLineItem(window, 254);
    QVERIFY(!project->hasNode(2));
    QVERIFY(project->hasNode(1));
    QCOMPARE(window.getCurrentLine(), uchar(1));
    QTRY_COMPARE(window.findChild<QComboBox *>("linesComboBox")->count(), 5);
    QCOMPARE(window.findChild<QComboBox *>("linesComboBox")->currentIndex(), 1);
}

void TestZvqMainWindow::newLineAfterHighest()
{
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->addNode(254, ObjectDataBase::NODE_DATA_T()));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.updateLinesComboBox();
    QCOMPARE(window.findChild<QComboBox *>("linesComboBox")->count(), 5);
    answerer->pressStandardButton(QMessageBox::Yes);
    chooseLineItem(window, 255);
    QVERIFY(project->hasNode(2));
    QCOMPARE(window.getCurrentLine(), uchar(2));
}

void TestZvqMainWindow::noLineBeyondProjectLimit()
{
    // The database keeps 32 lines; the combo box offers no more.
    QVERIFY(project->addNode(31, ObjectDataBase::NODE_DATA_T()));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.updateLinesComboBox();
    // Yes answers the add question; the box that follows is the refusal.
    answerer->pressStandardButton(QMessageBox::Yes);
    chooseLineItem(window, 255);
    // QTRY waits for the refusal, which comes after the question; a count of 2 means the question
    // and the refusal.
    QTRY_COMPARE(answerer->count(), 2);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("No further line can be added."));
    QCOMPARE(answerer->seen().at(1).informativeText, QStringLiteral("A project holds at most 32 lines."));
    QVERIFY(!project->hasNode(32));
    QVERIFY(project->getGeneralSetting("line32type").isEmpty());
    QCOMPARE(window.getCurrentLine(), uchar(0));
}

void TestZvqMainWindow::duplicateLastLine()
{
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line1type", "5"));
    addObject(*project, 1, 0x1000);
    addObject(*project, 1, 0x2000);
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.updateLinesComboBox();
    answerer->pressStandardButton(QMessageBox::Yes);
    // Item data 253 is the duplicate entry.
    chooseLineItem(window, 253);
    QCOMPARE(answerer->seen().value(0).text, QStringLiteral("Do you want to duplicate the last line?"));
    QCOMPARE(project->getGeneralSetting("line2type"), QStringLiteral("5"));
    QCOMPARE(project->getIndexList(2), (QList<quint16>{0x1000, 0x2000}));
    QCOMPARE(window.getCurrentLine(), uchar(2));
}

void TestZvqMainWindow::searchRequestCentresDialog()
{
    ZvqMainWindow window({"qzw"});
    // The window is shown so that the dialog's position can be compared with the window's.
    window.show();
    // The search text is passed in; the dialog must show it prefilled and put some text into
    // lblInfo.
    window.searchRequestSlot("Common");
    QDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "SearchSettingDialog" && top->isVisible())
            dialog = qobject_cast<QDialog *>(top);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>("edtSearchText")->text(), QStringLiteral("Common"));
    QVERIFY(!dialog->findChild<QLabel *>("lblInfo")->text().isEmpty());
    // Centred horizontally, with integer halves: a window at x 200 and width 700 and a dialog 300
    // wide give 200 + 350 - 150 = 400.
    QCOMPARE(dialog->x(), window.x() + window.width() / 2 - dialog->width() / 2);
}

// Opens a saved copy of the project (three J1939 lines) from a folder of its own, so the
// File Viewer commands look there.
static QString openSavedProject(ZvqMainWindow &window, ObjectDataBase &project, ObjectDataBase &profile,
                                const QTemporaryDir &dir)
{
    for (quint8 line : {1, 2}) {
        if (!project.addNode(line, ObjectDataBase::NODE_DATA_T())
            || !project.setGeneralSetting(QStringLiteral("line%1type").arg(line), "2"))
            return QString();
    }
    // The file name's stem, dev, is how the per-line names in the File Viewer tests begin, as in
    // dev_2.csv or dev.dbc.
    const QString path = dir.filePath("dev.zvqp");
    if (!project.saveDatabase(path))
        return QString();
    window.setProjectDatabase(&project);
    window.setProfileDatabase(&profile);
    return window.openProject(path) ? path : QString();
}

// Creates or truncates the named file in dir with one short line; the File Viewer tests only need
// the file to exist. A failing QVERIFY returns only from this helper.
static void touch(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/* generated */\n");
}

void TestZvqMainWindow::fileViewerMenuShowsExistingFiles()
{
    QTemporaryDir dir;
    ZvqMainWindow window({"qzw"});
    QVERIFY(!openSavedProject(window, *project, *profile, dir).isEmpty());
    // gen_mp.c is written together with the single-protocol sources and a line's own dev_1.dbc.
    for (const char *name : {"gen_mp.c", "gen_objdict.c", "gen_pgn.c", "gen_srdo.c", "dev_1.dbc"})
        touch(dir, name);
    // An entry counts as shown only if it exists, is enabled and is visible.
    const auto visible = [&window](const char *name) {
        auto *action = window.findChild<QAction *>(name);
        return action && action->isEnabled() && action->isVisible();
    };
    // The menu reflects the files on disk when createFileViewerMenu runs, so it is called again
    // after the files change.
    window.createFileViewerMenu();
    QVERIFY(visible("actionGen_mp_c"));
    QVERIFY(visible("actionGen_srdo_c"));
    // gen_mp.c takes the place of the single-protocol sources, present or not.
    QVERIFY(!visible("actionCo_objects_c"));
    QVERIFY(!visible("actionGen_pgn_c"));
    QVERIFY(!visible("actionGen_vobjdict_c"));
    QVERIFY(!visible("actiongen_rawcan_c"));
    // Only a per-line DBC file: the entry stays hidden.
    QVERIFY(!visible("action_dbc_file"));

    // With gen_mp.c gone, the single-protocol entries come back, and a project-wide dev.dbc shows
    // the DBC entry.
    QVERIFY(QFile::remove(dir.filePath("gen_mp.c")));
    touch(dir, "dev.dbc");
    window.createFileViewerMenu();
    QVERIFY(!visible("actionGen_mp_c"));
    QVERIFY(visible("actionCo_objects_c"));
    QVERIFY(visible("actionGen_pgn_c"));
    QVERIFY(visible("action_dbc_file"));
}

void TestZvqMainWindow::fileViewerOpensPerLineFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("csv of the line") << "action_CSV_File" << QStringList{"dev_2.csv"} << "dev_2.csv";
    QTest::newRow("csv of the project first") << "action_CSV_File" << QStringList{"dev_2.csv", "dev.csv"}
                                              << "dev.csv";
    QTest::newRow("eds of the line") << "action_EDS_File" << QStringList{"dev_2.eds"} << "dev_2.eds";
    QTest::newRow("text documentation") << "action_Text_Documentation" << QStringList{"dev_2_doc.txt"}
                                        << "dev_2_doc.txt";
    QTest::newRow("generated source") << "actionCos_conf_h" << QStringList{} << "gen_define.h";
}

void TestZvqMainWindow::fileViewerOpensPerLineFile()
{
    QFETCH(QString, action);
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    ZvqMainWindow window({"qzw"});
    QVERIFY(!openSavedProject(window, *project, *profile, dir).isEmpty());
    for (const QString &file : files)
        touch(dir, file);
    linesCombo(window)->setCurrentIndex(2);
    QCOMPARE(window.getCurrentLine(), uchar(2));
    window.findChild<QAction *>(action)->trigger();
    QStringList titles;
    // Collects every visible File Viewer dialog. Exactly one must be open, titled with the full
    // path of the expected file.
    for (QDialog *dialog : window.findChildren<QDialog *>())
        if (dialog->isVisible() && dialog->windowTitle().startsWith("File Viewer"))
            titles << dialog->windowTitle();
    QCOMPARE(titles, QStringList{"File Viewer - " + dir.filePath(opened)});
}

void TestZvqMainWindow::fileViewerOnMissingFileSaysSo_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");  // %1: the project's folder
    const QString unsaved("The %1 does not exist yet: the project has not been saved. Generate Files writes it "
                          "beside the project file once the project is saved.");
    QTest::newRow("EDS, never saved") << false << "action_EDS_File" << unsaved.arg("EDS file");
    QTest::newRow("CSV, never saved") << false << "action_CSV_File" << unsaved.arg("CSV file");
    QTest::newRow("text, never saved") << false << "action_Text_Documentation" << unsaved.arg("text documentation");
    QTest::newRow("gen_define.h, never saved") << false << "actionCos_conf_h" << unsaved.arg("gen_define.h");
    QTest::newRow("HTML, never saved") << false << "action_HTML_Documenation" << unsaved.arg("HTML documentation");
    QTest::newRow("HTML, saved") << true << "action_HTML_Documenation"
                                 << "The HTML documentation %1/dev_2.html does not exist.";
}

// An entry for a file not written yet says so, with the path it will have once there is one.
void TestZvqMainWindow::fileViewerOnMissingFileSaysSo()
{
    QFETCH(bool, saved);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QTemporaryDir dir;
    ZvqMainWindow window({"qzw"});
    if (saved) {
        QVERIFY(!openSavedProject(window, *project, *profile, dir).isEmpty());
        linesCombo(window)->setCurrentIndex(2);
    } else {
        window.setProjectDatabase(project.get());
        window.setProfileDatabase(profile.get());
        // New Project leaves the window without a path, and the check confirms the unsaved state
        // the message depends on.
        window.findChild<QAction *>("actionNew_Project")->trigger();
        QCOMPARE(window.getProjectPath(), QString());
    }
    window.findChild<QAction *>(action)->trigger();
    QCOMPARE(answerer->count(), 1);
    // Only the saved row still holds %1, because the data function already filled in the others.
    QCOMPARE(answerer->seen().first().text, message.contains("%1") ? message.arg(dir.path()) : message);
    // No dialog may open alongside the message, and the title of any dialog that does is printed.
    for (QDialog *dialog : window.findChildren<QDialog *>())
        QVERIFY2(!dialog->isVisible(), qPrintable(dialog->windowTitle()));
}

void TestZvqMainWindow::helpTopicFollowsPage_data()
{
    // Index 2 maps to DeviceDescription normally and to ObjectDictionary in the EnergyBus edition.
    // Index 4, which is past the topics, and a negative index both fall back to _top.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("energyBus");
    QTest::addColumn<QString>("topic");
    QTest::newRow("third page") << 2 << false << "DeviceDescription";
    QTest::newRow("first page") << 0 << false << "GeneralSettings";
    QTest::newRow("EnergyBus first page") << 0 << true << "EnergyBus";
    QTest::newRow("EnergyBus third page") << 2 << true << "ObjectDictionary";
    QTest::newRow("beyond the topics") << 4 << false << "_top";
    QTest::newRow("no page") << -2 << false << "_top";
}

void TestZvqMainWindow::helpTopicFollowsPage()
{
    QFETCH(int, page);
    QFETCH(bool, energyBus);
    QFETCH(QString, topic);
    // helpTopic is static, so it is checked without a window.
    QCOMPARE(ZvqMainWindow::helpTopic(page, energyBus), topic);
}

void TestZvqMainWindow::f1ShowsHelpWhereEditionHasIt_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("shown");
    QTest::newRow("EnergyBus") << "EnergyBus Ombrel" << true;
    QTest::newRow("CANopen") << "CANopen Zymoplan" << true;
    QTest::newRow("J1939, no Help") << "J1939 Zymoplan" << false;
}

void TestZvqMainWindow::f1ShowsHelpWhereEditionHasIt()
{
    QFETCH(QString, edition);
    QFETCH(bool, shown);
    setEdition(edition);
    ZvqMainWindow window({"qzw"});
    // Called directly rather than waiting a second, so that whatever the window sets up then is in
    // place before F1 is pressed.
    window.setProjectDatabase(project.get());
    window.doThingsAfter1Second();
    window.show();
    // The key click goes to the window, so the test waits until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // True when a visible top-level widget inherits HelpViewerDialog.
    const auto helpShown = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("HelpViewerDialog") && top->isVisible())
                return true;
        return false;
    };
    QVERIFY(!helpShown());
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(helpShown(), shown);
}

void TestZvqMainWindow::fourthRightClickShowsDebugConsole()
{
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    // The console exists from construction, hidden.
    auto *console = window.findChild<QDialog *>("DebugConsoleDialog");
    QVERIFY(console);
    // Three right clicks in a row leave it hidden.
    for (int i = 0; i < 3; ++i)
        window.on_ZvqMainWindow_customContextMenuRequested(QPoint());
    QVERIFY(!console->isVisible());
    // Opening the File Viewer menu starts the count again.
    window.createFileViewerMenu();
    for (int i = 0; i < 3; ++i)
        window.on_ZvqMainWindow_customContextMenuRequested(QPoint());
    QVERIFY(!console->isVisible());
    // A fourth click in a row shows it, and four further clicks leave it hidden again.
    window.on_ZvqMainWindow_customContextMenuRequested(QPoint());
    QVERIFY(console->isVisible());
    for (int i = 0; i < 4; ++i)
        window.on_ZvqMainWindow_customContextMenuRequested(QPoint());
    QVERIFY(!console->isVisible());
}

void TestZvqMainWindow::manualUpdateCheckShowsAnswer_data()
{
    // An offer equal to the running 4.2.0 gives the no-update text; a higher offer names that
    // version.
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("text");
    QTest::newRow("same version") << "4.2.0" << "No new tool version available.";
    QTest::newRow("newer version") << "4.3.1" << "New tool version 4.3.1 available.";
}

void TestZvqMainWindow::manualUpdateCheckShowsAnswer()
{
    QFETCH(QString, offered);
    QFETCH(QString, text);
    UpdateServiceStandIn service;
    // The service offers the version for the window's updateProductCode with the suffix -10
    // attached.
    service.setVersion(QStringLiteral("%1-10").arg(ZvqMainWindow::updateProductCode), offered);
    // The service address is saved before the window exists, because the check at start-up already
    // uses it.
    GuiHelper::saveSetting("General", "UpdateServiceUrl", service.url().toString());
    ZvqMainWindow window({"qzw"});
    // The start-up check asks once and answers without a box.
    QTRY_COMPARE(service.bodies.size(), 1);
    window.findChild<QAction *>("actionCheck_for_Updates")->trigger();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, text);
    // The manual check is a second request, and it alone brings the box: one box in total.
    QCOMPARE(service.bodies.size(), 2);
}

void TestZvqMainWindow::updateCheckWithoutServiceSaysSo()
{
    // With no service address saved, the manual check says so in a single box.
    ZvqMainWindow window({"qzw"});
    window.findChild<QAction *>("actionCheck_for_Updates")->trigger();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("No update service is configured."));
}

void TestZvqMainWindow::automaticAnswersAddOneUpdateButton_data()
{
    // Repeated automatic offers must add at most one update button: one in the CANopen edition and
    // none in J1939.
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("buttons");
    QTest::newRow("CANopen") << "CANopen Zymoplan" << 1;
    QTest::newRow("J1939") << "J1939 Zymoplan" << 0;
}

void TestZvqMainWindow::automaticAnswersAddOneUpdateButton()
{
    QFETCH(QString, edition);
    QFETCH(int, buttons);
    setEdition(edition);
    ZvqMainWindow window({"qzw"});
    // The same newer version is offered twice, and then an older one with false as the third
    // argument; none of this may add a second button or open a box.
    window.newVersion("4.3.0", "47120-10", true);
    window.newVersion("4.3.0", "47120-10", true);
    window.newVersion("4.1.0", "47120-10", false);
    const QList<QToolButton *> found = window.findChildren<QToolButton *>("updateButton");
    QCOMPARE(found.size(), buttons);
    if (buttons)
        QCOMPARE(found.first()->text(), QStringLiteral("Update available"));
    QCOMPARE(answerer->count(), 0);
}

void TestZvqMainWindow::missingManualIsReported()
{
    // The catcher's url list must stay empty: nothing is handed on to be opened when the manual
    // files are missing.
    DesktopUrlCatcher catcher;
    setEdition("CAN Zymoplan");
    ZvqMainWindow window({"qzw"});
    window.findChild<QAction *>("action_Manual")->trigger();
    // Both manuals of the CAN edition are missing here; each is named.
    QCOMPARE(answerer->count(), 2);
    QVERIFY2(answerer->seen().at(0).text.contains("manual_zpcanopen_"), qPrintable(answerer->seen().at(0).text));
    QVERIFY2(answerer->seen().at(1).text.contains("manual_zpj1939_"), qPrintable(answerer->seen().at(1).text));
    QVERIFY(catcher.urls().isEmpty());
}

void TestZvqMainWindow::transformerWindowIsReused()
{
    // Metadata is turned on so that the transformer action is visible and can be triggered.
    GuiHelper::saveSetting("General", "metadata", true);
    ZvqMainWindow window({"qzw"});
    window.findChild<QAction *>("actionProjecttransformer")->trigger();
    auto *transformer = window.findChild<QMainWindow *>("ProjectTransformator");
    QVERIFY(transformer);
    QVERIFY(transformer->isVisible());
    // After close, the second trigger must show the same ProjectTransformator again instead of
    // creating a second one.
    transformer->close();
    window.findChild<QAction *>("actionProjecttransformer")->trigger();
    QCOMPARE(window.findChildren<QMainWindow *>("ProjectTransformator").size(), 1);
    QVERIFY(transformer->isVisible());
}

void TestZvqMainWindow::editMenuReachesShownPage()
{
    // A raw CAN line, so that the CAN ID Database page exists and can be made current.
    QVERIFY(project->setGeneralSetting("line0type", "4"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.showPagesForLine(0, false);
    auto *toolBox = window.findChild<QToolBox *>("tbMain");
    toolBox->setCurrentWidget(window.findChild<QWidget *>("CAN ID Database"));
    // Copy, cut and paste must be enabled while the CAN ID Database is current.
    for (const char *name : {"actionCopy", "actionCut", "actionPaste"}) {
        QAction *action = window.findChild<QAction *>(name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }
    // The generator output is no editor page: the window says so for it.
    toolBox->setCurrentWidget(window.findChild<QWidget *>("Generator Output"));
    window.findChild<QAction *>("actionDelete")->trigger();
    // All four triggers, the three above and Delete, end in the same box: a count of 4 and one
    // text.
    QCOMPARE(answerer->count(), 4);
    for (const DialogAnswerer::Seen &seen : answerer->seen())
        QCOMPARE(seen.text, QStringLiteral("This action is not supported in this form."));
}

void TestZvqMainWindow::projectDiffOpensComparison()
{
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    // The comparison opens as a top-level, modeless dialog, so it is searched for among the
    // top-level widgets.
    window.findChild<QAction *>("action_Project_Diff")->trigger();
    QDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "ProjectDiffDialog" && top->isVisible())
            dialog = qobject_cast<QDialog *>(top);
    QVERIFY(dialog);
    QVERIFY(!dialog->isModal());
}

void TestZvqMainWindow::commandsOnEveryLineType_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QString>("command");
    // The rows are every combination of edition, line type and command: 15 commands over 5 types
    // in the J1939 edition and 6 in EnergyBus, which makes 165 rows.
    const QStringList commands{"action_Import_File", "actionCopy", "actionCut", "actionPaste", "actionDelete",
                               "actionDuplicate", "actionSettings", "actionProjecttransformer",
                               "actionSearch_setting", "action_Project_Diff", "actionOpen_Project",
                               "actionSave_Project", "actionSave_Project_as", "actionNew_Project",
                               "actionClose_Project"};
    // "" is a line without a type; "added" the line "Add empty line" makes in the EnergyBus edition.
    const QList<QPair<const char *, QStringList>> editions{
        {"J1939 Zymoplan", {"1", "2", "4", "5", ""}}, {"EnergyBus Ombrel", {"1", "2", "4", "5", "", "added"}}};
    for (const auto &[edition, types] : editions)
        for (const QString &type : types)
            for (const QString &command : commands)
                QTest::addRow("%s, line type %s, %s", edition, type.isEmpty() ? "none" : qPrintable(type),
                              qPrintable(command))
                    << edition << type << command;
}

// Every File, Edit and tool command on a line of any type opens its window, replaces the
// project, or says why it cannot: none is silent.
void TestZvqMainWindow::commandsOnEveryLineType()
{
    QFETCH(QString, edition);
    QFETCH(QString, lineType);
    QFETCH(QString, command);
    setEdition(edition);
    QVERIFY(project->setGeneralSetting("line0type", lineType == "added" ? "1" : lineType));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    window.showPagesForLine(0, false);
    window.updateLinesComboBox();
    window.show();
    if (lineType == "added") {
        answerer->pressStandardButton(QMessageBox::Yes);
        chooseLineItem(window, 255);
        // The line added through "Add empty line" is stored as type "0" and becomes current.
        QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("0"));
        QCOMPARE(window.getCurrentLine(), uchar(1));
    }
    // QPointer entries become null if the command deletes a window, so the comparison below does
    // not go through a dangling pointer; only windows that were not shown before count as opened.
    QList<QPointer<QWidget>> shownBefore;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shownBefore.append(top);
    // A ProjectReplaced change counts as a visible result, as for the commands that swap the
    // project out.
    QSignalSpy changes(project.get(), &ObjectDataBase::updateNotify);
    const int answeredBefore = answerer->count();

    window.findChild<QAction *>(command)->trigger();

    QStringList opened;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !shownBefore.contains(top))
            opened.append(QString::fromLatin1(top->metaObject()->className()));
    bool replaced = false;
    for (const QList<QVariant> &change : std::as_const(changes))
        replaced = replaced || change.first().value<ObjectDataBase::ChangeSet>().type == ObjectDataBase::ProjectReplaced;
    // A command passes if it brought a new box, showed a new window, or replaced the project.
    QVERIFY2(answerer->count() > answeredBefore || !opened.isEmpty() || replaced, "the command did nothing visible");
    // Import File on an untyped line must answer with exactly one box naming the line: 0 for the
    // stored empty type, 1 for the added line.
    if (command == "action_Import_File" && (lineType.isEmpty() || lineType == "added")) {
        QCOMPARE(answerer->count(), answeredBefore + 1);
        QCOMPARE(answerer->seen().last().text,
                 QStringLiteral("Line %1 has no protocol, so there is nothing to import a file into.")
                     .arg(lineType.isEmpty() ? 0 : 1));
    }
}

void TestZvqMainWindow::labelsAndComparisonFollowLineTypes_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("line0type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("tabs");
    // Every tab, expected for a line of type "5" in the CAN edition.
    const QStringList all{"CANopen Objects", "J1939 PGNs", "raw CAN-IDs", "General Settings", "J1939 Settings"};
    // The edition's own tabs are always present: the J1939 edition lists the J1939 tabs even for a
    // CANopen or untyped line, and the CANopen edition lists CANopen Objects for a raw CAN line.
    QTest::newRow("J1939 edition, J1939 line")
        << "J1939 Zymoplan" << "2" << "Line 0 - J1939" << QStringList{"J1939 PGNs", "General Settings", "J1939 Settings"};
    QTest::newRow("J1939 edition, CANopen line")
        << "J1939 Zymoplan" << "1" << "Line 0 - CANopen"
        << QStringList{"CANopen Objects", "J1939 PGNs", "General Settings", "J1939 Settings"};
    // An untyped line's label ends right after the dash.
    QTest::newRow("J1939 edition, no type") << "J1939 Zymoplan" << "" << "Line 0 - "
                                            << QStringList{"J1939 PGNs", "General Settings", "J1939 Settings"};
    QTest::newRow("CANopen edition, raw CAN line")
        << "CANopen Zymoplan" << "4" << "Line 0 - raw CAN"
        << QStringList{"CANopen Objects", "raw CAN-IDs", "General Settings"};
    QTest::newRow("CAN edition, both") << "CAN Zymoplan" << "5" << "Line 0 - both" << all;
}

// A line is labelled with its own type whatever the edition, and the comparison shows the
// tabs of every kind of line the project has.
void TestZvqMainWindow::labelsAndComparisonFollowLineTypes()
{
    QFETCH(QString, edition);
    QFETCH(QString, line0type);
    QFETCH(QString, label);
    QFETCH(QStringList, tabs);
    setEdition(edition);
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line0type", line0type));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.updateLinesComboBox();
    QCOMPARE(comboTexts(window).first(), label);

    // The dialog is found as a child of the window by its object name.
    window.findChild<QAction *>("action_Project_Diff")->trigger();
    auto *dialog = window.findChild<QDialog *>("ProjectDiffDialog");
    QVERIFY(dialog);
    auto *tabWidget = dialog->findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabWidget);
    QStringList shown;
    // Only tabs reported visible are collected, so the count check below is what rules out hidden
    // extra tabs.
    for (int i = 0; i < tabWidget->count(); ++i)
        if (tabWidget->isTabVisible(i))
            shown << tabWidget->tabText(i);
    QCOMPARE(shown, tabs);
    // Left out, not merely hidden: a hidden tab still reaches screen readers.
    QCOMPARE(tabWidget->count(), tabs.size());
}

// The window must have an icon, and each listed action must render a non-null 24 by 24 pixmap; the
// name of a failing action is printed.
void TestZvqMainWindow::toolBarShowsIcons()
{
    ZvqMainWindow window({"qzw"});
    QVERIFY(!window.windowIcon().isNull());
    for (const char *name : {"actionNew_Project", "actionOpen_Project", "actionSave_Project", "actionGenerate_Output",
                             "actionQuit", "actionCopy", "actionCut", "actionPaste", "action_About",
                             "actionSearch_setting", "actionSettings", "action_Import_File", "actionEnable_Expert_Mode"})
        QVERIFY2(!window.findChild<QAction *>(name)->icon().pixmap(24, 24).isNull(), name);
}

void TestZvqMainWindow::textBoxesPassTab_data()
{
    // Each row builds one page and lists, sorted, the object names of its multi-line text boxes. A
    // box added to a page without a matching entry makes the lists differ.
    QTest::addColumn<WidgetMaker>("make");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Common Settings") << WidgetMaker([] { return new GeneralSettingsForm3(0); })
                                     << QStringList{"plainTextEdit", "textHDefines"};
    QTest::newRow("target settings") << WidgetMaker([] { return new TargetSettingsForm; })
                                     << QStringList{"txtTargetDefines"};
    QTest::newRow("Device Description") << WidgetMaker([] { return new DeviceDescriptionForm; })
                                        << QStringList{"plainTextEdit", "teAdditional"};
    QTest::newRow("object") << WidgetMaker([] { return new IndexForm; }) << QStringList{"textEdit"};
    QTest::newRow("sub-object") << WidgetMaker([] { return new SubIndexForm; }) << QStringList{"txtDescription"};
    QTest::newRow("version information mask") << WidgetMaker([] { return new VersionInformationMaskForm; })
                                              << QStringList{"plainTextEdit"};
    QTest::newRow("CAN signals") << WidgetMaker([] { return new CANSignalForm; })
                                 << QStringList{"txtCANIDDescription"};
    QTest::newRow("J1939 signals") << WidgetMaker([] { return new J1939SignalForm; })
                                   << QStringList{"txtPGNDescription"};
    QTest::newRow("debug console") << WidgetMaker([] { return new DebugConsoleDialog; })
                                   << QStringList{"plainTextEdit", "plainTextEdit_2"};
}

// Tab and Shift+Tab move on from every multi-line text box: typed into one they would be a
// change of the project that keyboard navigation alone made.
void TestZvqMainWindow::textBoxesPassTab()
{
    QFETCH(WidgetMaker, make);
    QFETCH(QStringList, boxes);
    // The page is made without a parent, and the unique_ptr deletes it at the end of the row.
    const std::unique_ptr<QWidget> page(make());
    QStringList found;
    QStringList trapping;
    // Records each box by name and collects in trapping those whose tabChangesFocus is false.
    const auto look = [&](auto *box, bool passes) {
        // A browser's Tab steps through its links and then leaves.
        if (qobject_cast<QTextBrowser *>(box))
            return;
        found.append(box->objectName());
        if (!passes)
            trapping.append(box->objectName());
    };
    // QPlainTextEdit and QTextEdit are separate classes, so both are searched. QTextBrowser
    // derives from QTextEdit, which is why look skips it.
    for (QPlainTextEdit *box : page->findChildren<QPlainTextEdit *>())
        look(box, box->tabChangesFocus());
    for (QTextEdit *box : page->findChildren<QTextEdit *>())
        look(box, box->tabChangesFocus());
    // findChildren gives no fixed order, so the names are sorted before comparison with the sorted
    // expected list.
    found.sort();
    QCOMPARE(found, boxes);
    QCOMPARE(trapping, QStringList());

    // The keys themselves: they leave each box and type nothing.
    page->show();
    // Key clicks reach the focused box only while the page is active.
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    for (const QString &name : std::as_const(boxes)) {
        auto *box = page->findChild<QWidget *>(name);
        // The box's tab or stacked page comes up first, and a box the page enables only for a
        // record (a PGN's description) is enabled.
        for (QWidget *w = box; w && w != page.get(); w = w->parentWidget()) {
            w->setEnabled(true);
            // A box on a stacked page is brought up by making that page current. When the stack
            // belongs to a QTabWidget, the tab is selected instead, so the tab bar agrees with the
            // stack.
            auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
            if (!stack)
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
        // Reads the box's plain text, whichever of the two classes it is.
        const auto text = [box] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                return plain->toPlainText();
            return qobject_cast<QTextEdit *>(box)->toPlainText();
        };
        const QString before = text();
        // Backtab is sent with Shift, as a keyboard produces it.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // Focus is put back before each key, because the previous key moved it away; qWaitFor
            // allows for focus arriving late.
            box->setFocus();
            QVERIFY2(QTest::qWaitFor([&] { return box->hasFocus(); }), qPrintable(name));
            QTest::keyClick(box, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY2(!box->hasFocus(), qPrintable(name));
        }
        // Neither key may have typed anything into the box.
        QCOMPARE(text(), before);
    }
}

namespace {

// The commands that change or replace the project, as the user reaches them: an action's
// object name, or "line:<item data>" for a command of the line selection.
const QStringList changingCommands{"actionNew_Project",  "actionClose_Project", "actionOpen_Project",
                                   "actionSave_Project", "actionSave_Project_as", "action_Import_File",
                                   "actionGenerate_Output", "actionCut", "actionPaste", "actionDelete",
                                   "actionDuplicate", "actionSettings", "line:255", "line:253", "line:254"};
// Commands that leave the project as it is: they run in every state.
const QStringList plainCommands{"actionCopy", "actionSearch_setting", "action_Project_Diff"};

// "line:N" chooses the combo item with data N, "apply" clicks the Apply button on the Ombrel page,
// "close" closes the window, and any other name triggers the action with that object name. "apply"
// is used only under the EnergyBus edition.
void runCommand(ZvqMainWindow &window, const QString &command)
{
    if (command.startsWith("line:"))
        chooseLineItem(window, command.mid(5).toInt());
    else if (command == "apply")
        window.findChild<Ombrel *>()->findChild<QPushButton *>("btnApply")->click();
    else if (command == "close")
        window.close();
    else
        window.findChild<QAction *>(command)->trigger();
}

// Where the window refused a command: the box that says so, naming it.
QStringList refusals(const DialogAnswerer &answerer)
{
    // A refusal is a box whose text ends with " cannot run now." and that has informative text;
    // other boxes a command brings are not counted.
    QStringList texts;
    for (const DialogAnswerer::Seen &seen : answerer.seen())
        if (seen.text.endsWith(" cannot run now.") && !seen.informativeText.isEmpty())
            texts.append(seen.text);
    return texts;
}

} // namespace

void TestZvqMainWindow::commandsWhileBusy_data()
{
    // Five busy states, each with 15 changing and 3 plain commands, give 90 rows. Three idle
    // states give 54 more, and there are three extra Apply review rows.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");
    // While the window waits for a generation, a question or the Apply review, every command
    // that changes or replaces the project is refused, whatever path reaches it.
    const QStringList busy{"generation question", "busy note", "unsaved question", "settings dialog",
                           "Apply review"};
    for (const QString &state : busy) {
        for (const QString &command : changingCommands)
            QTest::addRow("%s, %s", qPrintable(state), qPrintable(command)) << state << command << true;
        for (const QString &command : plainCommands)
            QTest::addRow("%s, %s", qPrintable(state), qPrintable(command)) << state << command << false;
    }
    // A second Apply is refused while the review is open, as Quit and closing the window are.
    QTest::newRow("Apply review, second Apply") << "Apply review" << "apply" << true;
    // Quit's question could save what the review has not been answered for.
    QTest::newRow("Apply review, Quit") << "Apply review" << "actionQuit" << true;
    QTest::newRow("Apply review, close the window") << "Apply review" << "close" << true;
    // Nothing waits: modeless windows and finished runs hold nothing back.
    for (const QString &state : {QStringLiteral("idle"), QStringLiteral("import dialog open"),
                                 QStringLiteral("after a generation")})
        for (const QString &command : changingCommands + plainCommands)
            QTest::addRow("%s, %s", qPrintable(state), qPrintable(command)) << state << command << false;
}

void TestZvqMainWindow::commandsWhileBusy()
{
    QFETCH(QString, state);
    QFETCH(QString, command);
    QFETCH(bool, refused);
    if (state == "Apply review") {
        setEdition("EnergyBus Ombrel");
        // Apply builds only on a line that carries CANopen.
        QVERIFY(project->setGeneralSetting("line0type", "1"));
    }
    // A marker that every refused command must leave as "kept"; it is checked at the end.
    QVERIFY(project->setMiscSetting("marker", "kept"));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    window.showPagesForLine(0, false);
    window.updateLinesComboBox();
    window.show();
    // The window's progress dialog is excluded from what the answerer deals with, and the busy
    // note state checks that it is visible.
    answerer->leaveAlone(window.findChild<QProgressDialog *>());
    QSignalSpy changes(project.get(), &ObjectDataBase::updateNotify);
    QStringList reviewButtons;
    // Set by during, which shows the state was actually entered and the command ran.
    bool ran = false;
    const auto during = [&] {
        ran = true;
        runCommand(window, command);
    };
    // Runs the command from the event loop of the state's box, where the answerer answers
    // the boxes the command brings, then closes the state's box with close.
    const auto whileOpen = [&](QWidget *box, std::function<void()> close) {
        // A zero timer with the box as context fires once the box's own event loop runs, so the
        // command meets the state while it holds; Qt drops the timer if the box is deleted first.
        QTimer::singleShot(0, box, [&during, close] {
            during();
            close();
        });
    };
    // Each state is entered as the user enters it; the command comes while it holds.
    if (state == "generation question") {
        // ask_gen_srdo makes generation ask about gen_srdo.c. The command runs while that question
        // is open, and No then closes it.
        QVERIFY(project->setGeneralSetting("ask_gen_srdo", "1"));
        answerer->answerWith([&](QWidget *box) {
            QCOMPARE(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Do you want to generate gen_srdo.c?"));
            whileOpen(box, [box] { qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click(); });
        });
        window.on_actionGenerate_Output_triggered();
    } else if (state == "busy note") {
        auto *output = window.findChild<QTextBrowser *>("tbLogging");
        QMetaObject::Connection once;
        once = connect(output, &QTextBrowser::textChanged, this, [&] {
            disconnect(once);
            QVERIFY(window.findChild<QProgressDialog *>()->isVisible());
            during();
        });
        window.on_actionGenerate_Output_triggered();
    } else if (state == "unsaved question") {
        // A line change marks the project modified, so New Project asks about unsaved changes. The
        // command runs during that question, and Cancel then keeps the project.
        window.projectModified(BaseMainForm::lineChange(ObjectDataBase::SubIndexChanged, 0));
        answerer->answerWith([&](QWidget *box) {
            whileOpen(box, [box] { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click(); });
        });
        window.findChild<QAction *>("actionNew_Project")->trigger();
    } else if (state == "settings dialog") {
        // The settings dialog is rejected after the command has run in it.
        answerer->answerWith([&](QWidget *dialog) {
            whileOpen(dialog, [dialog] { qobject_cast<QDialog *>(dialog)->reject(); });
        });
        window.findChild<QAction *>("actionSettings")->trigger();
    } else if (state == "Apply review") {
        // Apply opens the review as a ProjectDiffDialog. The texts of its three buttons are kept
        // for the refusal check, and btnReject then closes it.
        answerer->answerWith([&](QWidget *dialog) {
            QVERIFY(qobject_cast<ProjectDiffDialog *>(dialog));
            for (const char *button : {"btnAccept", "btnReject", "pushButton"})
                reviewButtons.append(dialog->findChild<QPushButton *>(button)->text());
            whileOpen(dialog, [dialog] { dialog->findChild<QPushButton *>("btnReject")->click(); });
        });
        runCommand(window, "apply");
    } else {
        // States in which nothing waits: the import dialog is open, or a generation has run; the
        // command then runs at once.
        if (state == "import dialog open")
            window.findChild<QAction *>("action_Import_File")->trigger();
        else if (state == "after a generation")
            window.on_actionGenerate_Output_triggered();
        during();
    }
    QVERIFY2(ran, "the state was not entered");

    const QStringList refusedTexts = refusals(*answerer);
    if (!refused) {
        QVERIFY2(refusedTexts.isEmpty(), qPrintable(refusedTexts.join(", ")));
        return;
    }
    // Exactly one refusal per command.
    QCOMPARE(refusedTexts.size(), 1);
    // The review's refusal names the review's own buttons.
    if (state == "Apply review") {
        QCOMPARE(reviewButtons.size(), 3);
        for (const DialogAnswerer::Seen &seen : answerer->seen()) {
            if (!seen.text.endsWith(" cannot run now."))
                continue;
            for (const QString &button : std::as_const(reviewButtons))
                QVERIFY2(seen.informativeText.contains(button), qPrintable(seen.informativeText));
        }
    }
    // No refused command may have replaced the project.
    bool replaced = false;
    for (const QList<QVariant> &change : std::as_const(changes))
        replaced = replaced || change.first().value<ObjectDataBase::ChangeSet>().type == ObjectDataBase::ProjectReplaced;
    QVERIFY(!replaced);
    QCOMPARE(project->getMiscSetting("marker"), QStringLiteral("kept"));
    // The Apply review shows once.
    int reviews = 0;
    // Counts the review dialogs the answerer saw: one for the Apply review state, none elsewhere.
    for (const DialogAnswerer::Seen &seen : answerer->seen())
        reviews += seen.className == "ProjectDiffDialog" ? 1 : 0;
    QCOMPARE(reviews, state == "Apply review" ? 1 : 0);
}

void TestZvqMainWindow::untypedLineClaimsNoProtocol_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("import");
    // Stored types "", "0" and "3" are untyped in all four editions. Each of those 12 rows expects
    // an empty protocol in the label, "no protocol" on the button, no protocol pages and this text
    // from Import File.
    const QString none = QStringLiteral("Line 0 has no protocol, so there is nothing to import a file into.");
    // Untyped: no protocol in the label, on the type button, in the pages and for Import File.
    for (const char *edition : {"J1939 Zymoplan", "CANopen Zymoplan", "CAN Zymoplan", "EnergyBus Ombrel"})
        for (const char *stored : {"", "0", "3"})
            QTest::addRow("%s, line type \"%s\"", edition, stored)
                << edition << stored << "Line 0 - " << "no protocol" << none;
    // Typed: the same protocol everywhere.
    QTest::newRow("J1939 edition, J1939") << "J1939 Zymoplan" << "2" << "Line 0 - J1939" << "J1939"
                                          << "J1939ProjectImportDialog";
    QTest::newRow("J1939 edition, CANopen") << "J1939 Zymoplan" << "1" << "Line 0 - CANopen" << "CANopen"
                                            << "FileImportDialog";
    QTest::newRow("EnergyBus edition, raw CAN") << "EnergyBus Ombrel" << "4" << "Line 0 - raw CAN" << "raw CAN"
                                                << "RawCANProjectImportDialog";
}

// An untyped line is shown, paged and imported into as one protocol: none.
void TestZvqMainWindow::untypedLineClaimsNoProtocol()
{
    QFETCH(QString, edition);
    QFETCH(QString, stored);
    QFETCH(QString, label);
    QFETCH(QString, button);
    QFETCH(QString, import);
    setEdition(edition);
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    window.setProfileDatabase(profile.get());
    // The pages of a J1939 line are on screen before the line loses its type.
    window.showPagesForLine(0, false);
    // The type is changed in the database while J1939 pages are up, and showPagesForLine then runs
    // again.
    QVERIFY(project->setGeneralSetting("line0type", stored));
    window.showPagesForLine(0, false);
    window.updateLinesComboBox();
    window.show();

    QCOMPARE(comboTexts(window).first(), label);
    // The type button is the disabled, text-only tool button; if several match, the last one found
    // is used.
    QToolButton *typeButton = nullptr;
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (!b->isEnabled() && b->toolButtonStyle() == Qt::ToolButtonTextOnly)
            typeButton = b;
    QVERIFY(typeButton);
    QCOMPARE(typeButton->text(), button);
    const QStringList protocolPages{"CANopen Stack Settings", "CANopen Device Description", "CANopen Object Dictionary",
                                    "J1939 Configuration", "J1939 Signal Definition", "CAN ID Database"};
    QStringList claimed;
    // An untyped line must show none of the protocol pages, and a typed one at least one.
    for (const QString &title : pageTitles(window))
        if (protocolPages.contains(title))
            claimed.append(title);
    QCOMPARE(claimed.isEmpty(), button == "no protocol");

    window.findChild<QAction *>("action_Import_File")->trigger();
    // Lists box texts and the class names of visible dialogs, so either kind of answer can be
    // matched.
    QStringList outcome;
    for (const DialogAnswerer::Seen &seen : answerer->seen())
        outcome.append(seen.text);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QDialog"))
            outcome.append(QString::fromLatin1(top->metaObject()->className()));
    QVERIFY2(outcome.contains(import), qPrintable(outcome.join(", ")));
    // An untyped line gets the refusal alone, with no dialog opened beside it.
    if (button == "no protocol")
        QCOMPARE(outcome, QStringList{import});
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test,
// with init and cleanup around each one.
QTEST_MAIN(TestZvqMainWindow)
#include "tst_zvqmainwindow.moc"
