#pragma once

#include "generation/generatormainhandler.h"
#include "database/objectdatabase.h"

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
        NoError = 0,
        GenerationFailed = 1,
        NoProject = 2,
        OpenFailed = 3,
        ParameterError = 4,
        ImportFailed = 5,
        ModelCheckFailed = 7,
        OutputNotWritable = 8,
        SrdoTemplateMissing = 9,
        SaveFailed = 10,
        DbModificationFailed = 11,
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
    QMap<int, QString> exitMessages;
    int exitCode = NoError;
};
