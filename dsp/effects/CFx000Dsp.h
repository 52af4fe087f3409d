#pragma once
// No Effect: the common frame with nothing inserted (W := C).

#include "dsp/CR4417FxDsp.h"

// The effect stage of an effect that passes its clipped input through.
struct PassThroughStage
{
    void Wet(float&, float&) {}
};

class CFx000Dsp : public CR4417FxDsp
{
public:
    CFx000Dsp(StateBlock* block, int32_t queueCapacity);
    ~CFx000Dsp() override;

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    // The dry/wet ZMod source and amount and the unused 7 are hidden in No Effect.
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterName(int32_t index, char* text) override;
};
