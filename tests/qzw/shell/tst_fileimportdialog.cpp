// The file import dialog: reading a file into the staging line and importing the chosen
// objects into a project line; and the main window's Import File command that opens it.

#include "database/objectdatabase.h"
#include "dialoganswerer.h"
#include "fileimportdialog.h"
#include "lineimportdialog.h"
#include "guihelper.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QSettings>

#include <memory>

namespace {

using Object = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Line number of the staging line inside the staging database, where a read puts its objects
// before Import copies them into the project.
constexpr quint8 Staging = ObjectDataBase::StagingLine;

// Every sub-object made here has default value "0" and carries the marks changedbyuser true and
// wizardsource 7, so tests can see whether an import clears them or whether a refused import keeps
// them.
Sub sub(const QString &name, quint16 type = CAN::DT_UNSIGNED8, const QString &access = "rw", quint8 implementation = 0,
        const QString &varname = QString())
{
    Sub data;
    data.name = name;
    data.datatype = type;
    data.accesstype = access;
    data.implementation = implementation;
    data.varname = varname;
    data.defaultvalue = "0";
    data.changedbyuser = true;
    data.wizardsource = 7;
    return data;
}

// Adds the object, then its sub-objects numbered by their place in subs from 0 upward;
// device_class "wizard" and fwsupported true are the object-level marks an import must clear.
// Stops at the first failing write and leaves whatever was written before it.
bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, qint32 code,
               const QList<Sub> &subs)
{
    Object object;
    object.name = name;
    object.objecttype = code;
    object.device_class = "wizard";
    object.fwsupported = true;
    if (!db.addIndex(line, index, object))
        return false;
    for (int i = 0; i < subs.size(); ++i)
        if (!db.addSubIndex(line, index, quint8(i), subs.at(i)))
            return false;
    return true;
}

// An ARRAY or RECORD: sub-index 0 counts count entries and says "2" before the import.
QList<Sub> withEntries(int count, quint16 type = CAN::DT_UNSIGNED8)
{
    // Sub-index 0 is read-only with implementation 1 and says "2" whatever count is, so after an
    // import it shows whether the count was rewritten: withEntries(5) cut to three entries then
    // says "3".
    Sub zero = sub("Highest sub-index supported", CAN::DT_UNSIGNED8, "ro", 1);
    zero.defaultvalue = "2";
    QList<Sub> subs{zero};
    for (int i = 1; i <= count; ++i)
        subs << sub(QStringLiteral("Entry %1").arg(i), type);
    return subs;
}

// qFatal ends the whole run when a widget name is not found, so later lines never work with a null
// widget.
template<typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

} // namespace

class TestFileImportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readListsObjectsRedWherePresent();
    void readRefusals_data();
    void readRefusals();
    void backupReadsAsProject();
    void importOffsetAndHighestSubIndex();
    void failedCopyIsNamed();
    void refusedWriteKeepsObject_data();
    void refusedWriteKeepsObject();
    void offsetRefusals_data();
    void offsetRefusals();
    void redMarksFollowOffset();
    void failedCsvLinesAreNamed();
    void mappingObjectsKeepSubIndexZero();
    void implementations_data();
    void implementations();
    void csvListsAppliedIcsvNot_data();
    void csvListsAppliedIcsvNot();
    void energyBusRangeWithoutExpertMode();
    void onlyObjectsInRange_data();
    void onlyObjectsInRange();
    void rangeRefusals_data();
    void rangeRefusals();
    void refusedAtRead_data();
    void refusedAtRead();
    void refusedReadDropsList_data();
    void refusedReadDropsList();
    void editedPathTurnsImportOff();
    void refusedByLineProtocol_data();
    void refusedByLineProtocol();
    void takenByLineProtocol_data();
    void takenByLineProtocol();
    void importFileOpensDialogByLineType_data();
    void importFileOpensDialogByLineType();

private:
    // Reads path into the staging line and waits for the list.
    bool read(const QString &path);
    // Takes the hex index before the first space of each row text, as in "0x2000 - Motor - Speed",
    // and selects exactly the rows whose index is listed; an empty list leaves nothing selected.
    void select(const QList<quint16> &indices);
    // Returns the written path, or an empty string when the file cannot be opened or is written
    // short.
    QString writeFile(const QString &name, const QByteArray &content);
    // A file of the name holding content; without content a copy of the source project in the
    // name's form.
    QString fixture(const QString &name, const QByteArray &content);
    void setLineType(const QString &type, const QString &serverSupport = QString());

    // Holds every file the tests write. It is made once and outlives all tests, so fixture removes
    // a name before writing it again.
    QTemporaryDir dir;
    QString sourcePath;
    // project and staging are made anew by init and freed by cleanup, after the dialog that points
    // at them.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> staging;
    // Records the message boxes shown, with their text and informativeText; tests compare count()
    // and seen().
    std::unique_ptr<DialogAnswerer> answerer;
    // A QPointer becomes null if the dialog is deleted elsewhere, and delete on it then does
    // nothing.
    QPointer<FileImportDialog> dialog;
};

void TestFileImportDialog::initTestCase()
{
    setEdition("CANopen Zymoplan");
    QVERIFY(dir.isValid());
    // The file the user imports from: a project whose line 0 holds every kind of object.
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    (void)source.addNode(0, ObjectDataBase::NODE_DATA_T());
    QVERIFY(addObject(source, 0, 0x2000, "Motor - Speed", CANopen::OC_VAR, {sub("Motor - Speed")}));
    QVERIFY(addObject(source, 0, 0x2001, "Output Values", CANopen::OC_ARRAY, withEntries(5)));
    QVERIFY(addObject(source, 0, 0x2002, "Device Name", CANopen::OC_VAR,
                      {sub("Device Name", CAN::DT_VISIBLE_STRING, "ro", 2, "device_name")}));
    QVERIFY(addObject(source, 0, 0x2003, "Settings", CANopen::OC_RECORD, withEntries(2)));
    QVERIFY(addObject(source, 0, 0x2004, "Counter", CANopen::OC_VAR, {sub("Counter", CAN::DT_UNSIGNED8, "rw", 2, "cnt")}));
    QVERIFY(addObject(source, 0, 0x1600, "RPDO mapping", CANopen::OC_RECORD, withEntries(5, CAN::DT_UNSIGNED32)));
    QVERIFY(addObject(source, 0, 0x1003, "Error history", CANopen::OC_ARRAY, withEntries(5, CAN::DT_UNSIGNED32)));
    sourcePath = dir.filePath("source.zvqp");
    QVERIFY2(source.saveDatabase(sourcePath), qPrintable(source.getLastError()));
}

void TestFileImportDialog::init()
{
    setEdition("CANopen Zymoplan", true);
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    (void)project->addNode(0, ObjectDataBase::NODE_DATA_T());
    // Import File opens the dialog for lines that take objects.
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    staging.reset(new ObjectDataBase);
    QVERIFY(staging->createNewDataBase());
    answerer.reset(new DialogAnswerer);
    dialog = new FileImportDialog;
    // A null database is refused and setDatabase returns false.
    QVERIFY(!dialog->setDatabase(nullptr));
    QVERIFY(dialog->setDatabase(project.get()));
    QVERIFY(dialog->setImportDatabase(staging.get()));
    QVERIFY(dialog->setLine(0));
    dialog->show();
    // The range 0x1000 to 0x9FFF covers all seven objects of the source, so a read lists them all
    // unless a test narrows it.
    child<QLineEdit>(*dialog, "edtLow")->setText("0x1000");
    child<QLineEdit>(*dialog, "edtHigh")->setText("0x9FFF");
}

void TestFileImportDialog::cleanup()
{
    // The dialog goes first, since it still refers to the databases that are reset after it.
    delete dialog;
    answerer.reset();
    staging.reset();
    project.reset();
}

bool TestFileImportDialog::read(const QString &path)
{
    child<QLineEdit>(*dialog, "edtFilePath")->setText(path);
    auto *button = child<QPushButton>(*dialog, "btnRead");
    button->click();
    // qWaitFor processes events while it polls. The read button being enabled again marks the end
    // of a read, whether it listed objects or was refused; false means ten seconds passed.
    return QTest::qWaitFor([button] { return button->isEnabled(); }, 10000);
}

void TestFileImportDialog::select(const QList<quint16> &indices)
{
    auto *list = child<QListWidget>(*dialog, "lbObjects");
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        const quint16 index = quint16(list->item(row)->text().section(' ', 0, 0).toUInt(nullptr, 16));
        list->item(row)->setSelected(indices.contains(index));
    }
}

QString TestFileImportDialog::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    // write returns the number of bytes written, so anything short of content.size() counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

QString TestFileImportDialog::fixture(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, and several rows use the same name, so the
    // old file is removed first.
    QFile::remove(path);
    if (!content.isEmpty())
        return writeFile(name, content);
    // A .bak name gets a plain byte copy of the saved project; other names go through openDataBase
    // and saveDatabase.
    if (name.endsWith(".bak"))
        return QFile::copy(sourcePath, path) ? path : QString();
    ObjectDataBase source;
    return source.openDataBase(sourcePath) && source.saveDatabase(path) ? path : QString();
}

void TestFileImportDialog::setLineType(const QString &type, const QString &serverSupport)
{
    QVERIFY(project->setGeneralSetting("line0type", type));
    if (!serverSupport.isEmpty())
        QVERIFY(project->setJ1939Setting("cia510serversupport", serverSupport));
}

void TestFileImportDialog::readListsObjectsRedWherePresent()
{
    // With 0x2000 already in the project, its row (row 2, after 0x1003 and 0x1600) is red and the
    // note counts one object; 0x2001 in row 3 stays uncoloured.
    QVERIFY(addObject(*project, 0, 0x2000, "Mine", CANopen::OC_VAR, {sub("Mine")}));
    QVERIFY(read(sourcePath));
    auto *list = child<QListWidget>(*dialog, "lbObjects");
    QCOMPARE(list->count(), 7);
    QCOMPARE(list->item(0)->text(), QStringLiteral("0x1003 - Error history"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("0x2000 - Motor - Speed"));
    QCOMPARE(list->item(2)->foreground().color(), QColor(255, 25, 25));
    QVERIFY(list->item(3)->foreground().color() != QColor(255, 25, 25));
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(),
             QStringLiteral("7 objects read. (1 red objects already exist in project. Import overwrites them.)"));
    // The range is stored for the next dialog; a quick read never shows the busy dialog.
    QCOMPARE(GuiHelper::restoreSetting("General", "importstartindex").toString(), QStringLiteral("0x1000"));
    QTest::qWait(600);
    QVERIFY(!dialog->findChild<QProgressDialog *>()->isVisible());
    // No message box came up during the read.
    QCOMPARE(answerer->count(), 0);

    // Once the project's 0x2000 is gone, a new read drops the note about existing objects.
    QVERIFY(project->deleteIndex(0, 0x2000));
    QVERIFY(read(sourcePath));
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(), QStringLiteral("7 objects read."));
}

void TestFileImportDialog::readRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Whether a refusal empties the staging line: a missing file leaves it alone, a file of an
    // unsupported format clears it.
    QTest::addColumn<bool>("stagingEmptied");
    QTest::addColumn<QString>("type");
    const QString format = QStringLiteral("Format of  %1 is not supported.");
    QTest::newRow("missing") << "missing.eds" << "File %1 is not readable." << false << "1";
    QTest::newRow("profile with a further dot") << "a.b.codb" << format << true << "1";
    QTest::newRow("unknown suffix") << "notes.txt" << format << true << "1";
    // A line that carries PGNs takes the documentation text, which only the J1939 dialog reads.
    QTest::newRow("doc text, J1939") << "j1939_doc.txt" << format << true << "2";
    QTest::newRow("doc text, CANopen and J1939") << "j1939_doc.txt" << format << true << "5";
}

void TestFileImportDialog::readRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, stagingEmptied);
    QFETCH(QString, type);
    setLineType(type);
    const QString path = dir.filePath(name);
    // Every name but the missing one gets a small file that starts with a FileInfo section, so
    // only the name decides the refusal.
    if (!name.startsWith("missing"))
        QVERIFY(!writeFile(name, "[FileInfo]\n").isEmpty());
    // Staging holds an earlier object, 0x2000, to show whether the refused read cleared the
    // staging line.
    QVERIFY(staging->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(addObject(*staging, Staging, 0x2000, "Earlier", CANopen::OC_VAR, {sub("Earlier")}));
    child<QLineEdit>(*dialog, "edtFilePath")->setText(path);
    child<QPushButton>(*dialog, "btnRead")->click();
    // The box comes after the click, so QTRY retries until it is counted.
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    QCOMPARE(answerer->seen().first().informativeText, message.arg(path));
    QCOMPARE(staging->hasIndex(Staging, 0x2000), !stagingEmptied);
    QVERIFY(child<QPushButton>(*dialog, "btnRead")->isEnabled());
}

void TestFileImportDialog::backupReadsAsProject()
{
    const QString backup = dir.filePath("copy.zvqp.bak");
    QFile::remove(backup);
    QVERIFY(QFile::copy(sourcePath, backup));
    // The stored path gives the project-file options when the dialog opens.
    GuiHelper::saveSetting("General", "importpath", backup);
    // A new dialog reads the importpath setting when it is made, so it is built after the setting
    // is stored.
    delete dialog;
    dialog = new FileImportDialog;
    QVERIFY(dialog->setDatabase(project.get()) && dialog->setImportDatabase(staging.get()));
    QCOMPARE(child<QLineEdit>(*dialog, "edtFilePath")->text(), backup);
    // The enabled source line spin box and the project wording of the checkbox show that the .bak
    // file was taken as a project.
    QVERIFY(child<QSpinBox>(*dialog, "spSrcLine")->isEnabled());
    QCOMPARE(child<QCheckBox>(*dialog, "chIncludeMultiple")->text(),
             QStringLiteral("Ignore implementation types in project file"));
    child<QLineEdit>(*dialog, "edtLow")->setText("0x1000");
    QVERIFY(read(backup));
    QCOMPARE(child<QListWidget>(*dialog, "lbObjects")->count(), 7);
    QCOMPARE(answerer->count(), 0);
}

void TestFileImportDialog::importOffsetAndHighestSubIndex()
{
    QVERIFY(read(sourcePath));
    // Offset 0x100 moves 0x2000 to 0x2100 and 0x2001 to 0x2101; a highest sub-index of 3 keeps
    // sub-indices 0 to 3 of the five-entry ARRAY.
    child<QLineEdit>(*dialog, "edtOffset")->setText("0x100");
    child<QSpinBox>(*dialog, "spMaxSub")->setValue(3);
    child<QCheckBox>(*dialog, "chIncludeMultiple")->setChecked(true); // the chosen implementation applies
    select({0x2000, 0x2001});
    child<QPushButton>(*dialog, "btnImport")->click();
    // With the implementation combo box left at its first choice, the label speaks of managed
    // variables.
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(), QStringLiteral("2 objects imported as managed variables."));
    QVERIFY(!project->hasIndex(0, 0x2000));
    QVERIFY(project->hasIndex(0, 0x2100));
    QCOMPARE(project->getSubIndexList(0, 0x2101), (QList<quint8>{0, 1, 2, 3}));
    Sub zero;
    QVERIFY(project->getSubIndex(0, 0x2101, 0, zero));
    // Sub-index 0 now counts the entries kept, 3 instead of the source's 2, and it keeps
    // implementation 1.
    QCOMPARE(zero.defaultvalue, QStringLiteral("3"));
    QCOMPARE(zero.implementation, quint8(1));
    // The wizard's marks are gone.
    Object object;
    QVERIFY(project->getIndex(0, 0x2101, object));
    QVERIFY(object.device_class.isEmpty());
    QVERIFY(!object.fwsupported);
    Sub entry;
    QVERIFY(project->getSubIndex(0, 0x2101, 2, entry));
    QVERIFY(!entry.changedbyuser);
    QCOMPARE(entry.wizardsource, quint16(0));

    // A leading minus moves objects down; nothing selected imports nothing.
    child<QLineEdit>(*dialog, "edtOffset")->setText("-0x1000");
    select({0x2004});
    child<QPushButton>(*dialog, "btnImport")->click();
    QVERIFY(project->hasIndex(0, 0x1004));
    select({});
    child<QPushButton>(*dialog, "btnImport")->click();
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(), QStringLiteral("0 objects imported as managed variables."));
}

void TestFileImportDialog::failedCopyIsNamed()
{
    QVERIFY(read(sourcePath));
    select({0x2000, 0x2004});
    // The read object is gone before Import: that copy fails, the other one is made.
    QVERIFY(staging->deleteIndex(ObjectDataBase::StagingLine, 0x2000));
    child<QPushButton>(*dialog, "btnImport")->click();
    // Only the start of the label is checked; it counts the one object that was copied.
    QVERIFY(child<QLabel>(*dialog, "lblObjCount")->text().startsWith(QLatin1String("1 objects imported as ")));
    QVERIFY(!project->hasIndex(0, 0x2000));
    QVERIFY(project->hasIndex(0, 0x2004));
    // The box naming the failed copy arrives after the click, so the test waits up to five seconds
    // for it.
    QVERIFY(QTest::qWaitFor([this] { return answerer->count() == 1; }, 5000));
    QVERIFY2(answerer->seen().first().text.startsWith(
                 QLatin1String("These objects could not be imported and were left as they were: 0x2000 (the copy failed")),
             qPrintable(answerer->seen().first().text));
}

void TestFileImportDialog::refusedWriteKeepsObject_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    // The label for a refused write counts nothing imported.
    const QString notImported = QStringLiteral("0 objects imported as application variables.");
    // Writes the project refuses: of the copy itself, of the implementation and of the
    // wizard's marks (a mark left would let the next EnergyBus Apply delete the object).
    QTest::newRow("copy") << "before insert on SubObjects0" << "the copy failed" << notImported;
    // This trigger refuses only sub-objects written with implementation 2, which choice 1 of the
    // combo box gives, so the label adds that making 0x2000 application variables failed.
    QTest::newRow("application variables")
        << "before insert on SubObjects0 when new.implementation = 2"
        << "its sub-objects could not be made application variables"
        << notImported + " Making 0x2000 application variables failed; they were not imported.";
    // This trigger refuses only sub-objects written with wizardsource 0, which is the write that
    // clears the mark.
    QTest::newRow("wizard marks") << "before insert on SubObjects0 when new.wizardsource = 0"
                                  << "its EnergyBus wizard marks could not be cleared" << notImported;
}

// A failed write leaves the object that was there as it was and names it; nothing claims
// an import that did not happen.
void TestFileImportDialog::refusedWriteKeepsObject()
{
    QFETCH(QString, trigger);
    QFETCH(QString, reason);
    QFETCH(QString, label);
    // The project's own 0x2000, carrying the wizard marks, is what the refused import must leave
    // as it was.
    QVERIFY(addObject(*project, 0, 0x2000, "Mine", CANopen::OC_VAR, {sub("Mine")}));
    QVERIFY(read(sourcePath));
    SqlRows rows;
    // A trigger that raises abort makes each matching write on the project fail, so the import
    // meets a refusal from the database itself.
    QVERIFY(project->execQuery(rows, QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused'); end")
                                         .arg(trigger)));
    child<QCheckBox>(*dialog, "chIncludeMultiple")->setChecked(true);
    // Index 1 of the combo box, with the checkbox set, makes the import write implementation 2.
    child<QComboBox>(*dialog, "cbImplementation")->setCurrentIndex(1);
    select({0x2000});
    child<QPushButton>(*dialog, "btnImport")->click();
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(), label);
    QVERIFY(QTest::qWaitFor([this] { return answerer->count() == 1; }, 5000));
    const QString text = answerer->seen().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("These objects could not be imported and were left as they were: 0x2000 (")
                             + reason),
             qPrintable(text));
    Object object;
    QVERIFY(project->getIndex(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Mine"));
    QCOMPARE(object.device_class, QStringLiteral("wizard"));
    // Only the old sub-index 0 is left, none of the source's sub-objects, and its wizardsource is
    // still 7.
    QCOMPARE(project->getSubIndexList(0, 0x2000), (QList<quint8>{0}));
    Sub kept;
    QVERIFY(project->getSubIndex(0, 0x2000, 0, kept));
    QCOMPARE(kept.name, QStringLiteral("Mine"));
    QCOMPARE(kept.wizardsource, quint16(7));
}

void TestFileImportDialog::offsetRefusals_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("named");
    // Each row gives the offset typed and a text the error box must contain; the selection is
    // 0x1003, 0x2000 and 0x2004.
    QTest::newRow("no number") << "0x10g" << "0x10g is not a number";
    QTest::newRow("empty") << "" << "is not a number";
    // 0x10000 lies beyond the index space and is refused as not a number.
    QTest::newRow("beyond the index space") << "0x10000" << "0x10000 is not a number";
    // 0x2004 + 0xE000 = 0x10004, which is past 0xFFFF and is named with its unwrapped value.
    QTest::newRow("wraps past 0xFFFF") << "0xE000" << "0x2004 (0x10004)";
    // 0x2000 - 0x3000 = -0x1000, which is named with its sign.
    QTest::newRow("below 0x0000") << "-0x3000" << "0x2000 (-0x1000)";
    // No output carries an object below 0x1000: stored there it would never reach the device.
    QTest::newRow("onto 0x0000") << "-0x2000" << "0x2000 (0x0000)";
    // 0x1003 - 0x1001 = 0x0002 and 0x2000 - 0x1001 = 0x0FFF are named together; 0x2004 lands on
    // 0x1003, inside the range, and is not named.
    QTest::newRow("below 0x1000") << "-0x1001" << "0x1003 (0x0002), 0x2000 (0x0fff)";
    QTest::newRow("range named") << "-0x2000" << "outside 0x1000 to 0xffff";
}

// An offset that does not read, or moves an object outside the indices the outputs carry,
// imports nothing.
void TestFileImportDialog::offsetRefusals()
{
    QFETCH(QString, offset);
    QFETCH(QString, named);
    // The project's 0x1004 shows that a refused import leaves the project untouched.
    QVERIFY(addObject(*project, 0, 0x1004, "Mine", CANopen::OC_VAR, {sub("Mine")}));
    QVERIFY(read(sourcePath));
    child<QLineEdit>(*dialog, "edtOffset")->setText(offset);
    select({0x1003, 0x2000, 0x2004});
    child<QPushButton>(*dialog, "btnImport")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    QVERIFY2(answerer->seen().first().informativeText.contains(named), qPrintable(answerer->seen().first().informativeText));
    QVERIFY(answerer->seen().first().informativeText.endsWith(QStringLiteral("Nothing was imported.")));
    QCOMPARE(project->getIndexList(0), QList<quint16>{0x1004});
    QCOMPARE(project->getIndexName(0, 0x1004), QStringLiteral("Mine"));
}

// The objects marked red and counted are those the import replaces: at index plus offset.
void TestFileImportDialog::redMarksFollowOffset()
{
    // With 0x2100 in the project, only an offset of 0x100 puts 0x2000 onto an existing object.
    QVERIFY(addObject(*project, 0, 0x2100, "Mine", CANopen::OC_VAR, {sub("Mine")}));
    QVERIFY(read(sourcePath));
    auto *list = child<QListWidget>(*dialog, "lbObjects");
    auto *label = child<QLabel>(*dialog, "lblObjCount");
    const auto red = [list](int row) { return list->item(row)->foreground().color() == QColor(255, 25, 25); };
    QCOMPARE(list->item(2)->text(), QStringLiteral("0x2000 - Motor - Speed"));
    QVERIFY(!red(2));
    QCOMPARE(label->text(), QStringLiteral("7 objects read."));
    auto *offset = child<QLineEdit>(*dialog, "edtOffset");
    offset->setText("0x100");
    QVERIFY(red(2));
    QVERIFY(!red(3));
    QCOMPARE(label->text(),
             QStringLiteral("7 objects read. (1 red objects already exist in project. Import overwrites them.)"));
    // 0x2000 + 0xF000 = 0x11000 lies beyond the index space, so nothing is marked or counted.
    offset->setText("0xF000");
    QVERIFY(!red(2));
    QCOMPARE(label->text(), QStringLiteral("7 objects read."));
    // An offset that does not read marks nothing, and the label states why.
    offset->setText("ten");
    QVERIFY(!red(2));
    QVERIFY2(label->text().contains("The index offset ten is not a number"), qPrintable(label->text()));

    // What the label promised is what the import does.
    offset->setText("0x100");
    select({0x2000});
    child<QPushButton>(*dialog, "btnImport")->click();
    // The import with offset 0x100 replaces 0x2100 with the source's object and shows no box.
    QCOMPARE(project->getIndexName(0, 0x2100), QStringLiteral("Motor - Speed"));
    QCOMPARE(answerer->count(), 0);
}

// Each copy or delete line of a CSV list that fails is named; the others apply.
void TestFileImportDialog::failedCsvLinesAreNamed()
{
    QVERIFY(addObject(*project, 0, 0x2100, "Kept", CANopen::OC_VAR, {sub("Kept")}));
    QVERIFY(addObject(*project, 0, 0x2200, "Original", CANopen::OC_VAR, {sub("Original")}));
    // After the header and one object line, a c line names the new index and then the object it is
    // copied from, and a d line names the object to delete. 0x2999 does not exist, 0x2200 does,
    // and the delete of 0x2100 is refused by the trigger added below.
    const QString path = writeFile("failing.csv", "index,sub,objectcode,datatype,edsname\n"
                                                   "0x2000,0,VARIABLE,UNSIGNED8,Listed\n"
                                                   "c,0x2201,0x2999\n"
                                                   "c,0x2202,0x2200\n"
                                                   "d,0x2100\n");
    QVERIFY(!path.isEmpty());
    QVERIFY(read(path));
    SqlRows rows;
    QVERIFY(project->execQuery(rows, "create trigger refuse before delete on Objects0 when old.objectindex = 0x2100 "
                                     "begin select raise(abort, 'refused'); end"));
    // With nothing selected, the import still applies the copy and delete lines.
    select({});
    child<QPushButton>(*dialog, "btnImport")->click();
    QVERIFY(QTest::qWaitFor([this] { return answerer->count() == 1; }, 5000));
    const QString text = answerer->seen().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("These copy and delete lines of %1 could not be applied: ").arg(path)),
             qPrintable(text));
    QVERIFY2(text.contains("c,0x2201,0x2999 (object 0x2999 does not exist)"), qPrintable(text));
    QVERIFY2(text.contains("d,0x2100"), qPrintable(text));
    QVERIFY(!text.contains("0x2202"));
    // The copy from 0x2200 succeeded and is not named; 0x2100 stays because its delete was
    // refused.
    QCOMPARE(project->getIndexName(0, 0x2202), QStringLiteral("Original"));
    QCOMPARE(project->getIndexName(0, 0x2100), QStringLiteral("Kept"));
}

void TestFileImportDialog::mappingObjectsKeepSubIndexZero()
{
    QVERIFY(read(sourcePath));
    // A highest sub-index of 1 leaves sub-indices 0 and 1 of each selected object.
    child<QSpinBox>(*dialog, "spMaxSub")->setValue(1);
    select({0x1600, 0x1003, 0x2003});
    child<QPushButton>(*dialog, "btnImport")->click();
    // 0x1600 and 0x1003 keep "2" in sub-index 0 although only one entry is left.
    for (const quint16 index : {0x1600, 0x1003}) {
        Sub zero;
        QVERIFY(project->getSubIndex(0, index, 0, zero));
        QCOMPARE(zero.defaultvalue, QStringLiteral("2"));
        QCOMPARE(project->getSubIndexList(0, index), (QList<quint8>{0, 1}));
    }
    // Any other RECORD counts what is left of it.
    Sub zero;
    QVERIFY(project->getSubIndex(0, 0x2003, 0, zero));
    QCOMPARE(zero.defaultvalue, QStringLiteral("1"));
}

void TestFileImportDialog::implementations_data()
{
    QTest::addColumn<bool>("ignoreProjectTypes");
    QTest::addColumn<int>("choice");
    QTest::addColumn<quint16>("index");
    QTest::addColumn<quint8>("subIndex");
    QTest::addColumn<quint8>("implementation");
    QTest::addColumn<QString>("varname");
    QTest::addColumn<QString>("result");
    // Columns: checkbox state, combo box choice, the object and sub-index checked, the
    // implementation and variable name expected there, and the label's wording. Choice 1 gives
    // implementation 2 with a name built from the object's name: "Motor - Speed" becomes
    // motor__speed.
    QTest::newRow("application VAR") << true << 1 << quint16(0x2000) << quint8(0) << quint8(2) << "motor__speed"
                                     << "application variables";
    // Sub-index 3 of the ARRAY is its third entry and becomes element 2 of output_values.
    QTest::newRow("application ARRAY entry") << true << 1 << quint16(0x2001) << quint8(3) << quint8(2)
                                             << "output_values[2]" << "application variables";
    // A RECORD entry is named as a member: "Entry 1" of Settings becomes settings.entry_1.
    QTest::newRow("application RECORD entry") << true << 1 << quint16(0x2003) << quint8(1) << quint8(2)
                                              << "settings.entry_1" << "application variables";
    // An entry that already has a variable name keeps it.
    QTest::newRow("application keeps a name") << true << 1 << quint16(0x2004) << quint8(0) << quint8(2) << "cnt"
                                              << "application variables";
    // The managed choice still gives this read-only string implementation 1 and keeps its name,
    // while an UNSIGNED8 gets 0 and no name.
    QTest::newRow("managed read-only string") << true << 0 << quint16(0x2002) << quint8(0) << quint8(1)
                                              << "device_name" << "managed variables";
    QTest::newRow("managed UNSIGNED8") << true << 0 << quint16(0x2004) << quint8(0) << quint8(0) << ""
                                       << "managed variables";
    // Choice 2 keeps what the source says.
    QTest::newRow("as in source") << true << 2 << quint16(0x2004) << quint8(0) << quint8(2) << "cnt"
                                  << "original implementation types";
    // With the checkbox cleared, the source's implementation stays whatever the choice.
    QTest::newRow("project keeps its types") << false << 0 << quint16(0x2004) << quint8(0) << quint8(2) << "cnt"
                                             << "original implementation types";
}

void TestFileImportDialog::implementations()
{
    QFETCH(bool, ignoreProjectTypes);
    QFETCH(int, choice);
    QFETCH(quint16, index);
    QFETCH(quint8, subIndex);
    QFETCH(quint8, implementation);
    QFETCH(QString, varname);
    QFETCH(QString, result);
    QVERIFY(read(sourcePath));
    child<QCheckBox>(*dialog, "chIncludeMultiple")->setChecked(ignoreProjectTypes);
    child<QComboBox>(*dialog, "cbImplementation")->setCurrentIndex(choice);
    select({index});
    child<QPushButton>(*dialog, "btnImport")->click();
    QCOMPARE(child<QLabel>(*dialog, "lblObjCount")->text(), QStringLiteral("1 objects imported as %1.").arg(result));
    Sub data;
    QVERIFY(project->getSubIndex(0, index, subIndex, data));
    QCOMPARE(data.implementation, implementation);
    QCOMPARE(data.varname, varname);
}

void TestFileImportDialog::csvListsAppliedIcsvNot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("applied");
    QTest::newRow("csv") << "list.csv" << true;
    QTest::newRow("icsv") << "list.icsv" << false;
}

void TestFileImportDialog::csvListsAppliedIcsvNot()
{
    QFETCH(QString, name);
    QFETCH(bool, applied);
    // The list's d line names 0x2100, and its c line copies 0x2200 into 0x2201.
    QVERIFY(addObject(*project, 0, 0x2100, "Doomed", CANopen::OC_VAR, {sub("Doomed")}));
    QVERIFY(addObject(*project, 0, 0x2200, "Original", CANopen::OC_VAR, {sub("Original")}));
    const QString path = writeFile(name, "index,sub,objectcode,datatype,edsname\n"
                                         "0x2000,0,VARIABLE,UNSIGNED8,Listed\n"
                                         "c,0x2201,0x2200\n"
                                         "d,0x2100\n");
    QVERIFY(!path.isEmpty());
    QVERIFY(read(path));
    // An object list keeps its implementation unless the user chooses another.
    QCOMPARE(child<QComboBox>(*dialog, "cbImplementation")->currentIndex(), 2);
    select({});
    child<QPushButton>(*dialog, "btnImport")->click();
    // Only the .csv list applies the lines, deleting 0x2100 and making 0x2201; the .icsv list
    // leaves both as they were.
    QCOMPARE(project->hasIndex(0, 0x2100), !applied);
    QCOMPARE(project->hasIndex(0, 0x2201), applied);
    QCOMPARE(answerer->count(), 0);
}

void TestFileImportDialog::energyBusRangeWithoutExpertMode()
{
    auto *low = child<QLineEdit>(*dialog, "edtLow");
    auto *high = child<QLineEdit>(*dialog, "edtHigh");
    // In the CANopen edition, expert mode off leaves the range fields editable and as init set
    // them.
    dialog->setExpertMode(false);
    QVERIFY(low->isEnabled());
    QCOMPARE(low->text(), QStringLiteral("0x1000"));
    // In the EnergyBus edition, expert mode off fixes the range at 0x2000 to 0x5FFF and locks both
    // fields; expert mode on unlocks them.
    setEdition("EnergyBus Ombrel");
    dialog->setExpertMode(false);
    QVERIFY(!low->isEnabled() && !high->isEnabled());
    QCOMPARE(low->text(), QStringLiteral("0x2000"));
    QCOMPARE(high->text(), QStringLiteral("0x5FFF"));
    dialog->setExpertMode(true);
    QVERIFY(low->isEnabled() && high->isEnabled());
}

namespace {

// A device description with communication, manufacturer and profile objects; its PDO counts
// make the importer add PDO objects of its own.
const char rangeEds[] = "[FileInfo]\nFileVersion=1\n\n"
                        "[DeviceInfo]\nNrOfRXPDO=1\nNrOfTXPDO=1\n\n"
                        "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n\n"
                        "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
                        "DefaultValue=0\nPDOMapping=0\n\n"
                        "[OptionalObjects]\nSupportedObjects=1\n1=0x6000\n\n"
                        "[6000]\nParameterName=Profile value\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\n"
                        "DefaultValue=0\nPDOMapping=1\n\n"
                        "[ManufacturerObjects]\nSupportedObjects=1\n1=0x2000\n\n"
                        "[2000]\nParameterName=Inside\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\n"
                        "DefaultValue=0\nPDOMapping=1\n";

// The same three objects, 0x1000, 0x2000 and 0x6000, as a device description in XML.
const char rangeXdd[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ISO15745ProfileContainer>\n"
                        "<CANopenFDDataObject index=\"1000\" name=\"Device type\" objectType=\"7\" dataType=\"07\">\n"
                        "<CANopenFDDataElement subIndex=\"00\" name=\"Device type\" dataType=\"07\" accessUSDO=\"ro\"/>\n"
                        "</CANopenFDDataObject>\n"
                        "<CANopenFDDataObject index=\"2000\" name=\"Inside\" objectType=\"7\" dataType=\"05\">\n"
                        "<CANopenFDDataElement subIndex=\"00\" name=\"Inside\" dataType=\"05\" accessUSDO=\"rw\"/>\n"
                        "</CANopenFDDataObject>\n"
                        "<CANopenFDDataObject index=\"6000\" name=\"Profile value\" objectType=\"7\" dataType=\"05\">\n"
                        "<CANopenFDDataElement subIndex=\"00\" name=\"Profile value\" dataType=\"05\" accessUSDO=\"rw\"/>\n"
                        "</CANopenFDDataObject>\n</ISO15745ProfileContainer>\n";

// Its copy and delete lines name objects outside the range: neither may reach the project.
const char rangeCsv[] = "index,sub,objectcode,datatype,edsname\n"
                        "0x1000,0,VARIABLE,UNSIGNED32,Device type\n"
                        "0x2000,0,VARIABLE,UNSIGNED8,Inside\n"
                        "0x6000,0,VARIABLE,UNSIGNED8,Profile value\n"
                        "c,0x1500,0x1001\n"
                        "d,0x1001\n";

// Its copy would make an object outside the range.
const char rangeCodb[] = "1000::Device type:mandatory::VAR::UNSIGNED32::ro:d[ro]:::::::::0:::n:\n"
                         "2000::Inside:optional::VAR::UNSIGNED8::rw:d[rw]:::::::::0:::y:\n"
                         "6000::Profile value:optional::VAR::UNSIGNED8::rw:d[rw]:::::::::0:::y:\n"
                         "$6100=2000\n";

// Every kind of file the dialog reads, with the objects it lists of the range 0x2000 to 0x3FFF.
struct ObjectFile {
    // Row name in the test table.
    const char *tag;
    // File name written in the temporary directory.
    const char *name;
    QByteArray content; // empty: the source project, saved in the name's form
    // Indices the list must show for the range 0x2000 to 0x3FFF.
    QList<quint16> listed;
};

QList<ObjectFile> objectFiles()
{
    // Device descriptions, lists and profile databases list only 0x2000; the three project forms
    // list 0x2000 to 0x2004, leaving out 0x1003 and 0x1600.
    const QList<quint16> inside{0x2000};
    const QList<quint16> project{0x2000, 0x2001, 0x2002, 0x2003, 0x2004};
    return {{"EDS", "device.eds", rangeEds, inside},
            {"DCF", "device.dcf", rangeEds, inside},
            {"XDD", "device.xdd", rangeXdd, inside},
            {"CSV", "list.csv", rangeCsv, inside},
            {"ICSV", "list.icsv", rangeCsv, inside},
            {"profile database", "profile.codb", rangeCodb, inside},
            {"project", "copy.zvqp", {}, project},
            {"project text", "copy.zvqt", {}, project},
            {"project backup", "copy.zvqp.bak", {}, project}};
}

} // namespace

// Each kind reads and imports into a CANopen line; the other lines that take objects take a
// device description and a project as well.
void TestFileImportDialog::onlyObjectsInRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<quint16>>("listed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serverSupport");
    // Line type 1 carries CANopen, 5 CANopen and J1939, and 2 J1939, here with CiA 510 server
    // support 1.
    const struct {
        const char *tag;
        const char *type;
        const char *serverSupport;
    } lines[] = {{"CANopen", "1", ""}, {"CANopen and J1939", "5", ""}, {"J1939 serving CANopen objects", "2", "1"}};
    for (const ObjectFile &file : objectFiles()) {
        // Only the EDS and the .zvqp project run on all three line types; every other file runs on
        // the CANopen line alone.
        const bool everyLine = file.name == QLatin1String("device.eds") || file.name == QLatin1String("copy.zvqp");
        for (const auto &line : lines) {
            if (everyLine || line.type == QLatin1String("1"))
                QTest::addRow("%s, %s", file.tag, line.tag)
                    << file.name << file.content << file.listed << line.type << line.serverSupport;
        }
    }
}

void TestFileImportDialog::onlyObjectsInRange()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QList<quint16>, listed);
    QFETCH(QString, type);
    QFETCH(QString, serverSupport);
    setLineType(type, serverSupport);
    const QString path = fixture(name, content);
    QVERIFY(!path.isEmpty());
    // What the project has outside the range stays as it is.
    QVERIFY(addObject(*project, 0, 0x1001, "Error register", CANopen::OC_VAR, {sub("Error register")}));
    // The range 0x2000 to 0x3FFF leaves out 0x1000 and 0x6000 of the descriptions, 0x1003 and
    // 0x1600 of the project, and the CSV's copy target 0x1500.
    child<QLineEdit>(*dialog, "edtLow")->setText("0x2000");
    child<QLineEdit>(*dialog, "edtHigh")->setText("0x3FFF");
    child<QCheckBox>(*dialog, "chIncludeMultiple")->setChecked(true);
    QVERIFY(read(path));

    auto *list = child<QListWidget>(*dialog, "lbObjects");
    QList<quint16> shown;
    for (int row = 0; row < list->count(); ++row)
        shown << quint16(list->item(row)->text().section(' ', 0, 0).toUInt(nullptr, 16));
    QCOMPARE(shown, listed);
    // What the range leaves out is a line of information, no error box.
    const QString label = child<QLabel>(*dialog, "lblObjCount")->text();
    // A project read gives only the count, although 0x1003 and 0x1600 are left out; the other
    // files add a line about what lay outside.
    if (content.isEmpty()) {
        QCOMPARE(label, QStringLiteral("%1 objects read.").arg(listed.size()));
    } else {
        QVERIFY2(label.startsWith(QStringLiteral("%1 objects read.\n").arg(listed.size())), qPrintable(label));
        QVERIFY2(label.contains(QStringLiteral("lie outside the objects 0x2000 to 0x3fff and were left out")),
                 qPrintable(label));
    }
    QCOMPARE(answerer->count(), 0);

    list->selectAll();
    child<QPushButton>(*dialog, "btnImport")->click();
    // The project ends with the untouched 0x1001 and the listed objects, so neither the CSV's
    // delete of 0x1001 nor its copy to 0x1500 reached it.
    QCOMPARE(project->getIndexList(0), QList<quint16>{0x1001} + listed);
}

void TestFileImportDialog::rangeRefusals_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    // "top" is no number, 0x12345 lies past 0xFFFF, -1 is below 0x0000, and the last row puts the
    // low end above the high end.
    QTest::newRow("no number") << "0x2000" << "top";
    QTest::newRow("beyond the last index") << "0x2000" << "0x12345";
    QTest::newRow("negative") << "-1" << "0x3FFF";
    QTest::newRow("reversed") << "0x3FFF" << "0x2000";
}

void TestFileImportDialog::rangeRefusals()
{
    // A range that names no objects is said, not cut or wrapped onto others.
    QFETCH(QString, low);
    QFETCH(QString, high);
    child<QLineEdit>(*dialog, "edtLow")->setText(low);
    child<QLineEdit>(*dialog, "edtHigh")->setText(high);
    child<QLineEdit>(*dialog, "edtFilePath")->setText(sourcePath);
    child<QPushButton>(*dialog, "btnRead")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().informativeText,
             QStringLiteral("The index range %1 to %2 is not valid: two indices from 0x0000 to 0xFFFF are needed, "
                            "the first not above the second.")
                 .arg(low, high));
    QCOMPARE(child<QListWidget>(*dialog, "lbObjects")->count(), 0);
    QVERIFY(child<QPushButton>(*dialog, "btnRead")->isEnabled());
}

// A file whose content the line does not carry is refused at the read with the console's reason:
// nothing of it is read, the list of the read before is gone and Import does nothing until a
// read the line takes.
void TestFileImportDialog::refusedAtRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("named");
    // Type 2 is J1939 without server support, 4 is raw CAN and 0 is no protocol; each object file
    // is refused on the first two.
    const QString objects = QStringLiteral(
        "objects need a line with the protocol CANopen (or J1939 with CiA 510 SDO server support).");
    const QString pgns = QStringLiteral("PGNs need a line with the protocol J1939.");
    for (const ObjectFile &file : objectFiles()) {
        QTest::addRow("%s, J1939", file.tag) << file.name << file.content << "2" << "Line 0 carries J1939: " + objects;
        QTest::addRow("%s, raw CAN", file.tag) << file.name << file.content << "4"
                                               << "Line 0 carries raw CAN: " + objects;
    }
    QTest::newRow("EDS, no protocol") << "device.eds" << QByteArray(rangeEds) << "0"
                                      << "Line 0 has no protocol: " + objects;
    // A documentation text with one PGN and one SPN, refused on each line type that does not carry
    // J1939.
    const QByteArray docText = "PGN/SPN Documentation\n\nPGN:\t0xff10/65296\tName:\tImported PGN\tDirection:\tTX\n"
                               "\tSPN:\t520192\tName:\tImported SPN\tData type:\tUNSIGNED8\tSize:\t8\t\n";
    QTest::newRow("doc text, CANopen") << "j1939_doc.txt" << docText << "1" << "Line 0 carries CANopen: " + pgns;
    QTest::newRow("doc text, raw CAN") << "j1939_doc.txt" << docText << "4" << "Line 0 carries raw CAN: " + pgns;
    QTest::newRow("doc text, no protocol") << "j1939_doc.txt" << docText << "0" << "Line 0 has no protocol: " + pgns;
}

void TestFileImportDialog::refusedAtRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QFETCH(QString, named);
    const QString path = fixture(name, content);
    QVERIFY(!path.isEmpty());
    auto *list = child<QListWidget>(*dialog, "lbObjects");
    auto *count = child<QLabel>(*dialog, "lblObjCount");
    auto *import = child<QPushButton>(*dialog, "btnImport");
    // A good read comes first, with all rows selected, so there is a list that the refused read
    // must drop.
    QVERIFY(read(sourcePath));
    list->selectAll();
    setLineType(type);

    // read returns true because the button is enabled again after the refusal; the refusal shows
    // as the one box.
    QVERIFY(read(path));
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    QCOMPARE(answerer->seen().first().informativeText, QStringLiteral("Nothing of %1 was imported. %2").arg(path, named));
    QCOMPARE(list->count(), 0);
    QVERIFY(count->text().isEmpty());
    QVERIFY(!import->isEnabled());
    import->click();
    // The click did nothing on the disabled button: the label stays empty and no further box
    // follows.
    QVERIFY(count->text().isEmpty());
    QCOMPARE(answerer->count(), 1);
    QVERIFY(project->getIndexList(0).isEmpty());
    // No PGNs reached the project either.
    QVERIFY(project->getPGNList(0, 0).isEmpty());

    // A read the line takes lists and imports again.
    setLineType("1");
    QVERIFY(read(sourcePath));
    QVERIFY(import->isEnabled());
    select({0x2000});
    import->click();
    QCOMPARE(project->getIndexList(0), QList<quint16>{0x2000});
}

// Whatever refuses a read, the list of the read before goes with it and Import stays off: it
// would take the earlier file's objects under the new name, or the copy of each would fail.
void TestFileImportDialog::refusedReadDropsList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("said"); // a part of the first box's texts
    QTest::newRow("format not supported") << "net.dbc" << QByteArray("BO_ 1 M: 8 ECU\n") << "is not supported.";
    QTest::newRow("path missing") << "missing.eds" << QByteArray() << "is not readable.";
    QTest::newRow("directory") << "folder.eds" << QByteArray() << "is not readable.";
    // The file is left with no permissions at all.
    QTest::newRow("no permission") << "locked.eds" << QByteArray(rangeEds) << "is not readable.";
    // The same file as the good read: only the range is refused.
    QTest::newRow("range refused") << "source.zvqp" << QByteArray() << "The index range 0x1000 to top is not valid";
    QTest::newRow("content refused") << "j1939_doc.txt" << QByteArray("PGN 61444\n")
                                     << "PGNs need a line with the protocol J1939.";
    // For malformed files, the box must contain the file's name.
    QTest::newRow("malformed device description") << "broken.eds" << QByteArray("\x01\x02 no section\n\x7f")
                                                   << "broken.eds";
    QTest::newRow("malformed project") << "broken.zvqp" << QByteArray("no database at all") << "broken.zvqp";
}

void TestFileImportDialog::refusedReadDropsList()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    auto *list = child<QListWidget>(*dialog, "lbObjects");
    auto *count = child<QLabel>(*dialog, "lblObjCount");
    auto *import = child<QPushButton>(*dialog, "btnImport");
    QVERIFY(read(sourcePath));
    QCOMPARE(list->count(), 7);
    QVERIFY(import->isEnabled());
    list->selectAll();

    // The range row reads the source project itself; every other row uses a name in the temporary
    // directory.
    QString path = name == QLatin1String("source.zvqp") ? sourcePath : dir.filePath(name);
    if (name == QLatin1String("folder.eds")) {
        // A directory under a file name gives a path that exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        path = writeFile(name, content);
        QVERIFY(!path.isEmpty());
    }
    if (name == QLatin1String("locked.eds")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // When this user can still read a file without permissions, the case cannot be set up and
        // is skipped.
        if (QFileInfo(path).isReadable())
            QSKIP("file permissions do not keep this user from reading");
    }
    // A high end that is no number makes the same file that read well before be refused.
    if (name == QLatin1String("source.zvqp"))
        child<QLineEdit>(*dialog, "edtHigh")->setText("top");
    QVERIFY(read(path));
    // A refusal may raise more than one box, so only the first is checked.
    QTRY_VERIFY(answerer->count() >= 1);
    const DialogAnswerer::Seen box = answerer->seen().first();
    QVERIFY2((box.text + box.informativeText).contains(said), qPrintable(box.text + " / " + box.informativeText));
    QCOMPARE(list->count(), 0);
    QVERIFY2(count->text().isEmpty(), qPrintable(count->text()));
    QVERIFY(!import->isEnabled());
    // Import called anyway says why and takes nothing.
    const qsizetype before = answerer->count();
    // The slot is called directly, because click would do nothing on the disabled button.
    dialog->on_btnImport_clicked();
    QTRY_COMPARE(answerer->count(), before + 1);
    QVERIFY2(answerer->seen().last().informativeText.startsWith("Nothing was imported: no file has been read"),
             qPrintable(answerer->seen().last().informativeText));
    QVERIFY(project->getIndexList(0).isEmpty());
    QVERIFY(count->text().isEmpty());

    // A good read after it lists only its own file and lets Import act.
    child<QLineEdit>(*dialog, "edtHigh")->setText("0x9FFF");
    const QString device = fixture("device.eds", rangeEds);
    QVERIFY(read(device));
    QVERIFY(import->isEnabled());
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    // The device description's 0x2000 shows as Inside, and the row from the earlier read, Motor -
    // Speed, is gone.
    QVERIFY2(texts.contains("0x2000 - Inside") && !texts.contains("0x2000 - Motor - Speed"),
             qPrintable(texts.join(", ")));
    select({0x2000});
    import->click();
    QVERIFY2(count->text().startsWith("1 objects imported"), qPrintable(count->text()));
    QCOMPARE(project->getIndexName(0, 0x2000), QStringLiteral("Inside"));
}

// Import takes what was read under the name it was read from: a path edited after the read turns
// it off until that file is read, or the path names the read file again.
void TestFileImportDialog::editedPathTurnsImportOff()
{
    auto *import = child<QPushButton>(*dialog, "btnImport");
    auto *path = child<QLineEdit>(*dialog, "edtFilePath");
    QVERIFY(!import->isEnabled());
    QVERIFY(read(sourcePath));
    QVERIFY(import->isEnabled());
    select({0x2000});
    const QString other = fixture("device.eds", rangeEds);
    // A path other than the one read turns Import off at once.
    path->setText(other);
    QVERIFY(!import->isEnabled());
    // The slot is called directly to see what Import says while the list still comes from
    // sourcePath.
    dialog->on_btnImport_clicked();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().informativeText,
             QStringLiteral("Nothing was imported: the list holds what was read from %1. Read %2 to import from it.")
                 .arg(sourcePath, other));
    QVERIFY(project->getIndexList(0).isEmpty());
    // The list is kept; only Import is held back.
    QCOMPARE(child<QListWidget>(*dialog, "lbObjects")->count(), 7);

    // Putting back the path that was read turns Import on again without a new read.
    path->setText(sourcePath);
    QVERIFY(import->isEnabled());
    import->click();
    QCOMPARE(project->getIndexName(0, 0x2000), QStringLiteral("Motor - Speed"));
}

// The line's protocol decides at the import, as it may have changed since the dialog opened:
// a line that takes no objects gets none, and the box names the line and its protocol.
void TestFileImportDialog::refusedByLineProtocol_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("named");
    const QString need = QStringLiteral("objects need a line with the protocol CANopen");
    QTest::newRow("J1939") << "2" << "Line 0 carries J1939: " + need;
    QTest::newRow("raw CAN") << "4" << "Line 0 carries raw CAN: " + need;
    QTest::newRow("no protocol") << "0" << "Line 0 has no protocol: " + need;
}

void TestFileImportDialog::refusedByLineProtocol()
{
    QFETCH(QString, type);
    QFETCH(QString, named);
    QVERIFY(read(sourcePath));
    // The line type changes after the read, so only the check at Import can refuse.
    QVERIFY(project->setGeneralSetting("line0type", type));
    select({0x2000, 0x2001});
    child<QPushButton>(*dialog, "btnImport")->click();
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("File error"));
    QVERIFY2(answerer->seen().first().informativeText.startsWith(
                 QStringLiteral("Nothing of %1 was imported. %2").arg(sourcePath, named)),
             qPrintable(answerer->seen().first().informativeText));
    QVERIFY(project->getIndexList(0).isEmpty());
}

void TestFileImportDialog::takenByLineProtocol_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serverSupport");
    // Type 5 carries both protocols; type 2 takes objects only with CiA 510 server support.
    QTest::newRow("CANopen and J1939") << "5" << "";
    QTest::newRow("J1939 serving CANopen objects") << "2" << "1";
}

void TestFileImportDialog::takenByLineProtocol()
{
    QFETCH(QString, type);
    QFETCH(QString, serverSupport);
    QVERIFY(read(sourcePath));
    QVERIFY(project->setGeneralSetting("line0type", type));
    if (!serverSupport.isEmpty())
        QVERIFY(project->setJ1939Setting("cia510serversupport", serverSupport));
    select({0x2000, 0x2001});
    child<QPushButton>(*dialog, "btnImport")->click();
    QVERIFY2(child<QLabel>(*dialog, "lblObjCount")->text().startsWith(QStringLiteral("2 objects imported as ")),
             qPrintable(child<QLabel>(*dialog, "lblObjCount")->text()));
    QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2001}));
    QCOMPARE(answerer->count(), 0);
}

void TestFileImportDialog::importFileOpensDialogByLineType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serverSupport");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("pgns");
    QTest::addColumn<bool>("canIds");
    // Each row gives the line type, the server support setting and which of the three import
    // dialogs must show: objects, PGNs or CAN identifiers.
    QTest::newRow("CANopen") << "1" << "" << true << false << false;
    // Server support 0x1 on a J1939 line opens both the object dialog and the PGN dialog.
    QTest::newRow("J1939 serving CANopen objects") << "2" << "0x1" << true << true << false;
    QTest::newRow("J1939 alone") << "2" << "0" << false << true << false;
    QTest::newRow("raw CAN") << "4" << "" << false << false << true;
    QTest::newRow("CANopen and J1939 on another page") << "5" << "" << true << true << false;
    QTest::newRow("none chosen") << "0" << "" << false << false << false;
}

void TestFileImportDialog::importFileOpensDialogByLineType()
{
    QFETCH(QString, type);
    QFETCH(QString, serverSupport);
    QFETCH(bool, objects);
    QFETCH(bool, pgns);
    QFETCH(bool, canIds);
    setEdition("J1939 Zymoplan");
    QVERIFY(project->setGeneralSetting("line0type", type));
    // Unlike setLineType, this writes the server support even when it is empty.
    QVERIFY(project->setJ1939Setting("cia510serversupport", serverSupport));
    ZvqMainWindow window({"qzw"});
    window.setProjectDatabase(project.get());
    // The staging database is handed to the main window as its profile database.
    window.setProfileDatabase(staging.get());
    QAction *import = window.findChild<QAction *>("action_Import_File");
    QVERIFY(import->isEnabled());
    import->trigger();
    // Looks for a visible dialog among the window's children by class name, so a hidden dialog
    // counts as not shown.
    const auto shown = [&window](const char *className) {
        for (QDialog *found : window.findChildren<QDialog *>())
            if (found->inherits(className) && found->isVisible())
                return true;
        return false;
    };
    QCOMPARE(shown("FileImportDialog"), objects);
    QCOMPARE(shown("J1939ProjectImportDialog"), pgns);
    QCOMPARE(shown("RawCANProjectImportDialog"), canIds);
    if (pgns)
        QCOMPARE(window.findChild<J1939ProjectImportDialog *>()->line(), quint8(0));
    // A second Import File reuses the open dialogs.
    import->trigger();
    // A second trigger leaves at most one dialog of each kind.
    QVERIFY(window.findChildren<FileImportDialog *>().size() <= 1);
    QVERIFY(window.findChildren<J1939ProjectImportDialog *>().size() <= 1);
}

QTEST_MAIN(TestFileImportDialog)
#include "tst_fileimportdialog.moc"
