#pragma once
// Small DSP blocks that several effects share.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "dsp/common/DspMath.h"
#include "dsp/common/FilterCoefs.h"
#include "dsp/common/Float4.h"

// The per-sample pole p of a one-pole step that covers 90 % of a step in `ms` milliseconds:
// 0.1^(1000 / (rate x ms)), in double precision.
inline double TimeConstantPole(float ms, float sampleRate)
{
    return std::pow(0.1, 1000.0 / (static_cast<double>(sampleRate) * ms));
}

// The one-pole coefficient 1 - p of an attack or release time of `ms` milliseconds.
inline float AttackReleaseCoef(float ms, float sampleRate)
{
    return static_cast<float>(1.0 - TimeConstantPole(ms, sampleRate));
}

// A per-sample decay factor given at 48 kHz, for the same decay time at `sampleRate`:
// factor^(48000 / rate), in double precision.
inline float FactorAtRate(double factorAt48k, float sampleRate)
{
    return static_cast<float>(std::pow(factorAt48k, 48000.0 / static_cast<double>(sampleRate)));
}

// The pole e^(-2 pi hz / rate) of a one-pole filter with its corner at `hz`: the product and the
// quotient in single precision, the exponential in double.
inline double OnePolePole(float hz, float sampleRate)
{
    return std::exp(static_cast<double>(hz * (-2.0f * kPiOf<float>) / sampleRate));
}
// The same all in double precision, pi included.
inline double OnePolePole(double hz, double sampleRate) { return std::exp(hz * (-2.0 * kPiOf<double>) / sampleRate); }

// The linear gain of a level in decibels, 10^(dB / 20), the power taken in double precision.
inline float DecibelsToGain(float db) { return static_cast<float>(std::pow(10.0, static_cast<double>(db * 0.05f))); }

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
// (bias + y) - bias: both are (y + s) - s with s the bias carrying y's sign, so no branch depends
// on the signal's sign. Rounding is symmetric, so this is also the magnitude's step with y's sign
// put back, except that a result of zero is +0.
inline float Flush(float y, float bias)
{
    const float s = std::copysign(bias, y);
    return (y + s) - s;
}

// The same for a state that is never negative: (bias + y) - bias.
inline float FlushNonNegative(float y, float bias) { return (bias + y) - bias; }

// The anti-denormal bias of a filter state that a gain raises afterwards. The common bias of 0.01
// rounds a flushed value to steps of 2^-30 (9.3e-10), so a state whose change per sample falls
// below half a step stops where it is: a one-pole at 20 Hz holds up to about 1e-6 at 192 kHz, and
// the gain behind it (a drive, a band at +18 dB, a limiter's recovered gain) lifts that into a
// constant offset a meter shows. With 2^-40 the steps are 2^-63 and everything below 2^-64 still
// becomes an exact 0, far above the denormal range.
constexpr float kFineStateBias = 0x1p-40f;

// The frame's input guard: magnitudes below 2^-31 and NaN or infinities read as 0, so that one
// bad sample from the host cannot poison smoothers, meters or feedback paths. SanitizeInput4
// (Float4.h) is the same on lanes.
inline float SanitizeInput(float x)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFFu;
    return (bits < 0x30000000u || bits >= 0x7F800000u) ? 0.0f : x;
}

// A finite value held to the largest float: a finite input times the largest input gain can
// overflow. At the largest float a mix still reaches full scale, as the overflow itself would
// have, and no infinity is left to meet a product with 0 (KeepFinite4 on lanes).
inline float KeepFinite(float x) { return x < -FLT_MAX ? -FLT_MAX : (x > FLT_MAX ? FLT_MAX : x); }

// Clip to [-1, 1]; NaN becomes 0 (ClipUnit4 on lanes). Written with the SSE min/max so no branch
// depends on the audio.
inline float ClipUnit(float x)
{
    __m128 v = _mm_set_ss(x);
    v = _mm_and_ps(v, _mm_cmpord_ss(v, v));
    v = _mm_max_ss(v, _mm_set_ss(-1.0f));
    return _mm_cvtss_f32(_mm_min_ss(v, _mm_set_ss(1.0f)));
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

    // The shelves' corners; a shelf's k at `rate` (Prewarp for the low one, PrewarpComplement for
    // the high one, the corner held below Nyquist).
    static constexpr float kLowHz = 500.0f;
    static constexpr float kHighHz = 1500.0f;
    static float BandK(bool high, float rate)
    {
        return high ? PrewarpComplement(ClampCorner(kHighHz, rate), rate) : Prewarp(ClampCorner(kLowHz, rate), rate);
    }

    // A band's coefficients for both of its channels: store(word, value) for each of them, lane
    // by lane, b0, b1, a1 (the effect queues them, so that they change between frames).
    template <class Store>
    void StoreBand(bool high, const FilterCoefs& c, Store store)
    {
        const int first = high ? kHighLeft : kLowLeft;
        for (int lane = first; lane < first + 2; ++lane)
        {
            store(&b0[lane], c.b0);
            store(&b1[lane], c.b1);
            store(&a1[lane], c.a1);
        }
    }

    // Filters the trimmed inputs; returns the high lanes' outputs.
    inline void Step(float inL, float inR, float& outL, float& outR)
    {
        const Float4 y = Step4(Float4{inL, inR, 0.0f, 0.0f});
        outL = y[kHighLeft];
        outR = y[kHighRight];
    }

    // The same on vectors: lanes 0 and 1 of `in` are the trimmed inputs; answers every lane's
    // output. Each lane computes Flush(b0 x + b1 x1 + a1 y1), all four in one vector step, with
    // the fine bias: the effects raise the shelves' output by their gains.
    inline Float4 Step4(Float4 in)
    {
        Float4 hx = Load4(x1), hy = Load4(y1);
        const Float4 y = Step4(in, hx, hy);
        Store4(x1, hx);
        Store4(y1, hy);
        return y;
    }

    // The same with the histories held by the caller (in registers over a block, say; LoadHistory
    // and SaveHistory move them), the coefficients read here.
    inline Float4 Step4(Float4 in, Float4& hx, Float4& hy) const
    {
        const Float4 x = LowHalves(in, hy);
        const Float4 y = Flush4(Load4(b0) * x + Load4(b1) * hx + Load4(a1) * hy, Splat4(kFineStateBias));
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

namespace dspframe
{
// Frames per piece of the frame's settled run: its three buffers of both channels fit in 1.5 KiB
// of stack. A block that the run steps piece by piece (the dry line) sizes itself by it.
constexpr int32_t kSettledPiece = 64;
}  // namespace dspframe
