/*
 * Implements the control base. Creation stores the rectangle and derives the focus rectangle from
 * it. The show, hide, enable and colour setters only mark the control dirty; Update later draws it
 * into its layer's context and asks the layer to recompose the area. Key-focus events go to the
 * control's listener before the control's own virtual handler, and key gestures bracket edits with
 * begin and end calls on the listener. Captured mouse events are turned from screen into control
 * coordinates before the virtual handlers run.
 */
#include "toolkit/controls/COrvControl.h"

#include "toolkit/OrvThreadRules.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvDrawContext.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvWindowLayer.h"

namespace
{
// The rectangle grown by `by` on each side, or on all but the bottom with flatBottom.
OrvRect Grown(const OrvRect& r, int by, bool flatBottom)
{
    // Example: r {10, 20, 50, 40} grown by 2 gives {8, 18, 52, 42}, or {8, 18, 52, 40} with
    // flatBottom.
    return OrvRect{r.left - by, r.top - by, r.right + by, r.bottom + (flatBottom ? 0 : by)};
}
}  // namespace

COrvControl::~COrvControl()
{
    // Whatever Destroy sets off (focus killed, capture dropped) must not reach the owner through
    // this half-destroyed control.
    m_pListener = nullptr;
    // Only a created control has focus, capture or a layer to give back, and Destroy clears
    // m_bCreated, so a control destroyed earlier is not destroyed again.
    if (m_bCreated)
        Destroy();
}

bool COrvControl::CreateBase(const OrvRect& rect, ControlKind tag, int32_t index)
{
    m_rect = rect;
    // Uses the frame width already set, so a width set before creation takes effect here.
    m_focusRect = Grown(rect, m_nFocusFrameWidth, m_bFlatBottomFocus);
    m_nTag = tag;
    m_nIndex = index;
    m_bCreated = true;
    m_bEnabled = true;
    m_bDirty = true;
    return true;
}

bool COrvControl::CreatePositions(const OrvRect& rect, int32_t count, ControlKind tag, int32_t index)
{
    m_nMin = 0;
    // count positions span 0..count-1; for example, count 5 gives 0..4.
    m_nMax = count - 1;
    m_nValue = 0;
    return CreateBase(rect, tag, index);
}

void COrvControl::Destroy()
{
    // Closed first, so the listener hears OnControlEndEdit; from the destructor the listener is
    // already cleared.
    CloseKeyGesture();
    if (m_bCreated && m_pLayer != nullptr)
    {
        m_pLayer->ReleaseKeyFocus(this);
        m_nFocusIndex = -1;
        m_bDirty = true;
    }
    // The toolkit-wide key focus may still point at this control and is killed, so no key reaches
    // it after Destroy.
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() == static_cast<COrvKeyListener*>(this))
        g_pOrvKey->KillFocus();
    // Forgotten without being told: Destroy also runs from the destructor.
    if (g_pOrvMouse != nullptr)
        g_pOrvMouse->Forget(this);
    if (m_pLayer != nullptr)
        m_pLayer->RemoveControl(this);
    // A zero rectangle makes HitTest answer false for every point.
    m_rect = OrvRect{0, 0, 0, 0};
    m_focusRect = OrvRect{0, 0, 0, 0};
    m_bCreated = false;
}

bool COrvControl::Placed(bool redraw)
{
    // The focus rectangle is recomputed before the layer check, so it follows the rectangle even
    // without a layer.
    m_focusRect = Grown(m_rect, m_nFocusFrameWidth, m_bFlatBottomFocus);
    if (m_pLayer == nullptr)
        return false;
    if (redraw)
        m_bDirty = true;
    return true;
}

bool COrvControl::Move(int x, int y, bool redraw)
{
    if (!m_bCreated)
        return false;
    // Keeps the size: a 40x20 control moved to (100, 50) becomes {100, 50, 140, 70}.
    OrvSetRect(m_rect, x, y, x + OrvRectWidth(m_rect), y + OrvRectHeight(m_rect));
    return Placed(redraw);
}

bool COrvControl::Resize(int width, int height, bool redraw)
{
    if (!m_bCreated)
        return false;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    return Placed(redraw);
}

void COrvControl::Draw(COrvDrawContext* context)
{
    if (context != nullptr && m_bVisible)
        context->ClearRect(m_rect);
}

void COrvControl::DrawFocusFrame(COrvDrawContext* context)
{
    if (context == nullptr || !m_bCreated || !m_bVisible || m_nFocusColor == 0)
        return;
    // Example: the colour 0x80FF0000 splits into alpha 128 and rgb 0xFF0000.
    const uint32_t alpha = m_nFocusColor >> 24;
    const uint32_t rgb = m_nFocusColor & 0x00FFFFFFu;
    const int n = m_nFocusFrameWidth;
    if (n > 0)
    {
        // The ring next to the control is the faintest, the outermost has the colour's alpha.
        for (int i = 1; i <= n; ++i)
        {
            // Ring i gets alpha * i / n: with alpha 255 and n 3, rings 1 to 3 get 85, 170 and 255.
            const float ringAlpha =
                static_cast<float>(i) * (static_cast<float>(alpha) / 255.0f) * (1.0f / static_cast<float>(n)) * 255.0f;
            context->SetPenColor((static_cast<uint32_t>(ringAlpha) << 24) | rgb);
            // Each ring lies i pixels outside the rectangle; with a flat bottom the height grows
            // only by i, so the ring's bottom stays on the control's bottom edge.
            const int height = OrvRectHeight(m_rect) + (m_bFlatBottomFocus ? i : 2 * i);
            context->DrawRect(m_rect.left - i, m_rect.top - i, OrvRectWidth(m_rect) + 2 * i, height);
        }
        return;
    }
    // With a width of 0, four corner brackets are drawn instead, each 3 pixels along both edges,
    // on the control's outermost row and column.
    context->SetPenColor(m_nFocusColor);
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right - 1, b = m_rect.bottom - 1;
    const int corners[4][4] = {{l, t, 3, 3}, {r, t, -3, 3}, {l, b, 3, -3}, {r, b, -3, -3}};
    for (const auto& c : corners)
    {
        context->MoveTo(c[0], c[1]);
        context->LineTo(c[0] + c[2], c[1]);
        context->MoveTo(c[0], c[1]);
        context->LineTo(c[0], c[1] + c[3]);
    }
}

void COrvControl::Update(bool force, bool immediate)
{
    // The frame area is taken when a frame width is set, so the ring outside the rectangle is
    // recomposed with the control.
    const OrvRect area = m_nFocusFrameWidth != 0 ? m_focusRect : m_rect;
    if (m_bVisible)
    {
        // A visible control draws only when it is dirty or forced.
        if (m_pLayer == nullptr || (!m_bDirty && !force))
            return;
        m_bDirty = false;
        // Runs the editor's installed drawing check before the layer's buffer is drawn into.
        OrvCheckDrawing("draw");
        Draw(m_pLayer->GetContext());
    }
    else
    {
        // A hidden control runs only the single erase that Hide left pending, then recomposes its
        // area once.
        if (!m_bErasePending || m_pLayer == nullptr)
            return;
        m_bErasePending = false;
        Erase(m_pLayer->GetContext());
    }
    m_pLayer->RedrawRect(area, immediate);
}

void COrvControl::Show(bool redraw)
{
    if (!m_bCreated)
        return;
    m_bVisible = true;
    if (redraw)
        m_bDirty = true;
}

void COrvControl::Hide(bool redraw)
{
    if (!m_bCreated)
        return;
    // Only a visible control has something to erase, so hiding twice queues no second erase.
    if (m_bVisible)
    {
        m_bVisible = false;
        m_bErasePending = true;
    }
    if (redraw)
        m_bDirty = true;
}

void COrvControl::SetFocusFrameWidth(int width)
{
    // Negative widths clamp to 0, which selects the corner brackets in DrawFocusFrame.
    m_nFocusFrameWidth = width < 0 ? 0 : width;
    m_focusRect = Grown(m_rect, m_nFocusFrameWidth, m_bFlatBottomFocus);
}

void COrvControl::SetFlatBottomFocus(bool flat)
{
    m_bFlatBottomFocus = flat;
    m_focusRect = Grown(m_rect, m_nFocusFrameWidth, m_bFlatBottomFocus);
}

void COrvControl::Enable(bool redraw)
{
    // Returns when already enabled, so OnEnable runs only on a real change; Disable mirrors this.
    if (!m_bCreated || m_bEnabled)
        return;
    m_bEnabled = true;
    OnEnable(redraw);
    if (redraw)
        m_bDirty = true;
}

void COrvControl::Disable(bool redraw)
{
    if (!m_bCreated || !m_bEnabled)
        return;
    m_bEnabled = false;
    OnDisable(redraw);
    if (redraw)
        m_bDirty = true;
}

void COrvControl::SetFillColor(uint32_t color, bool redraw)
{
    m_nFillColor = color;
    if (redraw)
        m_bDirty = true;
}

void COrvControl::ApplyCursor()
{
    // A negative cursor, the default -1, leaves the current cursor unchanged.
    if (m_nCursor >= 0)
        OrvSetCursor(m_nCursor);
}

// ---- Keyboard ----------------------------------------------------------------------------------

void COrvControl::SetKeyFocus(int32_t index)
{
    if (!m_bCreated || m_pLayer == nullptr)
        return;
    // Any index but -1 takes the layer's key focus, and -1 gives it back; the index is stored
    // either way for GetFocusIndex.
    if (index != -1)
        m_pLayer->TakeKeyFocus(this);
    else
        m_pLayer->ReleaseKeyFocus(this);
    m_nFocusIndex = index;
    m_bDirty = true;
}

void COrvControl::KillKeyFocus(COrvKeyFocusListener* listener)
{
    if (!m_bCreated || m_pLayer == nullptr)
        return;
    // Releases the focus for the given listener, yet resets this control's focus index.
    m_pLayer->ReleaseKeyFocus(listener);
    m_nFocusIndex = -1;
    m_bDirty = true;
}

bool COrvControl::HasKeyFocus() { return m_pLayer != nullptr && m_pLayer->HasKeyFocus(this); }

void COrvControl::OnKeyFocusSet(COrvKeyFocus*)
{
    // Marked dirty so that the focus frame appears at the next Update. The listener hears about
    // the focus before the derived hook runs.
    m_bDirty = true;
    if (m_pListener != nullptr)
        m_pListener->OnControlKeyFocusIn(this);
    OnKeyFocusSet();
}

void COrvControl::OpenKeyGesture()
{
    // A second open is ignored, so each key gesture reaches the listener as one begin and one end.
    if (m_bKeyGesture)
        return;
    m_bKeyGesture = true;
    if (m_pListener != nullptr)
        m_pListener->OnControlBeginEdit(this);
}

void COrvControl::CloseKeyGesture() { CloseEdit(m_bKeyGesture); }

void COrvControl::CloseEdit(bool& open)
{
    if (!open)
        return;
    // The caller's flag is cleared before the listener is told, so a close re-entered from the
    // listener does nothing.
    open = false;
    if (m_pListener != nullptr)
        m_pListener->OnControlEndEdit(this);
}

void COrvControl::CutGesture()
{
    // The capture is released whether or not a key gesture is open.
    OrvReleaseCapture(this);
    if (!m_bKeyGesture)
        return;
    CloseKeyGesture();
    // Set only when a key gesture was open; repeats are then swallowed until the next key down
    // clears the flag.
    m_bRepeatsCut = true;
}

int32_t COrvControl::KeyBaseValue()
{
    int32_t current = 0;
    // The listener's value is set on the control before it is returned, so the step starts from
    // what is shown.
    if (m_pListener != nullptr && m_pListener->GetControlCurrentValue(this, &current))
        SetValue(current, true);
    return GetValue();
}

void COrvControl::OnKeyFocusKilled(COrvKeyFocus*)
{
    // Losing the focus ends any open gesture before the listener hears that the focus left.
    CloseKeyGesture();
    m_nFocusIndex = -1;
    m_bDirty = true;
    if (m_pListener != nullptr)
        m_pListener->OnControlKeyFocusOut(this);
    OnKeyFocusKilled();
}

bool COrvControl::RouteKey(ListenerKeyForm heard, OwnKeyForm own, KeyCode code, int flags, ModifierKeys modifiers)
{
    // A control greyed while it kept the focus (through a drag elsewhere) takes no key, nor
    // does its listener hear one through it.
    if (!m_bEnabled)
        return false;
    // Member pointers let one routine serve down, repeat and up; a true answer from the listener
    // keeps the event from the control's handler.
    if (m_pListener != nullptr && (m_pListener->*heard)(this, code, flags, modifiers))
        return true;
    return (this->*own)(code, flags, modifiers);
}

bool COrvControl::OnKeyFocusKeyDown(COrvKeyFocus*, KeyCode code, int flags, ModifierKeys modifiers)
{
    // A new key down clears the cut, so its repeats are routed again.
    m_bRepeatsCut = false;
    return RouteKey(&COrvControlListener::OnControlKeyDown, &COrvControl::OnKeyDown, code, flags, modifiers);
}

bool COrvControl::OnKeyFocusKeyRepeat(COrvKeyFocus*, KeyCode code, int flags, ModifierKeys modifiers)
{
    // The held key's gesture was cut: its repeats are taken and change nothing.
    if (m_bRepeatsCut)
        return true;
    return RouteKey(&COrvControlListener::OnControlKeyRepeat, &COrvControl::OnKeyRepeat, code, flags, modifiers);
}

bool COrvControl::OnKeyFocusKeyUp(COrvKeyFocus*, KeyCode code, int flags, ModifierKeys modifiers)
{
    // The gesture closes on release even when the control is disabled and routing then answers
    // false.
    CloseKeyGesture();
    m_bRepeatsCut = false;
    return RouteKey(&COrvControlListener::OnControlKeyUp, &COrvControl::OnKeyUp, code, flags, modifiers);
}

bool COrvControl::OnKeyFocusChar(COrvKeyFocus*, int character, LPARAM lParam)
{
    if (!m_bEnabled)
        return false;
    if (m_pListener != nullptr && m_pListener->OnControlChar(this, character, lParam))
        return true;
    return OnChar(character);
}

bool COrvControl::HitTest(COrvKeyFocus*, int screenX, int screenY)
{
    if (m_pLayer == nullptr)
        return false;
    OrvPoint point{screenX, screenY};
    m_pLayer->ScreenToLayer(point);
    // Half-open test: the right and bottom edges are outside, so {0, 0, 10, 10} holds x 9 but not
    // x 10.
    return point.x >= m_rect.left && point.x < m_rect.right && point.y >= m_rect.top && point.y < m_rect.bottom;
}

// ---- Mouse (capture holder) --------------------------------------------------------------------

bool COrvControl::ScreenToControl(int& x, int& y) const
{
    if (m_pLayer == nullptr)
        return false;
    OrvPoint point{x, y};
    m_pLayer->ScreenToLayer(point);
    // Counts from the rectangle's top left: layer point (105, 52) in a rectangle at (100, 50)
    // becomes (5, 2).
    x = point.x - m_rect.left;
    y = point.y - m_rect.top;
    return true;
}

bool COrvControl::OnScreenLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // A disabled control refuses the press, and the short circuit then skips the conversion.
    return m_bEnabled && ScreenToControl(x, y) && OnLButtonDown(mouse, x, y, modifiers);
}

bool COrvControl::OnScreenLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    return m_bEnabled && ScreenToControl(x, y) && OnLButtonDblClk(mouse, x, y, modifiers);
}

bool COrvControl::OnScreenLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    return m_bEnabled && ScreenToControl(x, y) && OnLButtonUp(mouse, x, y, modifiers);
}

bool COrvControl::OnScreenMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // Unlike the button events, moves are not refused while the control is disabled.
    return ScreenToControl(x, y) && OnMouseMove(mouse, x, y, modifiers);
}
