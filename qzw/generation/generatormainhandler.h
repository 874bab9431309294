#pragma once

#include "database/perlinelist.h"
#include "generation/generatorfactory.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AbstractGenerator;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProcessor;
class PostGenProgressHandler;

// The generation driver: checks the project, runs every file generator the project's lines
// call for, one after another, each in its own worker thread, and then the post-generation
// steps. Every step is reported to the output handler; the outcome is finished().
class GeneratorMainHandler : public QObject
{
    Q_OBJECT

public:
    enum GeneratorResult {
        GenerationOk = 0,
        // A generator could not write its output; the other generators ran, no
        // post-generation step was started.
        GeneratorFailed = 1,
        ModelCheckFailed = 2,
        OutputFolderNotWritable = 3,
        SrdoTemplateNotFound = 4,
        // The settings of the run could not be stored (storeRunSettings), so nothing was
        // generated; the driver's own run never ends so, its caller does.
        RunSettingsNotStored = 5,
    };
    Q_ENUM(GeneratorResult)

    // The progress handler may be null; neither handler is owned and both must outlive
    // the driver.
    GeneratorMainHandler(OutputHandlerBase *output, PostGenProgressHandler *progress,
                         QObject *parent = nullptr);
    ~GeneratorMainHandler() override;

    // Hands over an open project (the GUI's); no test of the arguments.
    void setProject(QPointer<ObjectDataBase> db, const QString &folder, const QString &name);
    void setEdsCheckDisabled(bool disabled);
    void setHiddenMode(bool hidden);
    // The format and init structure every run generates, stored in the project as each path
    // (the console's open, the window's "-g" before its start options, its Generate Files)
    // sets them before its run; false when they could not be stored, the item named in an
    // error line of the output.
    bool storeRunSettings();

    // The run; emits finished() exactly once before it returns.
    void generate(bool ignoreCheckErrors);

    ObjectDataBase *getDataBase() const { return dataBase; }
    QString getOutputDir() const { return outputDir; }
    QString getProjectName() const { return projectName; }

    bool specialVirtualObjects = false;
    bool generateSrdo = true;

    // One line of the run's output.
    void log(const QString &text);
    // A file imported into the project before the run; no generator replaces it.
    void addImportedFile(const QString &path) { importedFiles.append(path); }

Q_SIGNALS:
    void finished(GeneratorMainHandler::GeneratorResult result);
    // The model check wrote corrections into the project.
    void doneCorrection();

public Q_SLOTS:
    bool openProject(QString filePath);
    void handleCheckError(QString errorString);
    void generatorProgress(quint8 progress);

private:
    // What the steps of a run need to know of the project's lines.
    struct RunLines
    {
        QList<quint8> lines;
        bool hasCANopen = false;
        bool hasJ1939 = false;
        bool hasRawCan = false;
    };

    // The run, step by step (generate() calls them in this order). A step whose lines do not
    // call for it does nothing.
    RunLines takeLineInventory();
    qint64 checkModel(const RunLines &run);
    // Writes the check log; false when check errors end the run.
    bool keepCheckLog(qint64 errorCount, bool ignoreCheckErrors);
    void generateSymbolicIndices(const RunLines &run);
    void generateObjectDocumentation(const RunLines &run);
    void generateObjectDictionary(const RunLines &run);
    void generateMultiProtocolSources(const RunLines &run);
    // False when the SRDO template is missing, which ends the run.
    bool generateSrdoSources(const RunLines &run);
    void generateStackConfiguration(const RunLines &run);
    void generateJ1939Sources(const RunLines &run);
    void generateDeclarations(const RunLines &run);
    void generateCANopenDescriptions(const RunLines &run);
    void finishRun();
    // Ends a run early with result.
    void endRun(GeneratorResult result);

    // One step for every line that accept lets through.
    void runPerLine(const RunLines &run, const std::function<bool(quint8)> &accept, GeneratorFactory::Kind kind,
                    const GeneratorSetup &setup, const QString &startedText, const QString &notWritableText,
                    const QString &suffix = QString());
    // PGN documentation of the lines accept lets through, and the DBC file of every J1939 line.
    void generatePgnDocumentation(const RunLines &run, const std::function<bool(quint8)> &accept,
                                  const QString &htmlSuffix);
    GeneratorFactory::Kind kindFor(GeneratorFactory::Kind v4, GeneratorFactory::Kind classic);
    bool isCANopenLine(quint8 lineNumber);
    bool isJ1939Line(quint8 lineNumber);

    // One generator step: create (nullptr: its class is not available, the step is
    // skipped), configure, start and wait if writable. The generator is deleted on return
    // unless keep is given, which then owns it. False when the step's generator failed.
    bool runGeneratorStep(GeneratorFactory::Kind kind, const GeneratorSetup &setup, quint8 lineNumber,
                          bool callSetLine, const std::function<void(AbstractGenerator *)> &prepare,
                          const QString &startedText, const QString &notWritableText,
                          AbstractGenerator **keep = nullptr);
    AbstractGenerator *createConfigured(GeneratorFactory::Kind kind, const GeneratorSetup &setup,
                                        quint8 lineNumber, bool callSetLine,
                                        const std::function<void(AbstractGenerator *)> &prepare);
    void startAndWait(AbstractGenerator *generator, const QString &startedText);
    void generateSdgFile();
    QStringList collectEdsDefines(quint8 lineNumber);
    void generateEdsFiles(bool multiLineFlag, quint8 lineNumber, const QStringList &defines);
    void runPostGenProcess();

    bool useV4();
    LineType lineType(quint8 lineNumber);
    void removeOutputFile(const QString &name);

    bool edsCheckDisabled = false;
    bool hiddenMode = false;
    QPointer<ObjectDataBase> dataBase;
    QString outputDir;
    QString projectName;
    OutputHandlerBase *outputHandler = nullptr;
    QPointer<PostGenProcessor> postGenProcessor;
    QPointer<PostGenProgressHandler> progressHandler;

    // State of the running generation.
    bool multiLine = false;
    int failedGenerators = 0;
    // Files the generators of the running generation have written.
    QStringList runFiles;
    // Files imported into the project in this run; no generator replaces them.
    QStringList importedFiles;
    QPointer<AbstractGenerator> currentGenerator;
    bool currentReported = false;
};
