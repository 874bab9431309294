#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

// Applies a modifier file to single GeneralSettings and J1939Settings items of an open
// project. Each line is "Table:item:value"; lines starting with "#" are comments, empty lines
// are passed over. Any other line is a setting the caller asked for: one that is no setting
// line, or names another table, fails as a write that fails does.
class DatabaseModifier : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseModifier(ObjectDataBase *database);

    // Accepts a readable file larger than 10 bytes.
    bool setModifierFile(QString path);
    // True when at least one setting line was applied and none failed; stops at the first
    // failing line (see getErrorLine), keeping the lines applied before it. A line that is no
    // setting line of either table fails.
    bool applyModifierFile();
    QString getErrorLine() const;
    // Why applyModifierFile failed, as a sentence: the failing line, or that no line applied.
    QString failureReason() const;

private:
    QPointer<ObjectDataBase> database;
    QString modifierFile;
    QString errorLine;
    int errorNumber = 0;
    // The failing line is no setting line (rather than one whose write failed).
    bool malformed = false;
};
