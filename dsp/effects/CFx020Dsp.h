#pragma once
// Flanger (effect type 10): each channel runs through a short delay line with damped feedback;
// one LFO (parabolic sine or triangle, bent by LFO Shape, free or tempo-synchronised) moves both
// delays, the right one with a phase offset. Dry and delayed signal meet in the bipolar dry/wet
// law, so negative Dry/Wet settings give an inverted wet signal.
//
// Threading: SetParameter, SetTempo, SetSampleRate and the process operations run under the
// plug-in's instance mutex; values reach the audio loop through the event queue. The audio
// operations allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/LfoRateGroup.h"

// The running state at the start of the effect area; the delay line follows it. Left and right
// copies always hold the same value; the channels differ only through the phase offset.
struct FlangerState
{
    float baseDelay[2];       // samples
    float feedback[2];        // signed fraction
    float damping[2];         // one-pole coefficient of the feedback low-pass, 0 = pass-through
    float depth[2];           // samples
    int32_t triangle[2];      // 0: parabolic sine, all bits set: triangle
    float shape[2];           // -1 .. 1
    float delayed[2];         // the values last read from the line
    float dampedFeedback[2];  // the low-pass states
    uint32_t phaseIncrement;  // per sample; one wrap of the phase is one cycle
    uint32_t phaseOffset;     // of the right channel
    uint32_t phase;
    uint32_t writeIndex;  // runs backwards: the frame at writeIndex + n was written n samples ago
};

class CFx020Dsp final : public CR4417FxDsp
{
public:
    enum Param : int32_t
    {
        kDelayTime = 32,
        kLfoWaveform = 33,
        kLfoShape = 34,
        kLfoPhase = 35,
        kLfoFreq = 36,  // first of the LFO rate group: 36 .. 40
        kTempoSync = 37,
        kTempo = 38,
        kBaseNote = 39,
        kLfoTimes = 40,
        kDepth = 41,
        kFeedback = 42,
        kHighDamp = 43,
        kNumOwnParams = 12
    };
    // Stereo frames of the delay line: 60 ms (50 ms delay + 10 ms depth) at 192 kHz is 11,520.
    static constexpr uint32_t kLineFrames = 32768;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    // The longest delay the line can interpolate; at rates above 192 kHz delays are held to it.
    static constexpr float kMaxDelay = static_cast<float>(kLineFrames - 2);

    CFx020Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx020Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm, int32_t sampleOffset) override;
    void UpdateMix(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void ClearState() override;
    void Reinitialise() override;
    void AttachStateBlock(StateBlock* block) override;

    // Read access to the running state (tests, diagnostics).
    const FlangerState& State() const { return *EffectRecord<FlangerState>(); }

private:
    struct Stage;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);

    void InitMembers();
    FlangerState* St() const { return EffectRecord<FlangerState>(); }
    float* Line() const;
    void UpdateDelayTime(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);
    void UpdateLfoRate(int32_t sampleOffset, float hostBpm);

    LfoRateGroup m_Lfo;
    float m_fDepth;      // fraction 0 .. 1
    float m_fDelayKnob;  // physical Delay Time value 0 .. 140
    float m_fHighDamp;   // Hz
};
