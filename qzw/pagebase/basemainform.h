#pragma once

#include "database/objectdatabase.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
struct ValueRange;

// Base of every editor page. The project database arrives through setDatabase and is held
// weakly; its change notifications reach the page in the GUI thread, coalesced: a run of
// equal change sets becomes one updateData 50 ms after the last, and a different change set
// delivers the pending one at once, so every distinct change arrives, in order.
class BaseMainForm : public QWidget
{
    Q_OBJECT

public:
    enum EditAction { Copy = 0, Cut = 1, Paste = 2, Delete = 3, Duplicate = 4 };

    explicit BaseMainForm(QWidget *parent = nullptr);
    ~BaseMainForm() override;

    // False for a null database; nothing is connected then.
    virtual bool setDatabase(ObjectDataBase *db);
    // Pages without edit actions keep this warning.
    virtual void handleEditAction(int action);

    // Copies one sub-object into every other line from 0 to 32 (never the clipboard or the
    // staging node), giving a line the object record of line 0 where it lacks the object.
    // All lines or none, in one transaction: false when a write was refused, with the reason
    // in the database's getLastError().
    bool copySubIndexToAllLines(uchar line, ushort index, uchar subIndex);
    // The same for any database; beforeWrite runs for each target line before its write and
    // answers false when a write of its own was refused.
    using BeforeLineWrite = std::function<bool(quint8 target, const ObjectDataBase::SUBINDEX_DATA_T &record)>;
    static bool copySubIndexToAllLines(ObjectDataBase *db, uchar line, ushort index, uchar subIndex,
                                       const BeforeLineWrite &beforeWrite = {});

    // The one route of every page and mask for a write the project refused: a modal warning
    // naming what was not stored, with the database's reason. While one is open, a further
    // refusal (a save pass running on) is only logged, so a failing project gives one box.
    static void reportRefusedWrite(QWidget *parent, const QString &what, const QString &reason);

    // A change set of one kind for one line (0 where the kind names none): a reload a page or
    // the window hands a page.
    static ObjectDataBase::ChangeSet lineChange(qint32 type, quint8 line);

Q_SIGNALS:
    void newDatabase();

public Q_SLOTS:
    virtual void updateData(ObjectDataBase::ChangeSet modification) = 0;
    virtual void saveData() = 0;
    virtual void handleExpertMode(bool exportModeActive) = 0;
    void updateDataSlot(ObjectDataBase::ChangeSet modification);
    // Delivers the pending change set now; the main window flushes a page this way.
    void updateTimerSlot();

protected:
    // The cell (row, column) of view edits a setting with range (nothing without one): a number
    // typed outside it is refused; a per-line value is checked for the line shownLine gives.
    void refuseOutOfRange(QAbstractItemView *view, int row, int column, const ValueRange *range,
                          std::function<quint8()> shownLine);

    // Whether the page has a project for command to act on; without one the command is
    // refused with a word (reportRefusedWrite), never silently.
    bool hasProjectFor(const QString &command);
    // What the page showed when it last loaded, as its save reads each field: a save writes a
    // key only where its field now reads otherwise, so opening a project, showing a page and
    // leaving it write nothing the user did not edit (a value the field cannot show, a default
    // for an absent key, a text in the page's own form). Called after every load that refills
    // the fields: runs saveData with every write held back, each reading kept as the field's
    // loaded value.
    void takeShownAsLoaded();
    // The gate of every write of a save: false where value is what key read at the last load,
    // and always while the load is being taken. key names the field, with its line where it
    // has one (lineKey); a field the last load did not reach counts as edited.
    bool editedSinceLoad(const QString &key, const QString &value);
    // value is key's loaded value: a field a load shows directly (without takeShownAsLoaded),
    // or a write stored (leaving the page again writes nothing).
    void takeAsLoaded(const QString &key, const QString &value);
    // The fields whose keys start with prefix count as edited at the next save.
    void forgetLoaded(const QString &prefix);
    static QString lineKey(const QString &key, quint8 line);

    QPointer<ObjectDataBase> database;
    bool multiLine = false;

private:
    QHash<QString, QString> loadedValues;
    bool takingLoaded = false;
    ObjectDataBase::ChangeSet pendingChange;
    QTimer updateTimer;
};
