// The library's entry points: the VST 2.4 entry (exported as VSTPluginMain and as main) and the
// DLL entry.

#include <windows.h>

#include "core/PluginMain.h"
#include "base/OrvModule.h"

extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    return PluginMain(audioMaster);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        DisableThreadLibraryCalls(module);
        OrvSetModuleHandle(module);
    }
    return TRUE;
}
