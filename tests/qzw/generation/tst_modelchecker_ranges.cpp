// Stored settings outside their range fail the check, naming page, item, line and range;
// the values the program writes itself pass.

#include "modelcheckerfixture.h"

using namespace fixture;

namespace {

using Settings = QMap<QString, QString>;

[[nodiscard]] bool addLines(ObjectDataBase &db, const QList<int> &types)
{
    for (int line = 0; line < types.size(); ++line) {
        if (line != 0 && !db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T()))
            return false;
        if (!db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(types.at(line))))
            return false;
    }
    return true;
}

// A project with lines of the given types and the given settings stored as they are.
[[nodiscard]] bool fill(ObjectDataBase &db, const QList<int> &types, const Settings &general, const Settings &j1939)
{
    if (!addLines(db, types))
        return false;
    for (auto it = general.cbegin(); it != general.cend(); ++it) {
        if (!db.setGeneralSetting(it.key(), it.value()))
            return false;
    }
    for (auto it = j1939.cbegin(); it != j1939.cend(); ++it) {
        if (!db.setJ1939Setting(it.key(), it.value()))
            return false;
    }
    return true;
}

} // namespace

class TestModelCheckerRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }

    void outOfRange_data();
    void outOfRange();
    void inRange_data();
    void inRange();
};

void TestModelCheckerRanges::outOfRange_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QString>("expected");

    const QList<int> canopen{1};
    const QList<int> j1939{2};
    QTest::newRow("node-ID 999")
        << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("999")}} << Settings()
        << QStringLiteral("CANopen Stack Settings, co_node_id of line 0: CANopen Default Node-ID: &quot;999&quot; is "
                          "refused; the value must be a number from 1 to 127 or 255.");
    QTest::newRow("node-ID 200") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("200")}}
                                 << Settings() << QStringLiteral("co_node_id of line 0");
    QTest::newRow("node-ID 128") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("128")}}
                                 << Settings() << QStringLiteral("co_node_id of line 0");
    QTest::newRow("node-ID of the second CANopen line")
        << QList<int>{1, 1} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("10,128")}} << Settings()
        << QStringLiteral("co_node_id of line 1: CANopen Default Node-ID: &quot;128&quot;");
    QTest::newRow("node-ID that is no number") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("1x")}}
                                               << Settings() << QStringLiteral("&quot;1x&quot; is refused");
    QTest::newRow("receive buffer 0") << canopen << Settings{{QStringLiteral("receivebuffersize"), QStringLiteral("0")}}
                                      << Settings()
                                      << QStringLiteral("Common Settings, receivebuffersize of line 0: CAN receive "
                                                        "buffer size: &quot;0&quot; is refused; the value must be a "
                                                        "number from 1 to 65535.");
    QTest::newRow("transmit buffer 70000")
        << canopen << Settings{{QStringLiteral("transmitbuffersize"), QStringLiteral("70000")}} << Settings()
        << QStringLiteral("transmitbuffersize of line 0");
    QTest::newRow("UDS client count 300, which would wrap to 44")
        << canopen << Settings{{QStringLiteral("uds_client_cnt"), QStringLiteral("300")}} << Settings()
        << QStringLiteral("No of UDS Clients: &quot;300&quot;");
    QTest::newRow("UDS request CAN-ID beyond 29 bits")
        << canopen << Settings{{QStringLiteral("uds_physical_request_id"), QStringLiteral("0x20000000")}} << Settings()
        << QStringLiteral("the value must be a number from 0 to 0x1FFFFFFF (0 to 536870911).");
    QTest::newRow("block size 128") << canopen
                                    << Settings{{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("128")}}
                                    << Settings() << QStringLiteral("from 1 to 127.");
    QTest::newRow("timer interval 0") << canopen << Settings{{QStringLiteral("co_timer_interval"), QStringLiteral("0")}}
                                      << Settings() << QStringLiteral("Interval of CPU timer in µs");
    QTest::newRow("J1939 address 300")
        << j1939 << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("300")}}
        << QStringLiteral("J1939 Configuration, startaddress of line 0: Address (start address): &quot;300&quot; is "
                          "refused; the value must be a number from 0 to 0xFD (0 to 253).");
    QTest::newRow("J1939 address 254, the null address")
        << j1939 << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("254")}}
        << QStringLiteral("startaddress of line 0");
    QTest::newRow("manufacturer code beyond 11 bits")
        << j1939 << Settings() << Settings{{QStringLiteral("manufacturercode"), QStringLiteral("0x800")}}
        << QStringLiteral("from 0 to 0x7FF (0 to 2047)");
    QTest::newRow("industry group 8") << j1939 << Settings() << Settings{{QStringLiteral("industrygroup"), QStringLiteral("8")}}
                                      << QStringLiteral("Industry Group: &quot;8&quot;");
    QTest::newRow("J1939 address of a J1939 line after a CANopen line")
        << QList<int>{1, 2} << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("0,255")}}
        << QStringLiteral("startaddress of line 1");
}

void TestModelCheckerRanges::outOfRange()
{
    QFETCH(QList<int>, lines);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);
    QFETCH(QString, expected);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, lines, general, j1939));

    ModelChecker checker;
    Messages messages(checker);
    QCOMPARE(checker.checkSettingRanges(db.get()), 1u);
    QCOMPARE(messages.list.size(), 1);
    QVERIFY2(messages.list.first().startsWith(errorPrefix), qPrintable(messages.list.first()));
    QVERIFY2(messages.list.first().contains(expected), qPrintable(messages.list.first()));
}

void TestModelCheckerRanges::inRange_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");

    const QList<int> canopen{1};
    QTest::newRow("nothing stored") << canopen << Settings() << Settings();
    // What the pages and the opening of a project write on their own.
    QTest::newRow("page defaults")
        << canopen
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("16")},
                    {QStringLiteral("receivebuffersize"), QStringLiteral("5")},
                    {QStringLiteral("transmitbuffersize"), QStringLiteral("5")},
                    {QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("20")},
                    {QStringLiteral("max_slave_assignment"), QStringLiteral("19")},
                    {QStringLiteral("usdo_server_cnt"), QStringLiteral("5")},
                    {QStringLiteral("co_timer_interval"), QStringLiteral("10000")},
                    {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7e0")},
                    {QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7e8")},
                    {QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7df")},
                    {QStringLiteral("uds_client_cnt"), QStringLiteral("0")}}
        << Settings();
    QTest::newRow("filled by the opening of a project")
        << canopen
        << Settings{{QStringLiteral("uds_physical_request_id"), QStringLiteral("0")},
                    {QStringLiteral("uds_physical_response_id"), QStringLiteral("0")},
                    {QStringLiteral("uds_functional_request_id"), QStringLiteral("0")}}
        << Settings();
    QTest::newRow("empty and blank elements are lines not set")
        << QList<int>{1, 1, 1}
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral(", ,5")},
                    {QStringLiteral("isotp_client_con"), QString()},
                    {QStringLiteral("receivebuffersize"), QStringLiteral(" ")}}
        << Settings();
    QTest::newRow("limits") << canopen
                            << Settings{{QStringLiteral("co_node_id"), QStringLiteral("127")},
                                        {QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("0x7f")},
                                        {QStringLiteral("receivebuffersize"), QStringLiteral("65535")},
                                        {QStringLiteral("uds_client_cnt"), QStringLiteral("255")},
                                        {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x1FFFFFFF")}}
                            << Settings();
    // The page shows, and its first save stores, 0 for a line without node-ID; the generators
    // write 0 for an empty element.
    QTest::newRow("node-ID 0, not set") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")}}
                                        << Settings();
    QTest::newRow("node-ID 255 leaves it to LSS") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("255")}}
                                                  << Settings();
    QTest::newRow("node-ID 0 of a J1939 line, as the row's help shows")
        << QList<int>{1, 2} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("111,0")}}
        << Settings{{QStringLiteral("startaddress"), QStringLiteral("0,0x80")}};
    QTest::newRow("NAME at its limits")
        << QList<int>{2} << Settings()
        << Settings{{QStringLiteral("startaddress"), QStringLiteral("253")},
                    {QStringLiteral("identitynumber"), QStringLiteral("0x1FFFFF")},
                    {QStringLiteral("manufacturercode"), QStringLiteral("2047")},
                    {QStringLiteral("ecuinstance"), QStringLiteral("7")},
                    {QStringLiteral("functioninstance"), QStringLiteral("31")},
                    {QStringLiteral("function"), QStringLiteral("255")},
                    {QStringLiteral("vehiclesystem"), QStringLiteral("127")},
                    {QStringLiteral("vehicleinstance"), QStringLiteral("15")},
                    {QStringLiteral("industrygroup"), QStringLiteral("7")}};
}

void TestModelCheckerRanges::inRange()
{
    QFETCH(QList<int>, lines);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, lines, general, j1939));

    ModelChecker checker;
    Messages messages(checker);
    QCOMPARE(checker.checkSettingRanges(db.get()), 0u);
    QCOMPARE(messages.list, QStringList());
}

QTEST_GUILESS_MAIN(TestModelCheckerRanges)
#include "tst_modelchecker_ranges.moc"
