#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Builds a working copy from a project file without trusting anything the file brings along.
//
// The file is opened read-only on a connection of its own (immutable, trusted_schema off, no
// extension loading) and read with plain SELECTs on the tables the project schema knows. The
// working copy is created empty from that schema and filled table by table, by column name, with
// the key columns checked and every text and blob bounded in size. Triggers, views, virtual
// tables, constraints and columns of the file never reach the working copy, and nothing of the
// file's own SQL runs: a view or virtual table is decided by what SQLite reports for the object.
class ProjectFileReader
{
    Q_DECLARE_TR_FUNCTIONS(ProjectFileReader)

public:
    // Largest text or blob taken over from a file, in bytes (UTF-8 for texts). Saving refuses a
    // project holding a larger value, so that every saved file opens again.
    static constexpr int MaxValueSize = 16 * 1024 * 1024;
    // SQL condition, true when the value of the (quoted) column is over MaxValueSize.
    static QString oversizeCondition(const QString &quotedColumn);

    // Creates targetPath anew (it must not exist, or be empty) and fills it from sourcePath. False with
    // errorString() when the file is refused; the target is then removed.
    bool build(const QString &sourcePath, const QString &targetPath);

    QString errorString() const { return error; }
    // What was left behind (tables, columns or rows that are no part of a project).
    QStringList warnings() const { return warningList; }

private:
    bool fail(const QString &message);

    QString error;
    QStringList warningList;
};
