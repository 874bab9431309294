/*
 * Tests DatabaseModifier, which reads a text file of lines such as "GeneralSettings:item:value" or
 * "J1939Settings:item:value" and writes those settings into an ObjectDataBase. Each test builds
 * its own database with createNewDataBase and seeds settings. It then writes the file into a
 * temporary folder through writeFile, calls setModifierFile and then applyModifierFile, and
 * inspects the return value, getErrorLine, failureReason, remarks and the stored settings. Most
 * tests are data-driven: a *_data slot supplies rows of file contents and expected outcomes, and
 * the slot of the same name runs one row. Together they fix the rules that a file must exceed 10
 * bytes, that every line is judged against the project as the whole file leaves it before anything
 * is kept, and that a refused file leaves both settings tables as they were.
 */
#include "database/databasemodifier.h"
#include "database/objectdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs each private slot as one test, and a slot ending in _data provides the rows for the
// slot named without that suffix.
class tst_ModifierFile : public QObject
{
    Q_OBJECT

private:
    // One temporary folder shared by every test. Each written file lands here, and the folder is
    // removed when the test object is destroyed.
    QTemporaryDir dir;
    // Numbers the files so each writeFile call gets a fresh name (mod1.txt, mod2.txt and so on).
    // Without it, a later row would overwrite the file that an earlier modifier was given.
    int fileCounter = 0;

    // Writes content to a new file and returns its path. It returns an empty string when the file
    // cannot be opened or fewer bytes than content.size() were written.
    QString writeFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("mod%1.txt").arg(++fileCounter));
        QFile file(path);
        // A short write counts as failure too, so a non-empty path always points at exactly the
        // given bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    // Every later test writes into dir, so a folder that could not be created stops the run here
    // rather than failing each test separately.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Fixes the size bound: 10 bytes are refused and 11 are accepted, so setModifierFile takes
    // only files longer than 10 bytes. The empty file falls under the same bound.
    void fileAcceptance_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("10 bytes") << QByteArray("#234567890") << false;
        QTest::newRow("11 bytes") << QByteArray("#2345678901") << true;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    // Writes the row's bytes and confirms that the file on disk has exactly that size, so the
    // outcome depends only on the size. It then compares the return value of setModifierFile with
    // the expected acceptance.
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

    // A path that does not exist, a folder and an empty path are each refused by setModifierFile.
    void missingOrFolderRefused()
    {
        ObjectDataBase db;
        DatabaseModifier modifier(&db);
        QVERIFY(!modifier.setModifierFile(dir.filePath(QStringLiteral("nothere.txt"))));
        QVERIFY(!modifier.setModifierFile(dir.path()));
        QVERIFY(!modifier.setModifierFile(QString()));
        // Nothing stored: applying reads no file.
        QVERIFY(db.createNewDataBase());
        // The database is created first, so the false here comes from the missing modifier file
        // and not from an unusable database.
        QVERIFY(!modifier.applyModifierFile());
    }

    // Each row gives the file body, the expected return of applyModifierFile, the line
    // getErrorLine must report (empty when none) and item/value pairs to read back from each
    // settings table. The pairs check both what was written and what must keep the value apply
    // seeded.
    void apply_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QStringList>("general"); // item, expected value, ...
        QTest::addColumn<QStringList>("j1939");

        // Comment lines, and the ten blank lines of padding that apply adds, are skipped, so one
        // setting line is enough to succeed.
        QTest::newRow("comment and setting")
            << QByteArray("# set the node id\nGeneralSettings:co_node_id:5\n") << true << QString()
            << QStringList{"co_node_id", "5"} << QStringList();
        // A file of nothing but a comment and blank lines holds no setting and is refused without
        // an error line; co_node_id keeps the seeded 1.
        QTest::newRow("only a comment")
            << QByteArray("# set the node id\n") << false << QString() << QStringList{"co_node_id", "1"}
            << QStringList();
        // A line that is no setting line is a setting not applied: it fails, never skipped.
        QTest::newRow("four fields")
            << QByteArray("J1939Settings:x:1:2\n# padding\n") << false << "J1939Settings:x:1:2" << QStringList()
            << QStringList{"x", ""};
        // Only a line whose first character is '#' is a comment. With a leading blank, the line is
        // judged as a setting and reported in full, blank included.
        QTest::newRow("blank before hash is no comment")
            << QByteArray(" #GeneralSettings:a:b\n") << false << " #GeneralSettings:a:b" << QStringList{"a", "orig a"}
            << QStringList();
        // Only GeneralSettings and J1939Settings are accepted as tables. The refused first line
        // also stops the valid second line from writing b, which keeps "orig b".
        QTest::newRow("other table")
            << QByteArray("MiscSettings:a:b\nGeneralSettings:b:2\n") << false << "MiscSettings:a:b"
            << QStringList{"a", "orig a", "b", "orig b"} << QStringList();
        // Every line is checked before any is written.
        QTest::newRow("line after settings")
            << QByteArray("GeneralSettings:b:2\n\nco_node_id=5\n") << false << "co_node_id=5"
            << QStringList{"b", "orig b", "co_node_id", "1"} << QStringList();
        // The value is everything after the second colon, kept as written with its leading and
        // trailing blanks.
        QTest::newRow("value keeps blanks")
            << QByteArray("GeneralSettings:a: x \n") << true << QString()
            << QStringList{"a", " x "} << QStringList();
        // The carriage return of a CR LF ending is not part of the value: a is stored as 1 and
        // startaddress as 0x80.
        QTest::newRow("CR LF line ends")
            << QByteArray("GeneralSettings:a:1\r\nJ1939Settings:startaddress:0x80\r\n") << true << QString()
            << QStringList{"a", "1"} << QStringList{"startaddress", "0x80"};
        // Quotes and SQL-like text in a value are stored literally. The pairs show that b and
        // co_node_id keep their seeded values, so the text reached no other row.
        QTest::newRow("quote changes exactly one item")
            << QByteArray("GeneralSettings:a:a' where 1=1 --\n") << true << QString()
            << QStringList{"a", "a' where 1=1 --", "b", "orig b", "co_node_id", "1"} << QStringList();
        // An item the project does not hold is no setting: refused, nothing stored.
        QTest::newRow("quote in item name")
            << QByteArray("GeneralSettings:b' or '1'='1:x\n") << false << "GeneralSettings:b' or '1'='1:x"
            << QStringList{"a", "orig a", "b", "orig b", "b' or '1'='1", ""} << QStringList();
        // The bytes must come back as the same text that QString::fromUtf8 makes of them.
        QTest::newRow("UTF-8 value")
            << QByteArray("GeneralSettings:a:M\xc3\xbcller\n") << true << QString()
            << QStringList{"a", QString::fromUtf8("M\xc3\xbcller")} << QStringList();
    }

    // Seeds co_node_id, a and b so each row can show which items changed and which kept their
    // seeded values.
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
        // An empty errorLine column means getErrorLine must be empty too, as for a file refused
        // with no single line to blame.
        QCOMPARE(modifier.getErrorLine(), errorLine);
        // A refusal says why, naming the file; never a sentence cut off at a colon.
        if (!result) {
            const QString reason = modifier.failureReason();
            QVERIFY2(reason.contains(path) && reason.endsWith(QLatin1Char('.')), qPrintable(reason));
            // When one line is to blame, the reason also starts with "Line " and quotes that line
            // in full. For the row "line after settings", it holds co_node_id=5 between double
            // quotes.
            if (!errorLine.isEmpty())
                QVERIFY2(reason.startsWith(QLatin1String("Line ")) && reason.contains(QLatin1Char('"') + errorLine + QLatin1Char('"')),
                         qPrintable(reason));
        }
        // Reads each column as item, value pairs. Stepping by two while i + 1 is in range ignores
        // a trailing item that has no value. An expected empty value, as for the quoted item name,
        // means the lookup returns an empty string.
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
        // Seeds the same three items with the same value in both tables, so a write that hit more
        // than b, or hit the wrong table, would change a row the snapshot compares.
        for (const char *item : {"a", "b", "c"}) {
            QVERIFY(db.setGeneralSetting(QLatin1String(item), QStringLiteral("orig")));
            QVERIFY(db.setJ1939Setting(QLatin1String(item), QStringLiteral("orig")));
        }
        // Takes every row of both tables as "table/item=value" strings. A failed query yields the
        // single entry <failed> instead of a partial list.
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
            // Sorting makes the comparison independent of the order in which the database returns
            // rows.
            list.sort();
            return list;
        };
        // The expected state is the snapshot before applying, with only J1939Settings/b changed to
        // the quoted text. GeneralSettings/b stays orig, showing that only the table named in the
        // file is touched.
        QStringList expected = rows();
        expected.replace(expected.indexOf(QStringLiteral("J1939Settings/b=orig")),
                         QStringLiteral("J1939Settings/b=a' where 1=1 --"));
        // The new string may sort elsewhere than the one it replaced, so the list is sorted again
        // to match what rows() returns.
        expected.sort();

        DatabaseModifier modifier(&db);
        // The file is not padded, because the line alone is longer than 10 bytes.
        QVERIFY(modifier.setModifierFile(writeFile("J1939Settings:b:a' where 1=1 --\n")));
        QVERIFY(modifier.applyModifierFile());
        QCOMPARE(rows(), expected);
    }

    // Read as every outside file of 8-bit text: UTF-8 with or without a mark, other bytes as
    // Windows-1252 with a remark, UTF-16 refused by name.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("value"); // as stored; empty: refused
        QTest::addColumn<bool>("windows1252");
        // Non-ASCII text that also exists in Windows-1252, so one expected value serves the UTF-8,
        // marked UTF-8 and Windows-1252 rows.
        const QString german = QStringLiteral("Temperatur \u00b0C \u00e4u\u00dfen \u20ac");
        // Cyrillic text has no Windows-1252 form, so it appears only in UTF-8 and UTF-16LE rows.
        const QString russian = QStringLiteral("Температура охлаждающей жидкости двигателя");
        const auto line = [](const QString &value) { return QStringLiteral("J1939Settings:b:%1\n").arg(value); };
        // Encodes without a byte-order mark, so the UTF-16 rows can be recognised only by their
        // bytes; the expected reason cites their NUL bytes.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-8") << line(german).toUtf8() << german << false;
        // The UTF-8 byte-order mark must not become part of the first line, or the table name
        // would not match and the row would fail.
        QTest::newRow("UTF-8 marked") << "\xEF\xBB\xBF" + line(german).toUtf8() << german << false;
        // Bytes that are not valid UTF-8 must yield the same text as german. The literals are
        // split so that a hex escape does not swallow the hex-digit letters that follow it, such
        // as C and e.
        QTest::newRow("Windows-1252") << QByteArray("J1939Settings:b:Temperatur \xB0" "C \xE4u\xDF" "en \x80\n")
                                      << german << true;
        // An empty value column marks a row whose file must be refused, whatever text it carries.
        QTest::newRow("UTF-16LE") << QByteArray(utf16.encode(line(german))) << QString() << false;
        QTest::newRow("Cyrillic UTF-8") << line(russian).toUtf8() << russian << false;
        QTest::newRow("Cyrillic UTF-16LE") << QByteArray(utf16.encode(line(russian))) << QString() << false;
    }

    void encodings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, value);
        QFETCH(bool, windows1252);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setJ1939Setting(QStringLiteral("b"), QStringLiteral("orig")));
        const QString path = writeFile(content);
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(path));
        // Applying must fail exactly for the rows with an empty expected value.
        QCOMPARE(modifier.applyModifierFile(), !value.isEmpty());
        if (value.isEmpty()) {
            // The refusal text is compared in full, with the path filled in. b keeps orig, and no
            // remark is given, because the file was refused rather than read as Windows-1252.
            QCOMPARE(modifier.failureReason(),
                     QStringLiteral("The file %1 is UTF-16 little-endian text without a byte-order mark (by its NUL "
                                    "bytes); it is read as UTF-8 or Windows-1252 text: save it in UTF-8.")
                         .arg(path));
            QCOMPARE(db.getJ1939Setting(QStringLiteral("b")), QStringLiteral("orig"));
            QVERIFY(modifier.remarks().isEmpty());
            return;
        }
        QCOMPARE(db.getJ1939Setting(QStringLiteral("b")), value);
        // There is exactly one remark, naming the file, for the Windows-1252 row, and none for
        // UTF-8 with or without a mark.
        QCOMPARE(modifier.remarks(),
                 windows1252 ? QStringList{QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.")
                                               .arg(path)}
                             : QStringList());
    }

    void blockIsLiftedForJ1939Settings()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // With updates blocked, a direct setJ1939Setting fails, which shows the block is in force
        // before the modifier runs.
        db.setBlockUpdates(true);
        QVERIFY(!db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("1")));
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile("J1939Settings:startaddress:0x80\n")));
        // Applying still writes startaddress, and afterwards the block is lifted, as
        // isBlockUpdates reports.
        QVERIFY(modifier.applyModifierFile());
        QVERIFY(!db.isBlockUpdates());
        QCOMPARE(db.getJ1939Setting(QStringLiteral("startaddress")), QStringLiteral("0x80"));
    }

    // A write that fails refuses the file as a whole: the lines written before it are taken back.
    void stopsAtFailingLine()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        SqlRows query;
        // Dropping GeneralSettings makes the middle line's write fail in the database after every
        // check has passed. This exercises taking back the first line, not a check refusal.
        QVERIFY(db.execQuery(query, QStringLiteral("drop table GeneralSettings")));
        DatabaseModifier modifier(&db);
        // Items with a range are known without being stored.
        QVERIFY(modifier.setModifierFile(
            writeFile("J1939Settings:bamcycletime:100\nGeneralSettings:sleep_wait_time:2\nJ1939Settings:cmdtpackets:3\n")));
        QVERIFY(!modifier.applyModifierFile());
        // The error line is the one whose write failed, neither the first nor the last line of the
        // file.
        QCOMPARE(modifier.getErrorLine(), QStringLiteral("GeneralSettings:sleep_wait_time:2"));
        QVERIFY2(modifier.failureReason().contains(QLatin1String("\"GeneralSettings:sleep_wait_time:2\"")),
                 qPrintable(modifier.failureReason()));
        QVERIFY2(modifier.failureReason().contains(QLatin1String("nothing of the file was kept")),
                 qPrintable(modifier.failureReason()));
        // bamcycletime was written before the failure and is taken back; cmdtpackets comes after
        // it and is never kept, so both read as empty.
        QVERIFY(db.getJ1939Setting(QStringLiteral("bamcycletime")).isEmpty());
        QVERIFY(db.getJ1939Setting(QStringLiteral("cmdtpackets")).isEmpty());
    }

    // A line the pages would refuse refuses the whole file: no line of it is stored.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("node-ID 999") << QByteArray("GeneralSettings:co_node_id:999\n") << "GeneralSettings:co_node_id:999"
                                     << "CANopen Default Node-ID: \"999\" is refused";
        QTest::newRow("node-ID 0 of the CANopen line") << QByteArray("GeneralSettings:co_node_id:0\n")
                                                       << "GeneralSettings:co_node_id:0" << "\"0\" is refused";
        // The first line alone would be taken, but the whole file is refused, and refused checks
        // that a still holds orig a.
        QTest::newRow("after a line that is taken")
            << QByteArray("GeneralSettings:a:new\nGeneralSettings:co_node_id:999\n") << "GeneralSettings:co_node_id:999"
            << "must be a number from 1 to 127 or 255.";
        // An item name that the project neither stores nor knows by a range is refused as no
        // setting at all.
        QTest::newRow("unknown item name") << QByteArray("GeneralSettings:stackpth:/x\n") << "GeneralSettings:stackpth:/x"
                                           << "The project has no setting GeneralSettings \"stackpth\".";
        QTest::newRow("unknown J1939 item") << QByteArray("J1939Settings:adress:5\n") << "J1939Settings:adress:5"
                                            << "no setting J1939Settings \"adress\"";
        QTest::newRow("sleep time abc") << QByteArray("GeneralSettings:sleep_wait_time:abc\n")
                                        << "GeneralSettings:sleep_wait_time:abc" << "\"abc\" is refused";
        QTest::newRow("block minimum -5") << QByteArray("GeneralSettings:sdo_blocktransfer_min_data:-5\n")
                                          << "GeneralSettings:sdo_blocktransfer_min_data:-5" << "\"-5\" is refused";
        // Twenty nines exceed what any 64-bit integer can hold, so the value cannot be read as a
        // count and is refused.
        QTest::newRow("queue length beyond 64 bits")
            << QByteArray("GeneralSettings:sdo_client_queue_size:99999999999999999999\n")
            << "GeneralSettings:sdo_client_queue_size:99999999999999999999" << "is refused";
        // A comma list gives one value per line; the second element, 0, is refused as a buffer
        // size.
        QTest::newRow("buffer size 0 of the second line") << QByteArray("GeneralSettings:receivebuffersize:5,0\n")
                                                          << "GeneralSettings:receivebuffersize:5,0" << "\"0\" is refused";
        QTest::newRow("J1939 address 300 of the J1939 line") << QByteArray("J1939Settings:startaddress:0,300\n")
                                                             << "J1939Settings:startaddress:0,300"
                                                             << "Address (start address): \"300\"";
        // Numbered target items take a number between the underscores; x is none, so the name is
        // unknown.
        QTest::newRow("numbered item that is no number") << QByteArray("GeneralSettings:targetsettings_x_name:XMC\n")
                                                         << "GeneralSettings:targetsettings_x_name:XMC"
                                                         << "no setting GeneralSettings \"targetsettings_x_name\"";
        // The macro T_US is refused as a target's timer, while taken accepts 0x400 for the same
        // item and TIMER_US for co_timer_interval.
        QTest::newRow("target timer that is a macro") << QByteArray("GeneralSettings:targetsettings_2_timer:T_US\n")
                                                      << "GeneralSettings:targetsettings_2_timer:T_US"
                                                      << "Timer interval of a target in µs: \"T_US\" is refused";
        // 300 is refused as the BAM cycle time, while wholeFile takes 50 for the same item.
        QTest::newRow("BAM cycle time 300") << QByteArray("J1939Settings:bamcycletime:300\n")
                                            << "J1939Settings:bamcycletime:300" << "\"300\" is refused";
        // A saved project with such a line type would not open again.
        for (const char *type : {"3", "7", "x", "0x1"})
            QTest::addRow("line type %s", type)
                << QByteArray("GeneralSettings:line1type:") + type + '\n' << QStringLiteral("GeneralSettings:line1type:%1").arg(type)
                << QStringLiteral("Line 1 has the type \"%1\" (GeneralSettings line1type), which is none of 0 (no protocol), "
                                  "1 (CANopen), 2 (J1939), 4 (raw CAN) and 5 (CANopen and J1939).")
                       .arg(type);
        // Only the last value an item is given counts. The file ends with line0type 3, so the
        // second line is the one blamed.
        QTest::newRow("line type set twice, the last refused")
            << QByteArray("GeneralSettings:line0type:2\nGeneralSettings:line0type:3\n") << "GeneralSettings:line0type:3"
            << "Line 0 has the type \"3\"";
    }

    void refused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, errorLine);
        QFETCH(QString, reason);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("5")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("a"), QStringLiteral("orig a")));
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2")));
        // Takes every item of both settings tables, so a row that kept anything before refusing
        // fails the comparison after applying.
        const QStringList general = db.getGeneralSettingItems();
        QMap<QString, QString> before;
        for (const QString &item : general)
            before.insert(item, db.getGeneralSetting(item));
        QMap<QString, QString> beforeJ1939;
        for (const QString &item : db.getJ1939SettingItems())
            beforeJ1939.insert(item, db.getJ1939Setting(item));

        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile(content + QByteArray("\n\n\n\n\n\n\n\n\n\n"))));
        QVERIFY(!modifier.applyModifierFile());
        QCOMPARE(modifier.getErrorLine(), errorLine);
        // The reason column is matched as a substring, so a row can fix just the part that names
        // its rule.
        QVERIFY2(modifier.failureReason().contains(reason), qPrintable(modifier.failureReason()));
        QMap<QString, QString> after;
        for (const QString &item : db.getGeneralSettingItems())
            after.insert(item, db.getGeneralSetting(item));
        QCOMPARE(after, before);
        QMap<QString, QString> afterJ1939;
        for (const QString &item : db.getJ1939SettingItems())
            afterJ1939.insert(item, db.getJ1939Setting(item));
        QCOMPARE(afterJ1939, beforeJ1939);
    }

    // What a modifier file sets in range, on items the pages edit, is taken.
    void taken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::newRow("node-ID 5") << QByteArray("GeneralSettings:co_node_id:5\n") << "co_node_id" << "5";
        // 255 hands the node-ID to LSS and is taken here only because lss_supported is switched on
        // in the same file.
        QTest::newRow("node-ID 255 for LSS")
            << QByteArray("GeneralSettings:co_node_id:255\nGeneralSettings:lss_supported:1\n") << "co_node_id" << "255";
        QTest::newRow("sleep time") << QByteArray("GeneralSettings:sleep_wait_time:500\n") << "sleep_wait_time" << "500";
        QTest::newRow("timer interval macro") << QByteArray("GeneralSettings:co_timer_interval:TIMER_US\n")
                                              << "co_timer_interval" << "TIMER_US";
        // a is seeded in taken, so a stored item without a range takes any value.
        QTest::newRow("stored item without range") << QByteArray("GeneralSettings:a:/x\n") << "a" << "/x";
        // Items the program reads are known before the project holds them.
        QTest::newRow("user defines") << QByteArray("GeneralSettings:user_defines:#define A 1\n") << "user_defines"
                                      << "#define A 1";
        // Numbered target items are recognised by their pattern, here for target 2.
        QTest::newRow("numbered target item") << QByteArray("GeneralSettings:targetsettings_2_name:XMC\n")
                                              << "targetsettings_2_name" << "XMC";
        QTest::newRow("numbered target timer") << QByteArray("GeneralSettings:targetsettings_2_timer:0x400\n")
                                               << "targetsettings_2_timer" << "0x400";
        QTest::newRow("node-ID 0 of a J1939 line") << QByteArray("GeneralSettings:co_node_id:5,0\n") << "co_node_id"
                                                   << "5,0";
        // Every type the open takes, 0 (no protocol) among them; a line that is none yet takes any.
        for (const char *type : {"0", "1", "2", "4", "5"})
            QTest::addRow("line type %s", type) << QByteArray("GeneralSettings:line1type:") + type + '\n' << "line1type"
                                                << type;
        // The refused 3 is overwritten later in the file by 4, so only 4 is judged and stored.
        QTest::newRow("refused type, then a known one") << QByteArray("GeneralSettings:line1type:3\nGeneralSettings:line1type:4\n")
                                                        << "line1type" << "4";
        QTest::newRow("type of a line the project does not have") << QByteArray("GeneralSettings:line5type:3\n")
                                                                   << "line5type" << "3";
    }

    void taken()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, item);
        QFETCH(QString, value);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("a"), QStringLiteral("orig a")));
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2")));
        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile(content + QByteArray("\n\n\n\n\n\n\n\n\n\n"))));
        // Prints the reason on failure, so a wrongly refused row shows why.
        QVERIFY2(modifier.applyModifierFile(), qPrintable(modifier.failureReason()));
        QCOMPARE(db.getGeneralSetting(item), value);
    }

    // The file is checked as a whole, in the project as all its lines leave it, with the model
    // check's ranges, totals and rules between settings: the order of its lines does not
    // matter, and a file whose result the check refuses changes nothing.
    void wholeFile_data()
    {
        using Settings = QMap<QString, QString>;
        QTest::addColumn<Settings>("before");  // on two CANopen lines
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal");  // empty: taken
        QTest::addColumn<Settings>("after");   // checked when taken
        // Node-IDs 5 and 6 for the two CANopen lines that wholeFile sets up.
        const Settings nodeIds{{"co_node_id", "5,6"}};
        // Node-ID 0 requires a node-ID function; this row and the next take the pair in either
        // order, because the check runs on the final state.
        QTest::newRow("node-ID 0, then its function")
            << nodeIds << QByteArray("GeneralSettings:co_node_id:0,6\nGeneralSettings:co_node_id_fct:readDip\n")
            << QString() << Settings{{"co_node_id", "0,6"}, {"co_node_id_fct", "readDip"}};
        QTest::newRow("the function, then node-ID 0")
            << nodeIds << QByteArray("GeneralSettings:co_node_id_fct:readDip\nGeneralSettings:co_node_id:0,6\n")
            << QString() << Settings{{"co_node_id", "0,6"}, {"co_node_id_fct", "readDip"}};
        QTest::newRow("the function taken from node-ID 0")
            << Settings{{"co_node_id", "0,6"}, {"co_node_id_fct", "readDip"}}
            << QByteArray("GeneralSettings:co_node_id_fct:\n") << "co_node_id of line 0: CANopen Default Node-ID: \"0\""
            << Settings();
        // 40000 + 40000 = 80000, which exceeds 65535, the largest 16-bit value.
        QTest::newRow("receive buffers adding up beyond 16 bits")
            << Settings() << QByteArray("GeneralSettings:receivebuffersize:40000,40000\n")
            << "the CAN receive buffer size of all lines add up to 80000" << Settings();
        // The second line replaces the first: 40000 + 20000 = 60000 fits in 16 bits, and the
        // intermediate total of 80000 is never judged.
        QTest::newRow("receive buffers, the last line setting them within 16 bits")
            << Settings()
            << QByteArray("GeneralSettings:receivebuffersize:40000,40000\nGeneralSettings:receivebuffersize:40000,20000\n")
            << QString() << Settings{{"receivebuffersize", "40000,20000"}};
        // 255 without lss_supported switched on is refused; the next two rows add LSS in either
        // order and are taken.
        QTest::newRow("node-ID 255 without LSS")
            << nodeIds << QByteArray("GeneralSettings:co_node_id:255,6\n") << "co_node_id of line 0: CANopen Default "
                                                                                 "Node-ID 255 leaves the node-ID to LSS"
            << Settings();
        QTest::newRow("node-ID 255, then LSS")
            << nodeIds << QByteArray("GeneralSettings:co_node_id:255,6\nGeneralSettings:lss_supported:1\n") << QString()
            << Settings{{"co_node_id", "255,6"}, {"lss_supported", "1"}};
        QTest::newRow("LSS, then node-ID 255")
            << nodeIds << QByteArray("GeneralSettings:lss_supported:1\nGeneralSettings:co_node_id:255,6\n") << QString()
            << Settings{{"co_node_id", "255,6"}, {"lss_supported", "1"}};
        // Switching LSS off while the stored node-ID is 255 is refused, though the file never
        // names co_node_id.
        QTest::newRow("LSS switched off under node-ID 255")
            << Settings{{"co_node_id", "255,6"}, {"lss_supported", "1"}} << QByteArray("GeneralSettings:lss_supported:0\n")
            << "LSS supported is off" << Settings();
        // What the project held before and the file leaves alone is the model check's to name.
        QTest::newRow("an earlier refusal the file leaves alone")
            << Settings{{"sleep_wait_time", "abc"}} << QByteArray("GeneralSettings:co_node_id:7,8\n") << QString()
            << Settings{{"co_node_id", "7,8"}, {"sleep_wait_time", "abc"}};
        // Writing the same refused value again counts as setting it, so the earlier refusal now
        // blocks the file.
        QTest::newRow("an earlier refusal the file writes again")
            << Settings{{"sleep_wait_time", "abc"}} << QByteArray("GeneralSettings:sleep_wait_time:abc\n")
            << "\"abc\" is refused" << Settings();

        // A total or a rule that refuses the project refuses a file that sets one of its items,
        // though the project had the same refusal, in the same words, before the file.
        const Settings receiveTotal{{"receivebuffersize", "40000,40000"}};
        const Settings lssOff{{"co_node_id", "255,6"}};
        // UDS clients switched on with counts 200 and 100, a total of 300 that the rows below show
        // refused.
        const Settings udsClients{{"udsclient_supported", "1"}, {"uds_client_cnt", "200,100"}};
        // A new split of 50000 + 30000 keeps the total at 80000, and it is still refused because
        // the file sets receivebuffersize.
        QTest::newRow("receive buffers summing as before")
            << receiveTotal << QByteArray("GeneralSettings:receivebuffersize:50000,30000\n")
            << "the CAN receive buffer size of all lines add up to 80000" << Settings();
        QTest::newRow("receive buffers written again")
            << receiveTotal << QByteArray("GeneralSettings:receivebuffersize:40000,40000\n")
            << "the CAN receive buffer size of all lines add up to 80000" << Settings();
        // Swapping the two lines' transmit sizes keeps the total at 70000, so the file is refused.
        QTest::newRow("transmit buffers summing as before")
            << Settings{{"transmitbuffersize", "60000,10000"}}
            << QByteArray("GeneralSettings:transmitbuffersize:10000,60000\n")
            << "the CAN transmit buffer size of all lines add up to 70000" << Settings();
        QTest::newRow("node-ID 255 without LSS written again")
            << lssOff << QByteArray("GeneralSettings:co_node_id:255,7\n")
            << "co_node_id of line 0: CANopen Default Node-ID 255 leaves the node-ID to LSS" << Settings();
        QTest::newRow("LSS written off again under node-ID 255")
            << lssOff << QByteArray("GeneralSettings:lss_supported:0\n") << "LSS supported is off" << Settings();
        // The swapped counts 100 + 200 still add up to 300.
        QTest::newRow("UDS clients summing as before")
            << udsClients << QByteArray("GeneralSettings:uds_client_cnt:100,200\n")
            << "the No of UDS Clients of all lines add up to 300" << Settings();
        // udsclient_supported is read by the client-count rule, so writing it again, unchanged,
        // brings the refusal back.
        QTest::newRow("UDS clients switched on again")
            << udsClients << QByteArray("GeneralSettings:udsclient_supported:1\n")
            << "the No of UDS Clients of all lines add up to 300" << Settings();
        // The node-ID rule reads the function, so writing it, even to the empty value already
        // refused, refuses the file.
        QTest::newRow("node-ID function taken from a node-ID 0 refused before")
            << Settings{{"co_node_id", "0,6"}} << QByteArray("GeneralSettings:co_node_id_fct:\n")
            << "co_node_id of line 0: CANopen Default Node-ID: \"0\"" << Settings();

        // A file that leaves the items of the earlier refusals alone is taken, as is one that
        // mends them, and the values the pages write.
        QTest::newRow("node-IDs under a receive total refused before")
            << receiveTotal << QByteArray("GeneralSettings:co_node_id:7,8\n") << QString()
            << Settings{{"co_node_id", "7,8"}, {"receivebuffersize", "40000,40000"}};
        // Transmit sizes fall under a different total, so the stored receive total does not block
        // them.
        QTest::newRow("transmit buffers under a receive total refused before")
            << receiveTotal << QByteArray("GeneralSettings:transmitbuffersize:100,100\n") << QString()
            << Settings{{"transmitbuffersize", "100,100"}};
        // 200 + 200 = 400 brings the receive total back within range, mending the earlier refusal.
        QTest::newRow("receive buffers mended")
            << receiveTotal << QByteArray("GeneralSettings:receivebuffersize:200,200\n") << QString()
            << Settings{{"receivebuffersize", "200,200"}};
        // sleep_wait_time is not read by the LSS rule, so the stored node-ID 255 does not block
        // it.
        QTest::newRow("sleep time under node-ID 255 without LSS")
            << lssOff << QByteArray("GeneralSettings:sleep_wait_time:500\n") << QString()
            << Settings{{"sleep_wait_time", "500"}, {"co_node_id", "255,6"}};
        // Switching LSS on satisfies node-ID 255, so the file mends the earlier refusal.
        QTest::newRow("LSS switched on under node-ID 255")
            << lssOff << QByteArray("GeneralSettings:lss_supported:1\n") << QString()
            << Settings{{"lss_supported", "1"}};
        // The request identifiers are not among the items the client-count rule reads, so the file
        // is taken.
        QTest::newRow("the other line's UDS client count left alone")
            << udsClients << QByteArray("GeneralSettings:uds_physical_request_id:0x7e0,0x7e1\n") << QString()
            << Settings{{"uds_physical_request_id", "0x7e0,0x7e1"}};
        // The eb: items go to the EnergyBus table; their refusal does not concern co_node_id_fct,
        // which is taken.
        QTest::newRow("node-ID function under a device count refused before")
            << Settings{{"eb:device_cnt", "0"}, {"eb:sec_1_kind", "0"}}
            << QByteArray("GeneralSettings:co_node_id_fct:readDip\n") << QString()
            << Settings{{"co_node_id_fct", "readDip"}};
        // Two J1939 items written while the stored node-ID is refused are taken. Because after is
        // empty, only success is checked.
        QTest::newRow("J1939 item under a refused node-ID, as the page writes it")
            << lssOff << QByteArray("J1939Settings:sdm_loop_counter:1000\nJ1939Settings:bamcycletime:50\n")
            << QString() << Settings();
        // A refusal concerns every item its rule read: the targets it writes, the identifiers it
        // compares, a line's type and the element that line reads.
        const Settings targetWithoutTimer{{"all_targets", "1"}, {"targetsettings_cnt", "2"}};
        // Targets mode with two targets and no timer for target 1 is refused, and switching the
        // mode off while activating target 1 gives the same reason.
        QTest::newRow("targets mode switched off, target 1 active")
            << targetWithoutTimer << QByteArray("GeneralSettings:all_targets:0\nGeneralSettings:targetsettings_active:1\n")
            << "the timer interval of target 1 is not set" << Settings();
        // Raising the count from 2 to 3 still includes target 1, which has no timer.
        QTest::newRow("target count raised under an empty timer")
            << targetWithoutTimer << QByteArray("GeneralSettings:targetsettings_cnt:3\n")
            << "the timer interval of target 1 is not set" << Settings();
        QTest::newRow("targets mode written again under an empty timer")
            << targetWithoutTimer << QByteArray("GeneralSettings:all_targets:1\n")
            << "the timer interval of target 1 is not set" << Settings();
        // co_node_id is not read by the target-timer rule, so it is taken.
        QTest::newRow("node-IDs under an empty target timer")
            << targetWithoutTimer << QByteArray("GeneralSettings:co_node_id:7,8\n") << QString()
            << Settings{{"co_node_id", "7,8"}};
        // target_id and target 1's identifier are both BOARD.
        const Settings sameIds{{"all_targets", "1"}, {"targetsettings_cnt", "2"}, {"targetsettings_1_timer", "100"},
                               {"target_id", "BOARD"}, {"targetsettings_1_targetid", "BOARD"}};
        // Writing either identifier, even unchanged, touches the comparison, so this row and the
        // next are refused.
        QTest::newRow("first of two targets with one identifier")
            << sameIds << QByteArray("GeneralSettings:target_id:BOARD\n")
            << "the target identifier \"BOARD\" is target_id too" << Settings();
        QTest::newRow("second of two targets with one identifier")
            << sameIds << QByteArray("GeneralSettings:targetsettings_1_targetid:BOARD\n")
            << "the target identifier \"BOARD\" is target_id too" << Settings();
        // Renaming one of the identifiers to BOARD_B mends the clash, so the file is taken.
        QTest::newRow("identifiers made distinct")
            << sameIds << QByteArray("GeneralSettings:targetsettings_1_targetid:BOARD_B\n") << QString()
            << Settings{{"targetsettings_1_targetid", "BOARD_B"}};
        // A C keyword such as int is refused as a node-ID function name.
        QTest::newRow("node-ID function a keyword")
            << Settings() << QByteArray("GeneralSettings:co_node_id_fct:int\n") << "it is a keyword" << Settings();
        // A target identifier equal to a name the reason says the generated files define
        // themselves is refused.
        QTest::newRow("target identifier a generated macro")
            << Settings{{"all_targets", "1"}} << QByteArray("GeneralSettings:target_id:CORE_TIMER_INTERVAL\n")
            << "define that name themselves" << Settings();
        // A function name equal to the identifier in target_id is refused.
        QTest::newRow("node-ID function named as a target's guard")
            << Settings{{"all_targets", "1"}, {"target_id", "BOARD"}} << QByteArray("GeneralSettings:co_node_id_fct:BOARD\n")
            << "it is the target identifier of target_id" << Settings();
        // A list shorter than the lines: the second line reads the last element.
        QTest::newRow("one node-ID 300 for a J1939 and a CANopen line")
            << Settings{{"line0type", "2"}} << QByteArray("GeneralSettings:co_node_id:300\n")
            << "\"GeneralSettings:co_node_id:300\", is refused: CANopen Default Node-ID: \"300\"" << Settings();
        QTest::newRow("one node-ID 300 for an untyped and a CANopen line")
            << Settings{{"line0type", "0"}} << QByteArray("GeneralSettings:co_node_id:300\n")
            << "\"GeneralSettings:co_node_id:300\", is refused: CANopen Default Node-ID: \"300\"" << Settings();
        QTest::newRow("one node-ID 5 for a J1939 and a CANopen line")
            << Settings{{"line0type", "2"}} << QByteArray("GeneralSettings:co_node_id:5\n") << QString()
            << Settings{{"co_node_id", "5"}};
        QTest::newRow("line type written again under its refused node-ID")
            << Settings{{"co_node_id", "5,300"}} << QByteArray("GeneralSettings:line1type:1\n")
            << "co_node_id of line 1" << Settings();
        QTest::newRow("the other line's type under a refused node-ID")
            << Settings{{"co_node_id", "5,300"}} << QByteArray("GeneralSettings:line0type:1\n") << QString()
            << Settings{{"line0type", "1"}};
        // A file with the values a new project's pages write is taken.
        QTest::newRow("the values of a new project's pages")
            << Settings()
            << QByteArray("GeneralSettings:co_node_id:1,1\nGeneralSettings:receivebuffersize:100,100\n"
                          "GeneralSettings:transmitbuffersize:100,100\nGeneralSettings:lss_supported:0\n")
            << QString() << Settings{{"co_node_id", "1,1"}, {"lss_supported", "0"}};
    }

    void wholeFile()
    {
        using Settings = QMap<QString, QString>;
        QFETCH(Settings, before);
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        QFETCH(Settings, after);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // Both lines are typed CANopen before the row's own before settings are written over them.
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        for (const char *item : {"line0type", "line1type"})
            QVERIFY(db.setGeneralSetting(QLatin1String(item), QStringLiteral("1")));
        // "eb:" marks an EnergyBus setting, which no modifier file writes.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("eb:")))
                QVERIFY(db.setEnergyBusSetting(it.key().mid(3), it.value()));
            else
                QVERIFY(db.setGeneralSetting(it.key(), it.value()));
        }
        // Only the general settings are compared on refusal, which covers every item a refused row
        // writes.
        const auto settings = [&db]() {
            Settings all;
            for (const QString &item : db.getGeneralSettingItems())
                all.insert(item, db.getGeneralSetting(item));
            return all;
        };
        const Settings unchanged = settings();

        DatabaseModifier modifier(&db);
        QVERIFY(modifier.setModifierFile(writeFile(content + QByteArray("\n\n\n\n\n\n\n\n\n\n"))));
        const bool applied = modifier.applyModifierFile();
        if (!refusal.isEmpty()) {
            QVERIFY(!applied);
            const QString reason = modifier.failureReason();
            QVERIFY2(reason.contains(refusal) && reason.endsWith(QLatin1Char('.')), qPrintable(reason));
            // A refused file must leave the general settings exactly as seeded, the seeded
            // refusals included.
            QCOMPARE(settings(), unchanged);
            return;
        }
        QVERIFY2(applied, qPrintable(modifier.failureReason()));
        // Only the listed items are checked; an empty after map requires nothing but success.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(db.getGeneralSetting(it.key()), it.value());
    }

    void withoutDatabase()
    {
        // The database is created on the heap so it can be deleted while the modifier still holds
        // its pointer.
        auto *db = new ObjectDataBase;
        DatabaseModifier modifier(db);
        QVERIFY(modifier.setModifierFile(writeFile("GeneralSettings:a:1\n")));
        delete db;
        // Applying after the database object has been deleted must return false, so the modifier
        // has to notice that its database is gone.
        QVERIFY(!modifier.applyModifierFile());
    }
};

// Builds main with a QCoreApplication and no GUI and runs every test slot. The moc include
// supplies the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_ModifierFile)
#include "tst_modifierfile.moc"
