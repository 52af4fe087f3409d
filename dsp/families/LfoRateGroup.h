#pragma once
// The LFO of the modulation effects: its rate group (LFO Freq, Tempo Sync, the tempo setting with
// "MIDI" below 20 BPM, Base Note, LFO Times), the unsigned 32-bit phase whose wrap is one cycle,
// the right channel's phase offset and the two waveforms read from a phase.
//
// An effect numbers the five group parameters consecutively from its LFO Freq index, lists the
// five rows below in its own parameter table from LFO Freq on (LFO Freq names the rate ZMod slot
// as its target) and derives from CLfoEffect (dsp/families/LfoEffect.h), which hands the group's
// values to Set, queues the phase increment after every change (of the group, the rate slot, the
// host tempo, the sample rate) and serves the texts no row can say.
// All members run on the thread holding the instance mutex; nothing here touches audio state.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/Float4.h"

constexpr float kLfoFreqKnobMin = 1.0f;
constexpr float kLfoFreqKnobMax = 230.0f;
inline constexpr const char* kLfoOffOnTexts[] = {"Off", "On"};
// The knob reads as the rate it gives (LfoRateGroup::Display); `rateSlot` is the ZMod slot that
// moves the rate.
constexpr EffectParamDesc LfoFreqRow(float defaultKnob, int8_t rateSlot)
{
    return Continuous("LFO Freq", "Hz", kLfoFreqKnobMin, kLfoFreqKnobMax, defaultKnob, ParamText::kCustom, rateSlot);
}
constexpr EffectParamDesc kLfoTempoSyncRow = Switch("Tempo Sync", kLfoOffOnTexts);
// No name: the tempo setting has no control; programs store it and hosts may automate it.
constexpr EffectParamDesc kLfoTempoRow = Continuous("", "", 19.0f, 400.0f, 19.0f);
// The note texts of LfoRateGroup::Display, or step texts of the effect's own.
constexpr EffectParamDesc LfoBaseNoteRow(const char* const* stepTexts = nullptr)
{
    return Hinted(Stepped("Base Note", "", 2, 9, 6, stepTexts ? ParamText::kStepTexts : ParamText::kCustom, stepTexts),
        ParamHint::kNoteName);
}
constexpr EffectParamDesc kLfoTimesRow =
    Hinted(Stepped("LFO Times", "", 1, 16, 1, ParamText::kInteger), ParamHint::kCount);

// The free rate range in hertz.
constexpr float kLfoMinRateHz = 0.02f;
constexpr float kLfoMaxRateHz = 20.0f;
// Tempo settings below this follow the host tempo.
constexpr float kLfoHostTempoBelow = 20.0f;

class LfoRateGroup
{
public:
    enum Member : int
    {
        kFreq = 0,
        kTempoSync = 1,
        kTempo = 2,
        kBaseNote = 3,
        kTimes = 4,
        kMemberCount = 5
    };

    // The members as the rows' defaults give them, with the effect's LFO Freq knob default.
    explicit LfoRateGroup(float defaultFreqKnob) { Reset(defaultFreqKnob); }
    void Reset(float defaultFreqKnob);

    // Stores a member from its value in its row's unit (the knob, 0 / 1, the tempo, the note's
    // step, the count), as the effect base hands it on.
    void Set(Member member, float physical);

    // The LFO rate in hertz. Synchronised: the tempo setting from 20 BPM up, else hostBpm, as
    // `times` notes of the base note per cycle, unclamped (0 for a tempo of 0 or a non-finite
    // one). Free: the LFO Freq curve moved by the rate ZMod slot (its amount parameter and its
    // bipolar value), clamped to 0.02 .. 20 Hz.
    float RateHz(float hostBpm, float zmodAmount, float zmodBipolar) const;

    // The value texts of the members whose rows say no rule (LFO Freq, the tempo, the note).
    static void Display(Member member, float value, char* text);
    // The rate offset in hertz that a ZMod amount parameter gives at full modulation.
    static float ZModRateOffsetHz(float amountValue);

    bool TempoSync() const { return m_bTempoSync; }
    float Tempo() const { return m_fTempo; }
    int NoteIndex() const { return m_nNoteIndex; }
    int Times() const { return m_nTimes; }
    float FreqKnob() const { return m_fFreqKnob; }

private:
    bool m_bTempoSync;
    float m_fTempo;     // BPM, 19 .. 400
    int m_nNoteIndex;   // into NoteFactor, 2 .. 9
    int m_nTimes;       // notes per cycle, 1 .. 16
    float m_fFreqKnob;  // physical LFO Freq value, 1 .. 230
};

// Per-sample increment of a 32-bit phase for which one wrap is one cycle:
// trunc(2^31 / (fs / 2) x rate). The product is held below 2^31 (a rate below fs / 2) before
// the conversion; a negative or non-finite rate, or a sample rate of 0 or below, gives 0.
uint32_t LfoPhaseIncrement(float rateHz, float sampleRate);

// The right channel's phase offset for an L-R phase of `degrees`: -degrees / 360 of a cycle,
// trunc(degrees x -0.0055555557 x 2^31) taken in 64 bits and wrapped to 32, so +180 and -180
// both give 2^31 (read signed, -2^31) and angles beyond a half turn wrap like phases.
uint32_t LfoPhaseOffset(float degrees);

// The phase read as a signed 32-bit value times 2^-31: -1 .. 1, 0 at phase 0.
inline float LfoSigned(uint32_t phase) { return static_cast<float>(static_cast<int32_t>(phase)) * 0x1p-31f; }

// The two waveforms of a signed phase p, both from 0 to 1. Triangle: |p|, 0 at phase 0 and 1
// half-way round. Parabolic sine: (|p| - 1) x p x 2 + 0.5, 0.5 at p = 0 and +-1, 1 at p = -0.5,
// 0 at p = 0.5. triangleMask is 0 (sine) or all bits set (triangle); the choice is a select,
// not a branch.
inline float LfoWave(float p, int32_t triangleMask)
{
    const float a = p < 0.0f ? -p : p;
    const float sine = (a - 1.0f) * p * 2.0f + 0.5f;
    return triangleMask ? a : sine;
}

// LfoWave(LfoSigned(phase), triangleMask) in every lane. Written with the SSE operations: the
// integer-vector select measured 4 % slower in the Phaser's loop.
inline Float4 LfoWave4(__m128i phase, __m128i triangleMask)
{
    const Float4 p = _mm_cvtepi32_ps(phase) * Splat4(0x1p-31f);
    const Float4 a = Abs4(p);
    const Float4 sine = (a - Splat4(1.0f)) * p * Splat4(2.0f) + Splat4(0.5f);
    const __m128 m = _mm_castsi128_ps(triangleMask);
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, sine));
}

// The sweep depth of the LFO effects: the depth 0 .. 1 through three lines, (0.4, 1/7),
// (0.8, 3/7) and (1, 1), so that the lower half of the knob gives fine depths.
inline float LfoDepthCurve(float d)
{
    if (d < 0.4f)
        return d * 0.35714287f;
    if (d < 0.8f)
        return d * 0.71428573f - 0.14285715f;
    return d * 2.857143f - 1.8571428f;
}
