// Effect objects and the effect change: a change fades the old effect out through its bypass
// over 20 ms, gives the incoming effect the StateBlock the old one does not use, pushes every
// parameter into it, and fades it in over another 20 ms.

#include <cstdio>
#include <cstring>
#include <new>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"

int32_t CR4417FxVst::GetEffectCodeAt(int32_t type)
{
    return (type >= 0 && type < kNumEffectTypes) ? EffectTypeTable[type].code : -1;
}

bool CR4417FxVst::GetEffectLongName(int32_t code, char* text)
{
    const EffectTypeInfo* info = EffectInfoOf(code);
    if (!info || !text)
        return false;
    std::snprintf(text, 32, "%s", info->longName);
    return true;
}

void CR4417FxVst::GetEffectShortName(int32_t code, char* text)
{
    const EffectTypeInfo* info = EffectInfoOf(code);
    if (info && text)
        std::snprintf(text, 32, "%s", info->shortName);
}

int32_t CR4417FxVst::GetFadeLength() const
{
    return static_cast<int32_t>(getSampleRate() * 20.0f / 1000.0f) & ~15;
}

void CR4417FxVst::CreateEffects()
{
    const float rate = getSampleRate();
    m_nStateBlockIndex = 0;
    m_apStateBlock[0] = CR4417FxDsp::AllocStateBlock();
    m_apStateBlock[1] = CR4417FxDsp::AllocStateBlock();
    if (!m_apStateBlock[0] || !m_apStateBlock[1])
        throw std::bad_alloc();
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
        m_apDsp[type] = EffectTypeTable[type].create(m_apStateBlock[0], 4);
    m_pCurDsp = m_apDsp[0];
    m_pCurDsp->SetSampleRate(rate);
    m_pCurDsp->ClearState();
}

void CR4417FxVst::DestroyEffects()
{
    m_pCurDsp = nullptr;
    m_pPrevDsp = nullptr;
    for (CR4417FxDsp*& dsp : m_apDsp)
    {
        delete dsp;
        dsp = nullptr;
    }
    for (StateBlock*& block : m_apStateBlock)
    {
        CR4417FxDsp::FreeStateBlock(block);
        block = nullptr;
    }
}

void CR4417FxVst::ChangeEffect(int32_t code, bool useDefaults)
{
    CInstanceLock lock(m_pMutex);
    if (m_bInProcess)
    {
        // From inside the block: applied when it ends; a later request replaces this one.
        m_nPendingEffect = code;
        m_bPendingUseDefaults = useDefaults;
        return;
    }

    if (!m_pPrevDsp)
    {
        m_pPrevDsp = m_pCurDsp;
        m_fForcedBypass = 1.0f;
        m_nFadeCount = GetFadeLength();
        m_pPrevDsp->SetParameter(0, 1.0f, 0);
    }
    m_bParamsApplied = false;

    const int32_t type = GetEffectIndex(code);
    m_pCurDsp = type >= 0 ? m_apDsp[type] : m_pPrevDsp;

    if (m_pCurDsp == m_pPrevDsp)
    {
        // The same effect again (or an unknown code): it is cleared and given its parameters
        // when the fade-out ends.
        m_bStoredUseDefaults = useDefaults;
    }
    else
    {
        if (m_pPrevDsp->GetStateBlock() == m_apStateBlock[m_nStateBlockIndex])
            m_nStateBlockIndex ^= 1;
        m_pCurDsp->AttachStateBlock(m_apStateBlock[m_nStateBlockIndex]);
        m_bParamsApplied = true;
        ApplyParametersToEffect(useDefaults, true);
    }

    m_EditBuffer.effectCode = code;
    m_EditBuffer.param[15] = type >= 0 ? StepToValue(type, kNumEffectTypes, 0) : 0.0f;

    if (CR4417FxVstEditor* e = FxEditor())
    {
        e->ChangeControlLayer(code, false);
        e->OnSampleRateChanged(getSampleRate());
        e->RefreshLayers(false);
    }
    RequestDisplayUpdate(false);
}

void CR4417FxVst::ApplyParametersToEffect(bool useDefaults, bool reinit)
{
    if (reinit)
    {
        m_pCurDsp->Reinitialise();
        m_pCurDsp->SetSampleRate(getSampleRate());
    }
    else
    {
        m_pCurDsp->ClearState();
    }

    // Parameter 15 is skipped: the EffectCode decides the effect, so a damaged record whose
    // parameter 15 names another type cannot start a second change in the middle of this one.
    for (int32_t i = 0; i < 64; ++i)
    {
        if (useDefaults)
        {
            if (i >= 8 && i <= 15)
                continue;  // among them Background and FX Type keep their values
            SetParameter(i, m_pCurDsp->GetParameterDefault(i), 0);
        }
        else if (i != 15)
        {
            SetParameter(i, m_EditBuffer.param[i], 0);
        }
    }
    m_pCurDsp->SetParameter(0, 1.0f, 0);
    ResendControllerState();
    m_bResendTempo = true;
}

void CR4417FxVst::StepFadeOut(VstInt32 frames)
{
    m_nFadeCount -= frames;
    if (m_nFadeCount > 0)
        return;
    m_nFadeCount = 0;
    m_pPrevDsp = nullptr;
    if (!m_bParamsApplied)
    {
        m_bParamsApplied = true;
        ApplyParametersToEffect(m_bStoredUseDefaults, false);
    }
}

void CR4417FxVst::StepFadeIn(VstInt32 frames)
{
    const int32_t length = GetFadeLength();
    if (m_nFadeCount <= -length)
        return;
    m_nFadeCount -= frames;
    if (m_nFadeCount > -length)
        return;
    m_fForcedBypass = 0.0f;
    m_pCurDsp->SetParameter(0, m_EditBuffer.param[0], 0);
}

float CR4417FxVst::SetFxType(float value)
{
    const int32_t type = ValueToStep(value, kNumEffectTypes, 0);
    const int32_t code = GetEffectCodeAt(type);
    if (code != m_EditBuffer.effectCode)
        ChangeEffect(code, true);
    return StepToValue(type, kNumEffectTypes, 0);
}

void CR4417FxVst::ApplyEditBuffer()
{
    CInstanceLock lock(m_pMutex);
    ChangeEffect(m_EditBuffer.effectCode, false);
    for (int32_t i = 0; i < 32; ++i)
        if (i != 15)
            SetParameter(i, m_EditBuffer.param[i], 0);
    for (int32_t j = 0; j <= 8; ++j)
        SetGlobalParam(j, GetGlobalParam(j));
    if (CR4417FxVstEditor* e = FxEditor())
        e->RefreshLayers(false);
}
