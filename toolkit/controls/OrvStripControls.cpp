/*
 * Helpers for controls drawn from a bitmap strip of equal frames. OrvSizeStrip turns a zero width
 * or height into the strip's size divided by the frame count and builds the control's rectangle.
 * OrvDrawStripFrame copies the frame whose offset is its index times that rectangle's size.
 * OrvDrawPushLook stacks a clear, the optional background, the frame and the focus frame.
 */
#include "toolkit/controls/OrvStripControls.h"

#include <cstdint>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

// A zero size is derived from the strip: a 300-pixel-wide strip divided across 3 gives 100.
int32_t OrvSizeOr(int32_t given, int32_t whole, int32_t count) { return given != 0 ? given : whole / count; }

bool OrvStripRect(OrvRect& rect, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The check is done in 64-bit so the right and bottom edges cannot overflow int32_t.
    if (width <= 0 || height <= 0 || int64_t(x) + width > INT32_MAX || int64_t(y) + height > INT32_MAX)
        return false;
    OrvSetRect(rect, x, y, x + width, y + height);
    return true;
}

bool OrvSizeStrip(const COrvBmp* strip, int32_t x, int32_t y, int32_t& width, int32_t& height, int32_t across,
    int32_t down, OrvRect& rect)
{
    if (!OrvHasPixels(strip))
        return false;
    width = OrvSizeOr(width, strip->GetWidth(), across);
    height = OrvSizeOr(height, strip->GetHeight(), down);
    return OrvStripRect(rect, x, y, width, height);
}

void OrvDrawStripFrame(COrvDrawContext* context, const OrvRect& rect, COrvBmp* strip, int32_t frame, bool sideBySide,
    bool enabled, float disabledAlpha)
{
    if (context == nullptr || !OrvHasPixels(strip) || frame < 0)
        return;
    // Frame 3 of a 50-pixel-high vertical strip starts at row 150; a frame past the strip's end
    // draws nothing.
    const int64_t offset = int64_t(frame) * (sideBySide ? OrvRectWidth(rect) : OrvRectHeight(rect));
    if (offset >= (sideBySide ? strip->GetWidth() : strip->GetHeight()))
        return;
    const int sourceX = sideBySide ? int(offset) : 0;
    const int sourceY = sideBySide ? 0 : int(offset);
    if (enabled)
        context->DrawBitmap(rect, strip, sourceX, sourceY);
    else
        context->DrawBitmapAlpha(rect, strip, disabledAlpha, sourceX, sourceY);
}

void OrvDrawBackgroundOrClear(
    COrvDrawContext* context, const OrvRect& rect, COrvBmp* background, int32_t sourceX, int32_t sourceY)
{
    if (context == nullptr)
        return;
    if (OrvHasPixels(background))
        context->DrawBitmap(rect, background, sourceX, sourceY);
    else
        context->ClearRect(rect);
}

void OrvDrawPushLook(COrvControl& control, COrvDrawContext* context, COrvBmp* strip, COrvBmp* background,
    int32_t backgroundX, int32_t backgroundY, int32_t frame)
{
    if (context == nullptr || !control.IsVisible())
        return;
    const OrvRect& rect = control.GetRect();
    // The area is cleared before the background, so a control without one does not show its last
    // frame beneath the new one.
    context->ClearRect(rect);
    OrvDrawPicture(context, rect, background, backgroundX, backgroundY);
    OrvDrawStripFrame(context, rect, strip, frame, false, control.IsEnabled(), control.m_fDisabledAlpha);
    // The focus frame is drawn last, on top, and only on an enabled control.
    if (control.IsEnabled() && control.HasKeyFocus())
        control.DrawFocusFrame(context);
}
