// The knob panels (Exciter/Enhancer, Decimator, Vandrix Ensemble and the four reverbs) over a real
// plug-in and the generated skin images, built by the editor's factory: the log scales and key
// steps at named points, and the effect reading what the knobs set in its own units. What every
// row panel owes is driven from the row panels' table (tests/editor/panels/RowPanelsTest.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx999Dsp.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::paneltest;

uint32_t KindOf(const char* kind) { return Tag(*reinterpret_cast<const char(*)[5]>(kind)); }

class RowPanelTest : public PanelTest<CFx000ControlLayer>
{
protected:
    void TearDown() override
    {
        m_fx.reset();
        PanelTest<CFx000ControlLayer>::TearDown();
    }
    // The editor's panel for the effect type, built and drawn.
    CFxRowControlLayer* OpenFx(int32_t type)
    {
        m_fx.reset();
        m_plugin->setParameter(kParamFxType, StepToValue(type, kNumEffectTypes, 0));
        EXPECT_EQ(m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(type));
        m_plugin->setParameter(kParamBackground, (static_cast<float>(kSkinMainLeft) + 0.5f) / kNumSkins);
        m_fx.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        auto* panel = dynamic_cast<CFxRowControlLayer*>(m_fx.get());
        if (panel == nullptr || !panel->Create(nullptr))
            return nullptr;
        panel->Show(false);
        panel->RequestRefresh(true);
        return panel;
    }

    std::unique_ptr<CR4417FxControlLayer> m_fx;
};

TEST_F(RowPanelTest, LogScalesAndStepsGiveTheirNamedValues)
{
    const struct
    {
        int32_t type;
        const char* kind;
        int index;
        int32_t position;
        float value;
        float tolerance;
    } cases[] = {
        {9, "akno", 0, 0, 0.0f, 0.000001f},       // 1000 Hz
        {9, "akno", 0, 500, 0.12612f, 0.00001f},  // about 6929 Hz, the geometric middle
        {9, "akno", 0, 989, 0.9574f, 0.0001f},
        {9, "akno", 0, 990, 1.0f, 0.0f},  // the top zone: the full 48 kHz
        {9, "akno", 0, 1000, 1.0f, 0.0f},
        {9, "knob", 0, 1000, 1.0f, 0.000001f},  // 20001 Hz: no damping
        {9, "knob", 0, 0, 0.0f, 0.000001f},
        {9, "knob", 1, 500, 0.5f, 0.0f},
        {7, "knob", 1, 750, 0.5f, 0.0f},  // 0 dB in the middle of 1501 steps
        {7, "knob", 0, 600, 0.5f, 0.0f},
        {12, "knob", 0, 1000, 1.0f, 0.000001f},
        {12, "akno", 0, 250, 0.25f, 0.0f},
        {16, "knob", 6, 500, 0.9f / 9.9f, 0.000001f},  // 1 s of 0.1..10 s
        {16, "knob", 6, 0, 0.0f, 0.000001f},
        {19, "knob", 6, 1000, 1.0f, 0.000001f},
        {17, "knob", 5, 500, (std::sqrt(20.0f * 20001.0f) - 20.0f) / 19981.0f, 0.00001f},
    };
    for (const auto& c : cases)
    {
        CFxRowControlLayer* panel = OpenFx(c.type);
        ASSERT_NE(panel, nullptr);
        COrvControl* control = panel->GetOwnControl(KindOf(c.kind), c.index);
        ASSERT_NE(control, nullptr);
        const int32_t param = panel->GetControlParam(KindOf(c.kind), c.index);
        panel->OnControlValueChanged(control, c.position);
        EXPECT_NEAR(m_plugin->getParameter(param), c.value, c.tolerance)
            << "type " << c.type << " " << c.kind << c.index << " at " << c.position;
    }

    // Values from elsewhere show the knob where the curve puts them.
    const struct
    {
        int32_t type;
        const char* kind;
        int index;
        float value;
        int32_t position;
    } shows[] = {
        {9, "akno", 0, 0.234043f, 642},  // the 12 kHz default
        {9, "knob", 0, 0.207247f, 773},  // the 4161 Hz default
        {7, "knob", 1, 0.5f, 750},
        {16, "knob", 6, 0.9f / 9.9f, 500},
        {16, "knob", 2, 1.0f, 1200},
        {16, "knob", 5, NAN, 0},
        {12, "knob", 0, 7.0f, 1000},
    };
    for (const auto& s : shows)
    {
        CFxRowControlLayer* panel = OpenFx(s.type);
        ASSERT_NE(panel, nullptr);
        COrvControl* control = panel->GetOwnControl(KindOf(s.kind), s.index);
        panel->OnParameterChanged(panel->GetControlParam(KindOf(s.kind), s.index), s.value, false);
        EXPECT_EQ(control->GetValue(), s.position) << "type " << s.type << " " << s.kind << s.index << " = " << s.value;
    }
}

std::string Display(CR4417FxVst& plugin, int32_t param)
{
    char text[64] = {};
    plugin.getParameterDisplay(param, text);
    text[sizeof text - 1] = '\0';
    return text;
}

TEST_F(RowPanelTest, TheEffectReadsTheKnobsValuesInItsOwnUnits)
{
    // What the knob sets is what the effect shows: the panel's curve and the effect's range agree.
    const struct
    {
        int32_t type;
        const char* kind;
        int index;
        int32_t position;
        float physical;
    } cases[] = {
        {16, "knob", 6, 500, 1.0f},  // reverb time, s
        {16, "knob", 6, 0, 0.1f},
        {18, "knob", 6, 1000, 10.0f},
        {16, "knob", 2, 1, -23.98f},   // trim: 0.02 dB a step
        {16, "knob", 3, 0, -15.0f},    // high shelf
        {16, "knob", 4, 1500, 15.0f},  // low shelf
        {7, "knob", 1, 751, 0.02f},
        {12, "knob", 0, 0, 20.0f},  // high damp, Hz
        {9, "knob", 0, 0, 20.0f},
    };
    for (const auto& c : cases)
    {
        CFxRowControlLayer* panel = OpenFx(c.type);
        ASSERT_NE(panel, nullptr);
        const int32_t param = panel->GetControlParam(KindOf(c.kind), c.index);
        panel->OnControlValueChanged(panel->GetOwnControl(KindOf(c.kind), c.index), c.position);
        std::string shown = Display(*m_plugin, param);
        shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());  // "+ 0.02"
        EXPECT_NEAR(std::strtof(shown.c_str(), nullptr), c.physical, std::fabs(c.physical) * 0.001f + 0.001f)
            << "type " << c.type << " " << c.kind << c.index << " at " << c.position << " shows '" << shown << "'";
    }
    CFxRowControlLayer* panel = OpenFx(12);
    ASSERT_NE(panel, nullptr);
    panel->OnControlValueChanged(panel->GetOwnControl(Tag("knob"), 0), 1000);
    EXPECT_NE(Display(*m_plugin, CFx999Dsp::kHighDamp).find("Thru"), std::string::npos)
        << "the ensemble's high damp at the top";
}

}  // namespace
