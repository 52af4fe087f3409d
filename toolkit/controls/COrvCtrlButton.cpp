/*
 * Runs a momentary strip button. A press takes the mouse capture and marks the button pressed.
 * While the capture is held, each move presses or releases it as the pointer enters or leaves the
 * control's rectangle. A release while pressed hands the current value to the listener and gives
 * the capture back, but a lost capture only clears the pressed state, so nothing is reported. Draw
 * picks the strip frame from the value and the pressed state.
 */
#include "toolkit/controls/COrvCtrlButton.h"

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"

COrvCtrlButton::~COrvCtrlButton() { OrvDestroyOnDelete(*this); }

bool COrvCtrlButton::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // The count is capped at half of INT32_MAX so that the frame count 2 x count passed below
    // cannot overflow; counts below 1 are refused.
    if (layout == nullptr || layout->count < 1 || layout->count > INT32_MAX / 2)
        return false;
    OrvRect rect{};
    if (!OrvKeepSizedLayout(*layout, 1, 2 * layout->count, m_layout, rect))
        return false;
    m_nPressed = 0;
    m_nValue = 0;
    return CreateBase(rect, tag, index);
}

bool COrvCtrlButton::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    m_nPressed = kOrvPressedBit;
    m_bDirty = true;
    OrvTakeCapture(this);
    ApplyCursor();
    return true;
}

bool COrvCtrlButton::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers))
        return true;
    if (!OrvHoldsCapture(this))
        return true;
    // The test reads x and y as relative to the control's top-left corner: inside means 0 <= x <
    // width and 0 <= y < height.
    const bool inside = x >= 0 && x < OrvRectWidth(m_rect) && y >= 0 && y < OrvRectHeight(m_rect);
    const uint32_t pressed = inside ? kOrvPressedBit : 0;
    if (pressed != m_nPressed)
    {
        m_nPressed = pressed;
        m_bDirty = true;
    }
    return true;
}

bool COrvCtrlButton::OnLButtonUp(COrvMouse*, int, int, ModifierKeys)
{
    if (!OrvHoldsCapture(this))
        return false;
    // Only a release while still pressed reports, so dragging off the button and letting go there
    // reports nothing.
    if (m_nPressed != 0)
    {
        m_nPressed = 0;
        if (m_pListener != nullptr)
            m_pListener->OnControlValueChanged(this, m_nValue);
        m_bDirty = true;
    }
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlButton::OnCaptureLost(COrvMouse*)
{
    if (m_nPressed != 0)
    {
        m_nPressed = 0;
        m_bDirty = true;
    }
    return true;
}

void COrvCtrlButton::Destroy()
{
    // The base first, while the button still counts as created: it hands back the layer's key
    // focus only for a created control.
    COrvControl::Destroy();
    m_layout = kInitialLayout;
    m_nPressed = 0;
}

void COrvCtrlButton::Draw(COrvDrawContext* context)
{
    // Frame index is value x 2 plus 1 when pressed: value 3 draws frame 7 when pressed and frame 6
    // when released.
    OrvDrawPushLook(*this, context, m_layout.strip, m_layout.background, m_layout.backgroundX, m_layout.backgroundY,
        m_nValue * 2 + (m_nPressed != 0 ? 1 : 0));
}

void COrvCtrlButton::SetValue(int32_t value, bool redraw)
{
    if (OrvStoreClamped(m_nValue, value, 0, m_layout.count - 1) && redraw)
        m_bDirty = true;
}
