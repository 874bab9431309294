#pragma once

#include "database/objectdatabase.h"

// What a device description (EDS, DCF, XDD) does not say of a sub-object and the readers
// derive alike, so that a device read from either file is the same project.
namespace DeviceFileStorage {

// The values a device description gives of one sub-object: its default (DefaultValue,
// defaultValue) and the value of a configured device (a DCF's ParameterValue, an XDD's
// actualValue), each with whether the file has the entry at all.
struct FileValues
{
    bool hasDefault = false;
    QString defaultValue;
    bool hasValue = false;
    QString value;
};

// The default value, the current value and their flags from what the file gives. The value is
// the DCF value (currentvalue, dcfcomponent set when it is not empty). The default is the
// file's default, but the value's where the file is read as configured (a DCF in DCF mode)
// or gives no default beside the value: the value is then all the file says of the device,
// and an XDD, which carries it alone, reads back the same. A default the file gives, either
// way, goes back into the files written.
void takeValues(ObjectDataBase::SUBINDEX_DATA_T &data, const FileValues &values, bool configured);

// The implementation, variable name and string size from the data type, access type and
// default value: a DOMAIN is an application variable "v_<index><sub-index>" (decimal); a
// constant string, or a read-only one with its value given, is a managed constant sized to
// that value. Anything else keeps the record's implementation and size.
void deriveImplementation(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index, quint8 subIndex);

} // namespace DeviceFileStorage
