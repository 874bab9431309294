#include "manufacturersegmentform.h"

#include "baseobjectmask.h"
#include "emergenyservicemaskform.h"
#include "heartbeatservicemaskform.h"
#include "nmtmastermaskform.h"
#include "nodeguardingservicemaskform.h"
#include "pdoservicemaskform.h"
#include "sdoclientmaskform.h"
#include "srdoservicemaskform.h"
#include "syncservicemaskform.h"
#include "timecobidmaskform.h"

#include "odlane/canopentypes.h"
#include "guihelper.h"
#include "helper.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Line of the profile database that the import list reads from and that copies are taken from.
constexpr quint8 profileLine = 255;
// Manual additions below 0x2000 are refused. Imports outside 0x2000..0x5FFF, and new objects from
// 0x6000 up, need expert mode.
constexpr quint16 manufacturerFirst = 0x2000;
constexpr quint16 manufacturerLast = 0x5FFF;
constexpr quint16 deviceProfileFirst = 0x6000;
constexpr int addButtonWidth = 190;

// Shared builder for the plain Add buttons, so both get the same fixed width as the command link
// button.
QPushButton *addButton(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *button = new QPushButton(ManufacturerSegmentForm::tr("Add"), parent);
    button->setObjectName(name);
    button->setFixedWidth(addButtonWidth);
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace

ManufacturerSegmentForm::ManufacturerSegmentForm(QWidget *parent)
    : BaseTreeForm(parent)
{
    buildWidgets();
    // Runs after buildWidgets because the on_<objectName>_<signal> slots only connect to children
    // whose object names are already set.
    QMetaObject::connectSlotsByName(this);
}

ManufacturerSegmentForm::~ManufacturerSegmentForm() = default;

void ManufacturerSegmentForm::buildWidgets()
{
    setObjectName(QStringLiteral("ManufacturerSegmentForm"));
    resize(414, 680);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch();
    auto *title = new QLabel(tr("Object Dictionary "), this);
    title->setObjectName(QStringLiteral("label"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    auto *groupBox = new QGroupBox(tr("Add new object"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *newLayout = new QVBoxLayout(groupBox);
    auto *newRow = new QHBoxLayout;
    // The placeholder index is replaced by loadData with the next free index.
    lineEdit = new QLineEdit(QStringLiteral("0x3000"), groupBox);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setAccessibleName(tr("New object index"));
    newRow->addWidget(lineEdit);
    comboBox = new QComboBox(groupBox);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setAccessibleName(tr("New object type"));
    // The object code rides along as item data, so a translated caption still gives the code.
    comboBox->addItem(tr("Variable"), int(CANopen::OC_VAR));
    comboBox->addItem(tr("Record"), int(CANopen::OC_RECORD));
    comboBox->addItem(tr("Array"), int(CANopen::OC_ARRAY));
    newRow->addWidget(comboBox);
    commandLinkButton = new QCommandLinkButton(tr("Add"), groupBox);
    commandLinkButton->setObjectName(QStringLiteral("commandLinkButton"));
    commandLinkButton->setFixedWidth(addButtonWidth);
    commandLinkButton->setAccessibleName(tr("Add new object"));
    newRow->addWidget(commandLinkButton);
    newLayout->addLayout(newRow);
    label_2 = new QLabel(groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    QFont small = label_2->font();
    small.setPointSize(8);
    label_2->setFont(small);
    newLayout->addWidget(label_2);
    layout->addWidget(groupBox);

    groupBox_2 = new QGroupBox(tr("Add imported object"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *importLayout = new QVBoxLayout(groupBox_2);
    lblLastFileName = new QLabel(groupBox_2);
    lblLastFileName->setObjectName(QStringLiteral("lblLastFileName"));
    importLayout->addWidget(lblLastFileName);
    auto *importRow = new QHBoxLayout;
    cbObjectList = new QComboBox(groupBox_2);
    cbObjectList->setObjectName(QStringLiteral("cbObjectList"));
    cbObjectList->setMinimumWidth(150);
    cbObjectList->setAccessibleName(tr("Imported object"));
    importRow->addWidget(cbObjectList);
    btnAdd = addButton(groupBox_2, QStringLiteral("btnAdd"), tr("Add imported object"));
    importRow->addWidget(btnAdd);
    importLayout->addLayout(importRow);
    layout->addWidget(groupBox_2);

    auto *groupBox_3 = new QGroupBox(tr("Add CANopen service"), this);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox_3->setMinimumHeight(280);
    auto *serviceLayout = new QVBoxLayout(groupBox_3);
    auto *serviceRow = new QHBoxLayout;
    cbCoService = new QComboBox(groupBox_3);
    cbCoService->setObjectName(QStringLiteral("cbCoService"));
    cbCoService->setAccessibleName(tr("CANopen service"));
    serviceRow->addWidget(cbCoService);
    btnAddService = addButton(groupBox_3, QStringLiteral("btnAddService"), tr("Add CANopen service"));
    serviceRow->addWidget(btnAddService);
    serviceLayout->addLayout(serviceRow);
    auto *line = new QFrame(groupBox_3);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    serviceLayout->addWidget(line);
    stackedWidget = new QStackedWidget(groupBox_3);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Page shown until a service is chosen. serviceCreator finds no BaseObjectMask here and
    // returns null.
    auto *emptyPage = new QWidget(stackedWidget);
    emptyPage->setObjectName(QStringLiteral("page_2"));
    stackedWidget->addWidget(emptyPage);
    serviceLayout->addWidget(stackedWidget);
    layout->addWidget(groupBox_3);

    layout->addStretch();
}

QStringList ManufacturerSegmentForm::serviceNames()
{
    // The order fixes the service combo's order. Each name except "-" must match a key in
    // serviceCreators, or choosing it shows nothing.
    return {QStringLiteral("-"),           QStringLiteral("PDO"),           QStringLiteral("Heartbeat"),
            QStringLiteral("SYNC"),        QStringLiteral("SDO Client"),    QStringLiteral("Node Guarding"),
            QStringLiteral("Time Stamp"),  QStringLiteral("Emergency"),     QStringLiteral("NMT master inhibit time"),
            QStringLiteral("SRDO")};
}

namespace {

using CreatorFactory = BaseObjectMask *(*)(QWidget *);

// The service creators by the name the service list shows.
const QHash<QString, CreatorFactory> &serviceCreators()
{
    // Function-local static: the table is built once, on first use.
    static const QHash<QString, CreatorFactory> creators = {
        {QStringLiteral("PDO"), [](QWidget *parent) -> BaseObjectMask * { return new PDOServiceMaskForm(parent); }},
        {QStringLiteral("Heartbeat"), [](QWidget *parent) -> BaseObjectMask * { return new HeartbeatServiceMaskForm(parent); }},
        {QStringLiteral("SYNC"), [](QWidget *parent) -> BaseObjectMask * { return new SyncServiceMaskForm(parent); }},
        {QStringLiteral("SDO Client"), [](QWidget *parent) -> BaseObjectMask * { return new SDOClientMaskForm(parent); }},
        {QStringLiteral("Node Guarding"), [](QWidget *parent) -> BaseObjectMask * { return new NodeGuardingServiceMaskForm(parent); }},
        {QStringLiteral("Time Stamp"), [](QWidget *parent) -> BaseObjectMask * { return new TimeCobIdMaskForm(parent); }},
        {QStringLiteral("Emergency"), [](QWidget *parent) -> BaseObjectMask * { return new EmergenyServiceMaskForm(parent); }},
        {QStringLiteral("NMT master inhibit time"), [](QWidget *parent) -> BaseObjectMask * { return new NMTMasterMaskForm(parent); }},
        {QStringLiteral("SRDO"), [](QWidget *parent) -> BaseObjectMask * { return new SRDOServiceMaskForm(parent); }},
    };
    return creators;
}

} // namespace

BaseObjectMask *ManufacturerSegmentForm::createServiceCreator(const QString &service, QWidget *parent)
{
    // Any name missing from the table, such as "-", yields a null function pointer and so a null
    // creator.
    const CreatorFactory create = serviceCreators().value(service);
    return create ? create(parent) : nullptr;
}

BaseObjectMask *ManufacturerSegmentForm::serviceCreator() const
{
    // Only page 0 is checked. After a service is activated, the creator is the only page left in
    // the stack.
    return stackedWidget->count() > 0 ? qobject_cast<BaseObjectMask *>(stackedWidget->widget(0)) : nullptr;
}

bool ManufacturerSegmentForm::init(quint8 formLine, ObjectDataBase *db, ObjectDataBase *profileDb, bool expert)
{
    // The fields are stored before fillObjectList, which reads profileDatabase.
    line = formLine;
    database = db;
    profileDatabase = profileDb;
    expertFlag = expert;
    fillObjectList();
    // Cleared first so that a repeated init does not duplicate the services.
    cbCoService->clear();
    cbCoService->addItems(serviceNames());
    return true;
}

void ManufacturerSegmentForm::fillObjectList()
{
    cbObjectList->clear();
    // Until the profile has been read the list stays empty, its group open for the next load.
    if (!profileLoaded || !profileDatabase)
        return;
    // Every index from 0x1000 up that the profile line holds.
    const QList<quint16> indices = profileDatabase->getIndexList(profileLine, 0x1000, 0xFFFF);
    for (const quint16 index : indices)
        cbObjectList->addItem(tr("0x%1 - ").arg(index, 4, 16, QLatin1Char('0'))
                                  + profileDatabase->getIndexName(profileLine, index),
                              int(index));
    // With a loaded profile that lists nothing, the import group is disabled and the path label
    // stays unchanged.
    if (indices.isEmpty()) {
        groupBox_2->setEnabled(false);
        return;
    }
    lblLastFileName->setText(GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("importpath")).toString());
}

bool ManufacturerSegmentForm::loadData()
{
    // Without a database no index is proposed and false is returned.
    if (!database)
        return false;
    // The search starts at segmentStart, 0x2000 unless setSegmentStart changed it.
    const quint16 next = database->getNextFreeIndex(line, segmentStart);
    lineEdit->setText(tr("0x%1").arg(next, 4, 16, QLatin1Char('0')));
    return true;
}

void ManufacturerSegmentForm::warn(const QString &text)
{
    // Modal box titled with the application name; it blocks until OK is pressed.
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void ManufacturerSegmentForm::on_commandLinkButton_clicked()
{
    if (!database)
        return;
    bool ok = false;
    // A text that fails to parse, or exceeds 0xFFFF, leaves ok false, and the index is then not
    // used.
    const auto index = quint16(Helper::toUnsignedAtMost(lineEdit->text(), 0xFFFF, &ok));
    if (!ok) {
        warn(tr("The index %1 is refused: an index is a number from 0x0001 to 0xFFFF (1 to 65535).")
                 .arg(lineEdit->text().trimmed()));
        return;
    }
    // For example 0x1800 is refused here; 0x2000 is the first accepted index.
    if (index < manufacturerFirst) {
        warn(tr("It is not allowed to add an index in the communication segment manually. Please use 'add service' or import an object."));
        return;
    }
    // The object code comes from the item data, not from the translated caption.
    const auto objectCode = qint32(comboBox->currentData().toInt());
    // For example 0x6000 and 0xA000 need expert mode, while 0x5FFF does not.
    if (index >= deviceProfileFirst && !expertFlag) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }

    // A new object never lands on an existing one: its left-over sub-objects would stay.
    if (database->hasIndex(line, index)) {
        warn(tr("The object 0x%1 exists already. Choose a free index.").arg(index, 4, 16, QLatin1Char('0')));
        return;
    }

    // A default object carrying only the chosen object code.
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = objectCode;
    bool written = database->addIndex(line, index, object);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // Each call is placed before "&& written" so it still runs after an earlier failure.
    // Short-circuiting would skip it.
    written = database->addSubIndex(line, index, 0, sub) && written;
    // A variable keeps just the default sub-index 0. A record or array gets a count entry and one
    // member.
    if (objectCode == CANopen::OC_RECORD || objectCode == CANopen::OC_ARRAY) {
        sub.name = tr("Highest sub-index supported");
        sub.datatype = CAN::DT_UNSIGNED8;
        sub.defaultvalue = QStringLiteral("1");
        sub.lowlimit = QStringLiteral("0");
        sub.uplimit = QStringLiteral("255");
        sub.implementation = 1;
        // Sub-index 0 is written a second time, now with the count fields: UNSIGNED8, default 1,
        // limits 0..255, implementation 1.
        written = database->addSubIndex(line, index, 0, sub) && written;
        // Sub-index 1 reuses the same struct, so it keeps UNSIGNED8 and limits 0..255 but gets no
        // default and implementation 0.
        sub.name = tr("Subindex 1");
        sub.defaultvalue.clear();
        sub.implementation = 0;
        written = database->addSubIndex(line, index, 1, sub) && written;
    }
    // One warning covers all writes and shows only the database's last error.
    if (!written)
        warn(tr("The object 0x%1 could not be written completely: %2")
                 .arg(index, 4, 16, QLatin1Char('0'))
                 .arg(database->getLastError()));
}

// Examples: 0x1003, 0x13FF, 0x1600 and 0x1BFF return true. 0x1400, 0x1380 and 0x13FE return false.
bool ManufacturerSegmentForm::keepsImportedCount(quint16 index)
{
    return index == 0x1003 || (index >= 0x1381 && index <= 0x13FD) || index == 0x13FF
           || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

void ManufacturerSegmentForm::on_btnAdd_clicked()
{
    // Nothing happens without both databases or with an empty import list.
    if (!database || !profileDatabase || cbObjectList->count() == 0)
        return;
    const auto index = quint16(cbObjectList->currentData().toUInt());
    // Outside expert mode, only imports within 0x2000..0x5FFF are allowed.
    if (!expertFlag && (index < manufacturerFirst || index > manufacturerLast)) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }
    // The object is copied from the profile line to the same index on this form's line.
    if (!database->copyIndexFrom(profileDatabase, profileLine, index, line, index, true)) {
        warn(tr("The object 0x%1 could not be copied: %2")
                 .arg(index, 4, 16, QLatin1Char('0'))
                 .arg(database->getLastError()));
        return;
    }
    ObjectDataBase::INDEX_DATA_T object;
    // The copy is read back to learn its object code. If the read fails, the count is left as
    // copied.
    if (!database->getIndex(line, index, object))
        return;
    const QList<quint8> subs = database->getSubIndexList(line, index);
    // Variables, objects without sub-indices and objects matched by keepsImportedCount keep the
    // count exactly as copied.
    if ((object.objecttype != CANopen::OC_ARRAY && object.objecttype != CANopen::OC_RECORD) || subs.isEmpty()
        || keepsImportedCount(index))
        return;
    // The count becomes the last entry of the sub-index list. For a list of 0, 1, 2 and 5 the
    // default of sub-index 0 becomes "5".
    bool written = database->setSubIndexDefaultValue(line, index, 0, QString::number(subs.last()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // A sub-index 0 whose implementation is 3 is left as it is. Any other value is set to 1 and
    // written back.
    if (database->getSubIndex(line, index, 0, sub) && sub.implementation != 3) {
        sub.implementation = 1;
        written = database->addSubIndex(line, index, 0, sub) && written;
    }
    if (!written)
        warn(tr("The entry count of object 0x%1 could not be written: %2")
                 .arg(index, 4, 16, QLatin1Char('0'))
                 .arg(database->getLastError()));
}

void ManufacturerSegmentForm::on_cbCoService_textActivated(const QString &text)
{
    // The empty start page stays a hidden child; a creator shown before goes.
    while (stackedWidget->count() > 0) {
        QWidget *page = stackedWidget->widget(0);
        stackedWidget->removeWidget(page);
        // Only creator pages are destroyed. deleteLater defers the deletion until control returns
        // to the event loop.
        if (qobject_cast<BaseObjectMask *>(page)) {
            page->hide();
            page->deleteLater();
        }
    }
    BaseObjectMask *creator = createServiceCreator(text, this);
    // Choosing "-" leaves the stack empty, so serviceCreator then returns null.
    if (!creator)
        return;
    // Database, line, expert flag and service mode are all set before loadData, which reads them.
    creator->setDatabase(database);
    creator->setLine(line);
    creator->setExpertFlag(expertFlag);
    creator->setServiceMode(true);
    creator->loadData();
    stackedWidget->addWidget(creator);
    stackedWidget->setCurrentWidget(creator);
}

void ManufacturerSegmentForm::on_btnAddService_clicked()
{
    // Services can only be added in expert mode, whatever creator is shown.
    if (!expertFlag) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }
    // Nothing happens while no creator is shown. The result of saveData is ignored.
    if (BaseObjectMask *creator = serviceCreator())
        creator->saveData();
}
