// Profile database (codb) import: field readings of object and sub-object lines, ranges,
// object copies, failures, and the shipped profile databases.

#include "exchange/codbimporter.h"

#include "database/objectdatabase.h"

#include <QDirIterator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using INDEX = ObjectDataBase::INDEX_DATA_T;
using SUB = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

// One line of 23 fields with the given ones filled.
QString codbLine(const QMap<int, QString> &values)
{
    // Builds a line of exactly 23 colon-separated fields, so it has 22 colons. Keys must lie in
    // 0..22, because the list is indexed directly. For example, {0:"2100", 2:"Name"} gives
    // "2100::Name" followed by 20 more colons.
    QStringList fields(23);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        fields[it.key()] = it.value();
    return fields.join(QLatin1Char(':'));
}

// Gives only six fields: index, an empty sub-index, name, the category "optional", an empty field
// and the object code. The tests expect ARRAY and RECORD lines of this length to be read, while a
// VAR line with too few fields is counted as malformed.
QString objectLine(const QString &index, const QString &name, const QString &code)
{
    return QStringLiteral("%1::%2:optional::%3").arg(index, name, code);
}

// `more` is taken by value, so the inserts below never touch the caller's map. They overwrite any
// caller value at 0, 1, 2 or 7, and the name field is always "sub " plus the sub-index as written.
QString subLine(const QString &index, const QString &sub, const QString &type,
                QMap<int, QString> more = {})
{
    more.insert(0, index);
    more.insert(1, sub);
    more.insert(2, QStringLiteral("sub ") + sub);
    more.insert(7, type);
    return codbLine(more);
}

// Collects the outcome of one import: the success flag, every text sent through importError, and
// the line numbers the importer reports as malformed.
struct Run
{
    // Stays false when the fixture cannot be written or start() refuses, so callers cannot tell
    // these cases apart from a failed import.
    bool succeeded = false;
    QStringList errors;
    QList<int> malformed;
};

// `line` is the database line (node) that objects are written to. `first` and `last` bound the
// object indexes that are kept, and `copies` decides whether "$new=old" copy lines are carried
// out.
Run runImport(ObjectDataBase &db, const QString &path, quint8 line, int first = 0x1000,
              int last = 0xFFFF, bool copies = false)
{
    Run run;
    CODBImporter importer;
    importer.setLine(line);
    importer.setDataBase(&db);
    importer.setFile(path);
    importer.setIndexRange(first, last);
    importer.setIncludeObjectCopies(copies);
    // qOverload picks the QString overload of importError. Each text is appended in the order it
    // is emitted, which is what tests relying on errors.at(0) and at(1) depend on.
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    // A refused start returns at once with succeeded false. Errors already emitted during start()
    // are still in run.errors.
    if (!importer.start())
        return run;
    // Results and malformed lines are read only after wait() returns, so they describe the
    // finished import.
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    run.malformed = importer.malformedLines();
    return run;
}

} // namespace

class TestCODBImporter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> db;

    Run importText(const QStringList &lines, int first = 0x1000, int last = 0xFFFF,
                   bool copies = false)
    {
        const QString path = dir.filePath(QStringLiteral("fixture.codb"));
        QFile file(path);
        // A fixture that cannot be opened yields a default Run, which then fails the caller's
        // QVERIFY(run.succeeded).
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Run();
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        return runImport(*db, path, 1, first, last, copies);
    }

    // The result of getSubIndex is ignored. A sub-index that was not imported therefore comes back
    // as a default SUB, and comparisons are then made against its default fields.
    SUB sub(quint16 index, quint8 subIndex)
    {
        SUB data;
        db->getSubIndex(1, index, subIndex, data);
        return data;
    }

private Q_SLOTS:
    // Also called directly inside tests to throw away the previous import, because an import adds
    // to whatever the database already holds.
    void init()
    {
        QVERIFY(dir.isValid());
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    }

    // An ARRAY object is expected to take its data type from sub-index 1 (UNSIGNED32, 7 in CiA
    // 301), not from sub-index 0 (UNSIGNED8, 5).
    void arrayTakesTypeOfSubIndexOne()
    {
        // The leading comment and blank line check that both are skipped without being reported as
        // malformed.
        QStringList lines{QStringLiteral("# pre-defined error field"), QString(),
                          objectLine(QStringLiteral("1003"), QStringLiteral("Errors"),
                                     QStringLiteral("ARRAY"))};
        lines.append(subLine(QStringLiteral("1003"), QStringLiteral("00"),
                             QStringLiteral("UNSIGNED8"), {{19, QStringLiteral("0")}}));
        // Formats sub-indexes as two uppercase hex digits: 1 gives "01" and 254 gives "FE".
        // Together with "00" this makes the 255 sub-indexes checked below.
        for (int s = 1; s <= 0xFE; ++s)
            lines.append(subLine(QStringLiteral("1003"),
                                 QStringLiteral("%1").arg(s, 2, 16, QLatin1Char('0')).toUpper(),
                                 QStringLiteral("UNSIGNED32")));
        const Run run = importText(lines);
        QVERIFY(run.succeeded);
        QVERIFY(run.malformed.isEmpty());
        INDEX object;
        QVERIFY(db->getIndex(1, 0x1003, object));
        // 8 is the CiA 301 object code for ARRAY.
        QCOMPARE(object.objecttype, 8);
        QCOMPARE(object.datatype, quint16(7));
        QCOMPARE(db->getSubIndexList(1, 0x1003).size(), 255);
        // Sub-index 0 of an object below 0x2000 is expected with implementation 0, unlike the
        // RECORD at 0x2000 further down.
        QCOMPARE(sub(0x1003, 0).implementation, quint8(0));
        QCOMPARE(sub(0x1003, 0).datatype, quint16(5));
    }

    void subObjectFields()
    {
        // Field positions used here: 9 is the access type, 10 the allowed access types, 15 and 17
        // the low and high limits, 19 the default, and 21 the PDO mapping.
        const QStringList lines{
            objectLine(QStringLiteral("2000"), QStringLiteral("Record"), QStringLiteral("RECORD")),
            subLine(QStringLiteral("2000"), QStringLiteral("00"), QStringLiteral("UNSIGNED8"),
                    {{10, QStringLiteral("m")}}),
            subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED32"),
                    {{15, QStringLiteral("0x00000080")},
                     {17, QStringLiteral("0xBFFFFFFF")},
                     {21, QString()},
                     {22, QStringLiteral("d")},
                     {10, QStringLiteral("d[ro,rw]")},
                     {9, QStringLiteral("rw")},
                     {19, QStringLiteral("5")}}),
            subLine(QStringLiteral("2000"), QStringLiteral("02"), QStringLiteral("INTEGER16"),
                    {{15, QStringLiteral("-100")}, {17, QStringLiteral("100")},
                     {22, QStringLiteral("d[y,n]")}}),
            subLine(QStringLiteral("2000"), QStringLiteral("03"), QStringLiteral("UNSIGNED8"),
                    {{15, QStringLiteral("d")}, {21, QStringLiteral("y")}}),
            subLine(QStringLiteral("2000"), QStringLiteral("04"), QStringLiteral("DOMAIN")),
            subLine(QStringLiteral("2000"), QStringLiteral("05"), QStringLiteral("VISIBLE_STRING")),
            subLine(QStringLiteral("2000"), QStringLiteral("06"), QStringLiteral("UNSIGNED8"),
                    {{15, QStringLiteral("0x01")}, {17, QStringLiteral("$NODEID+0x180")}}),
            // A real limit stays whole; an access type in capitals takes the model's form.
            subLine(QStringLiteral("2000"), QStringLiteral("07"), QStringLiteral("REAL32"),
                    {{15, QStringLiteral("-3.40282E+38")}, {17, QStringLiteral("3.40282E+38")}, {9, QStringLiteral("RW")}}),
        };
        const Run run = importText(lines);
        QVERIFY(run.succeeded);

        const SUB s0 = sub(0x2000, 0);
        // Field 10 "m" gives no allowed access types, and with no field 9 the access type is
        // expected to be "ro".
        QCOMPARE(s0.allowedaccesstypes, QString());
        QCOMPARE(s0.writedefaulttoeds, quint8(1));
        QCOMPARE(s0.implementation, quint8(1)); // ARRAY/RECORD from 0x2000 up
        QCOMPARE(s0.accesstype, QStringLiteral("ro"));

        const SUB s1 = sub(0x2000, 1);
        // Hex limits are stored in decimal: 0x00000080 is 128 and 0xBFFFFFFF is 3221225471.
        QCOMPARE(s1.lowlimit, QStringLiteral("128"));
        QCOMPARE(s1.uplimit, QStringLiteral("3221225471"));
        QVERIFY(!s1.limitineds);
        QVERIFY(s1.pdomapping.isMappable());
        QCOMPARE(s1.allowedaccesstypes, QStringLiteral("ro,rw"));
        QCOMPARE(s1.accesstype, QStringLiteral("rw"));

        const SUB s2 = sub(0x2000, 2);
        QCOMPARE(s2.lowlimit, QStringLiteral("-100"));
        QCOMPARE(s2.uplimit, QStringLiteral("100"));
        QVERIFY(!s2.pdomapping.isMappable());

        const SUB s3 = sub(0x2000, 3);
        QCOMPARE(s3.writedefaulttoeds, quint8(0));
        // A low limit of "d" takes the type's range, which for UNSIGNED8 is 0 to 255. "y" in field
        // 21 makes the entry mappable.
        QCOMPARE(s3.lowlimit, QStringLiteral("0"));
        QCOMPARE(s3.uplimit, QStringLiteral("255"));
        QVERIFY(s3.pdomapping.isMappable());

        const SUB s4 = sub(0x2000, 4);
        QCOMPARE(s4.implementation, quint8(2));
        // The expected name joins the decimal index and the sub-index: 0x2000 is 8192, and
        // sub-index 4 gives "v_81924".
        QCOMPARE(s4.varname, QStringLiteral("v_81924"));

        const SUB s5 = sub(0x2000, 5);
        QCOMPARE(s5.implementation, quint8(1));
        // An empty VISIBLE_STRING default is expected to become a single space of size 1.
        QCOMPARE(s5.defaultvalue, QStringLiteral(" "));
        QCOMPARE(s5.size, 1u);

        // A high limit of "$NODEID+0x180" on an UNSIGNED8 is expected as 127, not the type's 255.
        QCOMPARE(sub(0x2000, 6).uplimit, QStringLiteral("127"));

        const SUB s7 = sub(0x2000, 7);
        QCOMPARE(s7.lowlimit, QStringLiteral("-3.40282E+38"));
        QCOMPARE(s7.uplimit, QStringLiteral("3.40282E+38"));
        QCOMPARE(s7.accesstype, QStringLiteral("rw"));
    }

    // A VAR line carries its sub-index 0 on the same line: its name, type, access, default and
    // mapping all land in sub-index 0.
    void varObjectLine()
    {
        const QStringList lines{
            codbLine({{0, QStringLiteral("2100")}, {2, QStringLiteral("Name")},
                      {3, QStringLiteral("mandatory")}, {5, QStringLiteral("VAR")},
                      {7, QStringLiteral("VISIBLE_STRING")}, {10, QStringLiteral("m")}}),
            codbLine({{0, QStringLiteral("2101")}, {2, QStringLiteral("Counter")},
                      {3, QStringLiteral("conditional")}, {5, QStringLiteral("VAR")},
                      {7, QStringLiteral("INTEGER8")}, {9, QStringLiteral("rw")},
                      {19, QStringLiteral("3")}, {21, QStringLiteral(" y ")}}),
            codbLine({{0, QStringLiteral("2102")}, {2, QStringLiteral("Mixed case")},
                      {5, QStringLiteral("Array")}}),
        };
        QVERIFY(importText(lines).succeeded);

        INDEX object;
        QVERIFY(db->getIndex(1, 0x2100, object));
        // 7 is the CiA 301 object code for VAR, and 9 in the data-type check below is
        // VISIBLE_STRING. Category "mandatory" is stored as 0, and "conditional" is checked below
        // as 2.
        QCOMPARE(object.objecttype, 7);
        QCOMPARE(object.category, 0);
        QCOMPARE(object.datatype, quint16(9));
        const SUB name = sub(0x2100, 0);
        QCOMPARE(name.name, QStringLiteral("Name"));
        QCOMPARE(name.defaultvalue, QStringLiteral(" "));
        QCOMPARE(name.size, 1u);
        QCOMPARE(name.allowedaccesstypes, SUB().allowedaccesstypes);

        const SUB counter = sub(0x2101, 0);
        QCOMPARE(counter.accesstype, QStringLiteral("rw"));
        QCOMPARE(counter.defaultvalue, QStringLiteral("3"));
        // The mapping field " y " has spaces around it and is still expected to count as mappable.
        QVERIFY(counter.pdomapping.isMappable());
        QCOMPARE(counter.lowlimit, QStringLiteral("-128"));
        QCOMPARE(counter.uplimit, QStringLiteral("127"));
        QVERIFY(db->getIndex(1, 0x2101, object));
        QCOMPARE(object.category, 2);

        // "Array" in mixed case is not taken as an object code, so 0x2102 is left out even though
        // it is in range.
        QVERIFY(!db->hasIndex(1, 0x2102));
    }

    void rangeCopiesAndShortLines()
    {
        const QStringList lines{
            objectLine(QStringLiteral("1201"), QStringLiteral("SDO"), QStringLiteral("RECORD")),
            subLine(QStringLiteral("1201"), QStringLiteral("00"), QStringLiteral("UNSIGNED8")),
            subLine(QStringLiteral("1201"), QStringLiteral("01"), QStringLiteral("UNSIGNED32")),
            objectLine(QStringLiteral("6000"), QStringLiteral("Profile"), QStringLiteral("ARRAY")),
            subLine(QStringLiteral("6000"), QStringLiteral("00"), QStringLiteral("UNSIGNED8")),
            QStringLiteral("$1202=1201"),
            QStringLiteral("$12X2=1201"),
            QStringLiteral("1201:02:too short:::"),
            QStringLiteral("1300::Short VAR:optional::VAR::UNSIGNED8"),
        };
        Run run = importText(lines, 0x1000, 0x1FFF, true);
        QVERIFY(run.succeeded);
        // "$1202=1201" copies 0x1201 with the sub-indexes that were actually read, 0 and 1. The
        // short sub-index 2 line is not part of the copy.
        QCOMPARE(db->getIndexList(1), (QList<quint16>{0x1201, 0x1202}));
        QCOMPARE(db->getSubIndexList(1, 0x1202), (QList<quint8>{0, 1}));
        // The copy line that is none and the short lines in one remark, the lines outside
        // the range in another.
        QCOMPARE(run.malformed, (QList<int>{7, 8, 9}));
        // Malformed lines and out-of-range lines are reported in two separate remarks. Only the
        // malformed ones appear in run.malformed, and the first remark names the fixture's full
        // path.
        QCOMPARE(run.errors.size(), 2);
        QVERIFY2(run.errors.at(0).startsWith(QStringLiteral("3 line(s) of %1 were left out:\nline 7: ")
                                                 .arg(dir.filePath(QStringLiteral("fixture.codb"))))
                     && run.errors.at(0).contains(QLatin1String("\nline 8: the line has too few fields")),
                 qPrintable(run.errors.at(0)));
        QVERIFY2(run.errors.at(1).contains(QLatin1String("2 line(s)")) && run.errors.at(1).contains(QLatin1String("line 4: object 0x6000")),
                 qPrintable(run.errors.at(1)));

        // Resets the database and rewrites the same fixture, so that only the copies setting
        // differs between the two runs.
        init();
        run = importText(lines, 0x1000, 0x1FFF, false);
        QVERIFY(run.succeeded);
        QCOMPARE(db->getIndexList(1), (QList<quint16>{0x1201}));
    }

    // A VAR line's limits are its sub-index 0's, read as a sub-object line's are.
    void limitsOfVarAndSubObjectLines_data()
    {
        // Each row is one import. Its remark, when present, must be the only error emitted.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("subIndex");  // of 0x2000 to look at; -1: the object is left out
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("remark"); // part of the one remark, or empty for none
        // Raw rows spell out all 23 fields. For example, "0x10" in field 15 and "0x20" in field 17
        // are expected back as 16 and 32.
        const QString record = QStringLiteral("2000::Record:optional::RECORD");
        QTest::newRow("VAR keeps its limits")
            << QStringList{"2000::Var:optional::VAR::UNSIGNED8::rw:d[rw]:::::0x10::0x20::0x15::n:"} << 0 << "16" << "32"
            << QString();
        QTest::newRow("sub-object keeps its limits")
            << QStringList{record, "2000:01:Sub:optional::::UNSIGNED8::rw:d[rw]:::::0x10::0x20::0x15::n:"} << 1 << "16"
            << "32" << QString();
        QTest::newRow("VAR with signed decimal limits")
            << QStringList{"2000::Var:optional::VAR::INTEGER16::rw:d[rw]:::::-100::100::0::n:"} << 0 << "-100" << "100"
            << QString();
        QTest::newRow("VAR without limits takes its type's")
            << QStringList{"2000::Var:optional::VAR::UNSIGNED8::rw:d[rw]:::::::::0x15::n:"} << 0 << "0" << "255"
            << QString();
        QTest::newRow("VAR with the default marker takes its type's")
            << QStringList{"2000::Var:optional::VAR::INTEGER8::rw:d[rw]:::::d::d::0::n:"} << 0 << "-128" << "127"
            << QString();
        QTest::newRow("a low limit alone keeps the type's high limit")
            << QStringList{record, "2000:01:Sub:optional::::UNSIGNED16::rw:d[rw]:::::0x10::::0x15::n:"} << 1 << "16"
            << "65535" << QString();
        // The out-of-range limit drops its whole line. The second line keeps the file from having
        // nothing read, so the import still succeeds with one remark.
        QTest::newRow("VAR with a limit beyond 64 bits is left out")
            << QStringList{"2000::Var:optional::VAR::UNSIGNED8::rw:d[rw]:::::0::99999999999999999999::0::n:",
                           "2001::Kept:optional::VAR::UNSIGNED8::rw:d[rw]:::::::::0::n:"}
            << -1 << QString() << QString()
            << "line 1: the limits \"0\" and \"99999999999999999999\" hold a number larger than 64 bits";
    }

    void limitsOfVarAndSubObjectLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, subIndex);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, remark);
        const Run run = importText(lines);
        QVERIFY(run.succeeded);
        // A negative subIndex means the row expects object 0x2000 to be absent instead of having
        // its limits checked.
        if (subIndex < 0) {
            QVERIFY(!db->hasIndex(1, 0x2000));
        } else {
            const SUB read = sub(0x2000, quint8(subIndex));
            QCOMPARE(read.lowlimit, low);
            QCOMPARE(read.uplimit, high);
        }
        if (remark.isEmpty()) {
            QCOMPARE(run.errors, QStringList());
        } else {
            QCOMPARE(run.errors.size(), 1);
            QVERIFY2(run.errors.first().contains(remark), qPrintable(run.errors.first()));
        }
    }

    // Each failing row has one bad line next to a good RECORD and its sub-index 0. Only the bad
    // line is dropped, so 0x2000 keeps the listed sub-indexes.
    void leftOutLinesAreNamed_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<quint8>>("subs"); // of 0x2000 afterwards
        QTest::addColumn<QStringList>("named");  // parts of the one remark; empty: no remark
        using S = QList<quint8>;
        const QString record = objectLine(QStringLiteral("2000"), QStringLiteral("Record"), QStringLiteral("RECORD"));
        const QString zero = subLine(QStringLiteral("2000"), QStringLiteral("00"), QStringLiteral("UNSIGNED8"));
        const QString one = subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED32"));
        QTest::newRow("sub-object without its object")
            << QStringList{subLine(QStringLiteral("2001"), QStringLiteral("01"), QStringLiteral("UNSIGNED8")), record, zero}
            << S{0} << QStringList{"line 1: sub-index 1 of object 0x2001 has no object line before it"};
        QTest::newRow("object twice")
            << QStringList{record, zero, objectLine(QStringLiteral("2000"), QStringLiteral("Other"), QStringLiteral("ARRAY"))}
            << S{0} << QStringList{"line 3: object 0x2000 repeats line 1"};
        QTest::newRow("sub-object twice")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("00"), QStringLiteral("UNSIGNED16"))}
            << S{0} << QStringList{"line 3: sub-index 0 of object 0x2000 repeats line 2"};
        QTest::newRow("unknown data type")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED99"))}
            << S{0} << QStringList{"line 3: the data type \"UNSIGNED99\" is no data type"};
        QTest::newRow("unknown access type")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED8"),
                                                 {{9, QStringLiteral("xyz")}})}
            << S{0} << QStringList{"line 3: the access type \"xyz\" is no access type"};
        QTest::newRow("unknown object code")
            << QStringList{record, zero, objectLine(QStringLiteral("2001"), QStringLiteral("x"), QStringLiteral("Array"))}
            << S{0} << QStringList{"line 3: the object code \"Array\" is none of VAR, ARRAY, RECORD"};
        QTest::newRow("sub-index that is no number")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("zz"), QStringLiteral("UNSIGNED8"))}
            << S{0} << QStringList{"line 3: \"zz\" is no hexadecimal sub-index"};
        QTest::newRow("unknown category")
            << QStringList{record, zero, QStringLiteral("2001::x:sometimes::RECORD")}
            << S{0} << QStringList{"line 3: the category \"sometimes\" is none of mandatory, optional, conditional"};
        QTest::newRow("sub-index of a VAR")
            << QStringList{codbLine({{0, "2000"}, {2, "Var"}, {3, "optional"}, {5, "VAR"}, {7, "UNSIGNED8"}}),
                           subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED8"))}
            << S{0} << QStringList{"line 2: sub-index 1 of object 0x2000 belongs to a VAR, which has no sub-index but 0"};
        QTest::newRow("PDO mapping of no kind")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED8"),
                                                 {{21, QStringLiteral("x")}})}
            << S{0} << QStringList{"line 3: the PDO mapping \"x\" is none of y, n"};
        QTest::newRow("limit beyond 64 bits")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED8"),
                                                 {{15, QStringLiteral("0")}, {17, QStringLiteral("99999999999999999999")}})}
            << S{0} << QStringList{"line 3: the limits \"0\" and \"99999999999999999999\" hold a number larger than 64 bits"};
        // "100" is read as hex, which is 256 and does not fit in a byte.
        QTest::newRow("sub-index beyond a byte")
            << QStringList{record, zero, subLine(QStringLiteral("2000"), QStringLiteral("100"), QStringLiteral("UNSIGNED8"))}
            << S{0} << QStringList{"line 3: the number 100 is larger than 0xff"};
        QTest::newRow("copy of an object not read")
            << QStringList{record, zero, QStringLiteral("$2002=2001")} << S{0}
            << QStringList{"line 3: object 0x2001 could not be copied to 0x2002: it was not read"};
        // Plain paths.
        QTest::newRow("record") << QStringList{record, zero, one} << S{0, 1} << QStringList();
        QTest::newRow("comments and blank lines") << QStringList{QStringLiteral("# x"), QString(), record, zero}
                                                  << S{0} << QStringList();
        QTest::newRow("copy") << QStringList{record, zero, QStringLiteral("$2001=2000")} << S{0} << QStringList();
        QTest::newRow("mapping and limits as the shipped profiles write them")
            << QStringList{record, zero,
                           subLine(QStringLiteral("2000"), QStringLiteral("01"), QStringLiteral("UNSIGNED32"),
                                   {{15, QStringLiteral("0x0")}, {17, QStringLiteral("0xFFFFFFFF")}, {21, QStringLiteral("y")}})}
            << S{0, 1} << QStringList();
        // Categories are accepted as "M", "Conditional" or empty without a remark, unlike object
        // codes, whose case matters.
        QTest::newRow("categories in any form")
            << QStringList{QStringLiteral("2000::Record:M::RECORD"), zero, QStringLiteral("2001::x:Conditional::RECORD"),
                           QStringLiteral("2002::y:::RECORD")}
            << S{0} << QStringList();
    }

    // The range 0x1000 to 0xBFFF, with copies on, lets the "copy" row create 0x2001 and keeps
    // every row's objects in range.
    void leftOutLinesAreNamed()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<quint8>, subs);
        QFETCH(QStringList, named);
        const Run run = importText(lines, 0x1000, 0xBFFF, true);
        QVERIFY(run.succeeded);
        QCOMPARE(db->getSubIndexList(1, 0x2000), subs);
        // Sub-indexes of 0x2001 may exist only if object 0x2001 itself was written. This holds
        // both for the copy row and for the rows that leave 0x2001 out.
        QVERIFY(db->getSubIndexList(1, 0x2001).isEmpty() || db->hasIndex(1, 0x2001));
        if (named.isEmpty()) {
            QCOMPARE(run.errors, QStringList());
            return;
        }
        QCOMPARE(run.errors.size(), 1);
        // Every line remark must name the fixture file, and it must contain each expected part.
        QVERIFY2(run.errors.first().contains(QLatin1String("fixture.codb")), qPrintable(run.errors.first()));
        for (const QString &part : named)
            QVERIFY2(run.errors.first().contains(part), qPrintable(run.errors.first()));
    }

    void nothingReadIsRefused()
    {
        // A profile without objects is one (some shipped ones are); one whose every line was
        // left out is refused.
        Run run = importText({QStringLiteral("# no objects yet")});
        QVERIFY(run.succeeded);
        QCOMPARE(run.errors, QStringList());
        // A file whose only line is dropped gives exactly one error, the refusal starting "No line
        // of ", and nothing is written.
        run = importText({subLine(QStringLiteral("2001"), QStringLiteral("01"), QStringLiteral("UNSIGNED8"))});
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().startsWith(QLatin1String("No line of ")), qPrintable(run.errors.first()));
        QVERIFY(db->getIndexList(1).isEmpty());
    }

    void failures()
    {
        // A missing file fails with exactly one error.
        Run run = runImport(*db, dir.filePath(QStringLiteral("missing.codb")), 1);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);

        // A wide text is refused naming its encoding, not line by line.
        const QString wide = dir.filePath(QStringLiteral("wide.codb"));
        QFile wideFile(wide);
        QVERIFY(wideFile.open(QIODevice::WriteOnly));
        // Writes UTF-16LE with a byte-order mark. The expected result is one error naming the
        // encoding, with no per-line remarks and nothing written.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        wideFile.write(encoder.encode(objectLine(QStringLiteral("2000"), QStringLiteral("x"), QStringLiteral("RECORD"))));
        wideFile.close();
        run = runImport(*db, wide, 1);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors, QStringList{QStringLiteral("The file %1 is UTF-16 little-endian text (by its byte-order "
                                                        "mark); it is read as UTF-8 or Windows-1252 text: save it in "
                                                        "UTF-8.")
                                             .arg(wide)});
        QVERIFY(db->getIndexList(1).isEmpty());

        // A write that fails (the line's tables do not exist) leaves the project as it was.
        const QString path = dir.filePath(QStringLiteral("ok.codb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(objectLine(QStringLiteral("2000"), QStringLiteral("x"), QStringLiteral("RECORD"))
                       .toUtf8());
        file.close();
        run = runImport(*db, path, 7);
        QVERIFY(!run.succeeded);
        QVERIFY(!run.errors.isEmpty());
        QVERIFY(run.errors.first().contains(path));
    }

    void shippedProfiles()
    {
        QStringList names;
        // Lists the profile databases compiled into the ":/codb" resource. The count of 22 fails
        // as soon as one is added or removed.
        QDirIterator it(QStringLiteral(":/codb"));
        while (it.hasNext())
            names.append(it.next());
        QCOMPARE(names.size(), 22);
        for (const QString &path : std::as_const(names)) {
            // Each profile gets a fresh database and the full range from 0 to 0xFFFF. QVERIFY2
            // stops at the first profile that fails and names it.
            init();
            const Run run = runImport(*db, path, 1, 0, 0xFFFF);
            QVERIFY2(run.succeeded, qPrintable(path));
            QVERIFY2(run.malformed.isEmpty(), qPrintable(path));
            QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        }

        init();
        QVERIFY(db->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(runImport(*db, QStringLiteral(":/codb/v301.codb"), 255, 0x1000, 0x1FFF)
                    .succeeded);
        const QList<quint16> objects = db->getIndexList(255);
        for (const quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200, 0x1400, 0x1600,
                                    0x1800, 0x1A00})
            QVERIFY2(objects.contains(index), qPrintable(QString::number(index, 16)));
        QCOMPARE(db->getSubIndexList(255, 0x1018), (QList<quint8>{0, 1, 2, 3, 4}));
        // v301 is expected to lack 0x1F80, while v302 below has it, along with 128 sub-indexes at
        // 0x1F81.
        QVERIFY(!objects.contains(0x1F80));

        init();
        QVERIFY(db->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(runImport(*db, QStringLiteral(":/codb/v302.codb"), 255, 0x1000, 0x1FFF)
                    .succeeded);
        QVERIFY(db->hasIndex(255, 0x1F80));
        QCOMPARE(db->getSubIndexList(255, 0x1F81).size(), 128);
    }
};

// Runs without a GUI application object. The ":/codb" resources must be linked into this test.
QTEST_GUILESS_MAIN(TestCODBImporter)
#include "tst_codbimporter.moc"
