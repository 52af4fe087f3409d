#pragma once
// SettledStageEffect<Derived, Record>: the base of an effect whose stage steps effect smoothers
// itself (the skeleton runs Stage<true>, or Stage<false> while they rest: see CR4417FxEffect)
// and that shows a ZMod slot's amount as a depth in its target's unit.
//
// Derived supplies, besides what CR4417FxEffect asks for of such a stage:
//   static constexpr float kZModDepths[kNumZModSlots];   a slot's amount spans -depth..+depth of
//                                                        its target (0: the common amount text)
//
// Threading: as CR4417FxEffect.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DspMath.h"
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
};
