#include "sqlhelper.h"
#include "database/objectdatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lines (nodes) of a project with their tables, per-line settings and UDS services.
class TestNodes : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for each test by init and destroyed by cleanup, so no setting, table or signal
    // connection carries over from one test to the next.
    std::unique_ptr<ObjectDataBase> db;

    // The name is bound as a value, not spliced into the SQL. Returns true only when execBound
    // succeeds and the query yields at least one row.
    bool tableExists(const QString &name)
    {
        SqlRows query;
        return db->execBound(query, "select name from sqlite_master where type = 'table' and name = ?",
                             {name})
               && query.next();
    }

    QStringList lineTables(quint8 line)
    {
        QStringList found;
        for (const char *table : {"Objects", "SubObjects", "PGNs", "SPNs", "CANIDs",
                                  "DataElements", "UDSSettings"}) {
            const QString name = QLatin1String(table) + QString::number(line);
            if (tableExists(name))
                found.append(name);
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        // Every test needs a new instance with a project; createNewDataBase must succeed, because
        // statements fail on an instance without an open project.
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
    }

    void cleanup() { db.reset(); }

    void addedLineCopiesLastElement()
    {
        QVERIFY(db->setGeneralSetting("nmtmaster", "1"));
        QVERIFY(db->setGeneralSetting("co_node_id", "5,6,7"));
        // The spy is attached after the settings are written, so it records only what addNode
        // emits.
        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,1"));
        QCOMPARE(db->getGeneralSetting("co_node_id"), QStringLiteral("5,6,7"));
        QCOMPARE(lineTables(1).size(), 7);
        // Adding a line leaves the current line alone.
        QCOMPARE(db->getCurrentLine(), quint8(0));
        QCOMPARE(db->getDescriptionSetting("OrderCode", 1), QStringLiteral("0815-BUY-ME"));
        QCOMPARE(db->getActiveUDSServiceCount(1), quint8(5));
        const auto last = spy.constLast().at(0).value<ObjectDataBase::ChangeSet>();
        QCOMPARE(last.type, qint32(ObjectDataBase::NodeChanged));
        QCOMPARE(last.line, quint8(1));
    }

    void nodeRecordRoundTrip()
    {
        ObjectDataBase::NODE_DATA_T node;
        node.name = "Line A";
        node.iconpath = "icon.png";
        node.edspath = "a.eds";
        node.dcfpath = "a.dcf";
        node.xddpath = "a.xdd";
        // 512 does not fit in a byte, and 0xFFFFFFFF is the largest quint32; both values check
        // that no bits are lost in storage.
        node.tpdocnt = 512;
        node.rpdocnt = 3;
        node.prefix = "p_";
        node.outputpath = "/out";
        node.ismaster = node.ishbconsumer = node.allpdosstatic = true;
        node.generatedcf = false;
        node.isbootupmanager = node.excludepdolinking = node.lssslave = true;
        node.multilinedata = 0xFFFFFFFFu;
        QVERIFY(db->addNode(3, node));
        ObjectDataBase::NODE_DATA_T back;
        QVERIFY(db->getNodeData(3, back));
        QCOMPARE(back.name, node.name);
        QCOMPARE(back.iconpath, node.iconpath);
        QCOMPARE(back.edspath, node.edspath);
        QCOMPARE(back.dcfpath, node.dcfpath);
        QCOMPARE(back.xddpath, node.xddpath);
        QCOMPARE(back.tpdocnt, quint16(512));
        QCOMPARE(back.rpdocnt, quint16(3));
        QCOMPARE(back.prefix, node.prefix);
        QCOMPARE(back.outputpath, node.outputpath);
        QVERIFY(back.ismaster && back.ishbconsumer && back.allpdosstatic && !back.generatedcf);
        // Flags left at their defaults come back false.
        QVERIFY(!back.issyncproducer && !back.isconfigmanager);
        QVERIFY(back.isbootupmanager && back.excludepdolinking && back.lssslave);
        QCOMPARE(back.multilinedata, 0xFFFFFFFFu);

        // A lookup of a missing line returns false and must leave the pre-filled struct unchanged,
        // so "keep" survives.
        ObjectDataBase::NODE_DATA_T untouched;
        untouched.name = "keep";
        QVERIFY(!db->getNodeData(9, untouched));
        QCOMPARE(untouched.name, QStringLiteral("keep"));
        QVERIFY(db->hasNode(3));
        QVERIFY(!db->hasNode(9));
    }

    // Re-adding keeps the five later columns and resets the default UDS services.
    void readdingExistingLine()
    {
        ObjectDataBase::NODE_DATA_T node;
        node.lssslave = true;
        QVERIFY(db->addNode(1, node));
        QVERIFY(db->setUDSServiceActive(1, UDS::ECUReset, false));
        QVERIFY(db->setUDSServiceSessions(1, UDS::ECUReset, "2,3"));
        QVERIFY(db->setUDSServiceUserLevels(1, UDS::ECUReset, "4"));

        node.lssslave = false;
        node.name = "renamed";
        QVERIFY(db->addNode(1, node));
        ObjectDataBase::NODE_DATA_T back;
        QVERIFY(db->getNodeData(1, back));
        QCOMPARE(back.name, QStringLiteral("renamed"));
        QVERIFY(back.lssslave);
        // ECUReset was turned off and given sessions "2,3"; after the re-add it is active again
        // with session "1", yet its user level "4" survives.
        QVERIFY(db->isUDSServiceActive(1, UDS::ECUReset));
        QCOMPARE(db->getUDSServiceSessions(1, UDS::ECUReset), QStringLiteral("1"));
        QCOMPARE(db->getUDSServiceUserLevels(1, UDS::ECUReset), QStringLiteral("4"));
    }

    void removingLine()
    {
        for (quint8 line : {1, 2, 3})
            QVERIFY(db->addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setGeneralSetting("nmtmaster", "1,0,1,0"));
        QVERIFY(db->setGeneralSetting("line2type", "2"));
        SqlRows query;
        QVERIFY(db->execQuery(query, "insert into Connections values(2,1,1,0,1,1,0)"));
        QVERIFY(db->execQuery(query, "insert into Connections values(0,1,1,2,1,1,0)"));
        QVERIFY(db->execQuery(query, "insert into Connections values(0,1,1,1,1,1,0)"));

        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        QVERIFY(db->removeNode(2));
        QCOMPARE(spy.size(), 1);
        const auto change = spy.at(0).at(0).value<ObjectDataBase::ChangeSet>();
        QCOMPARE(change.type, qint32(ObjectDataBase::NodeRemoved));
        QCOMPARE(change.line, quint8(2));

        QVERIFY(lineTables(2).isEmpty());
        QCOMPARE(lineTables(3).size(), 7);
        QCOMPARE(db->getNodeList(), (QList<quint8>{0, 1, 3}));
        // The entry at index 2 is cut from "1,0,1,0", leaving "1,0,0".
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,0,0"));
        QVERIFY(!db->hasGeneralSetting("line2type"));
        QVERIFY(!db->getDescriptionSettingItems().contains("VendorName_2"));
        QVERIFY(db->getDescriptionSettingItems().contains("VendorName_3"));
        QStringList rows;
        QVERIFY(runSql(*db, "select count(*) from Connections", &rows));
        QCOMPARE(rows, QStringList{"1 "});

        // A removal whose delete fails announces nothing.
        spy.clear();
        // With Nodes dropped, removeNode's delete fails, so it returns false and emits no
        // NodeRemoved.
        QVERIFY(runSql(*db, "drop table Nodes"));
        QVERIFY(!db->removeNode(3));
        QVERIFY(spy.isEmpty());
    }

    // Clipboard (254) and staging (255) are no project lines.
    void reservedNodes()
    {
        QVERIFY(db->setGeneralSetting("nmtmaster", "1"));
        const QStringList itemsBefore = db->getDescriptionSettingItems();
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->addNode(254, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->addNode(255, ObjectDataBase::NODE_DATA_T()));
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,1"));
        QCOMPARE(lineTables(254).size(), 7);
        QCOMPARE(db->getActiveUDSServiceCount(255), quint8(5));
        const QStringList items = db->getDescriptionSettingItems();
        for (const QString &item : items)
            QVERIFY2(!item.endsWith("_254") && !item.endsWith("_255"), qPrintable(item));

        // getNodeList lists every row in Nodes, reserved ones included. getLineList lists only
        // project lines.
        QCOMPARE(db->getNodeList(), (QList<quint8>{0, 1, 254, 255}));
        QCOMPARE(db->getLineList(), (QList<quint8>{0, 1}));

        QVERIFY(db->setGeneralSetting("nmtmaster", "1,0,1,0"));
        QVERIFY(db->setGeneralSetting("co_node_id", "9"));
        db->trimLineSettings();
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,0"));
        QCOMPARE(db->getGeneralSetting("co_node_id"), QStringLiteral("9"));

        QVERIFY(db->removeNode(255));
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("1,0"));
    }

    void trimKeepsAbsentItemsAbsent()
    {
        // With GeneralSettings emptied, trimming must neither create items nor emit updateNotify.
        QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
        QVERIFY(runSql(*db, "delete from GeneralSettings"));
        db->trimLineSettings();
        QVERIFY(db->getGeneralSettingItems().isEmpty());
        QVERIFY(spy.isEmpty());
        QVERIFY(db->setGeneralSetting("nmtmaster", "a,b,c"));
        db->trimLineSetting("nmtmaster", 0);
        QCOMPARE(db->getGeneralSetting("nmtmaster"), QStringLiteral("a"));
    }

    void relativeEdsPathsBecomeAbsolute()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Recorded so the test can show that makeNodePathsAbsolute does not change the process
        // working directory.
        const QString previous = QDir::currentPath();
        ObjectDataBase::NODE_DATA_T node;
        node.edspath = "sub/dev.eds";
        QVERIFY(db->addNode(1, node));
        node.edspath = "/abs/dev.eds";
        QVERIFY(db->addNode(2, node));
        db->makeNodePathsAbsolute(dir.path());
        // Resolved against the given folder; the process's working folder stays as it was.
        QCOMPARE(QDir::currentPath(), previous);

        ObjectDataBase::NODE_DATA_T back;
        QVERIFY(db->getNodeData(1, back));
        QCOMPARE(back.edspath, QDir(dir.path()).absoluteFilePath("sub/dev.eds"));
        QVERIFY(db->getNodeData(2, back));
        QCOMPARE(back.edspath, QStringLiteral("/abs/dev.eds"));
        QVERIFY(db->getNodeData(0, back));
        QVERIFY(back.edspath.isEmpty());
    }

    void udsServices()
    {
        // Sessions of a service without a row: the row is created inactive.
        QVERIFY(db->setUDSServiceSessions(0, UDS::RoutineControl, "1,2,3,4"));
        // The row created by the sessions setter starts inactive and has empty user levels.
        QVERIFY(!db->isUDSServiceActive(0, UDS::RoutineControl));
        QCOMPARE(db->getUDSServiceSessions(0, UDS::RoutineControl), QStringLiteral("1,2,3,4"));
        QVERIFY(db->getUDSServiceUserLevels(0, UDS::RoutineControl).isEmpty());

        QVERIFY(db->setUDSServiceUserLevels(0, UDS::RoutineControl, "0x01"));
        QVERIFY(db->setUDSServiceActive(0, UDS::RoutineControl, true));
        QVERIFY(db->isUDSServiceActive(0, UDS::RoutineControl));
        QCOMPARE(db->getUDSServiceSessions(0, UDS::RoutineControl), QStringLiteral("1,2,3,4"));
        QCOMPARE(db->getUDSServiceUserLevels(0, UDS::RoutineControl), QStringLiteral("0x01"));

        // Five defaults, minus ReadDataByIdentifier and WriteDataByIdentifier, leave 3 active.
        // RoutineControl is back to inactive and does not count.
        QVERIFY(db->setUDSServiceActive(0, UDS::RoutineControl, false));
        QVERIFY(db->setUDSServiceActive(0, UDS::ReadDataByIdentifier, false));
        QVERIFY(db->setUDSServiceActive(0, UDS::WriteDataByIdentifier, false));
        QCOMPARE(db->getActiveUDSServiceCount(0), quint8(3));

        // No table: every getter answers its empty value.
        QVERIFY(!db->isUDSServiceActive(7, UDS::ECUReset));
        QVERIFY(db->getUDSServiceSessions(7, UDS::ECUReset).isEmpty());
        QCOMPARE(db->getActiveUDSServiceCount(7), quint8(0));
        // Setters fail for a line without a UDSSettings table, and they do not create one.
        QVERIFY(!db->setUDSServiceActive(7, UDS::ECUReset, true));
        QVERIFY(!tableExists("UDSSettings7"));
    }

    void sidNames()
    {
        const QMap<UDS::SID, QString> &names = UDSSIDDefinitions::getSIDNames();
        QCOMPARE(names.value(UDS::DiagnosticSessionControl), QStringLiteral("DiagnosticSessionControl"));
        QCOMPARE(int(UDS::TesterPresent), 0x3E);
        QCOMPARE(int(UDS::WriteDataByIdentifier), 0x2E);
        QCOMPARE(names.firstKey(), UDS::DiagnosticSessionControl);
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            QVERIFY(!it.value().isEmpty());
            QVERIFY(!it.value().contains("*/"));
        }
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, which is enough for signals and the spy without
// a GUI.
QTEST_GUILESS_MAIN(TestNodes)
#include "tst_nodes.moc"
