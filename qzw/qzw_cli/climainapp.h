#pragma once

#include "database/objectdatabase.h"
#include "generation/generatormainhandler.h"
#include "generation/runexitcode.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CLIOutputHandler;

// The console program's run: open the project, optionally set the stack path, import one
// file, apply a modifier file, check and generate, optionally save; the result is the exit code.
class CLIMainApp : public QObject
{
    Q_OBJECT

public:
    // Exit codes a calling script can tell apart.
    enum ExitCode {
        NoError = RunExitCode::NoError,
        GenerationFailed = RunExitCode::GenerationFailed,
        NoProject = RunExitCode::NoProject,
        OpenFailed = RunExitCode::OpenFailed,
        ParameterError = RunExitCode::ParameterError,
        ImportFailed = RunExitCode::ImportFailed,
        ModelCheckFailed = RunExitCode::ModelCheckFailed,
        OutputNotWritable = RunExitCode::OutputNotWritable,
        SrdoTemplateMissing = RunExitCode::SrdoTemplateMissing,
        SaveFailed = RunExitCode::SaveFailed,
        DbModificationFailed = RunExitCode::DbModificationFailed,
    };

    CLIMainApp(const QStringList &arguments, CLIOutputHandler *outputHandler, QObject *parent = nullptr);

    int getExitCode();
    void printHelp();
    static bool getOptionValue(QStringList arguments, const QString &option, QString &value);

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void start();
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);

private:
    void stop(int code);

    QStringList arguments;
    CLIOutputHandler *outputHandler;
    GeneratorMainHandler *driver;
    QMap<QString, QString> optionTexts;
    int exitCode = NoError;
};
