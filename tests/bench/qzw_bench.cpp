// Times the import, check, generation, save and reopening of EDS files of growing size and the
// full rebuild of the object dictionary page's tree, and prints the figures with the ratio per doubling. Nothing here asserts a time.
//
// qzw_bench [EDS files...]: the given files first, then generated ones of 250 to 4000 objects
// and one with 1000 receive PDOs.
// qzw_bench --eds N FILE: writes the generated EDS of N objects to FILE (for projectfiles.sh).
// qzw_bench --eds-long-name MB FILE: the same of 1000 objects, the first one's name MB megabytes
// long.

#include "../qzw/exchange/syntheticeds.h"

#include "database/objectdatabase.h"
#include "dbckit/dbcreader.h"
#include "exchange/edsgenerator.h"
#include "exchange/edsimporter.h"
#include "generation/modelchecker.h"
#include "generators/define/codefinegenerator.h"
#include "generators/objdict/objdictgenerator.h"
#include "objectdictionaryform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// One row of the table: the milliseconds of each step, where -1 means the step failed or was never
// reached; cell prints that as "failed" and ratio turns it into "-".
struct Figures
{
    QString name;
    int objects = 0;
    qint64 import = -1;
    qint64 check = -1;
    qint64 generate = -1;
    qint64 save = -1;
    qint64 reopen = -1;
    qint64 saveText = -1;
    qint64 openText = -1;
    qint64 tree = -1;
};

bool runGenerator(AbstractGenerator &generator, ObjectDataBase &db, const QString &dir)
{
    generator.setOutputDir(dir);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("bench"));
    generator.setLine(0);
    if (generator.startGeneration() != AbstractGenerator::StatusOk)
        return false;
    generator.waitForFinished();
    return !generator.hasError();
}

// Runs each step once on a fresh database, in this order: import, tree, check, generate, save,
// reopen, text save, text open. Only a database that cannot be set up or a failed import gives no
// figures, which makes fastestOf drop the input; a failed save returns what was measured so far
// and leaves the later steps at -1.
std::optional<Figures> measure(const QString &name, const QString &edsPath, const QString &work)
{
    Figures f;
    f.name = name;
    QElapsedTimer timer;
    ObjectDataBase db;
    if (!db.createNewDataBase()
        || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")))
        return std::nullopt;

    // The timer starts before the importer is made, so the import figure covers its set-up, its
    // start and the wait until it has ended.
    timer.start();
    EDSImporter importer;
    importer.setLine(0);
    importer.setDataBase(&db);
    importer.setFile(edsPath);
    if (!importer.start())
        return std::nullopt;
    importer.wait();
    f.import = timer.elapsed();
    if (!importer.lastImportSucceeded()) {
        std::fprintf(stderr, "%s: import failed\n", qPrintable(name));
        return std::nullopt;
    }
    f.objects = int(db.getIndexList(0).size());

    {
        // The page lives in its own block so that it is gone before the check starts; only
        // lineHandle(0), the tree's full rebuild, is timed.
        ObjectDictionaryForm page;
        page.setDatabase(&db);
        timer.restart();
        page.lineHandle(0);
        f.tree = timer.elapsed();
    }

    timer.restart();
    ModelChecker checker;
    bool corrected = false;
    checker.checkCANopenLine(0, &db, &corrected);
    f.check = timer.elapsed();

    timer.restart();
    CoDefineGenerator defines;
    ObjDictGenerator objdict;
    EDSGenerator eds(QString(), false, false);
    // The && stops at the first generator that fails, so the later ones do not run and the figure
    // comes out shorter; the failure only goes to standard error and the remaining steps still
    // run.
    const bool generated = runGenerator(defines, db, work) && runGenerator(objdict, db, work)
                           && runGenerator(eds, db, work);
    f.generate = timer.elapsed();
    if (!generated)
        std::fprintf(stderr, "%s: a generator failed\n", qPrintable(name));

    const QString project = work + QStringLiteral("/bench.vwkp");
    timer.restart();
    if (!db.saveDatabase(project))
        return f;
    f.save = timer.elapsed();

    timer.restart();
    ObjectDataBase reopened;
    if (reopened.openDataBase(project))
        f.reopen = timer.elapsed();

    // The same database is saved again under the text form's suffix and opened from it, giving the
    // "save text" and "open text" columns.
    const QString textForm = work + QStringLiteral("/bench.zvqt");
    timer.restart();
    if (!db.saveDatabase(textForm))
        return f;
    f.saveText = timer.elapsed();

    timer.restart();
    ObjectDataBase fromText;
    if (fromText.openDataBase(textForm))
        f.openText = timer.elapsed();
    return f;
}

// Each input is measured three times and each step keeps its fastest run: the other work of
// a shared machine only ever adds time, so the minimum is the steadiest figure.
std::optional<Figures> fastestOf(const QString &name, const QString &edsPath, const QString &work, int runs)
{
    std::optional<Figures> best;
    // Keeps the smaller time and ignores a failed run: kept -1 and now 40 gives 40, then now 35
    // gives 35, then now -1 leaves 35.
    const auto keep = [](qint64 &kept, qint64 now) {
        if (now >= 0 && (kept < 0 || now < kept))
            kept = now;
    };
    for (int run = 0; run < runs; ++run) {
        // Each run writes into its own folder, so no run saves or generates over the files of the
        // one before.
        const QString runFolder = work + QStringLiteral("/%1").arg(run);
        QDir().mkpath(runFolder);
        const std::optional<Figures> f = measure(name, edsPath, runFolder);
        // One run without figures drops the whole input, even if the other runs worked.
        if (!f)
            return std::nullopt;
        if (!best) {
            // The first run is taken whole, which also sets the name and object count that the
            // later runs leave as they are.
            best = f;
            continue;
        }
        keep(best->import, f->import);
        keep(best->check, f->check);
        keep(best->generate, f->generate);
        keep(best->save, f->save);
        keep(best->reopen, f->reopen);
        keep(best->saveText, f->saveText);
        keep(best->openText, f->openText);
        keep(best->tree, f->tree);
    }
    return best;
}

QString cell(qint64 ms)
{
    return ms < 0 ? QStringLiteral("failed") : QString::number(ms);
}

// Gives "-" when this step failed, or the earlier one failed or took 0 ms, which keeps the
// division from being by zero; 130 ms after 60 ms gives "2.17".
QString ratio(qint64 now, qint64 before)
{
    if (now < 0 || before <= 0)
        return QStringLiteral("-");
    return QString::number(double(now) / double(before), 'f', 2);
}

// One message of signalCount signals, each with a comment and an attribute value, which the
// reader finds by name.
QByteArray oneMessageDbc(int signalCount)
{
    // Every CM_ and BA_ line below names the same identifier as this BO_ line, so all comments and
    // attribute values land on this one message. The start bit i % 14280 stays below the 1785
    // bytes times 8 bits that the message declares.
    QByteArray text = "VERSION \"\"\n\nBU_: A\n\nBO_ 2566834688 Wide: 1785 A\n";
    for (int i = 0; i < signalCount; ++i)
        text += " SG_ S" + QByteArray::number(i) + " : " + QByteArray::number(i % 14280)
                + "|1@1+ (1,0) [0|1] \"\" A\n";
    text += "\nBA_DEF_ SG_  \"SPN\" INT 0 524287;\n";
    for (int i = 0; i < signalCount; ++i) {
        text += "CM_ SG_ 2566834688 S" + QByteArray::number(i) + " \"signal " + QByteArray::number(i) + "\";\n";
        text += "BA_ \"SPN\" SG_ 2566834688 S" + QByteArray::number(i) + " " + QByteArray::number(i) + ";\n";
    }
    return text;
}

// Milliseconds of the fastest of three reads; -1 when a read fails or loses a signal.
qint64 timeDbcRead(const QByteArray &text, int signalCount)
{
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        DbcReader reader;
        // A failed or incomplete read in any of the three runs gives -1 at once, whatever the
        // earlier runs measured.
        if (!reader.parseData(text) || reader.database().messages.size() != 1
            || reader.database().messages.first().signalList.size() != signalCount)
            return -1;
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // The writer mode ends before any QApplication is made; the exit code is 0 only when the file
    // opened and every byte was written and flushed. A count that is not a number reads as 0.
    if (argc == 4 && (qstrcmp(argv[1], "--eds") == 0 || qstrcmp(argv[1], "--eds-long-name") == 0)) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        const int number = QByteArray(argv[2]).toInt();
        const QByteArray text = qstrcmp(argv[1], "--eds") == 0
                                    ? SyntheticEds::text(number)
                                    : SyntheticEds::withLongName(1000, qsizetype(number) * 1024 * 1024);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() ? 0 : 1;
    }
    // The tree is a widget: without a display it is built offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the platform variable is set, since the platform is chosen when the application
    // is constructed.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QTextStream out(stdout);

    QList<QPair<QString, QString>> inputs;
    // Every argument is taken as an EDS file; the row shows its file name, and the import uses the
    // full path.
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        inputs.append({QFileInfo(path).fileName(), path});
    }
    QList<int> sizes = {250, 500, 1000, 2000, 4000};
    const auto write = [&](const QString &name, const QByteArray &text) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // A file that cannot be written gives an empty path, so its input fails at the import and
        // its row reads "failed".
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        return path;
    };
    // Index of the first generated input, behind the files from the command line; the doubling
    // test below counts from it.
    const int generatedFirst = int(inputs.size());
    for (int size : sizes)
        inputs.append({QStringLiteral("generated %1").arg(size),
                       write(QStringLiteral("gen%1.eds").arg(size), SyntheticEds::text(size))});
    // Added after the sizes, so it lies outside the doubling range and gets no ratio line.
    inputs.append({QStringLiteral("1000 RPDOs"), write(QStringLiteral("rpdo.eds"), SyntheticEds::text(0, 1000, 0))});

    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
               .arg(QStringLiteral("input"), -20)
               .arg(QStringLiteral("objects"), 8)
               .arg(QStringLiteral("import"), 9)
               .arg(QStringLiteral("check"), 9)
               .arg(QStringLiteral("generate"), 9)
               .arg(QStringLiteral("save"), 9)
               .arg(QStringLiteral("reopen"), 9)
               .arg(QStringLiteral("save text"), 10)
               .arg(QStringLiteral("open text"), 10)
               .arg(QStringLiteral("tree"), 9);
    out << QStringLiteral("(milliseconds, fastest of three runs; for the generated series the ratio to the half "
                          "size follows)\n");
    out.flush();
    std::optional<Figures> previous;
    double worstRatio = 0;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString work = dir.filePath(QStringLiteral("run%1").arg(i));
        QDir().mkpath(work);
        const std::optional<Figures> f = fastestOf(inputs[i].first, inputs[i].second, work, 3);
        if (!f) {
            out << inputs[i].first << ": failed\n";
            out.flush();
            // A failed input clears previous, so no ratio spans the gap it leaves.
            previous.reset();
            continue;
        }
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                   .arg(f->name, -20)
                   .arg(f->objects, 8)
                   .arg(cell(f->import), 9)
                   .arg(cell(f->check), 9)
                   .arg(cell(f->generate), 9)
                   .arg(cell(f->save), 9)
                   .arg(cell(f->reopen), 9)
                   .arg(cell(f->saveText), 10)
                   .arg(cell(f->openText), 10)
                   .arg(cell(f->tree), 9);
        // Only generated inputs after the first of the series are compared with the one before.
        // With no files given, generatedFirst is 0: rows 1 to 4 (500 to 4000 objects) get a ratio
        // line, row 0 has nothing to compare with, and row 5, the RPDO file, is not part of the
        // series.
        const bool doubling = i > generatedFirst && i < generatedFirst + sizes.size() && previous;
        if (doubling) {
            const QList<QString> ratios = {
                ratio(f->import, previous->import),     ratio(f->check, previous->check),
                ratio(f->generate, previous->generate), ratio(f->save, previous->save),
                ratio(f->reopen, previous->reopen),     ratio(f->saveText, previous->saveText),
                ratio(f->openText, previous->openText), ratio(f->tree, previous->tree)};
            // Steps under 100 ms are mostly noise and fixed cost: not judged.
            const QList<qint64> times = {f->import, f->check, f->generate, f->save,
                                         f->reopen, f->saveText, f->openText, f->tree};
            for (int k = 0; k < ratios.size(); ++k)
                if (times[k] >= 100)
                    worstRatio = std::max(worstRatio, ratios[k].toDouble());
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                       .arg(QStringLiteral("  ratio per doubling"), -20)
                       .arg(QString(), 8)
                       .arg(ratios[0], 9)
                       .arg(ratios[1], 9)
                       .arg(ratios[2], 9)
                       .arg(ratios[3], 9)
                       .arg(ratios[4], 9)
                       .arg(ratios[5], 10)
                       .arg(ratios[6], 10)
                       .arg(ratios[7], 9);
        }
        out.flush();
        previous = f;
    }
    out << QStringLiteral("\n%1 %2 %3\n").arg(QStringLiteral("DBC, one message"), -20)
               .arg(QStringLiteral("signals"), 8).arg(QStringLiteral("read"), 9);
    qint64 previousRead = -1;
    for (const int count : {10000, 20000, 40000, 80000}) {
        const qint64 ms = timeDbcRead(oneMessageDbc(count), count);
        out << QStringLiteral("%1 %2 %3 %4\n").arg(QString(), -20).arg(count, 8).arg(cell(ms), 9)
                   .arg(previousRead >= 0 ? QStringLiteral("ratio %1").arg(ratio(ms, previousRead)) : QString());
        out.flush();
        if (ms >= 100 && previousRead >= 0)
            worstRatio = std::max(worstRatio, ratio(ms, previousRead).toDouble());
        // After a failed read previousRead is -1, so the next read prints no ratio and is not
        // judged.
        previousRead = ms;
    }
    // Linear work doubles per doubling; 2.2 leaves room for noise on short steps.
    out << QStringLiteral("largest ratio per doubling of steps from 100 ms: %1 (%2)\n")
               .arg(worstRatio, 0, 'f', 2)
               .arg(worstRatio <= 2.2 ? QStringLiteral("linear") : QStringLiteral("above 2.2"));
    // The exit code is 0 whatever the largest ratio; the verdict is only printed.
    return 0;
}
