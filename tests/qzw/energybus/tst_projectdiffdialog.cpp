#include "dialoganswerer.h"
#include "diffconfigurationdialog.h"
#include "projectdiffdialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using SubChange = std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)>;

void addObject(ObjectDataBase &db, quint8 line, quint16 index, int subCount,
               const SubChange &change = nullptr)
{
    ObjectDataBase::INDEX_DATA_T object;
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
    QTemporaryDir dir;
    ObjectDataBase current;
    ObjectDataBase other;
    ObjectDataBase loaded;
    ProjectDiffDialog dialog;

    Fixture()
    {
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
        const QString path = dir.filePath(name);
        if (!other.saveDatabase(path))
            return false;
        dialog.setDatabase(&current);
        dialog.setOtherDatabase(&loaded);
        return dialog.compareWithProject(path);
    }
    QTreeWidget *objects() { return dialog.findChild<QTreeWidget *>("treeWidget"); }
};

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
};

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
    for (ObjectDataBase *db : {&f.current, &f.other}) {
        addObject(*db, 0, 0x1000, 1);
        addObject(*db, 0, 0x2000, 3);
    }
    QVERIFY(f.compareWithFile(file));
    QCOMPARE(f.dialog.getDifferenceCount(), 0);
    QCOMPARE(topRows(f.objects()), (QStringList{"0x1000 - object 1000", "0x2000 - object 2000"}));
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *item = f.objects()->topLevelItem(i);
        QCOMPARE(item->foreground(0).color(), QColor(0, 0, 0));
        for (int c = 0; c < item->childCount(); ++c)
            QCOMPARE(item->child(c)->foreground(0).color(), QColor(0, 0, 0));
    }
    QCOMPARE(f.objects()->topLevelItem(1)->child(2)->text(0), QStringLiteral("2 - sub 2"));
    auto *status = f.dialog.findChild<QLabel *>("lblTempStatus");
    QCOMPARE(status->text(), QStringLiteral("No differences found."));
    QVERIFY(!status->isHidden());
}

void TestProjectDiffDialog::objectOnlyInCurrent()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 5);
    addObject(f.other, 0, 0x2200, 1);
    QCOMPARE(f.compareInMemory(), 6 + 2);
    QCOMPARE(topRows(f.objects()), (QStringList{"0x2100 - object 2100 - current", "0x2200 - object 2200 - other"}));
    QCOMPARE(f.objects()->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
    QCOMPARE(f.objects()->topLevelItem(1)->foreground(0).color(), QColor(205, 205, 0));
    QCOMPARE(f.objects()->topLevelItem(0)->child(4)->text(0), QStringLiteral("4 - sub 4 - current"));
}

void TestProjectDiffDialog::wizardFilters()
{
    Fixture f;
    addObject(f.current, 0, 0x1008, 5, [](ObjectDataBase::SUBINDEX_DATA_T &d) { d.wizardsource = 454; });
    addObject(f.current, 0, 0x1009, 5);
    addObject(f.other, 0, 0x5FFF, 2);
    addObject(f.other, 0, 0x5FFE, 2);
    QCOMPARE(f.compareInMemory(true), 1 + 1);
    QCOMPARE(topRows(f.objects()), (QStringList{"0x1008 - object 1008 - to be removed", "0x5fff - object 5fff - to be added"}));
}

void TestProjectDiffDialog::subObjectFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("wizard");
    QTest::addColumn<int>("count");
    const QList<QPair<QString, int>> outside{{"denotation", 0}, {"signalid", 0}, {"managedbyqyk", 0},
                                             {"allowedaccesstypes", 0}, {"currentvalue", 2}, {"defaultvalue", 2}};
    for (const auto &[field, count] : outside)
        QTest::newRow(qPrintable(field)) << field << false << count;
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
    const QString row = f.objects()->topLevelItem(0)->child(1)->text(0);
    QCOMPARE(row.endsWith(" - different"), count != 0);
}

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
        if (table->isRowHidden(r) || !table->item(r, 0))
            continue;
        ++shown;
        QCOMPARE(table->item(r, 0)->data(Qt::UserRole).toString(), QStringLiteral("differs"));
        QCOMPARE(table->item(r, 1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(table->item(r, 2)->text(), QStringLiteral("2"));
    }
    QCOMPARE(shown, 1);
    QVERIFY(f.dialog.findChild<QLabel *>("lblTempStatus")->isHidden());
}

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

void TestProjectDiffDialog::failedLoadResetsCount()
{
    Fixture f;
    addObject(f.current, 0, 0x2100, 1);
    QVERIFY(f.compareWithFile());
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
    QVERIFY(!f.dialog.compareWithProject(f.dir.filePath("missing.zvqp")));
    QCOMPARE(f.dialog.getDifferenceCount(), 0);
}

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
    canopen.removeRawCanTab();
    QCOMPARE(titles(canopen).size(), 2);
}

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
    answerer.pressButton("&Cancel");
    f.dialog.findChild<QPushButton *>("btnSettings")->click();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Project Diff: Configuration"));
    QCOMPARE(topRows(f.objects()), before);
    QCOMPARE(f.dialog.getDifferenceCount(), 2);
}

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
    QCOMPARE(f.objects()->topLevelItemCount(), 3000);
}

QTEST_MAIN(TestProjectDiffDialog)
#include "tst_projectdiffdialog.moc"
