#pragma once
// The stereo-lane names the effects used before the lanes had one vocabulary (Float4.h); each is
// the Float4.h step of the same bits. Kept only until every effect speaks Float4.h.

#include <emmintrin.h>

#include <cstdint>

#include "dsp/common/Float4.h"

inline Float4 LoadStereo(const float* v) { return LoadLowPair(v); }
inline Float4 LoadStereo(float l, float r) { return PackPair(l, r); }
inline void StoreStereo(float* v, Float4 x) { StoreLowPair(v, x); }
inline Float4 FlushLanes(Float4 y, Float4 bias) { return Flush4(y, bias); }
inline Float4 ClampLanes(Float4 x, Float4 lo, Float4 hi) { return Clamp4(x, lo, hi); }
inline Float4 SelectLanes(__m128i mask, Float4 a, Float4 b) { return Select4((Int4)mask, a, b); }
inline Float4 AbsLanes(Float4 x) { return Abs4(x); }

// LfoWave(LfoSigned(phase), triangleMask) of LfoRateGroup.h in every lane.
inline Float4 LfoWaveLanes(__m128i phase, __m128i triangleMask)
{
    const Float4 p = _mm_mul_ps(_mm_cvtepi32_ps(phase), _mm_set1_ps(0x1p-31f));
    const Float4 a = Abs4(p);
    const Float4 sine =
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(1.0f)), p), _mm_set1_ps(2.0f)), _mm_set1_ps(0.5f));
    return Select4((Int4)triangleMask, a, sine);
}
