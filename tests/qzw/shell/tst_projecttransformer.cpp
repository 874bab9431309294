/*
 * Checks ProjectTransformer end to end. Each test saves a master database in a fresh temporary
 * folder and writes a configuration INI plus the object, sub-INI, info and CSV files it includes.
 * It then sets the config, master and output paths and calls transform(). The returned code and
 * getErrorString() tell how a run ended, and a QSignalSpy records the per-object messages sent
 * through newError. The output database is then reopened to see what was copied. The master holds
 * record 0x2000 in group Motors with five named entries, 0x00A0, record 0x1018 in group Identity,
 * and 0x2300, which has no sub-objects.
 */
#include "projecttransformer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Writes an INI file of "[group]" headers and "key=value" lines into dir.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    // Returns the path, or an empty string when the file cannot be opened.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return path;
}

// A non-empty nameKey is stored as Name_sub metadata, the name a SUB_AUSWAHL line picks a
// sub-object by; for example, entry5 selects Entry 5.
ObjectDataBase::SUBINDEX_DATA_T sub(const QString &name, const QString &value, const QString &nameKey = QString())
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.defaultvalue = value;
    if (!nameKey.isEmpty())
        data.metadata.insert(QStringLiteral("Name_sub"), nameKey);
    return data;
}

// Makes the newest project database of the process (the output of a run in progress) refuse
// the writes to each table, or to "table:event" for one kind of write.
bool refuseOutputWrites(const QStringList &tables)
{
    // The number is compared as an integer, so among db3 and db12 the loop picks db12, which plain
    // text ordering would not.
    static const QRegularExpression connection(QStringLiteral("^db(\\d+)$"));
    QString newest;
    // Starting at -1 lets a connection named db0 count as newest.
    int number = -1;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QRegularExpressionMatch match = connection.match(name);
        if (match.hasMatch() && match.captured(1).toInt() > number) {
            number = match.captured(1).toInt();
            newest = name;
        }
    }
    // Passing false uses the connection as the run left it, without trying to open it.
    QSqlQuery query(QSqlDatabase::database(newest, false));
    for (const QString &entry : tables) {
        const QString table = entry.section(':', 0, 0);
        const QString only = entry.section(':', 1);
        // An entry "SubObjects0:insert" gives only an insert trigger on SubObjects0, while a bare
        // "Objects0" gives three triggers. Each trigger aborts its statement with the message
        // refused, and its name holds table and event, so no two names clash.
        for (const QString &event : only.isEmpty() ? QStringList{"insert", "update", "delete"} : QStringList{only})
            if (!query.exec(QStringLiteral("create trigger refuse_%1_%2 before %2 on %1 begin "
                                           "select raise(abort, 'refused'); end")
                                .arg(table, event)))
                return false;
    }
    return true;
}

} // namespace

// The slots share the master, transformer and spy built in init; each test calls run one or more
// times and inspects the output.
class TestProjectTransformer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void runEndsWithCode_data();
    void runEndsWithCode();
    void objectsCopiedByGroup_data();
    void objectsCopiedByGroup();
    void subObjectsSelectedByName();
    void subIniIncludesReplaceOwnSelection();
    void callersMasterWins();
    void infoAndCsvReachOutput();
    void failedSaveIsOutputError();
    void failedObjectCopyIsNamed_data();
    void failedObjectCopyIsNamed();
    void csvCopiesObjectWithoutSubObjects();
    void secondRunStartsAfresh();

private:
    // Runs the transformer on the configuration text (written as "config.ini"); extra files
    // are written beside it first.
    int run(const QString &config, const QMap<QString, QString> &extraFiles = {}, const QString &master = QString());
    // Reopens the output database, or returns null when it cannot be opened, so callers QVERIFY
    // the result before use.
    std::unique_ptr<ObjectDataBase> output();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ProjectTransformer> transformer;
    // Records every newError emission of the current transformer; it is recreated together with
    // the transformer in each init.
    std::unique_ptr<QSignalSpy> errors;
    // Path of the saved master; callersMasterWins passes it as the caller's master.
    QString masterPath;
    // Where every run writes; runEndsWithCode may blank it for a single row.
    QString outputPath;
};

void TestProjectTransformer::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    ObjectDataBase master;
    QVERIFY(master.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T motor;
    motor.name = QStringLiteral("Motor");
    motor.objecttype = CANopen::OC_RECORD;
    motor.metadata.insert(QStringLiteral("Group_obj"), QStringLiteral("Motors"));
    QVERIFY(master.addIndex(0, 0x2000, motor));
    // Sub-index 0 stores the highest sub-index, 5, which matches the five entries added next.
    QVERIFY(master.addSubIndex(0, 0x2000, 0, sub("Highest sub-index", "5")));
    // Entry i gets default i*10 and name key entryi; for example, Entry 5 has 50 and key entry5.
    for (quint8 i = 1; i <= 5; ++i)
        QVERIFY(master.addSubIndex(0, 0x2000, i, sub(QStringLiteral("Entry %1").arg(i), QString::number(i * 10),
                                                     QStringLiteral("entry%1").arg(i))));
    // Copying motor keeps the Motors group, so 0x00A0 belongs to Motors too.
    ObjectDataBase::INDEX_DATA_T small = motor;
    small.name = QStringLiteral("Small");
    small.objecttype = CANopen::OC_VAR;
    QVERIFY(master.addIndex(0, 0x00A0, small));
    QVERIFY(master.addSubIndex(0, 0x00A0, 0, sub("Small value", "7")));
    // 0x1018 starts empty; its four sub-objects and its Identity group are added afterwards, and
    // the info file later fills sub-objects 1 to 3.
    QVERIFY(master.addIndex(0, 0x1018, ObjectDataBase::INDEX_DATA_T{}));
    for (quint8 i = 0; i <= 3; ++i)
        QVERIFY(master.addSubIndex(0, 0x1018, i, sub(QStringLiteral("Identity %1").arg(i), "0")));
    QVERIFY(master.setIndexMetadata(0, 0x1018, {{QStringLiteral("Group_obj"), QStringLiteral("Identity")}}));
    // A legal object without sub-objects.
    ObjectDataBase::INDEX_DATA_T bare = motor;
    bare.name = QStringLiteral("Bare");
    QVERIFY(master.addIndex(0, 0x2300, bare));
    // The master's FileName reaches the output unless an info file replaces it.
    QVERIFY(master.setDescriptionSetting(QStringLiteral("FileName"), QStringLiteral("master.eds")));
    masterPath = dir->filePath("master.zvqp");
    QVERIFY(master.saveDatabase(masterPath));
    outputPath = dir->filePath("out.zvqp");
    transformer.reset(new ProjectTransformer);
    // The spy is made right after the transformer, so it sees every emission of this test.
    errors.reset(new QSignalSpy(transformer.get(), &ProjectTransformer::newError));
}

int TestProjectTransformer::run(const QString &config, const QMap<QString, QString> &extraFiles, const QString &master)
{
    // Extra files are written first so that they exist when the configuration names them.
    for (auto file = extraFiles.cbegin(); file != extraFiles.cend(); ++file)
        writeFile(*dir, file.key(), file.value());
    transformer->setConfigFile(writeFile(*dir, QStringLiteral("config.ini"), config));
    // An empty master leaves the choice to the configuration's masterproject entry.
    transformer->setMasterFile(master);
    transformer->setOutputFile(outputPath);
    return transformer->transform();
}

std::unique_ptr<ObjectDataBase> TestProjectTransformer::output()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->openDataBase(outputPath))
        return nullptr;
    return db;
}

void TestProjectTransformer::runEndsWithCode_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("configPath");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString master = QStringLiteral("[Project]\nmasterproject=master.zvqp\n");
    // A project group without an Includes group is malformed, even when csv and Info entries are
    // present.
    QTest::newRow("no includes") << master + "csv1=none.csv\n[Info]\na=info.ini\n" << "" << "out.zvqp" << 5
                                 << "Config file malformated.";
    // An include named objects.INI is rejected, so the upper-case ending does not count.
    QTest::newRow("include in upper case") << master + "[Includes]\na=objects.INI\n" << "" << "out.zvqp" << 5
                                           << "Config file malformated.";
    QTest::newRow("master missing") << "[Project]\nmasterproject=gone.zvqp\n[Includes]\na=o.ini\n" << "" << "out.zvqp"
                                    << 1 << "Master file not found.";
    QTest::newRow("master not named") << "[Includes]\na=o.ini\n" << "" << "out.zvqp" << 2 << "Master file not set.";
    QTest::newRow("config missing") << "" << "nothing.ini" << "out.zvqp" << 3 << "Config file not found.";
    QTest::newRow("config not set") << "" << "-" << "out.zvqp" << 4 << "Config file not set.";
    QTest::newRow("output not set") << master << "" << "" << 6 << "Output file not set.";
    // The master path points at the configuration INI itself, which is no project database.
    QTest::newRow("master no project") << "[Project]\nmasterproject=config.ini\n[Includes]\na=o.ini\n" << ""
                                       << "out.zvqp" << 7 << "Master database error.";
    // The output's folder does not exist, so the output database cannot be created.
    QTest::newRow("output folder missing") << master + "[Includes]\na=o.ini\n" << "" << "no/such/folder/out.zvqp"
                                           << 8 << "Output database error.";
}

void TestProjectTransformer::runEndsWithCode()
{
    QFETCH(QString, config);
    QFETCH(QString, configPath);
    QFETCH(QString, output);
    QFETCH(int, code);
    QFETCH(QString, text);
    const QString configFile = writeFile(*dir, QStringLiteral("config.ini"), config);
    // An empty configPath uses the written file, "-" sets no path at all, and any other name gives
    // a path in the folder that was never written.
    transformer->setConfigFile(configPath.isEmpty() ? configFile
                                                    : configPath == "-" ? QString() : dir->filePath(configPath));
    outputPath = output.isEmpty() ? QString() : dir->filePath(output);
    transformer->setOutputFile(outputPath);
    QCOMPARE(transformer->transform(), code);
    QCOMPARE(transformer->getErrorString(), text);
    QVERIFY(!QFile::exists(dir->filePath("out.zvqp")));
}

void TestProjectTransformer::objectsCopiedByGroup_data()
{
    QTest::addColumn<QString>("objects");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("error");
    // An object is copied only when the INI lists it under its own group; any other case gives
    // exactly one message.
    QTest::newRow("own group") << "[Motors]\n0x2000=x\n" << true << "";
    QTest::newRow("other group") << "[Pumps]\n0x2000=x\n" << false << "Faulty object description 0x2000";
    // The message prints the index in lower-case hex without padding, so 0x00A0 appears as 0xa0.
    QTest::newRow("low index") << "[Pumps]\n0x00A0=x\n" << false << "Faulty object description 0xa0";
    QTest::newRow("missing object") << "[Motors]\n0x3000=x\n" << false << "Faulty object description 0x3000";
    // The key 020000 is read as octal, which is 8192 or 0x2000, so it still finds the Motors
    // record.
    QTest::newRow("octal key") << "[Motors]\n020000=x\n" << true << "";
}

void TestProjectTransformer::objectsCopiedByGroup()
{
    QFETCH(QString, objects);
    QFETCH(bool, copied);
    QFETCH(QString, error);
    // A faulty object does not fail the run: it still returns 0 with No error and is reported only
    // through newError.
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n", {{"objects.ini", objects}}), 0);
    QCOMPARE(transformer->getErrorString(), QStringLiteral("No error"));
    auto out = output();
    QVERIFY(out);
    QCOMPARE(out->hasIndex(0, 0x2000), copied);
    if (copied)
        QCOMPARE(out->getSubIndexList(0, 0x2000), QList<quint8>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(errors->size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(errors->first().first().toString(), error);
    // The master's settings come along.
    QCOMPARE(out->getDescriptionSetting("FileName"), QStringLiteral("master.eds"));
    // After a run the process's current directory is the temporary folder; canonicalFilePath
    // resolves links so the form matches currentPath.
    QCOMPARE(QDir::currentPath(), QFileInfo(dir->path()).canonicalFilePath());
}

void TestProjectTransformer::subObjectsSelectedByName()
{
    // Sub1=entry5 puts Entry 5 (default 50) at sub-index 1 and Sub3=entry2 puts Entry 2 (default
    // 20) at 3, while Sub4=unknown matches nothing and is left out, giving 0, 1 and 3.
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n",
                 {{"objects.ini", "[SUB_AUSWAHL]\nSub1=entry5\nSub3=entry2\nSub4=unknown\n[Motors]\n0x2000=x\n"}}),
             0);
    auto out = output();
    QVERIFY(out);
    QCOMPARE(out->getSubIndexList(0, 0x2000), QList<quint8>({0, 1, 3}));
    ObjectDataBase::SUBINDEX_DATA_T first;
    QVERIFY(out->getSubIndex(0, 0x2000, 1, first));
    QCOMPARE(first.name, QStringLiteral("Entry 5"));
    QCOMPARE(first.defaultvalue, QStringLiteral("50"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x2000, 3), QStringLiteral("20"));
    // Sub-index 0 holds the highest sub-index now present.
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("3"));
}

void TestProjectTransformer::subIniIncludesReplaceOwnSelection()
{
    // The sub INI's Sub2=entry4 replaces the file's own Sub1=entry1, leaving only sub-index 2,
    // with Entry 4's default of 40.
    const QString objects = "[Includes_Sub_INI]\na=subs.ini\n[SUB_AUSWAHL]\nSub1=entry1\n[Motors]\n0x2000=x\n";
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n",
                 {{"objects.ini", objects}, {"subs.ini", "[SUB_AUSWAHL]\nSub2=entry4\n"}}),
             0);
    auto out = output();
    QVERIFY(out);
    QCOMPARE(out->getSubIndexList(0, 0x2000), QList<quint8>({0, 2}));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x2000, 2), QStringLiteral("40"));

    // A sub INI named without "ini" makes the object INI fail; the others still run.
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\nb=ident.ini\n",
                 {{"objects.ini", "[Includes_Sub_INI]\na=subs.txt\n[Motors]\n0x2000=x\n"},
                  {"ident.ini", "[Identity]\n0x1018=x\n"}}),
             9);
    // The failing object INI decides both the returned code and this text.
    QCOMPARE(transformer->getErrorString(), QStringLiteral("INI file malformated"));
}

void TestProjectTransformer::callersMasterWins()
{
    ObjectDataBase other;
    QVERIFY(other.createNewDataBase());
    // This master is empty, so the configuration's choice alone could not supply 0x2000.
    QVERIFY(other.saveDatabase(dir->filePath("other.zvqp")));
    // The configuration names a master without object 0x2000; the caller's has it.
    QCOMPARE(run("[Project]\nmasterproject=other.zvqp\n[Includes]\na=objects.ini\n",
                 {{"objects.ini", "[Motors]\n0x2000=x\n"}}, masterPath),
             0);
    // getMasterFile reports the caller's path rather than the configuration's.
    QCOMPARE(transformer->getMasterFile(), masterPath);
    auto out = output();
    QVERIFY(out);
    QVERIFY(out->hasIndex(0, 0x2000));
}

void TestProjectTransformer::infoAndCsvReachOutput()
{
    // csvmissing names a file that is never written, yet the run still returns 0.
    const QString config = "[Project]\nmasterproject=master.zvqp\ncsv1=objects.csv\ncsvmissing=gone.csv\n"
                           "[Includes]\na=objects.ini\n[Info]\na=info.ini\n";
    // The description holds a quote and a semicolon and must reach the output exactly as written,
    // without its enclosing double quotes.
    const QString info = "[FileInfo]\nFileName=device.eds\nDescription=\"O'Brien; DROP TABLE x\"\n"
                         "[DeviceInfo]\nVendorNumber=0x1234\nProductNumber=42\nRevisionNumber=7\n"
                         "VendorName=Vorlin\n";
    // One row creates 0x2100 sub-index 0 with value 5; the line starting with c copies 0x2100 to
    // 0x2101.
    const QString csv = "index,sub,objectcode,datatype,edsname,value\n"
                        "0x2100,0,VARIABLE,UNSIGNED8,Extra,5\n"
                        "c,0x2101,0x2100\n";
    QCOMPARE(run(config, {{"objects.ini", "[Identity]\n0x1018=x\n"}, {"info.ini", info}, {"objects.csv", csv}}), 0);
    auto out = output();
    QVERIFY(out);
    QCOMPARE(out->getDescriptionSetting("FileName"), QStringLiteral("device.eds"));
    QCOMPARE(out->getDescriptionSetting("Description"), QStringLiteral("O'Brien; DROP TABLE x"));
    QCOMPARE(out->getDescriptionSetting("VendorName"), QStringLiteral("Vorlin"));
    // DeviceInfo fills identity sub-objects 1 to 3 with vendor, product and revision, keeping the
    // text as written, so 0x1234 stays hexadecimal.
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 1), QStringLiteral("0x1234"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 2), QStringLiteral("42"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 3), QStringLiteral("7"));
    // On failure the first reported message is shown to explain the missing object.
    QVERIFY2(out->hasIndex(0, 0x2100), qPrintable(errors->isEmpty() ? QString() : errors->first().first().toString()));
    // The file's copy line is applied too.
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x2101, 0), QStringLiteral("5"));

    // An info entry that is no INI stops the run before anything is written.
    QVERIFY(QFile::remove(outputPath));
    // Removing the first output beforehand lets the check below prove that this run wrote nothing.
    QCOMPARE(run(config + "b=info.txt\n"), 5);
    QVERIFY(!QFile::exists(outputPath));
}

void TestProjectTransformer::failedSaveIsOutputError()
{
    // A folder where the output file should be: the save fails and nothing says completed.
    QVERIFY(QDir(dir->path()).mkdir("out.zvqp"));
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n",
                 {{"objects.ini", "[Motors]\n0x2000=x\n"}}),
             8);
    QCOMPARE(transformer->getErrorString(), QStringLiteral("Output database error."));
    // The failed save is also announced through newError.
    QVERIFY(!errors->isEmpty());
}

// Object 0x2000 is copied by a first object INI; a second names an object of another group, and
// from its error on the output refuses the given writes; a third copies 0x2000 again. A copy
// that fails is named, nothing is copied onto the object of the first copy, and the run ends
// with the output's error and writes nothing.
void TestProjectTransformer::failedObjectCopyIsNamed_data()
{
    QTest::addColumn<QString>("again");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("named");
    const QString subs = "[SUB_AUSWAHL]\nSub1=entry5\n[Motors]\n0x2000=x\n";
    // A bare table name refuses every insert, update and delete on it.
    const QStringList objectRefused{"Objects0", "SubObjects0"};
    QTest::newRow("with sub-objects, object refused")
        << "[Motors]\n0x2000=x\n" << objectRefused << 8 << QStringList{"Cannot copy 0x2000: "};
    QTest::newRow("selected sub-objects, object refused") << subs << objectRefused << 8
                                                          << QStringList{"Cannot copy 0x2000: "};
    // Only inserts into SubObjects0 are refused, so the selected sub-object and then sub-index 0
    // each fail and are named with source and target; for example, Sub1=entry5 gives 0x2000:5 to
    // 0x2000:1.
    QTest::newRow("selected sub-objects, sub-object refused")
        << subs << QStringList{"SubObjects0:insert"} << 8
        << QStringList{"Cannot copy 0x2000:5 to 0x2000:1: ", "Cannot copy 0x2000:0 to 0x2000:0: "};
    // Plain paths: an object named twice is copied twice; a sub-object it lacks is named only.
    QTest::newRow("named twice") << "[Motors]\n0x2000=x\n" << QStringList() << 0 << QStringList();
    // 0x2300 has no sub-objects, so both sub-object copies are named, yet the run returns 0 and
    // writes the file.
    QTest::newRow("selected sub-object missing")
        << "[SUB_AUSWAHL]\nSub1=entry5\n[Motors]\n0x2300=x\n" << QStringList() << 0
        << QStringList{"Cannot copy 0x2300:5 to 0x2300:1", "Cannot copy 0x2300:0 to 0x2300:0"};
}

void TestProjectTransformer::failedObjectCopyIsNamed()
{
    QFETCH(QString, again);
    QFETCH(QStringList, refused);
    QFETCH(int, code);
    QFETCH(QStringList, named);
    bool refusing = false;
    // The triggers are made from the first faulty-object message on, while the run is still going,
    // so first.ini's copy succeeds and again.ini's meets the refusal; the flag keeps them from
    // being made twice.
    connect(transformer.get(), &ProjectTransformer::newError, this, [&](const QString &text) {
        if (!refusing && text.startsWith("Faulty object description"))
            refusing = refuseOutputWrites(refused);
    });
    QCOMPARE(run("[Project]\nmasterproject=master.zvqp\n[Includes]\na=first.ini\nb=faulty.ini\nc=again.ini\n",
                 {{"first.ini", "[Motors]\n0x2000=x\n"}, {"faulty.ini", "[Pumps]\n0x2000=x\n"}, {"again.ini", again}}),
             code);
    // This confirms the triggers really were created, so the checks below test a refused output.
    QVERIFY(refusing);
    QStringList said;
    for (const QList<QVariant> &error : std::as_const(*errors))
        said << error.first().toString();
    QCOMPARE(said.first(), QStringLiteral("Faulty object description 0x2000"));
    // The count is the single faulty-object message plus one message per named copy.
    QCOMPARE(said.size(), named.size() + 1);
    // A failed write comes with its reason.
    for (qsizetype i = 0; i < named.size(); ++i)
        QVERIFY2(said.at(i + 1).startsWith(named.at(i)) && (code == 0 || said.at(i + 1).size() > named.at(i).size()),
                 qPrintable(said.at(i + 1)));
    // The output file exists exactly when the run returned 0.
    QCOMPARE(QFile::exists(outputPath), code == 0);
}

// A copy line of the project's CSV list copies an object that has no sub-objects like any other.
void TestProjectTransformer::csvCopiesObjectWithoutSubObjects()
{
    const QString config = "[Project]\nmasterproject=master.zvqp\ncsv1=objects.csv\n[Includes]\na=objects.ini\n";
    const QString csv = "index,sub,objectcode,datatype,edsname,value\n"
                        "0x2100,0,VARIABLE,UNSIGNED8,Extra,5\n"
                        "c,0x2301,0x2300\n";
    QCOMPARE(run(config, {{"objects.ini", "[Motors]\n0x2300=x\n"}, {"objects.csv", csv}}), 0);
    auto out = output();
    QVERIFY(out);
    // The copy keeps the source's name Bare and, like the source, has no sub-objects.
    QCOMPARE(out->getIndexName(0, 0x2301), QStringLiteral("Bare"));
    QVERIFY(out->getSubIndexList(0, 0x2301).isEmpty());
}

void TestProjectTransformer::secondRunStartsAfresh()
{
    // Working copies of the projects of this process.
    const auto workingFiles = [] {
        // Counts the files named vwkdatatemp_* in the application's local data folder.
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .entryList({"vwkdatatemp_*"}, QDir::Files)
            .size();
    };
    const QString config = "[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n";
    QCOMPARE(run(config, {{"objects.ini", "[Motors]\n0x2000=x\n"}}), 0);
    const int afterFirst = workingFiles();
    // The first run must have left working files, or the equality below would prove nothing.
    QVERIFY(afterFirst > 0);
    QCOMPARE(run(config, {{"objects.ini", "[Identity]\n0x1018=x\n"}}), 0);
    // The databases of the first run are gone, with their working files.
    QCOMPARE(workingFiles(), afterFirst);
    auto out = output();
    QVERIFY(out);
    // The second output holds only what the second run copied, so 0x2000 from the first run is
    // absent.
    QVERIFY(!out->hasIndex(0, 0x2000));
    QVERIFY(out->hasIndex(0, 0x1018));
}

// No window is needed here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestProjectTransformer)
#include "tst_projecttransformer.moc"
