/*
 * Checks the Indices generator, which writes gen_indices.h with #define names for object indices,
 * sub-indices, CAN-IDs, PGNs and SPNs. Helpers in the anonymous namespace fill a database, and
 * generate builds the generator through the factory, runs it to completion in a fresh temporary
 * folder, and returns the file text, or an empty string on any failure. Expected text is assembled
 * with define, which mirrors the generator's layout: names padded to 25 characters, then a tab and
 * the value. addCollidingNames sets up names that clash, so the tests can pin the suffixes that
 * keep each define unique; namesCompileOnce confirms this with gcc.
 */
#include "generation/generatorfactory.h"
#include "generators/decl/indicesgenerator.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

// Every file ends with this define and the close of the include guard. Its name is exactly 25
// characters after two blanks, the same layout sub-index defines use.
const QString footer = QStringLiteral("#define  S_NUMBER_OF_ENTRIES      \t0x0u\n\n#endif /* GEN_INDICES_H */\n");

QString define(const QString &name, const QString &value, const QString &prefix = QString())
{
    // The name is padded with blanks to 25 characters and never cut. The prefix sits outside the
    // padding, so tests pass prefixed names as name; for example, define("ID_MOTOR", "1u") gives
    // "#define ID_MOTOR" plus 17 blanks, a tab and "1u".
    return QStringLiteral("#define ") + prefix + name.leftJustified(25) + QLatin1Char('\t') + value + QLatin1Char('\n');
}

// Adds one CAN-ID record and then its data elements numbered 0, 1, … in list order, stopping at
// the first failure.
bool addCanId(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction, const QString &name,
              const QStringList &elements = {})
{
    ObjectDataBase::CANID record;
    record.name = name;
    record.direction = direction;
    if (!db.addCANID(line, id, record))
        return false;
    for (int i = 0; i < elements.size(); ++i) {
        ObjectDataBase::SPN element;
        element.name = elements.at(i);
        if (!db.addDataElement(line, id, direction, quint32(i), element))
            return false;
    }
    return true;
}

// Every SPN is an 8-bit unsigned value whose position is the SPN number cut to 8 bits, for example
// number 84 at position 84.
bool addSpn(ObjectDataBase &db, quint8 line, quint32 pgn, quint8 direction, quint32 number, const QString &name)
{
    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.datatype = Unsigned8;
    spn.bitsize = 8;
    spn.pos = quint8(number);
    return db.addSPN(line, pgn, direction, number, spn);
}

// Names that meet each other in every way the rules allow, on the lines given.
bool addCollidingNames(ObjectDataBase &db, quint8 line)
{
    const quint8 rx = ObjectDataBase::DirectionReceive;
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    ObjectDataBase::PGN dm1;
    dm1.name = QStringLiteral("DM1");
    dm1.direction = rx;
    ObjectDataBase::PGN dm1again = dm1;
    dm1again.direction = tx;
    ObjectDataBase::PGN dm11 = dm1;
    dm11.name = QStringLiteral("DM11");
    return addLine(db, line, 5) && addList(db, line, 0x1018, {"1", "2"}) && addList(db, line, 0x1019, {"1"})
           && addObject(db, line, 0x2000, ObjectArray,
                        {{0, sub(Unsigned8, "const", "2")}, {1, sub(Unsigned8, "rw", "0")}, {2, sub(Unsigned8, "rw", "0")}},
                        QStringLiteral("Device type"))
           && addVar(db, line, 0x2001, sub(Unsigned8, "rw", "0"))
           && addObject(db, line, 0x2002, ObjectVar, {{0, sub(Unsigned8, "rw", "0")}}, QStringLiteral("Device type 1"))
           && addCanId(db, line, 0x100, rx, "Motor", {"Speed", "Speed", "Speed", "Number of entries"})
           && addCanId(db, line, 0x200, rx, "Motor") && addCanId(db, line, 0x100, tx, "Motor 0200")
           && db.addPGN(line, 0xFECA, dm1) && db.addPGN(line, 0xFECB, dm1) && db.addPGN(line, 0xFECA, dm1again)
           && db.addPGN(line, 0xFECC, dm11) && addSpn(db, line, 0xFECA, rx, 1, "Speed")
           && addSpn(db, line, 0xFECA, rx, 2, "Speed") && addSpn(db, line, 0xFECA, rx, 84, "Speed")
           && addSpn(db, line, 0xFECA, rx, 85, "Speed feca");
}

} // namespace

class tst_IndicesGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void makeIdentifier_data();
    void makeIdentifier();
    void emptyProject();
    void objectDefines_data();
    void objectDefines();
    void canIdsPgnsAndSpns();
    void abortKeepsSignalBlocks();
    void namesCompileOnce_data();
    void namesCompileOnce();
    void unopenableFileIsError();

private:
    TestFolder tempDir;
    std::unique_ptr<AbstractGenerator> generator;
    QString generate(ObjectDataBase &db, bool multiLine, bool abort = false);
};

QString tst_IndicesGenerator::generate(ObjectDataBase &db, bool multiLine, bool abort)
{
    GeneratorSetup setup;
    setup.lineList = db.getLineList();
    // The generator is kept in a member, so tests can still query hasError, objectName or
    // isRunComplete after this returns.
    generator.reset(GeneratorFactory::create(GeneratorFactory::Indices, setup));
    if (!generator)
        return QString();
    generator->multiLine = multiLine;
    // Any setter or startGeneration returning non-zero counts as failure and yields an empty
    // string.
    if (generator->setOutputDir(tempDir->path()) != 0 || generator->setDataBase(&db) != 0
        || generator->setProjectName(QStringLiteral("demo")) != 0 || generator->startGeneration() != 0)
        return QString();
    // The abort is requested right after the start, before waiting, so a run that has only just
    // begun is cut short.
    if (abort)
        generator->abortGeneration();
    generator->waitForFinished();
    if (generator->hasError())
        return QString();
    return readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_indices.h")));
}

void tst_IndicesGenerator::makeIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("plain") << "I_SPEED_1" << "I_SPEED_1";
    // Characters that cannot appear in an identifier, including "ä", become underscores. Runs of
    // them collapse to one, and leading or trailing underscores are dropped, while case is kept.
    QTest::newRow("others and runs") << "_I_a-b  c\u00e4d__" << "I_a_b_c_d";
    // With nothing left after the prefix, only the bare letter remains: "I_" gives "I" and "S_%%"
    // gives "S".
    QTest::newRow("prefix only") << "I_" << "I";
    QTest::newRow("nothing usable") << "S_%%" << "S";
}

void tst_IndicesGenerator::makeIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QString, identifier);
    QCOMPARE(IndicesGenerator::makeIdentifier(text), identifier);
}

void tst_IndicesGenerator::emptyProject()
{
    ObjectDataBase db;
    // One empty line yields only the banner, the include guard and the footer.
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    const QString text = generate(db, false);
    QVERIFY2(text.startsWith(QStringLiteral(
                 "/*\n *  CO index/J1939 PGN/raw CAN-ID  defines for demo - generated by J1939 Zymoplan 4.2.0\n * ")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" */\n\n/* protect against multiple inclusion of the file */\n"
                                          "#ifndef GEN_INDICES_H\n#define GEN_INDICES_H 1\n\n")
                           + footer),
             qPrintable(text));
    QCOMPARE(generator->objectName(), QStringLiteral("gen_indices.h generator"));
}

void tst_IndicesGenerator::objectDefines_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("generateML");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("one line") << false << "" << "";
    // The "L0_" prefix appears when the generator runs in multi-line mode, and also when the
    // project's generateML setting is "true".
    QTest::newRow("multi-line") << true << "" << "L0_";
    QTest::newRow("generateML") << false << "true" << "L0_";
}

void tst_IndicesGenerator::objectDefines()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, generateML);
    QFETCH(QString, prefix);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), generateML));
    QVERIFY(addVar(db, 0, 0x1000, sub(Unsigned32, "ro", "0")));
    db.setIndexName(0, 0x1000, QStringLiteral("Device type"));
    // Communication objects share sub-object names: the first define serves them all.
    QVERIFY(addList(db, 0, 0x1800, {"1", "2"}) && addList(db, 0, 0x1801, {"1", "2"}));
    Subs subs{{0, sub(Unsigned8, "const", "2")}, {1, sub(Unsigned8, "rw", "0")}, {2, sub(Unsigned8, "rw", "0")}};
    // "$s" in a sub-index's define becomes the sub-index in two digits: sub 1 gives S_VALUE_01.
    subs[1].metadata.insert(QStringLiteral("subdefine"), QStringLiteral("value $s"));
    // An object named "#" has nothing usable and so becomes just "I"; repeated names get a numeric
    // suffix, as with I_DEVICE_TYPE1 and S_VALUE_011.
    QVERIFY(addObject(db, 0, 0x2000, ObjectArray, subs, QStringLiteral("#")));
    QVERIFY(addObject(db, 0, 0x2001, ObjectRecord, subs, QStringLiteral("Device type")));
    ObjectDataBase::INDEX_DATA_T object;
    // An objectdefine replaces the name and drops the "I_" prefix ("my obj" gives MY_OBJ), except
    // that "2nd-obj", which starts with a digit, gives I_2ND_OBJ.
    object.metadata.insert(QStringLiteral("objectdefine"), QStringLiteral("my obj"));
    QVERIFY(db.addIndex(0, 0x2002, object));
    object.metadata.insert(QStringLiteral("objectdefine"), QStringLiteral("2nd-obj"));
    QVERIFY(db.addIndex(0, 0x2003, object));

    const QString text = generate(db, multiLine);
    // Sub-index lines start with "#define " followed by a second blank. They are built by cutting
    // the 8 characters of "#define " from define() output, so the padding still counts from the
    // name.
    const QString expected = define(prefix + "I_DEVICE_TYPE", "0x1000u")
                             + define(prefix + "I_OBJECT", "0x1800u")
                             + QStringLiteral("#define  ") + define(prefix + "S_ENTRY", "0x1u").mid(8)
                             + define(prefix + "I_OBJECT1", "0x1801u") + define(prefix + "I", "0x2000u")
                             + QStringLiteral("#define  ") + define(prefix + "S_VALUE_01", "0x1u").mid(8)
                             + QStringLiteral("#define  ") + define(prefix + "S_ENTRY4", "0x2u").mid(8)
                             + define(prefix + "I_DEVICE_TYPE1", "0x2001u")
                             + QStringLiteral("#define  ") + define(prefix + "S_VALUE_011", "0x1u").mid(8)
                             + QStringLiteral("#define  ") + define(prefix + "S_ENTRY5", "0x2u").mid(8)
                             + define(prefix + "MY_OBJ", "0x2002u") + define(prefix + "I_2ND_OBJ", "0x2003u");
    // The defines follow the include guard directly, in index order, with the footer right after
    // them.
    QVERIFY2(text.contains(QStringLiteral("#define GEN_INDICES_H 1\n\n") + expected + footer), qPrintable(text));
}

void tst_IndicesGenerator::canIdsPgnsAndSpns()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addCollidingNames(db, 0));
    ObjectDataBase::PGN unnamed;
    unnamed.direction = ObjectDataBase::DirectionTransmit;
    // A transmit PGN without a name gives just "PGN".
    QVERIFY(db.addPGN(0, 0x1FECA, unnamed));
    // "$I" of a PGN beyond 16 bits and of an extended CAN-ID is the whole number.
    ObjectDataBase::PGN page = unnamed;
    page.name = QStringLiteral("P$I");
    QVERIFY(db.addPGN(0, 0x3FECA, page));
    QVERIFY(addCanId(db, 0, 0x20012345, ObjectDataBase::DirectionTransmit, "Frame $I"));
    const QString text = generate(db, false);
    QVERIFY2(text.contains(QLatin1String("#define ID_FRAME_20012345")), qPrintable(text));

    // Each CAN-ID gets a name define and a number define, followed by a blank line. Repeated
    // element names get suffixes (S_SPEED_0100, S_SPEED_0100_2), and "Number of entries" becomes
    // S_NUMBER_OF_ENTRIES_2, which leaves the footer's name free.
    const QString canIds = define("ID_MOTOR", "1u") + define("ID_0100", "1u") + define("S_SPEED", "1u")
                           + define("S_SPEED_0100", "2u") + define("S_SPEED_0100_2", "3u")
                           + define("S_NUMBER_OF_ENTRIES_2", "4u") + "\n"
                           + define("ID_MOTOR_0200", "2u") + define("ID_0200", "2u") + "\n"
                           + define("ID_MOTOR_0200_2", "1u") + define("ID_0100_2", "1u") + "\n";
    QVERIFY2(text.contains(canIds), qPrintable(text));
    // PGN values are decimal, with the hex in a comment. The second DM1 becomes DM11, which pushes
    // the real DM11 to DM11_2, and the transmit DM1 becomes DM12. SPN suffixes use the lower-case
    // PGN in hex and then the SPN number, so "Speed feca" keeps SPN_SPEED_FECA apart by case
    // alone.
    const QString pgns = define("PGN_DM1", "65226u /* 0xfeca */") + define("SPN_SPEED", "1u")
                         + define("SPN_SPEED_feca", "2u") + define("SPN_SPEED_feca_84", "84u")
                         + define("SPN_SPEED_FECA", "85u") + "\n"
                         + define("PGN_DM11", "65227u /* 0xfecb */") + "\n"
                         + define("PGN_DM11_2", "65228u /* 0xfecc */") + "\n"
                         + define("PGN_DM12", "65226u /* 0xfeca */") + "\n"
                         + define("PGN", "130762u /* 0x1feca */") + "\n"
                         + define("PGN_P3FECA", "261834u /* 0x3feca */") + "\n" + footer;
    QVERIFY2(text.endsWith(pgns), qPrintable(text));
}

void tst_IndicesGenerator::abortKeepsSignalBlocks()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addCollidingNames(db, 0));
    // Adds 40 extra objects at 0x3000 to 0x3027, so an abort right after the start cannot finish
    // them all before it is seen.
    for (int i = 0; i < 40; ++i)
        QVERIFY(addVar(db, 0, quint16(0x3000 + i), sub(Unsigned8, "rw", "0")));
    const QString text = generate(db, false, true);
    QVERIFY(!generator->hasError());
    // The last object is missing, yet the CAN-ID and PGN blocks and the footer are still written,
    // and no error is set.
    QVERIFY2(!text.contains(QStringLiteral("0x3027u")), qPrintable(text));
    QVERIFY(text.contains(define("ID_MOTOR", "1u")));
    QVERIFY(text.contains(define("PGN_DM1", "65226u /* 0xfeca */")));
    QVERIFY(text.endsWith(footer));
}

void tst_IndicesGenerator::namesCompileOnce_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << 1;
    QTest::newRow("two lines") << 2;
}

void tst_IndicesGenerator::namesCompileOnce()
{
    QFETCH(int, lines);
    // The check needs gcc on the path; without it the row is skipped rather than failed.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(addCollidingNames(db, quint8(l)) && addCANopenDevice(db, quint8(l)));
    const QString text = generate(db, lines > 1);
    QVERIFY(!text.isEmpty());
    // A second include is harmless; a macro defined twice with different values is an error.
    const QString dir = tempDir->path();
    // The file includes the header twice, which the include guard must absorb, and the negative
    // array size fails compilation unless S_NUMBER_OF_ENTRIES is 0u.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")),
                      QStringLiteral("#include \"gen_indices.h\"\n#include \"gen_indices.h\"\n"
                                     "typedef char check[S_NUMBER_OF_ENTRIES == 0u ? 1 : -1];\n")));
    QString log;
    // On failure, the compiler log and the generated text are printed together.
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), {QStringLiteral("-Wall"), QStringLiteral("-Wextra")}, &log),
             qPrintable(log + text));
}

void tst_IndicesGenerator::unopenableFileIsError()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    // A folder named gen_indices.h makes the output file impossible to open.
    QVERIFY(QDir(tempDir->path()).mkdir(QStringLiteral("gen_indices.h")));
    // The failed run leaves an empty result, an error flag and a run that still reports itself
    // complete.
    QVERIFY(generate(db, false).isEmpty());
    QVERIFY(generator->hasError());
    QVERIFY(generator->isRunComplete());
    // The run has let go of the database.
    QVERIFY(db.addNode(5, ObjectDataBase::NODE_DATA_T()));
}

QTEST_GUILESS_MAIN(tst_IndicesGenerator)
#include "tst_indicesgenerator.moc"
