/*
 * Tests HWUIParser, which reads an INI-style hardware description into a list of ItemData. Only
 * sections with a known lower-case type become items, and a generalinfo section never does. A list
 * section also reads a "<name>_values" array as its choices. Each test writes its text into a new
 * numbered file in a temporary directory and parses it there. The tests also check what a second
 * parse does to the items of the first.
 */
#include "hwuiparser.h"

#include <QTemporaryDir>
#include <QTest>

class TestHWUIParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void settingsAndChoices();
    void sectionsWithoutKnownType_data();
    void sectionsWithoutKnownType();
    void quotedCommaAndDefaults();
    void choicesBoundByFile();
    void secondFileReplacesFirst();
    void missingFile();

private:
    QString write(const QByteArray &text);
    QList<HWUIParser::ItemData> parse(const QByteArray &text);

    QTemporaryDir dir;
    // Numbers the written files, hw1.ini, hw2.ini and so on, so a second write in one test never
    // overwrites the first.
    int files = 0;
};

void TestHWUIParser::init()
{
    QVERIFY(dir.isValid());
}

QString TestHWUIParser::write(const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("hw%1.ini").arg(++files));
    QFile file(path);
    // A failed open or a short write stops the whole run, since parsing a partial file would make
    // every comparison meaningless.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QList<HWUIParser::ItemData> TestHWUIParser::parse(const QByteArray &text)
{
    HWUIParser parser;
    // A parse failure here is fatal because every caller of this helper expects success. Tests
    // that check the return value call the parser directly.
    if (!parser.setUIFileAndParse(write(text)))
        qFatal("parse reported failure");
    return parser.items();
}

void TestHWUIParser::settingsAndChoices()
{
    // generalinfo is dropped despite its list type. Only A's values array becomes choices;
    // B_values is ignored because B is an entry.
    const auto items = parse("[generalinfo]\ntype=list\nvisualname=Not a setting\n"
                             "[A]\ntype=list\nvisualname=Bit rate\ndbkey=hw_bitrate\ndefine=HW_BITRATE\n"
                             "description=CAN bit rate\nextended_description=kbit/s\nrequired=yes\nmulti=1\n"
                             "[A_values]\nsize=2\n1\\dbvalue=125\n1\\define=BR_125\n1\\description=125 kbit/s\n"
                             "2\\dbvalue=250\n2\\define=BR_250\n2\\description=250 kbit/s\n"
                             "[B]\ntype=entry\nvisualname=Clock\ndbkey=hw_clock\n"
                             "[B_values]\nsize=1\n1\\dbvalue=ignored\n");
    QCOMPARE(items.size(), 2);
    const HWUIParser::ItemData &a = items.at(0);
    QCOMPARE(a.type, HWUIParser::List);
    QCOMPARE(a.visualName, QStringLiteral("Bit rate"));
    QCOMPARE(a.dbKey, QStringLiteral("hw_bitrate"));
    QCOMPARE(a.define, QStringLiteral("HW_BITRATE"));
    QCOMPARE(a.description, QStringLiteral("CAN bit rate"));
    QCOMPARE(a.extendedDescription, QStringLiteral("kbit/s"));
    QCOMPARE(a.required, QStringLiteral("yes"));
    QVERIFY(a.multi);
    // Parsing fills no value; only defaultValue comes from the file.
    QVERIFY(!a.value.isValid());
    QCOMPARE(a.choices.size(), 2);
    QCOMPARE(a.choices.at(1).dbValue, QStringLiteral("250"));
    QCOMPARE(a.choices.at(1).define, QStringLiteral("BR_250"));
    QCOMPARE(a.choices.at(1).description, QStringLiteral("250 kbit/s"));
    const HWUIParser::ItemData &b = items.at(1);
    QCOMPARE(b.type, HWUIParser::Entry);
    QCOMPARE(b.dbKey, QStringLiteral("hw_clock"));
    QVERIFY(!b.multi);
    QVERIFY(b.choices.isEmpty()); // only list settings read an array
}

void TestHWUIParser::sectionsWithoutKnownType_data()
{
    QTest::addColumn<QByteArray>("typeLine");
    QTest::newRow("capital letter") << QByteArray("type=Checkbox\n");
    QTest::newRow("no type") << QByteArray();
    QTest::newRow("unknown") << QByteArray("type=slider\n");
}

void TestHWUIParser::sectionsWithoutKnownType()
{
    QFETCH(QByteArray, typeLine);
    // Section A is dropped for each type line, so only B remains. The type is matched
    // case-sensitively, so Checkbox is refused, and multi=false reads as off.
    const auto items = parse("[A]\n" + typeLine + "dbkey=a\n[B]\ntype=checkbox\ndbkey=b\nmulti=false\n");
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).dbKey, QStringLiteral("b"));
    QCOMPARE(items.at(0).type, HWUIParser::Checkbox);
    QVERIFY(!items.at(0).multi);
}

void TestHWUIParser::quotedCommaAndDefaults()
{
    // The quotes keep the comma inside one description instead of splitting it into a list. A
    // missing default stays an invalid QVariant rather than an empty string.
    const auto items = parse("[A]\ntype=checkbox\ndescription=\"Filter, FullCAN\"\ndefault=1\n"
                             "[B]\ntype=entry\n");
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).description, QStringLiteral("Filter, FullCAN"));
    QCOMPARE(items.at(0).defaultValue, QVariant(QStringLiteral("1")));
    QVERIFY(!items.at(1).defaultValue.isValid());
    QVERIFY(items.at(1).description.isEmpty());
}

// The file's array size is outside input: a huge or empty one never makes up choices.
void TestHWUIParser::choicesBoundByFile()
{
    // A's size claims two billion entries but only entry 1 exists, so it gets one choice. B's size
    // of 0 yields none even with an entry 1 present. C has no values section at all.
    const auto items = parse("[A]\ntype=list\n[A_values]\nsize=2000000000\n1\\dbvalue=x\n"
                             "[B]\ntype=list\n[B_values]\nsize=0\n1\\dbvalue=y\n"
                             "[C]\ntype=list\n");
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).choices.size(), 1);
    QCOMPARE(items.at(0).choices.at(0).dbValue, QStringLiteral("x"));
    QVERIFY(items.at(1).choices.isEmpty());
    QVERIFY(items.at(2).choices.isEmpty());
}

void TestHWUIParser::secondFileReplacesFirst()
{
    HWUIParser parser;
    QVERIFY(parser.setUIFileAndParse(write("[A]\ntype=entry\n[B]\ntype=entry\n")));
    QCOMPARE(parser.items().size(), 2);
    // A second parse replaces the items of the first rather than adding to them: two items become
    // one.
    QVERIFY(parser.setUIFileAndParse(write("[C]\ntype=checkbox\ndbkey=c\n")));
    QCOMPARE(parser.items().size(), 1);
    QCOMPARE(parser.items().at(0).dbKey, QStringLiteral("c"));
}

void TestHWUIParser::missingFile()
{
    HWUIParser parser;
    QVERIFY(parser.setUIFileAndParse(write("[A]\ntype=entry\n")));
    // A missing file still reports success but clears the items left from the previous parse.
    QVERIFY(parser.setUIFileAndParse(dir.filePath(QStringLiteral("missing.ini"))));
    QVERIFY(parser.items().isEmpty());
}

// The parser needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHWUIParser)
#include "tst_hwuiparser.moc"
