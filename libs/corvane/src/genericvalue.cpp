/*
 * Holds a raw and a scaled value. valueToFloat reinterprets the 32 bits of either one as a float.
 */
#include "genericvalue.h"

#include <cstring>

GenericValue::GenericValue() : scaledValue(0) {}

GenericValue::GenericValue(const GenericValue &other) = default;
GenericValue::GenericValue(GenericValue &&other) noexcept = default;
GenericValue &GenericValue::operator=(const GenericValue &other) = default;
GenericValue &GenericValue::operator=(GenericValue &&other) noexcept = default;
GenericValue::~GenericValue() = default;

float GenericValue::valueToFloat(bool scaled) const
{
    // The bits are copied, not converted numerically; the pattern 0x3F800000 gives 1.0f.
    const quint32 bits = (scaled ? scaledValue : rawValue).toUInt();
    float result;
    static_assert(sizeof(result) == sizeof(bits));
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}
