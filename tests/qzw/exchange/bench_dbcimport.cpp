// Benchmark, not a test: imports generated DBC files of N and of 10·N signals into a J1939
// line and into a raw-CAN line and prints the times, which should grow about tenfold.
// Usage: bench_dbcimport [N]   (default 5000)
#include "database/objectdatabase.h"
#include "exchange/dbcimporter.h"
#include "exchange/rawcandbcimporter.h"

#include "dbckit/dbcwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

// Signals are packed eight per message. The loop runs while m·8 is below the count, so 20 signals
// give three messages, the last with four signals.
static QByteArray generate(int signalCount)
{
    DbcDatabase db;
    const int perMessage = 8;
    for (int m = 0; m * perMessage < signalCount; ++m) {
        DbcMessage message;
        // Extended J1939 identifiers with distinct PGNs, priority 6.
        message.id = DbcMessage::ExtendedFlag | (6u << 26) | (quint32(0x10000 + m) << 8);
        message.name = QStringLiteral("Message%1").arg(m);
        message.dlc = 8;
        message.attributes = {{QStringLiteral("GenMsgCycleTime"), QStringLiteral("100")}};
        for (int s = 0; s < perMessage && m * perMessage + s < signalCount; ++s) {
            DbcSignal signal;
            signal.name = QStringLiteral("Signal%1_%2").arg(m).arg(s);
            // Each signal starts on its own byte. Even-numbered signals are four bits long, which
            // leaves the upper half of their byte free.
            signal.startBit = quint32(s * 8);
            signal.length = s % 2 ? 8 : 4; // gaps, so fillers are written too
            signal.comment = QStringLiteral("Comment of signal %1").arg(s);
            // SPNs are numbered 1 to the signal count consecutively across all messages.
            signal.attributes = {{QStringLiteral("SPN"), QString::number(m * perMessage + s + 1)}};
            message.signalList << signal;
        }
        db.messages << message;
    }
    return DbcWriter::toText(db);
}

// The importer type is the only difference between the two runs, and each run builds its own
// importer and database.
template<class Importer>
static qint64 timeImport(const QString &path, bool &ok)
{
    ObjectDataBase db;
    // The import is still run and timed if creating the database or adding the node fails, but ok
    // then reports failure.
    ok = db.createNewDataBase() && db.addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T());
    Importer importer;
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
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    for (const int count : {n, 10 * n}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dbc").arg(count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generate(count)) < 0)
            return 1;
        file.close();
        bool okJ1939 = false;
        bool okRaw = false;
        const qint64 j1939 = timeImport<DBCImporter>(path, okJ1939);
        // The same file is read a second time into a separate database.
        const qint64 raw = timeImport<RawCanDBCImporter>(path, okRaw);
        std::printf("%7d signals: J1939 line %6lld ms%s, raw-CAN line %6lld ms%s\n", count,
                    static_cast<long long>(j1939), okJ1939 ? "" : " (failed)",
                    static_cast<long long>(raw), okRaw ? "" : " (failed)");
    }
    return 0;
}
