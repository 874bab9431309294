#include "../fixtures/generatorfixtures.h"

#include "generators/define/commongeneratorhelper.h"
#include "generators/define/commongeneratorhelperv4.h"

#include <QTest>

using namespace GeneratorFixtures;

using Settings = QMap<QString, QString>;

class tst_CommonGeneratorHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }

    void commonInitVars_data();
    void commonInitVars();
    void protocolVersion_data();
    void protocolVersion();
};

void tst_CommonGeneratorHelper::commonInitVars_data()
{
    QTest::addColumn<QList<int>>("lineTypes"); // one per line 0, 1, ...
    QTest::addColumn<bool>("helperNodes");     // clipboard and staging nodes present
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("v4");

    const QString classicHead = QStringLiteral("CO_COMMON_INIT_VAL_T    commonInitVars = {\n\t1u,\n"
                                               "\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n"
                                               "\t{ CO_COB_COUNTS }, \n");
    const QString v4Head = QStringLiteral("/* core initialization settings */\n"
                                          "CORE_COMMON_INIT_VAL_T    commonInitVars = {\n\t1u,\n"
                                          "\t{ CORE_REC_BUFFER_COUNTS },\n\t{ CORE_TR_BUFFER_COUNTS },\n"
                                          "\t{ CORE_COB_COUNTS }, \n");

    QTest::newRow("one CANopen line")
        << QList<int>{1} << true << Settings{}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN},\n};\n\n";
    QTest::newRow("CANopen and J1939 lines with UDS client")
        << QList<int>{1, 2} << true << Settings{{"udsclient_supported", "1"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_UDS}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS, CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_UDS},\n};\n\n";
    QTest::newRow("raw CAN, both and unknown")
        << QList<int>{4, 5, 3} << false << Settings{}
        << classicHead + "\t{ MP_PROT_TYPE_RAWCAN, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_CANOPEN, MP_PROT_TYPE_UNKNOWN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_RAWCAN, CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_CANOPEN, CORE_PROT_TYPE_UNKNOWN},\n};\n\n";
    QTest::newRow("CAN FD, one flag per line")
        << QList<int>{1, 1} << true << Settings{{"canfd_supported", "2"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN, MP_PROT_TYPE_CANOPEN},\n\t{ CO_TRUE, CO_TRUE }\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN, CORE_PROT_TYPE_CANOPEN},\n\t{ CO_TRUE, CO_TRUE }\n};\n\n";
    QTest::newRow("negative CAN FD setting")
        << QList<int>{1} << false << Settings{{"canfd_supported", "-1"}}
        << classicHead + "\t{ MP_PROT_TYPE_CANOPEN}\n};\n\n"
        << v4Head + "\t{ CORE_PROT_TYPE_CANOPEN},\n};\n\n";
    QTest::newRow("ISO-TP through the UDS server")
        << QList<int>{1} << false << Settings{{"udsserver_supported", "1"}}
        << classicHead
               + "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS},\n\t{ ISOTP_CLIENT_COUNTS },\n"
                 "\t{ ISOTP_SERVER_COUNTS }\n};\n\n"
        << v4Head
               + "\t{ CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS},\n\t{ ISOTP_CLIENT_COUNTS },\n"
                 "\t{ ISOTP_SERVER_COUNTS },\n};\n\n";
    QTest::newRow("ISO-TP and CAN FD")
        << QList<int>{2} << false << Settings{{"isotp_supported", "1"}, {"canfd_supported", "1"}}
        << classicHead
               + "\t{ MP_PROT_TYPE_J1939},\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n"
                 "\t{ CO_TRUE }\n};\n\n"
        << v4Head
               + "\t{ CORE_PROT_TYPE_J1939},\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n"
                 "\t{ CO_TRUE }\n};\n\n";
}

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
    QTest::newRow("none") << 4 << QString("7") << 0 << 0;
    QTest::newRow("unknown") << 6 << QString() << 0 << 0;
    QTest::newRow("UDS") << 5 << QString("2") << 2 << 2;
    QTest::newRow("UDS beyond a byte") << 5 << QString("0x103") << 3 << 3;
    QTest::newRow("UDS octal") << 5 << QString("010") << 8 << 8;
    QTest::newRow("UDS not set") << 5 << QString() << 0 << 0;
    QTest::newRow("UDS no number") << 5 << QString("two") << 0 << 0;
}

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

QTEST_GUILESS_MAIN(tst_CommonGeneratorHelper)
#include "tst_commongeneratorhelper.moc"
