#include "dsp/effects/CFx049Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    TempoRow(),
    OverStateRow(),
    BaseNoteRow("L Delay Base Note", 2),
    TimesRow("L Times", 3),
    Continuous("L Level", "", 0.0f, 50.0f, 20.0f, ParamText::kFix2d2),
    BaseNoteRow("C Delay Base Note", 8),
    TimesRow("C Times", 1),
    Continuous("C Level", "", 0.0f, 50.0f, 20.0f, ParamText::kFix2d2),
    BaseNoteRow("R Delay Base Note", 4),
    TimesRow("R Times", 1),
    Continuous("R Level", "", 0.0f, 50.0f, 20.0f, ParamText::kFix2d2),
    FeedbackRow("Feedback (C Delay)", 10.0f, 0),
    HighDampRow(),
    LowDampRow(),
    InputTrimRow(CFx049Dsp::kInputLevelZModSlot),
    Continuous("Spread", "", 0.0f, 50.0f, 50.0f, ParamText::kFix2d2),
};
static_assert(std::size(kOwnParams) == CFx049Dsp::kSpread - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Feedback", "Input Level", nullptr, nullptr};
}  // namespace

const EffectTable CFx049Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
constexpr int kFeedbackSmoother = 2;

int ClampTap(int tap) { return tap < 0 ? 0 : tap >= CFx049Dsp::kNumTaps ? CFx049Dsp::kNumTaps - 1 : tap; }

// Which of its three rows an index of the tap rows is, and of which tap.
enum TapRow : int32_t
{
    kTapNote = CFx049Dsp::kLeftNote - CFx049Dsp::kLeftNote,
    kTapTimes = CFx049Dsp::kLeftTimes - CFx049Dsp::kLeftNote,
    kTapLevel = CFx049Dsp::kLeftLevel - CFx049Dsp::kLeftNote,
};
bool IsTapRow(int32_t index) { return index >= CFx049Dsp::kLeftNote && index <= CFx049Dsp::kRightLevel; }
int TapOf(int32_t index) { return (index - CFx049Dsp::kLeftNote) / CFx049Dsp::kTapRows; }
TapRow TapRowOf(int32_t index) { return static_cast<TapRow>((index - CFx049Dsp::kLeftNote) % CFx049Dsp::kTapRows); }
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The smoothers run in the lanes of one vector; the line input and the damping are scalar.
// kSmoothing false: the three effect smoothers rest on their fixed points for the whole block,
// so their steps are left out.
template <bool kSmoothing>
struct CFx049Dsp::Stage : LineStage
{
    static constexpr bool kSteadyDryGain = !kSmoothing;

    float lowPass;
    float highPass;  // the feedback signal

    explicit Stage(CFx049Dsp& fx) : LineStage(fx), lowPass(st.lowPassState), highPass(st.highPassState) {}

    void Save()
    {
        SaveLine();
        st.lowPassState = lowPass;
        st.highPassState = highPass;
    }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            Step();

        // The channels are added without halving; the line input is held to [-1, 1], NaN to 0, and
        // flushed with the fine bias like the damping states (the common bias's steps would leave
        // the last repeats circulating as an offset).
        const float m = dspframe::ClipUnit(
            delaydamping::FlushedSum(smoothers[kFeedbackSmoother] * highPass, (l + r) * smoothers[0]));
        const uint32_t i = writeIndex & kLineMask;
        line[i] = m;
        ++writeIndex;

        // Lengths of at most the mask: a length of 0 reads the sample just written.
        const float tapL = line[(i - static_cast<uint32_t>(st.length[kLeftTap])) & kLineMask];
        const float tapC = line[(i - static_cast<uint32_t>(st.length[kCentreTap])) & kLineMask];
        const float tapR = line[(i - static_cast<uint32_t>(st.length[kRightTap])) & kLineMask];

        // Only the centre tap is fed back, through the damping; the taps are heard undamped.
        DampStep(tapC, st.lowPassCoef[0], st.highPassCoef[0], 0.5f, lowPass, highPass);

        const float centre = tapC * st.level[kCentreTap];
        const float a = tapL * st.level[kLeftTap] + centre;
        const float b = tapR * st.level[kRightTap] + centre;
        l = (a - b) * st.spread[0] + b;
        r = (b - a) * st.spread[1] + a;
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx049Dsp::CFx049Dsp(StateBlock* block, int32_t queueCapacity) : TempoDelayEffect(block, queueCapacity)
{
    ResetDerived();
}

void CFx049Dsp::ResetDerived()
{
    ResetSharedRows();
    for (bool& over : m_abOver)
        over = false;
}

// The initial image is every field zero until SetSampleRate and the parameters that the plug-in
// pushes next.
void CFx049Dsp::ClearRecordState()
{
    State& s = *St();
    std::memset(Line(), 0, kLineFloats * sizeof(float));
    s.lowPassState = s.highPassState = 0.0f;
    ClearEffectSmoothers();
}

void CFx049Dsp::DeriveFromRate(float)
{
    DeriveSharedFromRate();
    UpdateFeedbackTarget(0);
    UpdateDelayLengths(0, HostTempo());
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx049Dsp::UpdateDelayLengths(int32_t, float hostTempo)
{
    State& s = *St();
    const float bpm = FollowedBpm(hostTempo);
    for (int k = 0; k < kNumTaps; ++k)
    {
        const TempoDelayLength t = NoteDelayLength(bpm, GetBaseNote(k), GetTimes(k), GetSampleRate(), kLongestDelay);
        s.length[k] = static_cast<int32_t>(t.samples);
        m_abOver[k] = t.over;
    }
}

void CFx049Dsp::UpdateFeedbackTarget(int32_t sampleOffset)
{
    QueueZModTarget(kFeedbackSmoother, 0, GetFeedback(), -1.0f, 1.0f, kFeedbackLimit, sampleOffset);
}

// ---- Parameters -----------------------------------------------------------------------------

bool CFx049Dsp::IsBaseNote(int32_t index) const { return IsTapRow(index) && TapRowOf(index) == kTapNote; }

void CFx049Dsp::OnDelayParam(int32_t index, float x, int32_t sampleOffset)
{
    State& s = *St();
    if (IsTapRow(index))
    {
        if (TapRowOf(index) == kTapLevel)
            QueueFloatStore(sampleOffset, &s.level[TapOf(index)], x * 0.02f);
        else
            UpdateDelayLengths(sampleOffset, HostTempo());
        return;
    }
    if (index == kFeedback)
    {
        UpdateFeedbackTarget(sampleOffset);
    }
    else if (index == kSpread)
    {
        QueueStereoStore(sampleOffset, s.spread, x * 0.01f + 0.5f);
    }
}

// The tap levels and Spread.

// ---- Accessors ------------------------------------------------------------------------------

int32_t CFx049Dsp::GetBaseNote(int tap) const { return StoredStep(kLeftNote + kTapRows * ClampTap(tap) + kTapNote); }
int32_t CFx049Dsp::GetTimes(int tap) const { return StoredStep(kLeftNote + kTapRows * ClampTap(tap) + kTapTimes); }
bool CFx049Dsp::IsTapOver(int tap) const { return m_abOver[ClampTap(tap)]; }
uint32_t CFx049Dsp::GetTapLength(int tap) const { return static_cast<uint32_t>(St()->length[ClampTap(tap)]); }
float CFx049Dsp::GetTapLevel(int tap) const { return St()->level[ClampTap(tap)]; }

template class CR4417FxEffect<CFx049Dsp, Fx049Record>;
