#pragma once

#include <QtGlobal>

namespace CAN {

// Data type codes of sub-objects, SPNs and data elements: the CiA 301 data type indices plus
// the library's own codes for unsigned values of other widths and for terminated strings.
enum CANopenDataType : quint16 {
    DT_UNKNOWN = 0,
    DT_BOOLEAN = 1,
    DT_INTEGER8 = 2,
    DT_INTEGER16 = 3,
    DT_INTEGER32 = 4,
    DT_UNSIGNED8 = 5,
    DT_UNSIGNED16 = 6,
    DT_UNSIGNED32 = 7,
    DT_REAL32 = 8,
    DT_VISIBLE_STRING = 9,
    DT_OCTET_STRING = 10,
    DT_UNICODE_STRING = 11,
    DT_TIME_OF_DAY = 12,
    DT_TIME_DIFFERENCE = 13,
    DT_DOMAIN = 15,
    DT_INTEGER24 = 16,
    DT_REAL64 = 17,
    DT_INTEGER40 = 18,
    DT_INTEGER48 = 19,
    DT_INTEGER56 = 20,
    DT_INTEGER64 = 21,
    DT_UNSIGNED24 = 22,
    DT_UNSIGNED40 = 24,
    DT_UNSIGNED48 = 25,
    DT_UNSIGNED56 = 26,
    DT_UNSIGNED64 = 27,
    // Unsigned values of 2 to 7 bits.
    DT_UNSIGNED2 = 100,
    DT_UNSIGNED3 = 101,
    DT_UNSIGNED4 = 102,
    DT_UNSIGNED5 = 103,
    DT_UNSIGNED6 = 104,
    DT_UNSIGNED7 = 105,
    // Unsigned values of 9 to 15 bits.
    DT_UNSIGNED9 = 106,
    DT_UNSIGNED10 = 107,
    DT_UNSIGNED11 = 108,
    DT_UNSIGNED12 = 109,
    DT_UNSIGNED13 = 110,
    DT_UNSIGNED14 = 111,
    DT_UNSIGNED15 = 112,
    DT_UNSIGNED19 = 117,
    DT_UNSIGNED18 = 118,
    DT_UNSIGNED21 = 119,
    // Strings ended by NUL or by an asterisk (J1939 style); their length is the signal's.
    DT_VIS_STRING_NULL = 120,
    DT_VIS_STRING_ASTERIKS = 121,
    DT_UTF8_STRING = 124,
    DT_UNSIGNED29 = 129,
};

} // namespace CAN

namespace CANopen {

// CiA 301 object codes.
enum ObjectCode : qint32 {
    OC_NULL = 0,
    OC_DOMAIN = 2,
    OC_DEFTYPE = 5,
    OC_DEFSTRUCT = 6,
    OC_VAR = 7,
    OC_ARRAY = 8,
    OC_RECORD = 9,
};

// Category of an object as the project stores it.
enum ObjectCategory : qint32 {
    Mandatory = 0,
    Optional = 1,
    Conditional = 2,
};

} // namespace CANopen
