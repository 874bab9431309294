/*
 * Tests StartOptions, the part of the GUI program that reads its command line and carries out
 * project work for the start options. The first tests are pure functions: finding an option and
 * its value, the project path, the line type of an empty project per edition, the importer picked
 * by file suffix, and the companion window title. The rest run importObjects, copyPgns,
 * applyImportScript and applyModifier against an ObjectDataBase built in the test, with fixture
 * files in a QTemporaryDir. They check the boolean result, that the error text names the file, and
 * that a failed run leaves the project's objects and PGNs as they were. runOnLine builds the
 * shared fixture for the line-protocol tests, which pair each option with the line types that
 * refuse or take it.
 */
#include "database/objectdatabase.h"
#include "exchange/csvimporter.h"
#include "exchange/edsimporter.h"
#include "startoptions.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a PGN with a fixed name and priority 6 and the given direction. The tests pass 0x77 and
// 0x55 as two distinct directions and then list the PGNs back through getPGNList by that
// direction.
ObjectDataBase::PGN pgn(quint8 direction)
{
    ObjectDataBase::PGN group;
    group.name = QStringLiteral("group");
    group.direction = direction;
    group.priority = 6;
    return group;
}

} // namespace

// The GUI program's command line and the project work of its start options, without a window.
class TestStartOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionValues_data();
    void optionValues();
    void projectPathArgument_data();
    void projectPathArgument();
    void emptyProjectLineType_data();
    void emptyProjectLineType();
    void importerFor_data();
    void importerFor();
    void companionTitle_data();
    void companionTitle();
    void pgnCopyFillsTheProjectsLines();
    void failuresNameTheFile_data();
    void failuresNameTheFile();
    void importRemarksReachTheCaller();
    void csvCopyAndDeleteLines_data();
    void csvCopyAndDeleteLines();
    void refusedByLineProtocol_data();
    void refusedByLineProtocol();
    void takenByLineProtocol_data();
    void takenByLineProtocol();

private:
    // Runs option on a project of one line of type with a CiA 510 SDO server setting (empty:
    // none); the files are written into dir. True when the option was done.
    static bool runOnLine(const QTemporaryDir &dir, const QString &option, const QString &type,
                          const QString &serverSupport, ObjectDataBase &project, QString &error, QString &path);
};

void TestStartOptions::optionValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    // The option's value is the argument right after it.
    QTest::newRow("value follows") << QStringList{"qzw", "p.zvqp", "-i", "a.CSV", "-s"} << "-i" << true << "a.CSV";
    // The option is present but has nothing after it, so its value is empty.
    QTest::newRow("last argument has no value") << QStringList{"qzw", "p.zvqp", "-s", "-i"} << "-i" << true << "";
    QTest::newRow("first occurrence counts") << QStringList{"qzw", "-i", "a.csv", "-i", "b.csv"} << "-i" << true
                                            << "a.csv";
    // The next argument is taken as the value even when it looks like an option.
    QTest::newRow("value is whatever follows") << QStringList{"qzw", "-dbmod", "-s"} << "-dbmod" << true << "-s";
    QTest::newRow("case-sensitive") << QStringList{"qzw", "-S"} << "-s" << false << "";
    // No leading dashes are stripped, so "-importfile" does not match "--importfile".
    QTest::newRow("exact match") << QStringList{"qzw", "-importfile", "x"} << "--importfile" << false << "";
}

void TestStartOptions::optionValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(bool, present);
    QFETCH(QString, value);
    // Built from the whole argument list, including the program name at position 0.
    const StartOptions options(arguments);
    QCOMPARE(options.has(option), present);
    QCOMPARE(options.value(option), value);
}

void TestStartOptions::projectPathArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::newRow("no arguments") << QStringList{"qzw"} << "";
    QTest::newRow("project") << QStringList{"qzw", "p.zvqp", "-s"} << "p.zvqp";
    // Only the first argument after the program name is looked at, so the later "p.zvqp" is not
    // taken.
    QTest::newRow("j1939 switch") << QStringList{"qzw", "-j1939", "p.zvqp"} << "";
    QTest::newRow("double dash") << QStringList{"qzw", "--with-debug"} << "";
    // "--" anywhere in the argument rules it out, not only at the start.
    QTest::newRow("dashes inside") << QStringList{"qzw", "a--b.zvqp"} << "";
    // Any other first argument is tried as a project and fails to open.
    QTest::newRow("hidden first") << QStringList{"qzw", "-hidden"} << "-hidden";
}

void TestStartOptions::projectPathArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QCOMPARE(StartOptions::projectPathArgument(arguments), path);
}

void TestStartOptions::emptyProjectLineType_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("type");
    // The J1939 edition gives type 2 and the CANopen edition type 1; every other edition gives 0.
    QTest::newRow("J1939") << "J1939 Zymoplan" << 2;
    QTest::newRow("CANopen") << "CANopen Zymoplan" << 1;
    QTest::newRow("CAN") << "CAN Zymoplan" << 0;
    QTest::newRow("EnergyBus") << "EnergyBus Ombrel" << 0;
}

void TestStartOptions::emptyProjectLineType()
{
    QFETCH(QString, edition);
    QFETCH(int, type);
    QCOMPARE(StartOptions::emptyProjectLineType(edition), type);
}

void TestStartOptions::importerFor_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    // Suffixes are compared case-insensitively: ".CSV" and ".Eds" are recognized.
    QTest::newRow("upper-case CSV") << "/x/a.CSV" << "csv";
    QTest::newRow("ICSV") << "a.icsv" << "csv";
    QTest::newRow("EDS") << "dev.Eds" << "eds";
    QTest::newRow("DCF") << "dev.dcf" << "eds";
    // XDD files and names without a suffix have no importer, and null is returned.
    QTest::newRow("XDD") << "dev.xdd" << "";
    QTest::newRow("no suffix") << "dev" << "";
}

void TestStartOptions::importerFor()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    // The importer is owned by the caller.
    const std::unique_ptr<BaseDataImporter> importer = StartOptions::importerFor(path);
    // Together the three checks require exactly one of the two importer types, or null when no
    // kind is expected.
    QCOMPARE(dynamic_cast<CsvImporter *>(importer.get()) != nullptr, kind == "csv");
    QCOMPARE(dynamic_cast<EDSImporter *>(importer.get()) != nullptr, kind == "eds");
    QCOMPARE(importer == nullptr, kind.isEmpty());
}

void TestStartOptions::companionTitle_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("title");
    const QString base = QStringLiteral("Vorlin - CANopen Zymoplan 4.2.0 invoked by CANopen Narvolt for Node ");
    // Network 0 adds no suffix.
    QTest::newRow("network 0") << "5" << "0" << base + "5";
    QTest::newRow("network 3") << "12" << "3" << base + "12 (network 3)";
    // Hexadecimal is accepted and only the low byte counts: 0x105 gives node 5, and 0x03 gives
    // network 3.
    QTest::newRow("hexadecimal, low byte") << "0x105" << "0x03" << base + "5 (network 3)";
    // Text that is not a number gives node 0, and an empty network adds no suffix.
    QTest::newRow("no numbers") << "abc" << "" << base + "0";
}

void TestStartOptions::companionTitle()
{
    QFETCH(QString, node);
    QFETCH(QString, network);
    QFETCH(QString, title);
    // The version "4.2.0" is passed in and appears in the title.
    QCOMPARE(StartOptions::companionTitle("4.2.0", node, network), title);
}

void TestStartOptions::pgnCopyFillsTheProjectsLines()
{
    QTemporaryDir dir;
    const QString otherPath = dir.filePath("other.zvqp");
    {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        for (const quint8 line : {0, 1, 2}) {
            QVERIFY(other.addNode(line, ObjectDataBase::NODE_DATA_T()));
            QVERIFY(other.addPGN(line, 0xFE00 + line, pgn(0x77)));
            QVERIFY(other.addPGN(line, 0xFF00 + line, pgn(0x55)));
        }
        QVERIFY(other.saveDatabase(otherPath));
    }
    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    for (const quint8 line : {0, 1}) {
        QVERIFY(project.addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(project.setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("2")));
    }

    QString error;
    QVERIFY2(StartOptions::copyPgns(&project, otherPath, &error), qPrintable(error));
    for (const quint8 line : {0, 1}) {
        // Each line receives exactly its own line's PGNs from the other project.
        QCOMPARE(project.getPGNList(line, 0x77), QList<quint32>{0xFE00u + line});
        QCOMPARE(project.getPGNList(line, 0x55), QList<quint32>{0xFF00u + line});
    }
    // A line only the other project has is not made.
    QVERIFY(!project.hasNode(2));

    // A write the project refuses fails the copy, which "-j" ends with its code, naming the
    // PGN and the reason; every line keeps what it had, also the line copied before.
    QVERIFY(project.deletePGN(0, 0xFF00, 0x55));
    SqlRows rows;
    QVERIFY(project.execQuery(rows, "create trigger refuse before delete on PGNs1 begin select raise(abort, 'refused'); end"));
    QVERIFY(!StartOptions::copyPgns(&project, otherPath, &error));
    QVERIFY2(error.contains(otherPath) && error.contains("PGN 65025 of line 1 ") && error.contains("refused"),
             qPrintable(error));
    QCOMPARE(project.getPGNList(0, 0x55), QList<quint32>());
    QCOMPARE(project.getPGNList(1, 0x77), QList<quint32>{0xFE01u});
    QCOMPARE(project.getPGNList(1, 0x55), QList<quint32>{0xFF01u});
}

void TestStartOptions::failuresNameTheFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("-i missing file") << "-i" << "gone.csv" << QByteArray();
    // XDD has no importer, so the file exists but cannot be read.
    QTest::newRow("-i no importer") << "-i" << "objects.xdd" << QByteArray("<xml/>");
    QTest::newRow("-i every object refused")
        << "-i" << "nothing.eds"
        << QByteArray("[DeviceInfo]\nVendorName=Other vendor\n[3060]\nParameterName=Bad type\nDataType=0xZZ\n");
    QTest::newRow("-j missing project") << "-j" << "gone.zvqp" << QByteArray();
    QTest::newRow("-j not a project") << "-j" << "other.zvqp" << QByteArray("no project at all");
    QTest::newRow("--importfile missing") << "--importfile" << "gone.ini" << QByteArray();
    // A script with a section and no entries.
    QTest::newRow("--importfile too small") << "--importfile" << "small.ini" << QByteArray("[a]\n");
    QTest::newRow("-dbmod missing") << "-dbmod" << "gone.txt" << QByteArray();
    // A modifier line that names a table the project does not have.
    QTest::newRow("-dbmod unknown table") << "-dbmod" << "mod.txt" << QByteArray("NoSuchTable:item:1\n");
}

void TestStartOptions::failuresNameTheFile()
{
    QFETCH(QString, option);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Empty content means no file is written; those are the rows whose file is missing.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    QVERIFY(project.addNode(0, ObjectDataBase::NODE_DATA_T()));

    QString error;
    bool done = true;
    if (option == "-i")
        done = StartOptions::importObjects(&project, path, &error);
    else if (option == "-j")
        done = StartOptions::copyPgns(&project, path, &error);
    else if (option == "--importfile")
        done = StartOptions::applyImportScript(&project, path, &error);
    else
        done = StartOptions::applyModifier(&project, path, &error);
    QVERIFY(!done);
    // The message has to contain the full path, not only the file name.
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(project.getIndexList(0).isEmpty());
}

// "-i" of a list with a quote left open: the other rows are imported, and the skipped line
// reaches the window's output instead of a debug line.
void TestStartOptions::importRemarksReachTheCaller()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.icsv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("index,sub,objectcode,datatype,edsname,value\n"
               "0x3000,0,VARIABLE,UNSIGNED8,A,1\n"
               "0x3001,0,VARIABLE,UNSIGNED8,\"open,1\n"
               "0x3002,0,VARIABLE,UNSIGNED8,C,1\n");
    file.close();
    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    // Type "1" is CANopen, so the line takes objects.
    QVERIFY(project.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QString error;
    QStringList remarks;
    // The fourth argument collects remarks about skipped lines while the call still succeeds.
    QVERIFY2(StartOptions::importObjects(&project, path, &error, &remarks), qPrintable(error));
    QCOMPARE(project.getIndexList(0), (QList<quint16>{0x3000, 0x3002}));
    QCOMPARE(remarks.size(), 1);
    QVERIFY2(remarks.first().contains(path) && remarks.first().contains(QLatin1String("line 3: ")),
             qPrintable(remarks.first()));
}

// "-i" of a CSV object list applies its copy and delete lines as qzw_cli -import does; one
// that fails is named with the file, so the run ends as a failed import, and the project is
// left without the file's rows.
void TestStartOptions::csvCopyAndDeleteLines_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("failed"); // empty: every line applied
    // "c,0x3041,0x2345" copies object 0x2345 to 0x3041, and "d,0x2346" deletes 0x2346, as the
    // checks after the import show.
    QTest::newRow("applied") << "lines.CSV" << QByteArray("c,0x3041,0x2345\nd,0x2346\n") << QString();
    QTest::newRow("copy of a missing object") << "lines.CSV" << QByteArray("c,0x3041,0x2999\nd,0x2346\n")
                                              << "c,0x3041,0x2999";
    QTest::newRow("copy of a missing sub-object") << "lines.CSV" << QByteArray("c,0x2345,5,9\n") << "c,0x2345,5,9";
    // A list line the importer could not take is a copy or deletion not applied too.
    QTest::newRow("copy line without a source") << "lines.CSV" << QByteArray("c,0x3041\nd,0x2346\n")
                                                << "c,0x3041 (line 4: ";
    QTest::newRow("delete line that is no index") << "lines.CSV" << QByteArray("c,0x3041,0x2345\nd,x\n")
                                                  << "d,x (line 5: ";
    QTest::newRow("copy line outside the index range")
        << "lines.CSV" << QByteArray("c,0x0800,0x2345\n") << "c,0x0800,0x2345 (line 4: ";
    // The last suffix tells a CSV object list, as it does for qzw_cli -import.
    for (const char *name : {"x.csv", "x.v2.csv", "x.eds.csv"}) {
        QTest::addRow("%s applied", name) << name << QByteArray("c,0x3041,0x2345\nd,0x2346\n") << QString();
        QTest::addRow("%s malformed copy line", name) << name << QByteArray("c,0x3041,0x2345\nc,0x3042\n")
                                                      << "c,0x3042 (line 5: ";
    }
    // The program's own list carries no such lines: one found there is named, not dropped.
    QTest::newRow("icsv copy line") << "x.icsv" << QByteArray("c,0x3041,0x2345\n") << "1 copy line(s)";
}

void TestStartOptions::csvCopyAndDeleteLines()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, lines);
    QFETCH(QString, failed);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two objects are imported first: 0x2345 as the copy source and 0x2346 as the target of the
    // deletion.
    file.write("index,sub,objectcode,datatype,edsname,access,value\n"
               "0x2345,0x00,VARIABLE,UNSIGNED8,Imported value,rw,7\n"
               "0x2346,0x00,VARIABLE,UNSIGNED8,Doomed,rw,1\n"
               + lines);
    file.close();
    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    QVERIFY(project.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QString error;
    const bool done = StartOptions::importObjects(&project, path, &error);
    if (!failed.isEmpty()) {
        QVERIFY(!done);
        QVERIFY2(error.contains(failed) && error.contains(path), qPrintable(error));
        // On any failure not even the two object rows remain, so the whole import is undone.
        QCOMPARE(project.getIndexList(0), QList<quint16>());
        return;
    }
    QVERIFY2(done, qPrintable(error));
    // The copy carries the source's name to 0x3041.
    QCOMPARE(project.getIndexName(0, 0x3041), QStringLiteral("Imported value"));
    QVERIFY(project.hasIndex(0, 0x2345));
    QVERIFY(!project.hasIndex(0, 0x2346));
}

// qFatal is used because QVERIFY returns without a value and so cannot be used in a function
// returning bool. A broken fixture ends the whole run instead.
bool TestStartOptions::runOnLine(const QTemporaryDir &dir, const QString &option, const QString &type,
                                 const QString &serverSupport, ObjectDataBase &project, QString &error, QString &path)
{
    const auto write = [&dir](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("fixture file not written");
        return file.fileName();
    };
    {
        // The other project of "-j" and the import script: PGNs and an object on line 0.
        ObjectDataBase other;
        if (!other.createNewDataBase() || !other.addNode(0, ObjectDataBase::NODE_DATA_T())
            || !other.addPGN(0, 0xFE00, pgn(0x77)) || !other.addIndex(0, 0x2300, ObjectDataBase::INDEX_DATA_T())
            || !other.addSubIndex(0, 0x2300, 0, ObjectDataBase::SUBINDEX_DATA_T())
            || !other.saveDatabase(dir.filePath("other.zvqp")))
            qFatal("other project not written");
    }
    // The server-support setting is written only when it is given, so an empty value leaves the
    // line without it.
    if (!project.createNewDataBase() || !project.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !project.setGeneralSetting(QStringLiteral("line0type"), type)
        || (!serverSupport.isEmpty() && !project.setJ1939Setting(QStringLiteral("cia510serversupport"), serverSupport)))
        qFatal("project not built");
    if (option == "-i eds") {
        // A minimal EDS file describing object 0x3050.
        path = write("device.eds", "[FileInfo]\nFileName=device.eds\n[DeviceInfo]\nVendorName=V\nProductName=P\n"
                                   "[OptionalObjects]\nSupportedObjects=1\n1=0x3050\n[3050]\nParameterName=Value\n"
                                   "ObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=1\n");
        return StartOptions::importObjects(&project, path, &error);
    }
    if (option == "-i csv") {
        // The CSV form of the same object 0x3050, so both "-i" forms are checked against one
        // index.
        path = write("objects.csv", "index,sub,objectcode,datatype,edsname,access,value\n"
                                    "0x3050,0x00,VARIABLE,UNSIGNED8,Value,rw,1\n");
        return StartOptions::importObjects(&project, path, &error);
    }
    if (option == "-j") {
        path = dir.filePath("other.zvqp");
        return StartOptions::copyPgns(&project, path, &error);
    }
    const QString action = option == "--importfile copy" ? "copy 0:0x3050 to 0 offset 0x10" : "import 1:0 to 0";
    path = write("script.ini", "[Projects]\np1=other.zvqp\n[Actions]\na1=" + action.toLatin1() + "\n");
    // A copy needs an object of the line to copy; put there behind the rule's back.
    if (option == "--importfile copy"
        && (!project.addIndex(0, 0x3050, ObjectDataBase::INDEX_DATA_T())
            || !project.addSubIndex(0, 0x3050, 0, ObjectDataBase::SUBINDEX_DATA_T())))
        qFatal("object to copy not added");
    return StartOptions::applyImportScript(&project, path, &error);
}

// Each start option that writes objects or PGNs refuses a line that does not take them, naming
// the line and its protocol, and leaves the project as it was.
void TestStartOptions::refusedByLineProtocol_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("named");
    const QString objects = QStringLiteral("objects need a line with the protocol CANopen (or J1939 with CiA 510 SDO "
                                           "server support).");
    const QString pgns = QStringLiteral("PGNs need a line with the protocol J1939.");
    QTest::newRow("-i EDS into J1939") << "-i eds" << "2" << "Line 0 carries J1939: " + objects;
    QTest::newRow("-i EDS into raw CAN") << "-i eds" << "4" << "Line 0 carries raw CAN: " + objects;
    QTest::newRow("-i CSV into no protocol") << "-i csv" << "" << "Line 0 has no protocol: " + objects;
    QTest::newRow("-j into CANopen") << "-j" << "1" << "Line 0 carries CANopen: " + pgns;
    QTest::newRow("-j into raw CAN") << "-j" << "4" << "Line 0 carries raw CAN: " + pgns;
    QTest::newRow("--importfile import into J1939") << "--importfile import" << "2" << "Line 0 carries J1939: " + objects;
    QTest::newRow("--importfile copy into raw CAN") << "--importfile copy" << "4" << "Line 0 carries raw CAN: " + objects;
}

void TestStartOptions::refusedByLineProtocol()
{
    QFETCH(QString, option);
    QFETCH(QString, type);
    QFETCH(QString, named);
    QTemporaryDir dir;
    ObjectDataBase project;
    QString error;
    QString path;
    QVERIFY(!runOnLine(dir, option, type, QString(), project, error, path));
    QVERIFY2(error.contains(path) && error.contains(named), qPrintable(error));
    const QList<quint16> objects = project.getIndexList(0);
    // For "--importfile copy" only the object added by runOnLine before the call remains; no
    // 0x3060 is made.
    QCOMPARE(objects, option == "--importfile copy" ? QList<quint16>{0x3050} : QList<quint16>());
    QVERIFY(project.getPGNList(0, 0).isEmpty());
    // The EDS file sets VendorName=V, so an empty vendor name shows that the refused import did
    // not write the description either.
    QVERIFY(project.getDescriptionSetting(QStringLiteral("VendorName")).isEmpty());
}

void TestStartOptions::takenByLineProtocol_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serverSupport");
    QTest::newRow("-i EDS into CANopen") << "-i eds" << "1" << QString();
    QTest::newRow("-i CSV into CANopen and J1939") << "-i csv" << "5" << QString();
    // Type "2" alone refuses objects, but with server support "1" it takes them.
    QTest::newRow("-i EDS into J1939 serving objects") << "-i eds" << "2" << "1";
    QTest::newRow("-j into J1939") << "-j" << "2" << QString();
    // Type "5" is named for both CANopen and J1939 and takes objects as well as PGNs.
    QTest::newRow("-j into CANopen and J1939") << "-j" << "5" << QString();
    QTest::newRow("--importfile import into CANopen and J1939") << "--importfile import" << "5" << QString();
    QTest::newRow("--importfile copy into CANopen") << "--importfile copy" << "1" << QString();
}

void TestStartOptions::takenByLineProtocol()
{
    QFETCH(QString, option);
    QFETCH(QString, type);
    QFETCH(QString, serverSupport);
    QTemporaryDir dir;
    ObjectDataBase project;
    QString error;
    QString path;
    QVERIFY2(runOnLine(dir, option, type, serverSupport, project, error, path), qPrintable(error));
    // The copy case expects 0x3060 (0x3050 plus the offset 0x10); both "-i" forms expect 0x3050.
    if (option == "-j")
        QCOMPARE(project.getPGNList(0, 0x77), QList<quint32>{0xFE00});
    else if (option == "--importfile import")
        QVERIFY(project.hasIndex(0, 0x2300));
    else if (option == "--importfile copy")
        QVERIFY(project.hasIndex(0, 0x3060));
    else
        QVERIFY(project.hasIndex(0, 0x3050));
}

// No widgets are made, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
