#include "dialoganswerer.h"
#include "indexform.h"
#include "metadataform.h"
#include "metadatainputdialog.h"
#include "projectfixture.h"
#include "subindexform.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using Map = ObjectDataBase::MetadataMap;

// project is declared before form, so the database is built first and destroyed after the form
// that points to it.
struct Editor
{
    ProjectFixture project;
    MetaDataForm form;

    // Binding the database here gives every test a form whose copy, paste and existing-metadata
    // lookups have a database to use.
    Editor() { form.setDatabase(&project.db); }

    // Looked up by object name; findChild returns nullptr if no child has that name.
    QTableWidget *table() const { return form.findChild<QTableWidget *>("tblMetaData"); }
    // Reads one column from top to bottom; every row must have an item in that column.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts.append(table()->item(row, column)->text());
        return texts;
    }
    // Column 0 holds the keys and column 1 the values, as rowsInKeyOrder checks.
    QStringList keys() const { return column(0); }
    // The texts of the menu entries after its last separator.
    QStringList existingEntries()
    {
        QMenu menu;
        form.fillContextMenu(menu);
        QStringList texts;
        // Each separator discards what was collected so far, so a menu that ends in a separator
        // yields an empty list.
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                texts.clear();
            else
                texts.append(action->text());
        }
        return texts;
    }
    // Separators appear as "-" so contextMenu can compare the whole layout, including where the
    // groups split.
    QStringList menuEntries()
    {
        QMenu menu;
        form.fillContextMenu(menu);
        QStringList texts;
        for (QAction *action : menu.actions())
            texts.append(action->isSeparator() ? QString("-") : action->text());
        return texts;
    }
};

// What the input dialog showed while a test typed into it.
struct DialogState
{
    QString info;
    // Stays false unless readDialog reads an enabled OK button.
    bool okEnabled = false;
    QString key;
    QString value;
};

// Expects the dialog to contain all four named widgets: lblInfo, btnOk, edtKey and edtValue.
DialogState readDialog(QWidget *dialog)
{
    return {dialog->findChild<QLabel *>("lblInfo")->text(), dialog->findChild<QPushButton *>("btnOk")->isEnabled(),
            dialog->findChild<QLineEdit *>("edtKey")->text(), dialog->findChild<QLineEdit *>("edtValue")->text()};
}

// setText emits textChanged, so the dialog re-runs its key check just as it would for typed input,
// and readDialog then sees the updated label and button.
void type(QWidget *dialog, const QString &key, const QString &value)
{
    dialog->findChild<QLineEdit *>("edtKey")->setText(key);
    dialog->findChild<QLineEdit *>("edtValue")->setText(value);
}

void press(QWidget *dialog, const char *button)
{
    // button is an object name such as "btnOk" or "btnCancel".
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
}

} // namespace

class TestMetaDataForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before every test function.
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void rowsInKeyOrder();
    void laterRowWins();
    void newEntryRefusesExistingKey();
    void cancelledDialogKeepsTexts();
    void copyAndPaste();
    void deleteRemovesOneRow();
    void longTable();
    void contextMenu();
    void existingMetadataOfLineZeroObjects();
    void indexFormTab();
    void subIndexFormTab();
};

// The expected order A, a, b is case-sensitive, with uppercase before lowercase, and each value
// stays with its key: A→1, a→3, b→2.
void TestMetaDataForm::rowsInKeyOrder()
{
    Editor e;
    e.form.setMetaData({{"b", "2"}, {"A", "1"}, {"a", "3"}});
    QCOMPARE(e.keys(), (QStringList{"A", "a", "b"}));
    QCOMPARE(e.column(1), (QStringList{"1", "3", "2"}));
    // A second map replaces the rows.
    e.form.setMetaData({{"z", ""}});
    QCOMPARE(e.keys(), QStringList{"z"});
    QCOMPARE(e.form.getMetaData(), (Map{{"z", ""}}));
}

// The table accepts duplicate keys, and each add helper appends a row with an empty value in call
// order. getMetaData keeps the later row's value, so the two eds_define rows "x" then "y" collapse
// to "y".
void TestMetaDataForm::laterRowWins()
{
    Editor e;
    e.form.addEDSDefine();
    e.form.addEDSDefine();
    e.table()->item(0, 1)->setText("x");
    e.table()->item(1, 1)->setText("y");
    e.form.addObjDefine();
    e.form.addSubDefine();
    e.form.addEdsData();
    QCOMPARE(e.keys(), (QStringList{"eds_define", "eds_define", "objectdefine", "subdefine", "eds_datatype"}));
    QCOMPARE(e.form.getMetaData(),
             (Map{{"eds_define", "y"}, {"objectdefine", ""}, {"subdefine", ""}, {"eds_datatype", ""}}));
}

void TestMetaDataForm::newEntryRefusesExistingKey()
{
    Editor e;
    e.form.setMetaData({{"taken", "1"}});
    DialogAnswerer answerer;
    QList<DialogState> states;
    // Four snapshots: the fresh dialog, the existing key "taken", an empty key, and "Taken".
    // "Taken" differs only in case and is accepted, so the duplicate check is case-sensitive.
    answerer.answerWith([&states](QWidget *dialog) {
        states.append(readDialog(dialog));
        type(dialog, "taken", "v");
        states.append(readDialog(dialog));
        type(dialog, "", "v");
        states.append(readDialog(dialog));
        type(dialog, "Taken", "with 'quotes'; and more");
        states.append(readDialog(dialog));
        press(dialog, "btnOk");
    });
    // The callback runs while the dialog is shown, so by the next line the snapshots and the new
    // row are in place.
    QTest::mouseClick(e.form.findChild<QPushButton *>("btnAddNewMetaData"), Qt::LeftButton);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(states.size(), 4);
    QVERIFY(!states[0].okEnabled);
    QCOMPARE(states[1].info, QString("Key exists already"));
    QVERIFY(!states[1].okEnabled);
    QCOMPARE(states[2].info, QString());
    QVERIFY(!states[2].okEnabled);
    QCOMPARE(states[3].info, QString());
    QVERIFY(states[3].okEnabled);
    // Quotes and semicolons in the value are stored unchanged.
    QCOMPARE(e.form.getMetaData(), (Map{{"taken", "1"}, {"Taken", "with 'quotes'; and more"}}));
    // The fields were emptied for the next entry.
    QCOMPARE(e.form.inputDialog()->key(), QString());
}

void TestMetaDataForm::cancelledDialogKeepsTexts()
{
    Editor e;
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        type(dialog, "typed", "before");
        press(dialog, "btnCancel");
    });
    // Calling the slot directly takes the same path as clicking btnAddNewMetaData.
    e.form.on_btnAddNewMetaData_clicked();
    // Cancel adds no row, but the typed texts are kept for the next showing.
    QCOMPARE(e.table()->rowCount(), 0);
    // The answerer takes the dialog's next showing as a new one once it has seen it hidden.
    QTest::qWait(50);
    // Meanwhile a row takes the key: the kept text is refused when the dialog shows again.
    e.form.addMetaDataRow("typed", "elsewhere");
    DialogState again;
    answerer.answerWith([&again](QWidget *dialog) {
        again = readDialog(dialog);
        press(dialog, "btnCancel");
    });
    e.form.on_btnAddNewMetaData_clicked();
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(again.key, QString("typed"));
    QCOMPARE(again.value, QString("before"));
    QCOMPARE(again.info, QString("Key exists already"));
    QVERIFY(!again.okEnabled);
    // The one row is the "typed" row added above; the second Cancel added nothing.
    QCOMPARE(e.table()->rowCount(), 1);
}

void TestMetaDataForm::copyAndPaste()
{
    Editor e;
    e.form.setMetaData({{"empty", ""}, {"key", "value"}});
    e.form.copyEntry();  // no current row: the clipboard stays empty
    // The clipboard is a (key, value) pair held by the database.
    QCOMPARE(e.project.db.getMetaDataClipboard(), qMakePair(QString(), QString()));
    e.table()->setCurrentCell(0, 0);
    e.form.copyEntry();
    QCOMPARE(e.project.db.getMetaDataClipboard(), qMakePair(QString("empty"), QString()));
    e.form.pasteEntry();
    // The copied "empty" entry's paste leaves two rows here, while the other form below takes the
    // same key twice.
    QCOMPARE(e.table()->rowCount(), 2);

    // The current cell is in the value column, yet the copy takes the whole row: key and value.
    e.table()->setCurrentCell(1, 1);
    e.form.copyEntry();
    // The clipboard is the database's: another form of the program pastes it, even twice.
    MetaDataForm other;
    other.setDatabase(&e.project.db);
    other.pasteEntry();
    other.pasteEntry();
    QCOMPARE(other.findChild<QTableWidget *>()->rowCount(), 2);
    // Two rows with the same key collapse into one map entry.
    QCOMPARE(other.getMetaData(), (Map{{"key", "value"}}));
    // Without a database copy and paste do nothing.
    MetaDataForm alone;
    alone.addMetaDataRow("a", "b");
    alone.findChild<QTableWidget *>()->setCurrentCell(0, 0);
    alone.copyEntry();
    alone.pasteEntry();
    QCOMPARE(alone.findChild<QTableWidget *>()->rowCount(), 1);
}

void TestMetaDataForm::deleteRemovesOneRow()
{
    Editor e;
    e.form.setMetaData({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    // Without a selected row the call removes nothing.
    e.form.removeMetaDataRow();  // nothing selected
    QCOMPARE(e.table()->rowCount(), 4);
    // MultiSelection keeps earlier rows selected while further rows are selected, so three rows
    // end up selected together.
    e.table()->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row : {1, 2, 3})
        e.table()->item(row, 0)->setSelected(true);
    e.form.removeMetaDataRow();
    QCOMPARE(e.table()->rowCount(), 3);
    QCOMPARE(e.keys().size(), 3);
    // Only the count and the survival of the unselected "a" are checked, not which selected row
    // went.
    QVERIFY(e.keys().contains("a"));
}

void TestMetaDataForm::longTable()
{
    Editor e;
    for (int row = 0; row < 300; ++row)
        e.form.addMetaDataRow(QString("key%1").arg(row, 3, 10, QChar('0')), QString::number(row));
    e.form.addMetaDataRow("new", "last");
    QCOMPARE(e.table()->rowCount(), 301);
    // A row added later is appended at the end rather than sorted in: "new" lands at row 300,
    // after "key299".
    QCOMPARE(e.table()->item(300, 0)->text(), QString("new"));
    e.table()->clearSelection();
    // Selecting only the value cell is enough to mark row 280 for removal; the rows after it move
    // up by one.
    e.table()->item(280, 1)->setSelected(true);
    e.form.removeMetaDataRow();
    QCOMPARE(e.table()->rowCount(), 300);
    QVERIFY(!e.keys().contains("key280"));
    QCOMPARE(e.table()->item(279, 0)->text(), QString("key279"));
    QCOMPARE(e.table()->item(280, 0)->text(), QString("key281"));
}

void TestMetaDataForm::contextMenu()
{
    Editor e;
    QVERIFY(e.project.open());
    e.form.setMetaData({{"k", "v"}});
    e.table()->clearSelection();
    // Without a selection the menu has no Delete or Copy entry. It ends in a separator with
    // nothing after it.
    QCOMPARE(e.menuEntries(), (QStringList{"Add new entry", "-", "Add eds_define", "Add objectdefine", "Add subdefine",
                                           "Add eds_datatype", "-", "Paste entry", "-"}));
    e.table()->item(0, 0)->setSelected(true);
    // A selected row adds "Delete entry" to the first group and "Copy entry" before "Paste entry".
    QCOMPARE(e.menuEntries(),
             (QStringList{"Add new entry", "Delete entry", "-", "Add eds_define", "Add objectdefine", "Add subdefine",
                          "Add eds_datatype", "-", "Copy entry", "Paste entry", "-"}));
}

void TestMetaDataForm::existingMetadataOfLineZeroObjects()
{
    Editor e;
    QVERIFY(e.project.open({0, 1}));
    for (quint16 index : {0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005})
        QVERIFY(e.project.addObject(0, index, "Object", {0}));
    QVERIFY(e.project.addObject(1, 0x2000, "Object", {0}));
    QVERIFY(e.project.db.setIndexMetadata(0, 0x2000, {{"shared", "same"}}));
    QVERIFY(e.project.db.setIndexMetadata(0, 0x2001, {{"shared", "same"}, {"own", "a & b"}}));
    QVERIFY(e.project.db.setIndexMetadata(0, 0x2002, {{"shared", "same"}}));  // equal map: listed once
    QVERIFY(e.project.db.setSubIndexMetadata(0, 0x2003, 0, {{"sub", "never"}}));
    QVERIFY(e.project.db.setIndexMetadata(1, 0x2000, {{"line", "one"}}));
    // A truncated and a malformed blob read as empty maps.
    const QByteArray whole = ObjectDataBase::encodeMetadata({{"cut", "short"}});
    SqlRows rows;
    QVERIFY(e.project.db.execBound(rows, "update Objects0 set metadata = ? where objectindex = ?",
                                   {whole.left(whole.size() - 3), 0x2004}));
    QVERIFY(e.project.db.execBound(rows, "update Objects0 set metadata = ? where objectindex = ?",
                                   {QByteArray("\xff\xff\xff\x7fgarbage"), 0x2005}));

    // Of 0x2000 to 0x2005, only two distinct maps remain: {shared} and {own, shared}. The
    // duplicate is dropped, and the sub-index map, the truncated blob and the garbage blob add
    // nothing.
    QCOMPARE(e.form.getExistingMetaData().size(), 2);
    // Each pair of each map becomes one "key : value" entry, the second map giving "own" before
    // "shared". "&" is doubled because QAction text reads a single "&" as a mnemonic marker.
    QCOMPARE(e.existingEntries(), (QStringList{"shared : same", "own : a && b", "shared : same"}));

    QMenu menu;
    e.form.fillContextMenu(menu);
    // The second-to-last action is "own : a && b". Triggering it adds just that pair, with the
    // text unescaped back to "a & b".
    menu.actions().at(menu.actions().size() - 2)->trigger();
    QCOMPARE(e.form.getMetaData(), (Map{{"own", "a & b"}}));
    // Only an action of the menu adds an entry.
    e.form.insertExistingMetaData();
    QCOMPARE(e.table()->rowCount(), 1);

    MetaDataForm alone;
    // A form without a database offers no existing metadata.
    QVERIFY(alone.getExistingMetaData().isEmpty());
}

void TestMetaDataForm::indexFormTab()
{
    ProjectFixture project;
    QVERIFY(project.open());
    QVERIFY(project.addObject(0, 0x2000, "Object", {0}));
    QVERIFY(project.db.setIndexMetadata(0, 0x2000, {{"eds_define", "base"}}));

    // Without the setting the form shows no tab and keeps the stored map.
    {
        IndexForm form;
        QVERIFY(form.init(0, 0x2000, &project.db, true, nullptr));
        QVERIFY(form.loadData());
        QVERIFY(!form.findChild<MetaDataForm *>());
        // Changing an attribute cell gives saveData something to write, so the test can show the
        // hidden metadata survives a real save.
        form.findChild<QTableWidget *>("tblAttributes_2")->item(0, 0)->setText("Renamed");
        QVERIFY(form.saveData());
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(project.db.getIndex(0, 0x2000, object));
        QCOMPARE(object.metadata, (Map{{"eds_define", "base"}}));
    }

    IndexForm form;
    QVERIFY(form.init(0, 0x2000, &project.db, true, nullptr));
    form.setMetaDataVisible(true);
    QVERIFY(form.loadData());
    // Loading a second time must not add a second tab or a second editor.
    QVERIFY(form.loadData());
    auto *tabs = form.findChild<QTabWidget *>("tabWidget");
    int metaTabs = 0;
    for (int i = 0; i < tabs->count(); ++i)
        metaTabs += tabs->tabText(i) == "Meta data";
    QCOMPARE(metaTabs, 1);
    QCOMPARE(form.findChildren<MetaDataForm *>().size(), 1);
    auto *editor = form.findChild<MetaDataForm *>();
    QCOMPARE(editor->getMetaData(), (Map{{"eds_define", "base"}}));
    editor->addMetaDataRow("objectdefine", "MOTOR_SPEED");
    QVERIFY(form.saveData());
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(project.db.getIndex(0, 0x2000, object));
    // Saving merges nothing; it writes the editor's whole map, which now holds both rows.
    QCOMPARE(object.metadata, (Map{{"eds_define", "base"}, {"objectdefine", "MOTOR_SPEED"}}));

    // Removing the last entries empties the stored map.
    editor->setMetaData({});
    QVERIFY(form.saveData());
    // Resetting object means the checks below cannot pass on leftover contents.
    object = ObjectDataBase::INDEX_DATA_T();
    QVERIFY(project.db.getIndex(0, 0x2000, object));
    QVERIFY(object.metadata.isEmpty());
    QList<Map> existing;
    project.db.getIndexMetadata(0, existing);
    QVERIFY(existing.isEmpty());
}

void TestMetaDataForm::subIndexFormTab()
{
    ProjectFixture project;
    QVERIFY(project.open());
    QVERIFY(project.addObject(0, 0x2000, "Record", {0, 1}, 9));
    QVERIFY(project.db.setSubIndexMetadata(0, 0x2000, 1, {{"subdefine", "FIRST"}}));
    SubIndexForm form;
    QVERIFY(form.init(0, 0x2000, 1, &project.db, true));
    form.setMetaDataVisible(true);
    // Loads with rarely used fields shown before the metadata editor is looked up.
    form.setHideRarelyUsed(false);
    QVERIFY(form.loadData());
    auto *editor = form.findChild<MetaDataForm *>();
    QVERIFY(editor);
    QCOMPARE(editor->getMetaData(), (Map{{"subdefine", "FIRST"}}));
    // Only the metadata differs: that alone makes the sub-object count as changed.
    editor->addMetaDataRow("eds_datatype", "0x0007");
    QVERIFY(form.saveData());
    ObjectDataBase::SUBINDEX_DATA_T record;
    QVERIFY(project.db.getSubIndex(0, 0x2000, 1, record));
    // The stored map lists eds_datatype before subdefine, whatever order the rows were added in.
    QCOMPARE(record.metadata, (Map{{"eds_datatype", "0x0007"}, {"subdefine", "FIRST"}}));
    QVERIFY(record.changedbyuser);
    editor->setMetaData({});
    QVERIFY(form.saveData());
    // Reset so the emptiness check reads only what was stored.
    record = ObjectDataBase::SUBINDEX_DATA_T();
    QVERIFY(project.db.getSubIndex(0, 0x2000, 1, record));
    QVERIFY(record.metadata.isEmpty());
}

QTEST_MAIN(TestMetaDataForm)
#include "tst_metadataform.moc"
