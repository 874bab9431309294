#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

class ObjectDataBase;
class ZVQPImporter;

// Applies an import script (start option "--importfile"): an INI file listing other project
// files in [Projects] ("p<n>=path"), the option "delete_objects" in [Options], and in
// [Actions] ("a<n>=action", run in the order of the numbers n) actions that delete a range of
// objects, import a line of a listed project, or copy a range of objects with an offset:
//
//   delete <line>:<first>[-<last>]
//   import <project>:<source line> <word> <target line> [offset <offset>]
//   copy <source line>:<first>[-<last>] <word> <target line> [offset <offset>]
//
// An offset of 0x8000 or more shifts down by 0x10000 minus the offset ("offset 0xF000" copies
// 0x2000 onto 0x1000), a smaller one shifts up; an action that would move an object outside
// the indices the outputs carry (0x1000 to 0xFFFF) fails, naming it, before it writes anything.
// Numbers are read C-style ("0x" hexadecimal, a leading "0" octal, else decimal). Outside input
// is checked, never cut or guessed: a key, option or action that does not read is refused with
// its line before any action runs, and so is an import or copy into a line that takes no
// objects (ObjectDataBase::contentRefusal). The actions then run in order; the script stops at
// the first one that fails, naming it (error "<action> failed: <reason>"). Each action is
// written whole or not at all. Relative project paths are taken from the script's folder.
// Imports go through line 255 of the staging database, which must be given; without it import
// actions fail. A copy action skips the gaps of its range but fails when the range holds no
// object or an object could not be copied; every action fails for a line the project does not
// have.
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

    // True for a delete, import or copy action that reads completely; otherwise false with the
    // reason (when given).
    bool parseAction(const QString &text, actionSetting &action, QString *reason = nullptr);
    // Each false answer leaves its reason in failureReason().
    bool processImport(actionSetting &action);
    bool processDelete(actionSetting &action);
    bool processCopy(actionSetting &action);
    QString failureReason() const { return actionFailure; }
    // What reading the script has to say besides its errors: that it was no UTF-8 text and was
    // read as Windows-1252.
    QStringList remarks() const { return notes; }

private:
    // The script's bytes by the rule of every reader of 8-bit text (EightBitText): a UTF-16 or
    // UTF-32 script is refused (errorString), one read as Windows-1252 is named in remarks and
    // handed to QSettings, which reads UTF-8 only, as a UTF-8 copy (settingsPath).
    bool readScript(const QString &path);

    ZVQPImporter *projectImporter = nullptr;
    QPointer<ObjectDataBase> projectDataBase;
    QPointer<ObjectDataBase> stagingDataBase;
    QString importFile;
    QString settingsPath;
    std::unique_ptr<QTemporaryFile> utf8Copy;
    QStringList notes;
    QString errorString;
    QString actionFailure;
    QMap<quint8, QString> projects;
    QList<actionSetting> actions;
    bool deleteObjects = false;
};
