/*
 * Compares the local project database (mDatabase) with a second one (mOtherDatabase), which is
 * loaded from a project file, and shows the result as colour-coded trees and side-by-side tables.
 * There are three trees: CANopen objects with their sub-objects, J1939 PGNs with their SPNs, and
 * raw CAN-IDs with their data elements. Each compare pass works on the line held in mLine: it
 * resets or extends mDifferenceCount and rebuilds every view. compareWithLoaded also runs
 * count-only passes over every project line; those passes build rows and delete them again, so
 * only the count grows. Clicking a row parses its key back out of the row text and fills a
 * property table. Context-menu actions then copy, delete or take over entries in the local
 * database only, and nothing compares until both databases are set.
 */
#include "projectdiffdialog.h"

#include "odlane/cohelper.h"
#include "diffconfigurationdialog.h"
#include "guihelper.h"
#include "ui_projectdiffdialog.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSet>
#include <QSplitter>

#include <algorithm>

namespace {

// Row colours by state: blue only in the current project, yellow only in the other, red where both
// differ, black where equal. The fill functions test a row's colour against colourEqual to decide
// whether it adds to mDifferenceCount.
const QColor colourCurrent(0, 0, 255);
const QColor colourOther(205, 205, 0);
const QColor colourDifferent(255, 0, 0);
const QColor colourEqual(0, 0, 0);

// The result keeps current's order and then appends other's entries that current lacks. For
// example, current {3,1} and other {1,2} give {3,1,2}, or {1,2,3} when sorted. The lookup set is
// built from current alone, so repeats inside either list are not merged.
template <typename T>
QList<T> unionOf(const QList<T> &current, const QList<T> &other, bool sorted)
{
    QList<T> all = current;
    const QSet<T> known(current.cbegin(), current.cend());
    for (const T &entry : other)
        if (!known.contains(entry))
            all.append(entry);
    if (sorted)
        std::sort(all.begin(), all.end());
    return all;
}

// Pads to at least four lowercase hex digits and adds no prefix. So 26 gives "001a", while a wider
// value keeps all its digits: 0x18FF50E5 gives "18ff50e5".
QString hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Builds a one-column row with coloured text. The caller owns it and must either add it to a tree
// or delete it.
QTreeWidgetItem *row(const QString &text, const QColor &colour)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setForeground(0, colour);
    return item;
}

// Equality over the listed SPN fields only. Fields not named here, such as slot_df, never make two
// SPNs differ.
bool spnEqual(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
           && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
           && a.bitsize == b.bitsize && a.bitposition == b.bitposition;
}

// Same field set as spnEqual, except that slot_df replaces bitposition.
bool dataElementEqual(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    // The bit position of a data element travels in slot_df.
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
           && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
           && a.bitsize == b.bitsize && a.slot_df == b.slot_df;
}

// The first word of a tree row: "0x…" hexadecimal, otherwise decimal.
// An index as messages write it, after "0x".
QString hexIndex(ushort index)
{
    // Same padding as hex4 but for a ushort. The message texts add the "0x" themselves.
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

// Parses the row's first space-separated word with base 0, so the "0x" prefix selects hex. "0x1018
// - Identity" gives 4120, and "3 - Serial" gives 3. A null item, or a word such as "Transmit",
// gives 0.
quint32 rowKey(const QTreeWidgetItem *item)
{
    return item ? item->text(0).section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 0) : 0;
}

// Top-level object, PGN and CAN-ID rows begin with "0x", while child rows begin with a decimal
// number. This is how the activation, menu and import handlers tell the two levels apart. The item
// must not be null.
bool isObjectRow(const QTreeWidgetItem *item)
{
    return item->text(0).startsWith(QLatin1String("0x"));
}

// Transmit unless the group row's text begins with anything but "T".
uchar groupDirection(const QTreeWidgetItem *group)
{
    // The two results are the direction codes the transmit and receive branches are filled with. A
    // null group gives the receive code.
    return group && group->text(0).startsWith(QLatin1Char('T')) ? 0x55 : 0x77;
}

// One property of a record: its label, how it is shown and whether two records differ in it.
template <typename R>
struct Field
{
    // Shown in column 0 of the property table.
    QString label;
    // Called only for a record that was actually read (see properties()).
    std::function<QString(const R &)> show;
    // Consulted only when both projects have the record, so a one-sided record never marks a label
    // red.
    std::function<bool(const R &, const R &)> differs;
};

// The member must be convertible to QString. The difference test compares the raw members with !=,
// not their text.
template <typename R, typename T>
Field<R> textField(const char *label, T R::*member)
{
    return {QLatin1String(label), [member](const R &r) { return QString(r.*member); },
            [member](const R &a, const R &b) { return a.*member != b.*member; }};
}

// Every numeric member is widened to qint64 so that a single QString::number overload formats them
// all.
template <typename R, typename T>
Field<R> numberField(const char *label, T R::*member)
{
    return {QLatin1String(label), [member](const R &r) { return QString::number(qint64(r.*member)); },
            [member](const R &a, const R &b) { return a.*member != b.*member; }};
}

// The difference test compares the raw codes, so two codes that happen to render the same text
// still count as different.
template <typename R, typename T>
Field<R> codeField(const char *label, T R::*member, QString (*toText)(T))
{
    return {QLatin1String(label), [member, toText](const R &r) { return toText(r.*member); },
            [member](const R &a, const R &b) { return a.*member != b.*member; }};
}

// Its parameter type must match the member's type exactly, because codeField deduces T from both
// the member pointer and this function.
QString dataTypeText(quint16 code)
{
    return COHelper::index2DataTypeString(code);
}

// Adapter with the exact signature codeField needs for an implementation code member.
QString implementationText(quint8 code)
{
    return COHelper::implementation2String(code);
}

// Yields one Property per field in field order: label, current text, other text, differs. A side
// that is absent gives an empty text. differs is set only when both sides exist and the field's
// test reports a change.
template <typename R>
QList<ProjectDiffDialog::Property> properties(const QList<Field<R>> &fields, const R &current, bool hasCurrent,
                                              const R &other, bool hasOther)
{
    QList<ProjectDiffDialog::Property> rows;
    for (const Field<R> &field : fields)
        rows.append({field.label, hasCurrent ? field.show(current) : QString(),
                     hasOther ? field.show(other) : QString(),
                     hasCurrent && hasOther && field.differs(current, other)});
    return rows;
}

// Shared by the SPN and the data-element property views. Both use the same five rows in this
// order.
QList<Field<ObjectDataBase::SPN>> spnFields()
{
    using S = ObjectDataBase::SPN;
    return {textField("Name", &S::name), codeField("Data Type", &S::datatype, &dataTypeText),
            codeField("Implementation Type", &S::implementation, &implementationText),
            textField("Variable Name", &S::varname), textField("Description", &S::desc)};
}

} // namespace

// The constructor only prepares widgets. No comparison runs until both databases are set.
ProjectDiffDialog::ProjectDiffDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProjectDiffDialog)
{
    ui->setupUi(this);
    // Records every page with its form title before anything is removed, so setTabsShown can later
    // reinsert pages in their original order.
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        mOptionalTabs.append({ui->tabWidget->widget(i), ui->tabWidget->tabText(i)});
    ui->label->setBuddy(ui->lineEdit);
    ui->treeWidget->setAccessibleName(tr("Indices"));
    ui->treePGN->setAccessibleName(tr("PGNs & SPNs"));
    ui->treeCANID->setAccessibleName(tr("CAN-IDs & Signals"));
    ui->tableWidget->setAccessibleName(tr("Object properties"));
    ui->tblPGN->setAccessibleName(tr("PGN properties"));
    ui->tblCANID->setAccessibleName(tr("CAN-ID properties"));
    ui->tblGeneralSettings->setAccessibleName(tr("General Settings"));
    ui->tblJ1939Settings->setAccessibleName(tr("J1939 Settings"));
    ui->btnFileSelection->setAccessibleName(tr("Select project file"));
    ui->btnFileSelection->setToolTip(tr("Select project file"));
    GuiHelper::setAccessibleLabel(ui->cbLines, tr("Line"));
    for (QTreeWidget *tree : {ui->treeWidget, ui->treePGN, ui->treeCANID})
        GuiHelper::showCutTextAsToolTip(tree);
    // The actions are created once and parented to the dialog. The context menus add them on
    // demand.
    mActionImport = new QAction(tr("Import from other project"), this);
    mActionImportComplete = new QAction(tr("Import from other project (complete)"), this);
    mActionDelete = new QAction(tr("Delete from local project"), this);
    mActionTakeOver = new QAction(tr("Take setting from other project"), this);
    connect(mActionImport, &QAction::triggered, this, &ProjectDiffDialog::importItem);
    connect(mActionImportComplete, &QAction::triggered, this, &ProjectDiffDialog::importItemDefault);
    connect(mActionDelete, &QAction::triggered, this, &ProjectDiffDialog::deleteItem);
    connect(mActionTakeOver, &QAction::triggered, this, &ProjectDiffDialog::takeOverSetting);
    for (QSplitter *splitter : {ui->splitter, ui->splitter_2, ui->splitter_3}) {
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 2);
    }
    // These wizard buttons stay hidden until setWizardMode(true) shows them.
    ui->btnAccept->hide();
    ui->btnReject->hide();
    ui->btnExpert->hide();
    for (QTableWidget *table : {ui->tblGeneralSettings, ui->tblJ1939Settings}) {
        table->setColumnWidth(0, 300);
        table->setColumnWidth(1, 220);
        table->setColumnWidth(2, 220);
    }
    // The line selector stays hidden until setMultiLine(true) fills and shows it.
    ui->cbLines->hide();
    ui->lblTempStatus->hide();
    ui->cbLines->clear();
}

ProjectDiffDialog::~ProjectDiffDialog()
{
    delete ui;
}

// Stores the local database and runs a compare at once. That compare returns early while
// mOtherDatabase is unset, so setting the other database first makes this call fill the views. A
// null argument leaves the previous database in place.
bool ProjectDiffDialog::setDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    mDatabase = db;
    on_btnCompare_clicked();
    return true;
}

// Only stores the pointer. No compare is triggered here.
bool ProjectDiffDialog::setOtherDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    mOtherDatabase = db;
    return true;
}

// Turning multi-line off, or calling this before a local database exists, just hides the selector.
void ProjectDiffDialog::setMultiLine(bool multiLine)
{
    mMultiLine = multiLine;
    if (!multiLine || !mDatabase) {
        ui->cbLines->hide();
        return;
    }
    ui->cbLines->clear();
    // Only node numbers below 250 are listed. The first addItem makes entry 0 current, and through
    // on_cbLines_currentIndexChanged that sets mLine to 0 and runs a compare. That handler uses
    // the entry's position, not the number in its label, as the line.
    for (quint8 node : mDatabase->getNodeList())
        if (node < 250)
            ui->cbLines->addItem(QIcon(), QStringLiteral("Line %1").arg(node));
    ui->cbLines->show();
}

// Rebuilds the views for the line in mLine only. Unlike compareWithLoaded, it does not count other
// lines.
void ProjectDiffDialog::on_btnCompare_clicked()
{
    if (!mOtherDatabase || !mDatabase)
        return;
    // A non-empty path reloads the other project from disk on every compare. An empty path
    // compares against whatever mOtherDatabase already holds.
    const QString path = ui->lineEdit->text();
    if (!path.isEmpty() && !loadOther(path)) {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), tr("Cannot open project file."),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    // Re-entry during a rebuild, for example through a signal fired by the views, is ignored. The
    // rollback clears the flag on every exit.
    if (mComparing)
        return;
    const QScopedValueRollback<bool> comparing(mComparing, true);
    setCursor(Qt::WaitCursor);
    mDifferenceCount = 0;
    updateObjectTree();
    // updatePgnTree also refreshes the J1939 settings table on a display pass.
    updatePgnTree();
    updateGeneralSettingsTable();
    updateCanIdTree();
    setCursor(Qt::ArrowCursor);
}

bool ProjectDiffDialog::compareWithProject(const QString &path)
{
    // Returns false without loading anything for the listed fixed path.
    if (!mOtherDatabase || !mDatabase || path == QLatin1String("/newproject.zvqp"))
        return false;
    if (!loadOther(path)) {
        // No count of an earlier comparison may stand for this one.
        mDifferenceCount = 0;
        return false;
    }
    // On success the count covers every project line (see compareWithLoaded).
    return compareWithLoaded(path);
}

bool ProjectDiffDialog::compareWithLoaded(const QString &path)
{
    if (!mOtherDatabase || !mDatabase || mComparing)
        return false;
    // The count runs to its end without handling events; a second one meanwhile is refused.
    const QScopedValueRollback<bool> comparing(mComparing, true);
    setCursor(Qt::WaitCursor);
    mDifferenceCount = 0;
    // Every line of either project counts, not only the one the trees show.
    QList<quint8> lines;
    for (quint8 node : unionOf(mDatabase->getNodeList(), mOtherDatabase->getNodeList(), true))
        if (node != 0 && ProjectLines::isProjectLine(node))
            lines.append(node);
    // In count-only mode the update functions build and delete their rows, so the shown trees stay
    // untouched while mDifferenceCount grows.
    mCountOnly = true;
    for (quint8 line : std::as_const(lines)) {
        mLine = line;
        updateObjectTree();
        updatePgnTree();
        updateCanIdTree();
    }
    mCountOnly = false;
    mLine = 0;
    updateObjectTree();
    updatePgnTree();
    updateCanIdTree();
    updateGeneralSettingsTable();
    setCursor(Qt::ArrowCursor);
    ui->lineEdit->setText(path);
    return true;
}

// mOtherDatabase must be set, since the callers check it before calling.
bool ProjectDiffDialog::loadOther(const QString &path)
{
    // The same two forms the main window opens.
    return path.endsWith(QLatin1String("zvqt")) ? mOtherDatabase->openTextDataBase(path)
                                                : mOtherDatabase->openDataBase(path);
}

// Walks the pages in their original order. position counts the pages shown so far, so a page that
// comes back lands at its original place relative to the others.
void ProjectDiffDialog::setTabsShown(bool canopenObjects, bool j1939, bool rawCan)
{
    // Pages missing from this map default to shown.
    const QHash<QWidget *, bool> wanted{{ui->tab, canopenObjects},
                                        {ui->j1939PGNtab, j1939},
                                        {ui->j1939settingstab, j1939},
                                        {ui->rawCANtab, rawCan}};
    int position = 0;
    for (const auto &[page, title] : std::as_const(mOptionalTabs)) {
        const int index = ui->tabWidget->indexOf(page);
        // A page removed through removeTabAt stays hidden whatever is requested.
        const bool shown = wanted.value(page, true) && !mRemovedTabs.contains(page);
        if (shown && index < 0)
            ui->tabWidget->insertTab(position, page, title);
        else if (!shown && index >= 0)
            ui->tabWidget->removeTab(index);
        if (shown)
            ++position;
    }
}

// The index is a current tab-bar position, so earlier removals shift it. The page is remembered in
// mRemovedTabs so that setTabsShown never brings it back. An out-of-range index is ignored.
void ProjectDiffDialog::removeTabAt(int index)
{
    if (index < 0 || index >= ui->tabWidget->count())
        return;
    mRemovedTabs.append(ui->tabWidget->widget(index));
    ui->tabWidget->removeTab(index);
}

// These positions refer to the tab bar as it stands when called.
void ProjectDiffDialog::removeRawCanTab()
{
    removeTabAt(2);
}

void ProjectDiffDialog::removeCanopenTab()
{
    removeTabAt(0);
}

void ProjectDiffDialog::removeJ1939Tabs()
{
    // Removes the higher position first, so that taking out position 1 does not move the page that
    // was at position 3.
    removeTabAt(3);
    removeTabAt(1);
}

// Passing false only records the flag and restores nothing. Passing true locks the file controls,
// leaves expert mode off and drops the page at position 1.
void ProjectDiffDialog::setWizardMode(bool wizardMode)
{
    mWizardMode = wizardMode;
    if (!wizardMode)
        return;
    ui->btnCompare->setEnabled(false);
    ui->btnFileSelection->setEnabled(false);
    ui->btnSettings->setEnabled(false);
    ui->tableWidget->setHorizontalHeaderItem(2, new QTableWidgetItem(tr("New Value")));
    ui->lineEdit->setEnabled(false);
    ui->label->setEnabled(false);
    ui->pushButton->setEnabled(false);
    mExpertMode = false;
    setWindowTitle(tr("Objects comparison after applying EnergyBus Ombrel settings."));
    ui->btnAccept->show();
    ui->btnReject->show();
    ui->btnExpert->show();
    ui->tab_2->hide();
    removeTabAt(1);
}

// The context menu chooses its actions by these text endings ("current", "removed", "other",
// "added", "different"), so any change here must stay in step with
// on_treeWidget_customContextMenuRequested. Equal rows get no suffix.
QString ProjectDiffDialog::objectSuffix(State state) const
{
    switch (state) {
    case State::OnlyCurrent:
        return mWizardMode ? tr(" - to be removed") : tr(" - current");
    case State::OnlyOther:
        return mWizardMode ? tr(" - to be added") : tr(" - other");
    case State::Different:
        return tr(" - different");
    case State::Equal:
        break;
    }
    return QString();
}

// Objects from 0x2000 to 0x5FFE are never shown in the wizard. The ranges 0x1400–0x17FF and
// 0x1800–0x1BFF (the latter only when mTpdoFilter is set) are shown only if either project's
// object has the matching device class. Everything else is shown.
bool ProjectDiffDialog::showObjectInWizard(quint16 index)
{
    if (index >= 0x2000 && index <= 0x5FFE)
        return false;
    const auto deviceClassIs = [this](quint16 objectIndex, const QString &deviceClass) {
        ObjectDataBase::INDEX_DATA_T current;
        ObjectDataBase::INDEX_DATA_T other;
        mDatabase->getIndex(0, objectIndex, current);
        mOtherDatabase->getIndex(0, objectIndex, other);
        return current.device_class == deviceClass || other.device_class == deviceClass;
    };
    if (index >= 0x1400 && index <= 0x17FF)
        return deviceClassIs(index, QStringLiteral("rpdo"));
    if (mTpdoFilter && index >= 0x1800 && index <= 0x1BFF)
        return deviceClassIs(index, QStringLiteral("tpdo"));
    return true;
}

// Picks the comparison by mode: plain outside the wizard, WithOption in the wizard, and
// WithBothOptions once expert mode is on. Both sides use the same line and index.
bool ProjectDiffDialog::isObjectEqual(ushort index)
{
    if (!mWizardMode)
        return mDatabase->isIndexEqual(mOtherDatabase, mLine, mLine, index, index);
    if (!mExpertMode)
        return mDatabase->isIndexEqualWithOption(mOtherDatabase, mLine, mLine, index, index);
    return mDatabase->isIndexEqualWithBothOptions(mOtherDatabase, mLine, mLine, index, index);
}

void ProjectDiffDialog::updateObjectTree()
{
    // Count-only passes leave the displayed tree as it is.
    if (!mCountOnly)
        ui->treeWidget->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    // One read per database for all sub-objects of the line; the comparisons answer from it.
    mDatabase->cacheAllSubs(mLine, 0);
    mOtherDatabase->cacheAllSubs(mLine, 0);
    // Only indices from 0x1000 upward are compared.
    const QList<quint16> current = mDatabase->getIndexList(mLine, 0x1000, 0xFFFF);
    const QList<quint16> other = mOtherDatabase->getIndexList(mLine, 0x1000, 0xFFFF);
    const QSet<quint16> inCurrent(current.cbegin(), current.cend());
    const QSet<quint16> inOther(other.cbegin(), other.cend());
    for (quint16 index : unionOf(current, other, true)) {
        // Objects the wizard hides are skipped before counting, so they add nothing to
        // mDifferenceCount.
        if (mWizardMode && !showObjectInWizard(index))
            continue;
        State state = State::Equal;
        QString name;
        if (!inOther.contains(index)) {
            // In the wizard, an object present only locally is kept only when its sub-index 0 has
            // wizardsource 454. Any other such object is skipped and not counted.
            if (mWizardMode) {
                ObjectDataBase::SUBINDEX_DATA_T first;
                mDatabase->getSubIndex(mLine, index, 0, first);
                if (first.wizardsource != 454)
                    continue;
            }
            state = State::OnlyCurrent;
            name = mDatabase->getIndexName(mLine, index);
        } else {
            // When both projects have the object, the other project's name is shown.
            name = mOtherDatabase->getIndexName(mLine, index);
            state = !inCurrent.contains(index) ? State::OnlyOther
                                                : (isObjectEqual(index) ? State::Equal : State::Different);
        }
        // Each non-equal object adds one, and its differing sub-objects add more. A different
        // object with two differing sub-objects adds 3.
        if (state != State::Equal)
            ++mDifferenceCount;
        const QColor colour = state == State::OnlyCurrent ? colourCurrent
                              : state == State::OnlyOther ? colourOther
                              : state == State::Different ? colourDifferent
                                                          : colourEqual;
        // For example, index 0x1018 with the name Identity in the current project only gives
        // "0x1018 - Identity - current". rowKey later reads 4120 back from the "0x1018" word.
        QTreeWidgetItem *objectRow = row(QStringLiteral("0x%1 - %2").arg(hex4(index), name) + objectSuffix(state), colour);

        const QList<quint8> subs = unionOf(mDatabase->getSubIndexList(mLine, index, 0),
                                           mOtherDatabase->getSubIndexList(mLine, index, 0), true);
        // Sub-object lists are fetched only from a project that has the object, so every
        // sub-object of a one-sided object is itself one-sided.
        const QList<quint8> currentSubs = inCurrent.contains(index) ? mDatabase->getSubIndexList(mLine, index, 0)
                                                                    : QList<quint8>();
        const QList<quint8> otherSubs = inOther.contains(index) ? mOtherDatabase->getSubIndexList(mLine, index, 0)
                                                                : QList<quint8>();
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T currentSub;
            ObjectDataBase::SUBINDEX_DATA_T otherSub;
            // A side counts as present only when the sub-index is in its list and the read
            // succeeds.
            const bool hasCurrent = currentSubs.contains(sub) && mDatabase->getSubIndex(mLine, index, sub, currentSub);
            const bool hasOther = otherSubs.contains(sub) && mOtherDatabase->getSubIndex(mLine, index, sub, otherSub);
            State subState = State::Equal;
            QString subName;
            if (hasCurrent && !hasOther) {
                subState = State::OnlyCurrent;
                subName = mDatabase->getSubIndexName(mLine, index, sub, true);
                // In the wizard, one-sided sub-objects are shown but not counted; only differing
                // ones count.
                if (!mWizardMode)
                    ++mDifferenceCount;
            } else if (!hasCurrent && hasOther) {
                subState = State::OnlyOther;
                subName = mOtherDatabase->getSubIndexName(mLine, index, sub, true);
                if (!mWizardMode)
                    ++mDifferenceCount;
            } else {
                subName = mDatabase->getSubIndexName(mLine, index, sub, true);
                // The wizard uses the narrower isEqualForComparison, while the normal view
                // requires full equality.
                const bool equal = mWizardMode ? currentSub.isEqualForComparison(otherSub) : currentSub == otherSub;
                if (!equal) {
                    subState = State::Different;
                    ++mDifferenceCount;
                }
            }
            const QColor subColour = subState == State::OnlyCurrent ? colourCurrent
                                     : subState == State::OnlyOther ? colourOther
                                     : subState == State::Different ? colourDifferent
                                                                    : colourEqual;
            QTreeWidgetItem *subRow =
                row(QStringLiteral("%1 - %2").arg(sub).arg(subName) + objectSuffix(subState), subColour);
            // A differing sub-object that either project marks as changed by the user gets a pink
            // background.
            if (subState == State::Different && (currentSub.changedbyuser || otherSub.changedbyuser))
                subRow->setBackground(0, QColor(255, 187, 187));
            objectRow->addChild(subRow);
        }
        // Deleting the object row also deletes its sub-rows.
        if (mCountOnly)
            delete objectRow;
        else
            ui->treeWidget->addTopLevelItem(objectRow);
    }
    // Releases the caches filled at the start of this pass.
    mDatabase->clearSubCache(mLine);
    mOtherDatabase->clearSubCache(mLine);
}

// Both branches are always built, and count-only passes then delete them. The J1939 settings table
// is refreshed only on a display pass.
void ProjectDiffDialog::updatePgnTree()
{
    if (!mCountOnly)
        ui->treePGN->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    auto *transmit = new QTreeWidgetItem(QStringList{tr("Transmit PGNs")});
    auto *receive = new QTreeWidgetItem(QStringList{tr("Receive PGNs")});
    // These two codes are the directions that groupDirection maps back from the group row text.
    fillPgnBranch(transmit, 0x55);
    fillPgnBranch(receive, 0x77);
    if (mCountOnly) {
        delete transmit;
        delete receive;
        return;
    }
    ui->treePGN->addTopLevelItem(transmit);
    ui->treePGN->addTopLevelItem(receive);
    updateJ1939SettingsTable();
}

void ProjectDiffDialog::fillPgnBranch(QTreeWidgetItem *group, uchar direction)
{
    const QList<quint32> current = mDatabase->getPGNList(mLine, direction);
    const QList<quint32> other = mOtherDatabase->getPGNList(mLine, direction);
    QList<quint32> all = unionOf(current, other, true);
    // PGN 0xEE00 is dropped before comparing, so it is never shown or counted.
    all.removeAll(0xEE00);
    for (quint32 number : std::as_const(all)) {
        const bool hasCurrent = current.contains(number);
        const bool hasOther = other.contains(number);
        QString text;
        QColor colour = colourEqual;
        // A PGN row reads like "0xf004 - 61444 <name>". The hex word comes first so that
        // isObjectRow and rowKey recognise it.
        const QString decimal = QString::number(number);
        if (hasCurrent && !hasOther) {
            text = tr("0x%1 - %2 %3 - current").arg(hex4(number), decimal, mDatabase->getPGNName(mLine, number, direction));
            colour = colourCurrent;
        } else if (!hasCurrent) {
            text = tr("0x%1 - %2 %3 - other").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
            colour = colourOther;
        } else if (mDatabase->isPGNEqual(mOtherDatabase, mLine, mLine, number, number, direction)) {
            text = tr("0x%1 - %2 %3").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
        } else {
            text = tr("0x%1 - %2 %3 - different").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
            colour = colourDifferent;
        }
        // Each non-equal PGN adds one. Its SPNs below add separately.
        if (colour != colourEqual)
            ++mDifferenceCount;
        QTreeWidgetItem *pgnRow = row(text, colour);
        // SPNs are merged unsorted: the current order first, then the other's additions.
        const QList<quint32> currentSpns = hasCurrent ? mDatabase->getSPNList(mLine, number, direction) : QList<quint32>();
        const QList<quint32> otherSpns = hasOther ? mOtherDatabase->getSPNList(mLine, number, direction) : QList<quint32>();
        for (quint32 spn : unionOf(currentSpns, otherSpns, false)) {
            ObjectDataBase::SPN currentSpn;
            ObjectDataBase::SPN otherSpn;
            const bool inCurrent = currentSpns.contains(spn) && mDatabase->getSPN(mLine, number, direction, spn, currentSpn);
            const bool inOther = otherSpns.contains(spn) && mOtherDatabase->getSPN(mLine, number, direction, spn, otherSpn);
            QString spnText;
            QColor spnColour = colourEqual;
            if (inCurrent && !inOther) {
                spnText = tr("%1 - %2 - current").arg(spn).arg(currentSpn.name);
                spnColour = colourCurrent;
            } else if (!inCurrent) {
                spnText = tr("%1 - %2 - other").arg(spn).arg(otherSpn.name);
                spnColour = colourCurrent;
            } else if (spnEqual(currentSpn, otherSpn)) {
                spnText = tr("%1 - %2").arg(spn).arg(currentSpn.name);
            } else {
                spnText = tr("%1 - %2 - different").arg(spn).arg(otherSpn.name);
                spnColour = colourDifferent;
            }
            // Each non-equal SPN adds one to the count.
            if (spnColour != colourEqual)
                ++mDifferenceCount;
            pgnRow->addChild(row(spnText, spnColour));
        }
        group->addChild(pgnRow);
    }
}

// Same structure as updatePgnTree, but with no settings table to refresh.
void ProjectDiffDialog::updateCanIdTree()
{
    if (!mCountOnly)
        ui->treeCANID->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    auto *transmit = new QTreeWidgetItem(QStringList{tr("Transmit CAN-IDs")});
    auto *receive = new QTreeWidgetItem(QStringList{tr("Receive CAN-IDs")});
    fillCanIdBranch(transmit, 0x55);
    fillCanIdBranch(receive, 0x77);
    if (mCountOnly) {
        delete transmit;
        delete receive;
        return;
    }
    ui->treeCANID->addTopLevelItem(transmit);
    ui->treeCANID->addTopLevelItem(receive);
}

// Works like fillPgnBranch but excludes no CAN-ID, and compares data elements with
// dataElementEqual. A 29-bit ID prints all its hex digits; for example 0x18FF50E5 becomes
// "0x18ff50e5 - 419385573 …".
void ProjectDiffDialog::fillCanIdBranch(QTreeWidgetItem *group, uchar direction)
{
    const QList<quint32> current = mDatabase->getCANIDList(mLine, direction);
    const QList<quint32> other = mOtherDatabase->getCANIDList(mLine, direction);
    for (quint32 canId : unionOf(current, other, true)) {
        const bool hasCurrent = current.contains(canId);
        const bool hasOther = other.contains(canId);
        QString text;
        QColor colour = colourEqual;
        const QString decimal = QString::number(canId);
        if (hasCurrent && !hasOther) {
            text = tr("0x%1 - %2 %3 - current").arg(hex4(canId), decimal, mDatabase->getCANIDName(mLine, canId, direction));
            colour = colourCurrent;
        } else if (!hasCurrent) {
            text = tr("0x%1 - %2 %3 - other").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
            colour = colourOther;
        } else if (mDatabase->isCANIDEqual(mOtherDatabase, mLine, mLine, canId, canId, direction)) {
            text = tr("0x%1 - %2 %3").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
        } else {
            text = tr("0x%1 - %2 %3 - different").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
            colour = colourDifferent;
        }
        if (colour != colourEqual)
            ++mDifferenceCount;
        QTreeWidgetItem *idRow = row(text, colour);
        const QList<quint32> currentElements =
            hasCurrent ? mDatabase->getDataElementList(mLine, canId, direction) : QList<quint32>();
        const QList<quint32> otherElements =
            hasOther ? mOtherDatabase->getDataElementList(mLine, canId, direction) : QList<quint32>();
        for (quint32 number : unionOf(currentElements, otherElements, false)) {
            ObjectDataBase::SPN currentElement;
            ObjectDataBase::SPN otherElement;
            const bool inCurrent = currentElements.contains(number)
                                   && mDatabase->getDataElement(mLine, canId, direction, number, currentElement);
            const bool inOther = otherElements.contains(number)
                                 && mOtherDatabase->getDataElement(mLine, canId, direction, number, otherElement);
            QString elementText;
            QColor elementColour = colourEqual;
            if (inCurrent && !inOther) {
                elementText = tr("%1 - %2 - current").arg(number).arg(currentElement.name);
                elementColour = colourCurrent;
            } else if (!inCurrent) {
                elementText = tr("%1 - %2 - other").arg(number).arg(otherElement.name);
                elementColour = colourCurrent;
            } else if (dataElementEqual(currentElement, otherElement)) {
                elementText = tr("%1 - %2").arg(number).arg(currentElement.name);
            } else {
                elementText = tr("%1 - %2 - different").arg(number).arg(otherElement.name);
                elementColour = colourDifferent;
            }
            if (elementColour != colourEqual)
                ++mDifferenceCount;
            idRow->addChild(row(elementText, elementColour));
        }
        group->addChild(idRow);
    }
}

// Rebuilds the table from scratch with one row per item. Rows whose values match are hidden but
// kept, so row positions still follow items. A trailing empty row is appended at the end.
void ProjectDiffDialog::fillSettingsTable(QTableWidget *table, const QStringList &items,
                                          const std::function<QString(ObjectDataBase *, const QString &)> &read,
                                          bool &anyDifferent)
{
    table->setRowCount(0);
    anyDifferent = false;
    for (const QString &item : items) {
        const int rowIndex = table->rowCount();
        table->insertRow(rowIndex);
        auto *key = new QTableWidgetItem(COHelper::convertDbNames(item));
        // The raw setting name is kept in UserRole because takeOverSetting writes back under it,
        // not under the converted display name.
        key->setData(Qt::UserRole, item);
        const QString currentValue = read(mDatabase, item);
        const QString otherValue = read(mOtherDatabase, item);
        auto *current = new QTableWidgetItem(currentValue);
        auto *other = new QTableWidgetItem(otherValue);
        table->setItem(rowIndex, 0, key);
        table->setItem(rowIndex, 1, current);
        table->setItem(rowIndex, 2, other);
        // "0" stands for an absent value.
        const auto normalised = [](const QString &value) { return value == QLatin1String("0") ? QString() : value; };
        // For example, "0" against an empty value is equal and hidden, while "0" against "1" is
        // shown in red.
        if (normalised(currentValue) == normalised(otherValue)) {
            table->hideRow(rowIndex);
            continue;
        }
        for (QTableWidgetItem *cell : {key, current, other})
            cell->setForeground(colourDifferent);
        // The UserRole mark 1 is what the settings context menu checks before offering a takeover.
        current->setData(Qt::UserRole, 1);
        anyDifferent = true;
        // Each differing setting adds one to the count.
        ++mDifferenceCount;
    }
    table->insertRow(table->rowCount());
}

void ProjectDiffDialog::updateGeneralSettingsTable()
{
    if (!mDatabase || !mOtherDatabase)
        return;
    bool anyDifferent = false;
    // Outside the wizard, only the local project's settings are listed, so a setting that exists
    // only in the other project does not appear.
    QStringList items = mDatabase->getGeneralSettingItems();
    // The settings an Apply adds are shown even where the project has none yet.
    if (mWizardMode)
        for (const QString &item : mOtherDatabase->getGeneralSettingItems())
            if (!items.contains(item))
                items.append(item);
    fillSettingsTable(ui->tblGeneralSettings, items,
                      [](ObjectDataBase *db, const QString &item) { return db->getGeneralSetting(item); }, anyDifferent);
    // The status label reflects the general settings only, not the trees.
    if (anyDifferent) {
        ui->lblTempStatus->hide();
    } else {
        ui->lblTempStatus->setText(tr("No differences found."));
        ui->lblTempStatus->show();
    }
}

void ProjectDiffDialog::updateJ1939SettingsTable()
{
    if (!mDatabase || !mOtherDatabase)
        return;
    bool anyDifferent = false;
    // Only the local project's J1939 settings are listed and compared.
    fillSettingsTable(ui->tblJ1939Settings, mDatabase->getJ1939SettingItems(),
                      [](ObjectDataBase *db, const QString &item) { return db->getJ1939Setting(item); }, anyDifferent);
}

void ProjectDiffDialog::on_btnFileSelection_clicked()
{
    // A cancelled dialog returns an empty path, and the compare that follows then runs against the
    // already loaded other project.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select project file"), ui->lineEdit->text(),
        tr("Project Files (*.zvqp);; Project Files (*.zvqt);; Backup Files (*.zvqp.bak)"));
    ui->lineEdit->setText(path);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_cbLines_currentIndexChanged(int index)
{
    if (!mMultiLine || index < 0)
        return;
    // The selector position becomes the line number.
    mLine = uchar(index);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_cbInternal_clicked(bool checked)
{
    // Takes effect the next time object or sub-object properties are shown, through the rows those
    // methods hide.
    mShowInternalProperties = checked;
}

void ProjectDiffDialog::on_btnSettings_clicked()
{
    // Runs modally. This dialog reads nothing back from it.
    DiffConfigurationDialog dialog;
    dialog.exec();
}

// Leaves the wizard's accept/reject path and opens the context menus. The compare is re-run so
// that objects are judged with isIndexEqualWithBothOptions.
void ProjectDiffDialog::on_btnExpert_clicked()
{
    mExpertMode = true;
    ui->btnCompare->setEnabled(true);
    ui->btnExpert->setText(tr("Expert Mode active"));
    ui->btnAccept->setEnabled(false);
    ui->btnExpert->setEnabled(false);
    ui->btnReject->setEnabled(false);
    ui->pushButton->setEnabled(true);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_btnAccept_clicked()
{
    accept();
}

void ProjectDiffDialog::on_pushButton_clicked()
{
    accept();
}

void ProjectDiffDialog::on_btnReject_clicked()
{
    reject();
}

// clearContents keeps the row count, so rows beyond the given list stay empty. The cells are made
// read-only.
void ProjectDiffDialog::fillPropertyTable(QTableWidget *table, const QList<Property> &rows, bool hasCurrent,
                                          bool hasOther, int softRow)
{
    table->clearContents();
    const bool mark = hasCurrent && hasOther;
    for (int r = 0; r < rows.size(); ++r) {
        const Property &property = rows.at(r);
        auto *label = new QTableWidgetItem(property.label);
        // A label is coloured only when both projects have the record and that field differs.
        if (mark && property.differs) {
            // The wizard's preview shows a new default value softer than a real difference.
            const bool soft = r == softRow && mWizardMode && !mExpertMode;
            label->setForeground(soft ? QColor(230, 100, 110) : colourDifferent);
        }
        auto *current = new QTableWidgetItem(property.current);
        auto *other = new QTableWidgetItem(property.other);
        for (QTableWidgetItem *cell : {label, current, other})
            cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(r, 0, label);
        table->setItem(r, 1, current);
        table->setItem(r, 2, other);
    }
}

// Fills the shared object table. A side whose read fails shows empty values.
void ProjectDiffDialog::showIndexProperties(uchar line, ushort index)
{
    using I = ObjectDataBase::INDEX_DATA_T;
    I current;
    I other;
    const bool hasCurrent = mDatabase && mDatabase->getIndex(line, index, current);
    const bool hasOther = mOtherDatabase && mOtherDatabase->getIndex(line, index, other);
    // A RECORD has no data type of its own to show, but the stored ones are still compared.
    const Field<I> dataType{QStringLiteral("DataType"),
                            [](const I &r) {
                                return r.objecttype == CANopen::OC_RECORD ? QString()
                                                                          : COHelper::index2DataTypeString(r.datatype);
                            },
                            [](const I &a, const I &b) { return a.datatype != b.datatype; }};
    const Field<I> objectType{QStringLiteral("ObjectType"),
                              [](const I &r) { return COHelper::objectCode2String(r.objecttype); },
                              [](const I &a, const I &b) { return a.objecttype != b.objecttype; }};
    const QList<Field<I>> fields{textField("Name", &I::name), dataType, objectType,
                                 numberField("Category", &I::category), textField("Device Class", &I::device_class),
                                 textField("Description", &I::description)};
    fillPropertyTable(ui->tableWidget, properties(fields, current, hasCurrent, other, hasOther), hasCurrent, hasOther);
    // Row 4 is Device Class, which is shown only with internal properties turned on.
    ui->tableWidget->setRowHidden(4, !mShowInternalProperties);
}

// Uses the same table as showIndexProperties, so it must reset any row state that method set.
void ProjectDiffDialog::showSubIndexProperties(uchar line, ushort index, uchar subIndex)
{
    using S = ObjectDataBase::SUBINDEX_DATA_T;
    S current;
    S other;
    const bool hasCurrent = mDatabase && mDatabase->getSubIndex(line, index, subIndex, current);
    const bool hasOther = mOtherDatabase && mOtherDatabase->getSubIndex(line, index, subIndex, other);
    const Field<S> mapping{QStringLiteral("PdoMapping"), [](const S &r) { return COHelper::pdoMapping2String(r.pdomapping); },
                           [](const S &a, const S &b) { return a.pdomapping != b.pdomapping; }};
    const QList<Field<S>> fields{textField("Name", &S::name),
                                 codeField("DataType", &S::datatype, &dataTypeText),
                                 textField("AccessType", &S::accesstype),
                                 textField("DefaultValue", &S::defaultvalue),
                                 mapping,
                                 textField("LowerLimit", &S::lowlimit),
                                 textField("UpperLimit", &S::uplimit),
                                 numberField("Size", &S::size),
                                 codeField("Implementation", &S::implementation, &implementationText),
                                 textField("VariableName", &S::varname),
                                 numberField("Category", &S::category),
                                 numberField("WizardSource", &S::wizardsource),
                                 numberField("ChangedByUser", &S::changedbyuser),
                                 numberField("HasDefault", &S::defaultineds),
                                 numberField("DefaultInEDS", &S::writedefaulttoeds),
                                 numberField("LimitCheck", &S::limitineds),
                                 textField("Description", &S::description),
                                 numberField("Managed by QYK", &S::managedbyqyk),
                                 numberField("In all lines", &S::sharedlines),
                                 numberField("non-volatile storage", &S::nvstorage)};
    // Row 3 is DefaultValue, the row fillPropertyTable shows softer in the wizard preview.
    fillPropertyTable(ui->tableWidget, properties(fields, current, hasCurrent, other, hasOther), hasCurrent, hasOther,
                      3);
    // WizardSource, ChangedByUser, Managed by QYK and In all lines are the internal rows.
    for (int internalRow : {11, 12, 17, 18})
        ui->tableWidget->setRowHidden(internalRow, !mShowInternalProperties);
    // Row 4 here is PdoMapping. It is unhidden because showIndexProperties may have hidden row 4
    // as Device Class.
    ui->tableWidget->setRowHidden(4, false);
}

void ProjectDiffDialog::showPGNProperties(uchar line, int pgn, uchar direction)
{
    using P = ObjectDataBase::PGN;
    P current;
    P other;
    // A read failure, or a missing database, leaves that side empty in the table.
    const bool hasCurrent = mDatabase && mDatabase->getPGN(line, quint32(pgn), direction, current);
    const bool hasOther = mOtherDatabase && mOtherDatabase->getPGN(line, quint32(pgn), direction, other);
    const QList<Field<P>> fields{textField("Name", &P::name), numberField("Prority", &P::priority),
                                 numberField("Cycle Time", &P::cycletime_ms),
                                 numberField("Inhibit Time", &P::inhibittime_ms), textField("Description", &P::desc)};
    fillPropertyTable(ui->tblPGN, properties(fields, current, hasCurrent, other, hasOther), hasCurrent, hasOther);
}

void ProjectDiffDialog::showSPNProperties(uchar line, int pgn, int spn, uchar direction)
{
    ObjectDataBase::SPN current;
    ObjectDataBase::SPN other;
    const bool hasCurrent = mDatabase && mDatabase->getSPN(line, quint32(pgn), direction, quint32(spn), current);
    const bool hasOther = mOtherDatabase && mOtherDatabase->getSPN(line, quint32(pgn), direction, quint32(spn), other);
    // Shares tblPGN with showPGNProperties. Both fill five rows, so no stale row is left behind.
    fillPropertyTable(ui->tblPGN, properties(spnFields(), current, hasCurrent, other, hasOther), hasCurrent, hasOther);
}

void ProjectDiffDialog::showCANIDProperties(uchar line, int canId, uchar direction)
{
    using C = ObjectDataBase::CANID;
    C current;
    C other;
    const bool hasCurrent = mDatabase && mDatabase->getCANID(line, quint32(canId), direction, current);
    const bool hasOther = mOtherDatabase && mOtherDatabase->getCANID(line, quint32(canId), direction, other);
    const QList<Field<C>> fields{textField("Name", &C::name), numberField("Cycle Time", &C::cycletime_ms),
                                 numberField("Inhibit Time", &C::inhibittime_ms), textField("Description", &C::desc)};
    // Four rows. clearContents empties any fifth row left from an earlier fill.
    fillPropertyTable(ui->tblCANID, properties(fields, current, hasCurrent, other, hasOther), hasCurrent, hasOther);
}

void ProjectDiffDialog::showDataElementProperties(uchar line, int canId, int element, uchar direction)
{
    ObjectDataBase::SPN current;
    ObjectDataBase::SPN other;
    const bool hasCurrent =
        mDatabase && mDatabase->getDataElement(line, quint32(canId), direction, quint32(element), current);
    const bool hasOther =
        mOtherDatabase && mOtherDatabase->getDataElement(line, quint32(canId), direction, quint32(element), other);
    fillPropertyTable(ui->tblCANID, properties(spnFields(), current, hasCurrent, other, hasOther), hasCurrent,
                      hasOther);
}

// Uses the shown line in mLine, which is 0 after compareWithLoaded. Sub-rows take their index from
// the parent object row.
void ProjectDiffDialog::on_treeWidget_itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    if (isObjectRow(item))
        showIndexProperties(mLine, ushort(rowKey(item)));
    else if (item->parent())
        showSubIndexProperties(mLine, ushort(rowKey(item->parent())), uchar(rowKey(item)));
}

void ProjectDiffDialog::on_treeWidget_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treeWidget_itemActivated(item, column);
}

void ProjectDiffDialog::on_treePGN_itemActivated(QTreeWidgetItem *item, int)
{
    // Group rows ("Transmit …" or "Receive …") carry no key and are ignored.
    if (!item || item->text(0).startsWith(QLatin1Char('T')) || item->text(0).startsWith(QLatin1Char('R')))
        return;
    // The direction comes from the group above: the parent for a PGN row, and the grandparent for
    // an SPN row.
    if (isObjectRow(item))
        showPGNProperties(mLine, int(rowKey(item)), groupDirection(item->parent()));
    else if (item->parent())
        showSPNProperties(mLine, int(rowKey(item->parent())), int(rowKey(item)),
                          groupDirection(item->parent()->parent()));
}

void ProjectDiffDialog::on_treePGN_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treePGN_itemActivated(item, column);
}

void ProjectDiffDialog::on_treeCANID_itemActivated(QTreeWidgetItem *item, int)
{
    // Group rows are skipped just as in the PGN tree.
    if (!item || item->text(0).startsWith(QLatin1Char('T')) || item->text(0).startsWith(QLatin1Char('R')))
        return;
    if (isObjectRow(item))
        showCANIDProperties(mLine, int(rowKey(item)), groupDirection(item->parent()));
    else if (item->parent())
        showDataElementProperties(mLine, int(rowKey(item->parent())), int(rowKey(item)),
                                  groupDirection(item->parent()->parent()));
}

void ProjectDiffDialog::on_treeCANID_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treeCANID_itemActivated(item, column);
}

void ProjectDiffDialog::runMenu(QMenu *menu, QWidget *viewport, const QPoint &position)
{
    // Maps the viewport-relative click position to screen coordinates. exec blocks until the menu
    // closes.
    menu->exec(viewport->mapToGlobal(position));
}

void ProjectDiffDialog::on_treeWidget_customContextMenuRequested(const QPoint &position)
{
    // No menu appears in the wizard until expert mode is on.
    if (mWizardMode && !mExpertMode)
        return;
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item)
        return;
    const QString text = item->text(0);
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("treeMenu"));
    // Re-enabled every time, because an earlier "different" object row may have left it disabled.
    mActionImport->setEnabled(true);
    // Rows found only in the other project can be imported. Rows found only locally can be
    // deleted.
    if (text.endsWith(QLatin1String("other")) || text.endsWith(QLatin1String("added"))) {
        menu.addAction(mActionImport);
    } else if (text.endsWith(QLatin1String("current")) || text.endsWith(QLatin1String("removed"))) {
        menu.addAction(mActionDelete);
    } else if (text.endsWith(QLatin1String("different"))) {
        // In the wizard an object is taken over whole only on purpose, through "(complete)".
        mActionImport->setEnabled(!(mWizardMode && isObjectRow(item)));
        menu.addAction(mActionImport);
        if (mExpertMode)
            menu.addAction(mActionImportComplete);
    } else if (mWizardMode && mExpertMode) {
        menu.addAction(mActionImportComplete);
    } else {
        return;
    }
    runMenu(&menu, ui->treeWidget->viewport(), position);
}

void ProjectDiffDialog::on_tblGeneralSettings_customContextMenuRequested(const QPoint &position)
{
    if (mWizardMode && !mExpertMode)
        return;
    // Uses the current row, not the clicked position, so the row must already be selected.
    const int currentRow = ui->tblGeneralSettings->currentRow();
    qDebug() << "currentRow : " << currentRow;
    const QTableWidgetItem *mark = ui->tblGeneralSettings->item(currentRow, 1);
    // Only rows that fillSettingsTable marked as differing offer a takeover.
    if (!mark || mark->data(Qt::UserRole).toInt() != 1)
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("settingsMenu"));
    menu.addAction(mActionTakeOver);
    runMenu(&menu, ui->tblGeneralSettings->viewport(), position);
}

void ProjectDiffDialog::importItem()
{
    // In the wizard, the local name, default value, description and user-change flag are kept on
    // import; outside the wizard the whole record is copied.
    importSelected(mWizardMode);
}

void ProjectDiffDialog::importItemDefault()
{
    // Always copies the other project's record in full.
    importSelected(false);
}

// Works on the current tree row and changes only mDatabase. The trees keep their old rows until
// the next compare.
void ProjectDiffDialog::importSelected(bool keepLocalFields)
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !mDatabase || !mOtherDatabase)
        return;
    // An object row copies the whole object, and keepLocalFields has no effect there.
    if (isObjectRow(item)) {
        const ushort index = ushort(rowKey(item));
        if (!mDatabase->copyIndexFrom(mOtherDatabase, mLine, index, mLine, index, true))
            reportFailure(tr("Object 0x%1 could not be imported from the other project.").arg(hexIndex(index)));
        return;
    }
    if (!item->parent())
        return;
    const ushort index = ushort(rowKey(item->parent()));
    const uchar subIndex = uchar(rowKey(item));
    ObjectDataBase::SUBINDEX_DATA_T imported;
    ObjectDataBase::SUBINDEX_DATA_T local;
    // A sub-index that cannot be read from the other project stops the import before anything
    // local is touched.
    if (!mOtherDatabase->getSubIndex(mLine, index, subIndex, imported)) {
        reportFailure(tr("Sub-index %1 of object 0x%2 could not be read from the other project.")
                          .arg(subIndex)
                          .arg(hexIndex(index)));
        return;
    }
    const bool hadLocal = mDatabase->getSubIndex(mLine, index, subIndex, local);
    if (keepLocalFields && hadLocal) {
        imported.name = local.name;
        imported.defaultvalue = local.defaultvalue;
        imported.description = local.description;
        imported.changedbyuser = local.changedbyuser;
    }
    // Replaced whole or not at all: the local sub-object is never lost.
    const bool replaced = mDatabase->runInTransaction([&]() {
        // The local sub-index is deleted only if it exists, and the add then inserts the imported
        // record.
        return (!hadLocal || mDatabase->deleteSubIndex(mLine, index, subIndex, false))
               && mDatabase->addSubIndex(mLine, index, subIndex, imported);
    });
    if (!replaced)
        reportFailure(tr("Sub-index %1 of object 0x%2 could not be imported from the other project.")
                          .arg(subIndex)
                          .arg(hexIndex(index)));
}

// Deletes without asking. Object rows delete the whole object and sub-rows one sub-index; the
// trees are not rebuilt here.
void ProjectDiffDialog::deleteItem()
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !mDatabase)
        return;
    if (isObjectRow(item)) {
        const ushort index = ushort(rowKey(item));
        if (!mDatabase->deleteIndex(mLine, index, false))
            reportFailure(tr("Object 0x%1 could not be deleted.").arg(hexIndex(index)));
    } else if (item->parent()) {
        const ushort index = ushort(rowKey(item->parent()));
        const uchar subIndex = uchar(rowKey(item));
        if (!mDatabase->deleteSubIndex(mLine, index, subIndex, false))
            reportFailure(tr("Sub-index %1 of object 0x%2 could not be deleted.").arg(subIndex).arg(hexIndex(index)));
    }
}

void ProjectDiffDialog::reportFailure(const QString &text)
{
    // Appends the local database's last error to the message when there is one.
    const QString reason = mDatabase ? mDatabase->getLastError() : QString();
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         reason.isEmpty() ? text : text + QLatin1Char(' ') + reason);
}

void ProjectDiffDialog::takeOverSetting()
{
    // Takes the selected row's raw name from column 0 and the other project's value from column 2.
    const int currentRow = ui->tblGeneralSettings->currentRow();
    const QTableWidgetItem *key = ui->tblGeneralSettings->item(currentRow, 0);
    const QTableWidgetItem *value = ui->tblGeneralSettings->item(currentRow, 2);
    if (!key || !value || !mDatabase || !mOtherDatabase)
        return;
    if (!mDatabase->setGeneralSetting(key->data(Qt::UserRole).toString(), value->text()))
        reportFailure(tr("The setting %1 could not be taken from the other project.").arg(key->text()));
    // Rebuilds every view for mLine even after a failed write. The count then covers only that
    // line, and the row taken over becomes equal and hidden.
    mDifferenceCount = 0;
    updateObjectTree();
    updatePgnTree();
    updateGeneralSettingsTable();
    updateCanIdTree();
}
