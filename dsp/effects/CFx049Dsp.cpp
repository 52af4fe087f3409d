#include "dsp/effects/CFx049Dsp.h"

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
enum LcrDelayParam : int32_t
{
    kTempo = 32,
    kOverState = 33,
    kLeftNote = 34,  // tap k (left, centre, right): note 34 + 3k, times 35 + 3k, level 36 + 3k
    kLeftTimes = 35,
    kLeftLevel = 36,
    kRightLevel = 42,
    kFeedback = 43,
    kHighDamp = 44,
    kLowDamp = 45,
    kInputTrim = 46,
    kSpread = 47,
};

const EffectParamDesc kParams[CFx049Dsp::kNumOwnParams] = {
    {"", "", 19.0f, 400.0f, 19.0f},
    {"", "", 0.0f, 1.0f, 0.0f},
    {"L Delay Base Note", "", 2.0f, 9.0f, 2.0f},
    {"L Times", "", 1.0f, 16.0f, 3.0f},
    {"L Level", "", 0.0f, 50.0f, 20.0f},
    {"C Delay Base Note", "", 2.0f, 9.0f, 8.0f},
    {"C Times", "", 1.0f, 16.0f, 1.0f},
    {"C Level", "", 0.0f, 50.0f, 20.0f},
    {"R Delay Base Note", "", 2.0f, 9.0f, 4.0f},
    {"R Times", "", 1.0f, 16.0f, 1.0f},
    {"R Level", "", 0.0f, 50.0f, 20.0f},
    {"Feedback (C Delay)", "", -100.0f, 100.0f, 10.0f},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f},
    {"Spread", "", 0.0f, 50.0f, 50.0f},
};
static_assert(kSpread - kTempo + 1 == CFx049Dsp::kNumOwnParams, "one row per own parameter");

const char* const kZModTargets[kNumZModSlots] = {"Feedback", "Input Level", nullptr, nullptr};

// Effect smoothers 0-2 are lanes 0-2 of one vector, all stepped with the flush; smoother 3 is
// not used (its lane is computed but never stored).
constexpr int kLevelSmoother = 0;
constexpr DryWetDrySmoother kDrySmoother{1, SmootherBias::kFlushed};
constexpr int kFeedbackSmoother = 2;
constexpr SmootherBias kEffectSmootherBias = SmootherBias::kFlushed;
static_assert(kDrySmoother.bias == kEffectSmootherBias, "every effect smoother flushes after its step");
// Feedback never reaches a magnitude of 1: 1 - 2^-15.
constexpr float kFeedbackLimit = 0.999969482421875f;

constexpr int32_t kNoteSteps = 8;
constexpr int32_t kFirstNote = 2;
constexpr int32_t kTimesSteps = 16;

static_assert(sizeof(CFx049Dsp::State) <= CFx049Dsp::kLineOffset, "the record ends before the line");
static_assert(CFx049Dsp::kLineOffset % 16 == 0, "the line is aligned");
static_assert(CFx049Dsp::kLineOffset + CFx049Dsp::kLineLength * sizeof(float) <= kStateBlockEffectAreaSize,
              "the line fits the effect area");


float Physical(int32_t index, float value)
{
    const EffectParamDesc& p = kParams[index - kTempo];
    return DenormalizeRange(value, p.minimum, p.maximum);
}

int ClampTap(int tap) { return tap < 0 ? 0 : tap >= CFx049Dsp::kNumTaps ? CFx049Dsp::kNumTaps - 1 : tap; }

void CopyText(char* text, const char* source) { std::snprintf(text, kDspTextSize, "%s", source); }

// The smoothers' lanes 0-2 and their step; lane 3 is left at 0 on load.
inline __m128 LoadSmoothers(const StateBlockCommon& cm)
{
    return _mm_and_ps(_mm_load_ps(cm.fxCurrent), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

inline __m128 StepSmoothers(__m128 v, const StateBlockCommon& cm, __m128 B)
{
    return Flush(v * _mm_load_ps(cm.fxCoef) + _mm_load_ps(cm.fxIncrement), B);
}

inline float Lane(__m128 v, int lane)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[lane];
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The recursive part (line input, damping) runs in lane 0 of SSE vectors, so that its flushes
// and clamp are branch-free; each computes exactly the scalar formula. kSmoothing false: the
// three effect smoothers rest on their fixed points for the whole block, so their steps are
// left out.
template <bool kSmoothing>
struct CFx049Dsp::Stage
{
    static constexpr bool kOwnMix = true;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    const State& st;
    const StateBlockCommon& cm;
    float* line;
    __m128 B;          // the bias in every lane
    __m128 smoothers;  // input level, dry gain, feedback
    __m128 lowPass;    // lane 0
    __m128 highPass;   // lane 0: the feedback signal
    uint32_t writeIndex;

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers = StepSmoothers(smoothers, cm, B);
        const __m128 level = smoothers;
        const __m128 gain = _mm_movehl_ps(smoothers, smoothers);  // feedback in lane 0

        // The channels are added without halving; the line input is held to [-1, 1], NaN to 0.
        __m128 m = Flush(_mm_add_ss(_mm_mul_ss(_mm_set_ss(l + r), level), _mm_mul_ss(gain, highPass)), B);
        m = _mm_and_ps(m, _mm_cmpeq_ss(m, m));
        m = _mm_min_ss(_mm_max_ss(m, _mm_set_ss(-1.0f)), _mm_set_ss(1.0f));
        const uint32_t i = writeIndex & kLineMask;
        _mm_store_ss(line + i, m);
        ++writeIndex;

        // Lengths of at most the mask: a length of 0 reads the sample just written.
        const float tapL = line[(i - static_cast<uint32_t>(st.length[kLeftTap])) & kLineMask];
        const float tapC = line[(i - static_cast<uint32_t>(st.length[kCentreTap])) & kLineMask];
        const float tapR = line[(i - static_cast<uint32_t>(st.length[kRightTap])) & kLineMask];

        // Only the centre tap is fed back, through the damping; the taps are heard undamped.
        DampStep(_mm_set_ss(tapC), _mm_set_ss(st.lowPassCoef), _mm_set_ss(st.highPassCoef), _mm_set_ss(0.5f), B,
                 lowPass, highPass);

        const float centre = tapC * st.level[kCentreTap];
        const float a = tapL * st.level[kLeftTap] + centre;
        const float b = tapR * st.level[kRightTap] + centre;
        l = (a - b) * st.spread[0] + b;
        r = (b - a) * st.spread[1] + a;
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = _mm_cvtss_f32(_mm_shuffle_ps(smoothers, smoothers, _MM_SHUFFLE(1, 1, 1, 1)));
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

bool CFx049Dsp::SmoothersSettled() const
{
    const StateBlockCommon& cm = m_pBlock->common;
    // A queued increment would move a smoother in the middle of the block.
    for (int32_t e = m_nEventCount - 1; e >= m_nNextEvent; --e)
        for (int s = 0; s < 3; ++s)
            if (m_pEvents[e].target == &cm.fxIncrement[s])
                return false;
    const __m128 v = LoadSmoothers(cm);
    const __m128 next = StepSmoothers(v, cm, _mm_set1_ps(Bias()));
    // Bit patterns of lanes 0-2, so that -0 and +0 count as different.
    return (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(v), _mm_castps_si128(next))) & 0x0FFF) == 0x0FFF;
}

template <bool kReplacing>
void CFx049Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (SmoothersSettled())
        RunStage<kReplacing, false>(inputs, outputs, frames);
    else
        RunStage<kReplacing, true>(inputs, outputs, frames);
}

// Flattened: with the frame inlined the stage is a local whose running values stay in
// registers from frame to frame, instead of a round trip through memory on every recursion.
template <bool kReplacing, bool kSmoothing>
__attribute__((flatten)) void CFx049Dsp::RunStage(float** inputs, float** outputs, int32_t frames)
{
    State& s = *St();
    StateBlockCommon& cm = m_pBlock->common;
    Stage<kSmoothing> stage{s,
                            cm,
                            Line(),
                            _mm_set1_ps(Bias()),
                            LoadSmoothers(cm),
                            _mm_set_ss(s.lowPassState),
                            _mm_set_ss(s.highPassState),
                            s.writeIndex};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    cm.fxCurrent[kLevelSmoother] = Lane(stage.smoothers, kLevelSmoother);
    cm.fxCurrent[kDrySmoother.slot] = Lane(stage.smoothers, kDrySmoother.slot);
    cm.fxCurrent[kFeedbackSmoother] = Lane(stage.smoothers, kFeedbackSmoother);
    s.lowPassState = _mm_cvtss_f32(stage.lowPass);
    s.highPassState = _mm_cvtss_f32(stage.highPass);
    s.writeIndex = stage.writeIndex;
}

void CFx049Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx049Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx049Dsp::CFx049Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    SetDefaultValues();
}

CFx049Dsp::~CFx049Dsp() = default;

void CFx049Dsp::SetDefaultValues()
{
    ResetOwnValues();
    for (int k = 0; k < kNumTaps; ++k)
    {
        m_anNote[k] = static_cast<int32_t>(kParams[kLeftNote + 3 * k - kTempo].defaultValue);
        m_anTimes[k] = static_cast<int32_t>(kParams[kLeftTimes + 3 * k - kTempo].defaultValue);
        m_abOver[k] = false;
    }
    m_fFeedback = kParams[kFeedback - kTempo].defaultValue * 0.01f;
    m_fTrim = kParams[kInputTrim - kTempo].defaultValue * 0.01f;
    m_fTempo = kParams[0].defaultValue;
    m_fHighDamp = kParams[kHighDamp - kTempo].defaultValue;
    m_fLowDamp = kParams[kLowDamp - kTempo].defaultValue;
}

void CFx049Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    SetDefaultValues();
}

void CFx049Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    // The initial image: every field zero until SetSampleRate and the parameters that the
    // plug-in pushes next.
    std::memset(St(), 0, sizeof(State));
    ClearState();
}

void CFx049Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    State& s = *St();
    std::memset(Line(), 0, kLineLength * sizeof(float));
    s.lowPassState = s.highPassState = 0.0f;
    // The effect smoothers restart from 0, as in a fresh effect, so that a cleared effect runs
    // exactly as a new one after a rate change.
    StateBlockCommon& cm = m_pBlock->common;
    cm.fxCurrent[kLevelSmoother] = cm.fxCurrent[kDrySmoother.slot] = cm.fxCurrent[kFeedbackSmoother] = 0.0f;
}

void CFx049Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    UpdateInputLevelTarget(0);
    UpdateFeedbackTarget(0);
    UpdateHighPass(0);
    UpdateLowPass(0);
    UpdateTapLengths(m_pBlock->common.tempo);
    // The base rebuilt the mix increment from the mix target (w, not the wet gain) and the
    // coefficients changed: the law is applied again.
    UpdateMix(0);
}

void CFx049Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CR4417FxDsp::SetTempo(bpm, sampleOffset);
    // The tempo itself may still wait in the queue: the lengths take it from the argument.
    UpdateTapLengths(bpm);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx049Dsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFx049Dsp::UpdateTapLengths(float hostTempo)
{
    // Written at once: a length is not a queued value.
    State& s = *St();
    const float bpm = FollowedTempo(m_fTempo, hostTempo);
    for (int k = 0; k < kNumTaps; ++k)
    {
        const TempoDelayLength t = NoteDelayLength(bpm, m_anNote[k], m_anTimes[k], GetSampleRate(), kLongestDelay);
        s.length[k] = static_cast<int32_t>(t.samples);
        m_abOver[k] = t.over;
    }
}

void CFx049Dsp::UpdateFeedbackTarget(int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[0], -100.0f, 100.0f);
    const float f = ClampInFloat(a * 0.01f * cm.zmodBipolar[0] + m_fFeedback, -1.0f, 1.0f);
    QueueFloatStore(
        sampleOffset, &cm.fxIncrement[kFeedbackSmoother],
        SmootherIncrementFor(kEffectSmootherBias, cm.fxCoef[kFeedbackSmoother], f * kFeedbackLimit, Bias()));
}

void CFx049Dsp::UpdateInputLevelTarget(int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    const float a = DenormalizeRange(cm.zmodAmount[1], -100.0f, 100.0f);
    const float f = ClampInFloat(a * 0.01f * cm.zmodBipolar[1] + m_fTrim, 0.0f, 1.0f);
    QueueFloatStore(sampleOffset, &cm.fxIncrement[kLevelSmoother],
                    SmootherIncrementFor(kEffectSmootherBias, cm.fxCoef[kLevelSmoother], f, Bias()));
}

void CFx049Dsp::UpdateLowPass(int32_t sampleOffset)
{
    QueueFloatStore(sampleOffset, &St()->lowPassCoef, DampLowPassCoef(m_fHighDamp, GetSampleRate()));
}

void CFx049Dsp::UpdateHighPass(int32_t sampleOffset)
{
    QueueFloatStore(sampleOffset, &St()->highPassCoef, DampHighPassCoef(m_fLowDamp, GetSampleRate()));
}

// ---- Parameters -----------------------------------------------------------------------------

float CFx049Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateFeedbackTarget(sampleOffset);
        else if (index >= 20 && index <= 22)
            UpdateInputLevelTarget(sampleOffset);
        return stored;
    }
    if (index > kSpread)
        return value;

    const float v = ClampInFloat(value, 0.0f, 1.0f);
    OwnValue(index) = v;
    const float x = Physical(index, v);
    State& s = *St();
    const float hostTempo = m_pBlock->common.tempo;
    if (index >= kLeftNote && index <= kRightLevel)
    {
        const int tap = (index - kLeftNote) / 3;
        switch ((index - kLeftNote) % 3)
        {
        case 0:
            m_anNote[tap] = ValueToStepTrunc(v, kNoteSteps, kFirstNote);
            UpdateTapLengths(hostTempo);
            return NormalizeRange(static_cast<float>(m_anNote[tap]), 2.0f, 9.0f);
        case 1:
            m_anTimes[tap] = ValueToStepTrunc(v, kTimesSteps, 1);
            UpdateTapLengths(hostTempo);
            return NormalizeRange(static_cast<float>(m_anTimes[tap]), 1.0f, 16.0f);
        default:
            QueueFloatStore(sampleOffset, &s.level[tap], x * 0.02f);
            return v;
        }
    }
    switch (index)
    {
    case kTempo:
        m_fTempo = x;
        UpdateTapLengths(hostTempo);
        break;
    case kFeedback:
        m_fFeedback = x * 0.01f;
        UpdateFeedbackTarget(sampleOffset);
        break;
    case kHighDamp:
        m_fHighDamp = x;
        UpdateLowPass(sampleOffset);
        break;
    case kLowDamp:
        m_fLowDamp = x;
        UpdateHighPass(sampleOffset);
        break;
    case kInputTrim:
        m_fTrim = x * 0.01f;
        UpdateInputLevelTarget(sampleOffset);
        break;
    case kSpread:
    {
        const float spread = x * 0.01f + 0.5f;
        QueueFloatStore(sampleOffset, &s.spread[0], spread);
        QueueFloatStore(sampleOffset, &s.spread[1], spread);
        break;
    }
    default:  // the over state is shown, not set
        break;
    }
    return v;
}

float CFx049Dsp::GetParameterDefault(int32_t index)
{
    if (index == 1)
        return NormalizeRange(50.0f, 0.0f, 100.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx049Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == 17 || index == 21)
    {
        FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    if (index < kFirstEffectParam || index > kSpread)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float x = Physical(index, value);
    if (index >= kLeftNote && index <= kRightLevel)
    {
        switch ((index - kLeftNote) % 3)
        {
        case 0: FormatNoteShort(value, text); break;
        case 1: FormatInteger(ValueToStepTrunc(value, kTimesSteps, 0) + 1, text); break;
        default: FormatFix2d2(x, text); break;
        }
        return;
    }
    switch (index)
    {
    case kTempo: FormatBpm(x, text); break;
    case kOverState: CopyText(text, IsOver() ? "OVER!!" : "----"); break;
    case kFeedback: FormatSign3d1(x, text); break;
    case kHighDamp: FormatHzThru(x, text); break;
    case kLowDamp: FormatHz(x, text); break;
    case kInputTrim: FormatFix3d1(x, text); break;
    default: FormatFix2d2(x, text); break;  // Spread
    }
}

// ---- Accessors ------------------------------------------------------------------------------

int32_t CFx049Dsp::GetBaseNote(int tap) const { return m_anNote[ClampTap(tap)]; }
int32_t CFx049Dsp::GetTimes(int tap) const { return m_anTimes[ClampTap(tap)]; }
bool CFx049Dsp::IsTapOver(int tap) const { return m_abOver[ClampTap(tap)]; }
uint32_t CFx049Dsp::GetTapLength(int tap) const { return static_cast<uint32_t>(St()->length[ClampTap(tap)]); }
float CFx049Dsp::GetTapLevel(int tap) const { return St()->level[ClampTap(tap)]; }
float CFx049Dsp::GetLowPassCoef() const { return St()->lowPassCoef; }
float CFx049Dsp::GetHighPassCoef() const { return St()->highPassCoef; }
float CFx049Dsp::GetSpreadFactor() const { return St()->spread[0]; }
