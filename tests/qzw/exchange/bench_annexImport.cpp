// Benchmark, not a test: imports generated J1939 digital annexes of N and of 10·N rows, as
// text and as workbook, and prints the times, which should grow about tenfold.
// Usage: bench_annexImport [N]   (default 2000)
#include "database/objectdatabase.h"
#include "exchange/j1939importer.h"
#include "exchange/j1939xlsximporter.h"

#include "xlsxtestwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Groups of eight SPNs of one byte each, every second byte left free.
static QList<QStringList> rows(int count)
{
    // Each record has 30 fields, and only the annex columns the importer reads are filled. Eight
    // consecutive records share one PGN, 0x10000 plus the group. For example, k = 10 gives group
    // 1, PGN 0x10001, position 5 and SPN 11.
    QList<QStringList> out;
    for (int k = 0; k < count; ++k) {
        const int group = k / 8;
        // Thirty empty fields, so every index up to 29 below is in range.
        QStringList r(30);
        r[4] = QString::number(0x10000 + group);
        r[5] = QStringLiteral("Label %1").arg(group);
        r[6] = QStringLiteral("ACR%1").arg(group);
        r[12] = QStringLiteral("100 ms");
        r[14] = QStringLiteral("6");
        // Positions run 1, 3, 5 … 15 within a group, so the even bytes stay unused.
        r[16] = QString::number((k % 8) * 2 + 1);
        r[17] = QString::number(k + 1);
        r[18] = QStringLiteral("Parameter %1").arg(k);
        r[19] = QStringLiteral("1 byte");
        r[29] = QStringLiteral("J1939DA");
        out << r;
    }
    return out;
}

static QByteArray annexText(const QList<QStringList> &records)
{
    QByteArray text;
    for (const QStringList &r : records)
        text += r.join(QChar(0x00A7)).toUtf8() + '\n';
    return text;
}

// The same rows under the workbook's headings (columns as in the importer's table).
static bool annexWorkbook(const QString &path, const QList<QStringList> &records)
{
    QList<QStringList> sheet;
    sheet << QStringList{QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("PG Label"),
                         QStringLiteral("PG Acronym"), QStringLiteral("Transmission Rate"),
                         QStringLiteral("Default Priority"), QStringLiteral("SPN"), QStringLiteral("SP Label"),
                         QStringLiteral("SP Length"), QStringLiteral("SP Position in PG")};
    // The columns are reordered to the headings above. The Revised column is left empty, the SPN
    // comes before its label, and the position goes last.
    for (const QStringList &r : records)
        sheet << QStringList{QString(), r[4], r[5], r[6], r[12], r[14], r[17], r[18], r[19], r[16]};
    return XlsxTest::writeWorkbook(path, QStringLiteral("SPs & PGs"), sheet);
}

// Each call gets a fresh database, so the two sizes and formats don't share data. The import runs
// even if setup failed, and ok then stays false. The measured time covers the span from start to
// the end of wait.
static qint64 timeImport(BaseDataImporter &importer, const QString &path, bool &ok)
{
    ObjectDataBase db;
    ok = db.createNewDataBase() && db.addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T());
    importer.setLine(ObjectDataBase::StagingLine);
    importer.setDataBase(&db);
    importer.setFile(path);
    QElapsedTimer timer;
    timer.start();
    importer.start();
    importer.wait();
    const qint64 ms = timer.elapsed();
    ok = ok && importer.lastImportSucceeded();
    return ms;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only warnings keep their text under this pattern.
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    // A non-numeric argument makes toInt return 0, so both runs then use zero rows.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    // Ten times the rows should take about ten times as long if import time grows linearly.
    for (const int count : {n, 10 * n}) {
        const QList<QStringList> records = rows(count);
        const QString textPath = dir.filePath(QStringLiteral("annex%1.csv").arg(count));
        const QString bookPath = dir.filePath(QStringLiteral("annex%1.xlsx").arg(count));
        QFile file(textPath);
        // The program stops with exit code 1 if either the text file or the workbook can't be
        // written.
        if (!file.open(QIODevice::WriteOnly) || file.write(annexText(records)) < 0 || !annexWorkbook(bookPath, records))
            return 1;
        file.close();
        bool okText = false;
        bool okBook = false;
        J1939Importer text;
        const qint64 textMs = timeImport(text, textPath, okText);
        J1939XLSXImporter book;
        const qint64 bookMs = timeImport(book, bookPath, okBook);
        std::printf("%7d rows: text %6lld ms%s, workbook %6lld ms%s\n", count,
                    static_cast<long long>(textMs), okText ? "" : " (failed)",
                    static_cast<long long>(bookMs), okBook ? "" : " (failed)");
    }
    return 0;
}
