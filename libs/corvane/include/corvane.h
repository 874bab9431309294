#pragma once

#include "cantypes.h"

// The library class: translations between bit lengths, data type codes, byte counts and
// signedness, the API version, and (in the constructor) the meta-type registration.
class CORVANE_EXPORT Corvane
{
public:
    Corvane();
    Corvane(const Corvane &) = default;
    Corvane &operator=(const Corvane &) { return *this; }
    Corvane &operator=(Corvane &&) { return *this; }

    static CAN::CANopenDataType bitLengthToDataType(quint8 bitLength, bool isSigned);
    static quint8 dataTypeToByteCount(CAN::CANopenDataType dataType);
    static bool isSignedDatatype(CAN::CANopenDataType dataType);
    static quint16 getAPIVersion();
    static quint64 getSizeOfCanStruct();

private:
    static const quint16 mVersion = 0x0102;
};
