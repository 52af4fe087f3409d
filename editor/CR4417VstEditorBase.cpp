#include "editor/CR4417VstEditorBase.h"

#include "base/OrvOsServices.h"

CR4417VstEditorBase::CR4417VstEditorBase(AudioEffect* effect) : CR4417EditorFrame(effect)
{
    m_nLatestTick = OrvGetTickCount();
    m_nPreviousTick = m_nLatestTick - 1;
}

CR4417VstEditorBase::~CR4417VstEditorBase() = default;

void CR4417VstEditorBase::OnParameterChanged(int32_t index, float)
{
    if (index < 0 || index >= 64)
        return;
    m_nChangedParams.fetch_or(uint64_t{1} << index, std::memory_order_release);
    RaiseChange(kChangedParams);
}

void CR4417VstEditorBase::OnProgramChanged(int32_t program)
{
    m_nPendingProgram.store(program, std::memory_order_relaxed);
    RaiseChange(kChangedProgram);
}

void CR4417VstEditorBase::OnProgramNameChanged() { RaiseChange(kChangedProgramName); }

void CR4417VstEditorBase::OnIdle()
{
    m_nPreviousTick = m_nLatestTick;
    m_nLatestTick = OrvGetTickCount();
    OnIdleElapsed(m_nLatestTick - m_nPreviousTick);
}

void CR4417VstEditorBase::OnIdleElapsed(uint32_t) {}
