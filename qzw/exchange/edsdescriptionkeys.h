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

} // namespace EdsDescriptionKeys
