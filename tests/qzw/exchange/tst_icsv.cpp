#include "csvtestsupport.h"
#include "corpuspath.h"

#include "exchange/csvgenerator.h"
#include "exchange/icsvgenerator.h"
#include "generation/generatorfactory.h"
#include "odlane/cohelper.h"

#include "helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace EdsTest;
using namespace CsvTest;

// Each private slot is one test function or the _data table that feeds it rows. The private
// members are the per-test state that init and cleanup renew, and helpers that write a list, find
// a row in its text and compare two lines.
class tst_Icsv : public QObject
{
    Q_OBJECT

private:
    ObjectDataBase *db = nullptr;
    // Temporary folder of the running test; every file written or read by a test lies in it.
    QTemporaryDir *dir = nullptr;

    // Writes the given line as dev.icsv and returns its text. On failure it returns an "<error …>"
    // string instead, so comparisons against expected text fail with the reason in view and
    // round-trip tests can check how the result starts.
    QString writeIcsv(quint8 line = 0, bool withDescription = true)
    {
        ICSVGenerator generator;
        generator.setDescriptionColumn(withDescription);
        QString error;
        if (!runGenerator(generator, db, dir->path(), QStringLiteral("dev"), line, false, &error))
            return QStringLiteral("<error %1>").arg(error);
        return readText(dir->filePath(QStringLiteral("dev.icsv")));
    }
    // Writes content as in.csv in the test folder and returns its path, or an empty path when
    // writing failed, so that the import then fails instead of reading something else.
    QString fileWith(const QByteArray &content)
    {
        const QString path = dir->filePath(QStringLiteral("in.csv"));
        return writeText(path, content) ? path : QString();
    }
    // The row of index/sub-index ("" for an object row) in written text.
    static QStringList row(const QString &text, const QString &index, const QString &sub)
    {
        // Returns the first match; the first two fields are compared as written, so callers pass
        // hex text in the writer's form such as "0x1600" and "0x01".
        for (const QStringList &fields : rows(text)) {
            if (fields.size() > 1 && fields.at(0) == index && fields.at(1) == sub)
                return fields;
        }
        // A single field naming the row that was not found makes a QCOMPARE failure readable
        // instead of showing an empty list.
        return {QStringLiteral("<no row %1 %2>").arg(index, sub)};
    }
    static QStringList corpusFiles()
    {
        QStringList files;
        QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // Sorting gives the data rows of roundTripCorpus the same order on every run, whatever
        // order the folder walk yields.
        files.sort();
        return files;
    }
    // The description as it should be after writing and reading: the writer's field form, with its
    // line-break marker turned back into \n. For example, "a\r\nb" comes back as "a\n\nb", as
    // objectAndSubObjectRows checks.
    static QString expectedDescription(const QString &description)
    {
        return ICSVGenerator::descriptionField(description).replace(QLatin1String(Helper::csvDescLinebreak),
                                                                    QLatin1String("\n"));
    }
    // What reading the ICSV file of line from gives back in line to, by the reading rules;
    // empty when every object and sub-object came back so.
    QString compareRoundTrip(quint8 from, quint8 to);

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before all test functions, so the application name is set before any database
        // or generator is made.
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
    }
    // Runs before each test function and each of its data rows, so every case starts from an empty
    // project and an empty folder.
    void init()
    {
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // A failed case leaves its folder on disk, so the written and read files can be looked at
        // afterwards.
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        delete dir;
        delete db;
    }

    void headAndColumns_data();
    void headAndColumns();
    void objectAndSubObjectRows();
    void varDescriptionWhereverKept_data();
    void varDescriptionWhereverKept();
    void separatorLines_data();
    void separatorLines();
    void values_data();
    void values();
    void fieldsWithSeparatorsAreQuoted();
    void multiLineFileName();
    void abortedRunKeepsOldFile();
    void unwritableFileIsError();
    void pluggedIntoFactory();

    void readsRows();
    void readsSemicolonHeaderInAnyCase();
    void readsQuotedFields();
    void skipsMalformedRows_data();
    void skipsMalformedRows();
    void rowsOutsideRangeNamed();
    void rowsThatWouldMixOrInventAreLeftOut_data();
    void rowsThatWouldMixOrInventAreLeftOut();
    void unknownColumnsNamed_data();
    void unknownColumnsNamed();
    void fileYieldingNothingRefused_data();
    void fileYieldingNothingRefused();
    void copyAndDeleteLines_data();
    void copyAndDeleteLines();
    void listLinesOutsideCarriedRangeNamed_data();
    void listLinesOutsideCarriedRangeNamed();
    void rowsByShapeAndFlags_data();
    void rowsByShapeAndFlags();
    void unreadableFileFails();
    void failedWriteLeavesProjectAsItWas();

    void roundTripFixture();
    void generatedListGivesSameEds();
    void documentationTableRefused();
    void roundTripCorpus_data();
    void roundTripCorpus();
};

// The column line has 18 names with the description column and 17 without it.
void tst_Icsv::headAndColumns_data()
{
    QTest::addColumn<bool>("withDescription");
    QTest::addColumn<int>("columns");
    QTest::newRow("with description") << true << 18;
    QTest::newRow("without description") << false << 17;
}

// Checks the fixed three-line comment head, the column count of the column line, and that each
// data row has that many fields.
void tst_Icsv::headAndColumns()
{
    QFETCH(bool, withDescription);
    QFETCH(int, columns);
    QVERIFY(buildFixture(db));
    const QString text = writeIcsv(0, withDescription);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The project name "dev" given to runGenerator appears in the second head line.
    QCOMPARE(lines.mid(0, 3), (QStringList{"#", "# This is an importable ICSV file for the dev project.", "#"}));
    // The fourth line is the column line; it holds no quoted field, so a plain split on commas
    // counts its columns.
    QCOMPARE(lines.at(3).split(QLatin1Char(',')).size(), columns);
    QCOMPARE(lines.at(3).contains(QLatin1String(",description,")), withDescription);
    // Every row has exactly as many fields as the column line, separator lines aside.
    const QList<QStringList> all = rows(text);
    // rows() also yields the head and the column line, so data starts at index 4; a separator line
    // parses as one field holding a single blank and is passed over.
    for (qsizetype i = 4; i < all.size(); ++i) {
        if (all.at(i) != QStringList{QStringLiteral(" ")})
            QVERIFY2(all.at(i).size() == columns, qPrintable(all.at(i).join(QLatin1Char('|'))));
    }
}

void tst_Icsv::objectAndSubObjectRows()
{
    QVERIFY(db->addIndex(0, 0x1600, object(QStringLiteral("RPDO mapping"), 8, QStringLiteral("first\nsecond"))));
    QVERIFY(db->addSubIndex(0, 0x1600, 0, sub(QStringLiteral("Count"), 5, QStringLiteral("rw"), QStringLiteral("1"))));
    // $s in the name is written as the sub-index, giving "Entry 1". The hex default is written in
    // decimal: 0x20000108 = 0x20000000 + 0x108 = 536870912 + 264 = 536871176.
    Sub entry = sub(QStringLiteral("Entry $s"), 7, QStringLiteral("rw"), QStringLiteral("0x20000108"));
    // The \r\n pair turns into two breaks in the written field and into two \n when read back.
    entry.description = QStringLiteral("a\r\nb");
    QVERIFY(db->addSubIndex(0, 0x1600, 1, entry));
    ObjectDataBase::INDEX_DATA_T array = object(QStringLiteral("RPDO mapping"), 8, QStringLiteral("first\nsecond"));
    // Adding 0x1600 a second time, now with element type 7, replaces the first object; the
    // expected object row names UNSIGNED32 accordingly.
    array.datatype = 7;
    QVERIFY(db->addIndex(0, 0x1600, array));
    QVERIFY(db->addIndex(0, 0x2000, object(QStringLiteral("Speed"), 7, QStringLiteral("of the motor"))));
    Sub speed = sub(QStringLiteral("Speed"), 6, QStringLiteral("rw"), QStringLiteral("0x10"), PDOMapping::TPDO);
    speed.implementation = 2;
    speed.varname = QStringLiteral("speed_$I");
    // A VAR's row carries the object's description, so this sub-object text must not appear.
    speed.description = QStringLiteral("own text, not written");
    QVERIFY(db->addSubIndex(0, 0x2000, 0, speed));

    const QString text = writeIcsv();
    // ARRAY: an object row and a sub-index 0 row, both naming the element type.
    QCOMPARE(row(text, "0x1600", ""),
             (QStringList{"0x1600", "", "ARRAY", "UNSIGNED32", "RPDO mapping", "", "", "", "", "", "",
                          "first<br/>second", "", "", "", "", "", ""}));
    // Sub-index 0 of the ARRAY repeats the element type in its data-type column; only reading
    // turns it back into UNSIGNED8.
    QCOMPARE(row(text, "0x1600", "0x00").mid(2, 3), (QStringList{"", "UNSIGNED32", "Count"}));
    // The columns after description are size, implementation, haslimit, lowlimit, uplimit and
    // nvstorage; an entry with no varname is written as ManagedVariable, and an empty lowlimit and
    // uplimit stand as 0.
    QCOMPARE(row(text, "0x1600", "0x01"),
             (QStringList{"0x1600", "0x01", "", "UNSIGNED32", "Entry 1", "", "rw", "no", "1", "1", "536871176",
                          "a<br/><br/>b", "0", "ManagedVariable", "no", "0", "0", "no"}));
    // VAR: no object row; its sub-index 0 row carries VARIABLE and the object's description.
    QCOMPARE(row(text, "0x2000", "").first(), QStringLiteral("<no row 0x2000 >"));
    // The VAR's one row puts VARIABLE in the object-code column and tpdo for its TPDO mapping; its
    // default 0x10 goes out as 16.
    QCOMPARE(row(text, "0x2000", "0x00"),
             (QStringList{"0x2000", "0x00", "VARIABLE", "UNSIGNED16", "Speed", "speed_2000", "rw", "tpdo", "1", "1",
                          "16", "of the motor", "0", "Variable", "no", "0", "0", "no"}));

    // Reading it back: the ARRAY's sub-index 0 is an UNSIGNED8 again, its entries keep their
    // type, and the line breaks come back.
    QVERIFY(importCsv(db, dir->filePath(QStringLiteral("dev.icsv")), 1).succeeded);
    // The ARRAY's sub-index 0 reads back as UNSIGNED8 (5) although its row named UNSIGNED32, while
    // entry 1 keeps UNSIGNED32 (7).
    QCOMPARE(db->getSubIndexDataType(1, 0x1600, 0), quint16(5));
    QCOMPARE(db->getSubIndexDataType(1, 0x1600, 1), quint16(7));
    Sub back;
    QVERIFY(db->getSubIndex(1, 0x1600, 1, back));
    QCOMPARE(back.description, QStringLiteral("a\n\nb"));
    Object backObject;
    QVERIFY(db->getIndex(1, 0x1600, backObject));
    QCOMPARE(backObject.description, QStringLiteral("first\nsecond"));
    // 8 is the ARRAY object code that the object row named.
    QCOMPARE(backObject.objecttype, 8);
}

// Each data row gives indices to add and the expected shape of the lines after the column line,
// one entry per non-empty line.
void tst_Icsv::separatorLines_data()
{
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QStringList>("expected"); // "o" an object's rows, "-" a separator line
    // These shapes fix how many separator lines the writer puts before, between and after objects
    // for each set of indices, so any change in its grouping shows up here.
    QTest::newRow("0x1000 0x2000 0x6000") << QList<int>{0x1000, 0x2000, 0x6000}
                                         << QStringList{"o", "-", "-", "o", "-", "-", "o", "-"};
    QTest::newRow("0x1000 0x6000") << QList<int>{0x1000, 0x6000} << QStringList{"o", "-", "-", "-", "o", "-"};
    QTest::newRow("first at 0x2001") << QList<int>{0x2001, 0x2002} << QStringList{"-", "o", "-", "o", "-"};
}

void tst_Icsv::separatorLines()
{
    QFETCH(QList<int>, indices);
    QFETCH(QStringList, expected);
    for (int index : indices) {
        QVERIFY(db->addIndex(0, quint16(index), object(QStringLiteral("V"), 7)));
        QVERIFY(db->addSubIndex(0, quint16(index), 0, sub(QStringLiteral("V"), 5, QStringLiteral("ro"), "1")));
    }
    QStringList shape;
    // mid(4, -1) drops the three head lines and the column line; empty strings, such as the one
    // after the last newline, are not counted.
    for (const QString &line : writeIcsv().split(QLatin1Char('\n')).mid(4, -1)) {
        if (!line.isEmpty())
            shape.append(line == QLatin1String(" ") ? QStringLiteral("-") : QStringLiteral("o"));
    }
    QCOMPARE(shape, expected);
}

// Each row gives a data type code, a stored default, and what normalizedValue returns for the ICSV
// list (false) and for the CSV table (true).
void tst_Icsv::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("icsv");
    QTest::addColumn<QString>("csv");

    QTest::newRow("UNSIGNED8 hex") << 5 << "0x10" << "16" << "16";
    // A leading 0 reads as octal, so 010 is 8.
    QTest::newRow("UNSIGNED8 octal") << 5 << "010" << "8" << "8";
    // 0x10000 = 65536 does not fit 8 bits, so the stored text is kept unchanged in both forms.
    QTest::newRow("UNSIGNED8 above 16 bits") << 5 << "0x10000" << "0x10000" << "0x10000";
    QTest::newRow("node-ID expression") << 7 << "$NODEID+0x180" << "$NODEID+0x180" << "$NODEID+0x180";
    QTest::newRow("INTEGER16 -1") << 3 << "-1" << "-1" << "-1";
    QTest::newRow("UNSIGNED32 max") << 7 << "0xFFFFFFFF" << "4294967295" << "4294967295";
    QTest::newRow("UNSIGNED64 small") << 27 << "0x10" << "16" << "16";
    // Above 32 bits the ICSV form keeps the stored hex while the CSV form writes decimal:
    // 0x100000000 is 4294967296.
    QTest::newRow("UNSIGNED64 above 32 bits") << 27 << "0x100000000" << "0x100000000" << "4294967296";
    QTest::newRow("INTEGER64 negative large") << 21 << "-5000000000" << "-5000000000" << "-5000000000";
    QTest::newRow("REAL32") << 8 << "1.50" << "1.5" << "1.5";
    // Reals are written with six significant digits, so 3.1415926 becomes 3.14159, and 1.50 loses
    // its trailing zero.
    QTest::newRow("REAL64 seven digits") << 17 << "3.1415926" << "3.14159" << "3.14159";
    // every integer type by its signedness and width, the wide ones included
    QTest::newRow("INTEGER40 above 16 bits") << 18 << "0x10000" << "65536" << "65536";
    QTest::newRow("UNSIGNED29 hex") << 129 << "0x10" << "16" << "16";
    QTest::newRow("UNSIGNED56 above 32 bits") << 26 << "0x100000000" << "0x100000000" << "4294967296";
    // Types that are neither integers nor reals keep the stored text, hex included.
    QTest::newRow("BOOLEAN as stored") << 1 << "0x1" << "0x1" << "0x1";
    QTest::newRow("VISIBLE_STRING") << 9 << "0x10" << "0x10" << "0x10";
    // An empty default stays empty in either form.
    QTest::newRow("empty") << 5 << "" << "" << "";
}

// Calls normalizedValue directly, without writing a file; its third argument picks the CSV form
// when true.
void tst_Icsv::values()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(QString, icsv);
    QFETCH(QString, csv);
    QCOMPARE(CsvFormat::normalizedValue(quint16(type), stored, false), icsv);
    QCOMPARE(CsvFormat::normalizedValue(quint16(type), stored, true), csv);
}

// A description holding a comma and quotes is written quoted, with its quotes doubled, while the
// fields around it stay bare.
void tst_Icsv::fieldsWithSeparatorsAreQuoted()
{
    QVERIFY(db->addIndex(0, 0x2000, object(QStringLiteral("Plain"), 7, QStringLiteral("one, \"two\""))));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sub(QStringLiteral("Plain"), 5, QStringLiteral("ro"), "1")));
    const QString text = writeIcsv();
    // Only fields holding a comma or a quote are quoted; others stay as they were.
    QVERIFY2(text.contains(QLatin1String("0x2000,0x00,VARIABLE,UNSIGNED8,Plain,,ro,no,1,1,1,\"one, \"\"two\"\"\",0,")),
             qPrintable(text));
}

// With the sixth runGenerator argument true, the file name gets the line number appended, and that
// one file is the only one written.
void tst_Icsv::multiLineFileName()
{
    QVERIFY(buildFixture(db, 1));
    ICSVGenerator generator;
    QVERIFY(runGenerator(generator, db, dir->path(), QStringLiteral("dev"), 1, true));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"dev_1.icsv"});
}

// Drives the generator step by step so it can be aborted between start and finish. An aborted run
// must count as an error, leave the existing file as it was, and leave no other file in the
// folder.
void tst_Icsv::abortedRunKeepsOldFile()
{
    QVERIFY(buildFixture(db));
    const QString path = dir->filePath(QStringLiteral("dev.icsv"));
    QVERIFY(writeText(path, "old content\n"));
    ICSVGenerator generator;
    generator.setOutputDir(dir->path());
    generator.setDataBase(db);
    generator.setProjectName(QStringLiteral("dev"));
    generator.setLine(0);
    // Start and abort both report StatusOk; the abort shows only through hasError after
    // waitForFinished.
    QCOMPARE(generator.startGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
    QCOMPARE(generator.abortGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
    generator.waitForFinished();
    QVERIFY(generator.hasError());
    QCOMPARE(readText(path), QStringLiteral("old content\n"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"dev.icsv"});
}

// Writing dev.icsv must fail when a non-empty folder holds that name; the error names the file and
// the folder is still there afterwards.
void tst_Icsv::unwritableFileIsError()
{
    QVERIFY(buildFixture(db));
    // A folder in the place of the file: it cannot be replaced by a file.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("dev.icsv/x")));
    ICSVGenerator generator;
    QString error;
    QVERIFY(!runGenerator(generator, db, dir->path(), QStringLiteral("dev"), 0, false, &error));
    QVERIFY2(error.contains(QLatin1String("dev.icsv")), qPrintable(error));
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("dev.icsv/x"))).isDir());
}

// The factory builds the ICSV generator from a GeneratorSetup; withoutDescriptionColumn carries
// through, so the written file contains no "description" at all.
void tst_Icsv::pluggedIntoFactory()
{
    QVERIFY(buildFixture(db));
    GeneratorSetup setup;
    setup.withoutDescriptionColumn = true;
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::Icsv, setup));
    QVERIFY(generator);
    QVERIFY(runGenerator(*generator, db, dir->path(), QStringLiteral("dev")));
    QCOMPARE(generator->objectName(), QStringLiteral("ICSV documentation"));
    QVERIFY(!readText(dir->filePath(QStringLiteral("dev.icsv"))).contains(QLatin1String("description")));
    // The CSV kind is creatable too, here from a default setup.
    std::unique_ptr<AbstractGenerator> csv(GeneratorFactory::create(GeneratorFactory::Csv, GeneratorSetup()));
    QVERIFY(csv);
}

void tst_Icsv::readsRows()
{
    // The project holds 0x2000 without sub-objects: the list may add to it.
    QVERIFY(db->addIndex(0, 0x2000, object(QStringLiteral("Blob"), 9)));
    // The content mixes \r\n and \n line ends and has a comment and an empty line before the
    // column line; all of these must read.
    const QString path = fileWith(
        "# comment\n"
        "\n"
        "index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,value,description,"
        "size,implementation,haslimit,lowlimit,uplimit,nvstorage\r\n"
        "0x2001,,RECORD,UNSIGNED8,Rec,,,,,,,a<br/>b,,,,,,\r\n"
        "0x2000,0x03,,DOMAIN,Blob,,rw,no,1,1,,,0,,no,,,no\r\n"
        "0x200A,0,VARIABLE,unsigned16,,,RW,optional,0,2,0x20,,4,virtualobject,yes,,100,yes\n"
        "0x200B,0,VARIABLE,UNSIGNED8,,myvar,const,no,1,1,5,,,,no,,,no\n"
        "0x0FFF,0,VARIABLE,UNSIGNED8,Outside,,ro,no,1,1,1,,,,no,,,no\n");
    const CsvImport run = importCsv(db, path);
    QVERIFY(run.succeeded);
    // Only the row outside the range is named.
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QLatin1String("1 line(s)")), qPrintable(run.errors.first()));

    Object record;
    QVERIFY(db->getIndex(0, 0x2001, record));
    QCOMPARE(record.objecttype, 9);
    QCOMPARE(record.description, QStringLiteral("a\nb"));
    // A sub-object row without a sub-index 0 gets one; a DOMAIN is an application variable.
    Sub first;
    QVERIFY(db->getSubIndex(0, 0x2000, 0, first));
    // The added sub-index 0 has a fixed name and implementation 1, ManagedConst in the order
    // ManagedVariable, ManagedConst, Variable, VirtualObject that the reader's remark uses.
    QCOMPARE(first.name, QStringLiteral("Highest Subindex supported"));
    QCOMPARE(first.implementation, quint8(1));
    Sub domain;
    QVERIFY(db->getSubIndex(0, 0x2000, 3, domain));
    QCOMPARE(domain.implementation, quint8(2));
    // A DOMAIN without a varname gets one from the index in decimal followed by the sub-index:
    // 0x2000 is 8192, sub-index 3, giving v_81923.
    QCOMPARE(domain.varname, QStringLiteral("v_81923"));
    QCOMPARE(domain.datatype, quint16(15));

    Sub nameless;
    QVERIFY(db->getSubIndex(0, 0x200A, 0, nameless));
    // An empty edsname gives Object_ plus the index in lower-case hex, for the sub-object and the
    // object alike.
    QCOMPARE(nameless.name, QStringLiteral("Object_200a"));
    QCOMPARE(db->getIndexName(0, 0x200A), QStringLiteral("Object_200a"));
    // Type, access and mapping are read in any case: unsigned16 is 6, RW becomes rw, and optional
    // is the Optional mapping.
    QCOMPARE(nameless.datatype, quint16(6));
    QCOMPARE(nameless.accesstype, QStringLiteral("rw"));
    QCOMPARE(nameless.pdomapping, PDOMapping(PDOMapping::Optional));
    QCOMPARE(nameless.defaultineds, false);
    // The defaultineds column value 2 goes to writedefaulttoeds, while hasdefault 0 clears
    // defaultineds.
    QCOMPARE(nameless.writedefaulttoeds, quint8(2));
    QCOMPARE(nameless.defaultvalue, QStringLiteral("0x20"));
    QCOMPARE(nameless.size, quint32(4));
    // virtualobject in any case reads as implementation 3.
    QCOMPARE(nameless.implementation, quint8(3));
    QCOMPARE(nameless.limitineds, true);
    QCOMPARE(nameless.lowlimit, QStringLiteral("0")); // empty: the type's own limit
    QCOMPARE(nameless.uplimit, QStringLiteral("100"));
    QCOMPARE(nameless.nvstorage, true);

    Sub named;
    QVERIFY(db->getSubIndex(0, 0x200B, 0, named));
    // With an empty edsname the varname supplies the name as well.
    QCOMPARE(named.name, QStringLiteral("myvar"));
    QCOMPARE(named.varname, QStringLiteral("myvar"));
    QCOMPARE(named.implementation, quint8(1)); // const wins over the variable name

    QVERIFY(!db->hasIndex(0, 0xC000)); // outside the importer's range
}

// Column names match in any case, a column line using ; makes ; the separator, and columns that
// are not given take their defaults.
void tst_Icsv::readsSemicolonHeaderInAnyCase()
{
    const QString path = fileWith("Index;Sub;DataType;EDSname;Access;line\n"
                                  "0x2100;0;UNSIGNED32;Counter;rw;1\n");
    QVERIFY(importCsv(db, path).succeeded);
    QVERIFY(!db->hasIndex(0, 0x2100));
    Sub counter;
    QVERIFY(db->getSubIndex(1, 0x2100, 0, counter)); // the row names its own line
    QCOMPARE(counter.name, QStringLiteral("Counter"));
    QCOMPARE(counter.datatype, quint16(7));
    QCOMPARE(counter.accesstype, QStringLiteral("rw"));
    // Without a haslimit column, limitineds stays false.
    QCOMPARE(counter.limitineds, false);
}

// Quoted fields may hold commas and doubled quotes; a leading - or = is kept as text and not
// evaluated.
void tst_Icsv::readsQuotedFields()
{
    const QString path = fileWith("index,sub,objectcode,datatype,edsname,value,description\n"
                                  "0x2000,0,VARIABLE,VISIBLE_STRING,\"Name, with comma\",-1,\"say \"\"hi\"\"\"\n"
                                  "0x2001,0,VARIABLE,UNSIGNED8,5\" display,=1+2,x\n");
    QVERIFY(importCsv(db, path).succeeded);
    Sub quoted;
    QVERIFY(db->getSubIndex(0, 0x2000, 0, quoted));
    QCOMPARE(quoted.name, QStringLiteral("Name, with comma"));
    QCOMPARE(quoted.defaultvalue, QStringLiteral("-1"));
    // The VAR row's name goes to the object as well as to its sub-index 0.
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("Name, with comma"));
    Object object;
    QVERIFY(db->getIndex(0, 0x2000, object));
    // The description of a VAR row lands on the object.
    QCOMPARE(object.description, QStringLiteral("say \"hi\""));
    // A quote inside an unquoted field is an ordinary character; values are taken as stored.
    Sub plain;
    QVERIFY(db->getSubIndex(0, 0x2001, 0, plain));
    QCOMPARE(plain.name, QStringLiteral("5\" display"));
    QCOMPARE(plain.defaultvalue, QStringLiteral("=1+2"));
}

void tst_Icsv::skipsMalformedRows_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QList<quint16>>("imported");
    // Line numbers of the remark; the column line is line 1.
    QTest::addColumn<QList<int>>("skippedLines");
    using I = QList<quint16>;
    using N = QList<int>;
    // The unclosed quote spoils only its own line; reading goes on with the next line.
    QTest::newRow("quote not closed") << QByteArray("0x3000,0,VARIABLE,UNSIGNED8,A,1\n"
                                                    "0x3001,0,VARIABLE,UNSIGNED8,\"never closed,1\n"
                                                    "0x3002,0,VARIABLE,UNSIGNED8,C,1\n"
                                                    "0x3003,0,VARIABLE,UNSIGNED8,D,1\n")
                                      << I{0x3000, 0x3002, 0x3003} << N{3};
    QTest::newRow("quote over two lines") << QByteArray("0x3000,0,VARIABLE,UNSIGNED8,\"first\n"
                                                        "second\",1\n"
                                                        "0x3001,0,VARIABLE,UNSIGNED8,B,1\n")
                                          << I{0x3001} << N{2, 3};
    // Five fields under six columns leave the value column without a field, so that row is
    // skipped.
    QTest::newRow("short row") << QByteArray("0x2000,0,VARIABLE,UNSIGNED8,Short\n"
                                             "0x2002,0,VARIABLE,UNSIGNED8,Good,1\n")
                               << I{0x2002} << N{2};
    // With no other row nothing is read, and the whole file is refused.
    QTest::newRow("fewer than five fields") << QByteArray("0x2001,0,VARIABLE\n") << I{} << N{2};
    QTest::newRow("bad index") << QByteArray("zz,0,VARIABLE,UNSIGNED8,Bad index,1\n") << I{} << N{2};
    // c needs a target and a source, and d a sub-index that is a number, so both list lines are
    // skipped.
    QTest::newRow("bad copy and delete") << QByteArray("c,0x2000\nd,0x2000,x\n") << I{} << N{2, 3};
    // A line holding one blank and an empty line count neither as rows nor as skipped lines, so no
    // remark is made.
    QTest::newRow("separator lines are no rows") << QByteArray(" \n\n0x2000,0,VARIABLE,UNSIGNED8,A,1\n")
                                                 << I{0x2000} << N{};
}

void tst_Icsv::skipsMalformedRows()
{
    QFETCH(QByteArray, rows);
    QFETCH(QList<quint16>, imported);
    QFETCH(QList<int>, skippedLines);
    const CsvImport run = importCsv(db, fileWith("index,sub,objectcode,datatype,edsname,value\n" + rows));
    // A file of which no row could be read is refused, naming the lines.
    QCOMPARE(run.succeeded, !imported.isEmpty());
    QCOMPARE(db->getIndexList(0), imported);
    if (skippedLines.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    // One remark at the end counts the skipped lines and names each with its number.
    QCOMPARE(run.errors.size(), 1);
    const QString remark = run.errors.first();
    // When something was read, the remark counts the skipped lines as "N line(s) of"; when nothing
    // was, it starts with "No row of". In both cases it names the file.
    QVERIFY2((run.succeeded ? remark.contains(QStringLiteral("%1 line(s) of ").arg(skippedLines.size()))
                            : remark.startsWith(QLatin1String("No row of ")))
                 && remark.contains(QLatin1String("in.csv")),
             qPrintable(remark));
    for (const int number : skippedLines)
        QVERIFY2(remark.contains(QStringLiteral("line %1: ").arg(number)), qPrintable(remark));
}

// A row whose index lies below the range the importer takes is dropped and counted in the remark,
// while the rest is imported.
void tst_Icsv::rowsOutsideRangeNamed()
{
    const CsvImport run = importCsv(db, fileWith("index,sub,objectcode,datatype,edsname,value\n"
                                                 "0x2000,0,VARIABLE,UNSIGNED8,A,1\n"
                                                 "0x0FFF,0,VARIABLE,UNSIGNED8,B,1\n"));
    QVERIFY(run.succeeded);
    QCOMPARE(db->getIndexList(0), QList<quint16>{0x2000});
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QLatin1String("1 line(s)")), qPrintable(run.errors.first()));
}

// Rows that would attach to nothing, repeat an earlier row or carry an unknown value are left out
// with one remark; the extra row 0x2001 shows that reading went on.
void tst_Icsv::rowsThatWouldMixOrInventAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QList<quint16>>("imported");
    QTest::addColumn<int>("skippedLine"); // 0: none; the column line is line 1
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("name");         // of 0x2000 when imported
    QTest::addColumn<quint16>("subZeroType");  // of 0x2000 sub-index 0, 0 when not looked at
    using I = QList<quint16>;
    // A valid row that several cases append after the bad one, to show the run still succeeds.
    const QByteArray kept = "0x2001,0,VARIABLE,UNSIGNED8,Kept,rw,1,\n";

    QTest::newRow("sub-object without its object")
        << "0x2000,0x01,,UNSIGNED8,Orphan,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"object 0x2000 sub-index 1 has no object"} << QString() << quint16(0);
    // The first row for a sub-object wins: UNSIGNED16 (6) stays, and the later row is named
    // together with the line of the first.
    QTest::newRow("second row of one sub-object keeps the first")
        << QByteArray("0x2000,0,VARIABLE,UNSIGNED16,first,rw,1,\n0x2000,0,VARIABLE,UNSIGNED8,second,rw,7,\n")
        << I{0x2000} << 3 << QStringList{"object 0x2000 sub-index 0 repeats the row of line 2"} << "first"
        << quint16(6);
    // Object rows repeat the same way; the RECORD keeps its first name, Rec.
    QTest::newRow("second object row keeps the first")
        << QByteArray("0x2000,,RECORD,,Rec,,,\n0x2000,0x01,,UNSIGNED8,A,rw,1,\n0x2000,,ARRAY,,Other,,,\n")
        << I{0x2000} << 4 << QStringList{"object 0x2000 repeats the row of line 2"} << "Rec" << quint16(0);
    QTest::newRow("unknown object code")
        << "0x2000,0,FOOBAR,UNSIGNED8,A,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"the object code \"FOOBAR\" is no object code"} << QString() << quint16(0);
    QTest::newRow("unknown data type")
        << "0x2000,0,VARIABLE,UNSIGNED99,A,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"the data type \"UNSIGNED99\" is no data type"} << QString() << quint16(0);
    QTest::newRow("unknown access")
        << "0x2000,0,VARIABLE,UNSIGNED8,A,zz,1,\n" + kept << I{0x2001} << 2
        << QStringList{"the access \"zz\" is no access type"} << QString() << quint16(0);
    QTest::newRow("unknown implementation")
        << "0x2000,0,VARIABLE,UNSIGNED8,A,rw,1,BadImpl\n" + kept << I{0x2001} << 2
        << QStringList{"the implementation \"BadImpl\" is none of ManagedVariable, ManagedConst, Variable, "
                       "VirtualObject"}
        << QString() << quint16(0);
    // A data type given as the code 0 is refused like an unknown name.
    QTest::newRow("data type 0")
        << "0x2000,0,VARIABLE,0,A,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"the data type \"0\" is no data type"} << QString() << quint16(0);
    QTest::newRow("VAR row without data type")
        << "0x2000,0,VARIABLE,,A,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"object 0x2000 sub-index 0 has no data type; the row was left out"} << QString() << quint16(0);
    // With both object code and data type empty, the missing data type is what the remark names.
    QTest::newRow("VAR row without object code and data type")
        << "0x2000,0,,,A,rw,1,\n" + kept << I{0x2001} << 2 << QStringList{"object 0x2000 sub-index 0 has no data type"}
        << QString() << quint16(0);
    QTest::newRow("every unknown value of a row is named")
        << "0x2000,0,FOOBAR,UNSIGNED99,A,zz,1,BadImpl\n" + kept << I{0x2001} << 2
        << QStringList{"FOOBAR", "UNSIGNED99", "\"zz\"", "BadImpl"} << QString() << quint16(0);

    // A VAR holds only sub-index 0, so a later sub-index 1 row is refused and the VAR keeps its
    // name A and UNSIGNED8.
    QTest::newRow("sub-index of a VAR")
        << QByteArray("0x2000,0,VARIABLE,UNSIGNED8,A,rw,1,\n0x2000,1,,UNSIGNED8,B,rw,2,\n") << I{0x2000} << 3
        << QStringList{"line 3: object 0x2000 sub-index 1 belongs to a VAR, which has no sub-index but 0; the row was "
                       "left out"}
        << "A" << quint16(5);
    // The comma in "A, B" splits it into two fields, giving nine fields under eight columns.
    QTest::newRow("more fields than columns")
        << "0x2000,0,VARIABLE,UNSIGNED8,A, B,rw,1,\n" + kept << I{0x2001} << 2
        << QStringList{"line 2: the row has 9 fields, more than the 8 columns of the column line, so its values would "
                       "stand under other columns; the row was left out"}
        << QString() << quint16(0);

    // Plain paths: what the writer writes and known values in any case.
    QTest::newRow("object row and sub-index 0 row are two rows")
        << QByteArray("0x2000,,RECORD,,Rec,,,\n0x2000,0x00,,UNSIGNED8,Highest,ro,1,\n"
                      "0x2000,0x01,,UNSIGNED16,A,rw,1,ManagedVariable\n")
        << I{0x2000} << 0 << QStringList() << "Rec" << quint16(5);
    // An ARRAY's sub-index 0 row without a type reads as UNSIGNED8, and its entries without a type
    // take the ARRAY's.
    QTest::newRow("ARRAY's sub-index 0 row without data type")
        << QByteArray("0x2000,,ARRAY,UNSIGNED16,Arr,,,\n0x2000,0x00,,,Count,ro,1,\n0x2000,0x01,,,E,rw,1,\n")
        << I{0x2000} << 0 << QStringList() << "Arr" << quint16(5);
    QTest::newRow("known values in any case")
        << QByteArray("0x2000,0,variable,unsigned8,A,RW,1,managedconst\n") << I{0x2000} << 0 << QStringList()
        << "A" << quint16(5);
    // A data type may be given as a hex or decimal code: 0x0040 is kept as 0x40, and 7 as 7.
    QTest::newRow("data type by its code")
        << QByteArray("0x2000,0,VARIABLE,0x0040,A,rw,1,\n0x2001,0,VARIABLE,7,B,rw,1,\n") << (I{0x2000, 0x2001}) << 0
        << QStringList() << "A" << quint16(0x40);
    QTest::newRow("two objects")
        << QByteArray("0x2000,0,VARIABLE,UNSIGNED8,A,rw,1,\n") + kept << (I{0x2000, 0x2001}) << 0
        << QStringList() << "A" << quint16(5);
}

void tst_Icsv::rowsThatWouldMixOrInventAreLeftOut()
{
    QFETCH(QByteArray, rows);
    QFETCH(QList<quint16>, imported);
    QFETCH(int, skippedLine);
    QFETCH(QStringList, named);
    QFETCH(QString, name);
    QFETCH(quint16, subZeroType);
    const CsvImport run = importCsv(db, fileWith("index,sub,objectcode,datatype,edsname,access,value,implementation\n"
                                                 + rows));
    QVERIFY(run.succeeded);
    QCOMPARE(db->getIndexList(0), imported);
    if (!name.isEmpty())
        QCOMPARE(db->getIndexName(0, 0x2000), name);
    if (subZeroType != 0) {
        Sub first;
        QVERIFY(db->getSubIndex(0, 0x2000, 0, first));
        QCOMPARE(first.datatype, subZeroType);
    }
    // No sub-object stays behind without its object.
    QVERIFY(db->hasIndex(0, 0x2000) || db->getSubIndexList(0, 0x2000).isEmpty());
    if (skippedLine == 0) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    QCOMPARE(run.errors.size(), 1);
    const QString remark = run.errors.first();
    QVERIFY2(remark.contains(QLatin1String("in.csv")) && remark.contains(QStringLiteral("line %1: ").arg(skippedLine)),
             qPrintable(remark));
    for (const QString &text : named)
        QVERIFY2(remark.contains(text), qPrintable(remark));
}

// Unknown column names are reported in one remark and their values dropped, while known columns
// read as usual. The low limit of 0x2000 sub-index 0 shows which: 0 when lowlimit was not read, 5
// when it was.
void tst_Icsv::unknownColumnsNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("names");  // the unknown names as the remark lists them; empty: no remark
    QTest::addColumn<QString>("low");    // low limit of 0x2000 sub-index 0
    const QByteArray row = "0x2000,0,VARIABLE,UNSIGNED8,A,5,7\n";
    // The misspelt lowlimt is unknown, so the low limit falls back to UNSIGNED8's own, 0.
    QTest::newRow("misspelt limit and value columns")
        << "index,sub,objectcode,datatype,edsname,lowlimt,valeu\n" + row << "\"lowlimt\", \"valeu\"" << "0";
    // Names are compared in lower case, so Default is reported as "default" and LowLimit is read.
    QTest::newRow("names in any case, separated by semicolons")
        << QByteArray("Index;Sub;ObjectCode;DataType;EdsName;LowLimit;Default\n0x2000;0;VARIABLE;UNSIGNED8;A;5;7\n")
        << "\"default\"" << "5";
    QTest::newRow("an unknown name given twice is named once")
        << QByteArray("index,sub,objectcode,datatype,edsname,note,note\n") + row << "\"note\"" << "0";
    // Plain paths: what the writer writes, the line column, and an empty name of a trailing
    // separator.
    QTest::newRow("the written column line")
        << QByteArray("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,value,"
                      "description,size,implementation,haslimit,lowlimit,uplimit,nvstorage\n"
                      "0x2000,0,VARIABLE,UNSIGNED8,A,,rw,no,yes,1,7,,,,yes,5,9,no\n")
        << QString() << "5";
    QTest::newRow("the line column") << QByteArray("index,sub,objectcode,datatype,edsname,lowlimit,line\n"
                                                   "0x2000,0,VARIABLE,UNSIGNED8,A,5,0\n")
                                     << QString() << "5";
    // The empty name after a trailing separator counts neither as unknown nor as a duplicate.
    QTest::newRow("a trailing separator") << QByteArray("index,sub,objectcode,datatype,edsname,lowlimit,\n"
                                                        "0x2000,0,VARIABLE,UNSIGNED8,A,5,\n")
                                          << QString() << "5";
}

void tst_Icsv::unknownColumnsNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, names);
    QFETCH(QString, low);
    const QString path = fileWith(content);
    const CsvImport run = importCsv(db, path);
    // The rows are imported (exit 0); what the unknown columns held is named, not taken.
    QVERIFY(run.succeeded);
    Sub read;
    QVERIFY(db->getSubIndex(0, 0x2000, 0, read));
    QCOMPARE(read.lowlimit, low);
    if (names.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    // Each listed name carries two quotes; "\"lowlimt\", \"valeu\"" holds four, so the count is 2.
    const int count = int(names.count(QLatin1Char('"')) / 2);
    // The remark lists the unknown names and ends with the reader's full column list, the line
    // column included.
    QCOMPARE(run.errors,
             QStringList{QStringLiteral("%1, line 1: the column line names %2 column(s) this reader does not know, whose "
                                        "values were not read: %3. The columns it knows are: index, sub, objectcode, "
                                        "datatype, edsname, varname, access, mapable, hasdefault, defaultineds, value, "
                                        "description, size, implementation, haslimit, lowlimit, uplimit, nvstorage, "
                                        "line.")
                             .arg(path)
                             .arg(count)
                             .arg(names)});
}

// Files from which no row of objects can come are refused with one remark naming the file and the
// reason, and the project stays as it was.
void tst_Icsv::fileYieldingNothingRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // "<project>": a saved project file
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << "holds no column line and no row";
    QTest::newRow("comments only") << QByteArray("# nothing\n\n") << "holds no column line and no row";
    QTest::newRow("column line only")
        << QByteArray("index,sub,objectcode,datatype,edsname,varname,access\n") << "holds no row of objects";
    QTest::newRow("column line and separator lines") << QByteArray("index,sub,datatype\n \n\n")
                                                     << "holds no row of objects";
    // A saved project file is not a list and is refused because it names no index column.
    QTest::newRow("project file") << QByteArray("<project>") << "names no column \"index\"";
    QTest::newRow("no index column") << QByteArray("a,b,c\n0x2000,0,UNSIGNED8\n") << "line 1: the column line";
    // A known column named twice, in any case, refuses the whole file; the remark gives the
    // positions 3 and 5. An unknown name given twice is only reported.
    QTest::newRow("column named twice")
        << QByteArray("# x\nindex,sub,value,datatype,Value\n0x2000,0,1,UNSIGNED8,2\n")
        << "line 2: the column line names the column \"value\" twice, as columns 3 and 5.";
}

void tst_Icsv::fileYieldingNothingRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QString path = dir->filePath(QStringLiteral("in.icsv"));
    // For the "<project>" row a real project is saved and renamed to in.icsv, so the reader meets
    // a project file under the list's name.
    if (content == "<project>") {
        ObjectDataBase project;
        QVERIFY(project.createNewDataBase());
        QVERIFY(project.addIndex(0, 0x2000, object(QStringLiteral("A"), 7)));
        QVERIFY(project.saveDatabase(dir->filePath(QStringLiteral("p.zvqp"))));
        QVERIFY(QFile::rename(dir->filePath(QStringLiteral("p.zvqp")), path));
    } else {
        QVERIFY(writeText(path, content));
    }
    // 0x2100 is the one object before reading, and the last check shows it is still the only one.
    QVERIFY(db->addIndex(0, 0x2100, object(QStringLiteral("Kept"), 7)));
    const CsvImport run = importCsv(db, path);
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(reason) && run.errors.first().contains(QLatin1String("in.icsv")),
             qPrintable(run.errors.first()));
    QCOMPARE(db->getIndexList(0), QList<quint16>{0x2100});
}

// A first field of c or d alone makes a copy or delete line. The reader returns these as lists of
// SubAddress values and does not apply them to the database.
void tst_Icsv::copyAndDeleteLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<SubAddress>>("copies");
    QTest::addColumn<QList<SubAddress>>("deletes");
    using L = QList<SubAddress>;
    // Copying an object gives two entries, the target and then the source, each marked as a whole
    // object with sub-index 0.
    QTest::newRow("copy object") << QByteArray("c,0x2001,0x2000") << L{{0x2001, 0, true}, {0x2000, 0, true}} << L{};
    // A target of 0 lies outside the carried range, so nothing is listed.
    QTest::newRow("copy object to 0") << QByteArray("c,0,0x2000") << L{} << L{};
    // Four fields copy within one object, from sub-index 1 to sub-index 2; they are stored as
    // target then source and marked as sub-objects.
    QTest::newRow("copy sub-object") << QByteArray("c,0x2000,2,1") << L{{0x2000, 2, false}, {0x2000, 1, false}} << L{};
    // The keyword stands alone: a first field that only starts with it is no keyword.
    QTest::newRow("copy spelt out") << QByteArray("copy,0x2000,2,1") << L{} << L{};
    // Blanks around the keyword are trimmed before it is matched.
    QTest::newRow("keyword with blanks") << QByteArray(" c ,0x2001,0x2000") << L{{0x2001, 0, true}, {0x2000, 0, true}} << L{};
    // A sub-object copied onto itself is left out.
    QTest::newRow("copy sub-object onto itself") << QByteArray("c,0x2000,1,1") << L{} << L{};
    QTest::newRow("delete object") << QByteArray("d,0x2000") << L{} << L{{0x2000, 0, true}};
    QTest::newRow("delete sub-object") << QByteArray("d,0x2000,3") << L{} << L{{0x2000, 3, false}};
    QTest::newRow("delete spelt out") << QByteArray("del,0x2000,3") << L{} << L{};
    QTest::newRow("delete bad sub-index") << QByteArray("d,0x2000,x") << L{} << L{};
    // A delete line takes at most an object and a sub-index; five fields are too many.
    QTest::newRow("delete five fields") << QByteArray("d,0x2000,1,2,3") << L{} << L{};
}

void tst_Icsv::copyAndDeleteLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<SubAddress>, copies);
    QFETCH(QList<SubAddress>, deletes);
    const CsvImport run = importCsv(db, fileWith("index,sub,datatype\n" + line + "\n"));
    // A list whose only line is left out yields nothing and is refused.
    QCOMPARE(run.succeeded, !copies.isEmpty() || !deletes.isEmpty());
    QCOMPARE(run.copyList, copies);
    QCOMPARE(run.deleteList, deletes);
    // Copy and delete lines add no object.
    QVERIFY(db->getIndexList(0).isEmpty());
}

// Copy and delete lines naming an index outside 0x1000 to 0xFFFF are refused. The remark says
// which part (target, source or object) and gives the number as written.
void tst_Icsv::listLinesOutsideCarriedRangeNamed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("named"); // the remark's item of the line
    const QString outside = QStringLiteral("%1 lies outside 0x1000 to 0xffff, the objects gen_objdict.c and the EDS file carry");
    QTest::newRow("copy to 0x0000") << QByteArray("c,0x0000,0x2000") << "line 2: the copy line's target " + outside.arg("0x0000");
    QTest::newRow("copy from 0") << QByteArray("c,0x2000,0") << "line 2: the copy line's source " + outside.arg("0");
    QTest::newRow("copy beyond 0xFFFF") << QByteArray("c,0x10000,0x2000")
                                        << "line 2: the copy line's target " + outside.arg("0x10000");
    QTest::newRow("copy inside 0x0000") << QByteArray("c,0x0000,1,2") << "line 2: the copy line's object " + outside.arg("0x0000");
    QTest::newRow("delete 0x0000") << QByteArray("d,0x0000") << "line 2: the delete line's object " + outside.arg("0x0000");
    QTest::newRow("delete in 0") << QByteArray("d,0,3") << "line 2: the delete line's object " + outside.arg("0");
    // What is no index at all keeps the line's form.
    QTest::newRow("copy to no index") << QByteArray("c,x,0x2000")
                                      << "line 2: a copy line needs a target and a source object";
    // A copy line with only one index is malformed rather than out of range.
    QTest::newRow("copy without source") << QByteArray("c,0x0000") << "line 2: a copy line needs a target and a source object";
    QTest::newRow("delete of no index") << QByteArray("d,x") << "line 2: a delete line needs an object";
}

void tst_Icsv::listLinesOutsideCarriedRangeNamed()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, named);
    const CsvImport run = importCsv(db, fileWith("index,sub,datatype\n" + line + "\n"));
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(named), qPrintable(run.errors.first()));
    // The range wording may appear only where the case expects it, so a malformed line is not also
    // reported as out of range.
    QVERIFY2(!run.errors.first().contains(QLatin1String("carry")) || named.contains(QLatin1String("carry")),
             qPrintable(run.errors.first()));
}

// The column line puts edsname first, so each data row starts with a name. The table checks flag
// spellings and how sub-index 0 of an ARRAY is handled, by listing every sub-object read.
void tst_Icsv::rowsByShapeAndFlags_data()
{
    QTest::addColumn<QByteArray>("rows");
    // "index/sub name type mapping hasDefault limits nvstorage" of every sub-object afterwards.
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("named"); // parts of the skipped-lines remark; empty: none
    // counter and delta begin with c and d but are names, since only c or d standing alone is a
    // keyword.
    QTest::newRow("names starting with c and d are data rows")
        << QByteArray("counter,0x3013,0,VARIABLE,UNSIGNED8,rw,1,yes,1,yes,0,9,no\n"
                      "delta,0x3014,0,VARIABLE,UNSIGNED8,rw,1,no,0,no,,,no\n")
        << QStringList{"3013/0 counter 5 optional 1 1 0", "3014/0 delta 5 no 0 0 0"} << QStringList();
    // True flags are spelt y, YES, TRUE, 1, Yes, true or Y, and false flags N, False, 0 or n. A
    // true mapable reads as optional, while tpdo names its own mapping.
    QTest::newRow("flags in every spelling")
        << QByteArray("a,0x3000,0,VARIABLE,UNSIGNED8,rw,1,y,YES,TRUE,0,9,1\n"
                      "b,0x3001,0,VARIABLE,UNSIGNED8,rw,1,N,False,0,0,9,n\n"
                      "c2,0x3002,0,VARIABLE,UNSIGNED8,rw,1,tpdo,true,Y,0,9,Yes\n")
        << QStringList{"3000/0 a 5 optional 1 1 1", "3001/0 b 5 no 0 0 0", "3002/0 c2 5 tpdo 1 1 1"} << QStringList();
    // A value that is no flag drops its row, and the remark names the line, the object and the
    // column. hasdefault takes no 2, although the defaultineds column does.
    QTest::newRow("a flag that is none is named")
        << QByteArray("a,0x3000,0,VARIABLE,UNSIGNED8,rw,1,maybe,1,no,,,no\n"
                      "b,0x3001,0,VARIABLE,UNSIGNED8,rw,1,no,2,no,,,no\n"
                      "x,0x3002,0,VARIABLE,UNSIGNED8,rw,1,no,1,no,,,sometimes\n"
                      "e,0x3003,0,VARIABLE,UNSIGNED8,rw,1,no,1,no,,,no\n")
        << QStringList{"3003/0 e 5 no 1 0 0"}
        << QStringList{"line 2: object 0x3000 sub-index 0: the mapable \"maybe\"", "line 3: object 0x3001 sub-index 0: the hasdefault \"2\"",
                       "line 4: object 0x3002 sub-index 0: the nvstorage \"sometimes\""};
    // Sub-index 0 of an ARRAY keeps what its own row says; without such a row it is written.
    QTest::newRow("object code in any case gives its entries the type")
        << QByteArray("arr,0x3010,,Array,UNSIGNED16,,,,,,,,\n"
                      "n,0x3010,0x00,,UNSIGNED8,ro,1,no,0,no,,,no\n"
                      "e,0x3010,0x01,,,rw,5,no,1,no,,,no\n"
                      "arr2,0x3011,,ARRAY,UNSIGNED32,,,,,,,,\n"
                      "e2,0x3011,0x01,,,rw,5,no,1,no,,,no\n")
        << QStringList{"3010/0 n 5 no 0 0 0", "3010/1 e 6 no 1 0 0", "3011/0 arr2 5 no 1 0 0", "3011/1 e2 7 no 1 0 0"}
        << QStringList();
}

void tst_Icsv::rowsByShapeAndFlags()
{
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, named);
    const CsvImport run = importCsv(db, fileWith("edsname,index,sub,objectcode,datatype,access,value,mapable,hasdefault,"
                                                 "haslimit,lowlimit,uplimit,nvstorage\n"
                                                 + rows));
    QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
    QVERIFY(run.copyList.isEmpty() && run.deleteList.isEmpty());
    QStringList found;
    for (const quint16 index : db->getIndexList(0)) {
        for (const quint8 subIndex : db->getSubIndexList(0, index)) {
            Sub data;
            QVERIFY(db->getSubIndex(0, index, subIndex, data));
            // Formats each sub-object as "index/sub name type mapping defaultineds limitineds
            // nvstorage", with the index in four lower-case hex digits.
            found << QStringLiteral("%1/%2 %3 %4 %5 %6 %7 %8")
                         .arg(index, 4, 16, QLatin1Char('0'))
                         .arg(subIndex)
                         .arg(data.name)
                         .arg(data.datatype)
                         .arg(data.pdomapping.getCSVStringValue())
                         .arg(int(data.defaultineds))
                         .arg(int(data.limitineds))
                         .arg(int(data.nvstorage));
        }
    }
    QCOMPARE(found, kept);
    if (named.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    QCOMPARE(run.errors.size(), 1);
    for (const QString &part : named)
        QVERIFY2(run.errors.first().contains(part), qPrintable(run.errors.first()));
}

// A file that cannot be opened fails with a single remark.
void tst_Icsv::unreadableFileFails()
{
    const CsvImport run = importCsv(db, dir->filePath(QStringLiteral("missing.csv")));
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
}

// Rows are written in order, and when a later row fails, everything already written is undone. The
// copy list is emptied too, and the project again holds only 0x2100.
void tst_Icsv::failedWriteLeavesProjectAsItWas()
{
    QVERIFY(db->addIndex(0, 0x2100, object(QStringLiteral("Kept"), 7)));
    // Line 9 does not exist: its row cannot be written, and the rows before it are undone.
    const QString path = fileWith("index,sub,objectcode,datatype,edsname,line\n"
                                  "0x2000,0,VARIABLE,UNSIGNED8,First,0\n"
                                  "c,0x2001,0x2000\n"
                                  "0x2001,0,VARIABLE,UNSIGNED8,Elsewhere,9\n");
    const CsvImport run = importCsv(db, path);
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QLatin1String("in.csv")), qPrintable(run.errors.first()));
    QCOMPARE(db->getIndexList(0), QList<quint16>{0x2100});
    QVERIFY(run.copyList.isEmpty());
}

// A VAR's one row carries its description from the object or, when that has none, from its
// sub-index 0; reading gives it to both, as it gives them the name. A sub-index 0 row of a
// RECORD keeps its own.
void tst_Icsv::varDescriptionWhereverKept_data()
{
    QTest::addColumn<QString>("onObject");
    QTest::addColumn<QString>("onSub");
    QTest::addColumn<QString>("written");
    QTest::newRow("on sub-index 0 only") << QString() << "Seconds powered" << "Seconds powered";
    QTest::newRow("on the object only") << "Of the motor" << QString() << "Of the motor";
    QTest::newRow("on both, the object's wins") << "Of the motor" << "own text" << "Of the motor";
}

void tst_Icsv::varDescriptionWhereverKept()
{
    QFETCH(QString, onObject);
    QFETCH(QString, onSub);
    QFETCH(QString, written);
    QVERIFY(db->addIndex(0, 0x2102, object(QStringLiteral("Operating time"), 7, onObject)));
    Sub time = sub(QStringLiteral("Operating time"), 7, QStringLiteral("ro"), QStringLiteral("0"));
    time.description = onSub;
    QVERIFY(db->addSubIndex(0, 0x2102, 0, time));
    // A RECORD beside the VAR shows that a sub-index 0 row of a compound object keeps its own
    // description.
    QVERIFY(db->addIndex(0, 0x2103, object(QStringLiteral("Record"), 9)));
    Sub count = sub(QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("1"));
    count.description = QStringLiteral("entries");
    QVERIFY(db->addSubIndex(0, 0x2103, 0, count));
    QVERIFY(db->addSubIndex(0, 0x2103, 1, sub(QStringLiteral("Entry"), 5, QStringLiteral("ro"), QStringLiteral("1"))));

    const QString text = writeIcsv();
    // Field 11 is the description column; value() gives an empty string when the row has fewer
    // fields.
    QCOMPARE(row(text, "0x2102", "0x00").value(11), written);
    QVERIFY(importCsv(db, dir->filePath(QStringLiteral("dev.icsv")), 1).succeeded);
    Object backObject;
    Sub back;
    QVERIFY(db->getIndex(1, 0x2102, backObject));
    QVERIFY(db->getSubIndex(1, 0x2102, 0, back));
    QCOMPARE(backObject.description, written);
    QCOMPARE(back.description, written);
    QVERIFY(db->getSubIndex(1, 0x2103, 0, back));
    QCOMPARE(back.description, QStringLiteral("entries"));
}

// Applies the reading rules to every object of line from that the writer wrote and compares the
// result with line to. It returns the first difference as text, object part before sub-objects, or
// an empty string.
QString tst_Icsv::compareRoundTrip(quint8 from, quint8 to)
{
    // The code of the type named U8S, looked up once for all calls; a result of 0 switches the U8S
    // rule below off.
    static const quint16 u8s = COHelper::mapDataTypeString(QStringLiteral("U8S"));
    // An object without sub-index 0 has no row to carry it (an empty ARRAY of a device file).
    QList<quint16> written;
    // Only 0x1000 to 0xFFFF is compared, the range of the indices the writer and the EDS carry.
    for (quint16 i : db->getIndexList(from, 0x1000, 0xFFFF)) {
        if (db->hasSubIndex(from, i, 0))
            written.append(i);
    }
    // Line to must hold exactly the objects that had a sub-index 0, in the same order.
    if (written != db->getIndexList(to, 0x1000, 0xFFFF)) {
        QStringList a, b;
        for (quint16 i : written)
            a << QString::number(i, 16);
        for (quint16 i : db->getIndexList(to, 0x1000, 0xFFFF))
            b << QString::number(i, 16);
        return QStringLiteral("different object lists:\n%1\n%2").arg(a.join(QLatin1Char(' ')), b.join(QLatin1Char(' ')));
    }
    for (quint16 index : std::as_const(written)) {
        Object o, b;
        db->getIndex(from, index, o);
        db->getIndex(to, index, b);
        // An ARRAY (8) or RECORD (9) keeps name, type and description in its own object row; a VAR
        // takes its name and type from sub-index 0.
        const bool compound = o.objecttype == 8 || o.objecttype == 9;
        Sub sub0;
        db->getSubIndex(from, index, 0, sub0);
        const QString where = QStringLiteral("0x%1: ").arg(index, 4, 16, QLatin1Char('0'));
        // Placeholders in the name are expanded on writing with the index and sub-index 0, so the
        // read name is the expanded one.
        const QString objectName = compound ? o.name : sub0.name;
        // A VAR's one row carries the object's description, or else its sub-index 0's, and
        // gives it to both.
        const QString varDescription =
            expectedDescription(!o.description.isEmpty() || compound ? o.description : sub0.description);
        // A type without a name travels as its code.
        if (b.name != Helper::substituteVariables(objectName, index, 0, 0) || b.objecttype != o.objecttype
            || b.datatype != (compound ? o.datatype : sub0.datatype)
            || b.description != varDescription)
            return where + QStringLiteral("object %1 %2 %3 \"%4\"").arg(b.name).arg(b.objecttype).arg(b.datatype).arg(b.description);
        // The sub-index lists of both lines must match exactly.
        if (db->getSubIndexList(from, index) != db->getSubIndexList(to, index))
            return where + QStringLiteral("different sub-index lists");
        for (quint8 s : db->getSubIndexList(from, index)) {
            Sub e, r;
            db->getSubIndex(from, index, s, e);
            db->getSubIndex(to, index, s, r);
            // What the reading rules make of what the writer wrote.
            e.name = Helper::substituteVariables(e.name, index, s, 0);
            // Only a Variable (2) keeps its varname, expanded; the others lose it. The
            // implementation becomes 2 when a varname is left, else 0.
            e.varname = e.implementation == 2 ? Helper::substituteVariables(e.varname, index, s, 0) : QString();
            e.implementation = e.varname.isEmpty() ? 0 : 2;
            // Sub-index 0 of an ARRAY or RECORD reads back as UNSIGNED8. In the CANopen PDO
            // mapping parameter ranges 0x1600–0x17FF and 0x1A00–0x1BFF, a writable one is
            // implementation 0.
            if (s == 0 && compound) {
                e.datatype = 5;
                if (((index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF))
                    && e.accesstype == QLatin1String("rw"))
                    e.implementation = 0;
            }
            e.accesstype = COHelper::normalizeAccessType(e.accesstype);
            // A U8S type or const access makes a ManagedConst (1).
            if ((u8s != 0 && e.datatype == u8s) || e.accesstype == QLatin1String("const"))
                e.implementation = 1;
            Sub original;
            db->getSubIndex(from, index, s, original);
            // The original implementation then decides. VirtualObject (3) is kept. A DOMAIN (15)
            // becomes a Variable, with v_ plus the decimal index and sub-index when it has no
            // varname (0x2000 sub 3 gives v_81923). Otherwise a valid value is kept, unless it is
            // Variable without a varname.
            if (original.implementation == 3) {
                e.implementation = 3;
            } else if (e.datatype == 15) {
                e.implementation = 2;
                if (e.varname.isEmpty())
                    e.varname = QStringLiteral("v_%1%2").arg(index).arg(s);
            } else if (original.implementation <= 3 && (original.implementation != 2 || !e.varname.isEmpty())) {
                // The implementation column says how the sub-object was kept.
                e.implementation = original.implementation;
            }
            // A type of 0 means the row named none: sub-index 0 takes UNSIGNED8, and an entry
            // whatever line to holds.
            if (e.datatype == 0)
                e.datatype = s == 0 ? 5 : r.datatype; // a sub-object takes the array's type then
            // The default is expected in the ICSV form, so a stored 0xFFFFFFFF of UNSIGNED32 is
            // expected as 4294967295.
            e.defaultvalue = CsvFormat::normalizedValue(original.datatype, original.defaultvalue, false);
            // A VAR's sub-index 0 gets the description chosen for the object row above; other
            // sub-objects get their own, as writing and reading leave it.
            e.description = s == 0 && !compound ? varDescription : expectedDescription(e.description);
            QString low, high;
            // Empty limits are expected as the type's own limits, which the reader fills in.
            COHelper::getDefaultLimits(e.datatype, low, high);
            if (e.lowlimit.isEmpty())
                e.lowlimit = low;
            if (e.uplimit.isEmpty())
                e.uplimit = high;
            // Only the low 16 bits of size survive the list, so a size of 0x10005 would be
            // expected as 5.
            e.size &= 0xFFFF;
            // Fifteen fields, in the same order on both sides; joining them with | shows the
            // differing field in the failure message.
            const QStringList expected = {e.name, QString::number(e.datatype), e.accesstype, e.pdomapping.getCSVStringValue(),
                                          e.defaultvalue, QString::number(e.defaultineds), QString::number(e.writedefaulttoeds),
                                          QString::number(e.limitineds), e.lowlimit, e.uplimit, QString::number(e.size),
                                          QString::number(e.implementation), e.varname, e.description,
                                          QString::number(e.nvstorage)};
            const QStringList got = {r.name, QString::number(r.datatype), r.accesstype, r.pdomapping.getCSVStringValue(),
                                     r.defaultvalue, QString::number(r.defaultineds), QString::number(r.writedefaulttoeds),
                                     QString::number(r.limitineds), r.lowlimit, r.uplimit, QString::number(r.size),
                                     QString::number(r.implementation), r.varname, r.description,
                                     QString::number(r.nvstorage)};
            if (expected != got)
                return where + QStringLiteral("sub %1\nexpected %2\ngot      %3")
                                   .arg(s).arg(expected.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
        }
    }
    return QString();
}

void tst_Icsv::roundTripFixture()
{
    QVERIFY(buildFixture(db));
    // What the fixture lacks: separators and quotes in names and descriptions, a line break
    // in a name, every implementation, non-volatile storage, sizes, large values, and a
    // manufacturer's data type, which has no name.
    QVERIFY(db->addIndex(0, 0x2200, object(QStringLiteral("Tricky, \"quoted\" record"), 9,
                                           QStringLiteral("Line one,\r\nline \"two\"\n\n  spaced   out  "))));
    QVERIFY(db->addSubIndex(0, 0x2200, 0, sub(QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("4"))));
    Sub a = sub(QStringLiteral("Name with\nbreak, comma"), 9, QStringLiteral("rw"), QStringLiteral("a,b \"c\""));
    a.size = 12;
    a.nvstorage = true;
    a.description = QStringLiteral("desc, with comma");
    QVERIFY(db->addSubIndex(0, 0x2200, 1, a));
    // An UNSIGNED64 (27) default above 32 bits keeps its hex form in the list; the varname
    // placeholder is expanded on writing.
    Sub b = sub(QStringLiteral("Application value"), 27, QStringLiteral("rww"), QStringLiteral("0x123456789"),
                PDOMapping::Default);
    b.implementation = 2;
    b.varname = QStringLiteral("app_$S");
    b.defaultineds = false;
    b.writedefaulttoeds = 2;
    QVERIFY(db->addSubIndex(0, 0x2200, 2, b));
    Sub c = sub(QStringLiteral("Virtual"), 4, QStringLiteral("rw"), QStringLiteral("-7"));
    c.implementation = 3;
    c.limitineds = true;
    c.lowlimit = QStringLiteral("-10");
    c.uplimit = QStringLiteral("10");
    QVERIFY(db->addSubIndex(0, 0x2200, 3, c));
    Sub d = sub(QStringLiteral("Constant"), 8, QStringLiteral("const"), QStringLiteral("2.5"));
    d.implementation = 1;
    QVERIFY(db->addSubIndex(0, 0x2200, 4, d));
    // A VAR whose sub-index 0 has type 0x40 makes the list write the type as its code, 0x0040.
    QVERIFY(db->addIndex(0, 0x2300, object(QStringLiteral("Complex"), 7, QString())));
    QVERIFY(db->addSubIndex(0, 0x2300, 0, sub(QStringLiteral("Complex"), 0x40, QStringLiteral("rw"), QStringLiteral("0x0"))));

    const QString text = writeIcsv();
    QVERIFY(!text.startsWith(QLatin1String("<error")));
    QCOMPARE(row(text, "0x2300", "0x00").value(3), QStringLiteral("0x0040"));
    // 0 to 0xFFFF lets every written object back in; compareRoundTrip then checks from 0x1000 up.
    const CsvImport run = importCsv(db, dir->filePath(QStringLiteral("dev.icsv")), 1, 0, 0xFFFF);
    QVERIFY(run.succeeded);
    QCOMPARE(run.errors, QStringList());
    const QString difference = compareRoundTrip(0, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_Icsv::generatedListGivesSameEds()
{
    QVERIFY(buildFixture(db));
    // What the list has no column for: a VAR object's own name and description beside its
    // sub-object's, and the refuse flags.
    Object var;
    QVERIFY(db->getIndex(0, 0x2100, var));
    var.name = QStringLiteral("Text");
    QVERIFY(db->addIndex(0, 0x2100, var));
    Sub flagged;
    QVERIFY(db->getSubIndex(0, 0x2100, 0, flagged));
    flagged.refuseread = flagged.refusewrite = false;
    QVERIFY(db->addSubIndex(0, 0x2100, 0, flagged));
    QVERIFY(db->getSubIndex(0, 0x6000, 0, flagged));
    // A VAR's sub-index 0 description has no place beside the object's in the list, so it is
    // cleared.
    flagged.description.clear();
    QVERIFY(db->addSubIndex(0, 0x6000, 0, flagged));
    // A read-only text kept as a managed constant, and a managed variable of "const" access.
    QVERIFY(db->addIndex(0, 0x2300, object(QStringLiteral("Version text"), 7)));
    Sub text = sub(QStringLiteral("Version text"), 9, QStringLiteral("ro"), QStringLiteral("v1.0"));
    text.implementation = 1;
    QVERIFY(db->addSubIndex(0, 0x2300, 0, text));
    QVERIFY(db->addIndex(0, 0x2301, object(QStringLiteral("Limit"), 7)));
    QVERIFY(db->addSubIndex(0, 0x2301, 0, sub(QStringLiteral("Limit"), 6, QStringLiteral("rww"), QStringLiteral("3"),
                                              PDOMapping::RPDO)));
    QVERIFY(!writeIcsv().startsWith(QLatin1String("<error")));
    QVERIFY(importCsv(db, dir->filePath(QStringLiteral("dev.icsv")), 1, 0, 0xFFFF).succeeded);
    Sub back;
    // A read-only text kept as implementation 1 comes back as ManagedConst. A rww sub-object with
    // no varname keeps rww and comes back as ManagedVariable (0).
    QVERIFY(db->getSubIndex(1, 0x2300, 0, back));
    QCOMPARE(back.implementation, quint8(1));
    QVERIFY(db->getSubIndex(1, 0x2301, 0, back));
    QCOMPARE(back.accesstype, QStringLiteral("rww"));
    QCOMPARE(back.implementation, quint8(0));

    // The device description settings are the line's own; the objects must be the same.
    // The list writes numbers in decimal.
    const auto objects = [](const QString &path) {
        QString text = readText(path);
        text = text.mid(text.indexOf(QLatin1String("[MandatoryObjects]")));
        static const QRegularExpression hex(QStringLiteral("DefaultValue=0x([0-9A-Fa-f]+)"));
        QRegularExpressionMatch m;
        // Each pass replaces the first hex match left; a replaced value no longer matches, so the
        // loop ends when none remains.
        while ((m = hex.match(text)).hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(),
                         QStringLiteral("DefaultValue=%1").arg(m.captured(1).toULongLong(nullptr, 16)));
        return text;
    };
    const GeneratorRun first = EdsTest::generate(db, dir->path(), QStringLiteral("first"), 0);
    const GeneratorRun again = EdsTest::generate(db, dir->path(), QStringLiteral("again"), 1);
    QVERIFY(!first.error && !again.error);
    // A minimum length keeps two empty or cut-off texts from comparing equal.
    QVERIFY(objects(first.path).size() > 100);
    QCOMPARE(objects(again.path), objects(first.path));
}

void tst_Icsv::documentationTableRefused()
{
    QVERIFY(buildFixture(db));
    CSVGenerator generator;
    QString error;
    QVERIFY2(runGenerator(generator, db, dir->path(), QStringLiteral("dev"), 0, false, &error), qPrintable(error));
    const CsvImport run = importCsv(db, dir->filePath(QStringLiteral("dev.csv")), 1, 0, 0xFFFF);
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QLatin1String("CSV documentation table")), qPrintable(run.errors.first()));
    QVERIFY(db->getIndexList(1, 0, 0xFFFF).isEmpty());
}

// One data row per corpus file, named by its file name; without any file the whole test is
// skipped.
void tst_Icsv::roundTripCorpus_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        QSKIP("The EDS corpus is not available");
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void tst_Icsv::roundTripCorpus()
{
    QFETCH(QString, path);
    // Only objects 0x1000 to 0xFFFF of the device file are imported.
    QVERIFY(EdsTest::import(db, path, 0, false, 0x1000, 0xFFFF).succeeded);
    QVERIFY(!db->getIndexList(0).isEmpty());
    QVERIFY(!writeIcsv().startsWith(QLatin1String("<error")));
    // The program's own list of a real device reads back without a remark.
    const CsvImport run = importCsv(db, dir->filePath(QStringLiteral("dev.icsv")), 1, 0, 0xFFFF);
    QVERIFY(run.succeeded);
    QCOMPARE(run.errors, QStringList());
    const QString difference = compareRoundTrip(0, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Runs all test functions without a GUI application object.
QTEST_GUILESS_MAIN(tst_Icsv)
#include "tst_icsv.moc"
