/*
 * Implements the shared base of editor pages. setDatabase wires the database's change
 * notifications to updateDataSlot. updateDataSlot keeps one pending change set and restarts a
 * single-shot timer, and updateTimerSlot hands that set to the page's updateData.
 * takeShownAsLoaded runs the page's saveData once to record each field's reading, and
 * editedSinceLoad then compares later saves against those readings. Static helpers copy a
 * sub-object to other lines inside one database transaction and show one refusal box at a time.
 */
#include "basemainform.h"

#include "guihelper.h"
#include "rangecheckdelegate.h"

#include "database/valueranges.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>

namespace {
// Wait after the last change set of a run before it reaches updateData; each equal change set
// restarts it.
constexpr int coalescingMs = 50;
// Highest line number copySubIndexToAllLines writes; nodes numbered above it are skipped.
constexpr quint8 lastLineTarget = 32;
} // namespace

BaseMainForm::BaseMainForm(QWidget *parent)
    : QWidget(parent)
{
    // With NoChange pending, the first notification is only stored, and updateTimerSlot has
    // nothing to deliver until one arrives.
    pendingChange.type = ObjectDataBase::NoChange;
    updateTimer.setSingleShot(true);
    connect(&updateTimer, &QTimer::timeout, this, &BaseMainForm::updateTimerSlot);
}

BaseMainForm::~BaseMainForm() = default;

bool BaseMainForm::setDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    database = db;
    // A queued connection carries the argument through the meta-type system, so ChangeSet is
    // registered before connecting.
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    // Queued: the database may be changed by a worker thread, the page lives in the GUI thread.
    connect(db, &ObjectDataBase::updateNotify, this, &BaseMainForm::updateDataSlot, Qt::QueuedConnection);
    Q_EMIT newDatabase();
    return true;
}

void BaseMainForm::handleEditAction(int action)
{
    Q_UNUSED(action)
    GuiHelper::showMessageBox(this, tr("Not supported."), tr("This action is not supported in this form."),
                              QString(), QMessageBox::Ok, QMessageBox::Warning);
}

void BaseMainForm::updateDataSlot(ObjectDataBase::ChangeSet modification)
{
    // A UDS service row marks the project unsaved; no page reloads for it, so none drops
    // edits it has not saved yet.
    if (modification.type == ObjectDataBase::UDSSettingChanged)
        return;
    // Example: three equal change sets 10 ms apart give one updateData, 50 ms after the third.
    if (modification == pendingChange) {
        updateTimer.start(coalescingMs);
        return;
    }
    // A different change set first delivers the held one, so none is lost and the order stays.
    if (pendingChange.type != ObjectDataBase::NoChange)
        updateData(pendingChange);
    pendingChange = modification;
    updateTimer.start(coalescingMs);
}

void BaseMainForm::updateTimerSlot()
{
    if (pendingChange.type == ObjectDataBase::NoChange)
        return;
    const ObjectDataBase::ChangeSet change = pendingChange;
    // Cleared before updateData runs, so a change set stored while it runs is not wiped
    // afterwards.
    pendingChange.type = ObjectDataBase::NoChange;
    updateData(change);
}

bool BaseMainForm::copySubIndexToAllLines(uchar line, ushort index, uchar subIndex)
{
    return copySubIndexToAllLines(database, line, index, subIndex);
}

bool BaseMainForm::copySubIndexToAllLines(ObjectDataBase *database, uchar line, ushort index, uchar subIndex,
                                          const BeforeLineWrite &beforeWrite)
{
    if (!database)
        return false;
    ObjectDataBase::SUBINDEX_DATA_T subObject;
    // Nothing to copy rather than a made-up record.
    if (!database->getSubIndex(line, index, subIndex, subObject))
        return true;
    // The node list is read once, before the transaction starts.
    const QList<quint8> nodes = database->getNodeList();
    return database->runInTransaction([&]() {
        for (const quint8 target : nodes) {
            if (target > lastLineTarget || target == line)
                continue;
            if (!database->hasIndex(target, index)) {
                ObjectDataBase::INDEX_DATA_T object;
                // No sub-object without its object: a line that cannot get the object is skipped.
                if (!database->getIndex(0, index, object))
                    continue;
                if (!database->addIndex(target, index, object))
                    return false;
            }
            // A false from the lambda ends the loop at once and is what runInTransaction answers.
            if (beforeWrite && !beforeWrite(target, subObject))
                return false;
            if (!database->addSubIndex(target, index, subIndex, subObject))
                return false;
            if (subIndex == 0) {
                ObjectDataBase::INDEX_DATA_T object;
                if (database->getIndex(0, index, object) && !database->addIndex(target, index, object))
                    return false;
            }
        }
        return true;
    });
}

ObjectDataBase::ChangeSet BaseMainForm::lineChange(qint32 type, quint8 line)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

void BaseMainForm::reportRefusedWrite(QWidget *parent, const QString &what, const QString &reason)
{
    // The flag is static, so it spans every page and mask, and it is reset only once
    // showMessageBox returns.
    static bool showing = false;
    qWarning().noquote() << what << reason;
    if (showing)
        return;
    showing = true;
    GuiHelper::showMessageBox(parent, QCoreApplication::applicationName(), what, reason, QMessageBox::Ok,
                              QMessageBox::Warning);
    showing = false;
}

bool BaseMainForm::hasProjectFor(const QString &command)
{
    if (database)
        return true;
    reportRefusedWrite(this, tr("%1 cannot run.").arg(command), tr("This page has no project to act on."));
    return false;
}

void BaseMainForm::takeShownAsLoaded()
{
    loadedValues.clear();
    // While set, every editedSinceLoad call of this saveData records its value and answers false,
    // so the pass writes nothing.
    takingLoaded = true;
    saveData();
    takingLoaded = false;
}

bool BaseMainForm::editedSinceLoad(const QString &key, const QString &value)
{
    if (takingLoaded) {
        loadedValues.insert(key, value);
        return false;
    }
    const auto loaded = loadedValues.constFind(key);
    // Example: loaded "5" and now "5" gives false; now "6", or a key never recorded, gives true.
    return loaded == loadedValues.cend() || *loaded != value;
}

void BaseMainForm::takeAsLoaded(const QString &key, const QString &value)
{
    loadedValues.insert(key, value);
}

void BaseMainForm::forgetLoaded(const QString &prefix)
{
    // Prefix matching is plain text: "id" also drops "idle@1".
    loadedValues.removeIf([&prefix](const QHash<QString, QString>::iterator &entry) {
        return entry.key().startsWith(prefix);
    });
}

QString BaseMainForm::lineKey(const QString &key, quint8 line)
{
    // Example: lineKey("id", 3) gives "id@3".
    return key + QLatin1Char('@') + QString::number(line);
}

void BaseMainForm::refuseOutOfRange(QAbstractItemView *view, int row, int column, const ValueRange *range,
                                    std::function<quint8()> shownLine)
{
    if (!range)
        return;
    // shownLine is called at each commit, so the check uses the line shown then, not when the
    // delegate was set.
    RangeCheckDelegate::onCell(view, row, column,
                               [this, range, shownLine = std::move(shownLine)](const QModelIndex &, const QString &typed) {
                                   return ValueRanges::typedRefusal(database, *range, typed, shownLine());
                               })
        ->setRange(range, column);
}
