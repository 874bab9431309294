#include "devicefilestorage.h"

#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

namespace DeviceFileStorage {

void takeValues(ObjectDataBase::SUBINDEX_DATA_T &data, const FileValues &values, bool configured)
{
    data.currentvalue = values.value;
    data.dcfcomponent = !values.value.isEmpty();
    // A configured file's value is the configured one even when empty ("ParameterValue=").
    const bool fromValue = values.hasValue && (configured || values.defaultValue.isEmpty());
    data.defaultvalue = fromValue ? values.value : values.defaultValue;
    data.writedefaulttoeds = (values.hasDefault || !data.defaultvalue.isEmpty()) ? 1 : 0;
}

void deriveImplementation(ObjectDataBase::SUBINDEX_DATA_T &data, quint16 index, quint8 subIndex)
{
    if (data.datatype == CAN::DT_DOMAIN) {
        data.implementation = 2;
        data.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    } else if (COHelper::isString(data.datatype)
               && (data.accesstype == QLatin1String("const")
                   || (data.accesstype == QLatin1String("ro") && !data.defaultvalue.isEmpty()))) {
        // The stack keeps no managed string variables: a constant string, or a read-only one
        // with its value given (device name, versions), is a managed constant, which the model
        // check accepts. Its storage holds the value as it is.
        data.implementation = 1;
        data.size = quint32(ObjectDataBase::defaultValueBytes(data.defaultvalue).size());
    }
}

} // namespace DeviceFileStorage
