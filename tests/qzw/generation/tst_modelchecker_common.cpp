// Project-wide checks, the pre-defined connection-set check and the disabling of COB-IDs.

#include "modelcheckerfixture.h"

using namespace fixture;

namespace {

// Rich-text prefix that the checker puts before each error message; every expected error string
// below is built on it, so a change in the checker's markup must be mirrored here.
const QString redError = QStringLiteral("<strong><font color='red'>Error: </font></strong>");

[[nodiscard]] bool addLine(ObjectDataBase &db, quint8 line, int type)
{
    if (line != 0) {
        ObjectDataBase::NODE_DATA_T node;
        if (!db.addNode(line, node))
            return false;
    }
    return db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(type));
}

// Kind of content a Held entry puts into a line: objects, PGNs or CAN-IDs.
enum Kind { Objects, Pgns, CanIds };
// One request to fill a line: count items of one kind go into line.
struct Held
{
    quint8 line;
    Kind kind;
    int count;
};

// Lines 0, 1, ... of the given types (0: untyped) holding what held lists; cia510Server, when
// given, is stored as the J1939 setting.
ProjectSetup project(const QList<int> &types, const QList<Held> &held, const QString &cia510Server = QString())
{
    // Everything is captured by value because the returned setup is stored as test data and runs
    // later, after this function has returned.
    return ProjectSetup([types, held, cia510Server](ObjectDataBase &db) {
        // A type below 0: no line of that number.
        for (int line = 0; line < types.size(); ++line)
            if (types.at(line) >= 0)
                QVERIFY(addLine(db, quint8(line), types.at(line)));
            else if (db.hasNode(quint8(line)))
                QVERIFY(db.removeNode(quint8(line)));
        // An empty string leaves the J1939 CiA 510 setting unwritten, so rows without it get the
        // project's default.
        if (!cia510Server.isEmpty())
            QVERIFY(db.setJ1939Setting(QStringLiteral("cia510serversupport"), cia510Server));
        for (const Held &entry : held) {
            // Numbering restarts at the same base for each entry, so the rows give each line and
            // kind at most one entry.
            for (int n = 0; n < entry.count; ++n) {
                // The n-th item gets base + n: with count 3 the objects are 0x2000 to 0x2002, PGNs
                // start at 0xFF00 and CAN-IDs at 0x100.
                const quint32 number = 0x2000u + quint32(n);
                if (entry.kind == Objects) {
                    // Each object is a variable with one read-write sub-entry built by the
                    // fixture, enough for the checker to count it as line content.
                    QVERIFY(addVar(db, entry.line, quint16(number), sub(7, QStringLiteral("rw"), QStringLiteral("1"))));
                } else if (entry.kind == Pgns) {
                    ObjectDataBase::PGN pgn;
                    pgn.direction = ObjectDataBase::DirectionTransmit;
                    QVERIFY(db.addPGN(entry.line, 0xFF00u + quint32(n), pgn));
                } else {
                    ObjectDataBase::CANID canId;
                    canId.direction = ObjectDataBase::DirectionReceive;
                    QVERIFY(db.addCANID(entry.line, 0x100u + quint32(n), canId));
                }
            }
        }
    });
}

} // namespace

class TestModelCheckerCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    // common() changes the application name per row; resetting it after each test keeps a J1939
    // name from leaking into the following rows and tests.
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan")); }

    void common_data();
    void common();
    void lineContents_data();
    void lineContents();
    void toolVersionHintsOnlyOnce();
    void predefinedOverwritten();
    void disableCobId_data();
    void disableCobId();
};

void TestModelCheckerCommon::common_data()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("errors");
    QTest::addColumn<QString>("previousVersionAfter");

    const QString canopen = QStringLiteral("CANopen Zymoplan");
    const QString j1939 = QStringLiteral("J1939 Zymoplan");
    // Local variant of the namespace-level project: it sets types only (no -1 removal) and writes
    // general and misc settings instead of line contents.
    const auto project = [](const QList<int> &types, const QMap<QString, QString> &general,
                            const QMap<QString, QString> &misc = {}) {
        return ProjectSetup([types, general, misc](ObjectDataBase &db) {
            for (int line = 0; line < types.size(); ++line)
                QVERIFY(addLine(db, quint8(line), types.at(line)));
            // Written before the row's general settings, so a row that lists co_timer_interval
            // overrides this valid 1000 and only the timer rows get the timer error.
            QVERIFY(db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
            for (auto it = general.cbegin(); it != general.cend(); ++it)
                QVERIFY(db.setGeneralSetting(it.key(), it.value()));
            for (auto it = misc.cbegin(); it != misc.cend(); ++it)
                QVERIFY(db.setMiscSetting(it.key(), it.value()));
        });
    };
    // The checker reports this once per project, not once per line, as the row at 117 shows.
    const QString udsError = redError + QStringLiteral("UDS server and UDS client together on one line is not possible.");
    const QMap<QString, QString> udsBoth{{QStringLiteral("udsserver_supported"), QStringLiteral("1")},
                                         {QStringLiteral("udsclient_supported"), QStringLiteral("1")}};

    QTest::newRow("clean") << project({1}, {}) << canopen << QStringList() << 0u << QString();

    QTest::newRow("UDS server and client on the only line") << project({1}, udsBoth) << canopen << QStringList{udsError} << 1u << QString();
    QTest::newRow("UDS server and client on different lines")
        << project({1, 1}, {{QStringLiteral("udsserver_supported"), QStringLiteral("1")},
                            {QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                            {QStringLiteral("uds_server_active"), QStringLiteral("1,0")},
                            {QStringLiteral("uds_client_cnt"), QStringLiteral("0,2")}})
        << canopen << QStringList() << 0u << QString();
    // "0x1" and "02" count as on just like "1", so both lines have server and client, yet exactly
    // one error and a count of 1 are expected.
    QTest::newRow("UDS server and client together on two lines, reported once")
        << project({1, 1}, {{QStringLiteral("udsserver_supported"), QStringLiteral("1")},
                            {QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                            {QStringLiteral("uds_server_active"), QStringLiteral("1,0x1")},
                            {QStringLiteral("uds_client_cnt"), QStringLiteral("1,02")}})
        << canopen << QStringList{udsError} << 1u << QString();

    // An update hint is a message but not an error, so the count stays 0. The stored previous
    // version is expected to be emptied after a hint is given, which makes hints appear once.
    QTest::newRow("updated from 3.6 in the CANopen edition")
        << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3.6.2")}}) << canopen
        << QStringList{QStringLiteral("<strong>Hint: </strong>Add <font color='red'>co_common.c and co_memcpy.c</font> to your project or Makefile.")}
        << 0u << QString();
    // Under the J1939 application name the same 3.6 update also asks for co_mapping.c.
    QTest::newRow("updated from 3.6 in another edition")
        << project({2}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3.6.2")}}) << j1939
        << QStringList{QStringLiteral("<strong>Hint: </strong>Add <font color='red'>co_common.c, co_memcpy.c and co_mapping.c</font> to your project or Makefile.")}
        << 0u << QString();
    // Two separate hints: the files for the 3.8 update, then uds_init.c because UDS server support
    // is on.
    QTest::newRow("updated from 3.8 with UDS")
        << project({2}, {{QStringLiteral("udsserver_supported"), QStringLiteral("1")}},
                   {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3.8.0")}})
        << j1939
        << QStringList{QStringLiteral("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c and co_mapping.c</font> to your project or Makefile."),
                       QStringLiteral("<strong>Hint: </strong>Add <font color='red'>uds_init.c</font> to your project or Makefile.")}
        << 0u << QString();
    QTest::newRow("updated from 3.7 in the CANopen edition")
        << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3.7")}}) << canopen
        << QStringList{QStringLiteral("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c</font> to your project or Makefile.")}
        << 0u << QString();
    // Versions from here on give no hint, and the stored version stays as it was.
    QTest::newRow("updated from 3.9") << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3.9.0")}})
                                      << canopen << QStringList() << 0u << QStringLiteral("3.9.0");
    QTest::newRow("updated from 4.1") << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("4.1.0")}})
                                      << canopen << QStringList() << 0u << QStringLiteral("4.1.0");
    // A version with no minor number or one that is not a number gives no hint and is kept
    // untouched, not cleared.
    QTest::newRow("version without minor number") << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("3")}})
                                                  << canopen << QStringList() << 0u << QStringLiteral("3");
    QTest::newRow("version that is no number") << project({1}, {}, {{QStringLiteral("PreviousToolVersion"), QStringLiteral("x.y")}})
                                               << canopen << QStringList() << 0u << QStringLiteral("x.y");

    // The block size is one of the settings with a range (the range table's own test covers the rest).
    const auto blockError = [](const QString &value) {
        // The refused value is quoted as the raw text, with HTML quote entities, so 0x80 appears
        // as 0x80 and not as 128.
        return errorPrefix + QStringLiteral("CANopen Stack Settings, sdo_blocktransfer_block_size: SDO Block Transfer Block Size: "
                                            "&quot;%1&quot; is refused; the value must be a number from 1 to 127.").arg(value);
    };
    QTest::newRow("SDO block size 127") << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("127")}})
                                        << canopen << QStringList() << 0u << QString();
    QTest::newRow("SDO block size 128") << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("128")}})
                                        << canopen << QStringList{blockError(QStringLiteral("128"))} << 1u << QString();
    // Hexadecimal text is refused as well: 0x80 is 128, past the upper bound of 127.
    QTest::newRow("SDO block size 0x80") << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("0x80")}})
                                         << canopen << QStringList{blockError(QStringLiteral("0x80"))} << 1u << QString();
    QTest::newRow("SDO block size 0") << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("0")}})
                                      << canopen << QStringList{blockError(QStringLiteral("0"))} << 1u << QString();
    // 300 minus 256 is 44, which would be in range after narrowing to a byte; the row expects a
    // refusal, so the range must be checked on the full value.
    QTest::newRow("SDO block size 300, which wraps to 44 as a byte")
        << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("300")}})
        << canopen << QStringList{blockError(QStringLiteral("300"))} << 1u << QString();
    QTest::newRow("SDO block size not a number") << project({1}, {{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("12x")}})
                                                 << canopen << QStringList{blockError(QStringLiteral("12x"))} << 1u << QString();

    // A blank of spaces and an empty value count alike as not set.
    const QString timerError = redError + QStringLiteral("Timer interval not set in Common Settings -> Hardware/Target.");
    // Blanks write no interval line either.
    QTest::newRow("timer interval blank") << project({1}, {{QStringLiteral("co_timer_interval"), QStringLiteral(" ")}})
                                          << canopen << QStringList{timerError} << 1u << QString();
    QTest::newRow("timer interval empty") << project({1}, {{QStringLiteral("co_timer_interval"), QString()}})
                                          << canopen << QStringList{timerError} << 1u << QString();

    // Refused only when the project mixes protocols: "0,2" with a CANopen and a J1939 line gives
    // the error, the same setting with two CANopen lines does not.
    const QString nmtError = redError + QStringLiteral("The CANopen setting 'NMT Master or Slave' is not supported in multi-protocol projects.");
    QTest::newRow("NMT master with CANopen and J1939")
        << project({1, 2}, {{QStringLiteral("nmtmaster"), QStringLiteral("0,2")}}) << canopen << QStringList{nmtError} << 1u << QString();
    QTest::newRow("NMT master with CANopen lines only")
        << project({1, 1}, {{QStringLiteral("nmtmaster"), QStringLiteral("0,2")}}) << canopen << QStringList() << 0u << QString();

    // Three faults in one project give three errors in a fixed order (block size, timer, NMT) and
    // a count of 3; a raw-CAN second line (type 4) also makes the project multi-protocol for the
    // NMT check.
    QTest::newRow("errors add up")
        << project({1, 4}, {{QStringLiteral("nmtmaster"), QStringLiteral("2")},
                            {QStringLiteral("co_timer_interval"), QString()},
                            {QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("200")}})
        << canopen << QStringList{blockError(QStringLiteral("200")), timerError, nmtError} << 3u << QString();
}

void TestModelCheckerCommon::common()
{
    QFETCH(ProjectSetup, setup);
    QFETCH(QString, applicationName);
    QFETCH(QStringList, expected);
    QFETCH(quint32, errors);
    QFETCH(QString, previousVersionAfter);

    // Set before the check so the edition-dependent rows, such as the J1939 hint with
    // co_mapping.c, see the row's application name.
    QCoreApplication::setApplicationName(applicationName);
    auto db = newProject();
    QVERIFY(db);
    // A failed QVERIFY inside the setup only returns from its lambda, so the test asks QTest
    // whether it has failed and stops before checking a half-built project.
    setup(*db); // a row's setup verifies its own writes
    if (QTest::currentTestFailed())
        return;

    ModelChecker checker;
    Messages messages(checker);
    // checkCommon returns the number of errors; hints and warnings are listed in messages but not
    // counted.
    QCOMPARE(checker.checkCommon(db.get(), QStringLiteral("/tmp")), errors);
    QCOMPARE(messages.list, expected);
    // Shows whether the check cleared the stored previous version: empty after a hint, unchanged
    // otherwise.
    QCOMPARE(db->getMiscSetting(QStringLiteral("PreviousToolVersion")), previousVersionAfter);
}

// Content in a line that does not take it is named, line by line and kind by kind, as an
// error of the project-wide check, and so is a line the generated sources cannot carry;
// content where its protocol's outputs write it is not, nor are lines they carry.
void TestModelCheckerCommon::lineContents_data()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<QStringList>("expected");

    // Line types used below: 0 untyped, 1 CANopen, 2 J1939, 4 raw CAN and 5 CANopen and J1939, as
    // the expected "carries" texts show.
    const QString objectsNeed = QStringLiteral("objects need a line with the protocol CANopen (or J1939 with CiA 510 "
                                               "SDO server support).");
    const QString pgnsNeed = QStringLiteral("PGNs need a line with the protocol J1939.");
    const QString canIdsNeed = QStringLiteral("CAN-IDs need a line with the protocol raw CAN.");
    const auto named = [](int line, const QString &held, const QString &refusal) {
        return redError + QStringLiteral("Line %1 holds %2 that no output writes. %3 Delete them, or give the line a "
                                         "protocol that carries them.")
                              .arg(line)
                              .arg(held, refusal);
    };

    // Named.
    QTest::newRow("20 objects in a J1939 line")
        << project({2}, {{0, Objects, 20}})
        << QStringList{named(0, QStringLiteral("20 objects"), QStringLiteral("Line 0 carries J1939: ") + objectsNeed)};
    // With the CiA 510 setting "0", objects in a J1939 line are refused just as when the setting
    // is absent.
    QTest::newRow("objects in a J1939 line whose CiA 510 server is off")
        << project({2}, {{0, Objects, 1}}, QStringLiteral("0"))
        << QStringList{named(0, QStringLiteral("1 object"), QStringLiteral("Line 0 carries J1939: ") + objectsNeed)};
    QTest::newRow("objects in a raw-CAN line")
        << project({4}, {{0, Objects, 1}})
        << QStringList{named(0, QStringLiteral("1 object"), QStringLiteral("Line 0 carries raw CAN: ") + objectsNeed)};
    QTest::newRow("objects in a line without protocol")
        << project({0}, {{0, Objects, 2}})
        << QStringList{named(0, QStringLiteral("2 objects"), QStringLiteral("Line 0 has no protocol: ") + objectsNeed)};
    QTest::newRow("PGNs in a CANopen line")
        << project({1}, {{0, Pgns, 3}})
        << QStringList{named(0, QStringLiteral("3 PGNs"), QStringLiteral("Line 0 carries CANopen: ") + pgnsNeed)};
    QTest::newRow("PGNs in a raw-CAN line")
        << project({4}, {{0, Pgns, 1}})
        << QStringList{named(0, QStringLiteral("1 PGN"), QStringLiteral("Line 0 carries raw CAN: ") + pgnsNeed)};
    // Type 5 carries CANopen and J1939 but not raw CAN, so CAN-IDs in it are named.
    QTest::newRow("CAN-IDs in a CANopen and J1939 line")
        << project({5}, {{0, CanIds, 2}})
        << QStringList{named(0, QStringLiteral("2 CAN-IDs"),
                             QStringLiteral("Line 0 carries CANopen and J1939: ") + canIdsNeed)};
    QTest::newRow("each kind of the second line")
        << project({1, 4}, {{0, Objects, 1}, {1, Objects, 1}, {1, Pgns, 1}, {1, CanIds, 1}})
        << QStringList{named(1, QStringLiteral("1 object"), QStringLiteral("Line 1 carries raw CAN: ") + objectsNeed),
                       named(1, QStringLiteral("1 PGN"), QStringLiteral("Line 1 carries raw CAN: ") + pgnsNeed)};

    // Not named.
    QTest::newRow("empty lines of every type") << project({1, 2, 4, 5}, {}) << QStringList();
    QTest::newRow("objects in CANopen lines") << project({1, 5}, {{0, Objects, 2}, {1, Objects, 2}}) << QStringList();
    QTest::newRow("PGNs in J1939 lines") << project({2, 5}, {{0, Pgns, 2}, {1, Pgns, 2}}) << QStringList();
    QTest::newRow("CAN-IDs in a raw-CAN line") << project({4}, {{0, CanIds, 2}}) << QStringList();
    // "1" and "0x1" both switch the CiA 510 server on, which lets a J1939 line hold objects beside
    // its PGNs.
    for (const char *on : {"1", "0x1"})
        QTest::addRow("objects and PGNs of a J1939 line with CiA 510 server %s", on)
            << project({2}, {{0, Objects, 2}, {0, Pgns, 1}}, QString::fromLatin1(on)) << QStringList();

    // Lines the generated sources cannot carry: an untyped line beside lines with a protocol
    // (the stack counts it, no output writes it), and the J1939 lines of a CiA 510 SDO server
    // without an object on any line carrying J1939.
    const auto untyped = [](int line) {
        // Only named when at least one other line has a protocol; the rows at 320 and 322 show
        // that a project of untyped lines alone gives no error.
        return redError + QStringLiteral("Line %1 has no protocol, beside lines that have one: no output writes it, "
                                         "yet the stack counts it among the lines. Set its protocol, or delete the "
                                         "line.")
                              .arg(line);
    };
    // One message per J1939 line while no J1939-carrying line holds an object.
    const auto serverWithout = [](int line) {
        return redError + QStringLiteral("Line %1: CiA 510 SDO server support (J1939 Configuration, "
                                         "cia510serversupport) is on, but no J1939 line holds an object for the "
                                         "server. Add the objects to the line, or switch the support off.")
                              .arg(line);
    };

    // Named.
    QTest::newRow("untyped line 1 beside a CANopen line") << project({1, 0}, {{0, Objects, 2}}) << QStringList{untyped(1)};
    QTest::newRow("untyped line 0 beside a J1939 line") << project({0, 2}, {}) << QStringList{untyped(0)};
    QTest::newRow("untyped lines 0 and 2 beside a raw-CAN line")
        << project({0, 4, 0}, {}) << QStringList{untyped(0), untyped(2)};
    // An untyped line holding objects gets two messages: first the content message, then the
    // untyped-line message.
    QTest::newRow("untyped line holding objects beside a CANopen line")
        << project({1, 0}, {{1, Objects, 1}})
        << QStringList{redError + QStringLiteral("Line 1 holds 1 object that no output writes. Line 1 has no protocol: "
                                                 "objects need a line with the protocol CANopen (or J1939 with CiA 510 "
                                                 "SDO server support). Delete them, or give the line a protocol that "
                                                 "carries them."),
                       untyped(1)};
    for (const char *on : {"1", "0x1"})
        QTest::addRow("CiA 510 server %s, J1939 line without objects", on)
            << project({2}, {{0, Pgns, 1}}, QString::fromLatin1(on)) << QStringList{serverWithout(0)};
    QTest::newRow("CiA 510 server, two J1939 lines without objects")
        << project({2, 2}, {}, QStringLiteral("1")) << QStringList{serverWithout(0), serverWithout(1)};
    // Objects in a CANopen-only line do not count for the server; only a line carrying J1939 does.
    QTest::newRow("CiA 510 server, J1939 line without objects beside a CANopen line with objects")
        << project({2, 1}, {{1, Objects, 2}}, QStringLiteral("1")) << QStringList{serverWithout(0)};

    const auto gap = [](int line, int position, int count) {
        return redError + QStringLiteral("Line %1 stands where the stack expects line %2: the stack numbers the "
                                         "project's %3 line(s) 0 to %4 without a gap, and the sources would start "
                                         "line %1 beyond its tables. Number the lines from 0 without a gap.")
                              .arg(line)
                              .arg(position)
                              .arg(count)
                              .arg(count - 1);
    };
    QTest::newRow("CANopen lines 0 and 2") << project({1, -1, 1}, {{0, Objects, 2}, {2, Objects, 2}})
                                           << QStringList{gap(2, 1, 2)};
    QTest::newRow("J1939 line 1 alone") << project({-1, 2}, {}) << QStringList{gap(1, 0, 1)};
    QTest::newRow("lines 0, 2 and 3") << project({2, -1, 4, 1}, {}) << QStringList{gap(2, 1, 3), gap(3, 2, 3)};

    // Not named.
    QTest::newRow("one untyped line") << project({0}, {}) << QStringList();
    QTest::newRow("lines 0 to 3 of every protocol") << project({1, 2, 4, 5}, {}) << QStringList();
    QTest::newRow("untyped lines only") << project({0, 0}, {}) << QStringList();
    QTest::newRow("CiA 510 server with objects on the J1939 line")
        << project({2}, {{0, Objects, 2}}, QStringLiteral("1")) << QStringList();
    QTest::newRow("CiA 510 server, J1939 line without objects beside one with objects")
        << project({2, 2}, {{1, Objects, 2}}, QStringLiteral("1")) << QStringList();
    QTest::newRow("CiA 510 server, J1939 line without objects beside a CANopen and J1939 line")
        << project({2, 5}, {{1, Objects, 2}}, QStringLiteral("1")) << QStringList();
    QTest::newRow("CiA 510 server off, J1939 line without objects")
        << project({2}, {}, QStringLiteral("0")) << QStringList();
    // With no J1939 line at all, the server setting has no line to check and no error is expected.
    QTest::newRow("CiA 510 server, CANopen line without J1939 line")
        << project({1}, {{0, Objects, 2}}, QStringLiteral("1")) << QStringList();
}

void TestModelCheckerCommon::lineContents()
{
    QFETCH(ProjectSetup, setup);
    QFETCH(QStringList, expected);
    auto db = newProject();
    QVERIFY(db);
    setup(*db);
    if (QTest::currentTestFailed())
        return;
    // Written after the row's setup so that a missing timer interval never adds its error to these
    // rows' expected lists.
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));

    // Part of the project-wide check, counted there.
    ModelChecker checker;
    Messages messages(checker);
    // Every expected message here is an error, so the count must equal the length of the list.
    QCOMPARE(checker.checkCommon(db.get(), QStringLiteral("/tmp")), quint32(expected.size()));
    QCOMPARE(messages.list, expected);
}


// Two separate checkers run on the same project; the second sees no hint because the first cleared
// the stored previous version.
void TestModelCheckerCommon::toolVersionHintsOnlyOnce()
{
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addLine(*db, 0, 1));
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
    QVERIFY(db->setMiscSetting(QStringLiteral("PreviousToolVersion"), QStringLiteral("3.6.2")));

    ModelChecker first;
    Messages firstMessages(first);
    // The empty path is enough here; only the hint message is looked at.
    first.checkCommon(db.get(), QString());
    QCOMPARE(firstMessages.list.size(), 1);

    ModelChecker second;
    Messages secondMessages(second);
    second.checkCommon(db.get(), QString());
    QVERIFY(secondMessages.list.isEmpty());
}

void TestModelCheckerCommon::predefinedOverwritten()
{
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addLine(*db, 0, 1));
    QVERIFY(addLine(*db, 1, 1));
    // Each of the two CANopen lines gets object 0x1800 with a count entry of 1 and sub-entry 1
    // holding the COB-ID 0x180.
    for (const quint8 line : {0, 1})
        QVERIFY(addObject(*db, line, 0x1800, 9,
                          {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("rw"), QStringLiteral("0x180"))}}));
    QVERIFY(db->setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("0,1")));

    ModelChecker checker;
    Messages messages(checker);
    checker.checkPredefinedCobId(1, db.get());
    QVERIFY(messages.list.isEmpty());
    checker.checkPredefinedCobId(0, db.get());
    QCOMPARE(messages.list,
             QStringList({QStringLiteral("Warning: Object 0x1800-0x01: The COB-ID for this PDO does not follow the pre-defined connection set."),
                          QStringLiteral("Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call userOverwriteCobIdSettings() to use these COB-ID settings.\n\n")}));
}

void TestModelCheckerCommon::disableCobId_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<QString>("disabled");

    // 0x180 becomes 0x80000180, the value with bit 31 set; the result is written as lower-case
    // hexadecimal with a 0x prefix.
    QTest::newRow("plain") << QStringLiteral("0x180") << QStringLiteral("0x80000180");
    // A value that already has bit 31 set comes back unchanged.
    QTest::newRow("already disabled") << QStringLiteral("$nodeid+0x80000180") << QStringLiteral("$nodeid+0x80000180");
    // Only hexadecimal numbers are rewritten; a decimal value is returned as given.
    QTest::newRow("decimal") << QStringLiteral("384") << QStringLiteral("384");
    // The $NODEID+ prefix is kept as written, upper or lower case, and only the number after it
    // gets bit 31.
    QTest::newRow("node-id keeps its case") << QStringLiteral("$NODEID+0x280") << QStringLiteral("$NODEID+0x80000280");
    QTest::newRow("upper-case hexadecimal") << QStringLiteral("0X1A0") << QStringLiteral("0x800001a0");
    // Text around the hexadecimal number is dropped: "cob 0x180 " gives "0x80000180".
    QTest::newRow("surrounding text dropped") << QStringLiteral("cob 0x180 ") << QStringLiteral("0x80000180");
    // A number that does not fit in 32 bits, a 0x without hexadecimal digits and an empty string
    // are all returned unchanged.
    QTest::newRow("number beyond 32 bits") << QStringLiteral("$NODEID+0x123456789") << QStringLiteral("$NODEID+0x123456789");
    QTest::newRow("no hexadecimal number") << QStringLiteral("$NODEID+0xZZ") << QStringLiteral("$NODEID+0xZZ");
    QTest::newRow("empty") << QString() << QString();
}

void TestModelCheckerCommon::disableCobId()
{
    QFETCH(QString, cobId);
    QFETCH(QString, disabled);
    ModelChecker checker;
    QCOMPARE(checker.disableCobId(cobId), disabled);
}

// Runs the tests with a QCoreApplication, no GUI; the moc include below is needed because the
// Q_OBJECT test class is declared in this source file.
QTEST_GUILESS_MAIN(TestModelCheckerCommon)
#include "tst_modelchecker_common.moc"
