// Every kind of object-dictionary file the tool writes, read back: the file written from what
// was read is the file that was read, for a small built-in device and for every device file of
// the corpus.

#include "corpuspath.h"
#include "csvtestsupport.h"

#include "exchange/csvformat.h"
#include "exchange/csvgenerator.h"
#include "exchange/devicefilestorage.h"
#include "exchange/icsvgenerator.h"
#include "exchange/xddgenerator.h"
#include "exchange/xddimporter.h"
#include "generation/modelchecker.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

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

// The first file of that name in the EDS corpus; empty when there is none.
QString corpusFile(const QString &name)
{
    QDirIterator it(qzwCorpusPath("/eds"), {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// A sub-object as far as format can carry it: what no file holds (the editor's own state) is
// cleared, what the file holds in another form is brought into that form, and what it cannot
// hold but its reader derives is derived the same way. What was read back must equal it; it is
// compared as read, but for the forms both sides are brought into.
// - every format: names with their variables substituted; the editor's state (category, user
//   change, wizard source, shared lines, allowed access types, cyclic read, signal, metadata).
// - XDD and EDS: whether the default goes into the file, not how that was chosen; limits only
//   while checked; implementation, variable name and string size as the readers derive them;
//   whether a DCF value is held follows from the value. No non-volatile storage. XDD holds the
//   descriptions of objects and sub-objects apart.
// - XDD: access as accessUSDO and accessPDO say it; no refuse flags.
// - EDS: one description for a VAR (see projectDifferences), no DCF values or denotations;
//   PDO mapping only as allowed or not; the
//   count of an ARRAY or RECORD as a number, and no type for an ARRAY without entries.
// - ICSV: one description for a VAR (its object's or else its sub-index 0's), defaults as the
//   list writes numbers; an ARRAY's or RECORD's sub-index 0 as UNSIGNED8; no DCF value,
//   denotation or refuse flags.
ObjectDataBase::SUBINDEX_DATA_T holdable(ObjectDataBase::SUBINDEX_DATA_T sub, const QString &format, quint16 index,
                                         quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                         const QString &varDescription, bool original)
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
    if (!written)
        sub.defaultvalue.clear();
    if (!sub.limitineds)
        COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
    sub.implementation = plain.implementation;
    sub.size = plain.size;
    sub.varname.clear();
    DeviceFileStorage::deriveImplementation(sub, index, subIndex);
    sub.nvstorage = false;
    sub.dcfcomponent = !sub.currentvalue.isEmpty();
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
QStringList projectDifferences(ObjectDataBase &original, ObjectDataBase &readBack, const QString &format)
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
            const QString subExpected = fieldsText(holdable(a, format, index, subIndex, mine, varDescription, true));
            const QString subGot = fieldsText(holdable(b, format, index, subIndex, theirs, varDescription, false));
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
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("roundtrip-test")); }
    void writtenFilesReadBackEqual_data();
    void writtenFilesReadBackEqual();
    void projectFieldsReadBackEqual_data();
    void projectFieldsReadBackEqual();
    void exampleThroughXddPassesCheck();
};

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
        {QStringLiteral("e35.eds"), corpusFile(QStringLiteral("e35.eds"))}};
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
    QStringList errors;
    QVERIFY2(readFile(format, written, &readBack, errors), qPrintable(errors.join(QLatin1Char('\n'))));
    // The program's own file reads without a remark.
    QCOMPARE(errors, QStringList());
    const QStringList differences = projectDifferences(original, readBack, format);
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

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
