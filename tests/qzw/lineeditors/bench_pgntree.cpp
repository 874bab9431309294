// Benchmark, not a test: imports a generated DBC of about 360 PGNs and 2,400 signals (and
// of twice and four times that) into a J1939 line and times filling the J1939 signal page's
// PGN tree, which should grow linearly and stay well under a second. Then times the same
// import done as a user does it (File > Import File, Read, all selected, Import, with the
// signal page showing the line) against the importer alone.
// Usage: bench_pgntree [messages]   (default 360)
#include "database/objectdatabase.h"
#include "database/perlinelist.h"
#include "exchange/dbcimporter.h"
#include "j1939signalform.h"
#include "lineimportdialog.h"

#include "dbckit/dbcwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

static QByteArray generate(int messages)
{
    DbcDatabase db;
    for (int m = 0; m < messages; ++m) {
        DbcMessage message;
        // PDU2 groups (PF 0xF0 and up): in a PDU1 group the low byte is the destination
        // address, no part of the PGN, and all messages would fall into two PGNs.
        message.id = DbcMessage::ExtendedFlag | (6u << 26) | (quint32(0x1F000 + m) << 8);
        message.name = QStringLiteral("Message%1").arg(m);
        message.dlc = 8;
        // 2,400 signals over 360 messages: six or seven each.
        const int count = m % 3 == 0 ? 6 : 7;
        for (int s = 0; s < count; ++s) {
            DbcSignal signal;
            signal.name = QStringLiteral("Signal%1_%2").arg(m).arg(s);
            signal.startBit = quint32(s * 8);
            signal.length = 8;
            signal.attributes = {{QStringLiteral("SPN"), QString::number(m * 8 + s + 1)}};
            message.signalList << signal;
        }
        db.messages << message;
    }
    return DbcWriter::toText(db);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int base = argc > 1 ? QByteArray(argv[1]).toInt() : 360;
    QTemporaryDir dir;
    qint64 previous = 0;
    for (const int messages : {base, 2 * base, 4 * base}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dbc").arg(messages));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generate(messages)) < 0)
            return 1;
        file.close();
        ObjectDataBase db;
        if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
            || !db.setGeneralSetting(ProjectLines::lineTypeItem(0), QStringLiteral("2")))
            return 1;
        DBCImporter importer;
        importer.setLine(0);
        importer.setDataBase(&db);
        importer.setFile(path);
        importer.start();
        importer.wait();
        J1939SignalForm page;
        page.setDatabase(&db);
        // Fastest of three fills.
        qint64 best = -1;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            page.fillPGNTree();
            const qint64 ms = timer.elapsed();
            best = best < 0 ? ms : qMin(best, ms);
        }
        const int pgns = db.getPGNList(0, 0).size();
        std::printf("%6d PGNs: PGN tree filled in %5lld ms%s\n", pgns, static_cast<long long>(best),
                    previous > 0 ? qPrintable(QStringLiteral(" (ratio %1)").arg(double(best) / previous, 0, 'f', 2))
                                 : "");
        previous = qMax<qint64>(best, 1);
    }

    // The user's import of the base file against the importer's.
    const QString path = dir.filePath(QStringLiteral("bench%1.dbc").arg(base));
    const auto newProject = [](ObjectDataBase &db) {
        return db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T())
               && db.setGeneralSetting(ProjectLines::lineTypeItem(0), QStringLiteral("2"));
    };
    // Fastest of three runs of each, on new projects.
    qint64 engine = -1;
    for (int run = 0; run < 3; ++run) {
        ObjectDataBase engineDb;
        if (!newProject(engineDb))
            return 1;
        QElapsedTimer timer;
        timer.start();
        DBCImporter importer;
        importer.setLine(0);
        importer.setDataBase(&engineDb);
        importer.setFile(path);
        importer.start();
        importer.wait();
        engine = engine < 0 ? timer.elapsed() : qMin(engine, timer.elapsed());
    }

    qint64 gui = -1;
    qint64 readTime = 0;
    qint64 copyTime = 0;
    int pgns = 0;
    for (int run = 0; run < 3; ++run) {
        ObjectDataBase project;
        ObjectDataBase staging;
        if (!newProject(project) || !staging.createNewDataBase())
            return 1;
        J1939SignalForm page;
        page.setDatabase(&project);
        page.lineHandle(0);
        page.show();
        J1939ProjectImportDialog dialog;
        dialog.setDatabase(&project);
        dialog.setImportDatabase(&staging);
        dialog.setLine(0);
        dialog.show();
        auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("edtFilePath"));
        auto *read = dialog.findChild<QPushButton *>(QStringLiteral("btnRead"));
        auto *import = dialog.findChild<QPushButton *>(QStringLiteral("btnImport"));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbObjects"));
        if (!file || !read || !import || !list)
            return 1;
        file->setText(path);
        QElapsedTimer timer;
        timer.start();
        read->click();
        while (!read->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 readDone = timer.elapsed();
        list->selectAll();
        if (auto *transmit = dialog.findChild<QRadioButton *>(QStringLiteral("rbTransmit")))
            transmit->setChecked(true);
        import->click();
        const qint64 copyDone = timer.elapsed();
        // The page takes in the changes waiting for it and rebuilds its tree (the last change's
        // coalescing pause of a few milliseconds is left out).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const qint64 total = timer.elapsed();
        if (gui < 0 || total < gui) {
            gui = total;
            readTime = readDone;
            copyTime = copyDone - readDone;
            pgns = int(project.getPGNList(0, 0).size());
        }
    }
    std::printf("DBC import of %d messages into a J1939 line: importer %lld ms, as the user does it %lld ms "
                "(ratio %.2f, %d PGNs in the project; read %lld ms, copy %lld ms, page %lld ms; fastest of three)\n",
                base, static_cast<long long>(engine), static_cast<long long>(gui),
                double(gui) / double(qMax<qint64>(engine, 1)), pgns, static_cast<long long>(readTime),
                static_cast<long long>(copyTime), static_cast<long long>(gui - readTime - copyTime));
    return 0;
}
