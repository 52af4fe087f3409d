#pragma once
// Stereo/Cross Delay: each channel has its own delay with its own time and feedback. In Stereo
// mode each channel's repeat feeds its own delay; in Cross mode it feeds the other one (a
// ping-pong). A low-pass and a high-pass damp the repeats, Spread pans the two repeats between
// their own and the opposite side, and the times can follow a tempo as a count of note lengths.
// Its dry/wet law (dsp/families/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, tempo, rate and state changes run under the instance
// mutex; processing allocates nothing and calls no host callback.

#include <cstdint>

#include "dsp/families/TempoDelayEffect.h"

// The running state in the effect area; the line follows at CFx044Dsp::kLineOffset. Every pair
// is {left, right} and 8-byte aligned, so a pair is one load.
struct alignas(16) Fx044Record
{
    int32_t length[2];      // samples between write and read
    float lowPassCoef[2];   // a, 1 for no low-pass
    float highPassCoef[2];  // b, negative
    float lowPassState[2];
    float highPassState[2];
    int32_t routing[2];       // all bits: own repeat (Stereo), 0: the other's (Cross)
    float feedbackSignal[2];  // P (into the left line) and N (into the right) of the last frame
    float spread[2];          // s of the left and the right output
    uint32_t writeIndex;
};

class CFx044Dsp : public TempoDelayEffect<CFx044Dsp, Fx044Record>
{
public:
    using State = Fx044Record;
    // The line: frames of two interleaved floats (left even, right odd). A length of at most
    // mask keeps every read behind the write.
    static constexpr uint32_t kLineFrames = kLineFloats / 2;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    static constexpr uint32_t kLongestDelay = kLineMask;

    enum OwnParam : int32_t
    {
        kMode = kFirstEffectParam,
        kLeftDelayTime,
        kRightDelayTime,
        kLeftFeedback,
        kRightFeedback,
        kHighDamp,
        kLowDamp,
        kInputTrim,
        kSpread,
        kTempoSync,
        kTempo,
        kBaseNote,
        kLeftTimes,
        kRightTimes,
        kOverState,
    };
    static const EffectTable kTable;
    static constexpr float kZModDepths[kNumZModSlots] = {100.0f, 100.0f, 100.0f, 0.0f};
    static constexpr int kInputLevelZModSlot = 2;
    static constexpr int kDampChannels = 2;

    // Effect smoothers: input level, dry gain, left feedback, right feedback.
    static constexpr int kNumEffectSmoothers = 4;

    CFx044Dsp(StateBlock* block, int32_t queueCapacity);

    // For the editor and the tests. Channel 0 is left, any other right.
    int32_t GetDelayTimeMs(int channel) const;
    int32_t GetBaseNote() const { return StoredStep(kBaseNote); }  // note index 2-9
    int32_t GetTimes(int channel) const;
    float GetFeedback(int channel) const;  // -1..1, before ZMod
    // A synchronised delay was cut to the line ("OVER!!"); either channel for IsOver.
    bool IsDelayOver(int channel) const;
    bool IsOver() const { return m_abOver[0] || m_abOver[1]; }
    // Running values of the effect state.
    uint32_t GetDelayLength(int channel) const;  // samples

private:
    friend Skeleton;
    friend TempoDelayEffect<CFx044Dsp, Fx044Record>;
    template <bool kSmoothing>
    struct Stage;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    void OnDelayParam(int32_t index, float physical, int32_t sampleOffset);
    void FormatDelayParam(int32_t index, float physical, float value, char* text);
    bool IsBaseNote(int32_t index) const { return index == kBaseNote; }

    State* St() const { return Rec(); }
    void UpdateDelayLength(int channel, int32_t sampleOffset, float hostTempo);
    void UpdateDelayLengths(int32_t sampleOffset, float hostTempo);
    void UpdateFeedbackTarget(int channel, int32_t sampleOffset);

    bool m_abOver[2];
};
