/*
 * A Qt Test suite for the HTML documentation generators: text escaping, the table of contents, row
 * shading, implementation rows switched by a setting, J1939 PGN pages, output file names, and
 * failure on a blocked output path. Before each test, init() builds a fresh database with node 1,
 * a new temporary directory and implinfo 0; cleanup() deletes them. Each test fills the database,
 * runs a generator through generate() to get the written page as a string, and checks fragments of
 * it, often cut out with between().
 */
#include "doctestsupport.h"

#include "exchange/htmlgenerator.h"
#include "exchange/j1939htmlgenerator.h"
#include "generation/generatorfactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace EdsTest;
using namespace CsvTest;
using namespace DocTest;

class tst_HtmlGenerator : public QObject
{
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so no test sees another test's objects.
    ObjectDataBase *db = nullptr;
    // Holds the generator output. It is kept on disk only when the current test fails.
    QTemporaryDir *dir = nullptr;

    // Runs the generator for project "dev" on the given line and returns the page file's text. On
    // failure it returns an "<error …>" string instead, so callers can keep comparing strings and
    // the error text shows up in the failure message.
    QString generate(HTMLGenerator &generator, quint8 line = 0)
    {
        QString error;
        if (!runGenerator(generator, db, dir->path(), QStringLiteral("dev"), line, false, &error))
            return QStringLiteral("<error %1>").arg(error);
        return readText(generator.outputFilePath());
    }
    // Writes General/implinfo under the organization name and the AppNameWithVersion property set
    // in initTestCase(). sync() flushes the value before the next generator run.
    static void setImplInfo(int value)
    {
        QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
        settings.setValue(QStringLiteral("General/implinfo"), value);
        settings.sync();
    }
    // The text between start and the next end after it.
    static QString between(const QString &text, const QString &start, const QString &end)
    {
        // The result includes start itself. Example: between("a<x>b</x>c", "<x>", "</x>") gives
        // "<x>b".
        const qsizetype from = text.indexOf(start);
        if (from < 0)
            return QStringLiteral("<no %1>").arg(start);
        // The search for end begins after start, so an end that also occurs inside start is not
        // matched there.
        const qsizetype to = text.indexOf(end, from + start.size());
        // If end is missing, mid(from, -1) returns everything from start to the end of the text.
        return text.mid(from, to < 0 ? -1 : to - from);
    }

private Q_SLOTS:
    // Gives the test its own application, organization and version names, which setImplInfo() uses
    // for its settings.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
        QCoreApplication::setOrganizationName(QStringLiteral("htmltest"));
        qApp->setProperty("AppNameWithVersion", QStringLiteral("qzwtest_1"));
    }
    void init()
    {
        // Resets implinfo because implementationRows() leaves it at 1 after its last pass.
        setImplInfo(0);
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // Keeps the output directory so the generated page can be inspected after a failure.
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        delete dir;
        delete db;
    }

    void toHtmlText_data();
    void toHtmlText();
    void tableOfContents();
    void projectTextsAreEscaped();
    void rowClasses();
    void implementationRows();
    void pgnInBothDirections();
    void fileNames_data();
    void fileNames();
    void unwritableFileIsError();
};

// Umlauts and ß become named entities, a newline becomes <br>, and <, >, & and " are escaped.
void tst_HtmlGenerator::toHtmlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("umlauts and a line break") << QString::fromUtf8("Größe\nÄnderung")
                                              << "Gr&ouml;&szlig;e<br>&Auml;nderung";
    QTest::newRow("all entities") << QString::fromUtf8("äÄöÖüÜß") << "&auml;&Auml;&ouml;&Ouml;&uuml;&Uuml;&szlig;";
    QTest::newRow("markup shows as text") << "<b>x</b>" << "&lt;b&gt;x&lt;/b&gt;";
    QTest::newRow("ampersand and quotes") << "a & \"b\"" << "a &amp; &quot;b&quot;";
}

void tst_HtmlGenerator::toHtmlText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(HTMLGenerator::toHtmlText(text), html);
}

void tst_HtmlGenerator::tableOfContents()
{
    // 0x1000 and 0x1018 share one range, while 0x2000 and 0x6000 each fall in another. The
    // expected contents put an empty <br> line between ranges.
    for (quint16 index : {0x1000, 0x1018, 0x2000, 0x6000}) {
        QVERIFY(db->addIndex(0, index, object(QStringLiteral("Object %1").arg(index, 0, 16), 7)));
        QVERIFY(db->addSubIndex(0, index, 0, sub(QStringLiteral("S"), 5, QStringLiteral("ro"), QStringLiteral("1"))));
    }
    HTMLGenerator generator;
    const QString page = generate(generator);
    // Anchors use the decimal index, e.g. 0x1018 = 4120. The two fixed links end in "<br />" and
    // the object links in "<br>", and the exact comparison holds both forms.
    QCOMPARE(between(page, QStringLiteral(" <div class=\"toc\">\n"), QStringLiteral("  </div>\n")),
             QStringLiteral(" <div class=\"toc\">\n"
                            "<a href=\"#gen\">Generation Information</a><br />\n"
                            "<a href=\"#com\">Comment</a><br />\n"
                            "<a href=\"#4096\">0x1000 Object 1000</a><br>\n"
                            "<a href=\"#4120\">0x1018 Object 1018</a><br>\n"
                            "<br>\n"
                            "<a href=\"#8192\">0x2000 Object 2000</a><br>\n"
                            "<br>\n"
                            "<a href=\"#24576\">0x6000 Object 6000</a><br>\n"));
    // The object header's id is the same decimal value as the anchor: 0x6000 = 24576.
    QVERIFY(page.contains(QLatin1String("    <th colspan=\"2\" id=\"24576\"> Object: 0x6000 Object 6000</th>\n")));
    QVERIFY(page.endsWith(QLatin1String("  </div>\n  </body>\n </html>\n")));
    QCOMPARE(generator.objectName(), QStringLiteral("HTML documentation"));
}

void tst_HtmlGenerator::projectTextsAreEscaped()
{
    db->setCurrentLine(1);
    QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("<i>ACME</i> & Co")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("first\n<script>x</script>")));
    db->setCurrentLine(0);
    // Every text field here carries markup or quotes, so each expected cell below checks its
    // escaping.
    QVERIFY(db->addIndex(1, 0x2000, object(QStringLiteral("<img src=x>"), 7, QStringLiteral("<b>x</b>"))));
    QVERIFY(db->addSubIndex(1, 0x2000, 0, sub(QStringLiteral("\"quoted\""), 9, QStringLiteral("rw"),
                                              QStringLiteral("</td><td>"))));
    HTMLGenerator generator;
    const QString page = generate(generator, 1);
    QCOMPARE(db->getCurrentLine(), quint8(0)); // the run read line 1's settings without keeping it
    QVERIFY(page.contains(QLatin1String("   <td>Vendor name:&lt;i&gt;ACME&lt;/i&gt; &amp; Co</td>\n")));
    QVERIFY(page.contains(QLatin1String("   <td>&lt;script&gt;x&lt;/script&gt;</td>\n")));
    QVERIFY(page.contains(QLatin1String("0x2000 &lt;img src=x&gt;</a><br>")));
    QVERIFY(page.contains(QLatin1String("    <td>&lt;b&gt;x&lt;/b&gt;</td>\n")));
    QVERIFY(page.contains(QLatin1String("    <td>&quot;quoted&quot;</td>\n")));
    QVERIFY(page.contains(QLatin1String("    <td>&lt;/td&gt;&lt;td&gt;</td>\n")));
    // No raw tag survives anywhere on the page, not just in the cells checked above.
    QVERIFY(!page.contains(QLatin1String("<script>")));
    QVERIFY(!page.contains(QLatin1String("<img")));
}

void tst_HtmlGenerator::rowClasses()
{
    // Only 0x2000 (id 8192) has a description, and 0x2001 (id 8193) does not.
    QVERIFY(db->addIndex(0, 0x2000, object(QStringLiteral("With"), 9, QStringLiteral("text"))));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sub(QStringLiteral("S0"), 5, QStringLiteral("ro"), QStringLiteral("1"))));
    QVERIFY(db->addIndex(0, 0x2001, object(QStringLiteral("Without"), 9)));
    QVERIFY(db->addSubIndex(0, 0x2001, 0, sub(QStringLiteral("S0"), 5, QStringLiteral("ro"), QStringLiteral("1"))));
    HTMLGenerator generator;
    const QString page = generate(generator);
    // Cuts from the object's header to its Data Type row, covering the rows whose classes are
    // checked.
    const QString with = between(page, QStringLiteral("id=\"8192\""), QStringLiteral("<td>Data Type"));
    QVERIFY2(with.contains(QLatin1String("   <tr class=\"alt\">\n    <td>Description</td>\n    <td>text</td>\n")), qPrintable(with));
    QVERIFY2(with.contains(QLatin1String("   <tr width=\"50%\">\n    <td style=\"font-weight:bold\">Sub </td>\n")), qPrintable(with));
    QVERIFY2(with.contains(QLatin1String("   <tr class=\"alt\">\n    <td>Name </td>\n")), qPrintable(with));
    const QString without = between(page, QStringLiteral("id=\"8193\""), QStringLiteral("<td>Data Type"));
    // Without the Description row the "alt" shading shifts by one: Sub becomes alt and Name plain,
    // the reverse of the object above.
    QVERIFY2(without.contains(QLatin1String("   <tr class=\"alt\">\n    <td style=\"font-weight:bold\">Sub </td>\n")),
             qPrintable(without));
    QVERIFY2(without.contains(QLatin1String("   <tr>\n    <td>Name </td>\n")), qPrintable(without));
}

void tst_HtmlGenerator::implementationRows()
{
    Sub variable = sub(QStringLiteral("V"), 7, QStringLiteral("rw"), QStringLiteral("1"));
    // These fields show up only in the implementation rows checked below.
    variable.implementation = 2;
    variable.varname = QStringLiteral("var_$I");
    variable.size = 4;
    QVERIFY(db->addIndex(0, 0x2000, object(QStringLiteral("O"), 7)));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, variable));
    QVERIFY(buildJ1939Fixture(db));
    // A PGN beyond 16 bits with an SPN beyond a byte: both are named whole.
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    // 0x1FECA = 130762 needs more than 16 bits, and SPN 520000 is written both as 520000 and as
    // 0x7EF40.
    QVERIFY(db->addPGN(0, 0x1FECA, pgn(0x1FECA, tx, QStringLiteral("Page 1"), 100, 6)));
    QVERIFY(db->addSPN(0, 0x1FECA, tx, 520000, spn(0, QStringLiteral("Wide"), 7, 0, QStringLiteral("w_$I_$s_$S"))));
    // Both settings run on the same database, so only implinfo decides whether the implementation
    // rows appear.
    for (int implinfo : {0, 1}) {
        setImplInfo(implinfo);
        HTMLGenerator objects;
        const QString page = generate(objects);
        J1939HTMLGenerator pgns;
        // Gives the PGN page a name apart from the object page written to the same directory.
        pgns.setFileSuffix(QStringLiteral("_j1939"));
        const QString pgnPage = generate(pgns);
        QCOMPARE(page.contains(QLatin1String("<td>Implementation Type</td>")), implinfo == 1);
        // "var_$I" with index 0x2000 gives var_2000.
        QCOMPARE(page.contains(QLatin1String("    <td>Variable Name</td>\n    <td>var_2000</td>\n")), implinfo == 1);
        QCOMPARE(page.contains(QLatin1String("    <td>Size in bytes </td>\n    <td>4</td>\n")), implinfo == 1);
        QCOMPARE(pgnPage.contains(QLatin1String("<td>Implementation Type</td>")), implinfo == 1);
        // The PGN and the SPN number stand in for index and sub-index.
        QCOMPARE(pgnPage.contains(QLatin1String("    <td>Variable Name</td>\n    <td>red_feca</td>\n")), implinfo == 1);
        // "w_$I_$s_$S" gives w_1feca_520000_7ef40: the PGN in hex, then the SPN in decimal, then
        // the SPN in hex.
        QCOMPARE(pgnPage.contains(QLatin1String("    <td>Variable Name</td>\n    <td>w_1feca_520000_7ef40</td>\n")),
                 implinfo == 1);
    }
}

void tst_HtmlGenerator::pgnInBothDirections()
{
    QVERIFY(buildJ1939Fixture(db));
    J1939HTMLGenerator generator;
    const QString page = generate(generator);
    // 0xFECA = 65226 shows up once per direction, both in the contents and in the headers.
    QCOMPARE(page.count(QLatin1String("<a href=\"#65226\">0xfeca/65226 ")), 2);
    QCOMPARE(page.count(QLatin1String("<th colspan=\"2\" id=\"65226\"> PGN: 0xfeca/65226 ")), 2);
    QVERIFY(page.contains(QLatin1String("<a href=\"#256\">0x0100/256 Transfer</a><br>\n")));
    // Transmit PGNs come first, each direction ascending.
    QVERIFY(page.indexOf(QLatin1String("id=\"256\"")) < page.indexOf(QLatin1String("id=\"61444\"")));
    QVERIFY(page.contains(QLatin1String("    <td>Engine &lt;b&gt;speed&lt;/b&gt;</td>\n")));
    // The heading carries the project name passed by generate().
    QVERIFY(page.contains(QLatin1String("  PGN/SPN Documenation of dev</td>\n")));
}

void tst_HtmlGenerator::fileNames_data()
{
    QTest::addColumn<bool>("pgnPage");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("generateML");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << false << "" << false << "dev.html";
    QTest::newRow("CANopen of a mixed line") << false << "_co" << false << "dev_co.html";
    QTest::newRow("J1939 of a mixed line, generateML") << true << "_j1939" << true << "dev_1_j1939.html";
}

void tst_HtmlGenerator::fileNames()
{
    QFETCH(bool, pgnPage);
    QFETCH(QString, suffix);
    QFETCH(bool, generateML);
    QFETCH(QString, name);
    if (generateML)
        QVERIFY(db->setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true")));
    // Owned through the base class whichever generator is built.
    std::unique_ptr<HTMLGenerator> generator(pgnPage ? new J1939HTMLGenerator : new HTMLGenerator);
    generator->setFileSuffix(suffix);
    QVERIFY(!generate(*generator, 1).startsWith(QLatin1String("<error")));
    // Exactly one file, with the expected name, must exist in the fresh directory.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{name});
    // The factory must return a J1939HTMLGenerator for the J1939 kind, and must not return one for
    // the plain HTML kind.
    std::unique_ptr<AbstractGenerator> plugged(GeneratorFactory::create(
        pgnPage ? GeneratorFactory::J1939Html : GeneratorFactory::Html, GeneratorSetup()));
    QVERIFY(plugged);
    QCOMPARE(dynamic_cast<J1939HTMLGenerator *>(plugged.get()) != nullptr, pgnPage);
}

void tst_HtmlGenerator::unwritableFileIsError()
{
    // Makes "dev.html" a non-empty directory so the generator cannot write its output file there.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("dev.html/x")));
    HTMLGenerator generator;
    // generate() must report the failure with its error marker rather than return page text.
    QCOMPARE(generate(generator).left(7), QStringLiteral("<error "));
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(tst_HtmlGenerator)
#include "tst_htmlgenerator.moc"
