/*
 * Runs one console session. start() checks the arguments, then opens the project through the
 * generator driver. It then sets the stack path, imports a file and applies a database modifier,
 * each only when asked, and starts generation, saving afterwards on -save or -s. Each early
 * failure goes through stop(), which records the code and emits finished. When generation ends,
 * the driver's finished signal reaches generatorFinished, which maps the result to the exit code
 * and emits finished. getExitCode logs the message for any code other than NoError before
 * returning it.
 */
#include "climainapp.h"

#include "clioutputhandler.h"

#include "assembly/consoleoperations.h"

// The driver is a child of this object and is deleted with it.
CLIMainApp::CLIMainApp(const QStringList &args, CLIOutputHandler *handler, QObject *parent)
    : QObject(parent), arguments(args), outputHandler(handler),
      driver(new GeneratorMainHandler(handler, nullptr, this))
{
    connect(driver, &GeneratorMainHandler::finished, this, &CLIMainApp::generatorFinished);

    // printHelp walks this map in key order, so options print alphabetically: -dbmod, -import,
    // -project, -s, -save, -stackpath.
    const QString saveText = QStringLiteral("Saves the project file. Could be helpful in combination with import option.");
    optionTexts.insert(QStringLiteral("-project"), QStringLiteral("Sets the project file to use. This argument is mandatory."));
    optionTexts.insert(QStringLiteral("-import"), QStringLiteral("Sets an importfile. This argument is optional."));
    optionTexts.insert(QStringLiteral("-save"), saveText);
    optionTexts.insert(QStringLiteral("-s"), saveText);
    optionTexts.insert(QStringLiteral("-stackpath"), QStringLiteral("Sets the path to the stack. It is required for SRDO generation; otherwise optional."));
    optionTexts.insert(QStringLiteral("-dbmod"), QStringLiteral("Apply a db modification. Only for internal use."));
}

int CLIMainApp::getExitCode()
{
    if (exitCode != NoError)
        outputHandler->appendLogging(QStringLiteral("Error - %1").arg(RunExitCode::message(exitCode)));
    return exitCode;
}

void CLIMainApp::printHelp()
{
    *outputHandler << QStringLiteral("J1939 Zymoplan") << QStringLiteral("4.2.0");
    outputHandler->appendLogging(QVariant());
    for (auto it = optionTexts.constBegin(); it != optionTexts.constEnd(); ++it)
        outputHandler->printHelpLine(it.key(), it.value());
}

bool CLIMainApp::getOptionValue(QStringList args, const QString &option, QString &value)
{
    // Only the first occurrence counts. An option given as the last argument, with no value after
    // it, is treated as absent.
    const int pos = args.indexOf(option);
    if (pos < 0 || pos + 1 >= args.size())
        return false;
    value = args.at(pos + 1);
    return true;
}

void CLIMainApp::stop(int code)
{
    exitCode = code;
    Q_EMIT finished();
}

void CLIMainApp::start()
{
    // One argument or none prints the help and ends the run with ParameterError.
    if (arguments.size() <= 1) {
        printHelp();
        stop(ParameterError);
        return;
    }
    if (arguments.contains(QStringLiteral("-help"))) {
        printHelp();
        stop(NoError);
        return;
    }

    QString projectPath;
    if (!getOptionValue(arguments, QStringLiteral("-project"), projectPath)) {
        outputHandler->appendLogging(QStringLiteral("Project not given."));
        printHelp();
        stop(NoProject);
        return;
    }
    QString importPath;
    const bool hasImport = getOptionValue(arguments, QStringLiteral("-import"), importPath);
    QString stackPath;
    const bool hasStackPath = getOptionValue(arguments, QStringLiteral("-stackpath"), stackPath);

    if (!driver->openProject(projectPath)) {
        stop(OpenFailed);
        return;
    }
    // The operations object lives only inside start(), so import, modifier and save all happen
    // within this call.
    ConsoleOperations operations(driver);
    if (hasStackPath)
        operations.setStackPath(stackPath);

    if (hasImport && !operations.importFile(importPath)) {
        outputHandler->appendLogging(QStringLiteral("Import failed."));
        stop(ImportFailed);
        return;
    }

    // A modification that did not apply would make the run generate from settings the caller
    // did not ask for: stop before generating.
    QString modifierPath;
    if (getOptionValue(arguments, QStringLiteral("-dbmod"), modifierPath)) {
        QString error;
        if (!operations.applyDbModifier(modifierPath, &error)) {
            outputHandler->appendLogging(QStringLiteral("Database modification failed: %1").arg(error));
            stop(DbModificationFailed);
            return;
        }
    }

    // The exit code of a finished generation arrives through generatorFinished.
    driver->generate(false);

    if (arguments.contains(QStringLiteral("-save")) || arguments.contains(QStringLiteral("-s"))) {
        if (!operations.saveProject()) {
            outputHandler->appendLogging(QStringLiteral("Saving the project failed."));
            // A save failure sets SaveFailed only while the code is still NoError, so an error
            // already recorded is kept.
            if (exitCode == NoError)
                exitCode = SaveFailed;
        }
    }
}

void CLIMainApp::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    // Every generator result, success included, ends the run here.
    exitCode = RunExitCode::fromResult(result);
    Q_EMIT finished();
}
