#pragma once

#include <QStringList>

// Keys of the EDS sections that the project keeps as description settings under the same
// names: the EDS generator writes them and the EDS importer reads them back.
namespace EdsDescriptionKeys {

// [DeviceInfo]
inline const QStringList baudRates = {
    QStringLiteral("BaudRate_10"),  QStringLiteral("BaudRate_20"),  QStringLiteral("BaudRate_50"),
    QStringLiteral("BaudRate_125"), QStringLiteral("BaudRate_250"), QStringLiteral("BaudRate_500"),
    QStringLiteral("BaudRate_800"), QStringLiteral("BaudRate_1000"),
};

// [DummyUsage]
inline const QStringList dummyUsage = {
    QStringLiteral("Dummy0001"), QStringLiteral("Dummy0002"), QStringLiteral("Dummy0003"),
    QStringLiteral("Dummy0004"), QStringLiteral("Dummy0005"), QStringLiteral("Dummy0006"),
    QStringLiteral("Dummy0007"),
};

// Every [DeviceInfo] key the generator writes from the project's own data.
inline const QStringList deviceInfo = QStringList{
    QStringLiteral("VendorName"), QStringLiteral("VendorNumber"), QStringLiteral("ProductName"),
    QStringLiteral("ProductNumber"), QStringLiteral("RevisionNumber"), QStringLiteral("OrderCode"),
} + baudRates + QStringList{
    QStringLiteral("NrOfRxPDO"), QStringLiteral("NrOfTxPDO"), QStringLiteral("SimpleBootupSlave"),
    QStringLiteral("SimpleBootupMaster"), QStringLiteral("LSS_Supported"), QStringLiteral("Granularity"),
    QStringLiteral("DynamicChannelsSupported"), QStringLiteral("GroupMessaging"),
};

// Items holding the keys of [DeviceInfo] and [DummyUsage] that no item of their own models,
// one "key=value" per line, as the imported file had them.
inline const QString otherDeviceInfo = QStringLiteral("DeviceInfoOtherKeys");
inline const QString otherDummyUsage = QStringLiteral("DummyUsageOtherKeys");

} // namespace EdsDescriptionKeys
