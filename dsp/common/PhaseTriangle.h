#pragma once
// A triangle LFO read from an unsigned 32-bit phase that wraps freely.

#include <cstdint>

// |phase read as a signed 32-bit value| x 2^-31: 0 at phase 0, 1 at phase 2^31, linear in
// between on both sides. The magnitude is taken after the conversion to float: the integer
// magnitude of -2^31 does not fit an int32, while 2^31 is exact as a float, and the rounding of
// the conversion is symmetric, so the result is that of the exact integer magnitude.
inline float PhaseTriangle(uint32_t phase)
{
    return __builtin_fabsf(static_cast<float>(static_cast<int32_t>(phase))) * 0x1p-31f;
}
