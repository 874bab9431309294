#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ObjectDataBase;

// The range of a number the user types into a settings or signal page. A value outside it
// would give the stack another identifier, size or address than the one typed, so the pages
// refuse it where it is typed and the model check refuses it where it is stored.
struct ValueRange
{
    // CStyle: "0x" hexadecimal, a leading "0" octal, else decimal, as the generators read the
    // value (or as the C compiler reads the define they copy it into). Decimal: the generators
    // read plain decimal numbers only.
    enum class Reading : quint8 { CStyle, Decimal };
    // Which lines a per-line element belongs to; Whole is one value for the project.
    enum class Lines : quint8 { Whole, Any, CANopen, J1939 };

    const char *table;  // "GeneralSettings", "J1939Settings"; nullptr for a signal field
    const char *key;    // the settings item; nullptr for a signal field
    const char *page;   // the page that edits it, for the model check's message
    const char *label;  // the field as the page names it
    quint64 minimum;
    quint64 maximum;
    qint64 alsoAllowed;  // one value outside [minimum, maximum] that is allowed too; -1 none
    // A value that stands for "not set", taken like an empty one and not named in the range
    // (the node-ID 0 that the generators write for an empty element); -1 none.
    qint64 unset;
    Reading reading;
    Lines lines;
    bool showHex;  // the range is named in hexadecimal too

    QString name() const;
    // "1 to 127 or 255", "0 to 0x7FFFF (0 to 524287)".
    QString rangeText() const;
    // The number text reads as (ok false when it is none).
    quint64 read(const QString &text, bool *ok) const;
    bool accepts(const QString &text) const;
    // Names the field, the value and the range: the one message of a refused value.
    QString refusal(const QString &text) const;
};

namespace ValueRanges {

// Every setting with a range.
const QList<ValueRange> &settings();
// nullptr when the item has no range.
const ValueRange *generalSetting(const QString &key);
const ValueRange *j1939Setting(const QString &key);

// Signal fields.
const ValueRange &spnNumber();
const ValueRange &pgnNumber();
const ValueRange &standardCanId();
const ValueRange &extendedCanId();
const ValueRange &cycleTime();
const ValueRange &inhibitTime();
const ValueRange &priority();
const ValueRange &sourceAddressCount();
const ValueRange &bitPosition();
const ValueRange &bitCount();
const ValueRange &slot();
// The position of a raw-CAN data element.
const ValueRange &elementPosition();
// A comma list of UDS manufacturer sessions.
const ValueRange &manufacturerSession();

// The refusal of a value typed for line; empty when it is taken. A per-line setting may be
// typed as a comma list that begins at line: each element is checked for the line it lands
// on, and an element for a line of another protocol (the "0" of a J1939 line in a node-ID
// list) or a blank one (a line not set) is taken as it is.
QString typedRefusal(ObjectDataBase *db, const ValueRange &range, const QString &typed, quint8 line);
// One message per stored setting element outside its range, naming page, field, item and line.
QStringList storedRefusals(ObjectDataBase *db);

} // namespace ValueRanges
