#pragma once
// Flanger (effect type 10): each channel runs through a short delay line with damped feedback;
// one LFO (parabolic sine or triangle, bent by LFO Shape, free or tempo-synchronised) moves both
// delays, the right one with a phase offset. Dry and delayed signal meet in the bipolar dry/wet
// law, so negative Dry/Wet settings give an inverted wet signal.
//
// Threading: as CR4417FxDsp. Parameter, tempo, rate and state operations run under the instance
// mutex; values reach the audio loop through the event queue. Process / ProcessReplacing run on
// the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/families/LfoEffect.h"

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
    float loopLoss;       // per sample of loop delay: the loop gain is held to 1 - loopLoss x delay
    float loopExtra;      // samples of loop delay besides the line's: 1 + the low-pass's delay
};

class CFx020Dsp final : public CLfoSweepEffect<CFx020Dsp, FlangerState>
{
public:
    enum OwnParam : int32_t
    {
        kDelayTime = kFirstEffectParam,
        kLfoWaveform,
        kLfoShape,
        kLfoPhase,
        kLfoFreq,  // first of the LFO rate group, to kLfoTimes
        kTempoSync,
        kTempo,
        kBaseNote,
        kLfoTimes,
        kDepth,
        kFeedback,
        kHighDamp,
    };
    static const EffectTable kTable;
    static constexpr int kRateSlot = 0;
    static constexpr int kDrySmoother = 0;
    static constexpr float kDryWetDefault = -50.0f;
    static constexpr void (*kFormatRateOffset)(float, char*) = FormatSign3d1;

    // Stereo frames of the delay line: 60 ms (50 ms delay + 10 ms depth) at 192 kHz is 11,520.
    static constexpr uint32_t kLineFrames = 32768;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    // The longest delay the line can interpolate; at rates above 192 kHz delays are held to it.
    static constexpr float kMaxDelay = static_cast<float>(kLineFrames - 2);
    // The slowest decay of the feedback loop, in dB per second: a loop of n samples keeps at most
    // 1 - n x loopLoss of its level per round, so that whatever the delay the repeats die away
    // within seconds. The shortest loops keep Feedback's own gain (1 - 2^-15 at +-100), and no
    // loop holds a feedback of up to +-90.
    static constexpr float kMinLoopDecayDbPerSecond = 8.0f;

    CFx020Dsp(StateBlock* block, int32_t queueCapacity);

    // Read access to the running state (tests, diagnostics).
    const FlangerState& State() const { return GetRecord(); }

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* Line() const;

    void UpdateDelayTime(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);
};
