#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BaseDataImporter;
class ObjectDataBase;

// The GUI program's command line and the project work its start options do, apart from the
// window so scripts' uses can be tested without one. Options are matched exactly and
// case-sensitively; an option's value is the argument after its first occurrence, empty when
// the option is the last argument.
class StartOptions
{
    Q_DECLARE_TR_FUNCTIONS(StartOptions)

public:
    explicit StartOptions(const QStringList &arguments);

    bool has(const QString &option) const;
    QString value(const QString &option) const;

    // The project path main opens before the options run: the first argument unless it is
    // "-j1939" or holds "--"; empty when there is none.
    static QString projectPathArgument(const QStringList &arguments);
    // Type of line 0 in the empty project of an edition: 1 CANopen, 2 J1939, 0 none.
    static int emptyProjectLineType(const QString &applicationName);

    // "-i": the importer for the file's suffix (CSV, ICSV, EDS or DCF), null for others.
    static std::unique_ptr<BaseDataImporter> importerFor(const QString &path);
    // Each returns false with a message naming the file when nothing or not all was done.
    // "-i": objects of the file into line 0, blocking until the importer's thread has ended,
    // then the copy and delete lines of a CSV object list (error names each that failed);
    // remarks gets what the importer said about an import that went through (skipped lines).
    // A file that fails leaves the project as it was.
    static bool importObjects(ObjectDataBase *project, const QString &path, QString *error,
                              QStringList *remarks = nullptr);
    // "-j": every PGN of both directions of the lines below 32 the open project has, from
    // the same lines of another project, in one transaction: a write that fails leaves the
    // project as it was, and error names the PGN and the database's reason.
    static bool copyPgns(ObjectDataBase *project, const QString &otherProject, QString *error);
    // "--importfile": an import script; its imports are staged in a database of its own. A
    // script that fails at any action leaves the project as it was. remarks (when given) get
    // what reading the file has to say besides (the encoding it was read as), as for "-dbmod".
    static bool applyImportScript(ObjectDataBase *project, const QString &path, QString *error,
                                  QStringList *remarks = nullptr);
    // "-dbmod": a database modifier file.
    static bool applyModifier(ObjectDataBase *project, const QString &path, QString *error,
                              QStringList *remarks = nullptr);

    // "-qyk": the title naming the node the network-design tool started this program for.
    // Settings texts are read as C numbers; only their low byte counts.
    static QString companionTitle(const QString &version, const QString &nodeId, const QString &networkId);

private:
    // importObjects' work, which leaves what it did when it fails.
    static bool importObjectsInto(ObjectDataBase *project, const QString &path, QString *error,
                                  QStringList *remarks);
    // applyImportScript's work, which leaves the actions done before the one that failed.
    static bool applyImportScriptInto(ObjectDataBase *project, const QString &path, QString *error,
                                      QStringList *remarks);
    // Runs work on the project; when it fails the project is taken back as it was before.
    static bool allOrNothing(ObjectDataBase *project, const QString &path, QString *error,
                             const std::function<bool()> &work);

    QStringList arguments;
};
