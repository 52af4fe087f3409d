#pragma once
// LCR BPM Delay: the stereo input, summed, feeds one delay line read by three taps (left, centre,
// right) whose times are counts of note lengths at a tempo, the effect's own or the host's. The
// centre tap is fed back through a low-pass and a high-pass; the three taps are mixed into the
// two sides with their own levels and a spread control. Its dry/wet law
// (dsp/families/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, tempo, rate and state changes run under the instance
// mutex; processing allocates nothing and calls no host callback.

#include <cstdint>

#include "dsp/families/TempoDelayEffect.h"

// The running state in the effect area; the line follows at CFx049Dsp::kLineOffset.
struct alignas(16) Fx049Record
{
    static constexpr int kNumTaps = 3;
    int32_t length[kNumTaps];  // samples, left, centre, right
    float level[kNumTaps];     // left, centre, right
    float spread[2];           // s of the left and the right output
    float lowPassCoef[1];      // a, 1 for no low-pass
    float lowPassState;
    float highPassCoef[1];  // b, negative
    float highPassState;    // also the feedback signal
    uint32_t writeIndex;
};

class CFx049Dsp : public TempoDelayEffect<CFx049Dsp, Fx049Record>
{
public:
    using State = Fx049Record;
    enum Tap : int
    {
        kLeftTap = 0,
        kCentreTap = 1,
        kRightTap = 2,
        kNumTaps = Fx049Record::kNumTaps
    };
    // A length of at most the line's mask keeps every read behind the write.
    static constexpr uint32_t kLineMask = kLineFloats - 1;
    static constexpr uint32_t kLongestDelay = kLineMask;

    // Tap k (left, centre, right) has its note, times and level rows at kLeftNote + kTapRows x k.
    enum OwnParam : int32_t
    {
        kTempo = kFirstEffectParam,
        kOverState,
        kLeftNote,
        kLeftTimes,
        kLeftLevel,
        kRightLevel = kLeftNote + 3 * kNumTaps - 1,
        kFeedback,
        kHighDamp,
        kLowDamp,
        kInputTrim,
        kSpread,
    };
    static constexpr int32_t kTapRows = kLeftLevel - kLeftNote + 1;
    static const EffectTable kTable;
    static constexpr float kZModDepths[kNumZModSlots] = {100.0f, 100.0f, 0.0f, 0.0f};
    static constexpr int kInputLevelZModSlot = 1;
    static constexpr int kDampChannels = 1;

    // Effect smoothers: input level, dry gain, feedback; smoother 3 is not used (its lane is
    // computed but never stored).
    static constexpr int kNumEffectSmoothers = 3;

    CFx049Dsp(StateBlock* block, int32_t queueCapacity);

    // For the editor and the tests. A tap index is held to 0-2.
    int32_t GetBaseNote(int tap) const;  // note index 2-9
    int32_t GetTimes(int tap) const;
    float GetFeedback() const { return StoredPhysical(kFeedback) * 0.01f; }  // -1..1, before ZMod
    // A tap was cut to the line ("OVER!!"); any tap for IsOver.
    bool IsTapOver(int tap) const;
    bool IsOver() const { return m_abOver[0] || m_abOver[1] || m_abOver[2]; }
    // Running values of the effect state.
    uint32_t GetTapLength(int tap) const;  // samples
    float GetTapLevel(int tap) const;

private:
    friend Skeleton;
    friend TempoDelayEffect<CFx049Dsp, Fx049Record>;
    template <bool kSmoothing>
    struct Stage;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    void OnDelayParam(int32_t index, float physical, int32_t sampleOffset);
    bool IsBaseNote(int32_t index) const;

    State* St() const { return Rec(); }
    // Written at once, whatever the offset: a length is not a queued value.
    void UpdateDelayLengths(int32_t sampleOffset, float hostTempo);
    void UpdateFeedbackTarget(int32_t sampleOffset);

    bool m_abOver[kNumTaps];
};
