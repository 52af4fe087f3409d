#pragma once
// Four float lanes in one SSE register, through the GCC/Clang vector extension, for the four-lane
// and stereo steps of the effects. Every operation is lane-wise IEEE single precision, so a lane
// computes exactly what the same expression on scalars computes.

#include <cfloat>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 Load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// The same from and to a 16-byte aligned address: one aligned move, which SSE can also fold into
// the arithmetic that uses it.
inline Float4 LoadAligned4(const float* p) { return _mm_load_ps(p); }
inline void StoreAligned4(float* p, Float4 v) { _mm_store_ps(p, v); }

inline Float4 Splat4(float x) { return Float4{x, x, x, x}; }

// The lanes of a where mask is set (all bits), else those of b.
inline Float4 Select4(Int4 mask, Float4 a, Float4 b) { return (Float4)((mask & (Int4)a) | (~mask & (Int4)b)); }

// a > b ? a : b and a < b ? a : b per lane: one instruction each on SSE, where the compiler does
// not always find it for a constant operand.
inline Float4 Max4(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}

inline Float4 Min4(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

inline Float4 Abs4(Float4 x) { return (Float4)((Int4)x & Int4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}); }

// The anti-denormal step of Flush (DspBlocks.h) on four lanes, bit for bit: (y + s) - s with s
// the bias carrying y's sign. Written with the SSE operations, which the lane loops keep in
// registers (the integer-vector form measured about a third slower in the Flanger).
inline Float4 Flush4(Float4 y, Float4 bias)
{
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
    const __m128 s = _mm_or_ps(bias, _mm_and_ps(y, sign));
    return _mm_sub_ps(_mm_add_ps(y, s), s);
}

// The same for states that are never negative: (bias + y) - bias.
inline Float4 FlushNonNegative4(Float4 y, Float4 bias) { return (bias + y) - bias; }

// The two value guards, with one NaN rule each in every width (ClampInFloat and ClipUnit are the
// scalar forms):
// x held to [lo, hi] per lane; NaN lands on lo.
inline Float4 Clamp4(Float4 x, Float4 lo, Float4 hi) { return _mm_min_ps(_mm_max_ps(x, lo), hi); }
// Clip to [-1, 1] per lane; NaN becomes 0.
inline Float4 ClipUnit4(Float4 x)
{
    const __m128 v = _mm_and_ps(x, _mm_cmpord_ps(x, x));
    return _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
}

// KeepFinite (DspBlocks.h) per lane.
inline Float4 KeepFinite4(Float4 x) { return Clamp4(x, Splat4(-FLT_MAX), Splat4(FLT_MAX)); }

// The frame's input guard per lane (SanitizeInput in DspBlocks.h): magnitudes below 2^-31 and
// non-finite values read as 0.
inline Float4 SanitizeInput4(Float4 x)
{
    const Int4 magnitude = (Int4)x & 0x7FFFFFFF;
    const Int4 keep = (magnitude > 0x2FFFFFFF) & (magnitude < 0x7F800000);
    return (Float4)((Int4)x & keep);
}

// Lanes 0 and 1 of each of a and b: {a0, a1, b0, b1}.
inline Float4 LowHalves(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
// Lanes 2 and 3 of v, twice: {v2, v3, v2, v3}.
inline Float4 HighPair(Float4 v) { return __builtin_shufflevector(v, v, 2, 3, 2, 3); }
// Lanes 0 and 1 of v, twice: {v0, v1, v0, v1}.
inline Float4 LowPair(Float4 v) { return __builtin_shufflevector(v, v, 0, 1, 0, 1); }

// Two consecutive floats as {p0, p1, p0, p1}; the two high lanes of v into two consecutive floats.
inline Float4 LoadPair(const float* p)
{
#if defined(__SSE__)
    const Float4 v = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return LowPair(v);
#else
    return Float4{p[0], p[1], p[0], p[1]};
#endif
}
// Two consecutive floats as {p0, p1, 0, 0}, from any float address: one 64-bit load.
inline Float4 LoadLowPair(const float* p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return _mm_castpd_ps(_mm_set_sd(d));
}
// {l, r, 0, 0}, and lanes 0 and 1 of v into two consecutive floats.
inline Float4 PackPair(float l, float r) { return _mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r)); }
inline void StoreLowPair(float* p, Float4 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }
inline float Lane0(Float4 v) { return _mm_cvtss_f32(v); }
inline float Lane1(Float4 v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
inline __m128i LoadIntPair(const int32_t* v) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)); }

inline void StoreHighPair(float* p, Float4 v)
{
#if defined(__SSE__)
    _mm_storeh_pi(reinterpret_cast<__m64*>(p), v);
#else
    p[0] = v[2];
    p[1] = v[3];
#endif
}
