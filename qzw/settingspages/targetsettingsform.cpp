/*
 * Builds the target table. The label column has five rows with tooltips. The value column holds a
 * range-checked timer cell, an endianness combo box, two filter check boxes and a target-id cell,
 * and a C-highlighted editor holds the target defines. setSettings and getSettings move values
 * between these widgets and the caller's variables; a widget whose QPointer is null is skipped.
 * The filter boxes also carry the StoredFlag keep mark: setSettings clears it, keepStoredFilters
 * sets it, and keptFilters reports it. keepStoredFilters must therefore come after setSettings.
 */
#include "targetsettingsform.h"

#include "ansichighlighter.h"
#include "guihelper.h"
#include "helper.h"
#include "rangecheckdelegate.h"
#include "settingstexts.h"
#include "storedflag.h"
#include "ui_targetsettingsform.h"

#include "database/valueranges.h"

#include <QCheckBox>
#include <QComboBox>

TargetSettingsForm::TargetSettingsForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TargetSettingsForm)
{
    ui->setupUi(this);
    QTableWidget *table = ui->tblTarget;
    const auto label = [table](int row, const QString &text, const QString &tip) {
        auto *item = new QTableWidgetItem(text);
        item->setToolTip(tip);
        table->setItem(row, 0, item);
    };
    label(0, tr("Interval of CPU timer in µs"), SettingsTexts::timerTip());
    label(1, tr("Endianess (Byte-Order)"), tr("Little or Big Endian"));
    label(2, tr("Enable CAN Filter (FullCAN)"), SettingsTexts::filterTip(true));
    label(3, tr("Enable CAN Group Filter"),
          tr("CO_DRV_GROUP_FILTER\nThe group filter mechanism is a additional feature for the general filter "
             "mechanism. The most filter can set an acceptance mask. A  often used mask enable a group for all "
             "NodeIds of a specific  command group, e.g. heartbeat consumer. In this case only one filter is "
             "required for 128 message identifiers.\n"));
    label(4, tr("Target define (only if multiple targets are used)"), QString());
    // Only enabled, so the timer label cannot be selected or edited; the other label cells keep
    // their default flags.
    table->item(0, 0)->setFlags(Qt::ItemIsEnabled);

    // The timer cell's item must exist, because showTimer and setSettings call setText on item(0,
    // 1) with no null check.
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("10000")));
    // A target's own timer is stored as a number: no macro name, unlike the first target's.
    RangeCheckDelegate::forField(table, 0, 1, *ValueRanges::generalSetting(QStringLiteral("targetsettings_1_timer")));
    // The combo index is the stored endianness: 0 is Little Endian, 1 is Big Endian.
    endianBox = new QComboBox;
    endianBox->addItems({QStringLiteral("Little Endian"), QStringLiteral("Big Endian")});
    GuiHelper::setAccessibleLabel(endianBox, tr("Endianess (Byte-Order)"));
    table->setCellWidget(1, 1, endianBox);
    auto *filterItem = new QTableWidgetItem;
    filterItem->setToolTip(SettingsTexts::filterTip(false));
    // An item under a cell widget carries the row's tooltip and lets the loop below attach an
    // accessible description to it.
    table->setItem(2, 1, filterItem);
    filterBox = new QCheckBox;
    filterBox->setAccessibleName(tr("Enable CAN Filter (FullCAN)"));
    // Watching before the box is placed means that any later toggle, including setChecked from
    // setSettings, clears the keep mark.
    StoredFlag::watch(filterBox);
    table->setCellWidget(2, 1, filterBox);
    table->setItem(3, 1, new QTableWidgetItem);
    groupFilterBox = new QCheckBox;
    groupFilterBox->setAccessibleName(tr("Enable CAN Group Filter"));
    StoredFlag::watch(groupFilterBox);
    table->setCellWidget(3, 1, groupFilterBox);
    auto *idItem = new QTableWidgetItem;
    idItem->setToolTip(tr("<html><head/><body><p>Unique ID for this target. No white spaces. Used to identify the "
                          "target in gen_define.h. E.g. <span style=\" font-weight:600;\">XMC_FREERTOS</span> or "
                          "<span style=\" font-weight:600;\">DSPIC_DEBUG.</span></p></body></html>"));
    table->setItem(4, 1, idItem);
    // A screen reader names a value cell by its row; the cell's own name is its value.
    table->setAccessibleName(tr("Hardware/Target"));
    // Row 1 has only a cell widget and no item, so it gets no description. For row 2, the
    // description is "Enable CAN Filter (FullCAN)".
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem *value = table->item(row, 1))
            value->setData(Qt::AccessibleDescriptionRole, table->item(row, 0)->text().simplified());
    ui->txtTargetDefines->setAccessibleName(tr("Target specific defines"));
    highlighter = new AnsiCHighlighter(ui->txtTargetDefines->document());
}

TargetSettingsForm::~TargetSettingsForm()
{
    delete ui;
}

void TargetSettingsForm::keepStoredFilters(bool filter, bool groupFilter)
{
    // A null box, or a false flag, leaves that box and its mark as they were.
    for (const auto &[box, kept] : {std::pair{filterBox.data(), filter}, std::pair{groupFilterBox.data(), groupFilter}}) {
        if (!box || !kept)
            continue;
        // The box is unchecked before the mark is set, because the toggled signal that watch
        // connects would otherwise clear the mark again.
        box->setChecked(false);
        StoredFlag::keep(box, true);
    }
}

void TargetSettingsForm::keptFilters(bool &filter, bool &groupFilter) const
{
    // A box that no longer exists counts as not kept.
    filter = filterBox && StoredFlag::kept(filterBox);
    groupFilter = groupFilterBox && StoredFlag::kept(groupFilterBox);
}

void TargetSettingsForm::getSettings(quint32 &timer, quint8 &endianness, bool &filter, bool &groupFilter,
                                     QString &defines, QString &targetId) const
{
    const QTableWidgetItem *timerItem = ui->tblTarget->item(0, 1);
    // A missing timer item also yields 0.
    timer = timerItem ? Helper::toUInt32(timerItem->text()) : 0;
    // When a box is null, the matching output keeps whatever value the caller passed in.
    if (endianBox)
        endianness = quint8(endianBox->currentIndex());
    if (filterBox)
        filter = filterBox->isChecked();
    if (groupFilterBox)
        groupFilter = groupFilterBox->isChecked();
    const QTableWidgetItem *idItem = ui->tblTarget->item(4, 1);
    targetId = idItem ? idItem->text() : QString();
    defines = ui->txtTargetDefines->toPlainText();
}

QString TargetSettingsForm::timerText() const
{
    const QTableWidgetItem *timerItem = ui->tblTarget->item(0, 1);
    return timerItem ? timerItem->text() : QString();
}

void TargetSettingsForm::showTimer(const QString &text)
{
    // Relies on the item that the constructor made.
    ui->tblTarget->item(0, 1)->setText(text);
}

void TargetSettingsForm::setSettings(quint32 timer, quint8 endianness, bool filter, bool groupFilter,
                                     const QString &defines, const QString &targetId)
{
    // Written in decimal, so a stored 0x2710 is shown as "10000".
    ui->tblTarget->item(0, 1)->setText(QString::number(timer));
    if (endianBox)
        endianBox->setCurrentIndex(endianness < endianBox->count() ? int(endianness) : -1);
    if (filterBox) {
        filterBox->setChecked(filter);
        // The mark is cleared explicitly, because setChecked with an unchanged state emits no
        // toggled signal and so would not clear it.
        StoredFlag::keep(filterBox, false);
    }
    if (groupFilterBox) {
        groupFilterBox->setChecked(groupFilter);
        StoredFlag::keep(groupFilterBox, false);
    }
    ui->tblTarget->item(4, 1)->setText(targetId);
    ui->txtTargetDefines->setPlainText(defines);
}
