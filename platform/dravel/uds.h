#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// Stand-in for the UDS library: the service identifiers of ISO 14229-1 and their names.
namespace UDS {

// Values are the one-byte service identifiers of the request messages.
enum SID : quint8 {
    DiagnosticSessionControl = 0x10,
    ECUReset = 0x11,
    ClearDiagnosticInformation = 0x14,
    ReadDTCInformation = 0x19,
    ReadDataByIdentifier = 0x22,
    ReadMemoryByAddress = 0x23,
    ReadScalingDataByIdentifier = 0x24,
    SecurityAccess = 0x27,
    CommunicationControl = 0x28,
    Authentication = 0x29,
    ReadDataByPeriodicIdentifier = 0x2A,
    DynamicallyDefineDataIdentifier = 0x2C,
    WriteDataByIdentifier = 0x2E,
    InputOutputControlByIdentifier = 0x2F,
    RoutineControl = 0x31,
    RequestDownload = 0x34,
    RequestUpload = 0x35,
    TransferData = 0x36,
    RequestTransferExit = 0x37,
    RequestFileTransfer = 0x38,
    WriteMemoryByAddress = 0x3D,
    TesterPresent = 0x3E,
    AccessTimingParameter = 0x83,
    SecuredDataTransmission = 0x84,
    ControlDTCSetting = 0x85,
    ResponseOnEvent = 0x86,
    LinkControl = 0x87,
};

} // namespace UDS

class UDSSIDDefinitions
{
public:
    // One name per service identifier, ascending by identifier; each name is a plain
    // identifier, so it can stand inside a C comment as it is.
    static const QMap<UDS::SID, QString> &getSIDNames();
};
