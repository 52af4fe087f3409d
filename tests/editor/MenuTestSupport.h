#pragma once
// The plug-in's editor opened in a host window, with the skin images from the plug-in library,
// for the menu and pop-up tests: idle passes are run by the test (Pass), menus are answered by a
// replaced trackPopupMenu or, in the real runs, by keys from a second thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/UnitPlugin.h"
#include "editor/CR4417FxVstEditor.h"
#include "tests/editor/PluginLibraryTestSupport.h"
#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "tests/support/MenuFake.h"
#include "toolkit/modal/COrvPopupMenu.h"
#include "toolkit/modal/ModalTestSupport.h"
#include "toolkit/window/EditorTestSupport.h"

namespace nuvq_menutest
{
using nuvq_test::ItemInfo;

inline std::string ItemText(const COrvPopupMenu* menu, int position)
{
    return nuvq_test::ItemText(menu->GetHandle(), position);
}

// The menu fake's choice: runs inside the menu's modal scope and answers a position (-1: none).
inline std::function<int32_t(HMENU)>& TrackAnswer() { return nuvq_test::Menus().choose; }

// Plug-ins of the test, each with its editor open in a host window of its own.
struct OpenPlugin
{
    std::unique_ptr<CR4417FxVst> plugin;
    CR4417FxVstEditor* editor = nullptr;
    HWND host = nullptr;
};

class EditorMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load()) << NUVQ_DLL_PATH;
        Open(m_main, nuvq_test::MakePlugin());
        m_plugin = m_main.plugin.get();
        m_editor = m_main.editor;
        nuvq_test::InstallMenuFake();
    }
    void TearDown() override
    {
        OrvSystemCallsRestore();
        TrackAnswer() = nullptr;
        Close(m_other);
        Close(m_main);
        PumpMessages();
        m_library.Unload();
    }
    void Open(OpenPlugin& open, std::unique_ptr<CR4417FxVst> plugin)
    {
        open.plugin = std::move(plugin);
        open.editor = static_cast<CR4417FxVstEditor*>(open.plugin->getEditor());
        ASSERT_NE(open.editor, nullptr);
        open.host = MakeHostWindow();
        ASSERT_NE(open.host, nullptr);
        ASSERT_TRUE(open.editor->open(open.host));
        {
            COrvUiLock hold;
            open.editor->OnIdle();
        }
    }
    void Close(OpenPlugin& open)
    {
        open.plugin.reset();
        if (open.host != nullptr)
            DestroyWindow(open.host);
        open.host = nullptr;
    }
    // One idle pass as the idle thread runs it: under the UI lock.
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    // A handler on the UI thread runs inside a window procedure, under the UI lock.
    template <class Call>
    void OnUiThread(Call call)
    {
        COrvUiLock hold;
        call();
    }

    CPluginLibrary m_library;
    OpenPlugin m_main;
    OpenPlugin m_other;
    CR4417FxVst* m_plugin = nullptr;
    CR4417FxVstEditor* m_editor = nullptr;
};
}  // namespace nuvq_menutest
