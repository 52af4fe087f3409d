#pragma once
// What the strip controls (LED, switch, button, slide switches) share: the layout record of the
// switches, buttons and slide switches, the checks their Create runs on it, and the drawing of
// one frame of a vertical strip.
#include <cstdint>

#include "toolkit/OrvGeometry.h"

class COrvBmp;
class COrvControl;
class COrvDrawContext;

// Bit 31 of a switch's or button's state: the pressed look (a value reported with it set is a press).
constexpr uint32_t kOrvPressedBit = 0x80000000u;
// The value as a press reports it.
constexpr int32_t OrvWithPressedBit(int32_t value) { return int32_t(uint32_t(value) | kOrvPressedBit); }

// Fields in the order the panels fill them.
struct OrvStripLayout
{
    int32_t x;
    int32_t y;
    int32_t width;   // 0 = from the strip (see each control)
    int32_t height;  // 0 = from the strip
    COrvBmp* strip;  // required
    COrvBmp* background;
    int32_t backgroundX;
    int32_t backgroundY;
    int32_t count;  // states or positions, at least 1
    int32_t reserved;
};

// given, or whole / count when given is 0 (count >= 1).
int32_t OrvSizeOr(int32_t given, int32_t whole, int32_t count);
// The rectangle at (x, y) of width x height; false, leaving rect alone, unless both are positive.
bool OrvStripRect(OrvRect& rect, int32_t x, int32_t y, int32_t width, int32_t height);
// The sizing every strip control's Create runs: false without a drawable strip or when the size
// comes out empty (rect then untouched). A width or height of 0 becomes the strip's width over
// `across` or its height over `down` frames (both at least 1); rect is the control at (x, y).
bool OrvSizeStrip(const COrvBmp* strip, int32_t x, int32_t y, int32_t& width, int32_t& height, int32_t across,
    int32_t down, OrvRect& rect);
// The same for a control that keeps its layout: a copy sized so goes into kept, with the sizes
// found written into it; false, changing neither kept nor rect, when the strip gives no size.
template <class Layout>
bool OrvKeepSizedLayout(const Layout& layout, int32_t across, int32_t down, Layout& kept, OrvRect& rect)
{
    Layout copy = layout;
    if (!OrvSizeStrip(copy.strip, copy.x, copy.y, copy.width, copy.height, across, down, rect))
        return false;
    kept = copy;
    return true;
}

// Frame `frame` of a strip drawn over rect, the frames rect's height apart (stacked) or its width
// apart (side by side): opaque when enabled, at `disabledAlpha` otherwise. Nothing for a missing
// strip or a frame outside it.
void OrvDrawStripFrame(COrvDrawContext* context, const OrvRect& rect, COrvBmp* strip, int32_t frame, bool sideBySide,
    bool enabled, float disabledAlpha);
// The background from its source point over rect, or rect cleared when there is none.
void OrvDrawBackgroundOrClear(
    COrvDrawContext* context, const OrvRect& rect, COrvBmp* background, int32_t sourceX, int32_t sourceY);
// The look of the switch and the button: cleared, the background, the strip frame (faded when
// disabled) and, enabled with the keyboard focus, the focus frame. Visible controls only.
void OrvDrawPushLook(COrvControl& control, COrvDrawContext* context, COrvBmp* strip, COrvBmp* background,
    int32_t backgroundX, int32_t backgroundY, int32_t frame);
