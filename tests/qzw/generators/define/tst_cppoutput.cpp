#include "generators/define/cppoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_CppOutput : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    bool write(const char *name, const QByteArray &content) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    QByteArray read(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void clear()
    {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo info(dir.filePath(name));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
    }

private Q_SLOTS:
    void init() { clear(); }

    void missingSourceLeavesNoCopy()
    {
        QVERIFY(write("gen_objdict.cpp", "stale\n"));
        QVERIFY(write("gen_user.hpp", "old header\n"));
        QString error;
        QVERIFY(!generateCppOutput(dir.path(), &error));
        QVERIFY(error.contains(QStringLiteral("gen_objdict.c")));
        QVERIFY(!QFile::exists(path("gen_objdict.cpp")));
        QCOMPARE(read("gen_user.hpp"), QByteArray("old header\n"));
        QVERIFY(!generateCppOutput(QString()));
        QVERIFY(!generateCppOutput(dir.filePath(QStringLiteral("absent"))));
    }

    void copyWithoutUserHeader()
    {
        const QByteArray source("/* \xc3\xa4 */\r\nint x;\n");
        QVERIFY(write("gen_objdict.c", source));
        QVERIFY(generateCppOutput(dir.path()));
        QCOMPARE(read("gen_objdict.cpp"), source);
        QVERIFY(!QFile::exists(path("gen_user.hpp")));
    }

    // Every occurrence gets C linkage, also one that has it already; a second run gives the
    // same files.
    void userHeaderConversion()
    {
        QVERIFY(write("gen_objdict.c", "int x;\n"));
        QVERIFY(write("gen_user.h", "RET_T a(void);\nextern \"C\" RET_T b(void);\n"));
        for (int run = 0; run < 2; ++run) {
            QVERIFY(generateCppOutput(dir.path()));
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
        QVERIFY(QDir(dir.path()).mkpath(directory + QStringLiteral("/inner")));
        QString error;
        QVERIFY(!generateCppOutput(dir.path(), &error));
        QVERIFY2(error.contains(QStringLiteral("gen_user.h")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_CppOutput)
#include "tst_cppoutput.moc"
