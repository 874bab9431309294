/*
 * Drives a generator and the CSV importer against a caller's database and turns written CSV text
 * back into rows for comparison. runGenerator configures the generator, starts it, waits, and then
 * reads its error state. importCsv collects reported errors through the importError signal, waits
 * for the import thread, then reads the copy and delete lists.
 */
#pragma once

// Shared steps of the CSV and ICSV tests: run a generator as the generation driver does and
// the CSV importer as the console program does.

#include "edstestsupport.h"

#include "exchange/csvformat.h"
#include "exchange/csvimporter.h"
#include "generation/abstractgenerator.h"

namespace CsvTest {

inline bool runGenerator(AbstractGenerator &generator, ObjectDataBase *db, const QString &dir,
                         const QString &project, quint8 line = 0, bool multiLine = false,
                         QString *errorText = nullptr)
{
    generator.multiLine = multiLine;
    generator.setOutputDir(dir);
    generator.setDataBase(db);
    generator.setProjectName(project);
    generator.setLine(line);
    // A failed start returns before waiting, so errorText is only filled for a generation that
    // actually ran.
    if (generator.startGeneration() != AbstractGenerator::StatusOk)
        return false;
    generator.waitForFinished();
    if (errorText)
        *errorText = generator.getErrorText();
    return !generator.hasError();
}

struct CsvImport
{
    bool succeeded = false;
    QStringList errors;
    QList<SubAddress> copyList;
    QList<SubAddress> deleteList;
};

inline CsvImport importCsv(ObjectDataBase *db, const QString &path, quint8 line = 0,
                           int first = ObjectDataBase::FirstCarriedIndex, int last = ObjectDataBase::LastCarriedIndex)
{
    CsvImport run;
    CsvImporter importer;
    // The default range covers every carried index.
    importer.setIndexRange(first, last);
    importer.setLine(line);
    importer.setDataBase(db);
    importer.setFile(path);
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    // If start fails, the result keeps succeeded false and empty lists, but errors emitted so far
    // are kept.
    if (!importer.start())
        return run;
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    // The lists are read even after a failed import.
    importer.getCopyList(run.copyList);
    importer.getDeleteList(run.deleteList);
    return run;
}

// The rows of a written file, split into fields (quoted fields as one).
inline QList<QStringList> rows(const QString &text)
{
    QList<QStringList> result;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline would otherwise add an empty last row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        CsvFormat::FieldSplitter splitter(QLatin1Char(','));
        splitter.addLine(lines.at(i));
        // A quoted field that spans lines pulls in the following lines, and i moves past them so
        // they aren't parsed again. An unclosed quote stops at the last line.
        while (splitter.needsMoreLines() && i + 1 < lines.size())
            splitter.addLine(lines.at(++i));
        result.append(splitter.fields());
    }
    return result;
}

} // namespace CsvTest
