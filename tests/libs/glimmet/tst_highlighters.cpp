/*
 * Tests the C, PLC, EDS, DBC and XML highlighters by highlighting a one-line document and turning
 * the format ranges of its first block into a string such as "0+8 darkBlue bold". Each data row
 * gives a language key, a line and the expected string, so a change in a rule, colour or weight
 * shows up as a text difference.
 */
#include "ansichighlighter.h"
#include "dbchighlighter.h"
#include "edshighlighter.h"
#include "plchighlighter.h"
#include "xmlhighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

namespace {

// Known Qt colours print by name so the expected strings stay readable; any other colour falls
// back to its #rrggbb form.
QString colourName(const QColor &colour)
{
    static const QList<QPair<Qt::GlobalColor, const char *>> names = {
        {Qt::black, "black"},         {Qt::red, "red"},
        {Qt::blue, "blue"},           {Qt::darkRed, "darkRed"},
        {Qt::darkGreen, "darkGreen"}, {Qt::darkBlue, "darkBlue"},
        {Qt::darkMagenta, "darkMagenta"}, {Qt::darkYellow, "darkYellow"}};
    for (const auto &entry : names)
        if (QColor(entry.first) == colour)
            return QString::fromLatin1(entry.second);
    return colour.name();
}

// "start+length colour[ bold|normal][ italic]" for each run of the line, joined by ", ".
QString describeRuns(const QString &kind, const QString &line)
{
    QTextDocument document;
    document.setPlainText(line);
    // Any kind other than the four listed gets the XML highlighter; the highlighter is parented to
    // the document and is deleted with it.
    QSyntaxHighlighter *highlighter = nullptr;
    if (kind == "c")
        highlighter = new AnsiCHighlighter(&document);
    else if (kind == "txt")
        highlighter = new PlcHighlighter(&document);
    else if (kind == "eds")
        highlighter = new EdsHighlighter(&document);
    else if (kind == "dbc")
        highlighter = new DBCHighlighter(&document);
    else
        highlighter = new XMLHighlighter(&document);
    // rehighlight runs the rules at once, so the layout's formats are filled before they are read.
    highlighter->rehighlight();

    QStringList runs;
    const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    for (const QTextLayout::FormatRange &range : formats) {
        QString run = QStringLiteral("%1+%2 %3").arg(range.start).arg(range.length)
                          .arg(colourName(range.format.foreground().color()));
        // Weight is printed only when the format sets it, so "bold" or "normal" appears just where
        // a rule chose a weight.
        if (range.format.hasProperty(QTextFormat::FontWeight))
            run += range.format.fontWeight() == QFont::Bold ? " bold" : " normal";
        if (range.format.fontItalic())
            run += " italic";
        runs << run;
    }
    return runs.join(", ");
}

} // namespace

class TestHighlighters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runs_data();
    void runs();
};

void TestHighlighters::runs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("c: case matters") << "c" << "Char x;" << "";
    // "unsigned" covers indexes 0 to 7 and "int" starts at 9 after the space, hence 0+8 and 9+3.
    QTest::newRow("c: two keywords") << "c" << "unsigned int x;" << "0+8 darkBlue bold, 9+3 darkBlue bold";
    QTest::newRow("c: no keyword inside a word") << "c" << "uint8_t a;" << "";
    QTest::newRow("c: Q words") << "c" << "QString QT Q" << "0+7 darkMagenta bold, 8+2 darkMagenta bold";
    QTest::newRow("c: call wins over Q word") << "c" << "QString(" << "0+7 blue italic";
    // One run from index 4, the first quote, to index 16, the last one, gives a length of 13, so
    // the text between the two strings is covered too.
    QTest::newRow("c: one run over two strings") << "c" << "s = \"a\" + b + \"c\";" << "4+13 darkGreen";
    QTest::newRow("c: keyword in a string") << "c" << "\"int\"" << "0+5 darkGreen";
    // Inside the comment the call "foo" at index 11 is blue italic and splits the comment colour
    // into 3+8 and 14+2.
    QTest::newRow("c: call in a comment") << "c" << "x; // call foo()"
                                          << "3+8 darkYellow, 11+3 blue italic, 14+2 darkYellow";
    QTest::newRow("c: include with brackets") << "c" << "#include <x.h>" << "0+8 darkRed";
    QTest::newRow("c: include with quotes") << "c" << "#include \"x.h\"" << "0+8 darkRed, 9+5 darkGreen";
    // A line that opens a block comment is expected to get no format here.
    QTest::newRow("c: block comment line") << "c" << "/* first" << "";
    QTest::newRow("c: empty") << "c" << "" << "";
    QTest::newRow("txt: INT not int") << "txt" << "INT int" << "0+3 darkRed bold";
    QTest::newRow("txt: VAR_EXTERNAL") << "txt" << "VAR_EXTERNAL x : UDINT;" << "0+12 black bold, 17+5 darkRed bold";
    QTest::newRow("eds: section") << "eds" << "[1018sub1]" << "0+10 red";
    QTest::newRow("eds: key and comment") << "eds" << "ParameterName=Device ; note"
                                          << "0+13 darkBlue normal, 21+6 darkYellow";
    QTest::newRow("eds: key case matters") << "eds" << "parametername=x" << "";
    QTest::newRow("eds: brackets in a comment") << "eds" << "; see [x]" << "0+6 darkYellow, 6+3 red";
    // Only BA_DEF_DEF_, 11 characters long, is marked, not the shorter keywords it starts with.
    QTest::newRow("dbc: longest keyword only") << "dbc" << "BA_DEF_DEF_ \"x\" 1;" << "0+11 darkBlue normal, 12+3 darkGreen";
    QTest::newRow("dbc: no keyword inside a word") << "dbc" << "BO_TX_BU_ 1" << "";
    QTest::newRow("dbc: comment with PGN")
        << "dbc" << "CM_ SG_ 1 s \"a PGN b\";"
        << "0+3 darkBlue normal, 4+3 darkBlue normal, 12+3 darkGreen, 15+3 darkRed bold, 18+3 darkGreen";
    QTest::newRow("dbc: line comment") << "dbc" << "# BO_ \"x\"" << "0+9 darkYellow";
    // A hash after other text does not start a comment.
    QTest::newRow("dbc: later hash") << "dbc" << "x # y" << "";
    QTest::newRow("xml: quoted") << "xml" << "<a b=\"c\"/>" << "5+3 darkGreen";
}

void TestHighlighters::runs()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(describeRuns(kind, line), expected);
}

QTEST_MAIN(TestHighlighters)
#include "tst_highlighters.moc"
