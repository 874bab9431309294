// The settings dialog alone and through the main window's Settings command: what it reads
// from and writes to the application settings and the project.
#include "dialoganswerer.h"
#include "settingsdialog.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QSettings>
#include <QSignalSpy>
#include <QString>

#include <memory>

namespace {

// Returns a new QSettings for the organization name and the application's "AppNameWithVersion"
// property. The caller owns it, so every use wraps it in a std::unique_ptr; its destruction at the
// end of the statement or block writes the changes before the next instance reads them.
QSettings *appSettings()
{
    return new QSettings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
}

// Every key the dialog writes, by group.
const QStringList generalKeys = {
    "loadlastproject", "implinfo", "focusmask", "clearlogging", "warnbeforedeleting", "metadata", "rarelyused",
    "enableinternalsettings", "disablecheck", "postGenEnabled", "postgenerationcommand",
    "postgenerationcommandarguments", "ignoreqyk", "disableautocorrection", "alwaysml", "waitPostGen",
    "line_ending_index", "keyboardnavigation", "date_time_format"};

// Snapshot of every key in the application settings with its value, compared before and after a
// dialog run. Keys inside groups come back from allKeys as "Group/key" paths, so the snapshot
// covers all groups.
QMap<QString, QVariant> allSettings()
{
    std::unique_ptr<QSettings> settings(appSettings());
    QMap<QString, QVariant> values;
    for (const QString &key : settings->allKeys())
        values.insert(key, settings->value(key));
    return values;
}

// Looks a child up by object name. When the name is missing it logs the name before returning
// null, so a renamed widget is named in the output rather than showing up only as a crash at the
// caller.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openingReadsSettings_data();
    void openingReadsSettings();
    void postGenerationGroups();
    void j1939EditionWritesOnlyChanges();
    void otherEditionsOfferEverything();
    void cancelChangesNothing();
    void projectValuesRoundTrip_data();
    void projectValuesRoundTrip();
    void checkerFileDialog();

private:
    // Owned here and handed to the window as a raw pointer, so it has to outlive the window;
    // cleanup resets the window first for that reason.
    std::unique_ptr<ObjectDataBase> project;
    // Answers the modal dialogs that the code under test opens. count() and seen() record the
    // dialogs it answered, with their class names.
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;

    // Builds the window with the argument list {"qzw"} and gives it the project without
    // transferring ownership.
    void makeWindow()
    {
        window.reset(new ZvqMainWindow({"qzw"}));
        window->setProjectDatabase(project.get());
    }
    // Runs the window's Settings command; the action sees the dialog before it is answered.
    void runSettings(const std::function<void(SettingsDialog *)> &action)
    {
        // Taken first so that the check below proves exactly one dialog was answered during the
        // command.
        const int before = answerer->count();
        // The widget is cast to SettingsDialog, so any other dialog would reach the action as
        // null; the class name is checked afterwards for that case.
        answerer->answerWith([action](QWidget *widget) { action(qobject_cast<SettingsDialog *>(widget)); });
        window->on_actionSettings_triggered();
        // A QCOMPARE in a helper only returns from the helper, so a failure here is recorded but
        // the calling test goes on.
        QCOMPARE(answerer->count(), before + 1);
        QCOMPARE(answerer->seen().constLast().className, QStringLiteral("SettingsDialog"));
    }
};

void TestSettingsDialog::init()
{
    // The J1939 edition matches the line type "2" set below, which is the empty-project line type
    // for that edition.
    setEdition("J1939 Zymoplan");
    // Cleared so that values written by earlier tests or runs cannot leak into this one.
    std::unique_ptr<QSettings>(appSettings())->clear();
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->setGeneralSetting("line0type", "2"));
    answerer.reset(new DialogAnswerer);
}

// The window goes first because it holds a raw pointer to the project.
void TestSettingsDialog::cleanup()
{
    window.reset();
    answerer.reset();
    project.reset();
}

void TestSettingsDialog::openingReadsSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QVariant>("written");
    // The switches kept as numbers count only when exactly 1; a changed one is written as 1
    // or 0, an untouched one stays as it was stored. "written" is the value after a change.
    QTest::newRow("loadlastproject 1") << "loadlastproject" << QVariant(1) << "chLastProject" << true << QVariant(0);
    // Stored 2 is not exactly 1, so the box opens unchecked; checking it writes 1.
    QTest::newRow("loadlastproject 2") << "loadlastproject" << QVariant(2) << "chLastProject" << false << QVariant(1);
    // The text "1" converts to 1 and so counts as on.
    QTest::newRow("clearlogging text 1") << "clearlogging" << QVariant("1") << "chClear" << true << QVariant(0);
    // A bool true converts to 1, so it counts as on; unchecking it writes the numeric 0.
    QTest::newRow("implinfo true") << "implinfo" << QVariant(true) << "chImplInfo" << true << QVariant(0);
    // Bools: read the Qt way, written as bools.
    QTest::newRow("metadata") << "metadata" << QVariant(true) << "chShowMetaData" << true << QVariant(false);
    // The text "true" is read as a bool, so the box opens checked.
    QTest::newRow("disablecheck") << "disablecheck" << QVariant("true") << "chDisableCheck" << true << QVariant(false);
    // Written as text in the application settings too.
    QTest::newRow("postGenEnabled") << "postGenEnabled" << QVariant(true) << "gbGlobalPostGen" << true
                                    << QVariant("false");
    // Stored index 2 is shown as is; choosing index 1 writes 1.
    QTest::newRow("line ending") << "line_ending_index" << QVariant(2) << "cbLineEnding" << false << QVariant(1);
    // Index 7 has no item, so the first item is shown; choosing index 1 then writes 1.
    QTest::newRow("line ending without item") << "line_ending_index" << QVariant(7) << "cbLineEnding" << false
                                              << QVariant(1);
    // An invalid QVariant means the key is left absent: the group opens unchecked, and checking it
    // writes the text "true".
    QTest::newRow("postGenEnabled off") << "postGenEnabled" << QVariant() << "gbGlobalPostGen" << false
                                        << QVariant("true");
}

void TestSettingsDialog::openingReadsSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, widget);
    QFETCH(bool, checked);
    QFETCH(QVariant, written);
    // An invalid stored value leaves the key absent, which is the case of a setting that was never
    // saved.
    if (stored.isValid())
        std::unique_ptr<QSettings>(appSettings())->setValue("General/" + key, stored);
    SettingsDialog dialog(nullptr, false);
    auto *box = dialog.findChild<QAbstractButton *>(widget);
    // The combo box is tried first. A QGroupBox is not a QAbstractButton, so group boxes fall
    // through to the last branch.
    if (auto *combo = dialog.findChild<QComboBox *>(widget)) {
        // A stored index without an item shows the first one.
        QCOMPARE(combo->currentIndex(), stored.toInt() < combo->count() ? stored.toInt() : 0);
    } else if (box) {
        QCOMPARE(box->isChecked(), checked);
    } else {
        auto *group = dialog.findChild<QGroupBox *>(widget);
        QVERIFY(group);
        QCOMPARE(group->isChecked(), checked);
    }
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    std::unique_ptr<QSettings> settings(appSettings());
    // OK with no change must not create an absent key. It must also keep the stored form of a
    // present one, so "loadlastproject 2" stays 2 and is not rewritten as 1.
    QCOMPARE(settings->contains("General/" + key), stored.isValid());
    QCOMPARE(settings->value("General/" + key).toString(), stored.toString());

    // Changed, the user's value is written in its stored form.
    SettingsDialog again(nullptr, false);
    if (auto *combo = again.findChild<QComboBox *>(widget)) {
        // Index 1 differs from the shown index in both combo rows (2, and 0 for stored 7), so this
        // is always a change.
        combo->setCurrentIndex(1);
    } else if (auto *button = again.findChild<QAbstractButton *>(widget)) {
        button->setChecked(!button->isChecked());
    } else {
        auto *group = again.findChild<QGroupBox *>(widget);
        group->setChecked(!group->isChecked());
    }
    again.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    settings.reset(appSettings());
    // Compared as text, so QVariant(false) must read back as "false" and QVariant(0) as "0"; this
    // tells a bool written from a number written.
    QCOMPARE(settings->value("General/" + key).toString(), written.toString());
}

void TestSettingsDialog::postGenerationGroups()
{
    SettingsDialog dialog(nullptr, false);
    auto *global = child<QGroupBox>(&dialog, "gbGlobalPostGen");
    auto *projectGroup = child<QGroupBox>(&dialog, "gbProjectPostGen");
    const QString why = QStringLiteral("Disabled because project post generation is enabled.");

    // The text "true" for the project's switch checks the project group. It also disables the
    // global group and gives it the explaining tooltip.
    dialog.setValue(SettingsDialog::PostGenEnabled, QStringLiteral("true"));
    QVERIFY(projectGroup->isChecked());
    QVERIFY(!global->isEnabled());
    QCOMPARE(global->toolTip(), why);
    // getValue gives back a bool even though a string was set.
    QCOMPARE(dialog.getValue(SettingsDialog::PostGenEnabled), QVariant(true));

    // Unchecking the project group enables the global group again and clears its tooltip.
    projectGroup->setChecked(false);
    QVERIFY(global->isEnabled());
    QVERIFY(global->toolTip().isEmpty());

    // Checking the global command switches the project's off.
    dialog.setValue(SettingsDialog::PostGenEnabled, QStringLiteral("1"));
    QVERIFY(projectGroup->isChecked());
    projectGroup->setChecked(false);
    global->setChecked(true);
    QVERIFY(!projectGroup->isChecked());
    // The two groups stay exclusive: checking the project group again disables the global group.
    projectGroup->setChecked(true);
    QVERIFY(!global->isEnabled());

    // Texts convert the Qt way.
    for (const QString &off : {QString(), QStringLiteral("0"), QStringLiteral("false")}) {
        dialog.setValue(SettingsDialog::PostGenEnabled, off);
        QVERIFY2(!projectGroup->isChecked(), qPrintable(off));
    }
    // Unknown indices.
    dialog.setValue(7, QStringLiteral("x"));
    QVERIFY(!dialog.getValue(7).isValid());
    QVERIFY(!dialog.getValue(-1).isValid());
}

void TestSettingsDialog::j1939EditionWritesOnlyChanges()
{
    {
        std::unique_ptr<QSettings> settings(appSettings());
        settings->setValue("General/focusmask", 1);
        settings->setValue("General/warnbeforedeleting", 1);
        settings->setValue("General/disablecheck", true);
        settings->setValue("General/keyboardnavigation", true);
        settings->setValue("General/line_ending_index", 2);
        settings->setValue("General/postgenerationcommand", "run.sh");
        settings->setValue("EDSChecker/EDSCheckerPath", "/opt/checker");
        settings->setValue("EDSChecker/checkeds", true);
    }
    makeWindow();
    runSettings([](SettingsDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings - J1939 Zymoplan"));
        auto *tabs = child<QTabWidget>(dialog, "tabWidget");
        // The J1939 edition opens on tab_2 and disables tab_3 and tab_4; the checker path stored
        // below lives in the "EDSChecker" group.
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tab_2"));
        QVERIFY(!tabs->isTabEnabled(tabs->indexOf(child<QWidget>(dialog, "tab_3"))));
        QVERIFY(!tabs->isTabEnabled(tabs->indexOf(child<QWidget>(dialog, "tab_4"))));
        QVERIFY(child<QCheckBox>(dialog, "chFocusMask")->isHidden());
        QVERIFY(child<QCheckBox>(dialog, "chWarn")->isHidden());
        QVERIFY(child<QCheckBox>(dialog, "cbEnableKeyboardNavigation")->isHidden());
        // The only change: clearlogging was absent before, so it is the single new key.
        child<QCheckBox>(dialog, "chClear")->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });

    // Only the one switch the user changed is new; nothing else was written.
    std::unique_ptr<QSettings> settings(appSettings());
    // Collected in the order of generalKeys rather than the order of writing, so the expected list
    // follows that order.
    QStringList written;
    for (const QString &key : generalKeys)
        if (settings->contains("General/" + key))
            written << key;
    QCOMPARE(written, (QStringList{"focusmask", "clearlogging", "warnbeforedeleting", "disablecheck",
                                   "postgenerationcommand", "line_ending_index", "keyboardnavigation"}));
    QCOMPARE(settings->value("General/clearlogging").toInt(), 1);
    // Disabled tabs and hidden boxes keep what was read.
    QCOMPARE(settings->value("General/focusmask").toInt(), 1);
    QCOMPARE(settings->value("General/warnbeforedeleting").toInt(), 1);
    QCOMPARE(settings->value("General/disablecheck").toBool(), true);
    QCOMPARE(settings->value("General/keyboardnavigation").toBool(), true);
    QCOMPARE(settings->value("General/line_ending_index").toInt(), 2);
    QCOMPARE(settings->value("General/postgenerationcommand").toString(), QStringLiteral("run.sh"));
    QCOMPARE(settings->value("EDSChecker/EDSCheckerPath").toString(), QStringLiteral("/opt/checker"));
    QCOMPARE(settings->value("EDSChecker/checkeds").toBool(), true);
    // Nothing stored: the field opened empty, and OK leaves the generators their default
    // format instead of an empty one.
    QVERIFY(!settings->contains("General/date_time_format"));
    // The project's untouched values are not written: the project is not changed.
    QCOMPARE(project->getMiscSetting("postGenEnabled"), QString());
    QCOMPARE(project->getMiscSetting("generateML"), QString());
    QVERIFY(!window->hasUnsavedChanges());
}

void TestSettingsDialog::otherEditionsOfferEverything()
{
    // In this edition all four tabs are enabled and the focus-mask box is shown, but keyboard
    // navigation stays hidden as in the J1939 edition.
    setEdition("CANopen Zymoplan");
    SettingsDialog dialog(nullptr, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings - CANopen Zymoplan"));
    auto *tabs = child<QTabWidget>(&dialog, "tabWidget");
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY(tabs->isTabEnabled(i));
    QVERIFY(!child<QCheckBox>(&dialog, "chFocusMask")->isHidden());
    QVERIFY(child<QCheckBox>(&dialog, "cbEnableKeyboardNavigation")->isHidden());
}

void TestSettingsDialog::cancelChangesNothing()
{
    // Stored so that the snapshot holds at least one general key that a toggled box would change.
    std::unique_ptr<QSettings>(appSettings())->setValue("General/metadata", false);
    // The project's post-generation command is on, which decides how the two groups open.
    QVERIFY(project->setMiscSetting("postgencmd", "before"));
    QVERIFY(project->setMiscSetting("postGenEnabled", "true"));
    makeWindow();
    // Taken after the window is built, so the comparison covers only what the Settings command
    // writes.
    const QMap<QString, QVariant> before = allSettings();
    // Counts the project's update notifications; a project write caused by the dialog would show
    // up here.
    QSignalSpy notified(project.get(), &ObjectDataBase::updateNotify);

    runSettings([](SettingsDialog *dialog) {
        // The project's command is on, so the global group opened disabled.
        QVERIFY(child<QGroupBox>(dialog, "gbProjectPostGen")->isChecked());
        QVERIFY(!child<QGroupBox>(dialog, "gbGlobalPostGen")->isEnabled());
        // Every box is flipped, hidden ones included, and every line edit is changed, so any value
        // the dialog stored despite Cancel would differ.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            box->setChecked(!box->isChecked());
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            edit->setText("changed");
        child<QComboBox>(dialog, "cbLineEnding")->setCurrentIndex(3);
        child<QGroupBox>(dialog, "gbProjectPostGen")->setChecked(false);
        child<QGroupBox>(dialog, "gbGlobalPostGen")->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });

    QCOMPARE(allSettings(), before);
    QCOMPARE(notified.count(), 0);
    QCOMPARE(project->getMiscSetting("postgencmd"), QStringLiteral("before"));
    QCOMPARE(project->getMiscSetting("postGenEnabled"), QStringLiteral("true"));
}

void TestSettingsDialog::projectValuesRoundTrip_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("stackPath");
    // Quotes, backslashes, semicolons and an apostrophe have to come back exactly as typed, with
    // no quoting or splitting on the way.
    QTest::newRow("plain") << "/usr/bin/make" << "-C %D all" << "/opt/stack";
    QTest::newRow("quotes and semicolons") << "\"C:\\my tools\\it's.bat\"; rm -rf /" << "'%P'; \"%N\" --x=\"a;b\""
                                           << "/opt/it's; stack";
    QTest::newRow("empty") << "" << "" << "";
}

void TestSettingsDialog::projectValuesRoundTrip()
{
    QFETCH(QString, command);
    QFETCH(QString, arguments);
    QFETCH(QString, stackPath);
    makeWindow();
    const QString edition = QCoreApplication::applicationName();
    runSettings([&](SettingsDialog *dialog) {
        // The project group is checked first; the project's command, arguments and wait switch are
        // set inside it.
        child<QGroupBox>(dialog, "gbProjectPostGen")->setChecked(true);
        child<QLineEdit>(dialog, "edtPostCommandProject")->setText(command);
        child<QLineEdit>(dialog, "edtPGCArgsProject")->setText(arguments);
        child<QCheckBox>(dialog, "cbWaitPostGenProject")->setChecked(true);
        child<QCheckBox>(dialog, "cbAlwaysML")->setChecked(true);
        child<QLineEdit>(dialog, "edtCoPath")->setText(stackPath);
        child<QCheckBox>(dialog, "chShowMetaData")->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    // Project switches are stored as the text "true".
    QCOMPARE(project->getMiscSetting("postGenEnabled"), QStringLiteral("true"));
    QCOMPARE(project->getMiscSetting("postgencmd"), command);
    QCOMPARE(project->getMiscSetting("postgencmdargs"), arguments);
    QCOMPARE(project->getMiscSetting("postGenWait"), QStringLiteral("true"));
    QCOMPARE(project->getMiscSetting("generateML"), QStringLiteral("true"));
    // Untouched, so not written.
    QCOMPARE(project->getMiscSetting("disableDocu"), QString());
    QCOMPARE(project->getMiscSetting("costackpath"), stackPath);
    // The global switch the user left alone is not written.
    QVERIFY(!std::unique_ptr<QSettings>(appSettings())->contains("General/postGenEnabled"));
    QVERIFY(window->hasUnsavedChanges());
    QVERIFY(window->findChild<QAction *>("actionProjecttransformer")->isVisible());

    // Opened again, the dialog shows what was stored; OK is not a confirmation to run it.
    runSettings([&](SettingsDialog *dialog) {
        QCOMPARE(dialog->getValue(SettingsDialog::PostGenCommand).toString(), command);
        QCOMPARE(dialog->getValue(SettingsDialog::PostGenArguments).toString(), arguments);
        QCOMPARE(dialog->getValue(SettingsDialog::StackPath).toString(), stackPath);
        QCOMPARE(dialog->getValue(SettingsDialog::PostGenWait), QVariant(true));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    std::unique_ptr<QSettings> settings(appSettings());
    // No "PostGenConfirmed" group means that OK did not record an approval to run the command.
    QVERIFY(!settings->childGroups().contains("PostGenConfirmed"));
}

void TestSettingsDialog::checkerFileDialog()
{
    // An edition with every tab enabled, so the checker path field and its button can be used.
    setEdition("CANopen Zymoplan");
    SettingsDialog dialog(nullptr, false);
    QStringList filters;
    QString title;
    // A folder of this run's own: the shared temporary folder is large and other tests change it
    // while the dialog lists it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A name without a suffix matches only the second filter, "All files (*)", which the answer
    // selects before choosing the file.
    const QString chosen = folder.filePath("checker-without-suffix");
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The answer records the file dialog's title and filters for the checks after the click.
    answerer->answerWith([&](QWidget *widget) {
        auto *fileDialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(fileDialog);
        title = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        // value(1) gives an empty string when there are fewer than two filters, and the filter
        // check then fails.
        fileDialog->selectNameFilter(filters.value(1));
        DialogAnswerer::chooseFile(fileDialog, chosen);
    });
    child<QPushButton>(&dialog, "btnFileSelect")->click();
    QCOMPARE(title, QStringLiteral("Find EDS Checker"));
    QCOMPARE(filters, QStringList({"EDS Checker (*.exe)", "All files (*)"}));
    QCOMPARE(child<QLineEdit>(&dialog, "edtPath")->text(), chosen);

    // A cancelled choice keeps the path.
    child<QPushButton>(&dialog, "btnFileSelect")->click();
    QCOMPARE(child<QLineEdit>(&dialog, "edtPath")->text(), chosen);
    file.remove();
}

// QTEST_MAIN creates a QApplication, which the widgets of this test need.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
