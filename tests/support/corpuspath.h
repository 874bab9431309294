#pragma once
// Where the tests find real files of other tools. The environment's QZW_CORPUS_DIR, when set,
// wins over the folder the build was configured with: CI runs the corpus tests once more
// against a folder that does not exist, as in a clone of the project alone, without a second
// build.
#include <QString>
#include <QtGlobal>

inline QString qzwCorpusPath(const char *relative)
{
    const QString folder = qEnvironmentVariableIsSet("QZW_CORPUS_DIR")
        ? qEnvironmentVariable("QZW_CORPUS_DIR")
        : QStringLiteral(QZW_CORPUS_DEFAULT);
    return folder + QLatin1String(relative);
}
