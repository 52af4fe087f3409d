#pragma once
// No Effect: the common frame with nothing inserted (W := C).
//
// Threading: as CR4417FxDsp.

#include "dsp/CR4417FxEffect.h"

// The effect stage of an effect that passes its clipped input through.
struct PassThroughStage
{
    PassThroughStage() = default;
    template <class Effect>
    explicit PassThroughStage(Effect&)
    {
    }
    void Wet(float&, float&) {}
    void Save() {}
};

// No Effect keeps nothing in the effect area.
struct Fx000Record
{
};

class CFx000Dsp : public CR4417FxEffect<CFx000Dsp, Fx000Record>
{
public:
    static const EffectTable kTable;

    using Stage = PassThroughStage;

    CFx000Dsp(StateBlock* block, int32_t queueCapacity);

    // The dry/wet ZMod parameters have no name in No Effect.
    void GetParameterName(int32_t index, char* text) override;
};
