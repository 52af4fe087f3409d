// The plug-in's editor opened in a host window: its idle pass picks the panel of the effect in
// force, follows an effect change from the host, and holds a panel switch back while a modal loop
// runs (a handler of the old panel may be on the stack below that loop); a skin change makes the
// panel and the open pop-up again in the new skin.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/popups/CR4417FxZModLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "base/COrvLocks.h"
#include "toolkit/window/EditorTestSupport.h"
#include "dsp/EffectParams.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/drawing/DrawingTestSupport.h"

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

// The host that may set the skin (parameter 13).
VstIntPtr VSTCALLBACK SkinSettingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode == audioMasterGetProductString && ptr != nullptr)
    {
        std::strcpy(static_cast<char*>(ptr), "VintraCell");
        return 1;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

class EditorSkinTest : public EditorHostFixture
{
protected:
    std::unique_ptr<CR4417FxVst> NewPlugin() override
    {
        std::unique_ptr<CR4417FxVst> plugin = EditorHostFixture::NewPlugin(&SkinSettingHost);
        plugin->Initialize();  // where it learns its host
        return plugin;
    }
    static std::vector<uint32_t> PixelsOf(COrvWindowLayer* layer)
    {
        std::vector<uint32_t> pixels;
        COrvBmp* shot = layer != nullptr && layer->GetContext() != nullptr ? layer->GetContext()->GetBitmap() : nullptr;
        if (shot == nullptr)
            return pixels;
        for (int y = 0; y < shot->GetHeight(); ++y)
            for (int x = 0; x < shot->GetWidth(); ++x)
                pixels.push_back(PixelAt(*shot, x, y));
        return pixels;
    }
    void OpenWithZMod()
    {
        ASSERT_TRUE(m_editor->open(m_host));
        Pass();
        m_editor->SetZModParams(4, 5, 6);  // Dry/Wet's slot
        m_editor->ShowZModLayer(40, 0);
        Pass();
        Pass();
        ASSERT_NE(m_editor->GetZModLayer(), nullptr);
    }
};

// A skin change makes the panel and the open ZMod pop-up again in the new skin on the first pass
// no modal loop holds back, and they then draw what a freshly opened editor draws; until then
// the old ones go on drawing their own skin whole.
TEST_F(EditorSkinTest, ASkinChangeRemakesThePanelAndThePopUpAsAFreshEditorHasThem)
{
    ASSERT_TRUE(m_plugin->IsHostVintraCell());
    ChangeEffect(1);
    OpenWithZMod();
    const std::vector<uint32_t> oldPanel = PixelsOf(m_editor->GetControlLayer());
    {
        COrvModalScope menu;
        m_plugin->setParameter(kParamBackground, 3.0f / 5.0f);
        Pass();
        EXPECT_EQ(PixelsOf(m_editor->GetControlLayer()), oldPanel) << "held back whole";
        m_editor->GetControlLayer()->RequestRefresh(true);
        EXPECT_EQ(PixelsOf(m_editor->GetControlLayer()), oldPanel) << "a refresh draws the skin it was made in";
    }
    Pass();
    Pass();
    const std::vector<uint32_t> panel = PixelsOf(m_editor->GetControlLayer());
    const std::vector<uint32_t> zmod = PixelsOf(m_editor->GetZModLayer());
    EXPECT_NE(panel, oldPanel);
    m_editor->close();
    OpenWithZMod();
    EXPECT_EQ(panel, PixelsOf(m_editor->GetControlLayer())) << "the panel as a fresh editor's";
    EXPECT_EQ(zmod, PixelsOf(m_editor->GetZModLayer())) << "the pop-up as a fresh editor's";
}
}  // namespace
