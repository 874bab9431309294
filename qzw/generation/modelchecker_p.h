#pragma once

#include <QtGlobal>

// What one CANopen line check knows about its line beyond the checker's members.
struct ModelCheckerLineState
{
    bool canFd = false;
    quint16 pdoSizeLimit = 64;
    bool bitwiseMappingEnabled = false;
    bool bitwiseMappingUsed = false;
    bool dynamicMappingUsed = false;
};
