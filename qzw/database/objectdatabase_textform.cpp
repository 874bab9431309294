// Text form of a project (.zvqt): the entries of ObjectDataBase; the format is in
// DatabaseTextConverter.

#include "databasetextconverter.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>

bool ObjectDataBase::saveDatabaseAsText(const QString &path)
{
    lastError.clear();
    // The object clipboard and the profile/staging line are no part of a saved project.
    removeNode(ClipboardLine);
    removeNode(StagingLine);
    setMiscSetting(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSetting(QStringLiteral("SaveToolVersion"), QCoreApplication::applicationVersion());
    setMiscSetting(QStringLiteral("DatabaseVersion"), QString::number(DatabaseFormatVersion));

    DatabaseTextConverter converter;
    converter.setObjectDataBase(this);
    converter.setOutputFile(path);
    if (!converter.convertSqlToText()) {
        lastError = converter.errorString();
        qDebug() << Q_FUNC_INFO << lastError;
        return false;
    }
    projectPath = path;
    return true;
}

bool ObjectDataBase::openTextDataBase(const QString &path)
{
    lastError.clear();
    createNewDataBase();

    DatabaseTextConverter converter;
    converter.setObjectDataBase(this);
    converter.setInputFile(path);
    if (!converter.convertTextToSql()) {
        lastError = converter.errorString();
        qDebug() << Q_FUNC_INFO << lastError;
        // No half-read project stays behind, and no path under which a save would overwrite
        // the file that could not be read.
        createNewDataBase();
        projectPath.clear();
        return false;
    }
    projectPath = path;
    ChangeSet change;
    change.type = ProjectReplaced;
    emit updateNotify(change);
    return true;
}
