/*
 * Draws and drives the skinned LED and push switch. Both pick one frame of a vertical picture
 * strip through DrawStrip, which refuses a frame past the strip's end, and both add corner marks
 * while focused. Presses and keys report through the listener with OrvWithPressedBit and never set
 * m_nValue. The switch's stepping keys can instead hand the new value over as data. Space acts on
 * key-down, and the switch swallows the character it makes.
 */
#include "editor/controls/CR4417FxCtrlLed.h"

#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/controls/OrvStripControls.h"

namespace
{

void DrawStrip(COrvControl& control, COrvDrawContext* context, const OrvRect& rect, COrvBmp* strip, int32_t frame)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The product is widened to 64 bits before the check. With height 20 and a 60-row strip,
    // frames 0 to 2 draw, and frame 3, which needs 80 rows, draws nothing.
    if (OrvHasPixels(strip) && frame >= 0 && (frame + 1) * static_cast<int64_t>(height) <= strip->GetHeight())
        FxDrawPicture(control, context, rect.left, rect.top, width, height, strip, 0, frame * height);
}

}  // namespace

CR4417FxCtrlLed::~CR4417FxCtrlLed() { OrvDestroyOnDelete(*this); }

bool CR4417FxCtrlLed::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (!FxClaimPress(*this, mouse, x, y, modifiers))
        return true;
    if (m_pListener != nullptr)
    {
        m_pListener->OnControlBeginEdit(this);
        // The listener is read again after OnControlBeginEdit, so a listener cleared during that
        // call receives no value.
        if (m_pListener != nullptr)
            m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
    }
    return true;
}

void CR4417FxCtrlLed::Draw(COrvDrawContext* context)
{
    if (!FxDrawMarginBackground(
            *this, context, m_nFocusFrameWidth, false, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    // Clamps the value to the frames: with 4 frames, 7 draws frame 3 and -2 draws frame 0. With no
    // frames the result is -1, which DrawStrip skips.
    const int32_t frame = m_nValue < 0 ? 0 : (m_nValue >= m_layout.frameCount ? m_layout.frameCount - 1 : m_nValue);
    DrawStrip(*this, context, m_rect, m_layout.strip, frame);
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlLed::DrawFocusFrame(COrvDrawContext* context) { FxDrawCornerMarks(*this, context, m_focusFrame); }

bool CR4417FxCtrlLed::OnKeyDown(KeyCode code, int, ModifierKeys)
{
    if (OrvHoldsCapture(this))
        return false;
    // Escape drops a click-given focus but goes on, and nothing below consumes it.
    if (code == kKeyEscape)
        FxEscapeFocus(*this);
    // Space re-reports the current value with the pressed bit, as a click does.
    if (code == kKeySpace && m_pListener != nullptr)
    {
        OpenKeyGesture();
        m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
    }
    // Escape and space step nothing, so they end here, unconsumed.
    const int32_t next = FxStepValue(m_nValue, FxKeyStep(code, kFxStepUpDown), m_nMin, m_nMax);
    // With value 2 in 0..3, Up reports 3. At 3, Up clamps to 3 and the key is returned unconsumed.
    if (next == m_nValue || m_pListener == nullptr)
        return false;
    OpenKeyGesture();
    m_pListener->OnControlValueChanged(this, OrvWithPressedBit(next));
    return true;
}

CR4417FxCtrlSwitch::~CR4417FxCtrlSwitch() { OrvDestroyOnDelete(*this); }

void CR4417FxCtrlSwitch::Draw(COrvDrawContext* context)
{
    if (!FxDrawMarginBackground(
            *this, context, m_nFocusFrameWidth, false, m_pBackground, m_nBackgroundX, m_nBackgroundY))
        return;
    // Each value owns two frames, released then pressed, so value 1 while pressed draws frame 3.
    DrawStrip(*this, context, m_rect, m_pStrip, m_nValue * 2 + (m_nPressed != 0 ? 1 : 0));
    if (HasKeyFocus())
        DrawFocusFrame(context);
}

void CR4417FxCtrlSwitch::DrawFocusFrame(COrvDrawContext* context) { FxDrawCornerMarks(*this, context, m_focusFrame); }

bool CR4417FxCtrlSwitch::OnKeyDown(KeyCode code, int, ModifierKeys)
{
    // A disabled switch takes no keys, while the LED checks only capture.
    if (!m_bEnabled || OrvHoldsCapture(this))
        return false;
    if (code == kKeyEscape)
    {
        FxEscapeFocus(*this);
        // Unlike the LED, the switch consumes Escape.
        return true;
    }
    if (code == kKeySpace)
    {
        // Space presses the switch as a click does, once per key press: the listener steps it.
        // Repeats of a held key come to OnKeyRepeat, which a switch does not take.
        if (m_pListener != nullptr)
        {
            OpenKeyGesture();
            m_pListener->OnControlValueChanged(this, OrvWithPressedBit(m_nValue));
        }
        return true;
    }
    // Up, Down, Left, Right, '+' and '-' give plus or minus 1; any other key returns unconsumed.
    const int32_t step = FxKeyStep(code, kFxStepSigns | kFxStepSideways);
    if (step == 0)
        return false;
    int32_t next = FxStepValue(m_nValue, step, m_nMin, m_nMax);
    if (next != m_nValue && m_pListener != nullptr)
    {
        OpenKeyGesture();
        // The address is of a local that lives only until this method returns.
        if (m_bReportKeysAsData)
            m_pListener->OnControlDataChanged(this, &next);
        else
            m_pListener->OnControlValueChanged(this, OrvWithPressedBit(next));
    }
    return true;
}

bool CR4417FxCtrlSwitch::OnChar(int character)
{
    // The space key pressed the switch on its key-down: the character made from it (and from
    // each repeat of a held key) presses nothing more.
    return character == ' ';
}
