// CiA 1311 device descriptions: the XDD generator and the XDD import, alone and as a round
// trip.

#include "csvtestsupport.h"

#include "exchange/xddgenerator.h"
#include "exchange/xddimporter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using INDEX = ObjectDataBase::INDEX_DATA_T;
using SUB = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

// Builds one sub-object from the four fields most tests set. Every other field keeps the default
// of SUBINDEX_DATA_T, so callers change pdomapping, the limits or the default flags on the
// returned copy.
SUB makeSub(const QString &name, quint16 type, const QString &access,
            const QString &value = QString())
{
    SUB sub;
    sub.name = name;
    sub.datatype = type;
    sub.accesstype = access;
    sub.defaultvalue = value;
    return sub;
}

// Adds an object, then its sub-objects numbered by their position in subs, so the first entry
// becomes sub-index 0. It returns false at the first call the database refuses, leaving whatever
// was added up to then; callers wrap it in QVERIFY so the test stops there.
bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, qint32 type,
               quint16 datatype, const QList<SUB> &subs)
{
    INDEX object;
    object.name = name;
    object.objecttype = type;
    object.datatype = datatype;
    if (!db.addIndex(line, index, object))
        return false;
    for (int i = 0; i < subs.size(); ++i) {
        // The sub-index is the list position, so a VAR's single entry lands on sub-index 0 and a
        // RECORD's "Highest" entry on 0 with the members from 1 on.
        if (!db.addSubIndex(line, index, quint8(i), subs.at(i)))
            return false;
    }
    return true;
}

// Outcome of one import: whether the importer reported success, and each text it emitted through
// importError, in the order emitted.
struct Run
{
    // Stays false when start() returns false, because importXdd then returns before
    // lastImportSucceeded() is read.
    bool succeeded = false;
    QStringList errors;
};

// Runs the XDD importer on path into the given line of db and collects the outcome. The connection
// is made before start() so that messages of the whole run are caught. wait() blocks until the
// import has ended, and only then is lastImportSucceeded() read. The lambda holds run by
// reference, and importer is destroyed at the end of this function, so the connection does not
// outlive run.
Run importXdd(ObjectDataBase &db, const QString &path, quint8 line)
{
    Run run;
    XDDImporter importer;
    importer.setLine(line);
    importer.setDataBase(&db);
    importer.setFile(path);
    // importError is overloaded, so qOverload picks the variant taking a single QString; each
    // emitted text is appended to run.errors.
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    // A refused start skips wait() and returns run with succeeded still false and any errors
    // emitted so far.
    if (!importer.start())
        return run;
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

} // namespace

// Each slot builds its own ObjectDataBase and writes files into one temporary directory shared by
// all slots. It then checks the generator's text, the importer's result in a fresh database, or
// both together.
class TestXdd : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots and data rows; writeFile truncates, so rows that reuse a file name such
    // as named.xdd replace the file of the row before.
    QTemporaryDir dir;
    // The source project, rebuilt by fillProject in each slot that needs it; generate() uses it
    // when no other database is passed.
    std::unique_ptr<ObjectDataBase> db;

    // Line 2 of a project: identity with vendor-ID 0x0000ABCD, a VAR, an ARRAY, a RECORD with
    // every access and default case, and an object at 0xC000.
    void fillProject()
    {
        // Replacing the pointer drops the database of any earlier slot, so each slot starts from
        // the same content.
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("line zero"), 0));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Vendor & Co"), 2));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Widget"), 2));
        // The Vendor-ID default 0x0000ABCD is what generate() rebuilds into the file name prefix
        // 0000abcd.
        QVERIFY(addObject(*db, 2, 0x1018, QStringLiteral("Identity"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("1")),
                           makeSub(QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x0000ABCD"))}));
        QVERIFY(addObject(*db, 2, 0x1017, QStringLiteral("Heartbeat"), 7, 6,
                          {makeSub(QStringLiteral("Heartbeat"), 6, QStringLiteral("rw"), QStringLiteral("100"))}));
        // The sub-object name "Error $s" is expected in the file as "Error 1", the $s replaced by
        // the sub-index.
        QVERIFY(addObject(*db, 2, 0x1003, QStringLiteral("Errors"), 8, 7,
                          {makeSub(QStringLiteral("Count"), 5, QStringLiteral("rw"), QStringLiteral("0")),
                           makeSub(QStringLiteral("Error $s"), 7, QStringLiteral("ro"))}));
        // rww access with RPDO mapping; generatedFile expects it written as accessUSDO="rw"
        // accessPDO="r" with modification="true".
        SUB rww = makeSub(QStringLiteral("rww"), 5, QStringLiteral("rww"), QStringLiteral("7"));
        rww.pdomapping = PDOMapping(PDOMapping::RPDO);
        SUB hidden = makeSub(QStringLiteral("hidden default"), 5, QStringLiteral("rw"), QStringLiteral("9"));
        // With defaultineds off, the element is expected without a defaultValue attribute, and
        // roundTrip expects an empty default and writedefaulttoeds 0 after import.
        hidden.defaultineds = false;
        SUB forced = hidden;
        forced.name = QStringLiteral("forced default");
        // A copy of hidden whose writedefaulttoeds of 2 makes the generator write defaultValue="9"
        // although defaultineds is still off.
        forced.writedefaulttoeds = 2;
        QVERIFY(addObject(*db, 2, 0x2000, QStringLiteral("Record"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("3")),
                           rww, hidden, forced}));
        // Limits (one of them node-id dependent) and a sub-object whose limits are off.
        SUB limited = makeSub(QStringLiteral("limited"), 7, QStringLiteral("rw"), QStringLiteral("$NODEID+0x180"));
        // Limits switched on, the lower one a node-id term; roundTrip expects both limits back as
        // written.
        limited.limitineds = true;
        limited.lowlimit = QStringLiteral("$NODEID+0x100");
        limited.uplimit = QStringLiteral("0x7FF");
        // Signed type with negative default and limits, to check that the minus signs survive the
        // round trip.
        SUB signedLimited = makeSub(QStringLiteral("signed"), 3, QStringLiteral("rw"), QStringLiteral("-5"));
        signedLimited.limitineds = true;
        signedLimited.lowlimit = QStringLiteral("-100");
        signedLimited.uplimit = QStringLiteral("100");
        // Limits stored while limitineds keeps its default; roundTrip expects limitineds back
        // unchanged and does not compare these limits.
        SUB unlimited = makeSub(QStringLiteral("unlimited"), 5, QStringLiteral("rw"), QStringLiteral("1"));
        unlimited.lowlimit = QStringLiteral("2");
        unlimited.uplimit = QStringLiteral("3");
        // A constant that may be mapped (as object 0x6502 of a real device is).
        SUB mappedConstant = makeSub(QStringLiteral("mapped constant"), 7, QStringLiteral("const"), QStringLiteral("0x10"));
        // A const sub-object that is still mappable; roundTrip checks that the Optional mapping
        // survives both the import and an EDS written afterwards.
        mappedConstant.pdomapping = PDOMapping(PDOMapping::Optional);
        QVERIFY(addObject(*db, 2, 0x2100, QStringLiteral("Limits"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("4")),
                           limited, signedLimited, unlimited, mappedConstant}));
        // An index above 0xBFFF; generatedFile expects it written as index="c000" and roundTrip
        // expects it imported again.
        QVERIFY(addObject(*db, 2, 0xC000, QStringLiteral("Beyond"), 7, 5,
                          {makeSub(QStringLiteral("Beyond"), 5, QStringLiteral("ro"))}));
    }

    // Writes the XDD for one line of source, or of db when source is null, and returns the path it
    // expects, or an empty string when the generator fails; the error text is dropped. The name is
    // rebuilt here, not read back. It is made of the vendor-ID in eight lower-case hex digits, the
    // project name and the line, e.g. 0000abcd_proj_2.xdd.
    QString generate(ObjectDataBase *source = nullptr, quint8 line = 2)
    {
        XDDGenerator generator;
        QString error;
        if (!CsvTest::runGenerator(generator, source ? source : db.get(), dir.path(), QStringLiteral("proj"), line,
                                   true, &error))
            return QString();
        return dir.filePath(QStringLiteral("0000abcd_proj_%1.xdd").arg(line));
    }

    // The object list of a written XDD, one element a line.
    static QStringList objectList(const QString &path)
    {
        // A file that cannot be opened gives an empty list, the same as a file without object
        // lines.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // Splits on raw newlines, so it relies on each element standing on one line of its own.
        // "CANopenFDData" matches both object and element lines, opening and closing. Trimming
        // removes the indentation so only the element text is compared.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.contains("CANopenFDData"))
                lines << QString::fromUtf8(line.trimmed());
        }
        return lines;
    }

    // Writes text unchanged into dir, replacing any earlier file of that name; returns an empty
    // string when the file cannot be opened.
    QString writeFile(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }

private Q_SLOTS:
    // In QtTest a failure in initTestCase skips the remaining slots, so no slot runs without a
    // usable directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Checks fixed substrings of the generated text: the XML header, escaped vendor data, the
    // profile body type, the file name, object and element attributes, and the parameter entries
    // that carry descriptions.
    void generatedFile()
    {
        fillProject();
        // Descriptions of an object and its sub-object, and what a DCF holds.
        INDEX heartbeat;
        // Reads the object, changes its description and stores it again; addIndex on an existing
        // index is expected to succeed and replace it.
        QVERIFY(db->getIndex(2, 0x1017, heartbeat));
        heartbeat.description = QStringLiteral("Cycle & more");
        QVERIFY(db->addIndex(2, 0x1017, heartbeat));
        SUB value;
        QVERIFY(db->getSubIndex(2, 0x1017, 0, value));
        value.description = QStringLiteral("In ms");
        // With dcfcomponent on, currentvalue is expected as actualValue="250" next to
        // defaultValue="100", and the denotation follows.
        value.currentvalue = QStringLiteral("250");
        value.dcfcomponent = true;
        value.denotation = QStringLiteral("Beat");
        QVERIFY(db->addSubIndex(2, 0x1017, 0, value));
        const QString path = generate();
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());

        QVERIFY(text.startsWith(QLatin1String(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")));
        QVERIFY(text.contains(QLatin1String("<vendorID>0x0000ABCD</vendorID>")));
        // The ampersand of "Vendor & Co" must appear escaped as &amp;.
        QVERIFY(text.contains(QLatin1String("<vendorName>Vendor &amp; Co</vendorName>")));
        QVERIFY(text.contains(QLatin1String("xsi:type=\"ProfileBody_CommunicatioNetwork_CANopenFD\"")));
        QVERIFY(text.contains(QLatin1String("fileName=\"0000abcd_proj_2.xdd\"")));
        QVERIFY(text.contains(QLatin1String("<ProfileName></ProfileName>")));
        // The RECORD line ends right after objectType, so a RECORD carries no dataType attribute,
        // while the ARRAY line below carries dataType="07".
        QVERIFY(text.contains(QLatin1String(
            "<CANopenFDDataObject index=\"1018\" name=\"Identity\" objectType=\"9\">")));
        QVERIFY(text.contains(QLatin1String(
            "<CANopenFDDataObject index=\"1003\" name=\"Errors\" objectType=\"8\" dataType=\"07\">")));
        QVERIFY(text.contains(QLatin1String("subIndex=\"01\" name=\"Error 1\"")));
        // The match runs up to "/>", so it also proves that no attribute follows the default.
        QVERIFY(text.contains(QLatin1String(
            "name=\"rww\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"r\" defaultValue=\"7\"/>")));
        // A const sub-object is written with modification="false" and accessUSDO="ro".
        QVERIFY(text.contains(QLatin1String(
            "name=\"Highest\" dataType=\"05\" modification=\"false\" accessUSDO=\"ro\"")));
        // Ends with "/>" right after accessPDO: no defaultValue is written because defaultineds is
        // off.
        QVERIFY(text.contains(QLatin1String("name=\"hidden default\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"no\"/>")));
        QVERIFY(text.contains(QLatin1String("name=\"forced default\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"no\" defaultValue=\"9\"/>")));
        // Descriptions sit in parameter entries with uniqueID UID_OBJ_ plus the index; the
        // expected text fixes the newline and 24-space indentation between label and description.
        QVERIFY(text.contains(QLatin1String(
            "<parameter uniqueID=\"UID_OBJ_1017\">\n                        <label lang=\"en\">Heartbeat</label>\n"
            "                        <description lang=\"en\">Cycle &amp; more</description>")));
        // A sub-object's parameter id adds its sub-index as two hex digits to the index, e.g.
        // UID_SUB_1017_00.
        QVERIFY(text.contains(QLatin1String("<parameter uniqueID=\"UID_SUB_1017_00\">")));
        // Objects and elements point at their parameter through uniqueIDRef.
        QVERIFY(text.contains(QLatin1String("objectType=\"7\" dataType=\"06\" uniqueIDRef=\"UID_OBJ_1017\">")));
        QVERIFY(text.contains(QLatin1String(
            "defaultValue=\"100\" actualValue=\"250\" denotation=\"Beat\" uniqueIDRef=\"UID_SUB_1017_00\"/>")));
        // An index is two octets in the file: the objects beyond 0xBFFF are carried as well.
        QVERIFY(text.contains(QLatin1String("<CANopenFDDataObject index=\"c000\" name=\"Beyond\"")));
        QVERIFY(!text.contains(QLatin1String("line zero")));
    }

    void roundTrip()
    {
        fillProject();
        const QString path = generate();
        QVERIFY(!path.isEmpty());

        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        // The target line has to exist as a node before the import writes into it.
        QVERIFY(target->addNode(1, ObjectDataBase::NODE_DATA_T()));
        const Run run = importXdd(*target, path, 1);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        // The index list is expected in ascending order, though fillProject added the objects in
        // another order.
        QCOMPARE(target->getIndexList(1), (QList<quint16>{0x1003, 0x1017, 0x1018, 0x2000, 0x2100, 0xC000}));
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 1), QStringLiteral("Widget"));

        for (const quint16 index : target->getIndexList(1)) {
            INDEX mine;
            INDEX theirs;
            QVERIFY(db->getIndex(2, index, mine));
            QVERIFY(target->getIndex(1, index, theirs));
            QCOMPARE(theirs.objecttype, mine.objecttype);
            // A RECORD is written without a type and, as from an EDS without DataType, read as none.
            QCOMPARE(theirs.datatype, mine.objecttype == 9 ? quint16(0) : mine.datatype);
            QCOMPARE(theirs.name, mine.name);
        }
        SUB sub;
        QVERIFY(target->getSubIndex(1, 0x1018, 1, sub));
        // The value comes back as text with its leading zeros, not as a converted number.
        QCOMPARE(sub.defaultvalue, QStringLiteral("0x0000ABCD"));
        QCOMPARE(sub.datatype, quint16(7));
        QCOMPARE(sub.accesstype, QStringLiteral("ro"));
        QVERIFY(target->getSubIndex(1, 0x1018, 0, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("const"));
        // What the file cannot say is derived as from an EDS: a constant number is managed.
        QCOMPARE(sub.implementation, quint8(0));
        QVERIFY(target->getSubIndex(1, 0x2000, 1, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("rww"));
        QVERIFY(sub.pdomapping == PDOMapping(PDOMapping::RPDO));
        QVERIFY(target->getSubIndex(1, 0x2000, 2, sub));
        // A default left out of the file comes back empty, and writedefaulttoeds reads 0 instead
        // of the stored flag.
        QCOMPARE(sub.defaultvalue, QString());
        QCOMPARE(sub.writedefaulttoeds, quint8(0));
        QVERIFY(target->getSubIndex(1, 0x1003, 1, sub));
        // The name comes back with $s already replaced, not as the stored template.
        QCOMPARE(sub.name, QStringLiteral("Error 1"));

        // A constant keeps its PDO mapping.
        QVERIFY(target->getSubIndex(1, 0x2100, 4, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("const"));
        QVERIFY(sub.pdomapping == PDOMapping(PDOMapping::Optional));
        // ... also in the EDS written from what was read.
        const EdsTest::GeneratorRun eds = EdsTest::generate(target.get(), dir.path(), QStringLiteral("fromxdd"), 1);
        QVERIFY(!eds.error);
        const QString edsText = EdsTest::readText(eds.path);
        // The section of sub-index 4 runs from its header to the next line that starts with '['.
        const qsizetype section = edsText.indexOf(QLatin1String("[2100sub4]"));
        QVERIFY(section >= 0);
        QVERIFY(edsText.mid(section, edsText.indexOf(QLatin1String("\n["), section + 1) - section)
                    .contains(QLatin1String("PDOMapping=1")));
        // The file written from what was read is the same, attribute by attribute.
        const QString again = generate(target.get(), 1);
        QVERIFY(!again.isEmpty());
        // Only object and element lines are compared; the fileName attribute differs between the
        // two files and lies outside these lines.
        QCOMPARE(objectList(again), objectList(path));
        // Makes sure the comparison is not between two empty lists, which objectList also returns
        // for a file it cannot open.
        QVERIFY(objectList(path).size() > 15);

        // Limits come back as written, node-id forms included; limits that are off stay off.
        for (const quint8 subIndex : {1, 2, 3}) {
            SUB mine;
            QVERIFY(db->getSubIndex(2, 0x2100, subIndex, mine));
            QVERIFY(target->getSubIndex(1, 0x2100, subIndex, sub));
            QCOMPARE(sub.limitineds, mine.limitineds);
            // The limits are compared only when on; for unlimited the stored 2 and 3 are not
            // expected back.
            if (mine.limitineds) {
                QCOMPARE(sub.lowlimit, mine.lowlimit);
                QCOMPARE(sub.uplimit, mine.uplimit);
            }
            QCOMPARE(sub.defaultvalue, mine.defaultvalue);
        }
    }

    // Node-ID terms go into the XDD in the form the EDS file writes, and come back so.
    void nodeIdTermsAsInEds_data()
    {
        // stored is put into the database; written is the text expected in the XDD, in the EDS and
        // after re-import.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("CiA 306 form") << u"$NODEID+0x180"_s << u"$NODEID+0x180"_s;
        // A term with the offset first is rewritten with $NODEID in front, and case and blanks are
        // normalised.
        QTest::newRow("offset first") << u"0x180+$NODEID"_s << u"$NODEID+0x180"_s;
        QTest::newRow("blanks and lower case") << u"$nodeid + 0x180"_s << u"$NODEID+0x180"_s;
        QTest::newRow("offset first with blanks") << u"0x180 + $NodeId"_s << u"$NODEID+0x180"_s;
        QTest::newRow("node-ID alone") << u"$NODEID"_s << u"$NODEID"_s;
        // A plain number passes unchanged.
        QTest::newRow("plain number as stored") << u"0x180"_s << u"0x180"_s;
    }

    void nodeIdTermsAsInEds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        fillProject();
        SUB limited;
        QVERIFY(db->getSubIndex(2, 0x2100, 1, limited));
        limited.defaultvalue = stored;
        limited.lowlimit = stored;
        QVERIFY(db->addSubIndex(2, 0x2100, 1, limited));

        const QString path = generate();
        QVERIFY(!path.isEmpty());
        // Exactly one line is expected to hold name="limited": the element itself.
        const QStringList elements = objectList(path).filter(QLatin1String("name=\"limited\""));
        QCOMPARE(elements.size(), 1);
        // The expected text places lowLimit right after defaultValue, so the attribute order is
        // part of the check.
        QVERIFY2(elements.first().contains(u"defaultValue=\"%1\" lowLimit=\"%1\""_s.arg(written)),
                 qPrintable(elements.first()));

        const EdsTest::GeneratorRun eds = EdsTest::generate(db.get(), dir.path(), QStringLiteral("nodeid"), 2);
        QVERIFY(!eds.error);
        const QString edsText = EdsTest::readText(eds.path);
        const qsizetype section = edsText.indexOf(QLatin1String("[2100sub1]"));
        QVERIFY(section >= 0);
        const QString edsSection = edsText.mid(section, edsText.indexOf(QLatin1String("\n["), section + 1) - section);
        // Each key is matched with its trailing newline, so a value that merely starts with
        // written does not pass.
        QVERIFY2(edsSection.contains(u"DefaultValue=%1\n"_s.arg(written))
                     && edsSection.contains(u"LowLimit=%1\n"_s.arg(written)),
                 qPrintable(edsSection));

        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const Run run = importXdd(*target, path, 0);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        SUB back;
        QVERIFY(target->getSubIndex(0, 0x2100, 1, back));
        QCOMPARE(back.defaultvalue, written);
        QCOMPARE(back.lowlimit, written);
    }

    // A minimal file of bare CANopenFD elements without schema wrapper. Elements before any
    // object, or after an object without index, are expected to be dropped, and missing attributes
    // filled in.
    void importRules()
    {
        const QString path = writeFile(QStringLiteral("rules.xdd"),
            "<?xml version=\"1.0\"?>\n<root>\n"
            "<CANopenFDDataElement subIndex=\"00\" name=\"orphan\"/>\n"
            "<CANopenFDDataObject name=\"no index\"/>\n"
            "<CANopenFDDataElement subIndex=\"00\" name=\"orphan too\"/>\n"
            "<CANopenFDDataObject index=\"2100\" name=\"obj\" objectType=\"9\"/>\n"
            "<CANopenFDDataElement subIndex=\"01\" dataType=\"07\" accessUSDO=\"rw\" accessPDO=\"t\"/>\n"
            "<CANopenFDDataElement subIndex=\"02\" dataType=\"05\" modification=\"false\" accessUSDO=\"rw\" accessPDO=\"no\"/>\n"
            "<CANopenFDDataElement subIndex=\"03\" dataType=\"05\" accessUSDO=\"ro\" highLimit=\"100\"/>\n"
            "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        // Only success is checked here; the remarks on the dropped elements are tested in
        // leftOutAreNamed.
        QVERIFY(importXdd(*target, path, 0).succeeded);
        QCOMPARE(target->getIndexList(0), (QList<quint16>{0x2100}));
        // "orphan too" follows the object without index and is dropped with it; only the three
        // elements of 0x2100 remain.
        QCOMPARE(target->getSubIndexList(0, 0x2100), (QList<quint8>{1, 2, 3}));
        SUB sub;
        QVERIFY(target->getSubIndex(0, 0x2100, 1, sub));
        // accessUSDO rw with accessPDO t reads back as rwr.
        QCOMPARE(sub.accesstype, QStringLiteral("rwr"));
        // Without limits in the file, the reader fills in 0 to 4294967295 for dataType 07 but
        // leaves limitineds off.
        QCOMPARE(sub.lowlimit, QStringLiteral("0"));
        QCOMPARE(sub.uplimit, QStringLiteral("4294967295"));
        QVERIFY(!sub.limitineds);
        QVERIFY(target->getSubIndex(0, 0x2100, 2, sub));
        // modification="false" turns accessUSDO rw into const, and accessPDO no leaves the
        // sub-object unmappable.
        QCOMPARE(sub.accesstype, QStringLiteral("const"));
        QVERIFY(!sub.pdomapping.isMappable());
        QVERIFY(target->getSubIndex(0, 0x2100, 3, sub));
        // With only highLimit given, the lower limit stays empty, the upper is taken, and
        // limitineds turns on.
        QCOMPARE(sub.lowlimit, QString());
        QCOMPARE(sub.uplimit, QStringLiteral("100"));
        QVERIFY(sub.limitineds);
    }

    void leftOutAreNamed_data()
    {
        // The body follows two lines ("<?xml ...?>", "<root>"), so its first line is line 3.
        QTest::addColumn<QByteArray>("body");
        // Each row gives a file body, the "index/sub name" list expected after import, and the
        // parts expected in the single remark.
        QTest::addColumn<QString>("kept"); // "index/sub name" of every sub-object afterwards
        QTest::addColumn<QStringList>("named"); // parts of the remark; empty: no remark
        // A valid VAR at 0x2000; in most rows it is what remains after the faulty part is dropped.
        const QByteArray good = "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"7\" dataType=\"06\">\n"
                                "<CANopenFDDataElement subIndex=\"00\" name=\"a\" dataType=\"06\" accessUSDO=\"rw\"/>\n"
                                "</CANopenFDDataObject>\n";
        QTest::newRow("object twice keeps the first")
            << good + "<CANopenFDDataObject index=\"2000\" name=\"second\" objectType=\"7\" dataType=\"05\">\n"
                      "<CANopenFDDataElement subIndex=\"00\" name=\"b\" dataType=\"05\"/>\n</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"1 element(s)", "line 6: object 0x2000 repeats the object of line 3"};
        QTest::newRow("object without index")
            << "<CANopenFDDataObject name=\"x\" objectType=\"7\">\n<CANopenFDDataElement subIndex=\"00\"/>\n"
               "</CANopenFDDataObject>\n" + good
            << "2000/0 a" << QStringList{"line 3: a CANopenFDDataObject without index"};
        QTest::newRow("element without sub-index")
            << "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"9\">\n"
               "<CANopenFDDataElement name=\"x\"/>\n<CANopenFDDataElement subIndex=\"01\" name=\"a\" dataType=\"05\" accessUSDO=\"ro\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "2000/1 a" << QStringList{"line 4: a CANopenFDDataElement of object 0x2000 without subIndex"};
        // subIndex "1" and "01" count as the same sub-index; the first element wins.
        QTest::newRow("sub-index twice keeps the first")
            << "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"9\">\n"
               "<CANopenFDDataElement subIndex=\"01\" name=\"a\" dataType=\"05\" accessUSDO=\"ro\"/>\n<CANopenFDDataElement subIndex=\"1\" name=\"b\" dataType=\"05\" accessUSDO=\"ro\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "2000/1 a" << QStringList{"line 5: sub-index 01 of object 0x2000 repeats the data element of line 4"};
        // An object whose dataType is not a data type is dropped whole, element included.
        QTest::newRow("object data type ZZ")
            << "<CANopenFDDataObject index=\"2001\" objectType=\"7\" dataType=\"ZZ\">\n"
               "<CANopenFDDataElement subIndex=\"00\"/>\n</CANopenFDDataObject>\n" + good
            << "2000/0 a" << QStringList{"line 3: object 0x2001: the dataType \"ZZ\" is no data type"};
        QTest::newRow("element data type ZZ")
            << good + "<CANopenFDDataObject index=\"2001\" objectType=\"9\">\n"
                      "<CANopenFDDataElement subIndex=\"01\" dataType=\"ZZ\"/>\n</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"line 7: sub-index 01 of object 0x2001: the dataType \"ZZ\" is no data type"};
        // Both unknown access texts of one element are expected in the same remark.
        QTest::newRow("unknown access texts")
            << good + "<CANopenFDDataObject index=\"2001\" objectType=\"9\">\n"
                      "<CANopenFDDataElement subIndex=\"01\" accessUSDO=\"xyz\" accessPDO=\"q\"/>\n"
                      "</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"line 7: sub-index 01 of object 0x2001", "accessUSDO \"xyz\"", "accessPDO \"q\""};
        QTest::newRow("element before any object")
            << "<CANopenFDDataElement subIndex=\"00\"/>\n" + good << "2000/0 a"
            << QStringList{"line 3: a CANopenFDDataElement before any CANopenFDDataObject"};
        // Both indices lie below 0x1000; the remark prints the index in lower case, hence toLower,
        // so 0FFF is expected as 0fff.
        for (const char *index : {"0005", "0FFF"}) {
            QTest::addRow("object %s outside the range", index)
                << good + "<CANopenFDDataObject index=\"" + index + "\" objectType=\"7\" dataType=\"05\">\n"
                          "<CANopenFDDataElement subIndex=\"00\"/>\n</CANopenFDDataObject>\n"
                << "2000/0 a"
                << QStringList{"1 line(s)", "lie outside the objects 0x1000 to 0xffff and were left out:\nline 6: object 0x"
                                                + QString::fromLatin1(index).toLower()};
        }
        // What is named as left out stays out: the VAR is not rebuilt from its own attributes.
        QTest::newRow("VAR whose only element is left out")
            << good + "<CANopenFDDataObject index=\"2001\" name=\"var\" objectType=\"7\" dataType=\"05\" accessUSDO=\"rw\">\n"
                      "<CANopenFDDataElement subIndex=\"00\" name=\"b\" dataType=\"05\" modification=\"FALSE\"/>\n"
                      "</CANopenFDDataObject>\n"
            << "2000/0 a"
            << QStringList{"2 element(s)",
                           "line 7: sub-index 00 of object 0x2001: the modification \"FALSE\" is neither true nor false",
                           "line 6: object 0x2001 was left out with its data elements"};
        // Plain paths: what the generator writes and the edges of the range.
        QTest::newRow("plain object") << good << "2000/0 a" << QStringList();
        // 0x1000 and 0xbfff are kept without remark; "wo" with accessPDO r is accepted.
        QTest::newRow("range edges")
            << "<CANopenFDDataObject index=\"1000\" objectType=\"7\" dataType=\"07\">\n"
               "<CANopenFDDataElement subIndex=\"00\" name=\"low\" dataType=\"07\" modification=\"false\" accessUSDO=\"ro\"/>\n"
               "</CANopenFDDataObject>\n<CANopenFDDataObject index=\"bfff\" objectType=\"7\" dataType=\"05\">\n"
               "<CANopenFDDataElement subIndex=\"00\" name=\"high\" dataType=\"05\" accessUSDO=\"wo\" accessPDO=\"r\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "1000/0 low, bfff/0 high" << QStringList();
    }

    void leftOutAreNamed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kept);
        QFETCH(QStringList, named);
        const QString path = writeFile(QStringLiteral("named.xdd"), "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const Run run = importXdd(*target, path, 0);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QStringList found;
        for (const quint16 index : target->getIndexList(0)) {
            for (const quint8 sub : target->getSubIndexList(0, index)) {
                SUB data;
                QVERIFY(target->getSubIndex(0, index, sub, data));
                // Index as four lower-case hex digits and sub-index in decimal, matching kept
                // texts such as "bfff/0 high".
                found << QStringLiteral("%1/%2 %3").arg(index, 4, 16, QLatin1Char('0')).arg(sub).arg(data.name);
            }
        }
        QCOMPARE(found.join(QLatin1String(", ")), kept);
        if (named.isEmpty()) {
            QCOMPARE(run.errors, QStringList());
            return;
        }
        // The rows expect all faults of one file gathered into a single remark.
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(path), qPrintable(run.errors.first()));
        for (const QString &part : named)
            QVERIFY2(run.errors.first().contains(part), qPrintable(run.errors.first()));
    }

    // Descriptions are the parameters that objects and data elements name in uniqueIDRef,
    // wherever in the file the parameter stands; a reference to none is named.
    void descriptionsByReference_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kept");       // "index description; index/sub description"
        QTest::addColumn<QStringList>("named"); // parts of the remark; empty: no remark
        // Builds a VAR at 0x2000 whose object and element point at the given parameter ids.
        const auto var = [](const char *objectRef, const char *elementRef) {
            return "<CANopenFDDataObject index=\"2000\" name=\"v\" objectType=\"7\" dataType=\"07\" uniqueIDRef=\""_ba
                   + objectRef + "\">\n<CANopenFDDataElement subIndex=\"00\" name=\"v\" dataType=\"07\" accessUSDO=\"rw\" "
                   "uniqueIDRef=\"" + elementRef + "\"/>\n</CANopenFDDataObject>\n";
        };
        // P_OBJ has a German and an English description, P_SUB one description without lang and
        // with a newline, and P_BARE only a label.
        const QByteArray parameters = "<parameterList>\n<parameter uniqueID=\"P_OBJ\"><label lang=\"en\">v</label>"
                                      "<description lang=\"de\">Zeit</description><description lang=\"en\">Time</description>"
                                      "</parameter>\n<parameter uniqueID=\"P_SUB\"><description>Seconds\nsince start"
                                      "</description></parameter>\n<parameter uniqueID=\"P_BARE\"><label>x</label></parameter>\n"
                                      "</parameterList>\n";
        QTest::newRow("references to no parameter")
            << parameters + var("P_GONE", "P_ALSO_GONE") << "2000 ; 2000/0 "
            << QStringList{"2 uniqueIDRef(s)", "line 9: object 0x2000 refers to the parameter \"P_GONE\"",
                           "line 10: sub-index 00 of object 0x2000 refers to the parameter \"P_ALSO_GONE\""};
        // Of P_OBJ's two descriptions, the English one is expected.
        QTest::newRow("parameters before their references")
            << parameters + var("P_OBJ", "P_SUB") << "2000 Time; 2000/0 Seconds\nsince start" << QStringList();
        // A parameter may follow the element that refers to it.
        QTest::newRow("parameters after their references")
            << var("P_OBJ", "P_SUB") + parameters << "2000 Time; 2000/0 Seconds\nsince start" << QStringList();
        // A parameter without description gives empty descriptions and no remark.
        QTest::newRow("parameter without description") << parameters + var("P_BARE", "P_BARE") << "2000 ; 2000/0 "
                                                        << QStringList();
        // Only a parameter's own description counts, and the first parameter of an id.
        QTest::newRow("nested description, repeated parameter")
            << "<parameterList>\n<parameter uniqueID=\"P_NEST\"><allowedValues><value><description lang=\"en\">inner"
               "</description></value></allowedValues><description lang=\"en\">own</description></parameter>\n"
               "<parameter uniqueID=\"P_NEST\"><description lang=\"en\">again</description></parameter>\n"
               "</parameterList>\n"_ba + var("P_NEST", "P_NEST")
            << "2000 own; 2000/0 own"
            << QStringList{"1 element(s)", "line 5: the parameter \"P_NEST\" repeats the uniqueID of line 4 and was left out"};
    }

    // Same procedure as leftOutAreNamed, but it collects the description of each object and
    // sub-object, newlines included.
    void descriptionsByReference()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kept);
        QFETCH(QStringList, named);
        const QString path = writeFile(QStringLiteral("described.xdd"), "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const Run run = importXdd(*target, path, 0);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QStringList found;
        for (const quint16 index : target->getIndexList(0)) {
            INDEX object;
            QVERIFY(target->getIndex(0, index, object));
            found << QStringLiteral("%1 %2").arg(index, 4, 16, QLatin1Char('0')).arg(object.description);
            for (const quint8 subIndex : target->getSubIndexList(0, index)) {
                SUB sub;
                QVERIFY(target->getSubIndex(0, index, subIndex, sub));
                found << QStringLiteral("%1/%2 %3").arg(index, 4, 16, QLatin1Char('0')).arg(subIndex).arg(sub.description);
            }
        }
        QCOMPARE(found.join(QLatin1String("; ")), kept);
        if (named.isEmpty()) {
            QCOMPARE(run.errors, QStringList());
            return;
        }
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(path), qPrintable(run.errors.first()));
        for (const QString &part : named)
            QVERIFY2(run.errors.first().contains(part), qPrintable(run.errors.first()));
    }

    // What the reader makes of attributes that are missing or say more than the generator
    // writes: kept where the model has a field, taken from the file where CiA 1311 defines it,
    // named otherwise.
    void attributesReadOrNamed_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Objects as "index tTYPE", sub-objects as "index/sub tTYPE access mapping default
        // limits|actual|denotation".
        QTest::addColumn<QString>("kept");       // describe() of every object and sub-object
        QTest::addColumn<QStringList>("leftOut"); // parts of the left-out remark; empty: none
        QTest::addColumn<QStringList>("changed"); // parts of the remark on the reader's choices
        // Opening tag of a RECORD at 0x2000 that the rows complete with elements and a closing
        // tag.
        const QByteArray record = "<CANopenFDDataObject index=\"2000\" objectType=\"9\">\n";
        // The element without dataType is dropped with a remark, while sub-index 2 is kept; the
        // RECORD itself reads as type 0.
        QTest::newRow("element without dataType")
            << record + "<CANopenFDDataElement subIndex=\"01\" accessUSDO=\"rw\" defaultValue=\"-5\"/>\n"
                        "<CANopenFDDataElement subIndex=\"02\" dataType=\"03\" accessUSDO=\"rw\" defaultValue=\"-5\"/>\n"
                        "</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/2 t0003 rw no -5 ||" << QStringList{"line 4: sub-index 01 of object 0x2000: it has no dataType"}
            << QStringList();
        // actualValue goes into currentvalue and denotation into denotation.
        QTest::newRow("actualValue and denotation kept")
            << record + "<CANopenFDDataElement subIndex=\"01\" dataType=\"07\" accessUSDO=\"rw\" defaultValue=\"1\" "
                        "actualValue=\"0x20\" denotation=\"Speed\"/>\n</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/1 t0007 rw no 1 |0x20|Speed" << QStringList() << QStringList();
        // A value with no default beside it is the default too, as the DCF reader has it for a
        // ParameterValue without DefaultValue; an empty one leaves the default.
        QTest::newRow("actualValue without defaultValue is the default")
            << record + "<CANopenFDDataElement subIndex=\"01\" dataType=\"07\" accessUSDO=\"rw\" "
                        "actualValue=\"0x20\"/>\n"
                        "<CANopenFDDataElement subIndex=\"02\" dataType=\"07\" accessUSDO=\"rw\" defaultValue=\"3\" "
                        "actualValue=\"\"/>\n</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/1 t0007 rw no 0x20 |0x20|; 2000/2 t0007 rw no 3 ||" << QStringList() << QStringList();
        // The ARRAY takes dataType 08 from sub-index 01, and this choice is named. Sub-index 00
        // has modification false and no access, so it reads as const. rw with accessPDO t reads as
        // rwr.
        QTest::newRow("ARRAY without dataType takes its entries'")
            << "<CANopenFDDataObject index=\"2001\" objectType=\"8\">\n"
               "<CANopenFDDataElement subIndex=\"00\" dataType=\"05\" modification=\"false\" defaultValue=\"1\"/>\n"
               "<CANopenFDDataElement subIndex=\"01\" dataType=\"08\" accessUSDO=\"rw\" accessPDO=\"t\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "2001 t0008; 2001/0 t0005 const no 1 ||; 2001/1 t0008 rwr t  ||" << QStringList()
            << QStringList{"line 3: object 0x2001 has no dataType; it takes the dataType 0008 of its sub-index 01"};
        // With no element, sub-index 0 is built from the object's attributes: rw with accessPDO r
        // becomes rww, and the limits -10..10 are switched on.
        QTest::newRow("VAR without element takes its own attributes")
            << "<CANopenFDDataObject index=\"2002\" name=\"Speed\" objectType=\"7\" dataType=\"04\" accessUSDO=\"rw\" "
               "accessPDO=\"r\" defaultValue=\"-5\" lowLimit=\"-10\" highLimit=\"10\"/>\n"_ba
            << "2002 t0004; 2002/0 t0004 rww r -5 -10..10||" << QStringList() << QStringList();
        // An ARRAY without element is kept as an object, and the attributes it cannot place are
        // named as left out.
        QTest::newRow("ARRAY without element names its values")
            << "<CANopenFDDataObject index=\"2003\" objectType=\"8\" dataType=\"07\" defaultValue=\"1\" highLimit=\"9\"/>\n"_ba
            << "2003 t0007" << QStringList{"line 3: object 0x2003 has no data element to hold its defaultValue, highLimit"}
            << QStringList();
        // 0x2004 has neither dataType nor element and is dropped; 0x2005 gets a sub-index 0 from
        // its own attributes.
        QTest::newRow("VAR without dataType and element")
            << "<CANopenFDDataObject index=\"2004\" objectType=\"7\" accessUSDO=\"rw\"/>\n"
               "<CANopenFDDataObject index=\"2005\" objectType=\"7\" dataType=\"05\" accessUSDO=\"rw\"/>\n"_ba
            << "2005 t0005; 2005/0 t0005 rw no  ||" << QStringList{"line 3: object 0x2004 has no data element", "it has no dataType"}
            << QStringList();
        // Without accessUSDO, modification true reads as ro and is named among the reader's
        // choices. modification false reads as const without remark.
        QTest::newRow("missing accessUSDO read as ro and named")
            << record + "<CANopenFDDataElement subIndex=\"01\" dataType=\"05\" modification=\"true\"/>\n"
                        "<CANopenFDDataElement subIndex=\"02\" dataType=\"05\" modification=\"false\"/>\n</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/1 t0005 ro no  ||; 2000/2 t0005 const no  ||" << QStringList()
            << QStringList{"line 4: sub-index 01 of object 0x2000: it has no accessUSDO and was read as ro"};
        // "0" and "1" are read as false and true, while "no" is refused and its element dropped.
        QTest::newRow("modification as xsd:boolean")
            << record + "<CANopenFDDataElement subIndex=\"01\" dataType=\"05\" modification=\"0\" accessUSDO=\"ro\"/>\n"
                        "<CANopenFDDataElement subIndex=\"02\" dataType=\"05\" modification=\"1\" accessUSDO=\"rw\"/>\n"
                        "<CANopenFDDataElement subIndex=\"03\" dataType=\"05\" modification=\"no\" accessUSDO=\"rw\"/>\n"
                        "</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/1 t0005 const no  ||; 2000/2 t0005 rw no  ||"
            << QStringList{"line 6: sub-index 03 of object 0x2000: the modification \"no\" is neither true nor false"}
            << QStringList();
        // A const element keeps accessPDO tr.
        QTest::newRow("constant keeps its PDO mapping")
            << record + "<CANopenFDDataElement subIndex=\"01\" dataType=\"07\" modification=\"false\" accessUSDO=\"ro\" "
                        "accessPDO=\"tr\" defaultValue=\"7\"/>\n</CANopenFDDataObject>\n"
            << "2000 t0000; 2000/1 t0007 const tr 7 ||" << QStringList() << QStringList();
    }

    // Describes each object and sub-object and compares the list with kept. Each non-empty remark
    // list must be found in the remark with its matching head, and the remark count must equal the
    // number of non-empty lists.
    void attributesReadOrNamed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kept);
        QFETCH(QStringList, leftOut);
        QFETCH(QStringList, changed);
        const QString path = writeFile(QStringLiteral("attributes.xdd"), "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const Run run = importXdd(*target, path, 0);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QStringList found;
        for (const quint16 index : target->getIndexList(0)) {
            INDEX object;
            QVERIFY(target->getIndex(0, index, object));
            found << QStringLiteral("%1 t%2").arg(index, 4, 16, QLatin1Char('0')).arg(object.datatype, 4, 16, QLatin1Char('0'));
            for (const quint8 subIndex : target->getSubIndexList(0, index)) {
                SUB sub;
                QVERIFY(target->getSubIndex(0, index, subIndex, sub));
                found << QStringLiteral("%1/%2 t%3 %4 %5 %6 %7|%8|%9")
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(subIndex)
                             .arg(sub.datatype, 4, 16, QLatin1Char('0'))
                             .arg(sub.accesstype, sub.pdomapping.getXDDStringValue(), sub.defaultvalue,
                                  sub.limitineds ? sub.lowlimit + QLatin1String("..") + sub.uplimit : QString(),
                                  sub.currentvalue, sub.denotation);
            }
        }
        QCOMPARE(found.join(QLatin1String("; ")), kept);
        const QStringList &errors = run.errors;
        // Checks the first remark that holds head for all parts; with no such remark it passes
        // only when parts is empty. An empty parts with a matching remark also passes, which the
        // count check below catches.
        const auto remarkWith = [&errors](const QString &head, const QStringList &parts) {
            for (const QString &error : errors) {
                if (!error.contains(head))
                    continue;
                for (const QString &part : parts) {
                    if (!error.contains(part))
                        return false;
                }
                return true;
            }
            return parts.isEmpty();
        };
        QVERIFY2(remarkWith(QStringLiteral("were left out"), leftOut), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QVERIFY2(remarkWith(QStringLiteral("were completed as named"), changed), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(run.errors.size(), int(!leftOut.isEmpty()) + int(!changed.isEmpty()));
    }

    // Four files are refused: another schema, a classic CiA 311 list, an XML error and a document
    // type declaration; none may change the target.
    void importFailures()
    {
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());

        QVERIFY(target->setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Mine"), 0));

        // A file of another schema is refused before its product name reaches the line.
        const QString other = writeFile(QStringLiteral("other.xdd"),
            "<?xml version=\"1.0\"?><ISO15745ProfileContainer><productName>Theirs</productName>"
            "</ISO15745ProfileContainer>");
        Run run = importXdd(*target, other, 0);
        QVERIFY(!run.succeeded);
        // The whole message is compared: the path followed by the fixed text.
        QCOMPARE(run.errors, QStringList{other + QStringLiteral(" is not in CiA 1311 XDD format.")});
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 0), QStringLiteral("Mine"));

        // A CiA 311 description (classic CANopenObject elements) is refused the same way.
        const QString classic = writeFile(QStringLiteral("classic.xdd"),
            "<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer><CANopenObjectList>\n"
            "<CANopenObject index=\"1000\" name=\"Device type\" objectType=\"7\" dataType=\"0007\" "
            "accessType=\"ro\"/>\n</CANopenObjectList></ISO15745ProfileContainer>\n");
        run = importXdd(*target, classic, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors, QStringList{classic + QStringLiteral(" is not in CiA 1311 XDD format.")});
        QVERIFY(!target->hasIndex(0, 0x1000));

        // An XML error keeps nothing of the file; the error names the file and line.
        const QString broken = writeFile(QStringLiteral("broken.xdd"),
            "<?xml version=\"1.0\"?>\n<a><productName>Theirs</productName>\n"
            "<CANopenFDDataObject index=\"2000\"/>\n<b></a>\n");
        run = importXdd(*target, broken, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY(run.errors.first().startsWith(broken + QStringLiteral(", line 4")));
        QVERIFY(!target->hasIndex(0, 0x2000));
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 0), QStringLiteral("Mine"));

        // No document type declaration, so no entity is ever expanded.
        const QString dtd = writeFile(QStringLiteral("dtd.xdd"),
            "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]>\n"
            "<a><CANopenFDDataObject index=\"2001\" name=\"&x;\"/></a>\n");
        // Only failure and the missing object are checked; the message is not compared.
        run = importXdd(*target, dtd, 0);
        QVERIFY(!run.succeeded);
        QVERIFY(!target->hasIndex(0, 0x2001));
    }

    void fileYieldingNothingRefused()
    {
        // Objects that are all left out leave nothing to import: the file is refused with
        // the reasons.
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const QString path = writeFile(QStringLiteral("nothing.xdd"),
            "<?xml version=\"1.0\"?>\n<root>\n<CANopenFDDataObject name=\"no index\"/>\n"
            "<CANopenFDDataObject index=\"2000\" dataType=\"ZZ\"/>\n</root>\n");
        const Run run = importXdd(*target, path, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);
        // One remark is expected, starting with the path-based head and the first reason, and
        // naming the second.
        QVERIFY2(run.errors.first().startsWith(QStringLiteral("No data object of %1 could be read:\nline 3: ").arg(path))
                     && run.errors.first().contains(QLatin1String("line 4: object 0x2000")),
                 qPrintable(run.errors.first()));
        QVERIFY(target->getIndexList(0).isEmpty());
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXdd)
#include "tst_xdd.moc"
