#pragma once
// Win32 calls that only work on the thread owning a window: SetFocus, SetCapture and
// ReleaseCapture act on the calling thread's input state, and DestroyWindow fails for another
// thread's window. The editor's idle thread changes layers and controls too, and what it asks of
// these goes to the editor window as a private message, done by the window procedure on the UI
// thread with the UI lock held. The request names its target by handle and is checked again
// there, so a window gone in between is skipped.
#include <windows.h>

enum class OrvUiRequest : WPARAM
{
    SetFocus,        // SetFocus(target); target may be null
    SetCapture,      // SetCapture(target)
    ReleaseCapture,  // ReleaseCapture() when target (or a child of it) holds the capture
    DestroyWindow,   // DestroyWindow(target): a child of the receiving window, or the receiving
                     // window itself once its user data is cleared
};

// Private to the editor window class (WM_USER range): wParam the request, lParam the target.
constexpr UINT kOrvMsgUiRequest = WM_USER + 0x200;

// Does the call now when the calling thread owns window, else posts it to window. window is
// the editor window (or any window whose procedure passes kOrvMsgUiRequest to
// OrvHandleUiRequest); nothing happens without one.
void OrvUiThreadRequest(HWND window, OrvUiRequest request, HWND target);

// The window procedure's half: runs the request on the UI thread.
void OrvHandleUiRequest(HWND window, WPARAM request, LPARAM target);

bool OrvIsWindowThread(HWND window);
