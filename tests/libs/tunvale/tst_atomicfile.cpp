#include "atomicfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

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
        file.stream() << "new text " << 42 << '\n';
        QVERIFY(file.write("bytes\n"));
        QCOMPARE(contents(target), QByteArray("old\n")); // nothing visible before commit
        QVERIFY(file.commit());
        QCOMPARE(contents(target), QByteArray("new text 42\nbytes\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "out.c" });
    }

    void cancelKeepsOld()
    {
        {
            AtomicFile file(target);
            QVERIFY(file.open());
            file.stream() << "half";
            file.cancel();
            QVERIFY(!file.commit());
        }
        QCOMPARE(contents(target), QByteArray("old\n"));
        {
            AtomicFile file(target);
            QVERIFY(file.open());
            file.stream() << "dropped at destruction";
        }
        QCOMPARE(contents(target), QByteArray("old\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "out.c" });
    }

    void failuresReported()
    {
        QString error;
        QVERIFY(!AtomicFile::writeFile(dir.filePath("no/such/folder/out.c"), "x", &error));
        QVERIFY(!error.isEmpty());

        AtomicFile unopened(target);
        QVERIFY(!unopened.commit());
        QVERIFY(!unopened.errorString().isEmpty());
        QCOMPARE(contents(target), QByteArray("old\n"));

        if (!QFile::exists("/proc/version"))
            QSKIP("needs /proc");
        QVERIFY(!AtomicFile::writeFile("/proc/version", "x", &error));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
