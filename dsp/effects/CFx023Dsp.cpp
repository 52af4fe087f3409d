#include "dsp/effects/CFx023Dsp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/common/BipolarMix.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/StereoLanes.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kParams[] = {
    {"LFO Waveform", "", 0.0f, 1.0f, 0.0f},
    {"LFO Shape", "", -100.0f, 100.0f, -50.0f},
    {"LFO L-R Phase", "", -180.0f, 180.0f, 90.0f},
    LfoFreqRow(35.0f),
    kLfoTempoSyncRow,
    kLfoTempoRow,
    kLfoBaseNoteRow,
    kLfoTimesRow,
    {"Manual", "", 0.0f, 100.0f, 90.0f},
    {"Depth", "", 0.0f, 100.0f, 30.0f},
    {"Resonance", "", -100.0f, 100.0f, 40.0f},
    {"High Damp", "Hz", 0.0f, 20001.0f, 20001.0f},
};
static_assert(sizeof kParams / sizeof kParams[0] == CFx023Dsp::kNumOwnParams, "one row per own parameter");

// Dry/Wet is bipolar here: its default +50 lies on the range -100 .. 100.
constexpr EffectParamDesc kDryWetRow{"Dry/Wet", "", -100.0f, 100.0f, 50.0f};

const char* const kZModTargets[kNumZModSlots] = {"LFO Freq", "Depth", nullptr, nullptr};

constexpr int kRateSlot = 0;
constexpr int kDepthSlot = 1;
constexpr int kDepthSmoother = 0;
constexpr int kDrySmoother = 1;
// (1 - 2^-15): a resonance of +-100 stays just inside unity.
constexpr float kResonanceScale = 0.999969482421875f;
constexpr float kHighDampThru = 20000.0f;

// The record, then the ring on a 16-byte boundary, inside the effect area.
constexpr size_t kRingOffset = (sizeof(PhaserState) + 15) & ~static_cast<size_t>(15);
static_assert(kRingOffset + CFx023Dsp::kRingEntries * sizeof(PhaserRingEntry) <= kStateBlockEffectAreaSize,
              "the ring fits the effect area");

void CopyText(char* text, const char* source) { std::snprintf(text, kDspTextSize, "%s", source); }

bool InGroup(int32_t index) { return index >= CFx023Dsp::kLfoFreq && index <= CFx023Dsp::kLfoTimes; }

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
struct CFx023Dsp::Stage
{
    static constexpr bool kOwnMix = true;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    // Both channels run on the lanes of one vector (StereoLanes.h). With a step of 1 the history
    // of the previous sample is kept in registers as well as written to the ring.
    const PhaserState& st;
    const StateBlockCommon& cm;
    PhaserRingEntry* ring;
    float B;
    float depth;    // effect smoother 0: the sweep depth
    float dryGain;  // effect smoother 1
    __m128 damped;
    __m128 hist[5];    // kRegisters: the stored values of the previous sample
    __m128 chainOut;   // kRegisters: its chain output before the anti-denormal step
    uint32_t phase;
    uint32_t writeIndex;
    uint32_t step;  // written at once by SetSampleRate, never while a block runs

    void Wet(float& l, float& r)
    {
        depth = SmoothStep(depth, cm.fxCoef[kDepthSmoother], cm.fxIncrement[kDepthSmoother], B);
        const __m128 bias = _mm_set1_ps(B);

        // Entry R, written `step` samples ago, is read whole before entry W is written: with a
        // step of 4 they are the same entry.
        __m128 past[5];
        __m128 source;
        if constexpr (kRegisters)
        {
            for (int i = 0; i < 5; ++i)
                past[i] = hist[i];
            source = chainOut;
        }
        else
        {
            const PhaserRingEntry& R = ring[(writeIndex + step) & kRingMask];
            for (int i = 0; i < 5; ++i)
                past[i] = LoadStereo(R.stage[i]);
            source = LoadStereo(R.chainOut);
        }
        PhaserRingEntry& W = ring[writeIndex & kRingMask];

        phase += st.phaseIncrement;
        const __m128i channelPhase = _mm_setr_epi32(static_cast<int32_t>(phase),
                                                    static_cast<int32_t>(phase + st.phaseOffset), 0, 0);
        const __m128 v = LfoWaveLanes(channelPhase, LoadIntPair(st.triangle));
        const __m128 s = LoadStereo(st.shape);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 limit = _mm_set1_ps(kMaxCoefficient);
        __m128 a = _mm_mul_ps(_mm_mul_ps(v, _mm_add_ps(one, _mm_mul_ps(s, _mm_sub_ps(one, v)))), _mm_set1_ps(depth));
        a = ClampLanes(_mm_sub_ps(a, _mm_set1_ps(st.manual)), _mm_sub_ps(_mm_setzero_ps(), limit), limit);

        // The one-pole low-pass as (1 - k) x + k y: the chain output enters by one product.
        const __m128 k = LoadStereo(st.damping);
        damped = FlushLanes(_mm_add_ps(_mm_mul_ps(source, _mm_sub_ps(one, k)), _mm_mul_ps(damped, k)), bias);
        const __m128 u = ClampLanes(_mm_add_ps(LoadStereo(l, r), _mm_mul_ps(damped, LoadStereo(st.resonance))),
                                    _mm_set1_ps(-1.0f), one);

        __m128 stored[5];
        stored[0] = FlushLanes(u, bias);
        __m128 in = u;
        for (int i = 1; i <= 4; ++i)
        {
            in = _mm_add_ps(_mm_mul_ps(a, in), _mm_sub_ps(past[i - 1], _mm_mul_ps(a, past[i])));
            stored[i] = FlushLanes(in, bias);
        }
        for (int i = 0; i < 5; ++i)
            StoreStereo(W.stage[i], stored[i]);
        StoreStereo(W.chainOut, in);
        if constexpr (kRegisters)
        {
            for (int i = 0; i < 5; ++i)
                hist[i] = stored[i];
            chainOut = in;
        }
        --writeIndex;
        // The wet path is the chain output of `step` samples ago.
        l = Lane0(past[4]);
        r = Lane1(past[4]);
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
template <bool kReplacing, bool kRegisters>
__attribute__((flatten)) void CFx023Dsp::RunWith(float** inputs, float** outputs, int32_t frames)
{
    PhaserState& s = *St();
    StateBlockCommon& cm = m_pBlock->common;
    PhaserRingEntry* ring = Ring();
    const int32_t k = s.allpassStep;
    const uint32_t step = static_cast<uint32_t>(k < 1 ? 1 : k > 4 ? 4 : k);
    const PhaserRingEntry& last = ring[(s.writeIndex + step) & kRingMask];
    Stage<kRegisters> stage{s,
                            cm,
                            ring,
                            Bias(),
                            cm.fxCurrent[kDepthSmoother],
                            cm.fxCurrent[kDrySmoother],
                            LoadStereo(s.dampedFeedback),
                            {LoadStereo(last.stage[0]), LoadStereo(last.stage[1]), LoadStereo(last.stage[2]),
                             LoadStereo(last.stage[3]), LoadStereo(last.stage[4])},
                            LoadStereo(last.chainOut),
                            s.phase,
                            s.writeIndex,
                            step};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    cm.fxCurrent[kDepthSmoother] = stage.depth;
    cm.fxCurrent[kDrySmoother] = stage.dryGain;
    StoreStereo(s.dampedFeedback, stage.damped);
    s.phase = stage.phase;
    s.writeIndex = stage.writeIndex;
}

template <bool kReplacing>
void CFx023Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (St()->allpassStep == 1)
        RunWith<kReplacing, true>(inputs, outputs, frames);
    else
        RunWith<kReplacing, false>(inputs, outputs, frames);
}

void CFx023Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx023Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx023Dsp::CFx023Dsp(StateBlock* block, int32_t queueCapacity)
    : CR4417FxDsp(block, queueCapacity), m_Lfo(kParams[kLfoFreq - kFirstEffectParam].defaultValue)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    InitMembers();
}

CFx023Dsp::~CFx023Dsp() = default;

void CFx023Dsp::InitMembers()
{
    ResetOwnValues();
    m_Lfo.Reset(kParams[kLfoFreq - kFirstEffectParam].defaultValue);
    const EffectParamDesc& depth = kParams[kDepth - kFirstEffectParam];
    m_fDepth = NormalizeRange(depth.defaultValue, depth.minimum, depth.maximum);
    m_fResonance = kParams[kResonance - kFirstEffectParam].defaultValue * 0.01f * kResonanceScale;
    m_fHighDamp = kParams[kHighDamp - kFirstEffectParam].defaultValue;
}

PhaserRingEntry* CFx023Dsp::Ring() const
{
    return reinterpret_cast<PhaserRingEntry*>(m_pBlock->effectArea + kRingOffset);
}

void CFx023Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    InitMembers();
}

void CFx023Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    PhaserState& s = *St();
    std::memset(&s, 0, sizeof s);
    s.allpassStep = 1;
    ClearState();
}

void CFx023Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    std::memset(Ring(), 0, kRingEntries * sizeof(PhaserRingEntry));
    PhaserState& s = *St();
    s.dampedFeedback[0] = s.dampedFeedback[1] = 0.0f;
    s.phase = 0;
}

void CFx023Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    UpdateLfoRate(0, m_pBlock->common.tempo);
    UpdateDepth(0);
    UpdateFeedback(0);
    St()->allpassStep = AllpassStepFor(rate);
    // The base rebuilt the mix increment from the mix target (b, not the wet gain), and the dry
    // increment depends on the new coefficient.
    UpdateMix(0);
}

// ---- Parameters -----------------------------------------------------------------------------

float CFx023Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateLfoRate(sampleOffset, m_pBlock->common.tempo);
        else if (index >= 20 && index <= 22)
            UpdateDepth(sampleOffset);
        return stored;
    }
    if (index >= kFirstEffectParam + kNumOwnParams)
        return value;

    const EffectParamDesc& row = kParams[index - kFirstEffectParam];
    OwnValue(index) = value;
    const float x = DenormalizeRange(value, row.minimum, row.maximum);
    PhaserState& s = *St();

    if (InGroup(index))
    {
        const float stored = m_Lfo.Set(static_cast<LfoRateGroup::Member>(index - kLfoFreq), value);
        UpdateLfoRate(sampleOffset, m_pBlock->common.tempo);
        return stored;
    }
    switch (index)
    {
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
    case kManual:
        QueueFloatStore(sampleOffset, &s.manual, value);
        return value;
    case kDepth:
        m_fDepth = value;
        UpdateDepth(sampleOffset);
        return value;
    case kResonance:
        m_fResonance = x * 0.01f * kResonanceScale;
        UpdateFeedback(sampleOffset);
        return value;
    case kHighDamp:
        m_fHighDamp = x;
        UpdateFeedback(sampleOffset);
        return value;
    default:
        return value;
    }
}

float CFx023Dsp::GetParameterDefault(int32_t index)
{
    if (index == 1)
        return NormalizeRange(kDryWetRow.defaultValue, kDryWetRow.minimum, kDryWetRow.maximum);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx023Dsp::GetParameterLabel(int32_t index, char* text)
{
    if (index == 17)
        CopyText(text, "Hz");
    else if (index == 21)
        text[0] = '\0';
    else
        CR4417FxDsp::GetParameterLabel(index, text);
}

void CFx023Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    text[0] = '\0';
    switch (index)
    {
    case 1: FormatSignedDryWet(value, text); return;
    case 17: FormatSign3(LfoRateGroup::ZModRateOffsetHz(value), text); return;
    case 21: FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text); return;
    default: break;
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
    case kLfoWaveform: CopyText(text, IsSwitchOn(value) ? "Sine" : "Triangle"); return;
    case kLfoShape:
    case kLfoPhase:
    case kResonance: FormatSign3d1(x, text); return;
    case kManual:
    case kDepth: FormatFix3d1(x, text); return;
    case kHighDamp: FormatHzThru(x, text); return;
    default: return;
    }
}

void CFx023Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CR4417FxDsp::SetTempo(bpm, sampleOffset);
    // The tempo word may be written only at sampleOffset: the rate takes the new tempo itself.
    UpdateLfoRate(sampleOffset, bpm);
}

void CFx023Dsp::UpdateMix(int32_t sampleOffset) { QueueBipolarMix(*this, kDrySmoother, sampleOffset); }

// ---- Derived values -------------------------------------------------------------------------

void CFx023Dsp::UpdateDepth(int32_t sampleOffset)
{
    const StateBlockCommon& cm = m_pBlock->common;
    float e =
        DenormalizeRange(cm.zmodAmount[kDepthSlot], -100.0f, 100.0f) * 0.01f * cm.zmodBipolar[kDepthSlot] + m_fDepth;
    Clamp(e, 0.0f, 1.0f);
    // Three linear pieces through 2/7 at 0.4, 6/7 at 0.8 and 2 at 1.
    float d;
    if (e < 0.4f)
        d = e * 0.71428573f;
    else if (e < 0.8f)
        d = e * 1.4285715f - 0.2857143f;
    else
        d = e * 5.714286f - 3.7142856f;
    QueueEffectSmootherTarget(kDepthSmoother, d, sampleOffset);
}

void CFx023Dsp::UpdateFeedback(int32_t sampleOffset)
{
    float k = 0.0f;
    if (!(m_fHighDamp > kHighDampThru))
    {
        const float fs = GetSampleRate();
        k = fs > 0.0f ? static_cast<float>(std::exp(static_cast<double>(m_fHighDamp * -6.2831855f / fs))) : 1.0f;
    }
    // A corner whose coefficient is 1 (High Damp 0) has no pass band: the feedback is blocked.
    // A low-pass at k = 1 would instead hold whatever state it had for ever and feed it back as
    // a DC offset, so the path is cut through the gain and the low-pass follows the chain.
    const bool blocked = !(k < 1.0f);
    PhaserState& s = *St();
    QueueFloatStoreBoth(sampleOffset, s.damping, blocked ? 0.0f : k);
    QueueFloatStoreBoth(sampleOffset, s.resonance, blocked ? 0.0f : m_fResonance);
}

void CFx023Dsp::UpdateLfoRate(int32_t sampleOffset, float hostBpm)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const uint32_t inc =
        LfoPhaseIncrement(m_Lfo.RateHz(hostBpm, cm.zmodAmount[kRateSlot], cm.zmodBipolar[kRateSlot]), GetSampleRate());
    QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&St()->phaseIncrement), static_cast<int32_t>(inc));
}
