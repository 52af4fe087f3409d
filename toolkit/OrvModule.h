#pragma once
// The plug-in module's instance handle, set once when the library is loaded; resource loading
// and window-class registration need it.

#include <windows.h>

void OrvSetModuleHandle(HINSTANCE instance);
HINSTANCE OrvGetModuleHandle();
