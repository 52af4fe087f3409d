#pragma once
// LCR BPM Delay: the stereo input, summed, feeds one delay line read by three taps (left, centre,
// right) whose times are counts of note lengths at a tempo, the effect's own or the host's. The
// centre tap is fed back through a low-pass and a high-pass; the three taps are mixed into the
// two sides with their own levels and a spread control. Its dry/wet law
// (dsp/common/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, tempo, rate and state changes run under the instance
// mutex; processing allocates nothing and calls no host callback.

#include <cstddef>
#include <cstdint>

#include "dsp/CR4417FxDsp.h"

class CFx049Dsp : public CR4417FxDsp
{
public:
    static constexpr int kNumOwnParams = 16;  // 32-47
    enum Tap : int
    {
        kLeftTap = 0,
        kCentreTap = 1,
        kRightTap = 2,
        kNumTaps = 3
    };
    // The line: 2^18 floats, 1 MB behind the record (StateBlock byte 912 on). A length of at
    // most the mask keeps every read behind the write.
    static constexpr uint32_t kLineLength = 1u << 18;
    static constexpr uint32_t kLineMask = kLineLength - 1;
    static constexpr uint32_t kLongestDelay = kLineMask;
    static constexpr size_t kLineOffset = 400;  // within the effect area

    CFx049Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx049Dsp() override;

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

    // For the editor and the tests. A tap index is held to 0-2.
    float GetTempo() const { return m_fTempo; }  // the own tempo parameter; below 20 the host's
    int32_t GetBaseNote(int tap) const;          // note index 2-9
    int32_t GetTimes(int tap) const;
    float GetFeedback() const { return m_fFeedback; }  // -1..1, before ZMod
    float GetInputTrim() const { return m_fTrim; }
    float GetHighDamp() const { return m_fHighDamp; }  // Hz
    float GetLowDamp() const { return m_fLowDamp; }    // Hz
    // A tap was cut to the line ("OVER!!"); any tap for IsOver.
    bool IsTapOver(int tap) const;
    bool IsOver() const { return m_abOver[0] || m_abOver[1] || m_abOver[2]; }
    // Running values of the effect state.
    uint32_t GetTapLength(int tap) const;  // samples
    float GetTapLevel(int tap) const;
    float GetLowPassCoef() const;   // a
    float GetHighPassCoef() const;  // b
    float GetSpreadFactor() const;  // s

    // The running state in the effect area; the line follows at kLineOffset.
    struct alignas(16) State
    {
        int32_t length[kNumTaps];  // samples, left, centre, right
        float level[kNumTaps];     // left, centre, right
        float spread[2];           // s of the left and the right output
        float lowPassCoef;         // a, 1 for no low-pass
        float lowPassState;
        float highPassCoef;   // b, negative
        float highPassState;  // also the feedback signal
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
    void UpdateTapLengths(float hostTempo);
    void UpdateFeedbackTarget(int32_t sampleOffset);
    void UpdateInputLevelTarget(int32_t sampleOffset);
    void UpdateLowPass(int32_t sampleOffset);
    void UpdateHighPass(int32_t sampleOffset);

    float m_fFeedback;
    float m_fTrim;
    float m_fTempo;
    int32_t m_anNote[kNumTaps];
    int32_t m_anTimes[kNumTaps];
    float m_fHighDamp;
    float m_fLowDamp;
    bool m_abOver[kNumTaps];
};
