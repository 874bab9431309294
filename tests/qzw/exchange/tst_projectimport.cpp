// Import of another project's line (ZVQPImporter) and the import script (ImportHandler).

#include "exchange/importhandler.h"
#include "exchange/zvqpimporter.h"

#include "database/objectdatabase.h"
#include "dravel/uds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTest>

namespace {

// Short names for the two PGN directions, used to fill the source project and to read PGN lists
// back by direction.
constexpr quint8 RX = ObjectDataBase::DirectionReceive;
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;

// Adds an object and a subindex 0 named after it. The && stops at the first failed add, so false
// can leave the object without its subindex.
bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name)
{
    ObjectDataBase::INDEX_DATA_T record;
    record.name = name;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name + QStringLiteral(" sub");
    return db.addIndex(line, index, record) && db.addSubIndex(line, index, 0, sub);
}

// Gives an empty string for a missing object, so a name comparison also fails when the object is
// gone.
QString nameOf(ObjectDataBase &db, quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T record;
    return db.getIndex(line, index, record) ? record.name : QString();
}

std::unique_ptr<ObjectDataBase> newProject(const QList<quint8> &lines = {})
{
    auto db = std::make_unique<ObjectDataBase>();
    // CANopen lines: scripts import and copy objects only into lines that take them.
    if (!db->createNewDataBase() || !db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")))
        return nullptr;
    for (const quint8 line : lines) {
        if (!db->addNode(line, ObjectDataBase::NODE_DATA_T())
            || !db->setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("1")))
            return nullptr;
    }
    return db;
}

// Result of one importProject call: whether the import ended well, and each importError text in
// the order it arrived.
struct Run
{
    bool succeeded = false;
    QStringList errors;
};

// Sets a ZVQPImporter on target and runs it to the end; by default it writes to the staging line
// with direction 0. A refused start returns with succeeded still false and the errors reported so
// far.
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
    // qOverload picks the QString overload of importError. The lambda holds run by reference,
    // which stays valid because importer ends with this function.
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    if (!importer.start())
        return run;
    // lastImportSucceeded is read only after wait returns.
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

} // namespace

class TestProjectImport : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for every test of the class. Files written by one test remain for later
    // ones, and several tests rewrite "listed.zvqp" under the same name.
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
        // Each step runs only while ok holds. One failure leaves ok false, and the function then
        // gives an empty path rather than a partial project.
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

    // Writes the bytes unchanged and replaces any earlier file of that name, so the encoding tests
    // control every byte read. An empty path means the file could not be opened.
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
        // A file that does not exist gives exactly one error and no success.
        Run run = importProject(*target, dir.filePath(QStringLiteral("missing.zvqp")), 0, 0, 0xFFFF);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);

        // Plain text is not a database: the import must fail, name the path in its first error and
        // leave the staging line empty.
        const QString garbage = writeScript(QStringLiteral("garbage.zvqp"), "no database at all");
        run = importProject(*target, garbage, 0, 0, 0xFFFF);
        QVERIFY(!run.succeeded);
        QVERIFY(!run.errors.isEmpty());
        QVERIFY(run.errors.first().contains(garbage));
        QVERIFY(target->getIndexList(ObjectDataBase::StagingLine).isEmpty());
    }

    // setImportFile must refuse three scripts in turn: a missing file with no error text, a bare
    // "[Actions]" header as too small, and one action without a projects section as of invalid
    // structure.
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

    // For valid rows, kind is 0 for delete, 1 for import and 2 for copy. In an import, the number
    // before the colon picks the project and the one after it the source line, and the range is
    // always 0 to 0xFFFF.
    void parseAction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // For a refused action: a part of its reason.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("offset");

        const auto valid = [](const char *name, const char *text, int kind, int source, int target, int first,
                              int last, int offset) {
            QTest::newRow(name) << text << true << QString() << kind << source << target << first << last
                                << offset;
        };
        const auto refused = [](const char *name, const char *text, const char *reason) {
            QTest::newRow(name) << text << false << reason << 0 << 0 << 0 << 0 << 0 << 0;
        };
        // Verbs are read in any case. A delete with one index gives a range of that index alone,
        // and its target equals its source.
        valid("upper-case delete range", "DELETE 0:0x2000-0x2003", 0, 0, 0, 0x2000, 0x2003, 0);
        valid("single index", "delete 2:0x2000", 0, 2, 2, 0x2000, 0x2000, 0);
        // A leading 0 makes a number octal, so "010" is 8 for both line and index; a number
        // without prefix, such as "8192", is decimal, 0x2000.
        valid("octal", "delete 010:010", 0, 8, 8, 8, 8, 0);
        valid("decimal", "delete 0:8192-8193", 0, 0, 0, 0x2000, 0x2001, 0);
        valid("copy with offset", "copy 0:0x2000-0x2001 to 1 offset 0x100", 2, 0, 1, 0x2000, 0x2001, 0x100);
        // "into" is accepted where the other rows use "to".
        valid("import", "import 3:1 into 2", 1, 1, 2, 0, 0xFFFF, 0);
        valid("import with offset", "import 3:1 to 2 offset 0x10", 1, 1, 2, 0, 0xFFFF, 0x10);

        refused("line 300", "delete 300:0x2000", "\"300\"");
        refused("staging line", "copy 0:0x2000 to 255", "\"255\"");
        refused("clipboard line", "import 1:254 to 0", "\"254\"");
        // Indexes and offsets must fit 16 bits, and offsets must not be negative, so 0x12000,
        // 0x10000 and -1 are each refused by quoting them.
        refused("index too large", "delete 0:0x12000", "\"0x12000\"");
        refused("offset too large", "copy 0:1 to 0 offset 0x10000", "\"0x10000\"");
        refused("negative offset", "copy 0:1 to 0 offset -1", "\"-1\"");
        refused("unknown", "move 0:0x2000", "delete, import or copy");
        refused("one word", "delete", "delete <line>");
        refused("delete without range", "delete 0", "delete <line>");
        // "2000" alone passes as decimal, so the first word to fail is "2FFF". It is quoted
        // lower-cased, while actionText keeps the text as written.
        refused("hex without prefix", "delete 0:2000-2FFF", "\"2fff\"");
        refused("range ends below its start", "delete 0:0x2100-0x2000", "ends below");
        // An extra word before the target line, a missing number, a trailing "offset" without
        // value or another word in its place is refused. The reason is the verb's usage or the
        // quoted word.
        refused("word for the target line", "import 1:0 to line 2", "import <project>");
        refused("target line no number", "import 1:0 to line", "\"line\"");
        refused("project no number", "import x:0 to 0", "\"x\"");
        refused("import without target", "import 1:0", "import <project>");
        refused("offset without value", "copy 0:0x2000 to 1 offset", "copy <source line>");
        refused("other word than offset", "copy 0:0x2000 to 1 shift 5", "copy <source line>");
        refused("source without colon", "copy 0x2000 to 1", "copy <source line>");
        refused("empty text", "", "delete, import or copy");
    }

    // Each row parses with a fresh handler. A refused row only checks that why contains its
    // reason; a valid row checks every field, and that actionText is the text as given.
    void parseAction()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, reason);
        auto project = newProject();
        ImportHandler handler(project.get());
        ImportHandler::actionSetting action;
        QString why;
        QCOMPARE(handler.parseAction(text, action, &why), valid);
        if (!valid) {
            QVERIFY2(why.contains(reason), qPrintable(why));
            return;
        }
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

    // Keys run in the order of their numbers. Starting from 0x2000-0x2004: a1 adds 0x2100, a2
    // copies it to 0x2200, a3 removes 0x2001-0x2003, and a10 removes 0x2100. Sorted as text, a10
    // would run before a2 and leave it nothing to copy.
    void actionsRunInKeyOrder()
    {
        const QString source = writeSourceProject(QStringLiteral("listed.zvqp"));
        auto project = newProject();
        for (quint16 index = 0x2000; index <= 0x2004; ++index)
            QVERIFY(addObject(*project, 0, index, QStringLiteral("o")));
        ImportHandler handler(project.get());
        const QString script = writeScript(QStringLiteral("order.ini"),
                                           "[Projects]\np1=listed.zvqp\n[Actions]\n"
                                           "a1=copy 0:0x2000 to 0 offset 0x100\n"
                                           "a2=copy 0:0x2100 to 0 offset 0x100\n"
                                           "a10=delete 0:0x2100\n"
                                           "a3=DELETE 0:0x2001-0x2003\n");
        QVERIFY(handler.setImportFile(script));
        QVERIFY2(handler.applyImportFile(), qPrintable(handler.getErrorString()));
        // a2 ran before a10, so it had 0x2100 to copy.
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2004, 0x2200}));
        QCOMPARE(handler.getErrorString(), QString());
    }

    // A script that does not read changes nothing and names each line that does not.
    void scriptRefusals_data()
    {
        // Each row appends bad lines to a script that applies on its own. named lists the texts
        // the error must contain, so every refused line is reported, both in the last row.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("named");

        const QByteArray good = "[Projects]\np1=listed.zvqp\n[Actions]\na1=delete 0:0x2000\n";
        QTest::newRow("unknown action") << good + "a2=frobnicate 0:1\n" << QStringList{"a2=frobnicate 0:1"};
        QTest::newRow("one word") << good + "a2=delete\n" << QStringList{"a2=delete"};
        QTest::newRow("word as target line")
            << good + "a2=import 1:0 to line 2\n" << QStringList{"a2=import 1:0 to line 2"};
        QTest::newRow("hex without prefix")
            << good + "a2=delete 0:2000-2FFF\n" << QStringList{"a2=delete 0:2000-2FFF"};
        // A key with no number after its letter is refused for actions and for projects, and so
        // are an unknown option name and an option value that is no boolean.
        QTest::newRow("action key without number") << good + "ax=delete 0:0x2001\n" << QStringList{"ax="};
        QTest::newRow("project key without number") << good + "[Projects]\npx=listed.zvqp\n" << QStringList{"px="};
        QTest::newRow("option no boolean")
            << good + "[Options]\ndelete_objects=maybe\n" << QStringList{"delete_objects=maybe"};
        QTest::newRow("unknown option") << good + "[Options]\ndelete_object=no\n" << QStringList{"delete_object="};
        QTest::newRow("two lines named")
            << good + "a2=delete 0\na3=copy 0:1 to 0 offset 0x10000\n"
            << QStringList{"a2=delete 0", "a3=copy 0:1 to 0 offset 0x10000"};
    }

    void scriptRefusals()
    {
        // setImportFile accepts each of these scripts; the refusal comes from applyImportFile, and
        // the two objects show whether any action ran.
        QFETCH(QByteArray, text);
        QFETCH(QStringList, named);
        QVERIFY(!writeSourceProject(QStringLiteral("listed.zvqp")).isEmpty());
        auto project = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("kept")));
        QVERIFY(addObject(*project, 0, 0x2001, QStringLiteral("kept")));
        ImportHandler handler(project.get());
        QVERIFY(handler.setImportFile(writeScript(QStringLiteral("refused.ini"), text)));
        QVERIFY(!handler.applyImportFile());
        for (const QString &line : named)
            QVERIFY2(handler.getErrorString().contains(line), qPrintable(handler.getErrorString()));
        // Not even the good action before the bad line ran.
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2001}));
    }

    // A script is read as every outside file of 8-bit text; the text of a line it refuses
    // shows how it was read.
    void scriptEncodings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value"); // as read; empty: refused
        QTest::addColumn<bool>("windows1252");
        const QString german = QStringLiteral("Temperatur \u00b0C \u00e4u\u00dfen \u20ac");
        const QString russian = QStringLiteral("Температура охлаждающей жидкости двигателя");
        const auto script = [](const QString &value) {
            return QStringLiteral("[Projects]\np1=listed.zvqp\n[Actions]\na1=delete 0:0x2000\na2=frobnicate %1\n")
                .arg(value);
        };
        // Without the WriteBom flag the encoder writes no byte-order mark, the case the expected
        // error message names.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-8") << script(german).toUtf8() << german << false;
        // A UTF-8 byte-order mark must be skipped, giving the same text with no remark.
        QTest::newRow("UTF-8 marked") << "\xEF\xBB\xBF" + script(german).toUtf8() << german << false;
        // The literal is split after each escape because a hex escape takes every hex digit that
        // follows. These bytes must read back as german, with a remark.
        QTest::newRow("Windows-1252") << QByteArray("[Projects]\np1=listed.zvqp\n[Actions]\na1=delete 0:0x2000\n"
                                                    "a2=frobnicate Temperatur \xB0" "C \xE4u\xDF" "en \x80\n")
                                      << german << true;
        // The UTF-16 rows expect setImportFile to refuse, whatever the script's language.
        QTest::newRow("UTF-16LE") << QByteArray(utf16.encode(script(german))) << QString() << false;
        QTest::newRow("Cyrillic UTF-8") << script(russian).toUtf8() << russian << false;
        QTest::newRow("Cyrillic UTF-16LE") << QByteArray(utf16.encode(script(russian))) << QString() << false;
    }

    // An empty value means setImportFile refuses with the UTF-16 message. Otherwise the script
    // loads, a remark appears only for the Windows-1252 fallback, and a2's refused line, quoted in
    // the error, shows the decoded text.
    void scriptEncodings()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        QFETCH(bool, windows1252);
        QVERIFY(!writeSourceProject(QStringLiteral("listed.zvqp")).isEmpty());
        auto project = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("kept")));
        ImportHandler handler(project.get());
        const QString path = writeScript(QStringLiteral("encoded.ini"), text);
        if (value.isEmpty()) {
            QVERIFY(!handler.setImportFile(path));
            QCOMPARE(handler.getErrorString(),
                     QStringLiteral("The file %1 is UTF-16 little-endian text without a byte-order mark (by its NUL "
                                    "bytes); it is read as UTF-8 or Windows-1252 text: save it in UTF-8.")
                         .arg(path));
            return;
        }
        QVERIFY2(handler.setImportFile(path), qPrintable(handler.getErrorString()));
        QCOMPARE(handler.remarks(),
                 windows1252 ? QStringList{QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.")
                                               .arg(path)}
                             : QStringList());
        QVERIFY(!handler.applyImportFile());
        QVERIFY2(handler.getErrorString().contains(QStringLiteral("a2=frobnicate ") + value),
                 qPrintable(handler.getErrorString()));
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000}));
    }

    // "no" and "off" keep the target's other objects; "yes" deletes them.
    void deleteObjectsOption_data()
    {
        // The option is read in any case; an empty value counts as off, like "0".
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("no") << QByteArray("no") << false;
        QTest::newRow("off") << QByteArray("OFF") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("yes") << QByteArray("yes") << true;
        QTest::newRow("on") << QByteArray("on") << true;
        QTest::newRow("true") << QByteArray("True") << true;
    }

    void deleteObjectsOption()
    {
        QFETCH(QByteArray, option);
        QFETCH(bool, deletes);
        QVERIFY(!writeSourceProject(QStringLiteral("option.zvqp")).isEmpty());
        auto project = newProject();
        auto staging = newProject();
        QVERIFY(addObject(*project, 0, 0x3000, QStringLiteral("own")));
        ImportHandler handler(project.get());
        // importWithDeleteObjects shows that an import with delete_objects fails without a staging
        // database.
        handler.setStagingDataBase(staging.get());
        QVERIFY(handler.setImportFile(writeScript(QStringLiteral("option.ini"),
                                                  "[Projects]\np1=option.zvqp\n[Options]\ndelete_objects="
                                                      + option + "\n[Actions]\na1=import 1:0 to 0\n")));
        QVERIFY2(handler.applyImportFile(), qPrintable(handler.getErrorString()));
        QCOMPARE(project->hasIndex(0, 0x3000), !deletes);
        QVERIFY(project->hasIndex(0, 0x2001));
    }

    // An action that fails stops the script, is named with its reason and leaves the project
    // as it was before it: a missing line, an empty range, and writes the database refuses.
    void actionFailures_data()
    {
        // Each row's error must begin with the failing action's text and " failed: ". The project
        // starts with 0x2000 and 0x2001 and must end just so.
        QTest::addColumn<QByteArray>("actions");
        // SQL run on the project before the script: a trigger that refuses a write.
        QTest::addColumn<QString>("injected");
        QTest::addColumn<QString>("failed");
        // delete_objects: an import deletes what it does not bring.
        QTest::addColumn<bool>("deleting");

        // SQLite triggers that abort the statement: on any insert into Objects0, on any insert
        // into SubObjects0, or on deleting 0x2001 from Objects0.
        const QString refuseInsert =
            QStringLiteral("create trigger refuse before insert on Objects0 begin select raise(abort, 'refused'); end");
        const QString refuseSubInsert = QStringLiteral(
            "create trigger refuse before insert on SubObjects0 begin select raise(abort, 'refused'); end");
        const QString refuseSecondDelete =
            QStringLiteral("create trigger refuse before delete on Objects0 when old.objectindex = 0x2001 "
                           "begin select raise(abort, 'refused'); end");
        QTest::newRow("import into a missing line, then a good one")
            << QByteArray("a1=import 1:0 to 9\na2=import 1:0 to 0\n") << QString() << "import 1:0 to 9 failed: "
            << false;
        // The script lists projects 1 and 2 only, and 2 is plain text, so 7 is unknown and 2
        // cannot be read.
        QTest::newRow("import of an unlisted project")
            << QByteArray("a1=import 7:0 to 0\n") << QString() << "import 7:0 to 0 failed: " << false;
        QTest::newRow("import of an unreadable project")
            << QByteArray("a1=import 2:0 to 0\n") << QString() << "import 2:0 to 0 failed: " << false;
        QTest::newRow("import of a line the other project lacks")
            << QByteArray("a1=import 1:5 to 0\n") << QString() << "import 1:5 to 0 failed: " << false;
        QTest::newRow("import of a line the other project lacks, deleting")
            << QByteArray("a1=import 1:5 to 0\n") << QString() << "import 1:5 to 0 failed: " << true;
        // Nothing lies in 0x3000-0x3fff, which fails the copy, and the delete after it must not
        // take 0x2000.
        QTest::newRow("copy of an empty range, then a delete")
            << QByteArray("a1=copy 0:0x3000-0x3fff to 0\na2=delete 0:0x2000\n") << QString()
            << "copy 0:0x3000-0x3fff to 0 failed: " << false;
        QTest::newRow("copy into a missing line")
            << QByteArray("a1=copy 0:0x2000 to 4\n") << QString() << "copy 0:0x2000 to 4 failed: " << false;
        QTest::newRow("delete on a missing line")
            << QByteArray("a1=delete 5:0x2000-0x2fff\n") << QString() << "delete 5:0x2000-0x2fff failed: "
            << false;
        QTest::newRow("refused write of an import")
            << QByteArray("a1=import 1:0 to 0\n") << refuseInsert << "import 1:0 to 0 failed: " << false;
        // Offset 1 puts 0x2000 onto the existing 0x2001, and the trigger refuses the copy's
        // subindex write.
        QTest::newRow("refused write of a copy onto an existing object")
            << QByteArray("a1=copy 0:0x2000 to 0 offset 1\n") << refuseSubInsert
            << "copy 0:0x2000 to 0 offset 1 failed: " << false;
        QTest::newRow("refused write of a copy, a good action after it")
            << QByteArray("a1=copy 0:0x2000-0x2001 to 0 offset 0x100\na2=delete 0:0x2000\n") << refuseSubInsert
            << "copy 0:0x2000-0x2001 to 0 offset 0x100 failed: " << false;
        QTest::newRow("refused delete of the second object")
            << QByteArray("a1=delete 0:0x2000-0x2001\n") << refuseSecondDelete
            << "delete 0:0x2000-0x2001 failed: " << false;
        // At offset 0x1000 the import brings 0x2000, 0x3000 and 0x3001 and must delete 0x2001,
        // which the trigger refuses. The 0x2000 it wrote must be undone too.
        QTest::newRow("refused delete of an import's left-overs")
            << QByteArray("a1=import 1:0 to 0 offset 0x1000\n") << refuseSecondDelete
            << "import 1:0 to 0 offset 0x1000 failed: " << true;
    }

    void actionFailures()
    {
        QFETCH(QByteArray, actions);
        QFETCH(QString, injected);
        QFETCH(QString, failed);
        QVERIFY(!writeSourceProject(QStringLiteral("failing.zvqp")).isEmpty());
        QVERIFY(!writeScript(QStringLiteral("broken.zvqp"), "no database at all").isEmpty());
        auto project = newProject();
        auto staging = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("kept 2000")));
        QVERIFY(addObject(*project, 0, 0x2001, QStringLiteral("kept 2001")));
        // The trigger is put straight into the project before the handler exists; rows takes any
        // result and is not read.
        if (!injected.isEmpty()) {
            SqlRows rows;
            QVERIFY(project->execQuery(rows, injected));
        }
        QFETCH(bool, deleting);
        ImportHandler handler(project.get());
        handler.setStagingDataBase(staging.get());
        QVERIFY(handler.setImportFile(writeScript(
            QStringLiteral("failing.ini"), "[Projects]\np1=failing.zvqp\np2=broken.zvqp\n[Options]\ndelete_objects="
                                               + QByteArray(deleting ? "yes" : "no") + "\n[Actions]\n" + actions)));
        QVERIFY(!handler.applyImportFile());
        const QString error = handler.getErrorString();
        QVERIFY2(error.startsWith(failed) && error.size() > failed.size(), qPrintable(error));
        // The index list, 0x2000's name and 0x2001's subindexes must all match the state before
        // the script, so a partly done action fails the test.
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000, 0x2001}));
        QCOMPARE(nameOf(*project, 0, 0x2000), QStringLiteral("kept 2000"));
        QCOMPARE(project->getSubIndexList(0, 0x2001), (QList<quint8>{0}));
    }

    // An offset of 0x8000 or more shifts down. A destination outside 0x1000 to 0xFFFF, where
    // no output carries the object or the 16-bit sum would wrap onto another one, fails the
    // action before it writes anything, naming the object; a shift that stays inside replaces
    // what is there, as every copy does.
    void shiftedDestinations_data()
    {
        QTest::addColumn<QByteArray>("actions");
        QTest::addColumn<QString>("failed"); // the error's start; empty: the script applies
        QTest::addColumn<QList<quint16>>("objects");
        const QList<quint16> unchanged{0x2000, 0xF000};
        QTest::newRow("copy shifted down onto 0x0000")
            << QByteArray("a1=copy 0:0x2000 to 0 offset 0xE000\n") << "copy 0:0x2000 to 0 offset 0xE000 failed: "
            << unchanged;
        QTest::newRow("copy shifted up beyond 0xFFFF")
            << QByteArray("a1=copy 0:0xF000 to 0 offset 0x2000\n") << "copy 0:0xF000 to 0 offset 0x2000 failed: "
            << unchanged;
        // The range holds 0x2000 and 0xF000. 0xF000 + 0x1000 leaves the span, so 0x2000 is not
        // moved to 0x3000 either.
        QTest::newRow("copy of a range whose last object leaves it")
            << QByteArray("a1=copy 0:0x2000-0xF000 to 0 offset 0x1000\n")
            << "copy 0:0x2000-0xF000 to 0 offset 0x1000 failed: " << unchanged;
        QTest::newRow("import shifted down onto 0x0000")
            << QByteArray("a1=import 1:0 to 0 offset 0xF000\n") << "import 1:0 to 0 offset 0xF000 failed: "
            << unchanged;
        QTest::newRow("import shifted up beyond 0xFFFF")
            << QByteArray("a1=import 1:0 to 0 offset 0x2000\n") << "import 1:0 to 0 offset 0x2000 failed: "
            << unchanged;
        // 0x2000 + 0xF000 wraps to 0x1000, inside the span, so the copy adds 0x1000; 0xF000 +
        // 0x0FFF is 0xFFFF, the highest index taken.
        QTest::newRow("copy shifted down onto an object") << QByteArray("a1=copy 0:0x2000 to 0 offset 0xF000\n")
                                                          << QString() << QList<quint16>{0x1000, 0x2000, 0xF000};
        QTest::newRow("copy shifted up onto 0xFFFF") << QByteArray("a1=copy 0:0xF000 to 0 offset 0x0FFF\n")
                                                     << QString() << QList<quint16>{0x2000, 0xF000, 0xFFFF};
        // Below 0x1000 neither gen_objdict.c nor the EDS file carries an object: refused alike.
        QTest::newRow("import shifted down onto 0x0001")
            << QByteArray("a1=import 1:0 to 0 offset 0xF001\n") << "import 1:0 to 0 offset 0xF001 failed: "
            << unchanged;
        QTest::newRow("copy shifted down onto 0x0001")
            << QByteArray("a1=copy 0:0x2000 to 0 offset 0xE001\n") << "copy 0:0x2000 to 0 offset 0xE001 failed: "
            << unchanged;
        // 0x1000 + 0xFFFF wraps to 0x0FFF, one below the lowest index allowed, so an offset of
        // 0xFFFF acts as a shift down by one and is refused.
        QTest::newRow("import shifted down by one onto 0x0fff")
            << QByteArray("a1=import 1:0 to 0 offset 0xFFFF\n") << "import 1:0 to 0 offset 0xFFFF failed: "
            << unchanged;
    }

    // The braces end the source database right after it is saved, before the script opens the
    // file.
    void shiftedDestinations()
    {
        QFETCH(QByteArray, actions);
        QFETCH(QString, failed);
        QFETCH(QList<quint16>, objects);
        {
            auto source = newProject();
            QVERIFY(source);
            QVERIFY(addObject(*source, 0, 0x1000, QStringLiteral("low")));
            QVERIFY(addObject(*source, 0, 0xF000, QStringLiteral("high")));
            QVERIFY(source->saveDatabase(dir.filePath(QStringLiteral("shifted.zvqp"))));
        }
        auto project = newProject();
        auto staging = newProject();
        QVERIFY(addObject(*project, 0, 0x2000, QStringLiteral("a")));
        QVERIFY(addObject(*project, 0, 0xF000, QStringLiteral("z")));
        ImportHandler handler(project.get());
        handler.setStagingDataBase(staging.get());
        QVERIFY(handler.setImportFile(
            writeScript(QStringLiteral("shifted.ini"), "[Projects]\np1=shifted.zvqp\n[Actions]\n" + actions)));
        const bool applied = handler.applyImportFile();
        const QString error = handler.getErrorString();
        // The list spans 0 to 0xFFFF so that an object shifted below 0x1000 would show.
        QCOMPARE(project->getIndexList(0, 0, 0xFFFF), objects);
        if (failed.isEmpty()) {
            QVERIFY2(applied, qPrintable(error));
            return;
        }
        QVERIFY(!applied);
        // The reason must be the out-of-range landing, not some other failure.
        QVERIFY2(error.startsWith(failed) && error.contains(QLatin1String("lands outside 0x1000 to 0xffff")),
                 qPrintable(error));
    }

    // Calls parseAction and processCopy directly, without a script. With offset 1, 0x2000 goes to
    // 0x2001 and 0x2001 to 0x2002; 0x2002 ends as "b", so the old 0x2001 was read before it was
    // overwritten.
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
            // Without a staging database the same script fails and both old objects stay.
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

    // A listed file that does not exist does not stop setImportFile. Importing unlisted project 7
    // fails, and with delete_objects on, the target's 0x2000 is kept.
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
        QVERIFY(handler.getErrorString().startsWith(QStringLiteral("import 7:0 to 0 failed: ")));
        QCOMPARE(project->getIndexList(0), (QList<quint16>{0x2000}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProjectImport)
#include "tst_projectimport.moc"
