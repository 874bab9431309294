#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSettings;

// The ten projects opened or saved last, kept in the "RecentProjects" group of the
// application settings, and the example projects shipped below a protocol stack folder.
// Window-free, so the menus' contents can be tested without one.
class RecentProjects
{
public:
    static constexpr int slotCount = 10;
    static constexpr int maxExamplesPerFolder = 75;

    // Notes a project as used at now (milliseconds since the epoch): a listed one only gets
    // the new time; a new one takes the first free slot, or, with all slots taken, the one
    // used longest ago (before now).
    static void add(QSettings &settings, const QString &path, qint64 now);
    // Paths of the readable listed projects, newest first.
    static QStringList listed(QSettings &settings);

    // The stack folder a project's stack path names: a relative one is taken from the project
    // folder. Empty when it names no existing folder.
    static QString stackFolder(const QString &stackPath, const QString &projectFolder);
    // Example folders below a stack folder with their project files, in menu order; per folder
    // at most maxExamplesPerFolder, those of a "slave1" project first, each group sorted.
    static QList<QPair<QString, QStringList>> examples(const QString &stackFolder);
};
