#pragma once

// CAN vocabulary shared by every program and library. Plain constants with internal linkage:
// each binary that includes this header holds its own copy, so nothing is exported.

#include <QList>
#include <QMap>
#include <QString>

// CAN error kinds (1..8) and their display names.
static const QMap<quint8, QString> CANErrorNames = {
    { 1, QStringLiteral("Stuff error") },
    { 2, QStringLiteral("Form error") },
    { 3, QStringLiteral("Acknowledgment error") },
    { 4, QStringLiteral("Bit error") },
    { 5, QStringLiteral("Fast data bit error") },
    { 6, QStringLiteral("CRC error") },
    { 7, QStringLiteral("Data length error") },
    { 8, QStringLiteral("unspecified error") },
};

// CANopen message kinds (0..19) and their display names.
static const QMap<quint8, QString> CANopenMessageTypeNames = {
    { 0, QStringLiteral("UNKNOWN") },
    { 1, QStringLiteral("SDO_REQ") },
    { 2, QStringLiteral("SDO_RES") },
    { 3, QStringLiteral("SDO_SEGSTARTSTOP") },
    { 4, QStringLiteral("SDO_ABORT") },
    { 5, QStringLiteral("SYNC") },
    { 6, QStringLiteral("SRDO") },
    { 7, QStringLiteral("PDO") },
    { 8, QStringLiteral("NMT") },
    { 9, QStringLiteral("EMCY") },
    { 10, QStringLiteral("NMT_EC") },
    { 11, QStringLiteral("NMT_EC_BOOTUP") },
    { 12, QStringLiteral("TIME") },
    { 13, QStringLiteral("LSS_REQ") },
    { 14, QStringLiteral("LSS_RES") },
    { 15, QStringLiteral("SDO_DYN_REQ") },
    { 16, QStringLiteral("FLYMA") },
    { 17, QStringLiteral("INFO") },
    { 18, QStringLiteral("Sleep") },
    { 19, QStringLiteral("GFC") },
};

// CAN FD payload lengths above 8 bytes (data length codes 9..15), ascending.
static const QList<quint8> CANFDLengths = { 12, 16, 20, 24, 32, 48, 64 };
