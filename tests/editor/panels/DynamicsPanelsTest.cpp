// What only the dynamics panels have, beyond what the row panels' table drives for all of them
// (tests/editor/panels/RowPanelsTest.cpp): the amount knobs' full words at the bottom edge, and a
// failure of a control built after the common ones taking them all down.
#include <iterator>
#include <memory>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::paneltest;

// The amount knobs at the bottom edge carry their full words, descenders and all.
TEST(DynamicsPanelLabels, TheAmountKnobsAtTheBottomEdgeCarryTheirWords)
{
    const struct
    {
        const char* panel;
        const nuvq::skins::ControlRow* rows;
        size_t count;
        const char* label;
    } cases[] = {
        {"Dyna Compressor", nuvq::skins::kFx002Rows, std::size(nuvq::skins::kFx002Rows), "Output"},
        {"Multi Band Limiter", nuvq::skins::kFx091Rows, std::size(nuvq::skins::kFx091Rows), "Gain Adj."},
    };
    for (const auto& c : cases)
    {
        const nuvq::skins::ControlRow* amount = nullptr;
        for (size_t i = 0; i < c.count; ++i)
            if (c.rows[i].kind == nuvq::skins::Tag("akno") && c.rows[i].index == 0)
                amount = &c.rows[i];
        ASSERT_NE(amount, nullptr) << c.panel;
        EXPECT_STREQ(amount->label, c.label) << c.panel;
    }
}

// A control of the panel's own that fails after the common ones were built takes them all down.
class CompressorPanel : public PanelTest<CFx000ControlLayer>
{
protected:
    void TearDown() override
    {
        m_layer.reset();
        PanelTest::TearDown();
    }

    std::unique_ptr<CR4417FxControlLayer> m_layer;
};

TEST_F(CompressorPanel, AFailureHalfwayRemovesWhatWasAlreadyBuilt)
{
    COrvBmp empty;
    COrvBmp* table[kNumBitmaps];
    for (int32_t id = 0; id < kNumBitmaps; ++id)
        table[id] = m_table[id];
    table[kFx200EnvSrcMainLeft] = &empty;  // the first push switch, after the knobs and LEDs
    m_plugin->setParameter(kParamFxType, StepToValue(2, kNumEffectTypes, 0));
    m_layer.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), table));
    auto* panel = dynamic_cast<CFxRowControlLayer*>(m_layer.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Create(nullptr));
    panel->Show(false);
    EXPECT_TRUE(panel->GetControls().empty());
    EXPECT_EQ(panel->GetDryWetKnob(), nullptr);
    EXPECT_EQ(panel->GetOwnControl(Tag("knob"), 0), nullptr);
    EXPECT_EQ(panel->GetOwnControl(Tag("led "), 2), nullptr);
    panel->RequestRefresh(true);
    m_layer.reset();
}

}  // namespace
