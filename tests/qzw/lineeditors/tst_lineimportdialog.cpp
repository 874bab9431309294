// The J1939 and raw-CAN line import dialogs: reads into the staging line, the list, the
// filter and the import into a project line.

#include "database/objectdatabase.h"
#include "dialoganswerer.h"
#include "guihelper.h"
#include "lineimportdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QSettings>

#include <memory>
#include <type_traits>

namespace {

// Staging is the line of the staging database that each read fills and each import copies from.
constexpr quint8 Staging = ObjectDataBase::StagingLine;
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// A minimal DBC head that declares one node, ECU; tests append their frames to it.
const QByteArray dbcHead = "VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: ECU\n\n";
// Without nodes: a line has none, and a read that names none shows no box.
const QByteArray dbcBody = "BO_ 2566834688 DM_Lamp: 8 Vector__XXX\n SG_ Alpha : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
                           "BO_ 2364539904 EEC1: 8 Vector__XXX\n SG_ Beta : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n";

// Stores a PGN with the given name, number and direction at priority 6 and returns whether the
// database took it.
bool addPgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const QString &name)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.number = number;
    pgn.direction = direction;
    pgn.priority = 6;
    return db.addPGN(line, number, pgn);
}

// Finds a dialog widget by object name; qFatal ends the whole run when it is missing, so a renamed
// widget stops the tests at once instead of crashing later on a null pointer.
template<typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Item texts in row order; with visibleOnly, hidden items are skipped, which is how the filter's
// result is read.
QStringList texts(QListWidget *list, bool visibleOnly = false)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        if (!visibleOnly || !list->item(row)->isHidden())
            result << list->item(row)->text();
    return result;
}

} // namespace

class TestLineImportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void projectFileListsHexAndRed();
    void importCountsWhatWasCopied();
    void readRefusals_data();
    void readRefusals();
    void contentRefusedAtRead_data();
    void contentRefusedAtRead();
    void upperCaseSuffixRead();
    void progressBelow100ChangesNothing();
    void fileChoiceSetsDirection_data();
    void fileChoiceSetsDirection();
    void rawCanDbcImport();
    void remarksInOneBoxAndUngeneratableNamed();
    void failedReadSaysSo();
    void refusedReadDropsList_data();
    void refusedReadDropsList();
    void editedPathTurnsImportOff_data();
    void editedPathTurnsImportOff();
    void refusedByLineProtocol_data();
    void refusedByLineProtocol();
    void takenByLineProtocol_data();
    void takenByLineProtocol();
    void failedImportSaysWhy_data();
    void failedImportSaysWhy();

private:
    template<typename Dialog>
    Dialog *open();
    bool read(LineImportDialog *dialog, const QString &path);
    QString writeFile(const QString &name, const QByteArray &content);

    // Lives for the whole run, so projectPath and every file written by writeFile are shared by
    // all tests; a file left by one data row is still there for the next.
    QTemporaryDir dir;
    QString projectPath;
    // project is the import target and staging receives each read; init rebuilds both for every
    // test.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> staging;
    // Records and answers each message or file dialog that appears; its count and seen entries are
    // what the tests check.
    std::unique_ptr<DialogAnswerer> answerer;
    // A QPointer becomes null if the dialog is deleted elsewhere, so cleanup can delete it without
    // a check.
    QPointer<LineImportDialog> dialog;
};

void TestLineImportDialog::initTestCase()
{
    // The settings that init clears are keyed by the organization name and the AppNameWithVersion
    // property set here.
    QCoreApplication::setApplicationName("J1939 Zymoplan");
    QCoreApplication::setOrganizationName("vorlin");
    qApp->setProperty("AppNameWithVersion", "J1939Zymoplan_4.2.0");
    QVERIFY(dir.isValid());
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    (void)source.addNode(0, ObjectDataBase::NODE_DATA_T());
    QVERIFY(addPgn(source, 0, 0xEA00, TX, "Request"));
    QVERIFY(addPgn(source, 0, 0x100, TX, "Small"));
    QVERIFY(addPgn(source, 0, 0x1FECA, TX, "DP group"));
    QVERIFY(addPgn(source, 0, 0xFECA, RX, "DM1"));
    projectPath = dir.filePath("source.zvqp");
    // QVERIFY2 shows the database's last error when saving fails.
    QVERIFY2(source.saveDatabase(projectPath), qPrintable(source.getLastError()));
}

void TestLineImportDialog::init()
{
    // Clearing these settings keeps a path stored by one test, such as j1939importpath, from
    // reaching the next.
    QSettings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString()).clear();
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    (void)project->addNode(0, ObjectDataBase::NODE_DATA_T());
    // The staging database starts empty; each read fills it.
    staging.reset(new ObjectDataBase);
    QVERIFY(staging->createNewDataBase());
    // A fresh answerer per test makes counts start at zero.
    answerer.reset(new DialogAnswerer);
}

void TestLineImportDialog::cleanup()
{
    // The dialog is deleted first, as it holds pointers to project and staging.
    delete dialog;
    answerer.reset();
    staging.reset();
    project.reset();
}

template<typename Dialog>
Dialog *TestLineImportDialog::open()
{
    // Each dialog is opened for a line of its protocol.
    if (!project->setGeneralSetting("line0type", std::is_same_v<Dialog, RawCANProjectImportDialog> ? "4" : "2"))
        qFatal("line type not stored");
    auto *created = new Dialog;
    dialog = created;
    // qFatal rather than QVERIFY: QVERIFY returns without a value, which a function returning a
    // pointer cannot do.
    if (!created->setDatabase(project.get()) || !created->setImportDatabase(staging.get()) || !created->setLine(0))
        qFatal("dialog refused its databases");
    created->show();
    return created;
}

// Types the path, clicks Read and waits up to 10 s for Read to be enabled again. The result is
// false only on that timeout, so a read refused with a box still returns true and tests look for
// the box through the answerer.
bool TestLineImportDialog::read(LineImportDialog *dialog, const QString &path)
{
    child<QLineEdit>(*dialog, "edtFilePath")->setText(path);
    auto *button = child<QPushButton>(*dialog, "btnRead");
    button->click();
    return QTest::qWaitFor([button] { return button->isEnabled(); }, 10000);
}

QString TestLineImportDialog::writeFile(const QString &name, const QByteArray &content)
{
    // Writes into the shared temporary directory; an empty result means the file could not be
    // opened or was written short, so callers check it.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

void TestLineImportDialog::projectFileListsHexAndRed()
{
    // A project PGN with the same number and direction as one in the source file, so that entry is
    // listed red.
    QVERIFY(addPgn(*project, 0, 0xEA00, TX, "Mine"));
    auto *j1939 = open<J1939ProjectImportDialog>();
    QCOMPARE(j1939->windowTitle(), QStringLiteral("J1939 project import dialog"));
    QVERIFY(read(j1939, projectPath));
    auto *list = child<QListWidget>(*j1939, "lbObjects");
    // The DP PGN arrives: the range reaches the importer with all 18 bits.
    QCOMPARE(texts(list), (QStringList{"0x0100 - Small", "0xea00 - Request", "0x1feca - DP group"}));
    // The list is ordered by number and written in hex with at least four digits; item 1, 0xea00,
    // is the PGN already in the project and the only red one, and the count label reports it.
    QCOMPARE(list->item(1)->foreground().color(), QColor(255, 25, 25));
    QVERIFY(list->item(0)->foreground().color() != QColor(255, 25, 25));
    QCOMPARE(child<QLabel>(*j1939, "lblObjCount")->text(),
             QStringLiteral("3 PGNs read. (1 red PGNs already exist in project. Import overwrites them.)"));
    auto *filter = child<QLineEdit>(*j1939, "leFilter");
    // The filter leaves only the DP group entry; clearing it shows all three again.
    filter->setText("DP");
    QCOMPARE(texts(list, true), QStringList{"0x1feca - DP group"});
    filter->clear();
    QCOMPARE(texts(list, true).size(), 3);

    // The receive list of the same file.
    auto *types = child<QComboBox>(*j1939, "cbTypes");
    types->setCurrentIndex(1);
    QVERIFY(read(j1939, projectPath));
    QCOMPARE(texts(list), QStringList{"0xfeca - DM1"});
    // Neither read raised a box.
    QCOMPARE(answerer->count(), 0);
}

void TestLineImportDialog::importCountsWhatWasCopied()
{
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, projectPath));
    auto *list = child<QListWidget>(*j1939, "lbObjects");
    auto *import = child<QPushButton>(*j1939, "btnImport");
    auto *count = child<QLabel>(*j1939, "lblObjCount");

    // No direction chosen: asked for, nothing copied.
    list->item(2)->setSelected(true);
    import->click();
    // With no direction chosen, selecting item 2 (0x1feca) and clicking Import only asks for one.
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().last().text,
             QStringLiteral("Either Receive or Transmit direction must be selected for the imported PGNs."));
    QVERIFY(project->getPGNList(0, TX).isEmpty());

    // With Receive chosen the same selection goes into the receive direction only.
    child<QRadioButton>(*j1939, "rbReceive")->setChecked(true);
    import->click();
    QCOMPARE(count->text(), QStringLiteral("1 PGNs imported."));
    QVERIFY(project->hasPGN(0, 0x1FECA, RX));
    QVERIFY(!project->hasPGN(0, 0x1FECA, TX));

    // A copy the project refuses is named, not counted.
    list->item(0)->setSelected(true);
    // While updates are blocked the project refuses the copy; unblocking right after the click
    // leaves the later steps unaffected.
    project->setBlockUpdates(true);
    import->click();
    project->setBlockUpdates(false);
    QCOMPARE(count->text(), QStringLiteral("0 PGNs imported."));
    QTRY_COMPARE(answerer->count(), 2);
    // The refusal names 0x0100, the entry just selected, and the project holds no such receive
    // PGN.
    QVERIFY2(answerer->seen().last().text.contains("0x0100"), qPrintable(answerer->seen().last().text));
    QVERIFY(!project->hasPGN(0, 0x100, RX));

    // With nothing selected, Import reports zero and raises no further box.
    list->clearSelection();
    import->click();
    QCOMPARE(count->text(), QStringLiteral("0 PGNs imported."));
    QCOMPARE(answerer->count(), 2);
}

// The line's protocol decides at the import (it may have changed since the dialog opened): a
// line that does not take the dialog's entries gets none, and each is named with the line and
// its protocol.
void TestLineImportDialog::refusedByLineProtocol_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    // The rows state the line types: 0 no protocol, 1 CANopen, 2 J1939, 4 raw CAN, 5 CANopen and
    // J1939; each expected reason is prefixed with the line and its protocol.
    const QString pgns = QStringLiteral("PGNs need a line with the protocol J1939.");
    const QString canIds = QStringLiteral("CAN-IDs need a line with the protocol raw CAN.");
    QTest::newRow("PGNs into CANopen") << false << "1" << "Line 0 carries CANopen: " + pgns;
    QTest::newRow("PGNs into raw CAN") << false << "4" << "Line 0 carries raw CAN: " + pgns;
    QTest::newRow("PGNs into no protocol") << false << "0" << "Line 0 has no protocol: " + pgns;
    QTest::newRow("CAN-IDs into J1939") << true << "2" << "Line 0 carries J1939: " + canIds;
    QTest::newRow("CAN-IDs into CANopen and J1939") << true << "5" << "Line 0 carries CANopen and J1939: " + canIds;
}

void TestLineImportDialog::refusedByLineProtocol()
{
    QFETCH(bool, raw);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    LineImportDialog *opened = raw ? static_cast<LineImportDialog *>(open<RawCANProjectImportDialog>())
                                   : open<J1939ProjectImportDialog>();
    QVERIFY(read(opened, raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath));
    // The line type changes after the read and before Import, so the refusal can come only from
    // the check made at import.
    QVERIFY(project->setGeneralSetting("line0type", type));
    auto *list = child<QListWidget>(*opened, "lbObjects");
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    QStringList selected;
    // The message lists entries in selectedItems order; section keeps the number before the first
    // space, e.g. 0x0100 from 0x0100 - Small.
    for (const QListWidgetItem *item : list->selectedItems())
        selected << item->text().section(' ', 0, 0);
    child<QRadioButton>(*opened, "rbTransmit")->setChecked(true);
    child<QPushButton>(*opened, "btnImport")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("These %1 could not be imported: %2 (%3)")
                                                .arg(raw ? "CAN-IDs" : "PGNs", selected.join(", "), reason));
    QVERIFY(project->getPGNList(0, 0).isEmpty());
    QVERIFY(project->getCANIDList(0, 0).isEmpty());
}

void TestLineImportDialog::takenByLineProtocol_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("type");
    // Type 5 carries J1939 as well, so PGNs are taken.
    QTest::newRow("PGNs into J1939") << false << "2";
    QTest::newRow("PGNs into CANopen and J1939") << false << "5";
    QTest::newRow("CAN-IDs into raw CAN") << true << "4";
}

void TestLineImportDialog::takenByLineProtocol()
{
    QFETCH(bool, raw);
    QFETCH(QString, type);
    LineImportDialog *opened = raw ? static_cast<LineImportDialog *>(open<RawCANProjectImportDialog>())
                                   : open<J1939ProjectImportDialog>();
    QVERIFY(read(opened, raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath));
    QVERIFY(project->setGeneralSetting("line0type", type));
    auto *list = child<QListWidget>(*opened, "lbObjects");
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    child<QRadioButton>(*opened, "rbTransmit")->setChecked(true);
    child<QPushButton>(*opened, "btnImport")->click();
    QCOMPARE(child<QLabel>(*opened, "lblObjCount")->text(),
             raw ? QStringLiteral("2 CAN-IDs imported.") : QStringLiteral("2 PGNs imported."));
    // Both selected entries arrive in the transmit direction with no box.
    QCOMPARE(raw ? project->getCANIDList(0, TX).size() : project->getPGNList(0, TX).size(), qsizetype(2));
    QCOMPARE(answerer->count(), 0);
}

void TestLineImportDialog::failedImportSaysWhy_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line gone") << "line" << "line 3 is not in the project";
    QTest::newRow("generation running") << "blocked" << "the project takes no changes while files are generated";
    QTest::newRow("staging read again") << "staging" << "the file read no longer holds it; read the file again";
}

// Each entry left out is named with the reason; the reasons never stay unsaid.
void TestLineImportDialog::failedImportSaysWhy()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, projectPath));
    auto *list = child<QListWidget>(*j1939, "lbObjects");
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    child<QRadioButton>(*j1939, "rbTransmit")->setChecked(true);
    if (cause == "line")
        QVERIFY(j1939->setLine(3));
    else if (cause == "blocked")
        project->setBlockUpdates(true);
    else
        QVERIFY(staging->removeNode(Staging));
    child<QPushButton>(*j1939, "btnImport")->click();
    // Unblocked straight after the click so the checks and cleanup see a project that takes
    // changes.
    project->setBlockUpdates(false);
    QTRY_COMPARE(answerer->count(), 1);
    // Both selected PGNs are named in list order with the cause's reason, and the count shows
    // zero.
    QCOMPARE(answerer->seen().first().text,
             QStringLiteral("These PGNs could not be imported: 0x0100, 0xea00 (%1)").arg(reason));
    QCOMPARE(child<QLabel>(*j1939, "lblObjCount")->text(), QStringLiteral("0 PGNs imported."));
    QVERIFY(project->getPGNList(0, TX).isEmpty());
}

void TestLineImportDialog::readRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stagingEmptied");
    // A missing file leaves the staging line as the earlier read left it, 0xEA00 included; an
    // unsupported format empties it.
    QTest::newRow("missing") << "missing.dbc" << "File %1 is not readable." << false;
    // A DOC suffix in capitals is not read as the text format, unlike pgns_doc.txt in
    // contentRefusedAtRead.
    QTest::newRow("DOC only in capitals") << "pgns_DOC.txt" << "Format of  %1 is not supported." << true;
    QTest::newRow("unknown suffix") << "pgns.ods" << "Format of  %1 is not supported." << true;
}

void TestLineImportDialog::readRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, stagingEmptied);
    auto *j1939 = open<J1939ProjectImportDialog>();
    // A good read first, so there is an earlier list for the refusal to clear.
    QVERIFY(read(j1939, projectPath));
    const QString path = dir.filePath(name);
    // Every file but the missing one is written with one line of PGN text.
    if (!name.startsWith("missing"))
        QVERIFY(!writeFile(name, "PGN 61444\n").isEmpty());
    child<QLineEdit>(*j1939, "edtFilePath")->setText(path);
    child<QPushButton>(*j1939, "btnRead")->click();
    QTRY_COMPARE(answerer->count(), 1);
    // The box's main text is File error; its informative text names the path.
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    QCOMPARE(answerer->seen().first().informativeText, message.arg(path));
    QCOMPARE(staging->hasPGN(Staging, 0xEA00, TX), !stagingEmptied);
    // Nothing of the read before is left to import under the refused file's name.
    QCOMPARE(child<QListWidget>(*j1939, "lbObjects")->count(), 0);
    QVERIFY(child<QLabel>(*j1939, "lblObjCount")->text().isEmpty());
    QVERIFY(!child<QPushButton>(*j1939, "btnImport")->isEnabled());
}

// A file whose content the line does not carry is refused at Read with the console's reason:
// what the read before listed is gone, and Import does nothing until a read the line takes.
void TestLineImportDialog::contentRefusedAtRead_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: not a protocol refusal, the format is named
    const QByteArray eds = "[FileInfo]\nFileName=x.eds\n[DeviceInfo]\nVendorName=v\n";
    const QString objects = QStringLiteral("objects need a line with the protocol CANopen (or J1939 with CiA 510 SDO server support).");
    QTest::newRow("EDS into J1939") << false << "2" << "x.eds" << eds << "Line 0 carries J1939: " + objects;
    QTest::newRow("EDS into raw CAN") << true << "4" << "x.eds" << eds << "Line 0 carries raw CAN: " + objects;
    QTest::newRow("PGN text into raw CAN") << true << "4" << "pgns_doc.txt" << QByteArray("PGN 61444\n")
                                           << "Line 0 carries raw CAN: PGNs need a line with the protocol J1939.";
    // The line takes objects: the console would import them, this dialog reads no objects.
    QTest::newRow("EDS into J1939 with CiA 510 server") << false << "2+510" << "x.eds" << eds << QString();
}

void TestLineImportDialog::contentRefusedAtRead()
{
    QFETCH(bool, raw);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    LineImportDialog *opened = raw ? static_cast<LineImportDialog *>(open<RawCANProjectImportDialog>())
                                   : open<J1939ProjectImportDialog>();
    QVERIFY(read(opened, raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath));
    // The first character is the line type; a +510 suffix also turns on the CiA 510 server
    // setting.
    QVERIFY(project->setGeneralSetting("line0type", type.left(1)));
    if (type.endsWith("+510"))
        QVERIFY(project->setJ1939Setting("cia510serversupport", "1"));
    const QString path = writeFile(name, content);
    QVERIFY(!path.isEmpty());
    child<QLineEdit>(*opened, "edtFilePath")->setText(path);
    child<QPushButton>(*opened, "btnRead")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    const QString said = answerer->seen().first().informativeText;
    auto *list = child<QListWidget>(*opened, "lbObjects");
    auto *import = child<QPushButton>(*opened, "btnImport");
    // With no reason the dialog refuses the file's format itself, and the test ends once Import is
    // seen off.
    if (reason.isEmpty()) {
        QCOMPARE(said, QStringLiteral("Format of  %1 is not supported.").arg(path));
        QVERIFY(!import->isEnabled());
        return;
    }
    // A protocol refusal starts with the path and ends with the row's reason.
    QVERIFY2(said.startsWith(QStringLiteral("Nothing of %1 was imported.").arg(path)) && said.endsWith(reason), qPrintable(said));
    QCOMPARE(list->count(), 0);
    QVERIFY(child<QLabel>(*opened, "lblObjCount")->text().isEmpty());
    QVERIFY(!import->isEnabled());
    // Even with a direction chosen, clicking the disabled Import does nothing: no new box, and no
    // PGNs, CAN-IDs or objects in the project.
    child<QRadioButton>(*opened, "rbTransmit")->setChecked(true);
    import->click();
    QCOMPARE(answerer->count(), 1);
    QVERIFY(project->getPGNList(0, TX).isEmpty() && project->getCANIDList(0, TX).isEmpty());
    QVERIFY(project->getIndexList(0, 0, 0xFFFF).isEmpty());
    // A read the line takes lists again and lets Import act.
    QVERIFY(project->setGeneralSetting("line0type", raw ? "4" : "2"));
    QVERIFY(read(opened, raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath));
    QVERIFY(list->count() > 0);
    QVERIFY(import->isEnabled());
}

void TestLineImportDialog::upperCaseSuffixRead()
{
    // The DBC suffix is matched regardless of case, so net.DBC lists both frames without a box.
    const QString path = writeFile("net.DBC", dbcHead + dbcBody);
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, path));
    QCOMPARE(child<QListWidget>(*j1939, "lbObjects")->count(), 2);
    QCOMPARE(answerer->count(), 0);
}

void TestLineImportDialog::progressBelow100ChangesNothing()
{
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, projectPath));
    // The staging line is removed after the read; the list follows it only once progress reaches
    // 100.
    QVERIFY(staging->removeNode(Staging));
    // At 50 the list still shows the three entries read.
    j1939->progressHandler(50);
    QCOMPARE(child<QListWidget>(*j1939, "lbObjects")->count(), 3);
    j1939->progressHandler(100);
    QCOMPARE(child<QListWidget>(*j1939, "lbObjects")->count(), 0);
}

void TestLineImportDialog::fileChoiceSetsDirection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("projectChoice");
    // Only a lowercase .zvqp counts as a project file: it keeps the type box and the source line
    // box enabled and the receive choice made beforehand, while any other file disables both and
    // sets the type box back to index 0.
    QTest::newRow("project file") << "a.zvqp" << true;
    QTest::newRow("project file in capitals") << "b.ZVQP" << false;
    QTest::newRow("dbc file") << "c.dbc" << false;
}

void TestLineImportDialog::fileChoiceSetsDirection()
{
    QFETCH(QString, name);
    QFETCH(bool, projectChoice);
    const QString path = writeFile(name, "x");
    auto *j1939 = open<J1939ProjectImportDialog>();
    auto *types = child<QComboBox>(*j1939, "cbTypes");
    types->setCurrentIndex(1);
    // The file dialog that the button opens is answered with path through the answerer's callback.
    answerer->answerWith([path](QWidget *widget) {
        auto *files = qobject_cast<QFileDialog *>(widget);
        QVERIFY(files);
        DialogAnswerer::chooseFile(files, path);
    });
    child<QPushButton>(*j1939, "btnSelectFile")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(child<QLineEdit>(*j1939, "edtFilePath")->text(), path);
    // The chosen path is also stored as General/j1939importpath.
    QCOMPARE(GuiHelper::restoreSetting("General", "j1939importpath").toString(), path);
    QCOMPARE(types->isEnabled(), projectChoice);
    QCOMPARE(child<QSpinBox>(*j1939, "spSrcLine")->isEnabled(), projectChoice);
    QCOMPARE(types->currentIndex(), projectChoice ? 1 : 0);
}

void TestLineImportDialog::rawCanDbcImport()
{
    const QString path = writeFile("net.dbc", dbcHead + dbcBody);
    auto *raw = open<RawCANProjectImportDialog>();
    QCOMPARE(raw->windowTitle(), QStringLiteral("RawCAN project import dialog"));
    // The raw CAN dialog hides the source line box.
    QVERIFY(!child<QSpinBox>(*raw, "spSrcLine")->isVisibleTo(raw));
    // A project file is no source of CAN-IDs.
    child<QLineEdit>(*raw, "edtFilePath")->setText(projectPath);
    child<QPushButton>(*raw, "btnRead")->click();
    QTRY_COMPARE(answerer->count(), 1);
    // The refusal names the project file's path.
    QCOMPARE(answerer->seen().first().informativeText, QStringLiteral("Format of  %1 is not supported.").arg(projectPath));

    // A DBC read then lists its two frames.
    QVERIFY(read(raw, path));
    auto *list = child<QListWidget>(*raw, "lbObjects");
    QCOMPARE(list->count(), 2);
    QCOMPARE(child<QLabel>(*raw, "lblObjCount")->text(), QStringLiteral("2 CAN-IDs read."));
    list->selectAll();
    child<QRadioButton>(*raw, "rbTransmit")->setChecked(true);
    child<QPushButton>(*raw, "btnImport")->click();
    QCOMPARE(child<QLabel>(*raw, "lblObjCount")->text(), QStringLiteral("2 CAN-IDs imported."));
    // What is imported equals the staging line's transmit CAN-IDs, and the only box is the earlier
    // refusal.
    QCOMPARE(project->getCANIDList(0, TX), staging->getCANIDList(Staging, TX));
    QCOMPARE(answerer->count(), 1);
}

void TestLineImportDialog::remarksInOneBoxAndUngeneratableNamed()
{
    // The remarks of one read: one box, listing them all.
    QString details;
    // Keeps the box's detailed text and presses OK.
    const auto keepDetails = [&details](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        details = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    };
    answerer->answerWith(keepDetails);
    // QZW_TEST_SOURCE_DIR must expand to a string literal, as it is joined with the relative path
    // at compile time.
    const QString path = QStringLiteral(QZW_TEST_SOURCE_DIR "/../exchange/fixtures/remarks.dbc");
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, path));
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("Reading %1 gave 7 remark(s).").arg(path));
    // Remarks are separated by blank lines, so 7 remarks give 6 separators; each expected phrase
    // must appear somewhere in them.
    QCOMPARE(details.count(QLatin1String("\n\n")), 6);
    for (const char *part : {"already defined", "belong to no frame", "neither 32 nor 64", "raw values only", "no nodes",
                             "stack handles", "no SPN attribute"})
        QVERIFY2(details.contains(QLatin1String(part)), qPrintable(details));
    // The short wait checks that no second box follows the first.
    QTest::qWait(50);
    QCOMPARE(answerer->count(), 1);

    auto *list = child<QListWidget>(*j1939, "lbObjects");
    auto *implementation = child<QComboBox>(*j1939, "cbImplementation");
    // Selects exactly the items starting with 0xff11 or 0xff12, clearing any earlier selection.
    const auto select = [list] {
        list->clearSelection();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->text().startsWith("0xff11")
                                         || list->item(row)->text().startsWith("0xff12"));
    };
    child<QRadioButton>(*j1939, "rbTransmit")->setChecked(true);
    // Application variables: the fillers stay managed, as they have no variable name.
    select();
    // Index 1 is used for this application variable import, index 0 for the managed one below.
    implementation->setCurrentIndex(1);
    child<QPushButton>(*j1939, "btnImport")->click();
    QCOMPARE(child<QLabel>(*j1939, "lblObjCount")->text(), QStringLiteral("2 PGNs imported."));
    // After the wait there is still one box: this import raised none.
    QTest::qWait(50);
    QCOMPARE(answerer->count(), 1);
    ObjectDataBase::SPN filler;
    // SPN 0x7E100 of 0xFF12 is a filler, and it is stored with implementation 0.
    QVERIFY(project->getSPN(0, 0xFF12, TX, 0x7E100, filler));
    QCOMPARE(filler.implementation, quint8(0));

    // Managed variables: the real and signed types cannot be, and are named when imported.
    answerer->answerWith(keepDetails);
    select();
    implementation->setCurrentIndex(0);
    child<QPushButton>(*j1939, "btnImport")->click();
    QTRY_COMPARE(answerer->count(), 2);
    QVERIFY2(answerer->seen().last().text.startsWith("3 imported signal(s) cannot be generated"),
             qPrintable(answerer->seen().last().text));
    // One entry per signal of 0xff11, separated by a blank line, each naming the SPN number, name
    // and type.
    QCOMPARE(details, QStringLiteral("PGN 0xff11, SPN 0 Single: the stack keeps no managed variables of type REAL32\n\n"
                                     "PGN 0xff11, SPN 1 Double: the stack keeps no managed variables of type REAL64\n\n"
                                     "PGN 0xff11, SPN 2 Half: the stack keeps no managed variables of type INTEGER16"));
}

void TestLineImportDialog::failedReadSaysSo()
{
    // A DBC comment whose string is never closed makes the read fail; read() still returns true
    // because Read is enabled again afterwards.
    const QString path = writeFile("open.dbc", dbcHead + "BO_ 2566834688 M: 8 ECU\n\nCM_ BO_ 2566834688 \"never closed;\n");
    auto *j1939 = open<J1939ProjectImportDialog>();
    QVERIFY(read(j1939, path));
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("Reading %1 failed.").arg(path));
    QVERIFY2(answerer->seen().first().informativeText.contains("not closed"), qPrintable(answerer->seen().first().informativeText));
}

// Whatever refuses a read, the list of the read before goes with it and Import stays off: it
// would take the earlier file's entries under the new name.
void TestLineImportDialog::refusedReadDropsList_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("said"); // a part of the first box's texts
    const QByteArray eds = "[FileInfo]\nFileName=x.eds\n[DeviceInfo]\nVendorName=v\n";
    const QByteArray unclosed = dbcHead + "BO_ 2566834688 M: 8 ECU\n\nCM_ BO_ 2566834688 \"never closed;\n";
    // Each refusal kind runs once per dialog; data rows are named with the dialog first.
    for (const bool raw : {false, true}) {
        const char *dialog = raw ? "raw CAN" : "J1939";
        QTest::addRow("%s, format not supported", dialog) << raw << "notes.ods" << QByteArray("x")
                                                          << "is not supported.";
        // Empty content means no file is written: missing.dbc stays absent and folder.dbc becomes
        // a directory.
        QTest::addRow("%s, path missing", dialog) << raw << "missing.dbc" << QByteArray() << "is not readable.";
        QTest::addRow("%s, directory", dialog) << raw << "folder.dbc" << QByteArray() << "is not readable.";
        QTest::addRow("%s, no permission", dialog) << raw << "locked.dbc" << dbcHead + dbcBody << "is not readable.";
        QTest::addRow("%s, content refused", dialog) << raw << "x.eds" << eds << "objects need a line with the protocol";
        QTest::addRow("%s, malformed", dialog) << raw << "open.dbc" << unclosed << "not closed";
    }
    // Only the J1939 dialog has a range, and reads project files.
    QTest::newRow("J1939, range refused") << false << "source.zvqp" << QByteArray()
                                          << "The PGN range 0x0000 to 0x40000 is not valid";
    QTest::newRow("J1939, malformed project") << false << "broken.zvqp" << QByteArray("no database at all")
                                              << "broken.zvqp";
}

void TestLineImportDialog::refusedReadDropsList()
{
    QFETCH(bool, raw);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    LineImportDialog *opened = raw ? static_cast<LineImportDialog *>(open<RawCANProjectImportDialog>())
                                   : open<J1939ProjectImportDialog>();
    auto *list = child<QListWidget>(*opened, "lbObjects");
    auto *count = child<QLabel>(*opened, "lblObjCount");
    auto *import = child<QPushButton>(*opened, "btnImport");
    QVERIFY(read(opened, raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath));
    QVERIFY(list->count() > 0);
    QVERIFY(import->isEnabled());
    list->selectAll();
    child<QRadioButton>(*opened, "rbTransmit")->setChecked(true);

    // The range row reads the source project itself; the others name a file in the shared
    // directory.
    QString path = name == QLatin1String("source.zvqp") ? projectPath : dir.filePath(name);
    if (name == QLatin1String("folder.dbc")) {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        // The shared directory keeps locked.dbc from an earlier row with no permissions, so owner
        // read and write are set back before it is rewritten; on a path that does not exist yet
        // the call just fails.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        path = writeFile(name, content);
        QVERIFY(!path.isEmpty());
    }
    if (name == QLatin1String("locked.dbc")) {
        // All permissions are removed; when the file is still readable, as for a user that
        // permissions do not restrict, the row is skipped.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (QFileInfo(path).isReadable())
            QSKIP("file permissions do not keep this user from reading");
    }
    if (name == QLatin1String("source.zvqp"))
        child<QLineEdit>(*opened, "edtHigh")->setText("0x40000");
    // The refused read must clear the list that the good read left.
    QVERIFY(read(opened, path));
    // A refusal may raise more than one box; only the first is checked for the expected text.
    QTRY_VERIFY(answerer->count() >= 1);
    const DialogAnswerer::Seen box = answerer->seen().first();
    QVERIFY2((box.text + box.informativeText).contains(said), qPrintable(box.text + " / " + box.informativeText));
    QCOMPARE(list->count(), 0);
    QVERIFY2(count->text().isEmpty(), qPrintable(count->text()));
    QVERIFY(!import->isEnabled());
    // Import called anyway says why and takes nothing.
    const qsizetype before = answerer->count();
    // Import is disabled, so a click would do nothing; the slot is called directly to see what it
    // does on its own.
    opened->on_btnImport_clicked();
    QTRY_COMPARE(answerer->count(), before + 1);
    QVERIFY2(answerer->seen().last().text.startsWith("Nothing was imported: no file has been read"),
             qPrintable(answerer->seen().last().text));
    QVERIFY(project->getPGNList(0, TX).isEmpty() && project->getCANIDList(0, TX).isEmpty());
    QVERIFY(count->text().isEmpty());

    // A good read after it lists only its own file and lets Import act.
    child<QLineEdit>(*opened, "edtHigh")->setText("0x03FFFF");
    // A file with a single frame named Other, so the list shows only it.
    const QString other = writeFile("other.dbc", dbcHead + "BO_ 2566834944 Other: 8 Vector__XXX\n"
                                                          " SG_ Gamma : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n");
    QVERIFY(read(opened, other));
    QCOMPARE(list->count(), 1);
    QVERIFY2(list->item(0)->text().endsWith(" - Other"), qPrintable(list->item(0)->text()));
    QVERIFY(import->isEnabled());
    list->selectAll();
    import->click();
    // The one entry goes in, in the transmit direction.
    QCOMPARE(count->text(), raw ? QStringLiteral("1 CAN-IDs imported.") : QStringLiteral("1 PGNs imported."));
}

// Import takes what was read under the name it was read from: a path edited after the read turns
// it off until that file is read, or the path names the read file again.
void TestLineImportDialog::editedPathTurnsImportOff_data()
{
    QTest::addColumn<bool>("raw");
    QTest::newRow("J1939") << false;
    QTest::newRow("raw CAN") << true;
}

void TestLineImportDialog::editedPathTurnsImportOff()
{
    QFETCH(bool, raw);
    LineImportDialog *opened = raw ? static_cast<LineImportDialog *>(open<RawCANProjectImportDialog>())
                                   : open<J1939ProjectImportDialog>();
    auto *import = child<QPushButton>(*opened, "btnImport");
    auto *path = child<QLineEdit>(*opened, "edtFilePath");
    // Import is off until a first read.
    QVERIFY(!import->isEnabled());
    const QString first = raw ? writeFile("net.dbc", dbcHead + dbcBody) : projectPath;
    QVERIFY(read(opened, first));
    QVERIFY(import->isEnabled());
    child<QListWidget>(*opened, "lbObjects")->selectAll();
    child<QRadioButton>(*opened, "rbTransmit")->setChecked(true);
    const QString other = dir.filePath("other.dbc");
    // Editing the path away from the file read turns Import off.
    path->setText(other);
    QVERIFY(!import->isEnabled());
    // Called directly as the button is disabled; the box names both the file read and the edited
    // path.
    opened->on_btnImport_clicked();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text,
             QStringLiteral("Nothing was imported: the list holds what was read from %1. Read %2 to import from it.")
                 .arg(first, other));
    QVERIFY(project->getPGNList(0, TX).isEmpty() && project->getCANIDList(0, TX).isEmpty());

    // Naming the file read again turns Import back on without a new read; all entries go in: 3
    // transmit PGNs from the source project or the 2 CAN-IDs of net.dbc.
    path->setText(first);
    QVERIFY(import->isEnabled());
    import->click();
    QCOMPARE(child<QLabel>(*opened, "lblObjCount")->text(),
             raw ? QStringLiteral("2 CAN-IDs imported.") : QStringLiteral("3 PGNs imported."));
}

QTEST_MAIN(TestLineImportDialog)
#include "tst_lineimportdialog.moc"
