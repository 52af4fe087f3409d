/*
 * Implements vertical and horizontal slide switches. Create sizes the strip with its positions
 * along the switch's axis, and PickPosition turns a pointer coordinate into a position. A press
 * takes capture, begins the listener's edit and reports a pick, and moves under capture report
 * again only when the pick differs from the value. Capture loss ends the edit. Draw paints the
 * background and the frame for the value, held within the positions.
 */
#include "toolkit/controls/COrvCtrlSlideSwitch.h"

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

COrvCtrlSlideSwitch::~COrvCtrlSlideSwitch() { OrvDestroyOnDelete(*this); }

bool COrvCtrlSlideSwitch::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // A count below 1 is refused before it is used as a divisor.
    if (layout == nullptr || layout->count < 1)
        return false;
    OrvRect rect{};
    // Horizontal switches divide the strip into count columns of 1 row, and vertical ones into
    // count rows of 1 column.
    if (!OrvKeepSizedLayout(
            *layout, m_bHorizontal ? layout->count : 1, m_bHorizontal ? 1 : layout->count, m_layout, rect))
        return false;
    return CreatePositions(rect, m_layout.count, tag, index);
}

int32_t COrvCtrlSlideSwitch::PickPosition(int x, int y) const
{
    const int32_t extent = m_bHorizontal ? m_layout.width : m_layout.height;
    const int32_t count = m_layout.count > 0 ? m_layout.count : 1;
    // Each position gets a zone of extent / count pixels, at least 1. With height 60, count 3 and
    // m_nMax 2, the zone is 20: y 5 gives 2, y 45 gives 0, and y 90 gives -2, clamped to 0.
    const int64_t zone = extent / count > 0 ? extent / count : 1;
    // Toward zero: a pointer just before the switch still counts as its first zone.
    const int64_t v = int64_t(m_nMax) - (m_bHorizontal ? x : y) / zone;
    return OrvClampValue(double(v), 0, m_nMax);
}

void COrvCtrlSlideSwitch::ReportPick(int x, int y)
{
    const int32_t v = PickPosition(x, y);
    // Picks equal to the current value send nothing, so moving within one zone is silent.
    if (v != m_nValue && m_pListener != nullptr)
        m_pListener->OnControlValueChanged(this, v);
}

bool COrvCtrlSlideSwitch::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // A disabled switch leaves the press unhandled.
    if (!m_bEnabled)
        return false;
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    OrvKillToolkitKeyFocus();
    m_press = OrvPoint{x, y};
    // Capture is taken before the edit begins, so the edit is always closed later by
    // OnCaptureLost.
    OrvTakeCapture(this);
    ApplyCursor();
    if (m_pListener != nullptr)
        m_pListener->OnControlBeginEdit(this);
    ReportPick(x, y);
    return true;
}

bool COrvCtrlSlideSwitch::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers))
        return true;
    // Only moves while this switch holds capture pick a position.
    if (OrvHoldsCapture(this))
        ReportPick(x, y);
    return true;
}

bool COrvCtrlSlideSwitch::OnCaptureLost(COrvMouse*)
{
    // Released, or taken by another window mid-drag: the host's gesture ends either way.
    if (m_pListener != nullptr)
        m_pListener->OnControlEndEdit(this);
    return true;
}

void COrvCtrlSlideSwitch::Draw(COrvDrawContext* context)
{
    if (context == nullptr)
        return;
    OrvDrawBackgroundOrClear(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    // Out-of-range values draw the first or last frame.
    const int32_t frame = m_nValue < 0 ? 0 : (m_nValue >= m_layout.count ? m_layout.count - 1 : m_nValue);
    OrvDrawStripFrame(context, m_rect, m_layout.strip, frame, m_bHorizontal, m_bEnabled, m_fDisabledAlpha);
}
