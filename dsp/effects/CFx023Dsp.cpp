#include "dsp/effects/CFx023Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/LoopDcBlocker.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    kLfoWaveformRow,
    kLfoShapeRow,
    LfoPhaseRow(90.0f),
    LfoFreqRow(35.0f, CFx023Dsp::kRateSlot),
    kLfoTempoSyncRow,
    kLfoTempoRow,
    LfoBaseNoteRow(),
    kLfoTimesRow,
    Continuous("Manual", "", 0.0f, 100.0f, 90.0f, ParamText::kFix3d1),
    Continuous("Depth", "", 0.0f, 100.0f, 30.0f, ParamText::kFix3d1, CFx023Dsp::kDepthSlot),
    Continuous("Resonance", "", -100.0f, 100.0f, 40.0f, ParamText::kSign3d1),
    HighDampRow(0.0f),
};
static_assert(std::size(kOwnParams) == CFx023Dsp::kHighDamp - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"LFO Freq", "Depth", nullptr, nullptr};
}  // namespace

const EffectTable CFx023Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// (1 - 2^-15): the knob's scale; the loop gain it gives is held to kMaxLoopGain.
constexpr float kResonanceScale = 0.999969482421875f;

// The record, then the ring on a 16-byte boundary, inside the effect area.
constexpr size_t kRingOffset = AlignEffectOffset(sizeof(PhaserState));
static_assert(kRingOffset + CFx023Dsp::kRingEntries * sizeof(PhaserRingEntry) <= kStateBlockEffectAreaSize,
    "the ring fits the effect area");
static_assert(sizeof(PhaserRingEntry) % 16 == 0 && offsetof(PhaserRingEntry, dcMean) % 16 == 0,
    "the DC blockers' means load as one aligned vector");
static_assert(offsetof(PhaserState, dcRate) % 16 == 0 && offsetof(PhaserState, dcKeep) % 16 == 0,
    "the feedback path's gains and blockers load as aligned vectors");

// The smallest share that counts. Below it the second blocker weighs less than the rounding of
// the first one's gain (1 - s rounds to 1), while its gain times a mean near the flush step would
// be a subnormal product on every sample (around Resonance +-20 the share itself is subnormal):
// such a share is 0, which moves the output by less than -140 dBFS.
constexpr double kLeastBlockingShare = 0x1p-24;

// The share of the full blocking at a loop gain of `ratio` times the largest: ratio^60 (at most
// 1), by squaring, or 0 below the least share (a ratio below 0.76). Below a ratio of about 0.3 the
// corner it gave would be the guard corner exactly anyway.
float BlockingShare(float ratio)
{
    static_assert(CFx023Dsp::kBlockingPower == 60.0, "ratio^60 = ratio^32 ratio^16 ratio^8 ratio^4");
    const double x = ratio, x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8, x32 = x16 * x16;
    const double share = std::fmin(x32 * x16 * x8 * x4, 1.0);
    return share < kLeastBlockingShare ? 0.0f : static_cast<float>(share);
}

// Each section reaches further back at higher rates, so that the sweep keeps its range.
int32_t AllpassStepFor(float rate)
{
    if (rate < 72000.0f)
        return 1;
    if (rate < 120000.0f)
        return 2;
    if (rate < 168000.0f)
        return 3;
    return 4;
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// Each section is y[n] = a (x[n] - y[n-k]) + x[n-k], computed as a x[n] + (x[n-k] - a y[n-k]):
// the bracket comes from the history, so within a sample the chain from the chain input to its
// output is four multiply-adds long. The values passed along the chain and fed back are taken
// before the anti-denormal step; the stored history and the feedback state pass it, so every
// recursive state, and the feedback loop, is flushed. The results differ from the step-by-step
// form by rounding only.
template <bool kRegisters>
struct CFx023Dsp::Stage : SweepStage<PhaserState, kDrySmoother>
{
    // Both channels run on the lanes of one vector, left in lane 0 and right in lane 1 (the pair
    // loads and stores of Float4.h). With a step of 1 the history of the previous sample is kept
    // in registers as well as written to the ring.
    PhaserRingEntry* ring;
    float depth;  // effect smoother 0: the sweep depth
    Float4 damped;
    Float4 hist[5];   // kRegisters: the stored values of the previous sample
    Float4 chainOut;  // kRegisters: its chain output before the anti-denormal step
    Float4 dcMean;    // kRegisters: its DC blockers' means, as PhaserRingEntry::dcMean
    uint32_t writeIndex;
    uint32_t step;  // written at once by SetSampleRate, never while a block runs

    explicit Stage(CFx023Dsp& fx)
        : SweepStage(*fx.Rec(), fx.m_pBlock->common, fx.Bias()), ring(fx.Ring()), depth(cm.fxCurrent[kDepthSmoother]),
          damped(LoadLowPair(st.dampedFeedback)), writeIndex(st.writeIndex), step(StepOf(st.allpassStep))
    {
        const PhaserRingEntry& last = ring[(writeIndex + step) & kRingMask];
        for (int i = 0; i < 5; ++i)
            hist[i] = LoadLowPair(last.stage[i]);
        chainOut = LoadLowPair(last.chainOut);
        dcMean = LoadAligned4(last.dcMean);
    }

    static uint32_t StepOf(int32_t k) { return static_cast<uint32_t>(k < 1 ? 1 : k > 4 ? 4 : k); }

    void Save()
    {
        PhaserState& s = const_cast<PhaserState&>(st);
        StateBlockCommon& common = const_cast<StateBlockCommon&>(cm);
        SaveSweep(s, common);
        common.fxCurrent[kDepthSmoother] = depth;
        StoreLowPair(s.dampedFeedback, damped);
        s.writeIndex = writeIndex;
        if constexpr (kRegisters)
        {
            // The DC blockers' means live in registers for the block; the entry last written takes
            // them for the next.
            StoreAligned4(ring[(writeIndex + 1u) & kRingMask].dcMean, dcMean);
        }
    }

    void Wet(float& l, float& r)
    {
        depth = SmoothStep(depth, cm.fxCoef[kDepthSmoother], cm.fxIncrement[kDepthSmoother], B);
        // The fine bias: near the ends of the sweep a section lifts the rounding of its history
        // by up to 1 / (1 + a) = 2^10, which on the common bias's steps holds a tone at -120 dBFS.
        const Float4 bias = Splat4(kFineStateBias);

        // Entry R, written `step` samples ago, is read whole before entry W is written: with a
        // step of 4 they are the same entry.
        Float4 past[5];
        Float4 source, mean;
        if constexpr (kRegisters)
        {
            for (int i = 0; i < 5; ++i)
                past[i] = hist[i];
            source = chainOut;
            mean = dcMean;
        }
        else
        {
            const PhaserRingEntry& R = ring[(writeIndex + step) & kRingMask];
            for (int i = 0; i < 5; ++i)
                past[i] = LoadLowPair(R.stage[i]);
            source = LoadLowPair(R.chainOut);
            mean = LoadAligned4(R.dcMean);
        }
        PhaserRingEntry& W = ring[writeIndex & kRingMask];

        const Float4 v = NextWave();
        const Float4 s = LoadLowPair(st.shape);
        const Float4 one = Splat4(1.0f);
        const Float4 limit = Splat4(kMaxCoefficient);
        Float4 a = v * (one + s * (one - v)) * Splat4(depth);
        a = Clamp4(a - Splat4(st.manual), Splat4(0.0f) - limit, limit);

        // The one-pole low-pass as (1 - k) x + k y: the chain output enters by one product.
        const Float4 k = LoadLowPair(st.damping);
        damped = Flush4(source * (one - k) + damped * k, bias);
        // Two DC blockers in series, y1 = (1 - a) (x - m1), y2 = (1 - a) (y1 - m2), each mean
        // following its input as m := m + a (input - m) (LoopDcBlocker.h); the feedback is
        // y = (1 - s) y1 + s y2, with the share s of the second blocker (UpdateFeedback). Its
        // product by the resonance r is taken apart, c + r y = (c - w1 m1 - w2 m2) + w1 x with
        // w1 = r (1 - a) (1 - s + s (1 - a)) and w2 = r s (1 - a), so that the path from the
        // chain output round to the chain input is no longer than without them. The means are
        // lanes 0-1 (m1) and 2-3 (m2) of one vector, the gains {w1, w1, w2, w2} another; all of
        // them change with the Resonance, at its sample.
        const Float4 fed = LoadAligned4(st.loopGain);
        // Lanes 2 and 3 of the chain stay 0, as the input's.
        const Float4 held = fed * mean;
        const Float4 taken = LowHalves(held + HighPair(held), Splat4(0.0f));
        const Float4 u = Clamp4((PackPair(l, r) - taken) + fed * damped, Splat4(-1.0f), one);
        const Float4 y1 = (damped - mean) * LoadAligned4(st.dcKeep);
        // Flushed as (bias + m) - bias whatever its sign: near zero the steps then differ by a
        // factor of two between the signs, which a mean does not mind, for two operations less.
        mean = FlushNonNegative4(mean + (LowHalves(damped, y1) - mean) * LoadAligned4(st.dcRate), bias);

        // The chain input is no recursive state: it is kept as it is (every term of it is a
        // flushed state or the cleaned input times a gain, never in the denormal range).
        Float4 stored[5];
        stored[0] = u;
        Float4 in = u;
        for (int i = 1; i <= 4; ++i)
        {
            in = a * in + (past[i - 1] - a * past[i]);
            stored[i] = Flush4(in, bias);
        }
        for (int i = 0; i < 5; ++i)
            StoreLowPair(W.stage[i], stored[i]);
        StoreLowPair(W.chainOut, in);
        if constexpr (kRegisters)
        {
            for (int i = 0; i < 5; ++i)
                hist[i] = stored[i];
            chainOut = in;
            dcMean = mean;
        }
        else
        {
            StoreAligned4(W.dcMean, mean);
        }
        --writeIndex;
        // The wet path is the chain output of `step` samples ago.
        l = Lane0(past[4]);
        r = Lane1(past[4]);
    }
};

// The common frame is inlined here (flatten), so the stage stays a local whose address does
// not escape and its running values can live in registers across the frames.
template <bool kReplacing, bool kRegisters>
__attribute__((flatten)) void CFx023Dsp::RunWith(float** inputs, float** outputs, int32_t frames)
{
    Stage<kRegisters> stage(*this);
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    stage.Save();
}

template <bool kReplacing>
void CFx023Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (Rec()->allpassStep == 1)
        RunWith<kReplacing, true>(inputs, outputs, frames);
    else
        RunWith<kReplacing, false>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx023Dsp::CFx023Dsp(StateBlock* block, int32_t queueCapacity) : CLfoSweepEffect(block, queueCapacity)
{
    ResetDerived();
}

PhaserRingEntry* CFx023Dsp::Ring() const { return EffectMemory<PhaserRingEntry>(kRingOffset); }

void CFx023Dsp::InitRecord() { Rec()->allpassStep = 1; }

void CFx023Dsp::ClearRecordState()
{
    std::memset(Ring(), 0, kRingEntries * sizeof(PhaserRingEntry));
    PhaserState& s = *Rec();
    s.dampedFeedback[0] = s.dampedFeedback[1] = 0.0f;
    s.phase = 0;
}

void CFx023Dsp::DeriveFromRate(float rate)
{
    Rec()->allpassStep = AllpassStepFor(rate);
    UpdateLfoRate(0, m_pBlock->common.tempo);
    UpdateDepth(0);
    // The blockers step by k.
    UpdateFeedback(0);
    // The base rebuilt only the mix increment; the dry increment depends on the new coefficient
    // too.
    UpdateMix(0);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx023Dsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    if (OnLfoParam(index, x, sampleOffset) || OnSweepParam(index, x, sampleOffset))
        return;
    switch (index)
    {
    case kManual:
        QueueFloatStore(sampleOffset, &Rec()->manual, OwnValue(index));
        break;
    case kDepth:
        UpdateDepth(sampleOffset);
        break;
    case kResonance:
    case kHighDamp:
        UpdateFeedback(sampleOffset);
        break;
    default:
        break;
    }
}

void CFx023Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(kDepthSlot))
    {
        FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    CLfoSweepEffect::GetParameterDisplay(index, text, value);
}

// ---- Derived values -------------------------------------------------------------------------
void CFx023Dsp::UpdateDepth(int32_t sampleOffset)
{
    const float e = ClampToUnit(ZModOffset(kDepthSlot, 100.0f, 0.01f) + OwnValue(kDepth));
    // Twice the Flanger's depth curve: 2/7 at 0.4, 6/7 at 0.8 and 2 at 1 (the doubling is exact).
    QueueEffectSmootherTarget(kDepthSmoother, 2.0f * LfoDepthCurve(e), sampleOffset);
}

float CFx023Dsp::BlockerRate(float cornerHz)
{
    const float rate = GetSampleRate();
    const int32_t step = Rec()->allpassStep;
    if (cornerHz != m_fBlockerCorner || rate != m_fBlockerSampleRate || step != m_nBlockerStep)
    {
        m_fBlockerCorner = cornerHz;
        m_fBlockerSampleRate = rate;
        m_nBlockerStep = step;
        m_fBlockerRate = LoopDcRate(rate, step, cornerHz);
    }
    return m_fBlockerRate;
}

void CFx023Dsp::UpdateFeedback(int32_t sampleOffset)
{
    const float k = HighDampPole(StoredPhysical(kHighDamp), GetSampleRate(), 1.0f);
    // A corner whose coefficient is 1 (High Damp 0) has no pass band: the feedback is blocked.
    // A low-pass at k = 1 would instead hold whatever state it had for ever and feed it back as
    // a DC offset, so the path is cut through the gain and the low-pass follows the chain.
    const bool blocked = !(k < 1.0f);
    const float r = blocked
        ? 0.0f
        : ClampInFloat(StoredPhysical(kResonance) * 0.01f * kResonanceScale, -kMaxLoopGain, kMaxLoopGain);

    // The blocking follows the loop gain: a mend that only the loop gains near 1 need stays out
    // of the ordinary settings' sound. The share s of the second blocker and the corners of both
    // rise together, from one blocker at the guard corner to two at the full corner (from
    // Resonance +-99.5 on, where s is exactly 1).
    const float share = BlockingShare(std::fabs(r) / kMaxLoopGain);
    const float corner = kGuardCornerHz + (kFullBlockingCornerHz - kGuardCornerHz) * share;
    const float a = BlockerRate(corner);
    const float keep = 1.0f - a;
    const float firstGain = r * (keep * ((1.0f - share) + share * keep));
    const float secondGain = r * share * keep;

    PhaserState& s = *Rec();
    const float values[kMostQueuedStores] = {blocked ? 0.0f : k, blocked ? 0.0f : k, r, r, firstGain, firstGain,
        secondGain, secondGain, a, a, a, a, keep, keep, keep, keep};
    float* const targets[kMostQueuedStores] = {&s.damping[0], &s.damping[1], &s.resonance[0], &s.resonance[1],
        &s.loopGain[0], &s.loopGain[1], &s.loopGain[2], &s.loopGain[3], &s.dcRate[0], &s.dcRate[1], &s.dcRate[2],
        &s.dcRate[3], &s.dcKeep[0], &s.dcKeep[1], &s.dcKeep[2], &s.dcKeep[3]};
    ReserveEvents(kMostQueuedStores, sampleOffset);
    for (int i = 0; i < kMostQueuedStores; ++i)
        QueueFloatStore(sampleOffset, targets[i], values[i]);
}

template class CR4417FxEffect<CFx023Dsp, PhaserState>;
