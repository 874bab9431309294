#include "atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

AtomicFile::AtomicFile(const QString &path) : file(path)
{
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::open()
{
    error.clear();
    // QSaveFile refuses to write into a folder that does not exist; say so plainly.
    const QFileInfo target(file.fileName());
    if (!target.absoluteDir().exists()) {
        error = QStringLiteral("Folder %1 does not exist.").arg(target.absolutePath());
        return false;
    }
    // A link in the output folder (a folder unpacked from an archive can carry one) would
    // have the write land wherever it points: the new file replaces the link instead.
    if (target.isSymLink() && !QFile::remove(target.filePath())) {
        error = QStringLiteral("%1 is a symbolic link that cannot be replaced.").arg(target.filePath());
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    opened = true;
    textStream.setDevice(&file);
    textStream.setEncoding(QStringConverter::Utf8);
    return true;
}

QTextStream &AtomicFile::stream()
{
    return textStream;
}

QIODevice *AtomicFile::device()
{
    return &file;
}

bool AtomicFile::write(const QByteArray &data)
{
    if (!opened)
        return false;
    textStream.flush();
    if (file.write(data) != data.size()) {
        error = writeFailure();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (!opened) {
        if (error.isEmpty())
            error = QStringLiteral("File %1 was not opened.").arg(file.fileName());
        return false;
    }
    textStream.flush();
    if (textStream.status() != QTextStream::Ok) {
        error = QStringLiteral("Writing %1 failed.").arg(file.fileName());
        file.cancelWriting();
    }
    // The buffered rest is written here, where a full disk still says so: a failure inside
    // commit() leaves only "Unknown error".
    if (error.isEmpty() && !file.flush()) {
        error = writeFailure();
        file.cancelWriting();
    }
    opened = false;
    textStream.setDevice(nullptr);
    if (!file.commit()) {
        if (error.isEmpty())
            error = writeFailure();
        return false;
    }
    return true;
}

QString AtomicFile::writeFailure() const
{
    QString reason = file.errorString();
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        reason = QStringLiteral("the system gave no reason");
    // The cause the system's text may hide.
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return QStringLiteral("The disk holding %1 is full (%2).").arg(QFileInfo(file.fileName()).absolutePath(), reason);
    return reason;
}

void AtomicFile::cancel()
{
    if (!opened)
        return;
    textStream.setDevice(nullptr);
    file.cancelWriting();
    file.commit(); // discards the temporary file because writing was cancelled
    opened = false;
}

QString AtomicFile::fileName() const
{
    return file.fileName();
}

QString AtomicFile::errorString() const
{
    return error;
}

bool AtomicFile::writeFile(const QString &path, const QByteArray &data, QString *errorText)
{
    AtomicFile out(path);
    bool ok = out.open() && out.write(data) && out.commit();
    if (!ok && errorText)
        *errorText = out.errorString();
    return ok;
}
