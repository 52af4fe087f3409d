#include "dsp/effects/CFx999Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    LogTaper(Continuous("High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, ParamText::kHzThru, 0), 20.0f, 20001.0f),
    Continuous("Stereo", "", 0.0f, 10.0f, 5.0f, ParamText::kFix2d2),
    Continuous("Intensity", "", 0.0f, 10.0f, 5.0f, ParamText::kFix2d2, 1),
};
static_assert(std::size(kOwnParams) == CFx999Dsp::kIntensity - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"High Damp", "Intensity", nullptr, nullptr};
}  // namespace

const EffectTable CFx999Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
const char* const kZModUnits[kNumZModSlots] = {"Hz", nullptr, nullptr, nullptr};

// Effect smoothers of the common area. All three build their increments with +B
// (QueueEffectSmootherTarget) and step with -B (StepSmoothers, SmoothStep on four lanes): the one
// bias rule.
constexpr int kDampingSmoother = 0;
constexpr int kDepthSmoother = 1;
constexpr int kOffsetSmoother = 2;

constexpr float kFastWeight = 0.083327636f;
constexpr float kSlowWeight = 0.999932f;
constexpr float kFastRate = 5.2f;         // Hz
constexpr float kSlowRate = 0.27f;        // Hz
constexpr float kMaxHighDamp = 20000.0f;  // above: no damping ("Thru ")
// Largest phase increment: below 2^31, so the float-to-int conversion is defined.
constexpr float kMaxIncrement = 2147483520.0f;
// The right channel's offset reaches 1/12 of a cycle; the clamp only guards the conversion.
constexpr float kMaxPhaseOffset = 1073741824.0f;

static_assert(sizeof(Fx999Record) <= CFx999Dsp::kLineOffset, "the record ends before the line");
static_assert(CFx999Dsp::kLineOffset % 16 == 0, "the line is aligned");
static_assert(CFx999Dsp::kLineOffset + (CFx999Dsp::kLineFrames + 1) * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
    "the line and its mirror frame fit the effect area");
static_assert((kFastWeight + kSlowWeight) * CFx999Dsp::kMaxDepth + 1.0f < static_cast<float>(CFx999Dsp::kLineMask),
    "the longest read stays inside the ring");

const Fx999Record kInitialState = {
    {1, 1, 1, 1},
    {CFx999Dsp::kLineMask, CFx999Dsp::kLineMask, CFx999Dsp::kLineMask, CFx999Dsp::kLineMask},
    {kFastWeight, kFastWeight, kFastWeight, kFastWeight},
    {kSlowWeight, kSlowWeight, kSlowWeight, kSlowWeight},
    {0.0f, 0.0f, 0.0f, 0.0f},
    // The voices a third of a cycle apart.
    {0u, 0x55555555u, 0xAAAAAAAAu, 0xAAAAAAAAu},
    {0u, 0x55555555u, 0xAAAAAAAAu, 0u},
    {0u, 0u, 0u, 0u},
    {0u, 0u, 0u, 0u},
    {0.0f, 0.0f},
    0u,
};

// Phase units per sample of an LFO at `hz`: 2^31 per half cycle.
uint32_t PhaseIncrement(float rate, float hz)
{
    const float u = 2147483648.0f / (rate * 0.5f);
    return static_cast<uint32_t>(static_cast<int32_t>(ClampInFloat(u * hz, 0.0f, kMaxIncrement)));
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

namespace
{
// Anti-denormal step of the low-pass state: magnitudes below 2^-64 (and NaN) become exact zeros.
// The bias step (Flush) would round the state to multiples of 2^-30 near zero, and a slow corner
// moves it by less than half of that per sample once it falls below 2^-31 / (1 - k): at 20 Hz the
// state would rest near 1.8e-7 after a burst instead of decaying to silence. Above the floor the
// state keeps every bit.
inline Float4 ZeroBelowFloor(Float4 y)
{
    const Float4 mag = _mm_andnot_ps(Splat4(-0.0f), y);
    return _mm_and_ps(y, _mm_cmpge_ps(mag, Splat4(0x1p-64f)));
}

// The running values the stage takes from the smoothers, held to their ranges (NaN to 0): the
// common area is shared with the other effects, a damping coefficient of 1 or more would blow up
// the low-pass, and a depth past kMaxDepth would read outside the ring.
struct SmoothedValues
{
    Float4 k;        // damping coefficient, every lane
    Float4 D;        // depth in samples, every lane
    __m128i offset;  // right-channel phase offset, every lane
};

inline SmoothedValues Derive(Float4 smoothers)
{
    const Float4 v =
        Min4(Max4(smoothers, Splat4(0.0f)), Float4{0.99999994f, CFx999Dsp::kMaxDepth, kMaxPhaseOffset, 0.0f});
    return {_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)),
        _mm_set1_epi32(_mm_cvttss_si32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2))))};
}

// One step of effect smoothers 0-3.
inline Float4 StepSmoothers(Float4 current, const StateBlockCommon& cm, Float4 B)
{
    return SmootherStepFor<SmootherBias::kSubtracted>(current, Load4(cm.fxCoef), Load4(cm.fxIncrement), B);
}

// The weighted parabola of a phase without its constant: with x the phase read as a signed
// integer and p = x 2^-31 in [-1, 1), P(p) = (|p| - 1) p 2 + 0.5 runs from 0 to 1, and
// P(p) w = (|x| 2^-31 - 1) x (w 2^-30) + 0.5 w. The caller adds the 0.5 w terms of both LFOs at
// once. |x| 2^-31 - 1 is exact from |p| = 0.5 up and the product stays within [-2^29, 2^29], so the
// delay stays within [0, (fast weight + slow weight) D] up to rounding.
inline Float4 WeightedParabola(__m128i phase, Float4 coef)
{
    const Float4 x = _mm_cvtepi32_ps(phase);
    const Float4 mag = _mm_andnot_ps(Splat4(-0.0f), x);
    const Float4 t = (mag * Splat4(0x1p-31f) - Splat4(1.0f)) * x;
    return t * coef;
}
}  // namespace

// kSmoothing false: the three effect smoothers rest on their fixed points for the whole block (a
// step would not change a bit), so their steps are left out.
template <bool kSmoothing>
struct CFx999Dsp::Stage
{
    // Queued stores reach the smoother increments between runs of frames, so those are read from
    // the block every frame; the running values live here for the block.
    Fx999Record& st;
    StateBlockCommon& cm;
    float* line;  // interleaved frames; frame kLineFrames mirrors frame 0
    Float4 B;
    Float4 smoothers;  // lanes: damping k, depth D, phase offset, (effect smoother 3, not kept)
    SmoothedValues used;
    __m128i fastPhase, slowPhase;
    __m128i fastIncrement, slowIncrement;
    Float4 fastCoef, slowCoef;  // weight x 2^-30 per voice
    Float4 centre;              // 0.5 x (fast weight + slow weight) per voice
    Float4 damped;              // lanes 0 and 1: the low-pass state left and right
    uint32_t writeIndex;

    explicit Stage(CFx999Dsp& fx)
        : st(*fx.St()), cm(fx.m_pBlock->common), line(fx.Line()), B(Splat4(fx.Bias())), smoothers(Load4(cm.fxCurrent)),
          used(Derive(smoothers)), fastPhase(_mm_load_si128(reinterpret_cast<const __m128i*>(st.fastPhase))),
          slowPhase(_mm_load_si128(reinterpret_cast<const __m128i*>(st.slowPhase))),
          fastIncrement(_mm_load_si128(reinterpret_cast<const __m128i*>(st.fastIncrement))),
          slowIncrement(_mm_load_si128(reinterpret_cast<const __m128i*>(st.slowIncrement))),
          fastCoef(LoadAligned4(st.fastWeight) * Splat4(0x1p-30f)),
          slowCoef(LoadAligned4(st.slowWeight) * Splat4(0x1p-30f)),
          centre(LoadAligned4(st.fastWeight) * Splat4(0.5f) + LoadAligned4(st.slowWeight) * Splat4(0.5f)),
          damped(Float4{st.damped[0], st.damped[1], 0.0f, 0.0f}), writeIndex(st.writeIndex)
    {
    }

    void Save()
    {
        // Effect smoother 3 belongs to no one here: only lanes 0-2 go back.
        alignas(16) float smoothed[4];
        StoreAligned4(smoothed, smoothers);
        cm.fxCurrent[kDampingSmoother] = smoothed[0];
        cm.fxCurrent[kDepthSmoother] = smoothed[1];
        cm.fxCurrent[kOffsetSmoother] = smoothed[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(st.fastPhase), fastPhase);
        _mm_store_si128(reinterpret_cast<__m128i*>(st.slowPhase), slowPhase);
        st.damped[0] = _mm_cvtss_f32(damped);
        st.damped[1] = _mm_cvtss_f32(_mm_shuffle_ps(damped, damped, _MM_SHUFFLE(1, 1, 1, 1)));
        st.writeIndex = writeIndex;
    }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
        {
            smoothers = StepSmoothers(smoothers, cm, B);
            used = Derive(smoothers);
        }

        // The clipped input into frame n, and into the mirror frame when n is 0.
        const uint32_t n = writeIndex & kLineMask;
        const Float4 in = _mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r));
        _mm_storel_pi(reinterpret_cast<__m64*>(line + 2 * n), in);
        _mm_storel_pi(reinterpret_cast<__m64*>(line + 2 * (n == 0 ? kLineFrames : n)), in);

        // Phases wrap as unsigned 32-bit; the conversion reads them as signed.
        fastPhase = _mm_add_epi32(fastPhase, fastIncrement);
        slowPhase = _mm_add_epi32(slowPhase, slowIncrement);
        const Float4 dl =
            (WeightedParabola(slowPhase, slowCoef) + centre + WeightedParabola(fastPhase, fastCoef)) * used.D;
        const Float4 dr = (WeightedParabola(_mm_add_epi32(slowPhase, used.offset), slowCoef) + centre +
                              WeightedParabola(_mm_add_epi32(fastPhase, used.offset), fastCoef)) *
            used.D;

        // d <= 1.0833 x kMaxDepth: m + 1 lies inside the ring. A delay rounded a hair below 0
        // truncates to 0 and reads the newest frame.
        const __m128i ml = _mm_cvttps_epi32(dl);
        const __m128i mr = _mm_cvttps_epi32(dr);
        const Float4 fl = dl - _mm_cvtepi32_ps(ml);
        const Float4 fr = dr - _mm_cvtepi32_ps(mr);
        // Byte offsets of frames (n + m) AND mask.
        const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kLineMask));
        const __m128i nv = _mm_set1_epi32(static_cast<int32_t>(n));
        alignas(16) uint32_t at[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(nv, ml), mask), 3));
        _mm_store_si128(
            reinterpret_cast<__m128i*>(at + 4), _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(nv, mr), mask), 3));

        // Each load is {L[j], R[j], L[j + 1], R[j + 1]}: a left voice uses lanes 0 and 2, a
        // right voice lanes 1 and 3.
        const char* base = reinterpret_cast<const char*>(line);
        const Float4 q0 = Load4(reinterpret_cast<const float*>(base + at[0]));
        const Float4 q1 = Load4(reinterpret_cast<const float*>(base + at[1]));
        const Float4 q2 = Load4(reinterpret_cast<const float*>(base + at[2]));
        const Float4 p0 = Load4(reinterpret_cast<const float*>(base + at[4]));
        const Float4 p1 = Load4(reinterpret_cast<const float*>(base + at[5]));
        const Float4 p2 = Load4(reinterpret_cast<const float*>(base + at[6]));
        const Float4 al = _mm_movelh_ps(_mm_unpacklo_ps(q0, q1), q2);
        const Float4 bl = _mm_movelh_ps(_mm_unpackhi_ps(q0, q1), _mm_movehl_ps(q2, q2));
        const Float4 ar = _mm_shuffle_ps(_mm_unpacklo_ps(p0, p1), p2, _MM_SHUFFLE(3, 1, 3, 2));
        const Float4 br = _mm_shuffle_ps(_mm_unpackhi_ps(p0, p1), p2, _MM_SHUFFLE(3, 3, 3, 2));
        const Float4 vl = al + (bl - al) * fl;
        const Float4 vr = ar + (br - ar) * fr;

        // Lanes 0 and 1: (voice 1 + voice 2) + voice 3 of left and right.
        const Float4 lo = _mm_unpacklo_ps(vl, vr);
        const Float4 s = lo + _mm_movehl_ps(lo, lo) + _mm_unpackhi_ps(vl, vr);

        damped = ZeroBelowFloor(s + (damped - s) * used.k);
        l = _mm_cvtss_f32(damped);
        r = _mm_cvtss_f32(_mm_shuffle_ps(damped, damped, _MM_SHUFFLE(1, 1, 1, 1)));
        --writeIndex;
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx999Dsp::CFx999Dsp(StateBlock* block, int32_t queueCapacity) : SettledStageEffect(block, queueCapacity)
{
    SetZModAmountUnits(kZModUnits);
    ResetDerived();
}

void CFx999Dsp::ResetDerived() { ResetOwnValues(); }

// The LFO phases restart at 0, 1/3 and 2/3 of a cycle; the increments stay zero until
// SetSampleRate.
void CFx999Dsp::InitRecord() { std::memcpy(St(), &kInitialState, sizeof kInitialState); }

void CFx999Dsp::ClearRecordState()
{
    Fx999Record& st = *St();
    std::memset(Line(), 0, (kLineFrames + 1) * 2 * sizeof(float));
    st.damped[0] = st.damped[1] = 0.0f;
    std::memset(st.unused, 0, sizeof st.unused);
}

void CFx999Dsp::DeriveFromRate(float rate)
{
    Fx999Record& st = *St();
    const uint32_t fast = PhaseIncrement(rate, kFastRate);
    const uint32_t slow = PhaseIncrement(rate, kSlowRate);
    for (int v = 0; v < 4; ++v)
    {
        st.fastIncrement[v] = fast;
        st.slowIncrement[v] = slow;
    }
    UpdateHighDamp(0);
    UpdateStereo(0);
    UpdateIntensity(0);
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx999Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    float k = 0.0f;
    if (GetHighDamp() <= kMaxHighDamp)
    {
        const float rate = GetSampleRate();
        // The corner stays below Nyquist (no change from 40.8 kHz up).
        const float lowest = kOwnParams[kHighDamp - kFirstEffectParam].minimum;
        float top = ClampCorner(kMaxHighDamp, rate);
        top = top > lowest ? top : lowest;
        const float e = ClampInFloat(GetHighDamp() + ZModOffset(0, kZModDepths[0]), lowest, top);
        const double c =
            std::exp(static_cast<double>(e) * -static_cast<double>(2.0f * kPiOf<float>) / static_cast<double>(rate));
        k = ClampInFloat(static_cast<float>(c), 0.0f, 0.99999994f);
    }
    QueueEffectSmootherTarget(kDampingSmoother, k, sampleOffset);
}

void CFx999Dsp::UpdateStereo(int32_t sampleOffset)
{
    // Up to 1/12 of a cycle (30 degrees) at Stereo 10.
    const float stereo = GetStereo();
    QueueEffectSmootherTarget(kOffsetSmoother, stereo * stereo * 0.16666667f * 2147483648.0f, sampleOffset);
}

void CFx999Dsp::UpdateIntensity(int32_t sampleOffset)
{
    const float e = ClampToUnit(GetIntensity() + ZModOffset(1, kZModDepths[1], 0.1f));
    // 1.6 ms to 6.4 ms; held to the ring above 295 kHz.
    const float D = ClampInFloat((e * 0.375f + 0.125f) * 0.0128f * GetSampleRate(), 0.0f, kMaxDepth);
    QueueEffectSmootherTarget(kDepthSmoother, D, sampleOffset);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx999Dsp::OnOwnParam(int32_t index, float, int32_t sampleOffset)
{
    switch (index)
    {
    case kHighDamp:
        UpdateHighDamp(sampleOffset);
        break;
    case kStereo:
        UpdateStereo(sampleOffset);
        break;
    case kIntensity:
        UpdateIntensity(sampleOffset);
        break;
    default:
        break;
    }
}

// ---- Accessors ------------------------------------------------------------------------------

float CFx999Dsp::GetDampingCoef() const { return m_pBlock->common.fxCurrent[kDampingSmoother]; }
float CFx999Dsp::GetModulationDepth() const { return m_pBlock->common.fxCurrent[kDepthSmoother]; }
float CFx999Dsp::GetPhaseOffset() const { return m_pBlock->common.fxCurrent[kOffsetSmoother]; }
uint32_t CFx999Dsp::GetFastIncrement() const { return St()->fastIncrement[0]; }
uint32_t CFx999Dsp::GetSlowIncrement() const { return St()->slowIncrement[0]; }
float CFx999Dsp::GetDampedOutput(int channel) const { return St()->damped[channel == 1 ? 1 : 0]; }

template class CR4417FxEffect<CFx999Dsp, Fx999Record>;
