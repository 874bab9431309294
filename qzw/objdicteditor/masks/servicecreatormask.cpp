/*
 * Helpers the service creator masks build their fields and their failure report with: labels tied
 * to their field as buddy and accessible name, spin boxes with range, step and suffix, and a
 * report passed on to ServiceTemplate.
 */
#include "servicecreatormask.h"

#include "servicetemplate.h"

#include <QLabel>
#include <QSpinBox>

ServiceCreatorMask::ServiceCreatorMask(QWidget *parent)
    : ValueMask(parent)
{
}

QLabel *ServiceCreatorMask::label(const QString &labelName, const QString &caption, QWidget *field)
{
    auto *text = new QLabel(caption, this);
    text->setObjectName(labelName);
    text->setBuddy(field);
    // "Number of SDO Clients:" gives the accessible name "Number of SDO Clients"; only one
    // trailing colon is chopped, after trimming.
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    field->setAccessibleName(name);
    return text;
}

QSpinBox *ServiceCreatorMask::spinBox(const QString &name, int minimum, int maximum, int step, const QString &suffix)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

bool ServiceCreatorMask::reportIncomplete(const QString &what)
{
    ServiceTemplate::reportIncomplete(this, database, what);
    return false;
}
