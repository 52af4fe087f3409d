#pragma once
// Small DSP blocks that several effects share.

#include <xmmintrin.h>

#include <cmath>

#include "dsp/common/FilterCoefs.h"

// One-pole coefficient of an attack or release time of `ms` milliseconds: after that time a step
// has been covered by 90 %. The power is taken in double precision.
inline float AttackReleaseCoef(float ms, float sampleRate)
{
    return static_cast<float>(1.0 - std::pow(0.1, 1000.0 / (static_cast<double>(sampleRate) * ms)));
}

// A ZMod-moved value: the parameter's own value plus the modulation offset, clamped to its range.
inline float ZModClamped(float value, float offset, float lo, float hi)
{
    float v = value + offset;
    v = v < lo ? lo : v;
    return v > hi ? hi : v;
}

// Anti-denormal step of a recursive state: adding and removing the bias turns values that decay
// toward zero into exact zeros.
inline float Flush(float y, float bias) { return y < 0.0f ? (y - bias) + bias : (bias + y) - bias; }

// The same step on four lanes at once, bit for bit, without a branch: (y - B) + B below 0 and
// (B + y) - B otherwise are both the magnitude's (|y| + B) - B with y's sign, and 0 and NaN take
// the second form. B holds the bias in every lane that is flushed.
inline __m128 Flush(__m128 y, __m128 bias)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 sign = _mm_and_ps(_mm_cmplt_ps(y, _mm_setzero_ps()), signBit);
    const __m128 mag = _mm_andnot_ps(signBit, y);
    return _mm_or_ps(_mm_sub_ps(_mm_add_ps(bias, mag), bias), sign);
}

// The trim + 500 Hz low shelf + 1500 Hz high shelf pre-equaliser, as one four-lane first-order
// step over {low left, low right, high left, high right}. The high lanes filter the low lanes'
// previous outputs, so the high shelf runs one sample behind the low shelf.
struct PreEqShelves
{
    float b0[4];
    float b1[4];
    float a1[4];
    float x1[4];
    float y1[4];

    enum Lane
    {
        kLowLeft = 0,
        kLowRight = 1,
        kHighLeft = 2,
        kHighRight = 3
    };

    void ClearHistory()
    {
        for (int i = 0; i < 4; ++i)
            x1[i] = y1[i] = 0.0f;
    }

    // The section's coefficients for both channels of a band (a shelf of Part-style gain and k).
    void SetBand(bool high, const FilterCoefs& c)
    {
        const int first = high ? kHighLeft : kLowLeft;
        for (int lane = first; lane < first + 2; ++lane)
        {
            b0[lane] = c.b0;
            b1[lane] = c.b1;
            a1[lane] = c.a1;
        }
    }

    // Filters the trimmed inputs; returns the high lanes' outputs.
    inline void Step(float inL, float inR, float bias, float& outL, float& outR)
    {
        const float x[4] = {inL, inR, y1[kLowLeft], y1[kLowRight]};
        for (int lane = 0; lane < 4; ++lane)
        {
            const float y = Flush(b0[lane] * x[lane] + b1[lane] * x1[lane] + a1[lane] * y1[lane], bias);
            x1[lane] = x[lane];
            y1[lane] = y;
        }
        outL = y1[kHighLeft];
        outR = y1[kHighRight];
    }
};
