/*
 * Tests UDSServicesModel, which lists one row per UDS service in the key order of
 * UDSSIDDefinitions::getSIDNames and reads and writes the per-line service table of an
 * ObjectDataBase. It also tests UDSServicesForm, whose view and delegates sit on such a model.
 * Columns 0 and 3 to 6 are check boxes, and two text columns hold manufacturer sessions and
 * security levels; the session boxes and the manufacturer column share one stored list. init gives
 * each test a fresh database attached to the model, and the form tests count the refusal boxes
 * through DialogAnswerer.
 */
#include "dialoganswerer.h"
#include "udsservicesform.h"
#include "udsservicesmodel.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// A service the project database gives no default row.
constexpr UDS::SID freeService = UDS::RoutineControl;

} // namespace

class TestUDSServicesModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsAndFixedColumns();
    void serviceWithoutRow();
    void standardSessions();
    void manufacturerSessions_data();
    void manufacturerSessions();
    void unchangedStateWritesNothing();
    void levelsStoredAsTyped();
    void viewToldOfChanges();
    void formShowsLineZeroAfterSetDatabase();
    void withoutDatabase();
    void formRefusesSessionOutsideByte_data();
    void formRefusesSessionOutsideByte();
    void formRefusesLevelOutsideByte_data();
    void formRefusesLevelOutsideByte();

private:
    // A service's row is its index among the keys of getSIDNames. A SID missing from that map
    // gives -1, and so an invalid index.
    int rowOf(UDS::SID sid) const { return int(UDSSIDDefinitions::getSIDNames().keys().indexOf(sid)); }
    QModelIndex at(UDS::SID sid, int column) const { return model->index(rowOf(sid), column); }
    // Types into the form's cell of the free service and column; refusal: the box it must show.
    void typeIntoForm(int column, const QString &typed, const QString &refusal);
    // Returns what setData returns, which is false when the box already had that state.
    bool check(UDS::SID sid, int column, bool on)
    {
        return model->setData(at(sid, column), int(on ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
    bool checked(UDS::SID sid, int column) const
    {
        return model->data(at(sid, column), Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Reads the stored list from the database rather than from the model, so tests see the exact
    // text written, e.g. decimal "1" versus "0x1".
    QString sessions(UDS::SID sid, quint8 line = 0) const { return project->getUDSServiceSessions(line, sid); }

    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<UDSServicesModel> model;
};

void TestUDSServicesModel::init()
{
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    model.reset(new UDSServicesModel);
    model->setDatabase(project.get());
    QVERIFY(sessions(freeService).isEmpty());
    QVERIFY(!project->isUDSServiceActive(0, freeService));
}

void TestUDSServicesModel::cleanup()
{
    // The model was given the raw database pointer in init, so it is destroyed before the database
    // it refers to.
    model.reset();
    project.reset();
}

void TestUDSServicesModel::rowsAndFixedColumns()
{
    const auto &names = UDSSIDDefinitions::getSIDNames();
    QCOMPARE(model->rowCount(), names.size());
    // There are nine columns. The SID column shows the value in hex, then in decimal (0x3e/62 for
    // TesterPresent), and it refuses edits.
    QCOMPARE(model->columnCount(), 9);
    QCOMPARE(model->data(at(UDS::TesterPresent, UDSServicesModel::SidColumn)).toString(), QStringLiteral("0x3e/62"));
    QCOMPARE(model->data(at(UDS::DiagnosticSessionControl, UDSServicesModel::SidColumn)).toString(),
             QStringLiteral("0x10/16"));
    QCOMPARE(model->data(at(UDS::TesterPresent, UDSServicesModel::NameColumn)).toString(),
             names.value(UDS::TesterPresent));
    QVERIFY(!model->setData(at(UDS::TesterPresent, UDSServicesModel::SidColumn), QStringLiteral("0x3f/63")));
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("EXTDS"));
    QCOMPARE(model->headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("e.g 0x40, 0x41, 0x5e"));
    QVERIFY(!model->setHeaderData(5, Qt::Horizontal, QStringLiteral("X")));
    // Column 3 is a check box, column 7 is editable text and column 1 is read only. Column 9 lies
    // past the end and has no flags.
    QCOMPARE(model->flags(at(freeService, 3)), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(model->flags(at(freeService, 7)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QCOMPARE(model->flags(at(freeService, 1)), Qt::ItemIsEnabled);
    QCOMPARE(model->flags(model->index(0, 9)), Qt::NoItemFlags);
}

void TestUDSServicesModel::serviceWithoutRow()
{
    for (int column : {0, 3, 4, 5, 6})
        QVERIFY(!checked(freeService, column));
    QVERIFY(model->data(at(freeService, 7)).toString().isEmpty());
    QVERIFY(model->data(at(freeService, 8)).toString().isEmpty());
    // Checking a session on a service with no row stores that session without activating the
    // service. Activating it afterwards leaves the list as it was.
    QVERIFY(check(freeService, UDSServicesModel::DefaultSessionColumn, true));
    QVERIFY(!project->isUDSServiceActive(0, freeService));
    QCOMPARE(sessions(freeService), QStringLiteral("0x1"));
    QVERIFY(project->getUDSServiceUserLevels(0, freeService).isEmpty());
    QVERIFY(check(freeService, UDSServicesModel::ActiveColumn, true));
    QVERIFY(project->isUDSServiceActive(0, freeService));
    QCOMPARE(sessions(freeService), QStringLiteral("0x1"));
    // Line 1 is a table of its own.
    QVERIFY(!project->isUDSServiceActive(1, freeService));
}

void TestUDSServicesModel::standardSessions()
{
    QVERIFY(project->setUDSServiceSessions(0, freeService, "1,2,3,4"));
    // Columns 3 to 6 follow sessions 1 to 4, so the decimal list "1,2,3,4" shows all four checked.
    // Unchecking the safety session rewrites the remaining ones in hex.
    for (int column : {3, 4, 5, 6})
        QVERIFY(checked(freeService, column));
    QVERIFY(check(freeService, UDSServicesModel::SafetySessionColumn, false));
    QCOMPARE(sessions(freeService), QStringLiteral("0x1,0x2,0x3"));

    QVERIFY(project->setUDSServiceSessions(0, freeService, QString()));
    QVERIFY(check(freeService, UDSServicesModel::DefaultSessionColumn, true));
    QVERIFY(check(freeService, UDSServicesModel::ProgrammingSessionColumn, true));
    QCOMPARE(sessions(freeService), QStringLiteral("0x1,0x2"));
    QVERIFY(check(freeService, UDSServicesModel::DefaultSessionColumn, false));
    QCOMPARE(sessions(freeService), QStringLiteral("0x2"));
    QVERIFY(check(freeService, UDSServicesModel::ProgrammingSessionColumn, false));
    QCOMPARE(sessions(freeService), QString());

    // Repeated and non-numeric items of an older list fall away at the first change.
    QVERIFY(project->setUDSServiceSessions(0, freeService, "3,x,,0x3,1"));
    // The old list is parsed on the change: empty, non-numeric and repeated items are dropped and
    // the rest is written in ascending hex. So "3,x,,0x3,1" plus session 2 becomes "0x1,0x2,0x3".
    QVERIFY(check(freeService, UDSServicesModel::ProgrammingSessionColumn, true));
    QCOMPARE(sessions(freeService), QStringLiteral("0x1,0x2,0x3"));
}

void TestUDSServicesModel::manufacturerSessions_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // "stored" is the whole list in the database, while "shown" is only what the manufacturer
    // column displays. Standard sessions already stored are kept, typed ones below 0x40 are
    // dropped, and a value over a byte keeps its low 8 bits (0x140 gives 0x40).
    QTest::newRow("with blanks beside DS") << "0x1" << "0x40, 0x41, 0x5e" << "0x1,0x40,0x41,0x5e" << "0x40,0x41,0x5e";
    QTest::newRow("standard sessions ignored") << "0x1" << "3, 0x40" << "0x1,0x40" << "0x40";
    QTest::newRow("low 8 bits") << "" << "0x140" << "0x40" << "0x40";
    QTest::newRow("decimal") << "" << "255" << "0xff" << "0xff";
    QTest::newRow("emptied") << "1,2,3,4,0x40,0xff" << "" << "0x1,0x2,0x3,0x4" << "";
    QTest::newRow("quotes and SQL") << "0x1" << "0x41'); drop table GeneralSettings; --" << "0x1" << "";
}

void TestUDSServicesModel::manufacturerSessions()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QVERIFY(project->setUDSServiceSessions(0, freeService, before));
    QVERIFY(model->setData(at(freeService, UDSServicesModel::ManufacturerSessionsColumn), typed));
    QCOMPARE(sessions(freeService), stored);
    QCOMPARE(model->data(at(freeService, UDSServicesModel::ManufacturerSessionsColumn)).toString(), shown);
    // The general settings must still answer after the quoted row, showing that the typed text
    // never ran as a statement against the database.
    QVERIFY(project->hasGeneralSetting("receivebuffersize"));
}

void TestUDSServicesModel::unchangedStateWritesNothing()
{
    // A decimal "1" already means the default session is on and the service is off. So both
    // setData calls change nothing and return false.
    QVERIFY(project->setUDSServiceSessions(0, freeService, "1"));
    QVERIFY(!check(freeService, UDSServicesModel::DefaultSessionColumn, true));
    QVERIFY(!check(freeService, UDSServicesModel::ActiveColumn, false));
    // Still the decimal list: nothing was rewritten.
    QCOMPARE(sessions(freeService), QStringLiteral("1"));
}

void TestUDSServicesModel::levelsStoredAsTyped()
{
    const QModelIndex levels = at(freeService, UDSServicesModel::SecurityLevelsColumn);
    // The model keeps security levels verbatim, quotes and all, and reads them back unchanged;
    // only the edited service is affected.
    for (const QString &text : {QStringLiteral("2,4,6"), QStringLiteral("level 'two'; drop table x")}) {
        QVERIFY(model->setData(levels, text));
        QCOMPARE(project->getUDSServiceUserLevels(0, freeService), text);
        QCOMPARE(model->data(levels).toString(), text);
    }
    QVERIFY(project->getUDSServiceUserLevels(0, UDS::TesterPresent).isEmpty());
}

void TestUDSServicesModel::viewToldOfChanges()
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QVERIFY(model->setData(at(freeService, UDSServicesModel::ManufacturerSessionsColumn), "0x40"));
    // A single setData on the manufacturer column signals one change that spans columns 0 to 8 of
    // the row, because the session check boxes read the same list.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().column(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().column(), 8);
    model->setLine(1);
    QCOMPARE(reset.size(), 1);
    QVERIFY(model->data(at(freeService, UDSServicesModel::ManufacturerSessionsColumn)).toString().isEmpty());
}

void TestUDSServicesModel::formShowsLineZeroAfterSetDatabase()
{
    QVERIFY(project->setUDSServiceUserLevels(0, freeService, "zero"));
    QVERIFY(project->setUDSServiceUserLevels(1, freeService, "one"));
    UDSServicesForm form;
    auto *view = form.findChild<QTableView *>("tvUDSServices");
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->columnWidth(2), 230);
    // The test keeps this model pointer through the later setDatabase and setLine calls, so the
    // form must keep one model and point it at new data.
    const QAbstractItemModel *shown = view->model();
    const QModelIndex levels = shown->index(rowOf(freeService), UDSServicesModel::SecurityLevelsColumn);
    // Before setDatabase, the form's model has no data to give.
    QVERIFY(!shown->data(levels).isValid());
    form.setDatabase(project.get());
    form.setLine(1);
    QCOMPARE(shown->data(levels).toString(), QStringLiteral("one"));
    form.setDatabase(project.get());
    QCOMPARE(shown->data(levels).toString(), QStringLiteral("zero"));
}

// A manufacturer session outside 0x40 to 0xFF typed into the form is refused by name instead
// of being cut to a byte or dropped; the list stays as stored.
void TestUDSServicesModel::formRefusesSessionOutsideByte_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("storedAfter");
    // This suffix is shared by every refusal in the column. A refused input leaves the list at
    // "0x1", the value setSession stored before typing.
    const QString range = QStringLiteral("; the value must be a number from 0x40 to 0xFF (64 to 255).");
    QTest::newRow("beyond a byte, once stored as 0x40")
        << "0x140" << QStringLiteral("Manufacturer Sessions: \"0x140\" is refused") + range << "0x1";
    QTest::newRow("a standard session, once dropped")
        << "3, 0x40" << QStringLiteral("Manufacturer Sessions: \"3\" is refused") + range << "0x1";
    QTest::newRow("no number") << "x" << QStringLiteral("Manufacturer Sessions: \"x\" is refused") + range << "0x1";
    QTest::newRow("as the tooltip shows") << "0x40, 0x41, 0x5e" << QString() << "0x1,0x40,0x41,0x5e";
    QTest::newRow("highest, in decimal") << "255" << QString() << "0x1,0xff";
}

void TestUDSServicesModel::typeIntoForm(int column, const QString &typed, const QString &refusal)
{
    UDSServicesForm form;
    form.setDatabase(project.get());
    auto *view = form.findChild<QTableView *>("tvUDSServices");
    const QModelIndex cell = view->model()->index(rowOf(freeService), column);
    DialogAnswerer answerer;
    QLineEdit editor;
    editor.setText(typed);
    // Calls the cell's delegate with a line edit holding the text, the way committing an edit in
    // the view would.
    view->itemDelegateForIndex(cell)->setModelData(&editor, view->model(), cell);
    if (refusal.isEmpty()) {
        // With no refusal expected, posted events are run once so that any late box would be
        // counted before checking for none.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.count(), 0);
    } else {
        // The box may open after the call returns, so the count is polled until it reaches one;
        // then the box's text must match the refusal exactly.
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().at(0).text, refusal);
    }
}

void TestUDSServicesModel::formRefusesSessionOutsideByte()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, storedAfter);
    // Stores the default session first, so the list reads "0x1" and a refused input must leave it
    // that way.
    QVERIFY(model->setSession(freeService, 1, true));
    typeIntoForm(UDSServicesModel::ManufacturerSessionsColumn, typed, refusal);
    // A failed check inside typeIntoForm returns only from the helper, so the test stops here
    // instead of comparing further.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sessions(freeService), storedAfter);
}

// The security levels are copied into the generated table as typed: each a C number of a byte.
void TestUDSServicesModel::formRefusesLevelOutsideByte_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("storedAfter");
    const QString range = QStringLiteral("; the value must be a number from 0 to 0xFF (0 to 255).");
    // A list with one item out of range is refused as a whole, so "1,0x100" leaves the stored "1".
    QTest::newRow("beyond a byte") << "1,0x100" << QStringLiteral("Security Levels: \"0x100\" is refused") + range << "1";
    QTest::newRow("no number, once copied into the C")
        << "level 'two'" << QStringLiteral("Security Levels: \"level 'two'\" is refused") + range << "1";
    // An accepted list is stored as typed, spaces included, and empty text clears the levels.
    QTest::newRow("levels in a list") << "1, 3,0x11" << QString() << "1, 3,0x11";
    QTest::newRow("emptied") << "" << QString() << "";
}

void TestUDSServicesModel::formRefusesLevelOutsideByte()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, storedAfter);
    QVERIFY(project->setUDSServiceUserLevels(0, freeService, QStringLiteral("1")));
    typeIntoForm(UDSServicesModel::SecurityLevelsColumn, typed, refusal);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(project->getUDSServiceUserLevels(0, freeService), storedAfter);
}

void TestUDSServicesModel::withoutDatabase()
{
    // A model never given a database returns no data and refuses every write.
    UDSServicesModel empty;
    const QModelIndex cell = empty.index(0, UDSServicesModel::SecurityLevelsColumn);
    QVERIFY(!empty.data(cell).isValid());
    QVERIFY(!empty.setData(cell, "2"));
    QVERIFY(!empty.setSession(freeService, 1, true));
}

QTEST_MAIN(TestUDSServicesModel)
#include "tst_udsservicesmodel.moc"
