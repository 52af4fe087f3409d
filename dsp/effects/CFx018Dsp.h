#pragma once
// Multitap Chorus/Delay: the stereo input summed to mono feeds one delay line, read by four taps
// whose delays a common triangle LFO sweeps; each tap is panned into the output and tap 1 is fed
// back into the line. Short delays with depth make a four-voice chorus, long ones a four-tap echo.
// Its dry/wet law (dsp/common/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, rate and state changes run under the instance mutex;
// processing allocates nothing and calls no host callback.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"

class CFx018Dsp : public CR4417FxDsp
{
public:
    static constexpr int kNumTaps = 4;
    static constexpr int kNumOwnParams = 18;  // 32-49
    // The line: 2^17 floats behind the record (StateBlock byte 912 on). The float before it
    // mirrors its last one, so that a tap reads both its neighbours with one 8-byte load.
    static constexpr uint32_t kLineLength = 1u << 17;
    static constexpr uint32_t kLineMask = kLineLength - 1;
    static constexpr size_t kLineOffset = 400;  // within the effect area
    // Depth reaches 480 samples at any rate; a tap reads D and D + 1 samples back, both of which
    // must stay older than the sample just written.
    static constexpr float kMaxDepth = 480.0f;
    static constexpr float kMaxBaseDelay = static_cast<float>(kLineLength - 2) - kMaxDepth;

    CFx018Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx018Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    void UpdateMix(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void ClearState() override;
    void Reinitialise() override;
    void AttachStateBlock(StateBlock* block) override;

    // Physical values of the parameters, for the editor and the tests. Tap 0-3 (clamped).
    float GetLfoRate() const { return m_fLfoRate; }             // Hz
    float GetFeedback() const { return m_fFeedback; }           // -1..1, before ZMod
    float GetTapDelayTime(int tap) const;                       // ms
    float GetTapLevel(int tap) const;                           // 0..1
    float GetTapPan(int tap) const;                             // -1 left .. +1 right
    // Derived running values of the effect state.
    float GetTapBaseDelay(int tap) const;                       // samples
    float GetTapDepth(int tap) const;                           // samples of sweep
    float GetTapGain(int tap, int channel) const;               // channel 0 left, 1 right
    uint32_t GetLfoPhaseIncrement() const;

    // The running state in the effect area; the line follows at kLineOffset. The four taps share
    // one LFO: their increments are written together and their phases cleared together, so the
    // four phases are always equal.
    struct alignas(16) State
    {
        uint32_t phaseIncrement[kNumTaps];
        uint32_t phase[kNumTaps];
        float baseDelay[kNumTaps];  // samples, 1 or more once set
        float depth[kNumTaps];      // samples
        float gain[2 * kNumTaps];   // left, right of tap 1, then tap 2 ...
        float feedbackSample;       // the last output of tap 1
        uint32_t writeIndex;
    };

private:
    template <bool kSmoothing>
    struct Stage;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing, bool kSmoothing>
    void RunStage(float** inputs, float** outputs, int32_t frames);

    State* St() const { return EffectRecord<State>(); }
    float* Line() const { return reinterpret_cast<float*>(m_pBlock->effectArea + kLineOffset); }
    void SetDefaultPhysicalValues();
    void UpdatePhaseIncrement();
    void UpdateBaseDelay(int tap, int32_t sampleOffset);
    void UpdateTapGains(int tap, int32_t sampleOffset);
    void UpdateFeedbackTarget(int32_t sampleOffset);

    float m_fLfoRate;
    float m_fFeedback;
    float m_afDelayTime[kNumTaps];
    float m_afLevel[kNumTaps];
    float m_afPan[kNumTaps];
};
