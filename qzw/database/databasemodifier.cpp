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

    errorLine.clear();
    errorNumber = 0;
    malformed = false;
    bool result = false;
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        qCDebug(lcDatabase) << line;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are used exactly as written; a value cannot hold ":".
        const QStringList fields = line.split(QLatin1Char(':'));
        // A line skipped would leave a setting the caller asked for as it was.
        malformed = fields.size() != 3
                    || (fields.at(0) != QLatin1String("GeneralSettings") && fields.at(0) != QLatin1String("J1939Settings"));
        if (malformed)
            result = false;
        else if (fields.at(0) == QLatin1String("GeneralSettings"))
            result = database->setGeneralSetting(fields.at(1), fields.at(2));
        else
            result = database->setJ1939Setting(fields.at(1), fields.at(2));
        if (!result) {
            errorLine = line;
            errorNumber = number;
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
    if (errorNumber == 0)
        return tr("%1 holds no setting line that could be applied.").arg(modifierFile);
    if (malformed)
        return tr("Line %1 of %2, \"%3\", is no setting line \"GeneralSettings:item:value\" or "
                  "\"J1939Settings:item:value\".")
            .arg(errorNumber)
            .arg(modifierFile, errorLine);
    return tr("Line %1 of %2, \"%3\", could not be applied.").arg(errorNumber).arg(modifierFile, errorLine);
}
