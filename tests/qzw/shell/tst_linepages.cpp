/*
 * Builds projects in text form with chosen stored settings, opens each in a full main window,
 * shows every page and saves, then compares the saved file with the opened one line by line.
 * openProject writes the settings through a temporary database and passes the file once through a
 * page-free read and save. The result is the baseline, which is then opened in a ZvqMainWindow
 * wired to fresh project and profile databases. One test expects browsing and saving to change no
 * line and leave no unsaved mark. The other makes one edit on one page, leaves the page so it is
 * stored, saves, and expects only that key's new line.
 */
#include "canopenstacksettingsformv4.h"
#include "devicedescriptionform.h"
#include "dialoganswerer.h"
#include "generalsettingsform3.h"
#include "j1939settingsform.h"
#include "zvqmainwindow.h"

#include "edition.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

#include <functional>
#include <memory>

namespace {

// Stored values of a project: "GeneralSettings:key" or "J1939Settings:key", and the text
// (absent: no item at all).
const QString absent = QStringLiteral("<absent>");
using Stored = QList<QPair<QString, QString>>;

// A file that cannot be opened reads as empty, so it compares as having no lines.
QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of the text form one file has and the other has not.
QStringList changedLines(const QByteArray &before, const QByteArray &after)
{
    // Compares by membership, not position. Lines new in after come first as they are, then lines
    // gone from before with a "-" prefix; moved or repeated lines go unseen. Example: "a=1\nb=2"
    // then "a=1\nb=3" gives {"b=3", "-b=2"}.
    const QStringList old = QString::fromUtf8(before).split(QLatin1Char('\n'));
    const QStringList now = QString::fromUtf8(after).split(QLatin1Char('\n'));
    QStringList changed;
    for (const QString &line : now)
        if (!old.contains(line))
            changed.append(line);
    for (const QString &line : old)
        if (!now.contains(line))
            changed.append(QStringLiteral("-") + line);
    return changed;
}

} // namespace

// Declared as metatypes so both can serve as QTest data columns.
Q_DECLARE_METATYPE(Stored)

using PageEdit = std::function<void(ZvqMainWindow &)>;
Q_DECLARE_METATYPE(PageEdit)

// Opening a project, looking at its pages and saving it writes nothing the user did not edit:
// the file saved is the file opened. An edit writes its own key and no other.
class TestLinePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openLookSaveKeepsFile_data();
    void openLookSaveKeepsFile();
    void editWritesItsKeyOnly_data();
    void editWritesItsKeyOnly();

private:
    // Writes the project (one line of the type) in text form and opens it in a window.
    QString openProject(const QString &edition, const QString &lineType, const Stored &stored);
    void lookAtEveryPage();
    void save();
    bool unsaved() const { return window->hasUnsavedChanges(); }

    // The window is given raw pointers to project and profile, so those two must outlive it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;
};

// Both databases are fresh for each test; the window is built only once openProject has the file
// ready.
void TestLinePages::init()
{
    dir.reset(new QTemporaryDir);
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    answerer.reset(new DialogAnswerer);
}

// The window goes first since it holds the databases by pointer; the folder goes last so the file
// lives as long as anything may read it.
void TestLinePages::cleanup()
{
    window.reset();
    answerer.reset();
    project.reset();
    profile.reset();
    dir.reset();
}

QString TestLinePages::openProject(const QString &edition, const QString &lineType, const Stored &stored)
{
    setEdition(edition, true);
    const QString path = dir->filePath("p.zvqt");
    {
        ObjectDataBase source;
        // Every failure returns an empty path, which the tests reject with
        // QVERIFY(!path.isEmpty()).
        if (!source.createNewDataBase() || !source.addNode(0, ObjectDataBase::NODE_DATA_T())
            || !source.setGeneralSetting("line0type", lineType))
            return QString();
        // An item splits at the first colon into table and key. "<absent>" deletes the row
        // outright, so the key is missing from the file; otherwise J1939Settings keys go through
        // setJ1939Setting and everything else through setGeneralSetting. Example:
        // {"J1939Settings:bamcycletime", absent} runs delete from J1939Settings where item =
        // 'bamcycletime'.
        for (const auto &[item, value] : stored) {
            const QString table = item.section(':', 0, 0);
            const QString key = item.section(':', 1);
            SqlRows rows;
            const bool set = value == absent
                                 ? source.execQuery(rows, QStringLiteral("delete from %1 where item = '%2'").arg(table, key))
                             : table == "J1939Settings" ? source.setJ1939Setting(key, value)
                                                        : source.setGeneralSetting(key, value);
            if (!set)
                return QString();
        }
        if (!source.saveDatabase(path))
            return QString();
    }
    {
        // Read and written once without pages, as the console does: what reading a file
        // completes (an element for each line) is no page's doing.
        ObjectDataBase console;
        // The baseline read by the tests is this rewritten file, so whatever reading completes is
        // never charged to a page.
        if (!console.openTextDataBase(path) || !console.saveDatabase(path))
            return QString();
    }
    // The window is built only now, after the file it opens is final.
    window.reset(new ZvqMainWindow({"qzw"}));
    window->setProjectDatabase(project.get());
    window->setProfileDatabase(profile.get());
    answerer->leaveAlone(window->findChild<QProgressDialog *>());
    window->showPagesForLine(0, false);
    window->show();
    if (!window->openProject(path))
        return QString();
    // Lets work queued by opening settle before the tests read the baseline.
    QTest::qWait(100);
    return path;
}

void TestLinePages::lookAtEveryPage()
{
    // Every page is shown once and left again, as a user browsing the project.
    auto *toolBox = window->findChild<QToolBox *>("tbMain");
    // Each page is current for 20 ms. Returning to the first page and waiting lets the last page
    // finish being left.
    for (int i = 0; i < toolBox->count(); ++i) {
        toolBox->setCurrentIndex(i);
        QTest::qWait(20);
    }
    toolBox->setCurrentIndex(0);
    QTest::qWait(100);
}

void TestLinePages::save()
{
    // Saves through the same action a user triggers, not through a direct call.
    window->findChild<QAction *>("actionSave_Project")->trigger();
}

void TestLinePages::openLookSaveKeepsFile_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<Stored>("stored");
    // The combined CANopen and J1939 line type as its number in text, stored as line0type.
    const QString both = QString::number(int(LineType::CANopenJ1939));
    const QString can = "CAN Zymoplan";
    QTest::newRow("template") << can << both << Stored{};
    // The rows store values the page controls cannot show as they are: switches of 2 or 257,
    // numbers past their ranges, the text get-node, overlong texts, missing keys and empty values.
    // Each must come back unchanged after a page has shown it.
    QTest::newRow("switches outside 0 and 1")
        << can << both
        << Stored{{"GeneralSettings:canfd_supported", "2"},        {"GeneralSettings:all_targets", "2"},
                  {"GeneralSettings:uds_server_active", "2"},      {"GeneralSettings:usdo_server_enabled", "2"},
                  {"GeneralSettings:udsclient_supported", "2"},    {"GeneralSettings:isotp_supported", "257"},
                  {"GeneralSettings:udsserver_supported", "257"},  {"GeneralSettings:drv_filter", "on"},
                  {"GeneralSettings:sorted_coblist", "2"},         {"GeneralSettings:overwrite_predef", "256"},
                  {"GeneralSettings:uds_only_appl_session_check", "2"},
                  {"J1939Settings:cia510serversupport", "2"},      {"J1939Settings:bamsupport", "257"},
                  {"J1939Settings:diagsupport_dm1", "2"}};
    QTest::newRow("numbers outside their ranges")
        << can << both
        << Stored{{"GeneralSettings:udsserver_version", "256"},     {"GeneralSettings:uds_ext_addressing", "3"},
                  {"GeneralSettings:isotp_dyn_server_ind", "2147483648"},
                  {"GeneralSettings:uds_client_cnt", "300"},        {"GeneralSettings:receivebuffersize", "99999"},
                  {"GeneralSettings:canindication_cnt", "2147483648"},
                  {"GeneralSettings:srdo_loop_counter", "1000000000000"},
                  {"J1939Settings:j1939fd_multipgbuffer", "256"},  {"J1939Settings:txindication_cnt", "2147483648"},
                  {"J1939Settings:bamcycletime", "0"},             {"J1939Settings:cmdtpackets", "-1"}};
    QTest::newRow("get-node")
        << can << both
        << Stored{{"GeneralSettings:sleep_mode_selection", "get-node"}, {"GeneralSettings:nmtmaster", "get-node"},
                  {"GeneralSettings:endian", "get-node"},             {"GeneralSettings:co_node_id", "get-node"},
                  {"GeneralSettings:targetsettings_active", "get-node"},
                  {"J1939Settings:sdm_timer_interval", "get-node"},   {"J1939Settings:sdm_loop_counter", "get-node"}};
    QTest::newRow("values longer than their fields")
        << can << both
        << Stored{{"J1939Settings:sdm_loop_counter", "0x00000000000003E8"},
                  {"J1939Settings:dm_receivesize", "0000000000000000000000123"},
                  {"GeneralSettings:co_timer_interval", "   0000000000000000010000"},
                  {"GeneralSettings:applicationheader", QString(300, QLatin1Char('h'))}};
    QTest::newRow("absent keys")
        << can << both
        << Stored{{"GeneralSettings:receivebuffersize", absent}, {"GeneralSettings:udsserver_version", absent},
                  {"GeneralSettings:targetsettings_active", absent}, {"GeneralSettings:canfd_supported", absent},
                  {"GeneralSettings:endian", absent},            {"GeneralSettings:sleep_mode_selection", absent},
                  {"J1939Settings:bamcycletime", absent},        {"J1939Settings:dm_receivesize", absent},
                  {"J1939Settings:sdm_loop_counter", absent}};
    QTest::newRow("empty values")
        << can << both
        << Stored{{"GeneralSettings:receivebuffersize", ""}, {"GeneralSettings:udsserver_version", ""},
                  {"GeneralSettings:nmtmaster", ""},         {"GeneralSettings:sorted_coblist", ""},
                  {"J1939Settings:bamcycletime", ""},        {"J1939Settings:dm_receivesize", ""}};
    // Target rows: a count of 2 with only target 1 written, and a count of 258 with active target
    // 5.
    QTest::newRow("active target 1, one target written")
        << can << both
        << Stored{{"GeneralSettings:all_targets", "0"},       {"GeneralSettings:targetsettings_cnt", "2"},
                  {"GeneralSettings:targetsettings_active", "1"}, {"GeneralSettings:targetsettings_1_name", "Board"},
                  {"GeneralSettings:targetsettings_1_timer", "250"}, {"GeneralSettings:targetsettings_1_endianess", "7"}};
    QTest::newRow("all targets, empty timer")
        << can << both
        << Stored{{"GeneralSettings:all_targets", "1"},        {"GeneralSettings:targetsettings_cnt", "258"},
                  {"GeneralSettings:targetsettings_active", "5"}, {"GeneralSettings:targetsettings_1_timer", ""},
                  {"GeneralSettings:targetsettings_1_fullcan", "257"}};
    // The last rows open each edition with its own line type.
    QTest::newRow("J1939 edition")
        << "J1939 Zymoplan" << QString::number(int(LineType::J1939))
        << Stored{{"J1939Settings:sdm_loop_counter", "99999999999"}, {"J1939Settings:dmtool_transmitsize", "get-node"},
                  {"GeneralSettings:canindication_cnt", "-5"}};
    QTest::newRow("CANopen edition")
        << "CANopen Zymoplan" << QString::number(int(LineType::CANopen))
        << Stored{{"GeneralSettings:isotp_supported", "257"}, {"GeneralSettings:nmtmaster", "257"},
                  {"GeneralSettings:usdo_server_cnt", ""}};
    QTest::newRow("EnergyBus edition")
        << "EnergyBus Ombrel" << QString::number(int(LineType::CANopen))
        << Stored{{"GeneralSettings:udsclient_supported", "257"}, {"GeneralSettings:sleep_wait_time", "-1"}};
}

void TestLinePages::openLookSaveKeepsFile()
{
    QFETCH(QString, edition);
    QFETCH(QString, lineType);
    QFETCH(Stored, stored);
    const QString path = openProject(edition, lineType, stored);
    QVERIFY(!path.isEmpty());
    const QByteArray opened = content(path);
    lookAtEveryPage();
    // Browsing alone must not mark the project as changed.
    QVERIFY(!unsaved());
    save();
    const QStringList changed = changedLines(opened, content(path));
    // On failure the message lists the differing lines joined by " | ".
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1String(" | "))));
    QVERIFY(!unsaved());
}

void TestLinePages::editWritesItsKeyOnly_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QString>("page");
    QTest::addColumn<PageEdit>("edit");
    QTest::addColumn<QStringList>("changed");
    // Every edit row starts from the same odd values, so an edit must carry them through untouched
    // except for its own key.
    const Stored odd{{"GeneralSettings:isotp_supported", "257"}, {"GeneralSettings:all_targets", "0"},
                     {"GeneralSettings:targetsettings_cnt", "2"}, {"GeneralSettings:targetsettings_active", "1"},
                     {"GeneralSettings:targetsettings_1_timer", ""}, {"J1939Settings:sdm_loop_counter", "get-node"}};
    const auto common = [](ZvqMainWindow &w) { return w.findChild<GeneralSettingsForm3 *>(); };
    // The expected list holds the new line of the edited key, written "key=value".
    QTest::newRow("text cell") << odd << "GeneralSettingsForm3" << PageEdit([common](ZvqMainWindow &w) {
        common(w)->findChild<QTableWidget *>("tblCommon")->item(0, 1)->setText("3");
    }) << QStringList{"additional_cob_count=3"};
    QTest::newRow("check box") << odd << "GeneralSettingsForm3" << PageEdit([common](ZvqMainWindow &w) {
        qobject_cast<QCheckBox *>(common(w)->findChild<QTableWidget *>("tblCommon")->cellWidget(3, 1))->click();
    }) << QStringList{"canfd_supported=1"};
    QTest::newRow("combo box") << odd << "GeneralSettingsForm3" << PageEdit([common](ZvqMainWindow &w) {
        qobject_cast<QComboBox *>(common(w)->findChild<QTableWidget *>("tblHardware")->cellWidget(1, 1))
            ->setCurrentIndex(1);
    }) << QStringList{"endian=1"};
    // Selects tab 0 and sets it as the target, so the stored active target moves from 1 to 0.
    QTest::newRow("active target") << odd << "GeneralSettingsForm3" << PageEdit([common](ZvqMainWindow &w) {
        auto *tabs = common(w)->findChild<QTabWidget *>("tabWidget_2");
        tabs->setCurrentIndex(0);
        common(w)->handleSetTarget();
    }) << QStringList{"targetsettings_active=0"};
    QTest::newRow("target timer") << odd << "GeneralSettingsForm3" << PageEdit([common](ZvqMainWindow &w) {
        auto *target = common(w)->findChild<QTabWidget *>("tabWidget_2")->widget(1);
        target->findChild<QTableWidget *>("tblTarget")->item(0, 1)->setText("500");
    }) << QStringList{"targetsettings_1_timer=500"};
    QTest::newRow("stack settings check box") << odd << "CANopenStackSettingsFormV4" << PageEdit([](ZvqMainWindow &w) {
        auto *page = w.findChild<CANopenStackSettingsFormV4 *>();
        qobject_cast<QCheckBox *>(page->findChild<QTableWidget *>("tblCANopen")->cellWidget(1, 1))->click();
    }) << QStringList{"sorted_coblist=1"};
    QTest::newRow("J1939 field") << odd << "J1939SettingsForm" << PageEdit([](ZvqMainWindow &w) {
        auto *field = w.findChild<J1939SettingsForm *>()->findChild<QLineEdit *>("edtSDGLoopCounter");
        // QVERIFY inside the lambda returns only from the lambda.
        QVERIFY(field);
        field->setText("20");
    }) << QStringList{"sdm_loop_counter=20"};
}

void TestLinePages::editWritesItsKeyOnly()
{
    QFETCH(Stored, stored);
    QFETCH(QString, page);
    QFETCH(PageEdit, edit);
    QFETCH(QStringList, changed);
    const QString path = openProject("CAN Zymoplan", QString::number(int(LineType::CANopenJ1939)), stored);
    QVERIFY(!path.isEmpty());
    const QByteArray opened = content(path);
    lookAtEveryPage();
    // The user edits the page on screen.
    auto *toolBox = window->findChild<QToolBox *>("tbMain");
    int shown = -1;
    // Finds the form whose class name equals the page column and takes its index in tbMain; if
    // several match, the last one wins.
    for (BaseMainForm *form : window->findChildren<BaseMainForm *>())
        if (page == QLatin1String(form->metaObject()->className()))
            shown = toolBox->indexOf(form);
    QVERIFY(shown >= 0);
    toolBox->setCurrentIndex(shown);
    edit(*window);
    // Leaving the page saves it.
    toolBox->setCurrentIndex(shown == 0 ? 1 : 0);
    QTest::qWait(100);
    QVERIFY(unsaved());
    save();
    QStringList lines = changedLines(opened, content(path));
    // The old line of the key, where it had one.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&changed](const QString &line) {
                                   return line.startsWith('-') && line.section('=', 0, 0).mid(1)
                                                                      == changed.first().section('=', 0, 0);
                               }),
                lines.end());
    QCOMPARE(lines, changed);
    // The save must clear the mark the edit set.
    QVERIFY(!unsaved());
}

QTEST_MAIN(TestLinePages)
#include "tst_linepages.moc"
