/*
 * Checks that generated headers read absent settings and switch spellings consistently. Each data
 * row supplies a ProjectSetup lambda that builds a project database; generate() then writes
 * gen_define.h, plus gen_objdict.c for a CANopen line, into a temporary directory and strips the
 * time-stamp lines. absentReadsDefault builds two databases, stores the ValueRanges default in
 * only one, and requires identical output containing a known line, then compiles the header with
 * gcc when it is installed. switchesAgree stores one switch in several spellings and requires the
 * header define and the object-dictionary initialisation to appear together or not at all.
 */
#include "../fixtures/generatorfixtures.h"

#include "database/valueranges.h"
#include "generation/generatorfactory.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace GeneratorFixtures;

using ProjectSetup = std::function<bool(ObjectDataBase &)>;
// Registering the std::function type lets a setup travel through a QTest data column and come back
// out with QFETCH.
Q_DECLARE_METATYPE(ProjectSetup)

namespace {

const QString general = QStringLiteral("GeneralSettings");
const QString j1939 = QStringLiteral("J1939Settings");

// Only the exact J1939Settings name goes to the J1939 table; any other table name is written as a
// general setting.
bool store(ObjectDataBase &db, const QString &table, const QString &key, const QString &value)
{
    return table == j1939 ? db.setJ1939Setting(key, value) : db.setGeneralSetting(key, value);
}

ProjectSetup canOpenLine(const QMap<QString, QString> &settings = {})
{
    // The settings are captured by value, so the same lambda can build both databases of a row;
    // the default empty map leaves only the CANopen line.
    return [settings](ObjectDataBase &db) { return canOpenProject(db, 1) && setGeneralSettings(db, settings); };
}

// A J1939 line with BAM, safety and both diagnostic sets switched on.
ProjectSetup j1939Line()
{
    return [](ObjectDataBase &db) {
        if (!db.createNewDataBase() || !addJ1939Line(db, 0, {0xFEF1}, {0xFEF2}))
            return false;
        // Any refused setting makes the whole setup return false, so the row fails at its QVERIFY
        // instead of testing a partial project.
        for (const char *item : {"bamsupport", "safetysupport", "diagsupport", "diagtoolsupport"}) {
            if (!db.setJ1939Setting(QLatin1String(item), QStringLiteral("1")))
                return false;
        }
        return true;
    };
}

// The generated files of a run without the time stamp of their heads.
QString withoutTimeStamp(const QString &text)
{
    // A head line such as " * Generated 12:34:56" matches as a whole line; the regex is static so
    // it is compiled only once.
    static const QRegularExpression stamp(QStringLiteral("^ \\* .*\\d\\d:\\d\\d:\\d\\d.*$"), QRegularExpression::MultilineOption);
    // remove() clears the matched text but keeps the newline, so both runs keep the same line
    // count.
    return QString(text).remove(stamp);
}

struct Output
{
    // Holds time-stamp-free text; objdict stays empty for a line that does not carry CANopen.
    QString define;
    QString objdict;
};

// gen_define.h and, for a CANopen project, gen_objdict.c with the companions they include,
// generated into dir.
bool generate(ObjectDataBase &db, const QString &dir, bool v4, Output &output, QString *error)
{
    const bool canOpen = ProjectLines::carriesCANopen(db.getLineType(0));
    std::initializer_list<GeneratorFactory::Kind> classic = {GeneratorFactory::CoDefine, GeneratorFactory::Indication,
                                                             GeneratorFactory::ObjDict};
    std::initializer_list<GeneratorFactory::Kind> core = {GeneratorFactory::GenDefine, GeneratorFactory::IndicationV4,
                                                          GeneratorFactory::ObjDictV4};
    std::initializer_list<GeneratorFactory::Kind> defineOnly = {GeneratorFactory::CoDefine};
    std::initializer_list<GeneratorFactory::Kind> defineOnlyV4 = {GeneratorFactory::GenDefine};
    // A CANopen V4 project runs the core kinds and a classic one the classic kinds; any other line
    // runs only its define generator.
    if (!runCompanions(db, dir, canOpen ? (v4 ? core : classic) : (v4 ? defineOnlyV4 : defineOnly), error))
        return false;
    output.define = withoutTimeStamp(readText(dir + QStringLiteral("/gen_define.h")));
    output.objdict = canOpen ? withoutTimeStamp(readText(dir + QStringLiteral("/gen_objdict.c"))) : QString();
    // Success needs a non-empty header; an empty objdict is not treated as an error here.
    return !output.define.isEmpty();
}

} // namespace

// Every path reads an absent setting as its one default: a project without the item generates
// the same files as one that stores the default.
class tst_SettingDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row, so every generator sees an initialised application.
    void initTestCase() { initApplication(); }

    void absentReadsDefault_data()
    {
        QTest::addColumn<bool>("v4");
        QTest::addColumn<ProjectSetup>("setup");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line"); // the define line an absent item gives

        // The UDS server version rows start from a line with both UDS server switches stored as
        // "1".
        const ProjectSetup udsServer = canOpenLine({{"udsserver_supported", "1"}, {"uds_server_active", "1"}});
        for (const bool v4 : {false, true}) {
            // The buffer defines differ only by prefix, e.g. "CORE_REC_BUFFER_COUNTS\t5u" for V4
            // against "CO_REC_BUFFER_COUNTS\t5u" for classic.
            const QString core = v4 ? QStringLiteral("CORE_") : QStringLiteral("CO_");
            const char *variant = v4 ? "V4" : "classic";
            QTest::addRow("%s receive buffers", variant) << v4 << canOpenLine() << general << "receivebuffersize"
                                                          << core + "REC_BUFFER_COUNTS\t5u";
            QTest::addRow("%s transmit buffers", variant) << v4 << canOpenLine() << general << "transmitbuffersize"
                                                           << core + "TR_BUFFER_COUNTS\t5u";
            QTest::addRow("%s UDS server version", variant) << v4 << udsServer << general << "udsserver_version"
                                                             << "GEN_UDS_INIT_STRUCT_VERSION \t5u";
            // The expected line here starts with '/', so it is matched as written, with no
            // "#define " prefix added.
            QTest::addRow("%s dynamic indications", variant)
                << v4 << canOpenLine({{"event_led", "1"}}) << general << "enable_dynamic"
                << "/* Definition of number of call-back functions for each service*/";
            QTest::addRow("%s BAM cycle time", variant) << v4 << j1939Line() << j1939 << "bamcycletime"
                                                         << "J1939_BAM_CYLE_TIME\t50u";
            QTest::addRow("%s DM receive size", variant) << v4 << j1939Line() << j1939 << "dm_receivesize"
                                                          << "J1939_DIAG_REC_BUF_SIZE\t200u";
            QTest::addRow("%s DM transmit size", variant) << v4 << j1939Line() << j1939 << "dm_transmitsize"
                                                           << "J1939_DIAG_TR_BUF_SIZE\t200u";
            QTest::addRow("%s DM tool receive size", variant) << v4 << j1939Line() << j1939 << "dmtool_receivesize"
                                                               << "J1939_DIAGTOOL_REC_BUF_SIZE\t200u";
            QTest::addRow("%s DM tool transmit size", variant) << v4 << j1939Line() << j1939 << "dmtool_transmitsize"
                                                                << "J1939_DIAGTOOL_TR_BUF_SIZE\t200u";
            // The classic stack has no count of its own.
            if (v4)
                QTest::newRow("V4 SDG receive addresses") << v4 << j1939Line() << j1939 << "sdm_rec_addr_cnt"
                                                          << "J1939_SDG_REC_ADDR_CNT\t1u";
        }
    }

    void absentReadsDefault()
    {
        QFETCH(bool, v4);
        QFETCH(ProjectSetup, setup);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, line);

        QTemporaryDir absentDir;
        QTemporaryDir storedDir;
        ObjectDataBase absent;
        ObjectDataBase stored;
        // Both databases get the same setup, so the stored default is their only difference.
        QVERIFY(setup(absent) && setup(stored));
        const QString value = ValueRanges::defaultValue(table, key);
        // A row whose item has no default would have nothing to store, so it fails here.
        QVERIFY(!value.isEmpty());
        QVERIFY(store(stored, table, key, value));

        Output withoutItem;
        Output withItem;
        QString error;
        QVERIFY2(generate(absent, absentDir.path(), v4, withoutItem, &error), qPrintable(error));
        QVERIFY2(generate(stored, storedDir.path(), v4, withItem, &error), qPrintable(error));
        // For example "J1939_BAM_CYLE_TIME\t50u" becomes "#define J1939_BAM_CYLE_TIME\t50u", which
        // must equal one whole header line after splitting.
        const QString expected = line.startsWith(QLatin1Char('/')) ? line : QStringLiteral("#define ") + line;
        QVERIFY2(withoutItem.define.split(QLatin1Char('\n')).contains(expected), qPrintable(withoutItem.define));
        // Equal files in both places prove the absent item is read as exactly the stored default.
        QCOMPARE(withoutItem.define, withItem.define);
        QCOMPARE(withoutItem.objdict, withItem.objdict);

        // The comparisons above have already passed; only the compile check depends on gcc.
        if (gccPath().isEmpty())
            QSKIP("gcc is not installed");
        // For V4 rows STACKSTUB_V4 is defined before the includes, so the stub header takes its V4
        // branch.
        QString probe = defineProbe(withoutItem.define,
                                    (v4 ? QStringLiteral("#define STACKSTUB_V4 1\n") : QString())
                                        + QStringLiteral("#include \"gen_define.h\"\n#include \"stackstub.h\"\n\n"));
        QVERIFY(writeText(absentDir.filePath(QStringLiteral("probe.c")), probe));
        QString diagnostics;
        // With -Werror any warning in the generated header fails the row, and the message shows
        // the header.
        QVERIFY2(gccSyntaxCheck(absentDir.path(), QStringLiteral("probe.c"), {QStringLiteral("-Werror")}, &diagnostics),
                 qPrintable(diagnostics + withoutItem.define));
    }

    // A UDS or ISO-TP switch reads alike in gen_define.h and gen_objdict.c: the define of the
    // service and its initialisation come together or not at all.
    void switchesAgree_data()
    {
        QTest::addColumn<bool>("v4");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        for (const bool v4 : {false, true}) {
            for (const char *key : {"udsserver_supported", "udsclient_supported"}) {
                // "1", " 1\t" and "01" must all read as on, while "0" and the empty string read as
                // off.
                for (const auto &[stored, on] : {std::pair{"1", true}, std::pair{" 1\t", true}, std::pair{"01", true},
                                                 std::pair{"0", false}, std::pair{"", false}}) {
                    QTest::addRow("%s %s \"%s\"", v4 ? "V4" : "classic", key, stored)
                        << v4 << QString::fromLatin1(key) << QString::fromLatin1(stored) << on;
                }
            }
            QTest::addRow("%s isotp_supported on", v4 ? "V4" : "classic") << v4 << "isotp_supported" << " 1" << true;
            QTest::addRow("%s isotp_supported off", v4 ? "V4" : "classic") << v4 << "isotp_supported" << "0" << false;
        }
    }

    void switchesAgree()
    {
        QFETCH(bool, v4);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, on);

        QTemporaryDir dir;
        ObjectDataBase db;
        // The structure the page always writes, which carries the ISO-TP counts.
        QVERIFY(canOpenLine({{key, stored}, {"uds_server_active", "1"}, {"uds_client_cnt", "1"}, {"new_init_structure", "1"}})(db));
        // No stored value may be refused, so the spellings above are accepted input rather than
        // errors.
        QVERIFY(ValueRanges::settingRefusals(&db).isEmpty());
        // The row's expectation must match how ValueRanges itself reads the switch before the
        // generated text is checked.
        QCOMPARE(ValueRanges::switchOn(&db, general, key), on);
        Output output;
        QString error;
        QVERIFY2(generate(db, dir.path(), v4, output, &error), qPrintable(error));

        const bool isoTp = key == QLatin1String("isotp_supported");
        const QString define = isoTp ? QStringLiteral("ISOTP_SUPPORTED")
                               : key == QLatin1String("udsserver_supported") ? QStringLiteral("UDS_SERVER_SUPPORTED")
                                                                              : QStringLiteral("UDS_CLIENT_SUPPORTED");
        // The name must start a line and be followed by whitespace, so a longer name that merely
        // begins with it does not count.
        const bool defined = output.define.contains(QRegularExpression(QStringLiteral("^#define %1\\s").arg(define),
                                                                       QRegularExpression::MultilineOption));
        QVERIFY2(defined == on, qPrintable(output.define));
        // The object dictionary initialises what the header switches on.
        const QString initialised = isoTp ? QStringLiteral("ISOTP_CLIENT_COUNTS") : QStringLiteral("udsServiceInitVars");
        // Both UDS keys look for udsServiceInitVars, and the ISO-TP rows look for
        // ISOTP_CLIENT_COUNTS.
        QVERIFY2(output.objdict.contains(initialised) == on, qPrintable(output.objdict));
    }
};

// Runs the test without a GUI application; the moc include below supplies the meta-object code for
// the class.
QTEST_GUILESS_MAIN(tst_SettingDefaults)
#include "tst_settingdefaults.moc"
