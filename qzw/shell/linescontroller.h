#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;
class Reporter;

// What the lines controller needs of the window: the line selection and the pages of a line.
class LinesView
{
public:
    virtual ~LinesView() = default;

    // The pages of the line carry its number in their titles.
    virtual void retitlePages(uchar line) = 0;
    // The tool box lists the pages of the line's type.
    virtual void showLinePages(uchar line) = 0;
    // The line selection goes back to the item at index (a command was refused or failed).
    virtual void resetSelection(int index) = 0;
    // The line selection is filled anew once the current event has passed.
    virtual void refillSoon() = 0;
    // The protocol the user picks (a LineType value), 0 when cancelled.
    virtual int chooseProtocol(const QString &title) = 0;
};

// The lines of the project: which one is on screen, and adding, duplicating, retyping and
// deleting lines as the line selection's command items ask.
class LinesController : public QObject
{
    Q_OBJECT

public:
    // Item data of the line selection's command items; a line's item carries its number.
    enum Command { ChangeLineType = 252, DuplicateLine = 253, DeleteLine = 254, AddLine = 255 };
    struct Entry
    {
        QString text;
        int data;
    };

    LinesController(LinesView *view, Reporter *reporter, QObject *parent = nullptr);

    void setProjectDatabase(ObjectDataBase *db) { project = db; }
    void setProfileDatabase(ObjectDataBase *db) { profile = db; }

    uchar currentLine() const { return current; }
    void setCurrentLine(uchar line) { current = line; }
    // The largest line number, 0 when there is none.
    uchar highestLine() const;
    // The line's own type in every edition, empty for a line without one: the label says
    // what the pages, Import File and the generators take the line for.
    QString lineTypeText(uchar line) const;
    // The items of the line selection: the lines, then the commands of the edition.
    QList<Entry> entries() const;

    // The user chose the item carrying data in the line selection.
    void choose(int data);

Q_SIGNALS:
    void lineChanged(uchar line);

private:
    void addLine(uchar newLine);
    void duplicateLastLine(uchar lastLine, uchar newLine);
    void changeLineType();
    void deleteLastLine(uchar lastLine);
    // The database keeps no line beyond its limit; the selection could never show one.
    bool refuseBeyondLimit(uchar newLine);
    // False when an object could not be copied into the new line.
    bool copyCommonObjects(uchar newLine);
    void reportWriteFailure(uchar line);

    LinesView *view;
    Reporter *reporter;
    QPointer<ObjectDataBase> project;
    QPointer<ObjectDataBase> profile;
    uchar current = 0;
};
