#include "annextestsupport.h"

#include "exchange/j1939importer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AnnexTest;

namespace {

// One annex record: fields 4, 5, 6, 12, 14 and 16 to 19 as given, field 29 "J1939DA".
QString record(const QString &pgn, const QString &spn, const QString &name, const QString &position,
               const QString &length, const QString &rate = QStringLiteral("100 ms"))
{
    QStringList f(30);
    f[4] = pgn;
    // The label goes with the group's number, not with how a record writes it.
    bool hex = false;
    const uint number = pgn.toUInt(&hex, 16);
    f[5] = QStringLiteral("Label ") + (pgn.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && hex
                                           ? QString::number(number) : pgn);
    f[6] = QStringLiteral("ACR");
    f[12] = rate;
    f[14] = QStringLiteral("6");
    f[16] = position;
    f[17] = spn;
    f[18] = name;
    f[19] = length;
    f[29] = QStringLiteral("J1939DA");
    return f.join(QChar(0x00A7));
}

// Records from "pgn|spn|name|position|length", with "|<data length>" or "|<data length>|<document>"
// after it when needed.
QStringList records(const QStringList &specs)
{
    QStringList out;
    for (const QString &spec : specs) {
        const QStringList p = spec.split(QLatin1Char('|'));
        QStringList f = record(p.value(0), p.value(1), p.value(2), p.value(3), p.value(4)).split(QChar(0x00A7));
        f[13] = p.value(5);
        if (p.size() > 6)
            f[29] = p.value(6);
        out << f.join(QChar(0x00A7));
    }
    return out;
}

} // namespace

class tst_J1939Importer : public QObject
{
    Q_OBJECT

private:
    Run import(const QStringList &lines)
    {
        const QString path = dir.filePath(QStringLiteral("annex.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Run();
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        J1939Importer importer;
        return run(importer, db.get(), path);
    }

    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    void cleanup() { db.reset(); }

    void rates_data();
    void rates();
    void lengths_data();
    void lengths();
    void positions_data();
    void positions();
    void groupsAndRecords();
    void layout_data();
    void layout();
    void recordsLeftOutKeepThePositions();
    void nothingToImport_data();
    void nothingToImport();
    void gapsAndNumbers();
    void groupHeads_data();
    void groupHeads();
    void windows1252();
    void groupComingAgainAndOldPGNs();
    void laterRecordsOfAGroup_data();
    void laterRecordsOfAGroup();
    void cutRecordAndUnreadableFile();
};

void tst_J1939Importer::rates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("inhibit");
    QTest::addColumn<QString>("notes"); // what was not taken as written, one per line
    QTest::newRow("ms") << "100 ms" << true << 100 << 7 << QString();
    QTest::newRow("s") << "0.5 s" << true << 500 << 7 << QString();
    QTest::newRow("inhibit only") << "no faster than 100 ms" << true << 7 << 100 << QString();
    QTest::newRow("both") << "Every 100 ms, on change but no faster than every 20 ms" << true << 100 << 20 << QString();
    QTest::newRow("inhibit above cycle") << "Every 10 ms, no faster than 20 ms" << true << 10 << 0 << QString();
    QTest::newRow("on request") << "On request" << false << 7 << 7 << QString();
    QTest::newRow("three times") << "1 ms 2 ms 3 ms" << false << 7 << 7 << QString();
    QTest::newRow("a minute") << "1 min" << true << 60000 << 7 << QString();
    QTest::newRow("no blank before the unit") << "100ms" << true << 100 << 7 << QString();
    QTest::newRow("seconds, no blank") << "Every 2s" << true << 2000 << 7 << QString();
    QTest::newRow("tenths of a second") << "0.1 s, no faster than 0.05 s" << true << 100 << 50 << QString();
    QTest::newRow("a fraction is rounded") << "12.5 ms" << true << 13 << 7 << "\"12.5 ms\" was rounded to 13 ms";
    QTest::newRow("minutes beyond 65535 ms")
        << "5 min" << true << 65535 << 7
        << "\"5 min\" is longer than 65535 ms, the longest a group holds, and was taken as 65535 ms";
    QTest::newRow("hours") << "1 h" << true << 65535 << 7
        << "\"1 h\" is longer than 65535 ms, the longest a group holds, and was taken as 65535 ms";
    QTest::newRow("unknown unit") << "every 3 revolutions" << false << 7 << 7
        << "\"3 revolutions\": the unit \"revolutions\" is no unit of time; the time was not taken";
    QTest::newRow("a bare number") << "100" << false << 7 << 7 << "\"100\" has no unit; the time was not taken";
    QTest::newRow("a number in a document name") << "see J1939-71" << false << 7 << 7 << QString();
}

void tst_J1939Importer::rates()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, cycle);
    QFETCH(int, inhibit);
    QFETCH(QString, notes);
    quint16 c = 7;
    quint16 i = 7;
    QStringList said;
    QCOMPARE(J1939Importer::getCycleTimeAndInhibitTime(c, i, text, &said), found);
    QCOMPARE(int(c), cycle);
    QCOMPARE(int(i), inhibit);
    QCOMPARE(said.join(QLatin1Char('\n')), notes);
}

void tst_J1939Importer::lengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("variable");
    QTest::newRow("bits") << "2 bits" << 2 << false;
    QTest::newRow("byte") << "1 byte" << 8 << false;
    QTest::newRow("bytes") << "4 bytes" << 32 << false;
    QTest::newRow("bare") << "8" << 8 << false;
    QTest::newRow("bytes with a capital") << "2 Bytes" << 16 << false;
    QTest::newRow("bytes with a blank after") << "2 bytes " << 16 << false;
    QTest::newRow("leading zero is decimal") << "010 bits" << 10 << false;
    QTest::newRow("variable") << "Variable - up to 1785 bytes" << 14280 << true;
    QTest::newRow("variable, blank in figure") << "Variable - up to 1 785 bytes" << 14280 << true;
    QTest::newRow("variable without figure") << "Variable" << 0 << false;
    // Bytes and bits together add up; a unit the annex does not use reads as no length (0),
    // which the import names.
    QTest::newRow("byte and bits") << "1 byte 4 bits" << 12 << false;
    QTest::newRow("bytes and a bit") << "2 Bytes 1 bit" << 17 << false;
    QTest::newRow("words") << "3 words" << 0 << false;
    QTest::newRow("a word after the unit") << "4 bits each" << 0 << false;
    QTest::newRow("a unit without a figure") << "1 byte bits" << 0 << false;
}

void tst_J1939Importer::lengths()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(bool, variable);
    bool mark = !variable;
    QCOMPARE(int(J1939Importer::parseLength(text, &mark)), bits);
    QCOMPARE(mark, variable);
}

void tst_J1939Importer::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("valid");
    QTest::newRow("1") << "1" << 0 << true;
    QTest::newRow("2") << "2" << 8 << true;
    QTest::newRow("1.3") << "1.3" << 2 << true;
    QTest::newRow("2.5") << "2.5" << 12 << true;
    QTest::newRow("3-4") << "3-4" << 16 << true;
    QTest::newRow("5.1-6.8") << "5.1-6.8" << 32 << true;
    QTest::newRow("1,3") << "1,3" << 0 << true;
    QTest::newRow("a") << "a" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("byte 0") << "0" << 0 << false;
}

void tst_J1939Importer::positions()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(bool, valid);
    bool ok = !valid;
    QCOMPARE(int(J1939Importer::parsePosition(text, &ok)), start);
    QCOMPARE(ok, valid);
}

void tst_J1939Importer::groupsAndRecords()
{
    // A record over three lines; a group without SPN names; a hexadecimal PGN; a comment.
    const QString split = record(QStringLiteral("65226"), QStringLiteral("0x10"), QStringLiteral("Lamp"),
                                 QStringLiteral("1"), QStringLiteral("1 byte"));
    const int cut1 = split.indexOf(QLatin1String("Lamp"));
    const int cut2 = split.indexOf(QLatin1String("1 byte"));
    const Run result = import({
        QStringLiteral("# comment"),
        record(QStringLiteral("61444"), QString(), QString(), QStringLiteral("1"), QStringLiteral("1 byte")),
        split.left(cut1 + 2), split.mid(cut1 + 2, cut2 - cut1 - 2 + 3), split.mid(cut2 + 3),
        record(QStringLiteral("0xFECB"), QStringLiteral("5"), QStringLiteral("Hex"), QStringLiteral("1"), QStringLiteral("1 byte")),
        QString(),
        record(QStringLiteral("65227"), QString(), QString(), QStringLiteral("1"), QStringLiteral("1 byte"), QStringLiteral("On request")),
    });
    QVERIFY(result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.at(0).contains(QLatin1String("line 8: PGN 65227 written \"65227\", in line 6 \"0xFECB\"")),
             qPrintable(result.errors.at(0)));
    QCOMPARE(result.lastProgress, 100);
    // 61444 had no named SPN and was removed; the group of the file's last record stays.
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{65226, 65227}));
    QCOMPARE(describeSPNs(db.get(), 65227), QStringLiteral("5 0 Hex 5 0 2 hex"));
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65226, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("ACR Label 65226"));
    QCOMPARE(pgn.priority, quint8(6));
    QCOMPARE(pgn.cycletime_ms, quint16(100));
    QCOMPARE(describeSPNs(db.get(), 65226), QStringLiteral("16 0 Lamp 5 0 2 lamp"));
}

void tst_J1939Importer::layout_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<QString>("spns");    // describeSPNs
    QTest::addColumn<QString>("remark");  // the one remark expected, or empty for none

    QTest::newRow("rows against the position order")
        << QStringList{"61444|513|Actual Torque|2|1 byte", "61444|899|Torque Mode|1|1 byte"} << 61444u
        << "899 0 Torque Mode 5 0 2 torquemode\n513 1 Actual Torque 5 0 2 actualtorque" << QString();
    QTest::newRow("EEC1 sorted by SPN number")
        << QStringList{"61444|190|Engine Speed|4-5|2 bytes|8", "61444|512|Drivers Demand|2|1 byte|8",
                       "61444|513|Actual|3|1 byte|8", "61444|899|Mode|1.1|4 bits|8",
                       "61444|1483|Source|6|1 byte|8", "61444|1675|Starter|7.1|4 bits|8",
                       "61444|2432|Demand|8|1 byte|8", "61444|4154|High Res|1.5|4 bits|8"}
        << 61444u
        << "899 0 Mode 102 0 2 mode\n4154 1 High Res 102 0 2 highres\n512 2 Drivers Demand 5 0 2 driversdemand\n"
           "513 3 Actual 5 0 2 actual\n190 4 Engine Speed 6 0 2 enginespeed\n1483 5 Source 5 0 2 source\n"
           "1675 6 Starter 102 0 2 starter\n10000 7 dummy4 102 0 2 dummy4\n2432 8 Demand 5 0 2 demand"
        << QString();
    QTest::newRow("a real gap gets a filler")
        << QStringList{"65000|1|A|1|1 byte", "65000|2|B|3|1 byte"} << 65000u
        << "1 0 A 5 0 2 a\n10000 1 dummy8 5 0 2 dummy8\n2 2 B 5 0 2 b" << QString();
    QTest::newRow("shared bits are named")
        << QStringList{"65000|1|A|1-2|2 bytes", "65000|2|B|2|1 byte"} << 65000u
        << "1 0 A 6 0 2 a\n2 1 B 5 0 2 b"
        << "1 SPN(s) of annex.csv share bits with the SPN before them and were moved behind it:\n"
           "line 2: PGN 65000, SPN 2 B (bit 8 to 16)";
    QTest::newRow("beyond the data length")
        << QStringList{"65000|1|A|1|1 byte|1", "65000|2|B|2|1 byte|1"} << 65000u
        << "1 0 A 5 0 2 a\n2 1 B 5 0 2 b"
        << "1 SPN(s) of annex.csv reach beyond the data length of their PGN:\n"
           "line 2: PGN 65000, SPN 2 B (bits 8 to 15 of 8)";
    QTest::newRow("a group coming back continues without a filler")
        << QStringList{"65000|1|A|1|1 byte", "65001|9|X|1|1 byte", "65000|2|B|2|1 byte"} << 65000u
        << "1 0 A 5 0 2 a\n2 1 B 5 0 2 b" << QString();
    QTest::newRow("one PGN written two ways")
        << QStringList{"0xFECB|1|Hex|1|1 byte", "65227|2|Dec|2|1 byte", "0xfecb|3|Again|3|1 byte"} << 65227u
        << "1 0 Hex 5 0 2 hex\n2 1 Dec 5 0 2 dec\n3 2 Again 5 0 2 again"
        << "2 record(s) of annex.csv write a PGN otherwise than an earlier record; both were taken as one PGN:\n"
           "line 2: PGN 65227 written \"65227\", in line 1 \"0xFECB\"\n"
           "line 3: PGN 65227 written \"0xfecb\", in line 1 \"0xFECB\"";
    QTest::newRow("no position follows the record before")
        << QStringList{"65000|1|A|2|1 byte", "65000|2|B|x|1 byte", "65000|3|C|1|1 byte"} << 65000u
        << "3 0 C 5 0 2 c\n1 1 A 5 0 2 a\n2 2 B 5 0 2 b"
        << "1 SPN(s) of annex.csv have no position that can be read and were placed behind the SPN of the "
           "record before them:\nline 2: PGN 65000, SPN 2 B (position \"x\")";
    QTest::newRow("a length that does not read")
        << QStringList{"65000|1|A|1|many"} << 65000u << "1 0 A 121 0 2 a"
        << "1 SPN(s) of annex.csv have a length that cannot be read and were taken as texts of variable "
           "length:\nline 1: PGN 65000, SPN 1 A (length \"many\")";
    QTest::newRow("a length in bytes and bits")
        << QStringList{"65000|1|A|1|1 byte 4 bits", "65000|2|B|2.5|4 bits"} << 65000u
        << "1 0 A 109 0 2 a\n2 1 B 102 0 2 b" << QString();
    QTest::newRow("a length in words")
        << QStringList{"65000|1|A|1|3 words", "65000|2|B|7|1 byte"} << 65000u
        << "1 0 A 121 0 2 a\n10000 1 dummy48 25 0 2 dummy48\n2 2 B 5 0 2 b"
        << "1 SPN(s) of annex.csv have a length that cannot be read and were taken as texts of variable "
           "length:\nline 1: PGN 65000, SPN 1 A (length \"3 words\")";
    QTest::newRow("names become C identifiers")
        << QStringList{"61443|512|Driver's Demand Engine - Percent Torque|1|1 byte", "61443|513|2nd / [%]|2|1 byte"}
        << 61443u
        << "512 0 Driver's Demand Engine - Percent Torque 5 0 2 driversdemandenginepercenttorque\n"
           "513 1 2nd / [%] 5 0 2 v2nd"
        << QString();
    QTest::newRow("SPN with a leading zero is decimal")
        << QStringList{"65000|0100|A|1|1 byte"} << 65000u << "100 0 A 5 0 2 a" << QString();
    QTest::newRow("hexadecimal SPN beyond 19 bits")
        << QStringList{"65000|1|A|1|1 byte", "65000|0x80000|B|2|1 byte"} << 65000u << "1 0 A 5 0 2 a"
        << "annex.csv, line 2: the PGN, SPN or priority of the record is out of range; the record was not imported.";
    QTest::newRow("SPN not given or no number")
        << QStringList{"65000|1|A|1|1 byte", "65000||B|2|1 byte", "65000|n/a|C|3|1 byte", "65000|4|D|4|1 byte"} << 65000u
        << "1 0 A 5 0 2 a\n10000 1 dummy16 6 0 2 dummy16\n4 2 D 5 0 2 d"
        << "2 SPN(s) of annex.csv have no SPN number that can be read and were not imported:"
           "\nline 2: PGN 65000, B (SPN \"\")\nline 3: PGN 65000, C (SPN \"n/a\")";
    QTest::newRow("an SPN given twice when its group comes again")
        << QStringList{"65000|1|A|1|1 byte", "65001|9|X|1|1 byte", "65000|1|Again|2|1 byte", "65000|2|B|3|1 byte"}
        << 65000u << "1 0 A 5 0 2 a\n10000 1 dummy8 5 0 2 dummy8\n2 2 B 5 0 2 b"
        << "1 SPN(s) of annex.csv repeat an SPN of the same PGN; the first record of each was kept, these were "
           "not imported:\nline 3: PGN 65000, SPN 1 Again (first in line 1)";
    QTest::newRow("a record with an SPN that is no number and no label")
        << QStringList{"65000|1|A|1|1 byte", "65000|n/a||2|1 byte", "65000|3|C|3|1 byte"} << 65000u
        << "1 0 A 5 0 2 a\n10000 1 dummy8 5 0 2 dummy8\n3 2 C 5 0 2 c"
        << "1 SPN(s) of annex.csv have no SP label and were not imported; the SPNs behind them keep their bits:\n"
           "line 2: PGN 65000, SPN n/a";
    QTest::newRow("records not read are named")
        << QStringList{"65000|1|A|1|1 byte", "abc|2|B|2|1 byte", "|3|C|2|1 byte", "65000|4|D|2|1 byte||J1939-21"}
        << 65000u << "1 0 A 5 0 2 a"
        << "3 record(s) of annex.csv were not imported:\nline 2: its PGN \"abc\" is no number\n"
           "line 3: it names no PGN\nline 4: it comes from the document \"J1939-21\", not from J1939DA";
}

void tst_J1939Importer::layout()
{
    QFETCH(QStringList, specs);
    QFETCH(quint32, pgn);
    QFETCH(QString, spns);
    QFETCH(QString, remark);
    Run result = import(records(specs));
    QVERIFY(result.succeeded);
    QCOMPARE(describeSPNs(db.get(), pgn), spns);
    result.errors.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    QCOMPARE(result.errors, remark.isEmpty() ? QStringList() : QStringList{remark});
}

// Records as the annex writes them: an SPN without a label, and an SPN given twice in one
// group. Neither moves another SPN off the bits its record gives.
void tst_J1939Importer::recordsLeftOutKeepThePositions()
{
    QStringList lines = {
        QStringLiteral("§§§§65140§Blank label§BL§§§§§§100 ms§8§6§§1§5401§§1 byte§§§§§§§§§§J1939DA"),
        QStringLiteral("§§§§65140§Blank label§BL§§§§§§100 ms§8§6§§2§5402§Has label§1 byte§§§§§§§§§§J1939DA"),
        QStringLiteral("§§§§65142§Dup SPN§DS§§§§§§100 ms§8§6§§1§5404§First§1 byte§§§§§§§§§§J1939DA"),
        QStringLiteral("§§§§65142§Dup SPN§DS§§§§§§100 ms§8§6§§2§5404§Second same number§1 byte§§§§§§§§§§J1939DA"),
    };
    Run result = import(lines);
    QVERIFY(result.succeeded);
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{65140, 65142}));
    QCOMPARE(describeSPNs(db.get(), 65140), QStringLiteral("10000 0 dummy8 5 0 2 dummy8\n5402 1 Has label 5 0 2 haslabel"));
    QCOMPARE(describeSPNs(db.get(), 65142), QStringLiteral("5404 0 First 5 0 2 first"));
    result.errors.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    QCOMPARE(result.errors,
             (QStringList{"1 SPN(s) of annex.csv have no SP label and were not imported; the SPNs behind them keep "
                          "their bits:\nline 1: PGN 65140, SPN 5401",
                          "1 SPN(s) of annex.csv repeat an SPN of the same PGN; the first record of each was kept, "
                          "these were not imported:\nline 4: PGN 65142, SPN 5404 Second same number (first in line 3)"}));
}

void tst_J1939Importer::nothingToImport_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("errors"); // "F" for the file's path
    const QString nothing = QStringLiteral("The file F holds no J1939DA record with a PGN; nothing was imported.");
    QTest::newRow("empty file") << QStringList() << QStringList{nothing};
    QTest::newRow("comments only") << QStringList{"# J1939 digital annex", ""} << QStringList{nothing};
    QTest::newRow("records of another document only")
        << records({"65000|1|A|1|1 byte||J1939-21"})
        << QStringList{"1 record(s) of F were not imported:\nline 1: it comes from the document \"J1939-21\", not "
                       "from J1939DA",
                       nothing};
}

void tst_J1939Importer::nothingToImport()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, errors);
    Run result = import(lines);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    result.errors.replaceInStrings(dir.filePath(QStringLiteral("annex.csv")), QStringLiteral("F"));
    QCOMPARE(result.errors, errors);
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

void tst_J1939Importer::gapsAndNumbers()
{
    const QString g = QStringLiteral("65000");
    const Run result = import({
        record(g, QStringLiteral("10000"), QStringLiteral("A"), QStringLiteral("1.1"), QStringLiteral("1 bits")),
        record(g, QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("1.3"), QStringLiteral("2 bits")),
        record(g, QStringLiteral("3"), QStringLiteral("C"), QString(), QStringLiteral("3 bits")),
        record(g, QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("3.1"), QStringLiteral("9 bits")),
        record(g, QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("5"), QStringLiteral("Variable - up to 20 bytes")),
    });
    QVERIFY(result.succeeded);
    // Each SPN starts at its printed position: a one-bit gap gets its filler, a 9-bit gap one
    // UNSIGNED9 filler; fillers take numbers the group does not use; C has no position and
    // follows B; D's 9 bits are an UNSIGNED9.
    QCOMPARE(describeSPNs(db.get(), 65000),
             QStringLiteral("10000 0 A 1 0 2 a\n"
                            "10001 1 dummy1 1 0 2 dummy1\n"
                            "2 2 B 100 0 2 b\n"
                            "3 3 C 101 0 2 c\n"
                            "10002 4 dummy9 106 0 2 dummy9\n"
                            "4 5 D 106 0 2 d\n"
                            "10003 6 dummy7 105 0 2 dummy7\n"
                            "5 7 E 10 160 2 e"));
}

void tst_J1939Importer::groupHeads_data()
{
    QTest::addColumn<QString>("priority"); // field 14
    QTest::addColumn<QString>("rate");     // field 12
    QTest::addColumn<int>("taken");        // priority
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("remark");   // the one remark expected, or empty for none
    QTest::newRow("priority as written") << "3" << "100 ms" << 3 << 100 << QString();
    QTest::newRow("highest priority as written") << "0" << "1 min" << 0 << 60000 << QString();
    // 0 would be the highest priority: a group without one gets the J1939 default, named.
    QTest::newRow("no priority") << "" << "100 ms" << 6 << 100
        << "1 parameter group(s) of annex.csv have no default priority that can be read and were given priority 6, "
           "the default of J1939:\nline 1: PGN 65000 (default priority \"\")";
    QTest::newRow("priority that is no number") << "high" << "100 ms" << 6 << 100
        << "line 1: PGN 65000 (default priority \"high\")";
    QTest::newRow("rate rounded") << "6" << "12.5 ms" << 6 << 13
        << "1 transmission rate(s) of annex.csv were not taken as written:\nline 1: \"12.5 ms\" was rounded to 13 ms";
}

void tst_J1939Importer::groupHeads()
{
    QFETCH(QString, priority);
    QFETCH(QString, rate);
    QFETCH(int, taken);
    QFETCH(int, cycle);
    QFETCH(QString, remark);
    QStringList f = record(QStringLiteral("65000"), QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"),
                           QStringLiteral("1 byte"), rate).split(QChar(0x00A7));
    f[14] = priority;
    Run result = import({f.join(QChar(0x00A7))});
    QVERIFY(result.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65000, TX, pgn));
    QCOMPARE(int(pgn.priority), taken);
    QCOMPARE(int(pgn.cycletime_ms), cycle);
    result.errors.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    if (remark.isEmpty()) {
        QCOMPARE(result.errors, QStringList());
    } else {
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors.at(0).contains(remark), qPrintable(result.errors.at(0)));
    }
}

// An annex exported on Windows: the section signs and names are Windows-1252 bytes.
void tst_J1939Importer::windows1252()
{
    const QString text = record(QStringLiteral("65000"), QStringLiteral("1"), QStringLiteral("Temp \u00B0C \u2013 oil"),
                                QStringLiteral("1"), QStringLiteral("1 byte"));
    QByteArray bytes;
    for (const QChar c : text)
        bytes += c == QChar(0x2013) ? char(0x96) : char(c.unicode());
    const QString path = dir.filePath(QStringLiteral("annex.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    J1939Importer importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(result.succeeded);
    QCOMPARE(result.errors, QStringList{QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.").arg(path)});
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(Staging, 65000, TX, 1, spn));
    QCOMPARE(spn.name, QStringLiteral("Temp \u00B0C \u2013 oil"));
}

void tst_J1939Importer::laterRecordsOfAGroup_data()
{
    // Records of "pgn|label|rate|data length|priority|spn|position", each of one 1-byte SPN.
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QString>("name");   // of PGN 65000
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("remark"); // the one remark expected, or empty for none
    const QString remark = QStringLiteral("1 record(s) of annex.csv give their PGN another label, priority, rate or data "
                                          "length than the first record of that PGN; the first record's were kept:\n");
    QTest::newRow("a group coming again with another head")
        << QStringList{"65000|Lamps|100 ms|8|6|1|1", "65001|Other|100 ms|8|6|9|1", "65000|Changed|200 ms|8|3|2|2"}
        << "ACR Lamps" << 6 << 100
        << remark + "line 3: PGN 65000 with label \"ACR Changed\", priority 3, cycle time 200 ms, inhibit time 0 ms; "
                    "line 1 gave label \"ACR Lamps\", priority 6, cycle time 100 ms, inhibit time 0 ms";
    QTest::newRow("adjacent records of another priority")
        << QStringList{"65000|Lamps|100 ms|8|6|1|1", "65000|Lamps|100 ms|8|3|2|2"} << "ACR Lamps" << 6 << 100
        << remark + "line 2: PGN 65000 with priority 3; line 1 gave priority 6";
    QTest::newRow("another data length")
        << QStringList{"65000|Lamps|100 ms|8|6|1|1", "65001|Other|100 ms|8|6|9|1", "65000|Lamps|100 ms|16|6|2|2"}
        << "ACR Lamps" << 6 << 100 << remark + "line 3: PGN 65000 with data length 128 bits; line 1 gave data length 64 bits";
    // Plain paths: the head given again, or left blank, says nothing otherwise.
    QTest::newRow("the same head again")
        << QStringList{"65000|Lamps|100 ms|8|3|1|1", "65001|Other|1 s|8|6|9|1", "65000|Lamps|100 ms|8|3|2|2"}
        << "ACR Lamps" << 3 << 100 << QString();
    QTest::newRow("a data length given later")
        << QStringList{"65000|Lamps|100 ms||3|1|1", "65001|Other|1 s|8|6|9|1", "65000|Lamps|100 ms|8|3|2|2"}
        << "ACR Lamps" << 3 << 100 << QString();
    QTest::newRow("a later record without priority and rate")
        << QStringList{"65000|Lamps|100 ms|8|3|1|1", "65001|Other|1 s|8|6|9|1", "65000|Lamps|On request|8||2|2"}
        << "ACR Lamps" << 3 << 100 << QString();
}

void tst_J1939Importer::laterRecordsOfAGroup()
{
    QFETCH(QStringList, specs);
    QFETCH(QString, name);
    QFETCH(int, priority);
    QFETCH(int, cycle);
    QFETCH(QString, remark);
    QStringList lines;
    for (const QString &spec : std::as_const(specs)) {
        const QStringList p = spec.split(QLatin1Char('|'));
        QStringList f = record(p.at(0), p.at(5), QStringLiteral("S") + p.at(5), p.at(6), QStringLiteral("1 byte"), p.at(2))
                            .split(QChar(0x00A7));
        f[5] = p.at(1);
        f[13] = p.at(3);
        f[14] = p.at(4);
        lines << f.join(QChar(0x00A7));
    }
    Run result = import(lines);
    QVERIFY(result.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 65000, TX, pgn));
    QCOMPARE(pgn.name, name);
    QCOMPARE(int(pgn.priority), priority);
    QCOMPARE(int(pgn.cycletime_ms), cycle);
    // Both records' SPNs are taken whatever their heads say.
    QCOMPARE(db->getSPNList(Staging, 65000, TX), (QList<quint32>{1, 2}));
    result.errors.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    QCOMPARE(result.errors, remark.isEmpty() ? QStringList() : QStringList{remark});
}

void tst_J1939Importer::groupComingAgainAndOldPGNs()
{
    // Before the import: a receive PGN 65000 without SPNs and a transmit PGN 65100 with one.
    ObjectDataBase::PGN old;
    old.direction = ObjectDataBase::DirectionReceive;
    QVERIFY(db->addPGN(Staging, 65000, old));
    old.direction = TX;
    QVERIFY(db->addPGN(Staging, 65100, old));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("Old");
    spn.datatype = 5;
    QVERIFY(db->addSPN(Staging, 65100, TX, 7, spn));

    const Run result = import({
        record(QStringLiteral("65000"), QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1 byte")),
        record(QStringLiteral("65100"), QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("1 byte")),
        record(QStringLiteral("65000"), QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("1 byte")),
        record(QStringLiteral("65200"), QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("1 byte")),
        record(QStringLiteral("65100"), QStringLiteral("7"), QStringLiteral("New"), QStringLiteral("3"), QStringLiteral("1 byte")),
    });
    QVERIFY(result.succeeded);
    // An SPN the line's group holds keeps its record and its place.
    QCOMPARE(result.errors, QStringList{QStringLiteral("1 SPN(s) of %1 are held by their PGN in the line already; the line's "
                                                       "were kept, these were not imported:\nline 5: PGN 65100, SPN 7 New")
                                            .arg(dir.filePath(QStringLiteral("annex.csv")))});
    QVERIFY(!db->hasPGN(Staging, 65000, ObjectDataBase::DirectionReceive));
    // New SPNs come after those the line had; the gap is counted from the group's start. A
    // group that comes back in the file continues its own layout.
    QCOMPARE(describeSPNs(db.get(), 65100), QStringLiteral("7 0 Old 5 0 2 \n10000 1 dummy8 5 0 2 dummy8\n2 2 B 5 0 2 b"));
    QCOMPARE(describeSPNs(db.get(), 65000), QStringLiteral("1 0 A 5 0 2 a\n3 1 C 5 0 2 c"));
}

void tst_J1939Importer::cutRecordAndUnreadableFile()
{
    const QString whole = record(QStringLiteral("65000"), QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1 byte"));
    const QString cut = record(QStringLiteral("65001"), QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1 byte"));
    Run result = import({whole, cut.left(cut.indexOf(QLatin1String("1 byte")))});
    QVERIFY(result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY(result.errors.at(0).contains(QLatin1String("line 2")));
    QCOMPARE(db->getPGNList(Staging, TX), QList<quint32>{65000});

    J1939Importer importer;
    result = run(importer, db.get(), dir.filePath(QStringLiteral("missing.csv")));
    QVERIFY(!result.succeeded);
    QCOMPARE(result.errors.size(), 1);
    QCOMPARE(result.lastProgress, 100);
}

QTEST_GUILESS_MAIN(tst_J1939Importer)
#include "tst_j1939importer.moc"
