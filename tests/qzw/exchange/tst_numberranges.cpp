// Numbers too large for the field they land in (index, sub-index, PGN, SPN, bit length,
// position, data type): every reader refuses the file or skips the row with a remark naming
// file and line; nothing is cut to size onto another entry.
#include "annextestsupport.h"

#include "exchange/boatxmlimporter.h"
#include "exchange/codbimporter.h"
#include "exchange/csvimporter.h"
#include "exchange/dbcimporter.h"
#include "exchange/doctxtimporter.h"
#include "exchange/edsimporter.h"
#include "exchange/j1939importer.h"
#include "exchange/rawcandbcimporter.h"
#include "exchange/xddimporter.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace AnnexTest;

namespace {

const QByteArray dbcHead = "VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: ECU\n\n";

// One record of the J1939 Digital Annex text.
QByteArray annexRecord(const QString &pgn, const QString &spn, const QString &priority = QStringLiteral("6"))
{
    QStringList f(30);
    f[4] = pgn;
    f[5] = QStringLiteral("Label");
    f[6] = QStringLiteral("ACR");
    f[12] = QStringLiteral("100 ms");
    f[14] = priority;
    f[16] = QStringLiteral("1");
    f[17] = spn;
    f[18] = QStringLiteral("Name");
    f[19] = QStringLiteral("1 byte");
    f[29] = QStringLiteral("J1939DA");
    return f.join(QChar(0x00A7)).toUtf8() + '\n';
}

QByteArray xddObject(const char *index, const char *subIndex, const char *dataType = "0007")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer>\n"
                      "<CANopenFDDataObject index=\"1000\" name=\"Device type\" objectType=\"7\" dataType=\"0007\">\n"
                      "<CANopenFDDataElement subIndex=\"00\" name=\"Device type\" dataType=\"0007\" accessUSDO=\"ro\"/>\n"
                      "</CANopenFDDataObject>\n<CANopenFDDataObject index=\"")
           + index + "\" name=\"A\" objectType=\"7\" dataType=\"" + dataType
           + "\">\n<CANopenFDDataElement subIndex=\"" + subIndex
           + "\" name=\"A\" dataType=\"0007\" accessUSDO=\"rw\"/>\n</CANopenFDDataObject>\n</ISO15745ProfileContainer>\n";
}

// A codb line of 23 fields with the given ones filled.
QByteArray codbLine(const QMap<int, QString> &given)
{
    // Each key is a field position. The rows use 0 for index, 1 for sub-index, 2 for name and 7
    // for data type.
    QStringList fields(23);
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        fields[it.key()] = it.value();
    return fields.join(QLatin1Char(':')).toUtf8() + '\n';
}

} // namespace

class tst_NumberRanges : public QObject
{
    Q_OBJECT

private:
    // What the staging line holds, one entry per line: "obj 1017/00", "pgn 65226", "spn 65226/3@0",
    // "canid 100".
    QStringList contents()
    {
        // The index is printed as four hex digits and the sub-index as two, so a wrapped 0x11017
        // would show up exactly as "obj 1017/00".
        QStringList out;
        for (const quint16 index : db->getIndexList(Staging)) {
            for (const quint8 sub : db->getSubIndexList(Staging, index))
                out << QStringLiteral("obj %1/%2").arg(index, 4, 16, QLatin1Char('0')).arg(sub, 2, 16, QLatin1Char('0'));
        }
        // PGNs and their SPNs are listed for TX only. Each SPN entry carries its bit position,
        // which the duplicate-position check in neverWrapped relies on.
        for (const quint32 pgn : db->getPGNList(Staging, TX)) {
            out << QStringLiteral("pgn %1").arg(pgn);
            for (const quint32 number : db->getSPNList(Staging, pgn, TX)) {
                ObjectDataBase::SPN spn;
                db->getSPN(Staging, pgn, TX, number, spn);
                out << QStringLiteral("spn %1/%2@%3").arg(pgn).arg(number).arg(spn.pos);
            }
        }
        // CAN IDs are gathered for both directions.
        for (const quint8 direction : {TX, ObjectDataBase::DirectionReceive}) {
            for (const quint32 id : db->getCANIDList(Staging, direction))
                out << QStringLiteral("canid %1").arg(id);
        }
        return out;
    }

    // Every row writes its input file into this directory; db is rebuilt for each row by init.
    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    // A fresh database with one Staging node per row, so a refused file can be checked against an
    // empty contents() list.
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    void cleanup() { db.reset(); }

    void neverWrapped_data();
    void neverWrapped();
};

// Each row gives the importer kind, the file bytes, whether the import should succeed, a fragment
// the remark must contain, entries a cut-down number would create, and entries that must survive.
void tst_NumberRanges::neverWrapped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("succeeded");
    // Part of one message: the file and the line (or section) are named.
    QTest::addColumn<QString>("message");
    // Entries that a wrapped number would have made, and entries that must be there.
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("present");

    const QByteArray csvHead = "index,sub,objectcode,datatype,edsname,access,value\n";
    // 0x11017 cut to 16 bits is 0x1017, the same index as the heartbeat row. Because the whole
    // file is refused, even the genuine 0x1017 must be absent.
    QTest::newRow("csv index above 16 bits")
        << "csv" << csvHead + "0x1017,0,VARIABLE,UNSIGNED16,Heartbeat,rw,0\n0x11017,0,VARIABLE,UNSIGNED16,Wrapped,rw,5\n"
        << false << "line 3: the index \"0x11017\"" << QStringList{"obj 1017/00"} << QStringList();
    // 0x12F00 cut to 16 bits would be 0x2F00.
    QTest::newRow("csv sub-index above 8 bits")
        << "csv" << csvHead + "0x12F00,0x00,VARIABLE,UNSIGNED8,Far,rw,1\n" << false << "line 2" << QStringList{"obj 2f00/00"}
        << QStringList();
    // 0x100 cut to 8 bits would be sub-index 0x00.
    QTest::newRow("csv sub-index 0x100")
        << "csv" << csvHead + "0x2F00,0x100,VARIABLE,UNSIGNED8,Far,rw,1\n" << false << "line 2: the sub \"0x100\""
        << QStringList{"obj 2f00/00"} << QStringList();

    // 0x12000 cut to 16 bits is 0x2000. Object 1000 is absent too, because a refused file stages
    // nothing.
    QTest::newRow("xdd index above 16 bits") << "xdd" << xddObject("12000", "00") << false << "line 6: The object 12000"
                                             << QStringList{"obj 2000/00", "obj 1000/00"} << QStringList();
    QTest::newRow("xdd index 0") << "xdd" << xddObject("0000", "00") << false << "line 6"
                                 << QStringList{"obj 0000/00"} << QStringList();
    QTest::newRow("xdd sub-index 0x100") << "xdd" << xddObject("2000", "100") << false << "line 7: The sub-index 100"
                                         << QStringList{"obj 2000/00"} << QStringList();
    // 0x10007 cut to 16 bits would be 0x0007.
    QTest::newRow("xdd data type above 16 bits") << "xdd" << xddObject("2000", "00", "10007") << false
                                                 << "line 6" << QStringList{"obj 2000/00"} << QStringList();

    // codb skips the bad row and still succeeds. The remark reads 12000 as hex, and 0x12000 cut to
    // 16 bits would be 0x2000; object 2001 must stay.
    QTest::newRow("codb index above 16 bits")
        << "codb"
        << codbLine({{0, "2001"}, {2, "Kept"}, {3, "mandatory"}, {5, "VAR"}, {7, "UNSIGNED8"}})
               + codbLine({{0, "12000"}, {1, "0"}, {2, "Far"}, {7, "UNSIGNED8"}})
        << true << "line 2: the number 12000 is larger than 0xffff" << QStringList{"obj 2000/00"}
        << QStringList{"obj 2001/00"};
    // 0x101 cut to 8 bits would be sub-index 0x01 of the record 2001.
    QTest::newRow("codb sub-index above 8 bits")
        << "codb"
        << codbLine({{0, "2001"}, {2, "Rec"}, {3, "mandatory"}, {5, "RECORD"}})
               + codbLine({{0, "2001"}, {1, "101"}, {2, "Far"}, {7, "UNSIGNED8"}})
        << true << "line 2: the number 101 is larger than 0xff" << QStringList{"obj 2001/01"} << QStringList();

    // The EDS remark names the section and key instead of a line number.
    QTest::newRow("eds data type above 16 bits")
        << "eds"
        << QByteArray("[FileInfo]\nFileVersion=1\n\n[DeviceInfo]\nVendorName=V\n\n[ManufacturerObjects]\n"
                      "SupportedObjects=1\n1=0x2000\n\n[2000]\nParameterName=A\nObjectType=0x7\n"
                      "DataType=0x10007\nAccessType=rw\nDefaultValue=1\nPDOMapping=0\n")
        << false << "[2000] DataType=0x10007" << QStringList{"obj 2000/00"} << QStringList();

    // 2566834688 is 0x98FECA00. Bit 31 is the DBC extended-ID flag, leaving 0x18FECA00, whose PGN
    // field is 0xFECA = 65226. SPN 600000 exceeds 2^19 - 1 = 524287, so only the signal is dropped
    // and the PGN stays.
    QTest::newRow("j1939 dbc SPN number above 19 bits")
        << "dbc"
        << dbcHead + "BO_ 2566834688 Msg: 8 ECU\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" ECU\n\n"
                     "BA_ \"SPN\" SG_ 2566834688 a 600000;\n"
        << true << "line 11: the SPN number or bit size of the signal a" << QStringList{"spn 65226/600000@0"}
        << QStringList{"pgn 65226"};

    // 262144 is 2^18, which cut to 18 bits would be PGN 0.
    QTest::newRow("nmea 2000 PGN above 18 bits")
        << "nmea"
        << QByteArray("<?xml version=\"1.0\"?><PGNDefinitions><PGNs>\n<PGNInfo><PGN>262144</PGN>"
                      "<Description>Far</Description><Fields>\n<Field><Name>A</Name><BitLength>8</BitLength></Field>\n"
                      "</Fields></PGNInfo></PGNs></PGNDefinitions>\n")
        << false << "(line 2" << QStringList{"pgn 0"} << QStringList();
    QTest::newRow("nmea 2000 bit length above 16 bits")
        << "nmea"
        << QByteArray("<?xml version=\"1.0\"?><PGNDefinitions><PGNs>\n<PGNInfo><PGN>59392</PGN>"
                      "<Description>Long</Description><Fields>\n<Field><Name>A</Name><BitLength>65537</BitLength></Field>\n"
                      "</Fields></PGNInfo></PGNs></PGNDefinitions>\n")
        << false << "(line 3" << QStringList{"pgn 59392"} << QStringList();
    // 327690 - 262144 = 65546 is what an 18-bit cut would give. The first record's PGN 65226 must
    // remain.
    QTest::newRow("annex PGN above 18 bits")
        << "annex" << annexRecord("65226", "1") + annexRecord("327690", "2") << true << "line 2: the PGN, SPN"
        << QStringList{"pgn 65546", "pgn 327690"} << QStringList{"pgn 65226"};
    // The only record left out: a file that gives nothing is refused.
    QTest::newRow("annex SPN above 19 bits") << "annex" << annexRecord("65226", "600000") << false << "line 1"
                                             << QStringList{"spn 65226/600000@0"} << QStringList();
    // The priority field is 3 bits wide (0 to 7). A 9 cut to 3 bits would be 1.
    QTest::newRow("annex priority above 3 bits") << "annex" << annexRecord("65226", "1", "9") << false << "line 1"
                                                 << QStringList{"pgn 65226"} << QStringList();

    // 262400 - 262144 = 256 collides with the kept PGN 256, so the wrapped "Far" SPN would land as
    // spn 256/1. That SPN and PGN 262400 must both be absent.
    QTest::newRow("documentation text PGN above 18 bits")
        << "doc"
        << QByteArray("PGN:\t0x0100/256\tName:\tKept\tDirection:\tTX\tCycle Time (ms):\t0\tPriority:\t3\n"
                      "PGN:\t0x0100/262400\tName:\tFar\tDirection:\tTX\tCycle Time (ms):\t0\tPriority:\t3\n"
                      "\tSPN:\t1\tName:\tA\tData type:\tUNSIGNED8\tSize:\t8\t\n")
        << true << "line(s) 2" << QStringList{"pgn 262400", "spn 256/1@0"} << QStringList{"pgn 256"};
    // The SPN with size 65537 is skipped while its PGN 256 is kept.
    QTest::newRow("documentation text bit size above 16 bits")
        << "doc"
        << QByteArray("PGN:\t0x0100/256\tName:\tKept\tDirection:\tTX\tCycle Time (ms):\t0\tPriority:\t3\n"
                      "\tSPN:\t1\tName:\tA\tData type:\tUNSIGNED8\tSize:\t65537\t\n")
        << true << "line(s) 2" << QStringList{"spn 256/1@0"} << QStringList{"pgn 256"};
}

// Writes the row's bytes to a file, imports it, then checks the success flag, the remark, the
// staged entries and that no bit position is used twice.
void tst_NumberRanges::neverWrapped()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, succeeded);
    QFETCH(QString, message);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, present);

    // Each kind maps to a factory for a new importer of that format.
    const QMap<QString, std::function<BaseDataImporter *()>> importers{
        {"csv", [] { return new CsvImporter; }},
        {"xdd", [] { return new XDDImporter; }},
        {"codb", [] { return new CODBImporter; }},
        {"eds", [] { return new EDSImporter; }},
        {"rawdbc", [] { return new RawCanDBCImporter; }},
        {"dbc", [] { return new DBCImporter; }},
        {"nmea", [] { return new BoatXMLImporter; }},
        {"annex", [] { return new J1939Importer; }},
        {"doc", [] { return new DOCTXTImporter; }},
    };
    // Suffix per kind: the two DBC kinds share "dbc", and annex and doc share "txt".
    const QMap<QString, QString> suffixes{{"csv", "csv"}, {"xdd", "xdd"}, {"codb", "codb"}, {"eds", "eds"},
                                          {"rawdbc", "dbc"}, {"dbc", "dbc"}, {"nmea", "xml"},
                                          {"annex", "txt"}, {"doc", "txt"}};
    // Rows of the same kind reuse one file name, and the Truncate below replaces the previous
    // row's bytes.
    const QString path = dir.filePath(QStringLiteral("input.") + suffixes.value(kind));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();

    // The unique_ptr owns the importer created by the factory.
    std::unique_ptr<BaseDataImporter> importer(importers.value(kind)());
    // The full 16-bit range is allowed, so only field widths, not a narrower index range, can
    // reject a row.
    importer->setIndexRange(0, 0xFFFF);
    const Run result = run(*importer, db.get(), path);
    QCOMPARE(result.succeeded, succeeded);
    const QString errors = result.errors.join(QLatin1Char('\n'));
    // The joined errors must name both the file path and the row's fragment. On failure the errors
    // are printed.
    QVERIFY2(errors.contains(path) && errors.contains(message), qPrintable(errors));

    // Snapshot of the staging line used for every check below.
    const QStringList held = contents();
    for (const QString &entry : std::as_const(absent))
        QVERIFY2(!held.contains(entry), qPrintable(entry + QLatin1String(" in ") + held.join(QLatin1String(", "))));
    for (const QString &entry : std::as_const(present))
        QVERIFY2(held.contains(entry), qPrintable(entry + QLatin1String(" not in ") + held.join(QLatin1String(", "))));
    // A refused file leaves the line as it was.
    if (!succeeded)
        QCOMPARE(held, QStringList());
    // No position is taken twice, as a wrapped one would be.
    QSet<QString> positions;
    // The key is the text before '/' plus the text after '@', e.g. "spn 65226/3@0" gives "spn
    // 65226" + "0". Only SPN entries are tested against earlier keys, so two SPNs at one position
    // in one PGN fail.
    for (const QString &entry : held) {
        if (entry.startsWith(QLatin1String("spn ")))
            QVERIFY2(!positions.contains(entry.section(QLatin1Char('/'), 0, 0) + entry.section(QLatin1Char('@'), 1)),
                     qPrintable(entry));
        positions.insert(entry.section(QLatin1Char('/'), 0, 0) + entry.section(QLatin1Char('@'), 1));
    }
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(tst_NumberRanges)
#include "tst_numberranges.moc"
