// The 64 parameters: the store with its special indexes, the reads and the texts the host sees.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"

namespace
{
constexpr int32_t kBackgroundSteps = 6;
constexpr int32_t kMidiChannelSteps = 17;
}  // namespace

void CR4417FxVst::SetParameter(VstInt32 index, float value, VstInt32 sampleOffset)
{
    if (index < 0 || index > 63)
        return;
    CInstanceLock lock(m_pMutex);
    if (!(value >= 0.0f))
        value = 0.0f;  // below 0, and NaN
    if (value > 1.0f)
        value = 1.0f;

    CR4417FxVstEditor* e = FxEditor();
    switch (index)
    {
    case 0:
        SetBypass(value, sampleOffset);
        return;
    case 9:
        if (m_bHostIsVintraCell)
            m_SavedProgram = m_EditBuffer;
        return;
    case 11:
        if (m_bHostIsVintraCell)
            SetMidiChannel(ValueToStep(value, kMidiChannelSteps, -1));
        return;
    case 12:
        return;
    case 13:
        if (m_bHostIsVintraCell)
            SetBackground(value);
        return;
    case 15:
        SetFxType(value);
        return;
    default:
        break;
    }

    if (m_bParamsApplied)
        value = m_pCurDsp->SetParameter(index, value, sampleOffset);
    m_EditBuffer.param[index] = value;
    if (value != m_SavedProgram.param[index])
        SetModified(true);
    if (e)
        e->OnParameterChanged(index, value);
}

void CR4417FxVst::SetBypass(float value, VstInt32 sampleOffset)
{
    const float v = value >= 0.5f ? 1.0f : 0.0f;
    m_pCurDsp->SetParameter(0, m_fForcedBypass > 0.0f ? 1.0f : v, sampleOffset);
    if (CR4417FxVstEditor* e = FxEditor())
        e->OnParameterChanged(0, v);
    m_EditBuffer.param[0] = v;
}

void CR4417FxVst::SetBackground(float value)
{
    const float v = NormalizeRange(static_cast<float>(ValueToStepTrunc(value, kBackgroundSteps, 0)), 0.0f, 5.0f);
    m_EditBuffer.param[13] = v;
    if (CR4417FxVstEditor* e = FxEditor())
        e->OnParameterChanged(13, v);
}

float CR4417FxVst::GetParameter(VstInt32 program, VstInt32 index)
{
    if (index < 0 || index > 63)
        return 0.0f;
    if (index == 11)
        return StepToValue(m_nMidiChannel, kMidiChannelSteps, -1);
    if (program < 0 || program >= kNumPrograms)
        return m_EditBuffer.param[index];
    if (program == getProgram())
        return m_SavedProgram.param[index];
    return m_Bank.program[program].param[index];
}

bool CR4417FxVst::canParameterBeAutomated(VstInt32 index)
{
    return !(index == 15 || index == 16 || index == 20 || index == 24 || index == 28);
}

bool CR4417FxVst::string2parameter(VstInt32 index, char* text) { return m_pCurDsp->String2Parameter(index, text); }

void CR4417FxVst::getParameterLabel(VstInt32 index, char* label)
{
    label[0] = '\0';
    if (index >= 0 && index < 64)
        m_pCurDsp->GetParameterLabel(index, label);
}

void CR4417FxVst::getParameterName(VstInt32 index, char* text)
{
    text[0] = '\0';
    if (index >= 0 && index < 64)
        m_pCurDsp->GetParameterName(index, text);
}

void CR4417FxVst::getParameterDisplay(VstInt32 index, char* text)
{
    text[0] = '\0';
    if (index < 0 || index > 63)
        return;
    const EffectTypeInfo* info = EffectInfoOf(m_EditBuffer.effectCode);
    switch (index)
    {
    case 10:
        if (info)
            std::snprintf(text, kDspTextSize, "%s", info->longName);
        return;
    case 13:
        return;  // the skin has no text
    case 14:
        std::snprintf(text, kDspTextSize, "%s", "Generic PPC");
        return;
    case 15:
        if (info)
            std::snprintf(text, kDspTextSize, "%s", info->displayCode);
        return;
    default:
        m_pCurDsp->GetParameterDisplay(index, text, m_EditBuffer.param[index]);
        return;
    }
}
