/*
 * Converts between bit lengths, CANopen data types, byte counts and signedness, using static
 * lookup tables that are built on first use and then only read. The constructor registers the CAN
 * value types with Qt's meta-type system. The other members report the API version and the byte
 * size of the received-message record.
 */
#include "corvane.h"

#include <QHash>
#include <QSet>

namespace {

// Key of the bit length table: bit length in the low byte, signedness above it.
int bitLengthKey(quint8 bitLength, bool isSigned)
{
    // Example: signed 16 bits gives 16 | 0x100 = 272. Lengths up to 64 never reach the signedness
    // bit.
    return int(bitLength) | (isSigned ? 0x100 : 0);
}

} // namespace

// The record layout is a contract with users that exchange it in binary.
static_assert(sizeof(CAN::CanRxMessage) == 96, "CAN::CanRxMessage layout changed");

Corvane::Corvane()
{
    // Registering the types by name lets them pass through queued signal connections and QVariant.
    qRegisterMetaType<CAN::CanRxMessage>("CAN::CanRxMessage");
    qRegisterMetaType<CAN::CanMessage>("CAN::CanMessage");
    qRegisterMetaType<CAN::CanState>("CAN::CanState");
    qRegisterMetaType<CAN::CANBitrateDesc>("CAN::CANBitrateDesc");
    qRegisterMetaType<CAN::RetType>("CAN::RetType");
}

CAN::CANopenDataType Corvane::bitLengthToDataType(quint8 bitLength, bool isSigned)
{
    // Fields longer than 64 bits have no numeric type, so they are treated as octet strings.
    if (bitLength > 64)
        return CAN::OCTET_STRING;
    // C++ builds this static once, on the first call, and makes that thread-safe.
    static const QHash<int, CAN::CANopenDataType> table = [] {
        QHash<int, CAN::CANopenDataType> t;
        t.insert(bitLengthKey(0, false), CAN::UNSIGNED0);
        t.insert(bitLengthKey(1, false), CAN::BOOLEAN);
        // Codes for 2 to 7 bits are computed from the bit count. For example, 5 bits gives code
        // 103.
        for (quint8 bits = 2; bits <= 7; ++bits)
            t.insert(bitLengthKey(bits, false), CAN::CANopenDataType(98 + bits));
        t.insert(bitLengthKey(8, false), CAN::UNSIGNED8);
        // Signed keys exist only for 8, 16 and 32 bits, so a signed 24-bit lookup yields
        // UNDEFINED.
        t.insert(bitLengthKey(8, true), CAN::INTEGER8);
        for (quint8 bits = 10; bits <= 14; ++bits)
            t.insert(bitLengthKey(bits, false), CAN::CANopenDataType(97 + bits));
        t.insert(bitLengthKey(16, false), CAN::UNSIGNED16);
        t.insert(bitLengthKey(16, true), CAN::INTEGER16);
        t.insert(bitLengthKey(18, false), CAN::UNSIGNED18);
        t.insert(bitLengthKey(19, false), CAN::UNSIGNED19);
        t.insert(bitLengthKey(21, false), CAN::UNSIGNED21);
        t.insert(bitLengthKey(24, false), CAN::UNSIGNED24);
        t.insert(bitLengthKey(29, false), CAN::UNSIGNED29);
        t.insert(bitLengthKey(32, false), CAN::UNSIGNED32);
        t.insert(bitLengthKey(32, true), CAN::INTEGER32);
        t.insert(bitLengthKey(40, false), CAN::UNSIGNED40);
        t.insert(bitLengthKey(48, false), CAN::UNSIGNED48);
        t.insert(bitLengthKey(64, false), CAN::UNSIGNED64);
        return t;
    }();
    // Lengths missing from the table, such as 9, 15 or 20 bits, fall back to UNDEFINED.
    return table.value(bitLengthKey(bitLength, isSigned), CAN::UNDEFINED);
}

quint8 Corvane::dataTypeToByteCount(CAN::CANopenDataType dataType)
{
    static const QHash<qint32, quint8> table = [] {
        QHash<qint32, quint8> t{
            { CAN::UNDEFINED, 0 },  { CAN::BOOLEAN, 1 },    { CAN::INTEGER8, 1 },
            { CAN::INTEGER16, 2 },  { CAN::INTEGER32, 4 },  { CAN::UNSIGNED8, 1 },
            { CAN::UNSIGNED16, 2 }, { CAN::UNSIGNED32, 4 }, { CAN::REAL32, 4 },
            { CAN::INTEGER24, 3 },  { CAN::REAL64, 8 },     { CAN::INTEGER40, 5 },
            { CAN::INTEGER64, 8 },  { CAN::UNSIGNED24, 3 }, { CAN::UNSIGNED40, 5 },
            { CAN::UNSIGNED48, 6 }, { CAN::UNSIGNED64, 8 }, { CAN::UNSIGNED19, 3 },
            { CAN::UNSIGNED18, 3 }, { CAN::UNSIGNED21, 3 }, { CAN::UNSIGNED29, 4 },
        };
        // Every code from UNSIGNED2 through UNSIGNED7 inclusive takes one byte. Every code from
        // UNSIGNED9 through UNSIGNED15 takes two.
        for (qint32 code = CAN::UNSIGNED2; code <= CAN::UNSIGNED7; ++code)
            t.insert(code, 1);
        for (qint32 code = CAN::UNSIGNED9; code <= CAN::UNSIGNED15; ++code)
            t.insert(code, 2);
        return t;
    }();
    // Types not in the table report zero bytes, the same as UNDEFINED.
    return table.value(dataType, 0);
}

bool Corvane::isSignedDatatype(CAN::CANopenDataType dataType)
{
    // The REAL types count as signed here, alongside the INTEGER ones.
    static const QSet<qint32> signedTypes{ CAN::INTEGER8,  CAN::INTEGER16, CAN::INTEGER32,
                                           CAN::REAL32,    CAN::INTEGER24, CAN::REAL64,
                                           CAN::INTEGER40, CAN::INTEGER64 };
    return signedTypes.contains(dataType);
}

quint16 Corvane::getAPIVersion()
{
    return mVersion;
}

quint64 Corvane::getSizeOfCanStruct()
{
    // This is 96, which the static_assert near the top enforces.
    return sizeof(CAN::CanRxMessage);
}
