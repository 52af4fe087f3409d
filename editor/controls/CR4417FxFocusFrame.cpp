/*
 * Holds the helpers every skinned control calls: the focus step, the press claim, Escape handling,
 * focus-frame geometry and corner marks, the margin background, the fading picture draw and the
 * clamped key steps. A press runs FxClaimPress, which calls FxFocusStep and then takes capture. A
 * draw runs FxDrawMarginBackground, then FxDrawPicture, then the focus drawing. Key values pass
 * through FxKeyStep and then FxStepValue.
 */
#include "editor/controls/CR4417FxFocusFrame.h"

#include "toolkit/controls/OrvControlCommon.h"

void FxFocusStep(COrvControl& control)
{
    // Toolkit key focus is dropped first, whichever way the control's own focus then goes.
    OrvKillToolkitKeyFocus();
    if (control.m_bFocusOnClick)
        control.SetKeyFocus(0);
    else
        control.KillKeyFocus(nullptr);
}

bool FxClaimPress(COrvControl& control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // The listener sees the press before any focus or capture change, so a press it takes leaves
    // both alone.
    if (OrvListenerTookPress(&control, mouse, x, y, modifiers))
        return false;
    FxFocusStep(control);
    OrvTakeCapture(&control);
    return true;
}

void FxEscapeFocus(COrvControl& control)
{
    // A control that does not take focus on click keeps any focus it holds.
    if (control.m_bFocusOnClick && control.HasKeyFocus())
        control.KillKeyFocus(nullptr);
}

OrvRect FxFrameRect(const OrvRect& rect, const CR4417FxFocusFrame& frame)
{
    // Offsets are added, so negative left and top and positive right and bottom grow the frame.
    // kFxKnobFocusFrame turns (10,10)-(40,40) into (8,8)-(42,42).
    return OrvRect{rect.left + frame.left, rect.top + frame.top, rect.right + frame.right, rect.bottom + frame.bottom};
}

void FxDrawCornerMarks(COrvControl& control, COrvDrawContext* context, const CR4417FxFocusFrame& frame)
{
    if (context == nullptr || control.m_nFocusColor == 0 || !control.IsCreated() || !control.IsVisible())
        return;
    const OrvRect f = FxFrameRect(control.GetRect(), frame);
    const int n = frame.cornerLength;
    context->SetPenWidth(1.0f);
    context->SetPenColor(control.m_nFocusColor);
    const struct
    {
        int x, y, dx, dy;
    } corners[] = {
        {f.left, f.top, n, n}, {f.right, f.top, -n, n}, {f.left, f.bottom, n, -n}, {f.right, f.bottom, -n, -n}};
    for (const auto& c : corners)
    {
        context->MoveTo(c.x, c.y);
        context->LineTo(c.x + c.dx, c.y);
        context->MoveTo(c.x, c.y);
        context->LineTo(c.x, c.y + c.dy);
    }
}

bool FxDrawMarginBackground(COrvControl& control, COrvDrawContext* context, int w, bool sidewaysOnly,
    COrvBmp* background, int32_t sourceX, int32_t sourceY)
{
    if (context == nullptr || !control.IsCreated() || !control.IsVisible())
        return false;
    const int h = sidewaysOnly ? 0 : w;
    const OrvRect& r = control.GetRect();
    const OrvRect grown{r.left - w, r.top - h, r.right + w, r.bottom + h};
    context->ClearRect(grown);
    // The source moves by the margin too, so the grown rectangle shows the same background pixels
    // around the control: w 4 and sourceX 100 start the copy at 96.
    OrvDrawPicture(context, grown, background, sourceX - w, sourceY - h);
    return true;
}

void FxDrawPicture(COrvControl& control, COrvDrawContext* context, int x, int y, int width, int height, COrvBmp* bitmap,
    int sourceX, int sourceY)
{
    if (!OrvHasPixels(bitmap))
        return;
    if (control.IsEnabled())
        context->DrawBitmap(x, y, width, height, bitmap, sourceX, sourceY);
    else
        context->DrawBitmapAlpha(x, y, width, height, bitmap, control.m_fDisabledAlpha, sourceX, sourceY);
}

int32_t FxStepValue(int32_t value, int64_t delta, int32_t lo, int32_t hi)
{
    // Adding in 64 bits keeps INT32_MAX plus 10 from wrapping before the sum is clamped to hi.
    return OrvClampValue(static_cast<double>(static_cast<int64_t>(value) + delta), lo, hi);
}

int32_t FxKeyStep(KeyCode code, int keys)
{
    const bool signs = (keys & kFxStepSigns) != 0;
    const bool sideways = (keys & kFxStepSideways) != 0;
    // Right with only kFxStepSigns gives 0, so the slide switch ignores it.
    if (code == kKeyUp || (signs && code == kKeyPlus) || (sideways && code == kKeyRight))
        return 1;
    if (code == kKeyDown || (signs && code == kKeyMinus) || (sideways && code == kKeyLeft))
        return -1;
    return 0;
}
