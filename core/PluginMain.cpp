/*
 * Builds a plug-in instance for a host and gives back its AEffect, or null when the host does not
 * answer or construction fails.
 */
#include "core/PluginMain.h"

#include "core/CR4417FxVst.h"
#include "base/OrvTrace.h"

namespace
{
AEffect* CreatePluginInstance(audioMasterCallback audioMaster)
{
    CR4417FxVst* plugin = nullptr;
    try
    {
        plugin = new CR4417FxVst(audioMaster);
        // An instance without an editor is refused as well as one whose Initialize fails. The
        // editor factory is the one that attaches the editor.
        if (!plugin->Initialize() || !plugin->getEditor())
        {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    }
    catch (...)
    {
        // Any exception, including bad_alloc from the plug-in or its editor, ends in a null
        // result; deleting a null plugin does nothing.
        OrvTraceCaught("CreatePluginInstance()");
        delete plugin;
        return nullptr;
    }
}
}  // namespace

AEffect* VSTCALLBACK PluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster)
        return nullptr;
    // A host that answers 0 to audioMasterVersion gets no instance.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return CreatePluginInstance(audioMaster);
}
