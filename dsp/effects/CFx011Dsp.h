#pragma once
// Exciter/Enhancer. Per channel: a trim + 500 Hz / 1500 Hz shelving equaliser, an exciter that
// emphasises high frequencies through a short fractional delay (the Emphatic Point), and a stereo
// enhancer that adds the other channel, delayed by a few milliseconds and inverted. ZMod slot 0
// moves the exciter blend, slot 1 the emphatic point, slot 2 the enhancer depth.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DryDelay.h"
#include "dsp/families/PreEqControl.h"

// The effect's record at the start of the StateBlock's effect area.
struct Fx011Record
{
    float trim[4];           // lanes 0, 1: 10^(trim dB / 20) left, right
    PreEqShelves preEq;      // coefficients and histories of the four shelf sections
    int32_t delayIntoRight;  // samples: the left signal fed into the right channel
    int32_t delayIntoLeft;   // samples: the right signal fed into the left channel
    uint32_t counter;        // ring counter, -1 per frame
    // The dry path of the mix: delayed by the wet path's whole frames at rest (the high shelf's
    // frame plus the exciter delay tau, rounded), set with tau's target; the line's tap glides
    // there as tau does.
    int32_t dryDelay;
    DryDelayLine<128> dry;
};

class CFx011Dsp : public CR4417FxEffect<CFx011Dsp, Fx011Record>
{
public:
    // Exciter ring: entries {e left, e right, d left, d right}; enhancer ring: {o left, o right}.
    static constexpr uint32_t kExciterEntries = 64;
    static constexpr uint32_t kEnhancerEntries = 16384;
    // Effect smoothers: the cross-feed gain g = -depth, the exciter delay tau in samples, the blend.
    enum Smoother : int
    {
        kSmoothDepth = 0,
        kSmoothPoint = 1,
        kSmoothBlend = 2,
    };

    enum OwnParam : int32_t
    {
        kBlend = kFirstEffectParam,
        kPoint,
        kDelayLeft,
        kDelayRight,
        kDepth,
        kTrim,
        kLowGain,
        kHighGain,
    };
    static const EffectTable kTable;
    static constexpr int32_t kMostQueuedStores = PreEqControl::kStoresPerShelf;  // the largest change: a shelf

    CFx011Dsp(StateBlock* block, int32_t queueCapacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;

    const Fx011Record& Record() const { return GetRecord(); }
    int32_t GetWetDelay() const override;
    void FeedDryPath(float** inputs, int32_t frames) override { Rec()->dry.Feed(inputs, frames); }

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* ExciterRing() const;
    float* EnhancerRing() const;

    void UpdateBlendTarget(int32_t sampleOffset);
    void UpdatePointTarget(int32_t sampleOffset);
    void UpdateDepthTarget(int32_t sampleOffset);
    void UpdateDelay(int32_t index, float ms, int32_t sampleOffset);

    PreEqControl m_preEq;
};
