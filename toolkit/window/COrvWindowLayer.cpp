/*
 * Gives a layer its offscreen buffer and its place in a window's stack, and turns its moves,
 * resizes and visibility changes into recompose requests on that window. It also hosts controls
 * and routes mouse events to them before the layer's own handlers. Create must succeed before the
 * layer moves or shows, since SetPos and SetVisible refuse while m_bCreated is false. Destroy
 * undoes Create in a fixed order: capture and key focus are released, the layer is hidden, its
 * controls are detached, it leaves the stack, and only then is the buffer freed.
 */
#include "toolkit/window/COrvWindowLayer.h"

#include <algorithm>
#include <new>

#include "toolkit/controls/COrvControl.h"
#include "toolkit/drawing/COrvBmp.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindow.h"

COrvWindowLayer::~COrvWindowLayer()
{
    // Set before Destroy runs so that Destroy skips releasing the mouse capture, whose
    // notification could reach parts of the object that are already gone.
    m_bDestructing = true;
    if (m_bCreated)
        Destroy();
}

bool COrvWindowLayer::HoldsCapture() const
{
    // Without a process mouse record no one can hold the capture.
    const COrvMouseListener* holder = g_pOrvMouse != nullptr ? g_pOrvMouse->GetCaptureListener() : nullptr;
    if (holder == nullptr)
        return false;
    // Both sides are compared as COrvMouseListener pointers, so the multiply-inherited layer and
    // its controls match the address the mouse record stores.
    if (holder == static_cast<const COrvMouseListener*>(this))
        return true;
    for (const COrvControl* control : m_controls)
        if (holder == static_cast<const COrvMouseListener*>(control))
            return true;
    return false;
}

bool COrvWindowLayer::Create(int x, int y, int width, int height, COrvWindow* window)
{
    // The nothrow allocation and the IsCreated check let a failure return false before the layer's
    // existing state is touched.
    COrvOffscreenContext* context = new (std::nothrow) COrvOffscreenContext(width, height);
    if (context == nullptr || !context->IsCreated())
    {
        delete context;
        return false;
    }
    // Any buffer from an earlier Create is freed and replaced.
    delete m_pContext;
    m_pContext = context;
    // Create(10, 20, 100, 50) gives the rectangle (10, 20, 110, 70) in window client coordinates.
    OrvSetRect(m_rect, x, y, x + width, y + height);
    m_pWindow = window;
    m_bCreated = true;
    // The layer joins the top of the stack without a redraw; m_bVisible is still false, so it is
    // not composed yet.
    if (window != nullptr)
        window->AddLayer(this, false);
    // Whatever OnCreate returns, the layer stays created and in the stack.
    return OnCreate();
}

bool COrvWindowLayer::Destroy()
{
    if (!m_bCreated)
        return false;
    if (!m_bDestructing && HoldsCapture())
        g_pOrvMouse->ReleaseCapture();
    // If OnDestroy refuses, the layer stays created and in its stack.
    if (!OnDestroy())
        return false;
    if (m_pWindow != nullptr)
        m_pWindow->ReleaseKeyFocus(this);
    if (g_pOrvKey != nullptr && g_pOrvKey->GetFocus() == static_cast<COrvKeyListener*>(this))
        g_pOrvKey->KillFocus();
    // Forgotten without being told: the layer may be on its way out of its destructor.
    if (g_pOrvMouse != nullptr)
        g_pOrvMouse->Forget(this);
    // Hide is called while m_pWindow is still set, so the layer's area is recorded as dirty for
    // the next flush.
    Hide(false);
    RemoveAllControls();
    // A destroyed layer leaves its window's stack, so the window never composes a freed buffer.
    if (m_pWindow != nullptr)
        m_pWindow->RemoveLayer(this, false);
    // The buffer is freed only after RemoveLayer, so the window cannot compose it afterwards.
    delete m_pContext;
    m_pContext = nullptr;
    m_pWindow = nullptr;
    m_rect = OrvRect{0, 0, 0, 0};
    m_bCreated = false;
    return true;
}

bool COrvWindowLayer::SetSize(int width, int height, bool redraw)
{
    if (m_pContext == nullptr)
        return false;
    // The old size is kept so that the redraw also covers area the layer no longer covers after it
    // shrinks.
    const int oldWidth = GetWidth();
    const int oldHeight = GetHeight();
    // OnSizing receives width and height by reference and may change them before the buffer is
    // resized.
    OnSizing(width, height, redraw);
    // A failed resize leaves m_rect unchanged, although OnSizing has already run.
    if (!m_pContext->Resize(width, height))
        return false;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    OnSized(width, height);
    if (redraw && m_pWindow != nullptr)
    {
        // The area spans the larger of the old and new sizes: going from 100x50 to 80x60 redraws
        // 100x60 from the layer's top-left corner.
        const OrvRect area{
            m_rect.left, m_rect.top, m_rect.left + std::max(oldWidth, width), m_rect.top + std::max(oldHeight, height)};
        m_pWindow->UpdateRect(area, true);
    }
    return true;
}

bool COrvWindowLayer::SetPos(int x, int y, bool redraw)
{
    if (!m_bCreated)
        return false;
    // The old rectangle is kept so that the union also recomposes the area the layer uncovers.
    const OrvRect old = m_rect;
    OnMoving(x, y, redraw);
    OrvSetRect(m_rect, x, y, x + GetWidth(), y + GetHeight());
    OnMoved(x, y);
    // A hidden layer's move changes nothing on screen, so no update is requested.
    if (m_pWindow != nullptr && m_bVisible)
    {
        OrvRect area;
        OrvUnionRect(area, old, m_rect);
        m_pWindow->UpdateRect(area, redraw);
    }
    return false;
}

bool COrvWindowLayer::SetVisible(bool visible, bool immediate)
{
    if (!m_bCreated)
        return false;
    // The flag is set before UpdateRect so that the composition already includes or leaves out the
    // layer.
    m_bVisible = visible;
    if (m_pWindow != nullptr)
        m_pWindow->UpdateRect(m_rect, immediate);
    return true;
}

bool COrvWindowLayer::Show(bool immediate) { return SetVisible(true, immediate); }

bool COrvWindowLayer::Hide(bool immediate) { return SetVisible(false, immediate); }

bool COrvWindowLayer::AddControl(COrvControl* control, bool redraw)
{
    if (control == nullptr)
        return false;
    try
    {
        // If push_back throws bad_alloc, the control is returned untouched and not attached.
        m_controls.push_back(control);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The control is marked dirty so that it draws itself into this layer's buffer on its next
    // update.
    control->SetLayer(this);
    control->SetDirty(true);
    if (redraw)
        control->Update(true, true);
    return true;
}

bool COrvWindowLayer::RemoveControl(COrvControl* control)
{
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found == m_controls.end())
        return false;
    // Focus is released and the control detached before it leaves the vector, while it can still
    // reach the layer.
    control->KillKeyFocus(control);
    control->DetachFromLayer(this);
    control->SetLayer(nullptr);
    // Searched again: the control's handlers may have changed the vector.
    found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found != m_controls.end())
        m_controls.erase(found);
    return true;
}

void COrvWindowLayer::RemoveAllControls()
{
    // Each pass removes the current last control, so the controls leave in the reverse of the
    // order they were added.
    while (!m_controls.empty())
        RemoveControl(m_controls.back());
}

void COrvWindowLayer::Invalidate()
{
    // PresentRect shows what the composition buffer already holds; nothing is recomposed.
    if (m_bCreated && m_pWindow != nullptr)
        m_pWindow->PresentRect(&m_rect);
}

void COrvWindowLayer::InvalidateRect(const OrvRect& rect)
{
    if (!m_bCreated || m_pWindow == nullptr)
        return;
    // Layer coordinates become client coordinates by the layer's offset: (5, 5, 15, 15) in a layer
    // at (10, 20) becomes (15, 25, 25, 35).
    const OrvRect moved{
        rect.left + m_rect.left, rect.top + m_rect.top, rect.right + m_rect.left, rect.bottom + m_rect.top};
    m_pWindow->PresentRect(&moved);
}

void COrvWindowLayer::Redraw(bool immediate)
{
    if (m_bCreated && m_pWindow != nullptr)
        m_pWindow->UpdateRect(m_rect, immediate);
}

void COrvWindowLayer::RedrawRect(const OrvRect& rect, bool immediate)
{
    if (!m_bCreated || m_pWindow == nullptr)
        return;
    const OrvRect moved{
        rect.left + m_rect.left, rect.top + m_rect.top, rect.right + m_rect.left, rect.bottom + m_rect.top};
    m_pWindow->UpdateRect(moved, immediate);
}

void COrvWindowLayer::Detach(COrvWindow* window)
{
    if (window != nullptr)
        window->ReleaseKeyFocus(nullptr);
    m_pWindow = nullptr;
}

bool COrvWindowLayer::SetWindow(COrvWindow* window)
{
    if (window == nullptr)
        return false;
    m_pWindow = window;
    return true;
}

int COrvWindowLayer::GetWidth() const
{
    // A layer without a buffer or bitmap reports a width of 0, and GetHeight likewise a height of
    // 0.
    return m_pContext != nullptr && m_pContext->GetBitmap() != nullptr ? m_pContext->GetBitmap()->GetWidth() : 0;
}

int COrvWindowLayer::GetHeight() const
{
    return m_pContext != nullptr && m_pContext->GetBitmap() != nullptr ? m_pContext->GetBitmap()->GetHeight() : 0;
}

bool COrvWindowLayer::ScreenToLayer(OrvPoint& point) const
{
    if (!m_bCreated)
        return false;
    // Without a window, the point is treated as client coordinates and only the layer's offset is
    // subtracted.
    if (m_pWindow != nullptr)
        m_pWindow->ScreenToClient(point);
    point.x -= m_rect.left;
    point.y -= m_rect.top;
    return true;
}

COrvControl* COrvWindowLayer::FindControlAt(int x, int y, bool visibleOnly) const
{
    // The search runs backwards, so the control added last wins where controls overlap.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
    {
        const OrvRect& r = (*it)->GetRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && (!visibleOnly || (*it)->IsVisible()))
            return *it;
    }
    return nullptr;
}

void COrvWindowLayer::TakeKeyFocus(COrvKeyFocusListener* listener)
{
    if (m_pWindow != nullptr)
        m_pWindow->SetKeyFocus(listener);
}

void COrvWindowLayer::ReleaseKeyFocus(COrvKeyFocusListener* listener)
{
    if (m_pWindow != nullptr)
        m_pWindow->ReleaseKeyFocus(listener);
}

bool COrvWindowLayer::HasKeyFocus(COrvKeyFocusListener* listener) const
{
    if (m_pWindow == nullptr || m_pWindow->GetKeyFocus() == nullptr)
        return false;
    const COrvKeyFocus* focus = m_pWindow->GetKeyFocus();
    // A focus object that exists but is inactive counts as held by no one.
    return focus->IsActive() && focus->GetHolder() == listener;
}

// ---- Mouse dispatch ----------------------------------------------------------------------------

COrvControl* COrvWindowLayer::ControlTaking(size_t index, int x, int y) const
{
    // The index must be below m_controls.size(); the callers check it on every pass.
    COrvControl* control = m_controls[index];
    const OrvRect& r = control->GetRect();
    const bool under = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    return under && control->IsVisible() && control->IsEnabled() ? control : nullptr;
}

bool COrvWindowLayer::Dispatch(MouseForm form, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // While the layer itself holds the capture, its controls are skipped and the layer's own
    // handler gets every event.
    const bool layerHoldsCapture = mouse != nullptr && mouse->GetCaptureListener() == this;
    if (!layerHoldsCapture)
    {
        // By index, read again after each call: a handler may remove controls.
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            // This runs in insertion order and the first control that accepts wins, unlike
            // FindControlAt, which prefers the control added last.
            COrvControl* control = ControlTaking(i, x, y);
            // A press starts a gesture of its own: the one a held key opened ends first.
            if (control != nullptr &&
                (form == &COrvMouseListener::OnLButtonDown || form == &COrvMouseListener::OnLButtonDblClk))
                control->CloseKeyGesture();
            if (control != nullptr &&
                (control->*form)(mouse, x - control->GetRect().left, y - control->GetRect().top, modifiers))
                return true;
        }
    }
    // The layer's own handler runs when no control took the event; the virtual call reaches any
    // override.
    return (this->*form)(mouse, x, y, modifiers);
}

bool COrvWindowLayer::FromScreen(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    OrvPoint point{x, y};
    // When the layer is not created, ScreenToLayer leaves the point as it is and the desktop
    // coordinates are dispatched unchanged.
    ScreenToLayer(point);
    return (this->*dispatch)(mouse, point.x, point.y, modifiers);
}

// Local forms: the controls under the pointer first, then the layer itself. Screen forms: the
// same after the desktop point is turned into layer coordinates.
bool COrvWindowLayer::DispatchLButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnLButtonDown, m, x, y, k);
}
bool COrvWindowLayer::DispatchLButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnLButtonDblClk, m, x, y, k);
}
bool COrvWindowLayer::DispatchLButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnLButtonUp, m, x, y, k);
}
bool COrvWindowLayer::DispatchRButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnRButtonDown, m, x, y, k);
}
bool COrvWindowLayer::DispatchRButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnRButtonDblClk, m, x, y, k);
}
bool COrvWindowLayer::DispatchRButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnRButtonUp, m, x, y, k);
}
bool COrvWindowLayer::DispatchMButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnMButtonDown, m, x, y, k);
}
bool COrvWindowLayer::DispatchMButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnMButtonDblClk, m, x, y, k);
}
bool COrvWindowLayer::DispatchMButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnMButtonUp, m, x, y, k);
}
bool COrvWindowLayer::DispatchMouseMove(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return Dispatch(&COrvMouseListener::OnMouseMove, m, x, y, k);
}

// The wheel has its own loop because its handler takes extra arguments and does not fit the
// MouseForm signature.
bool COrvWindowLayer::DispatchMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers)
{
    if (mouse == nullptr || mouse->GetCaptureListener() != this)
    {
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            COrvControl* control = ControlTaking(i, x, y);
            if (control != nullptr &&
                control->OnMouseWheel(
                    mouse, x - control->GetRect().left, y - control->GetRect().top, 0, delta, modifiers))
                return true;
        }
    }
    // The unnamed third argument is always passed on as 0.
    return OnMouseWheel(mouse, x, y, 0, delta, modifiers);
}

bool COrvWindowLayer::OnScreenMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers)
{
    OrvPoint point{x, y};
    // The desktop point is turned into layer coordinates as in FromScreen, then dispatched through
    // the wheel's own path.
    ScreenToLayer(point);
    return DispatchMouseWheel(mouse, point.x, point.y, 0, delta, modifiers);
}
