/*
 * Shows the objects of one line of the project database as a tree of segments, objects and
 * sub-objects, with one editor widget in the right pane of a splitter. Activating a tree item
 * saves and replaces that editor; the number the editor needs is parsed back out of the item's
 * text, which is built by objectPrefix and subObjectPrefix. Change sets from the database patch
 * single items, while a line change or a project replacement rebuilds the whole tree through
 * updateAllTree. The edit gate decides which items the delete, duplicate, copy, cut and paste
 * commands may touch.
 */
#include "objectdictionaryform.h"

#include "emtytreeform.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "subindexform.h"
#include "guihelper.h"
#include "helper.h"
#include "vorlintreewidget.h"

#include <QColor>
#include <QDebug>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One top-level group of the tree: a translatable caption and an inclusive index range.
struct Segment
{
    const char *title;
    quint16 first;
    quint16 last;
};

// Order matters: rows 0 to 2 match SegmentKind, and rows 3 and 4 are the variable segments, which
// appear only when they hold objects.
const Segment segmentTable[5] = {
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Communication Segment"), 0x1000, 0x1FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Manufacturer Segment"), 0x2000, 0x5FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Device Profile Segment"), 0x6000, 0x9FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Network Variable Segment"), 0xA000, 0xAFFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "CANopen Gateway Variable Segment"), 0xB000, 0xBFFF},
};
// Row numbers of the variable segments in segmentTable; addObjectItems and updateAllTree treat
// every row from networkVariableSegment on as a variable segment.
constexpr int networkVariableSegment = 3;
constexpr int gatewayVariableSegment = 4;
// Delay before the full rebuild that refreshIndexItem schedules when the first object of a
// variable segment appears.
constexpr int rebuildDelayMs = 200;
// Same inclusive range as the manufacturer row of segmentTable; used by the edit gate and to
// decide whether an editor opens writable.
constexpr quint16 manufacturerFirst = 0x2000;
constexpr quint16 manufacturerLast = 0x5FFF;

// Foreground of an object by its device class; "man" is coloured only in the communication
// segment of a full rebuild.
bool deviceClassColour(const QString &deviceClass, bool withMan, QColor &colour)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("ebc"), QColor(255, 0, 0)},     {QStringLiteral("bat"), QColor(0, 0, 255)},
        {QStringLiteral("vc"), QColor(0, 155, 155)},    {QStringLiteral("sec"), QColor(150, 155, 0)},
        {QStringLiteral("act"), QColor(0, 255, 0)},     {QStringLiteral("mcu"), QColor(100, 100, 100)},
        {QStringLiteral("lmd"), QColor(130, 170, 50)},  {QStringLiteral("hmi"), QColor(170, 130, 30)},
        {QStringLiteral("manup"), QColor(209, 21, 133)}, {QStringLiteral("manua"), QColor(255, 21, 113)},
    };
    // The "man" case is checked before the table lookup, so it wins only when withMan is set;
    // otherwise "man" has no entry and yields false.
    if (withMan && deviceClass == QLatin1String("man")) {
        colour = QColor(199, 21, 133);
        return true;
    }
    const auto it = colours.constFind(deviceClass);
    if (it == colours.constEnd())
        return false;
    colour = *it;
    return true;
}

// Lower-case hexadecimal padded to four digits, e.g. 0x1A00 gives "0x1a00". The fixed width makes
// string order equal numeric order, which sortChildren in refreshIndexItem relies on.
QString objectPrefix(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

// Decimal with its separator, e.g. 3 gives "3 - ". The separator keeps "1 - " from matching "11 -
// " in the startsWith searches.
QString subObjectPrefix(quint8 subIndex)
{
    return QStringLiteral("%1 - ").arg(subIndex);
}

} // namespace

// The widget tree is built by hand. The object names "treeWidget" and "leFilter" must stay as they
// are, because connectSlotsByName uses them to connect the on_treeWidget_* and on_leFilter_*
// slots.
ObjectDictionaryForm::ObjectDictionaryForm(QWidget *parent)
    : BaseMainForm(parent)
{
    setWindowTitle(tr("Form"));
    resize(606, 625);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_4"));
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(splitter);

    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leFilter = new QLineEdit(left);
    leFilter->setObjectName(QStringLiteral("leFilter"));
    leFilter->setPlaceholderText(tr("Type here to filter"));
    GuiHelper::enableClearButton(leFilter, tr("Clear filter"));
    leFilter->setAccessibleName(tr("Filter"));
    leFilter->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,75);"));
    QPalette palette = leFilter->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(group, role, QColor(255, 255, 255, 75));
        palette.setColor(group, QPalette::Highlight,
                         group == QPalette::Disabled ? QColor(51, 153, 255) : QColor(167, 222, 255));
    }
    leFilter->setPalette(palette);
    leftLayout->addWidget(leFilter);
    treeWidget = new VorlinTreeWidget(left);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setAccessibleName(tr("Object Dictionary"));
    treeWidget->setFont(QFont(QStringLiteral("Courier New"), 10));
    treeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeWidget->setHeaderLabel(tr("Object Dictionary"));
    leftLayout->addWidget(treeWidget);
    // Runs after both named children exist; a child created later would not be connected.
    QMetaObject::connectSlotsByName(this);

    setContextMenuPolicy(Qt::CustomContextMenu);
    // Index 1 of the splitter is the editor slot that treeForm() reads; it starts with an empty
    // placeholder so that slot is never empty.
    splitter->addWidget(new EmtyTreeForm(this));
    splitter->setSizes({300});
    splitter->setStretchFactor(1, 2);

    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeWidget, &QWidget::customContextMenuRequested, this, &ObjectDictionaryForm::displayContextMenu);
    createActions();

    treeWidget->installEventFilter(this);
    treeWidget->addHeaderMenu();
}

ObjectDictionaryForm::~ObjectDictionaryForm()
{
    // Pending edits in the editor are written before it is deleted. segmentForm is a QPointer, so
    // it is already null if the segment form was the editor just deleted.
    if (auto *form = treeForm()) {
        form->saveData();
        delete form;
    }
    delete segmentForm;
}

bool ObjectDictionaryForm::setProfileDatabase(ObjectDataBase *db)
{
    // A null database is refused, and the previous profile database stays in use.
    if (!db)
        return false;
    profileDatabase = db;
    return true;
}

bool ObjectDictionaryForm::passesEditGate(quint16 index) const
{
    // Example: in expert mode 0x1000 passes and 0 does not; outside it only 0x2000..0x5FFF pass.
    if (expertMode)
        return index != 0;
    return isManufacturerIndex(index);
}

BaseTreeForm *ObjectDictionaryForm::treeForm() const
{
    // Null when the right pane holds a widget that is not a BaseTreeForm.
    return qobject_cast<BaseTreeForm *>(splitter->widget(1));
}

quint16 ObjectDictionaryForm::indexFromItemText(const QString &text)
{
    // Only the first word counts: "0x2000 - Name" yields "0x2000" and "3 - Name" yields "3".
    // Values above 0xFFFF and unparsable words both give 0.
    const QString word = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    bool ok = false;
    const quint32 value = Helper::toUInt32(word, &ok);
    return ok && value <= 0xFFFF ? quint16(value) : 0;
}

int ObjectDictionaryForm::currentItemKind() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return NoItem;
    // Top-level items are always segments. Below them, only object texts start with "0x", so every
    // other child is taken for a sub-object.
    if (!item->parent())
        return SegmentItem;
    return item->text(0).startsWith(QLatin1String("0x")) ? ObjectItem : SubObjectItem;
}

quint16 ObjectDictionaryForm::currentItemIndex() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    // For a sub-object item this is its sub-index, not its object's index.
    return item ? indexFromItemText(item->text(0)) : 0;
}

void ObjectDictionaryForm::lineHandle(quint8 line)
{
    // The editor is saved here because updateAllTree discards it without saving.
    currentLine = line;
    saveData();
    updateAllTree();
}

void ObjectDictionaryForm::handleExpertMode(bool active)
{
    // Closing the editor makes the next editor be created with the new mode, since the writable
    // flag is fixed in init.
    expertMode = active;
    closeTreeForm();
}

void ObjectDictionaryForm::saveData()
{
    if (auto *form = treeForm())
        form->saveData();
}

// ---- the editor at the right ----------------------------------------------------------------

void ObjectDictionaryForm::releaseTreeForm(bool save)
{
    if (auto *form = treeForm()) {
        if (save)
            form->saveData();
        delete form;
    }
    // Resetting to 0 and 255 clears the "already shown" state, so the next showIndexForm or
    // showSubIndexForm call always opens a new editor. 255 stands for "no sub-index", the state of
    // an object editor.
    currentIndex = 0;
    currentSubIndex = 255;
}

void ObjectDictionaryForm::placeTreeForm(BaseTreeForm *form)
{
    // Whatever stands at the right goes; exactly one editor stays there.
    while (splitter->count() > 1)
        delete splitter->widget(1);
    splitter->addWidget(form);
}

void ObjectDictionaryForm::closeTreeForm()
{
    releaseTreeForm(true);
    placeTreeForm(new EmtyTreeForm(this));
}

void ObjectDictionaryForm::discardTreeForm()
{
    releaseTreeForm(false);
    placeTreeForm(new EmtyTreeForm(this));
}

QString ObjectDictionaryForm::openTabText() const
{
    // The QPointers become null once their form is deleted, so only a live editor gives its tab.
    // An object editor is preferred over a sub-object editor.
    if (indexForm)
        return indexForm->currentTabText();
    if (subIndexForm)
        return subIndexForm->currentTabText();
    return QString();
}

bool ObjectDictionaryForm::isManufacturerIndex(quint16 index)
{
    return index >= manufacturerFirst && index <= manufacturerLast;
}

bool ObjectDictionaryForm::metaDataSetting()
{
    return GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool();
}

void ObjectDictionaryForm::showIndexForm(quint16 index)
{
    // Skips the rebuild when this object's editor is already open, e.g. when a click and an
    // activation both reach on_treeWidget_itemActivated.
    if (currentIndex == index && currentSubIndex == 255)
        return;
    // Sizes and the open tab are read before releaseTreeForm deletes the old editor, so the new
    // one opens at the same width and on the same tab.
    const QList<int> sizes = splitter->sizes();
    const QString tab = openTabText();
    releaseTreeForm(true);
    auto *form = new IndexForm;
    indexForm = form;
    // The editor is writable in expert mode or for manufacturer indices, e.g. 0x2100 always and
    // 0x1000 only in expert mode.
    form->init(currentLine, index, database, expertMode || isManufacturerIndex(index), profileDatabase);
    form->setMetaDataVisible(metaDataSetting());
    placeTreeForm(form);
    form->loadData();
    form->selectTabByText(tab);
    // Set only after releaseTreeForm, which resets it; currentSubIndex stays 255 from that reset.
    currentIndex = index;
    splitter->setSizes(sizes);
}

void ObjectDictionaryForm::showSubIndexForm(quint16 index, quint8 subIndex)
{
    if (currentIndex == index && currentSubIndex == subIndex)
        return;
    const QList<int> sizes = splitter->sizes();
    QString tab;
    if (subIndexForm)
        tab = subIndexForm->currentTabText();
    else if (indexForm)
        tab = indexForm->currentTabText();
    releaseTreeForm(true);
    auto *form = new SubIndexForm;
    subIndexForm = form;
    form->init(currentLine, index, subIndex, database, expertMode || isManufacturerIndex(index));
    form->setMetaDataVisible(metaDataSetting());
    // Rarely used entries are hidden unless the "rarelyused" setting reads true.
    form->setHideRarelyUsed(
        !GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("rarelyused")).toBool());
    placeTreeForm(form);
    form->loadData();
    form->selectTabByText(tab);
    currentIndex = index;
    currentSubIndex = subIndex;
    splitter->setSizes(sizes);
}

// No short-circuit here: every activation of a segment item builds a new segment form.
// currentIndex stays 0 after the release.
void ObjectDictionaryForm::showSegmentForm(int kind)
{
    const QList<int> sizes = splitter->sizes();
    releaseTreeForm(true);
    auto *form = new ManufacturerSegmentForm;
    segmentForm = form;
    form->setProfileLoaded(profileLoaded);
    form->init(currentLine, database, profileDatabase, expertMode);
    // kind indexes segmentTable; only the three fixed segments reach here from
    // on_treeWidget_itemActivated.
    form->setSegmentStart(segmentTable[kind].first);
    // This form loads before it is placed in the splitter, unlike the object and sub-object
    // editors.
    form->loadData();
    placeTreeForm(form);
    splitter->setSizes(sizes);
}

// ---- tree activation, edit actions, navigation --------------------------------------------------

void ObjectDictionaryForm::on_treeWidget_itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const QString text = item->text(0);
    if (item->parent()) {
        if (text.startsWith(QLatin1String("0x"))) {
            // An object whose text yields 0 opens nothing.
            if (const quint16 index = indexFromItemText(text))
                showIndexForm(index);
            return;
        }
        bool ok = false;
        // A sub-object text such as "3 - Name" yields 3; its object index comes from the parent
        // item's text.
        const quint32 subIndex = Helper::toUInt32(text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), &ok);
        if (ok && subIndex <= 0xFF)
            showSubIndexForm(indexFromItemText(item->parent()->text(0)), quint8(subIndex));
        return;
    }
    // The two variable segment items open no editor.
    for (int kind : {CommunicationSegment, ManufacturerSegment, DeviceProfileSegment})
        if (item == segments[kind])
            showSegmentForm(kind);
}

void ObjectDictionaryForm::on_treeWidget_itemClicked(QTreeWidgetItem *item, int column)
{
    // Clicks take the same path as activation; the checks at the start of the show methods keep a
    // second call from reloading the editor.
    on_treeWidget_itemActivated(item, column);
}

void ObjectDictionaryForm::on_leFilter_textChanged(const QString &text)
{
    treeWidget->filterTree(text);
}

bool ObjectDictionaryForm::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in the tree is consumed here and runs the delete command, so the tree never
    // handles that key itself.
    if (watched == treeWidget && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        handleEditAction(Delete);
        return true;
    }
    return BaseMainForm::eventFilter(watched, event);
}

void ObjectDictionaryForm::handleEditAction(int action)
{
    const int kind = currentItemKind();
    // A sub-object item's number is its sub-index: outside expert mode no edit action reaches
    // sub-objects, and in expert mode none reaches sub-index 0.
    if ((kind != ObjectItem && kind != SubObjectItem) || !passesEditGate(currentItemIndex()))
        return;
    // Action codes outside the Copy to Duplicate range are ignored.
    if (action < Copy || action > Duplicate)
        return;
    // Focus and saveData come first, so edits pending in the editor are written before the command
    // changes the project.
    setFocus();
    saveData();
    const bool object = kind == ObjectItem;
    switch (action) {
    // Copy, Cut and Paste do nothing on sub-objects; Delete and Duplicate have a version for each
    // kind.
    case Copy:
        if (object)
            copyIndex();
        break;
    case Cut:
        if (object)
            cutIndex();
        break;
    case Paste:
        if (object)
            pasteIndex();
        break;
    case Delete:
        object ? deleteIndex() : deleteSub();
        break;
    case Duplicate:
        object ? duplicateIndex() : duplicateSub();
        break;
    default:
        break;
    }
}

QTreeWidgetItem *ObjectDictionaryForm::findObjectItem(quint16 index) const
{
    // The full prefix with its separator: a shorter index must not find a longer one.
    const QList<QTreeWidgetItem *> found = treeWidget->findItems(objectPrefix(index) + QLatin1Char(' '),
                                                                 Qt::MatchStartsWith | Qt::MatchRecursive);
    // Null when nothing matches. The recursive search also visits sub-objects, but their texts
    // never start with "0x".
    return found.value(0);
}

void ObjectDictionaryForm::gotoIndex(ushort index)
{
    // Gives both panes equal width, so the editor is visible after the jump.
    splitter->setSizes({100, 100});
    QTreeWidgetItem *item = findObjectItem(index);
    // An index that is not in the tree changes nothing besides the splitter sizes.
    if (!item)
        return;
    treeWidget->clearSelection();
    if (item->parent())
        item->parent()->setExpanded(true);
    item->setExpanded(true);
    item->setSelected(true);
    treeWidget->setCurrentItem(item);
    showIndexForm(index);
    treeWidget->setFocus();
}

void ObjectDictionaryForm::gotoSubIndex(ushort index, uchar subIndex)
{
    splitter->setSizes({100, 100});
    QTreeWidgetItem *item = findObjectItem(index);
    if (!item)
        return;
    treeWidget->clearSelection();
    if (item->parent())
        item->parent()->setExpanded(true);
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        bool ok = false;
        // Reads the decimal number before " - ", e.g. "12 - Name" yields 12.
        const quint32 number = Helper::toUInt32(child->text(0).section(QStringLiteral(" - "), 0, 0), &ok);
        if (ok && number == subIndex) {
            child->setSelected(true);
            treeWidget->setCurrentItem(child);
            break;
        }
    }
    // The sub-object editor opens even when no child with that number was found.
    showSubIndexForm(index, subIndex);
    treeWidget->setFocus();
    treeWidget->setFocusPolicy(Qt::StrongFocus);
}

// ---- change sets and the tree ------------------------------------------------------------------

void ObjectDictionaryForm::updateData(ObjectDataBase::ChangeSet modification)
{
    // A whole-project change concerns every line.
    if (modification.type == ObjectDataBase::ProjectReplaced) {
        updateAllTree();
        return;
    }
    // Change sets for other lines do not touch this tree.
    if (modification.line != currentLine)
        return;
    switch (modification.type) {
    case ObjectDataBase::IndexChanged:
        refreshIndexItem(modification.index);
        break;
    case ObjectDataBase::SubIndexChanged:
        refreshSubIndexItem(modification.index, modification.subIndex);
        break;
    case ObjectDataBase::IndexDeleted:
        // currentIndex is also set while a sub-object editor is open, so that editor is discarded
        // too. It is discarded without saving, because the object it edits is gone.
        if (modification.index == currentIndex)
            discardTreeForm();
        // Deleting the item also removes it from its parent; when it is not found, this deletes a
        // null pointer, which does nothing.
        delete findObjectItem(modification.index);
        break;
    case ObjectDataBase::SubIndexDeleted:
        removeSubIndexItem(modification.index, modification.subIndex);
        break;
    default:
        break;
    }
}

QString ObjectDictionaryForm::objectText(quint16 index, const QString &name) const
{
    return QStringLiteral("%1 - %2").arg(objectPrefix(index), name);
}

QString ObjectDictionaryForm::subObjectText(quint16 index, quint8 subIndex) const
{
    const QString name = database->getSubIndexName(currentLine, index, subIndex, true);
    return subObjectPrefix(subIndex) + Helper::substituteVariables(name, index, subIndex, 0);
}

void ObjectDictionaryForm::addObjectItems(QTreeWidgetItem *segment, quint16 from, quint16 to, int segmentNumber)
{
    // Names are substituted only in segments 0 to 2, and colours apply only to the communication
    // and device profile segments.
    const bool substitute = segmentNumber < networkVariableSegment;
    const bool coloured = segmentNumber == CommunicationSegment || segmentNumber == DeviceProfileSegment;
    QList<QTreeWidgetItem *> objects;
    const QList<quint16> indices = database->getIndexList(currentLine, from, to);
    objects.reserve(indices.size());
    for (const quint16 index : indices) {
        ObjectDataBase::INDEX_DATA_T record;
        database->getIndex(currentLine, index, record);
        // Items are built detached and added in one addChildren call per level rather than one at
        // a time.
        auto *item = new QTreeWidgetItem;
        item->setText(0, objectText(index, substitute ? Helper::substituteVariables(record.name, index, 0, 0)
                                                      : record.name));
        QColor colour;
        if (coloured && deviceClassColour(record.device_class, segmentNumber == CommunicationSegment, colour))
            item->setForeground(0, colour);
        QList<QTreeWidgetItem *> subObjects;
        for (const quint8 subIndex : database->getSubIndexList(currentLine, index, 0))
            subObjects.append(new QTreeWidgetItem(QStringList(subObjectText(index, subIndex))));
        item->addChildren(subObjects);
        objects.append(item);
    }
    segment->addChildren(objects);
}

void ObjectDictionaryForm::updateAllTree()
{
    qDebug() << Q_FUNC_INFO << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // Discarded without saving; callers that need pending edits written, such as lineHandle, save
    // first.
    discardTreeForm();
    treeWidget->clear();
    // clear() deleted the old segment items, so the pointers must not be used again.
    for (QTreeWidgetItem *&segment : segments)
        segment = nullptr;
    // With no database the tree stays empty.
    if (!database)
        return;
    // The substitution run and the sub-index name cache cover exactly this rebuild; the cache is
    // cleared at the end.
    Helper::beginSubstitutionRun();
    database->cacheSubIndexNames(currentLine, 0);
    for (int i = 0; i < 5; ++i) {
        const Segment &range = segmentTable[i];
        // An empty variable segment gets no item, and its entry in segments stays null.
        if (i >= networkVariableSegment && database->getIndexList(currentLine, range.first, range.last).isEmpty())
            continue;
        segments[i] = new QTreeWidgetItem(QStringList(tr(range.title)));
        treeWidget->addTopLevelItem(segments[i]);
        addObjectItems(segments[i], range.first, range.last, i);
    }
    database->clearSubIndexNameCache();
    qDebug() << Q_FUNC_INFO << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

bool ObjectDictionaryForm::segmentRange(const QTreeWidgetItem *item, quint16 &first, quint16 &last) const
{
    for (int i : {CommunicationSegment, ManufacturerSegment, DeviceProfileSegment}) {
        // The variable segments are not checked, so their items give false.
        if (item && item == segments[i]) {
            first = segmentTable[i].first;
            last = segmentTable[i].last;
            return true;
        }
    }
    return false;
}

QTreeWidgetItem *ObjectDictionaryForm::segmentItemFor(quint16 index) const
{
    // Null for indices outside 0x1000..0xBFFF and for a variable segment that has no item yet.
    for (int i = 0; i < 5; ++i)
        if (index >= segmentTable[i].first && index <= segmentTable[i].last)
            return segments[i];
    return nullptr;
}

void ObjectDictionaryForm::refreshIndexItem(quint16 index)
{
    // A change notification may reach the page while the user has edits pending in the form;
    // they are written first (the form writes only what differs from its load), so the reload
    // shows them together with the change instead of replacing them.
    if (auto *form = treeForm()) {
        form->saveData();
        form->loadData();
    }
    if (!database)
        return;
    ObjectDataBase::INDEX_DATA_T record;
    database->getIndex(currentLine, index, record);
    const QString text = objectText(index, Helper::substituteVariables(database->getIndexName(currentLine, index),
                                                                       index, 0, 0));
    QColor colour;
    // withMan is false here, so the "man" class is not coloured by an item refresh.
    const bool coloured = deviceClassColour(record.device_class, false, colour);
    if (QTreeWidgetItem *item = findObjectItem(index)) {
        item->setText(0, text);
        // An existing item keeps its old foreground when the class gives no colour.
        if (coloured)
            item->setForeground(0, colour);
        return;
    }
    const bool variableSegment = (index >= 0xA000 && index <= 0xBFFF);
    QTreeWidgetItem *segment = segmentItemFor(index);
    if (segment) {
        auto *item = new QTreeWidgetItem(segment, QStringList(text));
        if (coloured)
            item->setForeground(0, colour);
        // Keeps objects in index order, e.g. a new "0x1a00" sorts after "0x1800" and before
        // "0x2000".
        segment->sortChildren(0, Qt::AscendingOrder);
    }
    // The first object of a variable segment needs the segment itself: rebuild shortly after.
    if (variableSegment) {
        // The range is the one the index lies in: 0xA000..0xAFFF or 0xB000..0xBFFF.
        const quint16 first = index < 0xB000 ? 0xA000 : 0xB000;
        // A count of exactly 1 means the new object is alone and its segment had no item, so
        // segmentItemFor found none. The timer belongs to this form, so a destroyed form skips the
        // rebuild.
        if (database->getIndexList(currentLine, first, first + 0x0FFF).size() == 1)
            QTimer::singleShot(rebuildDelayMs, this, &ObjectDictionaryForm::updateAllTree);
    }
}

void ObjectDictionaryForm::refreshSubIndexItem(quint16 index, quint8 subIndex)
{
    QTreeWidgetItem *object = findObjectItem(index);
    if (!object || !database)
        return;
    const QString text = subObjectText(index, subIndex);
    const QString prefix = subObjectPrefix(subIndex);
    for (int i = 0; i < object->childCount(); ++i) {
        // The prefix includes the separator, so sub-index 1 does not match the item for 11.
        if (object->child(i)->text(0).startsWith(prefix)) {
            object->child(i)->setText(0, text);
            return;
        }
    }
    // After the nearest lower sub-index shown; first when there is none.
    for (int lower = int(subIndex) - 1; lower >= 0 && lower >= int(subIndex) - 249; --lower) {
        const QString lowerPrefix = subObjectPrefix(quint8(lower));
        for (int i = 0; i < object->childCount(); ++i) {
            if (object->child(i)->text(0).startsWith(lowerPrefix)) {
                object->insertChild(i + 1, new QTreeWidgetItem(QStringList(text)));
                return;
            }
        }
    }
    // Reached when no lower sub-index is shown, e.g. a new sub-index 0.
    object->insertChild(0, new QTreeWidgetItem(QStringList(text)));
}

void ObjectDictionaryForm::removeSubIndexItem(quint16 index, quint8 subIndex)
{
    QTreeWidgetItem *object = findObjectItem(index);
    if (!object)
        return;
    const QString prefix = subObjectPrefix(subIndex);
    for (int i = 0; i < object->childCount(); ++i) {
        if (object->child(i)->text(0).startsWith(prefix)) {
            // takeChild detaches the item before it is deleted; only the first match is removed.
            delete object->takeChild(i);
            return;
        }
    }
}
