#pragma once
// The anti-denormal step of DspBlocks.h (Flush) on four lanes at once.

#include <emmintrin.h>

// Flush of every lane, as (y - B) + B below 0 and (B + y) - B otherwise, without a branch: both
// are the magnitude's (|y| + B) - B with y's sign, and 0 and NaN take the second form. B holds the
// bias in every lane that is flushed.
inline __m128 FlushLanes(__m128 y, __m128 B)
{
    const __m128 sign = _mm_and_ps(_mm_cmplt_ps(y, _mm_setzero_ps()), _mm_set1_ps(-0.0f));
    const __m128 mag = _mm_andnot_ps(_mm_set1_ps(-0.0f), y);
    return _mm_or_ps(_mm_sub_ps(_mm_add_ps(B, mag), B), sign);
}
