// Every kind of object-dictionary file the tool writes, read back: the file written from what
// was read is the file that was read, for a small built-in device and for every device file of
// the corpus.

#include "corpuspath.h"
#include "csvtestsupport.h"

#include "exchange/csvformat.h"
#include "exchange/csvgenerator.h"
#include "exchange/htmlgenerator.h"
#include "exchange/textdocgenerator.h"
#include "exchange/icsvgenerator.h"
#include "exchange/xddgenerator.h"
#include "exchange/xddimporter.h"
#include "generation/modelchecker.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString project = QStringLiteral("dev");

// The written file of format from line 0 of db into dir; empty when the generator failed.
QString writeFile(const QString &format, ObjectDataBase *db, const QString &dir)
{
    if (format == QLatin1String("eds") || format == QLatin1String("dcf")) {
        const EdsTest::GeneratorRun run = EdsTest::generate(db, dir, project);
        return run.error ? QString() : run.path;
    }
    std::unique_ptr<AbstractGenerator> generator;
    QString name;
    if (format == QLatin1String("xdd")) {
        generator = std::make_unique<XDDGenerator>();
        const quint32 vendor = Helper::toUInt32(db->getSubIndexDefaultValue(0, 0x1018, 1));
        name = QStringLiteral("%1_%2.xdd").arg(vendor, 8, 16, QLatin1Char('0')).arg(project);
    } else if (format == QLatin1String("icsv")) {
        generator = std::make_unique<ICSVGenerator>();
        name = project + QLatin1String(".icsv");
    } else {
        generator = std::make_unique<CSVGenerator>();
        name = project + QLatin1String(".csv");
    }
    QString error;
    if (!CsvTest::runGenerator(*generator, db, dir, project, 0, false, &error))
        return QString();
    return dir + QLatin1Char('/') + name;
}

// Reads the file into line 0 of a new project, with the reader of its kind; the messages of a
// failed run in errors.
bool readFile(const QString &format, const QString &path, ObjectDataBase *db, QStringList &errors)
{
    if (format == QLatin1String("eds") || format == QLatin1String("dcf")) {
        const EdsTest::ImportRun run = EdsTest::import(db, path, 0, format == QLatin1String("dcf"), 0x1000, 0xFFFF);
        errors = run.errors;
        return run.succeeded;
    }
    if (format == QLatin1String("xdd")) {
        XDDImporter importer;
        importer.setLine(0);
        importer.setDataBase(db);
        importer.setFile(path);
        QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                         [&errors](const QString &text) { errors.append(text); });
        if (!importer.start())
            return false;
        importer.wait();
        return importer.lastImportSucceeded();
    }
    const CsvTest::CsvImport run = CsvTest::importCsv(db, path, 0, 0x1000, 0xFFFF);
    errors = run.errors;
    return run.succeeded;
}

// The text of a written file without what depends on the time or place of writing.
QString comparable(const QString &format, const QString &path)
{
    const QString text = EdsTest::readText(path);
    if (format == QLatin1String("xdd")) {
        static const QRegularExpression volatileParts(
            QStringLiteral("<!--.*?-->|fileCreationDate=\"[^\"]*\""), QRegularExpression::DotMatchesEverythingOption);
        return QString(text).remove(volatileParts);
    }
    return EdsTest::withoutTimes(text);
}

// "line N: ..." of the first line in which the texts differ; empty when they are equal.
QString firstDifference(const QString &expected, const QString &got)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = got.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1:\nwritten   %2\nread back %3").arg(i + 1).arg(a.value(i), b.value(i));
    }
    return QString();
}

const QString example = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");

// A configured device whose PDO objects are partly left to CompactPDO: two of each kind
// counted, one receive PDO written out (its COB-ID only as ParameterValue), its mapping in
// compact storage with a value.
const char *const compactPdoDcf = R"([DeviceInfo]
VendorName=Vendor
NrOfRxPDO=2
NrOfTxPDO=2
CompactPDO=0x3f

[1000]
ParameterName=Device type
DataType=0x0007
AccessType=ro
DefaultValue=0x00000191

[1400]
ParameterName=RPDO communication parameter
ObjectType=0x09
SubNumber=3

[1400sub0]
ParameterName=Highest sub-index supported
DataType=0x0005
AccessType=const
DefaultValue=2

[1400sub1]
ParameterName=COB-ID used by RPDO
DataType=0x0007
AccessType=rw
ParameterValue=$NODEID+0x201

[1400sub2]
ParameterName=Transmission type
DataType=0x0005
AccessType=rw
DefaultValue=0xFE

[1600]
ParameterName=RPDO mapping parameter
ObjectType=0x09
DataType=0x0007
AccessType=rw
CompactSubObj=1

[1600Value]
NrOfEntries=1
1=0x20000008

[2000]
ParameterName=Output
DataType=0x0005
AccessType=rww
PDOMapping=1
)";

// Entries with a ParameterValue and no DefaultValue, beside one with both, and compact
// strings whose storage follows from their default.
const char *const parameterValueDcf = R"([DeviceInfo]
VendorName=Vendor
NrOfRxPDO=0
NrOfTxPDO=0

[1017]
ParameterName=Producer heartbeat time
DataType=0x0006
AccessType=rw
ParameterValue=50

[2001]
ParameterName=Settings
ObjectType=0x08
SubNumber=3

[2001sub0]
ParameterName=Highest sub-index supported
DataType=0x0005
AccessType=ro
DefaultValue=2

[2001sub1]
ParameterName=First
DataType=0x0007
AccessType=rw
ParameterValue=0x10

[2001sub2]
ParameterName=Second
DataType=0x0007
AccessType=rw
DefaultValue=3
ParameterValue=4

[2002]
ParameterName=Label
DataType=0x0009
AccessType=ro
ParameterValue=abc

[2003]
ParameterName=Names
ObjectType=0x08
DataType=0x0009
AccessType=ro
DefaultValue=xy
CompactSubObj=2
)";

// The first file of that name in the EDS corpus; empty when there is none.
QString corpusFile(const QString &name)
{
    QDirIterator it(qzwCorpusPath("/eds"), {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// How a device file's reader must store a sub-object that no file says more of, written out
// here apart from the readers: a DOMAIN is an application variable "v_<index><sub-index>"
// (decimal); a string that is constant, or read-only with a value, a managed constant of its
// value's length in bytes; anything else a managed variable of no given size.
void expectFileStorage(ObjectDataBase::SUBINDEX_DATA_T &sub, quint16 index, quint8 subIndex)
{
    // VISIBLE_STRING, OCTET_STRING, UNICODE_STRING, the two tool strings 120/121 and UTF-8.
    const bool string = (sub.datatype >= 9 && sub.datatype <= 11) || sub.datatype == 120 || sub.datatype == 121
                        || sub.datatype == 124;
    sub.implementation = 0;
    sub.size = 0;
    sub.varname.clear();
    if (sub.datatype == CAN::DT_DOMAIN) {
        sub.implementation = 2;
        sub.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    } else if (string && (sub.accesstype == QLatin1String("const")
                          || (sub.accesstype == QLatin1String("ro") && !sub.defaultvalue.isEmpty()))) {
        sub.implementation = 1;
        // "|x" and hexadecimal digits give the bytes themselves.
        sub.size = sub.defaultvalue.startsWith(QLatin1String("|x")) ? quint32((sub.defaultvalue.size() - 1) / 2)
                                                                     : quint32(sub.defaultvalue.toUtf8().size());
    }
}

// A sub-object as far as format can carry it: what no file holds (the editor's own state) is
// cleared, what the file holds in another form is brought into that form. What was read back
// must equal it; it is compared as read, but for the forms both sides are brought into. A
// project read from a device file (fromFile) is compared as it was stored: its defaults,
// storage and DCF values are what the file said, and reading the file written from it must
// give them back; only the example keeps editor choices that no file carries.
// - every format: names with their variables substituted; the editor's state (category, user
//   change, wizard source, shared lines, allowed access types, cyclic read, signal, metadata).
// - XDD and EDS: whether the default goes into the file, not how that was chosen; limits only
//   while checked; whether a DCF value is held follows from the value (with the value, for
//   the example). No non-volatile storage. XDD holds the descriptions of objects and
//   sub-objects apart. For the example only: a default kept out of the files is none, and
//   implementation, variable name and string size are those expectFileStorage gives.
// - XDD: access as accessUSDO and accessPDO say it; no refuse flags.
// - EDS: one description for a VAR (see projectDifferences), no DCF values or denotations;
//   PDO mapping only as allowed or not; the
//   count of an ARRAY or RECORD as a number, and no type for an ARRAY without entries.
// - ICSV: one description for a VAR (its object's or else its sub-index 0's), defaults as the
//   list writes numbers; an ARRAY's or RECORD's sub-index 0 as UNSIGNED8; no DCF value,
//   denotation or refuse flags.
ObjectDataBase::SUBINDEX_DATA_T holdable(ObjectDataBase::SUBINDEX_DATA_T sub, const QString &format, quint16 index,
                                         quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                         const QString &varDescription, bool original, bool fromFile)
{
    const ObjectDataBase::SUBINDEX_DATA_T plain;
    const bool compound = object.objecttype != CANopen::OC_VAR;
    // Forms both sides are compared in; the reader's own marks are no field of the file.
    sub.metadata.clear();
    if (format == QLatin1String("eds")) {
        sub.pdomapping = PDOMapping(sub.pdomapping.isMappable() ? PDOMapping::Optional : PDOMapping::NoMapping);
        bool isNumber = false;
        const quint64 count = Helper::toUInt64(sub.defaultvalue, &isNumber);
        if (compound && subIndex == 0 && isNumber)
            sub.defaultvalue = QString::number(count);
    }
    // What was read back is compared as the reader left it.
    if (!original)
        return sub;
    sub.name = ObjectDataBase::outputName(sub.name, sub.metadata, index, subIndex, 0);
    sub.category = plain.category;
    sub.changedbyuser = plain.changedbyuser;
    sub.wizardsource = plain.wizardsource;
    sub.sharedlines = plain.sharedlines;
    sub.allowedaccesstypes = plain.allowedaccesstypes;
    sub.cyclicread = plain.cyclicread;
    sub.managedbyqyk = plain.managedbyqyk;
    sub.signalid = plain.signalid;
    if (format == QLatin1String("icsv")) {
        sub.refuseread = sub.refusewrite = false;
        sub.currentvalue.clear();
        sub.denotation.clear();
        sub.dcfcomponent = false;
        if (!compound && subIndex == 0)
            sub.description = varDescription;
        if (compound && subIndex == 0)
            sub.datatype = CAN::DT_UNSIGNED8;
        sub.defaultvalue = CsvFormat::normalizedValue(sub.datatype, sub.defaultvalue, false);
        if (sub.implementation != 2)
            sub.varname.clear();
        return sub;
    }
    const bool written = (sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds))
                         && !sub.defaultvalue.isEmpty();
    sub.writedefaulttoeds = written ? 1 : 0;
    sub.defaultineds = true;
    if (!sub.limitineds)
        COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
    sub.nvstorage = false;
    if (!fromFile) {
        if (!written)
            sub.defaultvalue.clear();
        expectFileStorage(sub, index, subIndex);
        if (!sub.dcfcomponent)
            sub.currentvalue.clear();
    }
    if (format == QLatin1String("xdd")) {
        sub.refuseread = sub.refusewrite = false;
        if (sub.accesstype == QLatin1String("rwr") || sub.accesstype == QLatin1String("rww"))
            sub.accesstype = sub.pdomapping.toUInt() == PDOMapping::TPDO   ? QStringLiteral("rwr")
                             : sub.pdomapping.toUInt() == PDOMapping::RPDO ? QStringLiteral("rww")
                                                                            : QStringLiteral("rw");
    } else {
        if (!compound && subIndex == 0)
            sub.description = varDescription;
        sub.currentvalue.clear();
        sub.denotation.clear();
        sub.dcfcomponent = false;
    }
    return sub;
}

ObjectDataBase::INDEX_DATA_T holdable(ObjectDataBase::INDEX_DATA_T object, const QString &format, quint16 index,
                                      const QString &varDescription, bool hasEntries, bool original)
{
    const ObjectDataBase::INDEX_DATA_T plain;
    object.metadata.clear();
    if (!original)
        return object;
    object.name = ObjectDataBase::outputName(object.name, object.metadata, index, 0, 0);
    object.category = plain.category;
    object.device_class = plain.device_class;
    object.fwsupported = plain.fwsupported;
    object.metadata.clear();
    if (format != QLatin1String("xdd") && object.objecttype == CANopen::OC_VAR)
        object.description = varDescription;
    // A RECORD's type is written by neither device file; an EDS gives an ARRAY that of its
    // entries, so an ARRAY without entries has none.
    if (format != QLatin1String("icsv") && object.objecttype == CANopen::OC_RECORD)
        object.datatype = 0;
    if (format == QLatin1String("eds") && object.objecttype == CANopen::OC_ARRAY && !hasEntries)
        object.datatype = 0;
    return object;
}

QString fieldsText(const ObjectDataBase::SUBINDEX_DATA_T &s)
{
    return QStringList{s.name, QString::number(s.datatype), s.accesstype, s.defaultvalue, s.currentvalue,
                       QString::number(s.pdomapping.toUInt()), s.lowlimit, s.uplimit, QString::number(s.size),
                       QString::number(s.defaultineds), QString::number(s.limitineds), QString::number(s.refuseread),
                       QString::number(s.refusewrite), QString::number(s.dcfcomponent), QString::number(s.cyclicread),
                       s.allowedaccesstypes, QString::number(s.implementation), s.description, s.varname,
                       QString::number(s.category), QString::number(s.writedefaulttoeds),
                       QString::number(s.changedbyuser), QString::number(s.wizardsource),
                       QString::number(s.sharedlines), s.denotation, QString::number(s.managedbyqyk),
                       QString::number(s.signalid), QString::number(s.nvstorage),
                       QString::number(s.metadata.size())}
        .join(QLatin1Char('|'));
}

QString fieldsText(const ObjectDataBase::INDEX_DATA_T &o)
{
    return QStringList{o.name, QString::number(o.datatype), QString::number(o.objecttype), o.description,
                       QString::number(o.category), o.device_class, QString::number(o.fwsupported),
                       QString::number(o.metadata.size())}
        .join(QLatin1Char('|'));
}

// Every difference of line 0 of the two projects in what format can hold, one a line.
QStringList projectDifferences(ObjectDataBase &original, ObjectDataBase &readBack, const QString &format,
                               bool fromFile)
{
    QStringList differences;
    QList<quint16> indices = original.getIndexList(0, 0x1000, 0xBFFF);
    // The object list writes an object through its sub-objects' rows.
    if (format == QLatin1String("icsv"))
        indices.removeIf([&original](quint16 index) { return !original.hasSubIndex(0, index, 0); });
    if (indices != readBack.getIndexList(0, 0x1000, 0xBFFF)) {
        const auto hexList = [](const QList<quint16> &list) {
            QStringList texts;
            for (const quint16 index : list)
                texts << QString::number(index, 16);
            return texts.join(QLatin1Char(' '));
        };
        return {QStringLiteral("objects %1\n   read %2").arg(hexList(indices), hexList(readBack.getIndexList(0, 0x1000, 0xBFFF)))};
    }
    for (const quint16 index : std::as_const(indices)) {
        ObjectDataBase::INDEX_DATA_T mine;
        ObjectDataBase::INDEX_DATA_T theirs;
        original.getIndex(0, index, mine);
        readBack.getIndex(0, index, theirs);
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        original.getSubIndex(0, index, 0, sub0);
        // The one text of a VAR in an object list, and the comment lines of its EDS section,
        // which hold sub-index 0's and then the object's when they differ.
        QString varDescription = mine.description.isEmpty() ? sub0.description : mine.description;
        if (format == QLatin1String("eds") && !sub0.description.isEmpty() && !mine.description.isEmpty()
            && sub0.description != mine.description)
            varDescription = sub0.description + QLatin1Char('\n') + mine.description;
        const QString where = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        const bool hasEntries = original.hasSubIndex(0, index, 1);
        const QString expected = fieldsText(holdable(mine, format, index, varDescription, hasEntries, true));
        const QString got = fieldsText(holdable(theirs, format, index, varDescription, hasEntries, false));
        if (expected != got)
            differences << QStringLiteral("%1: %2\n   read %3").arg(where, expected, got);
        const QList<quint8> subs = original.getSubIndexList(0, index, 0);
        if (subs != readBack.getSubIndexList(0, index, 0)) {
            differences << QStringLiteral("%1: other sub-indices").arg(where);
            continue;
        }
        for (const quint8 subIndex : subs) {
            ObjectDataBase::SUBINDEX_DATA_T a;
            ObjectDataBase::SUBINDEX_DATA_T b;
            original.getSubIndex(0, index, subIndex, a);
            readBack.getSubIndex(0, index, subIndex, b);
            const QString subExpected =
                fieldsText(holdable(a, format, index, subIndex, mine, varDescription, true, fromFile));
            const QString subGot =
                fieldsText(holdable(b, format, index, subIndex, theirs, varDescription, false, fromFile));
            if (subExpected != subGot)
                differences << QStringLiteral("%1/%2: %3\n   read %4").arg(where).arg(subIndex).arg(subExpected, subGot);
        }
    }
    return differences;
}

// Line 0 of source (the example project, or an EDS file of the corpus) in db.
bool loadSource(const QString &source, ObjectDataBase &db, QString &error)
{
    if (source.endsWith(QLatin1String(".zvqt"))) {
        if (!db.openDataBase(source)) {
            error = db.getLastError();
            return false;
        }
        return true;
    }
    if (!db.createNewDataBase())
        return false;
    const bool dcf = source.endsWith(QLatin1String(".dcf"), Qt::CaseInsensitive);
    const EdsTest::ImportRun run = EdsTest::import(&db, source, 0, dcf, 0x1000, 0xFFFF);
    error = run.errors.join(QLatin1Char('\n'));
    return run.succeeded;
}

} // namespace

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writtenFilesReadBackEqual_data();
    void writtenFilesReadBackEqual();
    void projectFieldsReadBackEqual_data();
    void projectFieldsReadBackEqual();
    void exampleThroughXddPassesCheck();
    void dcfValuesReadBackAlike_data();
    void dcfValuesReadBackAlike();
    void carriedRangeInEveryWriter_data();
    void carriedRangeInEveryWriter();

private:
    // The inline DCF files, written once.
    QTemporaryDir fixtures;
    QString compactPdoPath;
    QString parameterValuePath;
};

void tst_RoundTrip::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("roundtrip-test"));
    QVERIFY(fixtures.isValid());
    compactPdoPath = fixtures.filePath(QStringLiteral("compactpdo.dcf"));
    parameterValuePath = fixtures.filePath(QStringLiteral("parametervalue.dcf"));
    QVERIFY(EdsTest::writeText(compactPdoPath, compactPdoDcf));
    QVERIFY(EdsTest::writeText(parameterValuePath, parameterValueDcf));
}

void tst_RoundTrip::writtenFilesReadBackEqual_data()
{
    QTest::addColumn<QString>("source"); // empty: the built-in device
    QTest::addColumn<QString>("format");
    // The CSV documentation table is refused by the object-list reader (its names join object
    // and sub-object names); its row reads the project back through the tool's ICSV file.
    const QStringList formats = {QStringLiteral("eds"), QStringLiteral("dcf"), QStringLiteral("xdd"),
                                 QStringLiteral("icsv"), QStringLiteral("csv")};
    QStringList sources = {QString()};
    QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds"), QStringLiteral("*.dcf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList corpus;
    while (it.hasNext())
        corpus << it.next();
    corpus.sort();
    sources << corpus;
    for (const QString &source : std::as_const(sources)) {
        const QString label = source.isEmpty() ? QStringLiteral("fixture") : QFileInfo(source).fileName();
        for (const QString &format : formats)
            QTest::addRow("%s %s", qPrintable(label), qPrintable(format)) << source << format;
    }
}

void tst_RoundTrip::writtenFilesReadBackEqual()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());

    ObjectDataBase original;
    QVERIFY(original.createNewDataBase());
    if (source.isEmpty()) {
        QVERIFY(EdsTest::buildFixture(&original));
        // A domain is reached through an application variable, as every reader makes it.
        ObjectDataBase::SUBINDEX_DATA_T domain;
        QVERIFY(original.getSubIndex(0, 0x2001, 0, domain));
        domain.implementation = 2;
        domain.varname = QStringLiteral("firmware");
        QVERIFY(original.addSubIndex(0, 0x2001, 0, domain));
        if (format == QLatin1String("csv")) {
            // What the object list that the table is read through has no column for: a VAR
            // object's own name beside its sub-object's, and the refuse flags.
            ObjectDataBase::INDEX_DATA_T var;
            QVERIFY(original.getIndex(0, 0x2100, var));
            var.name = QStringLiteral("Text");
            QVERIFY(original.addIndex(0, 0x2100, var));
            ObjectDataBase::SUBINDEX_DATA_T flagged;
            QVERIFY(original.getSubIndex(0, 0x2100, 0, flagged));
            flagged.refuseread = flagged.refusewrite = false;
            QVERIFY(original.addSubIndex(0, 0x2100, 0, flagged));
        }
    } else {
        const bool dcf = source.endsWith(QLatin1String(".dcf"), Qt::CaseInsensitive);
        const EdsTest::ImportRun run = EdsTest::import(&original, source, 0, dcf, 0x1000, 0xFFFF);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
    }

    const QString written = writeFile(format, &original, first.path());
    QVERIFY2(!written.isEmpty() && QFileInfo::exists(written), qPrintable(written));
    const QString readFormat = format == QLatin1String("csv") ? QStringLiteral("icsv") : format;
    const QString readPath = format == QLatin1String("csv") ? writeFile(readFormat, &original, first.path()) : written;
    QVERIFY(!readPath.isEmpty());

    ObjectDataBase readBack;
    QVERIFY(readBack.createNewDataBase());
    QStringList errors;
    QVERIFY2(readFile(readFormat, readPath, &readBack, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    const QString again = writeFile(format, &readBack, second.path());
    QVERIFY2(!again.isEmpty(), qPrintable(again));
    const QString difference = firstDifference(comparable(format, written), comparable(format, again));
    // What the object list has no row for: an ARRAY without sub-objects (object 0x3003) is
    // written as a separator line alone and not read back, and the sub-index 0 of a RECORD
    // (object 0x3010, REAL32) is read as UNSIGNED8, as every ARRAY's and RECORD's is.
    QEXPECT_FAIL("sample.eds icsv", "an ARRAY without sub-objects is not read back", Continue);
    QEXPECT_FAIL("sample.eds csv", "a RECORD's sub-index 0 is read as UNSIGNED8", Continue);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A project written in a format and read back holds every field the format can carry as it
// was (see holdable); the same device read from its EDS and from its XDD is the same project.
void tst_RoundTrip::projectFieldsReadBackEqual_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    // The two device files named always have rows, which skip when the corpus lacks them;
    // every other device file of the corpus is compared as well.
    QList<std::pair<QString, QString>> sources = {
        {QStringLiteral("example"), example},
        {QStringLiteral("sample.eds"), corpusFile(QStringLiteral("sample.eds"))},
        {QStringLiteral("e35.eds"), corpusFile(QStringLiteral("e35.eds"))},
        {QStringLiteral("CompactPDO dcf"), compactPdoPath},
        {QStringLiteral("ParameterValue-only dcf"), parameterValuePath}};
    QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds"), QStringLiteral("*.dcf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList corpus;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (name != QLatin1String("sample.eds") && name != QLatin1String("e35.eds"))
            corpus << path;
    }
    corpus.sort();
    for (const QString &path : std::as_const(corpus))
        sources.append({QFileInfo(path).fileName(), path});
    for (const auto &[label, source] : std::as_const(sources)) {
        for (const char *format : {"xdd", "icsv", "eds"})
            QTest::addRow("%s %s", qPrintable(label), format) << source << QString::fromLatin1(format);
    }
}

void tst_RoundTrip::projectFieldsReadBackEqual()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    if (source.isEmpty())
        QSKIP("The file is not in the EDS corpus");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase original;
    QString error;
    QVERIFY2(loadSource(source, original, error), qPrintable(error));

    const QString written = writeFile(format, &original, dir.path());
    QVERIFY2(!written.isEmpty() && QFileInfo::exists(written), qPrintable(written));
    ObjectDataBase readBack;
    QVERIFY(readBack.createNewDataBase());
    // The node-ID is the project's, which an EDS states and the reader does not take: read
    // into another node-ID, the file's is named as not read.
    QVERIFY(readBack.setGeneralSetting(QStringLiteral("co_node_id"), original.getGeneralSetting(QStringLiteral("co_node_id"))));
    QStringList errors;
    QVERIFY2(readFile(format, written, &readBack, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    // The program's own file reads without a remark.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QStringList differences =
        projectDifferences(original, readBack, format, !source.endsWith(QLatin1String(".zvqt")));
    // A failure message is cut at about a kilobyte: the first differences go to the log whole.
    for (const QString &difference : differences.mid(0, 12))
        qWarning().noquote() << difference;
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 difference(s), the first:\n").arg(differences.size())
                                               + differences.value(0)));
}

// The example written as XDD and read back into its own line passes the model check.
void tst_RoundTrip::exampleThroughXddPassesCheck()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QString error;
    QVERIFY2(loadSource(example, db, error), qPrintable(error));
    const QString written = writeFile(QStringLiteral("xdd"), &db, dir.path());
    QVERIFY(!written.isEmpty());
    // Every object and sub-object of the line is replaced by what the file gives.
    QStringList errors;
    QVERIFY2(readFile(QStringLiteral("xdd"), written, &db, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    ModelChecker checker;
    QStringList checkErrors;
    connect(&checker, &ModelChecker::newError, this, [&checkErrors](const QString &text) { checkErrors << text; });
    bool corrected = false;
    const quint32 count = checker.checkCANopenLine(0, &db, &corrected);
    QVERIFY2(count == 0, qPrintable(checkErrors.join(QLatin1Char('\n'))));
}

// A configured device file read, written as EDS or XDD and read back: the defaults the DCF
// gives or stands for, the values it configures and the storage of the sub-objects, as listed.
void tst_RoundTrip::dcfValuesReadBackAlike_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    // "index/sub default|current|implementation|size" as the DCF is read; an EDS carries no
    // current value, so the one read back has none.
    QTest::addColumn<QStringList>("expected");
    const QStringList compactPdo = {
        // Written out, its COB-ID only as ParameterValue.
        QStringLiteral("1400/1 $NODEID+0x201|$NODEID+0x201|0|0"),
        QStringLiteral("1400/2 0xFE||0|0"),
        QStringLiteral("1600/0 1|1|0|0"),
        QStringLiteral("1600/1 0x20000008|0x20000008|0|0"),
        // Stood for by CompactPDO: the defaults of the predefined connection set, no value.
        QStringLiteral("1401/0 2||0|0"),
        QStringLiteral("1401/1 $NODEID+0x300||0|0"),
        QStringLiteral("1401/2 0xFF||0|0"),
        QStringLiteral("1601/0 8||0|0"),
        QStringLiteral("1601/8 0x00000000||0|0"),
        QStringLiteral("1801/0 5||0|0"),
        QStringLiteral("1801/1 $NODEID+0x280||0|0"),
        QStringLiteral("1801/5 0||0|0"),
        QStringLiteral("1a01/0 8||0|0"),
    };
    const QStringList parameterValue = {
        QStringLiteral("1017/0 50|50|0|0"),
        QStringLiteral("2001/1 0x10|0x10|0|0"),
        QStringLiteral("2001/2 4|4|0|0"),
        QStringLiteral("2002/0 abc|abc|1|3"),
        QStringLiteral("2003/1 xy||1|2"),
        QStringLiteral("2003/2 xy||1|2"),
    };
    for (const char *format : {"eds", "xdd"}) {
        QTest::addRow("CompactPDO %s", format) << compactPdoPath << QString::fromLatin1(format) << compactPdo;
        QTest::addRow("ParameterValue-only %s", format)
            << parameterValuePath << QString::fromLatin1(format) << parameterValue;
    }
}

void tst_RoundTrip::dcfValuesReadBackAlike()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    const auto listed = [&expected](ObjectDataBase &db, bool withCurrent) {
        QStringList lines;
        for (const QString &line : std::as_const(expected)) {
            const QStringList where = line.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('/'));
            const quint16 index = quint16(where.at(0).toUInt(nullptr, 16));
            const quint8 subIndex = quint8(where.at(1).toUInt());
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!db.getSubIndex(0, index, subIndex, sub)) {
                lines << QStringLiteral("%1 missing").arg(line.section(QLatin1Char(' '), 0, 0));
                continue;
            }
            lines << QStringLiteral("%1 %2|%3|%4|%5")
                         .arg(line.section(QLatin1Char(' '), 0, 0), sub.defaultvalue,
                              withCurrent ? sub.currentvalue : QString())
                         .arg(sub.implementation)
                         .arg(sub.size);
        }
        return lines;
    };
    QStringList withoutCurrent;
    for (const QString &line : std::as_const(expected)) {
        QStringList fields = line.split(QLatin1Char('|'));
        fields[1].clear();
        withoutCurrent << fields.join(QLatin1Char('|'));
    }

    ObjectDataBase original;
    QString error;
    QVERIFY2(loadSource(source, original, error), qPrintable(error));
    QCOMPARE(listed(original, true), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString written = writeFile(format, &original, dir.path());
    QVERIFY(!written.isEmpty());
    const QString text = EdsTest::readText(written);
    if (format == QLatin1String("eds")) {
        // Every PDO object is written out: the file claims none left to CompactPDO.
        QVERIFY(!text.contains(QLatin1String("CompactPDO"), Qt::CaseInsensitive));
    } else {
        // Only the values the DCF configured are actual values.
        QCOMPARE(text.count(QLatin1String("actualValue=")),
                 source == compactPdoPath ? 3 : 4);
    }
    ObjectDataBase readBack;
    QVERIFY(readBack.createNewDataBase());
    QStringList errors;
    QVERIFY2(readFile(format, written, &readBack, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(errors, QStringList());
    QCOMPARE(listed(readBack, true), format == QLatin1String("xdd") ? expected : withoutCurrent);
}

// Every writer of object tables carries the objects from 0x1000 to 0xFFFF: the files that a
// reader takes back hold them after the round trip, the documents name them.
void tst_RoundTrip::carriedRangeInEveryWriter_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<quint16>("index");
    for (const char *format : {"eds", "xdd", "icsv", "csv", "html", "txt"}) {
        for (const quint16 index : {quint16(0x1000), quint16(0xBFFF), quint16(0xC000), quint16(0xFFFF)})
            QTest::addRow("%s %04x", format, index) << QString::fromLatin1(format) << index;
    }
}

void tst_RoundTrip::carriedRangeInEveryWriter()
{
    QFETCH(QString, format);
    QFETCH(quint16, index);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Edge object");
    object.objecttype = 7;
    object.datatype = 7;
    QVERIFY(db.addIndex(0, index, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = 7;
    sub.accesstype = QStringLiteral("rw");
    sub.defaultvalue = QStringLiteral("1");
    QVERIFY(db.addSubIndex(0, index, 0, sub));

    const QString hexIndex = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
    if (format == QLatin1String("html") || format == QLatin1String("txt")) {
        std::unique_ptr<AbstractGenerator> generator;
        if (format == QLatin1String("html"))
            generator = std::make_unique<HTMLGenerator>();
        else
            generator = std::make_unique<TextDocGenerator>();
        QString error;
        QVERIFY2(CsvTest::runGenerator(*generator, &db, dir.path(), project, 0, false, &error), qPrintable(error));
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.") + format}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString text = EdsTest::readText(dir.filePath(files.first()));
        QVERIFY2(text.contains(hexIndex, Qt::CaseInsensitive) && text.contains(object.name), qPrintable(text));
        return;
    }
    const QString written = writeFile(format, &db, dir.path());
    QVERIFY2(!written.isEmpty() && QFileInfo::exists(written), qPrintable(written));
    if (format == QLatin1String("csv")) {
        // The documentation table is no object list: it names the object.
        const QString text = EdsTest::readText(written);
        QVERIFY2(text.contains(hexIndex, Qt::CaseInsensitive) && text.contains(object.name), qPrintable(text));
        return;
    }
    ObjectDataBase readBack;
    QVERIFY(readBack.createNewDataBase());
    QStringList errors;
    QVERIFY2(readFile(format, written, &readBack, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(readBack.hasIndex(0, index), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(readBack.getIndexName(0, index), object.name);
}

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
