// Every layout of one and two lines, run in-process through the check and the generators as the
// console and the window run it: the run either ends with C that compiles -Werror against the
// stack stand-in, or the check refuses the project naming a line.

#include "database/objectdatabase.h"
#include "generation/generatormainhandler.h"
#include "logoutput.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

using namespace GeneratorFixtures;

namespace {

// What a line is in a row: its stored type (empty: untyped) and whether it asks for the CiA 510
// SDO server of the J1939 settings (which then serves every J1939 line of the project).
struct Kind
{
    const char *name;
    const char *type;
    bool cia510Server;
};

const Kind kinds[] = {
    {"untyped", "", false},      {"CANopen", "1", false}, {"J1939", "2", false},
    {"J1939 server", "2", true}, {"raw CAN", "4", false}, {"CANopen+J1939", "5", false},
};
constexpr int kindCount = int(std::size(kinds));
constexpr int untyped = 0;

// The J1939 settings of a valid J1939 project, one start address per line.
const QMap<QString, QString> j1939Settings{{"startaddress", "128,100"}, {"identitynumber", "1"},
                                           {"manufacturercode", "1"},   {"ecuinstance", "0"},
                                           {"functioninstance", "0"},   {"function", "0"},
                                           {"vehiclesystem", "0"},      {"vehicleinstance", "0"},
                                           {"industrygroup", "0"}};

} // namespace

class tst_LineLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyLayout_data();
    void everyLayout();

private:
    // The bundled example (a CANopen line 0 with objects) with the J1939 settings above.
    ObjectDataBase example;
};

void tst_LineLayouts::initTestCase()
{
    initApplication();
    QVERIFY2(example.openDataBase(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../../examples/iodevice.zvqt")),
             qPrintable(example.getLastError()));
    for (auto it = j1939Settings.cbegin(); it != j1939Settings.cend(); ++it)
        QVERIFY(example.setJ1939Setting(it.key(), it.value()));
}

// Line 0 and a second line numbered 1 or 2 (0: none), each of every kind with the example's
// objects or without any, on the V4 stack the console and the window generate for and on the
// classic one. Rows that store the same project as an earlier one are left out.
void tst_LineLayouts::everyLayout_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("kind0");
    QTest::addColumn<bool>("objects0");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("kind1");
    QTest::addColumn<bool>("objects1");
    QSet<QString> projects;
    for (bool v4 : {true, false}) {
        for (int second : {0, 1, 2}) {
            for (int k0 = 0; k0 < kindCount; ++k0) {
                for (bool o0 : {true, false}) {
                    for (int k1 = 0; k1 < (second ? kindCount : 1); ++k1) {
                        for (bool o1 : {true, false}) {
                            if (!second && o1)
                                continue;
                            const bool server = kinds[k0].cia510Server || (second && kinds[k1].cia510Server);
                            const QString project = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                                                        .arg(v4)
                                                        .arg(server)
                                                        .arg(QLatin1String(kinds[k0].type))
                                                        .arg(o0)
                                                        .arg(second)
                                                        .arg(QLatin1String(kinds[k1].type))
                                                        .arg(o1);
                            if (projects.contains(project))
                                continue;
                            projects.insert(project);
                            const QByteArray line1 = second ? QStringLiteral(", %1 %2%3")
                                                                  .arg(second)
                                                                  .arg(QLatin1String(kinds[k1].name),
                                                                       o1 ? QStringLiteral(" with objects") : QString())
                                                                  .toUtf8()
                                                            : QByteArray();
                            QTest::addRow("%s: 0 %s%s%s", v4 ? "V4" : "classic", kinds[k0].name,
                                          o0 ? " with objects" : "", line1.constData())
                                << v4 << k0 << o0 << second << k1 << o1;
                        }
                    }
                }
            }
        }
    }
}

void tst_LineLayouts::everyLayout()
{
    QFETCH(bool, v4);
    QFETCH(int, kind0);
    QFETCH(bool, objects0);
    QFETCH(int, second);
    QFETCH(int, kind1);
    QFETCH(bool, objects1);

    ObjectDataBase db;
    QVERIFY(db.openCopyOf(&example));
    const quint8 other = quint8(second);
    if (second) {
        QVERIFY(db.addNode(other, ObjectDataBase::NODE_DATA_T()));
        if (objects1)
            QVERIFY(db.copyLineFrom(&db, 0, other, 0x1000, 0xFFFF));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line%1type").arg(other), QLatin1String(kinds[kind1].type)));
    }
    if (!objects0) {
        for (quint16 index : db.getIndexList(0, 0, 0xFFFF))
            QVERIFY(db.deleteIndex(0, index));
    }
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QLatin1String(kinds[kind0].type)));
    if (kinds[kind0].cia510Server || (second && kinds[kind1].cia510Server))
        QVERIFY(db.setJ1939Setting(QStringLiteral("cia510serversupport"), QStringLiteral("1")));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    LogOutput output;
    GeneratorMainHandler driver(&output, nullptr);
    driver.setProject(&db, folder, QStringLiteral("layout"));
    driver.setEdsCheckDisabled(true);
    // The console's open stores the V4 stack; a database modifier file may take it back.
    QVERIFY(driver.storeRunSettings());
    if (!v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QString()));
    QSignalSpy finished(&driver, &GeneratorMainHandler::finished);
    driver.generate(false);
    QCOMPARE(finished.count(), 1);
    const auto result = finished.first().first().value<GeneratorMainHandler::GeneratorResult>();
    const QString log = output.getLogging();

    // An untyped line beside a typed one is refused by its number.
    const bool untypedBeside = second && (kind0 == untyped) != (kind1 == untyped);
    if (untypedBeside) {
        const int line = kind0 == untyped ? 0 : second;
        QVERIFY2(log.contains(QStringLiteral("Line %1 has no protocol, beside lines that have one").arg(line)),
                 qPrintable(log));
    }
    if (result == GeneratorMainHandler::ModelCheckFailed) {
        QVERIFY2(log.contains(QLatin1String("Error: ")), qPrintable(log));
        return;
    }
    QVERIFY2(result == GeneratorMainHandler::GenerationOk, qPrintable(log));
    QVERIFY(!untypedBeside);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");

    // The stack takes the multi-line form when gen_define.h counts more than one line.
    const QString header = readText(folder + QStringLiteral("/gen_define.h"));
    static const QRegularExpression lineCount(QStringLiteral("^#define (?:CO|CAN)_MULTI_LINE_CNT\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
    const QRegularExpressionMatch count = lineCount.match(header);
    const QString stack = folder + QStringLiteral("/stack");
    QStringList args{QStringLiteral("-I") + stack};
    if (count.hasMatch() && count.captured(1).toInt() > 1)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    if (db.getGeneralSetting(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        args << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    QVERIFY(QDir().mkpath(stack) && writeStackHeaders(stack, v4));

    // Every source as generated (the object tables checked against their counts), and the
    // headers no source includes after gen_define.h and the stack's.
    static const QRegularExpression include(QStringLiteral("^#include [<\"](gen_\\w+\\.h)[>\"]"),
                                            QRegularExpression::MultilineOption);
    QStringList probes;
    QSet<QString> included;
    for (const QString &source : QDir(folder).entryList({QStringLiteral("*.c")}, QDir::Files)) {
        const QString text = readText(folder + QLatin1Char('/') + source);
        for (auto it = include.globalMatch(text); it.hasNext();)
            included.insert(it.next().captured(1));
        const QString probe = QStringLiteral("stack/probe_") + source;
        QVERIFY(writeText(folder + QLatin1Char('/') + probe, withCountChecks(text)));
        probes << probe;
    }
    QString headers;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("gen_*.h")}, QDir::Files)) {
        if (!included.contains(name) && name != QLatin1String("gen_define.h"))
            headers += QStringLiteral("#include <%1>\n").arg(name);
    }
    if (!headers.isEmpty() || probes.isEmpty()) {
        QVERIFY(writeText(stack + QStringLiteral("/probe_headers.c"),
                          QStringLiteral("#include <gen_define.h>\n#include <co_canopen.h>\n") + headers));
        probes << QStringLiteral("stack/probe_headers.c");
    }
    for (const QString &probe : std::as_const(probes)) {
        QString compilerLog;
        QVERIFY2(gccSyntaxCheck(folder, probe, args, &compilerLog),
                 qPrintable(probe + QLatin1Char('\n') + compilerLog + QStringLiteral("\n--- run:\n") + log));
    }
}

QTEST_GUILESS_MAIN(tst_LineLayouts)
#include "tst_linelayouts.moc"
