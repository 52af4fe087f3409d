/*
 * Runs focus, capture and destroy requests on the thread that owns the editor window. The caller's
 * own thread runs them directly when it owns the window; any other thread posts kOrvMsgUiRequest,
 * whose handler checks each target handle again before acting.
 */
#include "toolkit/window/OrvUiThread.h"

#include "base/OrvTrace.h"

bool OrvIsWindowThread(HWND window)
{
    return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

void OrvHandleUiRequest(HWND window, WPARAM request, LPARAM lParam)
{
    HWND target = reinterpret_cast<HWND>(lParam);
    switch (static_cast<OrvUiRequest>(request))
    {
    case OrvUiRequest::SetFocus:
        // A null target is let through because SetFocus(null) removes the keyboard focus.
        if (target == nullptr || IsWindow(target))
            ::SetFocus(target);
        break;
    case OrvUiRequest::SetCapture:
        if (IsWindow(target))
            ::SetCapture(target);
        break;
    case OrvUiRequest::ReleaseCapture:
    {
        HWND holder = ::GetCapture();
        // Capture is released only when its holder is the target or one of the target's
        // descendants, so a request cannot take capture from an unrelated window.
        if (holder != nullptr && (holder == target || IsChild(target, holder)))
            ::ReleaseCapture();
        break;
    }
    case OrvUiRequest::DestroyWindow:
        // A handle value can be reused once its window is gone: only our own child goes, or the
        // receiving window itself once nothing of ours is bound to it any more.
        if (target == window ? GetWindowLongPtrA(window, GWLP_USERDATA) == 0
                             : IsWindow(target) && IsChild(window, target))
            ::DestroyWindow(target);
        break;
    }
}

void OrvUiThreadRequest(HWND window, OrvUiRequest request, HWND target)
{
    if (window == nullptr)
        return;
    if (OrvIsWindowThread(window))
    {
        OrvHandleUiRequest(window, static_cast<WPARAM>(request), reinterpret_cast<LPARAM>(target));
        return;
    }
    // A post that fails is traced and the request is dropped, with no retry.
    if (!PostMessageA(window, kOrvMsgUiRequest, static_cast<WPARAM>(request), reinterpret_cast<LPARAM>(target)))
        OrvTrace("OrvUiThreadRequest() - Failed to post request %u to %p.", static_cast<unsigned>(request),
            static_cast<void*>(window));
}
