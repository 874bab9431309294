/*
 * Runs the steps after code generation as stages: an optional post-generation command, EDS checks
 * of the written EDS files, then line-ending conversion of the generated files, and finally a
 * completion message. Each step sets stage through advanceTo, whose proceedGeneration signal runs
 * proceedGenerationSlot, and that slot starts the next step. Steps that run on their own (an
 * awaited command, the checkers) advance only from their finished slots. A project's own command
 * runs only after the command was confirmed on this computer; confirmed program and argument pairs
 * are kept as an array in QSettings.
 */
#include "postgenprocessor.h"

#include "edscheckerwrapper.h"
#include "outputhandlerbase.h"
#include "postgenprogresshandler.h"

#include "database/objectdatabase.h"

#include "helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace {

// Settings are keyed by the application's AppNameWithVersion property, so confirmations and
// options belong to that name. With no application instance, the name is empty.
QString settingsName()
{
    return QCoreApplication::instance()
               ? QCoreApplication::instance()->property("AppNameWithVersion").toString()
               : QString();
}

// Project texts: true unless empty, "0" or "false" (any case).
bool isTrueText(const QString &text)
{
    const QString t = text.trimmed();
    // For example, " FALSE " and " 0" are false after trimming, while "no" and "2" count as true.
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// The settings array that holds the confirmed program and argument pairs.
const char trustGroup[] = "PostGenConfirmed";

struct ConfirmedCommand
{
    QString program;
    QString arguments;
};

QList<ConfirmedCommand> readConfirmed(QSettings &settings)
{
    QList<ConfirmedCommand> list;
    // When the group is missing, the count is 0 and the list stays empty.
    const int count = settings.beginReadArray(QLatin1String(trustGroup));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        list.append({settings.value(QStringLiteral("program")).toString(),
                     settings.value(QStringLiteral("arguments")).toString()});
    }
    settings.endArray();
    return list;
}

void writeConfirmed(QSettings &settings, const QList<ConfirmedCommand> &list)
{
    // The old array is removed first so that a shorter list leaves no stale entries behind, and
    // sync writes the result out at once.
    settings.remove(QLatin1String(trustGroup));
    settings.beginWriteArray(QLatin1String(trustGroup), list.size());
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("program"), list.at(i).program);
        settings.setValue(QStringLiteral("arguments"), list.at(i).arguments);
    }
    settings.endArray();
    settings.sync();
}

} // namespace

// The process is a child of this object. Its end and both output channels feed the slots below,
// and the progress handler's cancel request stops it.
PostGenProcessor::PostGenProcessor(OutputHandlerBase *output, PostGenProgressHandler *progress,
                                   QObject *parent)
    : QObject(parent), outputHandler(output), progressHandler(progress)
{
    process = new QProcess(this);
    connect(process, &QProcess::finished, this, &PostGenProcessor::postGenProcessFinished);
    connect(process, &QProcess::readyReadStandardError, this,
            &PostGenProcessor::postGenProcessReadyReadStandardError);
    connect(process, &QProcess::readyReadStandardOutput, this,
            &PostGenProcessor::postGenProcessReadyReadStandardOutput);
    // proceedGeneration is connected to this object's own slot, so each advanceTo drives the next
    // stage.
    connect(this, &PostGenProcessor::proceedGeneration, this, &PostGenProcessor::proceedGenerationSlot);
    if (progressHandler)
        connect(progressHandler, &PostGenProgressHandler::cancelProcess, this,
                &PostGenProcessor::cancelPostGenProcess);
}

// The folder and name are used for the working folder, the argument placeholders and the EDS file
// names, so they must be set before a run.
void PostGenProcessor::setProject(QPointer<ObjectDataBase> db, QString folder, QString name)
{
    dataBase = db;
    outputDir = folder;
    projectName = name;
}

void PostGenProcessor::setEdsCheckDisabled(bool disabled)
{
    edsCheckDisabled = disabled;
}

void PostGenProcessor::setHiddenMode(bool hidden)
{
    hiddenMode = hidden;
}

void PostGenProcessor::log(const QString &text)
{
    if (outputHandler)
        outputHandler->appendLogging(QVariant(text));
}

void PostGenProcessor::advanceTo(PostGenStage next)
{
    stage = next;
    Q_EMIT proceedGeneration();
}

// The project command counts as on only when postGenEnabled passes isTrueText. Its texts are
// copied only into non-null pointers, and a true result can still come with an empty program.
bool PostGenProcessor::projectCommand(ObjectDataBase *db, QString *program, QString *arguments)
{
    if (!db || !isTrueText(db->getMiscSetting(QStringLiteral("postGenEnabled"))))
        return false;
    if (program)
        *program = db->getMiscSetting(QStringLiteral("postgencmd"));
    if (arguments)
        *arguments = db->getMiscSetting(QStringLiteral("postgencmdargs"));
    return true;
}

// Both texts must match exactly, so any change to the program or the arguments needs a new
// confirmation.
bool PostGenProcessor::isCommandConfirmed(const QString &program, const QString &arguments)
{
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    for (const ConfirmedCommand &c : readConfirmed(settings)) {
        if (c.program == program && c.arguments == arguments)
            return true;
    }
    return false;
}

void PostGenProcessor::confirmCommand(const QString &program, const QString &arguments)
{
    // A pair that is already confirmed is not stored a second time.
    if (isCommandConfirmed(program, arguments))
        return;
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    QList<ConfirmedCommand> list = readConfirmed(settings);
    list.append({program, arguments});
    writeConfirmed(settings, list);
}

void PostGenProcessor::revokeCommand(const QString &program, const QString &arguments)
{
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    QList<ConfirmedCommand> list = readConfirmed(settings);
    QList<ConfirmedCommand> kept;
    for (const ConfirmedCommand &c : list) {
        if (c.program != program || c.arguments != arguments)
            kept.append(c);
    }
    // Every matching pair is dropped, and the settings are written only when something was
    // removed.
    if (kept.size() != list.size())
        writeConfirmed(settings, kept);
}

// Splits on single spaces, so quotes are not honoured and two spaces give an empty argument. It
// then replaces %P with folder/name.zvqp, %D with the folder and %N with name.zvqp; any other %x,
// and a trailing %, stay as typed. Example: "-i %P -o %D" with folder /out and name demo gives -i,
// /out/demo.zvqp, -o, /out.
QStringList PostGenProcessor::buildArguments(const QString &argumentText, const QString &folder,
                                             const QString &name)
{
    if (argumentText.isEmpty())
        return {};
    const QString projectFile = name + QStringLiteral(".zvqp");
    const QString projectPath = folder + QLatin1Char('/') + projectFile;
    QStringList arguments;
    // One pass per part, so that substituted text is never searched again.
    for (const QString &part : argumentText.split(QLatin1Char(' '))) {
        QString result;
        for (int i = 0; i < part.size(); ++i) {
            if (part.at(i) == QLatin1Char('%') && i + 1 < part.size()) {
                const QChar key = part.at(i + 1);
                if (key == QLatin1Char('P')) {
                    result += projectPath;
                    ++i;
                    continue;
                }
                if (key == QLatin1Char('D')) {
                    result += folder;
                    ++i;
                    continue;
                }
                if (key == QLatin1Char('N')) {
                    result += projectFile;
                    ++i;
                    continue;
                }
            }
            result += part.at(i);
        }
        arguments.append(result);
    }
    return arguments;
}

// Chooses the command, starts it, and then either waits for it in a nested event loop or moves on.
// Each path advances to CommandDone here, except for an awaited command, whose end does so in
// postGenProcessFinished.
void PostGenProcessor::runPostGenCommand()
{
    QString program;
    QString arguments;
    bool wait = false;
    if (projectCommand(dataBase, &program, &arguments)) {
        wait = isTrueText(dataBase->getMiscSetting(QStringLiteral("postGenWait")));
        // An unconfirmed project command is dropped with a warning, while wait still follows the
        // project's setting.
        if (!program.isEmpty() && !isCommandConfirmed(program, arguments)) {
            log(tr("<b>Warning: The post generation command of the project was not run, because it has "
                   "not been confirmed on this computer:</b> %1 %2")
                    .arg(program, arguments));
            program.clear();
        }
    } else {
        // The global settings supply a command only when the project has no enabled command of its
        // own.
        QSettings settings(QCoreApplication::organizationName(), settingsName());
        settings.beginGroup(QStringLiteral("General"));
        if (settings.value(QStringLiteral("postGenEnabled"), false).toBool()) {
            program = settings.value(QStringLiteral("postgenerationcommand")).toString();
            arguments = settings.value(QStringLiteral("postgenerationcommandarguments")).toString();
            wait = settings.value(QStringLiteral("waitPostGen"), false).toBool();
        }
    }
    // Per-run state is reset so that a finish left over from an earlier command is not taken for
    // this one.
    waitFlag = wait;
    commandAwaited = false;
    exitCode = 0;
    // The main window blocks the project's signals while it generates.
    if (dataBase)
        dataBase->blockSignals(false);

    if (program.isEmpty()) {
        advanceTo(CommandDone);
        return;
    }

    // The headers are reset so that the first output of this run gets its heading.
    errorHeaderShown = false;
    outputHeaderShown = false;
    // A command from an earlier run that is still running blocks a new one, and the sequence goes
    // on without it.
    if (process->state() != QProcess::NotRunning) {
        const QString text = tr("Post generation process is already running.");
        log(text);
        if (progressHandler)
            progressHandler->showMessageBox(nullptr, QCoreApplication::applicationName(), text, QString());
        advanceTo(CommandDone);
        return;
    }

    // A relative program path means one in the output folder; resolved here, the process's
    // own working folder is left alone.
    if (program.contains(QLatin1Char('/')) && QFileInfo(program).isRelative())
        program = QDir(outputDir).absoluteFilePath(program);
    process->setWorkingDirectory(outputDir);
    process->start(program, buildArguments(arguments, outputDir, projectName), QIODevice::ReadWrite);
    // Blocks for up to 30 seconds waiting for the program to start.
    if (process->waitForStarted(30000)) {
        if (waitFlag) {
            commandAwaited = true;
            if (progressHandler) {
                progressHandler->setLabelText(tr("Post generation process running ... "));
                progressHandler->setCancelButtonText(tr("Cancel process"));
            }
        } else {
            // A command that is not awaited keeps running while the sequence goes on, and
            // postGenProcessFinished ignores its end.
            advanceTo(CommandDone);
        }
    } else {
        const QString text = tr("Could not start post gen process.");
        log(QStringLiteral("<b>%1</b> %2: %3").arg(text, program, process->errorString()));
        if (progressHandler)
            progressHandler->showMessageBox(nullptr, QCoreApplication::applicationName(), text,
                                            process->errorString());
        advanceTo(CommandDone);
    }

    // Wait for the command without spinning; its output and end arrive as events.
    if (commandAwaited) {
        // The 100 ms timer keeps waking the event loop, so the loop condition is checked again
        // even when no other event arrives.
        QTimer wakeUp;
        wakeUp.start(100);
        // Later stages can run inside this loop, because postGenProcessFinished advances the
        // sequence during processEvents.
        while (commandAwaited && process && process->state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void PostGenProcessor::postGenProcessFinished(int code, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitStatus)
    // A command that was not waited for, or one left over from an earlier run, ends unnoticed.
    if (!commandAwaited)
        return;
    commandAwaited = false;
    // The exit code is kept for the completion message in the LineEndingsDone stage.
    exitCode = code;
    log(tr("Post generation process finished with code %1").arg(code));
    advanceTo(CommandDone);
}

void PostGenProcessor::postGenProcessReadyReadStandardError()
{
    logProcessOutput(QProcess::StandardError);
}

void PostGenProcessor::postGenProcessReadyReadStandardOutput()
{
    logProcessOutput(QProcess::StandardOutput);
}

// A heading is printed whenever output switches channel, because output on one channel clears the
// other channel's flag; stderr, stdout, stderr therefore shows three headings. Each chunk becomes
// one tab-indented line with its whitespace runs collapsed.
void PostGenProcessor::logProcessOutput(QProcess::ProcessChannel channel)
{
    const bool errorOutput = channel == QProcess::StandardError;
    bool &headerShown = errorOutput ? errorHeaderShown : outputHeaderShown;
    (errorOutput ? outputHeaderShown : errorHeaderShown) = false;
    if (!headerShown) {
        headerShown = true;
        log(errorOutput ? tr("Post generation process error output:\n")
                        : tr("Post generation process standard output:\n"));
    }
    const QByteArray data = errorOutput ? process->readAllStandardError() : process->readAllStandardOutput();
    if (outputHandler)
        outputHandler->appendLoggingRaw(QVariant(QLatin1Char('\t') + QString::fromUtf8(data).simplified()));
}

// CommandDone starts the EDS checks or skips them, EdsCheckDone converts line endings, and
// LineEndingsDone hides the progress display and reports. Any other stage, such as Idle, does
// nothing.
void PostGenProcessor::proceedGenerationSlot()
{
    if (!hiddenMode && progressHandler)
        progressHandler->show();
    switch (stage) {
    case CommandDone:
        if (progressHandler) {
            progressHandler->setCancelButtonText(tr("Cancel process"));
            progressHandler->adjustSize();
        }
        if (edsCheckDisabled)
            advanceTo(EdsCheckDone);
        else
            startEdsCheck();
        break;
    case EdsCheckDone:
        if (progressHandler)
            progressHandler->setLabelText(tr("EDS Checker running"));
        convertLineEndings();
        advanceTo(LineEndingsDone);
        break;
    case LineEndingsDone:
        if (progressHandler)
            progressHandler->hide();
        if (exitCode == 0)
            log(tr("Generation completed."));
        else
            log(tr("<b>Warning: Generation completed, but post gen process returned %1.</b>").arg(exitCode));
        // Back to Idle, so a late proceedGeneration does nothing.
        stage = Idle;
        break;
    default:
        break;
    }
}

// A checker that starts is kept in runningCheckers until edsCheckFinished removes it. A checker
// that fails to start is deleted later and does not hold up the stage.
void PostGenProcessor::startChecker(const QString &file, const QString &startedText)
{
    // No checker object for a file that was not written, so that none piles up per run.
    if (!QFileInfo::exists(file))
        return;
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    auto *checker = new EdsCheckerWrapper(this);
    connect(checker, &EdsCheckerWrapper::finished, this, &PostGenProcessor::edsCheckFinished);
    checker->setCheckerPath(settings.value(QStringLiteral("EDSChecker/EDSCheckerPath")).toString());
    if (checker->startCheck(file)) {
        runningCheckers.append(checker);
        log(startedText);
    } else {
        log(tr("Start of EDS Checker failed"));
        checker->deleteLater();
    }
}

void PostGenProcessor::startEdsCheck()
{
    if (progressHandler)
        progressHandler->setLabelText(tr("EDS Checker running"));
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    if (!settings.value(QStringLiteral("EDSChecker/checkeds"), false).toBool()) {
        advanceTo(EdsCheckDone);
        return;
    }
    const QString base = outputDir + QLatin1Char('/') + projectName;
    startChecker(base + QStringLiteral(".eds"), tr("EDS Checker started"));
    // Besides the project EDS, per-line files base_0.eds to base_7.eds are checked when they
    // exist. For example, project demo in /out checks /out/demo.eds and /out/demo_0.eds.
    for (int i = 0; i < 8; ++i)
        startChecker(base + QStringLiteral("_%1.eds").arg(i), tr("EDS Checker started for line %1").arg(i));
    // When no file existed or every start failed, no checker will call edsCheckFinished, so the
    // stage advances here.
    if (runningCheckers.isEmpty())
        advanceTo(EdsCheckDone);
}

void PostGenProcessor::edsCheckFinished()
{
    // sender() tells which checker ended, and only the last one to finish advances the stage.
    if (auto *checker = qobject_cast<EdsCheckerWrapper *>(sender())) {
        log(QStringLiteral("EDS Checker result:\n\n") + checker->getResultText());
        log(tr("EDS Checker finished.\n"));
        runningCheckers.removeOne(checker);
        checker->deleteLater();
    }
    if (runningCheckers.isEmpty())
        advanceTo(EdsCheckDone);
}

void PostGenProcessor::convertLineEndings()
{
    QSettings settings(QCoreApplication::organizationName(), settingsName());
    QString ending;
    // Index 1, 2 and 3 select CRLF, LF and CR; 0 or any other value leaves the files untouched.
    switch (settings.value(QStringLiteral("General/line_ending_index"), 0).toInt()) {
    case 1:
        ending = QStringLiteral("\r\n");
        break;
    case 2:
        ending = QStringLiteral("\n");
        break;
    case 3:
        ending = QStringLiteral("\r");
        break;
    default:
        return;
    }
    // The generated source and header files whose line endings are converted.
    static const char *const names[] = {"gen_define.h", "gen_indication.h", "gen_indices.h",
                                        "gen_extern_decl.h", "gen_var_decl.h", "gen_srdo.c",
                                        "gen_sdg.c", "gen_objdict.c", "gen_pgn.c"};
    for (const char *name : names) {
        const QString path = outputDir + QLatin1Char('/') + QLatin1String(name);
        // Files that were not generated are passed over quietly; a file that is there must
        // not fail unnoticed.
        if (!Helper::modifyLineEnding(path, ending) && QFileInfo::exists(path))
            log(tr("<b>Warning: the line endings of %1 could not be converted.</b>")
                    .arg(QDir::toNativeSeparators(path)));
    }
}

// Terminates the process first and kills it if it has not ended after 100 ms. An awaited command
// then ends through postGenProcessFinished like any other finish.
void PostGenProcessor::cancelPostGenProcess()
{
    if (process && process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(100))
            process->kill();
        if (progressHandler)
            progressHandler->show();
    }
    if (progressHandler) {
        progressHandler->setCancelButtonText(tr("Cancel process"));
        progressHandler->adjustSize();
    }
}
