#pragma once

#include "valuemask.h"

class QLabel;
class QSpinBox;
class QTextBrowser;

// A mask of one period in sub-index 0 of its object, shown in a spin box with its unit. It
// writes only when the user changed the field: a stored text the field cannot show exactly
// (beyond its range, or no number) is shown as near as it can, with a note, and kept as it is.
class PeriodMask : public ValueMask
{
    Q_OBJECT

public:
    bool loadData() override;
    bool saveData() override;

protected:
    // valueMask: the bits of the stored number that the field shows (all others are ignored).
    PeriodMask(quint16 objectIndex, int maximum, int step, const QString &suffix, quint32 valueMask,
               QWidget *parent);

    QLabel *title = nullptr;
    QLabel *valueLabel = nullptr;
    QSpinBox *spValue = nullptr;
    QLabel *descriptionLabel = nullptr;
    QTextBrowser *textBrowser = nullptr;

private:
    quint16 objectIndex;
    quint32 valueMask;
    QLabel *note = nullptr;
    // What the field showed after loading; an equal field is left unwritten.
    int loadedValue = 0;
};
