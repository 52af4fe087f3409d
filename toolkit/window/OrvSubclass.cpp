/*
 * Hooks a window by storing an owner in its user data and swapping in a new procedure, undoing
 * whichever step succeeded when a later one fails. Each hooked message is decided under the UI
 * lock before the window's own procedure runs.
 */
#include "toolkit/window/OrvSubclass.h"

#include "base/COrvLocks.h"

// SetWindowLongPtr answers the previous value, which may be 0: only the last error tells a
// failure.
WNDPROC OrvSubclassWindow(HWND window, WNDPROC proc, void* owner)
{
    SetLastError(0);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    // A zero procedure also counts as failure, since there would be nothing to hand messages back
    // to.
    if (GetLastError() != 0 || own == nullptr)
    {
        OrvUnsubclassWindow(window, nullptr);
        return nullptr;
    }
    SetLastError(0);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    if (GetLastError() != 0)
    {
        OrvUnsubclassWindow(window, own);
        return nullptr;
    }
    return own;
}

void OrvUnsubclassWindow(HWND window, WNDPROC own)
{
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (own != nullptr)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
}

LRESULT OrvDispatchSubclassed(OrvSubclassDecide decide, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    OrvSubclassAnswer decided;
    {
        const COrvUiLock lock;
        decided = decide(window, message, wParam, lParam);
    }
    if (decided.next == nullptr)
        return decided.answer;
    // When decide answers 0, the next procedure's answer passes through unchanged.
    return decided.answer | CallWindowProcA(decided.next, window, message, wParam, lParam);
}
