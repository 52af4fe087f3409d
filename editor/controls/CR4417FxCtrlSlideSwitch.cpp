/*
 * Implements the skin shared by the vertical and horizontal slide switches and compiles it for
 * both. A press claims focus and capture, opens an edit and reports the position under the
 * pointer. Mouse moves keep reporting while capture is held and dragging is on. Drawing picks one
 * frame of a strip laid along the switch's axis, and keys report a stepped or bit-flipped value.
 * The listener decides what the value becomes; m_nValue is only read here.
 */
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"

#include <type_traits>

#include "toolkit/controls/OrvControlCommon.h"

template <class Switch>
CR4417FxSlideSwitchSkin<Switch>::~CR4417FxSlideSwitchSkin()
{
    OrvDestroyOnDelete(*this);
}

template <class Switch>
void CR4417FxSlideSwitchSkin<Switch>::ReportPick(int x, int y)
{
    const int32_t picked = this->PickPosition(x, y);
    // Only a change is reported, so a press or move on the current position sends nothing.
    if (picked != this->m_nValue && this->m_pListener != nullptr)
        this->m_pListener->OnControlValueChanged(this, picked);
}

template <class Switch>
bool CR4417FxSlideSwitchSkin<Switch>::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // A disabled switch leaves the press unconsumed, before the listener gets its look.
    if (!this->m_bEnabled)
        return false;
    if (!FxClaimPress(*this, mouse, x, y, modifiers))
        return true;
    this->ApplyCursor();
    // OnControlBeginEdit comes before the first reported pick.
    if (this->m_pListener != nullptr)
        this->m_pListener->OnControlBeginEdit(this);
    ReportPick(x, y);
    return true;
}

template <class Switch>
bool CR4417FxSlideSwitchSkin<Switch>::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers))
        return true;
    // Capture comes from FxClaimPress, so drags follow only a press this control kept.
    if (m_bDragEnabled && OrvHoldsCapture(this))
        ReportPick(x, y);
    return true;
}

template <class Switch>
void CR4417FxSlideSwitchSkin<Switch>::Draw(COrvDrawContext* context)
{
    const auto& layout = this->GetLayout();
    if (!FxDrawMarginBackground(
            *this, context, this->m_nFocusFrameWidth, false, layout.background, layout.backgroundX, layout.backgroundY))
        return;
    // Decided at compile time: the horizontal switch lays its frames left to right, the vertical
    // one top to bottom.
    constexpr bool sideBySide = std::is_base_of<COrvCtrlHorizontalSlideSwitch, Switch>::value;
    const OrvRect& r = this->m_rect;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const int32_t value = this->m_nValue;
    const int32_t frame = value < 0 ? 0 : (value >= layout.count ? layout.count - 1 : value);
    // A horizontal switch 30 wide at value 2 reads from x 60 and needs a strip at least 90 wide.
    // With a count of 0 and a value of 0 or more, the frame is -1 and nothing is drawn.
    const int64_t offset = int64_t(frame) * (sideBySide ? width : height);
    // A strip shorter than its positions draws nothing rather than reading past its end.
    if (OrvHasPixels(layout.strip) && frame >= 0 &&
        offset + (sideBySide ? width : height) <= (sideBySide ? layout.strip->GetWidth() : layout.strip->GetHeight()))
        FxDrawPicture(*this, context, r.left, r.top, width, height, layout.strip, sideBySide ? int(offset) : 0,
            sideBySide ? 0 : int(offset));
    if (this->HasKeyFocus())
        DrawFocusFrame(context);
}

template <class Switch>
void CR4417FxSlideSwitchSkin<Switch>::DrawFocusFrame(COrvDrawContext* context)
{
    FxDrawCornerMarks(*this, context, m_focusFrame);
}

template <class Switch>
bool CR4417FxSlideSwitchSkin<Switch>::OnKeyDown(KeyCode code, int, ModifierKeys)
{
    if (OrvHoldsCapture(this))
        return false;
    if (code == kKeyEscape)
    {
        FxEscapeFocus(*this);
        // Escape is consumed here even when no focus is dropped.
        return true;
    }
    const int32_t step = FxKeyStep(code, kFxStepSigns);
    // Space gets through here although it steps by 0.
    if (code != kKeySpace && step == 0)
        return false;
    const int32_t value = this->KeyBaseValue();
    // Space flips the lowest bit.
    const int32_t next = FxStepValue(code == kKeySpace ? value ^ 1 : value, step, this->m_nMin, this->m_nMax);
    // In 0..3, space turns 2 into 3 and 3 into 2. In 0..2, value 2 becomes 3, is clamped back to
    // 2, and nothing is reported.
    if (next != value && this->m_pListener != nullptr)
    {
        this->OpenKeyGesture();
        this->m_pListener->OnControlValueChanged(this, next);
    }
    return true;
}

// Both instantiations are compiled here, matching the header's extern declarations, which keep
// other files from instantiating them.
template class CR4417FxSlideSwitchSkin<COrvCtrlSlideSwitch>;
template class CR4417FxSlideSwitchSkin<COrvCtrlHorizontalSlideSwitch>;
