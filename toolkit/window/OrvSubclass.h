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
