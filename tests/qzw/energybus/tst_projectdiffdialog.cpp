/*
 * Drives ProjectDiffDialog over two ObjectDataBase projects held in a Fixture, then inspects the
 * dialog's trees, property tables, status label, context menus and difference count. The projects
 * are compared either in memory, or by saving the other project to a temporary file that
 * compareWithProject loads into a third database. Helpers build objects with an optional change
 * applied to each sub-object, read tree rows, and answer the dialog's popup menus with a polling
 * timer while the menu blocks. Tests that import, delete or take over settings through menus then
 * read the current database back. Message boxes are answered by a DialogAnswerer created before
 * the step that shows them.
 */
#include "dialoganswerer.h"
#include "diffconfigurationdialog.h"
#include "projectdiffdialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using SubChange = std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)>;

// Adds an object named "object <hex index>", then subCount sub-objects numbered from 0 and named
// "sub N". Each is passed to change, when given, and all are written in one addSubIndices call.
// QVERIFY here returns from this helper only; the failure is still recorded and the calling test
// goes on.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, int subCount,
               const SubChange &change = nullptr)
{
    ObjectDataBase::INDEX_DATA_T object;
    // Lowercase hex without padding, e.g. 0x2100 gives "object 2100" and 0x5FFF gives "object
    // 5fff", which the expected row texts rely on.
    object.name = QStringLiteral("object %1").arg(index, 0, 16);
    QVERIFY(db.addIndex(line, index, object));
    QList<ObjectDataBase::SubEntry> subs;
    for (int sub = 0; sub < subCount; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.name = QStringLiteral("sub %1").arg(sub);
        if (change)
            change(data);
        subs.append(ObjectDataBase::SubEntry(line, index, quint8(sub), data));
    }
    QVERIFY(db.addSubIndices(subs));
}

// Column-0 texts of the top-level rows only; child rows are left out.
QStringList topRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows.append(tree->topLevelItem(i)->text(0));
    return rows;
}

// The current project and the other one, with the dialog comparing them.
struct Fixture
{
    // Holds the saved project files; the directory is removed with the Fixture.
    QTemporaryDir dir;
    ObjectDataBase current;
    ObjectDataBase other;
    // The database that compareWithProject loads the saved file into; it is never filled directly
    // by the tests.
    ObjectDataBase loaded;
    // Declared after the databases, so it is destroyed before them while it may still hold
    // pointers to them.
    ProjectDiffDialog dialog;

    Fixture()
    {
        // Line-0 nodes are then added to current and other only; loaded gets its content from the
        // saved file.
        current.createNewDataBase();
        other.createNewDataBase();
        loaded.createNewDataBase();
        for (ObjectDataBase *db : {&current, &other})
            db->addNode(0, ObjectDataBase::NODE_DATA_T());
    }
    // Compares the two through the dialog's rebuild, the other one as it is in memory.
    int compareInMemory(bool wizard = false)
    {
        dialog.setOtherDatabase(&other);
        if (wizard)
            dialog.setWizardMode(true);
        dialog.setDatabase(&current);
        return dialog.getDifferenceCount();
    }
    // Compares with the other project saved as a file, as the main window does.
    bool compareWithFile(const QString &name = QStringLiteral("other.zvqp"))
    {
        // On a failed save this returns false before the dialog is touched.
        const QString path = dir.filePath(name);
        if (!other.saveDatabase(path))
            return false;
        dialog.setDatabase(&current);
        dialog.setOtherDatabase(&loaded);
        // The result is whether the dialog could load and compare the file; getDifferenceCount is
        // read separately by the tests.
        return dialog.compareWithProject(path);
    }
    // The children are found by the object names the dialog's UI gives them.
    QTreeWidget *objects() { return dialog.findChild<QTreeWidget *>("treeWidget"); }
    QTableWidget *properties() { return dialog.findChild<QTableWidget *>("tableWidget"); }
    void enterExpertMode() { dialog.findChild<QPushButton *>("btnExpert")->click(); }
    // The row of the objects tree whose text begins with the object's index; a sub-object row
    // when sub is not negative.
    QTreeWidgetItem *objectRow(quint16 index, int sub = -1)
    {
        // Fixed width, lowercase hex with a trailing blank: 0x6300 gives "0x6300 " and 0x5FFF
        // gives "0x5fff ". child(sub) picks by position, which equals the sub-index only while
        // sub-objects are numbered from 0 without gaps, as addObject makes them. Returns null when
        // no row matches.
        const QString prefix = QStringLiteral("0x%1 ").arg(index, 4, 16, QLatin1Char('0'));
        for (int i = 0; i < objects()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = objects()->topLevelItem(i);
            if (item->text(0).startsWith(prefix))
                return sub < 0 ? item : item->child(sub);
        }
        return nullptr;
    }
    // Opens the objects tree's menu on the row and closes it again, answering it with the
    // entry named `choose` when given; the entries read "text" or "text (disabled)".
    QStringList menuOn(QTreeWidgetItem *item, const QString &choose = QString())
    {
        // The menu is requested at a fixed point, so the row to act on is set as the current item
        // first.
        objects()->setCurrentItem(item);
        return answerMenu([this] { dialog.on_treeWidget_customContextMenuRequested(QPoint(5, 5)); }, choose);
    }
    // The menu runs its own blocking event loop, so a 10 ms timer started before open() polls for
    // the active popup. It records each entry, closes the menu and triggers the chosen one. If no
    // popup appears while open() runs, the returned list stays empty, which a test uses to check
    // that no menu is shown.
    QStringList answerMenu(const std::function<void()> &open, const QString &choose)
    {
        QStringList entries;
        QTimer pick;
        pick.setInterval(10);
        // Locals are captured by reference; the timer can only fire while open() runs an event
        // loop inside this function, because pick is destroyed when the function returns.
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopping first keeps a later tick from handling the same menu again while a slot of
            // the chosen action runs its own event loop, for example in a message box.
            pick.stop();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                // Disabled entries get " (disabled)" appended, so an expected list states both
                // which entries appear and which are enabled.
                entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
                if (action->text() == choose)
                    chosen = action;
            }
            // All entries are read before the menu closes; the chosen action is then triggered
            // directly, so its slot runs with the menu already gone.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        pick.start();
        open();
        return entries;
    }
};

// Redness of the label in the given property table row.
bool labelRed(QTableWidget *table, int row)
{
    // Needs both the pure red color and a brush style other than NoBrush, so only a foreground
    // actually set to red passes.
    return table->item(row, 0)->foreground().color() == QColor(255, 0, 0)
           && table->item(row, 0)->foreground().style() != Qt::NoBrush;
}

// Counts unhidden rows among the first `labelled` rows only; rows beyond them are ignored.
int visibleRows(QTableWidget *table, int labelled)
{
    int shown = 0;
    for (int r = 0; r < labelled; ++r)
        shown += table->isRowHidden(r) ? 0 : 1;
    return shown;
}

} // namespace

class TestProjectDiffDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalProjects_data();
    void equalProjects();
    void objectOnlyInCurrent();
    void wizardFilters();
    void subObjectFields_data();
    void subObjectFields();
    void pgnEE00NeverListed();
    void generalSettings();
    void newProjectPathChangesNothing();
    void everyLineCounts();
    void failedLoadResetsCount();
    void failedLoadInDialog();
    void tabsPerEdition();
    void configurationDialog();
    void largeProjects();
    void menus_data();
    void menus();
    void importSubObjects_data();
    void importSubObjects();
    void importCompleteObject();
    void refusedImportChangesNothing();
    void refusedWritesAreSaid_data();
    void refusedWritesAreSaid();
    void deleteKeepsRowUntilRebuild();
    void takeOverSetting();
    void propertyTablesMarks();
    void propertyTablesHiddenRows();
    void propertyTablesWizardPreview();
    void pgnAndSpnTables();
};

// The same equal-project check runs with the other project saved under each suffix.
void TestProjectDiffDialog::equalProjects_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("database") << "other.zvqp";
    QTest::newRow("text form") << "other.zvqt";
}

void TestProjectDiffDialog::equalProjects()
{
    QFETCH(QString, file);
    Fixture f;
    // Both projects get identical objects: 0x1000 with one sub-object and 0x2000 with three.
    for (ObjectDataBase *db : {&f.current, &f.other}) {
        addObject(*db, 0, 0x1000, 1);
        addObject(*db, 0, 0x2000, 3);
    }
    QVERIFY(f.compareWithFile(file));
    // Equal projects still list every object, drawn in black, with sub-object rows reading "<sub>
    // - <name>".
    QCOMPARE(f.dialog.getDifferenceCount(), 0);
    QCOMPARE(topRows(f.objects()), (QStringList{"0x1000 - object 1000", "0x2000 - object 2000"}));
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *item = f.objects()->topLevelItem(i);
        QCOMPARE(item->foreground(0).color(), QColor(0, 0, 0));
        for (int c = 0; c < item->childCount(); ++c)
            QCOMPARE(item->child(c)->foreground(0).color(), QColor(0, 0, 0));
    }
    QCOMPARE(f.objects()->topLevelItem(1)->child(2)->text(0), QStringLiteral("2 - sub 2"));
    // The status label is shown with this text only when nothing differs; generalSettings checks
    // that it is hidden otherwise.
    auto *status = f.dialog.findChild<QLabel *>("lblTempStatus");
    QCOMPARE(status->text(), QStringLiteral("No differences found."));
    QVERIFY(!status->isHidden());
}

void TestProjectDiffDialog::objectOnlyInCurrent()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 5);
    addObject(f.other, 0, 0x2200, 1);
    // Each object row and each sub-object row counts once: 0x2100 gives 1 + 5 = 6 and 0x2200 gives
    // 1 + 1 = 2, so 8 in all.
    QCOMPARE(f.compareInMemory(), 6 + 2);
    // Objects found on one side only get a " - current" or " - other" suffix, in blue or in yellow
    // (205, 205, 0).
    QCOMPARE(topRows(f.objects()), (QStringList{"0x2100 - object 2100 - current", "0x2200 - object 2200 - other"}));
    QCOMPARE(f.objects()->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
    QCOMPARE(f.objects()->topLevelItem(1)->foreground(0).color(), QColor(205, 205, 0));
    QCOMPARE(f.objects()->topLevelItem(0)->child(4)->text(0), QStringLiteral("4 - sub 4 - current"));
}

void TestProjectDiffDialog::wizardFilters()
{
    Fixture f;
    // Only 0x1008, whose sub-objects carry wizardsource 454, and 0x5FFF are kept in wizard mode.
    // The expected count is 1 + 1, so their sub-objects add nothing to it in this mode.
    addObject(f.current, 0, 0x1008, 5, [](ObjectDataBase::SUBINDEX_DATA_T &d) { d.wizardsource = 454; });
    addObject(f.current, 0, 0x1009, 5);
    addObject(f.other, 0, 0x5FFF, 2);
    addObject(f.other, 0, 0x5FFE, 2);
    QCOMPARE(f.compareInMemory(true), 1 + 1);
    // In wizard mode the suffixes read "to be removed" and "to be added" instead of "current" and
    // "other".
    QCOMPARE(topRows(f.objects()), (QStringList{"0x1008 - object 1008 - to be removed", "0x5fff - object 5fff - to be added"}));
}

void TestProjectDiffDialog::subObjectFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("wizard");
    QTest::addColumn<int>("count");
    // Pairs a field with the number of differing sub-objects it should cause outside wizard mode.
    // The first four fields cause none; currentvalue and defaultvalue make both sub-objects
    // differ.
    const QList<QPair<QString, int>> outside{{"denotation", 0}, {"signalid", 0}, {"managedbyqyk", 0},
                                             {"allowedaccesstypes", 0}, {"currentvalue", 2}, {"defaultvalue", 2}};
    for (const auto &[field, count] : outside)
        QTest::newRow(qPrintable(field)) << field << false << count;
    // In wizard mode currentvalue no longer counts, while defaultvalue still does.
    QTest::newRow("currentvalue in wizard mode") << "currentvalue" << true << 0;
    QTest::newRow("defaultvalue in wizard mode") << "defaultvalue" << true << 2;
}

void TestProjectDiffDialog::subObjectFields()
{
    QFETCH(QString, field);
    QFETCH(bool, wizard);
    QFETCH(int, count);
    Fixture f;
    addObject(f.current, 0, 0x1018, 2);
    // The change is applied to both sub-objects of 0x1018 in the other project; field is captured
    // by value for the lambda.
    addObject(f.other, 0, 0x1018, 2, [field](ObjectDataBase::SUBINDEX_DATA_T &d) {
        if (field == "denotation")
            d.denotation = "other";
        else if (field == "signalid")
            d.signalid = 7;
        else if (field == "managedbyqyk")
            d.managedbyqyk = true;
        else if (field == "allowedaccesstypes")
            d.allowedaccesstypes = "ro";
        else if (field == "currentvalue")
            d.currentvalue = "5";
        else if (field == "defaultvalue")
            d.defaultvalue = "5";
    });
    // Object row and two sub-object rows, or none.
    QCOMPARE(f.compareInMemory(wizard), count == 0 ? 0 : 3);
    // Sub-object 1's row gets the " - different" suffix exactly when the field counts.
    const QString row = f.objects()->topLevelItem(0)->child(1)->text(0);
    QCOMPARE(row.endsWith(" - different"), count != 0);
}

// A PGN 0xEE00 present only in the current project adds no difference and no row. Both direction
// groups are still shown while empty.
void TestProjectDiffDialog::pgnEE00NeverListed()
{
    Fixture f;
    ObjectDataBase::PGN claim;
    claim.direction = 0x55;
    claim.name = "Address Claimed";
    QVERIFY(f.current.addPGN(0, 0xEE00, claim));
    QCOMPARE(f.compareInMemory(), 0);
    auto *tree = f.dialog.findChild<QTreeWidget *>("treePGN");
    QCOMPARE(topRows(tree), (QStringList{"Transmit PGNs", "Receive PGNs"}));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
}

// A setting present on one side only, whether "zeroOrNothing" = "0" in current or "otherOnly" =
// "1" in other, is not counted; only "differs" (1 against 2) is. Each row keeps its key in column
// 0's UserRole, checks the value 1 in column 1's UserRole, and shows the other project's "2" as
// text in column 2.
void TestProjectDiffDialog::generalSettings()
{
    Fixture f;
    QVERIFY(f.current.setGeneralSetting("zeroOrNothing", "0"));
    QVERIFY(f.other.setGeneralSetting("otherOnly", "1"));
    QVERIFY(f.current.setGeneralSetting("differs", "1"));
    QVERIFY(f.other.setGeneralSetting("differs", "2"));
    QCOMPARE(f.compareInMemory(), 1);
    auto *table = f.dialog.findChild<QTableWidget *>("tblGeneralSettings");
    int shown = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        // Hidden rows and rows without an item in column 0 are skipped, so only listed differences
        // are counted.
        if (table->isRowHidden(r) || !table->item(r, 0))
            continue;
        ++shown;
        QCOMPARE(table->item(r, 0)->data(Qt::UserRole).toString(), QStringLiteral("differs"));
        QCOMPARE(table->item(r, 1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(table->item(r, 2)->text(), QStringLiteral("2"));
    }
    QCOMPARE(shown, 1);
    // With a difference present, the status label is hidden.
    QVERIFY(f.dialog.findChild<QLabel *>("lblTempStatus")->isHidden());
}

// A failing compareWithProject on this path leaves the earlier count of 2 in place, unlike a
// missing file in the temporary directory, which resets it (failedLoadResetsCount).
void TestProjectDiffDialog::newProjectPathChangesNothing()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 1);
    QVERIFY(f.compareWithFile());
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
    QVERIFY(!f.dialog.compareWithProject("/newproject.zvqp"));
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
}

void TestProjectDiffDialog::everyLineCounts()
{
    Fixture f;
    for (ObjectDataBase *db : {&f.current, &f.other})
        for (quint8 line : {1, 2})
            QVERIFY(db->addNode(line, ObjectDataBase::NODE_DATA_T()));
    addObject(f.current, 2, 0x2100, 1);
    QVERIFY(f.compareWithFile());
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
    // The trees show line 0.
    QVERIFY(topRows(f.objects()).isEmpty());
}

// After a successful comparison gives 2, loading a missing file fails and the count drops to 0.
void TestProjectDiffDialog::failedLoadResetsCount()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 1);
    QVERIFY(f.compareWithFile());
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
    QVERIFY(!f.dialog.compareWithProject(f.dir.filePath("missing.zvqp")));
    QCOMPARE(f.dialog.getDifferenceCount(), 0);
}

// The missing path is typed in before setDatabase, so setDatabase tries the load and shows one
// message box with this text. The answerer exists before that, so the box is answered instead of
// blocking.
void TestProjectDiffDialog::failedLoadInDialog()
{
    Fixture f;
    DialogAnswerer answerer;
    f.dialog.setOtherDatabase(&f.loaded);
    f.dialog.findChild<QLineEdit *>("lineEdit")->setText(f.dir.filePath("missing.zvqp"));
    f.dialog.setDatabase(&f.current);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Cannot open project file."));
}

// Each remove call drops its tabs from the dialog; the titles left differ per edition.
void TestProjectDiffDialog::tabsPerEdition()
{
    const auto titles = [](ProjectDiffDialog &dialog) {
        auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
        QStringList list;
        for (int i = 0; i < tabs->count(); ++i)
            list.append(tabs->tabText(i));
        return list;
    };
    ProjectDiffDialog j1939;
    j1939.removeRawCanTab();
    j1939.removeCanopenTab();
    QCOMPARE(titles(j1939), (QStringList{"J1939 PGNs", "General Settings", "J1939 Settings"}));
    ProjectDiffDialog canopen;
    canopen.removeRawCanTab();
    canopen.removeJ1939Tabs();
    QCOMPARE(titles(canopen), (QStringList{"CANopen Objects", "General Settings"}));
    // Removing the raw CAN tab a second time changes nothing: two tabs remain.
    canopen.removeRawCanTab();
    QCOMPARE(titles(canopen).size(), 2);
}

// The configuration dialog is checked on its own first: the checkbox label starts with a blank,
// and the window title is compared exactly.
void TestProjectDiffDialog::configurationDialog()
{
    DiffConfigurationDialog configuration;
    QCOMPARE(configuration.findChild<QCheckBox *>("cbDefault")->text(), QStringLiteral(" Default Value"));
    QCOMPARE(configuration.windowTitle(), QStringLiteral("Project Diff: Configuration"));

    Fixture f;
    addObject(f.current, 0, 0x2100, 1);
    QCOMPARE(f.compareInMemory(), 2);
    const QStringList before = topRows(f.objects());
    DialogAnswerer answerer;
    // The answer is set before the click, because the configuration dialog runs modally inside
    // click().
    answerer.pressButton("&Cancel");
    f.dialog.findChild<QPushButton *>("btnSettings")->click();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Project Diff: Configuration"));
    // Cancelling keeps the tree rows and the count of 2 unchanged.
    QCOMPARE(topRows(f.objects()), before);
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
}

// Ten sub-objects for each of 3000 objects gives 30000, all written in one addSubIndices batch.
// Sub-index 3 of 0x2500 already exists from the file, and the expected count of 2 is the object
// row plus that one sub-object row. The elapsed time is only logged, not asserted.
void TestProjectDiffDialog::largeProjects()
{
    Fixture f;
    // Writing 30000 sub-objects is slow, so the other project is written once and the current
    // one is a copy of its file with one sub-object changed.
    QList<ObjectDataBase::SubEntry> subs;
    for (quint16 index = 0x2000; index < 0x2000 + 3000; ++index) {
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(f.other.addIndex(0, index, object));
        for (quint8 sub = 0; sub < 10; ++sub)
            subs.append(ObjectDataBase::SubEntry(0, index, sub, ObjectDataBase::SUBINDEX_DATA_T()));
    }
    QVERIFY(f.other.addSubIndices(subs));
    const QString path = f.dir.filePath("large.zvqp");
    QVERIFY(f.other.saveDatabase(path));
    // The current project starts as an exact copy of the saved file.
    QVERIFY(f.current.openDataBase(path));
    ObjectDataBase::SUBINDEX_DATA_T changed;
    changed.defaultvalue = "1";
    QVERIFY(f.current.addSubIndex(0, 0x2500, 3, changed));

    f.dialog.setDatabase(&f.current);
    f.dialog.setOtherDatabase(&f.loaded);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(f.dialog.compareWithProject(path));
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
    qInfo().noquote() << "comparison of 3000 objects:" << timer.elapsed() << "ms";
    // Equal objects are listed too, so the tree holds every one of the 3000 objects.
    QCOMPARE(f.objects()->topLevelItemCount(), 3000);
}

namespace {

// Objects in the EnergyBus range, so the wizard's filter keeps them: 0x6100 only in the other
// project, 0x6200 only in the current one (from the template), 0x6300 different in its name and
// in sub-index 1, 0x6400 equal, 0x6500 equal with a name ending in a state word.
void fillMenuProjects(Fixture &f)
{
    // 0x6300's sub-index 1 gets default "7" in the other project only, and setIndexName then gives
    // that object the name "renamed".
    addObject(f.other, 0, 0x6100, 1);
    addObject(f.current, 0, 0x6200, 1, [](ObjectDataBase::SUBINDEX_DATA_T &d) { d.wizardsource = 454; });
    addObject(f.current, 0, 0x6300, 2);
    addObject(f.other, 0, 0x6300, 2, [](ObjectDataBase::SUBINDEX_DATA_T &d) {
        if (d.name == "sub 1")
            d.defaultvalue = "7";
    });
    // Overrides the "object 6300" name that addObject set in the other project.
    f.other.setIndexName(0, 0x6300, "renamed");
    for (ObjectDataBase *db : {&f.current, &f.other}) {
        addObject(*db, 0, 0x6400, 1);
        addObject(*db, 0, 0x6500, 1);
        // Both projects get the same name for 0x6500, so that object stays equal.
        db->setIndexName(0, 0x6500, "still current");
    }
}

} // namespace

void TestProjectDiffDialog::menus_data()
{
    QTest::addColumn<int>("mode"); // 0 comparison, 1 wizard, 2 wizard with expert mode
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QStringList>("entries");
    const QString import = "Import from other project";
    const QString complete = "Import from other project (complete)";
    const QString remove = "Delete from local project";
    // Expected entries as menuOn reports them, disabled ones marked; an empty list means the menu
    // shows nothing.
    QTest::newRow("other") << 0 << 0x6100 << -1 << QStringList{import};
    QTest::newRow("current") << 0 << 0x6200 << -1 << QStringList{remove};
    QTest::newRow("different object") << 0 << 0x6300 << -1 << QStringList{import};
    QTest::newRow("equal") << 0 << 0x6400 << -1 << QStringList();
    QTest::newRow("equal named like a state") << 0 << 0x6500 << -1 << QStringList{remove};
    // In wizard mode without expert mode, even an object to be added offers no entry.
    QTest::newRow("wizard") << 1 << 0x6100 << -1 << QStringList();
    QTest::newRow("to be added") << 2 << 0x6100 << -1 << QStringList{import};
    QTest::newRow("to be removed") << 2 << 0x6200 << -1 << QStringList{remove};
    // In expert mode an object row that differs offers plain import only as disabled, with the
    // complete import enabled; its sub-object row offers both enabled.
    QTest::newRow("expert different object") << 2 << 0x6300 << -1
                                             << QStringList{import + " (disabled)", complete};
    QTest::newRow("expert different sub-object") << 2 << 0x6300 << 1 << QStringList{import, complete};
    QTest::newRow("expert equal") << 2 << 0x6400 << -1 << QStringList{complete};
}

void TestProjectDiffDialog::menus()
{
    QFETCH(int, mode);
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QStringList, entries);
    Fixture f;
    fillMenuProjects(f);
    // The count is not needed here; expert mode is entered after the comparison, as the button
    // would be pressed in the shown dialog.
    f.compareInMemory(mode > 0);
    if (mode == 2)
        f.enterExpertMode();
    // A sub of -1 selects the object row itself.
    QTreeWidgetItem *item = f.objectRow(quint16(index), sub);
    QVERIFY(item);
    QCOMPARE(f.menuOn(item), entries);
}

// Sub-index 2 exists only in the other project, and sub-index 1 differs. A plain import of a
// differing sub-object keeps the local name, default, description and changedbyuser while taking
// the other fields; a complete import takes everything and clears changedbyuser.
void TestProjectDiffDialog::importSubObjects_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("keepsLocal");
    QTest::newRow("to be added") << 2 << "Import from other project" << false;
    QTest::newRow("different") << 1 << "Import from other project" << true;
    QTest::newRow("different, complete") << 1 << "Import from other project (complete)" << false;
}

void TestProjectDiffDialog::importSubObjects()
{
    QFETCH(int, sub);
    QFETCH(QString, action);
    QFETCH(bool, keepsLocal);
    Fixture f;
    // Local sub-objects 0 and 1 are marked changedbyuser; the other project has sub-objects 0 to 2
    // with " new" names and different texts.
    addObject(f.current, 0, 0x6300, 2, [](ObjectDataBase::SUBINDEX_DATA_T &d) {
        d.defaultvalue = "1";
        d.description = "local";
        d.changedbyuser = true;
    });
    addObject(f.other, 0, 0x6300, 3, [](ObjectDataBase::SUBINDEX_DATA_T &d) {
        d.name += " new";
        d.defaultvalue = "2";
        d.description = "template";
        d.varname = "ebData.x";
        d.accesstype = "rw";
    });
    f.compareInMemory(true);
    f.enterExpertMode();
    f.menuOn(f.objectRow(0x6300, sub), action);

    ObjectDataBase::SUBINDEX_DATA_T result;
    QVERIFY(f.current.getSubIndex(0, 0x6300, quint8(sub), result));
    // varname and accesstype are taken from the other project in every row.
    QCOMPARE(result.varname, QStringLiteral("ebData.x"));
    QCOMPARE(result.accesstype, QStringLiteral("rw"));
    QCOMPARE(result.name, keepsLocal ? QStringLiteral("sub 1") : QStringLiteral("sub %1 new").arg(sub));
    QCOMPARE(result.defaultvalue, keepsLocal ? QStringLiteral("1") : QStringLiteral("2"));
    QCOMPARE(result.description, keepsLocal ? QStringLiteral("local") : QStringLiteral("template"));
    QCOMPARE(result.changedbyuser, keepsLocal);
}

void TestProjectDiffDialog::importCompleteObject()
{
    Fixture f;
    fillMenuProjects(f);
    addObject(f.current, 0, 0x6300, 4); // a sub-object the other project lacks
    f.compareInMemory(true);
    f.enterExpertMode();
    // The complete import replaces the whole object: afterwards 0x6300 has the other project's
    // name, only its sub-indices 0 and 1, and its default "7".
    f.menuOn(f.objectRow(0x6300), "Import from other project (complete)");
    QCOMPARE(f.current.getIndexName(0, 0x6300), QStringLiteral("renamed"));
    QCOMPARE(f.current.getSubIndexList(0, 0x6300, 0), (QList<quint8>{0, 1}));
    QCOMPARE(f.current.getSubIndexDefaultValue(0, 0x6300, 1), QStringLiteral("7"));
}

void TestProjectDiffDialog::refusedImportChangesNothing()
{
    Fixture f;
    fillMenuProjects(f);
    f.compareInMemory();
    // While current blocks updates, both imports must leave it as it was; updates are unblocked
    // again before the checks read it.
    f.current.setBlockUpdates(true);
    DialogAnswerer answerer;
    f.menuOn(f.objectRow(0x6300, 1), "Import from other project");
    f.menuOn(f.objectRow(0x6100), "Import from other project");
    f.current.setBlockUpdates(false);
    QCOMPARE(f.current.getSubIndexDefaultValue(0, 0x6300, 1), QString());
    QVERIFY(!f.current.hasIndex(0, 0x6100));
    // Each refusal is said.
    QTRY_COMPARE(answerer.count(), 2);
    QVERIFY(answerer.seen().at(0).text.startsWith("Sub-index 1 of object 0x6300 could not be imported"));
    QVERIFY(answerer.seen().at(1).text.startsWith("Object 0x6100 could not be imported"));
}

void TestProjectDiffDialog::refusedWritesAreSaid_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("said");
    const QString import = "Import from other project";
    const QString complete = "Import from other project (complete)";
    // Trigger timing clauses in SQL; a new object fails on its sub-object insert, a replaced
    // object or sub-object on the reinsert, and a deletion on the object delete.
    const QString subInsert = "before insert on SubObjects0";
    QTest::newRow("new object") << subInsert << 0x6100 << -1 << import << "Object 0x6100 could not be imported";
    QTest::newRow("object replaced") << subInsert << 0x6300 << -1 << complete << "Object 0x6300 could not be imported";
    QTest::newRow("sub-object replaced") << subInsert << 0x6300 << 1 << complete
                                         << "Sub-index 1 of object 0x6300 could not be imported";
    QTest::newRow("object deleted") << "before delete on Objects0" << 0x6200 << -1 << "Delete from local project"
                                    << "Object 0x6200 could not be deleted";
}

// A write the project refuses is said, and the project keeps what it had.
void TestProjectDiffDialog::refusedWritesAreSaid()
{
    QFETCH(QString, trigger);
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, action);
    QFETCH(QString, said);
    Fixture f;
    fillMenuProjects(f);
    f.compareInMemory(true);
    f.enterExpertMode();
    // Snapshot of the object list and 0x6300's name, compared after the refused write.
    const QList<quint16> objects = f.current.getIndexList(0, 0, 0xFFFF);
    const QString name = f.current.getIndexName(0, 0x6300);
    SqlRows rows;
    // SQLite's raise(abort) fails each matching statement with "refused", making the project
    // reject that write.
    QVERIFY(f.current.execQuery(rows, QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused'); end")
                                          .arg(trigger)));
    DialogAnswerer answerer;
    f.menuOn(f.objectRow(quint16(index), sub), action);
    QTRY_COMPARE(answerer.count(), 1);
    // QVERIFY2 prints the actual message text when the prefix does not match.
    QVERIFY2(answerer.seen().first().text.startsWith(said), qPrintable(answerer.seen().first().text));
    // Even where only the sub-object insert is refused, the object list, 0x6300's name, its
    // sub-indices and its default must all match what was there before.
    QCOMPARE(f.current.getIndexList(0, 0, 0xFFFF), objects);
    QCOMPARE(f.current.getIndexName(0, 0x6300), name);
    QCOMPARE(f.current.getSubIndexList(0, 0x6300, 0), (QList<quint8>{0, 1}));
    QCOMPARE(f.current.getSubIndexDefaultValue(0, 0x6300, 1), QString());
}

// After the delete, the stale row keeps its old text until a rebuild. Choosing delete again on
// that row must leave the object list unchanged.
void TestProjectDiffDialog::deleteKeepsRowUntilRebuild()
{
    Fixture f;
    fillMenuProjects(f);
    f.compareInMemory();
    QTreeWidgetItem *row = f.objectRow(0x6200);
    f.menuOn(row, "Delete from local project");
    QVERIFY(!f.current.hasIndex(0, 0x6200));
    QCOMPARE(row->text(0), QStringLiteral("0x6200 - object 6200 - current"));
    const QList<quint16> before = f.current.getIndexList(0, 0, 0xFFFF);
    f.menuOn(row, "Delete from local project");
    QCOMPARE(f.current.getIndexList(0, 0, 0xFFFF), before);
}

// Both settings differ, so the count starts at 2; each take copies the other project's value into
// current and rebuilds at once.
void TestProjectDiffDialog::takeOverSetting()
{
    Fixture f;
    QVERIFY(f.current.setGeneralSetting("first", "1"));
    QVERIFY(f.other.setGeneralSetting("first", "0"));
    QVERIFY(f.current.setGeneralSetting("second", "a"));
    QVERIFY(f.other.setGeneralSetting("second", "b"));
    QCOMPARE(f.compareInMemory(), 2);
    auto *table = f.dialog.findChild<QTableWidget *>("tblGeneralSettings");
    // Looks a row up by the key in column 0's UserRole, or returns -1; rows are looked up again
    // after each take, since the table is rebuilt.
    const auto rowOf = [table](const QString &key) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole).toString() == key)
                return r;
        return -1;
    };
    const auto menuOnRow = [&](int row, const QString &choose) {
        table->setCurrentCell(row, 0);
        // The lambda given to answerMenu is called synchronously inside it, so capturing by
        // reference here holds.
        return f.answerMenu([&] { f.dialog.on_tblGeneralSettings_customContextMenuRequested(QPoint(5, 5)); }, choose);
    };
    // The last row of the table gets no menu entries.
    QCOMPARE(menuOnRow(table->rowCount() - 1, QString()), QStringList());
    QCOMPARE(menuOnRow(rowOf("first"), "Take setting from other project"),
             QStringList{"Take setting from other project"});
    QCOMPARE(f.current.getGeneralSetting("first"), QStringLiteral("0"));
    // Rebuilt at once: only "second" still differs.
    QCOMPARE(f.dialog.getDifferenceCount(), 1);
    // A setting that no longer differs has its row hidden.
    QVERIFY(table->isRowHidden(rowOf("first")));
    QCOMPARE(menuOnRow(rowOf("second"), "Take setting from other project").size(), 1);
    QCOMPARE(f.current.getGeneralSetting("second"), QStringLiteral("b"));
    QCOMPARE(f.dialog.getDifferenceCount(), 0);
}

// Tests the marks in the property table: column 1 holds the current value, column 2 the other, and
// a red label marks a differing property.
void TestProjectDiffDialog::propertyTablesMarks()
{
    Fixture f;
    addObject(f.other, 0, 0x2100, 1);
    addObject(f.current, 0, 0x2200, 2, [](ObjectDataBase::SUBINDEX_DATA_T &d) { d.description = "text"; });
    addObject(f.other, 0, 0x2200, 2, [](ObjectDataBase::SUBINDEX_DATA_T &d) {
        d.name = d.name.toUpper();
        d.description = "text ";
    });
    // Both projects get a record object 0x2300 that differs only in datatype, 5 against 7.
    for (auto [db, type] : {std::pair{&f.current, quint16(5)}, std::pair{&f.other, quint16(7)}}) {
        ObjectDataBase::INDEX_DATA_T record;
        record.name = "record";
        record.objecttype = 9;
        record.datatype = type;
        QVERIFY(db->addIndex(0, 0x2300, record));
    }
    f.compareInMemory();
    QTableWidget *table = f.properties();

    f.dialog.showIndexProperties(0, 0x2100);
    // 0x2100 exists only in the other project, so the current column is empty, yet none of the
    // first 6 labels is red.
    QVERIFY(table->item(0, 1)->text().isEmpty());
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("object 2100"));
    for (int r = 0; r < 6; ++r)
        QVERIFY(!labelRed(table, r));

    f.dialog.showSubIndexProperties(0, 0x2200, 1);
    // Differences in letter case or trailing blanks alone still mark the row, so the comparison is
    // exact.
    QVERIFY(labelRed(table, 0));  // "Name", case only
    QVERIFY(labelRed(table, 16)); // "Description", trailing blank only
    QVERIFY(!labelRed(table, 2));
    // The current value column is not editable.
    QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));

    f.dialog.showIndexProperties(0, 0x2300);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("DataType"));
    // The DataType row is red while both of its cells show empty text.
    QVERIFY(table->item(1, 1)->text().isEmpty());
    QVERIFY(table->item(1, 2)->text().isEmpty());
    QVERIFY(labelRed(table, 1));
    QVERIFY(!labelRed(table, 0));
}

void TestProjectDiffDialog::propertyTablesHiddenRows()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 1);
    f.compareInMemory();
    QTableWidget *table = f.properties();
    f.dialog.showIndexProperties(0, 0x2100);
    // Of the 6 object property rows, row 4 is hidden; of the 20 sub-object rows, 16 are shown by
    // default.
    QCOMPARE(visibleRows(table, 6), 5);
    QVERIFY(table->isRowHidden(4));
    f.dialog.showSubIndexProperties(0, 0x2100, 0);
    QCOMPARE(visibleRows(table, 20), 16);
    QVERIFY(!table->isRowHidden(4));
    QCOMPARE(table->item(19, 0)->text(), QStringLiteral("non-volatile storage"));
    // After cbInternal is clicked, the tables are shown again and every row appears.
    f.dialog.findChild<QCheckBox *>("cbInternal")->click();
    f.dialog.showSubIndexProperties(0, 0x2100, 0);
    QCOMPARE(visibleRows(table, 20), 20);
    f.dialog.showIndexProperties(0, 0x2100);
    QCOMPARE(visibleRows(table, 6), 6);
}

void TestProjectDiffDialog::propertyTablesWizardPreview()
{
    Fixture f;
    addObject(f.current, 0, 0x6000, 2);
    addObject(f.other, 0, 0x6000, 2, [](ObjectDataBase::SUBINDEX_DATA_T &d) {
        d.name += "x";
        d.defaultvalue = "3";
    });
    f.compareInMemory(true);
    QTableWidget *table = f.properties();
    // Sub-index 1 differs in name ("sub 1" against "sub 1x") and in default. The name label is
    // red, while the default row gets the colour (230, 100, 110) until expert mode, and column 2
    // is headed "New Value".
    f.dialog.showSubIndexProperties(0, 0x6000, 1);
    QVERIFY(labelRed(table, 0));
    QCOMPARE(table->item(3, 0)->foreground().color(), QColor(230, 100, 110));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("New Value"));
    f.enterExpertMode();
    // In expert mode the same default row is marked red like any other difference.
    f.dialog.showSubIndexProperties(0, 0x6000, 1);
    QVERIFY(labelRed(table, 3));
}

// The same PGN 0xFEF1 with direction 0x77 in both projects differs only in priority, 3 against 6;
// its SPN 84 is equal on both sides.
void TestProjectDiffDialog::pgnAndSpnTables()
{
    Fixture f;
    ObjectDataBase::PGN pgn;
    pgn.direction = 0x77;
    pgn.name = "speed";
    pgn.priority = 3;
    QVERIFY(f.current.addPGN(0, 0xFEF1, pgn));
    pgn.priority = 6;
    QVERIFY(f.other.addPGN(0, 0xFEF1, pgn));
    for (ObjectDataBase *db : {&f.current, &f.other}) {
        ObjectDataBase::SPN spn;
        spn.name = "wheel speed";
        spn.datatype = 6;
        QVERIFY(db->addSPN(0, 0xFEF1, 0x77, 84, spn));
    }
    f.compareInMemory();
    auto *tree = f.dialog.findChild<QTreeWidget *>("treePGN");
    auto *table = f.dialog.findChild<QTableWidget *>("tblPGN");
    QTreeWidgetItem *receive = tree->topLevelItem(1);
    // This PGN is listed in the second group, the receive PGNs.
    QCOMPARE(receive->childCount(), 1);
    // The keys come from the row texts: the PGN from its row, the direction from its group.
    emit tree->itemClicked(receive->child(0), 0);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Prority"));
    QVERIFY(labelRed(table, 1));
    // The priority row is red and shows the other project's 6 in column 2.
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("6"));
    emit tree->itemClicked(receive->child(0)->child(0), 0);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Data Type"));
    QVERIFY(!labelRed(table, 1));
    // The SPN table has no item in row 5, and its name is shown in column 1.
    QVERIFY(!table->item(5, 0));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("wheel speed"));
}

// Creates the application and runs the slots; the moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(TestProjectDiffDialog)
#include "tst_projectdiffdialog.moc"
