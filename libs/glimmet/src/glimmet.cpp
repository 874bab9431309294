#include "glimmet.h"

#include "emergencyreserve_p.h"

#include <atomic>

QString Glimmet::version = QStringLiteral("0.9");

namespace {
constexpr std::size_t emergencyReserveSize = 0xC800000; // 200 MiB
// Never touched, so the pages stay uncommitted until the heap reuses them.
std::atomic<char *> emergencyReserve{new char[emergencyReserveSize]};
} // namespace

namespace glimmet_private {

bool releaseEmergencyReserve()
{
    char *block = emergencyReserve.exchange(nullptr);
    delete[] block;
    return block != nullptr;
}

bool emergencyReserveHeld()
{
    return emergencyReserve.load() != nullptr;
}

} // namespace glimmet_private
