#pragma once

#include "corvane_global.h"

#include "canmessage.h"
#include "canrxmessage.h"
#include "cantimestamp.h"

#include <QDataStream>
#include <QMetaType>
#include <QObject>
#include <QString>

// Vocabulary shared by the CAN model library and the signal value library.
namespace CAN {
Q_NAMESPACE_EXPORT(CORVANE_EXPORT)

// CiA 301 data type codes, plus our own codes from 100 up for unsigned bit fields.
enum CANopenDataType : qint32 {
    UNDEFINED = 0,
    BOOLEAN = 1,
    INTEGER8 = 2,
    INTEGER16 = 3,
    INTEGER32 = 4,
    UNSIGNED8 = 5,
    UNSIGNED16 = 6,
    UNSIGNED32 = 7,
    REAL32 = 8,
    OCTET_STRING = 10,
    INTEGER24 = 16,
    REAL64 = 17,
    INTEGER40 = 18,
    INTEGER64 = 21,
    UNSIGNED24 = 22,
    UNSIGNED40 = 24,
    UNSIGNED48 = 25,
    UNSIGNED64 = 27,
    UNSIGNED2 = 100,
    UNSIGNED3 = 101,
    UNSIGNED4 = 102,
    UNSIGNED5 = 103,
    UNSIGNED6 = 104,
    UNSIGNED7 = 105,
    UNSIGNED9 = 106,
    UNSIGNED10 = 107,
    UNSIGNED11 = 108,
    UNSIGNED12 = 109,
    UNSIGNED13 = 110,
    UNSIGNED14 = 111,
    UNSIGNED15 = 112,
    // 19 bits before 18 bits: the codes were handed out in that order.
    UNSIGNED19 = 117,
    UNSIGNED18 = 118,
    UNSIGNED21 = 119,
    UNSIGNED0 = 121,
    UNSIGNED29 = 129,
};

// Where a device or signal was seen.
enum class OccurrenceType : qint32 { Reference = 0, Actual = 1, Both = 2, Offline = 3, Undefined = 4 };
Q_ENUM_NS(OccurrenceType)

// Verdict of the cyclic occurrence tester.
enum CyclicState : qint32 { CS_Unknown = 0, CS_Sporadic = 1, CS_Cyclic = 2, CS_MultiCyclic = 3, CS_Lost = 4 };

// Registered for users of the library; the library itself names no enumerator.
enum CanState : qint32 { CanStateUnknown = 0, CanStateActive = 1, CanStatePassive = 2, CanStateBusOff = 3 };
enum RetType : qint32 { RetOk = 0, RetError = 1 };

// One CAN bit rate. A parameter of 0.0 on either side means "any parameter".
struct CORVANE_EXPORT CANBitrateDesc
{
    QString name;
    quint16 bitrate = 0;
    double parameter = 0.0;

    bool operator==(const CANBitrateDesc &other) const;
    bool operator!=(const CANBitrateDesc &other) const { return !(*this == other); }
    bool operator<(const CANBitrateDesc &other) const;
};

// The name is not part of the stream form; reading keeps it.
CORVANE_EXPORT QDataStream &operator<<(QDataStream &stream, const CANBitrateDesc &desc);
CORVANE_EXPORT QDataStream &operator>>(QDataStream &stream, CANBitrateDesc &desc);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CANBitrateDesc)
Q_DECLARE_METATYPE(CAN::CanState)
Q_DECLARE_METATYPE(CAN::RetType)
Q_DECLARE_METATYPE(CAN::CyclicState)
