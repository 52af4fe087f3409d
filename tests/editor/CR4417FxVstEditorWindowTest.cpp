// The plug-in's editor opened in a host window: its idle pass picks the panel of the effect in
// force, follows an effect change from the host, and holds a panel switch back while a modal loop
// runs (a handler of the old panel may be on the stack below that loop).

#include <gtest/gtest.h>

#include <windows.h>

#include "core/UnitPlugin.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/COrvLocks.h"
#include "toolkit/window/EditorTestSupport.h"

namespace
{
constexpr int32_t kFlanger = 10;
constexpr int32_t kBlanks = FourCC(' ', ' ', ' ', ' ');

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = MakeHostWindow();
        ASSERT_NE(m_host, nullptr);
        m_editor = static_cast<CR4417FxVstEditor*>(m_plugin->getEditor());
        ASSERT_NE(m_editor, nullptr);
    }
    void TearDown() override
    {
        m_editor->close();
        DestroyWindow(m_host);
        PumpMessages();
    }
    // One idle pass as the idle thread runs it: under the UI lock.
    void Pass()
    {
        COrvUiLock hold;
        m_editor->OnIdle();
    }
    void ChangeEffect(int32_t type) { m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0)); }

    std::unique_ptr<CR4417FxVst> m_plugin = nuvq_test::MakePlugin();
    CR4417FxVstEditor* m_editor = nullptr;
    HWND m_host = nullptr;
};

TEST_F(EditorWindowTest, TheFirstPassAfterOpeningShowsThePanelOfTheEffectInForce)
{
    ChangeEffect(kFlanger);
    Pass();  // closed: nothing to show
    EXPECT_EQ(m_editor->GetPanelCode(), kBlanks);

    ASSERT_TRUE(m_editor->open(m_host));
    EXPECT_EQ(m_editor->GetPanelCode(), kBlanks) << "the panel is built by the idle pass";
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger));

    // Reopened after a change made while closed: the panel follows the effect in force.
    m_editor->close();
    ChangeEffect(kFlanger + 1);
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger + 1));
}

TEST_F(EditorWindowTest, AnEffectChangeSwitchesThePanelOnlyOnceNoModalLoopRuns)
{
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    const int32_t before = m_editor->GetPanelCode();
    ASSERT_NE(before, CR4417FxVst::GetEffectCodeAt(kFlanger));
    {
        COrvModalScope menu;  // as a menu tracked on the UI thread
        ChangeEffect(kFlanger);
        Pass();
        Pass();
        EXPECT_EQ(m_editor->GetPanelCode(), before) << "no switch while the modal loop runs";
    }
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger));
}
}  // namespace
