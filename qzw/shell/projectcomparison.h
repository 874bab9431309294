#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ObjectDataBase;
class ProjectDiffDialog;
class QWidget;

// The comparison of the open project with a saved one. It loads the saved project into a
// database of its own, so the profile database keeps its profile objects.
class ProjectComparison : public QObject
{
    Q_OBJECT

public:
    struct Tabs
    {
        bool canopen;
        bool j1939;
        bool rawCan;
    };

    explicit ProjectComparison(QWidget *dialogParent);

    void setProjectDatabase(ObjectDataBase *db) { project = db; }
    // The dialog, made on first use, set up for the open project.
    ProjectDiffDialog *prepare();
    // The project as it is now is unchanged (opened, new or saved): later differences are
    // counted from it, so what an open itself fills in counts for nothing.
    void rememberCleanState();
    // Differences between the open project and its state when last unchanged (else its file);
    // -1 when neither can be compared.
    int countDifferences(const QString &projectPath);
    // The dialog with the last comparison's differences.
    void showDifferences();

    // The edition hides what it never edits, but a project's own lines are always shown: a
    // CANopen line opened in the J1939 edition has its objects compared too.
    static Tabs tabsFor(ObjectDataBase *db);

private:
    // The dialog set up for a count, without a comparison of its own where it is already set
    // up for the project's lines.
    ProjectDiffDialog *prepareCount();
    // The database the dialog loads the files it compares with into.
    ObjectDataBase *fileDatabase();

    QWidget *dialogParent;
    QPointer<ProjectDiffDialog> dialog;
    QPointer<ObjectDataBase> project;
    ObjectDataBase *otherDatabase = nullptr;
    // The project when it was last unchanged, which the dialog compares in place; the files
    // it is given go into otherDatabase.
    ObjectDataBase *cleanState = nullptr;
    bool hasCleanState = false;
    // The project and the lines the dialog is set up for.
    QPointer<ObjectDataBase> dialogProject;
    QList<quint8> dialogLines;
};
