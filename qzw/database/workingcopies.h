#pragma once

#include <QString>

// Working copies of projects and other temporaries of a run, each guarded by a hidden lock
// file beside it (".<name>.lock", holding the owner's process id). A run that ended without
// cleaning up (killed, crashed) leaves a stale lock; the next start removes its temporaries,
// while those of a running instance stay untouched.
namespace WorkingCopies {

// Locks path for this process; false when another live process holds it. Call before the
// file or folder is created, so that no sweep ever sees it unlocked.
bool claim(const QString &path);
// Removes path (file with its SQLite companions, or folder) and its lock.
void release(const QString &path);
// Removes every entry of folder matching the name pattern (for example "vwkdatatemp_*")
// whose lock no live process holds. Runs once per folder and pattern in a process.
void sweep(const QString &folder, const QString &pattern);
// Removes everything this process claimed; for the end of a run that is interrupted. A claim
// made after it waits until the process is gone.
void releaseAll();

} // namespace WorkingCopies
