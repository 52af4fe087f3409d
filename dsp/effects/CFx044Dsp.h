#pragma once
// Stereo/Cross Delay: each channel has its own delay with its own time and feedback. In Stereo
// mode each channel's repeat feeds its own delay; in Cross mode it feeds the other one (a
// ping-pong). A low-pass and a high-pass damp the repeats, Spread pans the two repeats between
// their own and the opposite side, and the times can follow a tempo as a count of note lengths.
// Its dry/wet law (dsp/common/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, tempo, rate and state changes run under the instance
// mutex; processing allocates nothing and calls no host callback.

#include <cstddef>
#include <cstdint>

#include "dsp/CR4417FxDsp.h"

class CFx044Dsp : public CR4417FxDsp
{
public:
    static constexpr int kNumOwnParams = 15;  // 32-46
    // The line: 2^17 frames of two interleaved floats (left even, right odd), 1 MB behind the
    // record (StateBlock byte 912 on). A length of at most mask keeps every read behind the write.
    static constexpr uint32_t kLineFrames = 1u << 17;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    static constexpr uint32_t kLongestDelay = kLineMask;
    static constexpr size_t kLineOffset = 400;  // within the effect area

    CFx044Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx044Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm, int32_t sampleOffset) override;

    void UpdateMix(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void ClearState() override;
    void Reinitialise() override;
    void AttachStateBlock(StateBlock* block) override;

    // For the editor and the tests. Channel 0 is left, any other right.
    bool IsCross() const { return m_bCross; }
    bool IsTempoSync() const { return m_bTempoSync; }
    float GetTempo() const { return m_fTempo; }  // the own tempo parameter; below 20 the host's
    int32_t GetDelayTimeMs(int channel) const;
    int32_t GetBaseNote() const { return m_nNote; }  // note index 2-9
    int32_t GetTimes(int channel) const;
    float GetFeedback(int channel) const;  // -1..1, before ZMod
    float GetInputTrim() const { return m_fTrim; }
    float GetHighDamp() const { return m_fHighDamp; }  // Hz
    float GetLowDamp() const { return m_fLowDamp; }    // Hz
    // A synchronised delay was cut to the line ("OVER!!"); either channel for IsOver.
    bool IsDelayOver(int channel) const;
    bool IsOver() const { return m_abOver[0] || m_abOver[1]; }
    // Running values of the effect state.
    uint32_t GetDelayLength(int channel) const;  // samples
    float GetLowPassCoef() const;                // a
    float GetHighPassCoef() const;               // b
    float GetSpreadFactor() const;               // s

    // The running state in the effect area; the line follows at kLineOffset. Every pair is
    // {left, right} and 8-byte aligned, so a pair is one load.
    struct alignas(16) State
    {
        int32_t length[2];        // samples between write and read
        float lowPassCoef[2];     // a, 1 for no low-pass
        float highPassCoef[2];    // b, negative
        float lowPassState[2];
        float highPassState[2];
        int32_t routing[2];       // all bits: own repeat (Stereo), 0: the other's (Cross)
        float feedbackSignal[2];  // P (into the left line) and N (into the right) of the last frame
        float spread[2];          // s of the left and the right output
        uint32_t writeIndex;
    };

private:
    template <bool kSmoothing>
    struct Stage;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing, bool kSmoothing>
    void RunStage(float** inputs, float** outputs, int32_t frames);
    bool SmoothersSettled() const;

    State* St() const { return EffectRecord<State>(); }
    float* Line() const { return reinterpret_cast<float*>(m_pBlock->effectArea + kLineOffset); }
    void SetDefaultValues();
    void UpdateDelayLength(int channel, int32_t sampleOffset, float hostTempo);
    void UpdateDelayLengths(int32_t sampleOffset, float hostTempo);
    void UpdateFeedbackTarget(int channel, int32_t sampleOffset);
    void UpdateInputLevelTarget(int32_t sampleOffset);
    void UpdateDamping(int32_t sampleOffset);

    float m_afFeedback[2];
    float m_fTrim;
    float m_fHighDamp;
    float m_fLowDamp;
    int32_t m_anDelayMs[2];
    bool m_bCross;
    bool m_bTempoSync;
    float m_fTempo;
    int32_t m_nNote;
    int32_t m_anTimes[2];
    bool m_abOver[2];
};
