#include "projecttransformer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Writes an INI file of "[group]" headers and "key=value" lines into dir.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return path;
}

ObjectDataBase::SUBINDEX_DATA_T sub(const QString &name, const QString &value, const QString &nameKey = QString())
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.defaultvalue = value;
    if (!nameKey.isEmpty())
        data.metadata.insert(QStringLiteral("Name_sub"), nameKey);
    return data;
}

} // namespace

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
    void secondRunStartsAfresh();

private:
    // Runs the transformer on the configuration text (written as "config.ini"); extra files
    // are written beside it first.
    int run(const QString &config, const QMap<QString, QString> &extraFiles = {}, const QString &master = QString());
    std::unique_ptr<ObjectDataBase> output();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ProjectTransformer> transformer;
    std::unique_ptr<QSignalSpy> errors;
    QString masterPath;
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
    QVERIFY(master.addSubIndex(0, 0x2000, 0, sub("Highest sub-index", "5")));
    for (quint8 i = 1; i <= 5; ++i)
        QVERIFY(master.addSubIndex(0, 0x2000, i, sub(QStringLiteral("Entry %1").arg(i), QString::number(i * 10),
                                                     QStringLiteral("entry%1").arg(i))));
    ObjectDataBase::INDEX_DATA_T small = motor;
    small.name = QStringLiteral("Small");
    small.objecttype = CANopen::OC_VAR;
    QVERIFY(master.addIndex(0, 0x00A0, small));
    QVERIFY(master.addSubIndex(0, 0x00A0, 0, sub("Small value", "7")));
    QVERIFY(master.addIndex(0, 0x1018, ObjectDataBase::INDEX_DATA_T{}));
    for (quint8 i = 0; i <= 3; ++i)
        QVERIFY(master.addSubIndex(0, 0x1018, i, sub(QStringLiteral("Identity %1").arg(i), "0")));
    QVERIFY(master.setIndexMetadata(0, 0x1018, {{QStringLiteral("Group_obj"), QStringLiteral("Identity")}}));
    QVERIFY(master.setDescriptionSetting(QStringLiteral("FileName"), QStringLiteral("master.eds")));
    masterPath = dir->filePath("master.zvqp");
    QVERIFY(master.saveDatabase(masterPath));
    outputPath = dir->filePath("out.zvqp");
    transformer.reset(new ProjectTransformer);
    errors.reset(new QSignalSpy(transformer.get(), &ProjectTransformer::newError));
}

int TestProjectTransformer::run(const QString &config, const QMap<QString, QString> &extraFiles, const QString &master)
{
    for (auto file = extraFiles.cbegin(); file != extraFiles.cend(); ++file)
        writeFile(*dir, file.key(), file.value());
    transformer->setConfigFile(writeFile(*dir, QStringLiteral("config.ini"), config));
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
    QTest::newRow("no includes") << master + "csv1=none.csv\n[Info]\na=info.ini\n" << "" << "out.zvqp" << 5
                                 << "Config file malformated.";
    QTest::newRow("include in upper case") << master + "[Includes]\na=objects.INI\n" << "" << "out.zvqp" << 5
                                           << "Config file malformated.";
    QTest::newRow("master missing") << "[Project]\nmasterproject=gone.zvqp\n[Includes]\na=o.ini\n" << "" << "out.zvqp"
                                    << 1 << "Master file not found.";
    QTest::newRow("master not named") << "[Includes]\na=o.ini\n" << "" << "out.zvqp" << 2 << "Master file not set.";
    QTest::newRow("config missing") << "" << "nothing.ini" << "out.zvqp" << 3 << "Config file not found.";
    QTest::newRow("config not set") << "" << "-" << "out.zvqp" << 4 << "Config file not set.";
    QTest::newRow("output not set") << master << "" << "" << 6 << "Output file not set.";
    QTest::newRow("master no project") << "[Project]\nmasterproject=config.ini\n[Includes]\na=o.ini\n" << ""
                                       << "out.zvqp" << 7 << "Master database error.";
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
    QTest::newRow("own group") << "[Motors]\n0x2000=x\n" << true << "";
    QTest::newRow("other group") << "[Pumps]\n0x2000=x\n" << false << "Faulty object description 0x2000";
    QTest::newRow("low index") << "[Pumps]\n0x00A0=x\n" << false << "Faulty object description 0xa0";
    QTest::newRow("missing object") << "[Motors]\n0x3000=x\n" << false << "Faulty object description 0x3000";
    QTest::newRow("octal key") << "[Motors]\n020000=x\n" << true << "";
}

void TestProjectTransformer::objectsCopiedByGroup()
{
    QFETCH(QString, objects);
    QFETCH(bool, copied);
    QFETCH(QString, error);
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
    QCOMPARE(QDir::currentPath(), QFileInfo(dir->path()).canonicalFilePath());
}

void TestProjectTransformer::subObjectsSelectedByName()
{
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
    QCOMPARE(transformer->getErrorString(), QStringLiteral("INI file malformated"));
}

void TestProjectTransformer::callersMasterWins()
{
    ObjectDataBase other;
    QVERIFY(other.createNewDataBase());
    QVERIFY(other.saveDatabase(dir->filePath("other.zvqp")));
    // The configuration names a master without object 0x2000; the caller's has it.
    QCOMPARE(run("[Project]\nmasterproject=other.zvqp\n[Includes]\na=objects.ini\n",
                 {{"objects.ini", "[Motors]\n0x2000=x\n"}}, masterPath),
             0);
    QCOMPARE(transformer->getMasterFile(), masterPath);
    auto out = output();
    QVERIFY(out);
    QVERIFY(out->hasIndex(0, 0x2000));
}

void TestProjectTransformer::infoAndCsvReachOutput()
{
    const QString config = "[Project]\nmasterproject=master.zvqp\ncsv1=objects.csv\ncsvmissing=gone.csv\n"
                           "[Includes]\na=objects.ini\n[Info]\na=info.ini\n";
    const QString info = "[FileInfo]\nFileName=device.eds\nDescription=\"O'Brien; DROP TABLE x\"\n"
                         "[DeviceInfo]\nVendorNumber=0x1234\nProductNumber=42\nRevisionNumber=7\n"
                         "VendorName=Vorlin\n";
    const QString csv = "index,sub,objectcode,datatype,edsname,value\n"
                        "0x2100,0,VARIABLE,UNSIGNED8,Extra,5\n"
                        "c,0x2101,0x2100\n";
    QCOMPARE(run(config, {{"objects.ini", "[Identity]\n0x1018=x\n"}, {"info.ini", info}, {"objects.csv", csv}}), 0);
    auto out = output();
    QVERIFY(out);
    QCOMPARE(out->getDescriptionSetting("FileName"), QStringLiteral("device.eds"));
    QCOMPARE(out->getDescriptionSetting("Description"), QStringLiteral("O'Brien; DROP TABLE x"));
    QCOMPARE(out->getDescriptionSetting("VendorName"), QStringLiteral("Vorlin"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 1), QStringLiteral("0x1234"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 2), QStringLiteral("42"));
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x1018, 3), QStringLiteral("7"));
    QVERIFY2(out->hasIndex(0, 0x2100), qPrintable(errors->isEmpty() ? QString() : errors->first().first().toString()));
    // The file's copy line is applied too.
    QCOMPARE(out->getSubIndexDefaultValue(0, 0x2101, 0), QStringLiteral("5"));

    // An info entry that is no INI stops the run before anything is written.
    QVERIFY(QFile::remove(outputPath));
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
    QVERIFY(!errors->isEmpty());
}

void TestProjectTransformer::secondRunStartsAfresh()
{
    // Working copies of the projects of this process.
    const auto workingFiles = [] {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .entryList({"vwkdatatemp_*"}, QDir::Files)
            .size();
    };
    const QString config = "[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n";
    QCOMPARE(run(config, {{"objects.ini", "[Motors]\n0x2000=x\n"}}), 0);
    const int afterFirst = workingFiles();
    QVERIFY(afterFirst > 0);
    QCOMPARE(run(config, {{"objects.ini", "[Identity]\n0x1018=x\n"}}), 0);
    // The databases of the first run are gone, with their working files.
    QCOMPARE(workingFiles(), afterFirst);
    auto out = output();
    QVERIFY(out);
    QVERIFY(!out->hasIndex(0, 0x2000));
    QVERIFY(out->hasIndex(0, 0x1018));
}

QTEST_GUILESS_MAIN(TestProjectTransformer)
#include "tst_projecttransformer.moc"
