/*
 * Creates every editor page once, as a child of the owner, and moves the pages in and out of the
 * tool box as the line on screen changes type. The constructor replaces the tool box's placeholder
 * with the EnergyBus page (in that edition only) and Common Settings, which stay put;
 * showPagesForLine appends behind them the pages for one line's type. setDatabase and setLine give
 * each page the project and the line. pageActivated, flush and catchUp drive the pages' save and
 * update calls through BaseMainForm. The page members are QPointers, so a destroyed page reads as
 * null.
 */
#include "linepages.h"

#include "canopenstacksettingsformv4.h"
#include "cansignalform.h"
#include "devicedescriptionform.h"
#include "generalsettingsform3.h"
#include "generatoroutputform.h"
#include "helper.h"
#include "j1939settingsform.h"
#include "j1939signalform.h"
#include "objectdictionaryform.h"
#include "ombrel.h"
#include "shelledition.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Multi-line projects are the rule: the dictionary page shows the line selection's line.
constexpr bool multiLine = true;

} // namespace

LinePages::LinePages(QToolBox *toolBox, QToolButton *typeButton, QWidget *owner)
    : QObject(owner)
    , toolBox(toolBox)
    , typeButton(typeButton)
    , owner(owner)
{
    // The object name is also the tool-box title when showPagesForLine adds the page; the page is
    // hidden until a tool-box item holds it, so it does not show loose inside the owner.
    const auto prepare = [](QWidget *page, const QString &name) {
        page->setObjectName(name);
        page->hide();
    };
    generalSettingsForm = new GeneralSettingsForm3(0, owner);
    prepare(generalSettingsForm, QStringLiteral("Common Settings"));
    stackSettingsForm = new CANopenStackSettingsFormV4(0, owner);
    prepare(stackSettingsForm, QStringLiteral("CANopen Stack Settings"));
    j1939SettingsForm = new J1939SettingsForm(owner);
    prepare(j1939SettingsForm, QStringLiteral("J1939 Configuration"));
    j1939SignalForm = new J1939SignalForm(owner);
    prepare(j1939SignalForm, QStringLiteral("J1939 Signal Definition"));
    objectDictionaryForm = new ObjectDictionaryForm(owner);
    objectDictionaryForm->setMultiLine(multiLine);
    prepare(objectDictionaryForm, QStringLiteral("CANopen Object Dictionary"));
    deviceDescriptionForm = new DeviceDescriptionForm(owner);
    prepare(deviceDescriptionForm, QStringLiteral("CANopen Device Description"));
    canSignalForm = new CANSignalForm(owner);
    prepare(canSignalForm, QStringLiteral("CAN ID Database"));
    generatorOutputForm = new GeneratorOutputForm(owner);
    prepare(generatorOutputForm, QStringLiteral("Generator Output"));

    // removeItem only takes the widget out of the tool box, so the placeholder is deleted here by
    // hand.
    QWidget *placeholder = toolBox->widget(0);
    toolBox->removeItem(0);
    delete placeholder;

    // This order is what HelpCommands::helpTopic counts on: index 0 is the EnergyBus page in that
    // edition only, and Common Settings otherwise.
    if (ShellEdition::is(ShellEdition::EnergyBus)) {
        ombrelForm = new Ombrel(owner);
        toolBox->addItem(ombrelForm, tr("EnergyBus Device Settings"));
        toolBox->setCurrentWidget(ombrelForm);
    }
    toolBox->addItem(generalSettingsForm, tr("Common Settings"));

    // Connected only after the first items are in, so adding them does not run pageActivated
    // before any page has a database.
    connect(toolBox, &QToolBox::currentChanged, this, &LinePages::pageActivated);
    toolBox->installEventFilter(this);
}

ObjectDictionaryForm *LinePages::objectDictionary() const
{
    return objectDictionaryForm;
}

GeneratorOutputForm *LinePages::generatorOutput() const
{
    return generatorOutputForm;
}

J1939SignalForm *LinePages::j1939Signals() const
{
    return j1939SignalForm;
}

CANSignalForm *LinePages::canSignals() const
{
    return canSignalForm;
}

Ombrel *LinePages::ombrel() const
{
    return ombrelForm;
}

void LinePages::setDatabase(ObjectDataBase *db)
{
    // Kept for showPagesForLine, which reads the line type from it; it turns null if the database
    // is destroyed.
    projectDatabase = db;
    const ShellEdition::Kind edition = ShellEdition::current();
    // Every edition shows the J1939 pages for a J1939 line (showPagesForLine): each page it
    // shows acts on the project.
    j1939SignalForm->setDatabase(db);
    j1939SettingsForm->setDatabase(db);
    objectDictionaryForm->setDatabase(db);
    if (edition != ShellEdition::J1939)
        objectDictionaryForm->setMultiLine(multiLine);
    // Every edition shows them for CANopen lines: without the database they would show the
    // forms' texts and drop the user's edits.
    deviceDescriptionForm->setDatabase(db);
    stackSettingsForm->setDatabase(db);
    // ombrelForm exists in the EnergyBus edition only, hence the check.
    if (canSignalForm)
        canSignalForm->setDatabase(db);
    generalSettingsForm->setDatabase(db);
    if (ombrelForm)
        ombrelForm->setDatabase(db);
}

bool LinePages::setProfileDatabase(ObjectDataBase *db)
{
    // False when the dictionary page is gone; otherwise the page's own result.
    return objectDictionaryForm && objectDictionaryForm->setProfileDatabase(db);
}

void LinePages::setLine(uchar line)
{
    // Not null-checked: every page must still exist when the line changes.
    objectDictionaryForm->lineHandle(line);
    deviceDescriptionForm->lineHandle(line);
    generalSettingsForm->lineHandle(line);
    stackSettingsForm->lineHandle(line);
    j1939SettingsForm->lineHandle(line);
    j1939SignalForm->lineHandle(line);
    canSignalForm->lineHandle(line);
}

void LinePages::setExpertMode(bool active)
{
    // Only these four pages get the expert mode; the J1939 and CAN pages are left as they are.
    for (BaseMainForm *page : {static_cast<BaseMainForm *>(deviceDescriptionForm.data()),
                               static_cast<BaseMainForm *>(objectDictionaryForm.data()),
                               static_cast<BaseMainForm *>(generalSettingsForm.data()),
                               static_cast<BaseMainForm *>(stackSettingsForm.data())})
        page->handleExpertMode(active);
}

void LinePages::showPagesForLine(uchar line, bool blockSignals)
{
    toolBox->blockSignals(blockSignals);
    // Worked, outside the EnergyBus edition: a CANopen line shows Common Settings, stack, device
    // description, dictionary, output at 0 to 4; with index 3 (dictionary) kept, a J1939 line
    // without server support puts its output page at 3, so the same position now shows that page.
    const int shownIndex = toolBox->currentIndex();
    // Without a database the type is Unknown, which takes the default branch.
    const LineType type = projectDatabase ? projectDatabase->getLineType(line) : LineType::Unknown;

    QList<QWidget *> pages;
    QString typeText;
    switch (type) {
    case LineType::CANopen:
        pages = {stackSettingsForm, deviceDescriptionForm, objectDictionaryForm, generatorOutputForm};
        typeText = tr("CANopen");
        break;
    case LineType::J1939: {
        pages = {j1939SettingsForm, j1939SignalForm};
        bool ok = false;
        // The dictionary page, with its expert flag set, is added only when the setting reads as
        // exactly 1; a value that does not parse, or any other value, leaves it out.
        const uint serverSupport =
            Helper::toUInt32(projectDatabase->getJ1939Setting(QStringLiteral("cia510serversupport")), &ok);
        if (ok && serverSupport == 1) {
            objectDictionaryForm->setExpertFlag(true);
            pages.append(objectDictionaryForm);
        }
        pages.append(generatorOutputForm);
        typeText = tr("J1939");
        break;
    }
    case LineType::CANopenJ1939:
        pages = {stackSettingsForm, deviceDescriptionForm, objectDictionaryForm, j1939SettingsForm,
                 j1939SignalForm, generatorOutputForm};
        typeText = tr("both");
        break;
    case LineType::RawCAN:
        pages = {canSignalForm, generatorOutputForm};
        typeText = tr("raw CAN");
        break;
    default:
        // No protocol chosen: the generators skip the line and Import File refuses it, so no
        // page of a protocol is offered for it, not even the one shown before.
        pages = {generatorOutputForm};
        typeText = tr("no protocol");
        break;
    }
    if (!pages.isEmpty()) {
        // Every line page is taken out first, then the list's pages are added in list order, so
        // the tool box's order follows the list.
        removeLinePages();
        for (QWidget *page : std::as_const(pages)) {
            if (toolBox->indexOf(page) < 0)
                toolBox->addItem(page, page->objectName());
            page->setVisible(true);
            toolBox->setItemEnabled(toolBox->indexOf(page), true);
            page->setEnabled(true);
        }
        typeButton->setText(typeText);
    }
    // shownPage now names the page at the kept position, so the next pageActivated saves that
    // page.
    lastPageIndex = shownIndex;
    toolBox->setCurrentIndex(shownIndex);
    toolBox->blockSignals(false);
}

void LinePages::removeLinePages()
{
    for (QWidget *page : {static_cast<QWidget *>(canSignalForm.data()), static_cast<QWidget *>(generatorOutputForm.data()),
                          static_cast<QWidget *>(j1939SignalForm.data()), static_cast<QWidget *>(j1939SettingsForm.data()),
                          static_cast<QWidget *>(stackSettingsForm.data()),
                          static_cast<QWidget *>(objectDictionaryForm.data()),
                          static_cast<QWidget *>(deviceDescriptionForm.data())}) {
        if (!page)
            continue;
        const int index = toolBox->indexOf(page);
        if (index >= 0) {
            // The tool box only schedules the deletion of the page's scroll area. Until that
            // runs, the old area keeps sizing the page to its own viewport, against the new
            // area when the page comes back in the same pass (a project opened and generated
            // at start): the two resized it in turn until the stack overflowed.
            QPointer<QScrollArea> holder;
            // Walks up from the page to the tool box; the last scroll area found, which is the
            // outermost one below the tool box, is the one kept.
            for (QWidget *up = page->parentWidget(); up && up != toolBox; up = up->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(up))
                    holder = area;
            toolBox->removeItem(index);
            // The QPointer is null if the area is already gone, and deleting null does nothing.
            delete holder;
        }
        // Hidden so a page taken out of the box is not left on screen.
        page->hide();
    }
}

void LinePages::setPageEnabled(QWidget *page, bool enabled)
{
    if (!page)
        return;
    // Pages that are not in the tool box are skipped, so only the pages on show change state.
    const int index = toolBox->indexOf(page);
    if (index < 0)
        return;
    toolBox->setItemEnabled(index, enabled);
    page->setEnabled(enabled);
}

void LinePages::retitle(uchar line)
{
    const auto retitlePage = [this](QWidget *page, const QString &title) {
        const int index = page ? toolBox->indexOf(page) : -1;
        if (index >= 0)
            toolBox->setItemText(index, title);
    };
    retitlePage(objectDictionaryForm, tr("CANopen Object Dictionary - line %1").arg(line));
    retitlePage(deviceDescriptionForm, tr("CANopen Device Description - line %1").arg(line));
    retitlePage(j1939SignalForm, tr("J1939 Signal Definition - line %1").arg(line));
}

// Unlike applyLineTypeAfterOpen, this sets the tool-box item as well as the page; an unknown type
// returns before even the type button changes.
void LinePages::applyLineTypeAfterNew(LineType type)
{
    QList<QWidget *> enabled;
    QList<QWidget *> disabled;
    switch (type) {
    case LineType::CANopen:
        typeButton->setText(tr("CANopen"));
        enabled = {objectDictionaryForm, deviceDescriptionForm};
        disabled = {j1939SignalForm, j1939SettingsForm, canSignalForm};
        break;
    case LineType::J1939:
        typeButton->setText(tr("J1939"));
        enabled = {j1939SignalForm, j1939SettingsForm};
        disabled = {objectDictionaryForm, deviceDescriptionForm, canSignalForm};
        break;
    case LineType::CANopenJ1939:
        typeButton->setText(tr("both"));
        enabled = {objectDictionaryForm, deviceDescriptionForm, j1939SignalForm, j1939SettingsForm};
        disabled = {canSignalForm};
        break;
    case LineType::RawCAN:
        typeButton->setText(tr("raw CAN"));
        enabled = {canSignalForm};
        disabled = {objectDictionaryForm, deviceDescriptionForm, j1939SignalForm, j1939SettingsForm};
        break;
    default:
        return;
    }
    for (QWidget *page : std::as_const(enabled))
        setPageEnabled(page, true);
    for (QWidget *page : std::as_const(disabled))
        setPageEnabled(page, false);
}

// Only the widgets are switched, not their tool-box items; CANopenJ1939 leaves the CAN page as it
// was, and an unknown type leaves the type button's text.
void LinePages::applyLineTypeAfterOpen(LineType type)
{
    const auto enable = [](QWidget *page, bool on) {
        if (page)
            page->setEnabled(on);
    };
    switch (type) {
    case LineType::CANopen:
        typeButton->setText(tr("CANopen"));
        enable(objectDictionaryForm, true);
        enable(j1939SignalForm, false);
        enable(canSignalForm, false);
        break;
    case LineType::J1939:
        typeButton->setText(tr("J1939"));
        enable(objectDictionaryForm, false);
        enable(canSignalForm, false);
        enable(j1939SignalForm, true);
        break;
    case LineType::RawCAN:
        typeButton->setText(tr("raw CAN"));
        enable(objectDictionaryForm, false);
        enable(j1939SignalForm, false);
        enable(canSignalForm, true);
        break;
    case LineType::CANopenJ1939:
        typeButton->setText(tr("both"));
        enable(objectDictionaryForm, true);
        enable(j1939SignalForm, true);
        break;
    default:
        break;
    }
}

void LinePages::pageActivated(int index)
{
    // Focus moves to the owner first, so an editor inside the page loses focus before the page
    // saves.
    owner->setFocus(Qt::OtherFocusReason);
    // lastPageIndex still holds the previous page here, which is why it is updated only at the
    // end.
    if (BaseMainForm *left = shownPage()) {
        left->updateTimerSlot();
        left->saveData();
    }
    // Every BaseMainForm below the owner, shown or not, runs its update.
    for (BaseMainForm *page : owner->findChildren<BaseMainForm *>())
        page->updateTimerSlot();
    lastPageIndex = index;
}

void LinePages::flush()
{
    // Changes made just before (start options, an import) are still queued to the pages; they
    // take them in first, so the page on screen writes back only what the user changed. Only
    // the pages' own calls run here, no other event.
    for (BaseMainForm *page : owner->findChildren<BaseMainForm *>())
        QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    // lastPageIndex already equals the current index, so the page on screen is the one that saves.
    pageActivated(toolBox->currentIndex());
}

BaseMainForm *LinePages::shownPage() const
{
    // Null for a page that is not a BaseMainForm, such as the EnergyBus page, and for -1 before
    // any page has been shown.
    return qobject_cast<BaseMainForm *>(toolBox->widget(lastPageIndex));
}

void LinePages::catchUp()
{
    // They show the whole new content and take it as loaded, so a later flush writes back
    // only what the user then changes; what a page fills in (a default for an absent item, a
    // value in its own form) is never written.
    const ObjectDataBase::ChangeSet whole = BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, 0);
    for (BaseMainForm *page : owner->findChildren<BaseMainForm *>()) {
        // Queued calls are delivered first, so they are used up here instead of arriving after the
        // full update.
        QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
        page->updateTimerSlot();
        page->updateData(whole);
    }
}

void LinePages::showOutputPage()
{
    // Every line type's page list in showPagesForLine includes this page.
    toolBox->setCurrentWidget(generatorOutputForm);
}

bool LinePages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != toolBox || event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    // A second delivery of the same wheel event (same timestamp) is let through without a step;
    // any modifier other than Shift alone, such as Shift+Ctrl, leaves the wheel to the tool box.
    if (wheel->timestamp() == lastWheelTimestamp || wheel->modifiers() != Qt::ShiftModifier)
        return false;
    lastWheelTimestamp = wheel->timestamp();
    // Qt turns Shift+wheel into a horizontal turn on some platforms; either axis steps.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    const int current = toolBox->currentIndex();
    // A positive delta (wheel away) goes to the previous page; there is no wrap at either end.
    if (delta > 0 && current > 0)
        toolBox->setCurrentIndex(current - 1);
    else if (delta < 0 && current < toolBox->count() - 1)
        toolBox->setCurrentIndex(current + 1);
    // The event is taken even at the ends: with 4 pages at index 3, a delta of -120 changes
    // nothing, and the tool box still does not scroll.
    return true;
}
