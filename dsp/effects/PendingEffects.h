#pragma once
// The effect classes whose own processing has not been written yet. Each runs the common frame
// with its effect stage passing the input through, so that every effect type can be chosen,
// stored and switched already. An effect moves to its own file pair when its processing lands.

#include "dsp/effects/CFx000Dsp.h"

class CFxPassThroughDsp : public CR4417FxDsp
{
public:
    using CR4417FxDsp::CR4417FxDsp;

    void Process(float** inputs, float** outputs, int32_t frames) override
    {
        PassThroughStage stage;
        RunFrame<false>(inputs, outputs, frames, stage);
    }
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        PassThroughStage stage;
        RunFrame<true>(inputs, outputs, frames, stage);
    }
};

#define NUVQ_PENDING_EFFECT(Name)                   \
    class Name final : public CFxPassThroughDsp     \
    {                                               \
    public:                                         \
        using CFxPassThroughDsp::CFxPassThroughDsp; \
    }

NUVQ_PENDING_EFFECT(CFx002Dsp);  // Dyna Compressor
NUVQ_PENDING_EFFECT(CFx006Dsp);  // OverDrive/Hi.Gain + Wah
NUVQ_PENDING_EFFECT(CFx011Dsp);  // Exciter/Enhancer
NUVQ_PENDING_EFFECT(CFx999Dsp);  // Vandrix Ensemble
NUVQ_PENDING_EFFECT(CFx044Dsp);  // Stereo/Cross Delay
NUVQ_PENDING_EFFECT(CFx049Dsp);  // LCR BPM Delay
NUVQ_PENDING_EFFECT(CFx052Dsp);  // Reverb-Hall
NUVQ_PENDING_EFFECT(CFx053Dsp);  // Reverb-Smooth Hall
NUVQ_PENDING_EFFECT(CFx054Dsp);  // Reverb-Wet Plate
NUVQ_PENDING_EFFECT(CFx055Dsp);  // Reverb-Dry Plate

#undef NUVQ_PENDING_EFFECT
