#include "dsp/effects/CFx020Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Delay Time", "ms", 0.0f, 140.0f, 0.0f),
    kLfoWaveformRow,
    kLfoShapeRow,
    LfoPhaseRow(180.0f),
    LfoFreqRow(25.0f, CFx020Dsp::kRateSlot),
    kLfoTempoSyncRow,
    kLfoTempoRow,
    LfoBaseNoteRow(),
    kLfoTimesRow,
    Continuous("Depth", "", 0.0f, 100.0f, 50.0f, ParamText::kFix3d1),
    Continuous("Feedback", "", -100.0f, 100.0f, -50.0f, ParamText::kSign3d1),
    HighDampRow(20.0f),
};
static_assert(std::size(kOwnParams) == CFx020Dsp::kHighDamp - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"LFO Freq", nullptr, nullptr, nullptr};
}  // namespace

const EffectTable CFx020Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// The largest float below 1: the upper bound of what enters the line.
constexpr float kFeedbackCeiling = 0x1.fffffep-1f;
// (1 - 2^-15): a feedback of +-100 stays just inside unity (for the shortest loops; see
// kMinLoopDecayDbPerSecond).
constexpr float kFeedbackScale = 0.999969482421875f;

// The record, then the line on a 16-byte boundary, inside the effect area.
constexpr size_t kLineOffset = AlignEffectOffset(sizeof(FlangerState));
static_assert(kLineOffset + CFx020Dsp::kLineFrames * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
    "the delay line fits the effect area");
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// Both channels run on the lanes of one vector, left in lane 0 and right in lane 1 (the pair
// loads and stores of Float4.h).
struct CFx020Dsp::Stage : SweepStage<FlangerState, kDrySmoother>
{
    float* line;
    Float4 delayed;
    Float4 damped;
    uint32_t writeIndex;

    explicit Stage(CFx020Dsp& fx)
        : SweepStage(*fx.Rec(), fx.m_pBlock->common, fx.Bias()), line(fx.Line()), delayed(LoadLowPair(st.delayed)),
          damped(LoadLowPair(st.dampedFeedback)), writeIndex(st.writeIndex)
    {
    }

    void Save()
    {
        FlangerState& s = const_cast<FlangerState&>(st);
        SaveSweep(s, const_cast<StateBlockCommon&>(cm));
        StoreLowPair(s.delayed, delayed);
        StoreLowPair(s.dampedFeedback, damped);
        s.writeIndex = writeIndex;
    }

    void Wet(float& l, float& r)
    {
        const Float4 w = NextWave();
        const Float4 s = LoadLowPair(st.shape);
        const Float4 bent = w * (s * w + Splat4(1.0f) - s);
        // Held to the line (rates above 192 kHz) and to 0; NaN lands on the bound, so the
        // conversion below is always defined.
        const Float4 d =
            Clamp4(bent * LoadLowPair(st.depth) + LoadLowPair(st.baseDelay), Splat4(0.0f), Splat4(kMaxDelay));

        // The fine bias: the feedback loop would otherwise hold a value that its gain raises.
        const Float4 bias = Splat4(kFineStateBias);
        // The feedback low-pass runs on the previous sample's delayed output. What is written now
        // returns after d + 1 samples, its lowest frequencies later still by the low-pass's
        // delay; the gain of that round is held below 1 by its length.
        damped = Flush4(delayed + (damped - delayed) * LoadLowPair(st.damping), bias);
        const Float4 most = Splat4(1.0f) - (d + Splat4(st.loopExtra)) * Splat4(st.loopLoss);
        const Float4 gain = Clamp4(LoadLowPair(st.feedback), Splat4(0.0f) - most, most);
        const Float4 u = PackPair(l, r) + damped * gain;
        StoreLowPair(
            line + 2 * (writeIndex & kLineMask), Flush4(Clamp4(u, Splat4(-1.0f), Splat4(kFeedbackCeiling)), bias));
        const __m128i n = _mm_cvttps_epi32(d);
        const Float4 f = d - _mm_cvtepi32_ps(n);
        const uint32_t jl = writeIndex + static_cast<uint32_t>(_mm_cvtsi128_si32(n));
        const uint32_t jr = writeIndex + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(n, 4)));
        const Float4 a = PackPair(line[2 * (jl & kLineMask)], line[2 * (jr & kLineMask) + 1]);
        const Float4 b = PackPair(line[2 * ((jl + 1u) & kLineMask)], line[2 * ((jr + 1u) & kLineMask) + 1]);
        delayed = a + (b - a) * f;
        --writeIndex;
        l = Lane0(delayed);
        r = Lane1(delayed);
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx020Dsp::CFx020Dsp(StateBlock* block, int32_t queueCapacity) : CLfoSweepEffect(block, queueCapacity)
{
    ResetDerived();
}

float* CFx020Dsp::Line() const { return EffectMemory<float>(kLineOffset); }

void CFx020Dsp::ClearRecordState()
{
    std::memset(Line(), 0, kLineFrames * 2 * sizeof(float));
    FlangerState& s = *Rec();
    for (int ch = 0; ch < 2; ++ch)
        s.delayed[ch] = s.dampedFeedback[ch] = 0.0f;
    s.phase = 0;
}

void CFx020Dsp::DeriveFromRate(float rate)
{
    // ln(10) / 20 x dB per second / rate: the first-order loss per sample of loop delay.
    Rec()->loopLoss = rate > 0.0f ? static_cast<float>(0.11512925464970229 * kMinLoopDecayDbPerSecond / rate) : 0.0f;
    UpdateDelayTime(0);
    UpdateLfoRate(0, m_pBlock->common.tempo);
    UpdateDepth(0);
    UpdateHighDamp(0);
    // The base rebuilt only the mix increment; the dry increment depends on the new coefficient
    // too.
    UpdateMix(0);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx020Dsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    if (OnLfoParam(index, x, sampleOffset) || OnSweepParam(index, x, sampleOffset))
        return;
    switch (index)
    {
    case kDelayTime:
        UpdateDelayTime(sampleOffset);
        break;
    case kDepth:
        UpdateDepth(sampleOffset);
        break;
    case kFeedback:
        QueueFloatStoreBoth(sampleOffset, Rec()->feedback, x * 0.01f * kFeedbackScale);
        break;
    case kHighDamp:
        UpdateHighDamp(sampleOffset);
        break;
    default:
        break;
    }
}

void CFx020Dsp::FormatOwnParam(int32_t index, float x, float value, char* text)
{
    if (FormatLfoParam(index, value, text))
        return;
    switch (index)
    {
    case kDelayTime:
        FormatAutoRange(DelayTimeCurve(x), text);
        return;
    default:
        text[0] = '\0';
        return;
    }
}

// ---- Derived values -------------------------------------------------------------------------

void CFx020Dsp::UpdateDelayTime(int32_t sampleOffset)
{
    QueueFloatStoreBoth(
        sampleOffset, Rec()->baseDelay, DelayTimeCurve(StoredPhysical(kDelayTime)) * GetSampleRate() * 0.001f);
}

void CFx020Dsp::UpdateDepth(int32_t sampleOffset)
{
    // Full depth is 10 ms.
    QueueFloatStoreBoth(
        sampleOffset, Rec()->depth, LfoDepthCurve(StoredPhysical(kDepth) * 0.01f) * 0.01f * GetSampleRate());
}

void CFx020Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    const float k = HighDampPole(StoredPhysical(kHighDamp), GetSampleRate(), 0.0f);
    QueueFloatStoreBoth(sampleOffset, Rec()->damping, k);
    // The low-pass delays the loop's lowest frequencies by k / (1 - k) samples more; k stays
    // below 1 (the corner is at least 20 Hz).
    QueueFloatStore(sampleOffset, &Rec()->loopExtra, k < 1.0f ? 1.0f + k / (1.0f - k) : 1.0f);
}

template class CR4417FxEffect<CFx020Dsp, FlangerState>;
