/*
 * Implements the multi-tap half-ring editor. Create checks a layout, copies it and sets every tap
 * to pan 0.5, level 0.5. PositionOf and PanLevelAt convert between tap values and control
 * coordinates, and NearestTap drives both FindTapAt and the press. Draw paints one marker per tap,
 * and SetData writes values or the selection from the host. A press within hitDistance picks the
 * nearest tap and starts a drag, and DragBy accumulates motion and reports the pan and level under
 * the dragged point. Only the first m_nTaps slots are drawn, searched or written.
 */
#include "toolkit/controls/COrvCtrlMTap.h"

#include <cmath>

#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvDrawContext.h"

namespace
{

// Requiring innerRadius < outerRadius also keeps the level division in PanLevelAt away from zero.
bool LayoutMakesSense(const COrvCtrlMTap::Layout& l)
{
    if (!COrvCtrlGraph::SidesFit(l.width, l.height))
        return false;
    if (l.tapCount < 0 || l.tapCount > COrvCtrlMTap::kMaxTaps)
        return false;
    if (!OrvAllFinite(
            {l.centreX, l.centreY, l.innerRadius, l.outerRadius, l.markerSize, l.hitDistance, l.markerPenWidth}))
        return false;
    return l.innerRadius >= 0.0f && l.innerRadius < l.outerRadius && l.markerSize > 0.0f && l.hitDistance >= 0.0f &&
        l.markerPenWidth >= 0.0f;
}
}  // namespace

// Centre (50, 47) with radii 10 and 45. Every other field stays zero, including tapCount, the
// colours and markerPenWidth.
COrvCtrlMTap::Layout COrvCtrlMTap::DefaultLayout()
{
    Layout l{};
    l.centreX = 50.0f;
    l.centreY = 47.0f;
    l.innerRadius = 10.0f;
    l.outerRadius = 45.0f;
    l.markerSize = 2.5f;
    l.hitDistance = 5.0f;
    return l;
}

COrvCtrlMTap::COrvCtrlMTap() : m_layout(DefaultLayout()) {}

bool COrvCtrlMTap::Create(const Layout* layout, ControlKind tag, int32_t index)
{
    // The check result and class name go to MayCreate. When it refuses, neither the layout nor the
    // taps change.
    if (!MayCreate(layout != nullptr && LayoutMakesSense(*layout), "COrvCtrlMTap"))
        return false;
    m_layout = *layout;
    m_nTaps = layout->tapCount;
    // All kMaxTaps slots are reset, not just the first tapCount, so each tap starts in the middle
    // of the ring.
    for (Tap& tap : m_taps)
        tap = Tap{0.5f, 0.5f};
    return CreateGraph(layout->x, layout->y, layout->width, layout->height, tag, index);
}

void COrvCtrlMTap::Destroy()
{
    // The tap count and drag index are cleared before the base Destroy, and the default layout is
    // restored.
    m_nTaps = 0;
    m_nDragged = -1;
    m_layout = DefaultLayout();
    COrvControl::Destroy();
}

void COrvCtrlMTap::PositionOf(float pan, float level, float& x, float& y) const
{
    // Pan 0 gives angle pi (left), pan 0.5 gives pi/2 (up) and pan 1 gives 0 (right). y is
    // subtracted because screen y grows downward. With the defaults, pan 0.5 and level 0.5 give r
    // = 10 + 0.5 * 35 = 27.5, so the point is (50, 19.5).
    const float a = (1.0f - pan) * kPiOf<float>;
    const float r = m_layout.innerRadius + level * (m_layout.outerRadius - m_layout.innerRadius);
    x = m_layout.centreX + std::cos(a) * r;
    y = m_layout.centreY - std::sin(a) * r;
}

void COrvCtrlMTap::PanLevelAt(float x, float y, float& pan, float& level) const
{
    // dy is positive above the centre, matching the sign PositionOf uses.
    float dy = m_layout.centreY - y;
    // Points on or below the centre line count as just above it: pan stays at the nearer end.
    if (!(dy > 0.0f))
        dy = 0.0000001f;
    const float dx = x - m_layout.centreX;
    // With dy > 0, atan2 lies in (0, pi), so pan falls in 0..1. A point far to the right with a
    // tiny dy gives an angle near 0 and a pan near 1.
    pan = OrvSanitize(1.0f - std::atan2(dy, dx) / kPiOf<float>, 0.0f, 1.0f);
    // Beside the ring the angle only nears its ends however far the pointer goes: there, within
    // a hundredth of an end, the tap is at the end, so a far drag to a side pins it there.
    constexpr float kEndSnap = 0.01f;
    // The snap applies only when the pointer is horizontally beyond the outer radius.
    if (std::fabs(dx) > m_layout.outerRadius)
    {
        if (pan < kEndSnap)
            pan = 0.0f;
        else if (pan > 1.0f - kEndSnap)
            pan = 1.0f;
    }
    // With the defaults, a distance of 27.5 gives (27.5 - 10) / 35 = 0.5. Points inside the inner
    // radius clamp to 0, and points beyond the outer radius clamp to 1.
    level = OrvSanitize(
        (std::sqrt(dx * dx + dy * dy) - m_layout.innerRadius) / (m_layout.outerRadius - m_layout.innerRadius), 0.0f,
        1.0f);
}

// distance is both the search limit passed in and the best distance found. Only a strictly nearer
// tap replaces it, so ties keep the lower index. With no nearer tap, the result is -1 and distance
// is unchanged.
int COrvCtrlMTap::NearestTap(float x, float y, float& distance) const
{
    int found = -1;
    for (int i = 0; i < m_nTaps; ++i)
    {
        float tx, ty;
        PositionOf(m_taps[i].pan, m_taps[i].level, tx, ty);
        const float d = std::sqrt((x - tx) * (x - tx) + (y - ty) * (y - ty));
        if (d < distance)
        {
            distance = d;
            found = i;
        }
    }
    return found;
}

int COrvCtrlMTap::FindTapAt(int x, int y) const
{
    // The seed width + height only bounds the search. markerSize then decides whether the nearest
    // tap counts as hit.
    float distance = static_cast<float>(m_layout.width + m_layout.height);
    const int tap = NearestTap(static_cast<float>(x), static_cast<float>(y), distance);
    return distance <= m_layout.markerSize ? tap : -1;
}

void COrvCtrlMTap::Draw(COrvDrawContext* context)
{
    // Markers are drawn only when the backdrop step returns true.
    if (!DrawBackdrop(context, m_layout.background, m_layout.backgroundX, m_layout.backgroundY))
        return;
    for (int i = 0; i < m_nTaps; ++i)
    {
        float x, y;
        PositionOf(m_taps[i].pan, m_taps[i].level, x, y);
        // The selected marker gets pen width markerSize and radius 0.3 * markerSize, and the
        // others get markerPenWidth and 0.5 * markerSize. With the default 2.5, that is 0.75
        // against 1.25. Offsets of m_rect turn control coordinates into context coordinates.
        const bool selected = i == m_nSelected;
        context->SetPenWidth(selected ? m_layout.markerSize : m_layout.markerPenWidth);
        context->SetPenColor(selected ? m_layout.selectedPen : m_layout.markerPen);
        context->DrawCircle(static_cast<float>(m_rect.left) + x, static_cast<float>(m_rect.top) + y,
            (selected ? 0.3f : 0.5f) * m_layout.markerSize);
    }
}

void COrvCtrlMTap::SetData(void* data, bool redraw)
{
    const Data* d = static_cast<const Data*>(data);
    // The index check also guards kSelect, so only an existing tap can become selected. An unknown
    // type changes nothing.
    if (d != nullptr && d->index >= 0 && d->index < m_nTaps)
    {
        Tap& tap = m_taps[d->index];
        switch (d->type)
        {
        case Data::kPan:
            tap.pan = OrvSanitize(d->value1, 0.0f, 1.0f);
            break;
        case Data::kLevel:
            tap.level = OrvSanitize(d->value1, 0.0f, 1.0f);
            break;
        case Data::kPanLevel:
            tap.pan = OrvSanitize(d->value1, 0.0f, 1.0f);
            tap.level = OrvSanitize(d->value2, 0.0f, 1.0f);
            break;
        case Data::kSelect:
            m_nSelected = d->index;
            break;
        default:
            break;
        }
    }
    // Dirty is set whenever redraw is asked, even if the record was ignored.
    if (redraw)
        m_bDirty = true;
}

bool COrvCtrlMTap::OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // With no taps the press is consumed but nothing is picked.
    if (PressConsumed(mouse, x, y, modifiers) || m_nTaps == 0)
        return true;
    // The large seed lets any tap be found. hitDistance, not markerSize as in FindTapAt, decides
    // the grab.
    float distance = 10000.0f;
    const int tap = NearestTap(static_cast<float>(x), static_cast<float>(y), distance);
    if (tap < 0 || distance > m_layout.hitDistance)
        return true;
    m_nDragged = tap;
    // The drag starts from where the tap stands: a press picks it, the motion moves it.
    float tapX, tapY;
    PositionOf(m_taps[tap].pan, m_taps[tap].level, tapX, tapY);
    StartDrag(tapX, tapY, x, y);
    // Picking is reported with zero values before any motion.
    Report(GraphChange::kPicked, tap, 0.0f, 0.0f);
    return true;
}

void COrvCtrlMTap::DragBy(float dx, float dy, ModifierKeys)
{
    // Motion accumulates on the drag point. PanLevelAt clamps the result, so dragging past the
    // ring pins level at 1.
    m_fDragX += dx;
    m_fDragY += dy;
    float pan, level;
    PanLevelAt(m_fDragX, m_fDragY, pan, level);
    Report(GraphChange::kPanLevel, m_nDragged, pan, level);
}
