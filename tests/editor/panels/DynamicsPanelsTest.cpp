// What only the dynamics panels have, beyond what the row panels' table drives for all of them
// (tests/editor/panels/RowPanelsTest.cpp): the amount knobs' words at the bottom edge against their
// parameters' names, and a failure of a control built after the common ones taking them all down.
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/EffectTypeTable.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::paneltest;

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

// The words printed under an amount knob at the bottom edge are the leading words of its
// parameter's name, each whole or shortened with a full stop: the layout's label against the name
// of the parameter the built panel binds the knob to.
TEST_F(CompressorPanel, TheAmountKnobsAtTheBottomEdgeCarryTheirParametersWords)
{
    const struct
    {
        const char* effect;  // as parameter 15 shows it
        const nuvq::skins::ControlRow* rows;
        size_t count;
    } cases[] = {
        {"DNC1", nuvq::skins::kFx002Rows, std::size(nuvq::skins::kFx002Rows)},
        {"MBL1", nuvq::skins::kFx091Rows, std::size(nuvq::skins::kFx091Rows)},
    };
    const auto words = [](const std::string& text)
    {
        std::vector<std::string> split;
        std::istringstream in(text);
        for (std::string word; in >> word;)
            split.push_back(word);
        return split;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.effect);
        for (const EffectTypeInfo& info : EffectTypeTable)
            if (std::string(info.displayCode) == c.effect)
                m_plugin->setParameter(kParamFxType, StepToValue(info.type, kNumEffectTypes, 0));
        const EffectTypeInfo* info = EffectInfoOf(m_plugin->GetEffectCode());
        ASSERT_TRUE(info != nullptr && std::string(info->displayCode) == c.effect);
        m_layer.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        ASSERT_NE(m_layer, nullptr);
        ASSERT_TRUE(m_layer->Create(nullptr));
        const int32_t param = m_layer->GetControlParam(nuvq::skins::Tag("akno"), 0);
        ASSERT_GE(param, 0);
        char name[kDspTextSize] = {};
        m_plugin->getParameterName(param, name);

        const nuvq::skins::ControlRow* amount = nullptr;
        for (size_t i = 0; i < c.count; ++i)
            if (c.rows[i].kind == nuvq::skins::Tag("akno") && c.rows[i].index == 0)
                amount = &c.rows[i];
        ASSERT_TRUE(amount != nullptr && amount->label != nullptr);
        const std::vector<std::string> printed = words(amount->label);
        const std::vector<std::string> named = words(name);
        ASSERT_TRUE(!printed.empty() && printed.size() <= named.size())
            << "printed \"" << amount->label << "\" for \"" << name << "\"";
        for (size_t w = 0; w < printed.size(); ++w)
        {
            std::string word = printed[w];
            const bool shortened = !word.empty() && word.back() == '.';
            if (shortened)
                word.pop_back();
            EXPECT_FALSE(word.empty());
            EXPECT_EQ(named[w].compare(0, word.size(), word), 0)
                << "printed \"" << amount->label << "\" for \"" << name << "\"";
            EXPECT_TRUE(shortened || word == named[w]) << "printed \"" << amount->label << "\" for \"" << name << "\"";
        }
        m_layer.reset();
    }
}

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
