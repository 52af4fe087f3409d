/*
 * Keeps a window's stack of layers, routes mouse events to them and composes their drawing.
 * m_layers runs bottom to top: routing walks it from the end and stops at the first visible layer
 * that contains the point and consumes the event, handing it layer-local coordinates. Composition
 * clears an area of the base layer's offscreen context, copies every visible layer into it in
 * stack order and invalidates that area of m_hWnd. Updates that are not immediate gather in
 * m_pending until FlushDirtyRects. Keyboard capture goes to the COrvKeyFocus made in the
 * constructor.
 */
#include "toolkit/window/COrvWindow.h"

#include <algorithm>
#include <new>

#include "toolkit/OrvThreadRules.h"
#include "base/OrvTrace.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindowLayer.h"

// Nothrow new may leave m_pKeyFocus null; SetKeyFocus and ReleaseKeyFocus then do nothing.
COrvWindow::COrvWindow() : m_pKeyFocus(new (std::nothrow) COrvKeyFocus()) {}

// The key focus destructor removes the key window without telling its holder.
COrvWindow::~COrvWindow() { delete m_pKeyFocus; }

COrvWindowLayer* COrvWindow::GetLayer(int index) const
{
    // Negative indexes and indexes past the end give nullptr.
    return index >= 0 && index < GetLayerCount() ? m_layers[static_cast<size_t>(index)] : nullptr;
}

int COrvWindow::FindLayer(const COrvWindowLayer* layer) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] == layer)
            return static_cast<int>(i);
    // -1 means absent; AddLayer uses it to refuse a layer already in the stack.
    return -1;
}

// ---- Mouse -------------------------------------------------------------------------------------

COrvWindowLayer* COrvWindow::LayerTaking(int index, int x, int y) const
{
    // A handler may have removed layers: the index may lie past the stack now.
    COrvWindowLayer* layer = GetLayer(index);
    // Invisible layers never take events, and the rectangle is half-open: with left 10 and right
    // 110, x 110 misses the layer.
    if (layer == nullptr || !layer->IsVisible())
        return nullptr;
    const OrvRect& r = layer->GetRect();
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? layer : nullptr;
}

bool COrvWindow::RouteToLayers(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // Top first, since the last element is the top layer. For a point (50, 30) and a layer at left
    // 10, top 20, the dispatch gets (40, 10); the first true answer ends the walk.
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        COrvWindowLayer* layer = LayerTaking(i, x, y);
        if (layer != nullptr &&
            (layer->*dispatch)(mouse, x - layer->GetRect().left, y - layer->GetRect().top, modifiers))
            return true;
    }
    return false;
}

bool COrvWindow::FromScreen(LocalForm dispatch, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    OrvPoint client{x, y};
    // A failed mapping leaves the point as given. Only screen forms update the mouse record.
    ScreenToClient(client);
    if (mouse != nullptr)
        mouse->SetRecord(OrvMouseRecord{this, OrvPoint{x, y}, client, modifiers});
    return RouteToLayers(dispatch, mouse, client.x, client.y, modifiers);
}

// Local forms go to the layers from the top down; screen forms first record the event and turn
// the desktop point into client coordinates.
bool COrvWindow::OnLButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchLButtonDown, m, x, y, k);
}
bool COrvWindow::OnLButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchLButtonDblClk, m, x, y, k);
}
bool COrvWindow::OnLButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchLButtonUp, m, x, y, k);
}
bool COrvWindow::OnRButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchRButtonDown, m, x, y, k);
}
bool COrvWindow::OnRButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchRButtonDblClk, m, x, y, k);
}
bool COrvWindow::OnRButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchRButtonUp, m, x, y, k);
}
bool COrvWindow::OnMButtonDown(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchMButtonDown, m, x, y, k);
}
bool COrvWindow::OnMButtonDblClk(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchMButtonDblClk, m, x, y, k);
}
bool COrvWindow::OnMButtonUp(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchMButtonUp, m, x, y, k);
}
bool COrvWindow::OnMouseMove(COrvMouse* m, int x, int y, ModifierKeys k)
{
    return RouteToLayers(&COrvWindowLayer::DispatchMouseMove, m, x, y, k);
}

bool COrvWindow::OnMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers)
{
    // The same top-down walk as RouteToLayers, with the turn passed on and the third argument set
    // to 0.
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        COrvWindowLayer* layer = LayerTaking(i, x, y);
        if (layer != nullptr &&
            layer->DispatchMouseWheel(mouse, x - layer->GetRect().left, y - layer->GetRect().top, 0, delta, modifiers))
            return true;
    }
    return false;
}

bool COrvWindow::OnScreenMouseWheel(COrvMouse* mouse, int x, int y, int, int delta, ModifierKeys modifiers)
{
    OrvPoint client{x, y};
    // Unlike FromScreen, the wheel's screen form leaves the mouse record as it was.
    ScreenToClient(client);
    return OnMouseWheel(mouse, client.x, client.y, 0, delta, modifiers);
}

LRESULT COrvWindow::OnMouseWheelMessage(UINT, WPARAM wParam, LPARAM lParam)
{
    if (g_pOrvMouse == nullptr)
        return 0;
    // WM_MOUSEWHEEL carries screen coordinates; the casts to short keep negative values, such as
    // on a monitor left of the primary one, and a delta of -120 is one notch toward the user.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const int delta = static_cast<short>(HIWORD(wParam));
    const ModifierKeys modifiers = OrvModifiersFromKeyFlags(LOWORD(wParam));
    // A capture holder gets the wheel wherever the pointer is; otherwise the window routes it to
    // its own layers.
    COrvMouseListener* target = g_pOrvMouse->GetCaptureListener();
    if (target == nullptr)
        target = this;
    target->OnScreenMouseWheel(g_pOrvMouse, x, y, 0, delta, modifiers);
    return 0;
}

// ---- Composition -------------------------------------------------------------------------------

void COrvWindow::PresentRect(const OrvRect* rect)
{
    if (m_hWnd == nullptr)
        return;
    // A null rect invalidates the whole client area; FALSE keeps the background from being erased.
    if (rect == nullptr)
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    RECT area{rect->left, rect->top, rect->right, rect->bottom};
    ::InvalidateRect(m_hWnd, &area, FALSE);
}

void COrvWindow::AddDirtyRect(const OrvRect* rect)
{
    OrvRect area{0, 0, 0, 0};
    // A null rect stands for the whole client area, which stays empty when there is no HWND.
    if (rect == nullptr)
        GetClientRect(&area);
    else
        area = *rect;
    // A pending width of 0 means nothing is queued, so the first area is taken as it is; later
    // ones are merged into it with OrvUnionRect.
    if (OrvRectWidth(m_pending) > 0)
        OrvUnionRect(m_pending, m_pending, area);
    else
        m_pending = area;
}

void COrvWindow::FlushDirtyRects()
{
    // The pending area is taken and cleared before drawing, so an area queued during the update
    // waits for the next flush; zero width or height draws nothing.
    const OrvRect taken = m_pending;
    m_pending = OrvRect{0, 0, 0, 0};
    if (OrvRectWidth(taken) > 0 && OrvRectHeight(taken) > 0)
        UpdateRect(taken, true);
}

void COrvWindow::UpdateRect(const OrvRect& rect, bool immediate)
{
    // Without a base context nothing is drawn or queued.
    if (m_pBaseLayer == nullptr || m_pBaseLayer->GetContext() == nullptr)
        return;
    if (!immediate)
    {
        AddDirtyRect(&rect);
        return;
    }
    OrvCheckDrawing("compose");
    // A negative left or top is clipped to 0 and the size shrinks with it: left -5, right 20 draws
    // from x 0 with width 20. Right and bottom are not clipped.
    const int x = std::max(rect.left, 0);
    const int y = std::max(rect.top, 0);
    const int width = rect.right - x;
    const int height = rect.bottom - y;
    COrvOffscreenContext* base = m_pBaseLayer->GetContext();
    const OrvRect& baseRect = m_pBaseLayer->GetRect();
    // The base layer's own origin is subtracted, since its context is addressed from its top-left
    // corner.
    base->ClearRect(static_cast<float>(x - baseRect.left), static_cast<float>(y - baseRect.top),
        static_cast<float>(width), static_cast<float>(height));
    // Layers are copied bottom first, so later ones land over earlier ones; a layer without a
    // context is skipped.
    for (COrvWindowLayer* layer : m_layers)
    {
        if (!layer->IsVisible() || layer->GetContext() == nullptr)
            continue;
        const OrvRect& r = layer->GetRect();
        layer->GetContext()->CopyTo(*base, x - baseRect.left, y - baseRect.top, width, height, x - r.left, y - r.top);
    }
    // The requested rectangle, not the clipped one, is invalidated.
    PresentRect(&rect);
}

void COrvWindow::CopyComposedTo(COrvDrawContext& target, const OrvRect& rect)
{
    if (m_pBaseLayer == nullptr || m_pBaseLayer->GetContext() == nullptr)
        return;
    // The same rectangle is read from the composite and written to target, so both use client
    // coordinates.
    m_pBaseLayer->GetContext()->CopyTo(
        target, rect.left, rect.top, OrvRectWidth(rect), OrvRectHeight(rect), rect.left, rect.top);
}

void COrvWindow::ComposeAll(bool redraw)
{
    // Callers pass false to batch several stack changes and compose once at the end.
    if (!redraw)
        return;
    OrvRect all{0, 0, 0, 0};
    GetClientRect(&all);
    UpdateRect(all, true);
}

// ---- Layer stack -------------------------------------------------------------------------------

bool COrvWindow::AddLayer(COrvWindowLayer* layer, bool redraw)
{
    if (layer == nullptr || FindLayer(layer) >= 0)
        return false;
    try
    {
        // A failed push_back leaves both the stack and the layer untouched.
        m_layers.push_back(layer);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The window is set on the layer only after it is in the stack.
    layer->SetWindow(this);
    ComposeAll(redraw);
    return true;
}

bool COrvWindow::RemoveLayer(COrvWindowLayer* layer, bool redraw)
{
    const int index = FindLayer(layer);
    if (index < 0)
        return false;
    m_layers.erase(m_layers.begin() + index);
    layer->Detach(this);
    ComposeAll(redraw);
    return true;
}

void COrvWindow::RemoveAllLayers(bool redraw)
{
    // Each removal skips composing; one composition follows at the end.
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    ComposeAll(redraw);
}

bool COrvWindow::ReplaceLayer(COrvWindowLayer* oldLayer, COrvWindowLayer* newLayer, bool redraw)
{
    const int index = FindLayer(oldLayer);
    if (newLayer == nullptr || index < 0)
        return false;
    // The new layer takes the old one's place in the stack order.
    m_layers[static_cast<size_t>(index)] = newLayer;
    oldLayer->Detach(this);
    newLayer->SetWindow(this);
    ComposeAll(redraw);
    return true;
}

bool COrvWindow::MoveLayer(COrvWindowLayer* layer, int where, bool redraw)
{
    const int index = FindLayer(layer);
    if (index < 0)
    {
        OrvTrace("COrvWindow::MoveLayer() - Layer is not found.");
        return false;
    }
    // With layers [A, B, C, D] and B moved, the top gives [A, C, D, B] and the bottom gives [B, A,
    // C, D]. Any other where keeps the order but still composes and returns true.
    if (where == kMoveToTop)
        std::rotate(m_layers.begin() + index, m_layers.begin() + index + 1, m_layers.end());
    else if (where == kMoveToBottom)
        std::rotate(m_layers.begin(), m_layers.begin() + index, m_layers.begin() + index + 1);
    ComposeAll(redraw);
    return true;
}

bool COrvWindow::CreateBaseLayer()
{
    OrvRect client{0, 0, 0, 0};
    GetClientRect(&client);
    return CreateBaseLayerOfSize(OrvRectWidth(client), OrvRectHeight(client));
}

bool COrvWindow::CreateBaseLayerOfSize(int width, int height)
{
    // One base layer at a time: a second call returns false and keeps the first.
    if (m_pBaseLayer != nullptr)
        return false;
    m_pBaseLayer = new (std::nothrow) COrvWindowLayer();
    if (m_pBaseLayer == nullptr)
        return false;
    // On a failed Create the half-made layer is deleted so m_pBaseLayer stays null.
    if (!m_pBaseLayer->Create(0, 0, width, height, this))
    {
        delete m_pBaseLayer;
        m_pBaseLayer = nullptr;
        return false;
    }
    return true;
}

void COrvWindow::DestroyLayers()
{
    // The stacked layers are detached first, then the base layer is destroyed and deleted.
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    if (m_pBaseLayer != nullptr)
    {
        m_pBaseLayer->Destroy();
        delete m_pBaseLayer;
        m_pBaseLayer = nullptr;
    }
}

// ---- Geometry ----------------------------------------------------------------------------------

void COrvWindow::GetWindowRect(OrvRect* out)
{
    RECT r;
    // On any failure out is left as it was.
    if (m_hWnd == nullptr || out == nullptr || !::GetWindowRect(m_hWnd, &r))
        return;
    OrvSetRect(*out, r.left, r.top, r.right, r.bottom);
}

void COrvWindow::GetClientRect(OrvRect* out)
{
    RECT r;
    if (m_hWnd == nullptr || out == nullptr || !::GetClientRect(m_hWnd, &r))
        return;
    // The client rect always starts at 0, 0.
    OrvSetRect(*out, 0, 0, r.right - r.left, r.bottom - r.top);
}

bool COrvWindow::SetClientSize(int width, int height, bool present)
{
    if (m_hWnd == nullptr)
        return false;
    RECT outer{0, 0, width, height};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
    // AdjustWindowRectEx grows the client size by the frame of the current style and extended
    // style, with no menu, giving the outer size SetWindowPos needs; position and z-order stay.
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    if (!SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    if (present)
        PresentRect(nullptr);
    return true;
}

void COrvWindow::OnSize(int width, int height)
{
    if (m_pBaseLayer != nullptr)
        m_pBaseLayer->SetSize(width, height, true);
}

namespace
{
// A point mapped between the window's client area and the screen; unchanged on failure.
bool MapPoint(HWND window, OrvPoint& point, BOOL(WINAPI* map)(HWND, LPPOINT))
{
    // The point changes only when the mapping succeeds.
    POINT p{point.x, point.y};
    if (window == nullptr || !map(window, &p))
        return false;
    OrvSetPoint(point, p.x, p.y);
    return true;
}
}  // namespace

bool COrvWindow::ScreenToClient(OrvPoint& point) const { return MapPoint(m_hWnd, point, &::ScreenToClient); }

bool COrvWindow::ClientToScreen(OrvPoint& point) const { return MapPoint(m_hWnd, point, &::ClientToScreen); }

// ---- Keyboard ----------------------------------------------------------------------------------

void COrvWindow::SetKeyFocus(COrvKeyFocusListener* listener)
{
    // Without an HWND or a key focus object the request is ignored.
    if (m_hWnd != nullptr && m_pKeyFocus != nullptr)
        m_pKeyFocus->Attach(listener, m_hWnd);
}

void COrvWindow::ReleaseKeyFocus(COrvKeyFocusListener* listener)
{
    // A null listener releases whoever holds the key focus; any other listener releases it only
    // when it is the holder.
    if (m_pKeyFocus == nullptr || (listener != nullptr && m_pKeyFocus->GetHolder() != listener))
        return;
    m_pKeyFocus->Detach();
}
