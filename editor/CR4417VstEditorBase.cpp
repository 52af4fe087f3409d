/*
 * Each idle pass records the current tick and passes the milliseconds since the previous pass to
 * OnIdleElapsed, which does nothing unless overridden.
 */
#include "editor/CR4417VstEditorBase.h"

#include "base/OrvOsServices.h"

CR4417VstEditorBase::CR4417VstEditorBase(AudioEffect* effect) : COrvVstEditor(effect)
{
    m_nLatestTick = OrvGetTickCount();
    m_nPreviousTick = m_nLatestTick - 1;
}

CR4417VstEditorBase::~CR4417VstEditorBase() = default;

void CR4417VstEditorBase::OnIdle()
{
    m_nPreviousTick = m_nLatestTick;
    m_nLatestTick = OrvGetTickCount();
    // Unsigned subtraction stays correct across tick wraparound: previous 0xFFFFFFFE and latest 5
    // give 7.
    OnIdleElapsed(m_nLatestTick - m_nPreviousTick);
}

void CR4417VstEditorBase::OnIdleElapsed(uint32_t) {}
