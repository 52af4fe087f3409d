/*
 * Gives No Effect an empty parameter table and blanks the dry/wet ZMod parameter names, passing
 * every other name to CR4417FxDsp.
 */
#include "dsp/effects/CFx000Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

// No own parameters and no ZMod targets.
const EffectTable CFx000Dsp::kTable = {};

CFx000Dsp::CFx000Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity) {}

void CFx000Dsp::GetParameterName(int32_t index, char* text)
{
    // The range is inclusive, covering the source and value parameters and any between them.
    if (index >= kParamDryWetZModSource && index <= kParamDryWetZModValue)
        text[0] = '\0';
    else
        CR4417FxDsp::GetParameterName(index, text);
}

template class CR4417FxEffect<CFx000Dsp, Fx000Record>;
