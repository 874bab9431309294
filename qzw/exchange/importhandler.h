#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;
class ZVQPImporter;

// Applies an import script (start option "--importfile"): an INI file listing other project
// files in [Projects] ("p<n>=path"), the option "delete_objects" in [Options], and in
// [Actions] ("a<key>=action", run in the keys' text order) actions that delete a range of
// objects, import a line of a listed project, or copy a range of objects with an offset:
//
//   delete <line>:<first>[-<last>]
//   import <project>:<source line> to <target line> [offset <offset>]
//   copy <source line>:<first>[-<last>] to <target line> [offset <offset>]
//
// Outside input is checked, never cut: lines must be project lines, numbers must fit their
// field, and an action with a value out of range is refused (error "<action> failed").
// Relative project paths are taken from the script's folder. Imports go through line 255 of
// the staging database, which must be given; without it import actions fail. A copy action
// skips the gaps of its range but fails when the range holds no object or an object could
// not be copied; a delete action fails for a line that does not exist.
class ImportHandler : public QObject
{
    Q_OBJECT

public:
    struct actionSetting
    {
        int kind = 0; // 0 delete, 1 import, 2 copy
        quint16 firstIndex = 0;
        quint16 lastIndex = 0;
        quint16 indexOffset = 0;
        quint8 sourceLine = 0;
        quint8 targetLine = 0;
        QString actionText;
        QString projectPath;
    };

    explicit ImportHandler(ObjectDataBase *project);
    ~ImportHandler() override;

    void setStagingDataBase(ObjectDataBase *staging) { stagingDataBase = staging; }

    bool setImportFile(const QString &path);
    bool applyImportFile();
    QString getErrorString() const { return errorString; }

    // True for a delete, import or copy action. An action of a known kind whose numbers are
    // out of range also gives false, with refused set (when given).
    bool parseAction(const QString &text, actionSetting &action, bool *refused = nullptr);
    bool processImport(actionSetting &action);
    bool processDelete(actionSetting &action);
    bool processCopy(actionSetting &action);

private:
    ZVQPImporter *projectImporter = nullptr;
    QPointer<ObjectDataBase> projectDataBase;
    QPointer<ObjectDataBase> stagingDataBase;
    QString importFile;
    QString errorString;
    QMap<quint8, QString> projects;
    QList<actionSetting> actions;
    bool deleteObjects = false;
};
