/*
 * Tests DbcReader, which parses DBC text into a DbcDatabase and reports one error code plus
 * warnings of the form "file:line: text" for each statement it skips. Each test runs twice through
 * the global fromFile column: once through parseData with the name test.dbc and once by writing
 * the bytes to a temporary file read with parseFile. describe flattens a database into one line
 * per message and signal, so one string compares all parsed content. DbcWriter output is read back
 * for a hand-built database and for every file of an optional corpus, and must give the same
 * description with no warnings.
 */
#include "dbckit/dbcreader.h"
#include "corpuspath.h"
#include "dbckit/dbcwriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// One line per message and signal, so that a table row shows the whole parsed content.
static QString describe(const DbcDatabase &db)
{
    // Fields describe leaves out (scaling, limits, units, attribute definitions) are compared
    // directly in writerRoundTrip.
    QStringList out;
    for (const DbcMessage &m : db.messages) {
        // Message line: "BO id name dlc", then the quoted comment, each attribute as name=value
        // and the transmitters joined by commas.
        out << QStringLiteral("BO %1 %2 %3").arg(m.id).arg(m.name).arg(m.dlc)
                   + (m.comment.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(m.comment));
        for (const DbcAttributeValue &a : m.attributes)
            out.last() += QStringLiteral(" %1=%2").arg(a.name, a.value);
        if (!m.transmitters.isEmpty())
            out.last() += QStringLiteral(" sent by %1").arg(m.transmitters.join(QLatin1Char(',')));
        for (const DbcSignal &s : m.signalList) {
            // @0 marks big-endian and @1 little-endian as in DBC itself; low is lowestBit(), the
            // smallest bit number the signal covers.
            QString line = QStringLiteral(" SG %1%2 %3|%4@%5%6 low%7")
                               .arg(s.name,
                                    s.multiplexIndicator.isEmpty() ? QString() : QLatin1Char(' ') + s.multiplexIndicator)
                               .arg(s.startBit).arg(s.length)
                               .arg(s.bigEndian ? 0 : 1).arg(s.isSigned ? '-' : '+')
                               .arg(s.lowestBit());
            if (!s.comment.isEmpty())
                line += QStringLiteral(" \"%1\"").arg(s.comment);
            for (const DbcAttributeValue &a : s.attributes)
                line += QStringLiteral(" %1=%2").arg(a.name, a.value);
            // Multiplexer and value ranges come from SG_MUL_VAL_ statements.
            if (!s.multiplexerName.isEmpty())
                line += QStringLiteral(" by %1 %2").arg(s.multiplexerName, s.multiplexerRanges.join(QLatin1Char(',')));
            out << line;
        }
    }
    return out.join(QLatin1Char('\n'));
}

class tst_DbcReader : public QObject
{
    Q_OBJECT

private:
    // Returns false when the file cannot be written, which parse() compares against the row's
    // expected success. The memory path passes test.dbc so its warnings carry the same name as the
    // file once its folder is cut off.
    bool parse(DbcReader &reader, const QByteArray &data)
    {
        QFETCH_GLOBAL(bool, fromFile);
        if (!fromFile)
            return reader.parseData(data, QStringLiteral("test.dbc"));
        const QString path = dir.filePath(QStringLiteral("test.dbc"));
        QFile file(path);
        // Truncate matters because every row writes the same file, and a longer earlier row would
        // otherwise leave its tail.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
            return false;
        file.close();
        return reader.parseFile(path);
    }

    // Lives as long as the test object; every row of the file run reuses test.dbc in it.
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase_data();
    void parse_data();
    void parse();
    void unreadableFile();
    void writerRoundTrip();
    void corpusRoundTrip_data();
    void corpusRoundTrip();
};

// Every test function runs once per row here.
void tst_DbcReader::initTestCase_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("memory") << false;
    QTest::newRow("file") << true;
}

// error holds a DbcReader error value as int, warnings are compared without their folder, and
// content is what describe prints on success.
void tst_DbcReader::parse_data()
{
    QTest::addColumn<QByteArray>("dbc");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("content");

    // A usual header whose sections must give neither content nor warnings.
    const QByteArray head = "VERSION \"\"\n\nNS_ : \n\tNS_DESC_\n\tCM_\n\tBA_\n\nBS_:\n\nBU_: A B\n\n";

    // The identifier 2566834688 is above 2^31 and comes back as written; little-endian signals
    // have their lowest bit at the start bit.
    QTest::newRow("messages and signals")
        << head + "BO_ 100 First: 8 A\n SG_ a : 8|8@1+ (1,0) [0|255] \"\" B\n SG_ b : 0|8@1- (0.5,-3) [-1|1] \"km/h\" A,B\n\n"
                  "BO_ 2566834688 Ext: 8 A\n SG_ c : 0|16@1+ (1,0) [0|0] \"\" B\n"
        << int(DbcReader::NoError) << QStringList()
        << "BO 100 First 8\n SG a 8|8@1+ low8\n SG b 0|8@1- low0\nBO 2566834688 Ext 8\n SG c 0|16@1+ low0";
    // No blank line is needed between one message's signals and the next BO_.
    QTest::newRow("BO_ right after the signals of the previous message")
        << head + "BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\nBO_ 2 Two: 8 A\n SG_ b : 0|8@1+ (1,0) [0|0] \"\" B\n"
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8\n SG a 0|8@1+ low0\nBO 2 Two 8\n SG b 0|8@1+ low0";
    // Comment text keeps its line breaks, \" stands for a quote, two BA_ statements can share a
    // line, and a STRING value shows without its quotes; BA_DEF_ and BA_DEF_DEF_ add nothing to
    // the content.
    QTest::newRow("comments over several lines, escaped quotes, attributes")
        << head + "BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\n\n"
                  "CM_ BO_ 1 \"first\nsecond\nthird\";\nCM_ SG_ 1 a \"say \\\"hi\\\"\nand more\";\n"
                  "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 65535;\nBA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 1 100;\nBA_ \"SPN\" SG_ 1 a 190; BA_ \"Name\" SG_ 1 a \"x y\";\n"
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8 \"first\nsecond\nthird\" GenMsgCycleTime=100\n SG a 0|8@1+ low0 \"say \"hi\"\nand more\" SPN=190 Name=x y";
    // Bytes that are not UTF-8 are read as Windows-1252, so 0x80 becomes the euro sign, and CRLF
    // ends lines without leaving a CR in the text.
    QTest::newRow("CRLF and Windows-1252")
        << QByteArray("BO_ 1 One: 8 A\r\n SG_ a : 0|8@1+ (1,0) [0|0] \"\xb0" "C\" B\r\n\r\nCM_ SG_ 1 a \"\x80 5\";\r\n")
        << int(DbcReader::NoError) << QStringList()
        << QString::fromUtf8("BO 1 One 8\n SG a 0|8@1+ low0 \"\u20ac 5\"");
    QTest::newRow("multiplexed signals")
        << QByteArray("BO_ 1 Mux: 8 A\n SG_ sel M : 0|8@1+ (1,0) [0|0] \"\" B\n SG_ x m0 : 8|8@1+ (1,0) [0|0] \"\" B\n SG_ y m1M : 8|4@1+ (1,0) [0|0] \"\" B\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 Mux 8\n SG sel M 0|8@1+ low0\n SG x m0 8|8@1+ low8\n SG y m1M 8|4@1+ low8";
    // Big-endian bits run downward in a byte, then on to the next byte: 19|4 covers 19 to 16, and
    // 33|6 covers 33, 32 and 47 to 44, so the lowest bits are 0, 16 and 32.
    QTest::newRow("big-endian signals: lowest bit covered")
        << QByteArray("BO_ 1 Moto: 8 A\n SG_ w : 7|16@0+ (1,0) [0|0] \"\" B\n SG_ n : 19|4@0+ (1,0) [0|0] \"\" B\n SG_ x : 33|6@0+ (1,0) [0|0] \"\" B\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 Moto 8\n SG w 7|16@0+ low0\n SG n 19|4@0+ low16\n SG x 33|6@0+ low32";
    // Warnings count lines from 1. The message BO_ 2 is skipped with its signal c, and c gets no
    // warning of its own.
    QTest::newRow("lines with too few fields are skipped")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : 0|8@1+\n SG_ b : 8|8@1+ (1,0) [0|0] \"\" B\nBO_ 2\n SG_ c : 0|8@1+ (1,0) [0|0] \"\" B\n\nBA_ \"X\" BO_;\nCM_ SG_ 1 b;\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:2: the signal has too few fields and was skipped",
                       "test.dbc:4: the message has too few fields and was skipped with its signals",
                       "test.dbc:7: the attribute value has an unexpected form and was skipped",
                       "test.dbc:8: the comment has no text in double quotes and was skipped"}
        << "BO 1 One 8\n SG b 8|8@1+ low8";
    // Signal a has a start bit that is no number and b has byte order 2. The second c and the
    // whole message with repeated identifier 1, including signal d, are dropped. SG_ e is warned
    // as standing outside a message because it follows the comment and attribute statements.
    QTest::newRow("numbers that are none, repeats, unknown targets")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : x|8@1+ (1,0) [0|0] \"\" B\n SG_ b : 0|8@2+ (1,0) [0|0] \"\" B\n SG_ c : 0|8@1+ (1,0) [0|0] \"\" B\n SG_ c : 8|8@1+ (1,0) [0|0] \"\" B\n"
                      "BO_ 1 Again: 8 A\n SG_ d : 0|8@1+ (1,0) [0|0] \"\" B\n\n"
                      "CM_ SG_ 1 zz \"no such signal\";\nBA_ \"SPN\" SG_ 7 c 1;\n SG_ e : 0|8@1+ (1,0) [0|0] \"\" B\nGARBAGE here\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:2: the signal a has a field that is no number and was skipped",
                       "test.dbc:3: the signal b has a field that is no number and was skipped",
                       "test.dbc:5: the signal c is already defined in message One and was skipped",
                       "test.dbc:6: the message repeats identifier 1 of line 1 and was skipped with its signals",
                       "test.dbc:9: the comment names signal zz, which message One does not have; it was skipped",
                       "test.dbc:10: the BA_ statement names message 7, which is not defined; it was skipped",
                       "test.dbc:11: the signal stands outside a message and was skipped",
                       "test.dbc:12: \"GARBAGE\" is no DBC statement"}
        << "BO 1 One 8\n SG c 0|8@1+ low0";
    // 010 is read as decimal 10, while 0x8 and -1 are refused with their messages and signals.
    QTest::newRow("lengths are decimal")
        << QByteArray("BO_ 1 One: 010 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\n"
                      "BO_ 2 Two: 0x8 A\n SG_ b : 0|8@1+ (1,0) [0|0] \"\" B\nBO_ 3 Three: -1 A\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:3: the message's identifier or length is no number; it was skipped with its signals",
                       "test.dbc:5: the message's identifier or length is no number; it was skipped with its signals"}
        << "BO 1 One 10\n SG a 0|8@1+ low0";
    // A missing ";" is warned at the line where the statement began; only SPN=6 shows in the
    // content.
    QTest::newRow("statement cut short by the next one")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\n\nBA_ \"SPN\" SG_ 1 a 5\nBA_ \"SPN\" SG_ 1 a 6;\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:4: the BA_ statement ends without \";\""}
        << "BO 1 One 8\n SG a 0|8@1+ low0 SPN=6";
    // Forms other readers take.
    QTest::newRow("a message and its signals on one line")
        << QByteArray("BO_ 1 One: 8 A SG_ a : 0|8@1+ (1,0) [0|0] \"\" B SG_ b : 8|8@1+ (1,0) [0|0] \"\" B\n"
                      "BO_ 2 Two: 8 A\n SG_ c : 0|8@1+ (1,0) [0|0] \"\" B\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8\n SG a 0|8@1+ low0\n SG b 8|8@1+ low8\nBO 2 Two 8\n SG c 0|8@1+ low0";
    // Blanks around |, @ and the sign are accepted.
    QTest::newRow("byte order and sign as separate words")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : 0 | 8 @ 1 + (1,0) [0|0] \"\" B\n SG_ b : 8|8@1 - (1,0) [0|0] \"\" B\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8\n SG a 0|8@1+ low0\n SG b 8|8@1- low8";
    // A lone CR ends lines, and inside comment text it turns into \n.
    QTest::newRow("CR alone ends lines")
        << QByteArray("VERSION \"\"\rBU_: A\rBO_ 1 One: 8 A\r SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\r\rCM_ BO_ 1 \"two\rlines\";\r")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8 \"two\nlines\"\n SG a 0|8@1+ low0";
    // A backslash right before a quote that is followed, after blanks or a line break, by ";"
    // keeps the backslash and closes the text, unlike the mid-text \" of the comments row.
    QTest::newRow("backslash before the closing quote")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" B\n SG_ b : 8|8@1+ (1,0) [0|0] \"\" B\n\n"
                      "CM_ SG_ 1 a \"backslash: \\\";\nCM_ SG_ 1 b \"folder C:\\temp\\\"  ;  \nCM_ BO_ 1 \"at the end \\\"\n;\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8 \"at the end \\\"\n SG a 0|8@1+ low0 \"backslash: \\\"\n SG b 8|8@1+ low8 \"folder C:\\temp\\\"";
    // Limits beyond the range of double are taken without a warning.
    QTest::newRow("limits beyond the range of numbers")
        << QByteArray("BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [-1e400|1E+999] \"\" B\n SG_ b : 8|8@1+ (1,0) [1e-999|2] \"\" B\n")
        << int(DbcReader::NoError) << QStringList()
        << "BO 1 One 8\n SG a 0|8@1+ low0\n SG b 8|8@1+ low8";
    QTest::newRow("long names")
        << QByteArray("BO_ 1 Short_Message_Name_Cut_At_32: 8 A\n SG_ Short_Signal_Name_Cut_At_32_ch : 0|8@1+ (1,0) [0|0] \"\" B\n"
                      " SG_ Short_Signal_Name_Cut_At_0001 : 8|8@1+ (1,0) [0|0] \"\" B\n SG_ b : 16|8@1+ (1,0) [0|0] \"\" B\n\n"
                      "CM_ SG_ 1 Short_Signal_Name_Cut_At_32_ch \"first\";\n"
                      "BA_DEF_ SG_  \"SystemSignalLongSymbol\" STRING ;\nBA_DEF_ BO_  \"SystemMessageLongSymbol\" STRING ;\n"
                      "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"Short_Message_Name_Cut_At_32_Characters\";\n"
                      "BA_ \"SystemSignalLongSymbol\" SG_ 1 Short_Signal_Name_Cut_At_32_ch \"Short_Signal_Name_Cut_At_32_Characters_A\";\n"
                      "BA_ \"SystemSignalLongSymbol\" SG_ 1 Short_Signal_Name_Cut_At_0001 \"Short_Signal_Name_Cut_At_32_Characters_B\";\n"
                      "BA_ \"SystemSignalLongSymbol\" SG_ 1 b \"Short_Signal_Name_Cut_At_32_Characters_A\";\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:4: the long name Short_Signal_Name_Cut_At_32_Characters_A of signal b is taken by another signal of message Short_Message_Name_Cut_At_32_Characters; the short name was kept"}
        << "BO 1 Short_Message_Name_Cut_At_32_Characters 8\n SG Short_Signal_Name_Cut_At_32_Characters_A 0|8@1+ low0 \"first\"\n"
           " SG Short_Signal_Name_Cut_At_32_Characters_B 8|8@1+ low8\n SG b 16|8@1+ low16";
    // Both signals named Cut are kept, and comments, SPN values and long names naming Cut go in
    // definition order, first to the first. The second c, which no long name follows, is dropped
    // with a warning.
    QTest::newRow("short names shared until the long names are known")
        << QByteArray("BO_ 1 One: 8 A\n SG_ Cut : 0|8@1+ (1,0) [0|0] \"\" B\n SG_ Cut : 8|8@1+ (1,0) [0|0] \"\" B\n"
                      " SG_ c : 16|8@1+ (1,0) [0|0] \"\" B\n SG_ c : 24|8@1+ (1,0) [0|0] \"\" B\n\n"
                      "CM_ SG_ 1 Cut \"first\";\nCM_ SG_ 1 Cut \"second\";\n"
                      "BA_ \"SPN\" SG_ 1 Cut 1;\nBA_ \"SPN\" SG_ 1 Cut 2;\n"
                      "BA_ \"SystemSignalLongSymbol\" SG_ 1 Cut \"Cut_A\";\nBA_ \"SystemSignalLongSymbol\" SG_ 1 Cut \"Cut_B\";\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:5: the signal c is already defined in message One and was skipped"}
        << "BO 1 One 8\n SG Cut_A 0|8@1+ low0 \"first\" SPN=1\n SG Cut_B 8|8@1+ low8 \"second\" SPN=2\n SG c 16|8@1+ low16";
    // SG_MUL_VAL_ sets a signal's multiplexer and its value ranges, and BO_TX_BU_ sets the
    // transmitters. The empty BO_TX_BU_ is warned and leaves the earlier list in place.
    QTest::newRow("extended multiplexing and transmitters")
        << QByteArray("BO_ 1 Mux: 8 A\n SG_ sel M : 0|8@1+ (1,0) [0|0] \"\" B\n SG_ sub m0M : 8|8@1+ (1,0) [0|0] \"\" B\n"
                      " SG_ x m1 : 16|8@1+ (1,0) [0|0] \"\" B\n\n"
                      "BO_TX_BU_ 1 : A,B;\nSG_MUL_VAL_ 1 sub sel 0-0;\nSG_MUL_VAL_ 1 x sub 1-1, 3-5;\n"
                      "SG_MUL_VAL_ 1 zz sel 0-0;\nSG_MUL_VAL_ 1 x sub;\nBO_TX_BU_ 1 : ;\n")
        << int(DbcReader::NoError)
        << QStringList{"test.dbc:9: the extended multiplexing names signal zz, which message Mux does not have; it was skipped",
                       "test.dbc:10: the extended multiplexing has an unexpected form and was skipped",
                       "test.dbc:11: the transmitters have an unexpected form and were skipped"}
        << "BO 1 Mux 8 sent by A,B\n SG sel M 0|8@1+ low0\n SG sub m0M 8|8@1+ low8 by sel 0-0\n SG x m1 16|8@1+ low16 by sub 1-1,3-5";
    QTest::newRow("text left open")
        << QByteArray("BO_ 1 One: 8 A\n\nCM_ BO_ 1 \"never closed;\nBO_ 2 Two: 8 A\n")
        << int(DbcReader::FormatError) << QStringList() << "BO 1 One 8";
}

void tst_DbcReader::parse()
{
    QFETCH(QByteArray, dbc);
    QFETCH(int, error);
    QFETCH(QStringList, warnings);
    QFETCH(QString, content);

    DbcReader reader;
    // The return value must be true exactly when no error is expected.
    QCOMPARE(parse(reader, dbc), error == DbcReader::NoError);
    QCOMPARE(int(reader.error()), error);
    QStringList got = reader.warnings();
    for (QString &w : got)
        w = w.section(QLatin1Char('/'), -1); // the file's folder differs between runs
    QCOMPARE(got, warnings);
    if (error != DbcReader::NoError) {
        // On failure only the error text is checked; content is compared for successful rows
        // alone.
        QVERIFY(reader.errorString().contains(QLatin1String("test.dbc:3")));
        return;
    }
    QCOMPARE(describe(reader.database()), content);
}

// Both global rows read through parseFile here; the missing path must give FileError and appear in
// the message.
void tst_DbcReader::unreadableFile()
{
    DbcReader reader;
    QVERIFY(!reader.parseFile(dir.filePath(QStringLiteral("missing.dbc"))));
    QCOMPARE(reader.error(), DbcReader::FileError);
    QVERIFY(reader.errorString().contains(QLatin1String("missing.dbc")));
}

// The database covers INT, ENUM and STRING attribute definitions, a comment with a line break,
// quotes and a backslash, a 32-bit identifier, a signed scaled signal with a non-ASCII unit and a
// big-endian multiplexed signal.
void tst_DbcReader::writerRoundTrip()
{
    DbcDatabase db;
    db.version = QStringLiteral("1.0");
    db.nodes = {QStringLiteral("ECU")};
    DbcAttributeDefinition cycle;
    cycle.object = DbcAttributeDefinition::Object::Message;
    cycle.name = QStringLiteral("GenMsgCycleTime");
    cycle.minimum = QStringLiteral("0");
    cycle.maximum = QStringLiteral("65535");
    cycle.defaultValue = QStringLiteral("0");
    DbcAttributeDefinition sigType;
    sigType.object = DbcAttributeDefinition::Object::Signal;
    sigType.name = QStringLiteral("SigType");
    sigType.type = DbcAttributeDefinition::Type::Enum;
    sigType.enumValues = {QStringLiteral("Default"), QStringLiteral("StringDelimiter")};
    DbcAttributeDefinition varName;
    varName.object = DbcAttributeDefinition::Object::Signal;
    varName.name = QStringLiteral("vorlin_variable_name");
    varName.type = DbcAttributeDefinition::Type::String;
    db.attributeDefinitions = {cycle, sigType, varName};
    DbcMessage m;
    // 0x98FECA21 is 2566834721, the number the BA_ lines of the written text are searched for
    // below.
    m.id = 0x98FECA21;
    m.name = QStringLiteral("DM1");
    m.dlc = 8;
    m.comment = QStringLiteral("two\nlines with \"quotes\" and \\");
    m.attributes = {{QStringLiteral("GenMsgCycleTime"), QStringLiteral("1000")}};
    DbcSignal s;
    s.name = QStringLiteral("Lamp");
    s.startBit = 8;
    s.length = 2;
    s.factor = 0.1;
    s.offset = -40;
    s.maximum = 1e9;
    s.isSigned = true;
    s.unit = QStringLiteral("°C");
    s.attributes = {{QStringLiteral("SigType"), QStringLiteral("1")},
                    {QStringLiteral("vorlin_variable_name"), QStringLiteral("123")}};
    // s is reused: the second signal keeps Lamp's length, factor, offset, maximum and unit and
    // changes only what follows; clearing attributes keeps Lamp's values off it.
    m.signalList << s;
    s.name = QStringLiteral("Moto");
    s.bigEndian = true;
    s.isSigned = false;
    s.startBit = 23;
    s.multiplexIndicator = QStringLiteral("m3");
    s.attributes.clear();
    m.signalList << s;
    db.messages << m;

    const QByteArray text = DbcWriter::toText(db);
    DbcReader reader;
    QVERIFY2(parse(reader, text), qPrintable(reader.errorString()));
    QCOMPARE(reader.warnings(), QStringList());
    const DbcDatabase &back = reader.database();
    QCOMPARE(describe(back), describe(db));
    QCOMPARE(back.version, db.version);
    QCOMPARE(back.nodes, db.nodes);
    // Definitions must come back in order: index 1 is the ENUM and index 0 the INT with its
    // default.
    QCOMPARE(back.attributeDefinitions.size(), 3);
    QCOMPARE(back.attributeDefinitions.at(1).enumValues, sigType.enumValues);
    QCOMPARE(back.attributeDefinitions.at(0).defaultValue, QStringLiteral("0"));
    const DbcSignal &lamp = back.messages.at(0).signalList.at(0);
    QCOMPARE(lamp.factor, 0.1);
    QCOMPARE(lamp.offset, -40.0);
    QCOMPARE(lamp.maximum, 1e9);
    QCOMPARE(lamp.unit, QStringLiteral("°C"));
    // INT and ENUM values as numbers, STRING values quoted even when they look like numbers.
    QVERIFY(text.contains("BA_ \"SigType\" SG_ 2566834721 Lamp 1;"));
    QVERIFY(text.contains("BA_ \"vorlin_variable_name\" SG_ 2566834721 Lamp \"123\";"));
}

// Collects .dbc and .DBC files from both folders, sorted by name. When the corpus folder is
// missing, QSKIP in the data function skips the whole test.
void tst_DbcReader::corpusRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(qzwCorpusPath("/dbc"));
    for (const char *folder : {"features", "vehicles"}) {
        const QDir d(corpus.filePath(QLatin1String(folder)));
        const QStringList files = d.entryList({QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + f)) << d.filePath(f);
    }
    if (!corpus.exists())
        QSKIP(qPrintable(QStringLiteral("no DBC corpus at %1").arg(corpus.path())));
}

// The memory row is skipped so each corpus file is read once. A file the reader refuses must fail
// with FormatError. Otherwise the written text, read again, must give no warnings and the same
// description.
void tst_DbcReader::corpusRoundTrip()
{
    QFETCH_GLOBAL(bool, fromFile);
    if (!fromFile)
        QSKIP("read from the corpus files once");
    QFETCH(QString, path);
    DbcReader first;
    if (!first.parseFile(path)) {
        QCOMPARE(first.error(), DbcReader::FormatError); // a broken file is refused, never crashes
        return;
    }
    DbcReader second;
    QVERIFY2(second.parseData(DbcWriter::toText(first.database())), qPrintable(second.errorString()));
    QCOMPARE(second.warnings(), QStringList());
    QCOMPARE(describe(second.database()), describe(first.database()));
}

QTEST_APPLESS_MAIN(tst_DbcReader)
#include "tst_dbcreader.moc"
