#pragma once

#include "generation/generatormainhandler.h"

#include <QString>

// Exit codes of a scripted run, the same in both programs so that a calling script can tell
// the failures apart whichever program it starts.
namespace RunExitCode {

enum Code : int {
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
    // Only the GUI program's start options copy parameter groups and apply import scripts.
    PgnCopyFailed = 12,
    ImportScriptFailed = 13,
};

// The code for the driver's result; a result the driver does not define counts as failed.
Code fromResult(GeneratorMainHandler::GeneratorResult result);
// The one-line text a script's log gets for the code.
QString message(int code);

} // namespace RunExitCode
