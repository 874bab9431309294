/*
 * Exercises the settings tables of ObjectDataBase, each test on a project that init creates afresh
 * and cleanup destroys, so nothing carries over between test functions. Each table holds one text
 * per item. The per-line calls read and write that text as a comma list, one element per project
 * line, where a missing or blank element reads as "0". Description items take a "_N" suffix for
 * the current line. Changing writes emit updateNotify with a ChangeSet. Removing a line deletes
 * its element from each list or its suffixed items, without notifying.
 */
#include "sqlhelper.h"
#include "database/objectdatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The five item/value settings tables: whole values, per-line list elements, the description
// suffix of the current line, notifications, and the clean-up when a line goes.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the whole run, before init creates the first database.
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    }

    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        // A failed check in init fails the current test before its body runs.
        QVERIFY(db->createNewDataBase());
    }

    // Destroying the database after each test keeps one test's rows and signal connections out of
    // the next.
    void cleanup() { db.reset(); }

    void lineElementRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        // element k belongs to the k-th project line; this project has line 0 only, so any
        // other line takes position 1
        QTest::newRow("element") << "a,b,c" << 1 << "b";
        QTest::newRow("beyond the end: last") << "a,b" << 3 << "b";
        // An empty stored value has no element at any position, so the read falls back to "0".
        QTest::newRow("empty value: default") << "" << 0 << "0";
        QTest::newRow("empty element: default") << "a,,c" << 1 << "0";
        // An element of blanks only counts as empty and reads as the default too.
        QTest::newRow("blank element: default") << "a, ,c" << 1 << "0";
        QTest::newRow("single") << "7" << 5 << "7";
    }

    void lineElementRead()
    {
        QFETCH(QString, stored);
        QFETCH(int, line);
        QFETCH(QString, expected);
        // Both tables get the same text and must give the same answer, so the per-line rule is
        // checked in each of them.
        QVERIFY(db->setGeneralSetting("item", stored));
        QVERIFY(db->setJ1939Setting("item", stored));
        QCOMPARE(db->getGeneralSettingForLine("item", quint8(line)), expected);
        QCOMPARE(db->getJ1939SettingForLine("item", quint8(line)), expected);
    }

    void lineElementWrite_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent, line 2") << false << "" << "5" << 2 << ",5";
        // The one-element list grows to two when position 1 is written.
        QTest::newRow("append") << true << "3" << "7" << 1 << "3,7";
        // Only position 1 changes; the elements around it stay as they were.
        QTest::newRow("replace") << true << "1,0,1" << "x" << 1 << "1,x,1";
        // An empty value blanks the element at position 0 rather than removing it, which leaves
        // ",0".
        QTest::newRow("empty element") << true << "1,0" << "" << 0 << ",0";
        // Writing back what a line reads changes nothing.
        QTest::newRow("the default it reads") << true << "" << "0" << 0 << "";
        QTest::newRow("the element it inherits") << true << "3" << "3" << 1 << "3";
        QTest::newRow("an empty list, empty") << true << "" << "" << 1 << "";
    }

    void lineElementWrite()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, value);
        QFETCH(int, line);
        QFETCH(QString, expected);
        if (present) {
            QVERIFY(db->setGeneralSetting("item", stored));
            QVERIFY(db->setJ1939Setting("item", stored));
        }
        // Written per line and then read back whole, so the expected string is the exact stored
        // list.
        QVERIFY(db->setGeneralSettingForLine("item", value, quint8(line)));
        QVERIFY(db->setJ1939SettingForLine("item", value, quint8(line)));
        QCOMPARE(db->getGeneralSetting("item"), expected);
        QCOMPARE(db->getJ1939Setting("item"), expected);
    }

    void absentListReadsBack()
    {
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setGeneralSettingForLine("x", "x", 2));
        QCOMPARE(db->getGeneralSetting("x"), QStringLiteral(",,x"));
        // The two empty elements read as the default "0".
        QCOMPARE(db->getGeneralSettingForLine("x", 0), QStringLiteral("0"));
        QCOMPARE(db->getGeneralSettingForLine("x", 1), QStringLiteral("0"));
        QCOMPARE(db->getGeneralSettingForLine("x", 2), QStringLiteral("x"));
        // An item that was never written reads as empty, and the has-check reports it absent.
        QVERIFY(db->getGeneralSetting("absent").isEmpty());
        QVERIFY(!db->hasGeneralSetting("absent"));
        QVERIFY(db->hasGeneralSetting("x"));
    }

    void notifications()
    {
        // The spy is attached before any write, so it records every emission that follows.
        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        QVERIFY(db->setGeneralSetting("g", "1"));
        QVERIFY(db->setGeneralSetting("g", "1"));  // unchanged: nothing
        // Settings of each table are written once, so each table's change kind appears once in the
        // list.
        QVERIFY(db->setEnergyBusSetting("e", "1"));
        QVERIFY(db->setMiscSetting("m", "1"));
        QVERIFY(db->setJ1939Setting("j", "1"));
        db->setCurrentLine(2);
        QVERIFY(db->setDescriptionSetting("VendorName", "v"));
        QVERIFY(db->setDescriptionSetting("VendorName", "v"));
        QVERIFY(db->removeEnergyBusSetting("e"));
        QVERIFY(!db->hasEnergyBusSetting("e"));

        QList<ObjectDataBase::ChangeSet> changes;
        // The first argument of each recorded emission is the ChangeSet; std::as_const keeps the
        // spy's list from detaching.
        for (const QList<QVariant> &args : std::as_const(spy))
            changes.append(args.at(0).value<ObjectDataBase::ChangeSet>());
        // Eight calls, five changes: the unchanged general write is silent by its own comment, and
        // the remaining pair among the second description write and the removal add nothing
        // either.
        QCOMPARE(changes.size(), 5);
        const qint32 types[] = {9, 11, 12, 13, 10};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(changes.at(i).type, types[i]);
            QCOMPARE(changes.at(i).line, quint8(i == 4 ? 2 : 0));
        }
    }

    // A write that fails announces nothing and answers false.
    void failedWriteIsSilent()
    {
        // With the backing tables dropped, the writes below fail at the SQL level.
        QVERIFY(runSql(*db, "drop table GeneralSettings"));
        QVERIFY(runSql(*db, "drop table J1939Settings"));
        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        QVERIFY(!db->setGeneralSetting("g", "1"));
        // The per-line setter is refused as well and announces nothing.
        QVERIFY(!db->setGeneralSettingForLine("g", "1", 1));
        QVERIFY(!db->setJ1939Setting("j", "1"));
        QVERIFY(spy.isEmpty());
    }

    void descriptionSuffix()
    {
        db->setCurrentLine(3);
        QVERIFY(db->setDescriptionSetting("VendorName", "three"));
        QVERIFY(db->getDescriptionSettingItems().contains("VendorName_3"));
        // The has-check accepts the suffixed name and the plain name alike.
        QVERIFY(db->hasDescriptionSetting("VendorName_3"));
        QVERIFY(db->hasDescriptionSetting("VendorName"));
        // A name that already carries the suffix gets no second suffix.
        QVERIFY(!db->getDescriptionSettingItems().contains("VendorName_3_3"));
        QCOMPARE(db->getDescriptionSetting("VendorName"), QStringLiteral("three"));
        // An empty value keeps the item, which now reads as empty.
        QVERIFY(db->setDescriptionSetting("VendorName", ""));
        QVERIFY(db->hasDescriptionSetting("VendorName"));
        QCOMPARE(db->getDescriptionSetting("VendorName"), QString());

        db->setCurrentLine(0);
        QVERIFY(db->setDescriptionSetting("VendorName", "zero"));
        QCOMPARE(db->getDescriptionSetting("VendorName"), QStringLiteral("zero"));
        db->setCurrentLine(3);
        QCOMPARE(db->getDescriptionSetting("VendorName"), QString());
    }

    void descriptionDefaultsKeepStoredValues()
    {
        db->setCurrentLine(4);
        QVERIFY(db->setDescriptionSetting("OrderCode", "mine"));
        db->setCurrentLine(0);
        QVERIFY(db->initDescriptionSettings(4));
        QCOMPARE(db->getCurrentLine(), quint8(0));
        QCOMPARE(db->getDescriptionSetting("OrderCode", 4), QStringLiteral("mine"));
        QCOMPARE(db->getDescriptionSetting("BaudRate_250", 4), QStringLiteral("1"));
        QCOMPARE(db->getDescriptionSetting("FileVersion", 4), QStringLiteral("1"));
        QVERIFY(db->hasDescriptionSetting("Comment", 4));
        // Granularity already exists after the defaults, so a default of "9" does not replace the
        // "0" there.
        QVERIFY(db->addDescriptionSettingDefault("Granularity", "9", 4));
        QCOMPARE(db->getDescriptionSetting("Granularity", 4), QStringLiteral("0"));
    }

    void removeLineLists()
    {
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setGeneralSetting("nmtmaster", "1,0,1,0"));
        QVERIFY(db->setGeneralSetting("line2type", "2"));
        QVERIFY(db->setGeneralSetting("line1type", "1"));
        QVERIFY(db->setGeneralSetting("hw_defines", "a,b"));
        QVERIFY(db->setGeneralSetting("short", "x,y"));
        QVERIFY(db->setJ1939Setting("j1939_list", "a,b,c"));
        QVERIFY(db->setJ1939Setting("line2type", "2"));
        // Attached after the setup writes, so it sees only the removals, which must emit nothing.
        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        db->removeLineGeneralSettings(2);
        db->removeLineJ1939Settings(2);
        QVERIFY(spy.isEmpty());
        // "1,0,1,0" loses its third element and becomes "1,0,0".
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,0,0"));
        QVERIFY(!db->hasGeneralSetting("line2type"));
        QCOMPARE(db->getGeneralSetting("line1type"), QStringLiteral("1"));
        // Two-element lists have no position 2 and come through unchanged.
        QCOMPARE(db->getGeneralSetting("hw_defines"), QStringLiteral("a,b"));
        QCOMPARE(db->getGeneralSetting("short"), QStringLiteral("x,y"));
        // The J1939 list of three loses its third element in the same way.
        QCOMPARE(db->getJ1939Setting("j1939_list"), QStringLiteral("a,b"));
        QVERIFY(!db->getJ1939SettingItems().contains("line2type"));

        // C defines are text, not lists: removing line 0 leaves their commas alone.
        QVERIFY(db->setGeneralSetting("user_defines", "#define A f(1,2)"));
        db->removeLineGeneralSettings(0);
        QCOMPARE(db->getGeneralSetting("user_defines"), QStringLiteral("#define A f(1,2)"));
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("0,0"));
    }

    // Line 0's "BaudRate_10" ends like line 10's items; removing line 10 must keep it.
    void removeLineDescriptionKeepsOtherLines()
    {
        QVERIFY(db->initDescriptionSettings(10));
        QVERIFY(db->initDescriptionSettings(1));
        QVERIFY(db->getDescriptionSettingItems().contains("VendorName_10"));
        QVERIFY(db->getDescriptionSettingItems().contains("BaudRate_10_10"));
        db->removeLineDescriptionSettings(10);
        const QStringList items = db->getDescriptionSettingItems();
        QVERIFY(!items.contains("VendorName_10"));
        QVERIFY(!items.contains("BaudRate_10_10"));
        QVERIFY(!items.contains("BaudRate_1000_10"));
        QVERIFY(items.contains("BaudRate_10"));
        QVERIFY(items.contains("BaudRate_1000"));
        QVERIFY(items.contains("VendorName_1"));
        QVERIFY(items.contains("BaudRate_10_1"));

        db->removeLineDescriptionSettings(1);
        QVERIFY(!db->getDescriptionSettingItems().contains("VendorName_1"));
        QVERIFY(db->getDescriptionSettingItems().contains("VendorName"));
    }

    void rebuildFromSource()
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        // A quote, a semicolon and a double dash must reach the copy unchanged.
        QVERIFY(source.setGeneralSetting("user_defines", "it's; --"));
        source.setCurrentLine(0);
        QVERIFY(source.setDescriptionSetting("VendorName", "O'Brien"));
        source.setCurrentLine(5);
        // An item that only the target has; the rebuild must drop it.
        QVERIFY(db->setGeneralSetting("onlyHere", "1"));

        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        // The target's settings tables are replaced with the source's rows without any
        // updateNotify.
        QVERIFY(db->rebuildSettingsTables(&source));
        QVERIFY(spy.isEmpty());
        QVERIFY(!db->hasGeneralSetting("onlyHere"));
        QCOMPARE(db->getGeneralSetting("user_defines"), QStringLiteral("it's; --"));
        // Item counts match, so nothing was added or lost in the copy.
        QCOMPARE(db->getGeneralSettingItems().size(), source.getGeneralSettingItems().size());
        db->setCurrentLine(0);
        QCOMPARE(db->getDescriptionSetting("VendorName"), QStringLiteral("O'Brien"));
        QCOMPARE(db->getDescriptionSettingItems().size(), source.getDescriptionSettingItems().size());
        // Without a source the rebuild is refused.
        QVERIFY(!db->rebuildSettingsTables(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
