/*
 * Computes single-precision powers: integral exponents go through IntPower's repeated squaring,
 * others through exp(y ln x), with a traced 0 outside the real domain.
 */
#include "dsp/common/Power.h"

#include <cmath>

#include "base/OrvTrace.h"

float IntPower(float x, int n)
{
    float result = 1.0f;
    // |n| in unsigned arithmetic: |INT_MIN| does not fit an int.
    unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    while (m != 0)
    {
        if (m & 1u)
            result *= x;
        m >>= 1;
        x *= x;
    }
    return n < 0 ? 1.0f / result : result;
}

float Power(float x, float y)
{
    const float kIntLimit = 2147483648.0f;
    // The cast to int is made only for y strictly inside the int range, so it stays defined; y = 3
    // takes IntPower, y = 0.5 falls through.
    if (y > -kIntLimit && y < kIntLimit)
    {
        int n = static_cast<int>(y);
        if (static_cast<float>(n) == y)
            return IntPower(x, n);
    }
    if (x > 0.0f)
        return std::exp(y * std::log(x));
    if (x == 0.0f && y > 0.0f)
        return 0.0f;
    OrvTrace("Power domain error.");
    return 0.0f;
}
