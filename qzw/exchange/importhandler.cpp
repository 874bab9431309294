#include "importhandler.h"

#include "database/objectdatabase.h"
#include "helper.h"
#include "zvqpimporter.h"
#include "exchange/exchangelog.h"

#include <algorithm>

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTimer>

namespace {

// A script is a short list of projects and actions; far larger files are no script.
constexpr qint64 maxScriptSize = 1024 * 1024;

// A number of the script, range-checked instead of cut to its field. A text that is no number
// reads as 0, as everywhere in the script.
bool readNumber(const QString &text, quint32 maximum, quint32 &value)
{
    static const QRegularExpression numeral(
        QStringLiteral("^\\s*-?(0[xX][0-9A-Fa-f]+|[1-9][0-9]*|0[0-7]*)\\s*$"));
    bool ok = false;
    const quint64 number = Helper::toUInt64(text, &ok);
    if (!ok) {
        // A well-formed number that did not parse is negative or too large: refused.
        value = 0;
        return !numeral.match(text).hasMatch();
    }
    if (number > maximum)
        return false;
    value = quint32(number);
    return true;
}

// Lines of actions are project lines: the clipboard and staging lines are none.
bool readLine(const QString &text, quint8 &line)
{
    quint32 value = 0;
    if (!readNumber(text, ObjectDataBase::MaxProjectLines - 1, value))
        return false;
    line = quint8(value);
    return true;
}

bool readRange(const QString &text, quint16 &first, quint16 &last)
{
    quint32 a = 0;
    quint32 b = 0;
    if (text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        if (!readNumber(parts.value(0), 0xFFFF, a) || !readNumber(parts.value(1), 0xFFFF, b))
            return false;
    } else {
        if (!readNumber(text, 0xFFFF, a))
            return false;
        b = a;
    }
    first = quint16(a);
    last = quint16(b);
    return true;
}

QString valueText(const QVariant &value)
{
    // The INI reader splits values at commas; an action is one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

ImportHandler::ImportHandler(ObjectDataBase *project) : projectDataBase(project)
{
}

ImportHandler::~ImportHandler()
{
    if (projectImporter) {
        projectImporter->wait();
        delete projectImporter;
    }
}

bool ImportHandler::setImportFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return false;
    if (info.size() < 11) {
        errorString = tr("File too small");
        return false;
    }
    if (info.size() > maxScriptSize) {
        errorString = tr("File too large");
        return false;
    }
    QSettings script(path, QSettings::IniFormat);
    if (script.status() != QSettings::NoError || script.allKeys().size() < 2) {
        errorString = tr("Invalid file structure");
        return false;
    }
    importFile = path;
    return true;
}

bool ImportHandler::applyImportFile()
{
    if (!projectDataBase || importFile.isEmpty())
        return false;
    projectDataBase->setBlockUpdates(false);
    qCDebug(lcExchange) << "Applying " << importFile;

    QSettings script(importFile, QSettings::IniFormat);
    const QDir scriptFolder = QFileInfo(importFile).absoluteDir();

    script.beginGroup(QStringLiteral("Projects"));
    for (const QString &key : script.childKeys()) {
        if (!key.startsWith(QLatin1Char('p')))
            continue;
        quint32 number = 0;
        if (!readNumber(key.mid(1), 0xFF, number)) {
            qCDebug(lcExchange) << Q_FUNC_INFO << "project number out of range:" << key;
            continue;
        }
        const QString written = valueText(script.value(key));
        if (written.isEmpty())
            continue;
        // A relative path means the script's folder, not wherever the program was started.
        const QString path = QDir::cleanPath(scriptFolder.absoluteFilePath(written));
        if (QFileInfo(path).isFile())
            projects.insert(quint8(number), path);
    }
    script.endGroup();
    if (projects.isEmpty())
        errorString = tr("No projects found.");

    const QString option =
        valueText(script.value(QStringLiteral("Options/delete_objects"))).trimmed().toLower();
    deleteObjects = !option.isEmpty() && option != QLatin1String("0")
                    && option != QLatin1String("false");

    script.beginGroup(QStringLiteral("Actions"));
    QStringList keys = script.childKeys();
    keys.sort();
    QList<QPair<QString, bool>> refusedActions;
    for (const QString &key : std::as_const(keys)) {
        if (!key.startsWith(QLatin1Char('a')))
            continue;
        actionSetting action;
        bool refused = false;
        const QString text = valueText(script.value(key));
        if (parseAction(text, action, &refused))
            actions.append(action);
        else if (refused) {
            // Kept in its place, so that it fails in the order of the script.
            action.kind = -1;
            action.actionText = text;
            actions.append(action);
        }
    }
    script.endGroup();

    bool outcome = true;
    for (actionSetting &action : actions) {
        switch (action.kind) {
        case 0: outcome = processDelete(action); break;
        case 1: outcome = processImport(action); break;
        case 2: outcome = processCopy(action); break;
        default: outcome = false; break;
        }
        if (!outcome)
            errorString = action.actionText + QStringLiteral(" failed");
    }
    return outcome;
}

bool ImportHandler::parseAction(const QString &text, actionSetting &action, bool *refused)
{
    if (refused)
        *refused = false;
    const QStringList words = text.toLower().split(QLatin1Char(' '));
    if (words.size() < 2)
        return false;
    const QString kind = words.at(0);
    actionSetting parsed;
    parsed.actionText = text;
    if (kind == QLatin1String("delete"))
        parsed.kind = 0;
    else if (kind == QLatin1String("import"))
        parsed.kind = 1;
    else if (kind == QLatin1String("copy"))
        parsed.kind = 2;
    else
        return false;

    bool valid = true;
    const QString first = words.at(1);
    const QStringList parts = first.split(QLatin1Char(':'));
    if (parsed.kind == 0) {
        valid = readLine(parts.at(0), parsed.targetLine)
                && readRange(parts.size() > 1 ? parts.at(1) : QString(), parsed.firstIndex,
                             parsed.lastIndex);
        parsed.sourceLine = parsed.targetLine;
    } else {
        if (parts.size() == 2) {
            if (parsed.kind == 1) {
                quint32 project = 0;
                valid = readNumber(parts.at(0), 0xFF, project)
                        && readLine(parts.at(1), parsed.sourceLine);
                parsed.projectPath = projects.value(quint8(project));
                parsed.firstIndex = 0;
                parsed.lastIndex = 0xFFFF;
            } else {
                valid = readLine(parts.at(0), parsed.sourceLine)
                        && readRange(parts.at(1), parsed.firstIndex, parsed.lastIndex);
            }
        }
        valid = valid && readLine(words.value(3), parsed.targetLine);
        if (valid && words.size() >= 6 && words.at(4) == QLatin1String("offset")) {
            quint32 offset = 0;
            valid = readNumber(words.at(5), 0xFFFF, offset);
            parsed.indexOffset = quint16(offset);
        }
    }
    if (!valid) {
        qCDebug(lcExchange) << Q_FUNC_INFO << "refused, a number is out of range:" << text;
        if (refused)
            *refused = true;
        return false;
    }
    action = parsed;
    return true;
}

bool ImportHandler::processDelete(actionSetting &action)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << "line" << action.targetLine << "from" << action.firstIndex << "to"
             << action.lastIndex;
    if (!projectDataBase)
        return false;
    // Objects that do not exist count as deleted; a line that does not exist cannot be
    // changed at all. Only existing objects are visited, so a wide range costs nothing.
    if (!projectDataBase->hasNode(action.targetLine))
        return false;
    const QList<quint16> present =
        projectDataBase->getIndexList(action.targetLine, action.firstIndex, action.lastIndex);
    bool ok = true;
    projectDataBase->runInTransaction([&]() {
        for (const quint16 index : present)
            ok = projectDataBase->deleteIndex(action.targetLine, index) && ok;
        return true;
    });
    return ok;
}

bool ImportHandler::processCopy(actionSetting &action)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << "from line" << action.sourceLine << "to line" << action.targetLine
             << "range" << action.firstIndex << action.lastIndex << "offset"
             << action.indexOffset;
    if (!projectDataBase)
        return false;
    // Gaps in the range are no failure; an object that exists but could not be copied, or a
    // range without any object, is.
    QList<quint16> present =
        projectDataBase->getIndexList(action.sourceLine, action.firstIndex, action.lastIndex);
    // Shifting up inside one line: the highest object goes first, so that no object is
    // overwritten before it has been copied itself.
    if (action.sourceLine == action.targetLine && action.indexOffset != 0
        && action.indexOffset < 0x8000)
        std::reverse(present.begin(), present.end());
    bool ok = true;
    int copied = 0;
    projectDataBase->runInTransaction([&]() {
        for (const quint16 index : present) {
            const quint16 target = quint16(index + action.indexOffset);
            projectDataBase->copyIndex(action.sourceLine, index, action.targetLine, target);
            if (projectDataBase->hasIndex(action.targetLine, target))
                ++copied;
            else
                ok = false;
        }
        return true;
    });
    return ok && copied > 0;
}

bool ImportHandler::processImport(actionSetting &action)
{
    if (!projectDataBase || !stagingDataBase) {
        qCDebug(lcExchange) << Q_FUNC_INFO << "no staging database, import refused";
        return false;
    }
    // A staging line left from before may be absent; a new one must be there.
    (void)stagingDataBase->removeNode(ObjectDataBase::StagingLine);
    if (!stagingDataBase->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()))
        return false;

    if (projectImporter) {
        projectImporter->wait();
        delete projectImporter;
    }
    projectImporter = new ZVQPImporter;
    projectImporter->sourceLine = action.sourceLine;
    projectImporter->setLine(ObjectDataBase::StagingLine);
    projectImporter->setDataBase(stagingDataBase);
    projectImporter->setIndexRange(0, 0xFFFF);
    projectImporter->setFile(action.projectPath);
    if (!projectImporter->start())
        return false;
    while (!projectImporter->isFinished()) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    projectImporter->wait();
    // Nothing imported must not empty the target line.
    if (!projectImporter->lastImportSucceeded())
        return false;

    const QList<quint16> before = projectDataBase->getIndexList(action.targetLine, 0x1000, 0xFFFF);
    const QList<quint16> imported =
        stagingDataBase->getIndexList(ObjectDataBase::StagingLine, 0x1000, 0xFFFF);
    QSet<quint16> shifted;
    bool ok = true;
    projectDataBase->runInTransaction([&]() {
        for (const quint16 index : imported) {
            const quint16 target = quint16(index + action.indexOffset);
            shifted.insert(target);
            projectDataBase->copyIndexFrom(stagingDataBase, ObjectDataBase::StagingLine, index,
                                           action.targetLine, target, true);
        }
        if (deleteObjects) {
            for (const quint16 index : before) {
                if (!shifted.contains(index))
                    ok = projectDataBase->deleteIndex(action.targetLine, index) && ok;
            }
        }
        return true;
    });
    return ok;
}
