#pragma once
// The plug-in's editor in a top-level window of the test, the way a host holds it: the skin images
// come from the plug-in library, and Pass() runs one idle pass as the idle thread does (under the
// UI lock), so tests wait on passes rather than on time.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "core/UnitPlugin.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "tests/editor/PluginLibraryTestSupport.h"
#include "base/COrvLocks.h"
#include "tests/support/HostRecorder.h"
#include "toolkit/window/EditorTestSupport.h"
#include "dsp/EffectParams.h"

// Base: ::testing::Test, or TestWithParam<...> for a table of cases.
template <class Base = ::testing::Test>
class EditorHostFixtureOf : public Base
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load()) << NUVQ_DLL_PATH;
        m_plugin = NewPlugin();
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
    // The plug-in under test: by default one whose host answers only the version.
    virtual std::unique_ptr<CR4417FxVst> NewPlugin() { return nuvq_test::MakePlugin(); }
    // A plug-in at 48 kHz, resumed, whose host is `host`: for tests that record what it hears.
    static std::unique_ptr<CR4417FxVst> NewPlugin(audioMasterCallback host)
    {
        auto plugin = std::make_unique<CR4417FxVst>(host);
        plugin->setSampleRate(48000.0f);
        plugin->resume();
        return plugin;
    }
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    // The effect type the host picks through parameter 15.
    void ChangeEffect(int32_t type) { m_plugin->setParameter(kParamFxType, StepToValue(type, kNumEffectTypes, 0)); }

    CPluginLibrary m_library;
    std::unique_ptr<CR4417FxVst> m_plugin;
    CR4417FxVstEditor* m_editor = nullptr;
    HWND m_host = nullptr;
};

using EditorHostFixture = EditorHostFixtureOf<>;

// The same with a plug-in whose host records what it hears of edits (RecordingHost); the editor
// is closed and the record emptied after each test.
template <class Base = ::testing::Test>
class RecordedEditorFixtureOf : public EditorHostFixtureOf<Base>
{
protected:
    std::unique_ptr<CR4417FxVst> NewPlugin() override
    {
        return EditorHostFixtureOf<Base>::NewPlugin(nuvq_test::RecordingHost);
    }
    void TearDown() override
    {
        if (this->m_editor != nullptr)
            this->m_editor->close();
        EditorHostFixtureOf<Base>::TearDown();
        nuvq_test::TakeHostCalls();
    }
};

using RecordedEditorFixture = RecordedEditorFixtureOf<>;
