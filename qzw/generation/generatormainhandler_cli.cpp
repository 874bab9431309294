// Operations of the driver that only the console program uses: they work on the project
// that openProject() opened.
#include "generatormainhandler.h"

#include "database/databasemodifier.h"
#include "objectdatabase.h"
#include "basedataimporter.h"
#include "edsimporter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <memory>

void GeneratorMainHandler::setStackPath(const QString &path)
{
    if (dataBase && !dataBase->setMiscSetting(QStringLiteral("costackpath"), path))
        log(tr("Warning: the stack path could not be stored in the project: %1")
                .arg(dataBase->getLastError()));
}

bool GeneratorMainHandler::importFile(const QString &path)
{
    if (!dataBase)
        return false;
    if (!QFile::exists(path)) {
        log(tr("The import file %1 does not exist.").arg(path));
        return false;
    }

    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    std::unique_ptr<BaseDataImporter> importer;
    int first = 0x1000;
    int last = 0xBFFF;
    if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf")) {
        importer = std::make_unique<EDSImporter>();
    } else {
        // CSV and documentation-text importers are not available in this build.
        log(tr("There is no importer for files of the kind \"%1\".").arg(suffix));
        return false;
    }

    importer->setIndexRange(first, last);
    importer->setLine(0);
    importer->setDataBase(dataBase);
    if (!importer->setFile(path)) {
        log(tr("The import file %1 cannot be read.").arg(path));
        return false;
    }
    // The importer's errors are the console user's only clue to what went wrong. They are
    // emitted in the worker thread while this thread blocks, so collect them there and
    // print them once the worker has ended.
    QMutex errorMutex;
    QStringList errors;
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), importer.get(),
            [&errorMutex, &errors](const QString &text) {
                QMutexLocker locker(&errorMutex);
                errors << text;
            }, Qt::DirectConnection);
    if (!importer->start())
        return false;
    importer->wait();
    for (const QString &text : std::as_const(errors))
        log(text);
    return importer->lastImportSucceeded();
}

bool GeneratorMainHandler::applyDbModifier(const QString &path, QString *error)
{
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
    qDebug() << Q_FUNC_INFO << reason;
    if (error)
        *error = reason;
    return false;
}

bool GeneratorMainHandler::saveProject()
{
    if (!dataBase)
        return false;
    const bool saved = dataBase->saveDatabase(QString());
    for (const QString &warning : dataBase->getLastWarnings())
        log(tr("Warning: %1").arg(warning));
    if (!saved)
        log(dataBase->getLastError());
    return saved;
}
