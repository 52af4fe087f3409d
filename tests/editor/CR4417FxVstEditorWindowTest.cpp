// The plug-in's editor opened in a host window: its idle pass picks the panel of the effect in
// force, follows an effect change from the host, and holds a panel switch back while a modal loop
// runs (a handler of the old panel may be on the stack below that loop).

#include <gtest/gtest.h>

#include <windows.h>

#include "editor/panels/CR4417FxControlLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "base/COrvLocks.h"
#include "toolkit/window/EditorTestSupport.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr int32_t kFlanger = 10;
constexpr int32_t kBlanks = FourCC(' ', ' ', ' ', ' ');

using EditorWindowTest = EditorHostFixture;

TEST_F(EditorWindowTest, TheFirstPassAfterOpeningShowsThePanelOfTheEffectInForce)
{
    ChangeEffect(kFlanger);
    Pass();  // closed: nothing to show
    EXPECT_EQ(m_editor->GetPanelCode(), kBlanks);
    EXPECT_EQ(m_editor->GetControlLayer(), nullptr);

    ASSERT_TRUE(m_editor->open(m_host));
    EXPECT_EQ(m_editor->GetControlLayer(), nullptr) << "the panel is built by the idle pass";
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger));
    CR4417FxControlLayer* panel = m_editor->GetControlLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_editor->GetLayer(m_editor->GetLayerCount() - 1), panel) << "the panel is on top of the window";

    // A parameter change from the host reaches the panel's control on the next pass.
    m_plugin->setParameter(kParamDryWet, 0.0f);
    Pass();
    const int32_t dryWetAtZero = panel->GetDryWetKnob()->GetValue();
    m_plugin->setParameter(kParamDryWet, 1.0f);
    Pass();
    EXPECT_GT(panel->GetDryWetKnob()->GetValue(), dryWetAtZero);

    // Reopened after a change made while closed: the panel follows the effect in force.
    m_editor->close();
    ChangeEffect(kFlanger + 1);
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger + 1));
    ASSERT_NE(m_editor->GetControlLayer(), nullptr);
    m_editor->close();
    EXPECT_EQ(m_editor->GetControlLayer(), nullptr);
}

TEST_F(EditorWindowTest, AnEffectChangeSwitchesThePanelOnlyOnceNoModalLoopRuns)
{
    ASSERT_TRUE(m_editor->open(m_host));
    Pass();
    const int32_t before = m_editor->GetPanelCode();
    const CR4417FxControlLayer* panelBefore = m_editor->GetControlLayer();
    ASSERT_NE(before, CR4417FxVst::GetEffectCodeAt(kFlanger));
    {
        COrvModalScope menu;  // as a menu tracked on the UI thread
        ChangeEffect(kFlanger);
        Pass();
        Pass();
        EXPECT_EQ(m_editor->GetPanelCode(), before) << "no switch while the modal loop runs";
        EXPECT_EQ(m_editor->GetControlLayer(), panelBefore);
    }
    Pass();
    EXPECT_EQ(m_editor->GetPanelCode(), CR4417FxVst::GetEffectCodeAt(kFlanger));
}
}  // namespace
