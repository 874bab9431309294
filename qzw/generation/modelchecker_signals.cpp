// The stored fields of a line's signals: what a page refuses where it is typed may still come
// from a file, an import or a modifier, and the generators write the fields as they read them.

#include "helper.h"
#include "modelchecker.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include <odlane/cohelper.h>

namespace {

// A J1939 PG carries at most 1785 bytes (the transport protocols' limit).
constexpr quint64 maxPgBits = 1785 * 8;
// On a CAN FD line the positions are counted in 16 bits.
constexpr quint64 maxFdPgBits = 0x10000;
// Data bytes of one raw CAN frame.
constexpr quint64 classicFrameBits = 8 * 8;
constexpr quint64 fdFrameBits = 64 * 8;

// The number a stored field holds; false for a text or a fraction that is no whole number, and
// for a negative one. A field left empty (NULL) reads as 0, as the records read it.
bool storedNumber(const QVariant &value, quint64 &number)
{
    number = 0;
    if (value.isNull())
        return true;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 signedNumber = value.toLongLong(&ok);
        number = quint64(signedNumber);
        return ok && signedNumber >= 0;
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        number = value.toULongLong(&ok);
        return ok;
    case QMetaType::QString:
        number = value.toString().trimmed().toULongLong(&ok, 10);
        return ok;
    default:
        return false;
    }
}

QString storedText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QString directionText(quint64 direction)
{
    return direction == ObjectDataBase::DirectionTransmit ? ModelChecker::tr("transmit")
                                                          : ModelChecker::tr("receive");
}

// Width in bits of a signal: its type's, or its bit size for a type without a width of its
// own (strings, domains, the imported widths of code 0).
quint64 signalLength(quint16 dataType, quint64 bitSize)
{
    const quint8 typeBits = COHelper::getDataLengthBits(dataType);
    return typeBits != 0 ? typeBits : bitSize;
}

} // namespace

bool ModelChecker::checkStoredField(const QString &signal, const ValueRange &range, const QVariant &value,
                                    quint64 *number)
{
    quint64 stored = 0;
    if (storedNumber(value, stored) && range.accepts(QString::number(stored))) {
        if (number)
            *number = stored;
        return true;
    }
    error(tr("<strong>Error: </strong>%1: %2").arg(signal, range.refusal(storedText(value)).toHtmlEscaped()));
    return false;
}

void ModelChecker::checkStoredSignals(bool j1939)
{
    if (!database)
        return;
    const bool canFd = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    const QString lineName = tr("Line %1").arg(line);

    // Frames: a PG (number, direction) or a CAN-ID (identifier, direction).
    const QString frameTable = j1939 ? QStringLiteral("PGNs") : QStringLiteral("CANIDs");
    const QString frameKey = j1939 ? QStringLiteral("number") : QStringLiteral("id");
    auto frameName = [&](const QVariant &number, const QVariant &direction) {
        quint64 value = 0;
        quint64 way = 0;
        storedNumber(direction, way);
        if (!storedNumber(number, value))
            return tr("%1, %2 %3 (%4)").arg(lineName, j1939 ? tr("PGN") : tr("CAN-ID"),
                                            storedText(number).toHtmlEscaped(), directionText(way));
        if (j1939)
            return tr("%1, PGN %2/0x%3 (%4)").arg(lineName).arg(value).arg(value, 0, 16).arg(directionText(way));
        return tr("%1, CAN-ID 0x%2 (%3)").arg(lineName).arg(value, 0, 16).arg(directionText(way));
    };

    for (const QVariantMap &row : database->getStoredSignalRows(line, frameTable)) {
        const QString frame = frameName(row.value(frameKey), row.value(QStringLiteral("direction")));
        checkStoredField(frame, ValueRanges::cycleTime(), row.value(QStringLiteral("cycletime_ms")));
        checkStoredField(frame, ValueRanges::inhibitTime(), row.value(QStringLiteral("inhibittime_ms")));
        if (j1939) {
            checkStoredField(frame, ValueRanges::priority(), row.value(QStringLiteral("priority")));
            checkStoredField(frame, ValueRanges::sourceAddressCount(), row.value(QStringLiteral("multisourceaddress")));
            continue;
        }
        // The stored identifier is the 29-bit identifier and the extended flag (bit 29).
        quint64 id = 0;
        if (!storedNumber(row.value(frameKey), id) || id > 0x3FFFFFFFu)
            error(tr("<strong>Error: </strong>%1: the stored CAN-ID holds more than the 29-bit identifier and the extended flag (bit 29).")
                      .arg(frame));
    }

    // Signals: SPNs of a PG, data elements of a CAN-ID.
    const QString signalTable = j1939 ? QStringLiteral("SPNs") : QStringLiteral("DataElements");
    const QString signalFrameKey = j1939 ? QStringLiteral("pgnnumber") : QStringLiteral("canid");
    const QString signalKey = j1939 ? QStringLiteral("spnnumber") : QStringLiteral("number");
    const QString positionKey = j1939 ? QStringLiteral("bitposition") : QStringLiteral("bitpos");
    const ValueRange &positionRange = j1939 ? ValueRanges::bitPosition() : ValueRanges::elementPosition();
    const quint64 frameBits = j1939 ? (canFd ? maxFdPgBits : maxPgBits) : (canFd ? fdFrameBits : classicFrameBits);
    for (const QVariantMap &row : database->getStoredSignalRows(line, signalTable)) {
        const QString frame = frameName(row.value(signalFrameKey), row.value(QStringLiteral("direction")));
        const QString signal = tr("%1, %2 %3").arg(frame, j1939 ? tr("SPN") : tr("data element"),
                                                   storedText(row.value(signalKey)).toHtmlEscaped());
        if (j1939) {
            checkStoredField(signal, ValueRanges::spnNumber(), row.value(signalKey));
            checkStoredField(signal, ValueRanges::slot(), row.value(QStringLiteral("slot_df")));
        }
        quint64 position = 0;
        quint64 bitSize = 0;
        const bool positionFits = checkStoredField(signal, positionRange, row.value(positionKey), &position);
        const bool sizeFits = checkStoredField(signal, ValueRanges::bitCount(), row.value(QStringLiteral("bitsize")), &bitSize);
        if (!positionFits || !sizeFits)
            continue;
        const quint64 end = position + signalLength(quint16(row.value(QStringLiteral("datatype")).toUInt()), bitSize);
        if (end > frameBits) {
            error((j1939 ? tr("<strong>Error: </strong>%1: the signal ends at bit %2, beyond the %3 bits a PG carries.")
                         : tr("<strong>Error: </strong>%1: the signal ends at bit %2, beyond the %3 bits of the frame."))
                      .arg(signal)
                      .arg(end)
                      .arg(frameBits));
        }
    }
}
