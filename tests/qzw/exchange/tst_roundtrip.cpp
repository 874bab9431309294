// Every kind of object-dictionary file the tool writes, read back: the file written from what
// was read is the file that was read, for a small built-in device and for every device file of
// the corpus.

#include "corpuspath.h"
#include "csvtestsupport.h"

#include "exchange/csvgenerator.h"
#include "exchange/icsvgenerator.h"
#include "exchange/xddgenerator.h"
#include "exchange/xddimporter.h"
#include "helper.h"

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

} // namespace

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("roundtrip-test")); }
    void writtenFilesReadBackEqual_data();
    void writtenFilesReadBackEqual();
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

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
