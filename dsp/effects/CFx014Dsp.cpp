#include "dsp/effects/CFx014Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/PhaseTriangle.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/DryWetLaw.h"
#include "dsp/families/LfoRateGroup.h"

namespace
{
const char* const kPreLpfTexts[] = {"Off", "On"};

constexpr EffectParamDesc kOwnParams[] = {
    Switch("Pre LPF", kPreLpfTexts, true),
    LogTaper(
        Continuous("Sample Rate", "kHz", 1000.0f, 48000.0f, 12000.0f, ParamText::kCustom, CFx014Dsp::kSlotSamplingFreq),
        1000.0f, 48010.0f),
    LogTaper(Continuous("High Damp", "Hz", 20.0f, 20001.0f, 4161.0f), 20.0f, 20001.0f),
    Stepped("Resolution", "bit", 4, 24, 24, ParamText::kInteger),
    Continuous("Output Level", "", 0.0f, 100.0f, 100.0f, ParamText::kFix3d1, CFx014Dsp::kSlotLevel),
    LfoFreqRow(10.0f, CFx014Dsp::kSlotLfoFreq),
    Continuous("LFO Depth", "", 0.0f, 100.0f, 0.0f, ParamText::kFix3d1, CFx014Dsp::kSlotDepth),
};
static_assert(std::size(kOwnParams) == CFx014Dsp::kLfoDepth - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Sampling Freq", "Output Level", "LFO Freq", "Depth"};
}  // namespace

const EffectTable CFx014Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// Effect smoother 0 carries the output level, 1 the dry gain of the law; the loop steps both as
// current x c + increment - B, so both increments are built with + B.
constexpr int kLevelSmoother = 0;
constexpr DryWetDrySmoother kDrySmoother{1, CFx014Dsp::kEffectSmootherBias};
constexpr SmootherBias kLevelBias = CFx014Dsp::kEffectSmootherBias;

constexpr float kMinSamplingFreq = 1000.0f;
constexpr float kMaxSamplingFreq = 48000.0f;
constexpr float kHighDampOff = 20000.0f;  // above: no damping
// The sampler's step at which the clock wraps every frame: four of them are 2^32.
constexpr float kLargestStep = 1073741824.0f;  // 2^30
// The largest float below 2^31: the product of a sample of +1.0 and 2^31 saturates here.
constexpr float kBelowTwoPow31 = 2147483520.0f;

static_assert(sizeof(DecimatorState) <= 160, "the record fits its 160-byte initial image");

int32_t ResolutionMask(int bits)
{
    // 24 bits keeps every bit of the 32-bit product, not only the top 24.
    if (bits >= 24)
        return -1;
    return static_cast<int32_t>(~((1u << (32 - bits)) - 1u));
}

// SanitizeInput and ClipUnit of the frame on every lane, after the input gain: magnitudes below
// 2^-31 and non-finite inputs read as 0; the gained input, finite then, is clipped to [-1, 1].
inline Float4 ClippedInput(__m128i raw, Float4 gain)
{
    const __m128i magnitude = _mm_and_si128(raw, _mm_set1_epi32(0x7FFFFFFF));
    const __m128i keep = _mm_and_si128(
        _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x2FFFFFFF)), _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x7F800000)));
    const Float4 x = gain * _mm_castsi128_ps(_mm_and_si128(raw, keep));
    return Min4(Max4(x, Splat4(-1.0f)), Splat4(1.0f));
}

// {level (effect smoother 0), dry gain (1), 0, 0}: one step current x c + increment - B.
inline Float4 StepSmoothers(Float4 v, const StateBlockCommon& cm, Float4 bias)
{
    static_assert(kLevelSmoother == 0 && kDrySmoother.slot == 1 && CFx014Dsp::kNumEffectSmoothers == 2,
        "the two smoothers are lanes 0 and 1");
    static_assert(kLevelBias == SmootherBias::kSubtracted && kDrySmoother.bias == SmootherBias::kSubtracted,
        "both smoothers subtract the bias in their step");
    const Float4 c = Float4{cm.fxCoef[0], cm.fxCoef[1], 0.0f, 0.0f};
    const Float4 a = Float4{cm.fxIncrement[0], cm.fxIncrement[1], 0.0f, 0.0f};
    return v * c + a - bias;
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The sampler and its filters run ahead over chunks of frames, in two passes. The first forms the
// clipped input exactly as the common frame does and runs the LFO and the sampling clock. The
// second runs the filters: their recursions are chains of dependent steps, and a short loop of
// their own keeps the chains overlapped. In it the two chains share one vector per stage, {input
// left, input right, held left, held right}, the input lanes kLag frames ahead of the held
// lanes, so that a held sample (which leaves the input chain, the bit reduction and the sampler
// long after its frame began) is ready when the held chain takes it. The pass starts with the
// input lanes alone for kLag frames and ends with the held lanes alone, so that between chunks
// (and blocks, and queued stores) both chains stand at the same frame.
//
// kSmoothing false: both effect smoothers rest on their fixed points for the whole block (a step
// would not change them), so the steps are left out.
template <bool kSmoothing>
struct CFx014Dsp::Stage
{
    static constexpr bool kOwnMix = true;
    static constexpr int32_t kChunk = 128;
    static constexpr int32_t kLag = 8;

    // The chunk's frames, kept in arrays of the caller (out of the stage, so that its running
    // values stay in registers).
    struct Chunk
    {
        alignas(16) float input[2 * kChunk];  // clipped input, left and right
        Float4 coef[kChunk];                  // {k, k, High Damp, High Damp}
        int32_t take[kChunk];                 // all bits set: a sample is taken
        Float4 heldBefore[kChunk + 1];        // [f]: the held samples frame f filters
        alignas(16) float wet[2 * kChunk];    // the held chain's output, left and right
    };

    const State& st;
    const StateBlockCommon& cm;
    Chunk& chunk;
    float B;
    Float4 smootherBias;  // B in lanes 0 and 1
    Float4 smoothers;     // lane 0: level, lane 1: dry gain
    Float4 a0, a1, a2;    // the three stages of both chains
    uint32_t phase;
    uint32_t accumulator;
    int32_t next;   // the chunk's frame that Wet serves next
    int32_t count;  // frames in the chunk

    void BeginChunk(const float* inL, const float* inR, int32_t n, const dspframe::Smoothers& sm)
    {
        FormChunk(inL, inR, n, sm);
        chunk.heldBefore[0] = chunk.heldBefore[count];
        const int32_t lead = n < kLag ? n : kLag;
        int32_t j = 0;
        for (; j < lead; ++j)
            Advance<true, false>(j);
        for (; j < n; ++j)
            Advance<true, true>(j);
        for (j = j > kLag ? j : kLag; j < n + kLag; ++j)
            Advance<false, true>(j);
        count = n;
        next = 0;
    }

    // The first pass. Queued stores reach the record only between runs of frames, and a chunk
    // lies within one run, so the record is read once per chunk. Four frames at a time, then one;
    // both give each frame the same operations in the same order.
    void FormChunk(const float* inL, const float* inR, int32_t n, const dspframe::Smoothers& sm)
    {
        const float baseStep = st.baseStep;
        const float depthTerm = st.depthTerm;
        const float preLowPass = st.preLowPass;
        const uint32_t increment = st.lfoIncrement;
        const Float4 damping = LoadAligned4(st.damping);
        // The input-gain smoother is stepped as the frame steps it, snap to its target included
        // (a plain step would stall short of the target, by an amount that depends on where the
        // chunk began); a settled one (a step leaves it unchanged) stays as it is for the chunk.
        float g = sm.gIn;
        const bool gainSettled = dspframe::IsFixedPoint(g, sm.cIn, sm.aIn, B, sm.tIn);
        uint32_t ph = phase, acc = accumulator;
        const __m128i phaseSteps = _mm_setr_epi32(static_cast<int32_t>(increment), static_cast<int32_t>(2u * increment),
            static_cast<int32_t>(3u * increment), static_cast<int32_t>(4u * increment));
        // With depth 0 the LFO's terms are exact zeros (tri x 2^31 x 0 and tri x 2 x 0 of a finite
        // tri): the step and the coefficient are those of tri = 0.
        const bool modulated = depthTerm != 0.0f;
        const Float4 fixedStep = Min4(Splat4(baseStep), Splat4(kLargestStep));
        const Float4 fixedK = Min4(Splat4(preLowPass), Splat4(1.0f));
        int32_t j = 0;
        for (; j + 4 <= n; j += 4)
        {
            Float4 gains = Splat4(g);
            if (!gainSettled)
            {
                const float g0 = dspframe::StepTowards(g, sm.cIn, sm.aIn, B, sm.tIn);
                const float g1 = dspframe::StepTowards(g0, sm.cIn, sm.aIn, B, sm.tIn);
                const float g2 = dspframe::StepTowards(g1, sm.cIn, sm.aIn, B, sm.tIn);
                g = dspframe::StepTowards(g2, sm.cIn, sm.aIn, B, sm.tIn);
                gains = Float4{g0, g1, g2, g};
            }
            const Float4 xl = ClippedInput(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inL + j)), gains);
            const Float4 xr = ClippedInput(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inR + j)), gains);
            StoreAligned4(chunk.input + 2 * j, _mm_unpacklo_ps(xl, xr));
            StoreAligned4(chunk.input + 2 * j + 4, _mm_unpackhi_ps(xl, xr));

            // The LFO's triangle, the sampler's quarter steps and the input lanes' coefficient of
            // the four frames. Without depth the LFO moves neither, and both stay as they are.
            Float4 step = fixedStep, k = fixedK;
            if (modulated)
            {
                const __m128i p = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(ph)), phaseSteps);
                const Float4 tri = Abs4(_mm_cvtepi32_ps(p)) * Splat4(0x1p-31f);
                step = Splat4(baseStep) + tri * Splat4(2147483648.0f) * Splat4(depthTerm);
                step = Min4(step, Splat4(kLargestStep));
                k = Min4(Splat4(preLowPass) + tri * Splat4(2.0f) * Splat4(depthTerm), Splat4(1.0f));
            }
            ph += 4u * increment;
            // The clock after each of the four frames: running sums of the four increments.
            __m128i d = _mm_slli_epi32(_mm_cvttps_epi32(step), 2);
            d = _mm_add_epi32(d, _mm_slli_si128(d, 4));
            d = _mm_add_epi32(d, _mm_slli_si128(d, 8));
            const __m128i after = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(acc)), d);
            const __m128i before = _mm_or_si128(_mm_slli_si128(after, 4), _mm_cvtsi32_si128(static_cast<int32_t>(acc)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.take + j),
                _mm_xor_si128(_mm_cmpgt_epi32(after, before), _mm_set1_epi32(-1)));
            acc = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(after, _MM_SHUFFLE(3, 3, 3, 3))));
            chunk.coef[j] = _mm_shuffle_ps(k, damping, _MM_SHUFFLE(1, 0, 0, 0));
            chunk.coef[j + 1] = _mm_shuffle_ps(k, damping, _MM_SHUFFLE(1, 0, 1, 1));
            chunk.coef[j + 2] = _mm_shuffle_ps(k, damping, _MM_SHUFFLE(1, 0, 2, 2));
            chunk.coef[j + 3] = _mm_shuffle_ps(k, damping, _MM_SHUFFLE(1, 0, 3, 3));
        }
        for (; j < n; ++j)
        {
            g = dspframe::StepTowards(g, sm.cIn, sm.aIn, B, sm.tIn);
            const Float4 x =
                ClippedInput(_mm_castps_si128(_mm_unpacklo_ps(_mm_load_ss(inL + j), _mm_load_ss(inR + j))), Splat4(g));
            _mm_storel_pi(reinterpret_cast<__m64*>(chunk.input + 2 * j), x);

            ph += increment;
            const float tri = PhaseTriangle(ph);  // 0..1, the triangle of the LFO
            float step = baseStep + tri * 2147483648.0f * depthTerm;
            step = step < kLargestStep ? step : kLargestStep;
            // A quarter step, so that the full rate is 2^32 per frame: a wrap every frame. The
            // clock wraps when its value read signed does not grow.
            const uint32_t advanced = acc + 4u * static_cast<uint32_t>(static_cast<int32_t>(step));
            chunk.take[j] = -static_cast<int32_t>(static_cast<int32_t>(advanced) <= static_cast<int32_t>(acc));
            acc = advanced;
            // The LFO opens the anti-alias filter as it raises the rate.
            float k = preLowPass + tri * 2.0f * depthTerm;
            k = k < 1.0f ? k : 1.0f;
            chunk.coef[j] = _mm_shuffle_ps(Splat4(k), damping, _MM_SHUFFLE(1, 0, 0, 0));
        }
        phase = ph;
        accumulator = acc;
    }

    // A step of the second pass: frame j of the input lanes (kInput) and frame j - kLag of the
    // held lanes (kHeld).
    template <bool kInput, bool kHeld>
    void Advance(int32_t j)
    {
        // The fine bias: Output Level and the output gain raise what the filters hold.
        const Float4 bias = Splat4(kFineStateBias);
        Float4 x = Splat4(0.0f);
        Float4 c = Splat4(0.0f);
        if constexpr (kInput)
        {
            x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chunk.input + 2 * j)));
            c = chunk.coef[j];
        }
        else
        {
            c = chunk.coef[j - kLag];
        }
        if constexpr (kHeld)
            x = _mm_movelh_ps(x, chunk.heldBefore[j - kLag]);
        Float4 b0 = OnePole(a0, x, c, bias);
        Float4 b1 = OnePole(a1, b0, c, bias);
        Float4 b2 = OnePole(a2, b1, c, bias);
        if constexpr (kInput != kHeld)
        {
            const Float4 moved = _mm_castsi128_ps(kInput ? _mm_setr_epi32(-1, -1, 0, 0) : _mm_setr_epi32(0, 0, -1, -1));
            b0 = Select(moved, b0, a0);
            b1 = Select(moved, b1, a1);
            b2 = Select(moved, b2, a2);
        }
        a0 = b0;
        a1 = b1;
        a2 = b2;
        if constexpr (kHeld)
            _mm_storeh_pi(reinterpret_cast<__m64*>(chunk.wet + 2 * (j - kLag)), a2);
        if constexpr (kInput)
        {
            // Bit reduction of the filtered input: a sample of +1.0 gives 2^31, one past the
            // int32 range, and is held at the largest value below it instead of wrapping to -1.0.
            Float4 v = a2 * Splat4(2147483648.0f);
            v = Min4(Max4(v, Splat4(-2147483648.0f)), Splat4(kBelowTwoPow31));
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(st.mask));
            const Float4 q = _mm_cvtepi32_ps(_mm_and_si128(_mm_cvttps_epi32(v), mask)) * Splat4(0x1p-31f);
            chunk.heldBefore[j + 1] = Select(_mm_castsi128_ps(_mm_set1_epi32(chunk.take[j])), q, chunk.heldBefore[j]);
        }
    }

    static Float4 OnePole(Float4 y, Float4 x, Float4 c, Float4 bias) { return Flush4(y + c * (x - y), bias); }

    // Per lane: mask all bits set ? a : b.
    static Float4 Select(Float4 m, Float4 a, Float4 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers = StepSmoothers(smoothers, cm, smootherBias);
        const float level = _mm_cvtss_f32(smoothers);
        l = chunk.wet[2 * next] * level;
        r = chunk.wet[2 * next + 1] * level;
        ++next;
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = _mm_cvtss_f32(_mm_shuffle_ps(smoothers, smoothers, _MM_SHUFFLE(1, 1, 1, 1)));
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

template <bool kReplacing, bool kSmoothing>
__attribute__((flatten)) void CFx014Dsp::RunStage(float** inputs, float** outputs, int32_t frames)
{
    State& s = *Rec();
    StateBlockCommon& cm = m_pBlock->common;
    const float B = Bias();
    typename Stage<kSmoothing>::Chunk chunk;
    chunk.heldBefore[0] = LoadAligned4(s.held);
    Stage<kSmoothing> stage{s, cm, chunk, B, Float4{B, B, 0.0f, 0.0f},
        Float4{cm.fxCurrent[kLevelSmoother], cm.fxCurrent[kDrySmoother.slot], 0.0f, 0.0f}, LoadAligned4(s.stage[0]),
        LoadAligned4(s.stage[1]), LoadAligned4(s.stage[2]), s.lfoPhase, s.accumulator, 0, 0};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    alignas(16) float smoothed[4];
    StoreAligned4(smoothed, stage.smoothers);
    cm.fxCurrent[kLevelSmoother] = smoothed[0];
    cm.fxCurrent[kDrySmoother.slot] = smoothed[1];
    StoreAligned4(s.stage[0], stage.a0);
    StoreAligned4(s.stage[1], stage.a1);
    StoreAligned4(s.stage[2], stage.a2);
    StoreAligned4(s.held, chunk.heldBefore[stage.count]);
    s.lfoPhase = stage.phase;
    s.accumulator = stage.accumulator;
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx014Dsp::CFx014Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity)
{
    // The rate offset of the sampling and LFO slots reads in hertz.
    static const char* const kAmountUnits[kNumZModSlots] = {"Hz", nullptr, "Hz", nullptr};
    SetZModAmountUnits(kAmountUnits);
    ResetDerived();
}

void CFx014Dsp::ResetDerived()
{
    ResetOwnValues();
    m_fPhaseScale = 4294967296.0f / 48000.0f;
    m_fSamplingFreq = StoredPhysical(kSampleRate);
}

// The initial image is all zero (the skeleton's Reinitialise), the masks included, until the
// plug-in pushes the rate and the parameters.
void CFx014Dsp::ClearRecordState()
{
    State& s = *Rec();
    std::memset(s.stage, 0, sizeof s.stage);
    std::memset(s.held, 0, sizeof s.held);
    s.lfoPhase = 0;
    s.accumulator = 0;
    // The level and dry smoothers restart from 0 as the common ones do, so that a cleared effect
    // runs exactly as a fresh one.
    StateBlockCommon& cm = m_pBlock->common;
    cm.fxCurrent[kLevelSmoother] = 0.0f;
    cm.fxCurrent[kDrySmoother.slot] = 0.0f;
}

void CFx014Dsp::DeriveFromRate(float rate)
{
    // Phase units per hertz; a rate that is not positive stops the LFO rather than dividing.
    m_fPhaseScale = rate > 0.0f ? 2147483648.0f / (rate * 0.5f) : 0.0f;
    UpdateSamplingFrequency(0);
    UpdateLfoRate(0);
    UpdateLevel(0);
    UpdateDamping(0);
    // The coefficients changed, and the base knows nothing of the dry smoother: the law is
    // applied again.
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx014Dsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFx014Dsp::UpdateSamplingFrequency(int32_t sampleOffset)
{
    float f = ClampInFloat(
        ZModOffset(kSlotSamplingFreq, 48000.0f) + StoredPhysical(kSampleRate), kMinSamplingFreq, kMaxSamplingFreq);
    const float fs = GetSampleRate();
    f = f < fs ? f : fs;
    m_fSamplingFreq = f;
    QueueFloatStore(sampleOffset, &Rec()->baseStep, ClampInFloat(f * m_fPhaseScale * 0.25f, 0.0f, kLargestStep));
    UpdatePreLowPass(sampleOffset);
}

void CFx014Dsp::UpdatePreLowPass(int32_t sampleOffset)
{
    float b = 1.0f;
    const float fs = GetSampleRate();
    if (StoredPhysical(kPreLpf) != 0.0f && fs > 0.0f)
    {
        // The one-pole that 1 - f / 48000 gives at 48 kHz, carried to fs.
        const double keep =
            std::pow(static_cast<double>(1.0f - m_fSamplingFreq / 48000.0f), static_cast<double>(48000.0f / fs));
        b = ClampInFloat(static_cast<float>(1.0 - keep), 0.0f, 1.0f);
    }
    QueueFloatStore(sampleOffset, &Rec()->preLowPass, b);
}

void CFx014Dsp::UpdateLevel(int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    const float l =
        ClampInFloat(ZModOffset(kSlotLevel, 100.0f, 0.01f) + StoredPhysical(kOutputLevel) * 0.01f, 0.0f, 1.0f);
    QueueFloatStore(sampleOffset, &cm.fxIncrement[kLevelSmoother],
        SmootherIncrementFor(kLevelBias, cm.fxCoef[kLevelSmoother], l, Bias()));
}

void CFx014Dsp::UpdateLfoRate(int32_t sampleOffset)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[kSlotLfoFreq], -115.0f, 115.0f);
    const float r =
        ClampInFloat(LfoRateOffsetCurve(a) * cm.zmodBipolar[kSlotLfoFreq] + GetLfoRate(), kLfoMinRateHz, kLfoMaxRateHz);
    // Below 2^31 in float before the conversion: a rate past half the sample rate cannot occur
    // from 8 kHz up, but the conversion stays defined at any rate.
    const float inc = ClampInFloat(r * m_fPhaseScale, 0.0f, kBelowTwoPow31);
    QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&Rec()->lfoIncrement), static_cast<int32_t>(inc));
}

float CFx014Dsp::GetLfoRate() const { return LfoRateCurve(StoredPhysical(kLfoFreq)); }

void CFx014Dsp::UpdateDepth(int32_t sampleOffset)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[kSlotDepth], 0.0f, 100.0f);
    const float d =
        ClampInFloat(a * 0.01f * cm.zmodBipolar[kSlotDepth] + StoredPhysical(kLfoDepth) * 0.01f, 0.0f, 1.0f);
    QueueFloatStore(sampleOffset, &Rec()->depthTerm, LfoDepthCurve(d) * 0.5f);
}

void CFx014Dsp::UpdateDamping(int32_t sampleOffset)
{
    float h = 1.0f;
    const float fs = GetSampleRate();
    const float highDamp = StoredPhysical(kHighDamp);
    if (highDamp <= kHighDampOff && fs > 0.0f)
    {
        // Corners are held below 0.49 fs (no change from 40.9 kHz up).
        const float corner = ClampInFloat(highDamp, 0.0f, 0.49f * fs);
        h = static_cast<float>(1.0 - OnePolePole(corner, fs));
    }
    State& s = *Rec();
    QueueFloatStore(sampleOffset, &s.damping[0], h);
    QueueFloatStore(sampleOffset, &s.damping[1], h);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx014Dsp::OnOwnParam(int32_t index, float, int32_t sampleOffset)
{
    // Each row's derive step, in row order; each reads the stored value.
    using Derive = void (CFx014Dsp::*)(int32_t);
    static const Derive kDerive[] = {&CFx014Dsp::UpdatePreLowPass, &CFx014Dsp::UpdateSamplingFrequency,
        &CFx014Dsp::UpdateDamping, &CFx014Dsp::UpdateResolution, &CFx014Dsp::UpdateLevel, &CFx014Dsp::UpdateLfoRate,
        &CFx014Dsp::UpdateDepth};
    static_assert(std::size(kDerive) == std::size(kOwnParams), "one derive step per row");
    if (index < kPreLpf || index > kLfoDepth)
        return;
    const Derive derive = kDerive[index - kFirstEffectParam];
    (this->*derive)(sampleOffset);
}

void CFx014Dsp::UpdateResolution(int32_t sampleOffset)
{
    QueueStereoStore(sampleOffset, Rec()->mask, ResolutionMask(StoredStep(kResolution)));
}

void CFx014Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    float offset;
    if (index == ZModAmountParam(kSlotSamplingFreq))
        offset = DenormalizeRange(value, -48000.0f, 48000.0f);
    else if (index == ZModAmountParam(kSlotLevel))
        offset = DenormalizeRange(value, -100.0f, 100.0f);
    else if (index == ZModAmountParam(kSlotLfoFreq))
        offset = LfoRateGroup::ZModRateOffsetHz(value);
    else if (index == ZModAmountParam(kSlotDepth))
        offset = DenormalizeRange(value, 0.0f, 100.0f);
    else
        return CR4417FxDsp::GetParameterDisplay(index, text, value);
    FormatSign3(offset, text);
}

void CFx014Dsp::FormatOwnParam(int32_t index, float x, float value, char* text)
{
    switch (index)
    {
    case kSampleRate:
        FormatFix2d3(x / 1000.0f, text);
        return;
    case kHighDamp:
        FormatHzThru(x, text);
        return;
    case kLfoFreq:
        LfoRateGroup::Display(LfoRateGroup::kFreq, value, text);
        return;
    default:
        text[0] = '\0';
        return;
    }
}

// ---- Accessors ------------------------------------------------------------------------------

int CFx014Dsp::GetResolutionBits() const
{
    const uint32_t mask = static_cast<uint32_t>(Rec()->mask[0]);
    if (mask == 0xFFFFFFFFu)
        return 24;
    return __builtin_popcount(mask);
}

template class CR4417FxEffect<CFx014Dsp, DecimatorState>;
