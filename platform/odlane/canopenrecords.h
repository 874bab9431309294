#pragma once

#include "canopentypes.h"

#include <QMetaType>
#include <QString>

namespace CANopen {

// One object of a device description as the EDS parser delivers it. For a VAR the section's
// own entries are also delivered as sub-index 0 (CANopenSubindex).
struct CANopenIndex
{
    quint16 index = 0;
    qint32 objectType = OC_VAR; // CiA 306: a missing ObjectType means VAR
    quint16 dataType = 0;       // 0 when the section names none
    QString parameterName;
    quint8 subNumber = 0;
    // Number of entries of an ARRAY in compact storage (CompactSubObj); 0 when not compact.
    quint8 compactSubObj = 0;
    QString accessType = QStringLiteral("ro");
    QString defaultValue;
    bool pdoMapping = false;
};

} // namespace CANopen

// One sub-object of a device description.
struct CANopenSubindex
{
    quint16 index = 0; // the object's index
    quint8 subIndex = 0;
    quint16 dataType = 0;
    QString accessType = QStringLiteral("ro"); // always one of ro, wo, rw, rww, rwr, const
    QString parameterName;
    QString defaultValue;
    bool hasDefaultValue = false; // the entry DefaultValue is present
    QString parameterValue;       // DCF
    bool hasParameterValue = false;
    QString denotation;           // DCF
    // Limits: when only one of LowLimit/HighLimit is given, the other is the type's bound.
    bool hasLimits = false;
    QString lowLimit;
    QString highLimit;
    bool refuseRead = false;  // ObjFlags bit 1
    bool refuseWrite = false; // ObjFlags bit 0
    bool pdoMapping = false;
};

Q_DECLARE_METATYPE(CANopen::CANopenIndex)
Q_DECLARE_METATYPE(CANopenSubindex)
