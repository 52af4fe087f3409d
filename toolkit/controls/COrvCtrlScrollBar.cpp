/*
 * Implements a scroll bar whose geometry is derived in ComputeGeometry from the rectangle, arrow
 * size, range and page size: track length, thumb size, travel and thumb position. SetMin and
 * SetMax redo the geometry, while SetValue moves only the thumb position. A press hit-tests the
 * part, takes capture and steps once, OnTick repeats the step while that part stays pressed, and a
 * thumb drag maps pointer motion back to a value. Steps and drags only report to the listener;
 * m_nValue changes when a value is set back. Draw paints the track edges, the thumb and the two
 * arrow frames chosen by press and active state.
 */
#include "toolkit/controls/COrvCtrlScrollBar.h"

#include <algorithm>

#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/controls/OrvStripControls.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

// Range 0..100 until Create sets the layout's own.
COrvCtrlScrollBar::COrvCtrlScrollBar()
{
    m_nMin = 0;
    m_nMax = 100;
}

COrvCtrlScrollBar::~COrvCtrlScrollBar() { OrvDestroyOnDelete(*this); }

bool COrvCtrlScrollBar::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // Each arrow frame is one eighth of the strip height, so a strip under 8 rows would give
    // frames 0 rows high.
    if (layout == nullptr || !OrvHasPixels(layout->arrows) || layout->arrows->GetHeight() < kArrowFrames ||
        layout->pageSize < 0)
        return false;
    OrvRect rect{};
    if (!OrvStripRect(rect, layout->x, layout->y, layout->width, layout->height))
        return false;
    m_layout = *layout;
    m_bVertical = layout->vertical != 0;
    m_nPageSize = layout->pageSize;
    m_nLineStep = layout->lineStep;
    m_nPageStep = layout->pageStep;
    m_nLineColor = layout->lineColor;
    m_nArrowWidth = layout->arrows->GetWidth();
    // For example, arrows 16 wide and 128 high give 16x16 frames.
    m_nArrowHeight = layout->arrows->GetHeight() / kArrowFrames;
    m_nPressed = kPartNone;
    m_nMin = layout->min;
    m_nMax = layout->max;
    m_rect = rect;
    SetValue(layout->min, true);
    SetFillColor(layout->fillColor, true);
    // This recomputes the track, thumb size and travel, then the thumb position from the stored
    // value. That replaces the position SetValue computed with the previous travel.
    ComputeGeometry();
    return CreateBase(rect, tag, index);
}

int32_t COrvCtrlScrollBar::ThumbPositionOf(int32_t value) const
{
    // The 64-bit range keeps max - min from overflowing. With range 0..100, travel 80 and value
    // 50, the position is 40. An empty or reversed range gives 0.
    const int64_t range = int64_t(m_nMax) - m_nMin;
    return range > 0 ? int32_t((int64_t(value) - m_nMin) * m_nTravel / range) : 0;
}

void COrvCtrlScrollBar::ComputeGeometry()
{
    const int64_t extent = m_bVertical ? OrvRectHeight(m_rect) : OrvRectWidth(m_rect);
    const int64_t arrow = m_bVertical ? m_nArrowHeight : m_nArrowWidth;
    // The track is the extent minus both arrows. It can be negative when the arrows outrun the
    // bar, and it is bounded only to fit int32.
    m_nTrack = int32_t(std::max<int64_t>(extent - 2 * arrow, INT32_MIN));
    const int64_t range = int64_t(m_nMax) - m_nMin;
    if (range <= 0)
    {
        // With an empty or reversed range the thumb is 1 long at 0. HitTest then finds only the
        // arrows, and Draw treats the bar as inactive.
        m_nTravel = 1;
        m_nThumbSize = 1;
        m_nThumbPosition = 0;
        return;
    }
    // The thumb takes pageSize / (range + pageSize) of the track, at least 8. With track 200, page
    // 10 and range 100, that is 200 * 10 / 110 = 18, leaving travel 182.
    m_nThumbSize = int32_t(std::max<int64_t>(8, int64_t(m_nTrack) * m_nPageSize / (range + m_nPageSize)));
    m_nTravel = m_nTrack - m_nThumbSize;
    m_nThumbPosition = ThumbPositionOf(m_nValue);
}

void COrvCtrlScrollBar::SetValue(int32_t value, bool redraw)
{
    // The value is clamped to min, or to max only when max >= min. Dirty is set only when
    // OrvStoreClamped returns true and redraw was asked.
    const int32_t clamped = value < m_nMin ? m_nMin : (value > m_nMax && m_nMax >= m_nMin ? m_nMax : value);
    m_nThumbPosition = ThumbPositionOf(clamped);
    if (OrvStoreClamped(m_nValue, clamped, m_nMin, m_nMax) && redraw)
        m_bDirty = true;
}

void COrvCtrlScrollBar::SetMin(int32_t value, bool)
{
    // The redraw flag is ignored. The geometry is recomputed, but m_nValue is not re-clamped here.
    m_nMin = value;
    ComputeGeometry();
}

void COrvCtrlScrollBar::SetMax(int32_t value, bool)
{
    m_nMax = value;
    ComputeGeometry();
}

COrvCtrlScrollBar::Part COrvCtrlScrollBar::HitTest(int x, int y) const
{
    // Vertical bars swap axes, so along follows the track and across runs over the arrow
    // thickness. With 16x16 arrows and height 200, y 0..15 is the first arrow and y 184..199 the
    // second.
    const int64_t along = m_bVertical ? y : x;
    const int64_t across = m_bVertical ? x : y;
    const int64_t arrowAlong = m_bVertical ? m_nArrowHeight : m_nArrowWidth;
    const int64_t arrowAcross = m_bVertical ? m_nArrowWidth : m_nArrowHeight;
    const int64_t extent = m_bVertical ? OrvRectHeight(m_rect) : OrvRectWidth(m_rect);
    if (across < 0 || across >= arrowAcross)
        return kPartNone;
    if (along >= 0 && along < arrowAlong)
        return kPartFirstArrow;
    if (along >= extent - arrowAlong && along < extent)
        return kPartSecondArrow;
    // With an empty range only the arrows can be hit.
    if (int64_t(m_nMax) - m_nMin <= 0)
        return kPartNone;
    const int64_t thumbStart = int64_t(m_nThumbPosition) + arrowAlong;
    if (along < thumbStart)
        return kPartPageBefore;
    // The thumb test includes its far end, so the pixel at thumbStart + thumbSize still counts as
    // thumb.
    return along <= thumbStart + m_nThumbSize ? kPartThumb : kPartPageAfter;
}

void COrvCtrlScrollBar::Step(Part part)
{
    // Nothing steps without a listener, and the thumb never steps.
    if (m_pListener == nullptr || part == kPartNone || part == kPartThumb)
        return;
    // Dirty is set even at a limit, so a pressed arrow still redraws.
    m_bDirty = true;
    const bool down = part == kPartFirstArrow || part == kPartPageBefore;
    // With value 95, max 100 and page step 9, the page after the thumb reports 104, clamped to
    // 100.
    const int64_t step = part == kPartFirstArrow || part == kPartSecondArrow ? m_nLineStep : m_nPageStep;
    if (down ? m_nValue > m_nMin : m_nValue < m_nMax)
        m_pListener->OnControlValueChanged(
            this, OrvClampValue(double(m_nValue) + double(down ? -step : step), m_nMin, m_nMax));
}

bool COrvCtrlScrollBar::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookPress(this, mouse, x, y, modifiers))
        return true;
    OrvKillToolkitKeyFocus();
    // An empty or reversed range leaves the press unhandled, after key focus is dropped.
    if (m_nMax <= m_nMin)
        return false;
    m_press = OrvPoint{x, y};
    m_nPressValue = m_nValue;
    // The thumb position at the press is the base for OnMouseMove's drag.
    m_nPressThumb = m_nThumbPosition;
    const Part part = HitTest(x, y);
    if (part == kPartNone)
    {
        m_nPressed = kPartNone;
        return false;
    }
    // Taken before the part is marked: taking it again while held tells this bar it lost it.
    OrvTakeCapture(this);
    m_nPressed = part;
    ApplyCursor();
    // The first repeat waits kFirstRepeatMs, and later ones kRepeatMs.
    m_nRepeat = kFirstRepeatMs;
    Step(part);
    return true;
}

bool COrvCtrlScrollBar::OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (m_pListener != nullptr && m_pListener->OnControlLButtonDblClk(this, mouse, x, y, modifiers))
        return true;
    // A double click acts as another press unless the listener takes it.
    return OnLButtonDown(mouse, x, y, modifiers);
}

void COrvCtrlScrollBar::OnTick(uint32_t elapsedMs)
{
    if (m_nPressed != kPartNone)
    {
        // The countdown runs in 64 bits and floors at -1, so at most one step runs per tick. A 600
        // ms tick right after a press gives -100, then -1: the part steps and the countdown
        // restarts at 16.
        const int64_t left = int64_t(m_nRepeat) - elapsedMs;
        m_nRepeat = int32_t(std::max<int64_t>(left, -1));
        if (m_nRepeat < 0)
        {
            m_nRepeat = kRepeatMs;
            Step(m_nPressed);
        }
    }
    COrvControl::OnTick(elapsedMs);
}

bool COrvCtrlScrollBar::OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (OrvListenerTookMove(this, mouse, x, y, modifiers))
        return true;
    // A thumb as long as its track cannot move.
    if (!OrvHoldsCapture(this) || m_nPressed != kPartThumb || m_nTravel <= 0 || m_pListener == nullptr)
        return true;
    // The drag is measured from the press point and added to the thumb position at the press, held
    // within 0..travel. With range 0..100, travel 182, a thumb at 91 and a move of 20, p = 111 and
    // about 61 goes to OrvClampValue.
    const int64_t moved = m_bVertical ? int64_t(y) - m_press.y : int64_t(x) - m_press.x;
    const int64_t p = std::min<int64_t>(std::max<int64_t>(m_nPressThumb + moved, 0), m_nTravel);
    const double range = double(int64_t(m_nMax) - m_nMin);
    m_pListener->OnControlValueChanged(this, OrvClampValue(m_nMin + double(p) * range / m_nTravel, m_nMin, m_nMax));
    return true;
}

bool COrvCtrlScrollBar::OnLButtonUp(COrvMouse*, int, int, ModifierKeys)
{
    // Only capture is released here. The pressed part is cleared in OnCaptureLost.
    OrvReleaseCapture(this);
    return true;
}

bool COrvCtrlScrollBar::OnCaptureLost(COrvMouse*)
{
    // A redraw is needed only when a part was shown pressed.
    if (m_nPressed != kPartNone)
    {
        m_nPressed = kPartNone;
        m_bDirty = true;
    }
    return true;
}

void COrvCtrlScrollBar::Destroy()
{
    COrvControl::Destroy();
    // The pressed part is cleared so later ticks do not step.
    m_nPressed = kPartNone;
}

void COrvCtrlScrollBar::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    const int left = m_rect.left, top = m_rect.top;
    const int aw = m_nArrowWidth, ah = m_nArrowHeight;
    context->ClearRect(m_rect);
    if (m_nFillColor != 0)
    {
        context->SetFillColor(m_nFillColor);
        context->FillRect(m_rect);
    }
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    const bool active = m_nMax > m_nMin;
    // Track edges and the thumb are drawn only for a positive track.
    if (m_nTrack > 0)
    {
        context->SetPenWidth(1.0f);
        context->SetPenColor(m_nLineColor);
        context->SetFillColor(m_nLineColor);
        if (m_bVertical)
        {
            // Two lines along the outer columns of the arrow width, with the thumb filled one
            // pixel inside them.
            for (int x : {left, left + aw - 1})
            {
                context->MoveTo(x, top + ah);
                context->LineTo(x, top + ah + m_nTrack);
            }
            if (active)
                context->FillRect(left + 1, top + ah + m_nThumbPosition, aw - 2, m_nThumbSize);
        }
        else
        {
            for (int y : {top, top + ah - 1})
            {
                context->MoveTo(left + aw, y);
                context->LineTo(left + aw + m_nTrack, y);
            }
            if (active)
                context->FillRect(left + aw + m_nThumbPosition, top + 1, m_nThumbSize, ah - 2);
        }
    }
    // Frames 0..3 are the first arrow (normal, pressed, inactive, inactive and pressed) and 4..7
    // the second. On an active bar with the second arrow pressed, frame 5 is taken from y = 5 *
    // ah.
    const int inactive = active ? 0 : 2;
    const int first = (m_nPressed == kPartFirstArrow ? 1 : 0) + inactive;
    const int second = 4 + (m_nPressed == kPartSecondArrow ? 1 : 0) + inactive;
    context->DrawBitmap(left, top, aw, ah, m_layout.arrows, 0, first * ah);
    if (m_bVertical)
        context->DrawBitmap(left, m_rect.bottom - ah, aw, ah, m_layout.arrows, 0, second * ah);
    else
        context->DrawBitmap(m_rect.right - aw, top, aw, ah, m_layout.arrows, 0, second * ah);
}
