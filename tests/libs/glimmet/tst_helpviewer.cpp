/*
 * Tests the help dialog and the help viewer. The dialog loads one HTML file into its text browser,
 * sends some topics to the desktop (the manual) and shows others in its own window, and hides when
 * its button is pressed. The viewer builds its tabs and browser only once a compiled help
 * collection is set. The collection is built at test time by running the Qt help generator on a
 * tiny project written into a temporary folder, so the last test is skipped where that tool is
 * absent. Widgets are reached through findChild by object name, so those names are part of the
 * behaviour under test.
 */
#include "desktopurlcatcher.h"
#include "helpviewer.h"
#include "helpviewerdialog.h"
#include "manualhandler.h"

#include <QHelpEngine>
#include <QHelpLink>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace {

// Returns true only when the file opened and every byte was written; a short write counts as a
// failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Prefers the generator shipped beside the Qt libraries and falls back to a search of PATH; an
// empty string means neither was found, which the tab test turns into a skip.
QString helpGenerator()
{
    const QString libexec = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/qhelpgenerator";
    if (QFileInfo::exists(libexec))
        return libexec;
    return QStandardPaths::findExecutable("qhelpgenerator");
}

// A help collection of one page, "page.html", built with the Qt help generator.
QString buildCollection(const QString &folder)
{
    writeFile(folder + "/page.html", "<html><body><h1>Tiny page</h1><p>zymoplan help text</p></body></html>");
    writeFile(folder + "/tiny.qhp", R"(<?xml version="1.0" encoding="UTF-8"?>
<QtHelpProject version="1.0">
  <namespace>org.vorlin.tiny</namespace>
  <virtualFolder>doc</virtualFolder>
  <filterSection>
    <toc><section title="Tiny" ref="page.html"/></toc>
    <keywords><keyword name="tiny" ref="page.html"/></keywords>
    <files><file>page.html</file></files>
  </filterSection>
</QtHelpProject>
)");
    writeFile(folder + "/tiny.qhcp", R"(<?xml version="1.0" encoding="UTF-8"?>
<QHelpCollectionProject version="1.0">
  <docFiles>
    <generate><file><input>tiny.qhp</input><output>tiny.qch</output></file></generate>
    <register><file>tiny.qch</file></register>
  </docFiles>
</QHelpCollectionProject>
)");
    // Runs in the folder so the relative names in tiny.qhcp resolve; the generator compiles
    // tiny.qhp into tiny.qch and registers it in tiny.qhc.
    QProcess generator;
    generator.setWorkingDirectory(folder);
    generator.start(helpGenerator(), {"tiny.qhcp", "-o", "tiny.qhc"});
    // Allows 120000 ms, two minutes; a process that fails to start, times out or exits non-zero
    // yields an empty path, which the caller reports as a failure.
    if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
        return QString();
    return folder + "/tiny.qhc";
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setFile();
    void topics();
    void closeHidesAndKeepsDocument();
    void showManual();
    void helpViewerBeforeHelpFile();
    void helpViewerTabsAndBrowser();
};

void TestHelpViewer::setFile()
{
    QTemporaryDir dir;
    HelpViewerDialog dialog;
    // A missing file is refused and leaves the browser without a source.
    QVERIFY(!dialog.setFile(dir.filePath("missing.html")));
    auto *browser = dialog.findChild<QTextBrowser *>("textBrowser");
    QVERIFY(browser->source().isEmpty());
    const QString path = dir.filePath("help.html");
    QVERIFY(writeFile(path, "<html><body><p>first</p><a name=\"tail\">tail</a></body></html>"));
    QVERIFY(dialog.setFile(path));
    // The source is expected as a "file:" URL built directly from the path, not through
    // QUrl::fromLocalFile.
    QCOMPARE(browser->source(), QUrl("file:" + path));
    QVERIFY(browser->toPlainText().contains("first"));
    dialog.setTitle("J1939 Zymoplan");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("J1939 Zymoplan"));
}

void TestHelpViewer::topics()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("help.html");
    QVERIFY(writeFile(path, "<html><body><p>first</p></body></html>"));
    HelpViewerDialog dialog;
    dialog.setFile(path);
    DesktopUrlCatcher catcher;

    // The exact word "Manual" does not show the dialog; it is expected to hand one local URL to
    // the desktop, the German manual under the application's doc folder.
    dialog.setTopic("Manual");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(catcher.urls().size(), 1);
    QCOMPARE(catcher.urls().first().toLocalFile(), QCoreApplication::applicationDirPath() + "/doc/"
                                                        + ManualHandler::manualFileName(ManualHandler::productCode(), "de"));

    // Another case is an anchor; one the document lacks still shows the dialog.
    dialog.setTopic("manual");
    QVERIFY(dialog.isVisible());
    // The lower-case topic opened nothing on the desktop, so the count stays at the earlier single
    // URL.
    QCOMPARE(catcher.urls().size(), 1);
}

void TestHelpViewer::closeHidesAndKeepsDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("help.html");
    QVERIFY(writeFile(path, "<html><body><p>kept text</p></body></html>"));
    HelpViewerDialog dialog;
    dialog.setFile(path);
    dialog.setTopic("anything");
    QVERIFY(dialog.isVisible());
    // The close button only hides the dialog; the second setTopic below shows it again with the
    // same document, which is not loaded anew.
    dialog.findChild<QPushButton *>("pushButton")->click();
    QVERIFY(!dialog.isVisible());
    dialog.setTopic("anything");
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QTextBrowser *>("textBrowser")->toPlainText().contains("kept text"));
}

void TestHelpViewer::showManual()
{
    HelpViewerDialog dialog;
    DesktopUrlCatcher catcher;
    dialog.setManualFile("/opt/doc/manual.pdf");
    QVERIFY(dialog.showManual());
    QCOMPARE(catcher.urls().value(0), QUrl::fromLocalFile("/opt/doc/manual.pdf"));
}

void TestHelpViewer::helpViewerBeforeHelpFile()
{
    HelpViewer viewer;
    QCOMPARE(viewer.findChild<QTabWidget *>("tabWidget")->count(), 0);
    // Without a help file the viewer has no tabs, and an activated link must neither crash nor
    // create a browser.
    viewer.onDocumentActivated(QHelpLink{QUrl("qthelp://org.vorlin.tiny/doc/page.html"), "Tiny"}, "tiny");
    QCOMPARE(viewer.findChild<HelpBrowser *>(), nullptr);
}

void TestHelpViewer::helpViewerTabsAndBrowser()
{
    if (helpGenerator().isEmpty())
        QSKIP("the Qt help generator is not installed");
    QTemporaryDir dir;
    const QString collection = buildCollection(dir.path());
    QVERIFY2(!collection.isEmpty(), "qhelpgenerator failed");

    HelpViewer viewer;
    viewer.setHelpFile(collection);
    auto *tabs = viewer.findChild<QTabWidget *>("tabWidget");
    // Setting the collection builds the three tabs in the order Content, Search, Index, and makes
    // a HelpBrowser the splitter's second widget.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Content"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Search"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Index"));
    auto *splitter = viewer.findChild<QSplitter *>("splitter");
    QCOMPARE(splitter->count(), 2);
    auto *browser = qobject_cast<HelpBrowser *>(splitter->widget(1));
    QVERIFY(browser);

    // A page chosen in the index is served from the collection.
    const QUrl page("qthelp://org.vorlin.tiny/doc/page.html");
    // The link is handed over as if it were picked in the index under the keyword "tiny"; the
    // browser must show the qthelp URL and the page text from the compiled collection.
    viewer.onDocumentActivated(QHelpLink{page, "Tiny"}, "tiny");
    QCOMPARE(browser->source(), page);
    QVERIFY(browser->toPlainText().contains("zymoplan help text"));

    // Other schemes load as in any text browser.
    const QString local = dir.filePath("local.html");
    QVERIFY(writeFile(local, "<html><body>plain local file</body></html>"));
    // loadResource is called directly to check that file URLs are read from disk rather than from
    // the collection.
    QVERIFY(browser->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(local))
                .toByteArray()
                .contains("plain local file"));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
