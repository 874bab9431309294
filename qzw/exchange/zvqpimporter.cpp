/*
 * Runs on the import worker: it checks that a target database and a file were given, opens the
 * file into a local ObjectDataBase and, in one transaction of the target, copies the line's
 * objects in the index range and then the PGNs of each chosen direction into the staging line.
 * Every path ends in finishImport after beginImport.
 */
#include "zvqpimporter.h"

#include "database/objectdatabase.h"

#include <QDebug>

ZVQPImporter::ZVQPImporter() = default;

void ZVQPImporter::doImport()
{
    beginImport();
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);
    if (importFile.isEmpty()) {
        failImport(tr("No readable file has been given for the import."));
        finishImport();
        return;
    }

    // Created in the worker thread, so its connection belongs to this thread; it is gone, with
    // its working copy, before the run is announced finished.
    {
        ObjectDataBase source;
        if (!source.openDataBase(importFile)) {
            const QString reason = source.getLastError();
            // The database's own error is shown when it gives one.
            failImport(reason.isEmpty()
                           ? tr("The project file %1 could not be opened.").arg(importFile)
                           : tr("The project file %1 could not be opened: %2").arg(importFile, reason));
        } else {
            const quint8 fromLine =
                importFile.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive) ? 0 : sourceLine;
            // The index range is narrowed to 16 bits here.
            const quint16 first = quint16(firstIndex);
            const quint16 last = quint16(lastIndex);
            // A false from any step ends the lambda early and makes copied false.
            const bool copied = dataBase->runInTransaction([&]() {
                if (!dataBase->copyLineFrom(&source, fromLine, ObjectDataBase::StagingLine, first, last))
                    return false;
                // Direction 0 stands for both receive and transmit.
                const QList<quint8> directions =
                    pgnDirection == 0 ? QList<quint8>{ObjectDataBase::DirectionReceive,
                                                      ObjectDataBase::DirectionTransmit}
                                      : QList<quint8>{pgnDirection};
                for (const quint8 direction : directions) {
                    // A line without PGNs of a direction has none to copy (the copy answers
                    // false for that too).
                    if (source.getPGNList(fromLine, direction, false).isEmpty())
                        continue;
                    if (!dataBase->copyPGNsFrom(&source, fromLine, ObjectDataBase::StagingLine, first,
                                                last, direction))
                        return false;
                }
                return true;
            });
            // The reason comes from the target database, whose copy failed.
            if (!copied)
                failImport(tr("The project file %1 could not be imported: %2")
                               .arg(importFile, dataBase->getLastError()));
        }
    }
    finishImport();
}
