#pragma once
// Talking Modulator (effect type 8): the stereo input summed to mono passes four parallel
// state-variable band-passes tuned to the formants of a vowel. Three vowels (Top, Center, Bottom)
// are chosen; a sweep position from 0 (Bottom) over 0.5 (Center) to 1 (Top) blends the filter
// coefficients of neighbouring voices. The position comes from a triangle LFO (free or
// tempo-synchronised), from the Manual Voice Control, or from ZMod slot 0. The four band-pass
// outputs are summed and added equally to both channels; the dry/wet balance follows the law of
// dsp/families/DryWetLaw.h.
//
// Threading: as CR4417FxDsp. Parameter, tempo, rate and state operations run under the instance
// mutex; values reach the audio loop through the event queue. Process / ProcessReplacing run on
// the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/families/LfoEffect.h"

// The running state at the start of the effect area. Formants 1-4 are the four lanes of each
// group of four.
struct alignas(16) TalkModState
{
    int32_t sweep[4];   // all bits set: the LFO sets the position; 0: the smoothed position
    float bandPass[4];  // filter states
    float lowPass[4];
    float f[3][4];            // frequency coefficients of the Top, Center and Bottom voices
    float q[3][4];            // damping coefficients, likewise
    uint32_t phase;           // LFO phase; one wrap is one cycle
    uint32_t phaseIncrement;  // per sample
};

class CFx013Dsp final : public CLfoEffect<CFx013Dsp, TalkModState>
{
public:
    static constexpr int32_t kMostQueuedStores = 24;  // the largest change: every voice's coefficients
    enum OwnParam : int32_t
    {
        kSweepMode = kFirstEffectParam,
        kManualVoice,
        kLfoFreq,  // first of the LFO rate group, to kLfoTimes
        kTempoSync,
        kTempo,
        kBaseNote,
        kLfoTimes,
        kVoiceTop,
        kVoiceCenter,
        kVoiceBottom,
        kFormantShift,
        kResonance,
    };
    static const EffectTable kTable;
    // ZMod slot 0 sets the position, slot 1 moves the LFO rate.
    static constexpr int kPositionSlot = 0;
    static constexpr int kRateSlot = 1;
    // Effect smoothers 0 (the position) and 1 (the law's dry gain), stepped by the stage.
    static constexpr int kNumEffectSmoothers = 2;
    static constexpr SmootherBias kEffectSmootherBias = SmootherBias::kSubtracted;
    static constexpr void (*kFormatRateOffset)(float, char*) = FormatSign3d1;

    enum Voice : int
    {
        kTop = 0,
        kCenter = 1,
        kBottom = 2,
    };
    static constexpr int kNumVowels = 5;  // A, I, U, E, O
    static constexpr int kNumFormants = 4;
    // Formant centre frequencies (Hz) and bandwidth factors of each vowel.
    static const float kFormantHz[kNumVowels][kNumFormants];
    static const float kBandwidth[kNumVowels][kNumFormants];

    CFx013Dsp(StateBlock* block, int32_t queueCapacity);

    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void UpdateMix(int32_t sampleOffset) override;

    // Read access to the running state (editor, tests).
    const TalkModState& State() const { return GetRecord(); }
    int GetVowel(Voice voice) const { return StoredStep(kVoiceTop + voice); }

private:
    friend Skeleton;
    template <bool kSmoothing>
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void OnZModChanged(int slot, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    void UpdateVoice(Voice voice, int32_t sampleOffset);
    void UpdatePosition(float position, int32_t sampleOffset);

    // The Manual Voice Control and ZMod slot 0 share the position: whichever changed last set
    // it, so it is state of its own rather than either stored value.
    float m_fZModPosition;  // the last ZMod slot 0 value passed on
    float m_fPosition;      // the position effect smoother 0 moves to
};
