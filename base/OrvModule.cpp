/*
 * Holds the module handle in an atomic, so any thread can read what the loader stored. Finds and
 * loads resources of that module by type name and integer identifier.
 */
#include "base/OrvModule.h"

#include <atomic>

namespace
{
std::atomic<HINSTANCE> g_moduleHandle{nullptr};
}

void OrvSetModuleHandle(HINSTANCE instance) { g_moduleHandle.store(instance); }

HINSTANCE OrvGetModuleHandle() { return g_moduleHandle.load(); }

HGLOBAL OrvLoadResource(const char* type, int identifier)
{
    const HINSTANCE module = OrvGetModuleHandle();
    if (module == nullptr || type == nullptr)
        return nullptr;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(identifier), type);
    return found != nullptr ? LoadResource(module, found) : nullptr;
}

void* OrvLockResource(HGLOBAL resource) { return resource != nullptr ? LockResource(resource) : nullptr; }
