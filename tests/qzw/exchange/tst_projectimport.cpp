// Import of another project's line (ZVQPImporter) and the import script (ImportHandler).

#include "exchange/importhandler.h"
#include "exchange/zvqpimporter.h"

#include "database/objectdatabase.h"
#include "dravel/uds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr quint8 RX = ObjectDataBase::DirectionReceive;
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;

bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name)
{
    ObjectDataBase::INDEX_DATA_T record;
    record.name = name;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name + QStringLiteral(" sub");
    return db.addIndex(line, index, record) && db.addSubIndex(line, index, 0, sub);
}

QString nameOf(ObjectDataBase &db, quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T record;
    return db.getIndex(line, index, record) ? record.name : QString();
}

std::unique_ptr<ObjectDataBase> newProject(const QList<quint8> &lines = {})
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    for (const quint8 line : lines) {
        if (!db->addNode(line, ObjectDataBase::NODE_DATA_T()))
            return nullptr;
    }
    return db;
}

struct Run
{
    bool succeeded = false;
    QStringList errors;
};

Run importProject(ObjectDataBase &target, const QString &path, quint8 sourceLine, int first,
                  int last, quint8 direction = 0, quint8 line = ObjectDataBase::StagingLine)
{
    Run run;
    ZVQPImporter importer;
    importer.sourceLine = sourceLine;
    importer.pgnDirection = direction;
    importer.setLine(line);
    importer.setDataBase(&target);
    importer.setIndexRange(first, last);
    importer.setFile(path);
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    if (!importer.start())
        return run;
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

} // namespace

class TestProjectImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // A project file: line 0 with 0x1000, 0x2000, 0x2001; line 1 with 0x2005, PGNs in both
    // directions (one above 0x1FFF) and a UDS service.
    QString writeSourceProject(const QString &name)
    {
        auto source = newProject({1});
        if (!source)
            return QString();
        bool ok = addObject(*source, 0, 0x1000, QStringLiteral("device type"))
                  && addObject(*source, 0, 0x2000, QStringLiteral("first"))
                  && addObject(*source, 0, 0x2001, QStringLiteral("second"))
                  && addObject(*source, 1, 0x1018, QStringLiteral("identity"))
                  && addObject(*source, 1, 0x2005, QStringLiteral("line one"));
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("rx");
        pgn.direction = RX;
        ok = ok && source->addPGN(1, 0xFEEE, pgn);
        pgn.name = QStringLiteral("tx");
        pgn.direction = TX;
        ok = ok && source->addPGN(1, 0x100, pgn);
        ok = ok && source->setUDSServiceActive(1, UDS::ECUReset, true);
        const QString path = dir.filePath(name);
        if (!ok || !source->saveDatabase(path))
            return QString();
        return path;
    }

    QString writeScript(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void importsLineIntoStaging()
    {
        const QString path = writeSourceProject(QStringLiteral("source.zvqp"));
        QVERIFY(!path.isEmpty());
        auto target = newProject({1, ObjectDataBase::StagingLine});

        // Whatever line was set, the staging line receives; the range keeps to 0x1000-0x1FFF
        // for objects, but every PGN comes along.
        const Run run = importProject(*target, path, 1, 0x1000, 0x1FFF, RX, 1);
        QVERIFY(run.succeeded);
        QCOMPARE(target->getIndexList(ObjectDataBase::StagingLine), (QList<quint16>{0x1018}));
        QVERIFY(target->getIndexList(1).isEmpty());
        QCOMPARE(target->getPGNList(ObjectDataBase::StagingLine, RX), (QList<quint32>{0xFEEE}));
        QCOMPARE(target->getPGNList(ObjectDataBase::StagingLine, TX), (QList<quint32>{0x100}));
        QVERIFY(target->isUDSServiceActive(ObjectDataBase::StagingLine, UDS::ECUReset));
    }

    void backupReadsLineZero()
    {
        const QString project = writeSourceProject(QStringLiteral("forbak.zvqp"));
        const QString backup = dir.filePath(QStringLiteral("forbak.zvqp.bak"));
        QVERIFY(QFile::copy(project, backup));
        auto target = newProject({ObjectDataBase::StagingLine});
        QVERIFY(importProject(*target, backup, 1, 0, 0xFFFF).succeeded);
        QCOMPARE(target->getIndexList(ObjectDataBase::StagingLine),
                 (QList<quint16>{0x1000, 0x2000, 0x2001}));
    }

    void unreadableProjectFails()
    {
        auto target = newProject({ObjectDataBase::StagingLine});
        Run run = importProject(*target, dir.filePath(QStringLiteral("missing.zvqp")), 0, 0, 0xFFFF);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);

        const QString garbage = writeScript(QStringLiteral("garbage.zvqp"), "no database at all");
        run = importProject(*target, garbage, 0, 0, 0xFFFF);
        QVERIFY(!run.succeeded);
        QVERIFY(!run.errors.isEmpty());
        QVERIFY(run.errors.first().contains(garbage));
        QVERIFY(target->getIndexList(ObjectDataBase::StagingLine).isEmpty());
    }

    void scriptFileChecks()
    {
        auto project = newProject();
        ImportHandler handler(project.get());
        QVERIFY(!handler.setImportFile(dir.filePath(QStringLiteral("none.ini"))));
        QCOMPARE(handler.getErrorString(), QString());
        QVERIFY(!handler.setImportFile(writeScript(QStringLiteral("small.ini"), "[Actions]\n")));
        QCOMPARE(handler.getErrorString(), QStringLiteral("File too small"));
        QVERIFY(!handler.setImportFile(
            writeScript(QStringLiteral("onekey.ini"), "[Actions]\na1=delete 0:0x2000\n")));
        QCOMPARE(handler.getErrorString(), QStringLiteral("Invalid file structure"));
    }

    void parseAction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("offset");

        QTest::newRow("upper-case delete range")
            << "DELETE 0:0x2000-0x2003" << true << false << 0 << 0 << 0 << 0x2000 << 0x2003 << 0;
        QTest::newRow("single index") << "delete 2:0x2000" << true << false << 0 << 2 << 2
                                      << 0x2000 << 0x2000 << 0;
        QTest::newRow("octal") << "delete 010:010" << true << false << 0 << 8 << 8 << 8 << 8 << 0;
        QTest::newRow("copy with offset")
            << "copy 0:0x2000-0x2001 to 1 offset 0x100" << true << false << 2 << 0 << 1 << 0x2000
            << 0x2001 << 0x100;
        QTest::newRow("import") << "import 3:1 into 2" << true << false << 1 << 1 << 2 << 0
                                << 0xFFFF << 0;
        QTest::newRow("line 300 refused")
            << "delete 300:0x2000" << false << true << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("staging line refused")
            << "copy 0:0x2000 to 255" << false << true << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("clipboard line refused")
            << "import 1:254 to 0" << false << true << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("index too large")
            << "delete 0:0x12000" << false << true << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("offset too large")
            << "copy 0:1 to 0 offset 0x10000" << false << true << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("unknown") << "move 0:0x2000" << false << false << 0 << 0 << 0 << 0 << 0
                                 << 0;
        QTest::newRow("one word") << "delete" << false << false << 0 << 0 << 0 << 0 << 0 << 0;
    }

    void parseAction()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, refused);
        auto project = newProject();
        ImportHandler handler(project.get());
        ImportHandler::actionSetting action;
        bool wasRefused = false;
        QCOMPARE(handler.parseAction(text, action, &wasRefused), valid);
        QCOMPARE(wasRefused, refused);
        if (!valid)
            return;
        QFETCH(int, kind);
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, offset);
        QCOMPARE(action.kind, kind);
        QCOMPARE(int(action.sourceLine), source);
        QCOMPARE(int(action.targetLine), target);
        QCOMPARE(int(action.firstIndex), first);
        QCOMPARE(int(action.lastIndex), last);
        QCOMPARE(int(action.indexOffset), offset);
        QCOMPARE(action.actionText, text);
    }

    void actionsRunInKeyOrder()
    {
        const QString source = writeSourceProject(QStringLiteral("listed.zvqp"));
        auto project = newProject();
        for (quint16 index = 0x2000; index <= 0x2004; ++index)
            QVERIFY(addObject(*project, 0, index, QStringLiteral("o")));
        ImportHandler handler(project.get());
        const QString script = writeScript(
            QStringLiteral("order.ini"),
            "[Projects]\np1=listed.zvqp\n[Actions]\n"
            "a1=copy 0:0x2000 to 0 offset 0x100\n"
            "a2=copy 0:0x2100 to 0 offset 0x100\n"
            "a10=delete 0:0x2100\n"
            "a3=DELETE 0:0x2001-0x2003\n"
            "a4=frobnicate 0:1\n"
            "a5=delete\n");
        QVERIFY(handler.setImportFile(script));
        QVERIFY(handler.applyImportFile());
        // a10 ran before a2, so a2 found nothing to copy.
        QVERIFY(!project->hasIndex(0, 0x2100));
        QVERIFY(!project->hasIndex(0, 0x2200));
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2004}));
        QCOMPARE(handler.getErrorString(), QStringLiteral("copy 0:0x2100 to 0 offset 0x100 failed"));
    }

    void copyShiftsWithinLine()
    {
        auto project = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("a")));
        QVERIFY(addObject(*project, 0, 0x2001, QStringLiteral("b")));
        ImportHandler handler(project.get());
        ImportHandler::actionSetting action;
        QVERIFY(handler.parseAction(QStringLiteral("copy 0:0x2000-0x20ff to 0 offset 1"), action));
        QVERIFY(handler.processCopy(action));
        QCOMPARE(nameOf(*project, 0, 0x2001), QStringLiteral("a"));
        QCOMPARE(nameOf(*project, 0, 0x2002), QStringLiteral("b"));
        // A range without any object copies nothing and fails; a missing line fails to delete.
        QVERIFY(handler.parseAction(QStringLiteral("copy 0:0x3000-0x3fff to 0"), action));
        QVERIFY(!handler.processCopy(action));
        QVERIFY(handler.parseAction(QStringLiteral("delete 5:0x2000-0x2fff"), action));
        QVERIFY(!handler.processDelete(action));
    }

    void importWithDeleteObjects()
    {
        QVERIFY(!writeSourceProject(QStringLiteral("withdelete.zvqp")).isEmpty());
        auto project = newProject();
        auto staging = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("old 2000")));
        QVERIFY(addObject(*project, 0, 0x2100, QStringLiteral("old 2100")));
        // The project path is relative: it means the script's folder.
        const QString script = writeScript(QStringLiteral("import.ini"),
                                           "[Projects]\np1=withdelete.zvqp\n"
                                           "[Options]\ndelete_objects=true\n"
                                           "[Actions]\na1=import 1:0 to 0 offset 0x100\n");

        {
            ImportHandler withoutStaging(project.get());
            QVERIFY(withoutStaging.setImportFile(script));
            QVERIFY(!withoutStaging.applyImportFile());
            QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2100}));
        }

        ImportHandler handler(project.get());
        handler.setStagingDataBase(staging.get());
        QVERIFY(handler.setImportFile(script));
        QVERIFY(handler.applyImportFile());
        QCOMPARE(handler.getErrorString(), QString());
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x1100, 0x2100, 0x2101}));
        QCOMPARE(nameOf(*project, 0, 0x2100), QStringLiteral("first"));
        QCOMPARE(project->getSubIndexList(0, 0x2101), (QList<quint8>{0}));
    }

    void unlistedProjectKeepsTargetLine()
    {
        auto project = newProject();
        auto staging = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("keep")));
        const QString script = writeScript(QStringLiteral("unlisted.ini"),
                                           "[Projects]\np1=absent.zvqp\n"
                                           "[Options]\ndelete_objects=1\n"
                                           "[Actions]\na1=import 7:0 to 0\n");
        ImportHandler handler(project.get());
        handler.setStagingDataBase(staging.get());
        QVERIFY(handler.setImportFile(script));
        QVERIFY(!handler.applyImportFile());
        QCOMPARE(handler.getErrorString(), QStringLiteral("import 7:0 to 0 failed"));
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000}));
    }
};

QTEST_GUILESS_MAIN(TestProjectImport)
#include "tst_projectimport.moc"
