/*
 * A push switch drawn from a vertical strip with two frames per state. Create sizes one frame from
 * the strip. A left press takes the mouse, shows the pressed look and reports the value with the
 * pressed bit. Losing the capture, whether from the release or from elsewhere, clears the look,
 * reports the plain value and ends the edit. SetValue reads the pressed look back from the value's
 * sign, and Draw picks frame value × 2, plus one when pressed.
 */
#include "toolkit/controls/COrvCtrlSwitch.h"

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"

// Clearing the listener first keeps the teardown from reaching the owner; this class's own Destroy
// then runs.
COrvCtrlSwitch::~COrvCtrlSwitch() { OrvDestroyOnDelete(*this); }

bool COrvCtrlSwitch::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // The cap on count keeps 2 × count inside int32_t.
    if (layout == nullptr || layout->count < 1 || layout->count > INT32_MAX / 2)
        return false;
    const int32_t frames = 2 * layout->count;
    int32_t width = layout->width, height = layout->height;
    OrvRect rect{};
    // A zero width or height is derived from the strip: a 200-pixel-high strip with 2 states has 4
    // frames, so height becomes 50.
    if (!OrvSizeStrip(layout->strip, layout->x, layout->y, width, height, 1, frames, rect))
        return false;
    m_pStrip = layout->strip;
    m_pBackground = layout->background;
    m_nBackgroundX = layout->backgroundX;
    m_nBackgroundY = layout->backgroundY;
    m_nStates = layout->count;
    m_nFrames = frames;
    m_bSpaceBar = true;
    m_nPressed = 0;
    return CreatePositions(rect, layout->count, tag, index);
}

bool COrvCtrlSwitch::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (!m_bEnabled)
        return false;
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    if (m_bFocusOnClick)
        SetKeyFocus(0);
    else
        KillKeyFocus(nullptr);
    OrvTakeCapture(this);
    ApplyCursor();
    // The pressed look is marked before the listener hears of it, so a redraw it triggers already
    // shows the press.
    m_nPressed = kOrvPressedBit;
    m_bDirty = true;
    if (m_pListener != nullptr)
    {
        // The edit is opened before the pressed value is reported; OnCaptureLost closes it in the
        // reverse order.
        m_pListener->OnControlBeginEdit(this);
        m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
    }
    return true;
}

bool COrvCtrlSwitch::OnLButtonUp(COrvMouse*, int, int, ModifierKeys)
{
    // A release the switch did not start is left to others.
    if (!OrvHoldsCapture(this))
        return false;
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlSwitch::OnCaptureLost(COrvMouse*)
{
    // Every press ends here, including a capture taken away by another listener, so the edit is
    // always closed once.
    m_nPressed = 0;
    m_bDirty = true;
    if (m_pListener != nullptr)
    {
        m_pListener->OnControlValueChanged(this, m_nValue);
        m_pListener->OnControlEndEdit(this);
    }
    return true;
}

bool COrvCtrlSwitch::OnChar(int character)
{
    // With no release to follow, the listener sees only the pressed value.
    if (m_bSpaceBar && character == ' ' && !OrvHoldsCapture(this) && m_pListener != nullptr)
        m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
    return false;
}

bool COrvCtrlSwitch::OnKeyFocusChar(COrvKeyFocus* focus, int character, LPARAM lParam)
{
    // Bit 30 of a character's key data: the key was already down (a repeat).
    constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
    // A held space repeats with bit 30 set; dropping it here keeps the switch from pressing again.
    if (character == ' ' && (lParam & kKeyWasDown) != 0)
        return false;
    return COrvControl::OnKeyFocusChar(focus, character, lParam);
}

void COrvCtrlSwitch::Reset()
{
    m_pStrip = nullptr;
    m_pBackground = nullptr;
    m_nBackgroundX = 0;
    m_nBackgroundY = 0;
    m_nStates = 0;
    m_nFrames = 0;
    m_bSpaceBar = false;
    m_nPressed = 0;
}

void COrvCtrlSwitch::Destroy()
{
    COrvControl::Destroy();
    // The fields are cleared after the base teardown, so nothing the base does during Destroy
    // finds them already empty.
    Reset();
}

void COrvCtrlSwitch::Draw(COrvDrawContext* context)
{
    // Value 2 while pressed draws frame 5; released, frame 4.
    OrvDrawPushLook(*this, context, m_pStrip, m_pBackground, m_nBackgroundX, m_nBackgroundY,
        m_nValue * 2 + (m_nPressed != 0 ? 1 : 0));
}

void COrvCtrlSwitch::SetValue(int32_t value, bool redraw)
{
    // Bit 31 is the sign bit of an int32_t, so any negative value carries the pressed bit.
    const uint32_t pressed = value < 0 ? kOrvPressedBit : 0;
    if (pressed != m_nPressed)
    {
        m_nPressed = pressed;
        if (redraw)
            m_bDirty = true;
    }
    // The base clamps and stores the value; a pressed (negative) value therefore ends at the
    // minimum.
    COrvSwitchingControl::SetValue(value, redraw);
}
