#include "dsp/effects/CFx018Dsp.h"

#include <emmintrin.h>

#include <cstring>

#include "dsp/common/DryWetLaw.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/PhaseTriangle.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"

namespace
{
const EffectParamDesc kParams[CFx018Dsp::kNumOwnParams] = {
    {"LFO Freq", "Hz", 0.0f, 62.0f, 41.0f},
    {"Tap1(000) Delay Time", "ms", 0.0f, 126.0f, 99.0f},
    {"Tap1(000) Depth", "", 0.0f, 30.0f, 5.0f},
    {"Tap1(000) Level", "", 0.0f, 30.0f, 10.0f},
    {"Tap1(000) Pan", "", -6.0f, 6.0f, -6.0f},
    {"Tap2(180) Delay Time", "ms", 0.0f, 126.0f, 79.0f},
    {"Tap2(180) Depth", "", 0.0f, 30.0f, 5.0f},
    {"Tap2(180) Level", "", 0.0f, 30.0f, 10.0f},
    {"Tap2(180) Pan", "", -6.0f, 6.0f, 6.0f},
    {"Tap3(090) Delay Time", "ms", 0.0f, 126.0f, 19.0f},
    {"Tap3(090) Depth", "", 0.0f, 30.0f, 15.0f},
    {"Tap3(090) Level", "", 0.0f, 30.0f, 30.0f},
    {"Tap3(090) Pan", "", -6.0f, 6.0f, -3.0f},
    {"Tap4(270) Delay Time", "ms", 0.0f, 126.0f, 19.0f},
    {"Tap4(270) Depth", "", 0.0f, 30.0f, 15.0f},
    {"Tap4(270) Level", "", 0.0f, 30.0f, 30.0f},
    {"Tap4(270) Pan", "", -6.0f, 6.0f, 3.0f},
    {"Tap1(000) Feedback", "", -100.0f, 100.0f, 20.0f},
};

const char* const kZModTargets[kNumZModSlots] = {"Tap1 Feedback", nullptr, nullptr, nullptr};

constexpr int kParamLfoFreq = 32;
constexpr int kParamFeedback = 49;
constexpr DryWetDrySmoother kDrySmoother{1, SmootherBias::kFlushed};
constexpr int kFeedbackSmoother = 0;
constexpr SmootherBias kFeedbackBias = SmootherBias::kFlushed;
// Feedback never reaches a magnitude of 1: 1 - 2^-15.
constexpr float kFeedbackLimit = 0.999969482421875f;

static_assert(sizeof(CFx018Dsp::State) + sizeof(float) <= CFx018Dsp::kLineOffset,
              "the record ends before the line and its mirror float");
static_assert(CFx018Dsp::kLineOffset % 16 == 0, "the line is aligned");
static_assert(CFx018Dsp::kLineOffset + CFx018Dsp::kLineLength * sizeof(float) <= kStateBlockEffectAreaSize,
              "the line fits the effect area");

// Three linear pieces. They do not meet: 0.82 Hz against 0.9 Hz at 40, 2.1 Hz against 3 Hz at
// 52. The pieces are kept as they are, since they give the stored programs' rates (1 Hz at the
// default 41, 13 Hz at 62).
float RateCurve(float x)
{
    if (x < 40.0f)
        return 0.02f * x + 0.02f;
    if (x < 52.0f)
        return 0.1f * (x - 40.0f) + 0.9f;
    return (x - 52.0f) + 3.0f;
}

// Milliseconds: 1 to 50 by 1, to 300 by 5, to 570 by 10.
float DelayCurve(float x)
{
    if (x < 49.0f)
        return x + 1.0f;
    if (x < 99.0f)
        return 5.0f * (x - 49.0f) + 50.0f;
    return 10.0f * (x - 99.0f) + 300.0f;
}

// Samples of sweep, 0 to 480 whatever the rate.
float DepthCurve(float x)
{
    const float g = x * 0.033333335f;
    float r;
    if (static_cast<double>(g) < 0.4)
        r = 1200.0f * g;
    else if (static_cast<double>(g) < 0.8)
        r = 2400.0f * (g - 0.4f) + 480.0f;
    else
        r = 9600.0f * (g - 0.8f) + 1440.0f;
    return r * 0.14285715f;
}

int ClampTap(int tap) { return tap < 0 ? 0 : tap >= CFx018Dsp::kNumTaps ? CFx018Dsp::kNumTaps - 1 : tap; }
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

namespace
{
// One step of the feedback (lane 0) and dry (lane 1) smoothers: Flush(v x c + increment).
inline __m128 StepSmoothers(__m128 v, const StateBlockCommon& cm, __m128 B)
{
    static_assert(kFeedbackSmoother == 0 && kDrySmoother.slot == 1, "the two smoothers are lanes 0 and 1");
    static_assert(kFeedbackBias == SmootherBias::kFlushed && kDrySmoother.bias == SmootherBias::kFlushed,
                  "both smoothers flush after the step");
    return SmootherStep4For<kFeedbackBias>(v, LoadLowPair(cm.fxCoef), LoadLowPair(cm.fxIncrement), B);
}
}  // namespace

// kSmoothing false: both effect smoothers rest on their fixed points for the whole block (a step
// would not change a bit), so the steps are left out.
template <bool kSmoothing>
struct CFx018Dsp::Stage
{
    static constexpr bool kOwnMix = true;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    // The four taps are the four lanes of one SSE vector; every lane computes exactly what the
    // scalar formula does, and the panned sums keep the order tap 1 + tap 2 + tap 3 + tap 4.
    const State& st;
    const StateBlockCommon& cm;
    float* line;
    __m128 B;          // the bias in lanes 0 and 1
    __m128 smoothers;  // lane 0: feedback gain (effect smoother 0), lane 1: dry gain (1)
    float feedbackSample;
    uint32_t writeIndex;
    uint32_t phase;  // the taps' common phase
    uint32_t phaseIncrement;

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers = StepSmoothers(smoothers, cm, B);
        const float feedbackGain = _mm_cvtss_f32(smoothers);

        // Clipped to [-1, 1] with NaN mapped to 0 first (as ClipUnit, without branches), so
        // nothing non-finite can enter the feedback loop.
        __m128 m = Flush4(Splat4(0.5f * (l + r) + feedbackGain * feedbackSample), B);
        m = _mm_and_ps(m, _mm_cmpeq_ss(m, m));
        m = _mm_min_ss(_mm_max_ss(m, _mm_set_ss(-1.0f)), _mm_set_ss(1.0f));
        const uint32_t w = writeIndex & kLineMask;
        line[w] = _mm_cvtss_f32(m);
        // The mirror of the last slot; any other slot is written twice.
        line[w == kLineMask ? -1 : static_cast<int32_t>(w)] = _mm_cvtss_f32(m);

        phase += phaseIncrement;
        // 0 <= D < kLineLength - 1: the base delay is clamped to its ring and the depth to 480,
        // so the conversion is defined and both reads lie behind the write.
        const __m128 D = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(PhaseTriangle(phase)), _mm_load_ps(st.depth)),
                                    _mm_load_ps(st.baseDelay));
        const __m128i n = _mm_cvttps_epi32(D);
        const __m128 f = _mm_sub_ps(D, _mm_cvtepi32_ps(n));
        const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kLineMask));
        // Tap k reads a := line[j] and b := line[j - 1] (j := (write index - n) AND mask), as the
        // pair {b, a} from line + j - 1; at j = 0 the mirror stands in for line[mask].
        const __m128i j = _mm_and_si128(_mm_sub_epi32(_mm_set1_epi32(static_cast<int32_t>(writeIndex)), n), mask);
        const float* p0 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(j)) - 1;
        const float* p1 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0x55))) - 1;
        const float* p2 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0xAA))) - 1;
        const float* p3 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0xFF))) - 1;
        const __m128 pairs01 = _mm_movelh_ps(LoadLowPair(p0), LoadLowPair(p1));
        const __m128 pairs23 = _mm_movelh_ps(LoadLowPair(p2), LoadLowPair(p3));
        const __m128 b = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 a = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 tap = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
        feedbackSample = _mm_cvtss_f32(tap);
        ++writeIndex;

        // {t1 gL1, t1 gR1, t2 gL2, t2 gR2} and the same for taps 3 and 4; lanes 0 and 1 then
        // gather ((tap 1 + tap 2) + tap 3) + tap 4 for left and right.
        const __m128 p12 = _mm_mul_ps(_mm_unpacklo_ps(tap, tap), _mm_load_ps(st.gain));
        const __m128 p34 = _mm_mul_ps(_mm_unpackhi_ps(tap, tap), _mm_load_ps(st.gain + 4));
        __m128 s = _mm_add_ps(p12, _mm_movehl_ps(p12, p12));
        s = _mm_add_ps(s, p34);
        s = _mm_add_ps(s, _mm_movehl_ps(p34, p34));
        l = _mm_cvtss_f32(s);
        r = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = _mm_cvtss_f32(_mm_shuffle_ps(smoothers, smoothers, _MM_SHUFFLE(1, 1, 1, 1)));
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

template <bool kReplacing>
void CFx018Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (EffectSmoothersSettled(2, SmootherBias::kFlushed))
        RunStage<kReplacing, false>(inputs, outputs, frames);
    else
        RunStage<kReplacing, true>(inputs, outputs, frames);
}

template <bool kReplacing, bool kSmoothing>
void CFx018Dsp::RunStage(float** inputs, float** outputs, int32_t frames)
{
    State& s = *St();
    StateBlockCommon& cm = m_pBlock->common;
    Stage<kSmoothing> stage{s,
                            cm,
                            Line(),
                            _mm_setr_ps(Bias(), Bias(), 0.0f, 0.0f),
                            _mm_setr_ps(cm.fxCurrent[kFeedbackSmoother], cm.fxCurrent[kDrySmoother.slot], 0.0f, 0.0f),
                            s.feedbackSample,
                            s.writeIndex,
                            s.phase[0],
                            s.phaseIncrement[0]};
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    alignas(16) float smoothed[4];
    _mm_store_ps(smoothed, stage.smoothers);
    cm.fxCurrent[kFeedbackSmoother] = smoothed[0];
    cm.fxCurrent[kDrySmoother.slot] = smoothed[1];
    s.feedbackSample = stage.feedbackSample;
    s.writeIndex = stage.writeIndex;
    for (int k = 0; k < kNumTaps; ++k)
        s.phase[k] = stage.phase;
}

void CFx018Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx018Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Construction and lifecycle -------------------------------------------------------------

CFx018Dsp::CFx018Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    SetDefaultPhysicalValues();
}

CFx018Dsp::~CFx018Dsp() = default;

void CFx018Dsp::SetDefaultPhysicalValues()
{
    ResetOwnValues();
    m_fLfoRate = RateCurve(kParams[0].defaultValue);
    m_fFeedback = kParams[kNumOwnParams - 1].defaultValue * 0.01f;
    for (int k = 0; k < kNumTaps; ++k)
    {
        m_afDelayTime[k] = DelayCurve(kParams[1 + 4 * k].defaultValue);
        m_afLevel[k] = kParams[3 + 4 * k].defaultValue * 0.033333335f;
        m_afPan[k] = kParams[4 + 4 * k].defaultValue * 0.16666667f;
    }
}

void CFx018Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    SetDefaultPhysicalValues();
}

void CFx018Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    // The initial image: every field zero. Delays, depths, gains and the LFO increment come back
    // with SetSampleRate and the parameters that the plug-in pushes next.
    std::memset(St(), 0, sizeof(State));
    ClearState();
}

void CFx018Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    State& s = *St();
    std::memset(Line() - 1, 0, (kLineLength + 1) * sizeof(float));
    for (int k = 0; k < kNumTaps; ++k)
        s.phase[k] = 0;
    s.feedbackSample = 0.0f;
    // The feedback and dry smoothers restart from 0, as in a fresh effect, so that a cleared
    // effect runs exactly as a new one after a rate change.
    StateBlockCommon& cm = m_pBlock->common;
    cm.fxCurrent[kFeedbackSmoother] = 0.0f;
    cm.fxCurrent[kDrySmoother.slot] = 0.0f;
}

void CFx018Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    UpdatePhaseIncrement();
    UpdateFeedbackTarget(0);
    for (int k = 0; k < kNumTaps; ++k)
        UpdateBaseDelay(k, 0);
    // The base rebuilt the mix increment from the mix target (w, not the wet gain) and the
    // coefficients changed: the law is applied again.
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx018Dsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFx018Dsp::UpdatePhaseIncrement()
{
    // rate x 2 / fs cycles of the half-range per sample, in units of 2^31; clamped in float below
    // 2^31 before the conversion (a rate past fs / 2, or a rate of 0 Hz, or NaN).
    const float inc = ClampInFloat(m_fLfoRate * 2.0f / GetSampleRate() * 2147483648.0f, 0.0f, 2147483520.0f);
    const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(inc));
    State& s = *St();
    for (int k = 0; k < kNumTaps; ++k)
        s.phaseIncrement[k] = u;
}

void CFx018Dsp::UpdateBaseDelay(int tap, int32_t sampleOffset)
{
    // Above 192 kHz the longest time no longer fits the ring with its depth: held at the ring.
    const float d = ClampInFloat(m_afDelayTime[tap] * GetSampleRate() * 0.001f + 1.0f, 1.0f, kMaxBaseDelay);
    QueueFloatStore(sampleOffset, &St()->baseDelay[tap], d);
}

void CFx018Dsp::UpdateTapGains(int tap, int32_t sampleOffset)
{
    const float c = m_afLevel[tap] * 0.75f;
    State& s = *St();
    QueueFloatStore(sampleOffset, &s.gain[2 * tap], (1.0f - m_afPan[tap]) * c * 0.5f);
    QueueFloatStore(sampleOffset, &s.gain[2 * tap + 1], (1.0f + m_afPan[tap]) * c * 0.5f);
}

void CFx018Dsp::UpdateFeedbackTarget(int32_t sampleOffset)
{
    const float f = ClampInFloat(ZModOffset(0, 100.0f, 0.01f) + m_fFeedback, -1.0f, 1.0f);
    QueueEffectSmootherTarget(kFeedbackSmoother, f * kFeedbackLimit, sampleOffset, kFeedbackBias);
}

// ---- Parameters -----------------------------------------------------------------------------

float CFx018Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateFeedbackTarget(sampleOffset);
        return stored;
    }
    if (index > kParamFeedback)
        return value;

    const int i = index - kFirstEffectParam;
    const float v = ClampToUnit(value);
    OwnValue(index) = v;
    const float x = DenormalizeRange(v, kParams[i].minimum, kParams[i].maximum);
    if (index == kParamLfoFreq)
    {
        // Written at once, whatever the offset: the increment is not a queued value.
        m_fLfoRate = RateCurve(x);
        UpdatePhaseIncrement();
    }
    else if (index == kParamFeedback)
    {
        m_fFeedback = x * 0.01f;
        UpdateFeedbackTarget(sampleOffset);
    }
    else
    {
        const int tap = (index - 1) / 4 % 4;
        switch ((index - 33) % 4)
        {
        case 0:
            m_afDelayTime[tap] = DelayCurve(x);
            UpdateBaseDelay(tap, sampleOffset);
            break;
        case 1:
            QueueFloatStore(sampleOffset, &St()->depth[tap], DepthCurve(x));
            break;
        case 2:
            m_afLevel[tap] = x * 0.033333335f;
            UpdateTapGains(tap, sampleOffset);
            break;
        default:
            m_afPan[tap] = x * 0.16666667f;
            UpdateTapGains(tap, sampleOffset);
            break;
        }
    }
    return v;
}

float CFx018Dsp::GetParameterDefault(int32_t index)
{
    if (index == 1)
        return NormalizeRange(50.0f, 0.0f, 100.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx018Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == 17)
    {
        FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    if (index < kFirstEffectParam || index > kParamFeedback)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const int i = index - kFirstEffectParam;
    const float x = DenormalizeRange(value, kParams[i].minimum, kParams[i].maximum);
    if (index == kParamLfoFreq)
        FormatFix2d3(RateCurve(x), text);
    else if (index == kParamFeedback)
        FormatSign3d1(x, text);
    else
        switch ((index - 33) % 4)
        {
        case 0: FormatFix3d2(DelayCurve(x), text); break;
        case 1:
        case 2: FormatFix2d2(x, text); break;
        default: FormatPan(x, text); break;
        }
}

// ---- Accessors ------------------------------------------------------------------------------

float CFx018Dsp::GetTapDelayTime(int tap) const { return m_afDelayTime[ClampTap(tap)]; }
float CFx018Dsp::GetTapLevel(int tap) const { return m_afLevel[ClampTap(tap)]; }
float CFx018Dsp::GetTapPan(int tap) const { return m_afPan[ClampTap(tap)]; }
float CFx018Dsp::GetTapBaseDelay(int tap) const { return St()->baseDelay[ClampTap(tap)]; }
float CFx018Dsp::GetTapDepth(int tap) const { return St()->depth[ClampTap(tap)]; }

float CFx018Dsp::GetTapGain(int tap, int channel) const
{
    return St()->gain[2 * ClampTap(tap) + (channel == 1 ? 1 : 0)];
}

uint32_t CFx018Dsp::GetLfoPhaseIncrement() const { return St()->phaseIncrement[0]; }
