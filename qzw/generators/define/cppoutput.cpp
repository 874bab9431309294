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

} // namespace

bool generateCppOutput(const QString &outputDir, QString *errorText)
{
    if (outputDir.isEmpty())
        return fail(errorText, tr("No output folder is set."));
    const QFileInfo folder(outputDir);
    if (!folder.isDir() || !folder.isWritable())
        return fail(errorText, tr("The output folder %1 does not exist or is not writable.")
                                   .arg(QDir::toNativeSeparators(outputDir)));

    // A copy from an earlier run must not outlive a source that is gone.
    const QFileInfo source(QDir(outputDir).filePath(QStringLiteral("gen_objdict.c")));
    const QString target = source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".cpp");
    QFile::remove(target);
    QByteArray content;
    if (!readFile(source.filePath(), content, errorText) || !writeFile(target, content, errorText))
        return false;

    const QFileInfo header(QDir(outputDir).filePath(QStringLiteral("gen_user.h")));
    if (!header.exists())
        return true;
    const QString headerTarget =
        header.absolutePath() + QLatin1Char('/') + header.completeBaseName() + QStringLiteral(".hpp");
    QFile::remove(headerTarget);
    QByteArray text;
    if (!readFile(header.filePath(), text, errorText))
        return false;
    // Every occurrence, as the header holds nothing else of that name.
    const QString converted =
        QString::fromUtf8(text).replace(QStringLiteral("RET_T"), QStringLiteral("extern \"C\" RET_T"));
    return writeFile(headerTarget, converted.toUtf8(), errorText);
}
