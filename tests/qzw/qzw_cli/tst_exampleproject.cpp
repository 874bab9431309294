// The bundled example project (examples/iodevice.zvqt) is written by the project's own writer
// from the builder below. This test builds it again and compares it with the committed file,
// and checks that it passes the model check unchanged.
//
// To write the example after changing the builder:
//   QZW_WRITE_EXAMPLE=/path/to/examples/iodevice.zvqt bin/tst_exampleproject
#include "database/objectdatabase.h"
#include "generation/modelchecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The committed example, found relative to the test source folder. Both tests read it, and
// committedExampleIsTheBuiltOne compares the rebuilt project against it.
const QString examplePath = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");

// Data types (CiA 301).
enum : quint16 {
    Integer16 = 3,
    Unsigned8 = 5,
    Unsigned16 = 6,
    Unsigned32 = 7,
    // VisibleString is used only by the module label, whose size is set by hand.
    VisibleString = 9,
};
// Object codes.
enum : qint32 { Var = 7, Array = 8, Record = 9 };
// Implementation types.
enum : quint8 { ManagedVar = 0, ManagedConst = 1, ApplicationVar = 2 };

// Items that record which tool and format wrote the file; they change with every version.
const QSet<QString> volatileItems = {
    QStringLiteral("SaveToolType"),    QStringLiteral("SaveToolVersion"),
    QStringLiteral("CreateToolName"),  QStringLiteral("CreateToolVersion"),
    QStringLiteral("DatabaseVersion"),
};

// Builds a sub-object from the fields the example sets; every other field keeps what
// SUBINDEX_DATA_T gives it. The implementation defaults to ManagedVar, so only fixed values pass
// ManagedConst.
Sub entry(const QString &name, quint16 datatype, const QString &access, const QString &value,
          quint8 implementation = ManagedVar)
{
    Sub record;
    record.name = name;
    record.datatype = datatype;
    record.accesstype = access;
    record.defaultvalue = value;
    record.implementation = implementation;
    return record;
}

// Takes the record by value and returns it with optional PDO mapping, so it can wrap an entry(...)
// call directly.
Sub mappable(Sub record)
{
    record.pdomapping = PDOMapping(PDOMapping::Optional);
    return record;
}

// Sub-index 0 of an array or record: the highest sub-index, fixed.
Sub highestSubIndex(int count)
{
    // Example: highestSubIndex(4) gives a const UNSIGNED8 entry whose default value is "4".
    return entry(QStringLiteral("Highest sub-index supported"), Unsigned8, QStringLiteral("const"),
                 QString::number(count), ManagedConst);
}

bool addObject(ObjectDataBase &db, quint16 index, const QString &name, qint32 objectType,
               const QMap<quint8, Sub> &subs)
{
    // The data type comes from the entry with the highest sub-index, so subs must hold at least
    // one entry. For the array 0x2001 that entry is sub-index 2 (UNSIGNED16), not the UNSIGNED8 of
    // sub-index 0.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = objectType;
    // A variable or array has the type of its entries.
    object.datatype = objectType == Record ? quint16(Unsigned8) : subs.last().datatype;
    if (!db.addIndex(0, index, object))
        return false;
    for (auto it = subs.cbegin(); it != subs.cend(); ++it) {
        if (!db.addSubIndex(0, index, it.key(), it.value()))
            return false;
    }
    return true;
}

// A variable holds its single entry at sub-index 0 and takes that entry's name as the object's
// name.
bool addVar(ObjectDataBase &db, quint16 index, const Sub &record)
{
    return addObject(db, index, record.name, Var, {{0, record}});
}

// A PDO communication parameter record: COB-ID, transmission type, and for transmit PDOs
// inhibit time (100 us) and event timer (ms).
bool addPdoCommunication(ObjectDataBase &db, quint16 index, const QString &name, const QString &cobId,
                         const QString &inhibitTime = QString(), const QString &eventTimer = QString())
{
    // Sub-indices 1 and 2 are always present; 3 and 5 are added only when an inhibit time is
    // given. Receive PDOs therefore get two entries and transmit PDOs four, with sub-index 4 left
    // out.
    QMap<quint8, Sub> subs;
    subs.insert(1, entry(QStringLiteral("COB-ID used by PDO"), Unsigned32, QStringLiteral("rw"), cobId));
    subs.insert(2, entry(QStringLiteral("Transmission type"), Unsigned8, QStringLiteral("rw"), QStringLiteral("254")));
    if (!inhibitTime.isEmpty()) {
        subs.insert(3, entry(QStringLiteral("Inhibit time"), Unsigned16, QStringLiteral("rw"), inhibitTime));
        // The event timer goes in only together with the inhibit time; one passed with an empty
        // inhibit time is dropped.
        subs.insert(5, entry(QStringLiteral("Event timer"), Unsigned16, QStringLiteral("rw"), eventTimer));
    }
    // Sub-index 0 is inserted last because it records the highest key already present: 2 for a
    // receive PDO, 5 for a transmit PDO.
    subs.insert(0, highestSubIndex(subs.lastKey()));
    return addObject(db, index, name, Record, subs);
}

// A static PDO mapping: every entry is fixed (index << 16 | sub-index << 8 | length in bits).
bool addPdoMapping(ObjectDataBase &db, quint16 index, const QString &name, const QList<quint32> &mapped)
{
    // Sub-index 0 counts the mapping entries: with {0x20000108, 0x20000208} it is 2.
    QMap<quint8, Sub> subs;
    subs.insert(0, entry(QStringLiteral("Number of mapped objects"), Unsigned8, QStringLiteral("const"),
                         QString::number(mapped.size()), ManagedConst));
    for (int i = 0; i < mapped.size(); ++i) {
        // Each entry is written as eight hex digits with leading zeros. For example, 0x20010210
        // maps object 0x2001, sub-index 2, with 16 bits.
        subs.insert(quint8(i + 1),
                    entry(QStringLiteral("Mapping entry %1").arg(i + 1), Unsigned32, QStringLiteral("const"),
                          QStringLiteral("0x%1").arg(mapped.at(i), 8, 16, QLatin1Char('0')), ManagedConst));
    }
    return addObject(db, index, name, Record, subs);
}

// An array of mappable process values.
bool addProcessArray(ObjectDataBase &db, quint16 index, const QString &name, const QString &entryName,
                     quint16 datatype, const QString &access, int count)
{
    // Sub-index 0 holds the count, and sub-indices 1 to count are mappable entries. Their names
    // fill %1 with the sub-index, so count 2 gives "Outputs 1" and "Outputs 2".
    QMap<quint8, Sub> subs;
    subs.insert(0, highestSubIndex(count));
    for (int i = 1; i <= count; ++i)
        subs.insert(quint8(i), mappable(entry(entryName.arg(i), datatype, access, QStringLiteral("0"))));
    return addObject(db, index, name, Array, subs);
}

// A small CANopen I/O module on line 0: 16 digital outputs and 2 analog outputs received,
// 16 digital inputs, 2 analog inputs and an operating-time counter sent.
bool buildExample(ObjectDataBase &db)
{
    // Builds in this order: a new database, the settings, the node name, the description, then the
    // objects in index order. Each step after the first runs only while ok is still true.
    if (!db.createNewDataBase())
        return false;

    bool ok = db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
              && db.setGeneralSettingForLine(QStringLiteral("co_node_id"), QStringLiteral("32"), 0)
              && db.setGeneralSettingForLine(QStringLiteral("receivebuffersize"), QStringLiteral("32"), 0)
              && db.setGeneralSettingForLine(QStringLiteral("transmitbuffersize"), QStringLiteral("32"), 0)
              && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
              && db.setGeneralSetting(QStringLiteral("bitwise_mapping"), QStringLiteral("0"));
    // Neither result below is checked, so these two calls cannot fail the build.
    db.setNodeSqlValue(QStringLiteral("0"), QStringLiteral("name"), QStringLiteral("IO module"));
    db.setCurrentLine(0);
    const QList<QPair<QString, QString>> description = {
        {QStringLiteral("VendorName"), QStringLiteral("Example Automation")},
        {QStringLiteral("ProductName"), QStringLiteral("IO-Module 16DI/16DO/2AI/2AO")},
        {QStringLiteral("OrderCode"), QStringLiteral("EX-IO-1622")},
        {QStringLiteral("CreatedBy"), QStringLiteral("qzw example")},
        {QStringLiteral("ModifiedBy"), QStringLiteral("qzw example")},
        {QStringLiteral("Granularity"), QStringLiteral("8")},
        {QStringLiteral("BaudRate_125"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_250"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_500"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_1000"), QStringLiteral("1")},
        {QStringLiteral("Comment"), QStringLiteral("Example project of a CANopen I/O module")},
    };
    // Once an item fails, ok && skips every later write, though the loop still runs to its end.
    for (const auto &item : description)
        ok = ok && db.setDescriptionSetting(item.first, item.second);
    if (!ok)
        return false;

    const QString ro = QStringLiteral("ro");
    const QString rw = QStringLiteral("rw");
    const QString cst = QStringLiteral("const");

    // Communication profile area.
    ok = addVar(db, 0x1000, entry(QStringLiteral("Device type"), Unsigned32, ro, QStringLiteral("0x00000000")))
         && addVar(db, 0x1001, mappable(entry(QStringLiteral("Error register"), Unsigned8, ro, QStringLiteral("0"))))
         && addVar(db, 0x1017, entry(QStringLiteral("Producer heartbeat time"), Unsigned16, rw, QStringLiteral("1000")))
         && addObject(db, 0x1018, QStringLiteral("Identity object"), Record,
                      {{0, highestSubIndex(4)},
                       {1, entry(QStringLiteral("Vendor-ID"), Unsigned32, ro, QStringLiteral("0x12345678"), ManagedConst)},
                       {2, entry(QStringLiteral("Product code"), Unsigned32, ro, QStringLiteral("0x00001622"), ManagedConst)},
                       {3, entry(QStringLiteral("Revision number"), Unsigned32, ro, QStringLiteral("0x00010000"), ManagedConst)},
                       {4, entry(QStringLiteral("Serial number"), Unsigned32, ro, QStringLiteral("0"))}})
         && addObject(db, 0x1200, QStringLiteral("SDO server parameter"), Record,
                      {{0, highestSubIndex(2)},
                       {1, entry(QStringLiteral("COB-ID client to server"), Unsigned32, ro, QStringLiteral("$NODEID+0x600"))},
                       {2, entry(QStringLiteral("COB-ID server to client"), Unsigned32, ro, QStringLiteral("$NODEID+0x580"))}});
    // The mappings point at the process objects added below. RPDO1 maps 0x2000 sub-indices 1 and 2
    // (8 bits each). RPDO2 maps 0x2001 sub-indices 1 and 2 (16 bits) and 0x2002 sub-index 0 (32
    // bits). The transmit mappings do the same for 0x2100 to 0x2102.
    ok = ok && addPdoCommunication(db, 0x1400, QStringLiteral("RPDO1 communication parameter"), QStringLiteral("$NODEID+0x200"))
         && addPdoCommunication(db, 0x1401, QStringLiteral("RPDO2 communication parameter"), QStringLiteral("$NODEID+0x300"))
         && addPdoMapping(db, 0x1600, QStringLiteral("RPDO1 mapping parameter"), {0x20000108, 0x20000208})
         && addPdoMapping(db, 0x1601, QStringLiteral("RPDO2 mapping parameter"), {0x20010110, 0x20010210, 0x20020020})
         && addPdoCommunication(db, 0x1800, QStringLiteral("TPDO1 communication parameter"), QStringLiteral("$NODEID+0x180"),
                                QStringLiteral("100"), QStringLiteral("0"))
         && addPdoCommunication(db, 0x1801, QStringLiteral("TPDO2 communication parameter"), QStringLiteral("$NODEID+0x280"),
                                QStringLiteral("0"), QStringLiteral("500"))
         && addPdoMapping(db, 0x1A00, QStringLiteral("TPDO1 mapping parameter"), {0x21000108, 0x21000208})
         && addPdoMapping(db, 0x1A01, QStringLiteral("TPDO2 mapping parameter"), {0x21010110, 0x21010210, 0x21020020});

    // Manufacturer-specific area: the process values.
    Sub outputControl = mappable(entry(QStringLiteral("Output control"), Unsigned32, rw, QStringLiteral("0")));
    // A managed variable, so that the generated files compile without an application header.
    Sub operatingTime = mappable(entry(QStringLiteral("Operating time"), Unsigned32, ro, QStringLiteral("0")));
    operatingTime.description = QStringLiteral("Seconds the module has been powered; the application counts it up.");
    Sub label = entry(QStringLiteral("Module label"), VisibleString, ro, QStringLiteral("IO-1622"), ManagedConst);
    // A size of 7 matches the seven characters of "IO-1622".
    label.size = 7;
    ok = ok && addProcessArray(db, 0x2000, QStringLiteral("Digital outputs"), QStringLiteral("Outputs %1"), Unsigned8, rw, 2)
         && addProcessArray(db, 0x2001, QStringLiteral("Analog outputs"), QStringLiteral("Analog output %1"), Unsigned16, rw, 2)
         && addVar(db, 0x2002, outputControl)
         && addProcessArray(db, 0x2100, QStringLiteral("Digital inputs"), QStringLiteral("Inputs %1"), Unsigned8, ro, 2)
         && addProcessArray(db, 0x2101, QStringLiteral("Analog inputs"), QStringLiteral("Analog input %1"), Integer16, ro, 2)
         && addVar(db, 0x2102, operatingTime)
         && addVar(db, 0x2200, label);
    return ok;
}

// Sub-object fields as text, every field but the metadata.
QStringList fieldsOf(const Sub &s)
{
    // The order is fixed so that two lists compare item by item. Any sub-object field not listed
    // here goes unchecked by differences(), and metadata is compared separately.
    return {s.name, QString::number(s.datatype), s.accesstype, s.defaultvalue, s.currentvalue,
            QString::number(s.pdomapping.toUInt()), s.lowlimit, s.uplimit, QString::number(s.size),
            QString::number(s.defaultineds), QString::number(s.limitineds), QString::number(s.refuseread),
            QString::number(s.refusewrite), QString::number(s.dcfcomponent), QString::number(s.cyclicread),
            s.allowedaccesstypes, QString::number(s.implementation), s.description, s.varname,
            QString::number(s.category), QString::number(s.writedefaulttoeds), QString::number(s.changedbyuser),
            QString::number(s.wizardsource), QString::number(s.sharedlines), s.denotation,
            QString::number(s.managedbyqyk), QString::number(s.signalid), QString::number(s.nvstorage)};
}

QStringList fieldsOf(const ObjectDataBase::INDEX_DATA_T &o)
{
    return {o.name, QString::number(o.datatype), QString::number(o.objecttype), o.description,
            QString::number(o.category), o.device_class, QString::number(o.fwsupported)};
}

QStringList fieldsOf(const ObjectDataBase::NODE_DATA_T &n)
{
    // Only these node fields are compared for each line.
    return {n.name, n.prefix, n.outputpath, QString::number(n.tpdocnt), QString::number(n.rpdocnt),
            QString::number(n.ismaster), QString::number(n.excludegeneration), QString::number(n.generatedcf)};
}

using Settings = QMap<QString, QString>;

// Reads each listed item through value into a map keyed by item name, skipping volatileItems. The
// map makes the comparison independent of the order in which items are listed.
Settings settingsOf(const QStringList &items,
                    const std::function<QString(const QString &)> &value)
{
    Settings result;
    for (const QString &item : items) {
        if (!volatileItems.contains(item))
            result.insert(item, value(item));
    }
    return result;
}

} // namespace

class tst_ExampleProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void committedExampleIsTheBuiltOne();
    void exampleNeedsNoCorrection();

private:
    // Every difference between the two projects, one line each.
    QStringList differences(ObjectDataBase &built, ObjectDataBase &committed);

    // Scratch folder for the written copy of the built project and for the model check's folder
    // argument. It lives as long as the test object.
    QTemporaryDir dir;
};

void tst_ExampleProject::initTestCase()
{
    // The console program that runs the example is the J1939 edition; written under its name,
    // the example also opens in it after a save in the binary form.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    qApp->setProperty("AppNameWithVersion", QStringLiteral("J1939Zymoplan_4.2.0"));
    QVERIFY(dir.isValid());
}

// Collects one line per mismatch instead of stopping at the first, so a failure reports every
// difference. Lines are walked from built, so a line present only in committed shows up only in
// the "lines" entry.
QStringList tst_ExampleProject::differences(ObjectDataBase &built, ObjectDataBase &committed)
{
    QStringList result;
    // Adds a line only when the two lists differ, with their fields joined by '|'.
    auto compare = [&result](const QString &what, const QStringList &a, const QStringList &b) {
        if (a != b)
            result << QStringLiteral("%1: built %2, committed %3")
                          .arg(what, a.join(QLatin1Char('|')), b.join(QLatin1Char('|')));
    };

    QStringList builtLines;
    QStringList committedLines;
    for (quint8 line : built.getLineList())
        builtLines << QString::number(line);
    for (quint8 line : committed.getLineList())
        committedLines << QString::number(line);
    compare(QStringLiteral("lines"), builtLines, committedLines);

    for (quint8 line : built.getLineList()) {
        ObjectDataBase::NODE_DATA_T a, b;
        built.getNodeData(line, a);
        committed.getNodeData(line, b);
        compare(QStringLiteral("node %1").arg(line), fieldsOf(a), fieldsOf(b));

        const QList<quint16> indices = built.getIndexList(line);
        const QList<quint16> otherIndices = committed.getIndexList(line);
        // When the index lists differ, the objects no longer pair up, so only their counts are
        // reported and the line's objects are not compared one by one.
        if (indices != otherIndices) {
            result << QStringLiteral("line %1: objects differ (%2 built, %3 committed)")
                          .arg(line)
                          .arg(indices.size())
                          .arg(otherIndices.size());
            continue;
        }
        for (quint16 index : indices) {
            const QString where = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
            ObjectDataBase::INDEX_DATA_T oa, ob;
            built.getIndex(line, index, oa);
            committed.getIndex(line, index, ob);
            compare(where, fieldsOf(oa), fieldsOf(ob));
            // metadata is compared whole and reported without its values.
            if (oa.metadata != ob.metadata)
                result << where + QStringLiteral(": metadata");

            const QList<quint8> subs = built.getSubIndexList(line, index);
            // Differing sub-index lists skip this object's sub-objects, and the loop goes on with
            // the next index.
            if (subs != committed.getSubIndexList(line, index)) {
                result << where + QStringLiteral(": sub-indices differ");
                continue;
            }
            for (quint8 subIndex : subs) {
                Sub sa, sb;
                built.getSubIndex(line, index, subIndex, sa);
                committed.getSubIndex(line, index, subIndex, sb);
                const QString subWhere = where + QStringLiteral(":%1").arg(subIndex);
                compare(subWhere, fieldsOf(sa), fieldsOf(sb));
                if (sa.metadata != sb.metadata)
                    result << subWhere + QStringLiteral(": metadata");
            }
        }
    }

    // Takes two member-function pointers, one listing a table's items and one reading an item, and
    // applies them to both databases.
    auto compareSettings = [&](const QString &table, QStringList (ObjectDataBase::*items)(),
                               QString (ObjectDataBase::*value)(const QString &)) {
        const Settings a = settingsOf((built.*items)(),
                                      [&built, value](const QString &item) { return (built.*value)(item); });
        const Settings b = settingsOf((committed.*items)(),
                                      [&committed, value](const QString &item) { return (committed.*value)(item); });
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            if (!b.contains(it.key()) || b.value(it.key()) != it.value())
                result << QStringLiteral("%1 %2: built '%3', committed '%4'")
                              .arg(table, it.key(), it.value(), b.value(it.key(), QStringLiteral("<none>")));
        }
        for (auto it = b.cbegin(); it != b.cend(); ++it) {
            if (!a.contains(it.key()))
                result << QStringLiteral("%1 %2: only committed").arg(table, it.key());
        }
    };
    built.setCurrentLine(0);
    committed.setCurrentLine(0);
    compareSettings(QStringLiteral("GeneralSettings"), &ObjectDataBase::getGeneralSettingItems,
                    &ObjectDataBase::getGeneralSetting);
    compareSettings(QStringLiteral("J1939Settings"), &ObjectDataBase::getJ1939SettingItems,
                    &ObjectDataBase::getJ1939Setting);
    compareSettings(QStringLiteral("EnergyBusSettings"), &ObjectDataBase::getEnergyBusSettingItems,
                    &ObjectDataBase::getEnergyBusSetting);
    // Description items are stored with their line suffix; read them as stored.
    compareSettings(QStringLiteral("DescriptionSettings"), &ObjectDataBase::getDescriptionSettingItems,
                    &ObjectDataBase::getDescriptionSetting);
    return result;
}

void tst_ExampleProject::committedExampleIsTheBuiltOne()
{
    ObjectDataBase built;
    QVERIFY(buildExample(built));

    // With QZW_WRITE_EXAMPLE set, the test writes the built project there and skips instead of
    // comparing.
    const QByteArray target = qgetenv("QZW_WRITE_EXAMPLE");
    if (!target.isEmpty()) {
        const QString path = QFileInfo(QString::fromLocal8Bit(target)).absoluteFilePath();
        QVERIFY2(built.saveDatabase(path), qPrintable(built.getLastError()));
        // Any .bak file beside the target is deleted, so only the example file is left.
        QFile::remove(path + QStringLiteral(".bak"));
        QSKIP(qPrintable(QStringLiteral("Example written to %1").arg(path)));
    }

    QVERIFY2(QFileInfo::exists(examplePath), qPrintable(examplePath));
    // Read back what the writer makes of the built project, so that both sides went through
    // the same writer and reader.
    const QString writtenPath = dir.filePath(QStringLiteral("iodevice.zvqt"));
    QVERIFY2(built.saveDatabase(writtenPath), qPrintable(built.getLastError()));
    ObjectDataBase written;
    QVERIFY2(written.openDataBase(writtenPath), qPrintable(written.getLastError()));
    ObjectDataBase committed;
    QVERIFY2(committed.openDataBase(examplePath), qPrintable(committed.getLastError()));

    const QStringList found = differences(written, committed);
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("examples/iodevice.zvqt is not what the builder writes; rewrite it with "
                                       "QZW_WRITE_EXAMPLE:\n")
                        + found.join(QLatin1Char('\n'))));
    // The comparison itself must see the objects.
    QCOMPARE(committed.getIndexList(0).size(), 20);
}

void tst_ExampleProject::exampleNeedsNoCorrection()
{
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(examplePath), qPrintable(db.getLastError()));

    ModelChecker checker;
    QStringList messages;
    // Every message the checker sends through newError is collected, so a failure can show the
    // text of each.
    connect(&checker, &ModelChecker::newError, this, [&messages](const QString &text) { messages << text; });
    quint32 errors = checker.checkCommon(&db, dir.path());
    // checkCANopenLine sets corrected when it changes the model; the example must need no change.
    bool corrected = false;
    errors += checker.checkCANopenLine(0, &db, &corrected);

    QStringList findings;
    for (const QString &text : std::as_const(messages)) {
        // Without a stack folder every line check notes that it cannot compare versions.
        if (!text.startsWith(QLatin1String("Info: Path to protocol stack"))
            && !text.startsWith(QLatin1String("Specify path to protocol stack")))
            findings << text;
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    // errors holds the sum of both checks' counts.
    QCOMPARE(errors, 0u);
    QVERIFY(!corrected);
}

QTEST_GUILESS_MAIN(tst_ExampleProject)
#include "tst_exampleproject.moc"
