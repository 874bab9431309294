/*
 * Tests the builder of the Manuals menu, which lists a folder's PDF files in name order and shows
 * files matching the manual naming pattern under localised titles. It scans the folder again on
 * each request and opens an entry's file through the desktop.
 */
#include "desktopurlcatcher.h"
#include "manualhandler.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a PDF header so the file exists; a failed QVERIFY only leaves this helper, so the calling
// test carries on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
}

QStringList titles(QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions())
        list.append(action->text());
    return list;
}

} // namespace

class TestManualHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsPdfsInNameOrder();
    void emptiedFolderGivesNullAndSameMenu();
    void entryOpensItsFile();
};

void TestManualHandler::listsPdfsInNameOrder()
{
    QTemporaryDir dir;
    // The upper-case .PDF counts as a PDF, and readme.txt does not.
    for (const char *name : {"y.PDF", "x.pdf", "notes.pdf", "readme.txt", "manual_zpcan_en.pdf",
                             "manual_zpj1939_de.pdf", "manual_zpcan_de.v2.pdf"})
        touch(dir.filePath(QString::fromLatin1(name)));
    ManualHandler handler;
    handler.setManualsPath(dir.path());
    QMenu *menu = handler.getManualsMenu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Manuals"));
    // manual_zpcan_de.v2 is looked up by the part before its first dot.
    QCOMPARE(titles(menu), (QStringList{"Handbuch (de)", "Manual (en)", "Handbuch (de)", "notes", "x", "y"}));
    // Each action holds the absolute file path as its data; index 4 is x.pdf, after the three
    // manuals and notes.
    QCOMPARE(menu->actions().at(4)->data().toString(), QDir(dir.path()).absoluteFilePath("x.pdf"));
}

void TestManualHandler::emptiedFolderGivesNullAndSameMenu()
{
    QTemporaryDir dir;
    touch(dir.filePath("x.pdf"));
    touch(dir.filePath("y.pdf"));
    ManualHandler handler;
    handler.setManualsPath(dir.path());
    QMenu *first = handler.getManualsMenu();
    QVERIFY(first);
    QVERIFY(QFile::remove(dir.filePath("x.pdf")));
    // Each call scans the folder again but hands back the same menu; with no PDFs left it returns
    // null, yet keeps the emptied menu for reuse.
    QCOMPARE(handler.getManualsMenu(), first);
    QCOMPARE(titles(first), QStringList{"y"});
    QVERIFY(QFile::remove(dir.filePath("y.pdf")));
    QCOMPARE(handler.getManualsMenu(), nullptr);
    QVERIFY(first->actions().isEmpty());
    // The same menu object is refilled when manuals come back.
    touch(dir.filePath("z.pdf"));
    QCOMPARE(handler.getManualsMenu(), first);
}

void TestManualHandler::entryOpensItsFile()
{
    QTemporaryDir dir;
    touch(dir.filePath("x.pdf"));
    ManualHandler handler;
    handler.setManualsPath(dir.path());
    DesktopUrlCatcher catcher;
    // Triggering the entry is expected to pass the file's absolute path to the desktop as one
    // local URL.
    handler.getManualsMenu()->actions().first()->trigger();
    QCOMPARE(catcher.urls().size(), 1);
    QCOMPARE(catcher.urls().first().toLocalFile(), QDir(dir.path()).absoluteFilePath("x.pdf"));
}

QTEST_MAIN(TestManualHandler)
#include "tst_manualhandler.moc"
