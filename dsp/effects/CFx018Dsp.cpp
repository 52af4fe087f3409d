#include "dsp/effects/CFx018Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/PhaseTriangle.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/DryWetLaw.h"

namespace
{
// The four taps' rows differ only in their names and defaults.
struct TapRowSet
{
    const char* names[CFx018Dsp::kTapRows];  // delay time, depth, level, pan
    float delayTime, depth, level, pan;
};
constexpr TapRowSet kTapRowSets[CFx018Dsp::kNumTaps] = {
    {{"Tap1(000) Delay Time", "Tap1(000) Depth", "Tap1(000) Level", "Tap1(000) Pan"}, 99.0f, 5.0f, 10.0f, -6.0f},
    {{"Tap2(180) Delay Time", "Tap2(180) Depth", "Tap2(180) Level", "Tap2(180) Pan"}, 79.0f, 5.0f, 10.0f, 6.0f},
    {{"Tap3(090) Delay Time", "Tap3(090) Depth", "Tap3(090) Level", "Tap3(090) Pan"}, 19.0f, 15.0f, 30.0f, -3.0f},
    {{"Tap4(270) Delay Time", "Tap4(270) Depth", "Tap4(270) Level", "Tap4(270) Pan"}, 19.0f, 15.0f, 30.0f, 3.0f},
};
static_assert(CFx018Dsp::kTap1DelayTime == CFx018Dsp::kLfoFreq + 1 && CFx018Dsp::kTapRows == 4 &&
        CFx018Dsp::kFeedback == CFx018Dsp::kTap4Pan + 1,
    "the LFO row, the tap rows in tap order, then the feedback row");

struct OwnRows
{
    EffectParamDesc rows[CFx018Dsp::kFeedback - kFirstEffectParam + 1];
};
constexpr OwnRows MakeOwnRows()
{
    OwnRows own{};
    EffectParamDesc* row = own.rows;
    *row++ = Continuous("LFO Freq", "Hz", 0.0f, 62.0f, 41.0f);
    for (const TapRowSet& tap : kTapRowSets)
    {
        *row++ = Continuous(tap.names[0], "ms", 0.0f, 126.0f, tap.delayTime);
        *row++ = Continuous(tap.names[1], "", 0.0f, 30.0f, tap.depth, ParamText::kFix2d2);
        *row++ = Continuous(tap.names[2], "", 0.0f, 30.0f, tap.level, ParamText::kFix2d2);
        *row++ = Continuous(tap.names[3], "", -6.0f, 6.0f, tap.pan);
    }
    *row = Continuous("Tap1(000) Feedback", "", -100.0f, 100.0f, 20.0f, ParamText::kSign3d1, 0);
    return own;
}
constexpr OwnRows kOwnRows = MakeOwnRows();
constexpr const auto& kOwnParams = kOwnRows.rows;
static_assert(kOwnParams[CFx018Dsp::kFeedback - kFirstEffectParam].zmodSlot == 0, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Tap1 Feedback", nullptr, nullptr, nullptr};
}  // namespace

const EffectTable CFx018Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
constexpr int kFeedbackSmoother = 0;

// Which of its four rows an index of the tap rows is, and of which tap.
enum TapRow : int32_t
{
    kTapDelayTime = CFx018Dsp::kTap1DelayTime - CFx018Dsp::kTap1DelayTime,
    kTapDepth = CFx018Dsp::kTap1Depth - CFx018Dsp::kTap1DelayTime,
    kTapLevel = CFx018Dsp::kTap1Level - CFx018Dsp::kTap1DelayTime,
    kTapPan = CFx018Dsp::kTap1Pan - CFx018Dsp::kTap1DelayTime,
};
int TapOf(int32_t index) { return (index - CFx018Dsp::kTap1DelayTime) / CFx018Dsp::kTapRows; }
TapRow TapRowOf(int32_t index)
{
    return static_cast<TapRow>((index - CFx018Dsp::kTap1DelayTime) % CFx018Dsp::kTapRows);
}

static_assert(sizeof(Fx018Record) + sizeof(float) <= CFx018Dsp::kLineOffset,
    "the record ends before the line and its mirror float");
static_assert(CFx018Dsp::kLineOffset % 16 == 0, "the line is aligned");
static_assert(CFx018Dsp::kLineOffset + CFx018Dsp::kLineLength * sizeof(float) <= kStateBlockEffectAreaSize,
    "the line fits the effect area");

// Three linear pieces that meet: 0.02 to 0.9 Hz up to 40, 0.1 Hz per unit to 2.1 Hz at 52, then
// to 13 Hz at 62. The middle piece, the chorus rates around the default 41 (1 Hz), and both ends
// are those the stored programs were made with; the outer pieces are stretched to meet it, where
// they used to leave a jump at 40 (0.82 to 0.9 Hz) and at 52 (2.1 to 3 Hz).
float RateCurve(float x)
{
    if (x < 40.0f)
        return 0.022f * x + 0.02f;
    if (x < 52.0f)
        return 0.1f * (x - 40.0f) + 0.9f;
    return 1.09f * (x - 52.0f) + 2.1f;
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

// rate x 2 / fs cycles of the half-range per sample, in units of 2^31; clamped in float below
// 2^31 before the conversion (a rate past fs / 2, or a rate of 0 Hz, or NaN).
uint32_t PhaseIncrementFor(float rate, float fs)
{
    const float inc = ClampInFloat(rate * 2.0f / fs * 2147483648.0f, 0.0f, 2147483520.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(inc));
}

int ClampTap(int tap) { return tap < 0 ? 0 : tap >= CFx018Dsp::kNumTaps ? CFx018Dsp::kNumTaps - 1 : tap; }
// The index of row `row` of tap `tap` (held to 0-3).
int32_t TapIndex(int tap, TapRow row) { return CFx018Dsp::kTap1DelayTime + CFx018Dsp::kTapRows * ClampTap(tap) + row; }
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// kSmoothing false: both effect smoothers rest on their fixed points for the whole block (a step
// would not change a bit), so the steps are left out.
template <bool kSmoothing>
struct CFx018Dsp::Stage : DryWetLawDelayMix
{
    static constexpr bool kSteadyDryGain = !kSmoothing;

    // Queued stores reach the record and the smoother increments between runs of frames, so
    // those are read from the block every frame; the running values live here for the block.
    // The four taps are the four lanes of one SSE vector; every lane computes exactly what the
    // scalar formula does, and the panned sums keep the order tap 1 + tap 2 + tap 3 + tap 4.
    // The smoothers are lane 0: feedback gain (effect smoother 0), lane 1: dry gain (1).
    Fx018Record& st;
    StateBlockCommon& cm;
    float* line;
    Float4 B;  // the bias in lanes 0 and 1
    float feedbackSample;
    uint32_t writeIndex;
    uint32_t phase;  // the taps' common phase

    explicit Stage(CFx018Dsp& fx)
        : DryWetLawDelayMix{Float4{fx.m_pBlock->common.fxCurrent[kFeedbackSmoother],
              fx.m_pBlock->common.fxCurrent[kDrySmoother.slot], 0.0f, 0.0f}},
          st(*fx.St()), cm(fx.m_pBlock->common), line(fx.Line()), B{fx.Bias(), fx.Bias(), 0.0f, 0.0f},
          feedbackSample(st.feedbackSample), writeIndex(st.writeIndex), phase(st.phase[0])
    {
        static_assert(kFeedbackSmoother == 0 && kDrySmoother.slot == 1, "the two smoothers are lanes 0 and 1");
    }

    void Save()
    {
        cm.fxCurrent[kFeedbackSmoother] = smoothers[0];
        cm.fxCurrent[kDrySmoother.slot] = smoothers[1];
        st.feedbackSample = feedbackSample;
        st.writeIndex = writeIndex;
        // A rate change is queued for lane 0 alone; the other lanes follow it here.
        for (int k = 0; k < kNumTaps; ++k)
        {
            st.phase[k] = phase;
            st.phaseIncrement[k] = st.phaseIncrement[0];
        }
    }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers =
                SmootherStepFor<kEffectSmootherBias>(smoothers, LoadLowPair(cm.fxCoef), LoadLowPair(cm.fxIncrement), B);
        const float feedbackGain = smoothers[0];

        // Clipped with NaN mapped to 0, so nothing non-finite can enter the feedback loop. Flushed
        // with the fine bias: near unit gain a repeat below half a step of the common bias, over
        // (1 - gain), stops shrinking and circulates for good as an offset.
        const float m = dspframe::ClipUnit(Flush(0.5f * (l + r) + feedbackGain * feedbackSample, kFineStateBias));
        const uint32_t w = writeIndex & kLineMask;
        line[w] = m;
        // The mirror of the last slot; any other slot is written twice.
        line[w == kLineMask ? -1 : static_cast<int32_t>(w)] = m;

        phase += st.phaseIncrement[0];
        // 0 <= D < kLineLength - 1: the base delay is clamped to its ring and the depth to 480,
        // so the conversion is defined and both reads lie behind the write.
        const Float4 D = Splat4(PhaseTriangle(phase)) * LoadAligned4(st.depth) + LoadAligned4(st.baseDelay);
        const __m128i n = _mm_cvttps_epi32(D);
        const Float4 f = D - _mm_cvtepi32_ps(n);
        const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kLineMask));
        // Tap k reads a := line[j] and b := line[j - 1] (j := (write index - n) AND mask), as the
        // pair {b, a} from line + j - 1; at j = 0 the mirror stands in for line[mask].
        const __m128i j = _mm_and_si128(_mm_sub_epi32(_mm_set1_epi32(static_cast<int32_t>(writeIndex)), n), mask);
        const float* p0 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(j)) - 1;
        const float* p1 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0x55))) - 1;
        const float* p2 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0xAA))) - 1;
        const float* p3 = line + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 0xFF))) - 1;
        const Float4 pairs01 = _mm_movelh_ps(LoadLowPair(p0), LoadLowPair(p1));
        const Float4 pairs23 = _mm_movelh_ps(LoadLowPair(p2), LoadLowPair(p3));
        const Float4 b = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
        const Float4 a = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
        const Float4 tap = a + (b - a) * f;
        feedbackSample = _mm_cvtss_f32(tap);
        ++writeIndex;

        // {t1 gL1, t1 gR1, t2 gL2, t2 gR2} and the same for taps 3 and 4; lanes 0 and 1 then
        // gather ((tap 1 + tap 2) + tap 3) + tap 4 for left and right.
        const Float4 p12 = _mm_unpacklo_ps(tap, tap) * LoadAligned4(st.gain);
        const Float4 p34 = _mm_unpackhi_ps(tap, tap) * LoadAligned4(st.gain + 4);
        Float4 s = p12 + _mm_movehl_ps(p12, p12);
        s = s + p34;
        s = s + _mm_movehl_ps(p34, p34);
        l = _mm_cvtss_f32(s);
        r = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx018Dsp::CFx018Dsp(StateBlock* block, int32_t queueCapacity) : DryWetLawDelay(block, queueCapacity)
{
    ResetDerived();
}

void CFx018Dsp::ResetDerived() { ResetOwnValues(); }

// The initial image is every field zero: delays, depths, gains and the LFO increment come back
// with SetSampleRate and the parameters that the plug-in pushes next.
void CFx018Dsp::ClearRecordState()
{
    Fx018Record& s = *St();
    std::memset(Line() - 1, 0, (kLineLength + 1) * sizeof(float));
    for (int k = 0; k < kNumTaps; ++k)
        s.phase[k] = 0;
    s.feedbackSample = 0.0f;
    ClearEffectSmoothers();
}

void CFx018Dsp::DeriveFromRate(float)
{
    UpdatePhaseIncrement();
    UpdateFeedbackTarget(0);
    for (int k = 0; k < kNumTaps; ++k)
        UpdateBaseDelay(k, 0);
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx018Dsp::UpdatePhaseIncrement()
{
    const uint32_t u = PhaseIncrementFor(GetLfoRate(), GetSampleRate());
    Fx018Record& s = *St();
    for (int k = 0; k < kNumTaps; ++k)
        s.phaseIncrement[k] = u;
}

void CFx018Dsp::UpdateBaseDelay(int tap, int32_t sampleOffset)
{
    // Above 192 kHz the longest time no longer fits the ring with its depth: held at the ring.
    const float d = ClampInFloat(GetTapDelayTime(tap) * GetSampleRate() * 0.001f + 1.0f, 1.0f, kMaxBaseDelay);
    QueueFloatStore(sampleOffset, &St()->baseDelay[tap], d);
}

void CFx018Dsp::UpdateTapGains(int tap, int32_t sampleOffset)
{
    const float c = GetTapLevel(tap) * 0.75f;
    const float pan = GetTapPan(tap);
    Fx018Record& s = *St();
    QueueFloatStore(sampleOffset, &s.gain[2 * tap], (1.0f - pan) * c * 0.5f);
    QueueFloatStore(sampleOffset, &s.gain[2 * tap + 1], (1.0f + pan) * c * 0.5f);
}

void CFx018Dsp::UpdateFeedbackTarget(int32_t sampleOffset)
{
    QueueZModTarget(kFeedbackSmoother, 0, GetFeedback(), -1.0f, 1.0f, kFeedbackLimit, sampleOffset);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx018Dsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    if (index == kLfoFreq)
    {
        if (sampleOffset <= 0)
        {
            UpdatePhaseIncrement();
            return;
        }
        // One store through the queue, so that the rate changes at its frame; the stage reads
        // lane 0 and copies it to the others at the end of the block.
        QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&St()->phaseIncrement[0]),
            static_cast<int32_t>(PhaseIncrementFor(GetLfoRate(), GetSampleRate())));
        return;
    }
    if (index == kFeedback)
    {
        UpdateFeedbackTarget(sampleOffset);
        return;
    }
    const int tap = TapOf(index);
    switch (TapRowOf(index))
    {
    case kTapDelayTime:
        UpdateBaseDelay(tap, sampleOffset);
        break;
    case kTapDepth:
        QueueFloatStore(sampleOffset, &St()->depth[tap], DepthCurve(x));
        break;
    case kTapLevel:
    case kTapPan:
        UpdateTapGains(tap, sampleOffset);
        break;
    }
}

void CFx018Dsp::FormatOwnParam(int32_t index, float x, float, char* text)
{
    if (index == kLfoFreq)
    {
        FormatFix2d3(RateCurve(x), text);
        return;
    }
    switch (TapRowOf(index))
    {
    case kTapDelayTime:
        FormatFix3d2(DelayCurve(x), text);
        break;
    case kTapPan:
        FormatPan(x, text);
        break;
    default:
        break;  // depth and level are shown by their rows
    }
}

// ---- Accessors ------------------------------------------------------------------------------

float CFx018Dsp::GetLfoRate() const { return RateCurve(StoredPhysical(kLfoFreq)); }
float CFx018Dsp::GetTapDelayTime(int tap) const { return DelayCurve(StoredPhysical(TapIndex(tap, kTapDelayTime))); }
float CFx018Dsp::GetTapLevel(int tap) const { return StoredPhysical(TapIndex(tap, kTapLevel)) * 0.033333335f; }
float CFx018Dsp::GetTapPan(int tap) const { return StoredPhysical(TapIndex(tap, kTapPan)) * 0.16666667f; }
float CFx018Dsp::GetTapBaseDelay(int tap) const { return St()->baseDelay[ClampTap(tap)]; }
float CFx018Dsp::GetTapDepth(int tap) const { return St()->depth[ClampTap(tap)]; }

float CFx018Dsp::GetTapGain(int tap, int channel) const
{
    return St()->gain[2 * ClampTap(tap) + (channel == 1 ? 1 : 0)];
}

uint32_t CFx018Dsp::GetLfoPhaseIncrement() const { return St()->phaseIncrement[0]; }

template class CR4417FxEffect<CFx018Dsp, Fx018Record>;
