#pragma once
// The skin images come from the plug-in library, as in a host: a test loads the library and
// makes it the module the toolkit takes its resources from; both are undone on destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/OrvModule.h"

class CPluginLibrary
{
public:
    CPluginLibrary() = default;
    ~CPluginLibrary() { Unload(); }
    // Call with ASSERT_TRUE from SetUp.
    bool Load()
    {
        m_dll = LoadLibraryA(NUVQ_DLL_PATH);
        if (m_dll == nullptr)
            return false;
        m_previousModule = OrvGetModuleHandle();
        OrvSetModuleHandle(m_dll);
        return true;
    }
    // After everything that draws from the library's images is gone.
    void Unload()
    {
        if (m_dll == nullptr)
            return;
        OrvSetModuleHandle(m_previousModule);
        FreeLibrary(m_dll);
        m_dll = nullptr;
    }
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

private:
    HMODULE m_dll = nullptr;
    HINSTANCE m_previousModule = nullptr;
};
