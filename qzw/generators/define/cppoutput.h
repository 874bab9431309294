#pragma once

#include <QString>

// C++ form of the generated object dictionary: gen_objdict.cpp, a copy of gen_objdict.c, and
// gen_user.hpp, gen_user.h with C linkage for every prototype of the stack's result type.
// Both are written to a temporary file and renamed. False (with the reason in errorText) when
// gen_objdict.cpp was not written, or gen_user.h exists and gen_user.hpp could not be made.
bool generateCppOutput(const QString &outputDir, QString *errorText = nullptr);
