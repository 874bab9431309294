/*
 * Qt Test cases for the commands of the object dictionary tree: context menus by item kind and
 * expert mode, adding, duplicating, renumbering and moving sub-objects, deleting with and without
 * a question, copy, cut, paste and duplicate of objects, objects shared by several lines and
 * segment-wide attribute commands. Each case builds a Page with project objects, selects tree
 * items and calls a page slot or triggers a menu action, answering dialogs through a
 * DialogAnswerer set up beforehand. It then checks the project database and, through QTRY macros,
 * the tree that follows the change sets. failedCommandKeepsObjects installs an SQL trigger that
 * aborts one write and compares every object row before and after, so a refused command must leave
 * the project as it was.
 */
#include "dialoganswerer.h"
#include "guihelper.h"
#include "objectdictionarypage.h"
#include "odlane/canopentypes.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

// Object code passed to addObject to make an object a record; objects added without it get the VAR
// case in contextMenu_data.
constexpr quint8 record = CANopen::OC_RECORD;

// The captions of a menu, "-" for a separator, and the captions of its disabled actions.
QStringList menuTexts(QMenu &menu, QStringList *disabled = nullptr)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators are never collected as disabled, only actions with a caption.
        if (disabled && !action->isSeparator() && !action->isEnabled())
            *disabled << action->text();
    }
    return texts;
}

QString name(ObjectDataBase &db, quint16 index, quint8 subIndex, quint8 line = 0)
{
    return db.getSubIndexName(line, index, subIndex, false);
}

void pressOk(QWidget *dialog)
{
    // Needs a child QDialogButtonBox named buttonBox with an OK button on the dialog.
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// Every object and sub-object of the project's lines with name and value, for comparisons.
QStringList projectRows(ObjectDataBase &db)
{
    QStringList rows;
    // After each object row come one row per sub-object with name, default value and four
    // attribute fields, so two snapshots are equal only if none of these moved or changed.
    for (const quint8 line : db.getLineList())
        for (const quint16 index : db.getIndexList(line, 0, 0xFFFF)) {
            rows << QStringLiteral("%1:%2 %3").arg(line).arg(index, 0, 16).arg(db.getIndexName(line, index));
            for (const quint8 sub : db.getSubIndexList(line, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T record;
                db.getSubIndex(line, index, sub, record);
                rows << QStringLiteral("%1:%2:%3 %4 %5").arg(line).arg(index, 0, 16).arg(sub).arg(record.name,
                                                                                                 record.defaultvalue)
                     + QStringLiteral(" %1%2%3%4")
                           .arg(record.defaultineds)
                           .arg(record.limitineds)
                           .arg(record.writedefaulttoeds)
                           .arg(record.implementation);
            }
        }
    return rows;
}

// Expected context menu captions in order, "-" for a separator as menuTexts writes it.
const QStringList objectMenu = {"Copy Index", "Cut Index", "Paste Index .. ", "Duplicate Index", "-", "Remove Index"};
const QStringList subMenu = {"Add Sub at next free position", "Add Sub at defined position", "Duplicate Sub", "-",
                             "Remove Sub"};
// Appended to subMenu for a record's sub-object outside expert mode; a communication sub-object in
// expert mode gets subMenu alone.
const QStringList renumberMenu = {"-", "Increment sub index", "Decrement sub index", "Move sub index to ..."};
const QStringList segmentMenu = {"Set 'default' attribute for all objects",
                                 "Clear 'default' attribute for all objects",
                                 "-",
                                 "Set 'limit check' attribute for all objects",
                                 "Clear 'limit check' attribute for all objects",
                                 "-",
                                 "Set 'default in EDS' attribute for all objects to 'as defaultvalue'",
                                 "Clear 'default EDS' attribute for all objects",
                                 "-",
                                 "Implementation type 'managed variables' for all objects",
                                 "-",
                                 "Clear segment (delete all objects)"};

} // namespace

class TestObjectTreeCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with the delete warning switched off, so commands run without that question
    // unless a test sets it again.
    void init()
    {
        QCoreApplication::setApplicationName("CANopen Zymoplan");
        GuiHelper::saveSetting("General", "warnbeforedeleting", 0);
    }
    void contextMenu_data();
    void contextMenu();
    void duplicateSubOfRecord();
    void addSubAtDefinedPosition();
    void incrementAndDecrement();
    void incrementRefusedWhen255InUse();
    void decrementRefusedOntoUsedSubIndex();
    void moveSub();
    void danglingMappingOffered_data();
    void danglingMappingOffered();
    void deleteQuestion_data();
    void deleteQuestion();
    void mixedSelectionStopsAtGate();
    void pasteAtDestination();
    void editMenuCopyPasteDuplicate();
    void cutTakesOnlyWhatItCopies();
    void sharedObjectsInEveryLine();
    void segmentWideAttributes();
    void failedCommandKeepsObjects_data();
    void failedCommandKeepsObjects();
    void clearCommunicationSegment();
};

void TestObjectTreeCommands::contextMenu_data()
{
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("subIndex"); // -1: the object item; -2: its segment
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QStringList>("disabled");
    // Communication items get no menu outside expert mode, a VAR's sub-object none at all, and a
    // record's sub-index 0 lists Remove Sub disabled.
    QTest::newRow("manufacturer object") << false << "0x2000" << -1 << objectMenu << QStringList();
    QTest::newRow("communication object") << false << "0x1018" << -1 << QStringList() << QStringList();
    QTest::newRow("communication object, expert") << true << "0x1018" << -1 << objectMenu << QStringList();
    QTest::newRow("manufacturer sub-index 0") << false << "0x2000" << 0 << subMenu + renumberMenu
                                              << QStringList{"Remove Sub"};
    QTest::newRow("manufacturer sub-index 1") << false << "0x2000" << 1 << subMenu + renumberMenu << QStringList();
    QTest::newRow("communication sub-object") << false << "0x1018" << 1 << QStringList() << QStringList();
    QTest::newRow("communication sub-object, expert") << true << "0x1018" << 1 << subMenu << QStringList();
    QTest::newRow("sub-object of a VAR") << false << "0x2001" << 0 << QStringList() << QStringList();
    QTest::newRow("segment") << false << "0x1018" << -2 << segmentMenu << QStringList();
}

void TestObjectTreeCommands::contextMenu()
{
    QFETCH(bool, expert);
    QFETCH(QString, object);
    QFETCH(int, subIndex);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, disabled);
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2001, "Variable", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(expert);
    // Picks the object item, its segment item as parent, or the sub-item of the given sub-index.
    QTreeWidgetItem *item = subIndex == -1 ? p.item(object)
                            : subIndex == -2 ? p.item(object)->parent()
                                             : p.subItem(object, subIndex);
    p.page.tree()->setCurrentItem(item);
    QMenu shown;
    // prepareContextMenu fills the menu without showing it, so captions and enabled states can be
    // read directly.
    p.page.prepareContextMenu(&shown);
    QStringList off;
    QCOMPARE(menuTexts(shown, &off), menu);
    QCOMPARE(off, disabled);
    // A sub-object's menu opens its form first.
    if (subIndex >= 0 && !menu.isEmpty())
        QCOMPARE(p.page.getCurrentSubIndex(), quint8(subIndex));
}

void TestObjectTreeCommands::duplicateSubOfRecord()
{
    Page p;
    QVERIFY(p.open());
    // A record with sub-indices 0 to 5; sub-index 0 holds the entry count 5.
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 3, 4, 5}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "5"));
    p.page.lineHandle(0);
    p.select({p.subItem("0x2000", 2)});
    // The copy of sub-index 2 lands at 6, and the entry count goes from 5 to 6.
    p.page.duplicateSub();
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(name(p.project.db, 0x2000, 6), QStringLiteral("Sub 2"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("6"));
    // The tree follows the change sets.
    QTRY_VERIFY(p.subItem("0x2000", 6));
    QCOMPARE(p.subItem("0x2000", 6)->text(0), QStringLiteral("6 - Sub 2"));
}

void TestObjectTreeCommands::addSubAtDefinedPosition()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 5}, record));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select({p.subItem("0x2000", 1)});
    QMenu menu;
    // The menu is prepared before treeAction looks up the action by its caption.
    p.page.prepareContextMenu(&menu);

    DialogAnswerer answerer;
    QStringList offered;
    answerer.answerWith([&offered](QWidget *dialog) {
        auto *combo = dialog->findChild<QComboBox *>("cbSubs");
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        combo->setEditText("4");
        pressOk(dialog);
    });
    p.page.treeAction("Add Sub at defined position")->trigger();
    // With 0, 1, 2 and 5 in use, the combo offers 3, 4, 6 and 128; choosing 4 writes a sub-object
    // named like the selected sub-index 1.
    QCOMPARE(offered, (QStringList{"3", "4", "6", "128"}));
    QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Select Sub index"));
    QCOMPARE(name(p.project.db, 0x2000, 4), QStringLiteral("Sub 1"));
    // Sub-index 0 still reads 5 after the new entry at 4.
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("5"));

    // Text that is no number reads as sub-index 0, the entry count: nothing is written.
    answerer.answerWith([](QWidget *dialog) {
        dialog->findChild<QComboBox *>("cbSubs")->setEditText("abc");
        pressOk(dialog);
    });
    p.page.addSpecificSub();
    QCOMPARE(name(p.project.db, 0x2000, 0), QStringLiteral("Sub 0"));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 2, 4, 5}));
}

void TestObjectTreeCommands::incrementAndDecrement()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 3, 4, 5}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "5"));
    // 0x2001 has a gap at 3 and stores its count as hex "0x05"; the commands below read it and
    // write back a decimal count.
    QVERIFY(p.project.addObject(0, 0x2001, "Gap", {0, 1, 2, 4, 5}, record));
    QVERIFY(p.project.setValue(0, 0x2001, 0, "0x05"));
    p.page.lineHandle(0);

    p.select({p.subItem("0x2000", 3)});
    // Shifting up from 3 moves 3 to 4, 4 to 5 and 5 to 6, leaving a gap at 3, and the count goes
    // from 5 to 6.
    p.page.insertSubGapBefore();
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 2, 4, 5, 6}));
    QCOMPARE(name(p.project.db, 0x2000, 4), QStringLiteral("Sub 3"));
    QCOMPARE(name(p.project.db, 0x2000, 6), QStringLiteral("Sub 5"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("6"));

    p.select({p.subItem("0x2001", 4)});
    // Shifting down from 4 moves 4 to 3 and 5 to 4 into the gap, and the count "0x05" becomes "4".
    p.page.insertSubGapAfter();
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2001, 0), (QList<quint8>{0, 1, 2, 3, 4}));
    QCOMPARE(name(p.project.db, 0x2001, 3), QStringLiteral("Sub 4"));
    QCOMPARE(name(p.project.db, 0x2001, 4), QStringLiteral("Sub 5"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2001, 0), QStringLiteral("4"));
    // The tree follows the renumbering once the change sets arrive.
    QTRY_COMPARE(p.childTexts("0x2001"), (QStringList{"0 - Sub 0", "1 - Sub 1", "2 - Sub 2", "3 - Sub 4", "4 - Sub 5"}));

    // Sub-index 1 cannot move down, sub-index 0 not up.
    p.select({p.subItem("0x2001", 1)});
    p.page.insertSubGapAfter();
    p.select({p.subItem("0x2001", 0)});
    p.page.insertSubGapBefore();
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2001, 0), (QList<quint8>{0, 1, 2, 3, 4}));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2001, 0), QStringLiteral("4"));
}

void TestObjectTreeCommands::incrementRefusedWhen255InUse()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 255}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "255"));
    p.page.lineHandle(0);
    p.select({p.subItem("0x2000", 1)});
    DialogAnswerer answerer;
    // Shifting up from 1 would need 255 to become 256, beyond what a sub-index can hold: one
    // message naming 255 appears and nothing moves.
    p.page.insertSubGapBefore();
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().at(0).text.contains("255"));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 255}));
    QCOMPARE(name(p.project.db, 0x2000, 0), QStringLiteral("Sub 0"));
    QCOMPARE(name(p.project.db, 0x2000, 255), QStringLiteral("Sub 255"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("255"));
}

void TestObjectTreeCommands::decrementRefusedOntoUsedSubIndex()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 3}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "3"));
    p.page.lineHandle(0);
    p.select({p.subItem("0x2000", 3)});
    DialogAnswerer answerer;
    // Moving 3 down needs 2 free; 2 is in use, so the message names both numbers and the record
    // stays as it was.
    p.page.insertSubGapAfter();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Sub-index 2 is in use: the sub-indices from 3 on cannot move down."));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 2, 3}));
    QCOMPARE(name(p.project.db, 0x2000, 2), QStringLiteral("Sub 2"));
    QCOMPARE(name(p.project.db, 0x2000, 3), QStringLiteral("Sub 3"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("3"));
}

void TestObjectTreeCommands::moveSub()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(0, 0x2000, "Source", {0, 1, 2}, record));
    QVERIFY(p.project.addObject(1, 0x2100, "Target", {0, 1}, record));
    p.page.lineHandle(0);
    // Returns an answer that picks line, object and sub-index in the move dialog by their captions
    // and presses OK.
    auto choose = [](const QString &line, const QString &index, const QString &sub) {
        return [=](QWidget *dialog) {
            auto *lines = dialog->findChild<QComboBox *>("cbLine");
            lines->setCurrentIndex(lines->findText(line));
            auto *indices = dialog->findChild<QComboBox *>("cbIndex");
            indices->setCurrentIndex(indices->findText(index, Qt::MatchStartsWith));
            // setCurrentIndex does not emit QComboBox::activated, so the dialog's slot for a user
            // choice is invoked by hand before cbSub is read.
            QMetaObject::invokeMethod(dialog, "on_cbIndex_activated", Q_ARG(int, indices->currentIndex()));
            auto *subs = dialog->findChild<QComboBox *>("cbSub");
            subs->setCurrentIndex(subs->findText(sub));
            pressOk(dialog);
        };
    };
    DialogAnswerer answerer;
    // Onto itself: nothing changes.
    answerer.answerWith(choose("0", "0x2000", "2 Sub 2"));
    p.select({p.subItem("0x2000", 2)});
    p.page.moveSubTo();
    QCOMPARE(answerer.count(), 1);
    // The first and only dialog so far is the move dialog itself.
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Move SubIndex to .."));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1, 2}));
    QCOMPARE(name(p.project.db, 0x2000, 2), QStringLiteral("Sub 2"));

    // Into a free place of an object of another line: both entry counts follow.
    answerer.answerWith(choose("1", "0x2100", "2 free sub"));
    p.page.moveSubTo();
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 1}));
    QCOMPARE(p.project.db.getSubIndexList(1, 0x2100, 0), (QList<quint8>{0, 1, 2}));
    QCOMPARE(name(p.project.db, 0x2100, 2, 1), QStringLiteral("Sub 2"));
    // The target count goes from 1 to 2 and the source count from 2 to 1.
    QCOMPARE(p.project.db.getSubIndexDefaultValue(1, 0x2100, 0), QStringLiteral("2"));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("1"));
}

void TestObjectTreeCommands::danglingMappingOffered_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QStringList>("named");

    // Each name reads "<mapping object>:<entry> maps <object>:<sub>"; sub-index 2 of 0x2000 is
    // mapped by two SRDO entries and one TPDO entry.
    const QStringList second = {"0x1381:01 maps 0x2000:02", "0x1381:02 maps 0x2000:02", "0x1a00:02 maps 0x2000:02"};
    QTest::newRow("remove sub, entries removed") << "remove" << "0x2000" << 2 << true << second;
    QTest::newRow("remove sub, entries kept") << "remove" << "0x2000" << 2 << false << second;
    QTest::newRow("increment") << "increment" << "0x2000" << 2 << true << second;
    // After the shift from 2, 0x2000 has no sub-index 4, so only the TPDO entry for 0x2000:04 is
    // named; the entries for 1, 2 and 3 point at sub-indices that exist again.
    QTest::newRow("decrement") << "decrement" << "0x2000" << 2 << true << QStringList{"0x1a00:04 maps 0x2000:04"};
    QTest::newRow("move") << "move" << "0x2000" << 2 << true << second;
    // Sub-index 1 of 0x2001 is mapped nowhere, so no question appears.
    QTest::newRow("remove an unmapped sub") << "remove" << "0x2001" << 1 << true << QStringList();
}

void TestObjectTreeCommands::danglingMappingOffered()
{
    QFETCH(QString, command);
    QFETCH(QString, object);
    QFETCH(int, subIndex);
    QFETCH(bool, remove);
    QFETCH(QStringList, named);

    Page p;
    QVERIFY(p.open({0}));
    ObjectDataBase &db = p.project.db;
    QVERIFY(p.project.addObject(0, 0x2000, "Source", {0, 1, 2, 3, 4}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "4"));
    QVERIFY(p.project.addObject(0, 0x2001, "Target", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1, 2, 3, 4}, record));
    // CANopen mapping values: 0x2000 in the top 16 bits, then the sub-index, then a length of 0x08
    // bits; entry 0 is the count 4.
    const QStringList tpdo = {"4", "0x20000108", "0x20000208", "0x20000308", "0x20000408"};
    for (int s = 0; s < tpdo.size(); ++s)
        QVERIFY(p.project.setValue(0, 0x1A00, quint8(s), tpdo.at(s)));
    // An SRDO maps each object twice, plain and inverted.
    QVERIFY(p.project.addObject(0, 0x1381, "SRDO mapping", {0, 1, 2, 3, 4}, record));
    const QStringList srdo = {"4", "0x20000208", "0x20000208", "0x20000108", "0x20000108"};
    for (int s = 0; s < srdo.size(); ++s)
        QVERIFY(p.project.setValue(0, 0x1381, quint8(s), srdo.at(s)));
    // Decrement moves only into a free place.
    if (command == QLatin1String("decrement"))
        QVERIFY(db.deleteSubIndex(0, 0x2000, 1));
    p.page.lineHandle(0);
    p.select({p.subItem(object, subIndex)});

    DialogAnswerer answerer;
    if (command == QLatin1String("move")) {
        answerer.answerWith([](QWidget *dialog) {
            auto *lines = dialog->findChild<QComboBox *>("cbLine");
            lines->setCurrentIndex(lines->findText("0"));
            auto *indices = dialog->findChild<QComboBox *>("cbIndex");
            indices->setCurrentIndex(indices->findText("0x2001", Qt::MatchStartsWith));
            QMetaObject::invokeMethod(dialog, "on_cbIndex_activated", Q_ARG(int, indices->currentIndex()));
            auto *subs = dialog->findChild<QComboBox *>("cbSub");
            subs->setCurrentIndex(subs->findText("2 free sub"));
            pressOk(dialog);
        });
    }
    // The mapping question is answered only when one is expected; No keeps the entries.
    if (!named.isEmpty())
        answerer.pressStandardButton(remove ? QMessageBox::Yes : QMessageBox::No);
    if (command == QLatin1String("remove"))
        p.page.deleteSub();
    else if (command == QLatin1String("increment"))
        p.page.insertSubGapBefore();
    else if (command == QLatin1String("decrement"))
        p.page.insertSubGapAfter();
    else
        p.page.moveSubTo();

    // Move shows its own dialog before the mapping question, hence one box more.
    const int questions = command == QLatin1String("move") ? 2 : 1;
    QCOMPARE(answerer.count(), named.isEmpty() ? questions - 1 : questions);
    if (named.isEmpty())
        return;
    const DialogAnswerer::Seen &box = answerer.seen().last();
    // The first line of the question is a lead sentence; the remaining lines must be the named
    // entries in order.
    QCOMPARE(box.text.split('\n').mid(1), named);

    const QList<ObjectDataBase::MappingEntryRef> left = db.getDanglingMappingEntries(0, {0x2000});
    QCOMPARE(left.size(), remove ? 0 : named.size());
    if (remove && command == QLatin1String("remove")) {
        // The later entries moved up, the entry counts followed.
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1A00, 0), QStringLiteral("3"));
        // In the TPDO the entry at 2 goes, 3 and 4 move to 2 and 3, slot 4 is zeroed and the count
        // drops from 4 to 3.
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1A00, 2), QStringLiteral("0x20000308"));
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1A00, 3), QStringLiteral("0x20000408"));
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1A00, 4), QStringLiteral("0x00000000"));
        // In the SRDO both entries for 0x2000:02 go, the two for 0x2000:01 move to 1 and 2, slot 3
        // is zeroed and the count drops from 4 to 2.
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1381, 0), QStringLiteral("2"));
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1381, 1), QStringLiteral("0x20000108"));
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1381, 2), QStringLiteral("0x20000108"));
        QCOMPARE(db.getSubIndexDefaultValue(0, 0x1381, 3), QStringLiteral("0x00000000"));
    }
}

void TestObjectTreeCommands::deleteQuestion_data()
{
    QTest::addColumn<int>("warn");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    // With the warning on, two selected objects bring one question and Cancel keeps both; one
    // object, or the warning off, deletes without asking.
    QTest::newRow("two, confirmed") << 1 << 2 << true << 1 << true;
    QTest::newRow("two, cancelled") << 1 << 2 << false << 1 << false;
    QTest::newRow("two, no warning") << 0 << 2 << true << 0 << true;
    QTest::newRow("one") << 1 << 1 << true << 0 << true;
}

void TestObjectTreeCommands::deleteQuestion()
{
    QFETCH(int, warn);
    QFETCH(int, selected);
    QFETCH(bool, answerOk);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    GuiHelper::saveSetting("General", "warnbeforedeleting", warn);
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "First", {0}));
    QVERIFY(p.project.addObject(0, 0x2001, "Second", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select(selected == 2 ? QList<QTreeWidgetItem *>{p.item("0x2000"), p.item("0x2001")}
                           : QList<QTreeWidgetItem *>{p.item("0x2000")});
    DialogAnswerer answerer;
    answerer.pressStandardButton(answerOk ? QMessageBox::Ok : QMessageBox::Cancel);
    p.page.handleEditAction(BaseMainForm::Delete);
    QCOMPARE(answerer.count(), questions);
    if (questions)
        QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Do you really want to delete 2 items?"));
    QCOMPARE(!p.project.db.hasIndex(0, 0x2000), deleted);
    // 0x2001 goes only when both objects were selected and the delete went ahead.
    QCOMPARE(!p.project.db.hasIndex(0, 0x2001), deleted && selected == 2);
}

void TestObjectTreeCommands::mixedSelectionStopsAtGate()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0}));
    QVERIFY(p.project.addObject(0, 0x2000, "First", {0}));
    QVERIFY(p.project.addObject(0, 0x2001, "Second", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    // 0x1018 sits between two manufacturer objects: outside expert mode deletion stops at it, so
    // 0x2000 before it goes and 0x2001 after it stays.
    p.select({p.item("0x2000"), p.item("0x1018"), p.item("0x2001")});
    p.page.deleteIndex();
    QVERIFY(!p.project.db.hasIndex(0, 0x2000));
    QVERIFY(p.project.db.hasIndex(0, 0x1018));
    QVERIFY(p.project.db.hasIndex(0, 0x2001));
    QTRY_VERIFY(!p.item("0x2000"));
}

void TestObjectTreeCommands::pasteAtDestination()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1000, "Device type", {0}));
    QVERIFY(p.project.addObject(0, 0x2000, "Source", {0, 1, 2}, record));
    QVERIFY(p.project.addObject(0, 0x2001, "Existing", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select({p.item("0x2000")});
    p.page.copyIndex();
    // The copy is held as object 0xF000 of the database's clipboard line.
    QVERIFY(p.project.db.hasIndex(ObjectDataBase::ClipboardLine, 0xF000));

    // Returns an answer that types destination index and name into the paste dialog and presses OK
    // or Cancel.
    auto type = [](const QString &index, const QString &name, bool ok) {
        return [=](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("edtObject")->setText(index);
            dialog->findChild<QLineEdit *>("edtName")->setText(name);
            dialog->findChild<QDialogButtonBox *>("buttonBox")
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        };
    };
    DialogAnswerer answerer;
    QString proposed;
    answerer.answerWith([&proposed](QWidget *dialog) {
        proposed = dialog->findChild<QLineEdit *>("edtObject")->text();
        // The first answer only reads the proposed destination and rejects the dialog: 0x2002,
        // past 0x2000 and 0x2001 in use.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    p.page.pasteIndexAt();
    QCOMPARE(proposed, QStringLiteral("0x2002"));
    // Cancelled, or outside the manufacturer segment: nothing changes.
    answerer.answerWith(type("0x2001", "Cancelled", false));
    p.page.pasteIndexAt();
    answerer.answerWith(type("0x1000", "Outside", true));
    p.page.pasteIndexAt();
    // Three dialogs so far, none of which wrote anything.
    QCOMPARE(answerer.count(), 3);
    QCOMPARE(p.project.db.getIndexName(0, 0x2001), QStringLiteral("Existing"));
    QCOMPARE(p.project.db.getIndexName(0, 0x1000), QStringLiteral("Device type"));
    QVERIFY(!p.project.db.hasIndex(0, 0x2002));

    // A number beyond 16 bits is refused where it is typed, naming the range, and the dialog
    // stays open: cut to 0x2001 it would replace that object.
    bool stayedOpen = false;
    answerer.answerWith([&](QWidget *dialog) {
        // Pressed once this answer has returned, so the refusal's box gets answered too.
        QTimer::singleShot(0, dialog, [&, dialog] {
            type("0x12001", "Cut short", true)(dialog);
            stayedOpen = dialog->isVisible();
            qobject_cast<QDialog *>(dialog)->reject();
        });
    });
    // OK answers the refusal box that opens while the paste dialog is still up.
    answerer.pressStandardButton(QMessageBox::Ok);
    p.page.pasteIndexAt();
    QVERIFY(stayedOpen);
    // Entries 0 to 3 are the four paste dialogs, so entry 4 is the refusal box.
    QCOMPARE(answerer.seen().at(4).text, QStringLiteral("The destination index 0x12001 is refused."));
    QCOMPARE(answerer.seen().at(4).informativeText, QStringLiteral("An index is a number from 0x0001 to 0xFFFF (1 to 65535)."));
    QCOMPARE(p.project.db.getIndexName(0, 0x2001), QStringLiteral("Existing"));

    // Onto an existing object only after a question: No keeps it, Yes replaces it with the
    // copy's sub-objects and renames it.
    answerer.answerWith(type("0x2001", "Pasted", true));
    answerer.pressStandardButton(QMessageBox::No);
    p.page.pasteIndexAt();
    // No on the replace question leaves the existing name in place.
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Object 0x2001 exists already. Replace it?"));
    QCOMPARE(p.project.db.getIndexName(0, 0x2001), QStringLiteral("Existing"));
    answerer.answerWith(type("0x2001", "Pasted", true));
    answerer.pressStandardButton(QMessageBox::Yes);
    p.page.pasteIndexAt();
    QCOMPARE(p.project.db.getIndexName(0, 0x2001), QStringLiteral("Pasted"));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2001, 0), (QList<quint8>{0, 1, 2}));
    // The tree follows the replacement once the change sets arrive.
    QTRY_COMPARE(p.childTexts("Manufacturer Segment"), (QStringList{"0x2000 - Source", "0x2001 - Pasted"}));
    QCOMPARE(p.childTexts("0x2001").size(), 3);
}

void TestObjectTreeCommands::editMenuCopyPasteDuplicate()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2001, "Torque", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select({p.item("0x2000")});
    // Copy then Paste with 0x2000 selected puts the copy at 0x2002, past 0x2000 and 0x2001 in use.
    p.page.handleEditAction(BaseMainForm::Copy);
    p.page.handleEditAction(BaseMainForm::Paste);
    QCOMPARE(p.project.db.getIndexName(0, 0x2002), QStringLiteral("Speed"));
    // Duplicate of the selected 0x2000 takes the next free index, 0x2003, with both of its
    // sub-indices.
    p.page.handleEditAction(BaseMainForm::Duplicate);
    QCOMPARE(p.project.db.getIndexName(0, 0x2003), QStringLiteral("Speed"));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2003, 0), (QList<quint8>{0, 1}));
    p.page.handleEditAction(BaseMainForm::Cut);
    QVERIFY(!p.project.db.hasIndex(0, 0x2000));
    QTRY_COMPARE(p.childTexts("Manufacturer Segment"),
                 (QStringList{"0x2001 - Torque", "0x2002 - Speed", "0x2003 - Speed"}));
    // Two selected objects are duplicated each after itself.
    p.select({p.item("0x2001"), p.item("0x2003")});
    p.page.handleEditAction(BaseMainForm::Duplicate);
    // 0x2001's copy takes 0x2004 and 0x2003's copy 0x2005, in selection order.
    QCOMPARE(p.project.db.getIndexName(0, 0x2004), QStringLiteral("Torque"));
    QCOMPARE(p.project.db.getIndexName(0, 0x2005), QStringLiteral("Speed"));
}

void TestObjectTreeCommands::cutTakesOnlyWhatItCopies()
{
    // The clipboard holds one object: a cut with several selected must not delete the others.
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "First", {0}));
    QVERIFY(p.project.addObject(0, 0x2001, "Second", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2002, "Third", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    // The first item is the current one.
    p.select({p.item("0x2001"), p.item("0x2000"), p.item("0x2002")});
    p.page.handleEditAction(BaseMainForm::Cut);
    QVERIFY(!p.project.db.hasIndex(0, 0x2001));
    QVERIFY(p.project.db.hasIndex(0, 0x2000));
    QVERIFY(p.project.db.hasIndex(0, 0x2002));
    // Paste brings back what was cut.
    p.select({p.item("0x2000")});
    // Pasting with 0x2000 selected puts the cut object back at 0x2001, the free index after it.
    p.page.handleEditAction(BaseMainForm::Paste);
    QCOMPARE(p.project.db.getIndexName(0, 0x2001), QStringLiteral("Second"));
    QCOMPARE(p.project.db.getSubIndexList(0, 0x2001, 0), (QList<quint8>{0, 1}));
}

void TestObjectTreeCommands::sharedObjectsInEveryLine()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    for (const quint8 line : {0, 1}) {
        QVERIFY(p.project.addObject(line, 0x2000, "Shared", {0, 1}, record));
        ObjectDataBase::SUBINDEX_DATA_T first;
        QVERIFY(p.project.db.getSubIndex(line, 0x2000, 0, first));
        first.sharedlines = true;
        QVERIFY(p.project.db.addSubIndex(line, 0x2000, 0, first));
    }
    // Taken in line 1 only: the copy goes where both lines are free.
    QVERIFY(p.project.addObject(1, 0x2001, "Line 1 only", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select({p.item("0x2000")});
    p.page.duplicateIndex();
    QVERIFY(!p.project.db.hasIndex(0, 0x2001));
    QCOMPARE(p.project.db.getIndexName(1, 0x2001), QStringLiteral("Line 1 only"));
    for (const quint8 line : {0, 1})
        QCOMPARE(p.project.db.getSubIndexList(line, 0x2002, 0), (QList<quint8>{0, 1}));

    // A new sub-object reaches the other line with its entry count.
    p.select({p.subItem("0x2000", 1)});
    p.page.duplicateSub();
    QCOMPARE(p.project.db.getSubIndexList(1, 0x2000, 0), (QList<quint8>{0, 1, 2}));
    QCOMPARE(p.project.db.getSubIndexDefaultValue(1, 0x2000, 0), QStringLiteral("2"));

    // Waits for the tree to hold the object again after the change sets before selecting it.
    QTRY_VERIFY(p.item("0x2000"));
    p.select({p.item("0x2000")});
    p.page.deleteIndex();
    QVERIFY(!p.project.db.hasIndex(0, 0x2000));
    QVERIFY(!p.project.db.hasIndex(1, 0x2000));
    // Deleting the shared object removes it from both lines but leaves the copy 0x2002.
    QVERIFY(p.project.db.hasIndex(1, 0x2002));
}

void TestObjectTreeCommands::segmentWideAttributes()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0}));
    QVERIFY(p.project.addObject(1, 0x2000, "Other line", {0}));
    // Each listed sub-object starts with implementation 2, so the command's effect can be told
    // apart.
    const QList<std::tuple<quint8, quint16, quint8>> subObjects = {{0, 0x1018, 0}, {0, 0x1018, 1}, {0, 0x2000, 0},
                                                                   {1, 0x2000, 0}};
    for (const auto &[line, index, sub] : subObjects) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        QVERIFY(p.project.db.getSubIndex(line, index, sub, data));
        data.implementation = 2;
        QVERIFY(p.project.db.addSubIndex(line, index, sub, data));
    }
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    // Whichever segment is clicked, the whole line changes.
    p.select({p.item("Device Profile Segment")});
    p.page.treeAction("Implementation type 'managed variables' for all objects")->trigger();
    p.page.treeAction("Clear 'default' attribute for all objects")->trigger();
    auto stored = [&](quint8 line, quint16 index, quint8 sub) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        p.project.db.getSubIndex(line, index, sub, data);
        return data;
    };
    QCOMPARE(stored(0, 0x1018, 0).implementation, quint8(2));
    QCOMPARE(stored(0, 0x1018, 1).implementation, quint8(0));
    QCOMPARE(stored(0, 0x2000, 0).implementation, quint8(0));
    QCOMPARE(stored(0, 0x1018, 1).defaultineds, false);
    QCOMPARE(stored(1, 0x2000, 0).implementation, quint8(2));
    QCOMPARE(stored(1, 0x2000, 0).defaultineds, true);
}

void TestObjectTreeCommands::clearCommunicationSegment()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(0, 0x1000, "Device type", {0}));
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0}));
    QVERIFY(p.project.addObject(1, 0x1000, "Other line", {0}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    DialogAnswerer answerer;
    p.select({p.item("Communication Segment")});
    p.page.treeAction("Clear segment (delete all objects)")->trigger();
    // No question appears, since init switched the delete warning off.
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(p.project.db.getIndexList(0, 0, 0xFFFF), QList<quint16>{0x2000});
    QVERIFY(p.project.db.hasIndex(1, 0x1000));
    QTRY_COMPARE(p.item("Communication Segment")->childCount(), 0);
}

using Command = std::function<void(Page &, DialogAnswerer &)>;
// Registers Command with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Command)

// A write of a command refused by the project: the user is told, with the reason, and every
// object stays as it was (no sub-object moved half-way, nothing left in one line only).
void TestObjectTreeCommands::failedCommandKeepsObjects_data()
{
    QTest::addColumn<QString>("refused"); // the condition of a trigger: "<when> on <table> when <test>"
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("told");
    // Builds a command that selects one sub-item and calls a page slot through a member pointer.
    const auto onSub = [](const char *object, int sub, void (ObjectDictionaryForm::*slot)()) {
        return Command([=](Page &p, DialogAnswerer &) {
            p.select({p.subItem(QLatin1String(object), sub)});
            (p.page.*slot)();
        });
    };
    // Builds a command that selects one object item and calls a page slot through a member
    // pointer.
    const auto onObject = [](const char *object, void (ObjectDictionaryForm::*slot)()) {
        return Command([=](Page &p, DialogAnswerer &) {
            p.select({p.item(QLatin1String(object))});
            (p.page.*slot)();
        });
    };
    // 0x2000 sub-index 4 moves to 5 after 5 went to 6.
    QTest::newRow("increment") << "insert on SubObjects0 when new.objectindex = 8192 and new.subindex = 5"
                               << onSub("0x2000", 3, &ObjectDictionaryForm::insertSubGapBefore)
                               << "The sub-indices of object 0x2000 could not be moved up; the object is unchanged.";
    // 0x2002 sub-index 5 moves to 4 after 4 went to 3.
    QTest::newRow("decrement") << "insert on SubObjects0 when new.objectindex = 8194 and new.subindex = 4"
                               << onSub("0x2002", 4, &ObjectDictionaryForm::insertSubGapAfter)
                               << "The sub-indices of object 0x2002 could not be moved down; the object is unchanged.";
    // 8192 is 0x2000: every delete of a source sub-object is refused, so the move must fail and
    // keep sub-index 2 in 0x2000 without a copy in 0x2001.
    QTest::newRow("move, source kept") << "delete on SubObjects0 when old.objectindex = 8192"
                                       << Command([](Page &p, DialogAnswerer &answerer) {
                                              answerer.answerWith([](QWidget *dialog) {
                                                  auto *lines = dialog->findChild<QComboBox *>("cbLine");
                                                  lines->setCurrentIndex(lines->findText("0"));
                                                  auto *indices = dialog->findChild<QComboBox *>("cbIndex");
                                                  indices->setCurrentIndex(indices->findText("0x2001", Qt::MatchStartsWith));
                                                  QMetaObject::invokeMethod(dialog, "on_cbIndex_activated",
                                                                            Q_ARG(int, indices->currentIndex()));
                                                  auto *subs = dialog->findChild<QComboBox *>("cbSub");
                                                  subs->setCurrentIndex(subs->findText("2 free sub"));
                                                  pressOk(dialog);
                                              });
                                              p.select({p.subItem("0x2000", 2)});
                                              p.page.moveSubTo();
                                          })
                                       << "Sub-index 2 of object 0x2000 could not be moved.";
    QTest::newRow("duplicate shared, other line refused")
        << "insert on Objects1" << onObject("0x2100", &ObjectDictionaryForm::duplicateIndex)
        << "Object 0x2100 could not be duplicated to 0x2101.";
    QTest::newRow("delete shared, other line refused")
        << "delete on Objects1" << onObject("0x2100", &ObjectDictionaryForm::deleteIndex)
        << "Object 0x2100 could not be deleted.";
    // New sub-index 6 is where the copy of sub-index 2 lands, as duplicateSubOfRecord shows.
    QTest::newRow("duplicate sub") << "insert on SubObjects0 when new.subindex = 6"
                                   << onSub("0x2000", 2, &ObjectDictionaryForm::duplicateSub)
                                   << "Sub-index 2 of object 0x2000 could not be duplicated.";
    // 8195 is 0x2003, the paste destination past 0x2000 to 0x2002.
    QTest::newRow("paste") << "insert on SubObjects0 when new.objectindex = 8195"
                           << onObject("0x2000", &ObjectDictionaryForm::pasteIndex)
                           << "The copied object could not be pasted at 0x2003.";
    // With deletes on Nodes refused, the expected message reports the copy step as failed, and
    // 0x2000 must stay.
    QTest::newRow("cut, copy refused") << "delete on Nodes" << onObject("0x2000", &ObjectDictionaryForm::cutIndex)
                                       << "Object 0x2000 could not be copied.";
    QTest::newRow("duplicate shared sub, other line refused")
        << "insert on SubObjects1" << onSub("0x2100", 1, &ObjectDictionaryForm::duplicateSub)
        << "Sub-index 1 of object 0x2100 could not be duplicated.";
    const auto onSegment = [](const char *segment, const char *caption) {
        return Command([=](Page &p, DialogAnswerer &) {
            p.select({p.item(QLatin1String(segment))});
            p.page.treeAction(QLatin1String(caption))->trigger();
        });
    };
    // 0x2000 and 0x2001 come first and would change on their own.
    QTest::newRow("segment attribute")
        << "insert on SubObjects0 when new.objectindex = 8194"
        << onSegment("Manufacturer Segment", "Set 'limit check' attribute for all objects")
        << "\"Set 'limit check' attribute for all objects\" was not carried out; the objects of line 0 are unchanged.";
    // 8194 is 0x2002: a clear that reaches that object fails, and 0x2000 and 0x2001 must stay as
    // well.
    QTest::newRow("clear segment") << "delete on Objects0 when old.objectindex = 8194"
                                   << onSegment("Manufacturer Segment", "Clear segment (delete all objects)")
                                   << "The objects 0x2000 to 0x5fff of line 0 could not be deleted; the segment is unchanged.";
}

void TestObjectTreeCommands::failedCommandKeepsObjects()
{
    QFETCH(QString, refused);
    QFETCH(Command, command);
    QFETCH(QString, told);
    Page p;
    QVERIFY(p.open({0, 1}));
    ObjectDataBase &db = p.project.db;
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 3, 4, 5}, record));
    QVERIFY(p.project.setValue(0, 0x2000, 0, "5"));
    QVERIFY(p.project.addObject(0, 0x2001, "Target", {0, 1}, record));
    QVERIFY(p.project.addObject(0, 0x2002, "Gap", {0, 1, 2, 4, 5}, record));
    QVERIFY(p.project.setValue(0, 0x2002, 0, "5"));
    for (const quint8 line : {0, 1}) {
        QVERIFY(p.project.addObject(line, 0x2100, "Shared", {0, 1}, record));
        QVERIFY(p.project.setValue(line, 0x2100, 1, "7"));
        ObjectDataBase::SUBINDEX_DATA_T first;
        QVERIFY(db.getSubIndex(line, 0x2100, 0, first));
        first.sharedlines = true;
        QVERIFY(db.addSubIndex(line, 0x2100, 0, first));
    }
    // The clipboard is filled directly so the paste row has an object to paste.
    QVERIFY(db.copyIndexToClipboard(0, 0x2000));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    SqlRows rows;
    // The trigger runs before each matching write and aborts that statement with the message
    // "refused".
    QVERIFY(db.execQuery(rows, QStringLiteral("create trigger refuse before %1 begin select raise(abort, 'refused'); end")
                                   .arg(refused)));
    // Snapshot of every object and sub-object row, compared after the command.
    const QStringList before = projectRows(db);

    DialogAnswerer answerer;
    command(p, answerer);
    // At least one box appears; move rows show the move dialog first, so the failure message is
    // the last one.
    QVERIFY(answerer.count() >= 1);
    QCOMPARE(answerer.seen().last().text, told);
    // The reason goes into the box's informative text, which must not be empty.
    QVERIFY(!answerer.seen().last().informativeText.isEmpty());
    QCOMPARE(projectRows(db), before);
}

QTEST_MAIN(TestObjectTreeCommands)
#include "tst_objecttreecommands.moc"
