/*
 * Holds the instance handle atomically, so any thread can read it once it is set.
 */
#include "toolkit/OrvModule.h"

#include <atomic>

namespace
{
std::atomic<HINSTANCE> g_moduleHandle{nullptr};
}

void OrvSetModuleHandle(HINSTANCE instance) { g_moduleHandle.store(instance); }

HINSTANCE OrvGetModuleHandle() { return g_moduleHandle.load(); }
