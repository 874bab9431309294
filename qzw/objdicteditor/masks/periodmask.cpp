/*
 * Provides a base mask that shows one period value, sub-index 0 of objectIndex, in a spin box.
 * loadData masks the stored number with valueMask, clamps it to the spin box maximum and remembers
 * what it shows in loadedValue. A note appears when the shown value differs from the stored text.
 * saveData writes only when the field no longer equals loadedValue, so an unshowable stored text
 * survives a save.
 */
#include "periodmask.h"

#include "helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextBrowser>
#include <QVBoxLayout>

PeriodMask::PeriodMask(quint16 objectIndex, int maximum, int step, const QString &suffix, quint32 valueMask,
                       QWidget *parent)
    : ValueMask(parent)
    , objectIndex(objectIndex)
    , valueMask(valueMask)
{
    auto *layout = new QVBoxLayout(this);
    title = new QLabel(this);
    layout->addWidget(title);

    auto *row = new QHBoxLayout;
    valueLabel = new QLabel(tr("Value:"), this);
    spValue = new QSpinBox(this);
    spValue->setObjectName(QStringLiteral("spValue"));
    spValue->setRange(0, maximum);
    spValue->setSingleStep(step);
    spValue->setSuffix(suffix);
    spValue->setAccessibleName(tr("Value"));
    valueLabel->setBuddy(spValue);
    row->addWidget(valueLabel);
    row->addWidget(spValue);
    row->addStretch();
    layout->addLayout(row);

    note = new QLabel(this);
    note->setObjectName(QStringLiteral("lblKeptValue"));
    note->setWordWrap(true);
    note->hide();
    layout->addWidget(note);

    descriptionLabel = new QLabel(tr("Description:"), this);
    layout->addWidget(descriptionLabel);
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setAccessibleName(tr("Description"));
    layout->addWidget(textBrowser);
}

bool PeriodMask::loadData()
{
    const QString text = storedText(objectIndex, 0);
    bool ok = false;
    const quint32 stored = Helper::toUInt32(text, &ok);
    // For example valueMask 0xFFFF with stored 0x12345 shows 0x2345; a stored value above maximum
    // shows maximum.
    const quint32 shown = qMin(stored & valueMask, quint32(spValue->maximum()));
    loadedValue = int(shown);
    spValue->setValue(loadedValue);
    // Unparsable text counts as exact only when empty and its parse result equals the shown value;
    // otherwise the note appears.
    const bool exact = (ok || text.trimmed().isEmpty()) && shown == stored;
    note->setText(exact ? QString()
                        : tr("The stored value \"%1\" cannot be shown in this field; it is kept until the field "
                             "is changed.")
                              .arg(text));
    note->setVisible(!exact);
    return true;
}

bool PeriodMask::saveData()
{
    // An unchanged field leaves the stored text alone, even when it could not be shown exactly.
    if (spValue->value() == loadedValue)
        return true;
    if (!store(objectIndex, 0, QString::number(spValue->value())))
        return false;
    // The field's value is the stored one from now on.
    loadedValue = spValue->value();
    note->hide();
    return true;
}
