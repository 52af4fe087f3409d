#include "dsp/effects/CFx000Dsp.h"

CFx000Dsp::CFx000Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity) {}

CFx000Dsp::~CFx000Dsp() = default;

void CFx000Dsp::Process(float** inputs, float** outputs, int32_t frames)
{
    PassThroughStage stage;
    RunFrame<false>(inputs, outputs, frames, stage);
}

void CFx000Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    PassThroughStage stage;
    RunFrame<true>(inputs, outputs, frames, stage);
}

void CFx000Dsp::GetParameterLabel(int32_t index, char* text)
{
    if (index >= 4 && index <= 7)
        text[0] = '\0';
    else
        CR4417FxDsp::GetParameterLabel(index, text);
}

void CFx000Dsp::GetParameterName(int32_t index, char* text)
{
    if (index >= 4 && index <= 7)
        text[0] = '\0';
    else
        CR4417FxDsp::GetParameterName(index, text);
}
