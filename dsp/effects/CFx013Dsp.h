#pragma once
// Talking Modulator (effect type 8): the stereo input summed to mono passes four parallel
// state-variable band-passes tuned to the formants of a vowel. Three vowels (Top, Center, Bottom)
// are chosen; a sweep position from 0 (Bottom) over 0.5 (Center) to 1 (Top) blends the filter
// coefficients of neighbouring voices. The position comes from a triangle LFO (free or
// tempo-synchronised), from the Manual Voice Control, or from ZMod slot 0. The four band-pass
// outputs are summed and added equally to both channels; the dry/wet balance follows the law of
// dsp/common/DryWetLaw.h.
//
// Threading: SetParameter, SetTempo, SetSampleRate and the process operations run under the
// plug-in's instance mutex; values reach the audio loop through the event queue. The audio
// operations allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/LfoRateGroup.h"

// The running state at the start of the effect area. Formants 1-4 are the four lanes of each
// group of four.
struct alignas(16) TalkModState
{
    int32_t sweep[4];      // all bits set: the LFO sets the position; 0: the smoothed position
    float bandPass[4];     // filter states
    float lowPass[4];
    float f[3][4];         // frequency coefficients of the Top, Center and Bottom voices
    float q[3][4];         // damping coefficients, likewise
    uint32_t phase;        // LFO phase; one wrap is one cycle
    uint32_t increment;    // per sample
};

class CFx013Dsp final : public CR4417FxDsp
{
public:
    enum Param : int32_t
    {
        kSweepMode = 32,
        kManualVoice = 33,
        kLfoFreq = 34,  // first of the LFO rate group: 34 .. 38
        kTempoSync = 35,
        kTempo = 36,
        kBaseNote = 37,
        kLfoTimes = 38,
        kVoiceTop = 39,
        kVoiceCenter = 40,
        kVoiceBottom = 41,
        kFormantShift = 42,
        kResonance = 43,
        kNumOwnParams = 12
    };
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
    ~CFx013Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;

    // Own values outside 0..1 are taken at the nearer end; NaN is refused (the stored value is
    // returned and nothing changes).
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

    // Read access to the running state (editor, tests).
    const TalkModState& State() const { return *EffectRecord<TalkModState>(); }
    int GetVowel(Voice voice) const { return m_anVowel[voice]; }

private:
    template <bool kSmoothing>
    struct Stage;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing, bool kSmoothing>
    void RunStage(float** inputs, float** outputs, int32_t frames);
    bool SmoothersSettled() const;

    TalkModState* St() const { return EffectRecord<TalkModState>(); }
    void InitMembers();
    void UpdateLfoRate(int32_t sampleOffset, float hostBpm);
    void UpdateVoice(Voice voice, int32_t sampleOffset);
    void UpdatePosition(float position, int32_t sampleOffset);

    LfoRateGroup m_Lfo;
    float m_fManualPosition;  // 0 .. 1
    float m_fZModPosition;    // the last ZMod slot 0 value passed on
    float m_fPosition;        // the position effect smoother 0 moves to
    float m_fResonance;       // 0 .. 1 - 2^-15
    float m_fFormantShift;    // -1 .. 1
    int m_anVowel[3];         // Top, Center, Bottom: 0-4 (A, I, U, E, O)
};
