#pragma once
// Vandrix Ensemble: a three-voice stereo ensemble. Each channel writes into a short delay line
// that three voices read at delays swept by two parabolic LFOs, a fast one (5.2 Hz) with little
// weight and a slow one (0.27 Hz) with nearly full weight. The voices sit a third of a cycle
// apart; the right channel reads with a phase offset set by Stereo. The sum of the three voices
// passes a one-pole low-pass (High Damp) and the base's dry/wet law mixes it with the dry input.
//
// Threading: as CR4417FxDsp. Parameters, rate and state changes run under the instance mutex;
// processing allocates nothing and calls no host callback.

#include <cstddef>
#include <cstdint>

#include "dsp/families/SettledStageEffect.h"

// The running state at the start of the effect area. Four-lane groups hold one value per SIMD
// lane; voices 1-3 use lanes 0-2 and lane 3 is computed but never read.
struct alignas(16) Fx999Record
{
    int32_t image[4];  // 1, not read
    uint32_t delayMask[4];
    float fastWeight[4];
    float slowWeight[4];
    float unused[4];
    uint32_t fastPhase[4];  // unsigned: the phases wrap; read as signed for the parabola
    uint32_t slowPhase[4];
    uint32_t fastIncrement[4];
    uint32_t slowIncrement[4];
    float damped[2];  // the low-pass state, left and right
    uint32_t writeIndex;
};

class CFx999Dsp : public SettledStageEffect<CFx999Dsp, Fx999Record>
{
public:
    static constexpr int kNumVoices = 3;
    // The line: 2048 stereo frames (left, right interleaved), then one more frame that mirrors
    // frame 0, so that a voice reads both its interpolation neighbours with one 16-byte load.
    static constexpr uint32_t kLineFrames = 2048;
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    static constexpr size_t kLineOffset = 256;  // within the effect area
    // A voice reads up to (fast weight + slow weight) x D + 1 frames back (1.0833 D + 1); that
    // must stay inside the ring. D reaches this bound only above 295 kHz.
    static constexpr float kMaxDepth = 1888.0f;

    enum OwnParam : int32_t
    {
        kHighDamp = kFirstEffectParam,
        kStereo,
        kIntensity,
    };
    static const EffectTable kTable;
    static constexpr float kZModDepths[kNumZModSlots] = {19980.0f, 10.0f, 0.0f, 0.0f};

    // Effect smoothers 0-2 (damping, depth, phase offset), stepped with the bias subtracted.
    static constexpr int kNumEffectSmoothers = 3;
    static constexpr SmootherBias kEffectSmootherBias = SmootherBias::kSubtracted;

    CFx999Dsp(StateBlock* block, int32_t queueCapacity);

    // Physical values of the own parameters, before ZMod.
    float GetHighDamp() const { return StoredPhysical(kHighDamp); }           // Hz; above 20000 no damping
    float GetStereo() const { return StoredPhysical(kStereo) * 0.1f; }        // 0..1
    float GetIntensity() const { return StoredPhysical(kIntensity) * 0.1f; }  // 0..1
    // Running values: the smoothed damping coefficient, modulation depth D (samples) and
    // right-channel phase offset (phase units, 2^32 a cycle); the LFO increments per sample
    // (phase units, the same for every voice); the low-pass state of channel 0 or 1.
    float GetDampingCoef() const;
    float GetModulationDepth() const;
    float GetPhaseOffset() const;
    uint32_t GetFastIncrement() const;
    uint32_t GetSlowIncrement() const;
    float GetDampedOutput(int channel) const;

private:
    friend Skeleton;
    template <bool kSmoothing>
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    Fx999Record* St() const { return Rec(); }
    float* Line() const { return EffectMemory<float>(kLineOffset); }
    void UpdateHighDamp(int32_t sampleOffset);
    void UpdateStereo(int32_t sampleOffset);
    void UpdateIntensity(int32_t sampleOffset);
};
