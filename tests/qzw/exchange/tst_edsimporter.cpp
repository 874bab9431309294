/*
 * Exercises the EDS and DCF importer: a hand-written device file in the style of other tools is
 * written into a fresh temporary folder before each slot and imported into an empty project
 * database through the import helper. Slots then check the stored objects, sub-objects and
 * description settings, and the importer's remarks. Data-driven slots write small files to show
 * how malformed, repeated or out-of-range sections are left out and named with their line numbers
 * in one remark, and when a whole file yields nothing so that the project stays untouched.
 * Round-trip slots import, generate, re-import and generate again, comparing the files without
 * their time entries. Corpus slots do the same for every .eds and .dcf file of an external corpus,
 * also comparing entries section by section through entryDifference and contentDifferences, and
 * running a strict reader script through python3.
 */
#include "csvtestsupport.h"
#include "corpuspath.h"
#include "edstestsupport.h"

#include "generation/generatorfactory.h"
#include "generation/modelchecker.h"
#include "generators/decl/indicesgenerator.h"

#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"
#include "odlane/edsparser.h"

#include "helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace EdsTest;

namespace {

// A hand-written device description in the style of other tools: upper-case access types,
// hex numbers, an object missing from every list, comments, a compact array and DCF values.
const char *const deviceFile = R"([FileInfo]
FileVersion=2
CreatedBy=Someone, somewhere
ModifiedBy="quoted"

[DeviceInfo]
VendorName=Vendor; GmbH
ProductName=Box, Mk 1,  large
OrderCode=
LSS_Supported=1
BaudRate_250=1
NrOfRxPdo=0
NrOfTXPDO=0

[DummyUsage]
Dummy0002=1

[Comments]
Lines=2
Line1=first
Line2=second; more

[MandatoryObjects]
SupportedObjects=3
1=0x1000
2=0x1001
3=0x1018

[1000]
ParameterName=Device type
ObjectType=0x7
DataType=0x0007
AccessType=RO
DefaultValue=0x00000191
PDOMapping=0

[1001]
ParameterName=Error register
DataType=0x0005
AccessType=ro
PDOMapping=1

[1018]
ParameterName=Identity object
ObjectType=0x9
SubNumber=2

[1018sub0]
ParameterName=Highest sub-index supported
ObjectType=0x7
DataType=0x0005
AccessType=const
DefaultValue=1
PDOMapping=0

[1018Sub1]
ParameterName=Vendor-ID
ObjectType=0x7
DataType=0x0007
AccessType=ro
DefaultValue=0x1234
ParameterValue=0x5678
Denotation=My vendor
PDOMapping=0

[2000]
ParameterName=Mapped values
ObjectType=0x9
SubNumber=6

[2000sub0]
ParameterName=Count
DataType=5
AccessType=ro
DefaultValue=5

[2000sub1]
ParameterName=Read only
DataType=0x0003
AccessType=ro
PDOMapping=1
LowLimit=-10
HighLimit=10
ObjFlags=3

[2000sub2]
ParameterName=Write write
DataType=0x0006
AccessType=rww
PDOMapping=1
HighLimit=0x100

[2000sub3]
ParameterName=Read write
DataType=0x0007
AccessType=rw
PDOMapping=1
DefaultValue=$nodeid + 0x180
ParameterValue=

[2000sub4]
ParameterName=Not mappable
DataType=0x0007
AccessType=ro
PDOMapping=0

[2000sub5]
ParameterName=Read write read
DataType=0x0008
AccessType=rwr
PDOMapping=1
DefaultValue=1.5

[2001]
ParameterName=Compact
ObjectType=8
DataType=0x0006
AccessType=rw
DefaultValue=7
PDOMapping=1
CompactSubObj=3

[2001Name]
NrOfEntries=2
1=First entry
3=Third entry

[2002]
ParameterName=Blob
DataType=0x000F
AccessType=rw

[5000]
ParameterName=Out of list
ObjectType=7
DataType=0x0005
AccessType=rw
DefaultValue=1280+$NODEID
)";


// Compares the entries of one object or sub-object section of a device description with the
// section the generator wrote for it. Returns the first difference, empty when none.
QString entryDifference(const EdsIniFile &source, const QString &sourceSection, const EdsIniFile &written,
                        const QString &writtenSection, bool highestSubIndex)
{
    // Reads a value as an unsigned 32-bit number, so "0x0007" and "7" compare equal; text that is
    // no number goes through COHelper::mapDataTypeString instead.
    auto number = [](const QString &text) {
        bool ok = false;
        const quint32 value = Helper::toUInt32(text, &ok);
        return ok ? value : quint32(COHelper::mapDataTypeString(text));
    };
    // Every difference starts with the source section's name.
    const QString where = sourceSection + QLatin1String(": ");
    if (!written.hasSection(writtenSection))
        return where + QLatin1String("section missing");
    auto sourceValue = [&](const char *key) { return source.value(sourceSection, QLatin1String(key)); };
    auto writtenValue = [&](const char *key) { return written.value(writtenSection, QLatin1String(key)); };

    // Names must match exactly, so any substitution or trimming of a name shows up here.
    if (written.value(writtenSection, QStringLiteral("ParameterName")) != sourceValue("ParameterName"))
        return where + QLatin1String("ParameterName ") + writtenValue("ParameterName");
    if (number(writtenValue("DataType")) != number(sourceValue("DataType")))
        return where + QLatin1String("DataType ") + writtenValue("DataType");
    // The written access type must equal what COHelper::normalizeAccessType makes of the source's,
    // so an upper-case "RO" in the source expects the normalised form.
    if (writtenValue("AccessType") != COHelper::normalizeAccessType(sourceValue("AccessType")))
        return where + QLatin1String("AccessType ") + writtenValue("AccessType");
    // Only whether each side is non-zero counts, so "1" and "0x01" agree.
    if ((number(writtenValue("PDOMapping")) != 0) != (number(sourceValue("PDOMapping")) != 0))
        return where + QLatin1String("PDOMapping ") + writtenValue("PDOMapping");
    if (number(writtenValue("ObjFlags")) != number(sourceValue("ObjFlags")))
        return where + QLatin1String("ObjFlags ") + writtenValue("ObjFlags");

    // An entry with a ParameterValue and no DefaultValue has that value for its default.
    const QString defaultValue = EdsParser::normalizeNodeIdExpression(
        sourceValue("DefaultValue").isEmpty() ? sourceValue("ParameterValue") : sourceValue("DefaultValue"));
    // Sub-index 0 of an array above 0x1FFF holds the highest sub-index written, which the
    // generator computes itself, so only the presence of DefaultValue is checked there.
    if (highestSubIndex) {
        if (!defaultValue.isEmpty() && !written.contains(writtenSection, QStringLiteral("DefaultValue")))
            return where + QLatin1String("DefaultValue missing");
    } else if (writtenValue("DefaultValue") != defaultValue
               || written.contains(writtenSection, QStringLiteral("DefaultValue")) != !defaultValue.isEmpty()) {
        return where + QLatin1String("DefaultValue ") + writtenValue("DefaultValue");
    }
    // A limit is checked only where the source gives one; where it gives none, the written limit
    // may come from the type's range.
    for (const char *limit : {"LowLimit", "HighLimit"}) {
        const QString value = sourceValue(limit);
        if (!value.isEmpty() && writtenValue(limit) != EdsParser::normalizeNodeIdExpression(value))
            return where + QLatin1String(limit) + QLatin1Char(' ') + writtenValue(limit);
    }
    return QString();
}

// Every object of the range in the source file is in the written one, with its sub-objects
// and their entries. Returns the differences.
QStringList contentDifferences(const QString &sourcePath, const QString &writtenPath)
{
    EdsIniFile source;
    EdsIniFile written;
    if (!source.load(sourcePath) || !written.load(writtenPath))
        return {QStringLiteral("unreadable")};
    // Object sections are four hex digits; sub sections add "sub" and a hex sub-index, in any
    // letter case, as in "1018Sub1".
    static const QRegularExpression objectName(QStringLiteral("^[0-9a-f]{4}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression subName(QStringLiteral("^([0-9a-f]{4})sub([0-9a-f]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList differences;
    int compared = 0;
    for (const QString &section : source.sectionNames()) {
        const QRegularExpressionMatch subMatch = subName.match(section);
        const bool isSub = subMatch.hasMatch();
        if (!isSub && !objectName.match(section).hasMatch())
            continue;
        const quint16 index = quint16((isSub ? subMatch.captured(1) : section).toUInt(nullptr, 16));
        // Only objects from 0x1000 to 0xBFFF are compared; sections outside are skipped.
        if (index < 0x1000 || index > 0xBFFF)
            continue;
        // The written file names objects in lower-case four-digit hex, so a source "1A00" is
        // looked up as "1a00".
        const QString objectSection = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
        // The object type comes from the object section for sub sections too, so each sub section
        // is judged by its object.
        const int type = COHelper::string2objectCode(source.value(objectSection, QStringLiteral("ObjectType")));
        const bool structured = type == 8 || type == 9;
        // A missing object is reported once for each of its source sections, its own and each sub
        // section.
        if (!written.hasSection(objectSection)) {
            differences.append(section + QLatin1String(": object missing"));
            continue;
        }
        // Counts every section looked at, sub sections of VARs included.
        ++compared;
        if (isSub) {
            if (!structured)
                continue; // a VAR has no sub-objects
            const quint32 subIndex = subMatch.captured(2).toUInt(nullptr, 16);
            // The written sub section name is rebuilt in lower-case hex without leading zeros, so
            // a source "[2000sub01]" is looked up as "2000sub1".
            const QString difference = entryDifference(
                source, section, written, objectSection + QLatin1String("sub") + QString::number(subIndex, 16),
                subIndex == 0 && index > 0x1FFF);
            if (!difference.isEmpty())
                differences.append(difference);
            continue;
        }
        if (written.value(section, QStringLiteral("ParameterName")) != source.value(section, QStringLiteral("ParameterName")))
            differences.append(section + QLatin1String(": object name"));
        if (COHelper::string2objectCode(written.value(section, QStringLiteral("ObjectType"))) != type)
            differences.append(section + QLatin1String(": ObjectType"));
        const quint32 compact = Helper::toUInt32(source.value(section, QStringLiteral("CompactSubObj")));
        // A VAR's entries are compared directly in its object section.
        if (!structured) {
            const QString difference = entryDifference(source, section, written, section, false);
            if (!difference.isEmpty())
                differences.append(difference);
        } else if (type == 8 && compact > 0) {
            // Compact storage comes back as written-out entries of the array's type.
            if (Helper::toUInt32(written.value(section, QStringLiteral("SubNumber"))) != compact + 1)
                differences.append(section + QLatin1String(": SubNumber of compact array"));
            for (quint32 k = 1; k <= compact; ++k) {
                const QString entry = objectSection + QLatin1String("sub") + QString::number(k, 16);
                if (Helper::toUInt32(written.value(entry, QStringLiteral("DataType")))
                    != Helper::toUInt32(source.value(section, QStringLiteral("DataType"))))
                    differences.append(entry + QLatin1String(": compact entry"));
            }
        }
    }
    // A source with no object in the range must not pass as a match.
    if (compared == 0)
        differences.append(QStringLiteral("no object compared"));
    return differences;
}
// Findings of the strict CiA 306 reader of the tests (standard Python only); a failed run is
// a finding too.
QString strictEdsReader(const QStringList &arguments)
{
    // Runs the script from the test source folder with python3 and waits up to two minutes; a
    // timeout or crash is returned as a finding, and so is a non-zero exit that printed nothing.
    QProcess run;
    run.start(QStringLiteral("/usr/bin/python3"),
              QStringList{QStringLiteral(QZW_TEST_SOURCE_DIR "/edsstrict.py")} + arguments);
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the strict reader did not run: ") + run.errorString();
    // Standard output and error are joined and trimmed; callers take only an empty result as "no
    // finding".
    const QString output = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError()).trimmed();
    if (run.exitCode() != 0 && output.isEmpty())
        return QStringLiteral("the strict reader failed");
    return output;
}

// Names that the name substitution would change: "$s" and "$I" replaced, "{...}" evaluated.
const char *const literalNamesFile = "[ManufacturerObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n\n"
                                     "[2000]\nParameterName=Value $s of {1+1}\nObjectType=0x7\nDataType=0x0007\n"
                                     "AccessType=rw\nPDOMapping=0\n\n"
                                     "[2001]\nParameterName=Table {x}\nObjectType=0x9\nSubNumber=2\n\n"
                                     "[2001sub0]\nParameterName=Count $I\nDataType=0x0005\nAccessType=ro\n"
                                     "DefaultValue=1\n\n"
                                     "[2001sub1]\nParameterName=Entry {1+1}\nDataType=0x0005\nAccessType=rw\n";

} // namespace

// Each slot starts with an empty database, a temporary folder and device.eds written from
// deviceFile.
class tst_EdsImporter : public QObject
{
    Q_OBJECT

private:
    // Replaced by newDataBase; cleanup sets it to null after deleting it.
    ObjectDataBase *db = nullptr;
    QTemporaryDir *dir = nullptr;
    // Path of device.eds in the slot's folder, written from deviceFile in init; slots that need
    // other content overwrite it.
    QString devicePath;

    Sub subOf(quint16 index, quint8 subIndex)
    {
        Sub data;
        data.name = QStringLiteral("<missing>");
        db->getSubIndex(0, index, subIndex, data);
        return data;
    }
    // Collects the .eds and .dcf files below the corpus folder's eds subfolder, sorted so the data
    // rows keep a fixed order.
    static QStringList corpusFiles()
    {
        QStringList files;
        QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds"), QStringLiteral("*.dcf")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        return files;
    }
    // Each part the remark names as not read is where it says, and nothing the reader takes:
    // checked against the file's own lines, not against the reader's lists.
    static void checkUnreadNamed(const QString &path, const QString &remark)
    {
        // An empty remark means nothing went unread, so there is nothing to check.
        if (remark.isEmpty())
            return;
        // A remark ending in "(N more)" lists only part of its items, and the rest could not be
        // checked against the file.
        QVERIFY2(!remark.contains(QLatin1String(" more)")), qPrintable(remark));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read as Latin-1 so each byte is one character, with '\r' removed, so list index plus 1
        // is the file's line number.
        const QStringList lines = QString::fromLatin1(file.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        // The section each line lies in.
        QStringList sectionOf;
        // sectionOf[i] is the last header at or above line i+1; lines before any header map to an
        // empty name.
        QString current;
        for (const QString &text : lines) {
            if (text.trimmed().startsWith(QLatin1Char('[')))
                current = text.trimmed().mid(1).section(QLatin1Char(']'), 0, 0);
            sectionOf << current;
        }
        // What every reader of these files takes: names, types, values, limits, the device
        // information and the object lists.
        static const QStringList takenKeys = {"ParameterName", "ObjectType", "DataType", "AccessType", "DefaultValue",
                                              "ParameterValue", "PDOMapping", "LowLimit", "HighLimit", "SubNumber",
                                              "CompactSubObj", "ObjFlags", "Denotation", "FileVersion",
                                              "FileRevision", "CreatedBy", "ModifiedBy"};
        static const QStringList takenSections = {"DeviceInfo", "DummyUsage", "Comments", "MandatoryObjects",
                                                  "OptionalObjects", "ManufacturerObjects"};
        // Items take two forms: "line N: [Section] Key" for a single key, and "line N: section
        // [Name]" for a whole section, which may be followed by its key list.
        static const QRegularExpression keyItem(QStringLiteral("^line (\\d+): \\[([^\\]]+)\\] (\\S+)$"));
        static const QRegularExpression sectionItem(QStringLiteral("^line (\\d+): section \\[([^\\]]+)\\]"));
        // The remark's first line is its heading; the items follow, one per line.
        const QStringList items = remark.split(QLatin1Char('\n')).mid(1);
        QVERIFY(!items.isEmpty());
        for (const QString &item : items) {
            const QRegularExpressionMatch key = keyItem.match(item);
            const QRegularExpressionMatch section = sectionItem.match(item);
            QVERIFY2(key.hasMatch() || section.hasMatch(), qPrintable(item));
            const QRegularExpressionMatch &match = key.hasMatch() ? key : section;
            const int number = match.captured(1).toInt();
            // The line number must lie inside the file.
            QVERIFY2(number >= 1 && number <= lines.size(), qPrintable(item));
            const QString text = lines.at(number - 1).trimmed();
            // The named section must be the one the line actually lies in, letter case aside.
            QVERIFY2(sectionOf.at(number - 1).compare(match.captured(2), Qt::CaseInsensitive) == 0, qPrintable(item));
            // A section the reader takes must never be named as unread.
            QVERIFY2(!takenSections.contains(match.captured(2), Qt::CaseInsensitive), qPrintable(item));
            if (key.hasMatch()) {
                // The key on that line must be the named key, and not one the reader takes.
                QVERIFY2(text.section(QLatin1Char('='), 0, 0).trimmed() == key.captured(3), qPrintable(item));
                QVERIFY2(!takenKeys.contains(key.captured(3), Qt::CaseInsensitive), qPrintable(item));
            } else {
                // A section item must point at the header line itself.
                QVERIFY2(text.startsWith(QLatin1Char('[')), qPrintable(item));
            }
        }
    }
    // The old database goes first; the new one starts empty, so in round trips only the import can
    // bring the objects.
    void newDataBase()
    {
        delete db;
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
        QCoreApplication::setOrganizationName(QStringLiteral("testorg"));
    }
    void init()
    {
        // A fresh, empty database per slot, without the fixture: objects come only from the
        // imported file or from the slot itself.
        newDataBase();
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        devicePath = dir->filePath(QStringLiteral("device.eds"));
        QVERIFY(writeText(devicePath, deviceFile));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        delete dir;
        delete db;
        // Set to null so that the next init's newDataBase cannot delete it a second time.
        db = nullptr;
    }

    void objectsAndSubObjects();
    void pdoMappingTypes_data();
    void pdoMappingTypes();
    void limits();
    void compactArray();
    void compactRecordWithValues_data();
    void compactRecordWithValues();
    void dcfMode();
    void constStringsAreManagedConsts_data();
    void constStringsAreManagedConsts();
    void objectDataTypeAsInFile();
    void dcfValueCounts_data();
    void dcfValueCounts();
    void malformedValueSection_data();
    void malformedValueSection();
    void sectionsLeftOutAreNamed_data();
    void sectionsLeftOutAreNamed();
    void compactAndSkippedSectionsNamed_data();
    void compactAndSkippedSectionsNamed();
    void sectionsOutsideRangeNamed_data();
    void sectionsOutsideRangeNamed();
    void everyObjectRefusedChangesNothing_data();
    void everyObjectRefusedChangesNothing();
    void unreadPartsNamed_data();
    void unreadPartsNamed();
    void unreadPartsBounded();
    void descriptionSettings();
    void inlineCommentsAndByteOrderMark();
    void missingPdoObjects_data();
    void missingPdoObjects();
    void pdoCountBeyondRange();
    void fixedMappingFollowsGranularity();
    void reimportReplacesObjects();
    void otherHeaderKeysKept();
    void namesStayLiteral();
    void literalNamesInEveryGenerator_data();
    void literalNamesInEveryGenerator();
    void descriptionComments();
    void indexRange();
    void unreadableFileFails_data();
    void unreadableFileFails();
    void roundTripFixture();
    void roundTripExampleProject();
    void partialDummyUsage();
    void corpusImports_data();
    void corpusImports();
    void corpusRoundTrip_data();
    void corpusRoundTrip();
};

void tst_EdsImporter::objectsAndSubObjects()
{
    // ImportRun tells whether the run started and succeeded, and holds every remark in errors.
    const ImportRun run = import(db, devicePath);
    QVERIFY(run.started);
    QVERIFY(run.succeeded);
    // The full device file imports without any remark.
    QCOMPARE(run.errors, QStringList());

    // 0x5000 arrives although no object list names it.
    QCOMPARE(db->getIndexList(0, 0, 0xFFFF),
             (QList<quint16>{0x1000, 0x1001, 0x1018, 0x2000, 0x2001, 0x2002, 0x5000}));
    Object o;
    QVERIFY(db->getIndex(0, 0x1018, o));
    QCOMPARE(o.name, QStringLiteral("Identity object"));
    QCOMPARE(o.objecttype, 9);
    QVERIFY(db->getIndex(0, 0x1001, o));
    QCOMPARE(o.objecttype, 7); // no ObjectType: VAR

    // A VAR's entries become its sub-index 0.
    const Sub deviceType = subOf(0x1000, 0);
    QCOMPARE(deviceType.name, QStringLiteral("Device type"));
    QCOMPARE(deviceType.datatype, quint16(7));
    QCOMPARE(deviceType.accesstype, QStringLiteral("ro"));
    QCOMPARE(deviceType.defaultvalue, QStringLiteral("0x00000191"));
    // writedefaulttoeds is 1 where the section gives a DefaultValue, and 0 for 0x1001, which gives
    // none.
    QCOMPARE(deviceType.writedefaulttoeds, quint8(1));
    QCOMPARE(subOf(0x1001, 0).writedefaulttoeds, quint8(0));

    // Sub-object sections in any letter case, DCF values kept apart in EDS mode.
    const Sub vendor = subOf(0x1018, 1);
    QCOMPARE(vendor.name, QStringLiteral("Vendor-ID"));
    QCOMPARE(vendor.defaultvalue, QStringLiteral("0x1234"));
    QCOMPARE(vendor.currentvalue, QStringLiteral("0x5678"));
    // dcfcomponent marks a sub with a ParameterValue; 0x2000 sub-index 3 has one that is present
    // but empty and stays unmarked.
    QVERIFY(vendor.dcfcomponent);
    QCOMPARE(vendor.denotation, QStringLiteral("My vendor"));
    QVERIFY(!subOf(0x2000, 3).dcfcomponent);

    const Sub flags = subOf(0x2000, 1);
    // ObjFlags=3 sets both refuse flags.
    QVERIFY(flags.refuseread);
    QVERIFY(flags.refusewrite);

    // $NODEID expressions in the one form the generators understand.
    QCOMPARE(subOf(0x2000, 3).defaultvalue, QStringLiteral("$NODEID+0x180"));
    QCOMPARE(subOf(0x5000, 0).defaultvalue, QStringLiteral("$NODEID+1280"));

    const Sub blob = subOf(0x2002, 0);
    // DataType=0x000F is stored as 15.
    QCOMPARE(blob.datatype, quint16(15));
    QCOMPARE(blob.implementation, quint8(2));
    QCOMPARE(blob.varname, QStringLiteral("v_81940"));
}

void tst_EdsImporter::pdoMappingTypes_data()
{
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<int>("type");

    // Access type and PDOMapping decide the mapping kind: "ro" and "rwr" entries map to transmit
    // PDOs, "rww" to receive PDOs, "rw" either way, and PDOMapping=0 to none.
    QTest::newRow("ro mappable") << 1 << int(PDOMapping::TPDO);
    QTest::newRow("rww mappable") << 2 << int(PDOMapping::RPDO);
    QTest::newRow("rw mappable") << 3 << int(PDOMapping::Optional);
    QTest::newRow("ro not mappable") << 4 << int(PDOMapping::NoMapping);
    QTest::newRow("rwr mappable") << 5 << int(PDOMapping::TPDO);
}

void tst_EdsImporter::pdoMappingTypes()
{
    QFETCH(int, subIndex);
    QFETCH(int, type);
    QVERIFY(import(db, devicePath).succeeded);
    // pdomapping is compared by its numeric value against the enum.
    QCOMPARE(int(subOf(0x2000, quint8(subIndex)).pdomapping.toUInt()), type);
}

void tst_EdsImporter::limits()
{
    QVERIFY(import(db, devicePath).succeeded);
    const Sub both = subOf(0x2000, 1);
    // Both limits given: kept as written and marked to be written back.
    QVERIFY(both.limitineds);
    QCOMPARE(both.lowlimit, QStringLiteral("-10"));
    QCOMPARE(both.uplimit, QStringLiteral("10"));
    // One limit given: the other is the type's bound.
    const Sub high = subOf(0x2000, 2);
    QVERIFY(high.limitineds);
    // Only HighLimit=0x100 is given: the low limit becomes 0, the lower bound of DataType 6, while
    // the given bound keeps its hex form.
    QCOMPARE(high.lowlimit, QStringLiteral("0"));
    QCOMPARE(high.uplimit, QStringLiteral("0x100"));
    // None given: the type's full range, not written back.
    const Sub none = subOf(0x2000, 3);
    QVERIFY(!none.limitineds);
    QCOMPARE(none.lowlimit, QStringLiteral("0"));
    // No limit given on DataType 7: the full range 0 to 4294967295, in decimal.
    QCOMPARE(none.uplimit, QStringLiteral("4294967295"));
    // "0x0003" is stored as DataType 3.
    QCOMPARE(subOf(0x2000, 1).datatype, quint16(3));
}

void tst_EdsImporter::compactArray()
{
    QVERIFY(import(db, devicePath).succeeded);
    // CompactSubObj=3 gives sub-indices 0 to 3.
    QCOMPARE(db->getSubIndexList(0, 0x2001, 0), (QList<quint8>{0, 1, 2, 3}));
    const Sub count = subOf(0x2001, 0);
    // Sub-index 0 gets a generated name, the count 3 as default, read-only access and no mapping.
    QCOMPARE(count.name, QStringLiteral("Highest subindex supported"));
    QCOMPARE(count.defaultvalue, QStringLiteral("3"));
    QCOMPARE(count.accesstype, QStringLiteral("ro"));
    QCOMPARE(count.pdomapping.toUInt(), quint8(0));
    // [2001Name] names entries 1 and 3; entry 2, missing there, is named after the object plus its
    // sub-index: "Compact 2".
    QCOMPARE(subOf(0x2001, 1).name, QStringLiteral("First entry"));
    QCOMPARE(subOf(0x2001, 2).name, QStringLiteral("Compact 2"));
    QCOMPARE(subOf(0x2001, 3).name, QStringLiteral("Third entry"));
    const Sub entry = subOf(0x2001, 2);
    // Every entry takes the array's DataType, AccessType and DefaultValue; PDOMapping=1 with "rw"
    // makes it Optional.
    QCOMPARE(entry.datatype, quint16(6));
    QCOMPARE(entry.accesstype, QStringLiteral("rw"));
    QCOMPARE(entry.defaultvalue, QStringLiteral("7"));
    QCOMPARE(entry.pdomapping.toUInt(), quint8(PDOMapping::Optional));
    // Unchecked limits over the type's range, as a written-out entry (and the XDD) has them.
    QVERIFY(!entry.limitineds);
    QCOMPARE(entry.lowlimit, QStringLiteral("0"));
    QCOMPARE(entry.uplimit, QStringLiteral("65535"));
    // The count's own upper limit is 255.
    QCOMPARE(count.uplimit, QStringLiteral("255"));
}

void tst_EdsImporter::compactRecordWithValues_data()
{
    QTest::addColumn<bool>("dcf");
    QTest::newRow("EDS mode") << false;
    QTest::newRow("DCF mode") << true;
}

void tst_EdsImporter::compactRecordWithValues()
{
    // A PDO mapping RECORD in compact storage with its values, as other tools write DCFs.
    QFETCH(bool, dcf);
    const QString path = dir->filePath(QStringLiteral("mapping.dcf"));
    QVERIFY(writeText(path, "[OptionalObjects]\nSupportedObjects=1\n1=0x1600\n\n"
                            "[1600]\nParameterName=RPDO mapping parameter\nObjectType=0x09\nDataType=0x0007\n"
                            "AccessType=rw\nCompactSubObj=2\n\n"
                            "[1600Value]\nNrOfEntries=1\n1=0x2000001c\n2=0x20010020\n"));
    // The fourth argument selects DCF mode, as the two rows show.
    QVERIFY(import(db, path, 0, dcf).succeeded);
    QCOMPARE(db->getSubIndexList(0, 0x1600, 0), (QList<quint8>{0, 1, 2}));
    // The count's current value is NrOfEntries=1, although two values are listed.
    QCOMPARE(subOf(0x1600, 0).currentvalue, QStringLiteral("1"));
    // The count's default: NrOfEntries in DCF mode, CompactSubObj=2 in EDS mode.
    QCOMPARE(subOf(0x1600, 0).defaultvalue, dcf ? QStringLiteral("1") : QStringLiteral("2"));
    // A dynamic mapping: the count is written like the entries.
    QCOMPARE(subOf(0x1600, 0).accesstype, QStringLiteral("rw"));
    const Sub second = subOf(0x1600, 2);
    QCOMPARE(second.datatype, quint16(7));
    QCOMPARE(second.accesstype, QStringLiteral("rw"));
    // Each listed value becomes the entry's current value and marks it as a DCF component.
    QCOMPARE(second.currentvalue, QStringLiteral("0x20010020"));
    QVERIFY(second.dcfcomponent);
    // The value is the default in either mode: the record gives no DefaultValue.
    QCOMPARE(second.defaultvalue, QStringLiteral("0x20010020"));
}

void tst_EdsImporter::dcfMode()
{
    // In DCF mode a ParameterValue replaces the DefaultValue: 0x5678 instead of 0x1234 for 0x1018
    // sub-index 1.
    QVERIFY(import(db, devicePath, 0, true).succeeded);
    QCOMPARE(subOf(0x1018, 1).defaultvalue, QStringLiteral("0x5678"));
    // A ParameterValue that is present but empty is the configured value.
    QCOMPARE(subOf(0x2000, 3).defaultvalue, QString());
    // Without a ParameterValue the default value stays.
    QCOMPARE(subOf(0x1000, 0).defaultvalue, QStringLiteral("0x00000191"));
    QCOMPARE(subOf(0x2000, 5).defaultvalue, QStringLiteral("1.5"));
}

void tst_EdsImporter::constStringsAreManagedConsts_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("value");   // empty: no DefaultValue line
    QTest::addColumn<int>("implementation");
    QTest::addColumn<int>("size");
    // size is the value's length in bytes: "TEST DEVICE" 11, "1.0" 3, and the UTF-8 text 7, since
    // two of its five characters take two bytes each.
    QTest::newRow("const visible string") << "0x0009" << "const" << "TEST DEVICE" << 1 << 11;
    QTest::newRow("ro visible string") << "0x0009" << "ro" << "1.0" << 1 << 3;
    QTest::newRow("ro UTF-8 text") << "0x0009" << "ro" << "Gr\u00fc\u00dfe" << 1 << 7;
    // A constant octet string without a value is still a managed constant, of size 0.
    QTest::newRow("const octet string") << "0x000A" << "const" << "" << 1 << 0;
    QTest::newRow("ro string without value") << "0x0009" << "ro" << "" << 0 << 0;
    QTest::newRow("rw string") << "0x0009" << "rw" << "abc" << 0 << 0;
    // A constant number keeps the default implementation; only strings become managed constants.
    QTest::newRow("const number") << "0x0007" << "const" << "1" << 0 << 0;
}

// The stack keeps no managed string variables: a constant string, or a read-only one with its
// value, arrives as a managed constant of the value's size; anything else keeps the default
// implementation.
void tst_EdsImporter::constStringsAreManagedConsts()
{
    QFETCH(QString, dataType);
    QFETCH(QString, access);
    QFETCH(QString, value);
    // Object 0x2100 is appended to the device file, so everything else in it imports as well.
    QString section = QStringLiteral("\n[2100]\nParameterName=Text\nObjectType=0x7\nDataType=%1\nAccessType=%2\n")
                          .arg(dataType, access);
    // Without a value the DefaultValue line is left out entirely.
    if (!value.isEmpty())
        section += QStringLiteral("DefaultValue=%1\n").arg(value);
    QVERIFY(writeText(devicePath, QByteArray(deviceFile) + section.toUtf8()));
    QVERIFY(import(db, devicePath).succeeded);
    const Sub text = subOf(0x2100, 0);
    QCOMPARE(text.defaultvalue, value);
    // QTEST compares against the row's column of that name.
    QTEST(int(text.implementation), "implementation");
    QTEST(int(text.size), "size");
}

// An object section without DataType (a RECORD) stores none instead of inventing UNSIGNED8.
void tst_EdsImporter::objectDataTypeAsInFile()
{
    QVERIFY(import(db, devicePath).succeeded);
    ObjectDataBase::INDEX_DATA_T record;
    QVERIFY(db->getIndex(0, 0x2000, record));
    // 0x2000 has no DataType line, so 0 is stored.
    QCOMPARE(record.datatype, quint16(0));
    QVERIFY(db->getIndex(0, 0x2001, record));
    // The compact array 0x2001 stores its DataType 6.
    QCOMPARE(record.datatype, quint16(6));
}

void tst_EdsImporter::dcfValueCounts_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("count");
    // Of a mapping object sub-index 0 counts the mapped entries, which the section lists.
    QTest::newRow("mapping") << quint16(0x1A00)
                             << QByteArray("[1A00]\nParameterName=TPDO mapping\nObjectType=0x09\nDataType=0x0007\n"
                                           "AccessType=rw\nCompactSubObj=2\n\n"
                                           "[1A00Value]\nNrOfEntries=2\n1=0x20000020\n2=0x20010008\n")
                             << "2";
    // NrOfEntries counts the listed values; the array keeps its highest sub-index.
    QTest::newRow("array") << quint16(0x1028)
                           << QByteArray("[1028]\nParameterName=Consumers\nObjectType=0x08\nDataType=0x0007\n"
                                         "AccessType=rw\nCompactSubObj=4\nDefaultValue=0x80000000\n\n"
                                         "[1028Value]\nNrOfEntries=1\n1=0x00000081\n")
                           << "4";
}

void tst_EdsImporter::dcfValueCounts()
{
    // The count of sub-index 0 survives the import and the model check unchanged.
    QFETCH(quint16, index);
    QFETCH(QByteArray, object);
    QFETCH(QString, count);
    const QString path = dir->filePath(QStringLiteral("counts.dcf"));
    // The list names the index in lower-case hex, as "0x1a00" or "0x1028".
    QVERIFY(writeText(path, "[OptionalObjects]\nSupportedObjects=1\n1=0x" + QByteArray::number(index, 16) + "\n\n" + object));
    QVERIFY(import(db, path, 0, true).succeeded);
    QCOMPARE(subOf(index, 0).defaultvalue, count);
    // A mapping's count is written like its entries (here a dynamic mapping); an array's
    // highest sub-index is read only.
    QCOMPARE(subOf(index, 0).accesstype,
             COHelper::isPdoMappingIndex(index) ? QStringLiteral("rw") : QStringLiteral("ro"));
    QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    ModelChecker checker;
    bool corrected = false;
    // The check may correct the project; whether it did is not asserted, only that the counts and
    // first entries remain as imported.
    checker.checkCANopenLine(0, db, &corrected);
    QCOMPARE(subOf(index, 0).defaultvalue, count);
    // Sub-index 1 keeps the first listed value of its row.
    QCOMPARE(subOf(index, 1).defaultvalue, QByteArray(object).contains("0x00000081") ? QStringLiteral("0x00000081")
                                                                                     : QStringLiteral("0x20000020"));
}

void tst_EdsImporter::malformedValueSection_data()
{
    QTest::addColumn<QByteArray>("values");
    // Each row contradicts CompactSubObj=2 or the value section's own form: a count above 2, a
    // count that is no number or missing, an entry at sub-index 3, or one at sub-index 0.
    QTest::newRow("count above CompactSubObj") << QByteArray("NrOfEntries=3\n1=0x1\n2=0x2\n");
    QTest::newRow("count not a number") << QByteArray("NrOfEntries=two\n1=0x1\n");
    QTest::newRow("count missing") << QByteArray("1=0x1\n");
    QTest::newRow("entry beyond the object") << QByteArray("NrOfEntries=1\n3=0x1\n");
    QTest::newRow("sub-index 0 listed") << QByteArray("NrOfEntries=1\n0=0x1\n");
}

void tst_EdsImporter::malformedValueSection()
{
    // A value section that contradicts its object fails the import, naming file and section,
    // and leaves the project as it was.
    QFETCH(QByteArray, values);
    const QString path = dir->filePath(QStringLiteral("bad.dcf"));
    QVERIFY(writeText(path, "[OptionalObjects]\nSupportedObjects=1\n1=0x1600\n\n"
                            "[1600]\nParameterName=RPDO mapping\nObjectType=0x09\nDataType=0x0007\n"
                            "AccessType=rw\nCompactSubObj=2\n\n[1600Value]\n" + values));
    // A project object that must survive the failed import.
    Object kept;
    kept.name = QStringLiteral("kept");
    kept.objecttype = 7;
    QVERIFY(db->addIndex(0, 0x2000, kept));
    const ImportRun run = import(db, path, 0, true);
    QVERIFY(!run.succeeded);
    // Exactly one error, naming both the file path and the value section.
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(path) && run.errors.first().contains(QLatin1String("[1600Value]")),
             qPrintable(run.errors.first()));
    // Nothing of the file arrives, the default PDO objects neither: only 0x2000 is left.
    QCOMPARE(db->getIndexList(0), (QList<quint16>{0x2000}));
}

void tst_EdsImporter::sectionsLeftOutAreNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    // Every sub-object of the line afterwards: "index/sub name=default".
    QTest::addColumn<QStringList>("objects");
    // Line numbers the remark names.
    QTest::addColumn<QList<int>>("remarkLines");
    // The project's own 0x1000, which every row expects untouched.
    const QString kept = QStringLiteral("1000/0 Device type=0x191");
    const QByteArray record = "[3001]\nParameterName=R\nObjectType=0x9\nSubNumber=2\n"
                              "[3001sub0]\nParameterName=N\nDataType=0x5\nAccessType=ro\nDefaultValue=1\n";
    // An ObjectType that is no object type: [1000] is left out and the project's 0x1000 stays.
    QTest::newRow("unknown object type") << QByteArray("[1000]\nObjectType=0x99\nParameterName=\xc3\xbf\xc3\xbe\n")
                                         << QStringList{kept} << QList<int>{1};
    // A VAR without DataType is left out the same way.
    QTest::newRow("VAR without data type") << QByteArray("[1000]\nParameterName=X\nAccessType=ro\n")
                                           << QStringList{kept} << QList<int>{1};
    // "sub001" is read as sub-index 1, without a remark.
    QTest::newRow("sub-index with leading zeros")
        << record + "[3001sub001]\nParameterName=E\nDataType=0x7\nAccessType=rw\nDefaultValue=2\n"
        << QStringList{kept, QStringLiteral("3001/0 N=1"), QStringLiteral("3001/1 E=2")} << QList<int>{};
    QTest::newRow("sub-index beyond FF")
        << record + "[3001sub1FF]\nParameterName=E\nDataType=0x7\n"
        << QStringList{kept, QStringLiteral("3001/0 N=1")} << QList<int>{10};
    QTest::newRow("sub-object without data type")
        << record + "[3001sub1]\nParameterName=E\n"
        << QStringList{kept, QStringLiteral("3001/0 N=1")} << QList<int>{10};
    // A sub section whose object has no section of its own.
    QTest::newRow("sub-section without object") << QByteArray("[3002sub1]\nParameterName=E\nDataType=0x7\n")
                                                << QStringList{kept} << QList<int>{1};
    QTest::newRow("listed without section") << QByteArray("[OptionalObjects]\nSupportedObjects=1\n1=0x3003\n")
                                            << QStringList{kept} << QList<int>{3};
    QTest::newRow("unknown access type")
        << QByteArray("[3000]\nParameterName=A\nObjectType=0x7\nDataType=0x7\nAccessType=xyz\nDefaultValue=1\n")
        << QStringList{kept} << QList<int>{1};
    QTest::newRow("unknown access type of a sub-object")
        << record + "[3001sub1]\nParameterName=E\nDataType=0x7\nAccessType=xyz\n"
        << QStringList{kept, QStringLiteral("3001/0 N=1")} << QList<int>{10};
    // "RW" and "Const" are accepted in any letter case, so there is no remark.
    QTest::newRow("access types in any case")
        << record + "[3001sub1]\nParameterName=E\nDataType=0x7\nAccessType=RW\nDefaultValue=2\n"
                    "[3001sub2]\nParameterName=F\nDataType=0x7\nAccessType=Const\nDefaultValue=3\n"
        << QStringList{kept, QStringLiteral("3001/0 N=1"), QStringLiteral("3001/1 E=2"), QStringLiteral("3001/2 F=3")}
        << QList<int>{};
    // A compact ARRAY stays of one type; its names beyond the count and a count beyond 254
    // are named.
    const QByteArray compact = "[3002]\nParameterName=C\nObjectType=0x8\nDataType=0x7\nAccessType=rw\nDefaultValue=1\n"
                               "CompactSubObj=3\n";
    const QStringList compactSubs = {kept, QStringLiteral("3002/0 Highest subindex supported=3"), QStringLiteral("3002/1 C 1=1"),
                                     QStringLiteral("3002/2 C 2=1"), QStringLiteral("3002/3 C 3=1")};
    QTest::newRow("compact entry of another type")
        << compact + "[3002sub2]\nParameterName=X\nDataType=0x6\nAccessType=rw\nDefaultValue=2\n" << compactSubs
        << QList<int>{8};
    QTest::newRow("compact entry of its own type")
        << compact + "[3002sub2]\nParameterName=X\nDataType=0x7\nAccessType=rw\nDefaultValue=2\n" << compactSubs
        << QList<int>{8};
    QStringList named = compactSubs;
    named[2] = QStringLiteral("3002/1 First=1");
    QTest::newRow("compact name beyond the count")
        << compact + "[3002Name]\nNrOfEntries=2\n1=First\n5=Fifth\n" << named << QList<int>{11};
    QStringList widest = {kept, QStringLiteral("3002/0 Highest subindex supported=254")};
    for (int sub = 1; sub <= 254; ++sub)
        widest << QStringLiteral("3002/%1 C %1=1").arg(sub);
    QTest::newRow("CompactSubObj beyond 254")
        << QByteArray(compact).replace("CompactSubObj=3", "CompactSubObj=0xFF") << widest << QList<int>{1};
    // An ARRAY or RECORD that comes with no sub-object is named, unless the file says it has
    // none (SubNumber=0, as the generator writes an empty one).
    QTest::newRow("ARRAY without sub-objects or CompactSubObj")
        << QByteArray("[3003]\nParameterName=Valve % open\nObjectType=0x8\nDataType=0x0008\nAccessType=rw\n"
                      "DefaultValue=\nPDOMapping=0\n")
        << QStringList{kept, QStringLiteral("3003 empty")} << QList<int>{1};
    QTest::newRow("RECORD counting sub-objects it lacks")
        << QByteArray("[3001]\nParameterName=R\nObjectType=0x9\nSubNumber=2\n")
        << QStringList{kept, QStringLiteral("3001 empty")} << QList<int>{1};
    QTest::newRow("RECORD whose sub-objects are all left out")
        << record.left(record.indexOf("[3001sub0]")) + "[3001sub0]\nParameterName=N\n"
        << QStringList{kept, QStringLiteral("3001 empty")} << QList<int>{1, 5};
    // SubNumber=0 states the emptiness, so there is no remark.
    QTest::newRow("ARRAY stating SubNumber=0")
        << QByteArray("[3003]\nParameterName=Empty\nObjectType=0x8\nDataType=0x0007\nSubNumber=0\n")
        << QStringList{kept, QStringLiteral("3003 empty")} << QList<int>{};
    // CompactSubObj=1 without a DefaultValue gives one entry with an empty default.
    QTest::newRow("ARRAY in compact storage")
        << QByteArray("[3003]\nParameterName=C\nObjectType=0x8\nDataType=0x0007\nAccessType=ro\nCompactSubObj=1\n")
        << QStringList{kept, QStringLiteral("3003/0 Highest subindex supported=1"), QStringLiteral("3003/1 C 1=")}
        << QList<int>{};
    QTest::newRow("section twice, key twice")
        << QByteArray("[3000]\nParameterName=A\nDataType=0x7\nAccessType=rw\nDefaultValue=1\nDefaultValue=1\n"
                      "[3000]\nDefaultValue=2\n")
        << QStringList{kept, QStringLiteral("3000/0 A=2")} << QList<int>{6, 7, 8};
}

void tst_EdsImporter::sectionsLeftOutAreNamed()
{
    // A section that cannot be read is left out on its own, never replaces what the project
    // holds, and is named with its line in one remark of an import that goes through; a file
    // whose every section was left out yields nothing and fails after the same remark.
    QFETCH(QByteArray, text);
    QFETCH(QStringList, objects);
    QFETCH(QList<int>, remarkLines);
    // 0x1000 with DataType 7 and default 0x191, which no left-out [1000] may replace.
    Object device;
    device.name = QStringLiteral("Device type");
    device.objecttype = 7;
    device.datatype = 7;
    QVERIFY(db->addIndex(0, 0x1000, device));
    Sub deviceSub;
    deviceSub.name = device.name;
    deviceSub.datatype = 7;
    deviceSub.defaultvalue = QStringLiteral("0x191");
    QVERIFY(db->addSubIndex(0, 0x1000, 0, deviceSub));
    QVERIFY(writeText(devicePath, text));

    ImportRun run = import(db, devicePath);
    // More than the kept 0x1000 means the file brought something.
    const bool yields = objects.size() > 1;
    QCOMPARE(run.succeeded, yields);
    if (!yields) {
        QVERIFY(!run.errors.isEmpty());
        // takeLast removes the final failure message, so the remaining errors are the single
        // remark checked below.
        QVERIFY2(run.errors.takeLast().startsWith(QStringLiteral("No object of %1 could be imported").arg(devicePath)),
                 qPrintable(run.errors.join(QLatin1Char('\n'))));
    }
    QStringList found;
    for (const quint16 index : db->getIndexList(0)) {
        const QList<quint8> subs = db->getSubIndexList(0, index);
        // An object kept with no sub-object is listed on its own.
        if (subs.isEmpty())
            found << QStringLiteral("%1 empty").arg(index, 4, 16, QLatin1Char('0'));
        for (const quint8 sub : subs) {
            const Sub data = subOf(index, sub);
            // Index as four-digit hex, sub-index in decimal.
            found << QStringLiteral("%1/%2 %3=%4").arg(index, 4, 16, QLatin1Char('0')).arg(sub).arg(data.name,
                                                                                                  data.defaultvalue);
        }
    }
    QCOMPARE(found, objects);
    // The left-out [1000] did not change the stored DataType either.
    QCOMPARE(subOf(0x1000, 0).datatype, quint16(7));
    if (remarkLines.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    QCOMPARE(run.errors.size(), 1);
    const QString remark = run.errors.first();
    // One remark, naming the file and the number of items.
    QVERIFY2(remark.contains(devicePath) && remark.contains(QStringLiteral("%1 section(s) or line(s)").arg(remarkLines.size())),
             qPrintable(remark));
    for (const int number : remarkLines)
        QVERIFY2(remark.contains(QStringLiteral("line %1: ").arg(number)), qPrintable(remark));
}

void tst_EdsImporter::compactAndSkippedSectionsNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    // Every sub-object of the line afterwards: "index/sub name=default access".
    QTest::addColumn<QStringList>("objects");
    // The remark's lines, in order; none for a file that must import without one.
    QTest::addColumn<QStringList>("remarks");
    const QByteArray compact = "[3002]\nParameterName=C\nObjectType=0x8\nDataType=0x7\nAccessType=rw\nDefaultValue=1\n"
                               "CompactSubObj=3\n";
    // The expected entries carry access types: the count is "ro", the entries the array's "rw".
    const QStringList compactSubs = {QStringLiteral("3002/0 Highest subindex supported=3 ro"),
                                     QStringLiteral("3002/1 C 1=1 rw"), QStringLiteral("3002/2 C 2=1 rw"),
                                     QStringLiteral("3002/3 C 3=1 rw")};
    const auto again = [](int sub, const char *kind) {
        return QStringLiteral("line 8: section [3002sub%1] gives sub-index %1 again, which its compact %2 [3002] "
                              "(CompactSubObj=3) gives first; the compact entry was kept and the section left out.")
            .arg(sub)
            .arg(QLatin1String(kind));
    };

    // The compact storage states sub-indices 0 to 3 first; a section of its own for one of
    // them, or for one beyond, is left out whatever it gives.
    QTest::newRow("compact entry with other access")
        << compact + "[3002sub2]\nParameterName=C 2\nDataType=0x7\nAccessType=ro\nDefaultValue=1\n" << compactSubs
        << QStringList{again(2, "ARRAY")};
    QTest::newRow("compact entry with other default")
        << compact + "[3002sub1]\nParameterName=C 1\nDataType=0x7\nAccessType=rw\nDefaultValue=9\n" << compactSubs
        << QStringList{again(1, "ARRAY")};
    QTest::newRow("compact sub-index 0 of its own")
        << compact + "[3002sub0]\nParameterName=N\nDataType=0x5\nAccessType=rw\nDefaultValue=4\n" << compactSubs
        << QStringList{again(0, "ARRAY")};
    QTest::newRow("compact entry of another type")
        << compact + "[3002sub2]\nParameterName=X\nDataType=0x6\nAccessType=rw\nDefaultValue=2\n" << compactSubs
        << QStringList{"line 8: section [3002sub2] gives DataType 0x0006 against the DataType 0x0007 of its compact "
                       "ARRAY [3002] (CompactSubObj=3); the ARRAY's type was kept and the section left out."};
    QTest::newRow("section beyond CompactSubObj")
        << compact + "[3002sub4]\nParameterName=D\nDataType=0x7\nAccessType=rw\nDefaultValue=4\n" << compactSubs
        << QStringList{"line 8: section [3002sub4] lies beyond the 3 entries of its compact ARRAY [3002] "
                       "(CompactSubObj=3), whose sub-index 0 holds 3, and was left out."};
    QTest::newRow("compact RECORD with a section of its own")
        << QByteArray(compact).replace("ObjectType=0x8", "ObjectType=0x9")
               + "[3002sub3]\nParameterName=C 3\nDataType=0x7\nAccessType=ro\nDefaultValue=1\n"
        << compactSubs << QStringList{again(3, "RECORD")};
    QTest::newRow("CompactSubObj that is no number")
        << QByteArray(compact).replace("CompactSubObj=3", "CompactSubObj=three")
               + "[3002sub1]\nParameterName=E\nDataType=0x7\nAccessType=rw\nDefaultValue=1\n"
        << QStringList()
        << QStringList{"line 1: section [3002] was left out: CompactSubObj \"three\" is no number of entries.",
                       "line 8: section [3002sub1] belongs to the object [3002], which was left out, and was left "
                       "out with it."};
    QTest::newRow("sub-sections of an object left out")
        << QByteArray("[3001]\nParameterName=R\nObjectType=0x99\n"
                      "[3001sub0]\nParameterName=N\nDataType=0x5\nAccessType=ro\nDefaultValue=1\n")
        << QStringList()
        << QStringList{"line 1: section [3001] was left out: ObjectType \"0x99\" is no object type.",
                       "line 4: section [3001sub0] belongs to the object [3001], which was left out, and was left "
                       "out with it."};
    QTest::newRow("names and values of no compact object")
        << QByteArray("[3001]\nParameterName=R\nObjectType=0x9\n"
                      "[3001sub0]\nParameterName=N\nDataType=0x5\nAccessType=ro\nDefaultValue=1\n"
                      "[3001Name]\n1=First\n[3003Value]\nNrOfEntries=1\n1=2\n")
        << QStringList{QStringLiteral("3001/0 N=1 ro")}
        << QStringList{"line 9: section [3001Name] belongs to no compact ARRAY or RECORD [3001] and was left out.",
                       "line 11: section [3003Value] belongs to no compact ARRAY or RECORD [3003] and was left out."};

    // Entry 1 shows its current value 0x5 in brackets.
    QStringList valued = compactSubs;
    valued[1] += QStringLiteral(" (0x5)");
    QTest::newRow("value of an entry given twice")
        << compact + "[3002Value]\nNrOfEntries=1\n1=0x5\n01=0x6\n" << valued
        << QStringList{"line 11: [3002Value] 01 gives entry 1 again, which 1 on line 10 gives first; it was left out."};

    // With Lines=1 only Line1 is read; Line2 and Line01 are named, so unlike "01" in a value
    // section, "Line01" is not taken as Line1.
    QTest::newRow("comment line beyond the count")
        << QByteArray("[Comments]\nLines=1\nLine1=a\nLine2=b\nLine01=c\n") << QStringList()
        << QStringList{"line 4: [Comments] Line2 lies beyond the 1 comment line(s) read (Lines=1) and was left out.",
                       "line 5: [Comments] Line01 lies beyond the 1 comment line(s) read (Lines=1) and was left out."};

    // Plain paths.
    QTest::newRow("comment lines as counted") << QByteArray("[Comments]\nLines=2\nLine1=a\nLine2=b\n") << QStringList()
                                              << QStringList();
    // "01" alone is read as entry 1, without a remark.
    QTest::newRow("value of an entry with a leading zero")
        << compact + "[3002Value]\nNrOfEntries=1\n01=0x5\n" << valued << QStringList();
    // [3002Name] renames entry 2 only.
    QTest::newRow("compact array with its names")
        << compact + "[3002Name]\nNrOfEntries=1\n2=Second\n"
        << QStringList{compactSubs[0], compactSubs[1], QStringLiteral("3002/2 Second=1 rw"), compactSubs[3]}
        << QStringList();
    // CompactSubObj 0 or empty is no compact storage, so the sub sections are read as written.
    for (const char *count : {"CompactSubObj=0", "CompactSubObj="}) {
        QTest::newRow(count) << QByteArray(compact).replace("CompactSubObj=3", count)
                                    + "[3002sub0]\nParameterName=N\nDataType=0x5\nAccessType=ro\nDefaultValue=1\n"
                                      "[3002sub1]\nParameterName=E\nDataType=0x7\nAccessType=rw\nDefaultValue=5\n"
                             << QStringList{QStringLiteral("3002/0 N=1 ro"), QStringLiteral("3002/1 E=5 rw")}
                             << QStringList();
    }
}

void tst_EdsImporter::compactAndSkippedSectionsNamed()
{
    // A sub-index the file gives twice keeps its first statement, and every section left out
    // is named with its line and what was done, in one remark.
    QFETCH(QByteArray, text);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, remarks);
    QVERIFY(writeText(devicePath, text));
    ImportRun run = import(db, devicePath);
    // A file of nothing but sections left out yields nothing: the same remark, then the failure.
    const bool yields = !objects.isEmpty() || text.contains("[Comments]");
    QCOMPARE(run.succeeded, yields);
    if (!yields) {
        QVERIFY(!run.errors.isEmpty());
        QVERIFY2(run.errors.takeLast().startsWith(QStringLiteral("No object of %1 could be imported").arg(devicePath)),
                 qPrintable(run.errors.join(QLatin1Char('\n'))));
    }
    QStringList found;
    for (const quint16 index : db->getIndexList(0)) {
        for (const quint8 sub : db->getSubIndexList(0, index)) {
            const Sub data = subOf(index, sub);
            // Each sub-object is listed with its access type and, in brackets, any current value.
            found << QStringLiteral("%1/%2 %3=%4 %5")
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(sub)
                             .arg(data.name, data.defaultvalue, data.accesstype)
                         + (data.currentvalue.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(data.currentvalue));
        }
    }
    QCOMPARE(found, objects);
    if (remarks.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    // The whole remark is compared: count, file path and items in order.
    QCOMPARE(run.errors, QStringList{QStringLiteral("%1 section(s) or line(s) of %2 were left out or read once:\n%3")
                                         .arg(remarks.size())
                                         .arg(devicePath, remarks.join(QLatin1Char('\n')))});
}

void tst_EdsImporter::sectionsOutsideRangeNamed_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("named");
    // Indices below 0x1000 are left out and named; 0x1000 up to 0xFFFF are imported, C000 and FFFF
    // included.
    QTest::newRow("data type 0005") << "0005" << true;
    QTest::newRow("0FFF") << "0FFF" << true;
    QTest::newRow("1000") << "1000" << false;
    QTest::newRow("BFFF") << "BFFF" << false;
    QTest::newRow("C000") << "C000" << false;
    QTest::newRow("FFFF") << "FFFF" << false;
}

void tst_EdsImporter::sectionsOutsideRangeNamed()
{
    QFETCH(QString, section);
    QFETCH(bool, named);
    QVERIFY(writeText(devicePath, "[2000]\nParameterName=A\nObjectType=0x7\nDataType=0x7\nAccessType=rw\n\n[" + section.toLatin1()
                                      + "]\nParameterName=B\nObjectType=0x7\nDataType=0x7\nAccessType=ro\n"));
    const ImportRun run = import(db, devicePath);
    QVERIFY(run.succeeded);
    const quint16 index = quint16(section.toUInt(nullptr, 16));
    // The index is present exactly when it is not named.
    QCOMPARE(db->hasIndex(0, index), !named);
    if (!named) {
        QCOMPARE(run.errors, QStringList());
        return;
    }
    // Named as the object list names its rows outside the range.
    QCOMPARE(run.errors.size(), 1);
    // The count "1 line(s)" and the range "0x1000 to 0xffff" are part of the fixed wording.
    QCOMPARE(run.errors.first(), QStringLiteral("1 line(s) of %1 lie outside the objects 0x1000 to 0xffff and were left "
                                                "out:\nline 7: section [%2]")
                                     .arg(devicePath, section));
}

void tst_EdsImporter::everyObjectRefusedChangesNothing_data()
{
    QTest::addColumn<QByteArray>("objects");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("named"); // in the remarks before the failure
    // Another device's header, which only a file that gives an object may bring.
    QTest::newRow("data type that is none")
        << QByteArray("[OptionalObjects]\nSupportedObjects=1\n1=0x3060\n[3060]\nParameterName=Bad type\n"
                      "ObjectType=0x7\nDataType=0xZZ\nAccessType=rw\nDefaultValue=5\n")
        << false << "line 13: section [3060] was left out: DataType \"0xZZ\" is no data type.";
    QTest::newRow("object outside the range")
        << QByteArray("[0800]\nParameterName=Low\nObjectType=0x7\nDataType=0x7\nAccessType=rw\n") << false
        << "lie outside the objects 0x1000 to 0xffff and were left out:\nline 10: section [0800]";
    QTest::newRow("listed object without a section")
        << QByteArray("[OptionalObjects]\nSupportedObjects=1\n1=0x3060\n") << false
        << "line 12: [OptionalObjects] lists 0x3060, which has no section; it was left out.";
    QTest::newRow("sub-object without its object")
        << QByteArray("[3060sub1]\nParameterName=E\nDataType=0x7\n") << false
        << "line 10: section [3060sub1] has no object section [3060] and was left out.";
    // Plain paths: a header alone, and a header with one object beside one refused.
    QTest::newRow("header only") << QByteArray("[OptionalObjects]\nSupportedObjects=0\n") << true << QString();
    QTest::newRow("one object kept")
        << QByteArray("[3060]\nParameterName=Bad type\nObjectType=0x7\nDataType=0xZZ\n"
                      "[3061]\nParameterName=Good\nObjectType=0x7\nDataType=0x5\nAccessType=rw\n")
        << true << "line 10: section [3060] was left out";
}

void tst_EdsImporter::everyObjectRefusedChangesNothing()
{
    QFETCH(QByteArray, objects);
    QFETCH(bool, taken);
    QFETCH(QString, named);
    // The header's 8 lines plus the blank line added below put the first object line at 10.
    const QByteArray header = "[FileInfo]\nFileName=nothing.eds\n[DeviceInfo]\nVendorName=Other vendor\n"
                              "ProductName=Other product\n[Comments]\nLines=1\nLine1=A comment that must not arrive\n";
    QVERIFY(writeText(devicePath, header + "\n" + objects));
    // The project's own comment, vendor and product, which stay when nothing is taken.
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("Mine\n")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("My vendor")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("My product")));
    Object own;
    own.name = QStringLiteral("Own");
    // The project's own 0x2000, which must be the only object after a failed import.
    QVERIFY(db->addIndex(0, 0x2000, own));

    ImportRun run = import(db, devicePath);
    QCOMPARE(run.succeeded, taken);
    // When the file yields an object, its header replaces the project's.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("VendorName")),
             taken ? QStringLiteral("Other vendor") : QStringLiteral("My vendor"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("ProductName")),
             taken ? QStringLiteral("Other product") : QStringLiteral("My product"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("Comment")),
             taken ? QStringLiteral("A comment that must not arrive\n") : QStringLiteral("Mine\n"));
    if (!taken) {
        // On failure only 0x2000 remains: no PDO object or other object was added.
        QCOMPARE(db->getIndexList(0), QList<quint16>{0x2000});
        QVERIFY(!run.errors.isEmpty());
        // takeLast removes the final failure message; the remarks before it are searched below.
        QCOMPARE(run.errors.takeLast(), QStringLiteral("No object of %1 could be imported, so nothing of it was taken, "
                                                       "its comment and device information neither; the project is "
                                                       "left as it was.")
                                            .arg(devicePath));
    }
    const QString remarks = run.errors.join(QLatin1Char('\n'));
    // An empty expected text means no remark may mention "left out" at all.
    QVERIFY2(named.isEmpty() ? !remarks.contains(QLatin1String("left out")) : remarks.contains(named),
             qPrintable(remarks));
}

void tst_EdsImporter::unreadPartsNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("unread"); // the remark's items, in order; none: no remark
    const QByteArray var = "[3000]\nParameterName=A\nObjectType=0x7\nDataType=0x7\nAccessType=rw\nDefaultValue=1\n";
    // NodeID 5 differs from the line's node-ID 7 set by the test, so both keys are named with the
    // section.
    QTest::newRow("commissioning of a DCF")
        << "[DeviceComissioning]\nNodeID=5\nBaudrate=250\n" + var
        << QStringList{"line 1: section [DeviceComissioning] (NodeID, Baudrate)"};
    // A section with keys lists them in brackets; an empty one is named alone.
    QTest::newRow("vendor section") << var + "[VendorTools]\nTool=x\n\n[Empty]\n"
                                    << QStringList{"line 7: section [VendorTools] (Tool)", "line 10: section [Empty]"};
    // Keys are named in their own letter case, "unit" as written.
    QTest::newRow("keys of a sub-object")
        << QByteArray("[3050]\nParameterName=R\nObjectType=0x9\nSubNumber=2\n"
                      "[3050sub0]\nParameterName=N\nDataType=0x5\nAccessType=ro\nDefaultValue=1\n"
                      "[3050sub1]\nParameterName=Voltage\nObjectType=0x7\nDataType=0x4\nAccessType=rw\n"
                      "Factor=0.1\nunit=mV\nDescription=Supply voltage\nDefaultValue=0\n")
        << QStringList{"line 15: [3050sub1] Factor", "line 16: [3050sub1] unit", "line 17: [3050sub1] Description"};
    QTest::newRow("key of an object") << var + "Unit=s\n" << QStringList{"line 7: [3000] Unit"};
    // LastEDS is unread, while the lower-case "fileversion" is taken.
    QTest::newRow("file information of a DCF")
        << "[FileInfo]\nFileName=a.dcf\nLastEDS=a.eds\nfileversion=1\n" + var
        << QStringList{"line 3: [FileInfo] LastEDS"};
    // The node-ID the line has is no loss: an EDS written from the line states it so.
    QTest::newRow("commissioning of the line's node-ID")
        << "[DeviceComissioning]\nNodeID=0x7\nBaudrate=250\n" + var << QStringList{"line 3: [DeviceComissioning] Baudrate"};
    // NodeID=7 alone loses nothing, so there is no remark.
    QTest::newRow("the line's node-ID alone") << "[DeviceComissioning]\nNodeID=7\n" + var << QStringList();

    // Plain paths: every key the reader takes, in any case.
    QTest::newRow("every key taken")
        << QByteArray("[FileInfo]\nFileName=a.eds\nFileVersion=1\nFileRevision=2\nEDSVersion=4.0\nDescription=EDS\n"
                      "CreationTime=10:00AM\nCreationDate=01-01-2020\nCreatedBy=A\nModificationTime=10:00AM\n"
                      "ModificationDate=01-01-2020\nModifiedBy=B\n"
                      "[DeviceInfo]\nVendorName=V\nVendorNumber=1\nSimpleBootUpSlave=1\nCompactPDO=0\nOwnKey=1\n"
                      "[DummyUsage]\nDummy0010=1\n[Comments]\nLines=1\nLine1=c\n"
                      "[MandatoryObjects]\nSupportedObjects=1\n1=0x3000\n"
                      "[3000]\nParametername=A\nObjectType=0x7\nDataType=0x7\nAccessType=rw\nDefaultValue=1\n"
                      "ParameterValue=2\nPDOMapping=1\nLowLimit=0\nHighLimit=9\nObjFlags=1\nDenotation=d\n"
                      "[3002]\nParameterName=C\nObjectType=0x8\nDataType=0x7\nAccessType=rw\nCompactSubObj=2\n"
                      "SubNumber=3\n[3002Name]\nNrOfEntries=1\n1=First\n[3002Value]\nNrOfEntries=1\n1=3\n")
        << QStringList();
    // What the parser or the range left out is named there, not again as unread.
    QTest::newRow("section left out") << var + "[3001]\nParameterName=B\nObjectType=0x99\nUnit=s\n" << QStringList();
    // [0800] lies below the range, and its Unit is named there, not as unread.
    QTest::newRow("section outside the range") << var + "[0800]\nParameterName=B\nDataType=0x7\nUnit=s\n"
                                               << QStringList();
}

void tst_EdsImporter::unreadPartsNamed()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, unread);
    QVERIFY(writeText(devicePath, text));
    // The line's node-ID 7, against which a DeviceComissioning NodeID is compared.
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("7")));
    const ImportRun run = import(db, devicePath);
    QVERIFY(run.succeeded);
    // 0x3050 is the object of the row that has no 0x3000.
    QVERIFY(db->hasIndex(0, 0x3000) || db->hasIndex(0, 0x3050));
    // The heading counts its items and names the file.
    const QString prefix = QStringLiteral("%1 section(s) or key(s) of %2 were not read; the project keeps nothing of "
                                          "them:\n")
                               .arg(unread.size())
                               .arg(devicePath);
    QStringList found;
    // Remarks of other kinds, such as those about left-out sections, are ignored here.
    for (const QString &remark : run.errors) {
        if (remark.contains(QLatin1String("were not read")))
            found << remark;
    }
    if (unread.isEmpty()) {
        QCOMPARE(found, QStringList());
        return;
    }
    // One remark for the whole file.
    QCOMPARE(found, QStringList{prefix + unread.join(QLatin1Char('\n'))});
}

void tst_EdsImporter::unreadPartsBounded()
{
    // A huge file is named in a few lines: the first keys of a section, the first parts of the
    // file, and the count of the rest.
    QByteArray text = "[VendorTools]\n";
    for (int k = 0; k < 1000; ++k)
        text += "Key" + QByteArray::number(k) + "=1\n";
    for (int index = 0x3000; index < 0x3064; ++index)
        text += "[" + QByteArray::number(index, 16) + "]\nParameterName=A\nDataType=0x7\nAccessType=rw\nUnit=s\n";
    QVERIFY(writeText(devicePath, text));
    const ImportRun run = import(db, devicePath);
    QVERIFY(run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    const QString remark = run.errors.first();
    // 101 items: the section plus the 100 Unit keys.
    QVERIFY2(remark.startsWith(QStringLiteral("101 section(s) or key(s) of %1 were not read").arg(devicePath)),
             qPrintable(remark));
    // A section's key list shows its first five keys and counts the other 995.
    QVERIFY2(remark.contains(QLatin1String("line 1: section [VendorTools] (Key0, Key1, Key2, Key3, Key4 and 995 more "
                                           "key(s))\nline 1006: [3000] Unit\n")),
             qPrintable(remark));
    // Twenty items are written out and the other 81 counted.
    QVERIFY2(remark.endsWith(QLatin1String("\n(81 more)")), qPrintable(remark));
    // Heading, 20 items and the "(81 more)" line make 22 lines, so 21 line breaks.
    QCOMPARE(remark.count(QLatin1Char('\n')), 21);
}

void tst_EdsImporter::descriptionSettings()
{
    // What the file says is stored, an empty value too; keys it leaves out change nothing.
    QVERIFY(db->setDescriptionSetting(QStringLiteral("OrderCode"), QStringLiteral("old")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("FileRevision"), QStringLiteral("9")));
    QVERIFY(db->setDescriptionSetting(QStringLiteral("Dummy0003"), QStringLiteral("1")));
    QVERIFY(import(db, devicePath).succeeded);
    // FileVersion comes from the file; FileRevision, absent from it, keeps 9.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("FileVersion")), QStringLiteral("2"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("FileRevision")), QStringLiteral("9"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("CreatedBy")), QStringLiteral("Someone, somewhere"));
    // The quotes are part of the value.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("ModifiedBy")), QStringLiteral("\"quoted\""));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Vendor; GmbH"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Box, Mk 1,  large"));
    // "OrderCode=" stores an empty value, replacing "old".
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("OrderCode")), QString());
    // The file's "NrOfRxPdo" is stored under the key NrOfRXPDO.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("NrOfRXPDO")), QStringLiteral("0"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("Dummy0002")), QStringLiteral("1"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("Dummy0003")), QStringLiteral("1"));
    // The comment lines are joined, each ending in '\n'.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("Comment")), QStringLiteral("first\nsecond; more\n"));

    // Into another line: the line's own items.
    QVERIFY(db->addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(import(db, devicePath, 3).succeeded);
    // Description settings are read for the current line.
    db->setCurrentLine(3);
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Vendor; GmbH"));
    QVERIFY(db->hasIndex(3, 0x2000));
}

void tst_EdsImporter::inlineCommentsAndByteOrderMark()
{
    // A comment after a number or keyword is no part of it; a byte-order mark goes, also
    // before Windows-1252 text, which is named.
    QVERIFY(writeText(devicePath,
                      "\xEF\xBB\xBF[FileInfo]\nFileVersion=3 ; third\nCreatedBy=M\xFCller; Lab\n"
                      "[DeviceInfo]\nNrOfRXPDO=1 ; one\nNrOfTXPDO=0\n"
                      "[Comments]\nLines=2 ; two lines\nLine1=first\nLine2=second ; kept\n"
                      "[2000]\nParameterName=Value; with semicolon\nObjectType=0x7 ; VAR\nDataType=0x0007 ; U32\n"
                      "AccessType=rw ; read-write\nDefaultValue=5\nPDOMapping=1 ; mappable\nObjFlags=0x3 ; refused\n"
                      "LowLimit=1 ; low\nHighLimit=9\n"));
    // The one byte in CreatedBy that is no valid UTF-8 makes the file read as Windows-1252, which
    // is the only remark.
    const ImportRun run = import(db, devicePath);
    QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
    QCOMPARE(run.errors,
             QStringList{QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.").arg(devicePath)});
    // "3 ; third" gives 3.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("FileVersion")), QStringLiteral("3"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("CreatedBy")), QStringLiteral("M\u00fcller; Lab"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("NrOfRXPDO")), QStringLiteral("1"));
    // Text values keep their semicolons, also one after a blank as in this comment line.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("Comment")), QStringLiteral("first\nsecond ; kept\n"));
    // NrOfRXPDO=1, read past its inline comment, adds 0x1400.
    QVERIFY(db->hasIndex(0, 0x1400));
    const Sub sub = subOf(0x2000, 0);
    QCOMPARE(sub.name, QStringLiteral("Value; with semicolon"));
    QCOMPARE(sub.datatype, quint16(7));
    QCOMPARE(sub.accesstype, QStringLiteral("rw"));
    QVERIFY(sub.pdomapping.isMappable());
    // "0x3 ; refused" is read as 3, so both refuse flags are set.
    QVERIFY(sub.refuseread && sub.refusewrite);
    QCOMPARE(sub.lowlimit, QStringLiteral("1"));
}

void tst_EdsImporter::missingPdoObjects_data()
{
    QTest::addColumn<QString>("rxKey");
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QList<int>>("expected");

    // The file asks for 2 receive PDOs and 1 transmit PDO; none exist, so 0x1400, 0x1401 and their
    // mappings 0x1600, 0x1601 are added.
    QTest::newRow("none there") << "NrOfRxPDO" << QList<int>{}
                                << QList<int>{0x1400, 0x1401, 0x1600, 0x1601};
    // The receive count key is read in any letter case.
    QTest::newRow("upper-case key") << "NrOfRXPDO" << QList<int>{}
                                    << QList<int>{0x1400, 0x1401, 0x1600, 0x1601};
    // Existing communication objects are kept, and only the mappings are added.
    QTest::newRow("communication there") << "NrOfRxPDO" << QList<int>{0x1400, 0x1401}
                                         << QList<int>{0x1400, 0x1401, 0x1600, 0x1601};
    // The count is met by other indices: no communication object is added.
    QTest::newRow("count met") << "NrOfRxPDO" << QList<int>{0x1400, 0x1405}
                               << QList<int>{0x1400, 0x1405, 0x1600, 0x1601};
}

void tst_EdsImporter::missingPdoObjects()
{
    QFETCH(QString, rxKey);
    QFETCH(QList<int>, existing);
    QFETCH(QList<int>, expected);

    // The transmit count is given in hex.
    QByteArray text = "[DeviceInfo]\n" + rxKey.toLatin1() + "=2\nNrOfTXPDO=0x1\n";
    // Existing objects are written as RECORDs without sub sections.
    for (int index : existing)
        text += QStringLiteral("[%1]\nParameterName=x\nObjectType=9\n").arg(index, 4, 16).toLatin1();
    QVERIFY(writeText(devicePath, text));
    QVERIFY(import(db, devicePath).succeeded);

    QList<quint16> rx;
    for (quint16 index : db->getIndexList(0, 0x1400, 0x17FF))
        rx.append(index);
    QList<quint16> wanted;
    for (int index : expected)
        wanted.append(quint16(index));
    QCOMPARE(rx, wanted);
    // One transmit PDO: 0x1800 and its mapping 0x1A00.
    QCOMPARE(db->getIndexList(0, 0x1800, 0x1BFF), (QList<quint16>{0x1800, 0x1A00}));

    if (existing.isEmpty()) {
        Object o;
        QVERIFY(db->getIndex(0, 0x1401, o));
        // Added objects are named with their number counted from 1.
        QCOMPARE(o.name, QStringLiteral("Receive PDO parameter 2"));
        QCOMPARE(o.objecttype, 9);
        QCOMPARE(db->getSubIndexList(0, 0x1401, 0), (QList<quint8>{0, 1, 2}));
        // COB-IDs of the predefined connection set.
        QCOMPARE(subOf(0x1400, 1).defaultvalue, QStringLiteral("$NODEID+0x200"));
        QCOMPARE(subOf(0x1401, 1).defaultvalue, QStringLiteral("$NODEID+0x300"));
        // Sub-index 0 allows up to 2, the highest sub-index of the object.
        QCOMPARE(subOf(0x1401, 0).uplimit, QStringLiteral("2"));
        // Written back in full: a file read back holds the same defaults. No value is made up.
        QCOMPARE(subOf(0x1401, 1).writedefaulttoeds, quint8(1));
        QCOMPARE(subOf(0x1401, 0).currentvalue, QString());
        QCOMPARE(subOf(0x1601, 0).currentvalue, QString());
        QVERIFY(db->getIndex(0, 0x1800, o));
        QCOMPARE(o.name, QStringLiteral("Transmit PDO parameter 1"));
        // The transmit parameter has sub-indices 0 to 3 and 5, but no 4.
        QCOMPARE(db->getSubIndexList(0, 0x1800, 0), (QList<quint8>{0, 1, 2, 3, 5}));
        QCOMPARE(subOf(0x1800, 1).defaultvalue, QStringLiteral("$NODEID+0x180"));
        QCOMPARE(subOf(0x1800, 5).name, QStringLiteral("Event Timer"));
        QCOMPARE(subOf(0x1800, 5).datatype, quint16(6));
    }
    Object mapping;
    QVERIFY(db->getIndex(0, 0x1601, mapping));
    QCOMPARE(mapping.name, QStringLiteral("Mapping Parameter"));
    // Sub-index 0 plus eight entries.
    QCOMPARE(db->getSubIndexList(0, 0x1601, 0).size(), 9);
    const Sub entry = subOf(0x1601, 8);
    QCOMPARE(entry.name, QStringLiteral("Mapping Entry 8"));
    QCOMPARE(entry.defaultvalue, QStringLiteral("0x00000000"));
    // A mapping value of the whole UNSIGNED32 range; no Granularity in the file: changeable.
    QCOMPARE(entry.datatype, quint16(7));
    QString low, high;
    // The expected upper limit comes from COHelper::getDefaultLimits for DataType 7.
    COHelper::getDefaultLimits(7, low, high);
    QCOMPARE(entry.uplimit, high);
    QCOMPARE(entry.accesstype, QStringLiteral("rw"));
}

void tst_EdsImporter::fixedMappingFollowsGranularity()
{
    // Granularity 0: the mapping cannot be changed, so the made-up one is read-only.
    QVERIFY(writeText(devicePath, "[DeviceInfo]\nNrOfTXPDO=1\nGranularity=0\n"));
    QVERIFY(import(db, devicePath).succeeded);
    // Both the count and the entries are read-only.
    QCOMPARE(subOf(0x1A00, 0).accesstype, QStringLiteral("ro"));
    QCOMPARE(subOf(0x1A00, 3).accesstype, QStringLiteral("ro"));
}

void tst_EdsImporter::reimportReplacesObjects()
{
    QVERIFY(import(db, devicePath).succeeded);
    QTemporaryDir once;
    // The first generated text is the reference for the comparison after the second import.
    const QString firstText = readText(generate(db, once.path(), QStringLiteral("dev")).path);
    QVERIFY(!firstText.isEmpty());
    // A sub-object the file does not have, and a changed value: gone after the next import.
    QVERIFY(db->addSubIndex(0, 0x2000, 0x40, subOf(0x2000, 1)));
    // The VAR 0x1000 is given a sub-index 1.
    QVERIFY(db->addSubIndex(0, 0x1000, 1, subOf(0x1000, 0)));
    QVERIFY(db->setSubIndexDefaultValue(0, 0x2000, 1, QStringLiteral("99")));
    QVERIFY(import(db, devicePath).succeeded);
    // The second import replaces each object of the file as a whole, so both added sub-indices are
    // gone.
    QVERIFY(!db->hasSubIndex(0, 0x2000, 0x40));
    QVERIFY(!db->hasSubIndex(0, 0x1000, 1));
    QTemporaryDir twice;
    // withoutTimes strips the time entries, which differ between the two runs.
    QCOMPARE(withoutTimes(readText(generate(db, twice.path(), QStringLiteral("dev")).path)), withoutTimes(firstText));
}

void tst_EdsImporter::otherHeaderKeysKept()
{
    // CompactPDO, SimpleBootUpSlave in another letter case, and Dummy0010 beyond the seven
    // standard dummies.
    QVERIFY(writeText(devicePath, "[DeviceInfo]\nCompactPDO=0x3\nNrOfRXPDO=0\nSimpleBootUpSlave=1\n\n"
                                  "[DummyUsage]\nDummy0002=1\nDummy0010=1\n"));
    QVERIFY(import(db, devicePath).succeeded);
    const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"));
    const QString text = readText(run.path);
    // The generator writes every PDO object out: CompactPDO would claim objects left out.
    QVERIFY(text.contains(QLatin1String("\nGroupMessaging=0\n\n")));
    QVERIFY(!text.contains(QLatin1String("CompactPDO")));
    // Dummy0010 follows Dummy0007 in the same section.
    QVERIFY(text.contains(QLatin1String("\nDummy0007=0\nDummy0010=1\n\n")));
    // Written once, by the generator's own line.
    QCOMPARE(text.count(QLatin1String("SimpleBootupSlave="), Qt::CaseInsensitive), 1);
    // The script's "check" mode finds nothing in the written file.
    const QString strict = strictEdsReader({QStringLiteral("check"), run.path});
    QVERIFY2(strict.isEmpty(), qPrintable(strict));
}

void tst_EdsImporter::namesStayLiteral()
{
    // Names of the file are text, not templates: no "$s" replaced, no "{...}" evaluated.
    QVERIFY(writeText(devicePath, literalNamesFile));
    QVERIFY(import(db, devicePath).succeeded);
    const QString text = readText(generate(db, dir->path(), QStringLiteral("dev")).path);
    // Imported names come back unchanged.
    QVERIFY(text.contains(QLatin1String("[2000]\nParameterName=Value $s of {1+1}\n")));
    QVERIFY(text.contains(QLatin1String("[2001]\nParameterName=Table {x}\n")));
    QVERIFY(text.contains(QLatin1String("[2001sub0]\nParameterName=Count $I\n")));
    // A name of the project's own keeps its template.
    Object own;
    own.name = QStringLiteral("Own $I");
    own.objecttype = 7;
    QVERIFY(db->addIndex(0, 0x2002, own));
    QVERIFY(db->addSubIndex(0, 0x2002, 0, subOf(0x2000, 0)));
    // "$I" in the project's own name becomes the index, 2002.
    QVERIFY(readText(generate(db, dir->path(), QStringLiteral("dev")).path).contains(QLatin1String("ParameterName=Own 2002\n")));
}

void tst_EdsImporter::literalNamesInEveryGenerator_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    const QStringList plain = {QStringLiteral("Value $s of {1+1}"), QStringLiteral("Table {x}"),
                               QStringLiteral("Count $I"), QStringLiteral("Entry {1+1}"),
                               QStringLiteral("Own 2002")};
    QTest::newRow("EDS") << int(GeneratorFactory::Eds) << plain;
    // The CSV writes a record's sub-objects with the record's name in front.
    QTest::newRow("CSV") << int(GeneratorFactory::Csv)
                         << QStringList{QStringLiteral("Value $s of {1+1}"), QStringLiteral("Table {x} Count $I"),
                                        QStringLiteral("Table {x} Entry {1+1}"), QStringLiteral("Own 2002")};
    QTest::newRow("ICSV") << int(GeneratorFactory::Icsv) << plain;
    QTest::newRow("HTML") << int(GeneratorFactory::Html) << plain;
    QTest::newRow("text") << int(GeneratorFactory::TextDoc) << plain;
    QTest::newRow("XDD") << int(GeneratorFactory::Xdd) << plain;
    // The defines are the names made identifiers; evaluated, "{1+1}" would give "2".
    QTest::newRow("indices") << int(GeneratorFactory::Indices)
                             << QStringList{IndicesGenerator::makeIdentifier(QStringLiteral("I_VALUE_$S_OF_{1+1}")),
                                            IndicesGenerator::makeIdentifier(QStringLiteral("I_TABLE_{X}")),
                                            IndicesGenerator::makeIdentifier(QStringLiteral("S_ENTRY_{1+1}")),
                                            QStringLiteral("OWN_2002")};
}

void tst_EdsImporter::literalNamesInEveryGenerator()
{
    // Every generator that writes object and sub-object names writes an imported name as the
    // file had it, and still substitutes the project's own names.
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QVERIFY(writeText(devicePath, literalNamesFile));
    QVERIFY(import(db, devicePath).succeeded);
    Object own;
    own.name = QStringLiteral("Own $I");
    own.objecttype = 7;
    QVERIFY(db->addIndex(0, 0x2002, own));
    Sub ownSub = subOf(0x2000, 0);
    ownSub.name = own.name;
    // The copy's metadata is cleared, and its name is the project's own "Own $I".
    ownSub.metadata.clear();
    QVERIFY(db->addSubIndex(0, 0x2002, 0, ownSub));

    GeneratorSetup setup;
    // lineList is taken from the database.
    setup.lineList = db->getLineList();
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::Kind(kind), setup));
    QVERIFY(generator);
    QTemporaryDir out;
    QVERIFY(CsvTest::runGenerator(*generator, db, out.path(), QStringLiteral("dev")));
    QString text;
    // Every file the generator wrote is joined, so a name found in any of them counts.
    for (const QString &name : QDir(out.path()).entryList(QDir::Files))
        text += readText(QDir(out.path()).filePath(name));
    for (const QString &name : expected)
        QVERIFY2(text.contains(name), qPrintable(name + QLatin1String(" missing in:\n") + text));
    // No evaluation error appears in any output.
    QVERIFY(!text.contains(QLatin1String("ReferenceError")));
}

void tst_EdsImporter::pdoCountBeyondRange()
{
    // The file asks for 1000 receive PDOs.
    QVERIFY(writeText(devicePath, "[DeviceInfo]\nNrOfRXPDO=1000\n"));
    QVERIFY(import(db, devicePath).succeeded);
    // The receive pass stops at its own range; 0x1600 on is mapping objects only.
    QCOMPARE(db->getIndexList(0, 0x1400, 0x15FF).size(), 512);
    Object o;
    QVERIFY(db->getIndex(0, 0x1600, o));
    QCOMPARE(o.name, QStringLiteral("Mapping Parameter"));
    // 512 mappings fill 0x1600 to 0x17FF.
    QCOMPARE(db->getIndexList(0, 0x1600, 0x17FF).size(), 512);
    // No transmit PDO was asked for, and nothing spills past 0x17FF.
    QVERIFY(db->getIndexList(0, 0x1800, 0xFFFF).isEmpty());
}

void tst_EdsImporter::descriptionComments()
{
    // ";;" lines after a section belong to it: one before any section is dropped, a bare ";;" is
    // an empty line, a header-like ";;" text stays text, "\r\n" endings are stripped, and the last
    // line may lack a line break.
    const QByteArray text = ";;before any section\n"
                            "[1018]\nParameterName=Identity\nObjectType=9\nSubNumber=2\n;;object line 1\n;;\n;;object line 3\n\n"
                            "[1018sub0]\nParameterName=n\nDataType=5\nAccessType=ro\n\n"
                            "[1018sub1]\nParameterName=v\nDataType=7\nAccessType=ro\n;;[2000] not a header\n\n"
                            "[2000]\nParameterName=var\nObjectType=7\nDataType=5\nAccessType=rw\n;;var text\r\n"
                            "[2001]\nParameterName=last\nDataType=5\nAccessType=rw\n;;at the end";
    QVERIFY(writeText(devicePath, text));
    QVERIFY(import(db, devicePath).succeeded);
    Object o;
    QVERIFY(db->getIndex(0, 0x1018, o));
    // Three lines, the middle one empty.
    QCOMPARE(o.description, QStringLiteral("object line 1\n\nobject line 3"));
    // A RECORD's own comment stays with the object.
    QCOMPARE(subOf(0x1018, 0).description, QString());
    QCOMPARE(subOf(0x1018, 1).description, QStringLiteral("[2000] not a header"));
    QVERIFY(db->getIndex(0, 0x2000, o));
    QCOMPARE(o.description, QStringLiteral("var text"));
    // A VAR's comment goes to both the object and its sub-index 0.
    QCOMPARE(subOf(0x2000, 0).description, QStringLiteral("var text"));
    // The final ";;" line has no '\n' after it.
    QCOMPARE(subOf(0x2001, 0).description, QStringLiteral("at the end"));

    // The comments of a section left out go with it, also where the project or the compact
    // storage holds an entry.
    Object kept;
    kept.name = QStringLiteral("kept");
    kept.objecttype = 7;
    kept.description = QStringLiteral("own");
    QVERIFY(db->addIndex(0, 0x2002, kept));
    // 0x2002 is left out for its ObjectType, 0x3002 is a compact ARRAY, and [3002sub1] repeats its
    // entry 1.
    QVERIFY(writeText(devicePath, "[2002]\nParameterName=bad\nObjectType=0x99\n;;not taken\n"
                                  "[3002]\nParameterName=C\nObjectType=0x8\nDataType=0x7\nCompactSubObj=2\n;;array\n"
                                  "[3002sub1]\nParameterName=E\nDataType=0x7\n;;not taken either\n"));
    const ImportRun run = import(db, devicePath);
    QVERIFY(run.succeeded);
    // One remark names both left-out sections.
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(db->getIndex(0, 0x2002, o));
    // The project's description of 0x2002 stays.
    QCOMPARE(o.description, QStringLiteral("own"));
    QVERIFY(db->getIndex(0, 0x3002, o));
    QCOMPARE(o.description, QStringLiteral("array"));
    QCOMPARE(subOf(0x3002, 1).description, QString());
}

void tst_EdsImporter::indexRange()
{
    // The appended DeviceInfo comes after the file's own, which gives NrOfRxPdo=0; the later value
    // 1 is used, as 0x1600 below shows.
    QVERIFY(writeText(devicePath, QByteArray(deviceFile) + "\n[DeviceInfo]\nNrOfRXPDO=1\n"));
    // The last two arguments limit the import to 0x2000 and 0x2001.
    QVERIFY(import(db, devicePath, 0, false, 0x2000, 0x2001).succeeded);
    // Nothing below the range arrives, 0x1000 and 0x1018 included.
    QCOMPARE(db->getIndexList(0, 0x1000, 0x13FF), QList<quint16>());
    QCOMPARE(db->getIndexList(0, 0x2000, 0xFFFF), (QList<quint16>{0x2000, 0x2001}));
    // The PDO objects the count asks for are added only inside the range.
    QCOMPARE(db->getIndexList(0, 0x1400, 0x17FF), QList<quint16>());
    // A range that holds none of the file's objects takes nothing of it, not even the PDO
    // objects its count asks for.
    QVERIFY(!import(db, devicePath, 0, false, 0x1600, 0x17FF).succeeded);
    QCOMPARE(db->getIndexList(0, 0x1000, 0x17FF), QList<quint16>());
    // With 0x2000 in range the import succeeds; of the PDO objects only the mapping 0x1600 lies
    // inside it, so 0x1400 is not added.
    QVERIFY(import(db, devicePath, 0, false, 0x1600, 0x2000).succeeded);
    QCOMPARE(db->getIndexList(0, 0x1000, 0x17FF), (QList<quint16>{0x1600}));
}

void tst_EdsImporter::unreadableFileFails_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QString>("reason"); // part of the error
    // Text without any "[...]" header.
    QTest::newRow("no sections") << QByteArray("just some text\nwithout = sections\n") << false
                                 << "The file holds no section.";
    QTest::newRow("empty") << QByteArray() << false << "The file holds no section.";
    // A folder in place of the file; no reason text is fixed for it.
    QTest::newRow("folder") << QByteArray() << true << "";
    // A wide encoding is named as the cause, not the sections it hides.
    const QString device = QStringLiteral("[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\n"
                                          "AccessType=ro\nDefaultValue=0\n");
    // Each wide encoding with its byte-order mark; the reason names the encoding.
    for (const auto &[name, encoding] : {std::pair{"UTF-16 little-endian", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16 big-endian", QStringConverter::Utf16BE},
                                         std::pair{"UTF-32 little-endian", QStringConverter::Utf32LE}}) {
        // WriteBom puts the byte-order mark first, which names the encoding in the error.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        QTest::newRow(name) << QByteArray(encoder.encode(device)) << false
                            << QStringLiteral("The file is %1 text (by its byte-order mark)").arg(QLatin1String(name));
    }
}

void tst_EdsImporter::unreadableFileFails()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    QFETCH(QString, reason);
    // A setting that must survive the failed run.
    QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("kept")));
    QString path = dir->filePath(QStringLiteral("bad.eds"));
    // In the folder case a directory named bad.eds takes the file's place.
    if (asFolder)
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("bad.eds")));
    else
        QVERIFY(writeText(path, content));

    // The importer is driven directly here so its signals can be watched.
    EDSImporter importer;
    QSignalSpy errors(&importer, qOverload<const QString &>(&BaseDataImporter::importError));
    QSignalSpy progress(&importer, &BaseDataImporter::progress);
    // setFile refuses a folder, but the run is still started and fails.
    QCOMPARE(importer.setFile(path), !asFolder);
    importer.setDataBase(db);
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(!importer.lastImportSucceeded());
    // Exactly one importError.
    QCOMPARE(errors.size(), 1);
    const QString error = errors.first().first().toString();
    QVERIFY(!error.isEmpty());
    // The error names the file, except in the folder case.
    QVERIFY2(error.contains(reason) && (asFolder || error.contains(path)), qPrintable(error));
    // Progress still ends at 100.
    QCOMPARE(progress.last().first().value<uchar>(), uchar(100));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("kept"));
    QVERIFY(db->getIndexList(0, 0, 0xFFFF).isEmpty());

    // Without a database the run fails too, and still ends.
    EDSImporter noDatabase;
    // devicePath exists; only the database is absent.
    QVERIFY(noDatabase.setFile(devicePath));
    QSignalSpy noDatabaseErrors(&noDatabase, qOverload<const QString &>(&BaseDataImporter::importError));
    QVERIFY(noDatabase.start());
    noDatabase.wait();
    QVERIFY(!noDatabase.lastImportSucceeded());
    QCOMPARE(noDatabaseErrors.size(), 1);
}

void tst_EdsImporter::roundTripFixture()
{
    QVERIFY(buildFixture(db));
    // A node-ID value in a form of the user's own stays the same through the round trip.
    QVERIFY(db->setSubIndexDefaultValue(0, 0x1800, 1, QStringLiteral("$nodeid + 0x180")));
    // The node-id goes into the file for readers that resolve "$NODEID" values.
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("16")));
    const GeneratorRun first = generate(db, dir->path(), QStringLiteral("dev"));
    QVERIFY(!first.error);
    const QString firstText = readText(first.path);
    // The node-ID comes out as a DeviceComissioning section.
    QVERIFY(firstText.contains(QLatin1String("[DeviceComissioning]\nNodeID=16\n")));

    newDataBase();
    // The new database gets the same node-ID, so the imported NodeID=16 matches the line and is
    // not named as unread.
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("16")));
    const ImportRun firstImport = import(db, first.path);
    QVERIFY(firstImport.succeeded);
    // Not a single remark.
    QCOMPARE(firstImport.errors, QStringList());
    QTemporaryDir second;
    const GeneratorRun again = generate(db, second.path(), QStringLiteral("dev"));
    QVERIFY(!again.error);
    // Apart from the time entries the second file equals the first: import followed by generate
    // reproduces the generator's own output.
    QCOMPARE(withoutTimes(readText(again.path)), withoutTimes(firstText));

    // The values that other readers would cut or split came through whole.
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("ACME; Devices"));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Widget, Mk 2, \"blue\""));
    QCOMPARE(db->getDescriptionSetting(QStringLiteral("NrOfRXPDO")), QStringLiteral("1"));
    // The default of 0x2100 keeps its ';', ',' and '='.
    QCOMPARE(subOf(0x2100, 0).defaultvalue, QStringLiteral("a;b, c=d"));
    Object o;
    QVERIFY(db->getIndex(0, 0x2000, o));
    // The ";;" lines come back as two description lines.
    QCOMPARE(o.description, QStringLiteral("Digital outputs\nof the first bank"));

    // And a third time: descriptions do not grow.
    newDataBase();
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("16")));
    QVERIFY(import(db, again.path).succeeded);
    QTemporaryDir third;
    const GeneratorRun last = generate(db, third.path(), QStringLiteral("dev"));
    // The third output equals the first again.
    QCOMPARE(withoutTimes(readText(last.path)), withoutTimes(firstText));
}

void tst_EdsImporter::partialDummyUsage()
{
    // A DCF that lists only some dummy keys, and header numbers left empty, as other tools
    // write them: the generated file has 0 or 1 for every such key.
    const QString path = dir->filePath(QStringLiteral("partial.dcf"));
    // VendorNumber and LSS_Supported are empty, and DummyUsage lists only Dummy0005.
    QVERIFY(writeText(path, "[DeviceInfo]\nVendorNumber=\nBaudRate_250=1\nLSS_Supported=\n\n"
                            "[DummyUsage]\nDummy0005=1\n\n"
                            "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n\n"
                            "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\n"
                            "AccessType=ro\nDefaultValue=0\nPDOMapping=0\n"));
    // Imported in DCF mode.
    QVERIFY(import(db, path, 0, true).succeeded);
    const GeneratorRun run = generate(db, dir->path(), QStringLiteral("dev"));
    QVERIFY(!run.error);
    const QString text = readText(run.path);
    // Every dummy from Dummy0001 to Dummy0007 is written, 1 only for Dummy0005.
    QVERIFY(text.contains(QLatin1String("[DummyUsage]\nDummy0001=0\nDummy0002=0\nDummy0003=0\nDummy0004=0\n"
                                        "Dummy0005=1\nDummy0006=0\nDummy0007=0\n")));
    for (const char *line : {"\nVendorNumber=0\n", "\nBaudRate_250=1\n", "\nLSS_Supported=0\n"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + text));
    const QString strict = strictEdsReader({QStringLiteral("check"), run.path});
    QVERIFY2(strict.isEmpty(), qPrintable(strict));
    // The strict reader does find the empty values of the source.
    QVERIFY(strictEdsReader({QStringLiteral("check"), path}).contains(QLatin1String("LSS_Supported")));
}

void tst_EdsImporter::roundTripExampleProject()
{
    const QString example = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");
    // Skipped where the example file is absent.
    if (!QFileInfo::exists(example))
        QSKIP("The bundled example project is not available");
    // A copy, so that opening it never touches the committed file.
    const QString copy = dir->filePath(QStringLiteral("iodevice.zvqt"));
    QVERIFY(QFile::copy(example, copy));
    // QFile::copy keeps the source's permissions, so the copy is made readable and writable for
    // the owner.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY2(db->openDataBase(copy), qPrintable(db->getLastError()));
    const QList<quint16> objects = db->getIndexList(0, 0x1000, 0xFFFF);
    QVERIFY(!objects.isEmpty());

    QTemporaryDir firstDir;
    const GeneratorRun first = generate(db, firstDir.path(), QStringLiteral("iodevice"));
    QVERIFY2(!first.error, qPrintable(first.errorText));
    const QString firstText = readText(first.path);
    // Every object of the project appears as a lower-case four-digit section header.
    for (quint16 index : objects)
        QVERIFY2(firstText.contains(QStringLiteral("\n[%1]\n").arg(index, 4, 16, QLatin1Char('0'))),
                 qPrintable(QString::number(index, 16)));

    // The node-id is a setting of the project, not of the imported objects.
    const QString nodeId = db->getGeneralSetting(QStringLiteral("co_node_id"));
    newDataBase();
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_node_id"), nodeId));
    const ImportRun run = import(db, first.path);
    QVERIFY(run.succeeded);
    QCOMPARE(run.errors, QStringList());
    // The import restores the same object list.
    QCOMPARE(db->getIndexList(0, 0x1000, 0xFFFF), objects);
    QTemporaryDir secondDir;
    const GeneratorRun again = generate(db, secondDir.path(), QStringLiteral("iodevice"));
    QVERIFY(!again.error);
    QCOMPARE(withoutTimes(readText(again.path)), withoutTimes(firstText));
}

void tst_EdsImporter::corpusImports_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = corpusFiles();
    // Without a corpus the data function skips the whole test.
    if (files.isEmpty())
        QSKIP("The EDS corpus is not available");
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void tst_EdsImporter::corpusImports()
{
    QFETCH(QString, path);
    // .dcf files import in DCF mode.
    const bool dcf = path.endsWith(QLatin1String(".dcf"));
    ImportRun run = import(db, path, 0, dcf);
    QVERIFY(run.succeeded);
    QStringList unread;
    // Walked backwards so takeAt never shifts the remarks still to be visited.
    for (qsizetype k = run.errors.size() - 1; k >= 0; --k) {
        if (run.errors.at(k).contains(QLatin1String(" were not read; ")))
            unread << run.errors.takeAt(k);
    }
    // The one ARRAY of the corpus that has lost its entries ("Valve % open") is named.
    if (QFileInfo(path).fileName() == QLatin1String("sample.eds")) {
        // That file has exactly one other remark.
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(QLatin1String("section [3003] is an ARRAY without sub-objects")),
                 qPrintable(run.errors.first()));
    } else {
        QCOMPARE(run.errors, QStringList());
    }
    // At most one unread remark per file, checked against the file's lines.
    QVERIFY(unread.size() <= 1);
    checkUnreadNamed(path, unread.value(0));
    // A failing QVERIFY in checkUnreadNamed returns only from that helper, so the slot has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    if (!unread.isEmpty())
        qInfo().noquote() << unread.first();

    // Every object section of the file within the range arrived, with its sub-objects.
    EdsIniFile ini;
    QVERIFY(ini.load(path));
    const QRegularExpression objectName(QStringLiteral("^[0-9a-f]{4}$"), QRegularExpression::CaseInsensitiveOption);
    int objects = 0;
    for (const QString &section : ini.sectionNames()) {
        if (!objectName.match(section).hasMatch())
            continue;
        const quint16 index = quint16(section.toUInt(nullptr, 16));
        // Only indices that ObjectDataBase::isCarriedIndex accepts are checked.
        if (!ObjectDataBase::isCarriedIndex(index))
            continue;
        ++objects;
        Object o;
        QVERIFY2(db->getIndex(0, index, o), qPrintable(section));
        // Names exactly as in the file.
        QCOMPARE(o.name, ini.value(section, QStringLiteral("ParameterName")));
        const quint32 compact = Helper::toUInt32(ini.value(section, QStringLiteral("CompactSubObj")));
        if ((o.objecttype == 8 || o.objecttype == 9) && compact > 0) {
            // Compact storage of n entries gives n+1 sub-indices.
            QCOMPARE(quint32(db->getSubIndexList(0, index, 0).size()), compact + 1);
            // In DCF mode the values of "[xxxxValue]" are the defaults; its NrOfEntries is the
            // count of a mapping object only, other objects keep their highest sub-index.
            const QString values = section + QLatin1String("Value");
            // A value with no default beside it is the default in either mode.
            auto expected = [&](const QString &key, const QString &otherwise) {
                // The value section's key wins in DCF mode, or in EDS mode when there is no other
                // value; for 0x1600 with NrOfEntries=1 and CompactSubObj=2, DCF mode expects "1"
                // for the count and EDS mode "2".
                return (dcf || otherwise.isEmpty()) && ini.contains(values, key) ? ini.value(values, key) : otherwise;
            };
            QCOMPARE(subOf(index, 0).defaultvalue,
                     COHelper::isPdoMappingIndex(index) ? expected(QStringLiteral("NrOfEntries"), QString::number(compact))
                                                        : QString::number(compact));
            // Sub-index 1 is compared with the value section's first value, otherwise with the
            // object's DefaultValue.
            QCOMPARE(subOf(index, 1).defaultvalue,
                     expected(QStringLiteral("1"), ini.value(section, QStringLiteral("DefaultValue"))));
            // A mapping record's count takes the record's access type, like its entries.
            const QString access = ini.value(section, QStringLiteral("AccessType"));
            if (COHelper::isPdoMappingIndex(index) && !access.isEmpty())
                QCOMPARE(subOf(index, 0).accesstype, access);
        } else if (o.objecttype != 8 && o.objecttype != 9) {
            // A VAR has a sub-index 0.
            QVERIFY2(db->hasSubIndex(0, index, 0), qPrintable(section));
        }
    }
    // A corpus file with no object in the range fails.
    QVERIFY(objects > 0);

    // Sub-object sections: values, limits and DCF values as the file has them.
    for (const QString &section : ini.sectionNames()) {
        const QRegularExpression subName(QStringLiteral("^([0-9a-f]{4})sub([0-9a-f]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = subName.match(section);
        if (!match.hasMatch())
            continue;
        const quint16 index = quint16(match.captured(1).toUInt(nullptr, 16));
        const quint8 subIndex = quint8(match.captured(2).toUInt(nullptr, 16));
        Object o;
        if (!ObjectDataBase::isCarriedIndex(index) || !db->getIndex(0, index, o) || (o.objecttype != 8 && o.objecttype != 9))
            continue;
        const Sub data = subOf(index, subIndex);
        QCOMPARE(data.name, ini.value(section, QStringLiteral("ParameterName")));
        const QString defaultValue = ini.value(section, QStringLiteral("DefaultValue"));
        const QString parameterValue = ini.value(section, QStringLiteral("ParameterValue"));
        const bool hasParameter = ini.contains(section, QStringLiteral("ParameterValue"));
        // ParameterValue counts when the key is present and either DCF mode is on or there is no
        // DefaultValue; "ParameterValue=" counts as an empty value.
        QString expected = hasParameter && (dcf || defaultValue.isEmpty()) ? parameterValue : defaultValue;
        // A node-ID expression in any form must be stored with the "$NODEID+" prefix and is then
        // compared normalised.
        if (expected.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive)) {
            QVERIFY2(data.defaultvalue.startsWith(QLatin1String("$NODEID+")), qPrintable(data.defaultvalue));
            expected = EdsParser::normalizeNodeIdExpression(expected);
        }
        QCOMPARE(data.defaultvalue, expected);
        // currentvalue always holds the normalised ParameterValue, and is empty when the key is
        // missing.
        QCOMPARE(data.currentvalue, EdsParser::normalizeNodeIdExpression(parameterValue));
        // Limits are checked only when both are given.
        if (ini.contains(section, QStringLiteral("LowLimit")) && ini.contains(section, QStringLiteral("HighLimit"))) {
            QVERIFY(data.limitineds);
            QCOMPARE(data.lowlimit, ini.value(section, QStringLiteral("LowLimit")));
            QCOMPARE(data.uplimit, ini.value(section, QStringLiteral("HighLimit")));
        }
    }

    // Last, as it may correct the project: the model check takes every mapping object as the
    // file has it.
    ModelChecker checker;
    QStringList findings;
    connect(&checker, &ModelChecker::newError, this, [&findings](const QString &text) { findings << text; });
    checker.checkCommon(db, dir->path());
    bool corrected = false;
    checker.checkCANopenLine(0, db, &corrected);
    // No finding about access types that differ within a mapping object.
    for (const QString &finding : std::as_const(findings))
        QVERIFY2(!finding.contains(QLatin1String("must have the same access type")), qPrintable(finding));
}

void tst_EdsImporter::corpusRoundTrip_data()
{
    // The same rows as corpusImports.
    corpusImports_data();
}

void tst_EdsImporter::corpusRoundTrip()
{
    QFETCH(QString, path);
    // Imported in EDS mode, .dcf files included.
    QVERIFY(import(db, path).succeeded);
    QVERIFY(!db->getIndexList(0, 0x1000, 0xFFFF).isEmpty());
    const GeneratorRun first = generate(db, dir->path(), QStringLiteral("device"));
    QVERIFY(!first.error);
    // The generated file carries the device as the file describes it, not just something
    // that stays equal to itself.
    const QStringList differences = contentDifferences(path, first.path);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // The same through an independent strict reader: no finding in the written file (no empty
    // number or boolean in the header sections among them), and the source's objects in it.
    const QString strict = strictEdsReader({QStringLiteral("compare"), path, first.path});
    // The "compare" mode gets the source and the written file.
    QVERIFY2(strict.isEmpty(), qPrintable(strict));
    qInfo() << "strict reader accepts the round trip of" << QFileInfo(path).fileName();

    // A fresh database for the second import.
    newDataBase();
    QVERIFY(import(db, first.path).succeeded);
    QTemporaryDir second;
    const GeneratorRun again = generate(db, second.path(), QStringLiteral("device"));
    QVERIFY(!again.error);
    // Apart from the time entries, the second generation equals the first.
    QCOMPARE(withoutTimes(readText(again.path)), withoutTimes(readText(first.path)));
}

QTEST_GUILESS_MAIN(tst_EdsImporter)
#include "tst_edsimporter.moc"
