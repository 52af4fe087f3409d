#pragma once
// SettledStageEffect<Derived, Record>: the skeleton for an effect whose stage steps effect
// smoothers itself. Each host block runs Stage<true>, which steps them, or, when they rest on
// their fixed points for the whole block (a step would not change a bit), Stage<false>, which
// leaves the steps out. It also shows a ZMod slot's amount as a depth in its target's unit.
//
// Derived supplies, besides what CR4417FxEffect asks for (but no Stage of its form):
//   static constexpr int kNumEffectSmoothers;            effect smoothers 0..n-1, stepped by the stage
//   static constexpr SmootherBias kEffectSmootherBias;   the way the stage steps them
//   static constexpr float kZModDepths[kNumZModSlots];   a slot's amount spans -depth..+depth of
//                                                        its target (0: the common amount text)
//   template <bool kSmoothing> struct Stage { explicit Stage(Derived&); void Wet(float&, float&);
//                                             void Save(); ... };
// and befriends this class as it does the skeleton.
//
// Threading: as CR4417FxEffect.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"

template <class Derived, class Record>
class SettledStageEffect : public CR4417FxEffect<Derived, Record>
{
public:
    using CR4417FxEffect<Derived, Record>::CR4417FxEffect;

    void GetParameterDisplay(int32_t index, char* text, float value) override
    {
        const ZModParamRef zmod = ZModParamOf(index);
        if (zmod.role == ZModRole::kAmount && Derived::kZModDepths[zmod.slot] != 0.0f)
        {
            const float depth = Derived::kZModDepths[zmod.slot];
            FormatSign3(DenormalizeRange(value, -depth, depth), text);
            return;
        }
        CR4417FxDsp::GetParameterDisplay(index, text, value);
    }

protected:
    friend CR4417FxEffect<Derived, Record>;

    // Audio thread: the skeleton's Process and ProcessReplacing land here.
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames)
    {
        if (this->EffectSmoothersSettled(Derived::kNumEffectSmoothers, Derived::kEffectSmootherBias))
            RunStage<kReplacing, false>(inputs, outputs, frames);
        else
            RunStage<kReplacing, true>(inputs, outputs, frames);
    }

private:
    // Flattened: with the frame inlined the stage is a local whose running values stay in
    // registers from frame to frame, instead of a round trip through memory on every recursion.
    template <bool kReplacing, bool kSmoothing>
    __attribute__((flatten)) void RunStage(float** inputs, float** outputs, int32_t frames)
    {
        typename Derived::template Stage<kSmoothing> stage(static_cast<Derived&>(*this));
        this->template RunFrame<kReplacing>(inputs, outputs, frames, stage);
        stage.Save();
    }
};
