#include "valueranges.h"

#include "objectdatabase.h"
#include "perlinelist.h"

#include "helper.h"

#include <QCoreApplication>

namespace {

using Reading = ValueRange::Reading;
using Lines = ValueRange::Lines;

constexpr const char *general = "GeneralSettings";
constexpr const char *j1939 = "J1939Settings";
constexpr const char *commonPage = QT_TRANSLATE_NOOP("ValueRange", "Common Settings");
constexpr const char *stackPage = QT_TRANSLATE_NOOP("ValueRange", "CANopen Stack Settings");
constexpr const char *j1939Page = QT_TRANSLATE_NOOP("ValueRange", "J1939 Configuration");

QString translated(const char *text)
{
    return QCoreApplication::translate("ValueRange", text);
}

// The ranges come from what the stack keeps: a CANopen node-ID (255 leaves it to LSS), the
// widths of the J1939 NAME fields and address, the 8-bit and 16-bit counts the generators
// cut the values to, 29-bit CAN identifiers.
const QList<ValueRange> settingRanges = {
    {general, "co_node_id", stackPage, QT_TRANSLATE_NOOP("ValueRange", "CANopen Default Node-ID"), 1, 127, 255, 0,
     Reading::CStyle, Lines::CANopen, false},
    {general, "sdo_blocktransfer_block_size", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Block Transfer Block Size"),
     1, 127, -1, -1, Reading::CStyle, Lines::Whole, false},
    {general, "max_slave_assignment", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Max. Slave Assignment Count"), 0, 127,
     -1, -1, Reading::Decimal, Lines::Whole, false},
    {general, "usdo_server_cnt", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Server Connection count"), 0, 0xFFFF,
     -1, -1, Reading::CStyle, Lines::CANopen, false},
    {general, "usdo_client_cnt", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Client Connection Count"), 0, 0xFFFF,
     -1, -1, Reading::CStyle, Lines::CANopen, false},
    {general, "receivebuffersize", commonPage, QT_TRANSLATE_NOOP("ValueRange", "CAN receive buffer size"), 1, 0xFFFF,
     -1, -1, Reading::Decimal, Lines::Any, false},
    {general, "transmitbuffersize", commonPage, QT_TRANSLATE_NOOP("ValueRange", "CAN transmit buffer size"), 1, 0xFFFF,
     -1, -1, Reading::Decimal, Lines::Any, false},
    {general, "co_timer_interval", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Interval of CPU timer in µs"), 1,
     0xFFFFFFFF, -1, -1, Reading::CStyle, Lines::Whole, false},
    {general, "isotp_client_con", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of ISO-TP Client Connections"), 0,
     0xFF, -1, -1, Reading::Decimal, Lines::Any, false},
    {general, "isotp_server_con", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of ISO-TP Server Connections"), 0,
     0xFF, -1, -1, Reading::Decimal, Lines::Any, false},
    {general, "uds_physical_request_id", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Physical address request CAN-ID"),
     0, 0x1FFFFFFF, -1, -1, Reading::CStyle, Lines::Any, true},
    {general, "uds_physical_response_id", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address response CAN-ID"), 0, 0x1FFFFFFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general, "uds_functional_request_id", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Functional address request CAN-ID"), 0, 0x1FFFFFFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general, "uds_physical_request_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address request: device address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general, "uds_physical_response_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address response: tool address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general, "uds_functional_request_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Functional address request: device address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general, "uds_client_cnt", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of UDS Clients"), 0, 0xFF, -1, -1,
     Reading::CStyle, Lines::Any, false},
    {j1939, "startaddress", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Address (start address)"), 0, 253, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "identitynumber", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Identity Number"), 0, 0x1FFFFF, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "manufacturercode", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Manufacturer Code"), 0, 0x7FF, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "ecuinstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "ECU Instance"), 0, 7, -1, -1, Reading::CStyle,
     Lines::J1939, false},
    {j1939, "functioninstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Function Instance"), 0, 31, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "function", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Function"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::J1939, false},
    {j1939, "vehiclesystem", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Vehicle System"), 0, 127, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "vehicleinstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Vehicle Instance"), 0, 15, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "industrygroup", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Industry Group"), 0, 7, -1, -1, Reading::CStyle,
     Lines::J1939, false},
};

constexpr ValueRange signalField(const char *label, quint64 maximum, bool showHex, Reading reading = Reading::CStyle)
{
    return {nullptr, nullptr, nullptr, label, 0, maximum, -1, -1, reading, Lines::Whole, showHex};
}

const ValueRange *find(const char *table, const QString &key)
{
    for (const ValueRange &range : settingRanges) {
        if (qstrcmp(range.table, table) == 0 && key == QLatin1String(range.key))
            return &range;
    }
    return nullptr;
}

bool applies(const ValueRange &range, LineType type)
{
    switch (range.lines) {
    case Lines::CANopen:
        return ProjectLines::carriesCANopen(type);
    case Lines::J1939:
        return ProjectLines::carriesJ1939(type);
    default:
        return true;
    }
}

// Whether element k of a per-line list (k counted from the first project line) is checked.
bool checksElement(ObjectDataBase *db, const ValueRange &range, const QList<quint8> &lines, int k)
{
    if (range.lines == Lines::Any || k >= lines.size() || !db)
        return true;
    return applies(range, db->getLineType(lines.at(k)));
}

} // namespace

QString ValueRange::name() const
{
    return translated(label);
}

QString ValueRange::rangeText() const
{
    const auto number = [this](quint64 value) {
        return showHex && value > 9 ? QStringLiteral("0x") + QString::number(value, 16).toUpper()
                                    : QString::number(value);
    };
    QString text = translated(QT_TRANSLATE_NOOP("ValueRange", "%1 to %2")).arg(number(minimum), number(maximum));
    if (showHex && maximum > 9) {
        text += QStringLiteral(" (%1)").arg(
            translated(QT_TRANSLATE_NOOP("ValueRange", "%1 to %2")).arg(minimum).arg(maximum));
    }
    if (alsoAllowed >= 0)
        text = translated(QT_TRANSLATE_NOOP("ValueRange", "%1 or %2")).arg(text).arg(alsoAllowed);
    return text;
}

quint64 ValueRange::read(const QString &text, bool *ok) const
{
    return reading == Reading::Decimal ? Helper::toUnsignedDecimal(text, ok) : Helper::toUInt64(text, ok);
}

bool ValueRange::accepts(const QString &text) const
{
    bool ok = false;
    const quint64 value = read(text, &ok);
    return ok
           && ((value >= minimum && value <= maximum) || (alsoAllowed >= 0 && value == quint64(alsoAllowed))
               || (unset >= 0 && value == quint64(unset)));
}

QString ValueRange::refusal(const QString &text) const
{
    return translated(QT_TRANSLATE_NOOP("ValueRange", "%1: \"%2\" is refused; the value must be a number from %3."))
        .arg(name(), text.trimmed(), rangeText());
}

const QList<ValueRange> &ValueRanges::settings()
{
    return settingRanges;
}

const ValueRange *ValueRanges::generalSetting(const QString &key)
{
    return find(general, key);
}

const ValueRange *ValueRanges::j1939Setting(const QString &key)
{
    return find(j1939, key);
}

const ValueRange &ValueRanges::spnNumber()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "SPN"), 0x7FFFF, true);
    return range;
}

const ValueRange &ValueRanges::pgnNumber()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "PGN"), 0x3FFFF, true);
    return range;
}

const ValueRange &ValueRanges::standardCanId()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Standard CAN-ID (11-bit)"), 0x7FF, true);
    return range;
}

const ValueRange &ValueRanges::extendedCanId()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Extended CAN-ID (29-bit)"), 0x1FFFFFFF, true);
    return range;
}

const ValueRange &ValueRanges::cycleTime()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Cycle Time (ms)"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::inhibitTime()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Inhibit Time (ms)"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::priority()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Priority"), 7, false);
    return range;
}

const ValueRange &ValueRanges::sourceAddressCount()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Multiple Source Address Reception"), 0xFF, false);
    return range;
}

const ValueRange &ValueRanges::bitPosition()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Pos"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::bitCount()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Bits"), 0xFFFF, false, Reading::Decimal);
    return range;
}

const ValueRange &ValueRanges::slot()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Slot/Data Format"), 0xFFFF, false, Reading::Decimal);
    return range;
}

const ValueRange &ValueRanges::elementPosition()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Position"), 0xFFFF, false, Reading::Decimal);
    return range;
}

const ValueRange &ValueRanges::manufacturerSession()
{
    // A list: each session is checked; sessions are one byte, and those below 0x40 are the
    // standard ones with boxes of their own.
    static const ValueRange range = {nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("ValueRange", "Manufacturer Sessions"),
                                     0x40, 0xFF, -1, -1, Reading::CStyle, Lines::Any, true};
    return range;
}

QString ValueRanges::typedRefusal(ObjectDataBase *db, const ValueRange &range, const QString &typed, quint8 line)
{
    if (typed.trimmed().isEmpty())
        return QString();
    if (range.lines == Lines::Whole)
        return range.accepts(typed) ? QString() : range.refusal(typed);
    const QList<quint8> lines = db ? db->getLineList() : QList<quint8>();
    const int first = PerLineList::position(lines, line);
    const QStringList elements = typed.split(QLatin1Char(','));
    for (int j = 0; j < elements.size(); ++j) {
        const QString &element = elements.at(j);
        if (element.trimmed().isEmpty() || !checksElement(db, range, lines, first + j))
            continue;
        if (!range.accepts(element))
            return range.refusal(element);
    }
    return QString();
}

QStringList ValueRanges::storedRefusals(ObjectDataBase *db)
{
    QStringList refusals;
    if (!db)
        return refusals;
    const QList<quint8> lines = db->getLineList();
    for (const ValueRange &range : settingRanges) {
        const QString key = QLatin1String(range.key);
        const QString stored =
            qstrcmp(range.table, j1939) == 0 ? db->getJ1939Setting(key) : db->getGeneralSetting(key);
        const QString where = translated(range.page) + QStringLiteral(", ") + key;
        if (range.lines == Lines::Whole) {
            if (!stored.trimmed().isEmpty() && !range.accepts(stored))
                refusals.append(QStringLiteral("%1: %2").arg(where, range.refusal(stored)));
            continue;
        }
        const QStringList elements = stored.split(QLatin1Char(','));
        for (int k = 0; k < elements.size(); ++k) {
            const QString &element = elements.at(k);
            if (element.trimmed().isEmpty() || !checksElement(db, range, lines, k) || range.accepts(element))
                continue;
            const QString line = k < lines.size()
                                     ? translated(QT_TRANSLATE_NOOP("ValueRange", " of line %1")).arg(lines.at(k))
                                     : translated(QT_TRANSLATE_NOOP("ValueRange", " (element %1, beyond the lines)")).arg(k + 1);
            refusals.append(QStringLiteral("%1%2: %3").arg(where, line, range.refusal(element)));
        }
    }
    return refusals;
}
