/*
 * Checks the console output handler, which writes each message to a device and also keeps it in a
 * log. appendLogging drops HTML-like tags and decodes entities, both in what it prints and in what
 * it logs. printHelpLine reaches the device but never the log. Each test writes into a QBuffer so
 * the printed bytes can be compared exactly.
 */
#include "clioutputhandler.h"

#include <QBuffer>
#include <QTest>

class tst_CLIOutputHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripsTagsOnly_data();
    void stripsTagsOnly();
    void logHoldsPrintedTextButNoHelp();
};

void tst_CLIOutputHandler::stripsTagsOnly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("printed");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only tags") << "<b></b>" << "";
    QTest::newRow("error prefix keeps text") << "<strong>Error: </strong>x" << "Error: x";
    QTest::newRow("bold sentence") << "<b>ERROR - Generation of gen_define.h failed.</b>"
                                   << "ERROR - Generation of gen_define.h failed.";
    QTest::newRow("comparison stays") << "a < b and c > d" << "a < b and c > d";
    // <br/> goes like any other tag, and no line break is put in its place.
    QTest::newRow("line break tag") << "one<br/>two" << "onetwo";
    // Entities are decoded only once: &amp;lt; gives &lt;, not <.
    QTest::newRow("escaped value") << "<strong>Error: </strong>&quot;a&lt;b&quot; &amp; &#39;c&#39; &amp;lt;"
                                   << "Error: \"a<b\" & 'c' &lt;";
    // Where a '<' starts no tag the scan goes on after it, so a tag right behind still goes.
    QTest::newRow("tag after open bracket") << "<a <b>x" << "<a x";
    QTest::newRow("unclosed tag") << "x <b y" << "x <b y";
    // A slash followed by a space or a digit starts no tag, so both pieces stay as written.
    QTest::newRow("no name after slash") << "</ b>x</1>" << "</ b>x</1>";
    QTest::newRow("digit starts no tag") << "<1>x" << "<1>x";
    // A tag may run over a newline: everything from "<b" to ">" is dropped.
    QTest::newRow("tag over lines") << "a<b\nc>d" << "ad";
    QTest::newRow("tags back to back") << "<i><b>Corrected</b></i>: x>y" << "Corrected: x>y";
}

void tst_CLIOutputHandler::stripsTagsOnly()
{
    QFETCH(QString, message);
    QFETCH(QString, printed);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CLIOutputHandler handler(&out, nullptr);
    handler.appendLogging(message);
    // Each appended message ends with exactly one newline, on the device and in the log alike.
    QCOMPARE(QString::fromUtf8(out.data()), printed + QLatin1Char('\n'));
    QCOMPARE(handler.getLogging(), printed + QLatin1Char('\n'));
}

void tst_CLIOutputHandler::logHoldsPrintedTextButNoHelp()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CLIOutputHandler handler(&out, nullptr);
    // Each streamed value is followed by a space. The empty QVariant appended next then ends the
    // line with only its newline.
    handler << QStringLiteral("J1939 Zymoplan") << QStringLiteral("4.2.0");
    handler.appendLogging(QVariant());
    // The help line is printed as tab, option, two tabs and text, but it is left out of the log.
    handler.printHelpLine(QStringLiteral("-s"), QStringLiteral("Saves."));
    // Tags are dropped here too, so "raw" reaches both the device and the log.
    handler.appendLoggingRaw(QStringLiteral("<i>raw</i>"));
    QCOMPARE(QString::fromUtf8(out.data()),
             QStringLiteral("J1939 Zymoplan 4.2.0 \n\t-s\t\tSaves.\nraw\n"));
    QCOMPARE(handler.getLogging(), QStringLiteral("J1939 Zymoplan 4.2.0 \nraw\n"));
}

QTEST_GUILESS_MAIN(tst_CLIOutputHandler)
#include "tst_clioutputhandler.moc"
