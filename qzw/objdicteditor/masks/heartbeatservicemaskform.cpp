/*
 * Builds the heartbeat service creator, where two radio buttons choose between producer and
 * consumer and saving copies the chosen object into the line and writes the entered values. The
 * producer path copies 0x1017 from the new-project template and sets its default value. The
 * consumer path copies 0x1016 from the service templates and writes one entry per monitored node.
 * The radio slots are found by name through connectSlotsByName and switch which spin boxes are
 * enabled. loadData reads nothing, so the mask starts from the defaults set in the constructor.
 */
#include "heartbeatservicemaskform.h"

#include "heartbeatconsumermaskform.h"
#include "servicetemplate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 consumerIndex = 0x1016;
constexpr quint16 producerIndex = 0x1017;

} // namespace

HeartbeatServiceMaskForm::HeartbeatServiceMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("HeartbeatServiceMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *groupBox = new QGroupBox(tr("Heartbeat Settings"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);

    rbProd = new QRadioButton(tr("Heartbeat Producer"), groupBox);
    rbProd->setObjectName(QStringLiteral("rbProd"));
    grid->addWidget(rbProd, 0, 0, 1, 2);
    rbCon = new QRadioButton(tr("Heartbeat Consumer"), groupBox);
    rbCon->setObjectName(QStringLiteral("rbCon"));
    grid->addWidget(rbCon, 1, 0, 1, 2);

    // Each field is a spin box from 0 to maximum with its label in one grid row; the label is
    // handed out through labelOut so enableFields can switch it along with its spin box.
    auto field = [this, grid](int row, const QString &caption, const QString &labelName, const QString &name,
                              int maximum, int step, const QString &suffix, QLabel **labelOut) {
        QSpinBox *spin = spinBox(name, 0, maximum, step, suffix);
        QLabel *fieldLabel = ServiceCreatorMask::label(labelName, caption, spin);
        grid->addWidget(fieldLabel, row, 0);
        grid->addWidget(spin, row, 1);
        *labelOut = fieldLabel;
        return spin;
    };
    spProd = field(2, tr("Heartbeat Producer Interval:"), QStringLiteral("label"), QStringLiteral("spProd"), 65000, 100,
                   tr(" ms"), &label);
    spCon = field(3, tr("Number of Heartbeat Consumers:"), QStringLiteral("label_2"), QStringLiteral("spCon"),
                  HeartbeatConsumerMaskForm::maxEntries, 1, QString(), &label_2);
    // One consumer by default, so a consumer save without changes still writes an entry for node
    // 1.
    spCon->setValue(1);
    spConTime = field(4, tr("Heartbeat Consumer Time (default):"), QStringLiteral("label_3"),
                      QStringLiteral("spConTime"), 65535, 100, tr(" ms"), &label_3);

    layout->addWidget(groupBox);
    layout->addStretch();
    // Connects on_rbProd_clicked and on_rbCon_clicked to the buttons through their object names,
    // so those names must stay as set above.
    QMetaObject::connectSlotsByName(this);
}

bool HeartbeatServiceMaskForm::loadData()
{
    return true;
}

void HeartbeatServiceMaskForm::enableFields(bool producer)
{
    // Until a radio button is clicked, every field stays enabled.
    for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(spProd)})
        widget->setEnabled(producer);
    for (QWidget *widget : {static_cast<QWidget *>(label_2), static_cast<QWidget *>(spCon),
                            static_cast<QWidget *>(label_3), static_cast<QWidget *>(spConTime)})
        widget->setEnabled(!producer);
}

void HeartbeatServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (checked)
        enableFields(true);
}

void HeartbeatServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (checked)
        enableFields(false);
}

bool HeartbeatServiceMaskForm::saveData()
{
    if (!database)
        return false;
    // With neither button checked, nothing is copied and the save succeeds.
    const bool producer = rbProd->isChecked();
    const bool consumer = rbCon->isChecked();
    const int producerTime = spProd->value();
    const int consumers = spCon->value();
    const int consumerTime = spConTime->value();

    if (producer) {
        // A declined overwrite ends the save before anything is copied.
        if (!confirmOverwrite(line, producerIndex))
            return false;
        // The producer object comes from the new-project template, a different source than the
        // consumer object below.
        ServiceTemplate newProject(ServiceTemplate::newProjectPath());
        if (!newProject.open(this))
            return false;
        if (!newProject.copyObject(database, line, producerIndex)
            || !database->setSubIndexDefaultValue(line, producerIndex, 0,
                                                  ServiceTemplate::decimalText(quint64(producerTime)))) {
            ServiceTemplate::reportIncomplete(this, database, producerIndex);
            return false;
        }
    }
    if (consumer) {
        if (!confirmOverwrite(line, consumerIndex))
            return false;
        ServiceTemplate objects;
        if (!objects.open(this))
            return false;
        // Node-IDs 1..n, each monitored with the same time.
        QStringList values;
        // Each entry holds the node-ID above the low 16 bits and the time in them: node 3 with 500
        // ms gives 3 * 65536 + 500 = 0x301F4.
        for (int node = 1; node <= consumers; ++node)
            values << ServiceTemplate::hexText(quint64(node) * 65536u + quint64(consumerTime));
        if (!objects.copyObject(database, line, consumerIndex)
            || !ServiceTemplate::writeEntries(database, line, consumerIndex, values)) {
            ServiceTemplate::reportIncomplete(this, database, consumerIndex);
            return false;
        }
    }
    return true;
}
