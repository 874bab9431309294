#pragma once

#include "baseobjectmask.h"

class QCheckBox;

// A mask that edits whole value texts of sub-objects: reads them with automatic base and
// writes them back, reporting a write the database refused.
class ValueMask : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit ValueMask(QWidget *parent = nullptr);

    // "0x" and lower-case hexadecimal, at least four digits (401 is "0x0191").
    static QString hexText(quint32 value);

protected:
    QString storedText(quint16 objectIndex, quint8 subIndex) const;
    // The value text read as a number ("0x" hexadecimal, leading "0" octal); no number reads as 0.
    quint32 storedValue(quint16 objectIndex, quint8 subIndex) const;
    // Writes unconditionally; a refused write is logged with the database's reason.
    bool store(quint16 objectIndex, quint8 subIndex, const QString &text);

    // Bits of the check boxes directly inside group that are named "cbBit" and a two-digit
    // decimal bit number: the bits of the checked ones, and checking those whose bit is set.
    static quint32 checkedBits(const QWidget *group);
    static void checkBits(QWidget *group, quint32 value);

    // A check box named name, accessible by its caption.
    QCheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent);
};
