#pragma once
// The plug-in's entry apart from the DLL's exports (core/PluginEntry.cpp), so that the native
// tests start an instance exactly as a host does.

#include "vst/VstAbi.h"

// A new instance's AEffect; null for a host that cannot load a 2.x plug-in, or none at all, and
// when the instance could not be built.
AEffect* VSTCALLBACK PluginMain(audioMasterCallback audioMaster);
