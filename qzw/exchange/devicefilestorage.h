#pragma once

#include "database/objectdatabase.h"

// What a device description (EDS, DCF, XDD) does not say of a sub-object and the readers
// derive alike, so that a device read from either file is the same project.
namespace DeviceFileStorage {

// The implementation, variable name and string size from the data type, access type and
// default value: a DOMAIN is an application variable "v_<index><sub-index>" (decimal); a
// constant string, or a read-only one with its value given, is a managed constant sized to
// that value. Anything else keeps the record's implementation and size.
void deriveImplementation(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index, quint8 subIndex);

} // namespace DeviceFileStorage
