/*
 * Keeps the recent-projects list in a fixed number of numbered slots inside one settings group,
 * each slot holding a path key and a time key, and finds the example projects below a stack
 * folder. add writes the slots and listed reads them back sorted by time. stackFolder turns a
 * configured stack path into the canonical folder that examples then searches. Every function is
 * static and works only through the QSettings passed in or the file system.
 */
#include "recentprojects.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

const QString group = QStringLiteral("RecentProjects");

// Slot 3, for instance, is stored as project3path and project3time inside the group.
QString pathKey(int slot)
{
    return QStringLiteral("project%1path").arg(slot);
}

QString timeKey(int slot)
{
    return QStringLiteral("project%1time").arg(slot);
}

} // namespace

void RecentProjects::add(QSettings &settings, const QString &path, qint64 now)
{
    settings.beginGroup(group);
    bool found = false;
    int target = -1;
    // The scan stops at the first empty slot, so only the slots before it are compared with path;
    // a match there only gets its time refreshed.
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString slotPath = settings.value(pathKey(slot)).toString();
        if (slotPath.isEmpty()) {
            target = slot;
            break;
        }
        if (slotPath == path) {
            settings.setValue(timeKey(slot), now);
            found = true;
        }
    }
    // With every slot filled, the slot with the smallest time strictly below now is taken, the
    // first one on ties: times 500, 300, 300 and 700 with now 1000 pick slot 1. If no time is
    // below now, target stays -1 and nothing is written.
    if (target < 0) {
        qint64 oldest = now;
        for (int slot = 0; slot < slotCount; ++slot) {
            const qint64 time = settings.value(timeKey(slot)).toLongLong();
            if (time < oldest) {
                oldest = time;
                target = slot;
            }
        }
    }
    if (!found && target >= 0) {
        settings.setValue(pathKey(target), path);
        settings.setValue(timeKey(target), now);
    }
    settings.endGroup();
}

QStringList RecentProjects::listed(QSettings &settings)
{
    QList<QPair<qint64, QString>> entries;
    settings.beginGroup(group);
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString path = settings.value(pathKey(slot)).toString();
        if (!path.isEmpty() && QFileInfo(path).isReadable() && QFileInfo(path).isFile())
            entries.append({settings.value(timeKey(slot)).toLongLong(), path});
    }
    settings.endGroup();
    // A missing time reads as 0 and sorts last; the stable sort keeps slot order among equal
    // times.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList paths;
    for (const auto &entry : std::as_const(entries))
        paths << entry.second;
    return paths;
}

QString RecentProjects::stackFolder(const QString &stackPath, const QString &projectFolder)
{
    if (stackPath.isEmpty())
        return QString();
    // canonicalFilePath resolves links and dot segments, and the menu cuts exactly this prefix
    // plus one slash off each example path.
    const QString path = QDir::isRelativePath(stackPath) ? QDir(projectFolder).absoluteFilePath(stackPath) : stackPath;
    const QFileInfo info(path);
    if (!info.isDir())
        return QString();
    return info.canonicalFilePath();
}

QList<QPair<QString, QStringList>> RecentProjects::examples(const QString &stackFolder)
{
    QList<QPair<QString, QStringList>> found;
    if (stackFolder.isEmpty() || stackFolder.startsWith(QLatin1String("/z/0/1004/")))
        return found;
    // Static, so the pattern is compiled only once; it is searched in the whole path, so a folder
    // with slave1 in its name also puts its files first.
    static const QRegularExpression slaveOne(QStringLiteral("slave1.*\\.zvqp"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QStringList folders = {"co_example_sl",    "co_example_bootloader", "co_example_ml",   "j1939_example_sl",
                                 "j1939_example_ml", "example_eb",            "co_fd_example_sl", "co_fd_example_ml",
                                 "example_customer", "example_intern"};
    for (const QString &folder : folders) {
        QStringList slaves;
        QStringList others;
        // Links to folders are not followed, so a link loop cannot keep the search going.
        QDirIterator files(stackFolder + QLatin1Char('/') + folder, QDir::Files | QDir::Readable,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            // completeSuffix is everything after the first dot, so a file named a.b.zvqp has
            // suffix b.zvqp and is skipped.
            if (file.completeSuffix() != QLatin1String("zvqp"))
                continue;
            (slaveOne.match(file.filePath()).hasMatch() ? slaves : others) << file.filePath();
        }
        if (slaves.isEmpty() && others.isEmpty())
            continue;
        slaves.sort(Qt::CaseSensitive);
        others.sort(Qt::CaseSensitive);
        // The slave1 files fill the limit first; a folder without any project file was skipped
        // above and gets no entry.
        found.append({folder, (slaves + others).mid(0, maxExamplesPerFolder)});
    }
    return found;
}
