/*
 * Builds the SYNC service creator page, with a producer or consumer choice and three rows that
 * pair a check box with a spin box: the cycle period, the window length and the counter value.
 * Each check box's slot enables or disables its spin box, and choosing producer forces the cycle
 * period on. saveData copies 0x1005 from the service template into the line and sets bit 30 of its
 * COB-ID for a producer. It then copies each chosen optional object and overwrites its sub-index 0
 * with the spin box value. If neither role is picked, nothing is written.
 */
#include "syncservicemaskform.h"

#include "helper.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 cobIdIndex = 0x1005;
constexpr quint16 cycleIndex = 0x1006;
constexpr quint16 windowIndex = 0x1007;
constexpr quint16 counterIndex = 0x1019;
// ORed into the copied COB-ID of 0x1005 when the producer role is chosen, so a copied 0x80 becomes
// 0x40000080.
constexpr quint32 producerBit = 1u << 30;

} // namespace

SyncServiceMaskForm::SyncServiceMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("SyncServiceMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *groupBox = new QGroupBox(tr("SYNC Settings"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);

    rbProd = new QRadioButton(tr("Sync Producer"), groupBox);
    rbProd->setObjectName(QStringLiteral("rbProd"));
    grid->addWidget(rbProd, 0, 0, 1, 2);
    rbCon = new QRadioButton(tr("Sync Consumer"), groupBox);
    rbCon->setObjectName(QStringLiteral("rbCon"));
    grid->addWidget(rbCon, 1, 0, 1, 2);

    // Builds one grid row, with the check box in column 0 and the spinBox helper's spin box in
    // column 1. Both get the caption minus its last character as their accessible name, so "Sync
    // Counter Value:" gives "Sync Counter Value". The lambda returns the spin box, so the check
    // box is handed back through boxOut.
    auto field = [this, groupBox, grid](int row, const QString &caption, const QString &boxName, const QString &name,
                                        int maximum, int step, const QString &suffix, QCheckBox **boxOut) {
        auto *box = new QCheckBox(caption, groupBox);
        box->setObjectName(boxName);
        box->setAccessibleName(caption.chopped(1));
        QSpinBox *spin = spinBox(name, 0, maximum, step, suffix);
        spin->setAccessibleName(caption.chopped(1));
        grid->addWidget(box, row, 0);
        grid->addWidget(spin, row, 1);
        *boxOut = box;
        return spin;
    };
    spCycle = field(2, tr("Communication Cycle Period:"), QStringLiteral("cbSyncInterval"), QStringLiteral("spCycle"),
                    999999999, 1000, tr(" µs"), &cbSyncInterval);
    spCycle->setValue(100000);
    spWindowLength = field(3, tr("Synchronous Window Length:"), QStringLiteral("cbSyncWindow"),
                           QStringLiteral("spWindowLength"), 999999999, 1, tr(" µs"), &cbSyncWindow);
    // The counter value ranges from 0 to 240, with no unit suffix.
    spSyncCounter = field(4, tr("Sync Counter Value:"), QStringLiteral("cbSyncCounter"),
                          QStringLiteral("spSyncCounter"), 240, 1, QString(), &cbSyncCounter);

    layout->addWidget(groupBox);
    layout->addStretch();
    // Wires the on_<objectName>_<signal> slots by the object names set above, so renaming a widget
    // silently disconnects its slot.
    QMetaObject::connectSlotsByName(this);
}

// Reads nothing from the database and always succeeds. It only disables the window and counter
// spin boxes, whose check boxes start unchecked.
bool SyncServiceMaskForm::loadData()
{
    spSyncCounter->setEnabled(false);
    spWindowLength->setEnabled(false);
    return true;
}

// Unchecking does nothing. setChecked also emits toggled, so on_cbSyncInterval_toggled enables
// spCycle as well. The explicit enable covers a box that was already checked, where no toggle
// fires.
void SyncServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    // A producer always has a cycle period.
    cbSyncInterval->setChecked(true);
    cbSyncInterval->setEnabled(false);
    spCycle->setEnabled(true);
}

void SyncServiceMaskForm::on_rbCon_clicked(bool checked)
{
    // Only unlocks the cycle box and keeps its checked state, so a period chosen while a producer
    // stays chosen.
    if (checked)
        cbSyncInterval->setEnabled(true);
}

void SyncServiceMaskForm::on_cbSyncWindow_clicked(bool checked)
{
    spWindowLength->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncCounter_clicked(bool checked)
{
    spSyncCounter->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_clicked(bool checked)
{
    spCycle->setEnabled(checked);
}

// Unlike clicked, toggled also fires for rbProd's programmatic setChecked, which keeps spCycle in
// step with the box either way.
void SyncServiceMaskForm::on_cbSyncInterval_toggled(bool checked)
{
    spCycle->setEnabled(checked);
}

bool SyncServiceMaskForm::saveData()
{
    if (!database)
        return false;
    const bool producer = rbProd->isChecked();
    // With no role chosen, the save succeeds without touching the database.
    if (!producer && !rbCon->isChecked())
        return true;
    // Each object with the value written over the template's; 0x1005 first, so that a later
    // declined question keeps it.
    struct Choice
    {
        quint16 index;
        bool chosen;
        int value;
    };
    // For a producer, the cycle period is chosen whatever its check box shows.
    const Choice optional[] = {
        {cycleIndex, producer || cbSyncInterval->isChecked(), spCycle->value()},
        {windowIndex, cbSyncWindow->isChecked(), spWindowLength->value()},
        {counterIndex, cbSyncCounter->isChecked(), spSyncCounter->value()},
    };

    ServiceTemplate objects;
    if (!objects.open(this))
        return false;
    // The overwrite question for 0x1005 comes after the template opens and before anything is
    // written.
    if (!confirmOverwrite(line, cobIdIndex))
        return false;
    bool written = objects.copyLineObject(database, line, cobIdIndex);
    if (written && producer) {
        // Reads back the copied default value so that bit 30 is added to the template's COB-ID
        // rather than replacing it.
        const quint32 cobId = Helper::toUInt32(database->getSubIndexDefaultValue(line, cobIdIndex, 0));
        written = database->setSubIndexDefaultValue(line, cobIdIndex, 0, ServiceTemplate::hexText(cobId | producerBit));
    }
    // Either a failed copy or a failed write reports against 0x1005 and stops before any optional
    // object.
    if (!written) {
        ServiceTemplate::reportIncomplete(this, database, cobIdIndex);
        return false;
    }
    for (const Choice &object : optional) {
        if (!object.chosen)
            continue;
        // Declining here returns false but leaves 0x1005 and any earlier optional object already
        // written.
        if (!confirmOverwrite(line, object.index))
            return false;
        // The spin box minimum is 0, so the value cast to quint64 is never negative.
        if (!objects.copyLineObject(database, line, object.index)
            || !database->setSubIndexDefaultValue(line, object.index, 0,
                                                  ServiceTemplate::decimalText(quint64(object.value)))) {
            ServiceTemplate::reportIncomplete(this, database, object.index);
            return false;
        }
    }
    return true;
}
