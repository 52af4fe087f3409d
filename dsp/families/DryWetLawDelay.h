#pragma once
// DryWetLawDelay<Derived, Record>: what the Multitap, Stereo/Cross and LCR BPM delays share on
// top of SettledStageEffect. Their dry/wet law (DryWetLaw.h) rides the dry gain on effect
// smoother 1, and all their effect smoothers flush after the step; a ZMod slot moves a target
// by up to 100 % of its range; Dry/Wet defaults to the middle, where dry and wet both sit at 0.75.
//
// Derived supplies what SettledStageEffect asks for, without kEffectSmootherBias; its stage
// derives from DryWetLawDelayMix, whose smoother lanes it steps. Its DeriveFromRate ends with
// UpdateMix(0): the coefficients changed, and the base knows nothing of the dry smoother.
//
// Threading: as CR4417FxEffect.

#include <cstdint>

#include "dsp/common/Float4.h"
#include "dsp/families/DryWetLaw.h"
#include "dsp/families/SettledStageEffect.h"

// The own-mix half of a law delay's stage: the law's sum with the dry gain from lane 1 of the
// effect smoothers the stage steps.
struct DryWetLawDelayMix
{
    static constexpr bool kOwnMix = true;

    Float4 smoothers;  // the running effect smoothers; lane 1 is the dry gain

    // The dry gain, for a stage whose smoothers rest for the whole run (kSteadyDryGain).
    float DryGain() const { return smoothers[1]; }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = smoothers[1];
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

template <class Derived, class Record>
class DryWetLawDelay : public SettledStageEffect<Derived, Record>
{
public:
    static constexpr SmootherBias kEffectSmootherBias = SmootherBias::kFlushed;
    static constexpr DryWetDrySmoother kDrySmoother{1, kEffectSmootherBias};

    using SettledStageEffect<Derived, Record>::SettledStageEffect;

    void UpdateMix(int32_t sampleOffset) override { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

    float GetParameterDefault(int32_t index) override
    {
        if (index == kParamDryWet)
            return NormalizeRange(50.0f, 0.0f, 100.0f);
        return CR4417FxDsp::GetParameterDefault(index);
    }

protected:
    // Feedback never reaches a magnitude of 1: 1 - 2^-15.
    static constexpr float kFeedbackLimit = 0.999969482421875f;

    // Effect smoother `smoother` heads for value + the offset of ZMod slot `slot` (its amount
    // spans -100..+100 % of the value's unit range), held to [lo, hi], times `scale`.
    void QueueZModTarget(int smoother, int slot, float value, float lo, float hi, float scale, int32_t sampleOffset)
    {
        const float t = ClampInFloat(this->ZModOffset(slot, 100.0f, 0.01f) + value, lo, hi);
        this->QueueEffectSmootherTarget(smoother, t * scale, sampleOffset, kEffectSmootherBias);
    }

    // The effect smoothers restart from 0, as in a fresh effect, so that a cleared effect runs
    // exactly as a new one after a rate change.
    void ClearEffectSmoothers()
    {
        for (int s = 0; s < Derived::kNumEffectSmoothers; ++s)
            this->m_pBlock->common.fxCurrent[s] = 0.0f;
    }
};
