/*
 * Draws a knob whose picture strip is framed by a range arc and an amount arc, and lets the owner
 * move the four arc ends through SetData. Create runs the knob's own creation. When the layout's
 * width or height is 0, it grows the rectangle by twice the arc width or vertical margin. It then
 * starts the range arc at the full value range and collapses the amount arc at the range's
 * midpoint. Draw clears the rectangle and paints the background, then strokes both arcs and puts
 * the current strip frame on top.
 */
#include "toolkit/controls/COrvCtrlAmtKnob.h"

#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvDrawContext.h"

namespace
{
constexpr float kRadiansPerDegree = 0.0174532924f;
}  // namespace

bool COrvCtrlAmtKnob::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    if (layout == nullptr || layout->arcWidth < 0 || layout->verticalMargin < 0 ||
        !COrvCtrlKnob::Create(&layout->knob, tag, index))
        return false;
    m_nArcWidth = layout->arcWidth;
    m_nVerticalMargin = layout->verticalMargin;
    m_nStripWidth = layout->knob.strip->GetWidth();
    // Frame height is the strip height over the frame count: a strip 1200 pixels high with 25
    // frames gives 48-pixel frames.
    m_nFrameHeight = layout->knob.strip->GetHeight() / layout->knob.frameCount;
    if (layout->knob.width == 0)
        m_rect.right += 2 * m_nArcWidth;
    if (layout->knob.height == 0)
        m_rect.bottom += 2 * m_nVerticalMargin;
    // Recomputes the focus rectangle for the grown rectangle.
    SetFocusFrameWidth(m_nFocusFrameWidth);
    m_arc[kRangeStart] = m_nMin;
    m_arc[kRangeEnd] = m_nMax;
    // The midpoint is summed in 64 bits, so min + max cannot overflow; 0..127 gives 63.
    m_arc[kAmountStart] = m_arc[kAmountEnd] = static_cast<int32_t>((static_cast<int64_t>(m_nMin) + m_nMax) / 2);
    m_nRangeColor = layout->rangeColor;
    m_nAmountColor = layout->amountColor;
    return true;
}

void COrvCtrlAmtKnob::SetData(void* data, bool redraw)
{
    if (data == nullptr)
        return;
    const auto* record = static_cast<const int32_t*>(data);
    const int32_t end = record[0];
    // Ends outside 0..3 are ignored, and an unchanged value leaves the control clean.
    if (end < kRangeStart || end > kAmountEnd || m_arc[end] == record[1])
        return;
    m_arc[end] = record[1];
    if (redraw)
        m_bDirty = true;
}

int32_t COrvCtrlAmtKnob::GetArcEnd(ArcEnd end) const
{
    return end >= kRangeStart && end <= kAmountEnd ? m_arc[end] : 0;
}

float COrvCtrlAmtKnob::ArcAngle(int32_t value) const
{
    const float offset = static_cast<float>(OrvClampValue(value, m_nMin, m_nMax)) - static_cast<float>(m_nMin);
    // The offset from min, as a share of Span(), turns up to 300 degrees clockwise from 240
    // degrees.
    return (240.0f - offset * 300.0f / Span()) * kRadiansPerDegree;
}

void COrvCtrlAmtKnob::DrawArcs(COrvDrawContext* context)
{
    const float cx = static_cast<float>(m_rect.left + m_rect.right - 1) * 0.5f;
    const float cy = static_cast<float>(m_rect.top + m_rect.bottom - 1) * 0.5f;
    const int32_t halfWidth = m_nStripWidth / 2;
    const float radius = static_cast<float>(halfWidth);
    context->SetPenWidth(static_cast<float>(2 * m_nArcWidth));
    const struct
    {
        uint32_t color;
        ArcEnd start, end;
    } arcs[] = {{m_nRangeColor, kRangeStart, kRangeEnd}, {m_nAmountColor, kAmountStart, kAmountEnd}};
    for (const auto& arc : arcs)
    {
        const float start = ArcAngle(m_arc[arc.start]);
        context->SetPenColor(arc.color);
        // The sweep is the start angle minus the end angle, so an end above the start sweeps
        // clockwise and equal ends give a sweep of 0.
        context->DrawArc(cx, cy, radius, start, start - ArcAngle(m_arc[arc.end]));
    }
    // Restores the 1-pixel pen for later drawing.
    context->SetPenWidth(1.0f);
}

void COrvCtrlAmtKnob::Draw(COrvDrawContext* context)
{
    if (context == nullptr || !m_bVisible)
        return;
    context->ClearRect(m_rect);
    OrvDrawPicture(context, m_rect, m_layout.background, m_layout.backgroundX, m_layout.backgroundY);
    DrawArcs(context);
    // The source row is FrameOf(m_nValue) times the frame height; the frame sits inside the arc
    // and vertical margins.
    if (OrvHasPixels(m_layout.strip))
        context->DrawBitmap(m_rect.left + m_nArcWidth, m_rect.top + m_nVerticalMargin, m_nStripWidth, m_nFrameHeight,
            m_layout.strip, 0, FrameOf(m_nValue) * m_nFrameHeight);
}
