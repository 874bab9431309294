/*
 * Builds an output project from a master project as an INI configuration describes it. transform
 * clears the last run's state, then takes each step only while the one before succeeded. It opens
 * the master and a new output database, copies the objects the Includes INIs name with the
 * sub-indexes their sub-selection picks, and writes the Info INIs' descriptions and device
 * identity. It then imports the Project group's CSV files and saves the output. Relative INI paths
 * resolve against the configuration's folder, problems go out through newError, and the stopping
 * step sets the error code.
 */
#include "projecttransformer.h"

#include "exchange/csvimporter.h"
#include "exchange/objectimporter.h"
#include "helper.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

const QString subSelectionGroup = QStringLiteral("SUB_AUSWAHL");
const QString subIncludesGroup = QStringLiteral("Includes_Sub_INI");
const QString objectIncludesGroup = QStringLiteral("Includes_Obj_INI");

// Looks only among groups at the reader's current level; every caller has no group open, so these
// are the INI's top-level sections.
bool hasGroup(QSettings &ini, const QString &group)
{
    return ini.childGroups().contains(group);
}

// The values of a group in the order the settings reader lists its keys.
QList<QPair<QString, QString>> groupEntries(QSettings &ini, const QString &group)
{
    QList<QPair<QString, QString>> entries;
    ini.beginGroup(group);
    for (const QString &key : ini.childKeys())
        entries.append({key, ini.value(key).toString()});
    ini.endGroup();
    return entries;
}

} // namespace

ProjectTransformer::ProjectTransformer(QObject *parent)
    : QObject(parent)
{
}

ProjectTransformer::~ProjectTransformer() = default;

QString ProjectTransformer::errorText(int code)
{
    switch (code) {
    case NoError:
        return tr("No error");
    case MasterNotFound:
        return tr("Master file not found.");
    case MasterNotSet:
        return tr("Master file not set.");
    case ConfigNotFound:
        return tr("Config file not found.");
    case ConfigNotSet:
        return tr("Config file not set.");
    case ConfigMalformed:
        return tr("Config file malformated.");
    case OutputNotSet:
        return tr("Output file not set.");
    case MasterDatabaseError:
        return tr("Master database error.");
    case OutputDatabaseError:
        return tr("Output database error.");
    case IniMalformed:
        return tr("INI file malformated");
    case CsvImportFailed:
        return tr("CSV file could not be applied.");
    default:
        return QString();
    }
}

QString ProjectTransformer::getErrorString() const
{
    return errorText(errorCode);
}

// Case-sensitive and with no dot required: "a.ini" and "mini" pass, "a.INI" does not.
bool ProjectTransformer::endsWithIni(const QString &value)
{
    return value.endsWith(QLatin1String("ini"));
}

// Relative paths are taken from the configuration's folder set by transform; absolute ones are
// returned as they are.
QString ProjectTransformer::resolve(const QString &path) const
{
    return QDir(configFolder).absoluteFilePath(path);
}

int ProjectTransformer::transform()
{
    // The databases of the run before go first, with their working files.
    masterDatabase.reset();
    outputDatabase.reset();
    metadataList.clear();
    metadataLoaded = false;
    copyFailed = false;
    // Each check stores its code in errorCode and returns it, so getErrorString describes where
    // the run stopped.
    if (configFile.isEmpty())
        return errorCode = ConfigNotSet;
    if (outputFile.isEmpty())
        return errorCode = OutputNotSet;
    if (!QFileInfo::exists(configFile))
        return errorCode = ConfigNotFound;

    configFolder = QFileInfo(configFile).absolutePath();
    // The output path below is made absolute against this folder too, since QFileInfo resolves
    // relative paths from the current directory.
    QDir::setCurrent(configFolder);

    errorCode = openDatabases();
    if (errorCode == NoError) {
        // Loaded before the includes so their sub-selections can find names in the master just
        // opened.
        loadMetadata();
        errorCode = processIncludes();
    }
    if (errorCode == NoError)
        errorCode = processInfo();
    if (errorCode == NoError)
        errorCode = processProjectCsv();
    // The output is written only when every step succeeded.
    if (errorCode == NoError && !outputDatabase->saveDatabase(QFileInfo(outputFile).absoluteFilePath())) {
        Q_EMIT newError(tr("Cannot write %1: %2").arg(outputFile, outputDatabase->getLastError()));
        errorCode = OutputDatabaseError;
    }
    metadataList.clear();
    metadataLoaded = false;
    return errorCode;
}

int ProjectTransformer::openDatabases()
{
    // A master set from outside wins over the configuration's Project/masterproject key.
    QString master = masterFile;
    if (master.isEmpty()) {
        QSettings config(configFile, QSettings::IniFormat);
        const QString key = QStringLiteral("Project/masterproject");
        // A missing key gives MasterNotSet; an empty value or a path that does not exist gives
        // MasterNotFound.
        if (!config.contains(key))
            return MasterNotSet;
        const QString named = resolve(config.value(key).toString());
        if (config.value(key).toString().isEmpty() || !QFileInfo::exists(named))
            return MasterNotFound;
        // Stored back as an absolute path, so later runs use it without reading the key again
        // unless setMasterFile changes it.
        master = masterFile = QFileInfo(named).absoluteFilePath();
    }
    masterDatabase = std::make_unique<ObjectDataBase>();
    if (!masterDatabase->openDataBase(master)) {
        const QString reason = masterDatabase->getLastError();
        Q_EMIT newError(reason.isEmpty() ? tr("Cannot open %1.").arg(master)
                                         : tr("Cannot open %1: %2").arg(master, reason));
        return MasterDatabaseError;
    }
    outputDatabase = std::make_unique<ObjectDataBase>();
    // The new output gets the master's settings tables before any object is copied into it.
    if (!outputDatabase->createNewDataBase() || !outputDatabase->rebuildSettingsTables(masterDatabase.get()))
        return OutputDatabaseError;
    return NoError;
}

int ProjectTransformer::processIncludes()
{
    QSettings config(configFile, QSettings::IniFormat);
    // Unlike Info, the Includes group must be present.
    if (!hasGroup(config, QStringLiteral("Includes")))
        return ConfigMalformed;
    int code = NoError;
    for (const auto &[key, value] : groupEntries(config, QStringLiteral("Includes"))) {
        // A value that is no INI stops at once, while a broken object INI only marks the result,
        // so the remaining includes are still copied and report their own problems.
        if (!endsWithIni(value)) {
            Q_EMIT newError(tr("Include %1 is no INI file: %2").arg(key, value));
            return ConfigMalformed;
        }
        if (!processObjectIni(value))
            code = IniMalformed;
    }
    // An object that could not be copied is named where it failed; the output stays unwritten.
    if (code == NoError && copyFailed)
        code = OutputDatabaseError;
    return code;
}

int ProjectTransformer::processInfo()
{
    QSettings config(configFile, QSettings::IniFormat);
    // A configuration without Info has nothing to describe and goes on to the CSV files.
    if (!hasGroup(config, QStringLiteral("Info")))
        return NoError;
    for (const auto &[key, value] : groupEntries(config, QStringLiteral("Info"))) {
        // Half the information would leave an output that looks complete: nothing is written.
        if (!endsWithIni(value)) {
            Q_EMIT newError(tr("Info %1 is no INI file: %2").arg(key, value));
            return ConfigMalformed;
        }
        if (!applyInfoIni(value))
            return OutputDatabaseError;
    }
    return NoError;
}

int ProjectTransformer::processProjectCsv()
{
    QSettings config(configFile, QSettings::IniFormat);
    // Only keys starting with csv, such as csv1, name import files; other keys of the group, such
    // as masterproject, are passed over.
    for (const auto &[key, value] : groupEntries(config, QStringLiteral("Project"))) {
        if (!key.startsWith(QLatin1String("csv")))
            continue;
        const QFileInfo file(resolve(value));
        // An empty value or a missing file is skipped without a message.
        if (value.isEmpty() || !file.isFile())
            continue;
        if (!applyCsvFile(file.absoluteFilePath()))
            return CsvImportFailed;
    }
    return NoError;
}

bool ProjectTransformer::processObjectIni(const QString &path)
{
    QSettings ini(resolve(path), QSettings::IniFormat);
    // The sub-selection is read once and applies to every object INI this INI lists.
    SubSelection selection;
    const bool ok = readSubSelection(ini, selection);
    if (!ok) {
        Q_EMIT newError(tr("%1 includes a sub INI that is no INI file.").arg(path));
        return false;
    }
    // Without its own list of object INIs, this INI is itself the object INI.
    if (!hasGroup(ini, objectIncludesGroup)) {
        applyObjectIni(path, selection);
        return true;
    }
    for (const auto &entry : groupEntries(ini, objectIncludesGroup)) {
        if (endsWithIni(entry.second))
            applyObjectIni(entry.second, selection);
    }
    return true;
}

bool ProjectTransformer::readSubSelection(QSettings &ini, SubSelection &selection)
{
    selection.clear();
    // With a list of sub INIs, the selection is theirs joined in list order and this INI's own
    // SUB_AUSWAHL group is not read; an entry that is no INI makes the whole read fail.
    if (hasGroup(ini, subIncludesGroup)) {
        for (const auto &entry : groupEntries(ini, subIncludesGroup)) {
            if (!endsWithIni(entry.second))
                return false;
            selection.append(readSubIni(entry.second));
        }
        return true;
    }
    readSubGroup(ini, selection);
    return true;
}

ProjectTransformer::SubSelection ProjectTransformer::readSubIni(const QString &path)
{
    QSettings ini(resolve(path), QSettings::IniFormat);
    SubSelection selection;
    readSubGroup(ini, selection);
    return selection;
}

void ProjectTransformer::readSubGroup(QSettings &ini, SubSelection &selection)
{
    if (!hasGroup(ini, subSelectionGroup))
        return;
    for (const auto &[key, name] : groupEntries(ini, subSelectionGroup)) {
        bool isNumber = false;
        // Every "Sub" is removed from the key to give the target sub-index; the value names the
        // master sub-index to copy from. Sub2=Voltage, with the master's sub-index 5 named
        // Voltage, gives target 2 and source 5. When isNumber comes back false the target is 0.
        const quint64 target = Helper::toUnsignedDecimal(QString(key).remove(QLatin1String("Sub")), &isNumber);
        // Targets above 0xFF do not fit a sub-index; they are reported and left out.
        if (isNumber && target > 0xFF) {
            Q_EMIT newError(tr("Sub-index %1 of %2 is out of range.").arg(target).arg(key));
            continue;
        }
        quint8 source = 0;
        // A name the master does not know is left out without a message.
        if (findSubIndexByName(name, source))
            selection.append({quint8(isNumber ? target : 0), source});
    }
}

void ProjectTransformer::loadMetadata()
{
    metadataList.clear();
    // Without a master the list stays empty, yet the flag is still set so lookups do not reload
    // it.
    if (masterDatabase)
        masterDatabase->getSubIndexMetadataList(0, metadataList);
    metadataLoaded = true;
}

bool ProjectTransformer::findSubIndexByName(const QString &name, quint8 &subIndex)
{
    if (!metadataLoaded)
        loadMetadata();
    // When names repeat, the first entry whose Name_sub matches wins.
    for (const ObjectDataBase::SubIndexMetadataEntry &entry : std::as_const(metadataList)) {
        const auto found = entry.metadata.constFind(QStringLiteral("Name_sub"));
        if (found != entry.metadata.constEnd() && *found == name) {
            subIndex = entry.subIndex;
            return true;
        }
    }
    return false;
}

void ProjectTransformer::applyObjectIni(const QString &path, const SubSelection &selection)
{
    QSettings ini(resolve(path), QSettings::IniFormat);
    for (const QString &group : ini.childGroups()) {
        // Any group whose name contains SUB_AUSWAHL is passed over, not only the one with that
        // exact name.
        if (group.contains(subSelectionGroup))
            continue;
        ini.beginGroup(group);
        const QStringList keys = ini.childKeys();
        ini.endGroup();
        // Only the keys are read: each names an object index, and the group it sits in must equal
        // that object's Group_obj in the master.
        for (const QString &key : keys) {
            const auto index = quint16(Helper::toUnsignedAtMost(key, 0xFFFF));
            if (index == 0)
                continue;
            ObjectDataBase::INDEX_DATA_T object;
            // An index the master lacks leaves an empty object, whose missing Group_obj then
            // reports it as faulty below.
            if (!masterDatabase->getIndex(0, index, object))
                object = ObjectDataBase::INDEX_DATA_T();
            const auto owner = object.metadata.constFind(QStringLiteral("Group_obj"));
            if (owner == object.metadata.constEnd() || *owner != group) {
                Q_EMIT newError(tr("Faulty object description 0x%1").arg(QString::number(index, 16)));
                continue;
            }
            // A failed copy does not stop the other objects; processIncludes turns copyFailed into
            // an error once all includes are done.
            if (!copyObject(index, selection))
                copyFailed = true;
        }
    }
}

bool ProjectTransformer::copyObject(quint16 index, const SubSelection &selection)
{
    ObjectDataBase *master = masterDatabase.get();
    ObjectDataBase *output = outputDatabase.get();
    const QString hex = QString::number(index, 16);
    // An object copied before (another INI names it too) is no copy of this one: without its
    // own copy no sub-object goes onto it.
    if (!output->copyIndexFrom(master, 0, index, 0, index, selection.isEmpty())) {
        Q_EMIT newError(tr("Cannot copy 0x%1: %2").arg(hex, output->getLastError()));
        return false;
    }
    // Without a selection the single copyIndexFrom call is the whole copy.
    if (selection.isEmpty())
        return true;
    bool copied = true;
    SubSelection pairs = selection;
    // Sub-index 0 is always added to the selected pairs, copied onto itself.
    pairs.append({0, 0});
    for (const auto &[target, source] : std::as_const(pairs)) {
        if (output->copySubIndexFrom(master, 0, index, source, 0, index, target))
            continue;
        const QString text = tr("Cannot copy 0x%1:%2 to 0x%3:%4").arg(hex).arg(source).arg(hex).arg(target);
        // A sub-object this object does not have is a selection that does not fit it; one
        // that is there and could not be written is a failed copy.
        if (!master->hasSubIndex(0, index, source)) {
            Q_EMIT newError(text);
            continue;
        }
        Q_EMIT newError(text + QStringLiteral(": ") + output->getLastError());
        copied = false;
    }
    // Sub-index 0 holds the highest sub-index; an object left without sub-objects has no
    // sub-index 0 to hold it.
    const QList<quint8> subs = output->getSubIndexList(0, index);
    if (subs.contains(0)) {
        // With sub-indexes 0, 1 and 4 in the output, sub-index 0 gets the default value 4.
        const quint8 highest = *std::max_element(subs.cbegin(), subs.cend());
        if (!output->setSubIndexDefaultValue(0, index, 0, QString::number(highest))) {
            Q_EMIT newError(tr("Cannot set the number of entries of 0x%1: %2").arg(hex, output->getLastError()));
            copied = false;
        }
    }
    return copied;
}

bool ProjectTransformer::applyInfoIni(const QString &path)
{
    QSettings ini(resolve(path), QSettings::IniFormat);
    ObjectDataBase *output = outputDatabase.get();
    bool ok = true;
    // A failure is reported and recorded while the remaining keys are still written; processInfo
    // stops the run on false.
    const auto describe = [&](const QString &key, const QString &value) {
        if (!output->setDescriptionSetting(key, value)) {
            Q_EMIT newError(tr("Cannot write %1 from %2: %3").arg(key, path, output->getLastError()));
            ok = false;
        }
    };
    if (hasGroup(ini, QStringLiteral("FileInfo"))) {
        for (const auto &[key, value] : groupEntries(ini, QStringLiteral("FileInfo")))
            describe(key, value);
    }
    if (hasGroup(ini, QStringLiteral("DeviceInfo"))) {
        // These three DeviceInfo keys go into sub-indexes 1 to 3 of object 0x1018; every other
        // key, and every FileInfo key, becomes a description setting.
        const QHash<QString, quint8> identity = {{QStringLiteral("VendorNumber"), 1},
                                                 {QStringLiteral("ProductNumber"), 2},
                                                 {QStringLiteral("RevisionNumber"), 3}};
        for (const auto &[key, value] : groupEntries(ini, QStringLiteral("DeviceInfo"))) {
            if (!identity.contains(key)) {
                describe(key, value);
            } else if (!output->setSubIndexDefaultValue(0, 0x1018, identity.value(key), value)) {
                Q_EMIT newError(tr("Cannot write %1 from %2 into 0x1018: %3").arg(key, path, output->getLastError()));
                ok = false;
            }
        }
    }
    return ok;
}

bool ProjectTransformer::applyCsvFile(const QString &path)
{
    // A non-empty text from importRefusal is the reason the file may not be imported into the
    // output.
    if (const QString refusal = importRefusal(outputDatabase.get(), 0, path, ImportFileKind::ObjectList,
                                              ImportTarget::ObjectDialog);
        !refusal.isEmpty()) {
        Q_EMIT newError(refusal);
        return false;
    }
    CsvImporter importer;
    importer.setLine(0);
    importer.setDataBase(outputDatabase.get());
    importer.setIndexRange(ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex);
    if (!importer.setFile(path)) {
        Q_EMIT newError(tr("Cannot read %1.").arg(path));
        return false;
    }
    // The importer reports from its worker thread while this thread waits for it.
    QMutex mutex;
    QStringList problems;
    // A direct connection runs the lambda in the worker thread as it emits, so the list is
    // complete when wait returns; a queued one would need this thread's event loop, which is
    // blocked in wait. The mutex guards the list the worker appends to.
    connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError), &importer,
            [&mutex, &problems](const QString &text) {
                QMutexLocker locker(&mutex);
                problems << text;
            },
            Qt::DirectConnection);
    if (!importer.start()) {
        Q_EMIT newError(tr("The import of %1 could not be started.").arg(path));
        return false;
    }
    importer.wait();
    // Sent only now, from this thread, so receivers of newError get the importer's problems on the
    // transformer's thread.
    for (const QString &problem : std::as_const(problems))
        Q_EMIT newError(problem);
    if (!importer.lastImportSucceeded()) {
        Q_EMIT newError(tr("The import of %1 failed.").arg(path));
        return false;
    }
    if (!applyCsvCopyAndDeleteLists(&importer, outputDatabase.get(), 0)) {
        Q_EMIT newError(tr("The copy and delete lines of %1 could not all be applied.").arg(path));
        return false;
    }
    return true;
}
