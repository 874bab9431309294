/*
 * Checks FileViewerDialog by building it on a file and inspecting child widgets it looks up by
 * object name: the text edit "txtViewer", the find bar "frSearchAndButton", the search line and
 * the folder button. init gives every test a fresh temporary directory and makes it the working
 * directory, so tests can use both relative names and full paths. The tests cover the window title
 * and the highlighter chosen for each suffix, resource files, a missing file, delayed reloads
 * after change notifications and file replacement, keyboard zoom, the find bar's keys, re-reading
 * on setTextSize, opening the containing folder, and highlighting of a large file.
 */
#include "desktopurlcatcher.h"
#include "fileviewerdialog.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QSaveFile>
#include <QSignalSpy>

namespace {

// Truncates so that a shorter rewrite leaves no old tail, and reports success only when the open
// succeeds and every byte is written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Returns null when no QTextEdit is named "txtViewer"; every caller dereferences the result
// directly.
QTextEdit *viewer(FileViewerDialog &dialog)
{
    return dialog.findChild<QTextEdit *>("txtViewer");
}

QString highlighterOf(FileViewerDialog &dialog)
{
    // The highlighter is a child of the viewer's document, not of the dialog; with no highlighter
    // attached the result is an empty string, which the data rows below write as "".
    const auto *highlighter = viewer(dialog)->document()->findChild<QSyntaxHighlighter *>();
    return highlighter ? QString::fromLatin1(highlighter->metaObject()->className()) : QString();
}

} // namespace

class TestFileViewerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void titleAndHighlighter_data();
    void titleAndHighlighter();
    void changeLogFromResources();
    void missingFile();
    void reloads();
    void reloadsAfterReplacementAndDeletion();
    void fontSize();
    void findBar();
    void setTextSizeRereads();
    void openFolder();
    void largeGeneratedFile();

private:
    // Held by pointer so that init can replace it; each reset deletes the previous test's
    // directory and its files.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFileViewerDialog::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    // Relative names such as "a.c" then resolve inside this test's own directory.
    QDir::setCurrent(dir->path());
}

void TestFileViewerDialog::titleAndHighlighter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("highlighter");

    // Suffix matching is case-sensitive ("main.C" and "dev.EDS" get none), "proj.backup.eds" gets
    // none even though it ends in .eds, and .xdd gets none while .xml does.
    QTest::newRow("c") << "gen_objdict.c" << "AnsiCHighlighter";
    QTest::newRow("h") << "gen_define.h" << "AnsiCHighlighter";
    QTest::newRow("upper-case C") << "main.C" << "";
    QTest::newRow("eds") << "dev.eds" << "EdsHighlighter";
    QTest::newRow("upper-case EDS") << "dev.EDS" << "";
    QTest::newRow("backup eds") << "proj.backup.eds" << "";
    QTest::newRow("dcf") << "dev.dcf" << "EdsHighlighter";
    QTest::newRow("txt") << "doc.txt" << "PlcHighlighter";
    QTest::newRow("xml") << "a.xml" << "XMLHighlighter";
    QTest::newRow("xdd") << "a.xdd" << "";
    QTest::newRow("dbc") << "net.dbc" << "DBCHighlighter";
    QTest::newRow("none") << "README" << "";
}

void TestFileViewerDialog::titleAndHighlighter()
{
    QFETCH(QString, name);
    QFETCH(QString, highlighter);
    // Relative on purpose: the title shows the path as it was passed.
    QVERIFY(writeFile(name, "int x;\n<b>bold</b>\n"));
    FileViewerDialog dialog(name, nullptr);
    QCOMPARE(dialog.windowTitle(), "File Viewer - " + name);
    QCOMPARE(highlighterOf(dialog), highlighter);
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("int x;\n<b>bold</b>\n"));
    QVERIFY(viewer(dialog)->isReadOnly());
    // isVisibleTo works on a dialog that was never shown, so the find bar's initial hidden state
    // can be checked without a window.
    QVERIFY(!dialog.findChild<QFrame *>("frSearchAndButton")->isVisibleTo(&dialog));
}

void TestFileViewerDialog::changeLogFromResources()
{
    // For a resource the title drops both the path and the suffix, unlike on-disk names, which
    // appear exactly as passed.
    FileViewerDialog dialog(":/txt/ChangeLog.txt", nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("File Viewer - ChangeLog"));
    QVERIFY(viewer(dialog)->toPlainText().contains("J1939 Zymoplan"));
    QCOMPARE(highlighterOf(dialog), QStringLiteral("PlcHighlighter"));
}

void TestFileViewerDialog::missingFile()
{
    const QString path = dir->filePath("gone.c");
    FileViewerDialog dialog(path, nullptr);
    // The error text replaces the content, yet the highlighter is still chosen from the ".c"
    // suffix even though the file does not exist.
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("Error %1 is not readable.").arg(path));
    QCOMPARE(highlighterOf(dialog), QStringLiteral("AnsiCHighlighter"));
}

// Each notification reloads on its own, some time after it arrived.
void TestFileViewerDialog::reloads()
{
    const QString path = dir->filePath("a.txt");
    QVERIFY(writeFile(path, "one"));
    FileViewerDialog dialog(path, nullptr);
    // textChanged on the viewer stands for one reload.
    QSignalSpy reloads(viewer(dialog), &QTextEdit::textChanged);
    // Two notifications 100 ms apart: neither reloads at once (count 0), both reload later rather
    // than being merged (count 2), and nothing more happens in the following 800 ms.
    dialog.fileModified(path);
    QTest::qWait(100);
    dialog.fileModified(path);
    QCOMPARE(reloads.count(), 0);
    QTRY_COMPARE(reloads.count(), 2);
    QTest::qWait(800);
    QCOMPARE(reloads.count(), 2);
    // The file was never changed, so both reloads read the same "one".
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("one"));
}

void TestFileViewerDialog::reloadsAfterReplacementAndDeletion()
{
    const QString path = dir->filePath("gen_define.h");
    QVERIFY(writeFile(path, "#define A 1\n"));
    FileViewerDialog dialog(path, nullptr);

    // Safe writers replace the file by a rename; the viewer must keep following it.
    for (const QByteArray &content : {QByteArray("#define A 2\n"), QByteArray("#define A 3\n")}) {
        // QSaveFile writes to a temporary file and renames it over the path on commit, so the
        // second round checks that the viewer still follows the path after the first replacement.
        QSaveFile save(path);
        QVERIFY(save.open(QIODevice::WriteOnly));
        save.write(content);
        QVERIFY(save.commit());
        QTRY_COMPARE(viewer(dialog)->toPlainText(), QString::fromLatin1(content));
    }
    // After deletion the viewer ends up empty instead of showing the "not readable" message used
    // at construction.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(viewer(dialog)->toPlainText(), QString());
}

void TestFileViewerDialog::fontSize()
{
    QVERIFY(writeFile("a.c", "int x;"));
    FileViewerDialog dialog("a.c", nullptr);
    // The window must be active for the key clicks to reach the text edit through the normal focus
    // path.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const qreal before = viewer(dialog)->font().pointSizeF();
    // The net change after three Ctrl+Plus and one Ctrl+Minus must be exactly 5 points.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(viewer(dialog), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(viewer(dialog), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer(dialog)->font().pointSizeF(), before + 5);
}

void TestFileViewerDialog::findBar()
{
    // The three matches differ in case and start at offsets 6, 17 and 29.
    QVERIFY(writeFile("a.txt", "alpha Hello beta hello gamma HELLO"));
    FileViewerDialog dialog("a.txt", nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *bar = dialog.findChild<QFrame *>("frSearchAndButton");
    auto *line = dialog.findChild<QLineEdit *>("edtSearchLine");
    QTextEdit *text = viewer(dialog);

    // '/' opens the bar and moves focus to the search line; focus may arrive later, hence the
    // retrying check.
    QTest::keyClick(text, Qt::Key_Slash);
    QVERIFY(bar->isVisible());
    QTRY_VERIFY(line->hasFocus());
    QTest::keyClicks(line, "hELLo");
    QCOMPARE(line->text(), QStringLiteral("hELLo"));
    // The search runs as the text is typed and ignores case, so "hELLo" already selects "Hello" at
    // 6.
    QCOMPARE(text->textCursor().selectionStart(), 6);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!bar->isVisible());

    text->setFocus();
    // 'n' steps to the next match and 'b' back to the previous one, both from the current
    // selection.
    QTest::keyClick(text, Qt::Key_N);
    QCOMPARE(text->textCursor().selectionStart(), 17);
    QTest::keyClick(text, Qt::Key_N);
    QCOMPARE(text->textCursor().selectionStart(), 29);
    // At the end nothing more is found and the selection stays.
    QTest::keyClick(text, Qt::Key_N);
    QCOMPARE(text->textCursor().selectionStart(), 29);
    QTest::keyClick(text, Qt::Key_B);
    QCOMPARE(text->textCursor().selectionStart(), 17);

    // A search without a hit leaves the selection where it was.
    QTest::keyClick(text, Qt::Key_Slash);
    QTRY_VERIFY(line->hasFocus());
    // Whatever the line already held, appending X leaves a pattern with no match in this text.
    QTest::keyClick(line, Qt::Key_X);
    QCOMPARE(text->textCursor().selectionStart(), 17);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("hello"));
}

void TestFileViewerDialog::setTextSizeRereads()
{
    const QString path = dir->filePath("ChangeLog.txt");
    QVERIFY(writeFile(path, "old"));
    FileViewerDialog dialog(path, nullptr);
    // The file changes after construction without any notification, and the check follows
    // setTextSize with no wait, so setTextSize must re-read the file synchronously.
    QVERIFY(writeFile(path, "new"));
    dialog.setTextSize(10);
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("new"));
}

void TestFileViewerDialog::openFolder()
{
    DesktopUrlCatcher catcher;
    const QString path = dir->filePath("a.c");
    QVERIFY(writeFile(path, "int x;"));
    FileViewerDialog dialog(path, nullptr);
    // The catcher must receive exactly one URL: the folder that holds the file, not the file
    // itself.
    dialog.findChild<QPushButton *>("pushButton")->click();
    QCOMPARE(catcher.urls(), QList<QUrl>{QUrl::fromLocalFile(dir->path())});

    // A resource has no folder on disk, so its button adds no URL and the count stays at 1.
    FileViewerDialog resource(":/txt/ChangeLog.txt", nullptr);
    resource.findChild<QPushButton *>("pushButton")->click();
    QCOMPARE(catcher.urls().size(), 1);
}

// A generated source of some size is shown whole and coloured to its last line.
void TestFileViewerDialog::largeGeneratedFile()
{
    // 20000 lines each ending in a newline give 20001 blocks, the last one empty after the final
    // newline.
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content += "    { 0x" + QByteArray::number(0x2000 + i, 16) + ", 0x00, (void *)&value_" + QByteArray::number(i)
                   + ", sizeof(unsigned int) }, /* \"entry\" */\n";
    QVERIFY(writeFile("gen_objdict.c", content));
    FileViewerDialog dialog("gen_objdict.c", nullptr);
    QTextDocument *document = viewer(dialog)->document();
    QCOMPARE(document->blockCount(), 20001);
    // Block 19999 is the last line with text; non-empty format ranges there show that highlighting
    // reached the end of the document.
    QVERIFY(!document->findBlockByNumber(19999).layout()->formats().isEmpty());
}

QTEST_MAIN(TestFileViewerDialog)
#include "tst_fileviewerdialog.moc"
