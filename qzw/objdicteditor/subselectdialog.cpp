#include "subselectdialog.h"

#include "odlane/canopentypes.h"
#include "helper.h"
#include "ui_subselectdialog.h"

namespace {

// Lines from here on (the copy buffer and the profile node among them) are never offered.
constexpr quint8 firstHiddenNode = 128;
constexpr quint16 firstOfferedIndex = 0x2000;
constexpr quint16 lastOfferedIndex = 0xBFFF;

// The first blank-separated word of a combo text as a number; 0 for an empty box.
quint32 leadingNumber(const QString &text)
{
    return Helper::toUInt32(text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
}

} // namespace

SubSelectDialog::SubSelectDialog(ObjectDataBase *db, ushort type, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SubSelectDialog)
    , database(db)
    , dataType(type)
{
    ui->setupUi(this);
    if (database) {
        // The first line added becomes current and fills the index list.
        for (const quint8 line : database->getNodeList())
            if (line < firstHiddenNode)
                ui->cbLine->addItem(QString::number(line));
    }
    fillSubCombo(getSelectedLine(), getSelectedIndex());
    ui->lblHint->setText(tr("SubIndex will be overwritten"));
}

SubSelectDialog::~SubSelectDialog()
{
    delete ui;
}

uchar SubSelectDialog::getSelectedLine() const
{
    return uchar(Helper::toUInt32(ui->cbLine->currentText()) & 0xFF);
}

ushort SubSelectDialog::getSelectedIndex() const
{
    return ushort(leadingNumber(ui->cbIndex->currentText()) & 0xFFFF);
}

uchar SubSelectDialog::getSelectedSubIndex() const
{
    return uchar(leadingNumber(ui->cbSub->currentText()) & 0xFF);
}

void SubSelectDialog::fillIndexCombo(uchar line)
{
    ui->cbIndex->clear();
    if (!database)
        return;
    for (const quint16 index : database->getIndexList(line, firstOfferedIndex, lastOfferedIndex)) {
        ObjectDataBase::INDEX_DATA_T object;
        database->getIndex(line, index, object);
        const bool offered = object.objecttype == CANopen::OC_RECORD
                             || (object.objecttype == CANopen::OC_ARRAY && object.datatype == dataType);
        if (offered)
            ui->cbIndex->addItem(QStringLiteral("0x%1 %2").arg(index, 4, 16, QLatin1Char('0')).arg(object.name));
    }
}

void SubSelectDialog::fillSubCombo(uchar line, ushort index)
{
    ui->cbSub->clear();
    if (!database)
        return;
    for (const quint8 subIndex : database->getSubIndexList(line, index, 0)) {
        if (subIndex == 0)
            continue;
        ui->cbSub->addItem(QStringLiteral("%1 %2").arg(subIndex).arg(database->getSubIndexName(line, index, subIndex, true)));
        // 255 has no successor: "256" would be read back as sub-index 0, the entry count.
        if (subIndex < 255 && !database->hasSubIndex(line, index, quint8(subIndex + 1)))
            ui->cbSub->addItem(tr("%1 free sub").arg(subIndex + 1));
    }
    if (!database->hasSubIndex(line, index, spareSubIndex))
        ui->cbSub->addItem(tr("%1 free sub").arg(spareSubIndex));
}

void SubSelectDialog::on_cbLine_currentIndexChanged(int)
{
    // The sub-index list stays as it is until an object is chosen.
    fillIndexCombo(getSelectedLine());
}

void SubSelectDialog::on_cbIndex_activated(int)
{
    fillSubCombo(getSelectedLine(), getSelectedIndex());
    ui->lblHint->setText(tr("SubIndex will be overwritten"));
}

void SubSelectDialog::on_cbSub_activated(int)
{
    const bool exists = database && database->hasSubIndex(getSelectedLine(), getSelectedIndex(), getSelectedSubIndex());
    ui->lblHint->setText(exists ? tr("SubIndex will be overwritten") : QString());
}

void SubSelectDialog::on_buttonBox_accepted()
{
    // OK reaches accept() through the form's own connection.
}
