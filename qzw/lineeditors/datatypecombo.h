#pragma once

#include <QList>
#include <QtGlobal>

class QComboBox;
class QWidget;

// The data-type choices of the SPN table and the data-element table, named and sized by the
// one data-type table of the object model.
namespace DataTypeCombo {

// The 25 codes of the SPN table; the last three are the string types.
const QList<quint16> &spnCodes();
// The 24 codes of the data-element table.
const QList<quint16> &dataElementCodes();

// 10, 120 and 121: their length is the record's bitsize.
bool isStringType(quint16 code);
// The bit length of a value: the bitsize for a string type, else the type's own width.
quint16 lengthBits(quint16 code, quint16 bitsize);

// A new combo box offering codes (label: the type's name; data: the code). Wheel events are
// left to the caller's event filter.
QComboBox *create(const QList<quint16> &codes, QWidget *parent);
// Selects code. A code the list does not offer is appended as an entry of its own and
// selected, so a save keeps what an import stored.
void select(QComboBox *box, quint16 code);
// The code of the current entry (0 without one).
quint16 code(const QComboBox *box);

} // namespace DataTypeCombo
