/*
 * Turns mouse gestures on a strip-bitmap knob into integer values for the control listener. Press
 * fixes the drag mode from OrvKnobMode and Alt, opens the edit, takes the capture and seeds the
 * drag state from the current value. OnMouseMove then maps the pointer to a value by its angle on
 * the arc, by turning about the centre, or by vertical motion through OrvLinearDrag, and reports
 * only values that differ from the last report. Losing the capture closes the edit, and Draw shows
 * the strip frame that FrameOf picks for the stored value.
 */
#include "toolkit/controls/COrvCtrlKnob.h"

#include <cmath>

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/window/COrvWindowLayer.h"

// Linear until the host asks for another mode.
std::atomic<int32_t> OrvKnobMode{2};

namespace
{
// The circular scale in radians: its start (246 degrees, counter-clockwise from the positive x
// axis), its clockwise length (312 degrees) and half the gap at the bottom (24 degrees).
constexpr float kArcStart = 4.29351f;
// The arc plus both halves of the gap make a full turn: 5.445427 + 2 x 0.418879 = 6.283185.
constexpr float kArcLength = 5.445427f;
constexpr float kHalfGap = 0.418879f;
constexpr float kTwoPi = 2.0f * kPiOf<float>;
// A relative circular turn of 300 degrees spans the whole range.
constexpr float kRelativeTurn = 5.235988f;
// The unclamped drag value stays well inside the integer range however far the pointer goes.
constexpr int32_t kDragLimit = 1 << 30;
}  // namespace

int32_t OrvLinearDrag(int32_t dragValue, int fromY, int toY, int32_t step)
{
    // Example with step 10 from 25: a one-pixel move up cuts to 20, then adds 10 for 30. A
    // one-pixel move down gives 20 + 10 - 10 = 20. Step 1, or a value already on the grid, skips
    // this.
    if (step > 1 && dragValue % step != 0)
    {
        // Coarse steps land on their grid: cut toward zero, one step up when going down so that
        // the move below takes it back to the cut value.
        dragValue = dragValue / step * step;
        if (toY > fromY)
            dragValue = OrvClampValue(static_cast<double>(dragValue) + step, -kDragLimit, kDragLimit);
    }
    // Computed in double, so a large step times a long move cannot overflow before the clamp to
    // plus or minus 2^30.
    return OrvClampValue(
        static_cast<double>(dragValue) + static_cast<double>(fromY - toY) * step, -kDragLimit, kDragLimit);
}

bool COrvCtrlKnob::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    if (layout == nullptr || !OrvHasPixels(layout->strip) || layout->frameCount < 1 || layout->max <= layout->min ||
        layout->coarseStep <= 0 || layout->strip->GetHeight() < layout->frameCount)
        return false;
    // A strip 64 wide and 4064 high with 127 frames gives a 64 x 32 control.
    const int32_t width = layout->width != 0 ? layout->width : layout->strip->GetWidth();
    const int32_t height = layout->height != 0 ? layout->height : layout->strip->GetHeight() / layout->frameCount;
    if (width < 1 || height < 1)
        return false;
    m_layout = *layout;
    m_nMin = layout->min;
    m_nMax = layout->max;
    // The value held before Create is brought into the new range; nothing is reported.
    m_nValue = OrvClampValue(m_nValue, m_nMin, m_nMax);
    return CreateBase(OrvRect{layout->x, layout->y, layout->x + width, layout->y + height}, tag, index);
}

int32_t COrvCtrlKnob::ValueAtPosition(float position) const
{
    // For range 0..1000, position 0.5 gives 500; the clamp keeps position 1 or beyond at max.
    return OrvClampValue(static_cast<double>(m_nMin) + std::trunc(Span() * position), m_nMin, m_nMax);
}

float COrvCtrlKnob::AngleToValue(int x, int y) const
{
    // Angles are taken about the control's centre in local coordinates, with y flipped so
    // counter-clockwise is positive and theta ends up in 0..2pi.
    const int cx = OrvRectWidth(m_rect) / 2;
    const int cy = OrvRectHeight(m_rect) / 2;
    float theta = std::atan2(static_cast<float>(cy - y), static_cast<float>(x - cx));
    if (theta < 0.0f)
        theta += kTwoPi;
    // d is the clockwise distance from the scale's start. Straight up, theta is pi/2 and d is
    // 4.29351 - 1.5708 = 2.7227, half the arc, so the position is 0.5.
    float d = std::fmod(kArcStart - theta, kTwoPi);
    if (d < 0.0f)
        d += kTwoPi;
    if (d <= kArcLength)
        return d / kArcLength;
    // Past the end by less than half the gap is the gap's right half, which gives 1. The rest lies
    // just before the start and gives 0.
    return d < kArcLength + kHalfGap ? 1.0f : 0.0f;
}

float COrvCtrlKnob::RelativeAngleDelta(const OrvPoint& from, const OrvPoint& to) const
{
    const int cx = OrvRectWidth(m_rect) / 2;
    const int cy = OrvRectHeight(m_rect) / 2;
    // Here angles run from straight up, clockwise positive, in -pi..pi, so the jump between them
    // lies at the bottom.
    const float a0 = std::atan2(static_cast<float>(from.x - cx), static_cast<float>(cy - from.y));
    float a1 = std::atan2(static_cast<float>(to.x - cx), static_cast<float>(cy - to.y));
    // The turning sense decides which way round the wrap at the bottom goes.
    const int64_t sense =
        static_cast<int64_t>(from.y - cy) * (cx - to.x) - static_cast<int64_t>(to.y - cy) * (cx - from.x);
    // sense is a cross product, positive for a clockwise turn on screen. From bottom-left to
    // bottom-right it is -2 for unit offsets, so a1 = 3pi/4 drops to -5pi/4, a turn of -pi/2.
    if (sense > 0 && a0 > a1)
        a1 += kTwoPi;
    else if (sense < 0 && a1 > a0)
        a1 -= kTwoPi;
    // With a span of 1000, a 30-degree clockwise turn gives 1000 x 0.5236 / 5.236 = 100.
    return std::trunc(Span() * (a1 / kRelativeTurn - a0 / kRelativeTurn));
}

int32_t COrvCtrlKnob::FrameOf(int32_t value) const
{
    const int32_t frames = m_layout.frameCount;
    if (frames <= 1)
        return 0;
    // The first frame covers only the range's lowest values, the last the top ones: position x
    // frames minus 1 / (frames - 1) puts value 8 of 1000 on frame 1 and 1000 on frame 126 of 127.
    const float position =
        (static_cast<float>(OrvClampValue(value, m_nMin, m_nMax)) - static_cast<float>(m_nMin)) / Span();
    const float frame = position * static_cast<float>(frames) - 1.0f / static_cast<float>(frames - 1);
    return OrvClampValue(frame, 0, frames - 1);
}

bool COrvCtrlKnob::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDown(this, mouse, x, y, modifiers))
        return true;
    return Press(mouse, x, y, modifiers);
}

bool COrvCtrlKnob::OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDblClk(this, mouse, x, y, modifiers))
        return true;
    return Press(mouse, x, y, modifiers);
}

bool COrvCtrlKnob::Press(COrvMouse*, int x, int y, ModifierKeys modifiers)
{
    // Its result is not used; the press goes on into a drag either way.
    OrvRestoreDefaultOnCtrl(this, modifiers);
    m_lastPoint = OrvPoint{x, y};
    // The unclamped drag value and the last report both start from the current value, so a drag
    // continues from it.
    m_nDragValue = m_nLastReported = m_nValue;
    m_fLastPosition = m_fPressValue = m_fValue;

    const int32_t hostMode = OrvKnobMode.load();
    // Any host value other than 0 or 1 means linear. Alt turns relative circular into linear as
    // well, since only linear swaps to circular.
    m_nDragMode = hostMode == kDragCircular || hostMode == kDragRelativeCircular ? hostMode : kDragLinear;
    if ((modifiers & kModifierAlt) != 0)
        m_nDragMode = m_nDragMode == kDragLinear ? kDragCircular : kDragLinear;

    // The begin edit goes out before any value report of this press.
    if (m_pListener != nullptr)
        m_pListener->OnControlBeginEdit(this);
    if (m_nDragMode == kDragCircular)
    {
        // A circular press jumps the value to the pointer's angle at once; a relative press
        // reports nothing until the pointer turns.
        m_fLastPosition = AngleToValue(x, y);
        m_nLastReported = ValueAtPosition(m_fLastPosition);
        if (m_pListener != nullptr)
            m_pListener->OnControlValueChanged(this, m_nLastReported);
    }
    else if (m_nDragMode == kDragLinear && m_pListener != nullptr)
    {
        m_pListener->OnControlValueChanged(this, m_nDragValue);
    }

    OrvTakeCapture(this);
    ApplyCursor();
    if (g_pOrvKey != nullptr)
        g_pOrvKey->KillFocus();
    return true;
}

bool COrvCtrlKnob::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlMouseMove(this, mouse, x, y, modifiers))
        return true;
    if (!OrvHoldsCapture(this))
        return true;
    const OrvPoint point{x, y};
    if (m_nDragMode == kDragCircular)
    {
        // A change of more than half the arc between two events counts as crossing the gap: going
        // from 0.95 to 0.05 pins the value at 1. Because m_fLastPosition keeps 0.95, moving back
        // onto the arc's upper end resumes normally.
        float position = AngleToValue(x, y);
        // A jump across the gap stops at the end it passed; the last position stays before it.
        if (m_fLastPosition - position > 0.5f)
            position = 1.0f;
        else if (position - m_fLastPosition > 0.5f)
            position = 0.0f;
        else
            m_fLastPosition = position;
        const int32_t value = ValueAtPosition(position);
        if (value != m_nLastReported)
        {
            m_nLastReported = value;
            if (m_pListener != nullptr)
                m_pListener->OnControlValueChanged(this, value);
        }
    }
    else if (m_nDragMode == kDragRelativeCircular)
    {
        // The drag value is not clamped to min..max, so turning past an end needs an equal turn
        // back before the reported value moves.
        const int32_t value = OrvClampValue(
            static_cast<double>(m_nDragValue) + RelativeAngleDelta(m_lastPoint, point), -kDragLimit, kDragLimit);
        // The stored point stays until a whole unit is turned, so slow turns add up.
        if (value != m_nDragValue)
        {
            m_nDragValue = value;
            m_lastPoint = point;
            m_nLastReported = OrvClampValue(value, m_nMin, m_nMax);
            if (m_pListener != nullptr)
                m_pListener->OnControlValueChanged(this, m_nLastReported);
        }
    }
    else
    {
        const int32_t step = (modifiers & kModifierShift) != 0 ? 1 : m_layout.coarseStep;
        // y grows downward, so each pixel upward adds one step.
        m_nDragValue = OrvLinearDrag(m_nDragValue, m_lastPoint.y, y, step);
        const int32_t value = OrvClampValue(m_nDragValue, m_nMin, m_nMax);
        if (value != m_nLastReported)
        {
            m_nLastReported = value;
            if (m_pListener != nullptr)
                m_pListener->OnControlValueChanged(this, value);
        }
        m_lastPoint = point;
    }
    return true;
}

bool COrvCtrlKnob::OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonUp(this, mouse, x, y, modifiers))
        return true;
    // Closing the edit is left to OnCaptureLost.
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlKnob::OnRButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr)
        m_pListener->OnControlRButtonDown(this, mouse, x, y, modifiers);
    // Consumed whether or not anyone listens; the knob does nothing else with the right button.
    return true;
}

bool COrvCtrlKnob::OnCaptureLost(COrvMouse*)
{
    // Undoes the drag cursor set at the press, then closes the edit opened there.
    OrvSetCursor(kCursorArrow);
    if (m_pListener != nullptr)
        m_pListener->OnControlEndEdit(this);
    return true;
}

void COrvCtrlKnob::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    context->ClearRect(m_rect);
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    // The source row is the frame times the control height: frame 3 of a 40-pixel-high knob starts
    // at row 120.
    OrvDrawPicture(context, m_rect, m_layout.strip, 0, FrameOf(m_nValue) * OrvRectHeight(m_rect));
}

void COrvCtrlKnob::SetBackground(COrvBmp* bitmap, bool redraw)
{
    m_layout.background = bitmap;
    if (redraw)
        m_bDirty = true;
}

void COrvCtrlKnob::SetValue(int32_t value, bool redraw)
{
    // The control is marked for redraw only when OrvStoreClamped returns true.
    if (OrvStoreClamped(m_nValue, value, m_nMin, m_nMax) && redraw)
        m_bDirty = true;
}
