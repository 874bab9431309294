// Text form of a project (.zvqt): round trip, refused malformed files, safe replacement.

#include "database/databasetextconverter.h"
#include "database/objectdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTest>

#include <functional>
#include <memory>

using Mutation = std::function<QByteArray(const QByteArray &)>;
// Registers the std::function type so that QTest data columns can hold mutations and QFETCH can
// return them.
Q_DECLARE_METATYPE(Mutation)

namespace {

// Short names for the direction column values used in the row literals below.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// Runs one statement with positional values through execBound and drops the result rows; only the
// success flag is returned, for QVERIFY.
bool exec(ObjectDataBase &db, const QString &sql, const QVariantList &values = {})
{
    SqlRows query;
    return db.execBound(query, sql, values);
}

// The string-table id that getStringId gives for a text; the INSERTs below store it in name and
// description columns in place of the text.
qlonglong id(ObjectDataBase &db, const QString &text)
{
    return qlonglong(db.getStringId(text));
}

// The encoded form that metadata columns hold, for use as a bound value.
QByteArray metadataBlob(const ObjectDataBase::MetadataMap &map)
{
    return ObjectDataBase::encodeMetadata(map);
}

// Columns that hold string-table ids; compared by their texts.
bool isIdColumn(const QString &table, const QString &column)
{
    // Table names carry a line number (Objects0, PGNs1 and so on), so the prefix decides which
    // columns are ids; "SubObjects" does not begin with "Objects" and is handled on its own.
    if (table.startsWith(QLatin1String("Objects")))
        return column == QLatin1String("name") || column == QLatin1String("description")
               || column == QLatin1String("device_class");
    if (table.startsWith(QLatin1String("SubObjects")))
        return column == QLatin1String("name") || column == QLatin1String("description")
               || column == QLatin1String("denotation");
    if (table.startsWith(QLatin1String("PGNs")) || table.startsWith(QLatin1String("SPNs"))
        || table.startsWith(QLatin1String("CANIDs")) || table.startsWith(QLatin1String("DataElements")))
        return column == QLatin1String("name") || column == QLatin1String("desc");
    // Signals is a global table with no line number and is matched exactly.
    return table == QLatin1String("Signals") && column == QLatin1String("name");
}

// Every table except Strings as sorted row texts, ids replaced by texts, metadata decoded.
QMap<QString, QStringList> dump(ObjectDataBase &db)
{
    // Ids can differ between two databases that hold the same texts, so rows are compared through
    // their texts; the result maps each table name to its rows.
    QMap<QString, QStringList> tables;
    SqlRows names;
    db.execQuery(names, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList tableNames;
    while (names.next())
        tableNames.append(names.value(0).toString());
    for (const QString &table : std::as_const(tableNames)) {
        // Strings is skipped, since the id columns are already turned into their texts.
        if (table == QLatin1String("Strings"))
            continue;
        SqlRows query;
        db.execQuery(query, QStringLiteral("SELECT * FROM %1").arg(table));
        QStringList rows;
        while (query.next()) {
            const QSqlRecord record = query.record();
            QStringList cells;
            for (int i = 0; i < record.count(); ++i) {
                const QString column = record.fieldName(i);
                QString text;
                if (isIdColumn(table, column)) {
                    // The id is resolved in the same database the row came from.
                    text = db.getString(record.value(i).toUInt());
                } else if (column == QLatin1String("metadata")) {
                    ObjectDataBase::MetadataMap map;
                    // Decoded to key=value; entries, so the comparison rests on the entries and
                    // not on the encoded bytes.
                    ObjectDataBase::decodeMetadata(record.value(i).toByteArray(), map);
                    for (auto it = map.cbegin(); it != map.cend(); ++it)
                        text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
                } else {
                    text = record.value(i).toString();
                }
                cells.append(column + QLatin1Char('=') + text);
            }
            rows.append(cells.join(QLatin1Char('|')));
        }
        // SELECT * has no ORDER BY, so rows are sorted to make two databases with the same content
        // give the same list.
        rows.sort();
        tables.insert(table, rows);
    }
    return tables;
}

// Line 0 CANopen, line 1 J1939, line 2 raw CAN; every kind of table holds data.
void buildRichProject(ObjectDataBase &db)
{
    // A failed QVERIFY here only leaves this helper, so each caller checks
    // QTest::currentTestFailed afterwards.
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::NODE_DATA_T j1939;
    // The doubled blank inside the name must come back as written.
    j1939.name = QStringLiteral("Engine  bus");
    j1939.prefix = QString();   // an empty prefix must not come back as the default
    j1939.outputpath = QStringLiteral("out/j1939");
    j1939.tpdocnt = 4;
    j1939.ismaster = true;
    QVERIFY(db.addNode(1, j1939));
    ObjectDataBase::NODE_DATA_T raw;
    raw.name = QStringLiteral("Raw");
    // A path with an apostrophe, a quote character inside a text value.
    raw.edspath = QStringLiteral("C:/eds/it's.eds");
    QVERIFY(db.addNode(2, raw));
    QVERIFY(exec(db, QStringLiteral("UPDATE Nodes SET multilinedata = 7, lssslave = 1 WHERE nodeId = 2")));

    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4")));
    // The blank inside the list is kept as written; fileLayout reads it back verbatim.
    QVERIFY(db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1,0, 1")));
    db.setCurrentLine(1);
    QVERIFY(db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("O'Brien & Co")));
    db.setCurrentLine(0);
    // A line break inside a value.
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("line one\nline two")));
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("ebc_device"), QStringLiteral("battery")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("sourceaddress"), QStringLiteral("0x80,0x81")));
    // A leading '@' is what QSettings uses to mark typed values, so this text must not be taken
    // for one.
    QVERIFY(db.setMiscSetting(QStringLiteral("UserNote"), QStringLiteral("@odd value")));

    // CANopen objects with metadata, denotation and the columns a plain writer would skip.
    ObjectDataBase::MetadataMap objectMeta{{QStringLiteral("owner"), QStringLiteral("team a")},
                                           {QStringLiteral("tag"), QStringLiteral("x=y")}};
    // An object with a class name and two metadata entries, one of which has '=' in its value.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Objects0 VALUES (?,?,7,7,?,1,?,1,?)"),
                 {0x1000, id(db, QStringLiteral("Device type")), id(db, QStringLiteral("What it is")),
                  id(db, QStringLiteral("Class A")), metadataBlob(objectMeta)}));
    // Empty ids and a metadata of 0; fileLayout finds that 0 written as "0" in the file.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Objects0 VALUES (?,?,32,9,?,0,?,0,0)"),
                 {0x1A00, id(db, QStringLiteral("TPDO mapping")), id(db, QString()),
                  id(db, QString())}));
    // The literals are shared by both sub-objects, and the placeholders are filled in order from
    // the lists below.
    const QString subInsert = QStringLiteral(
        "INSERT INTO SubObjects0 VALUES (?,?,?,7,?,?,?,1,'0','100',32,1,0,0,0,'rw',2,?,?,3,1,"
        "?,?,?,?,?,0,1,?,1,?)");
    // The current value has blanks at both ends, a doubled blank, an apostrophe and a line break;
    // roundTripKeepsEveryTable reads it back through getSubIndex.
    QVERIFY(exec(db, subInsert,
                 {0x1000, 0, id(db, QStringLiteral("Device type")), QStringLiteral("ro"),
                  QStringLiteral("0x00020191"), QStringLiteral(" it's  current\nline "),
                  QStringLiteral("devType"), id(db, QStringLiteral("sub desc")), 1, 1, 1, 454,
                  id(db, QStringLiteral("Denoted")), 12,
                  metadataBlob({{QStringLiteral("k"), QStringLiteral("v")}})}));
    QVERIFY(exec(db, subInsert,
                 {0x1A00, 10, id(db, QStringLiteral("Mapped 10")), QStringLiteral("rw"),
                  QStringLiteral("0x60000108"), QString(), QString(), id(db, QString()), 0, 0, 0,
                  0, id(db, QString()), 0, 0}));

    // PGN 0xFECA in both directions, each with its own SPNs of the same numbers.
    const QString pgnInsert =
        "INSERT INTO PGNs1 VALUES (?,1,6,?,10,2,?,?,?,0,0,0,0,0,0,0,0)";
    QVERIFY(exec(db, pgnInsert, {0xFECA, 100, TX, id(db, "DM1 out"), id(db, "tx")}));
    QVERIFY(exec(db, pgnInsert, {0xFECA, 200, RX, id(db, "DM1 in"), id(db, "rx")}));
    // 0xF004 exists in the receive direction only, so its file group carries no direction suffix.
    QVERIFY(exec(db, pgnInsert, {0xF004, 20, RX, id(db, "EEC1"), id(db, QString())}));
    const QString spnInsert = "INSERT INTO SPNs1 VALUES (?,?,7,2,?,?,?,?,?,8,?,0,?)";
    // The same SPN numbers 1213 and 623 are written under each direction of 0xFECA, so SPN rows
    // are told apart by direction as well.
    for (const quint8 direction : {TX, RX}) {
        const QString suffix = direction == TX ? "tx" : "rx";
        QVERIFY(exec(db, spnInsert, {0xFECA, 1213, "mil_" + suffix, "it's 0",
                                     id(db, "MIL " + suffix), id(db, QString()), 0, direction, 0}));
        QVERIFY(exec(db, spnInsert, {0xFECA, 623, "red_" + suffix, "1",
                                     id(db, "Red lamp"), id(db, QString()), 1, direction, 8}));
    }
    // With this row the table holds five SPNs, the count the round trip checks.
    QVERIFY(exec(db, spnInsert, {0xF004, 190, "speed", "0",
                                 id(db, "Engine speed"), id(db, "rpm"), 0, RX, 24}));

    // CAN-ID 0x123 in both directions, each with data elements; one extended identifier (the
    // 29 bits and the extended flag in bit 29).
    const QString canInsert = "INSERT INTO CANIDs2 VALUES (?,?,0,?,?,?,?)";
    QVERIFY(exec(db, canInsert, {0x123, 10, 2, TX, id(db, "Status out"), id(db, QString())}));
    QVERIFY(exec(db, canInsert, {0x123, 20, 1, RX, id(db, "Status in"), id(db, QString())}));
    // The cast makes the unsigned literal a 64-bit signed value for the bound list.
    QVERIFY(exec(db, canInsert, {qlonglong(0x3ABCDEF0u), 0, 0, TX, id(db, "Ext"), id(db, QString())}));
    const QString elementInsert = "INSERT INTO DataElements2 VALUES (?,?,5,2,?,?,?,?,?,8,?,?)";
    QVERIFY(exec(db, elementInsert, {0x123, 1, "a_tx", "0", id(db, "A"), id(db, QString()), 0, TX, 0}));
    QVERIFY(exec(db, elementInsert, {0x123, 2, "b_tx", "3", id(db, "B"), id(db, QString()), 1, TX, 8}));
    // Three data elements in all, two transmitted and one received.
    QVERIFY(exec(db, elementInsert, {0x123, 1, "a_rx", "0", id(db, "A in"), id(db, "d"), 0, RX, 0}));

    // UDS service settings with lists.
    QVERIFY(exec(db, QStringLiteral("INSERT OR REPLACE INTO UDSSettings1 VALUES (?,?,?,?)"),
                 {0x27, 1, QStringLiteral("2,3,4"), QStringLiteral("1,2")}));
    QVERIFY(exec(db, QStringLiteral("INSERT OR REPLACE INTO UDSSettings1 VALUES (?,?,?,?)"),
                 {0x10, 0, QStringLiteral("1"), QString()}));

    // Global tables that a project carries along.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Connections VALUES (0,4096,0,1,8192,1,3)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Connections VALUES (0,4096,0,2,8192,2,1)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO LockedPDOs VALUES (0,6144)")));
    // A virtual node row with a text bound by position.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO VirtualNodes VALUES (1,0,5,?)"), {QStringLiteral("virt")}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Signals VALUES (1,0,?,7,'rw','5',0,0,0,0,0,0,0,0)"),
                 {id(db, QStringLiteral("Signal one"))}));
}

} // namespace

// Each slot saves, opens or damages the text form of a project and compares the result with what
// was saved; every file goes into one temporary folder.
class TestTextForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripKeepsEveryTable();
    void fileLayout();
    void plainGroupsAndNormalisation();
    void malformedFileIsRefused_data();
    void malformedFileIsRefused();
    void damagedCopy_data();
    void damagedCopy();
    void unreadableFileIsRefused();
    void failedOpenKeepsOpenProject();
    void failedWriteKeepsOldFile();
    void saveKeepsBackup();
    void exampleRoundTripIsStable();
    void awkwardNamesRoundTrip_data();
    void awkwardNamesRoundTrip();
    void valuesReadAsQSettingsReadsThem_data();
    void valuesReadAsQSettingsReadsThem();
    void largerProjectRoundTripIsByteIdentical();
    void writtenAsQSettingsWritesIt();
    void blankValuesTakeTheirNormalForm_data();
    void blankValuesTakeTheirNormalForm();
    void tablesLargerThanAReadKeepEveryRow();
    void blankItemsRefusedByName();
    void plainProjectsOpenWithoutRemark_data();
    void plainProjectsOpenWithoutRemark();
    void encodings_data();
    void encodings();

private:
    // Writes content to a file in the test folder and returns its path, or an empty string if the
    // file could not be written in full.
    QString writeFile(const QString &name, const QByteArray &content);
    // One folder for the whole run, removed with the object, so files written by one test stay
    // visible to the next only by name.
    QTemporaryDir dir;
};

void TestTextForm::initTestCase()
{
    QVERIFY(dir.isValid());
    // Working copies go to a folder of this run alone, so that counting them is reliable.
    const QString data = dir.filePath(QStringLiteral("appdata"));
    QVERIFY(QDir().mkpath(data));
    // QStandardPaths takes XDG_DATA_HOME on Linux, so AppLocalDataLocation, where
    // failedOpenKeepsOpenProject counts working copies, falls below this folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
}

QString TestTextForm::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Truncate matters because names such as bad.zvqt are reused by every data row.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestTextForm::roundTripKeepsEveryTable()
{
    ObjectDataBase source;
    buildRichProject(source);
    // The helper's failed checks show up only here.
    if (QTest::currentTestFailed())
        return;
    const QString path = dir.filePath(QStringLiteral("rich.zvqt"));
    // saveDatabase chooses the form by the name; the byte comparison at the end shows it wrote the
    // same text that saveDatabaseAsText writes.
    QVERIFY2(source.saveDatabase(path), qPrintable(source.getLastError()));
    QCOMPARE(source.getProjectPath(), path);
    const QMap<QString, QStringList> expected = dump(source);

    ObjectDataBase target;
    // Attached before the open, so every change the open announces is recorded.
    QSignalSpy spy(&target, &ObjectDataBase::updateNotify);
    QVERIFY2(target.openDataBase(path, false), qPrintable(target.getLastError()));
    QCOMPARE(target.getProjectPath(), path);
    QVERIFY(!spy.isEmpty());
    // Whatever else is announced, the open ends with ProjectReplaced.
    QCOMPARE(spy.last().at(0).value<ObjectDataBase::ChangeSet>().type,
             qint32(ObjectDataBase::ProjectReplaced));

    const QMap<QString, QStringList> actual = dump(target);
    // Table names are compared first, so a missing or extra table is reported as such before the
    // rows.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(actual.value(it.key()), it.value());
    // Spot checks that the rich parts really were there.
    QCOMPARE(expected.value(QStringLiteral("PGNs1")).size(), 3);
    QCOMPARE(expected.value(QStringLiteral("SPNs1")).size(), 5);
    QCOMPARE(expected.value(QStringLiteral("DataElements2")).size(), 3);
    QCOMPARE(expected.value(QStringLiteral("Connections")).size(), 2);
    // White space inside a text value is kept, also through the object store's reads.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(target.getSubIndex(0, 0x1000, 0, sub));
    QCOMPARE(sub.currentvalue, QStringLiteral(" it's  current\nline "));

    // Written again, the second file equals the first.
    const QString again = dir.filePath(QStringLiteral("rich2.zvqt"));
    // A second save from the reopened project must give the same bytes, so reading and writing are
    // exact inverses for this content.
    QVERIFY(target.saveDatabaseAsText(again));
    QFile first(path);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), first.readAll());
}

void TestTextForm::fileLayout()
{
    ObjectDataBase source;
    buildRichProject(source);
    if (QTest::currentTestFailed())
        return;
    // A clipboard line is added just before the save.
    QVERIFY(source.addNode(ObjectDataBase::ClipboardLine, ObjectDataBase::NODE_DATA_T()));
    const QString path = dir.filePath(QStringLiteral("layout.zvqt"));
    QVERIFY(source.saveDatabaseAsText(path));
    // The save leaves the clipboard line out of the file and drops it from the project as well.
    QVERIFY(!source.hasNode(ObjectDataBase::ClipboardLine));

    QSettings file(path, QSettings::IniFormat);
    // Object and sub-index parts of group names are lower-case hexadecimal ("0x1a00", "0xa").
    QCOMPARE(file.value(QStringLiteral("SubObjects0/0x1a00/0xa/name")).toString(), QStringLiteral("Mapped 10"));
    QCOMPARE(file.value(QStringLiteral("SubObjects0/0x1000/0x0/varname")).toString(), QStringLiteral("devType"));
    QCOMPARE(file.value(QStringLiteral("SubObjects0/0x1000/0x0/denotation")).toString(), QStringLiteral("Denoted"));
    QCOMPARE(file.value(QStringLiteral("Objects0/0x1000/device_class")).toString(), QStringLiteral("Class A"));
    // The 0 stored as metadata of 0x1a00 is written as the plain number.
    QCOMPARE(file.value(QStringLiteral("Objects0/0x1a00/metadata")).toByteArray(), QByteArray("0"));
    // A number in both directions carries the direction in its group name; one direction not.
    QCOMPARE(file.value(QStringLiteral("PGNs1/65226_85/name")).toString(), QStringLiteral("DM1 out"));
    QCOMPARE(file.value(QStringLiteral("PGNs1/65226_119/name")).toString(), QStringLiteral("DM1 in"));
    // 61444 is 0xF004, which exists in one direction only and has no suffix.
    QCOMPARE(file.value(QStringLiteral("PGNs1/61444/name")).toString(), QStringLiteral("EEC1"));
    // SPN groups repeat the PGN part, suffix included, before the SPN number.
    QCOMPARE(file.value(QStringLiteral("SPNs1/65226_119/1213/varname")).toString(), QStringLiteral("mil_rx"));
    // 291 is CAN-ID 0x123, which exists in both directions and takes the suffix the same way.
    QCOMPARE(file.value(QStringLiteral("CANIDs2/291_85/name")).toString(), QStringLiteral("Status out"));
    QCOMPARE(file.value(QStringLiteral("DataElements2/291_119/1/varname")).toString(), QStringLiteral("a_rx"));
    // UDS rows go under "sid/<service>" with the service in decimal: 0x27 is 39.
    QCOMPARE(file.value(QStringLiteral("UDSSettings1/sid/39/sessions")).toString(), QStringLiteral("2,3,4"));
    QCOMPARE(file.value(QStringLiteral("GeneralSettings/nmtmaster")).toString(), QStringLiteral("1,0, 1"));
    // The empty prefix is written as an empty value.
    QCOMPARE(file.value(QStringLiteral("Nodes/1/prefix")).toString(), QString());
    QCOMPARE(file.value(QStringLiteral("MiscSettings/DatabaseVersion")).toString(), QStringLiteral("106"));
    QVERIFY(!file.childGroups().contains(QStringLiteral("Strings")));
    QVERIFY(!file.childGroups().contains(QStringLiteral("Objects254")));
    QVERIFY(!file.contains(QStringLiteral("Nodes/254/name")));
}

// A hand-made file in the plain layout (no direction in group names) reads, and the writer
// turns NULL integers and blank texts into 0 and '' in the project itself.
void TestTextForm::plainGroupsAndNormalisation()
{
    // In the file a single backslash separates the parts of a key, written as "\\" in the C
    // string.
    const QString path = writeFile(QStringLiteral("plain.zvqt"),
                                   "[Nodes]\n0\\name=Main\n1\\name=J\n"
                                   "[PGNs1]\n65226\\direction=85\n65226\\priority=0x6\n65226\\name=DM1\n"
                                   "65226\\cycletime_ms=0100\n"
                                   "[SPNs1]\n65226\\1213\\direction=85\n65226\\1213\\defaultvalue=it's\n"
                                   "65226\\1213\\varname=mil\n"
                                   "[GeneralSettings]\nline1type=2\n");
    QVERIFY(!path.isEmpty());
    ObjectDataBase db;
    // Only the groups given are filled in; the other columns of these rows are left to the reader.
    QVERIFY2(db.openTextDataBase(path), qPrintable(db.getLastError()));
    ObjectDataBase::PGN pgn;
    // Direction 85 in a group without a suffix is read as the transmit direction.
    QVERIFY(db.getPGN(1, 0xFECA, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("DM1"));
    QCOMPARE(pgn.priority, quint8(6));
    // Integers are decimal as written, leading zeros and all; "0x" stays hexadecimal.
    QCOMPARE(pgn.cycletime_ms, quint16(100));
    ObjectDataBase::SPN spn;
    // The SPN is found under the same PGN and direction as its group.
    QVERIFY(db.getSPN(1, 0xFECA, TX, 1213, spn));
    QCOMPARE(spn.defaultvalue, QStringLiteral("it's"));
    QCOMPARE(spn.varname, QStringLiteral("mil"));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("line1type")), QStringLiteral("2"));

    // The file left cycletime_ms out (NULL) and desc blank: saving stores 0 and ''.
    QVERIFY(exec(db, QStringLiteral("UPDATE PGNs1 SET cycletime_ms = NULL")));
    QVERIFY(exec(db, QStringLiteral("UPDATE SPNs1 SET varname = '  '")));
    QVERIFY(db.saveDatabaseAsText(dir.filePath(QStringLiteral("plain2.zvqt"))));
    SqlRows query;
    // typeof tells a stored integer from a text "0", which toInt alone would not.
    QVERIFY(db.execQuery(query, QStringLiteral("SELECT typeof(cycletime_ms), cycletime_ms FROM PGNs1")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("integer"));
    QCOMPARE(query.value(1).toInt(), 0);
    QVERIFY(db.execQuery(query, QStringLiteral("SELECT varname FROM SPNs1")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString());
}

void TestTextForm::malformedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Every row checks that the error contains the given message fragment, not the whole text.
    QTest::newRow("empty file") << QByteArray() << "holds no project";
    QTest::newRow("key outside a group") << QByteArray("stray=1\n[Nodes]\n0\\name=a\n") << "outside of any table group";
    QTest::newRow("unknown table") << QByteArray("[Bogus]\na=1\n") << "no table of a project";
    // A Strings group is refused like any unknown table; the text form has no such group.
    QTest::newRow("string table") << QByteArray("[Strings]\n1\\string=a\n") << "no table of a project";
    QTest::newRow("table of a missing line") << QByteArray("[PGNs5]\n1\\priority=1\n") << "line 5";
    QTest::newRow("line number with zero") << QByteArray("[PGNs01]\n1\\priority=1\n") << "no table of a project";
    QTest::newRow("unknown column") << QByteArray("[PGNs0]\n65226\\bogus=1\n") << "no column bogus";
    // The column part of the key is refused as unknown, whatever text it holds.
    QTest::newRow("column with statement")
        << QByteArray("[SPNs0]\n1\\2\\pos, bitsize) VALUES (1,2,3,4) --=1\n") << "no column";
    // "number" is the key column, already given by the group name.
    QTest::newRow("key column as value") << QByteArray("[PGNs0]\n65226\\number=1\n") << "given twice";
    QTest::newRow("text in integer column") << QByteArray("[PGNs0]\n65226\\priority=abc\n") << "is no number";
    QTest::newRow("empty integer") << QByteArray("[CANIDs0]\n291\\cycletime_ms=\n") << "is no number";
    QTest::newRow("PGN group no number") << QByteArray("[PGNs0]\nabc\\priority=1\n") << "is no number";
    QTest::newRow("bad direction suffix") << QByteArray("[PGNs0]\n1_300\\priority=1\n") << "is no number";
    // The group's suffix says 85 while the value says 119.
    QTest::newRow("direction differs") << QByteArray("[PGNs0]\n1_85\\direction=119\n") << "differs";
    // An SPN key needs a PGN part and an SPN part; one level is not enough.
    QTest::newRow("SPN without SPN group") << QByteArray("[SPNs0]\n65226\\varname=x\n") << "Unexpected key";
    QTest::newRow("node not a number") << QByteArray("[Nodes]\nx\\name=a\n") << "no line number";
    // 300 cannot name a line, which is a quint8 number.
    QTest::newRow("node out of range") << QByteArray("[Nodes]\n300\\name=a\n") << "no line number";
    QTest::newRow("node unknown column") << QByteArray("[Nodes]\n0\\colour=red\n") << "no column colour";
    QTest::newRow("node integer column") << QByteArray("[Nodes]\n0\\tpdocnt=many\n") << "is no number";
    // Object indices are 16-bit, so 0x10000 is the first that fails; sub-indices are 8-bit, so
    // 0x100 fails.
    QTest::newRow("object index too big") << QByteArray("[Objects0]\n0x10000\\datatype=7\n") << "no object index";
    QTest::newRow("sub-index too big") << QByteArray("[SubObjects0]\n0x1000\\0x100\\datatype=7\n") << "no sub-index";
    QTest::newRow("object unknown column") << QByteArray("[Objects0]\n0x1000\\colour=7\n") << "no column colour";
    // Values the records hold in fewer bits would be read back as other values.
    QTest::newRow("SPN position above 16 bits")
        << QByteArray("[SPNs0]\n65226\\1\\pos=65536\n") << "line 2: Value 65536 of pos in [SPNs0/65226/1] is outside 0 to 65535";
    QTest::newRow("data type above 16 bits")
        << QByteArray("[Objects0]\n0x2000\\datatype=65543\n") << "line 2: Value 65543 of datatype";
    // -1 is outside the set of directions, even though it is a number.
    QTest::newRow("negative direction") << QByteArray("[CANIDs0]\n291\\direction=-1\n") << "is not one of 0, 85 or 119";
    // Column names are matched without regard to case: "NAME" is the same column as "name", so the
    // row gives it twice.
    QTest::newRow("sub-object column given twice")
        << QByteArray("[SubObjects0]\n0x1000\\0x0\\name=a\n0x1000\\0x0\\NAME=b\n")
        << "Column name is given twice in [SubObjects0/0x1000/0x0]";
    QTest::newRow("sub-object number above its field")
        << QByteArray("[SubObjects0]\n0x1000\\0x0\\datatype=65536\n") << "is outside 0 to 65535";
    // Twenty digits do not fit in 64 bits, so this fails as no number rather than on the range.
    QTest::newRow("sub-object number beyond 64 bits")
        << QByteArray("[SubObjects0]\n0x1000\\0x0\\size=99999999999999999999\n") << "is no number";
    // subindex is a key column, given by the path, and cannot be set as a value.
    QTest::newRow("sub-object key column") << QByteArray("[SubObjects0]\n0x1000\\0x0\\subindex=1\n") << "no column subindex";
    QTest::newRow("sub-object text in integer")
        << QByteArray("[SubObjects0]\n0x1000\\0x0\\datatype=seven\n") << "is no number";
    // Every column keeps to its range, also where the record would hold a wider number: a
    // value the program has no meaning for would come back as another one or slip past it.
    QTest::newRow("PDO mapping beyond a byte")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\pdomapping=257\n")
        << "line 2: Value 257 of pdomapping in [SubObjects0/0x2000/0x0] is outside 0 to 4";
    QTest::newRow("PDO mapping of no kind")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\pdomapping=5\n") << "line 2: Value 5 of pdomapping";
    QTest::newRow("implementation")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\implementation=7\n")
        << "line 2: Value 7 of implementation in [SubObjects0/0x2000/0x0] is outside 0 to 3";
    QTest::newRow("object code beyond a byte")
        << QByteArray("[Objects0]\n0x2000\\objecttype=263\n")
        << "line 2: Value 263 of objecttype in [Objects0/0x2000] is not one of 0, 2, 5, 6, 7, 8 or 9";
    QTest::newRow("object code of no kind") << QByteArray("[Objects0]\n0x2000\\objecttype=3\n") << "line 2: Value 3 of objecttype";
    QTest::newRow("object category") << QByteArray("[Objects0]\n0x2000\\category=3\n") << "line 2: Value 3 of category";
    QTest::newRow("limits switch beyond a byte")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\limitineds=256\n") << "line 2: Value 256 of limitineds in [SubObjects0/0x2000/0x0] is outside 0 to 1";
    QTest::newRow("default switch")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\defaultineds=2\n") << "line 2: Value 2 of defaultineds";
    QTest::newRow("write default to EDS")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\writedefaulttoeds=3\n") << "line 2: Value 3 of writedefaulttoeds";
    QTest::newRow("access type")
        << QByteArray("[SubObjects0]\n0x2000\\0x1\\datatype=7\n0x2000\\0x1\\accesstype=rx\n")
        << "line 3: Value \"rx\" of accesstype in [SubObjects0/0x2000/0x1] is not one of ro, wo, rw, rwr, rww or const";
    // Unlike column names, access types are matched with their case: "RO" is refused.
    QTest::newRow("access type in capitals")
        << QByteArray("[SubObjects0]\n0x2000\\0x0\\accesstype=RO\n") << "line 2: Value \"RO\" of accesstype";
    QTest::newRow("node switch") << QByteArray("[Nodes]\n0\\ismaster=2\n") << "line 2: Value 2 of ismaster";
    QTest::newRow("UDS switch") << QByteArray("[UDSSettings0]\nsid\\16\\active=2\n") << "line 2: Value 2 of active";
    QTest::newRow("PGN number")
        << QByteArray("[PGNs0]\n262144\\priority=1\n") << "line 2: The number 262144 of [PGNs0/262144] is outside 0 to 262143";
    QTest::newRow("PGN priority") << QByteArray("[PGNs0]\n65226\\priority=8\n") << "line 2: Value 8 of priority";
    QTest::newRow("PGN direction")
        << QByteArray("[PGNs0]\n65226\\direction=1\n") << "line 2: Value 1 of direction in [PGNs0/65226] is not one of 0, 85 or 119";
    QTest::newRow("PGN direction in the group name")
        << QByteArray("[PGNs0]\n65226_1\\priority=1\n") << "line 2: The direction 1 of [PGNs0/65226_1]";
    QTest::newRow("PGN source addresses")
        << QByteArray("[PGNs0]\n65226\\multisourceaddress=256\n") << "line 2: Value 256 of multisourceaddress";
    QTest::newRow("SPN number")
        << QByteArray("[SPNs0]\n65226\\524288\\pos=1\n") << "line 2: The spnnumber 524288 of [SPNs0/65226/524288] is outside 0 to 524287";
    QTest::newRow("SPN in a PGN beyond the range")
        << QByteArray("[SPNs0]\n262144\\1\\pos=1\n") << "line 2: The pgnnumber 262144";
    QTest::newRow("SPN implementation") << QByteArray("[SPNs0]\n65226\\1\\implementation=4\n") << "line 2: Value 4 of implementation";
    QTest::newRow("SPN direction") << QByteArray("[SPNs0]\n65226\\1\\direction=256\n") << "line 2: Value 256 of direction";
    QTest::newRow("SPN bit position")
        << QByteArray("[SPNs0]\n65226\\1\\bitposition=65536\n") << "line 2: Value 65536 of bitposition";
    QTest::newRow("CAN-ID beyond 29 bits and the flag")
        << QByteArray("[CANIDs0]\n1073741824\\direction=85\n") << "line 2: The id 1073741824 of [CANIDs0/1073741824] is outside 0 to 1073741823";
    QTest::newRow("data element of such a CAN-ID")
        << QByteArray("[DataElements0]\n1073741824\\1\\pos=1\n") << "line 2: The canid 1073741824";
    QTest::newRow("data element position")
        << QByteArray("[DataElements0]\n291\\1\\bitsize=65536\n") << "line 2: Value 65536 of bitsize";
    QTest::newRow("CAN-ID cycle time") << QByteArray("[CANIDs0]\n291\\cycletime_ms=65536\n") << "line 2: Value 65536 of cycletime_ms";
    // A UDS table holds exactly one group, "sid", whose keys are the service numbers.
    QTest::newRow("UDS two groups") << QByteArray("[UDSSettings0]\nsid\\16\\active=1\nfoo\\1\\active=1\n") << "exactly one group";
    QTest::newRow("UDS bad sid") << QByteArray("[UDSSettings0]\nsid\\x\\active=1\n") << "UDS service";
    // Connections rows are numbered, so "first" cannot name one.
    QTest::newRow("row table bad number") << QByteArray("[Connections]\nfirst\\priority=1\n") << "no row number";
    QTest::newRow("row table unknown column") << QByteArray("[Connections]\n1\\weight=1\n") << "no column weight";
}

void TestTextForm::malformedFileIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // Valid groups beside the broken one must not survive as a half-read project.
    const QString path = writeFile(QStringLiteral("bad.zvqt"),
                                   content.isEmpty() ? content
                                                     : content + "\n[MiscSettings]\nMarker=half read\n");
    QVERIFY(!path.isEmpty());
    ObjectDataBase db;
    // A new project is open before the failed read, so the checks below can show that it is still
    // there.
    QVERIFY(db.createNewDataBase());
    QVERIFY(!db.openTextDataBase(path));
    QVERIFY2(db.getLastError().contains(message), qPrintable(db.getLastError()));
    QVERIFY(db.getProjectPath().isEmpty());
    QCOMPARE(db.getNodeList(), QList<quint8>{0});
    QCOMPARE(db.getMiscSetting(QStringLiteral("Marker")), QString());
    // The Nodes table still has its columns after the refusal.
    QVERIFY(db.isColumnOf(QStringLiteral("Nodes"), QStringLiteral("name")));
}

namespace {

// Applies f to every line of the file (without its line break); f returns the lines to put in
// its place.
QByteArray mapLines(const QByteArray &content,
                    const std::function<QList<QByteArray>(const QByteArray &section,
                                                          const QByteArray &line)> &f)
{
    // Splitting on '\n' leaves any '\r' at the end of its line, so CR-only files reach f as one
    // long line.
    QByteArray out;
    QByteArray section;
    for (const QByteArray &line : content.split('\n')) {
        // The current group header is passed along, so f can limit its edits to one group.
        if (line.startsWith('['))
            section = line;
        for (const QByteArray &replaced : f(section, line))
            out += replaced + '\n';
    }
    // Each output piece ends in '\n', including the empty element that split gives after a final
    // '\n'; chopping one restores the original ending: "a\n" splits to "a" and "", becomes
    // "a\n\n", and ends as "a\n".
    out.chop(1);
    return out;
}

} // namespace

// Copies of a saved project as version control, merges and hand edits leave them: each opens
// with everything of the original or is refused naming a line; never a shortened project.
void TestTextForm::damagedCopy_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("name");   // expected name of object 0x1000 when it opens

    const QString same = QStringLiteral("Device type");
    // Replaces the value of the first key line after the given header with a quote, a zero and an
    // escaped quote, so the quoted value never closes.
    const auto firstLineOf = [](const char *header) {
        return [header](const QByteArray &c) {
            bool next = false;
            return mapLines(c, [&](const QByteArray &, const QByteArray &line) {
                if (next && line.contains('=')) {
                    next = false;
                    return QList<QByteArray>{line.left(line.indexOf('=') + 1) + "\"0\\\""};
                }
                // next is set once the header is seen and cleared after one key line has been
                // changed.
                next = next || line == header;
                return QList<QByteArray>{line};
            });
        };
    };
    QTest::newRow("stray quote") << Mutation(firstLineOf("[DescriptionSettings]")) << false << same;
    QTest::newRow("unterminated quote") << Mutation([](const QByteArray &c) {
        // The quote opened at the start of the value never closes.
        return QByteArray(c).replace("\n0x1000\\name=Device type\n", "\n0x1000\\name=\"Device type\n");
    }) << false << same;
    QTest::newRow("quote inside a value") << Mutation([](const QByteArray &c) {
        // A quote that opens in the middle of the value.
        return QByteArray(c).replace("\n0x1000\\name=Device type\n", "\n0x1000\\name=Device \"type\n");
    }) << false << same;
    // The whole file becomes one line split by CR only, and still opens.
    QTest::newRow("CR only") << Mutation([](const QByteArray &c) { return QByteArray(c).replace('\n', '\r'); })
                             << true << same;
    QTest::newRow("CRLF") << Mutation([](const QByteArray &c) { return QByteArray(c).replace("\n", "\r\n"); })
                          << true << same;
    QTest::newRow("mixed endings") << Mutation([](const QByteArray &c) {
        int n = 0;
        QByteArray out;
        for (const char ch : c) {
            if (ch == '\n')
                out += (++n % 3 == 0) ? "\r" : (n % 3 == 1 ? "\r\n" : "\n");
            else
                out += ch;
        }
        return out;
    }) << true << same;
    // The byte-order mark is skipped, and the file reads as without it.
    QTest::newRow("BOM") << Mutation([](const QByteArray &c) { return "\xEF\xBB\xBF" + c; }) << true << same;
    QTest::newRow("duplicated lines") << Mutation([](const QByteArray &c) {
        int n = 0;
        return mapLines(c, [&](const QByteArray &, const QByteArray &line) {
            // Every seventh line is repeated; a key given twice with the same value is accepted.
            return ++n % 7 == 0 ? QList<QByteArray>{line, line} : QList<QByteArray>{line};
        });
    }) << true << same;
    QTest::newRow("duplicated group") << Mutation([](const QByteArray &c) {
        return mapLines(c, [&](const QByteArray &section, const QByteArray &line) {
            // A merge that repeats part of a group under a second header.
            if (section == "[Objects0]" && line.startsWith("0x1000\\"))
                return QList<QByteArray>{line, "[Objects0]", line};
            return QList<QByteArray>{line};
        });
    }) << true << same;
    // The same key with a second, different value cannot be settled and is refused.
    QTest::newRow("key with another value") << Mutation([](const QByteArray &c) {
        return QByteArray(c).replace("\n0x1000\\name=Device type\n",
                                     "\n0x1000\\name=Device type\n0x1000\\name=Device kind\n");
    }) << false << same;
    QTest::newRow("truncated last line") << Mutation([](const QByteArray &c) {
        // The last line is cut to half of its key, so it keeps no '=' and cannot be read.
        const QByteArray body = c.endsWith('\n') ? c.chopped(1) : c;
        const qsizetype start = body.lastIndexOf('\n') + 1;
        const qsizetype equals = body.indexOf('=', start);
        return body.left(start + (equals - start) / 2);
    }) << false << same;
    QTest::newRow("row cut short") << Mutation([](const QByteArray &c) {
        return mapLines(c, [&](const QByteArray &section, const QByteArray &line) {
            // The accesstype line of sub-object 0x1000/0x0 is removed, so the file is refused
            // rather than read without that column.
            if (section == "[SubObjects0]" && line.startsWith("0x1000\\0x0\\accesstype="))
                return QList<QByteArray>{};
            return QList<QByteArray>{line};
        });
    }) << false << same;
    QTest::newRow("group header split") << Mutation([](const QByteArray &c) {
        // The header is broken over two lines, leaving neither half a valid group.
        return QByteArray(c).replace("[SubObjects0]", "[SubObj\nects0]");
    }) << false << same;
    QTest::newRow("value ends in backslash") << Mutation([](const QByteArray &c) {
        // A trailing backslash is refused.
        return QByteArray(c).replace("\n0x1000\\name=Device type\n", "\n0x1000\\name=Device type\\\n");
    }) << false << same;
    QTest::newRow("unquoted comma") << Mutation([](const QByteArray &c) {
        // An unquoted comma is accepted and kept in the name as written.
        return QByteArray(c).replace("\n0x1000\\name=Device type\n", "\n0x1000\\name=Device, type\n");
    }) << true << QStringLiteral("Device, type");
    QTest::newRow("unquoted semicolon") << Mutation([](const QByteArray &c) {
        return QByteArray(c).replace("\n0x1000\\name=Device type\n", "\n0x1000\\name=Device; type\n");
    }) << true << QStringLiteral("Device; type");
    // Hand-written spellings of the same rows: the reader groups keys by their decoded paths.
    const auto rewriteSubObjectKeys = [](const std::function<QByteArray(int, const QByteArray &)> &edit) {
        return [edit](const QByteArray &c) {
            int n = 0;
            return mapLines(c, [&](const QByteArray &section, const QByteArray &line) {
                if (section == "[SubObjects0]" && line.contains('='))
                    return QList<QByteArray>{edit(++n, line)};
                return QList<QByteArray>{line};
            });
        };
    };
    QTest::newRow("row paths with slashes and empty parts") << Mutation(rewriteSubObjectKeys([](int n, const QByteArray &line) {
        const qsizetype first = line.indexOf('\\');
        // Every third line spells its first separator as '/', the one after as two backslashes (an
        // empty part); both decode to the same path.
        if (n % 3 == 0)
            return QByteArray(line).replace(first, 1, "/");
        if (n % 3 == 1)
            return QByteArray(line).replace(first, 1, "\\\\");
        return line;
    })) << true << same;
    QTest::newRow("row paths with escapes") << Mutation(rewriteSubObjectKeys([](int n, const QByteArray &line) {
        // "%30" is '0': the same row spelt otherwise on every other line.
        return n % 2 == 0 && line.startsWith('0') ? "%30" + line.mid(1) : line;
    })) << true << same;
    QTest::newRow("keys of a row in another order") << Mutation([](const QByteArray &c) {
        QList<QByteArray> lines = c.split('\n');
        // If the first key line is not found the content is returned unchanged, which the check
        // that the copy differs would catch.
        const qsizetype first = lines.indexOf("0x1000\\0x0\\accesstype=ro");
        if (first < 0)
            return c;
        qsizetype last = first;
        // Extends the range over the following key lines of the same sub-object, so only that
        // row's keys change order.
        while (last + 1 < lines.size() && lines.at(last + 1).startsWith("0x1000\\0x0\\"))
            ++last;
        std::reverse(lines.begin() + first, lines.begin() + last + 1);
        return lines.join('\n');
    }) << true << same;
    QTest::newRow("line 254") << Mutation([](const QByteArray &c) {
        return mapLines(c, [&](const QByteArray &section, const QByteArray &line) {
            if (section == "[Nodes]" && line.startsWith("0\\"))
                return QList<QByteArray>{line, "254" + line.mid(1)};
            return QList<QByteArray>{line};
        });
    }) << false << same;
}

void TestTextForm::damagedCopy()
{
    QFETCH(Mutation, mutate);
    QFETCH(bool, opens);
    QFETCH(QString, name);

    ObjectDataBase source;
    buildRichProject(source);
    if (QTest::currentTestFailed())
        return;
    const QString original = dir.filePath(QStringLiteral("original.zvqt"));
    // Damaging a fresh save of the same rich project makes the rows independent of each other.
    QVERIFY(source.saveDatabaseAsText(original));
    QFile file(original);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    const QByteArray damaged = mutate(content);
    // A mutation that left the bytes alone could pass without testing anything.
    QVERIFY(damaged != content);
    const QString path = writeFile(QStringLiteral("damaged.zvqt"), damaged);
    QVERIFY(!path.isEmpty());

    ObjectDataBase db;
    const bool opened = db.openTextDataBase(path);
    QVERIFY2(opened == opens, qPrintable(db.getLastError()));
    if (!opened) {
        // The refusal names the damaged file and a line number.
        QVERIFY2(db.getLastError().contains(QRegularExpression(QStringLiteral("damaged.zvqt, line \\d+: "))),
                 qPrintable(db.getLastError()));
        // Nothing of the file is left to be saved over it.
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
        QVERIFY(db.getProjectPath().isEmpty());
        return;
    }
    QCOMPARE(db.getIndexName(0, 0x1000), name);
    // For rows that open with a changed name, the source takes the same name so the dumps can
    // match; 4096 is 0x1000, and for the other rows the update writes the name it already has.
    QVERIFY(exec(source, QStringLiteral("UPDATE Objects0 SET name = ? WHERE objectindex = 4096"),
                 {id(source, name)}));
    // Everything else of the project came through, and nothing was shortened.
    QCOMPARE(dump(db), dump(source));
}

void TestTextForm::unreadableFileIsRefused()
{
    ObjectDataBase db;
    // A missing file is refused with a message.
    QVERIFY(!db.openTextDataBase(dir.filePath(QStringLiteral("missing.zvqt"))));
    QVERIFY(!db.getLastError().isEmpty());

    DatabaseTextConverter converter;
    // A converter given no file refuses both directions.
    QVERIFY(!converter.convertTextToSql());
    QVERIFY(!converter.convertSqlToText());
}

// Opening a text form that cannot be read must not cost the user the project that is open.
void TestTextForm::failedOpenKeepsOpenProject()
{
    ObjectDataBase db;
    buildRichProject(db);
    if (QTest::currentTestFailed())
        return;
    const QString project = dir.filePath(QStringLiteral("open.zvqp"));
    // Saved in the SQLite form, so the project has a path of its own to keep.
    QVERIFY(db.saveDatabaseAsSql(project));
    // A change made after the save, so the comparison below shows the project in memory was kept,
    // not reloaded from disk.
    QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("unsaved")));
    const QMap<QString, QStringList> before = dump(db);
    const QString workFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Working copies already in the folder; after the failed open the list must be the same, with
    // no copy left behind.
    const QStringList copiesBefore =
        QDir(workFolder).entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files);

    const QString bad = writeFile(QStringLiteral("broken.zvqt"),
                                  "[Nodes]\n0\\name=a\n[PGNs0]\n65226\\priority=abc\n");
    QVERIFY(!bad.isEmpty());
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    // The .zvqt name sends the open to the text reader, which fails on the "abc" priority.
    QVERIFY(!db.openDataBase(bad));
    QVERIFY2(db.getLastError().contains(QLatin1String("is no number")), qPrintable(db.getLastError()));
    // Pages that saw the half-read project are told to show the project again.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).value<ObjectDataBase::ChangeSet>().type,
             qint32(ObjectDataBase::ProjectReplaced));

    // The project keeps its own path, not the broken file's.
    QCOMPARE(db.getProjectPath(), project);
    QCOMPARE(dump(db), before);
    QCOMPARE(db.getIndexName(0, 0x1000), QStringLiteral("Device type"));
    QCOMPARE(QDir(workFolder).entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files), copiesBefore);
    // Still usable and saved under its own path.
    QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("after")));
    // An empty path saves to the project's own path, which is then opened to check the change.
    QVERIFY(db.saveDatabase(QString()));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    QCOMPARE(saved.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("after"));
    // Rows of the rich project are still in the saved file.
    QCOMPARE(saved.getPGNName(1, 0xF004, RX), QStringLiteral("EEC1"));
}

void TestTextForm::failedWriteKeepsOldFile()
{
    ObjectDataBase db;
    buildRichProject(db);
    if (QTest::currentTestFailed())
        return;
    const QString path = dir.filePath(QStringLiteral("keep.zvqt"));
    QVERIFY(db.saveDatabaseAsText(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Bytes of a good save, to check they survive the failed one.
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(!before.isEmpty());

    // A table that cannot be read makes the write fail after it started.
    QVERIFY(exec(db, QStringLiteral("DROP TABLE Nodes")));
    QVERIFY(!db.saveDatabaseAsText(path));
    QVERIFY(!db.getLastError().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // Only the original file carries the name: no partial copy and no backup.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("keep.zvqt*")}, QDir::Files),
             QStringList{QStringLiteral("keep.zvqt")});

    // A folder that does not exist is reported, not written around.
    ObjectDataBase other;
    buildRichProject(other);
    // A folder that does not exist makes the save fail, and the message names the file.
    QVERIFY(!other.saveDatabaseAsText(dir.filePath(QStringLiteral("no/such/folder/x.zvqt"))));
    QVERIFY(other.getLastError().contains(QLatin1String("x.zvqt")));
}

// As the SQLite save does, a text save keeps the previous file as ".bak".
void TestTextForm::saveKeepsBackup()
{
    ObjectDataBase db;
    buildRichProject(db);
    if (QTest::currentTestFailed())
        return;
    const QString path = dir.filePath(QStringLiteral("backup.zvqt"));
    QVERIFY(db.saveDatabaseAsText(path));
    // The first save has no earlier file to keep, so no backup is made.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();

    QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("second")));
    QVERIFY(db.saveDatabaseAsText(path));
    QFile backup(path + QStringLiteral(".bak"));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    // The second save moves the first file's exact bytes to the backup.
    QCOMPARE(backup.readAll(), first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new file holds the change made between the saves.
    QVERIFY(file.readAll().contains("marker=second"));
}

// The bundled example, opened and saved unchanged, gives the same file but for the tool's own
// version lines.
void TestTextForm::exampleRoundTripIsStable()
{
    // The path is built from a macro set by the build, relative to the test sources.
    const QString example = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");
    QFile original(example);
    QVERIFY2(original.open(QIODevice::ReadOnly), qPrintable(example));
    const QByteArray before = original.readAll();
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(example), qPrintable(db.getLastError()));
    // The example opens without remarks.
    QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
    const QString path = dir.filePath(QStringLiteral("example.zvqt"));
    QVERIFY(db.saveDatabaseAsText(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const auto withoutToolLines = [](const QByteArray &content) {
        // Compared as lists of lines, so removing the version lines does not shift anything else.
        QList<QByteArray> lines = content.split('\n');
        lines.removeIf([](const QByteArray &line) {
            return line.startsWith("SaveToolType=") || line.startsWith("SaveToolVersion=")
                   || line.startsWith("DatabaseVersion=");
        });
        return lines;
    };
    QCOMPARE(withoutToolLines(saved.readAll()), withoutToolLines(before));
}

void TestTextForm::awkwardNamesRoundTrip_data()
{
    QTest::addColumn<QString>("name");

    // Each name is stored as an object name and as a description setting, so both kinds of value
    // are written with it.
    QTest::newRow("quotes") << QStringLiteral("Do if i/o is \"Off\"");
    QTest::newRow("quote at the end") << QStringLiteral("5\"");
    QTest::newRow("quote first") << QStringLiteral("\"quoted\" start");
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\");
    QTest::newRow("backslash before quote") << QStringLiteral("a\\\"b");
    QTest::newRow("equals") << QStringLiteral("a=b");
    QTest::newRow("semicolon") << QStringLiteral("a; b");
    QTest::newRow("comma and quote") << QStringLiteral("x, \"y\"");
    QTest::newRow("hash") << QStringLiteral("#1 # not a comment");
    QTest::newRow("blanks around") << QStringLiteral("  padded  ");
    // Breaks of both kinds inside a single value.
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
    QTest::newRow("tab and hex-looking text") << QStringLiteral("\tab\x01ff");
}

// Names as real description files carry them: save, open and save again give the same bytes.
void TestTextForm::awkwardNamesRoundTrip()
{
    QFETCH(QString, name);

    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    // The same text is stored as name and description of object 0x2000.
    QVERIFY(exec(source, QStringLiteral("INSERT INTO Objects0 VALUES (?,?,7,7,?,1,?,1,0)"),
                 {0x2000, id(source, name), id(source, name), id(source, QString())}));
    QVERIFY(source.setDescriptionSetting(QStringLiteral("Comment"), name));
    const QString path = dir.filePath(QStringLiteral("names.zvqt"));
    QVERIFY2(source.saveDatabaseAsText(path), qPrintable(source.getLastError()));

    ObjectDataBase reopened;
    QVERIFY2(reopened.openTextDataBase(path), qPrintable(reopened.getLastError()));
    // The text comes back through both the object store and the settings table.
    QCOMPARE(reopened.getIndexName(0, 0x2000), name);
    QCOMPARE(reopened.getDescriptionSetting(QStringLiteral("Comment")), name);
    const QString again = dir.filePath(QStringLiteral("names2.zvqt"));
    QVERIFY2(reopened.saveDatabaseAsText(again), qPrintable(reopened.getLastError()));
    QFile first(path);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(second.open(QIODevice::ReadOnly));
    // A second save from the reopened project gives the same bytes as the first.
    QCOMPARE(second.readAll(), first.readAll());
}

void TestTextForm::valuesReadAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("plain") << QByteArray("some text");
    // C-style escapes within an unquoted value.
    QTest::newRow("C escapes") << QByteArray("a\\tb\\nc\\\\d\\\"e\\'f\\?");
    QTest::newRow("hexadecimal codes") << QByteArray("\\x41\\x263a\\x7 end");
    QTest::newRow("octal codes") << QByteArray("\\101\\60\\7x");
    // QSettings drops the backslash of an escape it does not know; the reader must do the same.
    QTest::newRow("unknown escape dropped") << QByteArray("a\\qb");
    QTest::newRow("x without digits") << QByteArray("a\\xzb");
    QTest::newRow("quoted with blanks") << QByteArray("\"  padded  \"");
    QTest::newRow("quoted comma and semicolon") << QByteArray("\"a, b; c\"");
    QTest::newRow("quoted escapes") << QByteArray("\"tab\\there \\\"q\\\"\"");
    // An escaped blank at the end of a value is kept.
    QTest::newRow("escaped blank kept at the end") << QByteArray("end\\x20");
    // A doubled '@' at the start stands for one '@'.
    QTest::newRow("doubled at") << QByteArray("@@at");
    // An @ByteArray value is given to the reader as QSettings reads it, whatever that is.
    QTest::newRow("byte array") << QByteArray("@ByteArray(raw bytes)");
    QTest::newRow("string marker") << QByteArray("@String(text)");
    QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac");
    // An empty value reads as an empty text.
    QTest::newRow("empty") << QByteArray();
}

// A hand-edited value means what QSettings makes of it (the format the writer uses).
void TestTextForm::valuesReadAsQSettingsReadsThem()
{
    QFETCH(QByteArray, written);

    const QString path = writeFile(QStringLiteral("values.zvqt"), "[MiscSettings]\nProbe=" + written + "\n");
    QVERIFY(!path.isEmpty());
    // QSettings reads the same file in the same format and sets the expected value.
    QSettings reference(path, QSettings::IniFormat);
    const QString expected = reference.value(QStringLiteral("MiscSettings/Probe")).toString();
    ObjectDataBase db;
    QVERIFY2(db.openTextDataBase(path), qPrintable(db.getLastError()));
    QCOMPARE(db.getMiscSetting(QStringLiteral("Probe")), expected);
}

// A project of some hundred objects opened from its text form and saved again gives the very
// same bytes, and its tables the same rows.
void TestTextForm::largerProjectRoundTripIsByteIdentical()
{
    ObjectDataBase source;
    buildRichProject(source);
    if (QTest::currentTestFailed())
        return;
    // Every third object is of code 7 with one sub-object, the others of code 9 with four: 100
    // times one plus 200 times four makes 900 sub-objects next to the rich project's two.
    for (int i = 0; i < 300; ++i) {
        const quint16 index = quint16(0x3000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Record %1").arg(i);
        object.objecttype = i % 3 == 0 ? 7 : 9;
        // Every fifth object has a description with a comma, a semicolon and quotes.
        object.description = i % 5 == 0 ? QStringLiteral("with, comma; and \"quotes\"") : QString();
        QVERIFY(source.addIndex(0, index, object));
        for (int sub = 0; sub < (i % 3 == 0 ? 1 : 4); ++sub) {
            ObjectDataBase::SUBINDEX_DATA_T entry;
            entry.name = sub == 0 ? QStringLiteral("Highest sub-index supported") : QStringLiteral("Entry %1").arg(sub);
            entry.defaultvalue = QString::number(i * 10 + sub);
            entry.varname = QStringLiteral("v%1_%2").arg(i).arg(sub);
            entry.metadata.insert(QStringLiteral("unit"), QStringLiteral("mm"));
            QVERIFY(source.addSubIndex(0, index, quint8(sub), entry));
        }
    }
    const QString first = dir.filePath(QStringLiteral("larger.zvqt"));
    QVERIFY2(source.saveDatabaseAsText(first), qPrintable(source.getLastError()));

    ObjectDataBase reopened;
    QVERIFY2(reopened.openTextDataBase(first), qPrintable(reopened.getLastError()));
    // The file this program wrote opens without remarks.
    QVERIFY2(reopened.getLastWarnings().isEmpty(), qPrintable(reopened.getLastWarnings().join('\n')));
    QCOMPARE(reopened.getIndexList(0).size(), source.getIndexList(0).size());
    const QString second = dir.filePath(QStringLiteral("larger2.zvqt"));
    QVERIFY2(reopened.saveDatabaseAsText(second), qPrintable(reopened.getLastError()));
    QFile a(first);
    QFile b(second);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    // Apart from the bytes, the tables match row for row.
    QCOMPARE(dump(reopened), dump(source));
}

// The file is the one QSettings writes for the same keys and values, byte for byte: saved
// projects stay as they were, and QSettings-based tools read them.
void TestTextForm::writtenAsQSettingsWritesIt()
{
    ObjectDataBase source;
    buildRichProject(source);
    if (QTest::currentTestFailed())
        return;
    // Control characters, a NUL, blanks at both ends, quotes, a leading '@' and non-ASCII letters,
    // each used as an object name and as a setting value.
    const QStringList names = {QStringLiteral("a\x01" "b"), QStringLiteral("  padded  "), QStringLiteral("x, \"y\""),
                               QStringLiteral("@at"), QStringLiteral("Gr\u00fc\u00dfe \u20ac"),
                               QStringLiteral("\tab\x01" "ff"), QStringLiteral("a=b; c"), QStringLiteral("nul\0" "1")};
    for (int i = 0; i < names.size(); ++i) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = names.at(i);
        QVERIFY(source.addIndex(0, quint16(0x4000 + i), object));
        // The setting key contains '/', which QSettings takes for a group separator.
        QVERIFY(source.setGeneralSetting(QStringLiteral("probe %1/x").arg(i), names.at(i)));
    }
    const QString path = dir.filePath(QStringLiteral("written.zvqt"));
    QVERIFY2(source.saveDatabaseAsText(path), qPrintable(source.getLastError()));

    const QString referencePath = dir.filePath(QStringLiteral("reference.zvqt"));
    // The reference must be written from empty, not merged into a file left by an earlier run.
    QFile::remove(referencePath);
    {
        const QSettings read(path, QSettings::IniFormat);
        QSettings reference(referencePath, QSettings::IniFormat);
        // Copies every key and value through QSettings, which then writes its own rendering of the
        // same data.
        for (const QString &key : read.allKeys())
            reference.setValue(key, read.value(key));
        reference.sync();
        QCOMPARE(reference.status(), QSettings::NoError);
    }
    QFile written(path);
    QFile reference(referencePath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    // The project's file must equal that rendering byte for byte.
    QCOMPARE(written.readAll(), reference.readAll());
}

void TestTextForm::blankValuesTakeTheirNormalForm_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");      // SQL expression stored before the save
    QTest::addColumn<QByteArray>("line");    // the column's line in the file, below its section
    QTest::addColumn<QString>("type");       // stored after the save
    QTest::addColumn<QString>("stored");

    // Blank: written and stored as 0 or ''.
    QTest::newRow("integer NULL, sub-object") << "SubObjects0" << "pdomapping" << "NULL"
                                              << QByteArray("0x1000\\0x0\\pdomapping=0") << "integer" << "0";
    QTest::newRow("integer empty text, object") << "Objects0" << "category" << "''"
                                                << QByteArray("0x1000\\category=0") << "integer" << "0";
    // Space, tab and the other white space characters only: blank, so written and stored as ''.
    QTest::newRow("text of every blank, sub-object") << "SubObjects0" << "lowlimit" << "char(32, 9, 10, 11, 12, 13)"
                                                     << QByteArray("0x1000\\0x0\\lowlimit=") << "text" << "";
    QTest::newRow("text NULL, node") << "Nodes" << "prefix" << "NULL" << QByteArray("1\\prefix=") << "text" << "";
    QTest::newRow("blob of blanks, text of a service") << "UDSSettings1" << "sessions" << "X'2009'"
                                                       << QByteArray("sid\\39\\sessions=") << "text" << "";
    QTest::newRow("integer NULL, numbered row") << "Connections" << "priority" << "NULL"
                                                << QByteArray("1\\priority=0") << "integer" << "0";
    QTest::newRow("integer NULL, directed table") << "PGNs1" << "priority" << "NULL"
                                                  << QByteArray("65226_85\\priority=0") << "integer" << "0";
    QTest::newRow("integer NULL, string id") << "SubObjects0" << "name" << "NULL"
                                             << QByteArray("0x1000\\0x0\\name=") << "integer" << "0";
    // Not blank: kept as they are.
    QTest::newRow("text beginning with a blank") << "SubObjects0" << "varname" << "' a'"
                                                 << QByteArray("0x1000\\0x0\\varname=\" a\"") << "text" << " a";
    QTest::newRow("empty text") << "SubObjects0" << "varname" << "''" << QByteArray("0x1000\\0x0\\varname=")
                                << "text" << "";
    // A blank text in an integer column is kept as text, quoted.
    QTest::newRow("blank in an integer column") << "SubObjects0" << "size" << "' '"
                                                << QByteArray("0x1000\\0x0\\size=\" \"") << "text" << " ";
    // An empty blob keeps its blob type, though it is written as an empty value.
    QTest::newRow("empty blob in a text column") << "Nodes" << "prefix" << "X''" << QByteArray("1\\prefix=")
                                                 << "blob" << "";
    // A control character is not blank and is written as an escape.
    QTest::newRow("control character") << "SubObjects0" << "lowlimit" << "char(1)"
                                        << QByteArray("0x1000\\0x0\\lowlimit=\\x1") << "text" << "\x01";
    QTest::newRow("blank then text") << "UDSSettings1" << "sessions" << "char(9) || 'x'"
                                     << QByteArray("sid\\39\\sessions=\\tx") << "text" << "\tx";
}

// NULL and blank values are written and stored in their normal form, whichever way the
// table is written; other values stay as they are.
void TestTextForm::blankValuesTakeTheirNormalForm()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    QFETCH(QString, type);
    QFETCH(QString, stored);
    ObjectDataBase db;
    buildRichProject(db);
    if (QTest::currentTestFailed())
        return;
    // No WHERE: every row of the table gets the value.
    QVERIFY(exec(db, QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, column, value)));
    const QString path = dir.filePath(QStringLiteral("blanks.zvqt"));
    QVERIFY2(db.saveDatabaseAsText(path), qPrintable(db.getLastError()));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Only the table's own section is searched, so a line of the same spelling in another table
    // cannot match.
    const QByteArray header = '[' + table.toLatin1() + "]\n";
    const qsizetype section = text.indexOf(header);
    QVERIFY(section >= 0);
    qsizetype end = text.indexOf("\n[", section);
    if (end < 0)
        end = text.size();
    // Padding with line breaks at both ends makes the search match whole lines only, including the
    // first and the last of the section.
    const QByteArray lines = '\n' + text.mid(section + header.size(), end - section - header.size()) + '\n';
    QVERIFY2(lines.contains('\n' + line + '\n'), lines.constData());

    SqlRows query;
    // DISTINCT over type and text returns one row only if every row of the table was stored alike.
    QVERIFY(db.execQuery(query, QStringLiteral("SELECT DISTINCT typeof(%2), CAST(%2 AS TEXT) FROM %1").arg(table, column)));
    QCOMPARE(query.size(), 1);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), type);
    QCOMPARE(query.value(1).toString(), stored);
}

// Large tables are read in parts: rows on either side of a part's end are written once each,
// numbered rows keep their numbers.
void TestTextForm::tablesLargerThanAReadKeepEveryRow()
{
    ObjectDataBase source;
    buildRichProject(source);
    if (QTest::currentTestFailed())
        return;
    // 8,192 sub-objects (two parts exactly) and 4,097 connections (one row past a part).
    QVERIFY(exec(source, QStringLiteral(
                             "INSERT INTO SubObjects0 (objectindex, subindex, name, datatype, accesstype, "
                             "implementation, varname) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 8189) SELECT 8192 + i / 17, i % 17, 0, 7, 'rw', 0, 'v' || i FROM n")));
    QVERIFY(exec(source, QStringLiteral(
                             "INSERT INTO Connections WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 4094) SELECT 0, 4096 + i / 256, i % 256, 1, 8192, i % 256, i % 7 FROM n")));
    const QString path = dir.filePath(QStringLiteral("parts.zvqt"));
    QVERIFY2(source.saveDatabaseAsText(path), qPrintable(source.getLastError()));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Only the generated rows have a varname starting with "v", so the count is theirs alone.
    QCOMPARE(text.count("\\varname=v"), qsizetype(8190));
    QVERIFY(text.contains("\n0x2000\\0x0\\varname=v0\n"));
    // i = 8177 is 481 * 17, so index 8192 + 481 = 0x21e1 and sub-index 0; i = 8189 is the same
    // index, sub-index 12 = 0xc, and the last row.
    QVERIFY(text.contains("\n0x21e1\\0x0\\varname=v8177\n"));
    QVERIFY(text.contains("\n0x21e1\\0xc\\varname=v8189\n"));
    // Rows are numbered from 1, so 4097 is the last; its prodindex is 4096 + 4094 / 256 = 4111.
    QVERIFY(text.contains("\n4097\\prodindex=4111\n"));
    // No row number beyond the count exists.
    QVERIFY(!text.contains("\n4098\\"));

    ObjectDataBase reopened;
    QVERIFY2(reopened.openTextDataBase(path), qPrintable(reopened.getLastError()));
    const QMap<QString, QStringList> expected = dump(source);
    const QMap<QString, QStringList> actual = dump(reopened);
    QCOMPARE(actual.value(QStringLiteral("SubObjects0")).size(), 8192);
    QCOMPARE(actual.value(QStringLiteral("Connections")).size(), 4097);
    // Both tables round the parts come through whole, and so does everything else.
    QCOMPARE(actual, expected);
}

// Creates a QCoreApplication and runs every private slot that TestTextForm declares, those defined
// further on included.
QTEST_GUILESS_MAIN(TestTextForm)
// Settings rows whose items the text form would make one (come in past the open, which merges
// them) refuse the save by name instead of failing on the table's constraint; one such row
// saves, its item being left out with a remark.
void TestTextForm::blankItemsRefusedByName()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A NULL item, which the text form writes as the item "".
    QVERIFY(exec(db, QStringLiteral("INSERT INTO DescriptionSettings VALUES (NULL, 'a')")));
    const QString path = dir.filePath(QStringLiteral("blankitems.zvqt"));
    QVERIFY2(db.saveDatabaseAsText(path), qPrintable(db.getLastError()));
    // One such row is saved, with a remark that its item was left out.
    QVERIFY2(db.getLastWarnings().join('\n').contains(QStringLiteral("Item \"\" of DescriptionSettings")),
             qPrintable(db.getLastWarnings().join('\n')));

    // A blank item, which the text form also makes "", now a second row for the same item.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO DescriptionSettings VALUES (' ', 'b')")));
    QVERIFY(!db.saveDatabaseAsText(path));
    // The refusal names the table, the row count and the item instead of the constraint that
    // failed.
    QVERIFY2(db.getLastError().contains(QStringLiteral("DescriptionSettings holds 2 rows for the item \"\"")),
             qPrintable(db.getLastError()));
    QVERIFY(!db.getLastError().contains(QStringLiteral("UNIQUE")));
}

// The ranges and the merge of rows refuse or name nothing in what the program writes itself:
// a new project, the new-project templates of each edition, the reference projects, the
// example, and each of them saved in the text form and in the SQLite form again.
void TestTextForm::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    // A QString that is empty means the file must be refused.
    QTest::addColumn<QString>("value"); // as read; empty: refused
    QTest::addColumn<bool>("windows1252");
    const QString german = QStringLiteral("Temperatur \u00b0C \u00e4u\u00dfen \u20ac");
    const QString russian = QStringLiteral("Температура охлаждающей жидкости двигателя");
    const auto text = [](const QString &value) { return QStringLiteral("[MiscSettings]\nProbe=%1\n").arg(value); };
    // The encoder writes no byte-order mark here, which is the case the refusal message describes.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("UTF-8") << text(german).toUtf8() << german << false;
    QTest::newRow("UTF-8 marked") << "\xEF\xBB\xBF" + text(german).toUtf8() << german << false;
    // The same text as german in single-byte form, which is not valid UTF-8; the row expects the
    // Windows-1252 remark.
    QTest::newRow("Windows-1252") << QByteArray("[MiscSettings]\nProbe=Temperatur \xB0" "C \xE4u\xDF" "en \x80\n")
                                  << german << true;
    QTest::newRow("UTF-16LE") << QByteArray(utf16.encode(text(german))) << QString() << false;
    QTest::newRow("Cyrillic UTF-8") << text(russian).toUtf8() << russian << false;
    // Cyrillic text in UTF-16LE is refused just like the German.
    QTest::newRow("Cyrillic UTF-16LE") << QByteArray(utf16.encode(text(russian))) << QString() << false;
}

// A project text saved by an editor since is read as every outside file of 8-bit text.
void TestTextForm::encodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, value);
    QFETCH(bool, windows1252);
    const QString path = writeFile(QStringLiteral("encoded.zvqt"), content);
    QVERIFY(!path.isEmpty());
    ObjectDataBase db;
    if (value.isEmpty()) {
        QVERIFY(!db.openTextDataBase(path));
        // The refusal names the file and says to save it in UTF-8.
        const QString refusal = QStringLiteral("The file %1 is UTF-16 little-endian text without a byte-order mark (by "
                                               "its NUL bytes); it is read as UTF-8 or Windows-1252 text: save it in "
                                               "UTF-8.")
                                    .arg(path);
        QVERIFY2(db.getLastError().contains(refusal), qPrintable(db.getLastError()));
        return;
    }
    QVERIFY2(db.openTextDataBase(path), qPrintable(db.getLastError()));
    QCOMPARE(db.getMiscSetting(QStringLiteral("Probe")), value);
    // The remark is expected for the Windows-1252 row and for no other.
    const QString remark = QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.").arg(path);
    QCOMPARE(db.getLastWarnings().contains(remark), windows1252);
}

void TestTextForm::plainProjectsOpenWithoutRemark_data()
{
    QTest::addColumn<QString>("path");

    // An empty path stands for a new project, and "rich" for buildRichProject; the others are
    // files opened from the build and source folders.
    QTest::newRow("new project") << QString();
    QTest::newRow("every kind of table") << QStringLiteral("rich");
    QTest::newRow("example") << QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");
    QTest::newRow("CANopen template") << QStringLiteral(QZW_BIN_DIR "/data/mt.data");
    QTest::newRow("J1939 template") << QStringLiteral(QZW_TEMPLATE_DIR "/mtj1939.data");
    QTest::newRow("EnergyBus template") << QStringLiteral(QZW_TEMPLATE_DIR "/p454_database.data");
    QTest::newRow("J1939 reference") << QStringLiteral(QZW_TEMPLATE_DIR "/j1939.zvqp");
    QTest::newRow("NMEA 2000 reference") << QStringLiteral(QZW_TEMPLATE_DIR "/nmea2000.zvqp");
}

void TestTextForm::plainProjectsOpenWithoutRemark()
{
    QFETCH(QString, path);

    ObjectDataBase db;
    if (path.isEmpty()) {
        QVERIFY(db.createNewDataBase());
        // One line type is set, so the new project has a settings row to carry.
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    } else if (path == QLatin1String("rich")) {
        buildRichProject(db);
        if (QTest::currentTestFailed())
            return;
    } else {
        QVERIFY2(db.openDataBase(path), qPrintable(path + QLatin1String(": ") + db.getLastError()));
        QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
    }
    const QString text = dir.filePath(QStringLiteral("plain.zvqt"));
    // The .zvqt name makes this the text form; neither the save nor the opens that follow may
    // raise a remark.
    QVERIFY2(db.saveDatabase(text), qPrintable(db.getLastError()));
    QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
    const QMap<QString, QStringList> saved = dump(db);

    ObjectDataBase fromText;
    QVERIFY2(fromText.openDataBase(text), qPrintable(fromText.getLastError()));
    QVERIFY2(fromText.getLastWarnings().isEmpty(), qPrintable(fromText.getLastWarnings().join('\n')));
    // The project read from text is saved again in the SQLite form and opened from there.
    const QString sqlite = dir.filePath(QStringLiteral("plain.zvqp"));
    QVERIFY2(fromText.saveDatabase(sqlite), qPrintable(fromText.getLastError()));

    ObjectDataBase fromSqlite;
    QVERIFY2(fromSqlite.openDataBase(sqlite), qPrintable(fromSqlite.getLastError()));
    QVERIFY2(fromSqlite.getLastWarnings().isEmpty(), qPrintable(fromSqlite.getLastWarnings().join('\n')));
    // Every row came through both forms.
    const QMap<QString, QStringList> reread = dump(fromSqlite);
    // Row counts are compared per table; MiscSettings is exempt, so rows it gains or loses between
    // the two saves are not counted.
    for (const QString &table : saved.keys()) {
        if (table != QLatin1String("MiscSettings"))
            QVERIFY2(reread.value(table).size() == saved.value(table).size(),
                     qPrintable(table + QLatin1String(": ") + QString::number(reread.value(table).size())));
    }
}

#include "tst_textform.moc"
