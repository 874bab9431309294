#pragma once

#include "generation/generatormainhandler.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>

class ObjectDataBase;
class Reporter;

// What generation from the window needs of the window: the pages, the output page with its
// busy note, the trust question for a project's own program, and the project's file.
class GenerationView
{
public:
    struct ProjectFile
    {
        QString folder;
        QString name;
        QString path;
    };

    virtual ~GenerationView() = default;

    // The page on screen saves before the run.
    virtual void flushPage() = 0;
    // The output page comes up with a busy note naming the project file until hideBusy.
    virtual void showBusy(const QString &projectPath) = 0;
    virtual void hideBusy() = 0;
    virtual void clearOutput() = 0;
    virtual void appendOutput(const QString &html) = 0;
    // True when the user lets the project's own program run on this computer.
    virtual bool askToTrust(const QString &program, const QString &arguments) = 0;
    // A failed check brings a window on screen to the front.
    virtual void showWindow() = 0;
    // The dictionary page shows what the check corrected.
    virtual void showCorrections() = 0;
    virtual ProjectFile projectFile() const = 0;
    // What start options and the check's corrections change is the user's change: marked,
    // saved only when asked.
    virtual void markUnsaved() = 0;
    virtual bool saveProject() = 0;
    virtual bool projectUnsaved() const = 0;
    // A start option that failed took back what it had written: the pages show the project
    // again and its unsaved marker is as it was before the option (unsaved).
    virtual void projectTakenBack(bool unsaved) = 0;
    // The pages show the project anew after an option's writes they were not told of one by one.
    virtual void catchUpPages() = 0;
    // "-qyk": the window serves the network-design tool that started it, under its title.
    virtual void enterCompanionMode(bool keepGenerate, const QString &title) = 0;
};

// Generate Files from the window, the start options run after the first project is there,
// and the exit code of a run started with "-g".
class WindowGeneration : public QObject
{
    Q_OBJECT

public:
    // The arguments tell a hidden window ("-hidden") and an unattended run ("-g"), which has
    // nobody to answer and shows no modal box. generator may be null: nothing is generated.
    WindowGeneration(GenerationView *view, Reporter *reporter, GeneratorMainHandler *generator,
                     const QStringList &arguments, QObject *parent = nullptr);

    void setProjectDatabase(ObjectDataBase *db) { project = db; }

    void generate();
    // A run is on, from its first question to its end.
    bool isRunning() const { return running; }

    // Start options: a failed import, copy, script or modifier step notes its exit code
    // (RunExitCode) and message; the message goes to the output page and the first noted code
    // becomes the exit code of a run started with "-g", whatever the generation gives.
    void noteStartFailure(int exitCode, const QString &message);
    // The code a "-g" run ends with: the first start failure, else the generation's result.
    int startExitCode() const;
    // The first noted start failure's code, 0 when every start option worked.
    int startFailureExitCode() const { return startFailureCode; }
    // "-g": generate, then end the event loop with startExitCode(). A start failure noted
    // before ends the loop with its code at once, without generating.
    void generateAndExit();
    // One start option's work; false when no option may run after it.
    using StartStep = std::function<bool()>;
    // The steps of the options the arguments name, in their fixed order. The window runs them
    // one by one from its event loop, between beginStartOptions and endStartOptions.
    QVector<StartStep> startOptionSteps();
    // Runs the start options' steps in one call; a run nobody watches stops at the first failure
    // (an unattended one ends with its code). False when it stopped so, or when a stop was
    // asked for.
    bool applyStartOptions();
    // True when no further start option may run: a stop was asked for, or a run nobody watches
    // has a failure (an unattended one then ends the event loop with its code).
    bool startOptionsMustStop();
    // The start options run, from the opening of the start project to the last option (a
    // failure's box, and the event loop between two steps, let events through).
    void beginStartOptions() { startOptionsRunning = true; }
    void endStartOptions() { startOptionsRunning = false; }
    bool areStartOptionsRunning() const { return startOptionsRunning; }
    // No start option begins after this one (a Quit or a signal came during them); "-g" does
    // not generate.
    void stopStartOptions() { startOptionsStopped = true; }

Q_SIGNALS:
    void instrumentFunctions(bool enable);

public Q_SLOTS:
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);
    void correctionDone();

private:
    // The project's own post-generation command runs only once this computer's user has
    // confirmed it; asks when it is not yet confirmed. Nothing is asked in a hidden window.
    void askToTrustProjectCommand();
    // "-g": the settings of the run go into the project once it is open, before the options,
    // as the console's open stores them before its import and modifier: a modifier file that
    // sets them is the run's later word and wins. Not stored: a start failure with the
    // console's code for it.
    void storeRunSettingsBeforeOptions();
    // A file option that failed: noted, and said where the user sees it (standard error in a
    // hidden window, a box in a window on screen; an unattended run has it on standard error
    // from the output).
    void optionFailed(int exitCode, const QString &message);
    // What an option changed is the user's change: marked, and said on the output page.
    void startOptionChanged(const QString &text);
    // Runs an option's work with the project's change notices held back from the pages.
    bool unheardByPages(const std::function<bool()> &work);
    void showStartRemarks(const QStringList &remarks);

    GenerationView *view;
    Reporter *reporter;
    QPointer<GeneratorMainHandler> generator;
    QPointer<ObjectDataBase> project;
    QStringList arguments;
    bool hidden;
    bool unattended;
    bool generateOnStart = false;
    bool running = false;
    bool startOptionsRunning = false;
    bool startOptionsStopped = false;
    // Result of the last generation run; -1 while none has finished.
    int lastResult = -1;
    // The settings of the run were stored before the options of a "-g" run.
    bool runSettingsStored = false;
    int startFailureCode = 0;
};
