#pragma once
// A child EDIT window whose messages an object of the toolkit takes first: the object in the
// window's user data, its procedure in place of the window's own, which it calls for the rest.
// Unhooked, the window reaches the object no more. UI thread.
#include <windows.h>

// The window's own procedure, now replaced by proc with owner in the user data; null, the window
// left as it was, when either could not be set.
WNDPROC OrvSubclassWindow(HWND window, WNDPROC proc, void* owner);

// The user data cleared and, when own is given, the window's own procedure put back.
void OrvUnsubclassWindow(HWND window, WNDPROC own);

// What a subclassed window's procedure decides with the UI lock held: its own answer, or, with
// next set, the procedure the message goes on to (the window's own, or the default one), whose
// answer is joined to this one.
struct OrvSubclassAnswer
{
    LRESULT answer = 0;
    WNDPROC next = nullptr;
};
typedef OrvSubclassAnswer (*OrvSubclassDecide)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A subclassed window's message: decide runs with the UI lock held, the procedure it names only
// once the lock is let go. An EDIT's own procedure hands Alt keys, F10 and the like on to the
// host's window, whose keyboard menu loop runs the host's code and may last as long as the
// musician likes: none of that may run inside the plug-in's lock.
LRESULT OrvDispatchSubclassed(OrvSubclassDecide decide, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
