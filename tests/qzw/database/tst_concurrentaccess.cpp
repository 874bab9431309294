// A generator and an importer on worker threads while the main thread reads through every
// cached getter and several plain readers: every read must answer as in a run on one thread,
// and the generated file and the imported line must be the same too.

#include "../exchange/edstestsupport.h"
#include "../exchange/syntheticeds.h"
#include "../generators/fixtures/generatorfixtures.h"
#include "generators/define/codefinegenerator.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace GeneratorFixtures;

namespace {

constexpr quint8 deviceLine = 0;
constexpr quint8 importLine = 1;
constexpr quint8 j1939Line = 2;
constexpr quint32 pgnNumber = 0xFEF1;
// The number of extra list objects; the test checks that one read pass returns more than four
// entries per object.
constexpr int extraObjects = 150;

// Returns false at the first step that fails, leaving the database partly built.
bool buildProject(ObjectDataBase &db)
{
    if (!canOpenProject(db, 1) || !addLine(db, importLine, 1)
        || !addJ1939Line(db, j1939Line, {pgnNumber}))
        return false;
    // Objects 0x2100 to 0x2100+149 on the device line, each with three values of which the first
    // is the loop counter.
    for (int i = 0; i < extraObjects; ++i) {
        if (!addList(db, deviceLine, quint16(0x2100 + i),
                     {QString::number(i), QStringLiteral("7"), QStringLiteral("9")}, Unsigned16))
            return false;
    }
    // SPNs 1 to 8 of the one PGN, each with a position equal to its number.
    for (quint32 spn = 1; spn <= 8; ++spn) {
        ObjectDataBase::SPN record;
        record.name = QStringLiteral("spn%1").arg(spn);
        record.datatype = 5;
        record.pos = quint8(spn);
        if (!db.addSPN(j1939Line, pgnNumber, ObjectDataBase::DirectionTransmit, spn, record))
            return false;
    }
    return db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("main"), deviceLine);
}

// One '|'-separated text per sub-index, so any field that differs between two reads changes the
// compared string.
QString describe(const ObjectDataBase::SUBINDEX_DATA_T &s)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(s.name).arg(s.datatype).arg(s.accesstype,
                                                                             s.defaultvalue)
        .arg(s.varname);
}

// One pass of the main thread's reads over the lines no worker writes.
QStringList readEverything(ObjectDataBase &db)
{
    // The caches are filled before the reads and cleared at the end, so every pass builds them
    // again while the workers run.
    QStringList out;
    db.cacheAllSubs(deviceLine, 0);
    db.cacheSubIndexNames(deviceLine, 0);
    db.cacheAllSPNs(j1939Line);
    const QList<quint16> indices = db.getIndexList(deviceLine);
    out << QString::number(indices.size());
    for (quint16 index : indices) {
        ObjectDataBase::INDEX_DATA_T object;
        if (db.getIndex(deviceLine, index, object))
            out << object.name;
        for (quint8 sub : db.getSubIndexList(deviceLine, index)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            out << (db.getSubIndex(deviceLine, index, sub, data) ? describe(data) : QStringLiteral("-"));
            // The sub-index name is read through the name cache filled above, next to the plain
            // getSubIndex read.
            out << db.getSubIndexName(deviceLine, index, sub, true);
        }
    }
    for (quint32 spn : db.getSPNList(j1939Line, pgnNumber, ObjectDataBase::DirectionTransmit)) {
        ObjectDataBase::SPN record;
        if (db.getSPN(j1939Line, pgnNumber, ObjectDataBase::DirectionTransmit, spn, record))
            out << record.name + QString::number(record.pos);
    }
    // The reads below the cached ones use the plain getters, including settings and the node list.
    out << db.getPGNName(j1939Line, pgnNumber, ObjectDataBase::DirectionTransmit);
    out << db.getGeneralSetting(QStringLiteral("line0type"));
    out << db.getDescriptionSetting(QStringLiteral("VendorName"), deviceLine);
    out << QString::number(db.getNodeList().size());
    db.clearSubCache(deviceLine);
    db.clearSubIndexNameCache();
    db.clearSPNCache();
    return out;
}

// The generated text without its time of writing.
QString withoutStamp(const QString &text)
{
    // Matches a whole line beginning " * " and a pattern of digit groups; removing it leaves the
    // line break in place, so the rest of the text still compares line for line.
    static const QRegularExpression stamp(QStringLiteral("^ \\* \\d\\d \\d\\d \\d{4} .*$"),
                                          QRegularExpression::MultilineOption);
    return QString(text).remove(stamp);
}

// Lists the objects of a line with their sub-indices and two description settings; the results of
// getIndex and getSubIndex are ignored, so a failed read shows as default fields.
QStringList dumpLine(ObjectDataBase &db, quint8 line)
{
    QStringList out;
    for (quint16 index : db.getIndexList(line)) {
        ObjectDataBase::INDEX_DATA_T object;
        db.getIndex(line, index, object);
        // The index is written in hexadecimal.
        out << QStringLiteral("%1 %2 %3").arg(index, 0, 16).arg(object.name).arg(object.objecttype);
        for (quint8 sub : db.getSubIndexList(line, index)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            db.getSubIndex(line, index, sub, data);
            out << describe(data);
        }
    }
    out << db.getDescriptionSetting(QStringLiteral("VendorName"), line)
        << db.getDescriptionSetting(QStringLiteral("NrOfRXPDO"), line);
    return out;
}

} // namespace

class tst_ConcurrentAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(QStringLiteral("CANopen Zymoplan")); }
    void workersAndReadersAgree();
};

void tst_ConcurrentAccess::workersAndReadersAgree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString edsPath = dir.filePath(QStringLiteral("import.eds"));
    QVERIFY(EdsTest::writeText(edsPath, SyntheticEds::text(300, 20, 20)));

    // The runs on one thread, generator first and importer first: the generator covers every
    // line, so its file depends on whether the import came before it, and the run with threads
    // must match one of the two orders.
    QStringList expectedDefines;
    QStringList expectedReads;
    QStringList expectedLine;
    // Both single-threaded runs build the same project, so the reads from the second run, which
    // overwrite the first, give the same list as the first.
    for (const bool generateFirst : {true, false}) {
        ObjectDataBase db;
        QVERIFY(buildProject(db));
        expectedReads = readEverything(db);
        // More than four entries per extra object shows that the sub-index reads took place.
        QVERIFY(expectedReads.size() > extraObjects * 4);
        if (!generateFirst)
            QVERIFY(EdsTest::import(&db, edsPath, importLine).succeeded);
        const QString out = dir.filePath(generateFirst ? QStringLiteral("first") : QStringLiteral("last"));
        QVERIFY(QDir().mkpath(out));
        CoDefineGenerator generator;
        QVERIFY(runGenerator(generator, db, out));
        QVERIFY(!generator.hasError());
        expectedDefines << withoutStamp(readText(out + QStringLiteral("/gen_define.h")));
        if (generateFirst)
            QVERIFY(EdsTest::import(&db, edsPath, importLine).succeeded);
        const QStringList line = dumpLine(db, importLine);
        QVERIFY(line.size() > 300);
        // The imported line must be the same whether the generator ran before or after the import.
        QVERIFY(expectedLine.isEmpty() || expectedLine == line);
        expectedLine = line;
    }
    // The two orders must give different files; otherwise the contains check at the end could not
    // tell which order the threaded run matched.
    QVERIFY(expectedDefines.at(0) != expectedDefines.at(1));

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    const QString out = dir.filePath(QStringLiteral("threads"));
    QVERIFY(QDir().mkpath(out));
    CoDefineGenerator generator;
    QCOMPARE(generator.setOutputDir(out), AbstractGenerator::StatusOk);
    QCOMPARE(generator.setDataBase(&db), AbstractGenerator::StatusOk);
    QCOMPARE(generator.setProjectName(QStringLiteral("demo")), AbstractGenerator::StatusOk);
    generator.setLine(0);
    EDSImporter importer;
    importer.setLine(importLine);
    importer.setDataBase(&db);
    importer.setFile(edsPath);

    // Both workers start before the first read, so the reads overlap their writes.
    QCOMPARE(generator.startGeneration(), AbstractGenerator::StatusOk);
    QVERIFY(importer.start());
    int passes = 0;
    int mismatches = 0;
    // At least a few passes, and on until both workers are done.
    while (passes < 3 || !generator.isRunComplete() || !importer.isFinished()) {
        // Each pass is compared with the single-threaded result; any difference counts as a
        // mismatch.
        if (readEverything(db) != expectedReads)
            ++mismatches;
        ++passes;
        // Lets the main thread deliver the events the workers post while the loop runs.
        QCoreApplication::processEvents();
    }
    // Both workers are waited on before the final checks.
    importer.wait();
    generator.waitForFinished();

    QCOMPARE(mismatches, 0);
    QVERIFY(!generator.hasError());
    QVERIFY(importer.lastImportSucceeded());
    // The threaded file must equal the file of one of the two single-threaded orders, with the
    // stamp removed.
    QVERIFY(expectedDefines.contains(withoutStamp(readText(out + QStringLiteral("/gen_define.h")))));
    QCOMPARE(dumpLine(db, importLine), expectedLine);
    // A final read after both workers end must still give the single-threaded result.
    QCOMPARE(readEverything(db), expectedReads);
}

QTEST_MAIN(tst_ConcurrentAccess)
#include "tst_concurrentaccess.moc"
