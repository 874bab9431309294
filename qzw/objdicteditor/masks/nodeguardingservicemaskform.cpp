/*
 * Builds a form with two spin boxes. On save it copies the guard time object 0x100C and the life
 * time factor object 0x100D from the service template into the line, then stores the entered
 * numbers into sub-index 0 of each as decimal text.
 */
#include "nodeguardingservicemaskform.h"

#include "servicetemplate.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 guardTimeIndex = 0x100C;
constexpr quint16 lifeTimeIndex = 0x100D;

} // namespace

NodeGuardingServiceMaskForm::NodeGuardingServiceMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("NodeGuardingServiceMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    spGuardTime = spinBox(QStringLiteral("spGuardTime"), 0, 65535, 100, tr(" ms"));
    grid->addWidget(label(QStringLiteral("label"), tr("Guard Time:"), spGuardTime), 0, 0);
    grid->addWidget(spGuardTime, 0, 1);
    spLifeTime = spinBox(QStringLiteral("spLifeTime"), 0, 255);
    grid->addWidget(label(QStringLiteral("label_2"), tr("Life Time Factor:"), spLifeTime), 1, 0);
    grid->addWidget(spLifeTime, 1, 1);
    layout->addLayout(grid);
    layout->addStretch();
}

bool NodeGuardingServiceMaskForm::saveData()
{
    if (!database)
        return false;
    const int guardTime = spGuardTime->value();
    const int lifeTime = spLifeTime->value();

    ServiceTemplate objects;
    if (!objects.open(this))
        return false;
    if (!confirmOverwrite(line, guardTimeIndex) || !confirmOverwrite(line, lifeTimeIndex))
        return false;
    // Each later step puts && ok on the right, so every copy and store still runs after an earlier
    // one has failed, and ok only records that failure.
    bool ok = objects.copyLineObject(database, line, guardTimeIndex);
    ok = objects.copyLineObject(database, line, lifeTimeIndex) && ok;
    ok = store(guardTimeIndex, 0, ServiceTemplate::decimalText(quint64(guardTime))) && ok;
    ok = store(lifeTimeIndex, 0, ServiceTemplate::decimalText(quint64(lifeTime))) && ok;
    // A full success returns true without calling reportIncomplete; after any failure its result
    // is what the caller gets.
    return ok || reportIncomplete(tr("The service \"Node Guarding\""));
}
