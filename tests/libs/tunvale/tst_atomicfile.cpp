/*
 * Tests AtomicFile, which collects text through stream() and write() and makes it visible at the
 * target only on commit. Cancel or destruction without commit leaves the old file as it was. No
 * side files are left in the folder. A symbolic link at the target is replaced by a regular file.
 * Failures give false with an error message. init rewrites the target to "old\n" before every test
 * slot, so each test starts from the same file.
 */
#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // A marker stands in for unreadable files so that comparisons fail visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // One temporary folder serves all slots and is removed with the test object.
    QTemporaryDir dir;
    QString target;

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        target = dir.filePath("out.c");
        QVERIFY(AtomicFile::writeFile(target, "old\n"));
    }

    void commitReplaces()
    {
        AtomicFile file(target);
        QVERIFY(file.open());
        // stream() and write() output lands in call order: "new text 42\n" then "bytes\n".
        file.stream() << "new text " << 42 << '\n';
        QVERIFY(file.write("bytes\n"));
        QCOMPARE(contents(target), QByteArray("old\n")); // nothing visible before commit
        QVERIFY(file.commit());
        QCOMPARE(contents(target), QByteArray("new text 42\nbytes\n"));
        // Only the target remains after commit; no side file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "out.c" });
    }

    void cancelKeepsOld()
    {
        {
            AtomicFile file(target);
            QVERIFY(file.open());
            file.stream() << "half";
            file.cancel();
            // After cancel, commit fails.
            QVERIFY(!file.commit());
        }
        QCOMPARE(contents(target), QByteArray("old\n"));
        {
            AtomicFile file(target);
            QVERIFY(file.open());
            // The file goes out of scope without commit, so the text is dropped.
            file.stream() << "dropped at destruction";
        }
        QCOMPARE(contents(target), QByteArray("old\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "out.c" });
    }

    // A link at the target (say, in a folder unpacked from an archive) is replaced by the new
    // file; what it points to stays as it was, and nothing is created where it points.
    void linkReplaced_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file outside") << false;
        QTest::newRow("dangling") << true;
    }

    void linkReplaced()
    {
        QFETCH(bool, dangling);
        const QString outside = dir.filePath("outside.txt");
        // The folder is shared across data rows, so leftovers from the previous row are removed
        // first.
        QFile::remove(outside);
        if (!dangling)
            QVERIFY(AtomicFile::writeFile(outside, "victim\n"));
        const QString link = dir.filePath("link.c");
        QFile::remove(link);
        QVERIFY(QFile::link(outside, link));

        QString error;
        QVERIFY2(AtomicFile::writeFile(link, "generated\n", &error), qPrintable(error));
        // The link itself is replaced by a regular file. Its old destination is neither written
        // nor created.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(contents(link), QByteArray("generated\n"));
        if (dangling)
            QVERIFY(!QFileInfo::exists(outside));
        else
            QCOMPARE(contents(outside), QByteArray("victim\n"));
        QFile::remove(link);
        QFile::remove(outside);
    }

    void failuresReported()
    {
        QString error;
        // A missing parent folder makes writeFile fail with a non-empty message.
        QVERIFY(!AtomicFile::writeFile(dir.filePath("no/such/folder/out.c"), "x", &error));
        QVERIFY(!error.isEmpty());

        AtomicFile unopened(target);
        // Commit without open fails, sets a message and leaves the target alone.
        QVERIFY(!unopened.commit());
        QVERIFY(!unopened.errorString().isEmpty());
        QCOMPARE(contents(target), QByteArray("old\n"));

        if (!QFile::exists("/proc/version"))
            QSKIP("needs /proc");
        // /proc/version cannot be replaced, so writeFile must report failure.
        QVERIFY(!AtomicFile::writeFile("/proc/version", "x", &error));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
