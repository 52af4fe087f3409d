#pragma once
// Multitap Chorus/Delay: the stereo input summed to mono feeds one delay line, read by four taps
// whose delays a common triangle LFO sweeps; each tap is panned into the output and tap 1 is fed
// back into the line. Short delays with depth make a four-voice chorus, long ones a four-tap echo.
// Its dry/wet law (dsp/families/DryWetLaw.h) keeps the dry signal at full level up to the middle.
//
// Threading: as CR4417FxDsp. Parameters, rate and state changes run under the instance mutex;
// processing allocates nothing and calls no host callback.

#include <cstdint>

#include "dsp/families/DryWetLawDelay.h"

// The running state in the effect area; the line follows at CFx018Dsp::kLineOffset. The four
// taps share one LFO: their increments are written together and their phases cleared together,
// so the four phases are always equal.
struct alignas(16) Fx018Record
{
    static constexpr int kNumTaps = 4;
    uint32_t phaseIncrement[kNumTaps];
    uint32_t phase[kNumTaps];
    float baseDelay[kNumTaps];  // samples, 1 or more once set
    float depth[kNumTaps];      // samples
    float gain[2 * kNumTaps];   // left, right of tap 1, then tap 2 ...
    float feedbackSample;       // the last output of tap 1
    uint32_t writeIndex;
};

class CFx018Dsp : public DryWetLawDelay<CFx018Dsp, Fx018Record>
{
public:
    static constexpr int kNumTaps = Fx018Record::kNumTaps;
    // The line: 2^17 floats behind the record (StateBlock byte 912 on). The float before it
    // mirrors its last one, so that a tap reads both its neighbours with one 8-byte load.
    static constexpr uint32_t kLineLength = 1u << 17;
    static constexpr uint32_t kLineMask = kLineLength - 1;
    static constexpr size_t kLineOffset = 400;  // within the effect area
    // Depth reaches 480 samples at any rate; a tap reads D and D + 1 samples back, both of which
    // must stay older than the sample just written.
    static constexpr float kMaxDepth = 480.0f;
    static constexpr float kMaxBaseDelay = static_cast<float>(kLineLength - 2) - kMaxDepth;

    // Tap k's four rows start at kTap1DelayTime + kTapRows x k.
    enum OwnParam : int32_t
    {
        kLfoFreq = kFirstEffectParam,
        kTap1DelayTime,
        kTap1Depth,
        kTap1Level,
        kTap1Pan,
        kTap4Pan = kTap1DelayTime + 4 * kNumTaps - 1,
        kFeedback,
    };
    static constexpr int32_t kTapRows = kTap1Pan - kTap1DelayTime + 1;
    static const EffectTable kTable;
    static constexpr float kZModDepths[kNumZModSlots] = {100.0f, 0.0f, 0.0f, 0.0f};

    // Effect smoothers 0 (feedback gain) and 1 (dry gain).
    static constexpr int kNumEffectSmoothers = 2;

    CFx018Dsp(StateBlock* block, int32_t queueCapacity);

    // Physical values of the parameters, for the editor and the tests. Tap 0-3 (clamped).
    float GetLfoRate() const;                                                // Hz
    float GetFeedback() const { return StoredPhysical(kFeedback) * 0.01f; }  // -1..1, before ZMod
    float GetTapDelayTime(int tap) const;                                    // ms
    float GetTapLevel(int tap) const;                                        // 0..1
    float GetTapPan(int tap) const;                                          // -1 left .. +1 right
    // Derived running values of the effect state.
    float GetTapBaseDelay(int tap) const;          // samples
    float GetTapDepth(int tap) const;              // samples of sweep
    float GetTapGain(int tap, int channel) const;  // channel 0 left, 1 right
    uint32_t GetLfoPhaseIncrement() const;

private:
    friend Skeleton;
    template <bool kSmoothing>
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    Fx018Record* St() const { return Rec(); }
    float* Line() const { return EffectMemory<float>(kLineOffset); }
    void UpdatePhaseIncrement();
    void UpdateBaseDelay(int tap, int32_t sampleOffset);
    void UpdateTapGains(int tap, int32_t sampleOffset);
    void UpdateFeedbackTarget(int32_t sampleOffset);
};
