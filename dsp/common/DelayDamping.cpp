#include "dsp/common/DelayDamping.h"

#include <cmath>

namespace
{
constexpr float kCornerLimit = 0.49f;

// The one-pole pole of a corner held to [0, 0.49 fs].
double Pole(float hz, float sampleRate)
{
    // No rate yet: no filtering (a = 1, b = 0) rather than 0 / 0.
    if (!(sampleRate > 0.0f))
        return 0.0;
    const float top = kCornerLimit * sampleRate;
    // NaN reads as the top corner too, and nothing goes below 0 Hz: the poles stay in [0, 1).
    float f = hz < top ? hz : top;
    f = f > 0.0f ? f : 0.0f;
    return OnePolePole(f, sampleRate);
}
}  // namespace

float DampLowPassCoef(float highDampHz, float sampleRate)
{
    if (highDampHz > kDampThruAbove)
        return 1.0f;
    return static_cast<float>(1.0 - Pole(highDampHz, sampleRate));
}

float DampHighPassCoef(float lowDampHz, float sampleRate) { return static_cast<float>(-Pole(lowDampHz, sampleRate)); }
