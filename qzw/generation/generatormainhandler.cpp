/*
 * Drives a generation run over an ObjectDataBase. openProject() opens and corrects a project file.
 * generate() takes a line inventory (RunLines) that decides which steps apply, runs the model
 * check, writes the check log and then calls the generate* steps in a fixed order; every way out
 * emits finished() with a GeneratorResult. Each step goes through runGeneratorStep():
 * createConfigured() takes a generator from GeneratorFactory and gives it the database, folder,
 * project name and protected files, and startAndWait() runs it to its end before the next one
 * starts. failedGenerators and runFiles collect results over the whole run, and
 * generatorProgress() logs each step's end once.
 */
#include "generatormainhandler.h"

#include "abstractgenerator.h"
#include "modelchecker.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "postgenprogresshandler.h"

#include "database/objectdatabase.h"
#include "database/projectconverter.h"

#include "atomicfile.h"
#include "eightbittext.h"
#include "odlane/edsinifile.h"
#include "database/valueranges.h"
#include "helper.h"
#include "generation/generationlog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// Appended to outputDir, which holds no trailing slash, so the leading slash separates folder and
// file name.
const char checkLogName[] = "/__zvqerrorlog.txt";

} // namespace

GeneratorMainHandler::GeneratorMainHandler(OutputHandlerBase *output, PostGenProgressHandler *progress,
                                           QObject *parent)
    : QObject(parent)
{
    // A handler starts with a database of its own, owned by the handler. setProject() can point it
    // at another database; openProject() loads a file into the current one.
    dataBase = new ObjectDataBase(this);
    // The new project comes with line 0; a driver without one fails at its first statement.
    if (!dataBase->createNewDataBase())
        qCWarning(lcGeneration) << Q_FUNC_INFO << dataBase->getLastError();
    outputHandler = output;
    progressHandler = progress;
}

GeneratorMainHandler::~GeneratorMainHandler() = default;

void GeneratorMainHandler::setProject(QPointer<ObjectDataBase> db, const QString &folder,
                                      const QString &name)
{
    // Only the pointer changes. The database made in the constructor stays a child of this
    // handler.
    dataBase = db;
    outputDir = folder;
    projectName = name;
}

void GeneratorMainHandler::setEdsCheckDisabled(bool disabled)
{
    edsCheckDisabled = disabled;
}

void GeneratorMainHandler::setHiddenMode(bool hidden)
{
    hiddenMode = hidden;
}

bool GeneratorMainHandler::openProject(QString filePath)
{
    qCDebug(lcGeneration) << Q_FUNC_INFO << filePath;
    QFileInfo info(filePath);
    // A missing file ends the open before the current database is touched.
    if (!info.exists()) {
        log(tr("The project file %1 does not exist.").arg(QDir::toNativeSeparators(filePath)));
        return false;
    }
    // The database is opened with an absolute path.
    if (info.isRelative())
        filePath = info.absoluteFilePath();

    // A text project that cannot be read must not go on as an empty project.
    const bool loaded = filePath.endsWith(QLatin1String("zvqt")) ? dataBase->openTextDataBase(filePath)
                                                                  : dataBase->openDataBase(filePath, true);
    // What the reader noticed and what stopped it come before the caller's verdict.
    for (const QString &warning : dataBase->getLastWarnings())
        log(tr("Warning: %1").arg(warning));
    // The reader's warnings are logged even when the load failed. Then its own error is logged, or
    // a generic line when it gave none.
    if (!loaded) {
        const QString reason = dataBase->getLastError();
        log(reason.isEmpty() ? tr("%1 could not be opened.").arg(QDir::toNativeSeparators(filePath))
                             : reason);
        return false;
    }

    // A correction that could not be written leaves the project usable as it was read.
    ProjectConverter converter;
    converter.setDataBase(dataBase);
    // A correction that fails only adds a warning line; the open goes on.
    const auto correct = [this](bool done, const char *what) {
        if (!done)
            log(tr("Warning: the %1 correction of the project could not be written: %2")
                    .arg(QLatin1String(what), dataBase->getLastError()));
    };
    correct(converter.doGenericCorrection(), "generic");
    correct(converter.doStackSettingsCorrection(), "stack settings");
    const QString appName = QCoreApplication::applicationName();
    // The application name chooses the extra corrections: one name by exact match, two more by
    // substring. The third branch runs the address claim correction before the J1939 one.
    if (appName == QLatin1String("EnergyBus Ombrel")) {
        correct(converter.doEnergyBusCorrection(), "EnergyBus");
    } else if (appName.contains(QLatin1String("J1939"))) {
        correct(converter.doJ1939Correction(), "J1939");
    } else if (appName.contains(QLatin1String("CAN Zymoplan"))) {
        correct(converter.doAddressClaimCorrection(), "address claim");
        correct(converter.doJ1939Correction(), "J1939");
    }

    const QFileInfo opened(filePath);
    // Folder and name come from the project file: for proj.zvqt, outputDir is its folder's
    // absolute path and projectName is "proj"; a.b.zvqt gives "a.b".
    outputDir = opened.dir().absolutePath();
    projectName = opened.completeBaseName();

    // A project whose run settings cannot be stored counts as not opened.
    return storeRunSettings();
}

bool GeneratorMainHandler::storeRunSettings()
{
    // Both or neither: a run refused half-way leaves the project as it was.
    const bool stored = dataBase->runInTransaction([this]() {
        // The && stops at the first setting that fails, so the transaction sees that failure at
        // once.
        return dataBase->setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1"))
               && dataBase->setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4"));
    });
    if (!stored) {
        // An error line: an unattended window run echoes those to standard error, where the
        // console program prints the same line.
        log(tr("<b>Error - The settings of the run could not be stored in the project: %1</b>")
                .arg(dataBase->getLastError().toHtmlEscaped()));
        return false;
    }
    return true;
}

void GeneratorMainHandler::handleCheckError(QString errorString)
{
    // Check errors go to the same log as every other line of the run.
    outputHandler->appendLogging(QVariant(errorString));
}

void GeneratorMainHandler::log(const QString &text)
{
    outputHandler->appendLogging(QVariant(text));
}

bool GeneratorMainHandler::useV4()
{
    return dataBase->generatesForV4();
}

LineType GeneratorMainHandler::lineType(quint8 lineNumber)
{
    return dataBase->getLineType(lineNumber);
}

void GeneratorMainHandler::removeOutputFile(const QString &name)
{
    // name starts with a slash, so "/gen_vobjdict.c" gives outputDir/gen_vobjdict.c. A missing
    // file is no problem; only an existing file that cannot be removed is logged.
    const QString path = outputDir + name;
    if (QFile::exists(path) && !QFile::remove(path))
        log(tr("<b>Warning: the outdated file %1 could not be removed.</b>").arg(QDir::toNativeSeparators(path)));
}

void GeneratorMainHandler::generate(bool ignoreCheckErrors)
{
    // Counters of one run, reset so that one handler can call generate() several times.
    failedGenerators = 0;
    runFiles.clear();
    // Name expressions of the whole run share one engine and one time budget.
    Helper::beginSubstitutionRun();

    // The inventory runs first: it drops the J1939 address claim PGNs and fills the caches that
    // the check and the generators read.
    const RunLines run = takeLineInventory();
    const qint64 errorCount = checkModel(run);
    // The check has evaluated the names once; the generators start from a clean engine, as
    // if it had not, so that names that count or assign come out as before.
    Helper::beginSubstitutionRun();
    // With check errors and without ignoreCheckErrors, the run ends before any file is generated;
    // endRun() still clears the caches.
    if (!keepCheckLog(errorCount, ignoreCheckErrors)) {
        endRun(ModelCheckFailed);
        return;
    }
    // Tested after the check log, so a run that fails here still leaves its log. No generator
    // starts for an unwritable folder.
    if (!QFileInfo(outputDir).isWritable()) {
        log(tr("ABORT - The output folder %1 is not writeable.").arg(outputDir));
        endRun(OutputFolderNotWritable);
        return;
    }

    // Each step decides from run whether it applies. Only the SRDO step can end the run; every
    // other failed generator only adds to failedGenerators.
    generateSymbolicIndices(run);
    generateObjectDocumentation(run);
    generateObjectDictionary(run);
    generateMultiProtocolSources(run);
    if (!generateSrdoSources(run)) {
        endRun(SrdoTemplateNotFound);
        return;
    }
    generateStackConfiguration(run);
    generateJ1939Sources(run);
    generateDeclarations(run);
    generateCANopenDescriptions(run);
    // finishRun() reports the failures and decides whether post-generation runs.
    finishRun();
}

GeneratorMainHandler::RunLines GeneratorMainHandler::takeLineInventory()
{
    RunLines run;
    run.lines = dataBase->getLineList();
    for (quint8 node : std::as_const(run.lines)) {
        const LineType type = lineType(node);
        if (ProjectLines::carriesCANopen(type))
            run.hasCANopen = true;
        if (ProjectLines::carriesJ1939(type)) {
            run.hasJ1939 = true;
            // The PGN table generators add the address claim again.
            if (!dataBase->deletePGN(node, 0xEE00, ObjectDataBase::DirectionTransmit))
                log(tr("Warning: the address-claim PGN of line %1 could not be removed: %2")
                        .arg(node)
                        .arg(dataBase->getLastError()));
        }
        if (type == LineType::RawCAN)
            run.hasRawCan = true;
    }
    // More than one line turns on the multi-line form, which the steps hand to the generators that
    // take it.
    multiLine = run.lines.size() > 1;
    // The names come from the same read as the records.
    for (quint8 l : std::as_const(run.lines))
        dataBase->cacheAllSubs(l, 0, true);
    // The string table is the project's, not a line's: one read serves every line, and none
    // is needed while the cache holds every text already.
    if (!run.lines.isEmpty() && !dataBase->hasAllStrings())
        dataBase->cacheAllStrings();
    // Returned by value; the flags and the line list stay fixed for the whole run.
    return run;
}

qint64 GeneratorMainHandler::checkModel(const RunLines &run)
{
    // The checker lives only for this call; each error it signals goes straight into the log.
    ModelChecker checker;
    log(tr("\nCheck of model consistency started"));
    connect(&checker, &ModelChecker::newError, this, &GeneratorMainHandler::handleCheckError);
    bool corrected = false;
    // Project-wide checks run first, then each line by its type, and the error counts add up.
    qint64 errorCount = checker.checkCommon(dataBase, outputDir);
    const QList<quint32> &specialPgns = ModelChecker::stackHandledPgns();
    for (quint8 l : run.lines) {
        if (multiLine) {
            outputHandler->appendLoggingRaw(QVariant());
            const QString bar(40, QLatin1Char('_'));
            outputHandler->appendLoggingRaw(QVariant(
                QStringLiteral("<strong>%1 Checking line %2 %1</strong>").arg(bar).arg(l)));
        }
        switch (lineType(l)) {
        case LineType::CANopen:
            // Only the CANopen checks receive corrected. One doneCorrection() follows the whole
            // check, however many lines were corrected.
            errorCount += checker.checkCANopenLine(l, dataBase, &corrected);
            break;
        case LineType::J1939:
            errorCount += checker.checkJ1939Line(l, dataBase, specialPgns);
            break;
        case LineType::CANopenJ1939:
            errorCount += checker.checkCANopenLine(l, dataBase, &corrected);
            errorCount += checker.checkJ1939Line(l, dataBase, specialPgns);
            break;
        case LineType::RawCAN:
            errorCount += checker.checkRawCanLine(l, dataBase);
            break;
        // A line of unknown type gets a warning but no check, and it adds no error.
        default:
            log(tr("Warning line type not set for line %1.").arg(l));
            break;
        }
    }
    if (corrected)
        Q_EMIT doneCorrection();
    // Any count above zero stops the run unless the caller ignores check errors.
    return errorCount;
}

bool GeneratorMainHandler::keepCheckLog(qint64 errorCount, bool ignoreCheckErrors)
{
    // Without a project folder there is nowhere to put the log (and the run ends because the
    // folder is not writable); "/__zvqerrorlog.txt" would land in the root folder.
    const bool haveFolder = !outputDir.isEmpty();
    const QString checkLog = outputDir + QLatin1String(checkLogName);
    QString writeError;
    // The whole log so far is written first, so a failed check leaves its log in the folder.
    if (haveFolder && !AtomicFile::writeFile(checkLog, outputHandler->getLogging().toUtf8(), &writeError))
        log(tr("Warning: the check log %1 could not be written: %2")
                .arg(QDir::toNativeSeparators(checkLog), writeError));
    if (errorCount > 0 && !ignoreCheckErrors) {
        log(tr("ABORT - Check of model consistency finished: failed (%1 errors)").arg(errorCount));
        return false;
    }
    // A passed or ignored check keeps the log as .bak and removes the plain log, so the plain file
    // remains only after a check that stopped the run.
    if (haveFolder) {
        // The backup is the log of this run, replaced whole like every file we write.
        if (!AtomicFile::writeFile(checkLog + QStringLiteral(".bak"),
                                   outputHandler->getLogging().toUtf8(), &writeError))
            log(tr("Warning: the check log %1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(checkLog + QStringLiteral(".bak")), writeError));
        // Removed even when the .bak could not be written.
        QFile::remove(checkLog);
    }
    log(tr("\nCheck of model consistency finished.\n"));
    return true;
}

void GeneratorMainHandler::endRun(GeneratorResult result)
{
    // Every way out lets go of the caches the run filled.
    dataBase->clearAllSubCaches();
    // Every result, failures included, reaches the listener through this one signal.
    Q_EMIT finished(result);
}

GeneratorFactory::Kind GeneratorMainHandler::kindFor(GeneratorFactory::Kind v4, GeneratorFactory::Kind classic)
{
    // The database decides per project: kindFor(ObjDictV4, ObjDict) gives ObjDictV4 for a V4
    // project and ObjDict otherwise.
    return useV4() ? v4 : classic;
}

bool GeneratorMainHandler::isCANopenLine(quint8 lineNumber)
{
    return ProjectLines::carriesCANopen(lineType(lineNumber));
}

bool GeneratorMainHandler::isJ1939Line(quint8 lineNumber)
{
    return ProjectLines::carriesJ1939(lineType(lineNumber));
}

void GeneratorMainHandler::runPerLine(const RunLines &run, const std::function<bool(quint8)> &accept,
                                      GeneratorFactory::Kind kind, const GeneratorSetup &setup,
                                      const QString &startedText, const QString &notWritableText,
                                      const QString &suffix)
{
    const bool ml = multiLine;
    for (quint8 l : run.lines) {
        // accept picks the lines, for example CANopen lines only. Each accepted line gets a
        // generator of its own, and setLine() selects that line.
        if (!accept(l))
            continue;
        // A line that is CANopen and J1939 both gets the suffix on its file names, when one is
        // given, so that its two texts and two pages do not replace each other.
        const bool both = !suffix.isEmpty() && lineType(l) == LineType::CANopenJ1939;
        // prepare runs on each generator before its base setters; it sets multi-line and, for
        // mixed lines, the suffix.
        runGeneratorStep(kind, setup, l, true,
                         [ml, both, suffix](AbstractGenerator *g) {
                             g->multiLine = ml;
                             if (both)
                                 g->setFileSuffix(suffix);
                         },
                         startedText, notWritableText);
    }
}

void GeneratorMainHandler::generatePgnDocumentation(const RunLines &run, const std::function<bool(quint8)> &accept,
                                                    const QString &htmlSuffix)
{
    const QString &dir = outputDir;
    const QString &name = projectName;
    const GeneratorSetup plain;
    // Both J1939 documentation kinds follow accept and htmlSuffix. The DBC step below always takes
    // the J1939 lines and gets no suffix.
    runPerLine(run, accept, GeneratorFactory::J1939TextDoc, plain,
               tr("Generation of textual PGN documentation in %1 started").arg(dir),
               tr("The file in %2_doc.txt in %1 is not writable").arg(dir, name), htmlSuffix);
    runPerLine(run, accept, GeneratorFactory::J1939Html, plain,
               tr("Generation of HTML pgn documentation in %1 started").arg(dir),
               tr("The file in %2.html in %1 is not writable").arg(dir, name), htmlSuffix);
    runPerLine(run, [this](quint8 l) { return isJ1939Line(l); }, GeneratorFactory::Dbc, plain,
               tr("Generation of DBC_file in %1 started").arg(dir),
               tr("The DBC file %2.dbc in %1 is not writable").arg(dir, name));
}

void GeneratorMainHandler::generateSymbolicIndices(const RunLines &run)
{
    // gen_indices.h is one file for all lines: the setup carries the line list, and setLine() is
    // not called.
    if (!run.hasCANopen && !run.hasJ1939 && !run.hasRawCan)
        return;
    GeneratorSetup setup;
    setup.lineList = run.lines;
    const bool ml = multiLine;
    runGeneratorStep(GeneratorFactory::Indices, setup, 0, false, [ml](AbstractGenerator *g) { g->multiLine = ml; },
                     tr("Generation of gen_indices.h in %1 started").arg(outputDir),
                     tr("The file in gen_indices.h in %1 is not writable").arg(outputDir));
}

void GeneratorMainHandler::generateObjectDocumentation(const RunLines &run)
{
    if (!run.hasCANopen)
        return;
    const QString &dir = outputDir;
    const QString &name = projectName;
    auto isCANopen = [this](quint8 l) { return isCANopenLine(l); };
    // The suffix "_co" keeps the CANopen documents of a mixed line apart from its J1939 ones,
    // which get "_j1939".
    runPerLine(run, isCANopen, GeneratorFactory::TextDoc, GeneratorSetup(),
               tr("Generation of textual object dictionary documentation in %1 started").arg(dir),
               tr("The file in %2_doc.txt in %1 is not writable").arg(dir, name), QStringLiteral("_co"));
    runPerLine(run, isCANopen, GeneratorFactory::Html, GeneratorSetup(),
               tr("Generation of HTML object dictionary documentation in %1 started").arg(dir),
               tr("The file in %2.html in %1 is not writable").arg(dir, name), QStringLiteral("_co"));
}

// The object dictionary sources of a pure CANopen project.
void GeneratorMainHandler::generateObjectDictionary(const RunLines &run)
{
    // Skipped as soon as the project has any J1939 or raw CAN line.
    if (!run.hasCANopen || run.hasJ1939 || run.hasRawCan)
        return;
    const QString &dir = outputDir;
    GeneratorSetup setup;
    setup.compactArray = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("compact_array_description"));
    runGeneratorStep(kindFor(GeneratorFactory::ObjDictV4, GeneratorFactory::ObjDict), setup, 0, true, {},
                     tr("Generation of gen_objdict.c in %1 started").arg(dir),
                     tr("The file gen_objdict.c in %1 is not writable").arg(dir));

    // The same setup, compactArray included, is reused for the virtual dictionary with
    // specialVirtualObjects added.
    setup.specialVirtualObjects = specialVirtualObjects;
    const GeneratorFactory::Kind kind = kindFor(GeneratorFactory::VobjDictV4, GeneratorFactory::VobjDict);
    // Built here instead of by runGeneratorStep(), because the file is made only when the
    // configured project has virtual objects.
    if (AbstractGenerator *g = createConfigured(kind, setup, 0, true, {})) {
        if (GeneratorFactory::hasVirtualObjects(kind, g)) {
            if (g->isOutputWritable())
                startAndWait(g, tr("Generation of gen_vobjdict.c in %1 started").arg(dir));
            else
                log(tr("The file gen_vobjdict.c in %1 is not writable").arg(dir));
        } else {
            // Without virtual objects, a gen_vobjdict.c of an earlier run is removed so no
            // outdated copy stays beside the new sources.
            removeOutputFile(QStringLiteral("/gen_vobjdict.c"));
        }
        delete g;
    }
}

void GeneratorMainHandler::generateMultiProtocolSources(const RunLines &run)
{
    // Runs when any raw CAN line exists, or when CANopen and J1939 lines both exist.
    if (!run.hasRawCan && !(run.hasCANopen && run.hasJ1939))
        return;
    runGeneratorStep(kindFor(GeneratorFactory::MultiProV4, GeneratorFactory::MultiPro), GeneratorSetup(), 0, true, {},
                     tr("Generation of gen_mp.c in %1 started").arg(outputDir),
                     tr("The file gen_mp.c in %1 is not writable").arg(outputDir));
    // J1939 documentation for the J1939 lines of such a project; mixed lines get "_j1939" on their
    // names.
    generatePgnDocumentation(run, [this](quint8 l) { return isJ1939Line(l); }, QStringLiteral("_j1939"));
}

bool GeneratorMainHandler::generateSrdoSources(const RunLines &run)
{
    int srdoObjects = 0;
    // Counts the objects in the index range 0x1301 to 0x137F over all lines.
    for (quint8 l : run.lines)
        srdoObjects += dataBase->getIndexList(l, 0x1301, 0x137F).size();
    // No such object, or generateSrdo off: nothing to write, and the run goes on.
    if (srdoObjects == 0 || !generateSrdo)
        return true;
    GeneratorSetup setup;
    setup.staticSrdoData = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("static_srdo_data"));
    AbstractGenerator *srdo = nullptr;
    // The generator is kept so that its error can be read after the step.
    runGeneratorStep(GeneratorFactory::SrdoStatic, setup, 0, true, {},
                     tr("Generation of gen_srdo.c in %1 started").arg(outputDir),
                     tr("The file gen_srdo.c in %1 is not writable").arg(outputDir), &srdo);
    // A missing template ends the run.
    const bool templateFound = !(srdo && srdo->hasError());
    // templateFound is false only when srdo exists and has an error, so srdo is not null here. An
    // empty slot counts as found.
    if (!templateFound)
        log(srdo->getErrorText());
    delete srdo;
    return templateFound;
}

void GeneratorMainHandler::generateStackConfiguration(const RunLines &run)
{
    // Runs for every project, whatever its lines.
    const GeneratorFactory::Kind kind = kindFor(GeneratorFactory::GenDefine, GeneratorFactory::CoDefine);
    const bool hasJ1939 = run.hasJ1939;
    // The same mix as generateMultiProtocolSources(): raw CAN, or CANopen together with J1939.
    const bool multiProtocol = (run.hasJ1939 && run.hasCANopen) || run.hasRawCan;
    AbstractGenerator *define = nullptr;
    runGeneratorStep(kind, GeneratorSetup(), 0, true,
                     [hasJ1939, multiProtocol](AbstractGenerator *g) {
                         g->hasJ1939 = hasJ1939;
                         g->multiProtocol = multiProtocol;
                     },
                     tr("Generation of gen_define.h in %1 started").arg(outputDir),
                     tr("The file gen_define.h in %1 is not writable").arg(outputDir), &define);
    // define stays null when the slot has no generator.
    if (define) {
        // The section stays bytes in the file; the log shows it as text with plain line ends.
        const QString section =
            EdsIniFile::unifyLineEnds(EightBitText::decode(GeneratorFactory::userSection(kind, define))).trimmed();
        if (!section.isEmpty())
            log(tr("gen_define.h contains user section:\n%1").arg(section));
        delete define;
    }
}

// The sources of a project whose lines are J1939 only.
void GeneratorMainHandler::generateJ1939Sources(const RunLines &run)
{
    // Only a project whose lines are all J1939.
    if (!run.hasJ1939 || run.hasCANopen || run.hasRawCan)
        return;
    const QString &dir = outputDir;
    const QString &name = projectName;
    const GeneratorSetup plain;
    runGeneratorStep(kindFor(GeneratorFactory::PgnV4, GeneratorFactory::Pgn), plain, 0, true, {},
                     tr("Generation of gen_pgn.c in %1 started").arg(dir),
                     tr("The file gen_pgn.c in %1 is not writable").arg(dir));
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport"))) {
        GeneratorSetup setup;
        setup.cam11SdoServer = true;
        runGeneratorStep(kindFor(GeneratorFactory::ObjDictV4, GeneratorFactory::ObjDict), setup, 0, true, {},
                         tr("Generation of gen_objdict.c for CAM11/CAM21 SDO server in %1 started").arg(dir),
                         tr("The file gen_objdict.c in %1 is not writable").arg(dir));
        const bool ml = multiLine;
        runGeneratorStep(GeneratorFactory::Eds, plain, 0, true, [ml](AbstractGenerator *g) { g->multiLine = ml; },
                         tr("Generation of %2 EDS file in %1 started (for CAM11/CAM21 SDO Server)").arg(dir, name),
                         tr("The EDS file %2.eds in %1 is not writable").arg(dir, name));
    }
    // Every line is accepted, and no suffix is given, because no line here is also CANopen.
    generatePgnDocumentation(run, [](quint8) { return true; }, QString());
    // The adapter files are removed unless the j1939adapter setting reads as 1.
    if (Helper::toUnsignedDecimal(dataBase->getJ1939Setting(QStringLiteral("j1939adapter"))) != 1) {
        removeOutputFile(QStringLiteral("/gen_j1939_adapter.c"));
        removeOutputFile(QStringLiteral("/gen_j1939_adapter.cs"));
        removeOutputFile(QStringLiteral("/j1939_adapter.cs"));
        removeOutputFile(QStringLiteral("/j1939_adapter.c"));
    }
    // Only the CANopen step writes gen_indication.h, and that step does not run here, so a file of
    // an earlier run is removed.
    removeOutputFile(QStringLiteral("/gen_indication.h"));
}

// External declarations and safety data messages.
void GeneratorMainHandler::generateDeclarations(const RunLines &run)
{
    if (!run.hasJ1939 && !run.hasRawCan)
        return;
    runGeneratorStep(kindFor(GeneratorFactory::ExtDeclV4, GeneratorFactory::ExtDecl), GeneratorSetup(), 0, true, {},
                     tr("Generation of gen_extern_decl.h in %1 started").arg(outputDir),
                     tr("The file gen_extern_decl.h in %1 is not writable").arg(outputDir));
    // generateSdgFile() checks the safetysupport setting itself.
    generateSdgFile();
}

// The CANopen indication header, the description files and the C++ copies of the sources.
void GeneratorMainHandler::generateCANopenDescriptions(const RunLines &run)
{
    if (!run.hasCANopen)
        return;
    const QString &dir = outputDir;
    const QString &name = projectName;
    auto isCANopen = [this](quint8 l) { return isCANopenLine(l); };
    runGeneratorStep(kindFor(GeneratorFactory::IndicationV4, GeneratorFactory::Indication), GeneratorSetup(), 0, true, {},
                     tr("Generation of gen_indication in %1 started").arg(dir),
                     tr("The file gen_indication.h in %1 is not writable").arg(dir));
    runPerLine(run, isCANopen, GeneratorFactory::Csv, GeneratorSetup(),
               tr("Generation of CSV file (deprecated) in %1 started").arg(dir),
               tr("The file %2.csv in %1 is not writable").arg(dir, name));
    GeneratorSetup icsv;
    // Only the exact text "true" drops the description column; any other value keeps it.
    icsv.withoutDescriptionColumn = dataBase->getMiscSetting(QStringLiteral("disableDocu")) == QLatin1String("true");
    runPerLine(run, isCANopen, GeneratorFactory::Icsv, icsv,
               tr("Generation of ICSV file in %1 started").arg(dir),
               tr("The file %2.icsv in %1 is not writable").arg(dir, name));
    for (quint8 l : run.lines) {
        if (!isCANopenLine(l))
            continue;
        // defines always starts with the empty define, so every CANopen line gets at least its
        // plain EDS file.
        const QStringList defines = collectEdsDefines(l);
        generateEdsFiles(multiLine, l, defines);
        // More than one define means the line's objects name an eds_define. For example, {"", "A"}
        // makes two EDS files and logs this warning.
        if (defines.size() > 1)
            log(tr("Warning: multiple different EDS files to be generated.\n"));
    }
    // An XDD file is made for each CANopen line only when CAN FD is supported.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported")))
        runPerLine(run, isCANopen, GeneratorFactory::Xdd, GeneratorSetup(),
                   tr("Generation of XDD file in %1 started").arg(dir),
                   tr("The XDD file %2.xdd in %1 is not writable").arg(dir, name));
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("generate_cpp_output"))) {
        QString error;
        // Receives the files that this run's generators committed, in the order they were written.
        // A failure counts like a failed generator.
        if (!GeneratorFactory::generateCppOutput(dir, runFiles, &error)) {
            log(tr("<b>ERROR - Generation of the C++ output in %1 failed: %2</b>").arg(dir, error));
            ++failedGenerators;
        }
    }
}

void GeneratorMainHandler::finishRun()
{
    // The caches are cleared before any result is reported, as endRun() does on the early exits.
    dataBase->clearAllSubCaches();
    if (Helper::substitutionBudgetSpent())
        log(tr("Warning: the name expressions of this run took longer than %1 s in all; the "
               "names after that were written with their expressions as they stand.")
                .arg(Helper::substitutionBudgetMs / 1000));
    // Any failed generator skips post-generation and reports GeneratorFailed.
    if (failedGenerators > 0) {
        log(tr("<b>ERROR - Generation finished with errors: %1 file generator(s) failed.</b>")
                .arg(failedGenerators));
        Q_EMIT finished(GeneratorFailed);
        return;
    }
    log(tr("Generation finished."));
    // finished(GenerationOk) is emitted once runPostGenCommand() has returned.
    runPostGenProcess();
    Q_EMIT finished(GenerationOk);
}

AbstractGenerator *GeneratorMainHandler::createConfigured(GeneratorFactory::Kind kind,
                                                          const GeneratorSetup &setup, quint8 lineNumber,
                                                          bool callSetLine,
                                                          const std::function<void(AbstractGenerator *)> &prepare)
{
    AbstractGenerator *g = GeneratorFactory::create(kind, setup);
    if (!g) {
        qCDebug(lcGeneration) << Q_FUNC_INFO << "no generator available for slot" << kind << "- step skipped";
        return nullptr;
    }
    // prepare runs first, then the base setters. Their returned statuses are not checked.
    if (prepare)
        prepare(g);
    g->setDataBase(dataBase);
    g->setOutputDir(outputDir);
    g->setProjectName(projectName);
    // The imported files are protected, so openOutputFile() refuses them as output.
    g->setProtectedFiles(importedFiles);
    // Steps that pass false keep the generator's line at its initial 0.
    if (callSetLine)
        g->setLine(lineNumber);
    return g;
}

void GeneratorMainHandler::startAndWait(AbstractGenerator *generator, const QString &startedText)
{
    // A connection for each generator; deleting the generator ends it.
    connect(generator, &AbstractGenerator::progress, this, &GeneratorMainHandler::generatorProgress);
    currentGenerator = generator;
    currentReported = false;
    // A refused start, such as GeneratorBusy, counts as a failure, and nothing is waited for.
    if (generator->startGeneration() != AbstractGenerator::StatusOk) {
        log(tr("<b>ERROR - Generation of %1 failed.</b>").arg(generator->objectName()));
        ++failedGenerators;
        currentGenerator = nullptr;
        return;
    }
    log(startedText);
    // Handles events while it waits, so the queued progress(100) reaches generatorProgress() while
    // currentGenerator still points at this generator.
    generator->waitForFinished();
    currentGenerator = nullptr;
    // The files written are added even when the generator failed afterwards.
    runFiles += generator->getWrittenFiles();
    if (generator->hasError()) {
        ++failedGenerators;
        // After a failure, a file of an earlier run is removed so it cannot pass for this run's
        // output.
        if (generator->removeStaleOutput())
            log(tr("%1 of an earlier run was removed, as this run could not write it.")
                    .arg(generator->objectName()));
    }
}

bool GeneratorMainHandler::runGeneratorStep(GeneratorFactory::Kind kind, const GeneratorSetup &setup,
                                            quint8 lineNumber, bool callSetLine,
                                            const std::function<void(AbstractGenerator *)> &prepare,
                                            const QString &startedText, const QString &notWritableText,
                                            AbstractGenerator **keep)
{
    AbstractGenerator *g = createConfigured(kind, setup, lineNumber, callSetLine, prepare);
    // An empty slot skips the step and counts as success.
    if (!g)
        return true;
    bool ok = true;
    // An unwritable output file is only logged. The generator does not start, and nothing is added
    // to failedGenerators.
    if (g->isOutputWritable()) {
        startAndWait(g, startedText);
        ok = !g->hasError();
    } else {
        log(notWritableText);
    }
    // With keep, the caller owns the generator and deletes it, even when it never ran.
    if (keep)
        *keep = g;
    else
        delete g;
    return ok;
}

void GeneratorMainHandler::generatorProgress(quint8 progress)
{
    // Intermediate values are ignored; only 100 makes a log line.
    if (progress != 100)
        return;
    QObject *source = sender();
    auto *generator = qobject_cast<AbstractGenerator *>(source);
    // Any other sender, or a direct call without one, skips the once-only test; it is named by its
    // objectName, or as "output" when there is no sender.
    if (generator) {
        // Only the end of the running step counts, once: its worker thread has stopped.
        if (generator != currentGenerator || !generator->isRunComplete() || currentReported)
            return;
        currentReported = true;
    }
    const QString name = source ? source->objectName() : QStringLiteral("output");
    QString text;
    if (generator && generator->hasError()) {
        text = tr("<b>ERROR - Generation of %1 failed.").arg(name) + QLatin1Char(' ')
               + generator->getErrorText() + QStringLiteral("</b>");
    } else {
        QString extra;
        // A gen_sdg.c step also names its template, as in "Generation of gen_sdg.c completed.
        // (template path)".
        if (generator && name.startsWith(QLatin1String("gen_sdg.c")))
            extra = tr("(%1)").arg(generator->getTemplateFile());
        text = tr("Generation of %1 completed. %2").arg(name, extra);
    }
    log(text);
    if (generator) {
        // Warnings that did not stop the run follow the result line, each on a line of its own.
        for (const QString &warning : generator->getWarnings())
            log(tr("<strong>Warning: </strong>%1").arg(warning));
        // The user's text not kept as it stood: an unattended window run echoes these lines to
        // standard error, as it does its error lines.
        for (const QString &warning : generator->getUserTextWarnings())
            log(tr("<b>WARNING - %1</b>").arg(warning.toHtmlEscaped()));
    }
}

void GeneratorMainHandler::generateSdgFile()
{
    if (!ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport")))
        return;
    // The same choice that kindFor(SdmV4, Sdm) makes.
    const GeneratorFactory::Kind kind = useV4() ? GeneratorFactory::SdmV4 : GeneratorFactory::Sdm;
    runGeneratorStep(kind, GeneratorSetup(), 0, true, {},
                     tr("Generation of file in %1 started").arg(outputDir),
                     tr("The file in %1 is not writable").arg(outputDir));
}

QStringList GeneratorMainHandler::collectEdsDefines(quint8 lineNumber)
{
    const QString key = QStringLiteral("eds_define");
    // The empty define comes first, so the plain EDS file is always the first one generated.
    QStringList defines{QString()};
    auto take = [&](const ObjectDataBase::MetadataMap &metadata) {
        auto it = metadata.constFind(key);
        // Each distinct eds_define value is taken once, in the order the objects and their
        // subindexes are read.
        if (it != metadata.constEnd() && !defines.contains(it.value()))
            defines.append(it.value());
    };
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1000, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        // An object that cannot be read is skipped together with its subindexes.
        if (!dataBase->getIndex(lineNumber, index, object))
            continue;
        take(object.metadata);
        for (quint8 sub : dataBase->getSubIndexList(lineNumber, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T subObject;
            if (dataBase->getSubIndex(lineNumber, index, sub, subObject))
                take(subObject.metadata);
        }
    }
    return defines;
}

void GeneratorMainHandler::generateEdsFiles(bool multiLineFlag, quint8 lineNumber, const QStringList &defines)
{
    auto setMultiLine = [multiLineFlag](AbstractGenerator *g) { g->multiLine = multiLineFlag; };
    const bool canFd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    // One EDS file per define. With CAN FD a classical one follows each, so defines {"", "A"} with
    // CAN FD make four EDS runs.
    for (const QString &define : defines) {
        GeneratorSetup setup;
        setup.edsDefine = define;
        setup.canFd = canFd;
        runGeneratorStep(GeneratorFactory::Eds, setup, lineNumber, true, setMultiLine,
                         tr("Generation of %2 EDS file in %1 started").arg(outputDir, define),
                         tr("The EDS file %2.eds in %1 is not writable").arg(outputDir, projectName));
        if (canFd) {
            // The same setup is switched to the classical form for the second file.
            setup.canFd = false;
            setup.classical = true;
            runGeneratorStep(GeneratorFactory::Eds, setup, lineNumber, true, setMultiLine,
                             tr("Generation of %2 classical EDS file in %1 started").arg(outputDir, define),
                             tr("The EDS file %2_classical.eds in %1 is not writable").arg(outputDir, projectName));
        }
    }
}

void GeneratorMainHandler::runPostGenProcess()
{
    // Created once and reused by later runs. It gets the current project, EDS check and
    // hidden-mode settings before each start.
    if (!postGenProcessor)
        postGenProcessor = new PostGenProcessor(outputHandler, progressHandler, this);
    postGenProcessor->setProject(dataBase, outputDir, projectName);
    postGenProcessor->setEdsCheckDisabled(edsCheckDisabled);
    postGenProcessor->setHiddenMode(hiddenMode);
    qCDebug(lcGeneration) << Q_FUNC_INFO << "post-generation start" << QTime::currentTime().toString();
    postGenProcessor->runPostGenCommand();
    qCDebug(lcGeneration) << Q_FUNC_INFO << "post-generation handed over" << QTime::currentTime().toString();
}
