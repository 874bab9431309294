#pragma once

#include "sivolt_global.h"

// Marker class named after the library.
class SIVOLT_EXPORT Sivolt
{
public:
    Sivolt() = default;
    Sivolt(const Sivolt &) = default;
    Sivolt &operator=(const Sivolt &) { return *this; }
    Sivolt &operator=(Sivolt &&) { return *this; }
};
