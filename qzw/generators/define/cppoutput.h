#pragma once

#include <QString>
#include <QStringList>

// C++ form of the sources a generation run has written: gen_objdict.cpp and gen_mp.cpp,
// copies of gen_objdict.c and gen_mp.c, and gen_user.hpp, gen_user.h with C linkage for
// every prototype of the stack's result type. Only a file of writtenFiles (the run's own) is
// converted; the copy of a file the run did not write is removed, so that no copy of an
// earlier run's file stands beside the new ones. Each copy is written to a temporary file
// and renamed. False (with the reason in errorText) when the run wrote neither object
// dictionary source, or a copy could not be read, written or removed.
bool generateCppOutput(const QString &outputDir, const QStringList &writtenFiles,
                       QString *errorText = nullptr);
