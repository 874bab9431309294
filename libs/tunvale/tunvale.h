#pragma once

#include "tunvale_global.h"

// Marker class named after the library; it carries nothing.
class TUNVALE_EXPORT Tunvale
{
public:
    Tunvale() = default;
    Tunvale &operator=(const Tunvale &) = default;
    Tunvale &operator=(Tunvale &&) = default;
};
