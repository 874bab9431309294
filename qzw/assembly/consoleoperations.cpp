#include "assembly/consoleoperations.h"

#include "database/databasemodifier.h"
#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"
#include "exchange/doctxtimporter.h"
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
    const QString suffix = info.suffix().toLower();
    std::unique_ptr<BaseDataImporter> importer = objectImporterFor(path);
    int first = 0x1000;
    int last = 0xBFFF;
    if (importer) {
        // Device descriptions and object lists.
    } else if (suffix == QLatin1String("txt") && info.baseName().contains(QLatin1String("doc"))) {
        // The PGN text of the documentation; the range covers every PGN.
        importer = std::make_unique<DOCTXTImporter>();
        first = 0;
        last = 0x3FFFF;
    } else {
        driver->log(tr("There is no importer for files of the kind \"%1\".").arg(suffix));
        return false;
    }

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
    return importer->lastImportSucceeded();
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
        reason = modifier.getErrorLine().isEmpty()
                     ? QStringLiteral("%1 holds no setting line that could be applied.").arg(path)
                     : QStringLiteral("the line \"%1\" could not be applied.").arg(modifier.getErrorLine());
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
