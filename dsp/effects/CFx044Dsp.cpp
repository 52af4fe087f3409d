#include "dsp/effects/CFx044Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/ValueFormat.h"

namespace
{
const char* const kModeTexts[] = {"Stereo", "Cross"};
const char* const kOffOnTexts[] = {"Off", "On"};

constexpr EffectParamDesc kOwnParams[] = {
    Switch("Stereo/Cross", kModeTexts),
    Stepped("L Delay Time", "ms", 0, 680, 300, ParamText::kCustom),
    Stepped("R Delay Time", "ms", 0, 680, 300, ParamText::kCustom),
    FeedbackRow("L Feedback", 15.0f, 0),
    FeedbackRow("R Feedback", 15.0f, 1),
    HighDampRow(),
    LowDampRow(),
    InputTrimRow(CFx044Dsp::kInputLevelZModSlot),
    Continuous("Spread", "", -50.0f, 50.0f, 50.0f, ParamText::kSign2d1),
    Switch("Tempo Sync", kOffOnTexts),
    TempoRow(),
    BaseNoteRow("Base Note", 6),
    TimesRow("L Times", 1),
    TimesRow("R Times", 1),
    OverStateRow(),
};
static_assert(std::size(kOwnParams) == CFx044Dsp::kOverState - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"L Feedback", "R Feedback", "Input Level", nullptr};
}  // namespace

const EffectTable CFx044Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
constexpr int kFeedbackSmoother[2] = {2, 3};

int Channel(int channel) { return channel == 0 ? 0 : 1; }
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The two channels are lanes 0 and 1 of SSE vectors; every lane computes what the scalar
// formula does. kSmoothing false: the four effect smoothers rest on their fixed points for the
// whole block, so their steps are left out.
template <bool kSmoothing>
struct CFx044Dsp::Stage : LineStage
{
    static constexpr bool kSteadyDryGain = !kSmoothing;

    Float4 feedback;  // P and N of the last frame
    Float4 lowPass;
    Float4 highPass;

    explicit Stage(CFx044Dsp& fx)
        : LineStage(fx), feedback(LoadLowPair(st.feedbackSignal)), lowPass(LoadLowPair(st.lowPassState)),
          highPass(LoadLowPair(st.highPassState))
    {
    }

    void Save()
    {
        SaveLine();
        StoreLowPair(st.feedbackSignal, feedback);
        StoreLowPair(st.lowPassState, lowPass);
        StoreLowPair(st.highPassState, highPass);
    }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            Step();
        const Float4 level = Splat4(smoothers[0]);
        const Float4 gain = HighPair(smoothers);  // left and right feedback

        // Held to full scale, as the other delays hold their lines: repeats that meet the input in
        // phase would otherwise build up far past it and clip the output for as long as they last.
        // NaN cannot arrive here (the frame cleans the input and every gain is finite); the clamp
        // maps it to -1 all the same, so a fault anywhere upstream cannot circulate for ever. The
        // line is flushed with the fine bias, as the damping states are: on the common bias's
        // steps a repeat near unit gain stops shrinking and keeps its last step as an offset.
        const Float4 w = Clamp4(
            delaydamping::FlushedSum(gain * feedback, level * Float4{l, r, 0.0f, 0.0f}), Splat4(-1.0f), Splat4(1.0f));
        const uint32_t i = writeIndex & kLineMask;
        StoreLowPair(line + 2 * i, w);
        ++writeIndex;

        // Lengths of at most the mask: a length of 0 reads the frame just written.
        const Float4 repeat = {line[2 * ((i - static_cast<uint32_t>(st.length[0])) & kLineMask)],
            line[2 * ((i - static_cast<uint32_t>(st.length[1])) & kLineMask) + 1], 0.0f, 0.0f};
        const Float4 h = DampStep(
            repeat, LoadLowPair(st.lowPassCoef), LoadLowPair(st.highPassCoef), Splat4(0.5f), lowPass, highPass);

        // P := own ? hL : hR, N := own ? hR : hL, with the routing flags as lane masks.
        const Int4 own = (Int4)LoadIntPair(st.routing);
        feedback = Select4(own, h, __builtin_shufflevector(h, h, 1, 0, 2, 3));

        // Left: (P - N) sL + N; right: (N - P) sR + P.
        const Float4 swapped = __builtin_shufflevector(feedback, feedback, 1, 0, 2, 3);
        const Float4 spread = (feedback - swapped) * LoadLowPair(st.spread) + swapped;
        l = spread[0];
        r = spread[1];
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx044Dsp::CFx044Dsp(StateBlock* block, int32_t queueCapacity) : TempoDelayEffect(block, queueCapacity)
{
    ResetDerived();
}

void CFx044Dsp::ResetDerived()
{
    ResetSharedRows();
    m_abOver[0] = m_abOver[1] = false;
}

// The initial image is every field zero (routing Cross, no lengths or coefficients) until
// SetSampleRate and the parameters that the plug-in pushes next.
void CFx044Dsp::ClearRecordState()
{
    State& s = *St();
    std::memset(Line(), 0, 2 * kLineFrames * sizeof(float));
    for (int c = 0; c < 2; ++c)
        s.lowPassState[c] = s.highPassState[c] = s.feedbackSignal[c] = 0.0f;
    ClearEffectSmoothers();
}

void CFx044Dsp::DeriveFromRate(float)
{
    UpdateDelayLengths(0, HostTempo());
    UpdateFeedbackTarget(0, 0);
    UpdateFeedbackTarget(1, 0);
    DeriveSharedFromRate();
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx044Dsp::UpdateDelayLength(int channel, int32_t sampleOffset, float hostTempo)
{
    uint32_t n;
    if (StoredStep(kTempoSync) != 0)
    {
        const TempoDelayLength t =
            NoteDelayLength(FollowedBpm(hostTempo), GetBaseNote(), GetTimes(channel), GetSampleRate(), kLongestDelay);
        n = t.samples;
        m_abOver[channel] = t.over;
    }
    else
    {
        // Above 192 kHz the longest time no longer fits the line: held at the line.
        n = MillisecondDelayLength(GetDelayTimeMs(channel), GetSampleRate(), kLongestDelay);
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
    QueueZModTarget(
        kFeedbackSmoother[channel], channel, GetFeedback(channel), -1.0f, 1.0f, kFeedbackLimit, sampleOffset);
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx044Dsp::OnDelayParam(int32_t index, float x, int32_t sampleOffset)
{
    State& s = *St();
    const float hostTempo = HostTempo();
    switch (index)
    {
    case kMode:
        QueueStereoStore(sampleOffset, s.routing, x != 0.0f ? 0 : -1);
        break;
    case kLeftDelayTime:
    case kRightDelayTime:
        UpdateDelayLength(index - kLeftDelayTime, sampleOffset, hostTempo);
        break;
    case kLeftFeedback:
    case kRightFeedback:
        UpdateFeedbackTarget(index - kLeftFeedback, sampleOffset);
        break;
    case kSpread:
        QueueStereoStore(sampleOffset, s.spread, (x + 50.0f) * 0.01f);
        break;
    case kTempoSync:
    case kBaseNote:
        UpdateDelayLengths(sampleOffset, hostTempo);
        break;
    case kLeftTimes:
    case kRightTimes:
        UpdateDelayLength(index - kLeftTimes, sampleOffset, hostTempo);
        break;
    default:
        break;
    }
}

void CFx044Dsp::FormatDelayParam(int32_t index, float, float value, char* text)
{
    // The delay times, shown as the continuous value the step comes from.
    FormatFix3d1(DenormalizeRange(value, Row(index).minimum, Row(index).maximum), text);
}

// ---- Accessors ------------------------------------------------------------------------------

int32_t CFx044Dsp::GetDelayTimeMs(int channel) const { return StoredStep(kLeftDelayTime + Channel(channel)); }
int32_t CFx044Dsp::GetTimes(int channel) const { return StoredStep(kLeftTimes + Channel(channel)); }
float CFx044Dsp::GetFeedback(int channel) const { return StoredPhysical(kLeftFeedback + Channel(channel)) * 0.01f; }
bool CFx044Dsp::IsDelayOver(int channel) const { return m_abOver[Channel(channel)]; }
uint32_t CFx044Dsp::GetDelayLength(int channel) const { return static_cast<uint32_t>(St()->length[Channel(channel)]); }

template class CR4417FxEffect<CFx044Dsp, Fx044Record>;
