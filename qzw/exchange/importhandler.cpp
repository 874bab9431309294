#include "importhandler.h"

#include "database/objectdatabase.h"
#include "eightbittext.h"
#include "helper.h"
#include "objectimporter.h"
#include "zvqpimporter.h"
#include "exchange/exchangelog.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

namespace {

// A script is a short list of projects and actions; far larger files are no script.
constexpr qint64 maxScriptSize = 1024 * 1024;

// A number of the script, read C-style and range-checked instead of cut to its field. A text
// that is no number, a negative one or one above maximum is refused with its reason.
bool readNumber(const QString &text, quint32 maximum, quint32 &value, const QString &what, QString &reason)
{
    bool ok = false;
    const quint64 number = Helper::toUnsignedAtMost(text, maximum, &ok);
    if (!ok) {
        reason = ImportHandler::tr("%1 \"%2\" is not a number from 0 to %3.").arg(what, text).arg(maximum);
        return false;
    }
    value = quint32(number);
    return true;
}

// Lines of actions are project lines: the clipboard and staging lines are none.
bool readLine(const QString &text, quint8 &line, const QString &what, QString &reason)
{
    quint32 value = 0;
    if (!readNumber(text, ObjectDataBase::MaxProjectLines - 1, value, what, reason))
        return false;
    line = quint8(value);
    return true;
}

// "<first>-<last>" or one index; the first not above the last.
bool readRange(const QString &text, quint16 &first, quint16 &last, QString &reason)
{
    quint32 a = 0;
    quint32 b = 0;
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2) {
        reason = ImportHandler::tr("The range \"%1\" is not <first>-<last>.").arg(text);
        return false;
    }
    if (!readNumber(parts.at(0), 0xFFFF, a, ImportHandler::tr("The index"), reason))
        return false;
    b = a;
    if (parts.size() == 2 && !readNumber(parts.at(1), 0xFFFF, b, ImportHandler::tr("The index"), reason))
        return false;
    if (a > b) {
        reason = ImportHandler::tr("The range \"%1\" ends below its start.").arg(text);
        return false;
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

// The number of a key "<prefix><n>"; false for keys of another form.
bool keyNumber(const QString &key, QChar prefix, quint32 maximum, quint32 &number)
{
    if (!key.startsWith(prefix))
        return false;
    const QString digits = key.mid(1);
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    if (!decimal.match(digits).hasMatch())
        return false;
    bool ok = false;
    number = quint32(Helper::toUnsignedDecimal(digits, &ok));
    return ok && number <= maximum;
}

// The index an object lands on: an offset of 0x8000 or more shifts down by 0x10000 minus
// the offset (0xF000 moves 0x2000 onto 0x1000), a smaller one shifts up. False, with the
// reason, when that leaves the indices the outputs carry (0x1000 to 0xFFFF), below which an
// object would be stored and never written, and beyond which a 16-bit sum would wrap.
bool shiftedIndex(quint16 index, quint16 offset, quint16 &target, QString &reason)
{
    const bool down = offset >= 0x8000;
    const int shift = down ? 0x10000 - int(offset) : int(offset);
    const int landing = down ? int(index) - shift : int(index) + shift;
    if (landing >= 0 && ObjectDataBase::isCarriedIndex(quint32(landing))) {
        target = quint16(landing);
        return true;
    }
    const auto hex = [](int number) { return QStringLiteral("0x%1").arg(number, 4, 16, QLatin1Char('0')); };
    reason = (down ? ImportHandler::tr("Object %1 shifted down by %2 (offset %3) lands outside %4 to %5.")
                   : ImportHandler::tr("Object %1 shifted up by %2 (offset %3) lands outside %4 to %5."))
                 .arg(hex(index), hex(shift), hex(offset), hex(ObjectDataBase::FirstCarriedIndex),
                      hex(ObjectDataBase::LastCarriedIndex));
    return false;
}

// The destination of each object of indices, all checked before the first write.
bool shiftedIndices(const QList<quint16> &indices, quint16 offset, QList<quint16> &targets, QString &reason)
{
    targets.clear();
    targets.reserve(indices.size());
    for (const quint16 index : indices) {
        quint16 target = 0;
        if (!shiftedIndex(index, offset, target, reason))
            return false;
        targets.append(target);
    }
    return true;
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
    if (!readScript(path))
        return false;
    QSettings script(settingsPath, QSettings::IniFormat);
    if (script.status() != QSettings::NoError || script.allKeys().size() < 2) {
        errorString = tr("Invalid file structure");
        return false;
    }
    importFile = path;
    return true;
}

bool ImportHandler::readScript(const QString &path)
{
    notes.clear();
    utf8Copy.reset();
    settingsPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorString = file.errorString();
        return false;
    }
    if (const QString refusal = EightBitText::wideRefusal(path, data); !refusal.isEmpty()) {
        errorString = refusal;
        return false;
    }
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    const QString text = EightBitText::decode(data, &encoding);
    if (encoding == EightBitText::Encoding::Utf8)
        return true;
    // QSettings reads its files as UTF-8: it gets the script's text in a copy of that form.
    notes << EightBitText::windows1252Remark(path);
    utf8Copy = std::make_unique<QTemporaryFile>();
    const QByteArray utf8 = text.toUtf8();
    if (!utf8Copy->open() || utf8Copy->write(utf8) != utf8.size() || !utf8Copy->flush()) {
        errorString = tr("No UTF-8 copy of the script could be written: %1").arg(utf8Copy->errorString());
        return false;
    }
    settingsPath = utf8Copy->fileName();
    return true;
}

bool ImportHandler::applyImportFile()
{
    if (!projectDataBase || importFile.isEmpty()) {
        errorString = tr("No project or no import file has been given.");
        return false;
    }
    projectDataBase->setBlockUpdates(false);
    qCDebug(lcExchange) << "Applying " << importFile;

    QSettings script(settingsPath, QSettings::IniFormat);
    const QDir scriptFolder = QFileInfo(importFile).absoluteDir();
    // Every line that does not read is named; none of the actions runs then.
    QStringList refusals;
    const auto refuse = [&refusals](const QString &section, const QString &key, const QString &value,
                                    const QString &reason) {
        refusals << tr("[%1] %2=%3: %4").arg(section, key, value, reason);
    };
    projects.clear();
    actions.clear();

    script.beginGroup(QStringLiteral("Projects"));
    for (const QString &key : script.childKeys()) {
        const QString written = valueText(script.value(key));
        quint32 number = 0;
        if (!keyNumber(key, QLatin1Char('p'), 0xFF, number)) {
            refuse(QStringLiteral("Projects"), key, written, tr("A project key is p<number>, the number from 0 to 255."));
            continue;
        }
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

    script.beginGroup(QStringLiteral("Options"));
    deleteObjects = false;
    for (const QString &key : script.childKeys()) {
        const QString written = valueText(script.value(key));
        const QString option = written.trimmed().toLower();
        if (key != QLatin1String("delete_objects")) {
            refuse(QStringLiteral("Options"), key, written, tr("The only option is delete_objects."));
        } else if (option.isEmpty() || option == QLatin1String("0") || option == QLatin1String("false")
                   || option == QLatin1String("no") || option == QLatin1String("off")) {
            deleteObjects = false;
        } else if (option == QLatin1String("1") || option == QLatin1String("true") || option == QLatin1String("yes")
                   || option == QLatin1String("on")) {
            deleteObjects = true;
        } else {
            refuse(QStringLiteral("Options"), key, written,
                   tr("Write true, yes, on or 1, or false, no, off or 0."));
        }
    }
    script.endGroup();

    script.beginGroup(QStringLiteral("Actions"));
    // By the key's number, so that a10 comes after a2.
    QList<QPair<quint32, QString>> keys;
    for (const QString &key : script.childKeys()) {
        quint32 number = 0;
        if (keyNumber(key, QLatin1Char('a'), std::numeric_limits<quint32>::max(), number))
            keys.append({number, key});
        else
            refuse(QStringLiteral("Actions"), key, valueText(script.value(key)),
                   tr("An action key is a<number>."));
    }
    std::sort(keys.begin(), keys.end());
    for (const auto &[number, key] : std::as_const(keys)) {
        Q_UNUSED(number)
        actionSetting action;
        QString reason;
        const QString text = valueText(script.value(key));
        if (!parseAction(text, action, &reason)) {
            refuse(QStringLiteral("Actions"), key, text, reason);
            continue;
        }
        // Imports and copies write objects: a line that does not take them is refused before
        // any action runs. A line the project lacks fails its action as before.
        if (action.kind != 0 && projectDataBase->hasNode(action.targetLine)) {
            const QString refusal = projectDataBase->contentRefusal(action.targetLine, LineContent::Objects);
            if (!refusal.isEmpty()) {
                refuse(QStringLiteral("Actions"), key, text, refusal);
                continue;
            }
        }
        actions.append(action);
    }
    script.endGroup();

    if (!refusals.isEmpty()) {
        errorString = tr("%1 does not read, nothing was changed:\n%2").arg(importFile, refusals.join(QLatin1Char('\n')));
        return false;
    }

    for (actionSetting &action : actions) {
        actionFailure.clear();
        bool done = false;
        switch (action.kind) {
        case 0: done = processDelete(action); break;
        case 1: done = processImport(action); break;
        case 2: done = processCopy(action); break;
        default: break;
        }
        if (!done) {
            // The actions after it were written for a project this one changed; none runs.
            errorString = actionFailure.isEmpty() ? action.actionText + QStringLiteral(" failed")
                                                  : action.actionText + QStringLiteral(" failed: ") + actionFailure;
            return false;
        }
    }
    return true;
}

bool ImportHandler::parseAction(const QString &text, actionSetting &action, QString *reason)
{
    QString why;
    const auto refused = [&](const QString &because) {
        qCDebug(lcExchange) << Q_FUNC_INFO << "refused:" << text << because;
        if (reason)
            *reason = because;
        return false;
    };
    const QStringList words = text.toLower().split(QLatin1Char(' '));
    actionSetting parsed;
    parsed.actionText = text;
    const QString kind = words.at(0);
    if (kind == QLatin1String("delete"))
        parsed.kind = 0;
    else if (kind == QLatin1String("import"))
        parsed.kind = 1;
    else if (kind == QLatin1String("copy"))
        parsed.kind = 2;
    else
        return refused(tr("An action starts with delete, import or copy."));

    const QStringList parts = words.value(1).split(QLatin1Char(':'));
    if (parsed.kind == 0) {
        if (words.size() != 2 || parts.size() != 2)
            return refused(tr("A delete action is: delete <line>:<first>[-<last>]."));
        if (!readLine(parts.at(0), parsed.targetLine, tr("The line"), why)
            || !readRange(parts.at(1), parsed.firstIndex, parsed.lastIndex, why))
            return refused(why);
        parsed.sourceLine = parsed.targetLine;
        action = parsed;
        return true;
    }

    // The word between source and target ("to", "into") is free; the offset is optional.
    const bool withOffset = words.size() == 6 && words.at(4) == QLatin1String("offset");
    if ((words.size() != 4 && !withOffset) || parts.size() != 2)
        return refused(parsed.kind == 1
                           ? tr("An import action is: import <project>:<source line> to <target line> "
                                "[offset <offset>].")
                           : tr("A copy action is: copy <source line>:<first>[-<last>] to <target line> "
                                "[offset <offset>]."));
    if (parsed.kind == 1) {
        quint32 project = 0;
        if (!readNumber(parts.at(0), 0xFF, project, tr("The project number"), why)
            || !readLine(parts.at(1), parsed.sourceLine, tr("The source line"), why))
            return refused(why);
        parsed.projectPath = projects.value(quint8(project));
        parsed.firstIndex = 0;
        parsed.lastIndex = 0xFFFF;
    } else if (!readLine(parts.at(0), parsed.sourceLine, tr("The source line"), why)
               || !readRange(parts.at(1), parsed.firstIndex, parsed.lastIndex, why)) {
        return refused(why);
    }
    if (!readLine(words.at(3), parsed.targetLine, tr("The target line"), why))
        return refused(why);
    if (withOffset) {
        quint32 offset = 0;
        if (!readNumber(words.at(5), 0xFFFF, offset, tr("The offset"), why))
            return refused(why);
        parsed.indexOffset = quint16(offset);
    }
    action = parsed;
    return true;
}

bool ImportHandler::processDelete(actionSetting &action)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << "line" << action.targetLine << "from" << action.firstIndex << "to"
                        << action.lastIndex;
    actionFailure.clear();
    if (!projectDataBase)
        return false;
    // Objects that do not exist count as deleted; a line that does not exist cannot be
    // changed at all. Only existing objects are visited, so a wide range costs nothing.
    if (!projectDataBase->hasNode(action.targetLine)) {
        actionFailure = tr("The project has no line %1.").arg(action.targetLine);
        return false;
    }
    const QList<quint16> present =
        projectDataBase->getIndexList(action.targetLine, action.firstIndex, action.lastIndex);
    const bool deleted = projectDataBase->runInTransaction([&]() {
        for (const quint16 index : present) {
            if (!projectDataBase->deleteIndex(action.targetLine, index)) {
                actionFailure = tr("Object 0x%1 could not be deleted: %2")
                                    .arg(index, 4, 16, QLatin1Char('0'))
                                    .arg(projectDataBase->getLastError());
                return false;
            }
        }
        return true;
    });
    if (!deleted && actionFailure.isEmpty())
        actionFailure = projectDataBase->getLastError();
    return deleted;
}

bool ImportHandler::processCopy(actionSetting &action)
{
    qCDebug(lcExchange) << Q_FUNC_INFO << "from line" << action.sourceLine << "to line" << action.targetLine
                        << "range" << action.firstIndex << action.lastIndex << "offset" << action.indexOffset;
    actionFailure.clear();
    if (!projectDataBase)
        return false;
    if (!projectDataBase->hasNode(action.targetLine)) {
        actionFailure = tr("The project has no line %1.").arg(action.targetLine);
        return false;
    }
    // Gaps in the range are no failure; an object that exists but could not be copied, or a
    // range without any object, is.
    QList<quint16> present =
        projectDataBase->getIndexList(action.sourceLine, action.firstIndex, action.lastIndex);
    if (present.isEmpty()) {
        actionFailure = tr("Line %1 holds no object from 0x%2 to 0x%3.")
                            .arg(action.sourceLine)
                            .arg(action.firstIndex, 4, 16, QLatin1Char('0'))
                            .arg(action.lastIndex, 4, 16, QLatin1Char('0'));
        return false;
    }
    // Shifting up inside one line: the highest object goes first, so that no object is
    // overwritten before it has been copied itself.
    if (action.sourceLine == action.targetLine && action.indexOffset != 0 && action.indexOffset < 0x8000)
        std::reverse(present.begin(), present.end());
    QList<quint16> targets;
    if (!shiftedIndices(present, action.indexOffset, targets, actionFailure))
        return false;
    // The copy's own answer counts: a target that was there before proves nothing.
    const bool copied = projectDataBase->runInTransaction([&]() {
        for (qsizetype i = 0; i < present.size(); ++i) {
            const quint16 index = present.at(i);
            const quint16 target = targets.at(i);
            if (!projectDataBase->copyIndex(action.sourceLine, index, action.targetLine, target)) {
                actionFailure = tr("Object 0x%1 could not be copied to 0x%2: %3")
                                    .arg(index, 4, 16, QLatin1Char('0'))
                                    .arg(target, 4, 16, QLatin1Char('0'))
                                    .arg(projectDataBase->getLastError());
                return false;
            }
        }
        return true;
    });
    if (!copied && actionFailure.isEmpty())
        actionFailure = projectDataBase->getLastError();
    return copied;
}

bool ImportHandler::processImport(actionSetting &action)
{
    actionFailure.clear();
    if (!projectDataBase || !stagingDataBase) {
        qCDebug(lcExchange) << Q_FUNC_INFO << "no staging database, import refused";
        actionFailure = tr("No staging database has been given for imports.");
        return false;
    }
    if (!projectDataBase->hasNode(action.targetLine)) {
        actionFailure = tr("The project has no line %1.").arg(action.targetLine);
        return false;
    }
    if (action.projectPath.isEmpty()) {
        actionFailure = tr("No existing project file is listed under this number in [Projects].");
        return false;
    }
    // A script imports lines of projects only, told by the name as every import tells it.
    if (importFileKind(action.projectPath, ImportTarget::ObjectDialog) != ImportFileKind::Project) {
        actionFailure = tr("%1 is no project file (.zvqp, .zvqt or a backup of one).").arg(action.projectPath);
        return false;
    }
    // A staging line left from before may be absent; a new one must be there.
    (void)stagingDataBase->removeNode(ObjectDataBase::StagingLine);
    if (!stagingDataBase->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T())) {
        actionFailure = tr("The staging line cannot be created: %1").arg(stagingDataBase->getLastError());
        return false;
    }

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
    // Reported in the worker thread while this thread waits for it.
    std::mutex errorMutex;
    QStringList errors;
    QObject::connect(
        projectImporter, qOverload<const QString &>(&BaseDataImporter::importError), projectImporter,
        [&errorMutex, &errors](const QString &text) {
            std::lock_guard<std::mutex> locker(errorMutex);
            errors << text;
        },
        Qt::DirectConnection);
    if (!projectImporter->start()) {
        actionFailure = tr("The import of %1 could not be started.").arg(action.projectPath);
        return false;
    }
    // Nothing of the GUI thread is needed meanwhile: the importer writes only the staging database.
    projectImporter->wait();
    projectImporter->disconnect();
    // Nothing imported must not empty the target line.
    if (!projectImporter->lastImportSucceeded()) {
        actionFailure = errors.isEmpty() ? tr("%1 could not be imported.").arg(action.projectPath)
                                         : errors.join(QLatin1Char(' '));
        return false;
    }

    const QList<quint16> before = projectDataBase->getIndexList(action.targetLine, 0x1000, 0xFFFF);
    const QList<quint16> imported = stagingDataBase->getIndexList(ObjectDataBase::StagingLine, 0x1000, 0xFFFF);
    if (imported.isEmpty()) {
        // A line the other project does not have reads as empty: the action would do nothing
        // (or, with delete_objects, empty this line), so it is named instead of passing.
        actionFailure = tr("Line %1 of %2 holds no objects from 0x1000 up; line %3 is kept as it is.")
                            .arg(action.sourceLine)
                            .arg(action.projectPath)
                            .arg(action.targetLine);
        return false;
    }
    QList<quint16> targets;
    if (!shiftedIndices(imported, action.indexOffset, targets, actionFailure))
        return false;
    QSet<quint16> shifted;
    const bool written = projectDataBase->runInTransaction([&]() {
        for (qsizetype i = 0; i < imported.size(); ++i) {
            const quint16 index = imported.at(i);
            const quint16 target = targets.at(i);
            shifted.insert(target);
            if (!projectDataBase->copyIndexFrom(stagingDataBase, ObjectDataBase::StagingLine, index, action.targetLine,
                                                target, true)) {
                actionFailure = tr("Object 0x%1 could not be imported as 0x%2: %3")
                                    .arg(index, 4, 16, QLatin1Char('0'))
                                    .arg(target, 4, 16, QLatin1Char('0'))
                                    .arg(projectDataBase->getLastError());
                return false;
            }
        }
        if (!deleteObjects)
            return true;
        for (const quint16 index : before) {
            if (!shifted.contains(index) && !projectDataBase->deleteIndex(action.targetLine, index)) {
                actionFailure = tr("Object 0x%1 could not be deleted: %2")
                                    .arg(index, 4, 16, QLatin1Char('0'))
                                    .arg(projectDataBase->getLastError());
                return false;
            }
        }
        return true;
    });
    if (!written && actionFailure.isEmpty())
        actionFailure = projectDataBase->getLastError();
    return written;
}
