/*
 * Edits the NMT master inhibit time, object 0x102A sub-index 0, in a spin box counted in µs, while
 * the object holds units of 100 µs. Loading converts the stored units to µs. Saving copies the
 * object from the service templates only when the line lacks it and then stores the converted
 * value.
 */
#include "nmtmastermaskform.h"

#include "servicetemplate.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 nmtInhibitIndex = 0x102A;
constexpr int microsecondsPerUnit = 100;

} // namespace

NMTMasterMaskForm::NMTMasterMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("NMTMasterMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QGridLayout;
    spNmtInhibit = spinBox(QStringLiteral("spNmtInhibit"), 0, 6500000, microsecondsPerUnit, tr(" µs"));
    row->addWidget(label(QStringLiteral("label"), tr("NMT inhibit time (µs):"), spNmtInhibit), 0, 0);
    row->addWidget(spNmtInhibit, 0, 1);
    layout->addLayout(row);
    layout->addStretch();
}

bool NMTMasterMaskForm::loadData()
{
    if (!database)
        return false;
    if (database->hasIndex(line, nmtInhibitIndex))
        spNmtInhibit->setValue(int(qMin<quint64>(quint64(storedValue(nmtInhibitIndex, 0)) * microsecondsPerUnit,
                                                 quint64(spNmtInhibit->maximum()))));
    return true;
}

bool NMTMasterMaskForm::saveData()
{
    if (!database)
        return false;
    // Integer division drops the remainder, so 250 µs are stored as 2.
    const int units = spNmtInhibit->value() / microsecondsPerUnit;
    const QString service = tr("The service \"NMT master inhibit time\"");
    if (!database->hasIndex(line, nmtInhibitIndex)) {
        ServiceTemplate objects;
        if (!objects.open(this))
            return false;
        if (!objects.copyObject(database, line, nmtInhibitIndex))
            return reportIncomplete(service);
    }
    if (!store(nmtInhibitIndex, 0, ServiceTemplate::decimalText(quint64(units))))
        return reportIncomplete(service);
    return true;
}
