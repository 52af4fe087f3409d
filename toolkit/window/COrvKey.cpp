/*
 * Turns the key messages of a hidden EDIT child into toolkit key events, and records the
 * process-wide toolkit focus holder. COrvKeyFocus::Attach makes the EDIT inside the parent window,
 * subclasses it so that SubclassProc and DecideMessage see its messages first, and asks for the
 * Win32 focus. WM_SETFOCUS and WM_KILLFOCUS then set m_bActive and tell the holder, while key and
 * character messages pass through OrvTranslateKey and OrvKeyModifiers before reaching it. Detach,
 * DestroyKeyWindow and WM_NCDESTROY each clear the handle and activity. COrvKey only records a
 * listener and moves the Win32 focus through OrvUiThreadRequest.
 */
#include "toolkit/window/COrvKey.h"

#include <new>

#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "base/OrvSystemCalls.h"
#include "base/OrvTrace.h"
#include "toolkit/window/OrvSharedObject.h"
#include "toolkit/window/OrvSubclass.h"
#include "toolkit/window/OrvUiThread.h"

COrvKey* g_pOrvKey = nullptr;

namespace
{
// The use count passed with g_pOrvKey to OrvAcquireShared and OrvReleaseShared; nothing outside
// this file reaches it.
int g_keyUsers = 0;
}

KeyCode OrvTranslateKey(WPARAM virtualKey)
{
    // The four arrows and Delete take the toolkit's own low codes, e.g. VK_LEFT becomes 28
    // (kKeyLeft) and VK_DELETE becomes 127.
    switch (virtualKey)
    {
    case VK_LEFT:
        return kKeyLeft;
    case VK_RIGHT:
        return kKeyRight;
    case VK_UP:
        return kKeyUp;
    case VK_DOWN:
        return kKeyDown;
    case VK_DELETE:
        return kKeyDelete;
    default:
        break;
    }
    // Raw 28-31 (IME convert keys, mode change) and 127 would read as arrows or Delete.
    if ((virtualKey >= 28 && virtualKey <= 31) || virtualKey == 127 || virtualKey > 0xFF)
        return kKeyCodeNone;
    // Other codes up to 0xFF pass through unchanged, e.g. 65 stays 65; a raw 29 or any code above
    // 0xFF has already become kKeyCodeNone.
    return static_cast<KeyCode>(virtualKey);
}

ModifierKeys OrvKeyModifiers()
{
    ModifierKeys modifiers = 0;
    // The high bit of an async key state is set while the key is down now, not when the message
    // was queued; with Ctrl and Shift held the mask is 2 | 1 = 3.
    if (OrvSystem().getAsyncKeyState(VK_SHIFT) & 0x8000)
        modifiers |= kModifierShift;
    if (OrvSystem().getAsyncKeyState(VK_CONTROL) & 0x8000)
        modifiers |= kModifierCtrl;
    if (OrvSystem().getAsyncKeyState(VK_MENU) & 0x8000)
        modifiers |= kModifierAlt;
    return modifiers;
}

// ---- COrvKeyFocus ------------------------------------------------------------------------------

COrvKeyFocus::~COrvKeyFocus()
{
    // The holder is cleared before the key window goes, so a focus change during destruction
    // reaches no listener.
    m_pHolder = nullptr;
    DestroyKeyWindow();
}

bool COrvKeyFocus::Attach(COrvKeyFocusListener* listener, HWND parent)
{
    if (listener == nullptr || parent == nullptr)
        return false;
    if (listener == m_pHolder)
    {
        // Asking again for the same listener rebuilds nothing and tells no one; it only asks for
        // the Win32 focus again when the key window exists but has lost it.
        if (m_hKeyWindow != nullptr && !m_bActive)
            OrvUiThreadRequest(parent, OrvUiRequest::SetFocus, m_hKeyWindow);
        return true;
    }
    // The old holder hears OnKeyFocusKilled (from WM_KILLFOCUS or here) before the new one hears
    // OnKeyFocusSet.
    COrvKeyFocusListener* old = m_pHolder;
    if (m_bActive)
        OrvUiThreadRequest(parent, OrvUiRequest::SetFocus, nullptr);
    // Clearing the focus may already have delivered WM_KILLFOCUS, which sets m_bActive false and
    // tells the old holder; this branch tells it only when that has not happened, e.g. when the
    // request from an idle thread still waits for the UI thread.
    if (m_bActive && old != nullptr && m_pHolder == old)
    {
        m_bActive = false;
        old->OnKeyFocusKilled(this);
    }
    // No holder is set while the old window is destroyed, so a kill-focus it raises tells nobody a
    // second time.
    m_pHolder = nullptr;
    DestroyKeyWindow();
    m_pHolder = listener;
    // When the window cannot be made, listener stays the holder and false is returned; it gets no
    // key messages until a later Attach succeeds.
    if (!CreateKeyWindow(parent))
        return false;
    OrvUiThreadRequest(parent, OrvUiRequest::SetFocus, m_hKeyWindow);
    return true;
}

void COrvKeyFocus::Detach()
{
    // The holder and activity are cleared before the callback and before the window goes, so the
    // holder hears OnKeyFocusKilled once even if WM_KILLFOCUS follows.
    COrvKeyFocusListener* holder = m_pHolder;
    if (holder == nullptr)
        return;
    m_pHolder = nullptr;
    m_bActive = false;
    holder->OnKeyFocusKilled(this);
    DestroyKeyWindow();
}

bool COrvKeyFocus::CreateKeyWindow(HWND parent)
{
    if (m_hKeyWindow != nullptr || parent == nullptr)
        return false;
    // Made on the thread that owns parent only: a window belongs to the thread that creates it,
    // and the idle thread has no message loop. From the idle thread the holder keeps the
    // capture without keys until a UI-thread attach.
    if (!OrvIsWindowThread(parent))
        return false;
    // The 20 by 20 child at y -40 lies above the client area, so it holds the focus without being
    // seen.
    HWND window = CreateWindowExA(0, "EDIT", "ControlForKeyEvents", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, -40, 20,
        20, parent, reinterpret_cast<HMENU>(1), OrvGetModuleHandle(), nullptr);
    if (window == nullptr)
    {
        OrvTrace("COrvKeyFocus::CreateKeyWindow() - Failed to create the key window.");
        return false;
    }
    // The returned procedure is the EDIT's own, where every message not answered here goes on;
    // DecideMessage finds this object again through the window's user data.
    m_pEditProc = OrvSubclassWindow(window, &SubclassProc, this);
    if (m_pEditProc == nullptr)
    {
        OrvTrace("COrvKeyFocus::CreateKeyWindow() - Failed to subclass the key window %p.", static_cast<void*>(window));
        DestroyWindow(window);
        return false;
    }
    m_hKeyWindow = window;
    return true;
}

void COrvKeyFocus::DestroyKeyWindow()
{
    HWND window = m_hKeyWindow;
    if (window == nullptr)
        return;
    m_hKeyWindow = nullptr;
    m_bActive = false;
    if (IsWindow(window))
    {
        OrvUnsubclassWindow(window, m_pEditProc);
        // Destruction is asked of the parent's thread, since only the thread that created the
        // window may destroy it.
        OrvUiThreadRequest(GetParent(window), OrvUiRequest::DestroyWindow, window);
    }
    m_pEditProc = nullptr;
}

LRESULT CALLBACK COrvKeyFocus::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return OrvDispatchSubclassed(&DecideMessage, window, message, wParam, lParam);
}

OrvSubclassAnswer COrvKeyFocus::DecideMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    COrvKeyFocus* self = reinterpret_cast<COrvKeyFocus*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A window with no object, or one already unsubclassed, goes to DefWindowProcA; a null
    // procedure in an answer makes the first value the result.
    if (self == nullptr || self->m_pEditProc == nullptr)
        return {0, &DefWindowProcA};
    switch (message)
    {
    case WM_SETFOCUS:
        return {self->OnSetFocusMessage(message, wParam, lParam), nullptr};
    case WM_KILLFOCUS:
        return {self->OnKillFocusMessage(message, wParam, lParam), nullptr};
    case WM_GETDLGCODE:
        // Only WM_GETDLGCODE for Enter is answered here with -1; other codes go on to the EDIT's
        // procedure.
        if (wParam == VK_RETURN)
        {
            self->OnCharMessage(WM_CHAR, kKeyEnter, lParam);
            return {-1, nullptr};
        }
        break;
    case WM_KEYDOWN:
        return {self->OnKeyDownMessage(message, wParam, lParam), nullptr};
    case WM_KEYUP:
        return {self->OnKeyUpMessage(message, wParam, lParam), nullptr};
    case WM_CHAR:
        return {self->OnCharMessage(message, wParam, lParam), nullptr};
    case WM_NCDESTROY:
    {
        // The window goes: nothing of this object is reached through it again.
        WNDPROC own = self->m_pEditProc;
        OrvUnsubclassWindow(window, own);
        if (self->m_hKeyWindow == window)
        {
            self->m_hKeyWindow = nullptr;
            self->m_bActive = false;
        }
        return {0, own};
    }
    default:
        break;
    }
    return {0, self->m_pEditProc};
}

LRESULT COrvKeyFocus::OnSetFocusMessage(UINT, WPARAM, LPARAM)
{
    m_bActive = true;
    if (m_pHolder != nullptr)
        m_pHolder->OnKeyFocusSet(this);
    return 0;
}

LRESULT COrvKeyFocus::OnKillFocusMessage(UINT, WPARAM, LPARAM)
{
    m_bActive = false;
    if (m_pHolder != nullptr)
        m_pHolder->OnKeyFocusKilled(this);
    return 0;
}

LRESULT COrvKeyFocus::OnKeyDownMessage(UINT, WPARAM wParam, LPARAM lParam)
{
    if (m_pHolder == nullptr)
        return -1;
    const KeyCode code = OrvTranslateKey(wParam);
    const ModifierKeys modifiers = OrvKeyModifiers();
    // Bit 30 of lParam is the previous key state, set when the key was already down, so
    // auto-repeat goes to OnKeyFocusKeyRepeat.
    const bool repeat = (lParam & (1 << 30)) != 0;
    const bool handled = repeat ? m_pHolder->OnKeyFocusKeyRepeat(this, code, 0, modifiers)
                                : m_pHolder->OnKeyFocusKeyDown(this, code, 0, modifiers);
    // 0 means the holder consumed the key; -1 also when no holder is set. The flags argument is
    // always 0.
    return handled ? 0 : -1;
}

LRESULT COrvKeyFocus::OnKeyUpMessage(UINT, WPARAM wParam, LPARAM)
{
    if (m_pHolder == nullptr)
        return -1;
    return m_pHolder->OnKeyFocusKeyUp(this, OrvTranslateKey(wParam), 0, OrvKeyModifiers()) ? 0 : -1;
}

LRESULT COrvKeyFocus::OnCharMessage(UINT, WPARAM wParam, LPARAM lParam)
{
    // The window is an ANSI one: a letter of the code page arrives as its byte, 128-255.
    constexpr WPARAM kFirstPrintable = 32, kLastByte = 255;
    // Control characters below 32 are dropped, e.g. Backspace's 8 never reaches OnKeyFocusChar,
    // while a byte of 200 does.
    if (m_pHolder == nullptr || wParam < kFirstPrintable || wParam > kLastByte)
        return -1;
    return m_pHolder->OnKeyFocusChar(this, static_cast<int>(wParam), lParam) ? 0 : -1;
}

// ---- COrvKey -----------------------------------------------------------------------------------

bool COrvKey::Create()
{
    // With nothrow new the factory yields nullptr instead of throwing when allocation fails.
    return OrvAcquireShared(g_pOrvKey, g_keyUsers, [] { return new (std::nothrow) COrvKey(); });
}

void COrvKey::Release() { OrvReleaseShared(g_pOrvKey, g_keyUsers); }

void COrvKey::SetFocus(COrvKeyListener* listener, HWND window)
{
    OrvTrace("COrvKey::SetFocus(%p, %p)", static_cast<void*>(listener), static_cast<void*>(window));
    // Setting the same listener again returns before any Win32 call, so window is not recorded
    // then.
    if (listener == m_pHolder)
    {
        OrvTrace("COrvKey::SetFocus() - already focused.");
        return;
    }
    if (m_pHolder != nullptr)
        OrvUiThreadRequest(window != nullptr ? window : m_hWindow, OrvUiRequest::SetFocus, nullptr);
    m_pHolder = listener;
    if (window != nullptr)
    {
        // A null window keeps m_hWindow, so later calls still reach the last window's thread.
        m_hWindow = window;
        OrvUiThreadRequest(window, OrvUiRequest::SetFocus, window);
    }
    if (listener != nullptr)
        listener->OnSetFocus(this);
}

void COrvKey::KillFocus()
{
    if (m_hWindow != nullptr && IsWindow(m_hWindow))
        OrvUiThreadRequest(m_hWindow, OrvUiRequest::SetFocus, nullptr);
    else
        ::SetFocus(nullptr);
    m_pHolder = nullptr;
}
