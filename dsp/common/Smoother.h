#pragma once
// The one rule of the one-pole smoothers: current := current x c + increment, kept out of the
// denormal range in one of two ways, with the increment built for that same way. An increment
// built without +B but stepped with -B settles B / (1 - c) below its target (0.7 at 44.1 kHz,
// 3 at 192 kHz with the 25 ms coefficient), so the two are only ever chosen together.

#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"

enum class SmootherBias
{
    // current := current x c + increment - B, increment := (1 - c) x target + B. Values that
    // decay toward 0 land on exact zeros through the subtraction.
    kSubtracted,
    // current := Flush(current x c + increment), increment := (1 - c) x target.
    kFlushed,
};

inline float SmootherIncrementFor(SmootherBias bias, float coef, float target, float B)
{
    const float a = (1.0f - coef) * target;
    return bias == SmootherBias::kSubtracted ? a + B : a;
}

// One smoother's step (float), or four smoothers' at once, lane by lane (Float4).
template <SmootherBias kBias, class T>
inline T SmootherStepFor(T current, T coef, T increment, T B)
{
    if constexpr (kBias == SmootherBias::kSubtracted)
        return current * coef + increment - B;
    else if constexpr (sizeof(T) == sizeof(float))
        return Flush(current * coef + increment, B);
    else
        return Flush4(current * coef + increment, B);
}
