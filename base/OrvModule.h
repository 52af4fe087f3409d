#pragma once
// The plug-in module's instance handle, set once when the library is loaded; resource loading
// and window-class registration need it.

#include <windows.h>

void OrvSetModuleHandle(HINSTANCE instance);
HINSTANCE OrvGetModuleHandle();

// The resource of a type name and numeric identifier in the plug-in module, loaded; null when
// there is no module handle or no such resource. OrvLockResource: the address of its data (null
// for a null handle).
HGLOBAL OrvLoadResource(const char* type, int identifier);
void* OrvLockResource(HGLOBAL resource);
