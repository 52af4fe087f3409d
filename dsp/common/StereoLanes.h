#pragma once
// Steps of a two-channel effect on SSE lanes: lane 0 is the left channel, lane 1 the right;
// lanes 2 and 3 carry values that nobody reads. Each step gives in each lane exactly what the
// scalar step gives, so a stereo loop can run both channels at once.

#include <emmintrin.h>

#include <cstdint>

// {v[0], v[1], 0, 0}
inline __m128 LoadStereo(const float* v)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
}
inline __m128 LoadStereo(float l, float r) { return _mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r)); }
inline void StoreStereo(float* v, __m128 x) { _mm_storel_pi(reinterpret_cast<__m64*>(v), x); }
inline float Lane0(__m128 x) { return _mm_cvtss_f32(x); }
inline float Lane1(__m128 x) { return _mm_cvtss_f32(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1))); }
inline __m128i LoadIntPair(const int32_t* v) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)); }

// The anti-denormal step of Flush (DspBlocks.h) in every lane: (y + s) - s with s the bias
// carrying y's sign. The same bits as Flush4 (Float4.h); written on the SSE types, which the
// lane loops here keep in registers (through the vector-extension form the Flanger measured
// about a third slower).
inline __m128 FlushLanes(__m128 y, __m128 bias)
{
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
    const __m128 s = _mm_or_ps(bias, _mm_and_ps(y, sign));
    return _mm_sub_ps(_mm_add_ps(y, s), s);
}

// max(lo, min(x, hi)); NaN lands on hi.
inline __m128 ClampLanes(__m128 x, __m128 lo, __m128 hi) { return _mm_max_ps(_mm_min_ps(x, hi), lo); }

// Per lane: mask all bits set ? a : b.
inline __m128 SelectLanes(__m128i mask, __m128 a, __m128 b)
{
    const __m128 m = _mm_castsi128_ps(mask);
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}

inline __m128 AbsLanes(__m128 x)
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

// LfoWave(LfoSigned(phase), triangleMask) of LfoRateGroup.h in every lane.
inline __m128 LfoWaveLanes(__m128i phase, __m128i triangleMask)
{
    const __m128 p = _mm_mul_ps(_mm_cvtepi32_ps(phase), _mm_set1_ps(0x1p-31f));
    const __m128 a = AbsLanes(p);
    const __m128 sine =
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(1.0f)), p), _mm_set1_ps(2.0f)), _mm_set1_ps(0.5f));
    return SelectLanes(triangleMask, a, sine);
}
