/*
 * Maps each service identifier of the SID enumeration to its enumerator name, in a single table
 * shared by every caller.
 */
#include "uds.h"

const QMap<UDS::SID, QString> &UDSSIDDefinitions::getSIDNames()
{
    // The function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe. QMap keeps its keys ordered, so iteration runs from 0x10 up to 0x87 whatever
    // order the entries are listed in.
    static const QMap<UDS::SID, QString> names = {
        {UDS::DiagnosticSessionControl, QStringLiteral("DiagnosticSessionControl")},
        {UDS::ECUReset, QStringLiteral("ECUReset")},
        {UDS::ClearDiagnosticInformation, QStringLiteral("ClearDiagnosticInformation")},
        {UDS::ReadDTCInformation, QStringLiteral("ReadDTCInformation")},
        {UDS::ReadDataByIdentifier, QStringLiteral("ReadDataByIdentifier")},
        {UDS::ReadMemoryByAddress, QStringLiteral("ReadMemoryByAddress")},
        {UDS::ReadScalingDataByIdentifier, QStringLiteral("ReadScalingDataByIdentifier")},
        {UDS::SecurityAccess, QStringLiteral("SecurityAccess")},
        {UDS::CommunicationControl, QStringLiteral("CommunicationControl")},
        {UDS::Authentication, QStringLiteral("Authentication")},
        {UDS::ReadDataByPeriodicIdentifier, QStringLiteral("ReadDataByPeriodicIdentifier")},
        {UDS::DynamicallyDefineDataIdentifier, QStringLiteral("DynamicallyDefineDataIdentifier")},
        {UDS::WriteDataByIdentifier, QStringLiteral("WriteDataByIdentifier")},
        {UDS::InputOutputControlByIdentifier, QStringLiteral("InputOutputControlByIdentifier")},
        {UDS::RoutineControl, QStringLiteral("RoutineControl")},
        {UDS::RequestDownload, QStringLiteral("RequestDownload")},
        {UDS::RequestUpload, QStringLiteral("RequestUpload")},
        {UDS::TransferData, QStringLiteral("TransferData")},
        {UDS::RequestTransferExit, QStringLiteral("RequestTransferExit")},
        {UDS::RequestFileTransfer, QStringLiteral("RequestFileTransfer")},
        {UDS::WriteMemoryByAddress, QStringLiteral("WriteMemoryByAddress")},
        {UDS::TesterPresent, QStringLiteral("TesterPresent")},
        {UDS::AccessTimingParameter, QStringLiteral("AccessTimingParameter")},
        {UDS::SecuredDataTransmission, QStringLiteral("SecuredDataTransmission")},
        {UDS::ControlDTCSetting, QStringLiteral("ControlDTCSetting")},
        {UDS::ResponseOnEvent, QStringLiteral("ResponseOnEvent")},
        {UDS::LinkControl, QStringLiteral("LinkControl")},
    };
    // The reference stays valid for the rest of the program, so callers may hold it instead of
    // copying the map.
    return names;
}
