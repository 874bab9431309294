/*
 * Checks the C text that the classic and the v4 generator helpers write from a project database:
 * the common init structure, protocol versions, UDS session and security-level tables, per-line
 * UDS structures and init calls. Each test builds a fresh ObjectDataBase through the fixture
 * functions and fills it with lines, general settings and UDS services. It then builds both
 * helpers on that database and compares their output with expected strings, either in full or by
 * parts. UDS rows carry their database setup as a UdsSetup callback in the data table, so the test
 * function only runs the callback and reads the helpers. Classic and v4 expectations mostly differ
 * in indentation and in a few extra members or rows, which each row spells out side by side.
 */
#include "../fixtures/generatorfixtures.h"

#include "generators/define/commongeneratorhelper.h"
#include "generators/define/commongeneratorhelperv4.h"

#include <QTest>

using namespace GeneratorFixtures;

using Settings = QMap<QString, QString>;
using UdsSetup = std::function<bool(ObjectDataBase &)>;
// Registers the callback type with Qt's meta-type system so that QTest data columns can hold a
// UdsSetup and hand it back through QFETCH.
Q_DECLARE_METATYPE(UdsSetup)

namespace {

// Line 0 (and lines 1 .. extraLines) with the UDS server on and the settings given.
UdsSetup udsProject(const Settings &settings, const UdsSetup &services = {}, int extraLines = 0)
{
    // The callback captures settings, services and extraLines by value, so it stays usable after
    // the data function returns.
    return [=](ObjectDataBase &db) {
        // Starts from a new database on every call, so a row never sees lines or settings left by
        // an earlier one.
        if (!db.createNewDataBase())
            return false;
        for (int l = 0; l <= extraLines; ++l) {
            if (!addLine(db, quint8(l), 1))
                return false;
            // Clears the line's UDS services so that the tables hold only what the services
            // callback adds.
            clearUdsServices(db, quint8(l));
        }
        // The UDS server flag goes in first, so a row's own settings that share the key replace
        // it, since QMap::insert overwrites.
        Settings all{{"udsserver_supported", "1"}};
        all.insert(settings);
        // Services are added only after the settings are stored; an empty services function counts
        // as success.
        return setGeneralSettings(db, all) && (!services || services(db));
    };
}

// Text of the structure udsLine<line> up to its end.
QString lineStructure(const QString &text, int line)
{
    // The search text includes " = {" and the newline, so udsLine1 cannot match the start of
    // udsLine10.
    const int start = text.indexOf(QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine%1 = {\n").arg(line));
    // A missing structure gives an empty string, which then fails the comparison with the row's
    // expected text.
    if (start < 0)
        return QString();
    // The structure ends at the first "};\n" after its start; adding 3 to the length keeps those
    // three characters in the result.
    const int end = text.indexOf(QStringLiteral("};\n"), start);
    return text.mid(start, end + 3 - start);
}

} // namespace

class tst_CommonGeneratorHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs the fixtures' application setup once, before any test builds a database.
    void initTestCase() { initApplication(); }

    void commonInitVars_data();
    void commonInitVars();
    void protocolVersion_data();
    void protocolVersion();
    void udsTablesText();
    void udsTables_data();
    void udsTables();
    void udsInitVars_data();
    void udsInitVars();
    void udsCalls();
};

// Line type numbers map as the rows show: 1 is CANopen, 2 is J1939, 4 is raw CAN, 5 is J1939 and
// CANopen together, and 3 is unknown. The protocol list has one entry per line, in line order.
void tst_CommonGeneratorHelper::commonInitVars_data()
{
    QTest::addColumn<QList<int>>("lineTypes"); // one per line 0, 1, ...
    QTest::addColumn<bool>("helperNodes");     // clipboard and staging nodes present
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("v4");

    // Both heads hold the leading members that no setting in these rows changes. Each row appends
    // the protocol list and whatever optional members its settings turn on.
    const QString classicHead = QStringLiteral("CO_COMMON_INIT_VAL_T    commonInitVars = {\n\t1u,\n"
                                               "\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n"
                                               "\t{ CO_COB_COUNTS }, \n");
    const QString v4Head = QStringLiteral("/* core initialization settings */\n"
                                          "CORE_COMMON_INIT_VAL_T    commonInitVars = {\n\t1u,\n"
                                          "\t{ CORE_REC_BUFFER_COUNTS },\n\t{ CORE_TR_BUFFER_COUNTS },\n"
                                          "\t{ CORE_COB_COUNTS }, \n");

    // With the clipboard and staging nodes present the list still has one entry, so those nodes
    // are not counted as lines. Classic closes its last member without a comma, while v4 ends the
    // protocol list with one.
    QTest::newRow("one CANopen line")
        << QList<int>{1} << true << Settings{}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN},\n};\n\n";
    // Turning the UDS client on ORs the UDS flag into every line's entry, not just the first.
    QTest::newRow("CANopen and J1939 lines with UDS client")
        << QList<int>{1, 2} << true << Settings{{"udsclient_supported", "1"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_UDS}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS, CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_UDS},\n};\n\n";
    // Line type 5 writes J1939 before CANopen, and type 3 falls back to the unknown flag.
    QTest::newRow("raw CAN, both and unknown")
        << QList<int>{4, 5, 3} << false << Settings{}
        << classicHead + "\t{ MP_PROT_TYPE_RAWCAN, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_CANOPEN, MP_PROT_TYPE_UNKNOWN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_RAWCAN, CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_CANOPEN, CORE_PROT_TYPE_UNKNOWN},\n};\n\n";
    // CAN FD adds one CO_TRUE per line, here two for two lines. In both writers this last member
    // ends without a comma.
    QTest::newRow("CAN FD, one flag per line")
        << QList<int>{1, 1} << true << Settings{{"canfd_supported", "1"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN, MP_PROT_TYPE_CANOPEN},\n\t{ CO_TRUE, CO_TRUE }\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN, CORE_PROT_TYPE_CANOPEN},\n\t{ CO_TRUE, CO_TRUE }\n};\n\n";
    // A value of -1 gives the same output as CAN FD being off: no flag member is written.
    QTest::newRow("negative CAN FD setting")
        << QList<int>{1} << false << Settings{{"canfd_supported", "-1"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN},\n};\n\n";
    // The UDS server alone adds both ISO-TP count members and the UDS flag, even without
    // isotp_supported.
    QTest::newRow("ISO-TP through the UDS server")
        << QList<int>{1} << false << Settings{{"udsserver_supported", "1"}}
        << classicHead
               + "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS},\n\t{ ISOTP_CLIENT_COUNTS },\n"
                 "\t{ ISOTP_SERVER_COUNTS }\n};\n\n"
        << v4Head
               + "\t{ CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS},\n\t{ ISOTP_CLIENT_COUNTS },\n"
                 "\t{ ISOTP_SERVER_COUNTS },\n};\n\n";
    // isotp_supported adds the ISO-TP members without the UDS flag, and the CAN FD member follows
    // them.
    QTest::newRow("ISO-TP and CAN FD")
        << QList<int>{2} << false << Settings{{"isotp_supported", "1"}, {"canfd_supported", "1"}}
        << classicHead
               + "\t{ MP_PROT_TYPE_J1939},\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n"
                 "\t{ CO_TRUE }\n};\n\n"
        << v4Head
               + "\t{ CORE_PROT_TYPE_J1939},\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n"
                 "\t{ CO_TRUE }\n};\n\n";
}

// Lines are added in index order from 0, then the helper nodes, then the settings. Both helpers
// are built only after the database is complete.
void tst_CommonGeneratorHelper::commonInitVars()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(bool, helperNodes);
    QFETCH(Settings, settings);
    QFETCH(QString, classic);
    QFETCH(QString, v4);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lineTypes.size(); ++l)
        QVERIFY(addLine(db, quint8(l), lineTypes.at(l)));
    if (helperNodes)
        QVERIFY(addClipboardAndStaging(db));
    QVERIFY(setGeneralSettings(db, settings));

    QCOMPARE(CommonGeneratorHelper(&db).getCommonInitVars(), classic);
    QCOMPARE(CommonGeneratorHelperV4(&db).getCommonInitVars(), v4);
}

// Kinds 0 to 3 are common, raw CAN, CANopen and J1939, as the row names say. The two writers
// differ only for raw CAN, CANopen and J1939, where v4 reports one more.
void tst_CommonGeneratorHelper::protocolVersion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("udsVersion");
    QTest::addColumn<int>("classic");
    QTest::addColumn<int>("v4");

    QTest::newRow("common") << 0 << QString() << 1 << 1;
    QTest::newRow("raw CAN") << 1 << QString() << 4 << 5;
    QTest::newRow("CANopen") << 2 << QString() << 5 << 6;
    QTest::newRow("J1939") << 3 << QString() << 5 << 6;
    // The none kind ignores a stored UDS version and still gives 0.
    QTest::newRow("none") << 4 << QString("7") << 0 << 0;
    QTest::newRow("unknown") << 6 << QString() << 0 << 0;
    QTest::newRow("UDS") << 5 << QString("2") << 2 << 2;
    // 0x103 is 259, and both writers give 3, its low byte.
    QTest::newRow("UDS beyond a byte") << 5 << QString("0x103") << 3 << 3;
    // A leading 0 reads as octal, so 010 gives 8.
    QTest::newRow("UDS octal") << 5 << QString("010") << 8 << 8;
    // Not set: the setting's default, the version the UDS page stores.
    QTest::newRow("UDS not set") << 5 << QString() << 5 << 5;
    // Text that is no number gives 0 rather than the default.
    QTest::newRow("UDS no number") << 5 << QString("two") << 0 << 0;
}

// The UDS version is stored only when the row gives one, so rows with a blank version exercise the
// setting's default.
void tst_CommonGeneratorHelper::protocolVersion()
{
    QFETCH(int, kind);
    QFETCH(QString, udsVersion);
    QFETCH(int, classic);
    QFETCH(int, v4);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    if (!udsVersion.isEmpty())
        QVERIFY(db.setGeneralSetting(QStringLiteral("udsserver_version"), udsVersion));
    QCOMPARE(int(CommonGeneratorHelper(&db).getProtocolVersion(kind)), classic);
    QCOMPARE(int(CommonGeneratorHelperV4(&db).getProtocolVersion(kind)), v4);
}

void tst_CommonGeneratorHelper::udsTablesText()
{
    ObjectDataBase db;
    // The session list "1,3" becomes the names DS and EXTDS with the count 2u.
    QVERIFY(udsProject({}, [](ObjectDataBase &d) { return addUdsService(d, 0, 0x10, "1,3"); })(db));
    CommonGeneratorHelper classic(&db);
    QCOMPARE(classic.getSessionTable(0),
             QStringLiteral("\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n"
                            "\t\t/* DiagnosticSessionControl */\n"
                            "\t\t{ 0x10, 0u,\n"
                            "\t\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u}\n\t};\n\n"));
    // Without user levels the security table is empty, its name is NULL and its entry count is 0,
    // matching the NULL and 0 members in the udsInitVars rows.
    QCOMPARE(classic.getSecurityLevelTable(0), QString());
    QCOMPARE(classic.getSecurityLevelTableName(0), QStringLiteral("NULL"));
    QCOMPARE(classic.getSecurityLevelEntryCount(0), QStringLiteral("0"));
    QCOMPARE(classic.getSessionTableName(0), QStringLiteral("sessionTbl_0"));

    db.setUDSServiceUserLevels(0, UDS::DiagnosticSessionControl, QStringLiteral("1, 3"));
    // The v4 writer puts a comment line above each table and indents rows one tab less than the
    // classic writer.
    CommonGeneratorHelperV4 v4(&db);
    QCOMPARE(v4.getSessionTable(0),
             QStringLiteral("/* UDS Service in Sessions table (line 0) */\n"
                            "static UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n"
                            "\t/* DiagnosticSessionControl */\n"
                            "\t{ 0x10, 0u,\n"
                            "\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u}\n};\n\n"));
    // each user level as the check reads it: the blanks typed around it stay out of the C
    QCOMPARE(v4.getSecurityLevelTable(0),
             QStringLiteral("/* UDS Service in security level table (line 0) */\n"
                            "static UDS_SECURITY_LEVEL_TABLE_T\tsecurityLvlTbl_0[] = {\n"
                            "\t/* DiagnosticSessionControl */\n"
                            "\t{ 0x10, 0u,\n"
                            "\t\t{1, 3}, 2u}\n};\n\n"));
    // Worked case: "\t0x02 ,3\t, ," splits at commas into four fields. Blanks are trimmed, the two
    // empty fields become 0, hex text stays as typed, and the count is 4u.
    db.setUDSServiceUserLevels(0, UDS::DiagnosticSessionControl, QStringLiteral("\t0x02 ,3\t, ,"));
    QVERIFY(CommonGeneratorHelperV4(&db).getSecurityLevelTable(0).contains(QLatin1String("\t\t{0x02, 3, 0, 0}, 4u}\n")));
}

void tst_CommonGeneratorHelper::udsTables_data()
{
    QTest::addColumn<UdsSetup>("setup");
    QTest::addColumn<QStringList>("sessionParts"); // in the classic session table
    QTest::addColumn<int>("classicRows");
    QTest::addColumn<int>("v4Rows");
    QTest::addColumn<QString>("securityCount");
    QTest::addColumn<QStringList>("securityParts");

    // Wraps a service callback in a one-line project with the UDS server on and no further
    // settings.
    auto services = [](std::function<bool(ObjectDataBase &)> add) { return udsProject({}, add); };
    // Sessions from 0x40 up are written as an offset from UDS_SUB_SESSION_MANU_40: 0x41 gives +
    // 0x01 and 0x60 gives + 0x20.
    QTest::newRow("manufacturer sessions")
        << services([](ObjectDataBase &d) { return addUdsService(d, 0, 0x10, "0x41,0x60"); })
        << QStringList{"{UDS_SUB_SESSION_MANU_40 + 0x01, UDS_SUB_SESSION_MANU_40 + 0x20}, 2u}"} << 1 << 1
        << "0" << QStringList();
    // A reset service with no session list falls back to the default session DS, and yields three
    // classic rows but five v4 rows.
    QTest::newRow("reset without sessions")
        << services([](ObjectDataBase &d) { return addUdsService(d, 0, 0x11); })
        << QStringList{"\t\t{ 0x11, UDS_SUB_RESET_SR,\n\t\t\t{UDS_SUB_SESSION_DS}, 1u}"} << 3 << 5 << "0"
        << QStringList();
    // Worked row: 2 is PRGS, the empty field becomes 0x00, 0x3f has no name and stays hex, 4 is
    // SSDS, 0xff is MANU_40 + 0xbf, and 0x40 itself has no offset. The count is 6u.
    QTest::newRow("empty session, other names")
        << services([](ObjectDataBase &d) { return addUdsService(d, 0, 0x22, "2,,0x3f,4,0xff,0x40"); })
        << QStringList{"{UDS_SUB_SESSION_PRGS, 0x00, 0x3f, UDS_SUB_SESSION_SSDS, UDS_SUB_SESSION_MANU_40 + 0xbf, "
                       "UDS_SUB_SESSION_MANU_40}, 6u}"}
        << 1 << 1 << "0" << QStringList();
    // Session rows add up per service: 3 for the reset plus one each for 0x22 and 0x2E gives 5
    // classic rows, and 5 + 1 + 1 gives 7 v4 rows. 0x2E has no user levels and so no security row,
    // which makes 0x22 the last one. The reset's three security rows plus the 0x22 row give 4.
    QTest::newRow("reset and read with user levels")
        << services([](ObjectDataBase &d) {
               return addUdsService(d, 0, 0x11, "1", "1") && addUdsService(d, 0, 0x22, "1", "2,3")
                      && addUdsService(d, 0, 0x2E, "1");
           })
        << QStringList() << 5 << 7 << "4"
        << QStringList{"\t\t{ 0x11, UDS_SUB_RESET_KOFFONR,\n\t\t\t{1}, 1u},\n", "\t\t{ 0x22, 0u,\n\t\t\t{2, 3}, 2u}\n\t};"};
    // Session 3 is EXTDS. The empty user level becomes 0, so the levels read {1, 0, 2} with count
    // 3u.
    QTest::newRow("routine control, empty level")
        << services([](ObjectDataBase &d) { return addUdsService(d, 0, 0x31, "3", "1,,2"); })
        << QStringList{"\t\t{ 0x31, UDS_ROUTINE_CTRL_REQ_RESULT,\n\t\t\t{UDS_SUB_SESSION_EXTDS}, 1u}"} << 3 << 3
        << "3" << QStringList{"{1, 0, 2}, 3u}"};
    // Identifiers 0x05 and 0xFF produce no row in any table, so every count is 0 and the session
    // table text is empty.
    QTest::newRow("identifiers outside the table range")
        << services([](ObjectDataBase &d) { return addUdsService(d, 0, 0x05, "1") && addUdsService(d, 0, 0xFF, "1", "1"); })
        << QStringList() << 0 << 0 << "0" << QStringList();
}

// Rows are counted by the text each writer opens them with: two tabs before "{ 0x" in classic
// tables and one in v4 tables.
void tst_CommonGeneratorHelper::udsTables()
{
    QFETCH(UdsSetup, setup);
    QFETCH(QStringList, sessionParts);
    QFETCH(int, classicRows);
    QFETCH(int, v4Rows);
    QFETCH(QString, securityCount);
    QFETCH(QStringList, securityParts);

    ObjectDataBase db;
    QVERIFY(setup(db));
    CommonGeneratorHelper classic(&db);
    CommonGeneratorHelperV4 v4(&db);
    const QString table = classic.getSessionTable(0);
    for (const QString &part : sessionParts)
        QVERIFY2(table.contains(part), qPrintable(table));
    QCOMPARE(int(table.count(QStringLiteral("\t\t{ 0x"))), classicRows);
    QCOMPARE(int(v4.getSessionTable(0).count(QStringLiteral("\t{ 0x"))), v4Rows);
    // The row-count strings must agree with the rows actually written, in each writer.
    QCOMPARE(classic.getSessionTableRowCount(0), QString::number(classicRows));
    QCOMPARE(v4.getSessionTableRowCount(0), QString::number(v4Rows));
    // With no rows, the classic writer writes no table at all rather than an empty one.
    if (classicRows == 0)
        QCOMPARE(table, QString());

    // Both writers must report the same security entry count.
    QCOMPARE(classic.getSecurityLevelEntryCount(0), securityCount);
    QCOMPARE(v4.getSecurityLevelEntryCount(0), securityCount);
    const QString security = classic.getSecurityLevelTable(0);
    QCOMPARE(int(security.count(QStringLiteral("\t\t{ 0x"))), securityCount.toInt());
    QCOMPARE(int(v4.getSecurityLevelTable(0).count(QStringLiteral("\t{ 0x"))), securityCount.toInt());
    for (const QString &part : securityParts)
        QVERIFY2(security.contains(part), qPrintable(security));
}

// Each row sets up a project and names the line whose udsLine structure is compared in full. The
// member list grows with udsserver_version.
void tst_CommonGeneratorHelper::udsInitVars_data()
{
    QTest::addColumn<UdsSetup>("setup");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("classic"); // the structure udsLine<line>
    QTest::addColumn<QString>("v4");

    const Settings ids{{"uds_physical_request_id", "0x7E0"},
                       {"uds_physical_response_id", "0x7E8"},
                       {"uds_functional_request_id", "0x7DF"}};
    // Each @ becomes the member indent: two tabs for classic and one for v4. 0x7E0, 0x7E8 and
    // 0x7DF appear in decimal as 2016, 2024 and 2015. The response id fills three members and the
    // physical request id fills two.
    const QString v1Members = QStringLiteral("2016u,\n@2024u,\n@2024u,\n@2016u,\n@2015u,\n@2024u\n");
    // Copies the id settings and adds the given version text.
    auto v1 = [&](const QString &version) {
        Settings settings = ids;
        settings.insert(QStringLiteral("udsserver_version"), version);
        return settings;
    };
    // A blank version reads the setting's default, 5.
    for (const char *version : {"0", "256", "1"}) {
        // Versions 0 and 256 give the same six members as version 1, with no table or addressing
        // members.
        QTest::newRow(qPrintable(QStringLiteral("version \"%1\"").arg(QLatin1String(version))))
            << udsProject(v1(QLatin1String(version))) << 0
            << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t\t" + QString(v1Members).replace("@", "\t\t") + "\t};\n"
            << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t" + QString(v1Members).replace("@", "\t") + "};\n";
    }

    // Version 3 adds the extended addresses, one more member and the addressing format after the
    // six ids. Extended addressing 1 shows as ISOTP_FORMAT_NORMAL_FIXED.
    Settings v3 = ids;
    v3.insert({{"udsserver_version", "3"},
               {"uds_physical_request_ext_addr", "1"},
               {"uds_physical_response_ext_addr", "2"},
               {"uds_functional_request_ext_addr", "3"},
               {"uds_ext_addressing", "1"}});
    const QString v3Head = QStringLiteral("2016u,\n@2024u,\n@2024u,\n@2016u,\n@2015u,\n@2024u,\n"
                                          "@1u,\n@2u,\n@3u,\n@2u,\n@ISOTP_FORMAT_NORMAL_FIXED,\n");
    // The session row count is 1 for 0x10 plus 3 for the reset in classic, and 1 + 5 = 6 in v4,
    // matching the udsTables rows. No service has user levels, so the security members are NULL
    // and 0.
    QTest::newRow("version 3, reset and session control")
        << udsProject(v3, [](ObjectDataBase &d) { return addUdsService(d, 0, 0x10) && addUdsService(d, 0, 0x11); })
        << 0
        << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t\t" + QString(v3Head).replace("@", "\t\t")
               + "\t\tsessionTbl_0,\n\t\t4,\n\t\tNULL,\n\t\t0,\n\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t" + QString(v3Head).replace("@", "\t") + "\tsessionTbl_0,\n\t6,\n\tNULL,\n\t0,\n};\n";
    // 0xFF falls outside the tables, so both table members are NULL with count 0 although a
    // service exists.
    QTest::newRow("version 3, only services outside the tables")
        << udsProject(v3, [](ObjectDataBase &d) { return addUdsService(d, 0, 0xFF, "1", "1"); }) << 0
        << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t\t" + QString(v3Head).replace("@", "\t\t")
               + "\t\tNULL,\n\t\t0,\n\t\tNULL,\n\t\t0,\n\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t" + QString(v3Head).replace("@", "\t") + "\tNULL,\n\t0,\n\tNULL,\n\t0,\n};\n";

    // With the server inactive, every numeric member is 0u except one extra v4 member, and the
    // last member is CO_FALSE.
    Settings v4Settings{{"udsserver_version", "4"}, {"uds_server_active", "0"}, {"uds_ext_addressing", "3"}};
    QTest::newRow("version 4, server not active, no addressing format")
        << udsProject(v4Settings) << 0
        << QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n"
                          "\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\tNULL,\n\t\t0,\n\t\tNULL,\n\t\t0,\n\t\tCO_FALSE\n\t};\n")
        << QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n"
                          "\t1073741823u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\tNULL,\n\t0,\n\tNULL,\n\t0,\n\tCO_FALSE\n};\n");
    v4Settings.insert(QStringLiteral("uds_server_active"), QStringLiteral("0,1"));
    v4Settings.insert(QStringLiteral("uds_rdbip_canid"), QStringLiteral("5,0x1FFFFFFFF"));
    QTest::newRow("version 4, second line active")
        << udsProject(v4Settings, {}, 1) << 1
        << QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine1 = {\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n"
                          "\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\t0u,\n\t\tNULL,\n\t\t0,\n\t\tNULL,\n\t\t0,\n\t\tCO_TRUE\n\t};\n")
        << QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine1 = {\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n"
                          "\t4294967295u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\tNULL,\n\t0,\n\tNULL,\n\t0,\n\tCO_TRUE\n};\n");

    // Element k belongs to the k-th line; a line without its own element takes the last one.
    const Settings shortLists{{"udsserver_version", "1"}, {"uds_physical_request_id", "0x100"},
                              {"uds_physical_response_id", "0x101,0x201"}, {"uds_functional_request_id", "0x102"}};
    QTest::newRow("single entry serves line 1")
        << udsProject(shortLists, {}, 2) << 1
        << "UDS_CONFIG_INIT_VAL_T\tudsLine1 = {\n\t\t256u,\n\t\t513u,\n\t\t513u,\n\t\t256u,\n\t\t258u,\n\t\t513u\n\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine1 = {\n\t256u,\n\t513u,\n\t513u,\n\t256u,\n\t258u,\n\t513u\n};\n";
    QTest::newRow("line beyond the list takes the last entries")
        << udsProject(shortLists, {}, 2) << 2
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t\t256u,\n\t\t513u,\n\t\t513u,\n\t\t256u,\n\t\t258u,\n\t\t513u\n\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t256u,\n\t513u,\n\t513u,\n\t256u,\n\t258u,\n\t513u\n};\n";

    // Lines 0 and 2: line 2 is the second line and has the second elements, also of the
    // extended addresses and the addressing format; so has it after line 1 of three is removed.
    const Settings byPosition{{"udsserver_version", "2"},
                              {"uds_physical_request_id", "0x100,0x200"},
                              {"uds_physical_response_id", "0x101,0x201"},
                              {"uds_functional_request_id", "0x102,0x202"},
                              {"uds_physical_request_ext_addr", "1,4"},
                              {"uds_physical_response_ext_addr", "2,5"},
                              {"uds_functional_request_ext_addr", "3,6"},
                              {"uds_ext_addressing", "0,2"}};
    // 0x200, 0x201 and 0x202 are 512, 513 and 514. The extended addresses 4, 5 and 6 are the
    // second elements, and addressing format 2 shows as ISOTP_FORMAT_EXTENDED.
    const QString secondElements = QStringLiteral("512u,\n@513u,\n@513u,\n@512u,\n@514u,\n@513u,\n"
                                                  "@4u,\n@5u,\n@6u,\n@5u,\n@ISOTP_FORMAT_EXTENDED,\n");
    const auto linesZeroAndTwo = [byPosition](bool removeMiddle) -> UdsSetup {
        return [byPosition, removeMiddle](ObjectDataBase &d) {
            if (!d.createNewDataBase())
                return false;
            const QList<quint8> lines = removeMiddle ? QList<quint8>{0, 1, 2} : QList<quint8>{0, 2};
            for (quint8 l : lines) {
                if (!addLine(d, l, 1))
                    return false;
                clearUdsServices(d, l);
            }
            Settings all = byPosition;
            all.insert(QStringLiteral("udsserver_supported"), QStringLiteral("1"));
            // Three lines have their own elements; line 1 goes, and its elements with it.
            for (auto it = all.begin(); removeMiddle && it != all.end(); ++it) {
                if (it.value().contains(QLatin1Char(',')))
                    it.value() = it.value().section(QLatin1Char(','), 0, 0) + QStringLiteral(",9,")
                                 + it.value().section(QLatin1Char(','), 1, 1);
            }
            return setGeneralSettings(d, all) && (!removeMiddle || d.removeNode(1));
        };
    };
    QTest::newRow("lines 0 and 2")
        << linesZeroAndTwo(false) << 2
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t\t" + QString(secondElements).replace("@", "\t\t") + "\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t" + QString(secondElements).replace("@", "\t") + "};\n";
    QTest::newRow("line 1 of three removed")
        << linesZeroAndTwo(true) << 2
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t\t" + QString(secondElements).replace("@", "\t\t") + "\t};\n"
        << "UDS_CONFIG_INIT_VAL_T\tudsLine2 = {\n\t" + QString(secondElements).replace("@", "\t") + "};\n";
}

// Both writers' full output is cut down to one line's structure. The headers are checked
// separately, and they differ in indentation, a leading newline and static CORE_CONST.
void tst_CommonGeneratorHelper::udsInitVars()
{
    QFETCH(UdsSetup, setup);
    QFETCH(int, line);
    QFETCH(QString, classic);
    QFETCH(QString, v4);

    ObjectDataBase db;
    QVERIFY(setup(db));
    const QString classicText = CommonGeneratorHelper(&db).getUdsInitVars();
    const QString v4Text = CommonGeneratorHelperV4(&db).getUdsInitVars();
    QCOMPARE(lineStructure(classicText, line), classic);
    QCOMPARE(lineStructure(v4Text, line), v4);
    QVERIFY(classicText.startsWith(QStringLiteral("\t/* UDS common initialization structure */ \n"
                                                  "\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n")));
    QVERIFY(v4Text.startsWith(QStringLiteral("\n/* UDS common initialization structure */ \n"
                                             "static CORE_CONST UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n")));
    // a table is written exactly when a structure names it
    QCOMPARE(classicText.count(QStringLiteral("sessionTbl_%1[]").arg(line)),
             classicText.count(QStringLiteral("\t\tsessionTbl_%1,").arg(line)));
}

void tst_CommonGeneratorHelper::udsCalls()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addLine(db, 1, 1));
    clearUdsServices(db, 0);
    QVERIFY(db.setGeneralSetting(QStringLiteral("udsserver_version"), QStringLiteral("3")));
    QVERIFY(addUdsService(db, 0, 0x10, "1"));
    {
        CommonGeneratorHelper classic(&db);
        CommonGeneratorHelperV4 v4(&db);
        // With neither the UDS server nor the client supported, nothing is written, despite the
        // version and the service.
        QCOMPARE(classic.getUdsInitVars(), QString());
        QCOMPARE(classic.getUdsCommonInit(), QString());
        QCOMPARE(v4.getUdsLineInit(0, false), QString());
    }

    // The client flag alone is enough to make the UDS text appear.
    QVERIFY(db.setGeneralSetting(QStringLiteral("udsclient_supported"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("uds_client_cnt"), QStringLiteral("2,300")));
    CommonGeneratorHelper classic(&db);
    CommonGeneratorHelperV4 v4(&db);
    // The client count 300 comes out as 44, its value modulo 256, after the 2.
    QVERIFY(classic.getUdsInitVars().contains(QStringLiteral("\t\t3u,\n\t\t{2,44}\n\t};\n\n")));
    QVERIFY(v4.getUdsInitVars().contains(QStringLiteral("\t3u,\n\t{2,44}\n};\n\n")));
    QCOMPARE(classic.getUdsCommonInit(),
             QStringLiteral("\t/* UDS common initialization */ \n\tretVal = udsStackInit_common(&udsServiceInitVars);\n"
                            "\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n\n"));
    QCOMPARE(v4.getUdsCommonInit(),
             QStringLiteral("    /* UDS common initialization */ \n    retVal = udsStackInit_common(&udsServiceInitVars);\n"
                            "    if (retVal != RET_OK) {\n    \treturn(retVal);\n    }\n"));
    // Classic calls are tab-indented and end with a blank line. v4 uses four spaces and, in
    // getUdsCommonInit, ends without one.
    QCOMPARE(classic.getUdsLineInit(0, false),
             QStringLiteral("\t/* UDS line initialization */ \n\tretVal = udsStackInit_line(&udsLine0);\n"
                            "\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n\n"));
    // Here v4 passes the line number 2 as a first argument and also names udsLine2.
    QCOMPARE(v4.getUdsLineInit(2, true),
             QStringLiteral("    /* UDS line initialization */ \n    retVal = udsStackInit_line(2, &udsLine2);\n"
                            "    if (retVal != RET_OK) {\n    \treturn(retVal);\n    }\n\n"));
    const QString setup = v4.getUdsCanIdSetup();
    QVERIFY(setup.startsWith(QStringLiteral("    /* setup CAN-IDs */\n    if (udsLine0.serverPhysAddrReqCanID == 0u)  {\n")));
    QVERIFY(setup.endsWith(QStringLiteral("CFG_UDS_FUNC_ID();\n    }")));
    // The CAN-ID setup is pinned by its first line, its last line and exactly nine newlines, with
    // no newline after the closing brace.
    QCOMPARE(setup.count(QLatin1Char('\n')), 9);
}

QTEST_GUILESS_MAIN(tst_CommonGeneratorHelper)
#include "tst_commongeneratorhelper.moc"
