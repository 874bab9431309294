/*
 * Qt Test suite for the generator output form, its output handler and its post-generation progress
 * handler. Most tests build a form, call appendLogging or appendPlainLogging, and then inspect the
 * log view's QTextDocument through the helpers below, checking the newest paragraph's text,
 * anchors and indent. The click and context-menu tests call the form's slots directly and use
 * QSignalSpy to check which navigation signal fires and with what arguments. The handler tests
 * check that text is dropped while no form is attached, how lines are classified as errors, and
 * that the progress handler forwards to a QProgressDialog and reports cancellation.
 */
#include "dialoganswerer.h"
#include "generatoroutputform.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTest>
#include <QObject>
#include <QSignalSpy>

// Declaring these types as metatypes lets their values live in a QVariant, such as a QSignalSpy
// recording; initTestCase also registers them at runtime.
Q_DECLARE_METATYPE(uchar)
Q_DECLARE_METATYPE(ushort)

namespace {

// The log view is found by its object name. The helpers below dereference the result without a
// null check, so renaming that widget makes every test crash rather than fail.
QTextBrowser *browser(GeneratorOutputForm &form)
{
    return form.findChild<QTextBrowser *>("tbLogging");
}

// Each appendLogging call ends up as the last block of the document, so the tests check this
// block.
QTextBlock lastBlock(GeneratorOutputForm &form)
{
    return browser(form)->document()->lastBlock();
}

// Link targets of the newest paragraph, in order.
QStringList lastLinks(GeneratorOutputForm &form)
{
    QStringList links;
    // Each fragment is a run of text with one character format, so a link whose text is split
    // across several fragments would be listed once per fragment.
    for (QTextBlock::iterator it = lastBlock(form).begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.isAnchor())
            links << format.anchorHref() + "|" + it.fragment().text();
    }
    // Each entry is "href|text", e.g. "2 - 0x1000|0x1000" for the first row of links_data.
    return links;
}

} // namespace

class TestGeneratorOutputForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void links_data();
    void links();
    void clicks_data();
    void clicks();
    void lineBreakFirst();
    void indentation();
    void contextMenu_data();
    void contextMenu();
    void controlKeysCopyAfterClear();
    void outputHandler();
    void errorLines_data();
    void errorLines();
    void progressHandler();
};

void TestGeneratorOutputForm::initTestCase()
{
    qRegisterMetaType<uchar>("uchar");
    qRegisterMetaType<ushort>("ushort");
}

void TestGeneratorOutputForm::links_data()
{
    QTest::addColumn<QString>("heading");   // appended first; empty: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("object with line") << "Checking line 2" << "Error: Object 0x1000 is missing"
                                      << "Error: Line 2 -  Object 0x1000 is missing"
                                      << QStringList{"2 - 0x1000|0x1000"};
    QTest::newRow("sub-object line 0") << "" << "Object 0x1A00-0x01 mapping wrong"
                                       << "Object 0x1A00-0x01 mapping wrong"
                                       << QStringList{"0 - 0x1A00-0x01|0x1A00-0x01"};
    QTest::newRow("index at the end") << "" << "Missing Object 0x2000" << "Missing Object 0x2000"
                                      << QStringList{"0 - 0x2000|0x2000"};
    QTest::newRow("not hexadecimal") << "" << "Object 0xZZ gone" << "Object 0xZZ gone" << QStringList{};
    QTest::newRow("keyword") << "" << "Check the Industry Group value" << "Check the Industry Group value"
                             << QStringList{"Industy Group|Industry Group"};
    QTest::newRow("two keywords") << "" << "Node-Id and Limit Check" << "Node-Id and Limit Check"
                                  << QStringList{"Node-Id|Node-Id", "Limit Check|Limit Check"};
    // A heading without a number yields neither the line prefix nor any link, so the object index
    // stays plain text.
    QTest::newRow("line unknown") << "Checking line x" << "Object 0x1000 wrong" << "Object 0x1000 wrong"
                                  << QStringList{};
    QTest::newRow("line above 127") << "Checking line 200" << "Bad Object 0x1000" << "Bad Line 200 -  Object 0x1000"
                                    << QStringList{"200 - 0x1000|0x1000"};
}

void TestGeneratorOutputForm::links()
{
    QFETCH(QString, heading);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(QStringList, links);

    GeneratorOutputForm form;
    if (!heading.isEmpty())
        form.appendLogging(heading);
    form.appendLogging(message);
    // The shown paragraph is rich text: runs of blanks collapse there.
    QVERIFY2(lastBlock(form).text().endsWith(": " + shown.simplified()), qPrintable(lastBlock(form).text()));
    QCOMPARE(lastLinks(form), links);
}

void TestGeneratorOutputForm::clicks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    // Targets of the form "line - index" emit gotoObject, and a "-0xNN" suffix emits goToSubobj
    // with the sub-index added. If the sub-index does not parse, the target falls back to
    // gotoObject with just line and index. Any other target, hyphens included, is passed whole to
    // searchRequest.
    QTest::newRow("object") << "2 - 0x1000" << "gotoObject" << QVariantList{2, 0x1000};
    QTest::newRow("sub-object") << "0 - 0x1A00-0x01" << "goToSubobj" << QVariantList{0, 0x1A00, 1};
    QTest::newRow("bad sub-index") << "1 - 0x1A00-0xZZ" << "gotoObject" << QVariantList{1, 0x1A00};
    QTest::newRow("keyword") << "Industy Group" << "searchRequest" << QVariantList{"Industy Group"};
    QTest::newRow("keyword with hyphen") << "Node-Id" << "searchRequest" << QVariantList{"Node-Id"};
}

void TestGeneratorOutputForm::clicks()
{
    QFETCH(QString, target);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);

    GeneratorOutputForm form;
    QSignalSpy object(&form, &GeneratorOutputForm::gotoObject);
    QSignalSpy sub(&form, &GeneratorOutputForm::goToSubobj);
    QSignalSpy search(&form, &GeneratorOutputForm::searchRequest);
    form.on_tbLogging_anchorClicked(QUrl(target));

    QSignalSpy *expected = signal == "gotoObject" ? &object : signal == "goToSubobj" ? &sub : &search;
    // Exactly one of the three signals may fire for a click, not just the expected one.
    QCOMPARE(object.count() + sub.count() + search.count(), 1);
    QCOMPARE(expected->count(), 1);
    const QList<QVariant> got = expected->first();
    QCOMPARE(got.size(), arguments.size());
    // String arguments are compared as strings and all others via toInt, so each signal argument
    // only needs to convert to the int written in the data row.
    for (int i = 0; i < got.size(); ++i)
        if (arguments.at(i).typeId() == QMetaType::QString)
            QCOMPARE(got.at(i).toString(), arguments.at(i).toString());
        else
            QCOMPARE(got.at(i).toInt(), arguments.at(i).toInt());
}

void TestGeneratorOutputForm::lineBreakFirst()
{
    GeneratorOutputForm form;
    form.appendLogging("first");
    // A leading newline inserts an empty paragraph before the prefixed one, giving three blocks in
    // total. getLogging returns the same text as plain text.
    form.appendLogging("\nsecond");
    QTextDocument *document = browser(form)->document();
    QCOMPARE(document->blockCount(), 3);
    QCOMPARE(document->findBlockByNumber(1).text(), QString());
    QVERIFY(document->lastBlock().text().endsWith(": second"));
    QVERIFY(form.getLogging().endsWith(": second"));
}

void TestGeneratorOutputForm::indentation()
{
    GeneratorOutputForm form;
    // The indent of 20 starts only after a "Checking line" message that carries a number. It still
    // covers the "finished" message and drops back to 0 on the message after it. "Checking line
    // without number" starts no indent.
    const QList<QPair<QString, int>> messages = {
        {"Check of model consistency started", 0},
        {"Checking line 3", 0},
        {"Object 0x1000 wrong", 20},
        {"Check of model consistency finished", 20},
        {"after the check", 0},
        {"Check of model consistency started", 0},
        {"Checking line without number", 0},
        {"not indented", 0},
    };
    for (const auto &message : messages) {
        form.appendLogging(message.first);
        QCOMPARE(lastBlock(form).blockFormat().textIndent(), qreal(message.second));
    }
    // Plain logging adds no prefix and shows markup characters literally.
    form.appendPlainLogging("raw <text>");
    QCOMPARE(lastBlock(form).text(), QStringLiteral("raw <text>"));
}

void TestGeneratorOutputForm::contextMenu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");   // -1: no entry

    // The selected text is read as a hexadecimal index, with or without "0x". For the eight-digit
    // "20000001" the menu offers index 0x2000. A sub-object form or a word adds no "Go to object"
    // entry.
    QTest::newRow("0x2000") << "0x2000" << 0x2000;
    QTest::newRow("2000") << "2000" << 0x2000;
    QTest::newRow("20000001") << "20000001" << 0x2000;
    QTest::newRow("0x1000-0x01") << "0x1000-0x01" << -1;
    QTest::newRow("word") << "hello" << -1;
}

void TestGeneratorOutputForm::contextMenu()
{
    QFETCH(QString, text);
    QFETCH(int, index);

    GeneratorOutputForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.appendPlainLogging(text);
    browser(form)->selectAll();
    QSignalSpy gotoObject(&form, &GeneratorOutputForm::gotoObject);

    QStringList entries;
    // The test expects the context-menu slot to block while its popup is open. This timer polls
    // every 10 ms for the active popup, records its entries, triggers the "Go to object" entry if
    // one exists and closes the menu so that the slot call returns.
    QTimer pick;
    pick.setInterval(10);
    connect(&pick, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        pick.stop();
        QAction *go = nullptr;
        for (QAction *action : menu->actions()) {
            entries << action->text();
            if (action->text().startsWith("Go to object"))
                go = action;
        }
        if (go)
            menu->setActiveAction(go), go->trigger();
        menu->close();
    });
    pick.start();
    form.on_tbLogging_customContextMenuRequested(QPoint(5, 5));

    // The menu holds other entries too, and the "Go to object" entry is expected to be the last
    // one.
    QVERIFY(entries.size() > 1);
    if (index < 0) {
        QVERIFY(!entries.last().startsWith("Go to object"));
        QCOMPARE(gotoObject.count(), 0);
    } else {
        // The expected entry pads the index to four lowercase hex digits, e.g. "Go to object
        // 0x2000".
        QCOMPARE(entries.last(), QStringLiteral("Go to object 0x%1").arg(index, 4, 16, QLatin1Char('0')));
        QCOMPARE(gotoObject.count(), 1);
        // The selection has no line context, so the line argument is 0.
        QCOMPARE(gotoObject.first().at(0).toInt(), 0);
        QCOMPARE(gotoObject.first().at(1).toInt(), index);
    }
}

// After clearLogging, Control+A keeps the current selection and copies it to the clipboard instead
// of selecting everything.
void TestGeneratorOutputForm::controlKeysCopyAfterClear()
{
    GeneratorOutputForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.appendPlainLogging("alpha beta");
    QTextBrowser *log = browser(form);
    QTextCursor cursor = log->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    log->setTextCursor(cursor);

    // Before the first clear Control+A selects everything as usual.
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(log->textCursor().selectedText(), QStringLiteral("alpha beta"));

    form.clearLogging();
    form.appendPlainLogging("gamma delta");
    cursor = log->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    log->setTextCursor(cursor);
    // Emptying the clipboard first shows that the copy checked below comes from the key press.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(log->textCursor().selectedText(), QStringLiteral("gamma"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("gamma"));
}

void TestGeneratorOutputForm::outputHandler()
{
    GUIOutputHandler handler;
    // With no form attached, the handler drops appended text and reports an empty log.
    handler.appendLogging(QString("dropped"));
    QCOMPARE(handler.getLogging(), QString());

    auto *form = new GeneratorOutputForm;
    handler.setOutputForm(form);
    handler.appendLogging(QString("Object 0x1000 shown"));
    handler.appendLoggingRaw(QString("raw line"));
    QVERIFY(handler.getLogging().contains(": Object 0x1000 shown\n"));
    // Raw text is appended without the prefix, on its own line after the prefixed message.
    QVERIFY(handler.getLogging().endsWith("\nraw line"));
    // After the form is deleted, the handler must not touch it: logging is dropped and reads as
    // empty again.
    delete form;
    handler.appendLogging(QString("dropped"));
    QCOMPARE(handler.getLogging(), QString());
}

void TestGeneratorOutputForm::errorLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("echoed"); // to standard error in an unattended run

    // Driver errors, aborts, checker errors and the warning about a user section without an end
    // marker count as errors. Other warnings, completion notes and kept-section text do not, even
    // when that text contains WARNING on a later line.
    QTest::newRow("driver error") << "<b>ERROR - Generation of gen_define.h failed. x</b>" << true;
    QTest::newRow("driver abort") << "ABORT - The output folder /x is not writeable." << true;
    QTest::newRow("check error") << "<strong>Error: </strong>Object 0x1000 missing" << true;
    QTest::newRow("user's text not kept") << "<b>WARNING - The user-specific section of x has no end marker</b>"
                                          << true;
    QTest::newRow("check warning") << "<strong>Warning: </strong>The PGN 5 des not have a name." << false;
    QTest::newRow("check warning, all bold") << "<strong>Warning: Object 0x1018-0x01: The vendor-ID</strong>" << false;
    QTest::newRow("generator warning") << "<strong>Warning: </strong>The file x was read as Windows-1252." << false;
    QTest::newRow("completion") << "Generation of gen_define.h completed. " << false;
    QTest::newRow("kept section") << "gen_define.h contains user section:\n#define WARNING 1" << false;
}

void TestGeneratorOutputForm::errorLines()
{
    QFETCH(QString, line);
    QFETCH(bool, echoed);
    QCOMPARE(GUIOutputHandler::isErrorLine(line), echoed);
}

void TestGeneratorOutputForm::progressHandler()
{
    // A handler without a dialog must accept all calls without effect, yet showMessageBox still
    // shows a box, which the DialogAnswerer answers with Ok and records with its title.
    GUIPostGenProgressHandler silent(nullptr);
    silent.show();
    silent.setLabelText("x");
    silent.setCancelButtonText("Cancel process");
    silent.adjustSize();
    silent.hide();
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    QCOMPARE(silent.showMessageBox(nullptr, "Title", "Text", "Info"), int(QMessageBox::Ok));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Title"));

    QProgressDialog dialog;
    GUIPostGenProgressHandler handler(&dialog);
    QSignalSpy cancel(&handler, &PostGenProgressHandler::cancelProcess);
    handler.setLabelText("Running the EDS checker");
    handler.setCancelButtonText("Cancel process");
    handler.show();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.labelText(), QStringLiteral("Running the EDS checker"));
    // The first QPushButton found in the dialog is taken to be its cancel button, and clicking it
    // must emit cancelProcess exactly once.
    dialog.findChild<QPushButton *>()->click();
    QCOMPARE(cancel.count(), 1);
    handler.hide();
    QVERIFY(!dialog.isVisible());
}

// QTEST_MAIN creates the application object the widget tests need. The moc include is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGeneratorOutputForm)
#include "tst_generatoroutputform.moc"
