/*
 * Quantises 0..1 parameter values into n steps and back through one clamp helper, so out-of-range
 * and NaN values land on the first or last step.
 */
#include "dsp/common/DspMath.h"

#include <cstdint>

namespace
{
// Clamp t to [0, last] before converting; NaN fails every comparison and becomes 0.
int ClampedStep(float t, int n)
{
    if (n < 1)
        return 0;
    const float last = static_cast<float>(n - 1);
    if (!(t > 0.0f))
        return 0;
    if (t > last)
        return n - 1;
    return static_cast<int>(t);
}
}  // namespace

float NormalizeRange(float x, float lo, float hi) { return (x - lo) / (hi - lo); }

float DenormalizeRange(float t, float lo, float hi) { return (hi - lo) * t + lo; }

int ValueToStepTrunc(float value, int n, int base) { return base + ClampedStep(static_cast<float>(n) * value, n); }

int ValueToStep(float value, int n, int base)
{
    // Taking 1/(2n) off before truncating lets i / (n - 1) truncate back to step i: with n = 5,
    // 0.75 gives 3.75 - 0.1 = 3.65, step 3.
    const float half = 1.0f / static_cast<float>(2 * n);
    return base + ClampedStep(static_cast<float>(n) * value - half, n);
}

float StepToValue(int step, int n, int base)
{
    if (n < 2)
        return 0.0f;
    int64_t s = static_cast<int64_t>(step) - base;
    if (s < 0)
        s = 0;
    if (s > n - 1)
        s = n - 1;
    return static_cast<float>(s) / static_cast<float>(n - 1);
}

bool IsSwitchOn(float value) { return value >= 0.5f; }
