/*
 * Exercises the EDS generator against a project database built from the shared fixture, checking
 * the written file as text, one bracketed section at a time, or as an INI file through QSettings.
 * init gives each slot a fresh database and temporary output folder. Each slot then runs the
 * generator through the generate helper, the generateText wrapper or the generator factory.
 * cleanup deletes both again, but leaves the folder on disk after a failure so the written files
 * can be inspected. Every expected line follows from the fixture plus the database changes the
 * slot itself makes, so slots never depend on one another or on their order.
 */
#include "edstestsupport.h"

#include "generation/generatorfactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace EdsTest;

// Every private slot after init works on its own database and output folder, so the expected text
// of one slot never includes another slot's changes.
class tst_EdsGenerator : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object: created in init and deleted in cleanup, so each slot starts from
    // the fixture alone.
    ObjectDataBase *db = nullptr;
    // Output folder of the current slot; every generate call in this file writes here, or into a
    // subfolder the slot creates below it.
    QTemporaryDir *dir = nullptr;

    QString generateText(const QString &variant = QString(), bool canFd = false, bool classical = false)
    {
        const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"), 0, variant, canFd, classical);
        if (run.error)
            return QStringLiteral("<error %1>").arg(run.errorText);
        return readText(run.path);
    }
    // The lines of one section, without its header, up to the next section.
    static QStringList section(const QString &text, const QString &name)
    {
        // Splits on '\n' only and compares whole lines, so a header must stand alone on its line;
        // a trailing blank or a '\r' after it keeps it from matching.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // indexOf finds the first header of that name only; a repeated section further down is
        // never read by this helper.
        const qsizetype start = lines.indexOf(QLatin1Char('[') + name + QLatin1Char(']'));
        QStringList result;
        // A missing section yields a one-line marker instead of an empty list, so a comparison
        // fails naming the section, and an expected empty section cannot pass by accident.
        if (start < 0)
            return {QStringLiteral("<no section %1>").arg(name)};
        // Collection stops at the next line that starts with '['. Blank lines are dropped, so
        // "[A]\nx=1\n\ny=2\n[B]" gives {"x=1", "y=2"}; ";;" comment lines are kept.
        for (qsizetype i = start + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1Char('[')); ++i) {
            if (!lines.at(i).isEmpty())
                result.append(lines.at(i));
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The generator writes these names into the file's first line and into the default
        // comment, which headerInfoAndLists and defaultComment expect as "qzwtest" and "testorg".
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
        QCoreApplication::setOrganizationName(QStringLiteral("testorg"));
    }
    void init()
    {
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        QVERIFY(buildFixture(db));
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // A failed slot keeps its folder so the generated files stay for inspection; otherwise
        // QTemporaryDir removes it when deleted.
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        delete dir;
        delete db;
    }

    void fileNames_data();
    void fileNames();
    void classicalVariantKeepsCanFdFile();
    void headerInfoAndLists();
    void objectSections();
    void nodeIdForms_data();
    void nodeIdForms();
    void commissioningNodeId_data();
    void commissioningNodeId();
    void variantFilter();
    void canFdObjectsAndClassical1000();
    void commentLines();
    void defaultComment();
    void creationTimeIs12HourClock();
    void lineBreaksCannotStartSections();
    void parsesAsIniWithEveryListedObject();
    void failedWriteIsRunError();
    void fileNamePartsStayInOutputFolder_data();
    void fileNamePartsStayInOutputFolder();
    void importedFileIsNeverReplaced();
    void pluggedIntoFactory();
};

void tst_EdsGenerator::fileNames_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("classical");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QString() << false << false << "dev.eds";
    QTest::newRow("multi-line") << QString() << false << true << "dev_1.eds";
    QTest::newRow("classical") << QString() << true << false << "dev_classical.eds";
    QTest::newRow("classical multi-line") << QString() << true << true << "dev_1_classical.eds";
    QTest::newRow("variant") << "X" << false << false << "dev_X.eds";
    QTest::newRow("variant multi-line") << "X" << false << true << "dev_1_X.eds";
    QTest::newRow("variant classical") << "X" << true << false << "dev_X_classical.eds";
    QTest::newRow("variant classical multi-line") << "X" << true << true << "dev_1_X_classical.eds";
}

void tst_EdsGenerator::fileNames()
{
    QFETCH(QString, variant);
    QFETCH(bool, classical);
    QFETCH(bool, multiLine);
    QFETCH(QString, name);

    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(buildFixture(db, 1));
    // canFd is always the opposite of classical, so each row asks for exactly one of the two kinds
    // of file.
    const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"), multiLine ? 1 : 0,
                                      variant, !classical, classical, multiLine);
    QVERIFY2(!run.error, qPrintable(run.errorText));
    // The folder holds exactly the one expected file; its name puts the line number first, then
    // the variant, then "_classical", as in "dev_1_X_classical.eds".
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{name});
    // Whatever the file's own name, the file information names the project's EDS.
    QVERIFY(readText(dir->filePath(name)).contains(QStringLiteral("\nFileName=dev.eds\n")));
}

void tst_EdsGenerator::classicalVariantKeepsCanFdFile()
{
    // 0x2200 belongs to variant X only, so both runs with variant X have variant content; 0x1030
    // is an object that only the CAN FD file may carry.
    Object o = object(QStringLiteral("Variant only"), 7);
    o.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("X"));
    QVERIFY(db->addIndex(0, 0x2200, o));
    QVERIFY(db->addSubIndex(0, 0x2200, 0, sub(QStringLiteral("v"), 5, QStringLiteral("rw"), QStringLiteral("1"))));
    QVERIFY(db->addIndex(0, 0x1030, object(QStringLiteral("FD object"), 7)));

    // The driver's order: the CAN FD file, then the classical one.
    QVERIFY(!generate(db, dir->path(), QStringLiteral("dev"), 0, QStringLiteral("X"), true, false).error);
    // The classical file is written second into the same folder and must leave the CAN FD file in
    // place: afterwards the FD file still has [1030] and the classical one does not.
    QVERIFY(!generate(db, dir->path(), QStringLiteral("dev"), 0, QStringLiteral("X"), false, true).error);
    QVERIFY(readText(dir->filePath(QStringLiteral("dev_X.eds"))).contains(QStringLiteral("[1030]")));
    QVERIFY(!readText(dir->filePath(QStringLiteral("dev_X_classical.eds"))).contains(QStringLiteral("[1030]")));
}

void tst_EdsGenerator::headerInfoAndLists()
{
    const QString text = generateText();
    QVERIFY(text.startsWith(QStringLiteral("; EDS file for dev - generated by qzwtest ")));
    // The line before the FileInfo header is blank, with or without a trailing space.
    QVERIFY(text.contains(QStringLiteral(" \n[FileInfo]\n")) || text.contains(QStringLiteral("\n[FileInfo]\n")));

    const QStringList fileInfo = section(text, QStringLiteral("FileInfo"));
    // Entries 0 to 4 are fixed. Entries 5 to 8, among them the creation and modification times,
    // change with every run, so the check resumes at entry 9 with the two author entries.
    QCOMPARE(fileInfo.mid(0, 5), (QStringList{"FileName=dev.eds", "FileVersion=3", "FileRevision=7",
                                              "EDSVersion=4.0", "Description=EDS"}));
    QCOMPARE(fileInfo.mid(9), (QStringList{"CreatedBy=Tester", "ModifiedBy=Tester 2"}));
    // Values keep their semicolons and commas as written; nothing after a ';' is cut off.
    QCOMPARE(section(text, QStringLiteral("Comments")),
             (QStringList{"Lines=2", "Line1=First comment line", "Line2=second; with semicolon"}));

    // Items the project lacks are written as 0 where CiA 306 wants a number or a boolean.
    QCOMPARE(section(text, QStringLiteral("DeviceInfo")),
             (QStringList{"VendorName=ACME; Devices", "VendorNumber=0x00001234",
                          "ProductName=Widget, Mk 2, \"blue\"", "ProductNumber=42",
                          "RevisionNumber=0x00010002", "OrderCode=W-2", "BaudRate_10=0",
                          "BaudRate_20=0", "BaudRate_50=0", "BaudRate_125=1",
                          "BaudRate_250=1", "BaudRate_500=0", "BaudRate_800=0",
                          "BaudRate_1000=0", "NrOfRxPDO=1",
                          "NrOfTxPDO=1", "SimpleBootupSlave=1", "SimpleBootupMaster=0",
                          "LSS_Supported=1", "Granularity=8", "DynamicChannelsSupported=0",
                          "GroupMessaging=0"}));
    // All seven Dummy entries are written, each as 0 or 1.
    QCOMPARE(section(text, QStringLiteral("DummyUsage")),
             (QStringList{"Dummy0001=0", "Dummy0002=1", "Dummy0003=0", "Dummy0004=0", "Dummy0005=0",
                          "Dummy0006=0", "Dummy0007=0"}));
    // Each list starts with SupportedObjects, then entries numbered from 1 in ascending index
    // order, written as "0x" plus four lower-case hex digits.
    QCOMPARE(section(text, QStringLiteral("MandatoryObjects")),
             (QStringList{"SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018"}));
    QCOMPARE(section(text, QStringLiteral("ManufacturerObjects")),
             (QStringList{"SupportedObjects=3", "1=0x2000", "2=0x2001", "3=0x2100"}));
    // "0x1a00" shows the lower case of the hex digits; 0x6000 sits in the optional list next to
    // the PDO objects.
    QCOMPARE(section(text, QStringLiteral("OptionalObjects")),
             (QStringList{"SupportedObjects=5", "1=0x1400", "2=0x1600", "3=0x1800", "4=0x1a00",
                          "5=0x6000"}));

    // A mapping object with 254 or more entries means group messaging; empty Granularity is 0.
    QVERIFY(db->setSubIndexDefaultValue(0, 0x1600, 0, QStringLiteral("0xFE")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Granularity"), QString()));
    const QStringList info = section(generateText(), QStringLiteral("DeviceInfo"));
    QVERIFY(info.contains(QStringLiteral("GroupMessaging=1")));
    QVERIFY(info.contains(QStringLiteral("Granularity=0")));

    // Empty, missing or unreadable numbers and booleans: 0, never an empty value.
    for (const char *item : {"FileVersion", "FileRevision", "LSS_Supported", "Dummy0002", "BaudRate_125"})
        QVERIFY(db->setDescriptionSetting(QLatin1String(item), QString()));
    // "many" is no number, so Granularity falls back to 0 just like an empty value.
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("many")));
    // Removing sub-index 1 of 0x1018 turns VendorNumber into 0, so the generator takes
    // VendorNumber from that sub-index.
    QVERIFY(db->deleteSubIndex(0, 0x1018, 1, false));
    const QString empty = generateText();
    QVERIFY(section(empty, QStringLiteral("FileInfo")).contains(QStringLiteral("FileVersion=0")));
    QVERIFY(section(empty, QStringLiteral("FileInfo")).contains(QStringLiteral("FileRevision=0")));
    const QStringList emptyInfo = section(empty, QStringLiteral("DeviceInfo"));
    // VendorNumber=0 is written in this short form, while a present vendor number above is padded
    // to eight hex digits.
    for (const char *line : {"VendorNumber=0", "BaudRate_125=0", "LSS_Supported=0", "Granularity=0"})
        QVERIFY2(emptyInfo.contains(QLatin1String(line)), line);
    QVERIFY(section(empty, QStringLiteral("DummyUsage")).contains(QStringLiteral("Dummy0002=0")));
}

void tst_EdsGenerator::objectSections()
{
    // 0x2300 gets a sub-index with writedefaulttoeds 1 but defaultineds false; its expected
    // section below shows DataType=5 and no DefaultValue line.
    Sub typed = sub(QStringLiteral("Three bits"), 101, QStringLiteral("rw"), QStringLiteral("1"));
    typed.writedefaulttoeds = 1;
    typed.defaultineds = false;
    QVERIFY(db->addIndex(0, 0x2300, object(QStringLiteral("Typed"), 7)));
    QVERIFY(db->addSubIndex(0, 0x2300, 0, typed));
    // The same sub is reused for 0x2301: the eds_datatype metadata makes the written DataType 7,
    // writedefaulttoeds 2 writes the default, and the stored "|x0102" comes out as "0102".
    typed.metadata.insert(QStringLiteral("eds_datatype"), QStringLiteral("0x0007"));
    typed.defaultvalue = QStringLiteral("|x0102");
    typed.writedefaulttoeds = 2;
    // "$I" in an object name is replaced by the index in hex, so "Typed $I" at 0x2301 is written
    // as "Typed 2301".
    QVERIFY(db->addIndex(0, 0x2301, object(QStringLiteral("Typed $I"), 7)));
    QVERIFY(db->addSubIndex(0, 0x2301, 0, typed));

    const QString text = generateText();
    // An ARRAY or RECORD section gives ParameterName, ObjectType and SubNumber, then its
    // description as ";;" lines, one per line of text.
    QCOMPARE(section(text, QStringLiteral("2000")),
             (QStringList{"ParameterName=Outputs", "ObjectType=8", "SubNumber=4",
                          ";;Digital outputs", ";;of the first bank"}));
    // Sub-index 0 of an array above 0x1FFF holds the highest sub-index written.
    QCOMPARE(section(text, QStringLiteral("2000sub0")),
             (QStringList{"ParameterName=Number of outputs", "ObjectType=7", "DataType=5",
                          "AccessType=ro", "PDOMapping=0", "DefaultValue=3"}));
    // An entry with limits writes LowLimit and HighLimit after DefaultValue; the access type "rww"
    // is kept as stored.
    QCOMPARE(section(text, QStringLiteral("2000sub1")),
             (QStringList{"ParameterName=Output 1", "ObjectType=7", "DataType=5",
                          "AccessType=rww", "PDOMapping=1", "DefaultValue=0", "LowLimit=0",
                          "HighLimit=200"}));
    // Sub-section names use lower-case hex without leading zeros, so sub-index 10 of 0x1a00 is
    // "[1a00suba]".
    QCOMPARE(section(text, QStringLiteral("1a00suba")).first(), QStringLiteral("ParameterName=Mapping entry 10"));
    // A VAR has no sub-sections: 0x2100 and its sub-index 0 are written as one section, with
    // ObjFlags and a single description line.
    QCOMPARE(section(text, QStringLiteral("2100")),
             (QStringList{"ParameterName=Text; with semicolon", "ObjectType=7", "DataType=9",
                          "AccessType=rw", "PDOMapping=0", "DefaultValue=a;b, c=d", "ObjFlags=3",
                          ";;Kept once"}));
    QCOMPARE(section(text, QStringLiteral("2300")),
             (QStringList{"ParameterName=Typed", "ObjectType=7", "DataType=5", "AccessType=rw",
                          "PDOMapping=0"}));
    QCOMPARE(section(text, QStringLiteral("2301")),
             (QStringList{"ParameterName=Typed 2301", "ObjectType=7", "DataType=7", "AccessType=rw",
                          "PDOMapping=0", "DefaultValue=0102"}));
    // A VAR whose object and sub-index 0 share a description carries it once.
    QVERIFY(db->setSubIndexDefaultValue(0, 0x6000, 0, QStringLiteral("-5")));
    Object analogue;
    QVERIFY(db->getIndex(0, 0x6000, analogue));
    analogue.description = QStringLiteral("Sub text");
    // addIndex on an index that already exists stores the changed object, which is how these tests
    // edit fixture objects.
    QVERIFY(db->addIndex(0, 0x6000, analogue));
    QCOMPARE(generateText().count(QStringLiteral(";;Sub text\n")), 1);
}

void tst_EdsGenerator::nodeIdForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    // Every stored form is written as "$NODEID+" followed by the offset as stored: upper case, no
    // blanks, node-ID first. A plain number passes unchanged.
    QTest::newRow("standard") << "$NODEID+0x180" << "$NODEID+0x180";
    QTest::newRow("lower case") << "$nodeid+0x180" << "$NODEID+0x180";
    QTest::newRow("blanks") << "$NodeId + 0x200" << "$NODEID+0x200";
    QTest::newRow("offset first") << "0x280+$NODEID" << "$NODEID+0x280";
    QTest::newRow("offset first, blanks") << "0x80000280 + $nodeid" << "$NODEID+0x80000280";
    QTest::newRow("plain number") << "0x180" << "0x180";
}

void tst_EdsGenerator::nodeIdForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);

    Sub cobId = sub(QStringLiteral("COB-ID"), 7, QStringLiteral("rw"), stored);
    // The limits are set to the same expression, so LowLimit and HighLimit must be normalised
    // exactly like DefaultValue.
    cobId.limitineds = true;
    cobId.lowlimit = stored;
    cobId.uplimit = stored;
    // This replaces sub-index 1 of 0x1800, which the fixture already holds.
    QVERIFY(db->addSubIndex(0, 0x1800, 1, cobId));
    const QStringList lines = section(generateText(), QStringLiteral("1800sub1"));
    // On failure the section's lines are printed joined by '|'.
    QVERIFY2(lines.contains(QStringLiteral("DefaultValue=") + written), qPrintable(lines.join('|')));
    QVERIFY(lines.contains(QStringLiteral("LowLimit=") + written));
    QVERIFY(lines.contains(QStringLiteral("HighLimit=") + written));
}

void tst_EdsGenerator::commissioningNodeId_data()
{
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<QString>("additional");
    QTest::addColumn<QStringList>("section");
    QTest::addColumn<int>("sections");

    // 16 writes a DeviceComissioning section with that node-ID; 255 and an empty setting write
    // none. The user's own section in AdditionalSections takes the place of the generated one, so
    // the header still appears once, with the user's NodeID=5.
    QTest::newRow("node-id 16") << "16" << QString() << QStringList{QStringLiteral("NodeID=16")} << 1;
    QTest::newRow("node-id by LSS") << "255" << QString() << QStringList() << 0;
    QTest::newRow("node-id by function") << "" << QString() << QStringList() << 0;
    QTest::newRow("user's own section wins")
        << "16" << "[DeviceComissioning]\nNodeID=5\n" << QStringList{QStringLiteral("NodeID=5")} << 1;
}

void tst_EdsGenerator::commissioningNodeId()
{
    QFETCH(QString, nodeId);
    QFETCH(QString, additional);
    QFETCH(QStringList, section);
    QFETCH(int, sections);

    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), nodeId));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("AdditionalSections"), additional, 0));
    const QString text = generateText();
    // Counting the headers catches a duplicated section as well as a missing one.
    QCOMPARE(text.count(QLatin1String("[DeviceComissioning]")), sections);
    if (sections > 0)
        QCOMPARE(this->section(text, QStringLiteral("DeviceComissioning")), section);

    // Readers resolve the node-id values with it: 1800sub1 is "$NODEID+0x180".
    if (nodeId == QLatin1String("16") && additional.isEmpty()) {
        // QSettings reads the file as a plain INI reader would, so the node-ID and the expression
        // can both be taken from it.
        QSettings ini(dir->filePath(QStringLiteral("dev.eds")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("DeviceComissioning/NodeID")).toInt(), 16);
        QCOMPARE(ini.value(QStringLiteral("1800sub1/DefaultValue")).toString(), QStringLiteral("$NODEID+0x180"));
    }
}

void tst_EdsGenerator::variantFilter()
{
    // 0x2200 with its two sub-indices belongs to variant X only; so does sub-index 4 added below
    // to the fixture's 0x2000.
    Object o = object(QStringLiteral("Variant only"), 9);
    o.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("X"));
    QVERIFY(db->addIndex(0, 0x2200, o));
    QVERIFY(db->addSubIndex(0, 0x2200, 0, sub(QStringLiteral("n"), 5, QStringLiteral("ro"), QStringLiteral("1"))));
    QVERIFY(db->addSubIndex(0, 0x2200, 1, sub(QStringLiteral("e"), 5, QStringLiteral("rw"), QStringLiteral("1"))));
    Sub onlyX = sub(QStringLiteral("Only in X"), 5, QStringLiteral("rw"), QStringLiteral("1"));
    onlyX.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("X"));
    QVERIFY(db->addSubIndex(0, 0x2000, 4, onlyX));

    const QString plain = generateText();
    // Without the variant, 0x2200 has neither a section nor an entry in any object list.
    QVERIFY(!plain.contains(QStringLiteral("[2200]")));
    QVERIFY(!plain.contains(QStringLiteral("0x2200")));
    QVERIFY(!plain.contains(QStringLiteral("[2000sub4]")));
    // SubNumber=4 counts sub-indices 0 to 3; the X-only sub-index 4 is left out.
    QVERIFY(section(plain, QStringLiteral("2000")).contains(QStringLiteral("SubNumber=4")));

    const QString x = generateText(QStringLiteral("X"));
    QVERIFY(x.contains(QStringLiteral("[2200]")));
    // In variant X, 0x2200 is listed fourth after 0x2000, 0x2001 and 0x2100, and 0x2000 grows to
    // SubNumber=5 with sub-index 0 holding 4, its new highest sub-index.
    QVERIFY(section(x, QStringLiteral("ManufacturerObjects")).contains(QStringLiteral("4=0x2200")));
    QVERIFY(section(x, QStringLiteral("2000")).contains(QStringLiteral("SubNumber=5")));
    QVERIFY(section(x, QStringLiteral("2000sub0")).contains(QStringLiteral("DefaultValue=4")));
}

void tst_EdsGenerator::canFdObjectsAndClassical1000()
{
    // 0x1030 and 0x1032 are objects the CAN FD file carries and the classical file drops.
    QVERIFY(db->addIndex(0, 0x1030, object(QStringLiteral("FD one"), 7)));
    QVERIFY(db->addIndex(0, 0x1032, object(QStringLiteral("FD two"), 7)));
    Object deviceType;
    QVERIFY(db->getIndex(0, 0x1000, deviceType));
    // 0x1000 is turned into an ARRAY, given a sub-index 1 with a profile value.
    deviceType.objecttype = 8;
    QVERIFY(db->addIndex(0, 0x1000, deviceType));
    QVERIFY(db->addSubIndex(0, 0x1000, 1, sub(QStringLiteral("Profile"), 7, QStringLiteral("ro"),
                                              QStringLiteral("0x00020191"))));

    const QString fd = generateText(QString(), true, false);
    QVERIFY(fd.contains(QStringLiteral("[1030]")));
    QVERIFY(section(fd, QStringLiteral("OptionalObjects")).contains(QStringLiteral("1=0x1030")));
    // The CAN FD file writes 0x1000 as stored, as an ARRAY.
    QVERIFY(section(fd, QStringLiteral("1000")).contains(QStringLiteral("ObjectType=8")));

    const QString classical = generateText(QString(), false, true);
    QVERIFY(!classical.contains(QStringLiteral("[1030]")));
    QVERIFY(!classical.contains(QStringLiteral("0x1032")));
    // The classical file writes 0x1000 as a VAR: the object's name, but DataType, AccessType and
    // DefaultValue taken from sub-index 1.
    QCOMPARE(section(classical, QStringLiteral("1000")),
             (QStringList{"ParameterName=Device type", "ObjectType=7", "DataType=7", "AccessType=ro",
                          "PDOMapping=0", "DefaultValue=0x00020191"}));
}

void tst_EdsGenerator::commentLines()
{
    const QString text = generateText();
    // Long description text is cut into ";;" lines of at most 250 characters, so the last three
    // lines here hold 250, 250 and 100 characters.
    const QStringList lines = section(text, QStringLiteral("2000sub2"));
    QCOMPARE(lines.mid(lines.size() - 3),
             (QStringList{";;" + QString(250, 'x'), ";;" + QString(250, 'x'), ";;" + QString(100, 'x')}));

    Object o;
    QVERIFY(db->getIndex(0, 0x2000, o));
    // Each '\n' starts a new comment line, and an empty line stays as a bare ";;"; the 500 'y'
    // make two full lines of 250. mid(3) skips ParameterName, ObjectType and SubNumber.
    o.description = QStringLiteral("a\n\nb\n") + QString(500, QLatin1Char('y'));
    QVERIFY(db->addIndex(0, 0x2000, o));
    QCOMPARE(section(generateText(), QStringLiteral("2000")).mid(3),
             (QStringList{";;a", ";;", ";;b", ";;" + QString(250, 'y'), ";;" + QString(250, 'y')}));
}

void tst_EdsGenerator::defaultComment()
{
    // A comment made only of blanks and line breaks counts as empty and is replaced by one line
    // naming the application and the organization.
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("  \n ")));
    QCOMPARE(section(generateText(), QStringLiteral("Comments")),
             (QStringList{"Lines=1", "Line1=generated by qzwtest by testorg"}));
}

void tst_EdsGenerator::creationTimeIs12HourClock()
{
    const QString text = generateText();
    // Two-digit hours and minutes followed by AM or PM, without seconds.
    const QRegularExpression time(QStringLiteral("\nCreationTime=(\\d\\d):(\\d\\d)(AM|PM)\n"));
    const QRegularExpressionMatch match = time.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(section(text, QStringLiteral("FileInfo")).join('|')));
    const int hour = match.captured(1).toInt();
    // On the 12-hour clock 00 and 13 to 23 never occur.
    QVERIFY(hour >= 1 && hour <= 12);
    const int now = QTime::currentTime().hour();
    // AM or PM is compared with the current hour, read after the run.
    QCOMPARE(match.captured(3), now < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    QVERIFY(QRegularExpression(QStringLiteral("\nModificationTime=\\d\\d:\\d\\d(AM|PM)\n")).match(text).hasMatch());
    // The date is two digits, two digits and a four-digit year, separated by '-'.
    QVERIFY(QRegularExpression(QStringLiteral("\nCreationDate=\\d\\d-\\d\\d-\\d{4}\n")).match(text).hasMatch());
}

void tst_EdsGenerator::lineBreaksCannotStartSections()
{
    // Object name and description hold CR, LF and CRLF followed by text that would read as section
    // headers or keys.
    QVERIFY(db->addIndex(0, 0x2400, object(QStringLiteral("Evil\r\n[1234]\rParameterName=x\n[5678]"), 7,
                                           QStringLiteral("desc\r[4321]"))));
    // A VISIBLE_STRING default tries to start a [2222] section and to override DataType.
    Sub evil = sub(QStringLiteral("n"), 9, QStringLiteral("rw"), QStringLiteral("v\n[2222]\r\nDataType=1"));
    evil.description = QStringLiteral("one\r\n[3333]");
    QVERIFY(db->addSubIndex(0, 0x2400, 0, evil));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("V\r[6666]")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("c1\r[7777]")));

    // The raw bytes are checked, not decoded text, so a '\r' anywhere in the file is found.
    const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"));
    QVERIFY(!run.error);
    QFile file(run.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\r'));
    for (const char *name : {"1234", "5678", "4321", "2222", "3333", "6666", "7777"}) {
        // None of the injected names may begin a line with '['.
        QVERIFY2(!bytes.contains(QByteArray("\n[") + name), name);
    }
    QSettings ini(run.path, QSettings::IniFormat);
    QVERIFY(!ini.childGroups().contains(QStringLiteral("1234")));
    QVERIFY(!ini.childGroups().contains(QStringLiteral("2222")));
    // The injected "DataType=1" did not take effect: QSettings still reads 9 for [2400].
    QCOMPARE(ini.value(QStringLiteral("2400/DataType")).toString(), QStringLiteral("9"));
}

void tst_EdsGenerator::parsesAsIniWithEveryListedObject()
{
    const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"));
    QVERIFY(!run.error);
    // QSettings reads the file back and must report no error.
    QSettings ini(run.path, QSettings::IniFormat);
    QCOMPARE(ini.status(), QSettings::NoError);
    const QStringList groups = ini.childGroups();
    int listed = 0;
    for (const char *list : {"MandatoryObjects", "ManufacturerObjects", "OptionalObjects"}) {
        ini.beginGroup(QLatin1String(list));
        const int count = ini.value(QStringLiteral("SupportedObjects")).toInt();
        // A list section holds exactly SupportedObjects plus one key per entry: no stray or
        // missing numbered key.
        QCOMPARE(ini.childKeys().size(), count + 1);
        QStringList entries;
        for (int k = 1; k <= count; ++k)
            entries.append(ini.value(QString::number(k)).toString());
        ini.endGroup();
        for (const QString &entry : std::as_const(entries)) {
            QVERIFY2(entry.startsWith(QLatin1String("0x")), qPrintable(entry));
            const QString name = entry.mid(2);
            QVERIFY2(groups.contains(name), qPrintable(name));
            ini.beginGroup(name);
            QVERIFY(!ini.value(QStringLiteral("ParameterName")).toString().isEmpty());
            const int type = ini.value(QStringLiteral("ObjectType")).toInt();
            const int subNumber = ini.value(QStringLiteral("SubNumber")).toInt();
            ini.endGroup();
            // For an ARRAY or RECORD the number of "<index>sub" groups equals SubNumber.
            if (type == 8 || type == 9) {
                int found = 0;
                for (const QString &group : groups)
                    found += group.startsWith(name + QLatin1String("sub")) ? 1 : 0;
                QCOMPARE(found, subNumber);
            } else {
                // A VAR must not state a SubNumber other than 0; a missing key reads as 0 through
                // toInt.
                QVERIFY(groups.contains(name) && subNumber == 0);
            }
            ++listed;
        }
    }
    // The fixture lists 3 mandatory, 3 manufacturer and 5 optional objects, so this proves every
    // listed entry was visited.
    QCOMPARE(listed, 3 + 3 + 5);
}

void tst_EdsGenerator::failedWriteIsRunError()
{
    // Output into a folder that does not exist fails with a message.
    const GeneratorRun missingFolder = generate(db, dir->filePath(QStringLiteral("missing")), QStringLiteral("dev"));
    QVERIFY(missingFolder.error);
    QVERIFY(!missingFolder.errorText.isEmpty());

    // The finished temporary file cannot replace a folder of the same name: the rename fails.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dev.eds")));
    const GeneratorRun blocked = generate(db, dir->path(), QStringLiteral("dev"));
    QVERIFY(blocked.error);
    // The folder is left as it was, and no temporary file remains beside it.
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("dev.eds"))).isDir());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
}

// Variant and project names come from a received project: none may steer the file out of the
// output folder.
void tst_EdsGenerator::fileNamePartsStayInOutputFolder_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("setting");

    // With project "dev" this variant would form "dev_x/../../outside.eds", which from the output
    // folder a/b climbs to a/outside.eds.
    QTest::newRow("variant climbing") << "dev" << "x/../../outside" << "EDS variant";
    QTest::newRow("variant with dots") << "dev" << ".." << "EDS variant";
    QTest::newRow("variant with backslash") << "dev" << "a\\b" << "EDS variant";
    QTest::newRow("variant with control character") << "dev" << "a\nb" << "EDS variant";
    // "../outside" as project name would put the file into a, next to the output folder.
    QTest::newRow("project name climbing") << "../outside" << "" << "project name";
}

void tst_EdsGenerator::fileNamePartsStayInOutputFolder()
{
    QFETCH(QString, project);
    QFETCH(QString, variant);
    QFETCH(QString, setting);

    // The output folder two levels down, with the folder the traversal needs present.
    const QString output = dir->filePath(QStringLiteral("a/b"));
    QVERIFY(QDir().mkpath(output));
    // dev_x must exist for "dev_x/../.." to resolve on the file system, so the traversal rows
    // cannot fail merely on a missing folder.
    QVERIFY(QDir().mkpath(output + QStringLiteral("/dev_x")));
    const GeneratorRun run = generate(db, output, project, 0, variant, false, false);
    // Each row must fail with an error that names the offending setting, "EDS variant" or "project
    // name".
    QVERIFY(run.error);
    QVERIFY2(run.errorText.contains(setting), qPrintable(run.errorText));
    // The whole temporary folder is searched, a/ included, so even a file at a/outside.eds, which
    // still lies inside it, is found.
    QDirIterator files(dir->path(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
}

void tst_EdsGenerator::importedFileIsNeverReplaced()
{
    // p.eds imported in the same run, and the project is p: the run refuses, the input stays.
    const QString input = dir->filePath(QStringLiteral("dev.eds"));
    // This file stands for an EDS imported in the same run.
    QVERIFY(writeText(input, "[FileInfo]\nFileName=dev.eds\n"));
    auto run = [this](const QString &project) {
        EDSGenerator generator(QString(), false, false);
        // The protected path contains "/./", so the check must compare normalised paths, not plain
        // strings.
        generator.setProtectedFiles({dir->path() + QStringLiteral("/./dev.eds")});
        generator.setOutputDir(dir->path());
        generator.setDataBase(db);
        generator.setProjectName(project);
        generator.setLine(0);
        // A run that does not start returns "not started", which neither check below accepts.
        if (generator.startGeneration() != AbstractGenerator::StatusOk)
            return QStringLiteral("not started");
        generator.waitForFinished();
        return generator.getErrorText();
    };
    // Another project name writes other.eds and leaves dev.eds alone, with no error.
    QCOMPARE(run(QStringLiteral("other")), QString());
    const QString error = run(QStringLiteral("dev"));
    QVERIFY2(error.contains(QLatin1String("imported")), qPrintable(error));
    // The input file keeps its text unchanged.
    QCOMPARE(readText(input), QStringLiteral("[FileInfo]\nFileName=dev.eds\n"));
}

void tst_EdsGenerator::pluggedIntoFactory()
{
    // edsDefine and classical travel from the setup into the generator, as the output name below
    // shows.
    GeneratorSetup setup;
    setup.edsDefine = QStringLiteral("X");
    setup.classical = true;
    AbstractGenerator *generator = GeneratorFactory::create(GeneratorFactory::Eds, setup);
    QVERIFY(generator);
    QVERIFY(generator->setOutputDir(dir->path()) == AbstractGenerator::StatusOk);
    generator->setProjectName(QStringLiteral("dev"));
    QCOMPARE(generator->setDataBase(db), AbstractGenerator::StatusOk);
    // The output name is fixed before the run starts: variant first, then "_classical".
    QCOMPARE(static_cast<EDSGenerator *>(generator)->outputFilePath(), dir->filePath(QStringLiteral("dev_X_classical.eds")));
    QVERIFY(generator->isOutputWritable());
    QCOMPARE(generator->startGeneration(), AbstractGenerator::StatusOk);
    QCOMPARE(generator->objectName(), QStringLiteral("EDS file"));
    generator->waitForFinished();
    // The test owns the generator returned by the factory and deletes it once the run has
    // finished.
    delete generator;
}

QTEST_GUILESS_MAIN(tst_EdsGenerator)
#include "tst_edsgenerator.moc"
