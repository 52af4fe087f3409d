#pragma once
// Decimator: a low-grade sampler. Each channel passes an optional anti-alias low-pass, is sampled
// and held at a lower sample rate that a triangle LFO can raise, is cut to 4-24 bits and smoothed
// by a "High Damp" low-pass. The Output Level scales the wet signal; the dry/wet balance follows
// the law of dsp/families/DryWetLaw.h. ZMod slots: sample rate, output level, LFO rate, LFO depth.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"

// The running state at the start of the effect area. Three one-pole stages in series filter
// the clipped input before the sampler (lanes 0 and 1: left, right) and the held samples
// after it (lanes 2 and 3).
struct alignas(16) DecimatorState
{
    float stage[3][4];
    float held[4];          // held samples left, right (lanes 2 and 3 unused)
    float damping[4];       // High Damp coefficient, lanes 0 and 1
    int32_t mask[4];        // resolution masks left, right (lanes 2 and 3 stay 0)
    float depthTerm;        // half the shaped LFO depth
    float baseStep;         // f / fs x 2^30: a quarter of the sampler's increment
    float preLowPass;       // coefficient of the input lanes before the LFO opens them
    uint32_t lfoIncrement;  // per sample; one wrap of the phase is one cycle
    uint32_t lfoPhase;
    uint32_t accumulator;  // sampler clock: a sample is taken when it wraps (read signed)
};

class CFx014Dsp : public CR4417FxEffect<CFx014Dsp, DecimatorState>
{
public:
    using State = DecimatorState;

    enum OwnParam : int32_t
    {
        kPreLpf = kFirstEffectParam,
        kSampleRate,
        kHighDamp,
        kResolution,
        kOutputLevel,
        kLfoFreq,
        kLfoDepth,
    };
    static const EffectTable kTable;
    enum ZModSlot : int
    {
        kSlotSamplingFreq = 0,
        kSlotLevel = 1,
        kSlotLfoFreq = 2,
        kSlotDepth = 3,
    };
    // Effect smoothers 0 (the output level) and 1 (the law's dry gain), stepped by the stage.
    static constexpr int kNumEffectSmoothers = 2;
    static constexpr SmootherBias kEffectSmootherBias = SmootherBias::kSubtracted;

    CFx014Dsp(StateBlock* block, int32_t queueCapacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void UpdateMix(int32_t sampleOffset) override;

    // Values for the editor and the tests.
    float GetSamplingFrequency() const { return m_fSamplingFreq; }  // Hz, after ZMod and limits
    float GetLfoRate() const;                                       // Hz, before ZMod
    int GetResolutionBits() const;                                  // from the queued mask
    uint32_t GetLfoPhaseIncrement() const { return Rec()->lfoIncrement; }

private:
    friend Skeleton;
    template <bool kSmoothing>
    struct Stage;
    template <bool kReplacing, bool kSmoothing>
    void RunStage(float** inputs, float** outputs, int32_t frames);

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    void UpdateSamplingFrequency(int32_t sampleOffset);
    void UpdatePreLowPass(int32_t sampleOffset);
    void UpdateLevel(int32_t sampleOffset);
    void UpdateLfoRate(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateDamping(int32_t sampleOffset);
    void UpdateResolution(int32_t sampleOffset);

    float m_fPhaseScale;    // 2^32 / fs: phase units per hertz
    float m_fSamplingFreq;  // Hz, the stored Sample Rate moved by ZMod and held to the limits
};
