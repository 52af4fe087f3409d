#pragma once
// One band of an equaliser as its parameters leave it: corner, Q and linear gain, the prewarped
// k (and, for a peaking band, w) at the rate, and the section's coefficients from them. The
// effects keep one per band, so that a gain change recomputes the coefficients without the
// tangents and a rate change reshapes every band the same way.
//
// Threading: under the instance mutex, like the effect's parameter and rate operations.

#include <cstdint>

#include "dsp/common/FilterCoefs.h"

enum class EqBandKind : uint8_t
{
    kPeaking,
    kLowShelf,
    kHighShelf,
};

struct EqBandShape
{
    float freq = 0.0f;  // hertz
    float q = 0.0f;     // a peaking band's
    float gain = 1.0f;  // linear
    float k = 0.0f;
    float w = 0.0f;  // a peaking band's; a shelf keeps the last one

    // k (and w) at `rate`, the corner held below Nyquist.
    void Warp(EqBandKind kind, float rate)
    {
        const float f = ClampCorner(freq, rate);
        switch (kind)
        {
        case EqBandKind::kPeaking:
            k = PrewarpBandwidth(f, q, w, rate);
            break;
        case EqBandKind::kLowShelf:
            k = Prewarp(f, rate);
            break;
        case EqBandKind::kHighShelf:
            k = PrewarpComplement(f, rate);
            break;
        }
    }

    FilterCoefs Coefs(EqBandKind kind) const
    {
        FilterCoefs c;
        if (kind == EqBandKind::kPeaking)
            CalcPeakCoefs(gain, k, w, c);
        else
            CalcShelfCoefs(gain, k, kind == EqBandKind::kHighShelf, c);
        return c;
    }
};
