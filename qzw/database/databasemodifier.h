#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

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
    // True when at least one setting line was applied and none failed; the file is applied as
    // a whole or not at all. A line that is no setting line of either table, or names an item
    // the project does not have, refuses the file before anything is written (see
    // getErrorLine). The lines are then written in one transaction and the project as they
    // leave it is checked with the model check's range table, totals and rules between
    // settings: a value an item ends with that is out of range, a refusal the project did not
    // have before the file, or one whose rule read an item the file sets (had before or not),
    // takes every line back, as does a write that fails.
    bool applyModifierFile();
    QString getErrorLine() const;
    // Why applyModifierFile failed, as a sentence: the failing line, or that no line applied.
    QString failureReason() const;
    // What the last applyModifierFile has to say besides: that the file was no UTF-8 text and
    // was read as Windows-1252 (EightBitText, whose UTF-16 and UTF-32 refusal failureReason
    // gives).
    QStringList remarks() const { return notes; }

private:
    // Why fields cannot be applied (an unknown item); empty when they can, or when they are no
    // setting line at all (noSettingLine set).
    QString refusalOf(const QStringList &fields, bool *noSettingLine) const;

    QPointer<ObjectDataBase> database;
    QString modifierFile;
    QString errorLine;
    int errorNumber = 0;
    // The failing line is no setting line (rather than one whose write failed).
    bool malformed = false;
    // Why the failing line was refused (an unknown item, a value out of range).
    QString refusal;
    // What the check refused in the project as the whole file would have left it.
    QStringList fileRefusals;
    // Why the written lines could not be committed, or the file could not be read.
    QString commitFailure;
    // The file is UTF-16 or UTF-32 text.
    QString encodingRefusal;
    QStringList notes;
};
