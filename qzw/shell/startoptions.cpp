/*
 * Carries out the start options' work on an ObjectDataBase without any window. Object imports (-i)
 * and import scripts (--importfile) run through allOrNothing, which copies the project into a
 * temporary database, runs the work and copies the snapshot back if the work fails. PGN copying
 * (-j) relies on the project's own transaction instead, and modifier files (-dbmod) are applied
 * with no rollback here. Each action answers false and, when error is given, a text naming the
 * file.
 */
#include "startoptions.h"

#include "database/databasemodifier.h"
#include "database/objectdatabase.h"
#include "exchange/importhandler.h"
#include "exchange/objectimporter.h"
#include "helper.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Lines below this number are the ones "-j" fills.
constexpr quint8 pgnCopyLineLimit = 32;

} // namespace

StartOptions::StartOptions(const QStringList &arguments)
    : arguments(arguments)
{
}

bool StartOptions::has(const QString &option) const
{
    return arguments.contains(option);
}

QString StartOptions::value(const QString &option) const
{
    // Only the first occurrence counts. For example, {"-i", "a.csv", "-i", "b.csv"} gives a.csv
    // for -i, and an option standing last gives the empty string.
    const int at = arguments.indexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

QString StartOptions::projectPathArgument(const QStringList &arguments)
{
    // Index 0 is the program itself, so a lone program name gives no project path.
    if (arguments.size() < 2)
        return QString();
    const QString first = arguments.at(1);
    // For example, "--importfile" in first place counts as an option, not a path.
    if (first == QLatin1String("-j1939") || first.contains(QLatin1String("--")))
        return QString();
    return first;
}

int StartOptions::emptyProjectLineType(const QString &applicationName)
{
    // CANopen is tested first, so a name holding both CANopen and J1939 gives the CANopen line
    // type.
    if (applicationName.contains(QLatin1String("CANopen")))
        return int(LineType::CANopen);
    if (applicationName.contains(QLatin1String("J1939")))
        return int(LineType::J1939);
    return int(LineType::Unknown);
}

std::unique_ptr<BaseDataImporter> StartOptions::importerFor(const QString &path)
{
    return objectImporterFor(path);
}

bool StartOptions::importObjects(ObjectDataBase *project, const QString &path, QString *error,
                                 QStringList *remarks)
{
    // The importer commits its rows before the copy and delete lines run.
    return allOrNothing(project, path, error, [&] { return importObjectsInto(project, path, error, remarks); });
}

bool StartOptions::allOrNothing(ObjectDataBase *project, const QString &path, QString *error,
                                const std::function<bool()> &work)
{
    // A file that fails on any of its steps gets the project back as it was before it.
    ObjectDataBase before;
    if (project && !before.openCopyOf(project)) {
        if (error)
            *error = tr("The project could not be kept for the import of %1: %2").arg(path, before.getLastError());
        return false;
    }
    if (work())
        return true;
    // The restore failure is appended to whatever message the work left, so error then names both.
    // With a null error nothing is reported.
    if (project && !project->openCopyOf(&before) && error)
        *error += QLatin1Char(' ') + tr("The project could not be taken back as it was: %1").arg(project->getLastError());
    return false;
}

bool StartOptions::importObjectsInto(ObjectDataBase *project, const QString &path, QString *error,
                                     QStringList *remarks)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(tr("No file to import was given."));
    if (!QFileInfo::exists(path))
        return fail(tr("The import file %1 does not exist.").arg(path));
    const ImportFileKind kind = importFileKind(path, ImportTarget::StartOption);
    std::unique_ptr<BaseDataImporter> importer = createImporter(kind);
    if (!importer)
        return fail(tr("There is no importer for the file %1.").arg(path));
    if (const QString refusal = importRefusal(project, 0, path, kind, ImportTarget::StartOption); !refusal.isEmpty())
        return fail(refusal);
    importer->setLine(0);
    if (!importer->setDataBase(project))
        return fail(tr("No project is open to import %1 into.").arg(path));
    importer->setIndexRange(ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex);
    if (!importer->setFile(path))
        return fail(tr("The import file %1 cannot be read.").arg(path));
    // The importer reports from its worker thread while this thread waits for it.
    QMutex mutex;
    QStringList problems;
    // With a direct connection the lambda runs in the importer's worker thread, hence the mutex.
    // Using the importer as context ties the connection to its lifetime.
    QObject::connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), importer.get(),
                     [&mutex, &problems](const QString &text) {
                         QMutexLocker locker(&mutex);
                         problems << text;
                     },
                     Qt::DirectConnection);
    if (!importer->start())
        return fail(tr("The import of %1 could not be started.").arg(path));
    // problems is read below without the lock, once this wait has returned.
    importer->wait();
    if (!importer->lastImportSucceeded())
        return fail(tr("The import of %1 failed.").arg(path)
                    + (problems.isEmpty() ? QString() : QLatin1Char(' ') + problems.join(QLatin1Char(' '))));
    // The copy and delete lines of a CSV object list apply as in qzw_cli -import.
    QStringList failures;
    if (!applyObjectListLines(kind, importer.get(), project, 0, &failures, true))
        return fail(tr("The line(s) %1 of %2 could not be applied.").arg(failures.join(QStringLiteral(", ")), path));
    // Importer messages go to remarks only on success. On failure they are appended to the error
    // text instead.
    if (remarks)
        *remarks = problems;
    return true;
}

bool StartOptions::copyPgns(ObjectDataBase *project, const QString &otherProject, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!project)
        return fail(tr("No project is open to copy PGNs into."));
    if (otherProject.isEmpty() || !QFileInfo::exists(otherProject))
        return fail(tr("The project %1 to copy PGNs from does not exist.").arg(otherProject));
    ObjectDataBase other;
    if (!other.openDataBase(otherProject, true))
        return fail(tr("The project %1 to copy PGNs from cannot be opened. %2").arg(otherProject, other.getLastError()));
    // All or nothing: a PGN that cannot be written takes back every one copied before it, so
    // the project is never saved holding part of the other project's groups.
    QString failure;
    const bool copied = project->runInTransaction([&]() {
        for (const quint8 line : project->getNodeList()) {
            if (line >= pgnCopyLineLimit)
                continue;
            // Each line is handled once per direction value and copied onto the same line number
            // in this project.
            for (const quint8 direction : {quint8(0x77), quint8(0x55)}) {
                // The copy also answers false when the other line has nothing to copy.
                if (other.getPGNList(line, direction, false).isEmpty())
                    continue;
                // Checked per line and direction before any write. Returning false here ends the
                // transaction lambda with nothing kept.
                failure = project->contentRefusal(line, LineContent::Pgns);
                if (!failure.isEmpty())
                    return false;
                if (!project->copyPGNsFrom(&other, line, line, 0, 0x3FFFF, direction)) {
                    failure = project->getLastError();
                    return false;
                }
            }
        }
        return true;
    });
    if (copied)
        return true;
    // Fallbacks so the reason is never empty: first the lambda's text, then the database's last
    // error, then a fixed text.
    if (failure.isEmpty())
        failure = project->getLastError();
    if (failure.isEmpty())
        failure = tr("The project refuses changes.");
    return fail(tr("The PGNs could not be copied from %1, none was copied: %2").arg(otherProject, failure));
}

bool StartOptions::applyImportScript(ObjectDataBase *project, const QString &path, QString *error,
                                     QStringList *remarks)
{
    // Each action commits its own writes: a script that fails at a later one takes back the
    // earlier ones too, as "-i" does.
    if (!project || path.isEmpty() || !QFileInfo::exists(path))
        return applyImportScriptInto(project, path, error, remarks);
    return allOrNothing(project, path, error, [&] { return applyImportScriptInto(project, path, error, remarks); });
}

bool StartOptions::applyImportScriptInto(ObjectDataBase *project, const QString &path, QString *error,
                                         QStringList *remarks)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!project)
        return fail(tr("No project is open to apply the import file %1 to.").arg(path));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(tr("The import file %1 does not exist.").arg(path));
    // A staging database of the script's own: the profile database's staging line holds the
    // communication profile new lines are made from.
    ObjectDataBase staging;
    if (!staging.createNewDataBase())
        return fail(tr("No staging database for the import file %1. %2").arg(path, staging.getLastError()));
    ImportHandler handler(project);
    handler.setStagingDataBase(&staging);
    const bool read = handler.setImportFile(path);
    // Remarks are handed back even when reading fails, so the caller also sees what was said about
    // a file that could not be read.
    if (remarks)
        *remarks = handler.remarks();
    if (!read) {
        const QString reason = handler.getErrorString();
        // An empty reason from the handler is replaced by a fixed text.
        return fail(tr("The import file %1 could not be read: %2")
                        .arg(path, reason.isEmpty() ? tr("it is not a readable file.") : reason));
    }
    // The handler stops at the first action that fails and names it.
    if (!handler.applyImportFile())
        return fail(tr("The import file %1 could not be applied: %2").arg(path, handler.getErrorString()));
    return true;
}

bool StartOptions::applyModifier(ObjectDataBase *project, const QString &path, QString *error, QStringList *remarks)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    DatabaseModifier modifier(project);
    if (!modifier.setModifierFile(path))
        return fail(tr("The modifier file %1 cannot be read or is too small.").arg(path));
    const bool applied = modifier.applyModifierFile();
    // Remarks are filled whether or not the modifier applied, and the error text comes from the
    // modifier itself.
    if (remarks)
        *remarks = modifier.remarks();
    if (!applied)
        return fail(modifier.failureReason());
    return true;
}

QString StartOptions::companionTitle(const QString &version, const QString &nodeId, const QString &networkId)
{
    // Only the low byte counts: for example, nodeId "261" gives 261 & 0xFF = 5.
    const quint8 node = quint8(Helper::toUInt32(nodeId) & 0xFF);
    const quint8 network = quint8(Helper::toUInt32(networkId) & 0xFF);
    QString title = QStringLiteral("Vorlin - CANopen Zymoplan ") + version
                    + QStringLiteral(" invoked by CANopen Narvolt for Node ") + QString::number(node);
    // Network 0 adds nothing to the title, while network "3" appends " (network 3)".
    if (network != 0)
        title += tr(" (network %1)").arg(network);
    return title;
}
