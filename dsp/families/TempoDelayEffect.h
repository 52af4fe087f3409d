#pragma once
// TempoDelayEffect<Derived, Record>: what the Stereo/Cross and LCR BPM delays share on top of
// DryWetLawDelay: the rows of the tempo, the over state, the damping and the input trim; the
// tempo that the delay lengths follow (their own from 20 BPM, the host's below); the input level
// on effect smoother 0; the damping coefficients; the smoother lanes of their stages; and the
// line behind the record.
//
// Derived supplies, besides what DryWetLawDelay asks for:
//   own indexes kTempo, kOverState, kHighDamp, kLowDamp, kInputTrim (rows made below);
//   static constexpr int kInputLevelZModSlot;  the ZMod slot whose target the input level is
//   static constexpr int kDampChannels;        how many lanes of the record's damping words are used
//   Record fields lowPassCoef[kDampChannels], highPassCoef[kDampChannels], spread[2], writeIndex;
//   void UpdateDelayLengths(int32_t sampleOffset, float hostTempo);   after a tempo change
//   bool IsOver() const;                         a delay was cut to the line ("OVER!!")
//   bool IsBaseNote(int32_t index) const;        the rows shown as note lengths
//   void OnDelayParam(int32_t index, float physical, int32_t sampleOffset);  every other row
//   void FormatDelayParam(int32_t index, float physical, float value, char* text);  every other
//                                                custom text (optional: without it, none)
//
// Threading: as CR4417FxEffect.

#include <cstddef>
#include <cstdint>

#include "dsp/common/DelayDamping.h"
#include "dsp/common/DspText.h"
#include "dsp/common/Float4.h"
#include "dsp/common/TempoDelay.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/DryWetLawDelay.h"

// The shared rows. The tempo and over-state rows have no name: the editor shows them as the
// tempo display and the OVER lamp.
constexpr EffectParamDesc TempoRow() { return Continuous("", "", 19.0f, 400.0f, 19.0f); }
constexpr EffectParamDesc OverStateRow() { return Continuous("", "", 0.0f, 1.0f, 0.0f); }
constexpr EffectParamDesc BaseNoteRow(const char* name, int32_t note)
{
    return Hinted(Stepped(name, "", 2, 9, note, ParamText::kCustom), ParamHint::kNoteName);
}
constexpr EffectParamDesc TimesRow(const char* name, int32_t times)
{
    return Hinted(Stepped(name, "", 1, 16, times, ParamText::kInteger), ParamHint::kCount);
}
constexpr EffectParamDesc FeedbackRow(const char* name, float percent, int8_t zmodSlot)
{
    return Continuous(name, "", -100.0f, 100.0f, percent, ParamText::kSign3d1, zmodSlot);
}
constexpr EffectParamDesc HighDampRow()
{
    return LogTaper(Continuous("High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, ParamText::kHzThru), 20.0f, 20001.0f);
}
constexpr EffectParamDesc LowDampRow()
{
    return LogTaper(Continuous("Low Damp", "Hz", 1.0f, 5300.0f, 1.0f, ParamText::kHz), 1.0f, 5300.0f);
}
constexpr EffectParamDesc InputTrimRow(int8_t zmodSlot)
{
    return Continuous("Input Trim", "", 0.0f, 100.0f, 100.0f, ParamText::kFix3d1, zmodSlot);
}

// The smoother half of a tempo delay's stage: effect smoothers 0..kCount-1 in the lanes of one
// vector (0 the input level, 1 the dry gain, then the feedback gains), all stepped with the
// flush. Lanes past kCount start at 0 and are stepped but never kept.
template <int kCount>
struct TempoDelaySmoothers : DryWetLawDelayMix
{
    StateBlockCommon& cm;
    Float4 B;  // the bias in every lane

    TempoDelaySmoothers(StateBlockCommon& common, float bias)
        : DryWetLawDelayMix{Loaded(common)}, cm(common), B(Splat4(bias))
    {
    }

    static Float4 Loaded(const StateBlockCommon& common)
    {
        const Float4 v = LoadAligned4(common.fxCurrent);
        if constexpr (kCount == 4)
            return v;
        else
            return Select4(Int4{0, 1, 2, 3} < kCount, v, Splat4(0.0f));
    }

    void Step()
    {
        smoothers = SmootherStepFor<SmootherBias::kFlushed>(
            smoothers, LoadAligned4(cm.fxCoef), LoadAligned4(cm.fxIncrement), B);
    }

    void SaveSmoothers() const
    {
        for (int s = 0; s < kCount; ++s)
            cm.fxCurrent[s] = smoothers[s];
    }
};

template <class Derived, class Record>
class TempoDelayEffect : public DryWetLawDelay<Derived, Record>
{
    using Base = DryWetLawDelay<Derived, Record>;

public:
    // The line: 2^18 floats (1 MB) behind the record (StateBlock byte 912 on).
    static constexpr uint32_t kLineFloats = 1u << 18;
    static constexpr size_t kLineOffset = 400;  // within the effect area
    static_assert(sizeof(Record) <= kLineOffset, "the record ends before the line");
    static_assert(kLineOffset % 16 == 0, "the line is aligned");
    static_assert(
        kLineOffset + kLineFloats * sizeof(float) <= kStateBlockEffectAreaSize, "the line fits the effect area");

    using Base::Base;

    void SetTempo(float bpm, int32_t sampleOffset) override
    {
        CR4417FxDsp::SetTempo(bpm, sampleOffset);
        // The tempo itself may still wait in the queue: the lengths take it from the argument.
        Self().UpdateDelayLengths(sampleOffset, bpm);
    }

    // For the editor and the tests.
    float GetTempo() const { return this->StoredPhysical(Derived::kTempo); }  // below 20 the host's
    float GetInputTrim() const { return this->StoredPhysical(Derived::kInputTrim) * 0.01f; }
    float GetHighDamp() const { return this->StoredPhysical(Derived::kHighDamp); }  // Hz
    float GetLowDamp() const { return this->StoredPhysical(Derived::kLowDamp); }    // Hz

protected:
    static constexpr int kLevelSmoother = 0;

    static const EffectParamDesc& Row(int32_t index) { return Derived::kTable.rows[index - kFirstEffectParam]; }

    // The tempo the lengths follow, with the host's tempo as it is after the queued stores.
    float FollowedBpm(float hostTempo) const { return FollowedTempo(GetTempo(), hostTempo); }
    float HostTempo() const { return this->m_pBlock->common.tempo; }
    float* Line() const { return this->template EffectMemory<float>(kLineOffset); }

    // The shared part of a stage: its smoothers, the record and the line with its write position.
    // Queued stores reach the record and the smoother increments between runs of frames, so those
    // are read from the block every frame; the running values live here for the block.
    struct LineStage : TempoDelaySmoothers<Derived::kNumEffectSmoothers>
    {
        Record& st;
        float* line;
        uint32_t writeIndex;

        explicit LineStage(Derived& fx)
            : TempoDelaySmoothers<Derived::kNumEffectSmoothers>(fx.m_pBlock->common, fx.Bias()), st(*fx.Rec()),
              line(fx.Line()), writeIndex(st.writeIndex)
        {
        }

        void SaveLine()
        {
            this->SaveSmoothers();
            st.writeIndex = writeIndex;
        }
    };

    // Every own value back to its default.
    void ResetSharedRows() { this->ResetOwnValues(); }

    // Everything of the shared rows that follows the rate.
    void DeriveSharedFromRate()
    {
        UpdateInputLevelTarget(0);
        UpdateLowPass(0);
        UpdateHighPass(0);
    }

    void OnOwnParam(int32_t index, float x, int32_t sampleOffset) override
    {
        if (index == Derived::kTempo)
            Self().UpdateDelayLengths(sampleOffset, HostTempo());
        else if (index == Derived::kHighDamp)
            UpdateLowPass(sampleOffset);
        else if (index == Derived::kLowDamp)
            UpdateHighPass(sampleOffset);
        else if (index == Derived::kInputTrim)
            UpdateInputLevelTarget(sampleOffset);
        else if (index != Derived::kOverState)  // the over state is shown, not set
        {
            Self().OnDelayParam(index, x, sampleOffset);
        }
    }

    void FormatOwnParam(int32_t index, float x, float value, char* text) override
    {
        if (index == Derived::kTempo)
            FormatBpm(x, text);
        else if (index == Derived::kOverState)
            CopyDspText(text, Self().IsOver() ? "OVER!!" : "----");
        else if (Self().IsBaseNote(index))
            FormatNoteShort(value, text);
        else
            Self().FormatDelayParam(index, x, value, text);
    }

    void FormatDelayParam(int32_t, float, float, char* text) { text[0] = '\0'; }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }

    void UpdateInputLevelTarget(int32_t sampleOffset)
    {
        this->QueueZModTarget(
            kLevelSmoother, Derived::kInputLevelZModSlot, GetInputTrim(), 0.0f, 1.0f, 1.0f, sampleOffset);
    }
    void UpdateLowPass(int32_t sampleOffset)
    {
        const float a = DampLowPassCoef(GetHighDamp(), this->GetSampleRate());
        for (int c = 0; c < Derived::kDampChannels; ++c)
            this->QueueFloatStore(sampleOffset, &this->Rec()->lowPassCoef[c], a);
    }
    void UpdateHighPass(int32_t sampleOffset)
    {
        const float b = DampHighPassCoef(GetLowDamp(), this->GetSampleRate());
        for (int c = 0; c < Derived::kDampChannels; ++c)
            this->QueueFloatStore(sampleOffset, &this->Rec()->highPassCoef[c], b);
    }
};
