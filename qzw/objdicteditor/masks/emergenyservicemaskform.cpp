/*
 * Creates the Emergency service objects from the service template according to the chosen role.
 * The radio buttons only switch which fields are enabled. saveData reads the role, inhibit setting
 * and consumer count, and confirms each overwrite. It then copies the needed objects from the
 * template into the database and fills in the values the user chose.
 */
#include "emergenyservicemaskform.h"

#include "servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 emcyCobIdIndex = 0x1014;
constexpr quint16 emcyInhibitIndex = 0x1015;
constexpr quint16 emcyConsumerIndex = 0x1028;
// Consumer entries are this value plus the producer's node-ID, e.g. 0x81 for node 1.
constexpr quint32 emcyFunctionCode = 0x80;
// Inhibit times are stored in units of 100 µs.
constexpr int unitsPerMs = 10;

} // namespace

EmergenyServiceMaskForm::EmergenyServiceMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("EmergenyServiceMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Emergency Settings"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(group);

    auto radio = [group](const QString &name, const QString &caption) {
        auto *button = new QRadioButton(caption, group);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        return button;
    };
    rbProducer = radio(QStringLiteral("rbProducer"), tr("Emergency Producer"));
    grid->addWidget(rbProducer, 0, 0, 1, 2);
    rbConsumer = radio(QStringLiteral("rbConsumer"), tr("Emergency Consumer"));
    grid->addWidget(rbConsumer, 1, 0, 1, 2);

    // 0 to 6553 ms keeps the stored value in 16 bits: 6553 ms times 10 is 65530 units.
    spInhibit = spinBox(QStringLiteral("spInhibit"), 0, 6553, 1, tr(" ms"));
    spInhibit->setParent(group);
    cbInhibit = checkBox(QStringLiteral("cbInhibit"), tr("Producer Inhibit Time:"), group);
    cbInhibit->setAccessibleName(tr("Producer Inhibit Time"));
    spInhibit->setAccessibleName(tr("Producer Inhibit Time"));
    grid->addWidget(cbInhibit, 2, 0);
    grid->addWidget(spInhibit, 2, 1);

    spConCount = spinBox(QStringLiteral("spConCount"), 0, 127);
    spConCount->setParent(group);
    // Starts at one consumer. Neither radio button is checked, so no role is chosen until the user
    // picks one.
    spConCount->setValue(1);
    auto *countLabel = label(QStringLiteral("label"), tr("Number of EMCY Consumers:"), spConCount);
    countLabel->setParent(group);
    grid->addWidget(countLabel, 3, 0);
    grid->addWidget(spConCount, 3, 1);

    layout->addWidget(group);
    layout->addStretch();
    QMetaObject::connectSlotsByName(this);
}

void EmergenyServiceMaskForm::on_rbConsumer_clicked()
{
    spConCount->setEnabled(true);
    spInhibit->setEnabled(false);
    // The inhibit time applies to the producer only.
    cbInhibit->setEnabled(false);
}

void EmergenyServiceMaskForm::on_rbProducer_clicked()
{
    spConCount->setEnabled(false);
    spInhibit->setEnabled(true);
    cbInhibit->setEnabled(true);
}

void EmergenyServiceMaskForm::on_cbInhibit_clicked(bool)
{
    // The time field follows the role only.
}

bool EmergenyServiceMaskForm::saveData()
{
    if (!database)
        return false;
    const bool consumer = rbConsumer->isChecked();
    const bool producer = rbProducer->isChecked();
    const bool inhibit = cbInhibit->isChecked();
    const int inhibitMs = spInhibit->value();
    const int consumers = spConCount->value();
    if (!consumer && !producer)
        return true;

    ServiceTemplate objects;
    // The template is opened only once a role is chosen; if it fails to open, nothing is written.
    if (!objects.open(this))
        return false;
    const QString service = tr("The service \"Emergency\"");
    if (consumer) {
        if (!confirmOverwrite(line, emcyConsumerIndex))
            return false;
        QStringList entries;
        // One entry per consumer: 3 consumers give 0x81, 0x82 and 0x83, and 0 gives no entries.
        for (int node = 1; node <= consumers; ++node)
            entries << ServiceTemplate::hexText(emcyFunctionCode + quint32(node));
        // The template object is copied first, then the entry list is written into it.
        if (!objects.copyObject(database, line, emcyConsumerIndex)
            || !ServiceTemplate::writeEntries(database, line, emcyConsumerIndex, entries))
            return reportIncomplete(service);
        return true;
    }

    // Producer path: the COB-ID object first, then the inhibit object only when its box is
    // checked.
    if (!confirmOverwrite(line, emcyCobIdIndex))
        return false;
    // The COB-ID keeps the template's node-relative value.
    if (!objects.copyObject(database, line, emcyCobIdIndex))
        return reportIncomplete(service);
    if (!inhibit)
        return true;
    if (!confirmOverwrite(line, emcyInhibitIndex))
        return false;
    // Milliseconds to 100 µs units: 250 ms is stored as 2500.
    const quint16 units = quint16(inhibitMs * unitsPerMs);
    // Sub-index 0 of the copied 0x1015 then takes the user's time in place of the template's.
    if (!objects.copyObject(database, line, emcyInhibitIndex)
        || !store(emcyInhibitIndex, 0, ServiceTemplate::decimalText(units)))
        return reportIncomplete(service);
    return true;
}
