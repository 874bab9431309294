#include "cppoutput.h"

#include "atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CppOutput", text);
}

bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// The whole file; false with the reason when it cannot be read.
bool readFile(const QString &path, QByteArray &content, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(errorText, tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(errorText, tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

bool writeFile(const QString &path, const QByteArray &content, QString *errorText)
{
    QString error;
    if (!AtomicFile::writeFile(path, content, &error))
        return fail(errorText, tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error));
    return true;
}

// Removes a copy made by an earlier run; false with the reason when it stays.
bool removeEarlierCopy(const QString &path, QString *errorText)
{
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    return fail(errorText, tr("Cannot remove the outdated %1.").arg(QDir::toNativeSeparators(path)));
}

} // namespace

bool generateCppOutput(const QString &outputDir, const QStringList &writtenFiles, QString *errorText)
{
    if (outputDir.isEmpty())
        return fail(errorText, tr("No output folder is set."));
    const QFileInfo folder(outputDir);
    if (!folder.isDir() || !folder.isWritable())
        return fail(errorText, tr("The output folder %1 does not exist or is not writable.")
                                   .arg(QDir::toNativeSeparators(outputDir)));

    const QDir dir(folder.absoluteFilePath());
    QStringList written;
    for (const QString &path : writtenFiles)
        written.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const auto wroteThisRun = [&](const QString &name) { return written.contains(dir.filePath(name)); };

    // The object dictionary is in gen_objdict.c, or in gen_mp.c when the project has J1939 or
    // raw CAN lines beside CANopen.
    bool anySource = false;
    for (const QString &name : {QStringLiteral("gen_objdict"), QStringLiteral("gen_mp")}) {
        const QString source = dir.filePath(name + QStringLiteral(".c"));
        const QString target = dir.filePath(name + QStringLiteral(".cpp"));
        // An earlier run's copy goes first, so that a failed copy leaves none.
        if (!removeEarlierCopy(target, errorText))
            return false;
        if (!wroteThisRun(name + QStringLiteral(".c")))
            continue;
        anySource = true;
        QByteArray content;
        if (!readFile(source, content, errorText) || !writeFile(target, content, errorText))
            return false;
    }
    if (!anySource)
        return fail(errorText, tr("The run wrote neither gen_objdict.c nor gen_mp.c in %1; there is no "
                                  "source to convert.")
                                   .arg(QDir::toNativeSeparators(outputDir)));

    const QString header = dir.filePath(QStringLiteral("gen_user.h"));
    const QString headerTarget = dir.filePath(QStringLiteral("gen_user.hpp"));
    if (!removeEarlierCopy(headerTarget, errorText))
        return false;
    if (!wroteThisRun(QStringLiteral("gen_user.h")))
        return true;
    QByteArray text;
    if (!readFile(header, text, errorText))
        return false;
    // Every occurrence, as the header holds nothing else of that name.
    const QString converted =
        QString::fromUtf8(text).replace(QStringLiteral("RET_T"), QStringLiteral("extern \"C\" RET_T"));
    return writeFile(headerTarget, converted.toUtf8(), errorText);
}
