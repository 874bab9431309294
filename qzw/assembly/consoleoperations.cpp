#include "assembly/consoleoperations.h"

#include "database/databasemodifier.h"
#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"
#include "exchange/objectimporter.h"
#include "generation/generatormainhandler.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <mutex>

void ConsoleOperations::setStackPath(const QString &path)
{
    ObjectDataBase *dataBase = driver->getDataBase();
    if (dataBase && !dataBase->setMiscSetting(QStringLiteral("costackpath"), path))
        driver->log(tr("Warning: the stack path could not be stored in the project: %1")
                        .arg(dataBase->getLastError()));
}

bool ConsoleOperations::importFile(const QString &path)
{
    ObjectDataBase *dataBase = driver->getDataBase();
    if (!dataBase)
        return false;
    if (!QFile::exists(path)) {
        driver->log(tr("The import file %1 does not exist.").arg(path));
        return false;
    }

    const QFileInfo info(path);
    driver->addImportedFile(info.canonicalFilePath());
    const ImportFileKind kind = importFileKind(path, ImportTarget::Console);
    std::unique_ptr<BaseDataImporter> importer = createImporter(kind);
    if (!importer) {
        driver->log(tr("There is no importer for files of the kind \"%1\".").arg(info.suffix().toLower()));
        return false;
    }
    // Content goes only where an output carries it; nothing is read for a line that would not.
    if (const QString refusal = importRefusal(dataBase, 0, path, kind, ImportTarget::Console); !refusal.isEmpty()) {
        driver->log(refusal);
        return false;
    }
    // The PGN text of the documentation covers every PGN; objects the range the outputs carry.
    const bool pgns = kind == ImportFileKind::DocText;
    const int first = pgns ? 0 : ObjectDataBase::FirstCarriedIndex;
    const int last = pgns ? 0x3FFFF : ObjectDataBase::LastCarriedIndex;

    importer->setIndexRange(first, last);
    importer->setLine(0);
    importer->setDataBase(dataBase);
    if (!importer->setFile(path)) {
        driver->log(tr("The import file %1 cannot be read.").arg(path));
        return false;
    }
    // The importer's errors are the console user's only clue to what went wrong. They are
    // emitted in the worker thread while this thread blocks, so collect them there and
    // print them once the worker has ended.
    std::mutex errorMutex;
    QStringList errors;
    QObject::connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), importer.get(),
            [&errorMutex, &errors](const QString &text) {
                std::lock_guard<std::mutex> locker(errorMutex);
                errors << text;
            }, Qt::DirectConnection);
    if (!importer->start())
        return false;
    importer->wait();
    for (const QString &text : std::as_const(errors))
        driver->log(text);
    if (!importer->lastImportSucceeded())
        return false;
    // The copy and delete lines of a CSV object list apply as File Import applies them.
    QStringList failures;
    if (applyObjectListLines(kind, importer.get(), dataBase, 0, &failures, true))
        return true;
    for (const QString &line : std::as_const(failures))
        driver->log(tr("The line %1 of %2 could not be applied.").arg(line, path));
    return false;
}

bool ConsoleOperations::applyDbModifier(const QString &path, QString *error)
{
    ObjectDataBase *dataBase = driver->getDataBase();
    if (!dataBase) {
        if (error)
            *error = QStringLiteral("No project is open.");
        return false;
    }
    DatabaseModifier modifier(dataBase);
    QString reason;
    if (!modifier.setModifierFile(path))
        reason = QStringLiteral("%1 is missing, unreadable or not larger than 10 bytes.").arg(path);
    else if (!modifier.applyModifierFile())
        reason = modifier.failureReason();
    for (const QString &remark : modifier.remarks())
        driver->log(remark);
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

bool ConsoleOperations::saveProject()
{
    ObjectDataBase *dataBase = driver->getDataBase();
    if (!dataBase)
        return false;
    const bool saved = dataBase->saveDatabase(QString());
    for (const QString &warning : dataBase->getLastWarnings())
        driver->log(tr("Warning: %1").arg(warning));
    if (!saved)
        driver->log(dataBase->getLastError());
    return saved;
}
