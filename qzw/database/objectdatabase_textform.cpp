// Text form of a project (.zvqt): the entries of ObjectDataBase; the format is in
// DatabaseTextConverter.

#include "databasetextconverter.h"
#include "objectdatabase.h"
#include "workingcopies.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

bool ObjectDataBase::saveDatabaseAsText(const QString &path)
{
    clearLastError();
    // The object clipboard and the profile/staging line are no part of a saved project.
    if (!removeNode(ClipboardLine) || !removeNode(StagingLine))
        return setLastError(tr("The object clipboard could not be left out of the saved project: %1")
                                .arg(getLastError()));
    // The limit of the other form: what one form saves, either form opens.
    if (!checkValueSizes() || !stampSavingTool())
        return false;

    DatabaseTextConverter converter;
    converter.setObjectDataBase(this);
    converter.setOutputFile(path);
    const bool written = converter.convertSqlToText();
    setLastWarnings(converter.warnings());
    if (!written) {
        setLastError(converter.errorString());
        qCDebug(lcDatabase) << Q_FUNC_INFO << getLastError();
        return false;
    }
    projectPath = path;
    return true;
}

bool ObjectDataBase::openTextDataBase(const QString &path)
{
    clearLastError();
    // The text is read into a new project; the open one stays on disk until the text was
    // read, so that a file that cannot be read does not cost the user the open project.
    const QString previousCopy = db.isOpen() ? db.databaseName() : QString();
    const QString previousPath = projectPath;
    const quint8 previousLine = currentLine;
    const bool created = createNewDataBase();
    const QString newCopy = db.databaseName();

    DatabaseTextConverter converter;
    converter.setObjectDataBase(this);
    converter.setInputFile(path);
    const bool converted = created && converter.convertTextToSql();
    const QString unknownType = converted ? unknownLineType() : QString();
    const bool ok = converted && unknownType.isEmpty();
    setLastWarnings(converter.warnings());
    if (ok) {
        projectPath = path;
    } else {
        setLastError(!unknownType.isEmpty() ? unknownType : created ? converter.errorString() : getLastError());
        qCDebug(lcDatabase) << Q_FUNC_INFO << getLastError();
        // No half-read project stays behind: the previous project comes back as it was.
        if (!previousCopy.isEmpty() && previousCopy != newCopy
            && switchWorkingCopy(previousCopy)) {
            cacheAllStrings();
            projectPath = previousPath;
            currentLine = previousLine;
            tempFiles.removeAll(newCopy);
            WorkingCopies::release(newCopy);
        } else {
            if (!createNewDataBase())
                qCWarning(lcDatabase) << "no empty project after a failed read:" << getLastError();
            projectPath.clear();
        }
    }
    ChangeSet change;
    change.type = ProjectReplaced;
    announce(change);
    return ok;
}
