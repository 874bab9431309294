/*
 * Tests DCFWriter, which edits an INI-style CANopen DCF file opened with setDCFFile and saves the
 * changes with writeFile. Each test writes a small file into a temporary folder, lets the writer
 * change it and reads it back with QSettings, comparing every key as a sorted section/key=value
 * line. Opening a file drops all ParameterValue and Denotation keys in any letter case.
 * setParameterValue and setDenotation only change sections that already exist. Added objects go
 * into lower-case sections, while existence checks and deleting match any letter case. Without a
 * file the bool edits return false, the void updates change nothing, and writeFile still succeeds.
 */
#include "dcfwriter.h"
#include "corpuspath.h"

#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path, or an empty string if the content was not fully written, so a failed setup
// shows up as a failed setDCFFile.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content, const QString &name = "device.dcf")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return path;
}

// Every key of the file as "section/key=value", sorted; read back by a fresh reader.
QStringList contents(const QString &path)
{
    // QSettings names each key as section/key.
    QSettings settings(path, QSettings::IniFormat);
    QStringList lines;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        // Values with commas read as lists.
        const QVariant value = settings.value(key);
        // Joining with commas gives back a comma-separated value as one piece of text, so the
        // lines compare as text.
        lines << key + '=' + (value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString());
    }
    lines.sort();
    return lines;
}

QStringList sectionContents(const QString &path, const QString &section)
{
    QStringList lines;
    // Keeps one section's keys without the "section/" prefix, so "2000/ParameterName=x" becomes
    // "ParameterName=x"; the match is case-sensitive, so "1a00" and "1A00" stay apart.
    for (const QString &line : contents(path)) {
        if (line.startsWith(section + '/'))
            lines << line.mid(section.size() + 1);
    }
    return lines;
}

QStringList sections(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    // Lists the section names.
    QStringList groups = settings.childGroups();
    groups.sort();
    return groups;
}

} // namespace

class TestDCFWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingForgetsValuesAndDenotations();
    void missingFileKeepsTheEarlierOne();
    void nothingWithoutAFile();
    void existence();
    void setParameterValue_data();
    void setParameterValue();
    void objectsAndSubObjects();
    void deleting();
    void optionalObjects_data();
    void optionalObjects();
    void commissioningAndOtherSettings();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void corpusRoundTrip();
};

void TestDCFWriter::openingForgetsValuesAndDenotations()
{
    QTemporaryDir dir;
    // Keys named ParameterValue or Denotation go in every letter case; every other key and section
    // stays.
    const QString path = writeFile(dir, "[1000]\nParameterName=Device type\nParameterValue=0x191\nDenotation=dt\n"
                                        "[2000sub1]\nPARAMETERVALUE=5\nparametervalue=6\nDENOTATION=x\nAccessType=rw\n"
                                        "[DeviceInfo]\nVendorName=vorlin\n");
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    QVERIFY(writer.writeFile());
    QCOMPARE(contents(path), (QStringList{"1000/ParameterName=Device type", "2000sub1/AccessType=rw",
                                          "DeviceInfo/VendorName=vorlin"}));
}

void TestDCFWriter::missingFileKeepsTheEarlierOne()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[2000]\nParameterName=x\n");
    DCFWriter writer;
    // Without a file there is nothing to write, and that is no failure.
    QVERIFY(writer.writeFile());
    // A missing path fails, and so does a folder.
    QVERIFY(!writer.setDCFFile(dir.filePath("missing.dcf")));
    QVERIFY(!writer.setDCFFile(dir.path()));
    QVERIFY(writer.setDCFFile(path));
    // A failed open keeps the earlier file: the next edit and write still go to path, and the
    // missing file is never created.
    QVERIFY(!writer.setDCFFile(dir.filePath("missing.dcf")));
    writer.setParameterValue(0x2000, 0, "7", QString());
    QVERIFY(writer.writeFile());
    QCOMPARE(sectionContents(path, "2000"), (QStringList{"ParameterName=x", "ParameterValue=7"}));
    QVERIFY(!QFile::exists(dir.filePath("missing.dcf")));
}

void TestDCFWriter::nothingWithoutAFile()
{
    DCFWriter writer;
    QVERIFY(!writer.existIndex(0x1000));
    QVERIFY(!writer.existSub(0x1000, 0));
    QVERIFY(!writer.addIndex(0x2000, CAN::DT_UNSIGNED8, CANopen::OC_VAR, "x", 0));
    QVERIFY(!writer.addNVArray(0x2000, CAN::DT_UNSIGNED8, "x", 1));
    QVERIFY(!writer.addSub(0x2000, 0, CAN::DT_UNSIGNED8, "x", "rw", false, "1"));
    QVERIFY(!writer.addNVSub(0x2000, 0, CAN::DT_UNSIGNED8, "x", "rw", "1"));
    QVERIFY(!writer.delIndex(0x2000));
    QVERIFY(!writer.delSub(0x2000, 0));
    QVERIFY(!writer.setParameterValue(0x2000, 0, "1", "d"));
    QVERIFY(!writer.setDenotation(0x2000, 0, "d"));
    writer.updateDeviceCommisioning(500, 1, "net", 1, "node");
    writer.updateOptionalObjects({0x1003});
    writer.updateOtherSettings("DeviceInfo", "VendorName", "x");
    QVERIFY(writer.writeFile());
}

void TestDCFWriter::existence()
{
    QTemporaryDir dir;
    DCFWriter writer;
    // Section names match in any letter case and sub-indices are hex, so "1a00SUBa" is sub-index
    // 10 of 0x1A00.
    QVERIFY(writer.setDCFFile(writeFile(dir, "[1A00]\nSubNumber=2\n[1A00sub1]\nAccessType=rw\n[1a00SUBa]\nx=1\n")));
    QVERIFY(writer.existIndex(0x1A00));
    QVERIFY(writer.existSub(0x1A00, 1));
    QVERIFY(writer.existSub(0x1A00, 10));
    // SubNumber=2 does not matter: sub-index 2 has no section of its own, so it does not exist.
    QVERIFY(!writer.existSub(0x1A00, 2));
    QVERIFY(!writer.existIndex(0x1A01));
    // 0x1A0 is a different index and does not find the "1A00" section.
    QVERIFY(!writer.existIndex(0x1A0));
}

void TestDCFWriter::setParameterValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("denotation");
    QTest::addColumn<QString>("section");   // where the keys land; empty: nowhere
    QTest::addColumn<QStringList>("written");

    const QByteArray record = "[1A00]\nSubNumber=2\n[1A00sub1]\nAccessType=rw\n";
    // The writer finds the sub-object in whatever letter case the file uses and writes into that
    // section.
    QTest::newRow("sub-object, index upper case") << record << 1 << "0x60000108" << "map" << "1A00sub1"
                                                  << QStringList{"Denotation=map", "ParameterValue=0x60000108"};
    QTest::newRow("sub-object, all upper case") << QByteArray("[1A00]\n[1A00SUB1]\nAccessType=rw\n") << 1 << "5"
                                                << "" << "1A00SUB1" << QStringList{"ParameterValue=5"};
    QTest::newRow("sub-object, lower case") << QByteArray("[1a00]\n[1a00sub1]\nAccessType=rw\n") << 1 << "5" << ""
                                            << "1a00sub1" << QStringList{"ParameterValue=5"};
    QTest::newRow("sub-index 0 of the record") << QByteArray("[1A00]\nSubNumber=1\n[1A00sub0]\nAccessType=rw\n") << 0
                                               << "1" << "" << "1A00sub0" << QStringList{"ParameterValue=1"};
    QTest::newRow("sub-index 0 of a variable") << QByteArray("[2000]\nAccessType=rw\n") << 0 << "9" << ""
                                               << "2000" << QStringList{"ParameterValue=9"};
    QTest::newRow("only a denotation") << record << 1 << "" << "named" << "1A00sub1"
                                       << QStringList{"Denotation=named"};
    // With an empty value and an empty denotation nothing is written, yet the call still returns
    // true.
    QTest::newRow("nothing to write") << record << 1 << "" << "" << "" << QStringList();
    // A missing sub-object is no failure either: the call returns true and writes nothing.
    QTest::newRow("no such sub-object") << record << 2 << "5" << "d" << "" << QStringList();
    // A variable has only sub-index 0, so sub-index 1 finds no section.
    QTest::newRow("sub-index 1 of a variable") << QByteArray("[2000]\nAccessType=rw\n") << 1 << "5" << "" << ""
                                               << QStringList();
}

void TestDCFWriter::setParameterValue()
{
    QFETCH(QByteArray, file);
    QFETCH(int, subIndex);
    QFETCH(QString, value);
    QFETCH(QString, denotation);
    QFETCH(QString, section);
    QFETCH(QStringList, written);
    // Rows with a [2000] file address the variable 0x2000; all other rows address the record
    // 0x1A00.
    const ushort index = file.startsWith("[2000]") ? 0x2000 : 0x1A00;
    // A row without a value also runs through setDenotation, which must give the same file.
    for (bool viaDenotation : {false, true}) {
        if (viaDenotation && !value.isEmpty())
            continue;
        QTemporaryDir dir;
        const QString path = writeFile(dir, file);
        // Read before opening; the setup files hold no value or denotation keys, so opening
        // removes nothing and the expected content is the old keys plus the written ones.
        const QStringList before = contents(path);
        const QStringList sectionsBefore = sections(path);
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(path));
        if (viaDenotation)
            QVERIFY(writer.setDenotation(index, uchar(subIndex), denotation));
        else
            QVERIFY(writer.setParameterValue(index, uchar(subIndex), value, denotation));
        QVERIFY(writer.writeFile());
        // No section is ever created, and only the resolved one changes.
        QCOMPARE(sections(path), sectionsBefore);
        QStringList expected = before;
        for (const QString &key : written)
            expected << section + '/' + key;
        expected.sort();
        QCOMPARE(contents(path), expected);
    }
}

void TestDCFWriter::objectsAndSubObjects()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[1A00]\nParameterName=old\n");
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    // The record gets ObjectType=9 and the NV array ObjectType=8, while each sub-object gets 7.
    QVERIFY(writer.addIndex(0x1A00, CAN::DT_UNSIGNED32, CANopen::OC_RECORD, "TPDO mapping", 2));
    QVERIFY(writer.addNVArray(0x2000, CAN::DT_UNSIGNED8, "Outputs", 4));
    // The true flag gives PDOMapping=0x1 and false gives 0x0; data types are written in hex, with
    // UNSIGNED8 as 0x5 and UNSIGNED32 as 0x7.
    QVERIFY(writer.addSub(0x1A00, 0, CAN::DT_UNSIGNED8, "Count", "rw", true, "3"));
    QVERIFY(writer.addSub(0x1A00, 1, CAN::DT_UNSIGNED32, "Entry 1", "rw", true, "0x60000108"));
    // No value is given, so the section has neither ParameterValue nor DefaultValue.
    QVERIFY(writer.addSub(0x1A00, 2, CAN::DT_UNSIGNED32, "Entry 2", "ro", false, QString()));
    QVERIFY(writer.addNVSub(0x2000, 0, CAN::DT_UNSIGNED8, "Count", "const", "4"));
    // Sub-index 10 becomes the lower-case hex section "2000suba", and DT_UNSIGNED40 is written as
    // DataType=0x18.
    QVERIFY(writer.addNVSub(0x2000, 10, CAN::DT_UNSIGNED40, "Output 10", "rw", QString()));
    QVERIFY(writer.writeFile());

    // A lower-case section, also where the file spells the index in upper case.
    QCOMPARE(sectionContents(path, "1a00"), (QStringList{"ObjectType=9", "ParameterName=TPDO mapping", "SubNumber=2"}));
    QCOMPARE(sectionContents(path, "1A00"), QStringList{"ParameterName=old"});
    QCOMPARE(sectionContents(path, "2000"), (QStringList{"ObjectType=8", "ParameterName=Outputs", "SubNumber=4"}));
    QCOMPARE(sectionContents(path, "1a00sub0"),
             (QStringList{"AccessType=rw", "DataType=0x5", "DefaultValue=3", "Denotation=Count", "ObjectType=7",
                          "PDOMapping=0x1", "ParameterName=Count", "ParameterValue=3"}));
    QCOMPARE(sectionContents(path, "1a00sub1"),
             (QStringList{"AccessType=rw", "DataType=0x7", "Denotation=Entry 1", "ObjectType=7", "PDOMapping=0x1",
                          "ParameterName=Entry 1", "ParameterValue=0x60000108"}));
    QCOMPARE(sectionContents(path, "1a00sub2"),
             (QStringList{"AccessType=ro", "DataType=0x7", "Denotation=Entry 2", "ObjectType=7", "PDOMapping=0x0",
                          "ParameterName=Entry 2"}));
    QCOMPARE(sectionContents(path, "2000sub0"),
             (QStringList{"AccessType=const", "DataType=0x5", "Denotation=Count", "ObjectType=7", "PDOMapping=0x0",
                          "ParameterName=Count", "ParameterValue=4"}));
    QCOMPARE(sectionContents(path, "2000suba"),
             (QStringList{"AccessType=rw", "DataType=0x18", "Denotation=Output 10", "ObjectType=7", "PDOMapping=0x1",
                          "ParameterName=Output 10"}));
}

void TestDCFWriter::deleting()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[1a00]\nx=1\n[1A00]\nx=1\n[1a00sub1]\nx=1\n[1A00sub1]\nx=1\n"
                                        "[1a00suba]\nx=1\n[1A00SUBA]\nx=1\n[1A00subA]\nx=1\n[1a00subb]\nx=1\n");
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    // delIndex removes the main section in every letter case but no sub-object sections;
    // delSub(10) removes every spelling of sub-index 10 ("a" or "A", "sub" or "SUB") and nothing
    // else.
    QVERIFY(writer.delIndex(0x1A00));
    QVERIFY(writer.delSub(0x1A00, 10));
    QVERIFY(writer.delSub(0x1A00, 12)); // not there: nothing changes
    QVERIFY(writer.writeFile());
    QCOMPARE(sections(path), (QStringList{"1A00sub1", "1a00sub1", "1a00subb"}));
}

void TestDCFWriter::optionalObjects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("five listed") << QByteArray("[OptionalObjects]\nSupportedObjects=5\n1=0x1003\n2=0x1005\n3=0x1006\n"
                                               "4=0x1014\n5=0x1017\n");
    // A count in hex, or one that does not match the entries, leaves no old entry behind.
    QTest::newRow("count in hex") << QByteArray("[OptionalObjects]\nSupportedObjects=0x05\n1=0x1003\n2=0x1005\n"
                                                "3=0x1006\n4=0x1014\n5=0x1017\n");
    QTest::newRow("count too low") << QByteArray("[OptionalObjects]\nSupportedObjects=2\n1=0x1003\n2=0x1005\n"
                                                 "3=0x1006\n");
    // With no section yet, the update creates it.
    QTest::newRow("no section") << QByteArray("[1000]\nx=1\n");
}

void TestDCFWriter::optionalObjects()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = writeFile(dir, file);
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    // Duplicates are dropped and the entries sorted and written as lower-case hex: {0x1A00,
    // 0x1003, 0x1A00} gives 1=0x1003, 2=0x1a00 and a count of 2.
    writer.updateOptionalObjects({0x1A00, 0x1003, 0x1A00});
    QVERIFY(writer.writeFile());
    QCOMPARE(sectionContents(path, "OptionalObjects"), (QStringList{"1=0x1003", "2=0x1a00", "SupportedObjects=2"}));
    // An empty list leaves only SupportedObjects=0 and removes the entries written before.
    writer.updateOptionalObjects({});
    QVERIFY(writer.writeFile());
    QCOMPARE(sectionContents(path, "OptionalObjects"), QStringList{"SupportedObjects=0"});
}

void TestDCFWriter::commissioningAndOtherSettings()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[DeviceComissioning]\nNodeID=0x01\n[DeviceInfo]\nVendorName=old\n");
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    // The values fill Baudrate, NetNumber, NetworkName, NodeID and NodeName in decimal, so the old
    // NodeID=0x01 becomes 5.
    writer.updateDeviceCommisioning(500, 2, "Line A", 5, "Node five");
    // Sets one key in a named section.
    writer.updateOtherSettings("DeviceInfo", "VendorName", "vorlin");
    QVERIFY(writer.writeFile());
    QCOMPARE(sectionContents(path, "DeviceComissioning"), (QStringList{"Baudrate=500", "NetNumber=2",
                                                                       "NetworkName=Line A", "NodeID=5",
                                                                       "NodeName=Node five"}));
    QCOMPARE(sectionContents(path, "DeviceInfo"), QStringList{"VendorName=vorlin"});
}

void TestDCFWriter::writeFailureIsReported_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only file") << true;
    // The settings would create a missing folder again; a file in its place stops them.
    QTest::newRow("folder replaced by a file") << false;
}

void TestDCFWriter::writeFailureIsReported()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString folder = dir.filePath("sub");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/device.dcf";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[2000]\nAccessType=rw\n");
    }
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(path));
    writer.setParameterValue(0x2000, 0, "5", QString());
    // Made read-only only after the edit, so that writeFile is the step that fails.
    if (readOnly) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Some users, such as root on Unix, can still open read-only files, and then the failure
        // cannot be produced.
        if (QFile(path).open(QIODevice::ReadWrite))
            QSKIP("this user may write read-only files");
    } else {
        QVERIFY(QDir(folder).removeRecursively());
        // An empty file that takes the folder's name.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(!writer.writeFile());
    if (readOnly) {
        // The file on disk is unchanged (a reader in this process would share the pending changes).
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[2000]\nAccessType=rw\n"));
    }
}

void TestDCFWriter::corpusRoundTrip()
{
    // The test is skipped when the corpus folder is missing.
    const QDir corpus(qzwCorpusPath("/eds"));
    if (!corpus.exists())
        QSKIP("no corpus beside the project");
    QTemporaryDir dir;
    int files = 0;
    QDirIterator it(corpus.path(), {QStringLiteral("*.dcf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Numbered copies in the temporary folder leave the corpus untouched and keep equal names
        // from different subfolders apart.
        const QString path = dir.filePath(QStringLiteral("%1.dcf").arg(files++));
        QVERIFY(QFile::copy(source, path));
        QStringList expected;
        // Every key whose name contains parametervalue or denotation in any letter case is
        // expected to go, because opening removes them.
        for (const QString &line : contents(path)) {
            const QString key = line.section('=', 0, 0);
            if (!key.contains("parametervalue", Qt::CaseInsensitive) && !key.contains("denotation", Qt::CaseInsensitive))
                expected << line;
        }
        DCFWriter writer;
        QVERIFY2(writer.setDCFFile(path), qPrintable(source));
        QVERIFY2(writer.writeFile(), qPrintable(source));
        QCOMPARE(contents(path), expected);

        // A value set on an existing sub-object reads back from its own section.
        const QStringList groups = sections(path);
        for (const QString &group : groups) {
            bool isIndex = false;
            // Only groups shaped like "1A00sub1" are used: four hex digits, "sub" in any letter
            // case, then a hex sub-index. The first such group is tested, and then the loop stops.
            const ushort index = group.left(4).toUShort(&isIndex, 16);
            bool isSub = false;
            const uchar sub = uchar(group.mid(7).toUShort(&isSub, 16));
            if (!isIndex || !isSub || group.mid(4, 3).toLower() != "sub")
                continue;
            QVERIFY(writer.setParameterValue(index, sub, "0x2a", "set by test"));
            QVERIFY(writer.writeFile());
            QSettings reader(path, QSettings::IniFormat);
            QCOMPARE(reader.value(group + "/ParameterValue").toString(), QStringLiteral("0x2a"));
            QCOMPARE(reader.value(group + "/Denotation").toString(), QStringLiteral("set by test"));
            break;
        }
    }
    // At least one DCF file must have been found.
    QVERIFY(files > 0);
}

QTEST_MAIN(TestDCFWriter)
#include "tst_dcfwriter.moc"
