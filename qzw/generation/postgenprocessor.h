#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class EdsCheckerWrapper;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProgressHandler;

// The steps after the last generator: the user's command, the external EDS checker and the
// line-ending conversion, then "Generation completed.". The steps are chained through
// proceedGeneration(); a step that waits for an external program leaves the chain and the
// program's end re-enters it.
//
// A command stored in a project file comes from whoever wrote that file, so it runs only
// when this computer's user has confirmed exactly that program with those arguments
// (confirmCommand); the command of the user's own application settings needs no confirmation.
// Programs are started with an argument list, never through a shell.
class PostGenProcessor : public QObject
{
    Q_OBJECT

public:
    enum PostGenStage : int { Idle = 0, CommandDone = 1, EdsCheckDone = 2, LineEndingsDone = 3 };

    PostGenProcessor(OutputHandlerBase *output, PostGenProgressHandler *progress, QObject *parent);

    void setProject(QPointer<ObjectDataBase> db, QString folder, QString name);
    void setEdsCheckDisabled(bool disabled);
    void setHiddenMode(bool hidden);
    // Starts the chain; returns once a waited-for command has ended.
    void runPostGenCommand();
    void convertLineEndings();

    // The command a project asks for (MiscSettings "postGenEnabled", "postgencmd",
    // "postgencmdargs"); false when it asks for none.
    static bool projectCommand(ObjectDataBase *db, QString *program, QString *arguments);
    // Confirmation by this computer's user, kept in the application settings. The argument
    // text is the one stored in the project, before %P, %D and %N are substituted.
    static bool isCommandConfirmed(const QString &program, const QString &arguments);
    static void confirmCommand(const QString &program, const QString &arguments);
    static void revokeCommand(const QString &program, const QString &arguments);
    // Splits the argument text at every blank and substitutes %P (project file), %D (output
    // folder) and %N (project file name) inside each part, so a substituted path with blanks
    // stays one argument. An empty text gives no argument.
    static QStringList buildArguments(const QString &argumentText, const QString &folder,
                                      const QString &name);

Q_SIGNALS:
    void proceedGeneration();

public Q_SLOTS:
    void edsCheckFinished();
    void proceedGenerationSlot();
    void startEdsCheck();
    void postGenProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void postGenProcessReadyReadStandardError();
    void postGenProcessReadyReadStandardOutput();
    void cancelPostGenProcess();

private:
    void advanceTo(PostGenStage next);
    void startChecker(const QString &file, const QString &startedText);
    void log(const QString &text);
    // One chunk of the command's output; a stream's header comes again after the other stream.
    void logProcessOutput(QProcess::ProcessChannel channel);

    QPointer<ObjectDataBase> dataBase;
    QString outputDir;
    QString projectName;
    QPointer<QProcess> process;
    bool waitFlag = false;
    int exitCode = 0;
    bool errorHeaderShown = false;
    bool outputHeaderShown = false;
    bool edsCheckDisabled = false;
    bool hiddenMode = false;
    QList<EdsCheckerWrapper *> runningCheckers;
    OutputHandlerBase *outputHandler = nullptr;
    QPointer<PostGenProgressHandler> progressHandler;
    int stage = Idle;
    // The command of this run was started and is waited for.
    bool commandAwaited = false;
};
