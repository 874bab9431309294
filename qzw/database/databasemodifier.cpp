#include "databasemodifier.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

DatabaseModifier::DatabaseModifier(ObjectDataBase *db)
    : QObject(nullptr)
    , database(db)
{
}

bool DatabaseModifier::setModifierFile(QString path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() <= 10)
        return false;
    modifierFile = path;
    return true;
}

bool DatabaseModifier::applyModifierFile()
{
    // J1939Settings writes are refused while the update block is set.
    if (database)
        database->setBlockUpdates(false);
    qCDebug(lcDatabase) << Q_FUNC_INFO << "Applying " << modifierFile;

    QFile file(modifierFile);
    if (!database || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);

    bool result = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        qCDebug(lcDatabase) << line;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are used exactly as written; a value cannot hold ":".
        const QStringList fields = line.split(QLatin1Char(':'));
        if (fields.size() != 3)
            continue;
        if (fields.at(0) == QLatin1String("GeneralSettings"))
            result = database->setGeneralSetting(fields.at(1), fields.at(2));
        else if (fields.at(0) == QLatin1String("J1939Settings"))
            result = database->setJ1939Setting(fields.at(1), fields.at(2));
        else
            continue;
        if (!result) {
            errorLine = line;
            break;
        }
    }
    return result;
}

QString DatabaseModifier::getErrorLine() const
{
    return errorLine;
}

QString DatabaseModifier::failureReason() const
{
    if (errorLine.isEmpty())
        return tr("%1 holds no setting line that could be applied.").arg(modifierFile);
    return tr("The line \"%1\" of %2 could not be applied.").arg(errorLine, modifierFile);
}
