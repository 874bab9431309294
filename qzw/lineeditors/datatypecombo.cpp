/*
 * Builds and reads the data-type combo boxes. create fills a box from a code list, using the name
 * from COHelper's data-type map as the label and the code as the item data. select finds a code
 * again or appends it, and code reads it back as a quint16. lengthBits takes a type's width from
 * COHelper unless the code is a string type.
 */
#include "datatypecombo.h"

#include "guihelper.h"
#include "odlane/cohelper.h"

#include <QComboBox>

namespace DataTypeCombo {

const QList<quint16> &spnCodes()
{
    static const QList<quint16> codes = {1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 110, 111,
                                         112, 6,   118, 117, 22,  7,   24,  25, 27,  120, 121, 10};
    return codes;
}

const QList<quint16> &dataElementCodes()
{
    static const QList<quint16> codes = {1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 111,
                                         6,   118, 117, 22,  129, 7,   24,  25,  27,  2,   3,   4};
    return codes;
}

bool isStringType(quint16 code)
{
    return code == 10 || code == 120 || code == 121;
}

quint16 lengthBits(quint16 code, quint16 bitsize)
{
    return isStringType(code) ? bitsize : COHelper::getDataLengthBits(code);
}

QComboBox *create(const QList<quint16> &codes, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    const QMap<quint16, QString> &names = COHelper::stringDataTypeIndexMap();
    for (const quint16 code : codes)
        box->addItem(names.value(code), int(code));
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAccessibleName(QObject::tr("Datatype"));
    return box;
}

void select(QComboBox *box, quint16 code)
{
    int index = -1;
    // When the box already offers code, that entry is taken and nothing is added; only a miss
    // reaches the append below.
    if (GuiHelper::setComboboxValue(box, int(code), &index))
        return;
    const QString name = COHelper::stringDataTypeIndexMap().value(code);
    // A code with no name in the map is labelled "type N", e.g. "type 42".
    box->addItem(name.isEmpty() ? QObject::tr("type %1").arg(code) : name, int(code));
    box->setCurrentIndex(box->count() - 1);
}

quint16 code(const QComboBox *box)
{
    // Reads the item data, so an entry appended by select returns its code as well; a null box or
    // a box with no current entry gives 0.
    return box && box->currentIndex() >= 0 ? quint16(box->currentData().toUInt()) : 0;
}

} // namespace DataTypeCombo
