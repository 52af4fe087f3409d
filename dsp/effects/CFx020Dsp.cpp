#include "dsp/effects/CFx020Dsp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/common/BipolarMix.h"
#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/StereoLanes.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kParams[] = {
    {"Delay Time", "ms", 0.0f, 140.0f, 0.0f},
    {"LFO Waveform", "", 0.0f, 1.0f, 0.0f},
    {"LFO Shape", "", -100.0f, 100.0f, -50.0f},
    {"LFO L-R Phase", "", -180.0f, 180.0f, 180.0f},
    LfoFreqRow(25.0f),
    kLfoTempoSyncRow,
    kLfoTempoRow,
    kLfoBaseNoteRow,
    kLfoTimesRow,
    {"Depth", "", 0.0f, 100.0f, 50.0f},
    {"Feedback", "", -100.0f, 100.0f, -50.0f},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f},
};
static_assert(sizeof kParams / sizeof kParams[0] == CFx020Dsp::kNumOwnParams, "one row per own parameter");

// Dry/Wet is bipolar here: its default -50 lies on the range -100 .. 100.
constexpr EffectParamDesc kDryWetRow{"Dry/Wet", "", -100.0f, 100.0f, -50.0f};

const char* const kZModTargets[kNumZModSlots] = {"LFO Freq", nullptr, nullptr, nullptr};

constexpr int kDrySmoother = 0;
// The largest float below 1: the upper bound of what enters the line.
constexpr float kFeedbackCeiling = 0x1.fffffep-1f;
// (1 - 2^-15): a feedback of +-100 stays just inside unity.
constexpr float kFeedbackScale = 0.999969482421875f;
constexpr float kHighDampThru = 20000.0f;

// The record, then the line on a 16-byte boundary, inside the effect area.
constexpr size_t kLineOffset = (sizeof(FlangerState) + 15) & ~static_cast<size_t>(15);
static_assert(kLineOffset + CFx020Dsp::kLineFrames * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
              "the delay line fits the effect area");

void CopyText(char* text, const char* source) { std::snprintf(text, kDspTextSize, "%s", source); }

bool InGroup(int32_t index) { return index >= CFx020Dsp::kLfoFreq && index <= CFx020Dsp::kLfoTimes; }
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

struct CFx020Dsp::Stage
{
    static constexpr bool kOwnMix = true;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    // Both channels run on the lanes of one vector (StereoLanes.h).
    const FlangerState& st;
    const StateBlockCommon& cm;
    float* line;
    float B;
    float dryGain;  // effect smoother 0
    __m128 delayed;
    __m128 damped;
    uint32_t phase;
    uint32_t writeIndex;

    void Wet(float& l, float& r)
    {
        const __m128 bias = _mm_set1_ps(B);
        // The feedback low-pass runs on the previous sample's delayed output.
        damped = FlushLanes(_mm_add_ps(delayed, _mm_mul_ps(_mm_sub_ps(damped, delayed), LoadStereo(st.damping))), bias);
        const __m128 u = _mm_add_ps(LoadStereo(l, r), _mm_mul_ps(damped, LoadStereo(st.feedback)));
        StoreStereo(line + 2 * (writeIndex & kLineMask),
                  FlushLanes(ClampLanes(u, _mm_set1_ps(-1.0f), _mm_set1_ps(kFeedbackCeiling)), bias));

        phase += st.phaseIncrement;
        const __m128i channelPhase = _mm_setr_epi32(static_cast<int32_t>(phase),
                                                    static_cast<int32_t>(phase + st.phaseOffset), 0, 0);
        const __m128 w = LfoWaveLanes(channelPhase, LoadIntPair(st.triangle));
        const __m128 s = LoadStereo(st.shape);
        const __m128 bent = _mm_mul_ps(w, _mm_sub_ps(_mm_add_ps(_mm_mul_ps(s, w), _mm_set1_ps(1.0f)), s));
        // Held to the line (rates above 192 kHz) and to 0; NaN lands on the bound, so the
        // conversion below is always defined.
        const __m128 d = ClampLanes(_mm_add_ps(_mm_mul_ps(bent, LoadStereo(st.depth)), LoadStereo(st.baseDelay)),
                                    _mm_setzero_ps(), _mm_set1_ps(kMaxDelay));
        const __m128i n = _mm_cvttps_epi32(d);
        const __m128 f = _mm_sub_ps(d, _mm_cvtepi32_ps(n));
        const uint32_t jl = writeIndex + static_cast<uint32_t>(_mm_cvtsi128_si32(n));
        const uint32_t jr = writeIndex + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(n, 4)));
        const __m128 a = LoadStereo(line[2 * (jl & kLineMask)], line[2 * (jr & kLineMask) + 1]);
        const __m128 b = LoadStereo(line[2 * ((jl + 1u) & kLineMask)], line[2 * ((jr + 1u) & kLineMask) + 1]);
        delayed = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
        --writeIndex;
        l = Lane0(delayed);
        r = Lane1(delayed);
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr)
    {
        dryGain = SmoothStep(dryGain, cm.fxCoef[kDrySmoother], cm.fxIncrement[kDrySmoother], B);
        yl = dryGain * dl + wetGain * wl;
        yr = dryGain * dr + wetGain * wr;
    }
};

// The common frame is inlined here (flatten), so the stage stays a local whose address does
// not escape and its running values can live in registers across the frames.
template <bool kReplacing>
__attribute__((flatten)) void CFx020Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    FlangerState& s = *St();
    StateBlockCommon& cm = m_pBlock->common;
    Stage stage{s,     cm,      Line(),       Bias(), cm.fxCurrent[kDrySmoother], LoadStereo(s.delayed),
                LoadStereo(s.dampedFeedback), s.phase, s.writeIndex};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    cm.fxCurrent[kDrySmoother] = stage.dryGain;
    StoreStereo(s.delayed, stage.delayed);
    StoreStereo(s.dampedFeedback, stage.damped);
    s.phase = stage.phase;
    s.writeIndex = stage.writeIndex;
}

void CFx020Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx020Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx020Dsp::CFx020Dsp(StateBlock* block, int32_t queueCapacity)
    : CR4417FxDsp(block, queueCapacity), m_Lfo(kParams[kLfoFreq - kFirstEffectParam].defaultValue)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    InitMembers();
}

CFx020Dsp::~CFx020Dsp() = default;

void CFx020Dsp::InitMembers()
{
    ResetOwnValues();
    m_Lfo.Reset(kParams[kLfoFreq - kFirstEffectParam].defaultValue);
    m_fDepth = kParams[kDepth - kFirstEffectParam].defaultValue * 0.01f;
    m_fDelayKnob = kParams[kDelayTime - kFirstEffectParam].defaultValue;
    m_fHighDamp = kParams[kHighDamp - kFirstEffectParam].defaultValue;
}

float* CFx020Dsp::Line() const { return reinterpret_cast<float*>(m_pBlock->effectArea + kLineOffset); }

void CFx020Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    InitMembers();
}

void CFx020Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    std::memset(St(), 0, sizeof(FlangerState));
    ClearState();
}

void CFx020Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    std::memset(Line(), 0, kLineFrames * 2 * sizeof(float));
    FlangerState& s = *St();
    for (int ch = 0; ch < 2; ++ch)
        s.delayed[ch] = s.dampedFeedback[ch] = 0.0f;
    s.phase = 0;
}

void CFx020Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    UpdateDelayTime(0);
    UpdateLfoRate(0, m_pBlock->common.tempo);
    UpdateDepth(0);
    UpdateHighDamp(0);
    // The base rebuilt the mix increment from the mix target (b, not the wet gain), and the dry
    // increment depends on the new coefficient.
    UpdateMix(0);
}

// ---- Parameters -----------------------------------------------------------------------------

float CFx020Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateLfoRate(sampleOffset, m_pBlock->common.tempo);
        return stored;
    }
    if (index >= kFirstEffectParam + kNumOwnParams)
        return value;

    const EffectParamDesc& row = kParams[index - kFirstEffectParam];
    OwnValue(index) = value;
    const float x = DenormalizeRange(value, row.minimum, row.maximum);
    FlangerState& s = *St();

    if (InGroup(index))
    {
        const float stored = m_Lfo.Set(static_cast<LfoRateGroup::Member>(index - kLfoFreq), value);
        UpdateLfoRate(sampleOffset, m_pBlock->common.tempo);
        return stored;
    }
    switch (index)
    {
    case kDelayTime:
        m_fDelayKnob = x;
        UpdateDelayTime(sampleOffset);
        return value;
    case kLfoWaveform:
    {
        const bool sine = IsSwitchOn(value);
        for (int ch = 0; ch < 2; ++ch)
            QueueIntStore(sampleOffset, &s.triangle[ch], sine ? 0 : -1);
        return sine ? 1.0f : 0.0f;
    }
    case kLfoShape:
        QueueFloatStoreBoth(sampleOffset, s.shape, x * 0.01f);
        return value;
    case kLfoPhase:
        QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&s.phaseOffset),
                      static_cast<int32_t>(LfoPhaseOffset(x)));
        return value;
    case kDepth:
        m_fDepth = x * 0.01f;
        UpdateDepth(sampleOffset);
        return value;
    case kFeedback:
        QueueFloatStoreBoth(sampleOffset, s.feedback, x * 0.01f * kFeedbackScale);
        return value;
    case kHighDamp:
        m_fHighDamp = x;
        UpdateHighDamp(sampleOffset);
        return value;
    default:
        return value;
    }
}

float CFx020Dsp::GetParameterDefault(int32_t index)
{
    if (index == 1)
        return NormalizeRange(kDryWetRow.defaultValue, kDryWetRow.minimum, kDryWetRow.maximum);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx020Dsp::GetParameterLabel(int32_t index, char* text)
{
    if (index == 17)
        CopyText(text, "Hz");
    else
        CR4417FxDsp::GetParameterLabel(index, text);
}

void CFx020Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    text[0] = '\0';
    if (index == 1)
    {
        FormatSignedDryWet(value, text);
        return;
    }
    if (index == 17)
    {
        FormatSign3d1(LfoRateGroup::ZModRateOffsetHz(value), text);
        return;
    }
    if (index < kFirstEffectParam)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (index >= kFirstEffectParam + kNumOwnParams)
        return;
    if (InGroup(index))
    {
        LfoRateGroup::Display(static_cast<LfoRateGroup::Member>(index - kLfoFreq), value, text);
        return;
    }
    const EffectParamDesc& row = kParams[index - kFirstEffectParam];
    const float x = DenormalizeRange(value, row.minimum, row.maximum);
    switch (index)
    {
    case kDelayTime: FormatAutoRange(DelayTimeCurve(x), text); return;
    case kLfoWaveform: CopyText(text, IsSwitchOn(value) ? "Sine" : "Triangle"); return;
    case kLfoShape:
    case kLfoPhase:
    case kFeedback: FormatSign3d1(x, text); return;
    case kDepth: FormatFix3d1(x, text); return;
    case kHighDamp: FormatHzThru(x, text); return;
    default: return;
    }
}

void CFx020Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CR4417FxDsp::SetTempo(bpm, sampleOffset);
    // The tempo word may be written only at sampleOffset: the rate takes the new tempo itself.
    UpdateLfoRate(sampleOffset, bpm);
}

void CFx020Dsp::UpdateMix(int32_t sampleOffset) { QueueBipolarMix(*this, kDrySmoother, sampleOffset); }

// ---- Derived values -------------------------------------------------------------------------

void CFx020Dsp::UpdateDelayTime(int32_t sampleOffset)
{
    QueueFloatStoreBoth(sampleOffset, St()->baseDelay, DelayTimeCurve(m_fDelayKnob) * GetSampleRate() * 0.001f);
}

void CFx020Dsp::UpdateDepth(int32_t sampleOffset)
{
    // Three linear pieces through 1/7 at 0.4, 3/7 at 0.8 and 1 at 1; full depth is 10 ms.
    const float d = m_fDepth;
    float c;
    if (d < 0.4f)
        c = d * 0.35714287f;
    else if (d < 0.8f)
        c = d * 0.71428573f - 0.14285715f;
    else
        c = d * 2.857143f - 1.8571428f;
    QueueFloatStoreBoth(sampleOffset, St()->depth, c * 0.01f * GetSampleRate());
}

void CFx020Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    float k = 0.0f;
    if (!(m_fHighDamp > kHighDampThru))
    {
        const float fs = GetSampleRate();
        k = fs > 0.0f ? static_cast<float>(std::exp(static_cast<double>(m_fHighDamp * -6.2831855f / fs))) : 0.0f;
    }
    QueueFloatStoreBoth(sampleOffset, St()->damping, k);
}

void CFx020Dsp::UpdateLfoRate(int32_t sampleOffset, float hostBpm)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const uint32_t inc = LfoPhaseIncrement(m_Lfo.RateHz(hostBpm, cm.zmodAmount[0], cm.zmodBipolar[0]), GetSampleRate());
    QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&St()->phaseIncrement), static_cast<int32_t>(inc));
}
