#include "database/databasemodifier.h"
#include "database/objectdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class tst_ModifierFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int fileCounter = 0;

    QString writeFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("mod%1.txt").arg(++fileCounter));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void fileAcceptance_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("10 bytes") << QByteArray("#234567890") << false;
        QTest::newRow("11 bytes") << QByteArray("#2345678901") << true;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void fileAcceptance()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        ObjectDataBase db;
        DatabaseModifier modifier(&db);
        const QString path = writeFile(content);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).size(), qint64(content.size()));
        QCOMPARE(modifier.setModifierFile(path), accepted);
    }

    void missingOrFolderRefused()
    {
        ObjectDataBase db;
        DatabaseModifier modifier(&db);
        QVERIFY(!modifier.setModifierFile(dir.filePath(QStringLiteral("nothere.txt"))));
        QVERIFY(!modifier.setModifierFile(dir.path()));
        QVERIFY(!modifier.setModifierFile(QString()));
        // Nothing stored: applying reads no file.
        QVERIFY(db.createNewDataBase());
        QVERIFY(!modifier.applyModifierFile());
    }

    void apply_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QStringList>("general"); // item, expected value, ...
        QTest::addColumn<QStringList>("j1939");

        QTest::newRow("comment and setting")
            << QByteArray("# set the node id\nGeneralSettings:co_node_id:5\n") << true << QString()
            << QStringList{"co_node_id", "5"} << QStringList();
        QTest::newRow("only a comment")
            << QByteArray("# set the node id\n") << false << QString() << QStringList{"co_node_id", "1"}
            << QStringList();
        // A line that is no setting line is a setting not applied: it fails, never skipped.
        QTest::newRow("four fields")
            << QByteArray("J1939Settings:x:1:2\n# padding\n") << false << "J1939Settings:x:1:2" << QStringList()
            << QStringList{"x", ""};
        QTest::newRow("blank before hash is no comment")
            << QByteArray(" #GeneralSettings:a:b\n") << false << " #GeneralSettings:a:b" << QStringList{"a", "orig a"}
            << QStringList();
        QTest::newRow("other table")
            << QByteArray("MiscSettings:a:b\nGeneralSettings:b:2\n") << false << "MiscSettings:a:b"
            << QStringList{"a", "orig a", "b", "orig b"} << QStringList();
        QTest::newRow("line after settings")
            << QByteArray("GeneralSettings:b:2\n\nco_node_id=5\n") << false << "co_node_id=5"
            << QStringList{"b", "2", "co_node_id", "1"} << QStringList();
        QTest::newRow("value keeps blanks")
            << QByteArray("GeneralSettings:user_defines: x \n") << true << QString()
            << QStringList{"user_defines", " x "} << QStringList();
        QTest::newRow("CR LF line ends")
            << QByteArray("GeneralSettings:a:1\r\nJ1939Settings:sa:0x80\r\n") << true << QString()
            << QStringList{"a", "1"} << QStringList{"sa", "0x80"};
        QTest::newRow("quote changes exactly one item")
            << QByteArray("GeneralSettings:a:a' where 1=1 --\n") << true << QString()
            << QStringList{"a", "a' where 1=1 --", "b", "orig b", "co_node_id", "1"} << QStringList();
        QTest::newRow("quote in item name")
            << QByteArray("GeneralSettings:b' or '1'='1:x\n") << true << QString()
            << QStringList{"a", "orig a", "b", "orig b", "b' or '1'='1", "x"} << QStringList();
        QTest::newRow("UTF-8 value")
            << QByteArray("GeneralSettings:vendor:M\xc3\xbcller\n") << true << QString()
            << QStringList{"vendor", QString::fromUtf8("M\xc3\xbcller")} << QStringList();
    }

    void apply()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(QString, errorLine);
        QFETCH(QStringList, general);
        QFETCH(QStringList, j1939);

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("a"), QStringLiteral("orig a")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("b"), QStringLiteral("orig b")));
        // Padded so that every row passes the size check.
        const QString path = writeFile(content + QByteArray("\n\n\n\n\n\n\n\n\n\n"));
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(path));
        QCOMPARE(modifier.applyModifierFile(), result);
        QCOMPARE(modifier.getErrorLine(), errorLine);
        // A refusal says why, naming the file; never a sentence cut off at a colon.
        if (!result) {
            const QString reason = modifier.failureReason();
            QVERIFY2(reason.contains(path) && reason.endsWith(QLatin1Char('.')), qPrintable(reason));
            if (!errorLine.isEmpty())
                QVERIFY2(reason.startsWith(QLatin1String("Line ")) && reason.contains(QLatin1Char('"') + errorLine + QLatin1Char('"')),
                         qPrintable(reason));
        }
        for (int i = 0; i + 1 < general.size(); i += 2)
            QCOMPARE(db.getGeneralSetting(general.at(i)), general.at(i + 1));
        for (int i = 0; i + 1 < j1939.size(); i += 2)
            QCOMPARE(db.getJ1939Setting(j1939.at(i)), j1939.at(i + 1));
    }

    // Every other row of both settings tables stays exactly as it was.
    void quotedValueTouchesOneRow()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        for (const char *item : {"a", "b", "c"}) {
            QVERIFY(db.setGeneralSetting(QLatin1String(item), QStringLiteral("orig")));
            QVERIFY(db.setJ1939Setting(QLatin1String(item), QStringLiteral("orig")));
        }
        const auto rows = [&db]() {
            QStringList list;
            for (const char *table : {"GeneralSettings", "J1939Settings"}) {
                SqlRows query;
                if (!db.execQuery(query, QStringLiteral("select item, value from %1").arg(QLatin1String(table))))
                    return QStringList{QStringLiteral("<failed>")};
                while (query.next())
                    list.append(QStringLiteral("%1/%2=%3").arg(QLatin1String(table), query.value(0).toString(),
                                                              query.value(1).toString()));
            }
            list.sort();
            return list;
        };
        QStringList expected = rows();
        expected.replace(expected.indexOf(QStringLiteral("J1939Settings/b=orig")),
                         QStringLiteral("J1939Settings/b=a' where 1=1 --"));
        expected.sort();

        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile("J1939Settings:b:a' where 1=1 --\n")));
        QVERIFY(modifier.applyModifierFile());
        QCOMPARE(rows(), expected);
    }

    void blockIsLiftedForJ1939Settings()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setBlockUpdates(true);
        QVERIFY(!db.setJ1939Setting(QStringLiteral("sa"), QStringLiteral("1")));
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile("J1939Settings:sa:0x80\n")));
        QVERIFY(modifier.applyModifierFile());
        QVERIFY(!db.isBlockUpdates());
        QCOMPARE(db.getJ1939Setting(QStringLiteral("sa")), QStringLiteral("0x80"));
    }

    void stopsAtFailingLine()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        SqlRows query;
        QVERIFY(db.execQuery(query, QStringLiteral("drop table GeneralSettings")));
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(
            writeFile("J1939Settings:before:1\nGeneralSettings:g:2\nJ1939Settings:after:3\n")));
        QVERIFY(!modifier.applyModifierFile());
        QCOMPARE(modifier.getErrorLine(), QStringLiteral("GeneralSettings:g:2"));
        QVERIFY2(modifier.failureReason().contains(QLatin1String("\"GeneralSettings:g:2\"")),
                 qPrintable(modifier.failureReason()));
        QCOMPARE(db.getJ1939Setting(QStringLiteral("before")), QStringLiteral("1"));
        QVERIFY(db.getJ1939Setting(QStringLiteral("after")).isEmpty());
    }

    void withoutDatabase()
    {
        auto *db = new ObjectDataBase;
        DatabaseModifier modifier(db);
        QVERIFY(modifier.setModifierFile(writeFile("GeneralSettings:a:1\n")));
        delete db;
        QVERIFY(!modifier.applyModifierFile());
    }
};

QTEST_GUILESS_MAIN(tst_ModifierFile)
#include "tst_modifierfile.moc"
