#pragma once

#include "tunvale_global.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

// Writes a file that must never be left half-written: everything goes to a temporary file
// beside the target, which replaces the target only when commit() succeeds. Without a
// successful commit() (an error, or destruction) the target stays as it was. A symbolic link
// at the target is replaced by the new file, never written through.
class TUNVALE_EXPORT AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Opens the temporary file (removing a link at the target); false (with errorString())
    // when it cannot be created.
    bool open();
    // Text stream on the temporary file (UTF-8); valid after a successful open().
    QTextStream &stream();
    QIODevice *device();
    bool write(const QByteArray &data);
    // Flushes and renames onto the target; false when any write failed or the rename failed.
    bool commit();
    // Drops the temporary file; the target is untouched.
    void cancel();

    QString fileName() const;
    QString errorString() const;

    // One-shot form: the whole content at once.
    static bool writeFile(const QString &path, const QByteArray &data, QString *error = nullptr);

private:
    // The reason of a failed write, naming a full disk.
    QString writeFailure() const;
    QSaveFile file;
    QTextStream textStream;
    QString error;
    bool opened = false;
};
