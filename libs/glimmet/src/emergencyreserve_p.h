#pragma once

#include "glimmet_global.h"

// Memory kept back from library load on, given back to the heap when memory runs out so that
// the application can still show its message and end in order.
namespace glimmet_private {

// Gives the reserve back; true only for the call that actually released it.
GLIMMET_EXPORT bool releaseEmergencyReserve();
GLIMMET_EXPORT bool emergencyReserveHeld();

} // namespace glimmet_private
