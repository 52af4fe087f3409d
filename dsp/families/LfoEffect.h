#pragma once
// The layers between the effect skeleton and the effects with the LFO of LfoRateGroup.h.
//
// CLfoEffect<Derived, Record>: the rate group. Derived numbers the group's five rows from its
// kLfoFreq index, names the ZMod slot that moves the rate as kRateSlot (and in LFO Freq's row),
// chooses the text of that slot's amount as kFormatRateOffset, and keeps `uint32_t
// phaseIncrement` in its record. Its OnOwnParam hands the group's indexes to OnLfoParam, its
// FormatOwnParam (if it has one) to FormatLfoParam, its ResetDerived (if it has one: this class's
// resets the own values and the LFO) calls ResetLfo and its DeriveFromRate UpdateLfoRate(0, tempo).
//
// CLfoSweepEffect<Derived, Record>: what the Flanger and the Phaser share on top: the LFO's
// Waveform, Shape and L-R Phase (the record's triangle[2], shape[2] and phaseOffset), the
// bipolar dry/wet law on effect smoother Derived::kDrySmoother with Dry/Wet defaulting to
// Derived::kDryWetDefault, and the High Damp pole. Their stages build on SweepStage.
//
// Threading: as CR4417FxDsp; everything here runs under the instance mutex except SweepStage,
// which runs on the audio thread, allocates nothing and calls no host callback.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/BipolarMix.h"
#include "dsp/families/LfoRateGroup.h"

template <class Derived, class Record>
class CLfoEffect : public CR4417FxEffect<Derived, Record>
{
public:
    CLfoEffect(StateBlock* block, int32_t queueCapacity)
        : CR4417FxEffect<Derived, Record>(block, queueCapacity), m_Lfo(FreqRow().defaultValue)
    {
        // The rate slot's amount is a rate offset in hertz.
        static constexpr const char* kUnits[kNumZModSlots] = {Derived::kRateSlot == 0 ? "Hz" : nullptr,
            Derived::kRateSlot == 1 ? "Hz" : nullptr, Derived::kRateSlot == 2 ? "Hz" : nullptr,
            Derived::kRateSlot == 3 ? "Hz" : nullptr};
        this->SetZModAmountUnits(kUnits);
    }

    void SetTempo(float bpm, int32_t sampleOffset) override
    {
        CR4417FxDsp::SetTempo(bpm, sampleOffset);
        // The tempo word may be written only at sampleOffset: the rate takes the new tempo itself.
        UpdateLfoRate(sampleOffset, bpm);
    }

    void GetParameterDisplay(int32_t index, char* text, float value) override
    {
        if (index == ZModAmountParam(Derived::kRateSlot))
            Derived::kFormatRateOffset(LfoRateGroup::ZModRateOffsetHz(value), text);
        else
            CR4417FxDsp::GetParameterDisplay(index, text, value);
    }

protected:
    static constexpr bool InLfoGroup(int32_t index)
    {
        return index >= Derived::kLfoFreq && index < Derived::kLfoFreq + LfoRateGroup::kMemberCount;
    }

    // True for an index of the group: its value is taken and the rate queued at the offset.
    bool OnLfoParam(int32_t index, float physical, int32_t sampleOffset)
    {
        if (!InLfoGroup(index))
            return false;
        m_Lfo.Set(static_cast<LfoRateGroup::Member>(index - Derived::kLfoFreq), physical);
        UpdateLfoRate(sampleOffset, this->m_pBlock->common.tempo);
        return true;
    }

    // True for an index of the group whose row leaves the text to the effect.
    static bool FormatLfoParam(int32_t index, float value, char* text)
    {
        if (!InLfoGroup(index))
            return false;
        LfoRateGroup::Display(static_cast<LfoRateGroup::Member>(index - Derived::kLfoFreq), value, text);
        return true;
    }

    // An effect whose only custom rows are the group's keeps this; one with custom rows of its
    // own overrides it and asks FormatLfoParam first.
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override
    {
        if (!FormatLfoParam(index, value, text))
            CR4417FxDsp::FormatOwnParam(index, physical, value, text);
    }

    void ResetLfo() { m_Lfo.Reset(FreqRow().defaultValue); }

    // Every own value and the LFO back to their defaults.
    void ResetDerived()
    {
        this->ResetOwnValues();
        ResetLfo();
    }

    void UpdateLfoRate(int32_t sampleOffset, float hostBpm)
    {
        const StateBlockCommon& cm = this->m_pBlock->common;
        const float hz = m_Lfo.RateHz(hostBpm, cm.zmodAmount[Derived::kRateSlot], cm.zmodBipolar[Derived::kRateSlot]);
        this->QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&this->Rec()->phaseIncrement),
            static_cast<int32_t>(LfoPhaseIncrement(hz, this->GetSampleRate())));
    }

    LfoRateGroup m_Lfo;

private:
    static constexpr const EffectParamDesc& FreqRow()
    {
        return Derived::kTable.rows[Derived::kLfoFreq - kFirstEffectParam];
    }
};

inline constexpr const char* kLfoWaveformTexts[] = {"Triangle", "Sine"};
constexpr EffectParamDesc kLfoWaveformRow = Switch("LFO Waveform", kLfoWaveformTexts);
constexpr EffectParamDesc kLfoShapeRow = Continuous("LFO Shape", "", -100.0f, 100.0f, -50.0f, ParamText::kSign3d1);
constexpr EffectParamDesc LfoPhaseRow(float defaultDegrees)
{
    return Continuous("LFO L-R Phase", "", -180.0f, 180.0f, defaultDegrees, ParamText::kSign3d1);
}
// Reads "Thru " above 20 kHz (the low-pass is left out there).
constexpr float kHighDampThruHz = 20000.0f;
constexpr EffectParamDesc HighDampRow(float minimumHz)
{
    return LogTaper(Continuous("High Damp", "Hz", minimumHz, 20001.0f, 20001.0f, ParamText::kHzThru), 20.0f, 20001.0f);
}

// The pole k of the feedback low-pass y := x + (y - x) k at a High Damp corner: 0 (pass-through)
// above 20 kHz, `noRate` before a sample rate is known, else e^(-2 pi corner / rate).
inline float HighDampPole(float hz, float sampleRate, float noRate)
{
    if (hz > kHighDampThruHz)
        return 0.0f;
    return sampleRate > 0.0f ? static_cast<float>(OnePolePole(hz, sampleRate)) : noRate;
}

template <class Derived, class Record>
class CLfoSweepEffect : public CLfoEffect<Derived, Record>
{
public:
    using CLfoEffect<Derived, Record>::CLfoEffect;

    // Dry/Wet is bipolar here: its default lies on the range -100 .. 100.
    float GetParameterDefault(int32_t index) override
    {
        if (index == kParamDryWet)
            return NormalizeRange(Derived::kDryWetDefault, -100.0f, 100.0f);
        return CR4417FxDsp::GetParameterDefault(index);
    }

    void GetParameterDisplay(int32_t index, char* text, float value) override
    {
        if (index == kParamDryWet)
        {
            text[0] = '\0';
            FormatSignedDryWet(value, text);
            return;
        }
        CLfoEffect<Derived, Record>::GetParameterDisplay(index, text, value);
    }

    void UpdateMix(int32_t sampleOffset) override { QueueBipolarMix(*this, Derived::kDrySmoother, sampleOffset); }

protected:
    // True for the LFO's Waveform, Shape and L-R Phase.
    bool OnSweepParam(int32_t index, float physical, int32_t sampleOffset)
    {
        Record& s = *this->Rec();
        switch (index)
        {
        case Derived::kLfoWaveform:
            for (int ch = 0; ch < 2; ++ch)
                this->QueueIntStore(sampleOffset, &s.triangle[ch], physical != 0.0f ? 0 : -1);
            return true;
        case Derived::kLfoShape:
            this->QueueFloatStoreBoth(sampleOffset, s.shape, physical * 0.01f);
            return true;
        case Derived::kLfoPhase:
            this->QueueIntStore(sampleOffset, reinterpret_cast<int32_t*>(&s.phaseOffset),
                static_cast<int32_t>(LfoPhaseOffset(physical)));
            return true;
        default:
            return false;
        }
    }
};

// The part of the Flanger's and the Phaser's stages that is the same: the LFO's two channel
// waves and the dry gain of the bipolar law. Queued stores reach the record and the smoother
// increments between runs of frames, so those are read from the block every frame; the running
// values live here for the block.
template <class Record, int kDrySmoother>
struct SweepStage
{
    static constexpr bool kOwnMix = true;

    const Record& st;
    const StateBlockCommon& cm;
    float B;
    float dryGain;
    uint32_t phase;

    SweepStage(const Record& record, const StateBlockCommon& common, float bias)
        : st(record), cm(common), B(bias), dryGain(common.fxCurrent[kDrySmoother]), phase(record.phase)
    {
    }

    void SaveSweep(Record& record, StateBlockCommon& common) const
    {
        common.fxCurrent[kDrySmoother] = dryGain;
        record.phase = phase;
    }

    // The next frame's LFO wave of both channels, the right one at its phase offset (0 .. 1).
    Float4 NextWave()
    {
        phase += st.phaseIncrement;
        const __m128i channelPhase =
            _mm_setr_epi32(static_cast<int32_t>(phase), static_cast<int32_t>(phase + st.phaseOffset), 0, 0);
        return LfoWave4(channelPhase, LoadIntPair(st.triangle));
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr)
    {
        dryGain = SmootherStepFor<SmootherBias::kSubtracted>(
            dryGain, cm.fxCoef[kDrySmoother], cm.fxIncrement[kDrySmoother], B);
        yl = dryGain * dl + wetGain * wl;
        yr = dryGain * dr + wetGain * wr;
    }
};
