// The 64 parameters: the store with its special indexes, the reads and the texts the host sees.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"

namespace
{
constexpr int32_t kBackgroundSteps = 6;
constexpr int32_t kMidiChannelSteps = 17;
}  // namespace

void CR4417FxVst::SetParameter(VstInt32 index, float value, VstInt32 sampleOffset)
{
    // A NaN says nothing about where the parameter should be: it is refused, so that the
    // parameter and everything it would switch (the effect type, a program's values) keep their
    // state. Infinities and other values beyond the range are clamped, and a negative zero is
    // held as 0, the one form of the value that chunks carry.
    if (index < 0 || index >= kNumParams || std::isnan(value))
        return;
    CInstanceLock lock(m_pMutex);
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;

    CR4417FxEditorMailbox* e = FxEditor();
    switch (index)
    {
    case kParamBypass:
        SetBypass(value, sampleOffset);
        return;
    case kParamCommitProgram:
        if (m_bHostIsVintraCell)
            m_SavedProgram = m_EditBuffer;
        return;
    case kParamMidiChannel:
        if (m_bHostIsVintraCell)
            SetMidiChannel(ValueToStep(value, kMidiChannelSteps, -1));
        return;
    case kParamUnused12:
        return;
    case kParamBackground:
        if (m_bHostIsVintraCell)
            SetBackground(value);
        return;
    case kParamFxType:
        SetFxType(value);
        return;
    default:
        break;
    }

    if (m_bParamsApplied)
        value = CurDsp()->SetParameter(index, value, sampleOffset);
    // The effect may put a pushed value on its grid (a step, a switch): that is no edit. Where
    // the edit buffer held the saved copy's value, the saved copy takes the value as the effect
    // holds it, so the program stays unmodified and saving it and loading it back changes
    // nothing, also when the push comes only at the end of an effect change's fade-out.
    // Nor does a push decide the modified flag: it gives the effect what the edit buffer already
    // holds, and whoever filled the edit buffer (a bank's stored flag, a program selection) has
    // set the flag. Otherwise a push at the end of a fade-out or on resume would turn a program
    // loaded as unmodified into a modified one, depending on which effect played before.
    if (m_bPushingEditBuffer && m_EditBuffer.param[index] == m_SavedProgram.param[index])
        m_SavedProgram.param[index] = value;
    m_EditBuffer.param[index] = value;
    if (!m_bPushingEditBuffer && !m_bResendingControllers && value != m_SavedProgram.param[index])
        SetModified(true);
    if (e)
        e->OnParameterChanged(index, value);
}

void CR4417FxVst::SetBypass(float value, VstInt32 sampleOffset)
{
    const float v = value >= 0.5f ? 1.0f : 0.0f;
    CurDsp()->SetParameter(kParamBypass, m_fForcedBypass > 0.0f ? 1.0f : v, sampleOffset);
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnParameterChanged(kParamBypass, v);
    m_EditBuffer.param[kParamBypass] = v;
}

void CR4417FxVst::SetBackground(float value)
{
    const float v = NormalizeRange(static_cast<float>(ValueToStepTrunc(value, kBackgroundSteps, 0)), 0.0f, 5.0f);
    m_EditBuffer.param[kParamBackground] = v;
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnParameterChanged(kParamBackground, v);
}

float CR4417FxVst::GetParameter(VstInt32 program, VstInt32 index)
{
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    if (index == kParamMidiChannel)
        return StepToValue(m_nMidiChannel, kMidiChannelSteps, -1);
    if (program < 0 || program >= kNumPrograms)
        return m_EditBuffer.param[index];
    if (program == getProgram())
        return m_SavedProgram.param[index];
    return m_Bank.program[program].param[index];
}

bool CR4417FxVst::canParameterBeAutomated(VstInt32 index)
{
    // The effect type and the ZMod sources are choices, not values to ramp.
    return !(index == kParamFxType || ZModParamOf(index).role == ZModRole::kSource);
}

bool CR4417FxVst::string2parameter(VstInt32 index, char* text) { return CurDsp()->String2Parameter(index, text); }

void CR4417FxVst::getParameterLabel(VstInt32 index, char* label)
{
    CheckLiveRead("getParameterLabel");
    label[0] = '\0';
    if (index >= 0 && index < kNumParams)
        CurDsp()->GetParameterLabel(index, label);
}

void CR4417FxVst::getParameterName(VstInt32 index, char* text)
{
    CheckLiveRead("getParameterName");
    text[0] = '\0';
    if (index >= 0 && index < kNumParams)
        CurDsp()->GetParameterName(index, text);
}

void CR4417FxVst::getParameterDisplay(VstInt32 index, char* text)
{
    CheckLiveRead("getParameterDisplay");
    text[0] = '\0';
    if (index < 0 || index >= kNumParams)
        return;
    const EffectTypeInfo* info = EffectInfoOf(m_EditBuffer.effectCode);
    switch (index)
    {
    case kParamEffectName:
        if (info)
            std::snprintf(text, kDspTextSize, "%s", info->longName);
        return;
    case kParamBackground:
        return;  // the skin has no text
    case kParamProcessorType:
        std::snprintf(text, kDspTextSize, "%s", "Generic PPC");
        return;
    case kParamFxType:
        if (info)
            std::snprintf(text, kDspTextSize, "%s", info->displayCode);
        return;
    default:
        CurDsp()->GetParameterDisplay(index, text, m_EditBuffer.param[index]);
        return;
    }
}
