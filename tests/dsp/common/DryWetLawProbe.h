#pragma once
// A probe effect on the dry/wet law, built on the effect skeleton like any effect; its frame is
// instantiated in DryWetLawProbe.cpp, for the two smoother kinds the law tests use.

#include <cstdint>

#include "DspTestSupport.h"
#include "dsp/CR4417FxEffect.h"
#include "dsp/common/Smoother.h"
#include "dsp/families/DryWetLaw.h"

// A probe effect on the law: the left wet signal is 0 and the right one the clipped input, so the
// left output is the dry gain alone and the right one the sum of both gains.
template <int kSlot, SmootherBias kBias>
class LawProbeDsp final : public CR4417FxEffect<LawProbeDsp<kSlot, kBias>, EmptyRecord>
{
    using Skeleton = CR4417FxEffect<LawProbeDsp<kSlot, kBias>, EmptyRecord>;
    friend Skeleton;

public:
    LawProbeDsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity, EffectTable{}) {}

    void UpdateMix(int32_t sampleOffset) override { QueueDryWetLaw(*this, {kSlot, kBias}, sampleOffset); }

private:
    void DeriveFromRate(float) { UpdateMix(0); }
    void ClearRecordState() { this->m_pBlock->common.fxCurrent[kSlot] = 0.0f; }

    struct Stage
    {
        static constexpr bool kOwnMix = true;
        explicit Stage(LawProbeDsp& fx)
            : cm(fx.m_pBlock->common), B(fx.Bias()), dry(fx.m_pBlock->common.fxCurrent[kSlot]),
              saved(fx.m_pBlock->common.fxCurrent[kSlot])
        {
        }
        const StateBlockCommon& cm;
        float B;
        float dry;
        float& saved;
        void Wet(float& l, float&)
        {
            dry = SmootherStepFor<kBias>(dry, cm.fxCoef[kSlot], cm.fxIncrement[kSlot], B);
            l = 0.0f;
        }
        void Mix(float dl, float dr, float wl, float wr, float m, float& yl, float& yr) const
        {
            yl = DryWetLawMix(wl, m, dl, dry);
            yr = DryWetLawMix(wr, m, dr, dry);
        }
        void Save() { saved = dry; }
    };
};

using FlushedProbe = LawProbeDsp<1, SmootherBias::kFlushed>;
using SubtractedProbe = LawProbeDsp<0, SmootherBias::kSubtracted>;
