#pragma once
// The shape of one band of an equaliser: the prewarped k (and, for a peaking band, w) of its
// corner and Q at the rate, and the section's coefficients from them and a linear gain. The
// effects keep one per band, so that a gain change recomputes the coefficients without the
// tangents and a rate change reshapes every band the same way; corner, Q and gain are the
// effect's stored values, handed in.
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
    float k = 0.0f;
    float w = 0.0f;  // a peaking band's; a shelf keeps the last one

    // k (and w) for a corner in hertz and a peaking band's q at `rate`, the corner held below
    // Nyquist.
    void Warp(EqBandKind kind, float freq, float q, float rate)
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

    // The section for a linear gain.
    FilterCoefs Coefs(EqBandKind kind, float gain) const
    {
        FilterCoefs c;
        if (kind == EqBandKind::kPeaking)
            CalcPeakCoefs(gain, k, w, c);
        else
            CalcShelfCoefs(gain, k, kind == EqBandKind::kHighShelf, c);
        return c;
    }
};
