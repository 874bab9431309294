#include "workingcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString lockSuffix = QStringLiteral(".lock");

// Hidden beside its temporary, so that listings of the temporaries do not show it.
QString lockPathOf(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + lockSuffix;
}

struct Registry
{
    std::mutex mutex; // standard, so that the thread sanitizer sees it
    QHash<QString, std::shared_ptr<QLockFile>> locks;
    QSet<QString> swept;
    // Set by releaseAll: the process is ending, and no new temporary may begin.
    bool ending = false;
    std::condition_variable never;
};

Registry &registry()
{
    // Never destroyed: a lock must outlive every object that may still release it at exit.
    static Registry *instance = new Registry;
    return *instance;
}

void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        // At the end of an interrupted run another thread may still be writing a file into
        // the folder as it goes; the next pass takes that file too.
        for (int pass = 0; pass < 20 && !QDir(path).removeRecursively(); ++pass)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    QFile::remove(path);
    // SQLite's companions of an interrupted transaction.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

namespace WorkingCopies {

bool claim(const QString &path)
{
    Registry &r = registry();
    // One step under the mutex: a claim that releaseAll() did not see would leave its lock
    // and its temporary behind.
    std::unique_lock<std::mutex> locker(r.mutex);
    // The process ends while this thread waits: nothing it would create could be removed.
    r.never.wait(locker, [&r] { return !r.ending; });
    auto lock = std::make_shared<QLockFile>(lockPathOf(path));
    lock->setStaleLockTime(0);   // stale only when its process is gone
    if (!lock->tryLock(0))
        return false;
    r.locks.insert(path, lock);
    return true;
}

void release(const QString &path)
{
    removeEntry(path);
    std::shared_ptr<QLockFile> lock;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> locker(r.mutex);
        lock = r.locks.take(path);
    }
    if (lock)
        lock->unlock();
}

void sweep(const QString &folder, const QString &pattern)
{
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> locker(r.mutex);
        const QString key = folder + QLatin1Char('\n') + pattern;
        if (r.swept.contains(key))
            return;
        r.swept.insert(key);
    }
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : entries) {
        if (name.endsWith(lockSuffix) || name.endsWith(QLatin1String("-journal"))
            || name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")))
            continue;
        const QString path = dir.filePath(name);
        {
            std::lock_guard<std::mutex> locker(r.mutex);
            if (r.locks.contains(path))
                continue;
        }
        // Taking the lock succeeds only when no live process holds it.
        QLockFile lock(lockPathOf(path));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        removeEntry(path);
        lock.unlock();
    }
    // Locks whose temporaries are gone.
    for (const QString &name :
         dir.entryList({QLatin1Char('.') + pattern + lockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name.mid(1).chopped(lockSuffix.size()));
        if (QFileInfo::exists(path))
            continue;
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0);
        if (lock.tryLock(0))
            lock.unlock();
    }
}

void releaseAll()
{
    QStringList paths;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> locker(r.mutex);
        r.ending = true;
        paths = r.locks.keys();
    }
    for (const QString &path : std::as_const(paths))
        removeEntry(path);
    // A thread that claimed a path may still be creating it (a file open or SQLite's first
    // write under way); once that has had time to finish, its entry goes too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const QString &path : std::as_const(paths))
        release(path);
}

} // namespace WorkingCopies
