/*
 * Turns the generation driver's result into an exit code of a scripted run, and turns an exit code
 * into the one-line text for the script's log. fromResult maps each driver result to one code, and
 * message maps each code back to its text.
 */
#include "generation/runexitcode.h"

// The driver header holds a guarded pointer to the database, which needs the full type.
#include "database/objectdatabase.h"

namespace RunExitCode {

// Only six driver results are mapped, so this never answers NoProject, ParameterError,
// ImportFailed, SaveFailed, DbModificationFailed, PgnCopyFailed or ImportScriptFailed.
Code fromResult(GeneratorMainHandler::GeneratorResult result)
{
    switch (result) {
    case GeneratorMainHandler::GenerationOk:
        return NoError;
    case GeneratorMainHandler::GeneratorFailed:
        return GenerationFailed;
    case GeneratorMainHandler::ModelCheckFailed:
        return ModelCheckFailed;
    case GeneratorMainHandler::OutputFolderNotWritable:
        return OutputNotWritable;
    case GeneratorMainHandler::SrdoTemplateNotFound:
        return SrdoTemplateMissing;
    // The console's open stores them, and ends so when it cannot.
    case GeneratorMainHandler::RunSettingsNotStored:
        return OpenFailed;
    }
    // Reached when the result holds a value outside the cases above, for example an integer cast
    // to the enum.
    return GenerationFailed;
}

// Takes a plain int, so any number can be passed; 6 and every other number without an enumerator
// give "Unknown error.".
QString message(int code)
{
    switch (code) {
    case NoError:
        return QStringLiteral("No error");
    case GenerationFailed:
        return QStringLiteral("Generation of a file failed.");
    case NoProject:
        return QStringLiteral("No project specified.");
    case OpenFailed:
        return QStringLiteral("Open project failed.");
    case ParameterError:
        return QStringLiteral("Parameter error.");
    case ImportFailed:
        return QStringLiteral("Import error.");
    case ModelCheckFailed:
        return QStringLiteral("Check of model consistency returns error.");
    case OutputNotWritable:
        return QStringLiteral("The output folder is not writeable");
    case SrdoTemplateMissing:
        return QStringLiteral("SRDO template not found.");
    case SaveFailed:
        return QStringLiteral("Saving the project failed.");
    case DbModificationFailed:
        return QStringLiteral("Database modification failed.");
    case PgnCopyFailed:
        return QStringLiteral("Copying the parameter groups of another project failed.");
    case ImportScriptFailed:
        return QStringLiteral("Import script failed.");
    default:
        return QStringLiteral("Unknown error.");
    }
}

} // namespace RunExitCode
