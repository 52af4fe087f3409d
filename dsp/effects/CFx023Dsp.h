#pragma once
// Phaser (effect type 11): each channel passes four first-order all-pass sections that share one
// coefficient; an LFO (parabolic sine or triangle, bent by LFO Shape, free or tempo-synchronised,
// the right channel with a phase offset) sweeps that coefficient around the Manual setting; the
// chain output returns through a one-pole low-pass (High Damp) into the chain input (Resonance).
// Dry and chain output meet in the bipolar dry/wet law of the Flanger.
//
// Threading: as CR4417FxDsp. Parameter, tempo, rate and state operations run under the instance
// mutex; values reach the audio loop through the event queue. Process / ProcessReplacing run on
// the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/families/LfoEffect.h"

// The running state at the start of the effect area; the history ring follows it. Left and
// right copies always hold the same value.
struct alignas(16) PhaserState
{
    int32_t triangle[2];      // 0: parabolic sine, all bits set: triangle
    float shape[2];           // -1 .. 1
    float damping[2];         // one-pole coefficient of the feedback low-pass, 0 = pass-through
    float resonance[2];       // signed feedback gain (0 while High Damp blocks the feedback)
    float dampedFeedback[2];  // the low-pass states
    float manual;             // 0 .. 1
    uint32_t phase;
    uint32_t phaseOffset;     // of the right channel
    uint32_t phaseIncrement;  // per sample; one wrap of the phase is one cycle
    uint32_t writeIndex;      // entry of the ring, runs backwards
    int32_t allpassStep;      // k: each section reaches k samples back, 1 .. 4
    // The feedback path: two DC blockers in series (LoopDcBlocker.h) that step by k, and the
    // gains that take the resonance and the blockers' means into the chain input
    // (CFx023Dsp::UpdateFeedback). Four lanes each, as the audio loop uses them.
    alignas(16) float loopGain[4];  // of the chain output and the first mean (lanes 0-1), the second mean (2-3)
    float dcRate[4];                // a of both blockers
    float dcKeep[4];                // 1 - a
};

// One entry of the history ring: the chain input and the four section outputs, left and right,
// as the anti-denormal step leaves them, the chain output before that step, which feeds the
// resonance path, and the means the feedback path's two DC blockers take away. The blockers step
// by k as the sections do: the chain's response repeats every rate / k, and so does its DC.
struct PhaserRingEntry
{
    float stage[5][2];  // 0: chain input, 1 .. 4: section outputs
    float chainOut[2];
    float dcMean[4];  // first blocker left, right; second blocker left, right (16-byte aligned)
};

class CFx023Dsp final : public CLfoSweepEffect<CFx023Dsp, PhaserState>
{
public:
    enum OwnParam : int32_t
    {
        kLfoWaveform = kFirstEffectParam,
        kLfoShape,
        kLfoPhase,
        kLfoFreq,  // first of the LFO rate group, to kLfoTimes
        kTempoSync,
        kTempo,
        kBaseNote,
        kLfoTimes,
        kManual,
        kDepth,
        kResonance,
        kHighDamp,
    };
    static const EffectTable kTable;
    static constexpr int kRateSlot = 0;
    static constexpr int kDepthSlot = 1;
    static constexpr int kDepthSmoother = 0;
    static constexpr int kDrySmoother = 1;
    static constexpr float kDryWetDefault = 50.0f;
    static constexpr void (*kFormatRateOffset)(float, char*) = FormatSign3;

    static constexpr uint32_t kRingEntries = 4;
    static constexpr uint32_t kRingMask = kRingEntries - 1;
    // The all-pass coefficient stays this far inside +-1: on the unit circle a section's pole
    // would hold a DC offset (coefficient -1) or a Nyquist tone (+1) for ever.
    static constexpr float kMaxCoefficient = 1.0f - 0x1p-10f;
    // The largest loop gain Resonance reaches (from +-99.5 on). The four sections delay the loop
    // by up to thousands of samples near their transition, and a gain closer to 1 would ring there
    // for minutes after the input stops; the DC blockers take the loop's lowest resonances.
    static constexpr float kMaxLoopGain = 0.995f;
    // The feedback path's blocking follows the loop gain. At ordinary Resonance one DC blocker
    // with its corner here keeps the loop from carrying an offset round and leaves the loop's
    // response as it is: within 0.2 dB from 20 Hz up at Resonance +-40, within 1.1 dB from 40 Hz
    // up at +-90 (at 40 Hz and Manual 80), where the rise below has just begun.
    static constexpr float kGuardCornerHz = 1.0f;
    // Near the largest loop gain the loop delays by tens to thousands of samples, so a single
    // blocker's phase lead meets that lag at a few tens of hertz, where its gain is still close to
    // 1: that makes a resonance of its own (+30 dB at 22 Hz with a 5 Hz corner, Manual 90). There
    // a second blocker joins the first and both corners rise to this one, which keeps everything
    // below 40 Hz within 6 dB of 100 Hz at Resonance +-100 and every Manual.
    static constexpr float kFullBlockingCornerHz = 100.0f;
    // How steeply the blocking rises with the loop gain g: by (|g| / kMaxLoopGain)^this, 0.2 % of
    // the way at Resonance +-90, 6 % at +-95, 40 % at +-98, all of it from +-99.5 on.
    static constexpr double kBlockingPower = 60.0;
    // A change of the Resonance or High Damp queues the damping, the resonance and the loop's
    // gains and blockers, which must land together.
    static constexpr int32_t kMostQueuedStores = 16;

    CFx023Dsp(StateBlock* block, int32_t queueCapacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;

    // Read access to the running state (tests, diagnostics).
    const PhaserState& State() const { return GetRecord(); }

private:
    friend Skeleton;
    template <bool kRegisters>
    struct Stage;
    template <bool kReplacing, bool kRegisters>
    void RunWith(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;

    void InitRecord();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    PhaserRingEntry* Ring() const;

    void UpdateDepth(int32_t sampleOffset);
    void UpdateFeedback(int32_t sampleOffset);
    // a of the feedback path's blockers for a corner at the rate in use, remembered for the last
    // corner, rate and step asked: an effect change asks for the same one several times.
    float BlockerRate(float cornerHz);

    float m_fBlockerCorner = -1.0f;
    float m_fBlockerSampleRate = 0.0f;
    int32_t m_nBlockerStep = 0;
    float m_fBlockerRate = 0.0f;
};
