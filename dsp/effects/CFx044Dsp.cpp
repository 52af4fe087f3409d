#include "dsp/effects/CFx044Dsp.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstring>

#include "dsp/common/DelayDamping.h"
#include "dsp/common/DryWetLaw.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/TempoDelay.h"
#include "dsp/common/ValueFormat.h"

namespace
{
enum CrossDelayParam : int32_t
{
    kMode = 32,
    kLeftDelayTime = 33,
    kRightDelayTime = 34,
    kLeftFeedback = 35,
    kRightFeedback = 36,
    kHighDamp = 37,
    kLowDamp = 38,
    kInputTrim = 39,
    kSpread = 40,
    kTempoSync = 41,
    kTempo = 42,
    kBaseNote = 43,
    kLeftTimes = 44,
    kRightTimes = 45,
    kOverState = 46,
};

const EffectParamDesc kParams[CFx044Dsp::kNumOwnParams] = {
    {"Stereo/Cross", "", 0.0f, 1.0f, 0.0f},
    {"L Delay Time", "ms", 0.0f, 680.0f, 300.0f},
    {"R Delay Time", "ms", 0.0f, 680.0f, 300.0f},
    {"L Feedback", "", -100.0f, 100.0f, 15.0f},
    {"R Feedback", "", -100.0f, 100.0f, 15.0f},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f},
    {"Spread", "", -50.0f, 50.0f, 50.0f},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f},
    {"", "", 19.0f, 400.0f, 19.0f},
    {"Base Note", "", 2.0f, 9.0f, 6.0f},
    {"L Times", "", 1.0f, 16.0f, 1.0f},
    {"R Times", "", 1.0f, 16.0f, 1.0f},
    {"", "", 0.0f, 1.0f, 0.0f},
};
static_assert(kOverState - kMode + 1 == CFx044Dsp::kNumOwnParams, "one row per own parameter");

const char* const kZModTargets[kNumZModSlots] = {"L Feedback", "R Feedback", "Input Level", nullptr};

// Effect smoothers: the four lanes of one vector, all stepped with the flush.
constexpr int kLevelSmoother = 0;
constexpr DryWetDrySmoother kDrySmoother{1, SmootherBias::kFlushed};
constexpr int kFeedbackSmoother[2] = {2, 3};
constexpr SmootherBias kEffectSmootherBias = SmootherBias::kFlushed;
static_assert(kDrySmoother.bias == kEffectSmootherBias, "every effect smoother flushes after its step");
// Feedback never reaches a magnitude of 1: 1 - 2^-15.
constexpr float kFeedbackLimit = 0.999969482421875f;

constexpr int32_t kMsSteps = 681;
constexpr int32_t kNoteSteps = 8;
constexpr int32_t kFirstNote = 2;
constexpr int32_t kTimesSteps = 16;

static_assert(sizeof(CFx044Dsp::State) <= CFx044Dsp::kLineOffset, "the record ends before the line");
static_assert(CFx044Dsp::kLineOffset % 16 == 0, "the line is aligned");
static_assert(CFx044Dsp::kLineOffset + 2 * CFx044Dsp::kLineFrames * sizeof(float) <= kStateBlockEffectAreaSize,
              "the line fits the effect area");


float Physical(int32_t index, float value)
{
    const EffectParamDesc& p = kParams[index - kMode];
    return DenormalizeRange(value, p.minimum, p.maximum);
}

int Channel(int channel) { return channel == 0 ? 0 : 1; }

void CopyText(char* text, const char* source) { std::snprintf(text, kDspTextSize, "%s", source); }

// Two consecutive 4-byte words into lanes 0 and 1 (lanes 2 and 3 zero).
inline __m128 LoadLowLanes(const void* p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return _mm_castpd_ps(_mm_set_sd(d));
}

inline __m128 StepSmoothers(__m128 v, const StateBlockCommon& cm, __m128 B)
{
    return Flush(v * _mm_load_ps(cm.fxCoef) + _mm_load_ps(cm.fxIncrement), B);
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The two channels are lanes 0 and 1 of SSE vectors; every lane computes what the scalar
// formula does. kSmoothing false: the four effect smoothers rest on their fixed points for the
// whole block, so their steps are left out.
template <bool kSmoothing>
struct CFx044Dsp::Stage
{
    static constexpr bool kOwnMix = true;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    const State& st;
    const StateBlockCommon& cm;
    float* line;
    __m128 B;          // the bias in every lane
    __m128 smoothers;  // input level, dry gain, left feedback, right feedback
    __m128 feedback;   // P and N of the last frame
    __m128 lowPass;
    __m128 highPass;
    uint32_t writeIndex;

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers = StepSmoothers(smoothers, cm, B);
        const __m128 level = _mm_shuffle_ps(smoothers, smoothers, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 gain = _mm_movehl_ps(smoothers, smoothers);  // left and right feedback

        // NaN cannot arrive here (the frame cleans the input and every gain is finite); mapping
        // it to 0 all the same keeps a fault anywhere upstream from circulating for ever.
        __m128 w = Flush(gain * feedback + level * _mm_setr_ps(l, r, 0.0f, 0.0f), B);
        w = _mm_and_ps(w, _mm_cmpeq_ps(w, w));
        const uint32_t i = writeIndex & kLineMask;
        _mm_storel_pi(reinterpret_cast<__m64*>(line + 2 * i), w);
        ++writeIndex;

        // Lengths of at most the mask: a length of 0 reads the frame just written.
        const __m128 repeatL = _mm_load_ss(line + 2 * ((i - static_cast<uint32_t>(st.length[0])) & kLineMask));
        const __m128 repeatR = _mm_load_ss(line + 2 * ((i - static_cast<uint32_t>(st.length[1])) & kLineMask) + 1);
        const __m128 h = DampStep(_mm_unpacklo_ps(repeatL, repeatR), LoadLowLanes(st.lowPassCoef),
                                  LoadLowLanes(st.highPassCoef), _mm_set1_ps(0.5f), B, lowPass, highPass);

        // P := own ? hL : hR, N := own ? hR : hL, with the routing flags as lane masks.
        const __m128 own = LoadLowLanes(st.routing);
        const __m128 other = _mm_shuffle_ps(h, h, _MM_SHUFFLE(3, 2, 0, 1));
        feedback = _mm_or_ps(_mm_and_ps(own, h), _mm_andnot_ps(own, other));

        // Left: (P - N) sL + N; right: (N - P) sR + P.
        const __m128 swapped = _mm_shuffle_ps(feedback, feedback, _MM_SHUFFLE(3, 2, 0, 1));
        const __m128 spread = (feedback - swapped) * LoadLowLanes(st.spread) + swapped;
        l = _mm_cvtss_f32(spread);
        r = _mm_cvtss_f32(_mm_shuffle_ps(spread, spread, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = _mm_cvtss_f32(_mm_shuffle_ps(smoothers, smoothers, _MM_SHUFFLE(1, 1, 1, 1)));
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

bool CFx044Dsp::SmoothersSettled() const
{
    const StateBlockCommon& cm = m_pBlock->common;
    // A queued increment would move a smoother in the middle of the block.
    for (int32_t e = m_nEventCount - 1; e >= m_nNextEvent; --e)
        for (int s = 0; s < 4; ++s)
            if (m_pEvents[e].target == &cm.fxIncrement[s])
                return false;
    const __m128 v = _mm_load_ps(cm.fxCurrent);
    const __m128 next = StepSmoothers(v, cm, _mm_set1_ps(Bias()));
    // Bit patterns, so that -0 and +0 count as different.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(v), _mm_castps_si128(next))) == 0xFFFF;
}

template <bool kReplacing>
void CFx044Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (SmoothersSettled())
        RunStage<kReplacing, false>(inputs, outputs, frames);
    else
        RunStage<kReplacing, true>(inputs, outputs, frames);
}

// Flattened: with the frame inlined the stage is a local whose running values stay in
// registers from frame to frame, instead of a round trip through memory on every recursion.
template <bool kReplacing, bool kSmoothing>
__attribute__((flatten)) void CFx044Dsp::RunStage(float** inputs, float** outputs, int32_t frames)
{
    State& s = *St();
    StateBlockCommon& cm = m_pBlock->common;
    Stage<kSmoothing> stage{s,
                            cm,
                            Line(),
                            _mm_set1_ps(Bias()),
                            _mm_load_ps(cm.fxCurrent),
                            LoadLowLanes(s.feedbackSignal),
                            LoadLowLanes(s.lowPassState),
                            LoadLowLanes(s.highPassState),
                            s.writeIndex};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    _mm_store_ps(cm.fxCurrent, stage.smoothers);
    _mm_storel_pi(reinterpret_cast<__m64*>(s.feedbackSignal), stage.feedback);
    _mm_storel_pi(reinterpret_cast<__m64*>(s.lowPassState), stage.lowPass);
    _mm_storel_pi(reinterpret_cast<__m64*>(s.highPassState), stage.highPass);
    s.writeIndex = stage.writeIndex;
}

void CFx044Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx044Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx044Dsp::CFx044Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    SetDefaultValues();
}

CFx044Dsp::~CFx044Dsp() = default;

void CFx044Dsp::SetDefaultValues()
{
    ResetOwnValues();
    for (int c = 0; c < 2; ++c)
    {
        m_afFeedback[c] = kParams[kLeftFeedback + c - kMode].defaultValue * 0.01f;
        m_anDelayMs[c] = static_cast<int32_t>(kParams[kLeftDelayTime + c - kMode].defaultValue);
        m_anTimes[c] = static_cast<int32_t>(kParams[kLeftTimes + c - kMode].defaultValue);
        m_abOver[c] = false;
    }
    m_fTrim = kParams[kInputTrim - kMode].defaultValue * 0.01f;
    m_fHighDamp = kParams[kHighDamp - kMode].defaultValue;
    m_fLowDamp = kParams[kLowDamp - kMode].defaultValue;
    m_bCross = false;
    m_bTempoSync = false;
    m_fTempo = kParams[kTempo - kMode].defaultValue;
    m_nNote = static_cast<int32_t>(kParams[kBaseNote - kMode].defaultValue);
}

void CFx044Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    SetDefaultValues();
}

void CFx044Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    // The initial image: every field zero (routing Cross, no lengths or coefficients) until
    // SetSampleRate and the parameters that the plug-in pushes next.
    std::memset(St(), 0, sizeof(State));
    ClearState();
}

void CFx044Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    State& s = *St();
    std::memset(Line(), 0, 2 * kLineFrames * sizeof(float));
    for (int c = 0; c < 2; ++c)
        s.lowPassState[c] = s.highPassState[c] = s.feedbackSignal[c] = 0.0f;
    // The effect smoothers restart from 0, as in a fresh effect, so that a cleared effect runs
    // exactly as a new one after a rate change.
    for (float& v : m_pBlock->common.fxCurrent)
        v = 0.0f;
}

void CFx044Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    UpdateDelayLengths(0, m_pBlock->common.tempo);
    UpdateFeedbackTarget(0, 0);
    UpdateFeedbackTarget(1, 0);
    UpdateInputLevelTarget(0);
    UpdateDamping(0);
    // The base rebuilt the mix increment from the mix target (w, not the wet gain) and the
    // coefficients changed: the law is applied again.
    UpdateMix(0);
}

void CFx044Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CR4417FxDsp::SetTempo(bpm, sampleOffset);
    // The tempo itself may still wait in the queue: the lengths take it from the argument.
    UpdateDelayLengths(sampleOffset, bpm);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx044Dsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFx044Dsp::UpdateDelayLength(int channel, int32_t sampleOffset, float hostTempo)
{
    uint32_t n;
    if (m_bTempoSync)
    {
        const TempoDelayLength t = NoteDelayLength(FollowedTempo(m_fTempo, hostTempo), m_nNote, m_anTimes[channel],
                                                   GetSampleRate(), kLongestDelay);
        n = t.samples;
        m_abOver[channel] = t.over;
    }
    else
    {
        // Above 192 kHz the longest time no longer fits the line: held at the line.
        n = MillisecondDelayLength(m_anDelayMs[channel], GetSampleRate(), kLongestDelay);
    }
    QueueIntStore(sampleOffset, &St()->length[channel], static_cast<int32_t>(n));
}

void CFx044Dsp::UpdateDelayLengths(int32_t sampleOffset, float hostTempo)
{
    UpdateDelayLength(0, sampleOffset, hostTempo);
    UpdateDelayLength(1, sampleOffset, hostTempo);
}

void CFx044Dsp::UpdateFeedbackTarget(int channel, int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[channel], -100.0f, 100.0f);
    const float f = ClampInFloat(a * 0.01f * cm.zmodBipolar[channel] + m_afFeedback[channel], -1.0f, 1.0f);
    const int slot = kFeedbackSmoother[channel];
    QueueFloatStore(sampleOffset, &cm.fxIncrement[slot],
                    SmootherIncrementFor(kEffectSmootherBias, cm.fxCoef[slot], f * kFeedbackLimit, Bias()));
}

void CFx044Dsp::UpdateInputLevelTarget(int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[2], -100.0f, 100.0f);
    const float f = ClampInFloat(a * 0.01f * cm.zmodBipolar[2] + m_fTrim, 0.0f, 1.0f);
    QueueFloatStore(sampleOffset, &cm.fxIncrement[kLevelSmoother],
                    SmootherIncrementFor(kEffectSmootherBias, cm.fxCoef[kLevelSmoother], f, Bias()));
}

void CFx044Dsp::UpdateDamping(int32_t sampleOffset)
{
    State& s = *St();
    const float a = DampLowPassCoef(m_fHighDamp, GetSampleRate());
    const float b = DampHighPassCoef(m_fLowDamp, GetSampleRate());
    for (int c = 0; c < 2; ++c)
    {
        QueueFloatStore(sampleOffset, &s.lowPassCoef[c], a);
        QueueFloatStore(sampleOffset, &s.highPassCoef[c], b);
    }
}

// ---- Parameters -----------------------------------------------------------------------------

float CFx044Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateFeedbackTarget(0, sampleOffset);
        else if (index >= 20 && index <= 22)
            UpdateFeedbackTarget(1, sampleOffset);
        else if (index >= 24 && index <= 26)
            UpdateInputLevelTarget(sampleOffset);
        return stored;
    }
    if (index > kOverState)
        return value;

    const float v = ClampInFloat(value, 0.0f, 1.0f);
    OwnValue(index) = v;
    const float x = Physical(index, v);
    State& s = *St();
    const float hostTempo = m_pBlock->common.tempo;
    switch (index)
    {
    case kMode:
    {
        m_bCross = IsSwitchOn(v);
        const int32_t own = m_bCross ? 0 : -1;
        QueueIntStore(sampleOffset, &s.routing[0], own);
        QueueIntStore(sampleOffset, &s.routing[1], own);
        return m_bCross ? 1.0f : 0.0f;
    }
    case kLeftDelayTime:
    case kRightDelayTime:
    {
        const int c = index - kLeftDelayTime;
        m_anDelayMs[c] = ValueToStepTrunc(v, kMsSteps, 0);
        UpdateDelayLength(c, sampleOffset, hostTempo);
        return NormalizeRange(static_cast<float>(m_anDelayMs[c]), 0.0f, 680.0f);
    }
    case kLeftFeedback:
    case kRightFeedback:
        m_afFeedback[index - kLeftFeedback] = x * 0.01f;
        UpdateFeedbackTarget(index - kLeftFeedback, sampleOffset);
        break;
    case kHighDamp:
        m_fHighDamp = x;
        UpdateDamping(sampleOffset);
        break;
    case kLowDamp:
        m_fLowDamp = x;
        UpdateDamping(sampleOffset);
        break;
    case kInputTrim:
        m_fTrim = x * 0.01f;
        UpdateInputLevelTarget(sampleOffset);
        break;
    case kSpread:
    {
        const float spread = (x + 50.0f) * 0.01f;
        QueueFloatStore(sampleOffset, &s.spread[0], spread);
        QueueFloatStore(sampleOffset, &s.spread[1], spread);
        break;
    }
    case kTempoSync:
        m_bTempoSync = IsSwitchOn(v);
        UpdateDelayLengths(sampleOffset, hostTempo);
        return m_bTempoSync ? 1.0f : 0.0f;
    case kTempo:
        m_fTempo = x;
        UpdateDelayLengths(sampleOffset, hostTempo);
        break;
    case kBaseNote:
        m_nNote = ValueToStepTrunc(v, kNoteSteps, kFirstNote);
        UpdateDelayLengths(sampleOffset, hostTempo);
        return NormalizeRange(static_cast<float>(m_nNote), 2.0f, 9.0f);
    case kLeftTimes:
    case kRightTimes:
    {
        const int c = index - kLeftTimes;
        m_anTimes[c] = ValueToStepTrunc(v, kTimesSteps, 1);
        UpdateDelayLength(c, sampleOffset, hostTempo);
        return NormalizeRange(static_cast<float>(m_anTimes[c]), 1.0f, 16.0f);
    }
    default:  // the over state is shown, not set
        break;
    }
    return v;
}

float CFx044Dsp::GetParameterDefault(int32_t index)
{
    if (index == 1)
        return NormalizeRange(50.0f, 0.0f, 100.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx044Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == 17 || index == 21 || index == 25)
    {
        FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    if (index < kFirstEffectParam || index > kOverState)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float x = Physical(index, value);
    switch (index)
    {
    case kMode: CopyText(text, IsSwitchOn(value) ? "Cross" : "Stereo"); break;
    case kLeftDelayTime:
    case kRightDelayTime:
    case kInputTrim: FormatFix3d1(x, text); break;
    case kLeftFeedback:
    case kRightFeedback: FormatSign3d1(x, text); break;
    case kHighDamp: FormatHzThru(x, text); break;
    case kLowDamp: FormatHz(x, text); break;
    case kSpread: FormatSign2d1(x, text); break;
    case kTempoSync: FormatOnOff(value, text); break;
    case kTempo: FormatBpm(x, text); break;
    case kBaseNote: FormatNoteShort(value, text); break;
    case kLeftTimes:
    case kRightTimes: FormatInteger(ValueToStepTrunc(value, kTimesSteps, 0) + 1, text); break;
    default: CopyText(text, IsOver() ? "OVER!!" : "----"); break;
    }
}

// ---- Accessors ------------------------------------------------------------------------------

int32_t CFx044Dsp::GetDelayTimeMs(int channel) const { return m_anDelayMs[Channel(channel)]; }
int32_t CFx044Dsp::GetTimes(int channel) const { return m_anTimes[Channel(channel)]; }
float CFx044Dsp::GetFeedback(int channel) const { return m_afFeedback[Channel(channel)]; }
bool CFx044Dsp::IsDelayOver(int channel) const { return m_abOver[Channel(channel)]; }
uint32_t CFx044Dsp::GetDelayLength(int channel) const
{
    return static_cast<uint32_t>(St()->length[Channel(channel)]);
}
float CFx044Dsp::GetLowPassCoef() const { return St()->lowPassCoef[0]; }
float CFx044Dsp::GetHighPassCoef() const { return St()->highPassCoef[0]; }
float CFx044Dsp::GetSpreadFactor() const { return St()->spread[0]; }
