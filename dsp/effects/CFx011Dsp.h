#pragma once
// Exciter/Enhancer. Per channel: a trim + 500 Hz / 1500 Hz shelving equaliser, an exciter that
// emphasises high frequencies through a short fractional delay (the Emphatic Point), and a stereo
// enhancer that adds the other channel, delayed by a few milliseconds and inverted. ZMod slot 0
// moves the exciter blend, slot 1 the emphatic point, slot 2 the enhancer depth.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"

// The effect's record at the start of the StateBlock's effect area.
struct Fx011Record
{
    float trim[4];             // lanes 0, 1: 10^(trim dB / 20) left, right
    PreEqShelves preEq;        // coefficients and histories of the four shelf sections
    int32_t delayIntoRight;    // samples: the left signal fed into the right channel
    int32_t delayIntoLeft;     // samples: the right signal fed into the left channel
    uint32_t counter;          // ring counter, -1 per frame
};

class CFx011Dsp : public CR4417FxDsp
{
public:
    // Exciter ring: entries {e left, e right, d left, d right}; enhancer ring: {o left, o right}.
    static constexpr uint32_t kExciterEntries = 64;
    static constexpr uint32_t kEnhancerEntries = 16384;
    static constexpr int32_t kNumOwnParams = 8;
    // Effect smoothers: the cross-feed gain g = -depth, the exciter delay tau in samples, the blend.
    enum Smoother : int
    {
        kSmoothDepth = 0,
        kSmoothPoint = 1,
        kSmoothBlend = 2,
    };

    CFx011Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx011Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    void SetSampleRate(float rate) override;
    void ClearState() override;
    void Reinitialise() override;
    void AttachStateBlock(StateBlock* block) override;

    const Fx011Record& Record() const { return *EffectRecord<Fx011Record>(); }

private:
    struct Stage;

    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);

    void UpdateShelf(bool high, int32_t sampleOffset);
    void UpdateBlendTarget(int32_t sampleOffset);
    void UpdatePointTarget(int32_t sampleOffset);
    void UpdateDepthTarget(int32_t sampleOffset);
    void UpdateDelay(int32_t index, int32_t sampleOffset);
    void InitDerivedValues();
    void PointRings();

    float* m_pExciterRing = nullptr;
    float* m_pEnhancerRing = nullptr;
    float m_fBlend = 0.5f;   // -1..1
    float m_fPoint = 2.0f;   // 0..7
    float m_fDepth = 0.0f;   // 0..1
    float m_fLowGainDb = 0.0f;
    float m_fHighGainDb = 0.0f;
    float m_fLowK = 0.0f;
    float m_fHighK = 0.0f;
};
