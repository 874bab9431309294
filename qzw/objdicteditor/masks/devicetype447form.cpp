/*
 * Edits a CiA 447 device in two places: the profile version as the whole value of object 0x1000,
 * and the virtual devices as check-box bits in sub-indices 1 and 2 of object 0x6000. The
 * constructor names the boxes checkBox0 onward, and loadData and saveData look them up by those
 * names through findChild. A list position is therefore also a bit number, and numbers without a
 * box are skipped.
 */
#include "devicetype447form.h"

#include "helper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr quint16 virtualDevicesIndex = 0x6000;
// Check boxes 0 to 31 are bits of sub-index 1, 32 and up bits of sub-index 2.
constexpr int maxVirtualDevices = 64;

// One text per version position. Each has 0x01bf, that is 447, in the low word and the position in
// the high word.
const QString versionTexts[] = {QStringLiteral("0x000001bf"), QStringLiteral("0x000101bf"),
                                QStringLiteral("0x000201bf")};

} // namespace

DeviceType447Form::DeviceType447Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType447Form"));
    resize(473, 484);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Profile Version:"), this);
    cbVersion = new QComboBox(this);
    cbVersion->setObjectName(QStringLiteral("cbVersion"));
    cbVersion->setAccessibleName(tr("Profile Version"));
    cbVersion->addItems({tr("1.0"), tr("2.0"), tr("reserved")});
    label->setBuddy(cbVersion);
    row->addWidget(label);
    row->addWidget(cbVersion);
    row->addStretch();
    layout->addLayout(row);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *label_2 = new QLabel(tr("Virtual devices"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    layout->addWidget(label_2);

    const QStringList devices = {
        tr("IVN gateway class 0"),   tr("IVN gateway class 1"),
        tr("IVN gateway class 2"),   tr("IVN gateway class 3"),
        tr("Fire extinguishing system"), tr("Emergency fresh-air"),
        tr("Power supply"),          tr("Discrete inputs"),
        tr("Terminal"),              tr("GPS"),
        tr("Navigation system"),     tr("Taximeter"),
        tr("Printer"),               tr("Real time clock"),
        tr("Driver identification"), tr("Tariff display"),
        tr("Taxi alarm system"),     tr("Radio"),
        tr("Audio switch"),          tr("Roof bar light"),
        tr("Roof bar sound "),       tr("Blue light flash module"),
        tr("Roof bar controller"),   tr("Radio controller"),
        tr("Handicap controller"),   tr("Radio hand-free conversation"),
        tr("Tester/tool"),           tr("Information signaler"),
        tr("Video"),                 tr("Data recorder"),
        tr("Switch keypard"),        tr("Input output switch"),
        tr("Engine control"),        tr("Active speed control"),
    };
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    for (int n = 0; n < devices.size(); ++n)
        grid->addWidget(checkBox(QStringLiteral("checkBox%1").arg(n), devices[n], this), n / 2, n % 2);
    layout->addLayout(grid);
    layout->addStretch();
}

bool DeviceType447Form::loadData()
{
    // Read signed, as the profile defines it: a value beyond that range reads as version 1.0.
    const quint32 version = quint32(Helper::toInt32(storedText(0x1000, 0))) >> 16;
    // High word 0 selects 1.0, 1 selects 2.0 and anything higher selects reserved, e.g. 0x000501bf
    // shows reserved.
    cbVersion->setCurrentIndex(version == 0 ? 0 : version == 1 ? 1 : 2);
    const quint32 low = storedValue(virtualDevicesIndex, 1);
    const quint32 high = storedValue(virtualDevicesIndex, 2);
    // Device n reads bit n % 32, from sub-index 1 below 32 and from sub-index 2 from 32 on. Engine
    // control (32) is therefore bit 0 of sub-index 2.
    for (int n = 0; n < maxVirtualDevices; ++n) {
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(n)))
            box->setChecked(((n < 32 ? low : high) >> (n % 32)) & 1u);
    }
    return true;
}

bool DeviceType447Form::saveData()
{
    // A version position outside 0 to 2, such as -1 for no selection, is clamped into the table.
    store(0x1000, 0, versionTexts[qBound(0, cbVersion->currentIndex(), 2)]);
    quint32 low = 0;
    quint32 high = 0;
    for (int n = 0; n < maxVirtualDevices; ++n) {
        const auto *box = findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(n));
        // Only the 34 boxes built exist, so high can carry at most bits 0 and 1.
        if (box && box->isChecked())
            (n < 32 ? low : high) |= 1u << (n % 32);
    }
    // Sub-index 2 holds only the two devices the profile defines there.
    store(virtualDevicesIndex, 1, QString::number(low));
    store(virtualDevicesIndex, 2, QString::number(high & 0x3));
    return true;
}
