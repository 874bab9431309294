/*
 * Tests generateCppOutput, which takes an output folder and the files a generator run wrote, and
 * makes C++ copies of that run's sources. Each .c becomes a .cpp with the same bytes, and
 * gen_user.h becomes gen_user.hpp with extern "C" added. Copies of sources the run did not write
 * are deleted. The call fails with an error text when no source was written or when a header
 * cannot be read or written. Every test works in one temporary folder, which init empties before
 * each run; inputs go in through write and outputs are checked through read.
 */
#include "generators/define/cppoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_CppOutput : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests and is removed together with the test object.
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    bool write(const char *name, const QByteArray &content) const
    {
        QFile file(path(name));
        // Succeeds only when every byte of the content was written.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    QByteArray read(const char *name) const
    {
        QFile file(path(name));
        // An absent file reads as "<missing>", so it never compares equal to empty expected
        // content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void clear()
    {
        // Directories are removed as well, since some rows create folders that would block later
        // rows.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo info(dir.filePath(name));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
    }

    // The files a run wrote, as the driver hands them over.
    QStringList ran(std::initializer_list<const char *> names) const
    {
        QStringList paths;
        for (const char *name : names)
            paths << path(name);
        return paths;
    }

private Q_SLOTS:
    // QTest calls init before each test function and each data row, so no row sees another row's
    // files.
    void init() { clear(); }

    void noSourceOfTheRunLeavesNoCopy()
    {
        // gen_objdict.c of an earlier run lies in the folder; this run wrote only gen_define.h.
        QVERIFY(write("gen_objdict.c", "old run\n"));
        QVERIFY(write("gen_objdict.cpp", "stale\n"));
        QVERIFY(write("gen_user.hpp", "old header\n"));
        QString error;
        // Only gen_define.h was written, so there is no source to copy. The call fails, names
        // gen_objdict.c in the error and still deletes the stale .cpp.
        QVERIFY(!generateCppOutput(dir.path(), ran({"gen_define.h"}), &error));
        QVERIFY2(error.contains(QStringLiteral("gen_objdict.c")), qPrintable(error));
        QVERIFY(!QFile::exists(path("gen_objdict.cpp")));
        // An empty folder path and a folder that does not exist also fail.
        QVERIFY(!generateCppOutput(QString(), {}));
        QVERIFY(!generateCppOutput(dir.filePath(QStringLiteral("absent")), ran({"gen_objdict.c"})));
    }

    // Exactly the run's sources are copied; copies of sources it did not write go.
    void copiesTheFilesOfTheRun_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("CANopen") << QStringList{"gen_objdict.c", "gen_define.h"} << QStringList{"gen_objdict.cpp"}
                                 << QStringList{"gen_mp.cpp", "gen_user.hpp"};
        QTest::newRow("CANopen and J1939") << QStringList{"gen_mp.c", "gen_user.h", "gen_define.h"}
                                           << QStringList{"gen_mp.cpp", "gen_user.hpp"}
                                           << QStringList{"gen_objdict.cpp"};
        QTest::newRow("CANopen with user header") << QStringList{"gen_objdict.c", "gen_user.h"}
                                                  << QStringList{"gen_objdict.cpp", "gen_user.hpp"}
                                                  << QStringList{"gen_mp.cpp"};
    }

    void copiesTheFilesOfTheRun()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, gone);
        // Every source exists, some from an earlier run, with copies of an earlier run.
        for (const char *name : {"gen_objdict.c", "gen_mp.c", "gen_user.h", "gen_objdict.cpp", "gen_mp.cpp", "gen_user.hpp"})
            QVERIFY(write(name, QByteArray("RET_T ") + name + ";\n"));
        QStringList paths;
        for (const QString &name : std::as_const(written))
            paths << dir.filePath(name);
        QString error;
        QVERIFY2(generateCppOutput(dir.path(), paths, &error), qPrintable(error));
        for (const QString &copy : std::as_const(copies)) {
            // Worked name: gen_objdict.cpp chops to gen_objdict.c, and gen_user.hpp chops to
            // gen_user.h, the source whose bytes the copy must hold.
            const QByteArray source = read(qPrintable(copy.chopped(copy.endsWith(QLatin1String("pp")) ? 2 : 0)));
            // Only the header copy gets the extern "C" prefix; .cpp copies match byte for byte.
            const QByteArray expected = copy.endsWith(QLatin1String(".hpp")) ? "extern \"C\" " + source : source;
            QCOMPARE(read(qPrintable(copy)), expected);
        }
        // Copies of sources outside the run's list are deleted, even though those sources still
        // exist in the folder.
        for (const QString &stale : std::as_const(gone))
            QVERIFY2(!QFile::exists(dir.filePath(stale)), qPrintable(stale));
    }

    void copyWithoutUserHeader()
    {
        // Non-ASCII bytes and a CR LF ending must pass through unchanged.
        const QByteArray source("/* \xc3\xa4 */\r\nint x;\n");
        QVERIFY(write("gen_objdict.c", source));
        QVERIFY(generateCppOutput(dir.path(), ran({"gen_objdict.c"})));
        QCOMPARE(read("gen_objdict.cpp"), source);
        // A run without a user header produces no .hpp.
        QVERIFY(!QFile::exists(path("gen_user.hpp")));
    }

    // Every occurrence gets C linkage, also one that has it already; a second run gives the
    // same files.
    void userHeaderConversion()
    {
        QVERIFY(write("gen_objdict.c", "int x;\n"));
        QVERIFY(write("gen_user.h", "RET_T a(void);\nextern \"C\" RET_T b(void);\n"));
        // The second run reads gen_user.h again rather than the .hpp, so its output is identical
        // to the first.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(generateCppOutput(dir.path(), ran({"gen_objdict.c", "gen_user.h"})));
            QCOMPARE(read("gen_user.hpp"),
                     QByteArray("extern \"C\" RET_T a(void);\nextern \"C\" extern \"C\" RET_T b(void);\n"));
            QCOMPARE(read("gen_objdict.cpp"), QByteArray("int x;\n"));
        }
    }

    void unreadableOrUnwritableHeaderFails_data()
    {
        QTest::addColumn<QString>("directory"); // a folder in the way of this file
        QTest::newRow("gen_user.h unreadable") << "gen_user.h";
        QTest::newRow("gen_user.hpp unwritable") << "gen_user.hpp";
    }

    void unreadableOrUnwritableHeaderFails()
    {
        QFETCH(QString, directory);
        QVERIFY(write("gen_objdict.c", "int x;\n"));
        if (directory != QLatin1String("gen_user.h"))
            QVERIFY(write("gen_user.h", "RET_T a(void);\n"));
        // A non-empty folder stands where the file would be, so opening that name for reading or
        // writing fails.
        QVERIFY(QDir(dir.path()).mkpath(directory + QStringLiteral("/inner")));
        QString error;
        QVERIFY(!generateCppOutput(dir.path(), ran({"gen_objdict.c", "gen_user.h"}), &error));
        // In both cases the error names gen_user.h, also when the .hpp is the file that fails.
        QVERIFY2(error.contains(QStringLiteral("gen_user.h")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_CppOutput)
#include "tst_cppoutput.moc"
