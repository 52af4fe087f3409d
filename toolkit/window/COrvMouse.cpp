#include "toolkit/window/COrvMouse.h"

#include <new>

#include "base/OrvSystemCalls.h"
#include "toolkit/window/OrvSharedObject.h"
#include "toolkit/window/OrvUiThread.h"

COrvMouse* g_pOrvMouse = nullptr;

namespace
{
int g_mouseUsers = 0;
HCURSOR g_cursors[kCursorCount] = {};

void LoadCursorTable()
{
    for (CursorIndex index = 0; index < kCursorCount; ++index)
    {
        LPCSTR id = IDC_ARROW;
        if (index == kCursorIBeam)
            id = IDC_IBEAM;
        else if (index == kCursorCross)
            id = IDC_CROSS;
        else if (index == kCursorWait || (index >= 11 && index <= 14))
            id = IDC_WAIT;
        else if (index == kCursorHand)
            id = IDC_HAND;
        else if (index >= kCursorSizeWE)
            id = IDC_SIZEWE;
        // System cursors are shared: nothing to free.
        g_cursors[index] = LoadCursorA(nullptr, id);
    }
}
}  // namespace

bool COrvMouse::Create()
{
    return OrvAcquireShared(g_pOrvMouse, g_mouseUsers,
        []
        {
            COrvMouse* mouse = new (std::nothrow) COrvMouse();
            if (mouse != nullptr)
                LoadCursorTable();
            return mouse;
        });
}

void COrvMouse::Release() { OrvReleaseShared(g_pOrvMouse, g_mouseUsers); }

COrvMouseListener* COrvMouse::TakeCapture()
{
    COrvMouseListener* holder = m_pCapture;
    m_pCapture = nullptr;
    return holder;
}

void COrvMouse::SetCapture(COrvMouseListener* listener, HWND window)
{
    // Moving the Win32 capture may send WM_CAPTURECHANGED first, which already tells the
    // holder; the holder is read after the move so that it is told once.
    if (window != nullptr)
    {
        m_hCaptureWindow = window;
        if (!OrvIsWindowThread(window))
            OrvUiThreadRequest(window, OrvUiRequest::SetCapture, window);
        else if (::GetCapture() != window)
            ::SetCapture(window);
    }
    COrvMouseListener* previous = TakeCapture();
    m_pCapture = listener;
    if (previous != nullptr)
        previous->OnCaptureLost(this);
}

void COrvMouse::ReleaseWin32Capture()
{
    // Capture is per thread: from an idle thread the editor window's own thread releases it.
    if (m_hCaptureWindow != nullptr && IsWindow(m_hCaptureWindow) && !OrvIsWindowThread(m_hCaptureWindow))
        OrvUiThreadRequest(m_hCaptureWindow, OrvUiRequest::ReleaseCapture, m_hCaptureWindow);
    else
        ::ReleaseCapture();
}

void COrvMouse::ReleaseCapture()
{
    ReleaseWin32Capture();
    if (COrvMouseListener* holder = TakeCapture())
        holder->OnCaptureLost(this);
}

void COrvMouse::OnCaptureChanged()
{
    if (COrvMouseListener* holder = TakeCapture())
        holder->OnCaptureLost(this);
}

void COrvMouse::Forget(COrvMouseListener* listener)
{
    if (listener == nullptr || m_pCapture != listener)
        return;
    m_pCapture = nullptr;
    // The Win32 capture would otherwise stay with the window until the next release; losing it
    // now finds no holder to tell.
    ReleaseWin32Capture();
}

void COrvMouse::GetCursorPos(OrvPoint& point)
{
    POINT position{};
    ::GetCursorPos(&position);
    OrvSetPoint(point, position.x, position.y);
}

void OrvSetCursor(CursorIndex index)
{
    if (index < 0 || index >= kCursorCount || g_cursors[index] == nullptr)
        return;
    ::SetCursor(g_cursors[index]);
}

ModifierKeys OrvModifiersFromKeyFlags(WPARAM keyFlags)
{
    ModifierKeys modifiers = 0;
    if (keyFlags & MK_SHIFT)
        modifiers |= kModifierShift;
    if (keyFlags & MK_CONTROL)
        modifiers |= kModifierCtrl;
    if (OrvSystem().getAsyncKeyState(VK_MENU) & 0x8000)
        modifiers |= kModifierAlt;
    return modifiers;
}
