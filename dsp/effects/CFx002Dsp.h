#pragma once
// Dyna Compressor: a levelling compressor. A trim + 500 Hz / 1500 Hz shelving pre-equaliser feeds
// a lookahead delay of 28 samples at 48 kHz; a peak detector on the undelayed input (the two
// channels optionally linked) drives a feedback gain computer whose strength and make-up gain
// both follow Sensitivity; an Output Level, the target of ZMod slot 0, scales the result.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DryDelay.h"
#include "dsp/families/PreEqControl.h"

// The effect's record at the start of the StateBlock's effect area. Per-channel vectors use lane 0
// for the left and lane 1 for the right channel.
struct Fx002Record
{
    float trim[4];       // 10^(trim dB / 20)
    float link[4];       // m0..m3: detector L reads L m0 + R m3, detector R reads R m1 + L m2
    float held[4];       // peak-hold level per detector
    float release[4];    // per-sample decay of the held level
    float envelope[4];   // U: the attack-smoothed held level
    float attack[4];     // one-pole coefficient of the attack smoothing
    float gainConst[4];  // k left, k right, make-up left, make-up right
    float gain[4];       // G: the gain-computer state
    PreEqShelves preEq;  // coefficients and histories of the four shelf sections
    uint32_t counter;    // lookahead ring write counter, +1 per frame
    uint32_t lookahead;  // frames, at most kRingFrames - 1
    // The dry path of the mix, delayed as the wet path is: the lookahead plus the frame by which
    // the high shelves follow the low ones.
    DryDelayLine<512> dry;
};

class CFx002Dsp : public CR4417FxEffect<CFx002Dsp, Fx002Record>
{
public:
    // The lookahead ring: frames of {left, right} behind the record.
    static constexpr uint32_t kRingFrames = 256;
    static constexpr uint32_t kRingMask = kRingFrames - 1;

    enum OwnParam : int32_t
    {
        kLink = kFirstEffectParam,
        kSensitivity,
        kAttack,
        kTrim,
        kLowGain,
        kHighGain,
        kOutputLevel,
    };
    static const EffectTable kTable;
    static constexpr int32_t kMostQueuedStores = PreEqControl::kStoresPerShelf;  // the largest change: a shelf

    CFx002Dsp(StateBlock* block, int32_t queueCapacity);

    const Fx002Record& Record() const { return GetRecord(); }

    // The lookahead plus the pre-equaliser's frame.
    int32_t GetWetDelay() const override;
    void FeedDryPath(float** inputs, int32_t frames) override { Rec()->dry.Feed(inputs, frames); }

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* Ring() const;

    void UpdateOutputLevel(int32_t sampleOffset);
    void UpdateAttack(int32_t sampleOffset);

    PreEqControl m_preEq;
};
