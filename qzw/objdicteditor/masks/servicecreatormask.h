#pragma once

#include "valuemask.h"

class QLabel;
class QSpinBox;

// What the small service creators of the segment page share: labelled fields that screen
// readers and test robots find by their caption, and the report of an incomplete creation.
class ServiceCreatorMask : public ValueMask
{
    Q_OBJECT

public:
    explicit ServiceCreatorMask(QWidget *parent = nullptr);

protected:
    // A label named labelName with caption, the buddy and accessible name of field.
    QLabel *label(const QString &labelName, const QString &caption, QWidget *field);
    // A spin box named name for minimum to maximum.
    QSpinBox *spinBox(const QString &name, int minimum, int maximum, int step = 1, const QString &suffix = QString());

    // Shows that not every object or value of what (a sentence's subject, "The service
    // \"SDO Client\"") could be written, with the project database's reason; false, for the
    // mask to return.
    bool reportIncomplete(const QString &what);
};
