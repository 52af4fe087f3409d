// The library's entry points: the VST 2.4 entry (exported as VSTPluginMain and as main) and the
// DLL entry.

#include <windows.h>

#include "core/CR4417FxVst.h"
#include "toolkit/OrvModule.h"
#include "toolkit/OrvTrace.h"

AEffect* CreatePluginInstance(audioMasterCallback audioMaster)
{
    CR4417FxVst* plugin = nullptr;
    try
    {
        plugin = new CR4417FxVst(audioMaster);
        if (!plugin->Initialize() || !plugin->getEditor())
        {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    }
    catch (...)
    {
        OrvTraceCaught("CreatePluginInstance()");
        delete plugin;
        return nullptr;
    }
}

extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // A host that cannot load a 2.x plug-in, or none at all, gets nothing.
    if (!audioMaster)
        return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return CreatePluginInstance(audioMaster);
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
