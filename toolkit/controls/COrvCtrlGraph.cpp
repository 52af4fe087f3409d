#include "toolkit/controls/COrvCtrlGraph.h"

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"

bool COrvCtrlGraph::PressConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDown(this, mouse, x, y, modifiers))
        return true;
    if (g_pOrvKey != nullptr)
        g_pOrvKey->KillFocus();
    OrvTakeCapture(this);
    return false;
}

bool COrvCtrlGraph::MoveConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlMouseMove(this, mouse, x, y, modifiers))
        return true;
    return !OrvHoldsCapture(this) || m_nDragged < 0;
}

bool COrvCtrlGraph::OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (!OrvHoldsCapture(this))
        return false;
    if (m_pListener != nullptr)
        m_pListener->OnControlLButtonUp(this, mouse, x, y, modifiers);
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlGraph::OnCaptureLost(COrvMouse*)
{
    m_nDragged = -1;
    if (m_pListener == nullptr)
        return true;
    if (m_nValue != 0)
        m_pListener->OnControlValueChanged(this, 1);
    // Released or taken away mid-drag: the edits of the drag end either way.
    m_pListener->OnControlEndEdit(this);
    return true;
}

void COrvCtrlGraph::Report(int32_t type, int32_t index, float value1, float value2)
{
    if (m_pListener == nullptr)
        return;
    GraphChange change{type, index, value1, value2};
    m_pListener->OnControlDataChanged(this, &change);
}
