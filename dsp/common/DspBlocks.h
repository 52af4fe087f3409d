#pragma once
// Small DSP blocks that several effects share.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>

#include "dsp/common/FilterCoefs.h"
#include "dsp/common/Float4.h"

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

// Anti-denormal step of a recursive state: adding and removing the bias rounds a value that decays
// toward zero to a multiple of the bias's last bit, so it ends at zero (or a few such steps from
// it) and never in the denormal range. A negative y becomes (y - bias) + bias, any other
// (bias + y) - bias; computed on the magnitude with y's sign put back, so no branch depends on the
// signal's sign (the + 0 turns a -0 result into the +0 of the negative form). Equal bit for bit
// on every non-NaN y.
inline float Flush(float y, float bias) { return std::copysign((std::fabs(y) + bias) - bias, y) + 0.0f; }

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
        const Float4 y = Step4(Float4{inL, inR, 0.0f, 0.0f}, Splat4(bias));
        outL = y[kHighLeft];
        outR = y[kHighRight];
    }

    // The same on vectors: lanes 0 and 1 of `in` are the trimmed inputs; answers every lane's
    // output. Each lane computes Flush(b0 x + b1 x1 + a1 y1), all four in one vector step.
    inline Float4 Step4(Float4 in, Float4 bias)
    {
        Float4 hx = Load4(x1), hy = Load4(y1);
        const Float4 y = Step4(in, bias, hx, hy);
        Store4(x1, hx);
        Store4(y1, hy);
        return y;
    }

    // The same with the histories held by the caller (in registers over a block, say; LoadHistory
    // and SaveHistory move them), the coefficients read here.
    inline Float4 Step4(Float4 in, Float4 bias, Float4& hx, Float4& hy) const
    {
        const Float4 x = LowHalves(in, hy);
        const Float4 y = Flush4(Load4(b0) * x + Load4(b1) * hx + Load4(a1) * hy, bias);
        hx = x;
        hy = y;
        return y;
    }
    void LoadHistory(Float4& hx, Float4& hy) const
    {
        hx = Load4(x1);
        hy = Load4(y1);
    }
    void SaveHistory(Float4 hx, Float4 hy)
    {
        Store4(x1, hx);
        Store4(y1, hy);
    }
};
