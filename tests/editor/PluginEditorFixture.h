#pragma once
// The plug-in linked into the test with its editor opened in a host window, the skin images read
// from NUV-Q.dll as in a host. Pass() runs one idle pass as the idle thread runs it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "core/UnitPlugin.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "tests/editor/PluginLibraryTestSupport.h"
#include "toolkit/COrvLocks.h"
#include "toolkit/window/EditorTestSupport.h"

class PluginEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load()) << NUVQ_DLL_PATH;
        m_plugin = nuvq_test::MakePlugin();
        m_host = MakeHostWindow();
        ASSERT_NE(m_host, nullptr);
        m_editor = static_cast<CR4417FxVstEditor*>(m_plugin->getEditor());
        ASSERT_NE(m_editor, nullptr);
    }
    void TearDown() override
    {
        m_plugin.reset();
        DestroyWindow(m_host);
        PumpMessages();
        m_library.Unload();
    }
    // One idle pass as the idle thread runs it: under the UI lock.
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    void ChangeEffect(int32_t type) { m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0)); }

    CPluginLibrary m_library;
    std::unique_ptr<CR4417FxVst> m_plugin;
    CR4417FxVstEditor* m_editor = nullptr;
    HWND m_host = nullptr;
};
