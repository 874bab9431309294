/*
 * Hosts the editor of object 0x1000: a combo box lists the known device profiles, and a stacked
 * widget shows the page createPage builds for the chosen one. loadData picks the profile from the
 * low 16 bits of the stored value and builds its page. Choosing a profile deletes the previous
 * page and builds a fresh one from the database. saveData hands saving to the current page, or
 * stores 0 when the choice has no page.
 */
#include "devicetypemaskform.h"

#include "devicetype401form.h"
#include "devicetype402form.h"
#include "devicetype406form.h"
#include "devicetype410form.h"
#include "devicetype437form.h"
#include "devicetype447form.h"
#include "devicetype454form.h"
#include "otherdevicetypeform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct Profile
{
    const char *text;
    int number;
    const char *icon;
};

// Combo items in this order, with the profile number as item data. An entry without an icon is
// added as text only.
const Profile profiles[] = {
    {"0 - none", 0, ":/icon/icon/none32.png"},
    {"401 - Generic I/O modules", 401, ":/icon/icon/401_32.png"},
    {"402 - Drives and motion control", 402, ":/icon/icon/motor32.png"},
    {"406 - Encoders (rotating and linear)", 406, nullptr},
    {"410 - Incliometers", 410, nullptr},
    {"437 - Grid-based photovoltaic systems", 437, ":/icon/icon/solarpanel32.png"},
    {"447 - Car add-on devices", 447, ":/icon/icon/447.png"},
    {"454 - Energy Management Systems (former EnergyBus)", 454, ":/icon/icon/battery32.png"},
    {"other", DeviceTypeMaskForm::otherProfile, ":/icon/icon/other32.png"},
};

// Returns a new page for a profile number, or null for 0 and for any number not in the table.
BaseObjectMask *createPage(int profile, QWidget *parent)
{
    switch (profile) {
    case 401:
        return new DeviceType401Form(parent);
    case 402:
        return new DeviceType402Form(parent);
    case 406:
        return new DeviceType406Form(parent);
    case 410:
        return new DeviceType410Form(parent);
    case 437:
        return new DeviceType437Form(parent);
    case 447:
        return new DeviceType447Form(parent);
    case 454:
        return new DeviceType454Form(parent);
    case DeviceTypeMaskForm::otherProfile:
        return new OtherDeviceTypeForm(parent);
    default:
        return nullptr;
    }
}

} // namespace

DeviceTypeMaskForm::DeviceTypeMaskForm(QWidget *parent)
    : ValueMask(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("devicetypemaskform"));
    resize(449, 377);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Device Type:"), this);
    label->setObjectName(QStringLiteral("label"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setAccessibleName(tr("Device Type"));
    label->setBuddy(comboBox);
    row->addWidget(label);
    row->addWidget(comboBox, 1);
    layout->addLayout(row);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // A placeholder page keeps the stack non-empty until a profile is chosen.
    // on_comboBox_activated deletes it along with any other page.
    auto *placeholder = new QWidget(stackedWidget);
    placeholder->setObjectName(QStringLiteral("page"));
    stackedWidget->addWidget(placeholder);
    layout->addWidget(stackedWidget, 1);

    for (const Profile &profile : profiles) {
        const QString text = QString::fromLatin1(profile.text);
        if (profile.icon)
            comboBox->addItem(QIcon(QString::fromLatin1(profile.icon)), text, profile.number);
        else
            comboBox->addItem(text, profile.number);
    }
    QMetaObject::connectSlotsByName(this);
}

bool DeviceTypeMaskForm::loadData()
{
    const int profile = int(storedValue(0x1000, 0) & 0xFFFF);
    // A profile the combo box does not list, e.g. 404 in 0x00000194, falls to the last item,
    // other.
    if (!selectComboItemByValue(comboBox, profile, nullptr))
        comboBox->setCurrentIndex(comboBox->count() - 1);
    // Called directly because activated is emitted only on a user's choice, not by
    // setCurrentIndex.
    on_comboBox_activated(comboBox->currentIndex());
    return true;
}

bool DeviceTypeMaskForm::saveData()
{
    // page is a QPointer, so it is null both for none and after its page was deleted. The page's
    // own result is not passed on.
    if (page)
        page->saveData();
    else
        store(0x1000, 0, QStringLiteral("0"));
    return true;
}

void DeviceTypeMaskForm::on_comboBox_activated(int comboIndex)
{
    // The page shown so far is dropped unsaved: the new one shows what the database holds.
    while (stackedWidget->count() > 0) {
        QWidget *old = stackedWidget->widget(0);
        stackedWidget->removeWidget(old);
        delete old;
    }
    BaseObjectMask *created = createPage(comboBox->itemData(comboIndex).toInt(), this);
    page = created;
    if (!created)
        return;
    // Database, line and index are passed before loadData, which reads through them.
    created->setDatabase(database);
    created->setLine(line);
    created->setIndex(index);
    created->loadData();
    stackedWidget->addWidget(created);
    stackedWidget->setCurrentWidget(created);
}
