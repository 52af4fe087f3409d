/*
 * Mouse and report plumbing shared by graph controls. A press the listener does not take grabs the
 * capture; the subclass sets m_nDragged and seeds the drag through StartDrag, after which each
 * captured move hands a pixel delta to its DragBy. Changes reach the listener as GraphChange
 * records.
 */
#include "toolkit/controls/COrvCtrlGraph.h"

#include "base/OrvTrace.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"

bool COrvCtrlGraph::PressConsumed(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    OrvKillToolkitKeyFocus();
    OrvTakeCapture(this);
    return false;
}

bool COrvCtrlGraph::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers) || !OrvHoldsCapture(this) || m_nDragged < 0)
        return true;
    // Shift scales the delta to a tenth: 4 pixels right become dx 0.4.
    const float scale = (modifiers & kModifierShift) != 0 ? 0.1f : 1.0f;
    const float dx = static_cast<float>(x - m_lastPoint.x) * scale;
    const float dy = static_cast<float>(y - m_lastPoint.y) * scale;
    // Updated even without a listener, so later deltas count only from this move.
    m_lastPoint = OrvPoint{x, y};
    if (m_pListener != nullptr && (dx != 0.0f || dy != 0.0f))
        DragBy(dx, dy, modifiers);
    return true;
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
    // A nonzero m_nValue first brings a value change of 1; the end of edit follows on each lost
    // capture with a listener, whether or not a band was dragged.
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

bool COrvCtrlGraph::MayCreate(bool layoutMakesSense, const char* className) const
{
    // Also refused when the control already exists, so a second Create changes nothing.
    if (!m_bCreated && layoutMakesSense)
        return true;
    OrvTrace("%s::Create() - Error: no layout, or one that makes no sense.", className);
    return false;
}

bool COrvCtrlGraph::CreateGraph(int32_t x, int32_t y, int32_t width, int32_t height, ControlKind tag, int32_t index)
{
    m_nDragged = -1;
    m_nSelected = -1;
    // Right and bottom are exclusive: x 10 with width 200 gives right 210.
    return CreateBase(OrvRect{x, y, x + width, y + height}, tag, index);
}

bool COrvCtrlGraph::DrawBackdrop(
    COrvDrawContext* context, COrvBmp* background, int32_t backgroundX, int32_t backgroundY)
{
    // False for no context or a hidden control, and callers then draw nothing.
    if (context == nullptr || !m_bVisible)
        return false;
    context->ClearRect(m_rect);
    OrvDrawPicture(context, m_rect, background, backgroundX, backgroundY);
    return true;
}

void COrvCtrlGraph::StartDrag(float handleX, float handleY, int x, int y)
{
    m_fDragX = handleX;
    m_fDragY = handleY;
    // OnMouseMove measures its deltas from this press point.
    m_lastPoint = OrvPoint{x, y};
}
