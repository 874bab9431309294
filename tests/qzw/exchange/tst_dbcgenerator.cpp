/*
 * Runs the J1939 DBC generator and checks the files it writes, mostly by parsing them back with
 * DbcReader. init gives every test a fresh database with node 0, a new temporary folder and the
 * implinfo setting reset to 0; generate runs the generator and treats any reader warning as a
 * failure. The tests cover identifiers built from priority, PGN, direction and source address, the
 * refusal of fields too wide for the identifier, message attributes, and signal layouts compared
 * with the mapping tables of both PGN generators. Others cover the fixed Acknowledge and DM1
 * messages, Address Claiming with the database's block and lock, name cleanup, and round trips
 * through DBCImporter and RawCanDBCImporter into the staging line. Two tests also hand the files
 * to Python's canmatrix and are skipped when it is not installed.
 */
#include "doctestsupport.h"
#include "corpuspath.h"

#include "exchange/boatxmlimporter.h"
#include "exchange/dbcgenerator.h"
#include "exchange/dbcimporter.h"
#include "exchange/rawcandbcimporter.h"
#include "generation/generatorfactory.h"
#include "generation/modelchecker.h"
#include "generators/pgn/pgngenerator.h"
#include "odlane/cohelper.h"

#include "dbckit/dbcreader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace EdsTest;
using namespace CsvTest;
using namespace DocTest;

namespace {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;
constexpr quint8 Staging = ObjectDataBase::StagingLine;
// DbcReader reports an extended frame with this flag set in its id, so every expected identifier
// is ORed with it; in the file text the same frame is the identifier plus 2147483648, as
// identifiers checks.
constexpr quint32 Extended = DbcMessage::ExtendedFlag;

// Looks for python3 once per process, since the function-static lambda runs only on the first
// call, and gives an empty string when no candidate can import canmatrix.formats.
QString python()
{
    static const QString found = [] {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            // A candidate is skipped only when it is neither found on the search path nor an
            // executable file.
            if (QStandardPaths::findExecutable(candidate).isEmpty() && !QFileInfo(candidate).isExecutable())
                continue;
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")});
            // It counts only if the import succeeds within 60 seconds with exit code 0; a crash or
            // timeout moves on to the next candidate.
            if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// Frame count of each file as canmatrix reads it, with "/" and its signal count when
// withSignals; -1 when it cannot read the file.
QHash<QString, QString> canmatrixCounts(const QStringList &paths, bool withSignals = false)
{
    QHash<QString, QString> counts;
    QProcess run;
    // The script takes the signal flag as its first argument and the paths after it, and prints
    // one "FILE count path" line per file so that the output can be matched back to the paths.
    run.start(python(), QStringList{QStringLiteral("-c"),
                                    QStringLiteral("import sys, logging\nlogging.disable(logging.CRITICAL)\n"
                                                   "import canmatrix.formats\n"
                                                   "signals = sys.argv[1] == '1'\n"
                                                   "for p in sys.argv[2:]:\n"
                                                   "    try:\n"
                                                   "        cm = canmatrix.formats.loadp_flat(p)\n"
                                                   "        n = str(len(cm.frames))\n"
                                                   "        if signals: n += '/' + str(sum(len(f.signals) for f in cm.frames))\n"
                                                   "        print('FILE', n, p)\n"
                                                   "    except Exception as e:\n"
                                                   "        print('FILE', -1, p)\n"),
                                    withSignals ? QStringLiteral("1") : QStringLiteral("0")}
                            + paths);
    // After ten minutes without an end the hash stays empty, so every expected count then fails to
    // match instead of the test hanging.
    if (!run.waitForFinished(600000))
        return counts;
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() >= 3 && f[0] == QLatin1String("FILE"))
            counts.insert(f.mid(2).join(QLatin1Char(' ')), f[1]);
    }
    return counts;
}

// Messages of the DBC file that a generator run is expected to write for a line: one per PGN
// and the two fixed ones, less those whose identifier a PGN takes already.
int expectedFrames(ObjectDataBase *db, quint8 line)
{
    // The identifiers are built with the same address the generator uses, so the fixed messages
    // can be compared with the line's own groups.
    const quint8 address = DBCGenerator::sourceAddress(db, line);
    QSet<quint32> ids;
    int count = 0;
    for (const quint8 direction : {RX, TX}) {
        for (const quint32 number : db->getPGNList(line, direction, false)) {
            ObjectDataBase::PGN p;
            db->getPGN(line, number, direction, p);
            ids.insert(DBCGenerator::identifier(p.priority, number, direction, address));
            ++count;
        }
    }
    // Each fixed message counts unless a group already has its identifier: with address 0x21 and a
    // transmitted DM1 of priority 6, the group gives 0x18FECA21, which equals the fixed one, so
    // that frame counts once.
    for (const quint32 fixed : {0x18E80000u | address, 0x18FECA00u | address})
        count += ids.contains(fixed) ? 0 : 1;
    return count;
}

} // namespace

class tst_DbcGenerator : public QObject
{
    Q_OBJECT

private:
    // Both are created in init and reset in cleanup, so each test function starts with node 0, an
    // empty folder and no groups.
    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<QTemporaryDir> dir;

    // Kept in QSettings, so the value outlives the test; init sets it back to 0 so that tests do
    // not depend on each other's order.
    static void setImplInfo(int value)
    {
        QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
        settings.setValue(QStringLiteral("General/implinfo"), value);
        // Writes the value to storage right away instead of when the settings object is destroyed.
        settings.sync();
    }
    // Runs a generator for line and reads its file back; an empty database on failure.
    DbcDatabase generate(quint8 line = 0, bool multiLine = false, QString *path = nullptr)
    {
        DBCGenerator generator;
        QString error;
        // The error text is logged so that a failure shows why the run stopped, not just that the
        // file is missing.
        if (!runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), line, multiLine, &error)) {
            qWarning() << "generation failed:" << error;
            return DbcDatabase();
        }
        // With multiLine the name carries the line number, as dev_3.dbc; otherwise the file is
        // dev.dbc whatever the line.
        const QString file = multiLine ? QStringLiteral("%1/dev_%2.dbc").arg(dir->path()).arg(line)
                                       : dir->filePath(QStringLiteral("dev.dbc"));
        if (path)
            *path = file;
        DbcReader reader;
        // A warning counts as failure, so output that the reader only tolerates does not pass as
        // valid.
        if (!reader.parseFile(file) || !reader.warnings().isEmpty()) {
            qWarning() << reader.errorString() << reader.warnings();
            return DbcDatabase();
        }
        return reader.database();
    }
    // The first message with that name wins; the pointer points into d, so callers keep the
    // database alive while they use it.
    static const DbcMessage *byName(const DbcDatabase &d, const QString &name)
    {
        for (const DbcMessage &m : d.messages) {
            if (m.name == name)
                return &m;
        }
        return nullptr;
    }
    // "start/length" of every signal, in file order.
    static QString layout(const DbcMessage *m)
    {
        // A missing message gives a readable string, so the QCOMPARE that follows fails with a
        // message instead of dereferencing null.
        if (!m)
            return QStringLiteral("<no message>");
        QStringList out;
        for (const DbcSignal &s : m->signalList)
            out << QStringLiteral("%1 %2/%3").arg(s.name).arg(s.startBit).arg(s.length);
        return out.join(QLatin1String(", "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    }
    void init()
    {
        setImplInfo(0);
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(0, ObjectDataBase::NODE_DATA_T()));
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // On failure the folder is kept, so the written DBC file can be inspected.
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        dir.reset();
        db.reset();
    }

    void fileNames();
    void identifiers_data();
    void identifiers();
    void fieldsBeyondTheIdentifier_data();
    void fieldsBeyondTheIdentifier();
    void messageAttributes();
    void signalLayout_data();
    void signalLayout();
    void startBitsOfGenPgn_data();
    void startBitsOfGenPgn();
    void stackLayouts_data();
    void stackLayouts();
    void directionsReadBack();
    void contiguousLayoutUnchanged_data();
    void contiguousLayoutUnchanged();
    void implementationInfo();
    void fixedMessages();
    void addressClaimingAndLocks();
    void namesAndTexts();
    void failedWriteIsError();
    void pluggedIntoFactory();
    void roundTrip();
    void ownFileReadsBackToItsGroups_data();
    void ownFileReadsBackToItsGroups();
    void writtenGroupsReadBack_data();
    void writtenGroupsReadBack();
    void corpusKeepsTypes_data();
    void corpusKeepsTypes();
    void canmatrixReadsFiles();
    void everyMessageAndSignalKept();
};

void tst_DbcGenerator::fileNames()
{
    QVERIFY(db->addNode(3, ObjectDataBase::NODE_DATA_T()));
    DBCGenerator single;
    QVERIFY(runGenerator(single, db.get(), dir->path(), QStringLiteral("dev"), 0, false));
    QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("dev.dbc"))));
    // In multi-line mode each line gets its own file, dev_0.dbc and dev_3.dbc, beside the
    // single-line dev.dbc.
    for (const quint8 line : {0, 3}) {
        DBCGenerator generator;
        QVERIFY(runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), line, true));
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("dev_%1.dbc").arg(line))));
        QVERIFY(generator.isOutputWritable());
    }
}

void tst_DbcGenerator::identifiers_data()
{
    QTest::addColumn<QString>("startaddress");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("pgn");
    QTest::addColumn<uint>("identifier");
    // Priority 6 shifted left by 26 gives 0x18000000, PGN 0xFECA shifted left by 8 gives 0xFECA00,
    // and the line's address 0x21 is the source: 0x18FECA21.
    QTest::newRow("transmit") << "0x21" << 0 << int(TX) << 0xFECA << 0x18FECA21u;
    // A received PDU2 group keeps the PGN in the identifier and uses 0xFE as its source instead of
    // the line's address.
    QTest::newRow("receive PDU2") << "0x21" << 0 << int(RX) << 0xFECA << 0x18FECAFEu;
    // For a received PDU1 group the low byte of the PGN is the destination, the line's address
    // 0x21, and the source is 0xFE: 0x18EA21FE.
    QTest::newRow("receive PDU1") << "0x21" << 0 << int(RX) << 0xEA00 << 0x18EA21FEu;
    QTest::newRow("list, line 1") << "0x10,0x20" << 1 << int(TX) << 0xFECA << 0x18FECA20u;
    QTest::newRow("list, line 3 takes the first") << "0x10,0x20" << 3 << int(TX) << 0xFECA << 0x18FECA10u;
    // An empty setting, or an empty element at the line's place in the list, gives address 0.
    QTest::newRow("empty item") << "" << 0 << int(TX) << 0xFECA << 0x18FECA00u;
    QTest::newRow("empty element") << "5,,7" << 1 << int(TX) << 0xFECA << 0x18FECA00u;
}

void tst_DbcGenerator::identifiers()
{
    QFETCH(QString, startaddress);
    QFETCH(int, line);
    QFETCH(int, direction);
    QFETCH(int, pgn);
    QFETCH(uint, identifier);
    // A line other than 0 needs its node before a group can be added to it.
    if (line != 0)
        QVERIFY(db->addNode(quint8(line), ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), startaddress));
    // The group is sent at priority 6 with no cycle time, so only the direction, PGN and address
    // vary between rows.
    QVERIFY(db->addPGN(quint8(line), quint32(pgn), DocTest::pgn(quint32(pgn), quint8(direction), QStringLiteral("P"), 0, 6)));

    QString path;
    const DbcDatabase file = generate(quint8(line), false, &path);
    const DbcMessage *m = byName(file, QStringLiteral("P"));
    QVERIFY(m);
    QCOMPARE(m->id, identifier | Extended);
    // The raw text must hold the identifier with bit 31 set, as BO_ writes extended frames, not
    // just the value the reader gives back.
    QVERIFY(readText(path).contains(QStringLiteral("BO_ %1 P: ").arg(identifier + 2147483648u)));
}

// A priority, PGN or address that does not fit its field of the identifier fails the run by
// name and leaves no file, as cut to the field it would name another group; their limits pass.
void tst_DbcGenerator::fieldsBeyondTheIdentifier_data()
{
    QTest::addColumn<QString>("startaddress");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("pgn");
    QTest::addColumn<QString>("refusal"); // empty: written
    QTest::addColumn<uint>("identifier");
    // The priority field of the identifier has three bits, so 9 does not fit.
    QTest::newRow("priority 9") << "0x21" << 9 << 0xFECA << "Priority: \"9\" is refused" << 0u;
    // 0x40000 is 262144 and needs 19 bits, one more than the PGN field holds.
    QTest::newRow("PGN 0x40000") << "0x21" << 6 << 0x40000 << "PGN: \"262144\" is refused" << 0u;
    // The address field is one byte, so 300 is refused; "abc" is refused because it is no number
    // at all.
    QTest::newRow("address 300") << "300" << 6 << 0xFECA << "the J1939 address \"300\"" << 0u;
    QTest::newRow("address no number") << "abc" << 6 << 0xFECA << "the J1939 address \"abc\"" << 0u;
    // All three at the values shown still fit: 7 shifted left by 26, 0x3FFFF shifted left by 8 and
    // 0xFD give 0x1FFFFFFD.
    QTest::newRow("priority 7, PGN 0x3FFFF, address 0xFD") << "0xFD" << 7 << 0x3FFFF << "" << 0x1FFFFFFDu;
    QTest::newRow("priority 0") << "0" << 0 << 0xFECA << "" << 0x00FECA00u;
}

void tst_DbcGenerator::fieldsBeyondTheIdentifier()
{
    QFETCH(QString, startaddress);
    QFETCH(int, priority);
    QFETCH(int, pgn);
    QFETCH(QString, refusal);
    QFETCH(uint, identifier);
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), startaddress));
    QVERIFY(db->addPGN(0, quint32(pgn), DocTest::pgn(quint32(pgn), TX, QStringLiteral("P"), 0, quint8(priority))));

    // An empty refusal marks a row that must be written, and only its identifier is checked.
    if (refusal.isEmpty()) {
        const DbcDatabase file = generate();
        const DbcMessage *m = byName(file, QStringLiteral("P"));
        QVERIFY(m);
        QCOMPARE(m->id, identifier | Extended);
        return;
    }
    DBCGenerator generator;
    QString error;
    QVERIFY(!runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), 0, false, &error));
    QVERIFY2(error.contains(refusal), qPrintable(error));
    // A refused run must not leave a partial file behind.
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("dev.dbc"))));
}

void tst_DbcGenerator::messageAttributes()
{
    // The two groups differ only in cycle time, 100 against 0, which decides the send type
    // written.
    QVERIFY(db->addPGN(0, 0x100, pgn(0x100, TX, QStringLiteral("Cyclic"), 100, 3)));
    QVERIFY(db->addPGN(0, 0x200, pgn(0x200, TX, QStringLiteral("Event"), 0, 3)));
    const DbcDatabase file = generate();
    const DbcMessage *cyclic = byName(file, QStringLiteral("Cyclic"));
    const DbcMessage *event = byName(file, QStringLiteral("Event"));
    QVERIFY(cyclic && event);
    QCOMPARE(dbcAttribute(cyclic->attributes, QStringLiteral("GenMsgCycleTime")), QStringLiteral("100"));
    QCOMPARE(dbcAttribute(cyclic->attributes, QStringLiteral("GenMsgSendType")), QStringLiteral("0"));
    QCOMPARE(dbcAttribute(cyclic->attributes, QStringLiteral("VFrameFormat")), QStringLiteral("3"));
    // A group without a cycle time gets no GenMsgCycleTime attribute at all, and send type 8.
    QVERIFY(dbcAttribute(event->attributes, QStringLiteral("GenMsgCycleTime")).isNull());
    QCOMPARE(dbcAttribute(event->attributes, QStringLiteral("GenMsgSendType")), QStringLiteral("8"));

    const DbcAttributeDefinition *sendType = file.attributeDefinition(QStringLiteral("GenMsgSendType"));
    QVERIFY(sendType);
    // The enum index in each message attribute must map to these names, and noMsgSendType is also
    // the default for messages without the attribute.
    QCOMPARE(sendType->enumValues.value(0), QStringLiteral("cyclic"));
    QCOMPARE(sendType->enumValues.value(8), QStringLiteral("noMsgSendType"));
    QCOMPARE(sendType->defaultValue, QStringLiteral("noMsgSendType"));
    // The SigType enum written to the file must list exactly the names the generator exposes, so
    // that an index read back maps to the same name.
    QCOMPARE(file.attributeDefinition(QStringLiteral("SigType"))->enumValues, DBCGenerator::sigTypeNames());
    QCOMPARE(dbcAttribute(file.attributes, QStringLiteral("ProtocolType")), QStringLiteral("J1939"));
}

void tst_DbcGenerator::signalLayout_data()
{
    QTest::addColumn<QString>("canfd");
    QTest::addColumn<QString>("middleName");
    QTest::addColumn<int>("middleType");
    QTest::addColumn<int>("middleBits");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<uint>("dlc");
    // Types 5, 6 and 102 take 8, 16 and 4 bits here; with classic CAN the DLC stays 8 although the
    // 28 bits fit in four bytes.
    QTest::newRow("classic") << "0" << "b" << 6 << 0 << "a 0/8, b 8/16, c 24/4" << 8u;
    // Rounded up: the last four bits stay in the frame.
    QTest::newRow("CAN FD") << "1" << "b" << 6 << 0 << "a 0/8, b 8/16, c 24/4" << 4u;
    // A signal whose name holds "dummy" is left out, but its 16 bits stay as a gap, so c still
    // starts at 24.
    QTest::newRow("dummy leaves a gap") << "1" << "my dummy" << 6 << 0 << "a 0/8, c 24/4" << 4u;
    QTest::newRow("importer's filler") << "1" << "Dummy" << 6 << 0 << "a 0/8, c 24/4" << 4u;
    // The SPN after a string starts behind its whole length, as gen_pgn.c places it.
    QTest::newRow("string") << "1" << "b" << 121 << 200 << "a 0/8, b 8/8, c 208/4" << 27u;
    // A long field keeps its whole length: b takes 100 bits, c starts at 108, and 112 bits make 14
    // bytes.
    QTest::newRow("long field") << "1" << "b" << 10 << 100 << "a 0/8, b 8/100, c 108/4" << 14u;
    // A type without a length of its own keeps its bit size.
    QTest::newRow("no type") << "0" << "b" << 0 << 12 << "a 0/8, b 8/12, c 20/4" << 8u;
    // Type 3 takes 16 bits like type 6 but is written signed, which the isSigned check below reads
    // back.
    QTest::newRow("signed") << "0" << "b" << 3 << 0 << "a 0/8, b 8/16, c 24/4" << 8u;
}

void tst_DbcGenerator::signalLayout()
{
    QFETCH(QString, canfd);
    QFETCH(QString, middleName);
    QFETCH(int, middleType);
    QFETCH(int, middleBits);
    QFETCH(QString, expected);
    QFETCH(uint, dlc);
    // The CAN FD setting decides whether the DLC may drop below 8.
    QVERIFY(db->setGeneralSetting(QStringLiteral("canfd_supported"), canfd));
    QVERIFY(db->addPGN(0, 0xFF00, pgn(0xFF00, TX, QStringLiteral("M"), 0, 6)));
    // SPN numbers 7, 8 and 9 go in positions 0, 1 and 2; the SPN attribute checked below must
    // carry the number, not the position.
    QVERIFY(db->addSPN(0, 0xFF00, TX, 7, spn(0, QStringLiteral("a"), 5, 0)));
    QVERIFY(db->addSPN(0, 0xFF00, TX, 8, spn(1, middleName, quint16(middleType), quint16(middleBits))));
    QVERIFY(db->addSPN(0, 0xFF00, TX, 9, spn(2, QStringLiteral("c"), 102, 0)));

    const DbcDatabase file = generate();
    const DbcMessage *m = byName(file, QStringLiteral("M"));
    QCOMPARE(layout(m), expected);
    QCOMPARE(m->dlc, dlc);
    QCOMPARE(dbcAttribute(m->signal(QStringLiteral("a"))->attributes, QStringLiteral("SPN")), QStringLiteral("7"));
    QCOMPARE(m->signal(QStringLiteral("a"))->isSigned, false);
    // Only an integer type is written signed ("@1-"); strings and long fields are bytes.
    if (const DbcSignal *b = m->signal(QStringLiteral("b")))
        QCOMPARE(b->isSigned, middleType == 3);
    // Only the string row also checks the stored bit size and that the SigType index maps to
    // StringDelimiter.
    if (middleType == 121) {
        const DbcSignal *b = m->signal(QStringLiteral("b"));
        QCOMPARE(dbcAttribute(b->attributes, QStringLiteral("vorlin_bitsize")), QStringLiteral("200"));
        QCOMPARE(DBCGenerator::sigTypeNames().value(dbcAttribute(b->attributes, QStringLiteral("SigType")).toInt()),
                 QStringLiteral("StringDelimiter"));
    }
}

void tst_DbcGenerator::startBitsOfGenPgn_data()
{
    // SPNs as "number name type bits position", one per item, in position order.
    QTest::addColumn<QStringList>("spns");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<uint>("dlc");
    QTest::newRow("contiguous") << QStringList{"7 a 5 0 0", "8 b 6 0 8", "9 c 102 0 24"} << "a 0/8, b 8/16, c 24/4" << 8u;
    // The only SPN starts at bit 48 and takes 16 bits, so it ends exactly at bit 64 and the DLC
    // stays 8.
    QTest::newRow("gap before the first") << QStringList{"84 Speed 6 0 48"} << "Speed 48/16" << 8u;
    // The stored positions 16 and 40 are kept as they are, leaving 8-bit gaps after a and b.
    QTest::newRow("gap between") << QStringList{"7 a 5 0 0", "8 b 6 0 16", "9 c 102 0 40"} << "a 0/8, b 16/16, c 40/4" << 8u;
    // A filler has no signal; the bits stay where gen_pgn.c has them.
    QTest::newRow("dummy SPN") << QStringList{"7 a 5 0 0", "516400 dummy8 5 0 8", "9 c 6 0 16"} << "a 0/8, c 16/16" << 8u;
    // A string is written as its first byte; the SPN after it starts behind its whole length.
    QTest::newRow("string (type 121)") << QStringList{"7 a 5 0 0", "8 b 121 40 8", "9 c 5 0 48"} << "a 0/8, b 8/8, c 48/8" << 8u;
    // Positions never set: one SPN after the other, as the signal page lays them out.
    QTest::newRow("positions never set") << QStringList{"7 a 5 0 0", "8 b 121 40 0", "9 c 5 0 0"} << "a 0/8, b 8/8, c 48/8" << 8u;
    // The typeless b keeps its stored 12 bits, so c starts at 20.
    QTest::newRow("typeless width") << QStringList{"7 a 5 0 0", "8 b 0 12 0", "9 c 5 0 0"} << "a 0/8, b 8/12, c 20/8" << 8u;
    // Overlapping bits are written as stored: the file says what the device sends.
    QTest::newRow("overlap as stored") << QStringList{"7 a 6 0 0", "8 b 5 0 8"} << "a 0/16, b 8/8" << 8u;
    // b runs from bit 60 to 76, which takes 10 bytes.
    QTest::newRow("beyond a frame") << QStringList{"7 a 5 0 0", "8 b 6 0 60"} << "a 0/8, b 60/16" << 10u;
}

// Every signal of the DBC file starts at the bit that gen_pgn.c gives its SPN.
void tst_DbcGenerator::startBitsOfGenPgn()
{
    QFETCH(QStringList, spns);
    QFETCH(QString, expected);
    QFETCH(uint, dlc);
    // The line type and the V4 header setting are what the V4 generator reads when it builds its
    // table.
    QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    // The V4 table gives each SPN its position (stackLayouts covers the classic one).
    QVERIFY(db->setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    QVERIFY(db->addPGN(0, 0xFF00, pgn(0xFF00, TX, QStringLiteral("M"), 0, 6)));
    for (qsizetype i = 0; i < spns.size(); ++i) {
        const QStringList f = spns.at(i).split(QLatin1Char(' '));
        ObjectDataBase::SPN s = spn(quint8(i), f[1], quint16(f[2].toUInt()), quint16(f[3].toUInt()));
        s.bitposition = quint16(f[4].toUInt());
        QVERIFY(db->addSPN(0, 0xFF00, TX, f[0].toUInt(), s));
    }

    // The PGN generator writes into memory, so its table can be compared with the DBC file without
    // another output folder.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    PGNGeneratorV4 pgnGenerator;
    QCOMPARE(pgnGenerator.setDataBase(db.get()), AbstractGenerator::StatusOk);
    pgnGenerator.setOutputDevice(&buffer);
    QVERIFY(pgnGenerator.writeManagedVariables(false));
    QVERIFY(pgnGenerator.writePgnMappingTables(false));
    const QString genPgn = QString::fromUtf8(buffer.data());
    // The table takes its name from the PGN in decimal: 0xFF00 is 65280.
    const QString table = genPgn.section(QStringLiteral("tx_mapping_65280[] = {\n"), 1).section(QStringLiteral("};"), 0, 0);
    QVERIFY2(!table.isEmpty(), qPrintable(genPgn));
    QHash<QString, QString> startOf; // SPN number -> start bit in gen_pgn.c
    // Each V4 entry begins with the SPN number and its start bit with a "u" suffix, and these two
    // are captured.
    static const QRegularExpression entry(QStringLiteral("\\{ (\\d+), (\\d+)u, "));
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        startOf.insert(m.captured(1), m.captured(2));
    }
    // Fillers have an entry too, so this count includes SPNs that the DBC file has no signal for;
    // the loop below goes only over the signals.
    QCOMPARE(startOf.size(), spns.size());

    const DbcDatabase file = generate();
    const DbcMessage *m = byName(file, QStringLiteral("M"));
    QCOMPARE(layout(m), expected);
    QCOMPARE(m->dlc, dlc);
    for (const DbcSignal &s : m->signalList) {
        const QString number = dbcAttribute(s.attributes, QStringLiteral("SPN"));
        // Each signal is looked up by its SPN attribute, so a filler missing from the file does
        // not shift the comparison.
        QCOMPARE(QString::number(s.startBit), startOf.value(number));
    }
}

void tst_DbcGenerator::stackLayouts_data()
{
    // SPNs as "number name type bits position", one per item, in position order; the entries
    // of gen_pgn.c as "SPN:start/length" (the classic table's starts summed from its lengths)
    // and the signals of the DBC file as "name start/length".
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("spns");
    QTest::addColumn<QString>("genPgn");
    QTest::addColumn<QString>("dbc");
    const QStringList gap{"7 a 5 0 0", "8 b 6 0 16"};
    QTest::newRow("gap, classic") << false << gap << "7:0/8, 8:8/16" << "a 0/8, b 8/16";
    // The classic stack packs b right behind a at bit 8, while V4 keeps the stored 16; the DBC
    // file follows each stack.
    QTest::newRow("gap, V4") << true << gap << "7:0/8, 8:16/16" << "a 0/8, b 16/16";
    // The first two at bit 0: laid out anew on both stacks, the stored 40 is not followed.
    const QStringList repacked{"1 x 5 0 0", "2 y 5 0 0", "3 z 5 0 40"};
    QTest::newRow("repacked group, classic") << false << repacked << "1:0/8, 2:8/8, 3:16/8" << "x 0/8, y 8/8, z 16/8";
    QTest::newRow("repacked group, V4") << true << repacked << "1:0/8, 2:8/8, 3:16/8" << "x 0/8, y 8/8, z 16/8";
    // A string of every kind takes its bit size: the SPN after it does not land on it.
    const QStringList strings{"7 a 5 0 0", "8 s 9 32 0", "9 u 124 16 0", "10 c 5 0 0"};
    // Types 9 and 124 take their stored 32 and 16 bits, so u starts at 8 + 32 = 40 and c at 40 +
    // 16 = 56.
    QTest::newRow("strings repacked, classic") << false << strings << "7:0/8, 8:8/32, 9:40/16, 10:56/8"
                                               << "a 0/8, s 8/32, u 40/16, c 56/8";
    QTest::newRow("strings repacked, V4") << true << strings << "7:0/8, 8:8/32, 9:40/16, 10:56/8"
                                          << "a 0/8, s 8/32, u 40/16, c 56/8";
    const QStringList placedString{"7 a 5 0 0", "8 s 11 32 16", "9 c 5 0 48"};
    // Classic packs s to bit 8 and c to 40; V4 keeps s at the stored 16, and c follows at 48.
    QTest::newRow("string after a gap, classic") << false << placedString << "7:0/8, 8:8/32, 9:40/8"
                                                 << "a 0/8, s 8/32, c 40/8";
    QTest::newRow("string after a gap, V4") << true << placedString << "7:0/8, 8:16/32, 9:48/8"
                                            << "a 0/8, s 16/32, c 48/8";
    // A J1939 string is written to the DBC file as its first byte.
    const QStringList delimited{"7 a 5 0 0", "8 t 121 40 8", "9 c 5 0 56"};
    // The string takes 40 bits in gen_pgn.c on both stacks; classic puts c right behind at 48, and
    // V4 keeps its stored 56.
    QTest::newRow("delimited string, classic") << false << delimited << "7:0/8, 8:8/40, 9:48/8" << "a 0/8, t 8/8, c 48/8";
    QTest::newRow("delimited string, V4") << true << delimited << "7:0/8, 8:8/40, 9:56/8" << "a 0/8, t 8/8, c 56/8";
}

// gen_pgn.c and the DBC file place every SPN at the bit the chosen stack sends it: one after
// another on the classic stack, whose table has no positions; as stored on V4.
void tst_DbcGenerator::stackLayouts()
{
    QFETCH(bool, v4);
    QFETCH(QStringList, spns);
    QFETCH(QString, genPgn);
    QFETCH(QString, dbc);
    QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    QVERIFY(db->setGeneralSetting(QStringLiteral("use_core_headers"), v4 ? QStringLiteral("V4") : QStringLiteral("classic")));
    QVERIFY(db->addPGN(0, 0xFF14, pgn(0xFF14, TX, QStringLiteral("M"), 0, 6)));
    for (qsizetype i = 0; i < spns.size(); ++i) {
        const QStringList f = spns.at(i).split(QLatin1Char(' '));
        // The fifth argument gives each SPN a variable name, as implementationInfo reads it back.
        ObjectDataBase::SPN s = spn(quint8(i), f[1], quint16(f[2].toUInt()), quint16(f[3].toUInt()), f[1] + QStringLiteral("_v"));
        s.bitposition = quint16(f[4].toUInt());
        QVERIFY(db->addSPN(0, 0xFF14, TX, f[0].toUInt(), s));
    }

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    std::unique_ptr<PGNGeneratorBase> generator;
    if (v4)
        generator = std::make_unique<PGNGeneratorV4>();
    else
        generator = std::make_unique<PGNGenerator>();
    QCOMPARE(generator->setDataBase(db.get()), AbstractGenerator::StatusOk);
    generator->setOutputDevice(&buffer);
    QVERIFY(generator->writeManagedVariables(false));
    QVERIFY(generator->writePgnMappingTables(false));
    const QString text = QString::fromUtf8(buffer.data());
    // The table is named after PGN 0xFF14 in decimal, 65300.
    const QString table = text.section(QStringLiteral("tx_mapping_65300[] = {\n"), 1).section(QStringLiteral("};"), 0, 0);
    QVERIFY2(!table.isEmpty(), qPrintable(text));
    // Classic: { reference, length, SPN, tag } (a string's reference without "&"); V4:
    // { SPN, start, length, tag }.
    static const QRegularExpression classicEntry(QStringLiteral("\\{ &?\\w+, (\\d+)u, (\\d+)u, "));
    static const QRegularExpression v4Entry(QStringLiteral("\\{ (\\d+), (\\d+)u, (\\d+)u, "));
    QStringList entries;
    // The classic table has no start bits, so each start is the sum of the lengths before it: in
    // the gap rows a takes 8, and b starts at 8.
    quint32 offset = 0;
    for (auto it = (v4 ? v4Entry : classicEntry).globalMatch(table); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (v4) {
            entries << QStringLiteral("%1:%2/%3").arg(m.captured(1), m.captured(2), m.captured(3));
        } else {
            // In the classic match, capture 2 is the SPN number and capture 1 its length.
            entries << QStringLiteral("%1:%2/%3").arg(m.captured(2)).arg(offset).arg(m.captured(1));
            offset += m.captured(1).toUInt();
        }
    }
    QCOMPARE(entries.join(QLatin1String(", ")), genPgn);
    // The temporary database from generate lives until the end of this statement, so the pointer
    // byName returns stays valid while layout reads it.
    QCOMPARE(layout(byName(generate(), QStringLiteral("M"))), dbc);
}

// The device is the file's node and sends what it transmits; what it receives comes from no
// node. Read back, every group keeps its direction and fields, also a PGN of both directions.
void tst_DbcGenerator::directionsReadBack()
{
    QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x21")));
    QVERIFY(db->addPGN(0, 0xFEF1, pgn(0xFEF1, TX, QStringLiteral("Sent"), 100, 6, 0, QStringLiteral("out"))));
    // The same PGN is also received, with its own name, cycle time, priority and text, to check
    // that both directions come back apart.
    QVERIFY(db->addPGN(0, 0xFEF1, pgn(0xFEF1, RX, QStringLiteral("Both"), 50, 3, 0, QStringLiteral("in"))));
    QVERIFY(db->addPGN(0, 0xEF00, pgn(0xEF00, RX, QStringLiteral("Peer"), 0, 7)));
    for (const quint8 direction : {TX, RX}) {
        ObjectDataBase::SPN a = spn(0, QStringLiteral("A"), 6, 0, QStringLiteral("a_v"));
        ObjectDataBase::SPN b = spn(1, QStringLiteral("B"), 5, 0, QStringLiteral("b_v"));
        // b at bit 16 lies right behind the 16 bits of a.
        b.bitposition = 16;
        QVERIFY(db->addSPN(0, 0xFEF1, direction, 84, a));
        QVERIFY(db->addSPN(0, 0xFEF1, direction, 85, b));
    }
    QVERIFY(db->addSPN(0, 0xEF00, RX, 190, spn(0, QStringLiteral("C"), 7, 0, QStringLiteral("c_v"))));

    QString path;
    const DbcDatabase file = generate(0, false, &path);
    QCOMPARE(file.nodes, QStringList{QStringLiteral("dev")});
    QCOMPARE(byName(file, QStringLiteral("Sent"))->transmitter, QStringLiteral("dev"));
    // Vector__XXX is the DBC name for no node, used for a group the device only receives.
    QCOMPARE(byName(file, QStringLiteral("Peer"))->transmitter, QStringLiteral("Vector__XXX"));
    // The device appears as the receiver of each signal of a received group.
    QCOMPARE(byName(file, QStringLiteral("Peer"))->signalList.first().receivers, QStringList{QStringLiteral("dev")});

    DBCImporter importer;
    QStringList remarks;
    connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&remarks](const QString &text) { remarks << text; }, Qt::DirectConnection);
    importer.setLine(Staging);
    importer.setDataBase(db.get());
    importer.setFile(path);
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());
    // Only the groups the stack handles itself are named; no node is.
    QCOMPARE(remarks.size(), 1);
    QVERIFY2(remarks.first().contains(QLatin1String("J1939 stack handles itself")), qPrintable(remarks.first()));

    for (const quint8 direction : {TX, RX}) {
        QList<quint32> numbers = db->getPGNList(0, direction, false);
        numbers.removeAll(0xEE00); // the Address Claiming group, which the stack handles
        // Both the set of groups and their order must match in each direction.
        QCOMPARE(db->getPGNList(Staging, direction, false), numbers);
        for (const quint32 number : std::as_const(numbers)) {
            ObjectDataBase::PGN own;
            ObjectDataBase::PGN back;
            QVERIFY(db->getPGN(0, number, direction, own));
            QVERIFY(db->getPGN(Staging, number, direction, back));
            QCOMPARE(back.priority, own.priority);
            QCOMPARE(back.cycletime_ms, own.cycletime_ms);
            QCOMPARE(back.desc, own.desc);
            QCOMPARE(db->getSPNList(Staging, number, direction), db->getSPNList(0, number, direction));
            for (const quint32 n : db->getSPNList(0, number, direction)) {
                ObjectDataBase::SPN o;
                ObjectDataBase::SPN r;
                QVERIFY(db->getSPN(0, number, direction, n, o));
                QVERIFY(db->getSPN(Staging, number, direction, n, r));
                QCOMPARE(r.name, o.name);
                QCOMPARE(r.datatype, o.datatype);
                QCOMPARE(r.bitposition, o.bitposition);
            }
        }
    }
}

void tst_DbcGenerator::contiguousLayoutUnchanged_data()
{
    // Every other row is either the fixture or a corpus file, which is imported into the staging
    // line first.
    QTest::addColumn<QString>("source"); // empty: the reference J1939 project
    QTest::newRow("reference J1939 project") << QString();
    QTest::newRow("fixture line") << QStringLiteral("fixture");
    // One row per DBC file in the two corpus folders, sorted by name.
    const QDir corpus(qzwCorpusPath("/dbc"));
    for (const char *folder : {"features", "vehicles"}) {
        const QDir d(corpus.filePath(QLatin1String(folder)));
        for (const QString &f : d.entryList({QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + f)) << d.filePath(f);
    }
}

// A line whose SPNs lie one after the other, as every imported one does, gets the layout it
// always got: each signal behind the one before, fillers as gaps, a string as its first byte,
// and the DLC of the bits the signals take.
void tst_DbcGenerator::contiguousLayoutUnchanged()
{
    QFETCH(QString, source);
    quint8 line = 0;
    if (source.isEmpty()) {
        // The reference project is opened in place of the new database, relative to the test
        // sources.
        const QString reference = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../qzw/qzw_app/reference/j1939.zvqt");
        QVERIFY2(db->openDataBase(reference), qPrintable(db->getLastError()));
    } else if (source == QLatin1String("fixture")) {
        QVERIFY(buildJ1939Fixture(db.get()));
    } else {
        line = Staging;
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
        DBCImporter importer;
        importer.setLine(Staging);
        importer.setDataBase(db.get());
        importer.setFile(source);
        QVERIFY(importer.start());
        importer.wait();
        // A file the importer rejects ends the row without a failure.
        if (!importer.lastImportSucceeded())
            return; // a broken file
    }
    // The layout written so far: each SPN behind the one before. A group whose stored
    // positions say the same is contiguous and must keep it; another (the reference project's
    // acknowledgement, with its reserved bytes) now gets its stored positions.
    const quint8 address = DBCGenerator::sourceAddress(db.get(), line);
    QHash<quint32, QString> byId;
    int gapped = 0;
    for (const quint8 direction : {RX, TX}) {
        for (const quint32 number : db->getPGNList(line, direction, false)) {
            ObjectDataBase::PGN p;
            QVERIFY(db->getPGN(line, number, direction, p));
            QList<ObjectDataBase::SPN> spns;
            for (const quint32 n : db->getSPNList(line, number, direction)) {
                ObjectDataBase::SPN s;
                QVERIFY(db->getSPN(line, number, direction, n, s));
                s.spnnumber = n;
                spns << s;
            }
            // These are the stored start bits of each SPN, the positions a layout that follows
            // them would use.
            const QList<quint16> stored = ObjectDataBase::spnStartBits(spns, ObjectDataBase::SpnLayout::Positioned);
            bool contiguous = true;
            quint32 start = 0;
            QStringList out;
            for (qsizetype i = 0; i < spns.size(); ++i) {
                const ObjectDataBase::SPN &s = spns.at(i);
                // A group counts as contiguous only while every stored start equals the running
                // start, fillers included.
                contiguous = contiguous && stored.at(i) == start;
                // Types 121 and 10 take their stored bit size; any other type takes the size of
                // its data type, falling back to the stored size when that is 0.
                const bool sized = s.datatype == 121 || s.datatype == 10;
                quint32 length = sized ? s.bitsize : COHelper::getDataLengthBits(s.datatype);
                if (length == 0)
                    length = s.bitsize;
                // Fillers move the start on but give no signal, leaving a gap in the file.
                if (s.name.contains(QLatin1String("dummy")) || s.name == QLatin1String("Dummy")) {
                    start += length;
                    continue;
                }
                // An SPN of length 0 gives no signal and does not move the start.
                if (length == 0)
                    continue;
                // A type 121 string is written as 8 bits and only moves the start by 8 in this
                // layout.
                const quint32 written = s.datatype == 121 ? 8 : length;
                out << QStringLiteral("%1/%2").arg(start).arg(written);
                start += written;
            }
            if (!contiguous) {
                ++gapped;
                continue;
            }
            // The DLC is never below 8: 28 bits give (28 + 7) / 8 = 4 and then 8.
            const quint32 dlc = qMax((start + 7) / 8, 8u);
            // The key is the identifier with the extended flag, as DbcMessage::id reports it, so
            // the lookup below matches file messages directly.
            byId.insert(DBCGenerator::identifier(p.priority, number, direction, address) | Extended,
                        out.join(QLatin1String(", ")) + QStringLiteral(" DLC %1").arg(dlc));
        }
    }
    // Every imported line is contiguous.
    if (!source.isEmpty())
        QCOMPARE(gapped, 0);
    const DbcDatabase file = generate(line);
    QVERIFY(!file.messages.isEmpty());
    int compared = 0;
    for (const DbcMessage &m : file.messages) {
        if (!byId.contains(m.id))
            continue; // the two fixed messages, or a group with gaps
        QStringList out;
        for (const DbcSignal &s : m.signalList)
            out << QStringLiteral("%1/%2").arg(s.startBit).arg(s.length);
        QCOMPARE(out.join(QLatin1String(", ")) + QStringLiteral(" DLC %1").arg(m.dlc), byId.value(m.id));
        ++compared;
    }
    // Every contiguous group must appear in the file; a missing one would leave the count short.
    QCOMPARE(compared, int(byId.size()));
}

void tst_DbcGenerator::implementationInfo()
{
    QVERIFY(db->addPGN(0, 0xFF00, pgn(0xFF00, TX, QStringLiteral("M"), 0, 6)));
    // SPN 1 has no variable name and SPN 2 has one, so the two implementation types can be told
    // apart.
    QVERIFY(db->addSPN(0, 0xFF00, TX, 1, spn(0, QStringLiteral("managed"), 5, 0)));
    QVERIFY(db->addSPN(0, 0xFF00, TX, 2, spn(1, QStringLiteral("app"), 5, 0, QStringLiteral("app_var"))));
    for (const int implinfo : {0, 1}) {
        setImplInfo(implinfo);
        QString path;
        const DbcDatabase file = generate(0, false, &path);
        const QString text = readText(path);
        // The two implementation attributes appear only when implinfo is 1.
        QCOMPARE(text.contains(QLatin1String("vorlin_implementation_type")), implinfo == 1);
        QCOMPARE(text.contains(QLatin1String("vorlin_variable_name")), implinfo == 1);
        // The bit size attribute is defined whether or not implinfo is set.
        QVERIFY(file.attributeDefinition(QStringLiteral("vorlin_bitsize")));
        if (implinfo == 1) {
            const DbcMessage *m = byName(file, QStringLiteral("M"));
            const DbcSignal *managed = m->signal(QStringLiteral("managed"));
            const DbcSignal *app = m->signal(QStringLiteral("app"));
            // The SPN without a variable name is written with implementation type 0 and no
            // variable name attribute; the one with a name gets type 1 and its name.
            QCOMPARE(dbcAttribute(managed->attributes, QStringLiteral("vorlin_implementation_type")), QStringLiteral("0"));
            QVERIFY(dbcAttribute(managed->attributes, QStringLiteral("vorlin_variable_name")).isNull());
            QCOMPARE(dbcAttribute(app->attributes, QStringLiteral("vorlin_implementation_type")), QStringLiteral("1"));
            QCOMPARE(dbcAttribute(app->attributes, QStringLiteral("vorlin_variable_name")), QStringLiteral("app_var"));
        }
    }
}

void tst_DbcGenerator::fixedMessages()
{
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x21")));
    // The line has no groups, so the file holds only what the generator always adds.
    const DbcDatabase file = generate();
    // Only the Address Claiming group of the line and the two fixed messages.
    QCOMPARE(file.messages.size(), 3);
    const DbcMessage *ack = byName(file, QStringLiteral("Acknowledge_Message"));
    const DbcMessage *dm1 = byName(file, QStringLiteral("Diagnostic_Message_1"));
    QVERIFY(ack && dm1);
    // 0x80000000 for the extended flag, priority 6 as 0x18000000, PGN 0xE800 shifted left by 8 and
    // address 0x21 give 0x98E80021.
    QCOMPARE(ack->id, 0x98E80021u);
    QCOMPARE(ack->dlc, 8u);
    // The layout covers all 64 bits of the frame, with 16 reserved bits in the middle.
    QCOMPARE(layout(ack), QStringLiteral("Control_Byte 0/8, Group_Function 8/8, reserved 16/16, Address 32/8, PGN 40/24"));
    QCOMPARE(dm1->id, 0x98FECA21u);
    QCOMPARE(layout(dm1), QStringLiteral("Protect_Lamp 0/2, AmberWarningLamp 2/2, RedStopLamp 4/2, MILLamp 6/2, "
                                         "SPN 8/19, FMI 27/5, OC 32/7, CM 39/1"));
    QCOMPARE(dbcAttribute(dm1->attributes, QStringLiteral("VFrameFormat")), QStringLiteral("3"));

    // A line that has DM1 itself keeps its own message under that identifier.
    QVERIFY(db->addPGN(0, 0xFECA, pgn(0xFECA, TX, QStringLiteral("DM1"), 1000, 6)));
    const DbcDatabase own = generate();
    QCOMPARE(own.messages.size(), 3);
    QCOMPARE(own.message(0x98FECA21u)->name, QStringLiteral("DM1"));
}

void tst_DbcGenerator::addressClaimingAndLocks()
{
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x21")));
    QVERIFY(db->setJ1939SettingForLine(QStringLiteral("identitynumber"), QStringLiteral("1234"), 0));
    // Left over from an earlier run, with a field too many: replaced as a whole.
    QVERIFY(db->addPGN(0, 0xEE00, pgn(0xEE00, TX, QStringLiteral("old"), 0, 3)));
    // SPN 99 is a field the written group does not have, so it must be gone once the run has
    // replaced the group.
    QVERIFY(db->addSPN(0, 0xEE00, TX, 99, spn(0, QStringLiteral("stale"), 5, 0)));

    const DbcDatabase file = generate();
    const DbcMessage *claim = byName(file, QStringLiteral("Address_Claiming"));
    QVERIFY(claim);
    QCOMPARE(claim->id, 0x98EE0021u);
    QCOMPARE(claim->dlc, 8u);
    QCOMPARE(claim->signalList.size(), 10);
    QCOMPARE(claim->signalList.first().name, QStringLiteral("Identity_Number"));
    // The ten signals end exactly at bit 64, filling the eight bytes.
    QCOMPARE(claim->signalList.last().startBit + claim->signalList.last().length, 64u);
    QVERIFY(!db->hasSPN(0, 0xEE00, 99, TX));
    ObjectDataBase::SPN identity;
    QVERIFY(db->getSPN(0, 0xEE00, TX, 2837, identity));
    QCOMPARE(identity.defaultvalue, QStringLiteral("1234"));

    // The start leaves block and lock as it found them; the worker's block ends with the run.
    QVERIFY(!db->isBlockUpdates());
    QVERIFY(!db->isThreadLocked());
    // The group is deleted, so finding it again right after startGeneration shows that the start
    // itself wrote it.
    QVERIFY(db->deletePGN(0, 0xEE00, TX));
    QVERIFY(!db->hasPGN(0, 0xEE00, TX));
    // This thread holds the block while the start runs, as another caller might.
    db->setBlockUpdates(true);
    DBCGenerator generator;
    generator.setOutputDir(dir->path());
    generator.setDataBase(db.get());
    generator.setProjectName(QStringLiteral("dev"));
    generator.setLine(0);
    // The start writes under this thread's block; the worker waits until it is released.
    QCOMPARE(generator.startGeneration(), AbstractGenerator::StatusOk);
    // Right after the start the block and lock are on and the Address Claiming group exists again.
    QVERIFY(db->isBlockUpdates());
    QVERIFY(db->isThreadLocked());
    QVERIFY(db->hasPGN(0, 0xEE00, TX));
    // The block must be released before waitForFinished, or the wait would block on a worker that
    // waits for this release.
    db->setBlockUpdates(false);
    generator.waitForFinished();
    QVERIFY(!generator.hasError());
    QVERIFY(!db->isBlockUpdates());
    QVERIFY(!db->isThreadLocked());
}

void tst_DbcGenerator::namesAndTexts()
{
    setImplInfo(1);
    // The text holds quotes and a backslash, which must come back unchanged through the file's
    // string escaping.
    QVERIFY(db->addPGN(0, 0xFECA, pgn(0xFECA, TX, QStringLiteral("Lamp state"), 0, 6, 0,
                                      QStringLiteral("says \"on\" \\ off"))));
    // The same PGN also received and with the same name, to show how two messages with one name
    // are told apart.
    QVERIFY(db->addPGN(0, 0xFECA, pgn(0xFECA, RX, QStringLiteral("Lamp state"), 0, 6)));
    // "x-y" and "x y" both clean up to x_y; the second becomes x_y_2, which layout checks below.
    QVERIFY(db->addSPN(0, 0xFECA, TX, 1, spn(0, QStringLiteral("x-y"), 5, 0, QStringLiteral("v\"a\\r"))));
    QVERIFY(db->addSPN(0, 0xFECA, TX, 2, spn(1, QStringLiteral("x y"), 5, 0)));
    ObjectDataBase::SPN described = spn(2, QStringLiteral("z"), 5, 0);
    described.desc = QStringLiteral("line one\n\"two\"");
    QVERIFY(db->addSPN(0, 0xFECA, TX, 3, described));

    const DbcDatabase file = generate();
    // Receive first; the transmit message of the same PGN gets a name of its own.
    const DbcMessage *rx = byName(file, QStringLiteral("Lamp_state"));
    const DbcMessage *tx = byName(file, QStringLiteral("Lamp_state_2"));
    QVERIFY(rx && tx);
    // The line has no address set, so the received message carries 0xFE as source: 0x98FECAFE.
    QCOMPARE(rx->id, 0x98FECAFEu);
    QCOMPARE(tx->comment, QStringLiteral("says \"on\" \\ off"));
    QCOMPARE(layout(tx), QStringLiteral("x_y 0/8, x_y_2 8/8, z 16/8"));
    QCOMPARE(dbcAttribute(tx->signalList.at(0).attributes, QStringLiteral("vorlin_variable_name")),
             QStringLiteral("v\"a\\r"));
    // A comment spanning two lines with quotes must be read back exactly.
    QCOMPARE(tx->signalList.at(2).comment, QStringLiteral("line one\n\"two\""));
}

void tst_DbcGenerator::failedWriteIsError()
{
    // A folder in the target's place cannot be replaced: the run fails and says so.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dev.dbc")));
    DBCGenerator generator;
    int last = -1;
    // Records the last progress value, which must reach 100 even though the run fails.
    connect(&generator, &AbstractGenerator::progress, this, [&last](quint8 value) { last = value; });
    QString error;
    QVERIFY(!runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), 0, false, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(last, 100);
    // The folder in the target's place stays, and no temporary file is left behind beside it.
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("dev.dbc"))).isDir());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
}

void tst_DbcGenerator::pluggedIntoFactory()
{
    // The factory must give a DBCGenerator for its Dbc type, so the format can be chosen like the
    // other generators.
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::Dbc, GeneratorSetup()));
    QVERIFY(dynamic_cast<DBCGenerator *>(generator.get()));
}

void tst_DbcGenerator::roundTrip()
{
    // With implinfo 1 the variable names and implementation types are written to the file and can
    // be imported again.
    setImplInfo(1);
    QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addPGN(0, 0xFEF1, pgn(0xFEF1, TX, QStringLiteral("CCVS"), 100, 6, 0, QStringLiteral("Cruise \"control\""))));
    ObjectDataBase::SPN speed = spn(0, QStringLiteral("Wheel_Speed"), 6, 0, QStringLiteral("wheel_speed"));
    speed.desc = QStringLiteral("km/h");
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 84, speed));
    // The filler SPN leaves an 8-bit gap; it comes back under another number as the importer's own
    // filler.
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 516400, spn(1, QStringLiteral("dummy8"), 5, 0)));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 70, spn(2, QStringLiteral("Brake"), 100, 0)));
    // A 200-bit string: the file gives its first byte, but the SPN after it starts 200 bits later.
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 1000, spn(3, QStringLiteral("Text"), 121, 200, QStringLiteral("text_v"))));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 1001, spn(4, QStringLiteral("Ratio"), 8, 0, QStringLiteral("ratio"))));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 1002, spn(5, QStringLiteral("Exact"), 17, 0, QStringLiteral("exact"))));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 1003, spn(6, QStringLiteral("Torque"), 3, 0, QStringLiteral("torque"))));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 1004, spn(7, QStringLiteral("Trim"), 2, 0, QStringLiteral("trim"))));
    // Request, handled by the stack itself, is written but must not come back into the staging
    // line.
    QVERIFY(db->addPGN(0, 0xEA00, pgn(0xEA00, TX, QStringLiteral("Request"), 0, 3)));
    QVERIFY(db->addPGN(0, 0xFEF2, pgn(0xFEF2, TX, QStringLiteral("Kept"), 0, 3)));

    QString path;
    generate(0, false, &path);
    DBCImporter importer;
    importer.setLine(Staging);
    importer.setDataBase(db.get());
    importer.setFile(path);
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());

    ObjectDataBase::PGN back;
    QVERIFY(db->getPGN(Staging, 0xFEF1, TX, back));
    QCOMPARE(back.name, QStringLiteral("CCVS"));
    QCOMPARE(back.priority, quint8(6));
    QCOMPARE(back.cycletime_ms, quint16(100));
    QCOMPARE(back.desc, QStringLiteral("Cruise \"control\""));
    QVERIFY(db->getPGN(Staging, 0xFEF2, TX, back));
    QCOMPARE(back.priority, quint8(3));
    // What the stack handles itself (the request, address claiming and the acknowledgement the
    // file adds) stays out of the line, so that it passes the model check.
    for (const quint32 handled : {0xEA00u, 0xEE00u, 0xE800u})
        QVERIFY(!db->hasPGN(Staging, handled, TX));
    ModelChecker checker;
    QStringList findings;
    connect(&checker, &ModelChecker::newError, this, [&findings](const QString &text) { findings << text; });
    // The check is told which PGNs the stack handles itself, and none of its findings may mention
    // special PGNs, variables or positions.
    checker.checkJ1939Line(Staging, db.get(), ModelChecker::stackHandledPgns());
    for (const QString &finding : std::as_const(findings))
        QVERIFY2(!finding.contains(QLatin1String("Special PGN")) && !finding.contains(QLatin1String("variable"))
                     && !finding.contains(QLatin1String("position")),
                 qPrintable(finding));
    // The gap of the filler comes back as the importer's own filler.
    QStringList spns;
    for (const quint32 n : db->getSPNList(Staging, 0xFEF1, TX)) {
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPN(Staging, 0xFEF1, TX, n, s));
        spns << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(n).arg(s.name).arg(s.datatype).arg(s.bitsize)
                    .arg(s.implementation).arg(s.varname, s.desc);
    }
    QCOMPARE(spns, (QStringList{QStringLiteral("84 Wheel_Speed 6 0 2 wheel_speed km/h"),
                                QStringLiteral("516352 Dummy 5 0 0  Dummy Entry"),
                                QStringLiteral("70 Brake 100 0 0 b "), // named by the importer
                                QStringLiteral("1000 Text 121 200 2 text_v "),
                                QStringLiteral("1001 Ratio 8 0 2 ratio "),
                                QStringLiteral("1002 Exact 17 0 2 exact "),
                                // signed types come back signed
                                QStringLiteral("1003 Torque 3 0 2 torque "),
                                QStringLiteral("1004 Trim 2 0 2 trim ")}));

    // Generated again from the imported line: no filler signal, the same layout.
    const DbcDatabase again = generate(Staging);
    const DbcMessage *m = byName(again, QStringLiteral("CCVS"));
    // The string holds its 200 bits; the file gives its first byte.
    QCOMPARE(layout(m), QStringLiteral("Wheel_Speed 0/16, Brake 24/2, Text 26/8, Ratio 226/32, Exact 258/64, "
                                       "Torque 322/16, Trim 338/8"));
    QCOMPARE(again.messages.size(), 5); // CCVS, Kept, Address Claiming, the fixed two
}

void tst_DbcGenerator::ownFileReadsBackToItsGroups_data()
{
    QTest::addColumn<bool>("ownDm1");
    QTest::newRow("line without DM1") << false;
    QTest::newRow("line with its own DM1") << true;
}

// The file read back gives the line's groups and no more: the DM1 message the file adds is
// left out by its fixed layout, and named; a DM1 group of the line comes back with its SPNs.
void tst_DbcGenerator::ownFileReadsBackToItsGroups()
{
    QFETCH(bool, ownDm1);
    QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x21")));
    QVERIFY(db->addPGN(0, 0xFEF1, pgn(0xFEF1, TX, QStringLiteral("CCVS"), 100, 6)));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 84, spn(0, QStringLiteral("Speed"), 6, 0)));
    QVERIFY(db->addSPN(0, 0xFEF1, TX, 70, spn(1, QStringLiteral("Brake"), 100, 0)));
    if (ownDm1) {
        QVERIFY(db->addPGN(0, 0xFECA, pgn(0xFECA, TX, QStringLiteral("DM1"), 1000, 6)));
        QVERIFY(db->addSPN(0, 0xFECA, TX, 987, spn(0, QStringLiteral("Protect Lamp"), 100, 0)));
        QVERIFY(db->addSPN(0, 0xFECA, TX, 624, spn(1, QStringLiteral("Amber Lamp"), 100, 0)));
    }
    QString path;
    // The run must write a file with messages before the import can be checked.
    QVERIFY(!generate(0, false, &path).messages.isEmpty());

    DBCImporter importer;
    QStringList remarks;
    connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&remarks](const QString &text) { remarks << text; }, Qt::DirectConnection);
    importer.setLine(Staging);
    importer.setDataBase(db.get());
    importer.setFile(path);
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());
    QList<quint32> expected{0xFEF1};
    // The line's own DM1 is expected ahead of 0xFEF1, in the order the line lists its groups.
    if (ownDm1)
        expected.prepend(0xFECA);
    QCOMPARE(db->getPGNList(Staging, TX, false), expected);
    for (const quint32 number : std::as_const(expected))
        QCOMPARE(db->getSPNList(Staging, number, TX), db->getSPNList(0, number, TX));
    // Only the groups the stack handles itself are named.
    QCOMPARE(remarks.size(), 1);
    QVERIFY2(remarks.first().contains(QLatin1String("J1939 stack handles itself")), qPrintable(remarks.first()));
    // The remark names the fixed DM1 message only when the line has no DM1 of its own, because
    // otherwise the file's DM1 is the line's group.
    QCOMPARE(remarks.first().contains(QLatin1String("Diagnostic_Message_1 (PGN 0xfeca, the fixed DM1 message)")), !ownDm1);
}

void tst_DbcGenerator::writtenGroupsReadBack_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<uint>("pgn");
    QTest::addColumn<int>("priority");
    QTest::newRow("transmit PDU2") << int(TX) << 0xFEF1u << 6;
    // A transmitted PDU1 group: the low byte of PGN 0xEF00 is part of the identifier and must
    // still read back as 0xEF00.
    QTest::newRow("transmit PDU1") << int(TX) << 0xEF00u << 3;
    QTest::newRow("received PDU2") << int(RX) << 0xFEF3u << 7;
    // The identifier carries the line's address as destination, which is no part of the PGN.
    QTest::newRow("received PDU1") << int(RX) << 0xEF00u << 6;
    // PGN 0 is PDU1 as well, so the line's address lands in its low byte too.
    QTest::newRow("received TSC1 (PGN 0)") << int(RX) << 0u << 3;
}

// A group the DBC file holds reads back into a J1939 line and into a raw-CAN line under the
// identifier written, each in its direction: the device's node sends what it transmits.
void tst_DbcGenerator::writtenGroupsReadBack()
{
    QFETCH(int, direction);
    QFETCH(uint, pgn);
    QFETCH(int, priority);
    QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x21")));
    QVERIFY(db->addPGN(0, pgn, DocTest::pgn(pgn, quint8(direction), QStringLiteral("Group"), 250, quint8(priority), 0,
                                            QStringLiteral("Group text"))));
    ObjectDataBase::SPN speed = spn(0, QStringLiteral("Speed"), 6, 0, QStringLiteral("speed"));
    speed.desc = QStringLiteral("km/h");
    QVERIFY(db->addSPN(0, pgn, quint8(direction), 190, speed));
    // Type 101 takes 3 bits, as the raw import's element list shows below.
    QVERIFY(db->addSPN(0, pgn, quint8(direction), 900, spn(1, QStringLiteral("Mode"), 101, 0, QStringLiteral("mode"))));
    QString path;
    QVERIFY(!generate(0, false, &path).messages.isEmpty());

    DBCImporter j1939;
    j1939.setLine(Staging);
    j1939.setDataBase(db.get());
    j1939.setFile(path);
    QVERIFY(j1939.start());
    j1939.wait();
    QVERIFY(j1939.lastImportSucceeded());
    // The group must read back in its own direction only.
    const quint8 other = direction == TX ? RX : TX;
    QVERIFY(!db->hasPGN(Staging, pgn, other));
    ObjectDataBase::PGN back;
    QVERIFY(db->getPGN(Staging, pgn, quint8(direction), back));
    QCOMPARE(back.name, QStringLiteral("Group"));
    QCOMPARE(int(back.priority), priority);
    QCOMPARE(back.cycletime_ms, quint16(250));
    QCOMPARE(back.desc, QStringLiteral("Group text"));
    QStringList spns;
    for (const quint32 n : db->getSPNList(Staging, pgn, quint8(direction))) {
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPN(Staging, pgn, quint8(direction), n, s));
        spns << QStringLiteral("%1 %2 %3 %4").arg(n).arg(s.name).arg(s.datatype).arg(s.desc);
    }
    // Mode has no description, so its entry ends in a space.
    QCOMPARE(spns, (QStringList{QStringLiteral("190 Speed 6 km/h"), QStringLiteral("900 Mode 101 ")}));

    RawCanDBCImporter raw;
    QStringList remarks;
    connect(&raw, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&remarks](const QString &text) { remarks << text; }, Qt::DirectConnection);
    raw.setLine(Staging);
    raw.setDataBase(db.get());
    raw.setFile(path);
    QVERIFY(raw.start());
    raw.wait();
    QVERIFY(raw.lastImportSucceeded());
    QCOMPARE(remarks, QStringList());
    // The raw-CAN line keys frames by the full identifier with that importer's own extended flag;
    // for a transmitted 0xFEF1 at priority 6 the identifier is 0x18FEF121.
    const quint32 canId = DBCGenerator::identifier(quint8(priority), pgn, quint8(direction), 0x21)
                          | RawCanDBCImporter::extendedFlag;
    ObjectDataBase::CANID frame;
    QVERIFY(!db->getCANIDList(Staging, other).contains(canId));
    QVERIFY(db->getCANID(Staging, canId, quint8(direction), frame));
    QCOMPARE(frame.name, QStringLiteral("Group"));
    QCOMPARE(frame.cycletime_ms, quint16(250));
    QCOMPARE(frame.desc, QStringLiteral("Group text"));
    QStringList elements;
    for (const quint32 n : db->getDataElementList(Staging, canId, quint8(direction))) {
        ObjectDataBase::SPN e;
        QVERIFY(db->getDataElement(Staging, canId, quint8(direction), n, e));
        elements << QStringLiteral("%1 %2 %3 %4").arg(e.name).arg(e.pos).arg(e.bitsize).arg(e.desc);
    }
    // Speed takes bits 0 to 15 and Mode the 3 bits after them.
    QCOMPARE(elements, (QStringList{QStringLiteral("Speed 0 16 km/h"), QStringLiteral("Mode 16 3 ")}));
}

void tst_DbcGenerator::corpusKeepsTypes_data()
{
    QTest::addColumn<QString>("path");
    const QDir vehicles(qzwCorpusPath("/dbc/vehicles"));
    // One row per .dbc file in the vehicles corpus, sorted by name.
    for (const QString &f : vehicles.entryList({QStringLiteral("*.dbc")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(f)) << vehicles.filePath(f);
    // Without the corpus folder the whole test is skipped rather than run with no rows.
    if (!vehicles.exists())
        QSKIP(qPrintable(QStringLiteral("no DBC corpus at %1").arg(vehicles.path())));
}

void tst_DbcGenerator::corpusKeepsTypes()
{
    // A file of another tool imported, written and imported again: every SPN keeps its data
    // type, signed ones included.
    QFETCH(QString, path);
    QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    const auto import = [this](const QString &file, quint8 line) {
        DBCImporter importer;
        importer.setLine(line);
        importer.setDataBase(db.get());
        importer.setFile(file);
        // The importer is waited for before its result is read, and only if it started.
        return importer.start() && (importer.wait(), importer.lastImportSucceeded());
    };
    // The file adds its two fixed messages; only the groups of the first import are compared.
    QList<quint32> groups;
    const auto types = [this, &groups](quint8 line) {
        QStringList out;
        int signedCount = 0;
        // The groups of the first import are kept and used for both lines, so the fixed messages
        // the generator adds to the second file are not compared.
        if (groups.isEmpty())
            groups = db->getPGNList(line, TX, false);
        for (const quint32 number : std::as_const(groups)) {
            for (const quint32 n : db->getSPNList(line, number, TX)) {
                ObjectDataBase::SPN s;
                db->getSPN(line, number, TX, n, s);
                // Fillers are no signals of the file.
                if (!s.name.contains(QLatin1String("dummy"), Qt::CaseInsensitive))
                    out << QStringLiteral("%1 %2 %3").arg(number).arg(n).arg(s.datatype);
                // Signed integer types are counted, real types excepted, fillers included; both
                // imports must give the same count.
                signedCount += COHelper::isSigned(s.datatype) && !COHelper::isReal(s.datatype);
            }
        }
        return qMakePair(out, signedCount);
    };
    QVERIFY(import(path, Staging));
    const auto first = types(Staging);
    DBCGenerator generator;
    QString error;
    QVERIFY2(runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), Staging, false, &error),
             qPrintable(error));
    QVERIFY(import(dir->filePath(QStringLiteral("dev.dbc")), 1));
    const auto second = types(1);
    QCOMPARE(second.first, first.first);
    QCOMPARE(second.second, first.second);
}

void tst_DbcGenerator::canmatrixReadsFiles()
{
    if (python().isEmpty())
        QSKIP("python3 with canmatrix is not installed");
    // The fixtures, and every corpus file imported into a line of its own.
    QHash<QString, int> expected;
    // The fixture line is checked as well as the corpus.
    QVERIFY(buildJ1939Fixture(db.get()));
    QString path;
    generate(0, false, &path);
    expected.insert(path, expectedFrames(db.get(), 0));

    const QDir corpus(qzwCorpusPath("/dbc"));
    const QStringList folders{QStringLiteral("features"), QStringLiteral("vehicles")};
    for (const QString &folder : folders) {
        const QDir d(corpus.filePath(folder));
        for (const QString &f : d.entryList({QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDir::Name)) {
            // Removing and adding the staging line again gives each corpus file an empty line to
            // import into.
            QVERIFY(db->removeNode(Staging));
            QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
            DBCImporter importer;
            importer.setLine(Staging);
            importer.setDataBase(db.get());
            importer.setFile(d.filePath(f));
            QVERIFY(importer.start());
            importer.wait();
            if (!importer.lastImportSucceeded())
                continue; // a broken file
            DBCGenerator generator;
            // The folder name in the project name keeps files with the same name in both folders
            // apart.
            const QString project = folder + QLatin1Char('_') + QFileInfo(f).completeBaseName();
            QVERIFY2(runGenerator(generator, db.get(), dir->path(), project, Staging), qPrintable(f));
            expected.insert(dir->filePath(project + QStringLiteral(".dbc")), expectedFrames(db.get(), Staging));
        }
    }
    // One Python run reads all files, which is far cheaper than one process per file.
    const QHash<QString, QString> counts = canmatrixCounts(expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(counts.value(it.key()) == QString::number(it.value()),
                 qPrintable(QStringLiteral("%1: %2 frames, expected %3").arg(it.key(), counts.value(it.key())).arg(it.value())));
}

void tst_DbcGenerator::everyMessageAndSignalKept()
{
    // Names that are no C identifiers, from the project, from an NMEA 2000 list and from a
    // DBC file of another tool; each file is read whole by this reader and by canmatrix.
    const QString longName = QStringLiteral("A_signal_name_of_far_more_than_thirty_two_characters");
    QVERIFY(db->addPGN(0, 0xFF10, pgn(0xFF10, TX, QStringLiteral("1st_Telecommand"), 0, 6)));
    QVERIFY(db->addSPN(0, 0xFF10, TX, 1, spn(0, QStringLiteral("1Signal"), 5, 0)));
    QVERIFY(db->addSPN(0, 0xFF10, TX, 2, spn(1, QStringLiteral("Sig*x"), 5, 0)));
    QVERIFY(db->addSPN(0, 0xFF10, TX, 3, spn(2, QStringLiteral("Öl-Temp."), 5, 0)));
    // The long name must come through whole, not cut to 32 characters.
    QVERIFY(db->addSPN(0, 0xFF10, TX, 4, spn(3, longName, 5, 0)));
    // A group sent by the transport protocol: longer than a classic frame, and said so.
    QVERIFY(db->addPGN(0, 0xFF11, pgn(0xFF11, TX, QStringLiteral("Long"), 0, 6)));
    // Twelve one-byte SPNs make 12 bytes, so the message gets DLC 12 and the run warns about it.
    for (quint8 n = 0; n < 12; ++n)
        QVERIFY(db->addSPN(0, 0xFF11, TX, 10 + n, spn(n, QStringLiteral("Byte%1").arg(n), 5, 0)));

    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    const QString xml = dir->filePath(QStringLiteral("pgns.xml"));
    QFile xmlFile(xml);
    QVERIFY(xmlFile.open(QIODevice::WriteOnly));
    xmlFile.write("<PGNDefinitions><PGNs><PGNInfo><PGN>130312</PGN><Description>Temperature</Description><Fields>"
                  "<Field><Name>SID</Name><BitLength>8</BitLength></Field>"
                  "<Field><Name>Temperature Instance</Name><BitLength>8</BitLength></Field>"
                  "<Field><Name>Actual Temperature (K*100)</Name><BitLength>16</BitLength></Field>"
                  "</Fields></PGNInfo></PGNs></PGNDefinitions>");
    xmlFile.close();
    BoatXMLImporter boat;
    boat.setLine(1);
    boat.setDataBase(db.get());
    boat.setFile(xml);
    QVERIFY(boat.start());
    boat.wait();
    QVERIFY(boat.lastImportSucceeded());

    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    const QString foreign = dir->filePath(QStringLiteral("foreign.dbc"));
    QFile foreignFile(foreign);
    QVERIFY(foreignFile.open(QIODevice::WriteOnly));
    // A foreign file whose second signal has a short name and its full name in the
    // SystemSignalLongSymbol attribute; the full name must end up in the file written.
    foreignFile.write("VERSION \"\"\n\nBU_: A\n\nBO_ 2365530366 2nd*Frame: 8 A\n"
                      " SG_ 9Volt* : 0|8@1+ (1,0) [0|0] \"\" A\n SG_ Short_Name_Of_A_Long_Signal_001 : 8|8@1+ (1,0) [0|0] \"\" A\n\n"
                      "BA_DEF_ SG_  \"SystemSignalLongSymbol\" STRING ;\n"
                      "BA_ \"SystemSignalLongSymbol\" SG_ 2365530366 Short_Name_Of_A_Long_Signal_001 \"Short_Name_Of_A_Long_Signal_Given_In_Full\";\n");
    foreignFile.close();
    DBCImporter importer;
    importer.setLine(2);
    importer.setDataBase(db.get());
    importer.setFile(foreign);
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());

    // Every message and signal name written must be a valid C identifier.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QHash<QString, QString> ours;
    for (const quint8 line : {quint8(0), quint8(1), quint8(2)}) {
        QString path;
        DBCGenerator generator;
        QString error;
        QVERIFY2(runGenerator(generator, db.get(), dir->path(), QStringLiteral("dev"), line, true, &error),
                 qPrintable(error));
        QCOMPARE(generator.getWarnings().size(), line == 0 ? 1 : 0);
        if (line == 0)
            QVERIFY2(generator.getWarnings().first().contains(QLatin1String("PGN 0xff11 (Long, 12 bytes)")),
                     qPrintable(generator.getWarnings().first()));
        path = QStringLiteral("%1/dev_%2.dbc").arg(dir->path()).arg(line);
        DbcReader reader;
        QVERIFY2(reader.parseFile(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.warnings(), QStringList());
        const DbcDatabase &file = reader.database();
        // The file must hold exactly the messages expectedFrames counts: one per group plus the
        // fixed ones not already taken.
        QCOMPARE(file.messages.size(), expectedFrames(db.get(), line));
        int signalCount = 0;
        for (const DbcMessage &m : file.messages) {
            QVERIFY2(identifier.match(m.name).hasMatch(), qPrintable(m.name));
            for (const DbcSignal &s : m.signalList)
                QVERIFY2(identifier.match(s.name).hasMatch(), qPrintable(s.name));
            signalCount += int(m.signalList.size());
        }
        // Stored as "messages/signals", the same form canmatrixCounts gives when it counts
        // signals, so the two hashes compare directly.
        ours.insert(path, QStringLiteral("%1/%2").arg(file.messages.size()).arg(signalCount));
        if (line == 0) {
            // The same names every time.
            QCOMPARE(layout(byName(file, QStringLiteral("_1st_Telecommand"))),
                     QStringLiteral("_1Signal 0/8, Sig_x 8/8, _l_Temp_ 16/8, %1 24/8").arg(longName));
            QCOMPARE(byName(file, QStringLiteral("Long"))->dlc, 12u);
        } else if (line == 1) {
            QCOMPARE(layout(byName(file, QStringLiteral("Temperature"))),
                     QStringLiteral("SID 0/8, Temperature_Instance 8/8, Actual_Temperature__K_100_ 16/16"));
        } else {
            QCOMPARE(layout(byName(file, QStringLiteral("_2nd_Frame"))),
                     QStringLiteral("_9Volt_ 0/8, Short_Name_Of_A_Long_Signal_Given_In_Full 8/8"));
        }
    }
    if (python().isEmpty())
        QSKIP("python3 with canmatrix is not installed");
    // canmatrix must read the same number of messages and signals as DbcReader for each file.
    QCOMPARE(canmatrixCounts(ours.keys(), true), ours);
}

QTEST_GUILESS_MAIN(tst_DbcGenerator)
#include "tst_dbcgenerator.moc"
