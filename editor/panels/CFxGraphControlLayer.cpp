#include "editor/panels/CFxGraphControlLayer.h"

CFxGraphControlLayer::CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    int32_t firstBackground, const nuvq::skins::ControlRow* rows, int32_t rowCount)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_pRows(rows), m_nRowCount(rowCount)
{
    m_nFirstBackground = firstBackground;
}

int32_t CFxGraphControlLayer::GetControlParam(ControlKind kind, int32_t index)
{
    for (int32_t r = 0; r < m_nRowCount; ++r)
        if (m_pRows[r].IsControl() && m_pRows[r].kind == kind && m_pRows[r].index == index)
            return m_pRows[r].param < 0 ? -1 : SelectedParam(m_pRows[r]);
    return CR4417FxControlLayer::GetControlParam(kind, index);
}

bool CFxGraphControlLayer::OnDestroy()
{
    // A drag cut short by the panel's end still closes its edits for the host.
    m_graphEdits.EndAll(m_pEffect);
    RemoveAllControls();
    m_own.DestroyAll();
    FreeOwnControls();
    return CR4417FxControlLayer::OnDestroy();
}

void CFxGraphControlLayer::UpdateMeters(uint32_t elapsedMs)
{
    CR4417FxControlLayer::UpdateMeters(elapsedMs);
    m_own.Tick(elapsedMs);
}

void CFxGraphControlLayer::Refresh()
{
    CR4417FxControlLayer::Refresh();
    RefreshOwnState();
    m_own.Update(true);
}

void CFxGraphControlLayer::EnableFocusOnClick()
{
    CR4417FxControlLayer::EnableFocusOnClick();
    m_own.SetFocusOnClick(HostAllowsFocusOnClick());
}

void CFxGraphControlLayer::DisableFocusOnClick()
{
    CR4417FxControlLayer::DisableFocusOnClick();
    m_own.SetFocusOnClick(false);
}

bool CFxGraphControlLayer::OnControlLButtonDown(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}

void CFxGraphControlLayer::OnControlEndEdit(COrvControl* control)
{
    if (control != nullptr && control == GetGraphControl())
        m_graphEdits.EndAll(m_pEffect);
    else
        CR4417FxControlLayer::OnControlEndEdit(control);
}

bool CFxGraphControlLayer::OnControlLButtonUp(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control == GetGraphControl())
        m_graphEdits.EndAll(m_pEffect);
    return CR4417FxControlLayer::OnControlLButtonUp(control, mouse, x, y, modifiers);
}
