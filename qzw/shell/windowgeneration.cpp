#include "windowgeneration.h"

#include "guihelper.h"
#include "guioutputhandler.h"
#include "helper.h"
#include "reporter.h"
#include "shelledition.h"
#include "startoptions.h"

#include "database/objectdatabase.h"
#include "generation/postgenprocessor.h"
#include "generation/runexitcode.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

bool energyBusUnapplied(ObjectDataBase *db)
{
    return ShellEdition::is(ShellEdition::EnergyBus) && db
           && db->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1");
}

} // namespace

WindowGeneration::WindowGeneration(GenerationView *view, Reporter *reporter, GeneratorMainHandler *generator,
                                   const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , view(view)
    , reporter(reporter)
    , generator(generator)
    , arguments(arguments)
    , hidden(arguments.contains(QStringLiteral("-hidden")))
    , unattended(arguments.contains(QStringLiteral("-g")))
{
    if (generator) {
        connect(generator, &GeneratorMainHandler::finished, this, &WindowGeneration::generatorFinished);
        connect(generator, &GeneratorMainHandler::doneCorrection, this, &WindowGeneration::correctionDone);
    }
}

void WindowGeneration::generate()
{
    // The busy note keeps the user out, but a hidden window shows none, and the boxes before
    // the run let events through: one run at a time, from the first question on.
    if (running)
        return;
    running = true;
    const auto ended = qScopeGuard([this] { running = false; });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view->flushPage();

    if (energyBusUnapplied(project))
        reporter->report(tr("The EnergyBus configuration has not yet been applied into the object dictionary."),
                         QString(), QMessageBox::Warning);

    Q_EMIT instrumentFunctions(true);
    if (!generator || !project) {
        Q_EMIT instrumentFunctions(false);
        QApplication::restoreOverrideCursor();
        return;
    }

    const GenerationView::ProjectFile file = view->projectFile();
    view->showBusy(file.path);

    const bool clearLogging = GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("clearlogging")).toBool();
    const bool ignoreCheckErrors =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("disablecheck")).toBool();
    if (clearLogging)
        view->clearOutput();

    const bool specialVirtualObjects =
        (Helper::toUnsignedDecimal(project->getGeneralSetting(QStringLiteral("special_virtual_objects"))) & 0xFF) != 0;
    const uint askSrdo = uint(Helper::toUnsignedDecimal(project->getGeneralSetting(QStringLiteral("ask_gen_srdo"))) & 0xFF);
    // An unattended run keeps the driver's last answer; the driver keeps the answer for later
    // runs that do not ask.
    if (askSrdo != 0 && !unattended)
        generator->generateSrdo = reporter->askYes(tr("Do you want to generate gen_srdo.c?"));
    askToTrustProjectCommand();

    generator->setProject(project, file.folder, file.name);
    generator->setHiddenMode(hidden || unattended);
    generator->setEdsCheckDisabled(ShellEdition::is(ShellEdition::J1939));
    generator->specialVirtualObjects = specialVirtualObjects;

    // The pages hear nothing of what the run changes; they catch up afterwards.
    project->blockSignals(true);
    // The generators' settings of the run, as the console program's open sets them; written
    // here and not on opening, so an opened project stays as its file is. A "-g" run stored
    // them before its options, which may have changed them since.
    // A run whose settings could not be stored would generate another layout than the console
    // does: it ends with the console's code for it, the driver having named the item.
    if (!(generateOnStart && runSettingsStored) && !generator->storeRunSettings()) {
        generatorFinished(GeneratorMainHandler::RunSettingsNotStored);
        return;
    }
    // Emits finished() before it returns, so the window is restored when this returns.
    generator->generate(ignoreCheckErrors);
}

void WindowGeneration::storeRunSettingsBeforeOptions()
{
    if (!generator || !project)
        return;
    const GenerationView::ProjectFile file = view->projectFile();
    generator->setProject(project, file.folder, file.name);
    runSettingsStored = generator->storeRunSettings();
    if (!runSettingsStored) {
        const int code = RunExitCode::fromResult(GeneratorMainHandler::RunSettingsNotStored);
        noteStartFailure(code, RunExitCode::message(code));
    }
}

void WindowGeneration::askToTrustProjectCommand()
{
    QString program;
    QString programArguments;
    if (!PostGenProcessor::projectCommand(project, &program, &programArguments) || program.isEmpty()
        || PostGenProcessor::isCommandConfirmed(program, programArguments))
        return;
    // A hidden window has nobody to answer; the run skips the command and says so.
    if (hidden || unattended)
        return;
    if (view->askToTrust(program, programArguments))
        PostGenProcessor::confirmCommand(program, programArguments);
}

void WindowGeneration::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    lastResult = int(result);
    Q_EMIT instrumentFunctions(false);
    view->hideBusy();
    if (project)
        project->blockSignals(false);
    QApplication::restoreOverrideCursor();

    if (generateOnStart && result != GeneratorMainHandler::GenerationOk)
        view->appendOutput(QStringLiteral("<b>Error - %1</b>").arg(RunExitCode::message(RunExitCode::fromResult(result))));

    if (result == GeneratorMainHandler::ModelCheckFailed) {
        // A hidden or unattended run has its errors on standard error and nobody to show a
        // window to; the report below goes there too.
        if (!unattended && !hidden)
            view->showWindow();
        reporter->report(tr("The project contains critical errors. Check Generator Output window."), QString(),
                         QMessageBox::Critical);
    }
}

void WindowGeneration::correctionDone()
{
    qDebug() << Q_FUNC_INFO << generateOnStart << arguments;
    // The check's corrections are changes like the user's: marked, and saved only when asked.
    view->markUnsaved();
    if (!generateOnStart)
        view->showCorrections();
    // A "-g" run that cannot save the corrected project does not end as a success.
    if (arguments.contains(QStringLiteral("-s")) && !view->saveProject() && generateOnStart)
        noteStartFailure(RunExitCode::SaveFailed, RunExitCode::message(RunExitCode::SaveFailed));
}

void WindowGeneration::noteStartFailure(int exitCode, const QString &message)
{
    qWarning() << Q_FUNC_INFO << exitCode << message;
    // A failure is never reported as success, whatever code the caller gave.
    if (exitCode == RunExitCode::NoError)
        exitCode = RunExitCode::GenerationFailed;
    if (startFailureCode == RunExitCode::NoError)
        startFailureCode = exitCode;
    view->appendOutput(QStringLiteral("<b>Error - %1</b>").arg(message.toHtmlEscaped()));
}

void WindowGeneration::optionFailed(int exitCode, const QString &message)
{
    noteStartFailure(exitCode, message);
    if (unattended)
        return;
    if (hidden)
        reporter->printError(tr("Error - %1").arg(message));
    else
        reporter->report(message, QString(), QMessageBox::Critical);
}

int WindowGeneration::startExitCode() const
{
    if (startFailureCode != RunExitCode::NoError)
        return startFailureCode;
    if (lastResult < 0)
        return RunExitCode::GenerationFailed;
    return RunExitCode::fromResult(GeneratorMainHandler::GeneratorResult(lastResult));
}

void WindowGeneration::generateAndExit()
{
    generateOnStart = true;
    lastResult = -1;
    // A project that is not as the options asked is not generated.
    if (startFailureCode != RunExitCode::NoError) {
        QCoreApplication::exit(startFailureCode);
        return;
    }
    generate();
    QCoreApplication::exit(startExitCode());
}

bool WindowGeneration::startOptionsMustStop()
{
    if (startOptionsStopped)
        return true;
    // A run nobody watches (hidden, unattended) stops at the first failure (the project not
    // opened, an option not done): nothing after it runs on a project that is not as asked, and
    // nothing saves it. An unattended run ends with its code here, a hidden one once its options
    // have ended; a user's run goes on, each failure having had its box.
    if ((!unattended && !hidden) || startFailureCode == RunExitCode::NoError)
        return false;
    if (unattended)
        QCoreApplication::exit(startFailureCode);
    return true;
}

void WindowGeneration::startOptionChanged(const QString &text)
{
    view->markUnsaved();
    view->catchUpPages();
    view->appendOutput(text.toHtmlEscaped());
}

bool WindowGeneration::unheardByPages(const std::function<bool()> &work)
{
    // An option may write thousands of rows (an import): the pages, told of each change, would
    // take them one by one after the option, each searching its tree, and keep the next step (and
    // a signal's ending) waiting for minutes. They catch up once instead (startOptionChanged, or
    // the option taken back).
    const QSignalBlocker quiet(project.data());
    return work();
}

void WindowGeneration::showStartRemarks(const QStringList &remarks)
{
    // What an import, script or modifier file says besides (rows left out, the encoding a file
    // was read as) goes where a run nobody watches is read too, as qzw_cli prints it; an
    // unattended run's output echoes its error lines there already.
    for (const QString &remark : remarks) {
        view->appendOutput(remark.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
        if ((hidden || unattended) && !(unattended && GUIOutputHandler::isErrorLine(remark)))
            for (const QString &line : remark.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                reporter->printError(line.toHtmlEscaped());
    }
}

QVector<WindowGeneration::StartStep> WindowGeneration::startOptionSteps()
{
    const StartOptions options(arguments);
    QVector<StartStep> steps;
    // Each ends with whether the options may go on after it.
    if (unattended) {
        steps << [this] {
            storeRunSettingsBeforeOptions();
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("-i"))) {
        steps << [this, path = options.value(QStringLiteral("-i"))] {
            if (QFile::exists(path))
                qDebug() << "try to import " << path;
            QString error;
            QStringList remarks;
            const bool unsavedBefore = view->projectUnsaved();
            if (unheardByPages([&] { return StartOptions::importObjects(project, path, &error, &remarks); })) {
                startOptionChanged(tr("%1 was imported into line 0.").arg(path));
                showStartRemarks(remarks);
            } else {
                view->projectTakenBack(unsavedBefore);
                optionFailed(RunExitCode::ImportFailed, error);
            }
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("-j"))) {
        steps << [this, path = options.value(QStringLiteral("-j"))] {
            QString error;
            if (unheardByPages([&] { return StartOptions::copyPgns(project, path, &error); }))
                startOptionChanged(tr("The PGNs of %1 were copied.").arg(path));
            else
                optionFailed(RunExitCode::PgnCopyFailed, error);
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("--importfile"))) {
        steps << [this, path = options.value(QStringLiteral("--importfile"))] {
            qDebug() << "Import Handler file: " << path;
            QString error;
            QStringList remarks;
            const bool unsavedBefore = view->projectUnsaved();
            const bool applied =
                unheardByPages([&] { return StartOptions::applyImportScript(project, path, &error, &remarks); });
            showStartRemarks(remarks);
            if (applied) {
                startOptionChanged(tr("The import file %1 was applied.").arg(path));
            } else {
                qDebug() << "Import Handler file error: " << error;
                view->projectTakenBack(unsavedBefore);
                optionFailed(RunExitCode::ImportScriptFailed, error);
            }
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("-dbmod"))) {
        steps << [this, path = options.value(QStringLiteral("-dbmod"))] {
            QString error;
            QStringList remarks;
            const bool applied =
                unheardByPages([&] { return StartOptions::applyModifier(project, path, &error, &remarks); });
            showStartRemarks(remarks);
            if (applied) {
                startOptionChanged(tr("The modifier file %1 was applied.").arg(path));
            } else {
                qDebug() << Q_FUNC_INFO << error;
                optionFailed(RunExitCode::DbModificationFailed, error);
            }
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("-qyk"))) {
        steps << [this, keepGenerate = options.has(QStringLiteral("-g"))] {
            const auto setting = [this](const char *item) {
                return project ? project->getGeneralSetting(QLatin1String(item)) : QString();
            };
            view->enterCompanionMode(keepGenerate,
                                     StartOptions::companionTitle(QCoreApplication::applicationVersion(),
                                                                  setting("co_node_id"), setting("co_network_id")));
            return true;
        };
    }
    if (options.has(QStringLiteral("-s"))) {
        steps << [this] {
            if (!view->saveProject())
                noteStartFailure(RunExitCode::SaveFailed, tr("Saving the project failed."));
            return !startOptionsMustStop();
        };
    }
    if (options.has(QStringLiteral("-g"))) {
        steps << [this] {
            generateAndExit();
            return true;
        };
    }
    return steps;
}

bool WindowGeneration::applyStartOptions()
{
    beginStartOptions();
    const auto ended = qScopeGuard([this] { endStartOptions(); });
    if (startOptionsMustStop())
        return false;
    for (const StartStep &step : startOptionSteps())
        if (!step())
            return false;
    return true;
}
