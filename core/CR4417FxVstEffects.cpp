// Effect objects and the effect change: a change fades the old effect out through its bypass
// over 20 ms, gives the incoming effect the StateBlock the old one does not use, pushes every
// parameter into it, and fades it in over another 20 ms. The input heard meanwhile is carried
// from one effect to the other (CR4417FxHandOver): into the incoming effect's dry line, and
// through a crossfade where the two delay the input differently.

#include <cstdio>
#include <cstring>
#include <new>

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"

namespace
{
// Whether a push of the edit buffer into the effect sends parameter `index`. Not 15: the
// EffectCode decides the effect, so a damaged record whose parameter 15 names another type
// cannot start a second change in the middle of this one. Not 9 and 11: on VintraCell they are
// a command (commit the edit buffer) and a setting that lives outside the programs (the MIDI
// channel); re-sending a program's stale copy of them would commit unsaved edits behind the
// user's back and reset the channel on every program selection.
bool IsPushedFromEditBuffer(int32_t index)
{
    return index != kParamCommitProgram && index != kParamMidiChannel && index != kParamFxType;
}
}  // namespace

int32_t CR4417FxVst::GetEffectCodeAt(int32_t type)
{
    return (type >= 0 && type < kNumEffectTypes) ? EffectTypeTable[type].code : -1;
}

bool CR4417FxVst::GetEffectLongName(int32_t code, char* text)
{
    const EffectTypeInfo* info = EffectInfoOf(code);
    if (!info || !text)
        return false;
    std::snprintf(text, kEffectNameBytes, "%s", info->longName);
    return true;
}

void CR4417FxVst::GetEffectShortName(int32_t code, char* text)
{
    const EffectTypeInfo* info = EffectInfoOf(code);
    if (info && text)
        std::snprintf(text, kEffectNameBytes, "%s", info->shortName);
}

int32_t CR4417FxVst::GetFadeLength() const
{
    // Clamped in float before the conversion: no sample rate may make it undefined, and the
    // count must stay far from the int32 limits it runs down to (-N). At least one step of 16:
    // a fade of 0 frames would never reach the end of its fade-out.
    float frames = getSampleRate() * 20.0f / 1000.0f;
    if (!(frames > 16.0f))
        frames = 16.0f;
    if (frames > 16777216.0f)
        frames = 16777216.0f;
    return static_cast<int32_t>(frames) & ~15;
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
    SetCurrentDsp(m_apDsp[0]);
    CurDsp()->SetSampleRate(rate);
    CurDsp()->ClearState();
}

void CR4417FxVst::DestroyEffects()
{
    SetCurrentDsp(nullptr);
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
        m_HandOver.Restart();
        m_pPrevDsp = CurDsp();
        m_fForcedBypass = 1.0f;
        m_nFadeLength = GetFadeLength();
        m_nFadeCount = m_nFadeLength;
        m_pPrevDsp->SetParameter(kParamBypass, 1.0f, 0);
    }
    m_bParamsApplied = false;

    const int32_t type = GetEffectIndex(code);
    SetCurrentDsp(type >= 0 ? m_apDsp[type] : m_pPrevDsp);

    if (CurDsp() == m_pPrevDsp)
    {
        // The same effect again (or an unknown code): it is cleared and given its parameters
        // when the fade-out ends.
        m_bStoredUseDefaults = useDefaults;
    }
    else
    {
        if (m_pPrevDsp->GetStateBlock() == m_apStateBlock[m_nStateBlockIndex])
            m_nStateBlockIndex ^= 1;
        CurDsp()->AttachStateBlock(m_apStateBlock[m_nStateBlockIndex]);
        m_bParamsApplied = true;
        ApplyParametersToEffect(useDefaults, true);
    }

    m_EditBuffer.effectCode = code;
    m_EditBuffer.param[kParamFxType] = type >= 0 ? StepToValue(type, kNumEffectTypes, 0) : 0.0f;

    if (CR4417FxEditorMailbox* e = FxEditor())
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
        CurDsp()->Reinitialise();
        CurDsp()->SetSampleRate(getSampleRate());
    }
    else
    {
        CurDsp()->ClearState();
    }

    for (int32_t i = 0; i < kNumParams; ++i)
    {
        if (useDefaults)
        {
            if (i >= kParamUnused8 && i <= kParamFxType)
                continue;  // among them Background and FX Type keep their values
            SetParameter(i, CurDsp()->GetParameterDefault(i), 0);
        }
        else if (IsPushedFromEditBuffer(i))
        {
            m_bPushingEditBuffer = true;
            SetParameter(i, m_EditBuffer.param[i], 0);
            m_bPushingEditBuffer = false;
        }
    }
    CurDsp()->SetParameter(kParamBypass, 1.0f, 0);
    ResendControllerState();
    m_bResendTempo = true;
}

void CR4417FxVst::StepFadeOut(VstInt32 frames)
{
    m_nFadeCount -= frames;
    if (m_nFadeCount > 0)
        return;
    m_nFadeCount = 0;
    // Read before the same effect chosen again takes the parameters that may move its delay.
    const int32_t outgoingDelay = m_pPrevDsp->GetWetDelay();
    m_pPrevDsp = nullptr;
    if (!m_bParamsApplied)
    {
        m_bParamsApplied = true;
        ApplyParametersToEffect(m_bStoredUseDefaults, false);
    }
    HandOver(outgoingDelay);
}

void CR4417FxVst::HandOver(int32_t outgoingDelay)
{
    // The incoming effect starts bypassed. Its dry line, cleared when it was set up, gets the
    // input kept since the change began, so that it plays on from the input as late as it
    // delays it instead of from silence.
    CR4417FxDsp* incoming = CurDsp();
    m_HandOver.Replay([incoming](float** piece, int32_t frames) { incoming->FeedDryPath(piece, frames); });
    m_HandOver.Begin(outgoingDelay, incoming->GetWetDelay(), getSampleRate());
}

void CR4417FxVst::StepFadeIn(VstInt32 frames)
{
    if (m_nFadeCount <= -m_nFadeLength)
        return;
    // In 64 bits: a count near -N minus a huge host block must not wrap.
    const int64_t count = static_cast<int64_t>(m_nFadeCount) - frames;
    m_nFadeCount = count > -m_nFadeLength ? static_cast<int32_t>(count) : -m_nFadeLength;
    if (m_nFadeCount > -m_nFadeLength)
        return;
    m_fForcedBypass = 0.0f;
    CurDsp()->SetParameter(kParamBypass, m_EditBuffer.param[kParamBypass], 0);
}

float CR4417FxVst::SetFxType(float value)
{
    const int32_t type = ValueToStep(value, kNumEffectTypes, 0);
    const int32_t code = GetEffectCodeAt(type);
    if (m_nPendingEffect != 0)
    {
        // A change waits for the end of the running block. The latest request decides: asking
        // for the effect that plays withdraws the waiting change rather than being ignored.
        if (code == m_nPendingEffect)
            return StepToValue(type, kNumEffectTypes, 0);
        if (code == m_EditBuffer.effectCode)
            m_nPendingEffect = 0;
        else
            ChangeEffect(code, true);
    }
    else if (code != m_EditBuffer.effectCode)
    {
        ChangeEffect(code, true);
    }
    return StepToValue(type, kNumEffectTypes, 0);
}

void CR4417FxVst::ApplyEditBuffer()
{
    CInstanceLock lock(m_pMutex);
    ChangeEffect(m_EditBuffer.effectCode, false);
    m_bPushingEditBuffer = true;
    for (int32_t i = 0; i < kNumCommonParams; ++i)
        if (IsPushedFromEditBuffer(i))
            SetParameter(i, m_EditBuffer.param[i], 0);
    m_bPushingEditBuffer = false;
    for (int32_t j = kGlobalFirstCCAssign; j <= kGlobalFocusOnClick; ++j)
        SetGlobalParam(j, GetGlobalParam(j));
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->RefreshLayers(false);
}
