/*
 * Helpers for masks that read and write sub-object value texts of one database line. They read a
 * value as text or as a number, store text and report a refused write, format hex, and map check
 * boxes named "cbBit" to bits of a value. Without a database, reads give empty text and stores
 * return false.
 */
#include "valuemask.h"

#include "basemainform.h"
#include "helper.h"

#include <QCheckBox>
#include <QDebug>

ValueMask::ValueMask(QWidget *parent)
    : BaseObjectMask(parent)
{
}

QString ValueMask::hexText(quint32 value)
{
    // Lower-case hex padded to four digits but never cut: 0x12345 gives "0x12345".
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString ValueMask::storedText(quint16 objectIndex, quint8 subIndex) const
{
    return database ? database->getSubIndexDefaultValue(line, objectIndex, subIndex) : QString();
}

quint32 ValueMask::storedValue(quint16 objectIndex, quint8 subIndex) const
{
    return Helper::toUInt32(storedText(objectIndex, subIndex));
}

bool ValueMask::store(quint16 objectIndex, quint8 subIndex, const QString &text)
{
    if (!database)
        return false;
    if (database->setSubIndexDefaultValue(line, objectIndex, subIndex, text))
        return true;
    // The refusal message gives the sub-index in decimal and the object index as four hex digits,
    // with the database's own last error.
    BaseMainForm::reportRefusedWrite(this, tr("Sub-index %1 of object 0x%2 has not been written.")
                                 .arg(subIndex)
                                 .arg(objectIndex, 4, 16, QLatin1Char('0')),
                       database->getLastError());
    return false;
}

namespace {

// The bit a check box stands for by its name, or -1.
int bitOfName(const QString &name)
{
    static const QString prefix = QStringLiteral("cbBit");
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    // Reads at most two characters after the prefix: "cbBit07" gives 7 and "cbBit31" gives 31.
    // Non-digits make toInt fail, and anything outside 0 to 31 also gives -1.
    const int bit = name.mid(prefix.size(), 2).toInt(&ok, 10);
    return ok && bit >= 0 && bit < 32 ? bit : -1;
}

} // namespace

quint32 ValueMask::checkedBits(const QWidget *group)
{
    quint32 value = 0;
    // Only direct children of group count, so check boxes nested in an inner widget are skipped.
    for (const QCheckBox *box : group->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly)) {
        const int bit = bitOfName(box->objectName());
        if (bit >= 0 && box->isChecked())
            value |= 1u << bit;
    }
    return value;
}

void ValueMask::checkBits(QWidget *group, quint32 value)
{
    for (QCheckBox *box : group->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly)) {
        const int bit = bitOfName(box->objectName());
        // Only checks boxes and never unchecks them, so a box checked earlier stays checked when
        // its bit is clear.
        if (bit >= 0 && (value & (1u << bit)))
            box->setChecked(true);
    }
}

QCheckBox *ValueMask::checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setAccessibleName(caption.trimmed());
    return box;
}
