// The four dynamics panels (Dyna Compressor, Compressor, Multi Band Limiter, Mastering Limiter)
// built by the editor's factory over a real plug-in and the generated skin images: every control
// where its row puts it, moving its parameter along its curve with every position coming back,
// switches and LEDs stepping their parameters, amount knobs' rings and ZMod pop-ups, Ctrl+click
// reverts, failed creations leaving nothing behind, and screenshots in every skin.
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/DynamicsPanelCases.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::paneltest;
using namespace nuvq::dynamicstest;

constexpr int32_t kPress = INT32_MIN;

class DynamicsPanel : public PanelTest<CFx000ControlLayer>, public ::testing::WithParamInterface<PanelCase>
{
protected:
    void TearDown() override
    {
        m_layer.reset();
        PanelTest::TearDown();
    }
    // The panel the editor would build for the case's effect, over the given images.
    CFxRowControlLayer* Build(int32_t skin, COrvBmp* const* table, bool expectCreated = true)
    {
        m_plugin->setParameter(15, StepToValue(GetParam().type, kNumEffectTypes, 0));
        m_plugin->setParameter(13, (static_cast<float>(skin) + 0.5f) / kNumSkins);
        m_layer.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), table));
        auto* panel = dynamic_cast<CFxRowControlLayer*>(m_layer.get());
        EXPECT_NE(panel, nullptr) << GetParam().name << ": the factory gives the panel of its effect";
        if (panel == nullptr)
            return nullptr;
        EXPECT_EQ(panel->Create(nullptr), expectCreated);
        panel->Show(false);
        panel->RequestRefresh(true);
        return panel;
    }
    CFxRowControlLayer* Open(int32_t skin) { return Build(skin, m_table); }
    COrvControl* Control(CFxRowControlLayer* panel, const ControlCase& c)
    {
        return panel->GetOwnControl(KindOf(c.kind), c.index);
    }
    CR4417FxVstEditor* Editor() { return static_cast<CR4417FxVstEditor*>(m_plugin->getEditor()); }

    std::unique_ptr<CR4417FxControlLayer> m_layer;
};

std::string Name(const ControlCase& c) { return std::string(c.kind) + std::to_string(c.index); }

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

TEST_P(DynamicsPanel, KnobsSitOnTheirRowsAndEveryPositionComesBackThroughItsParameter)
{
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    const FxPanelTable& table = panel->GetTable();
    for (const ControlCase& c : GetParam().controls)
    {
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr) << Name(c);
        const nuvq::skins::ControlRow* row = nullptr;
        for (int32_t r = 0; r < table.rowCount; ++r)
            if (table.rows[r].kind == KindOf(c.kind) && table.rows[r].index == c.index)
                row = &table.rows[r];
        ASSERT_NE(row, nullptr) << Name(c);
        EXPECT_EQ(control->GetRect().left, row->x) << Name(c);
        EXPECT_EQ(control->GetRect().top, row->y) << Name(c);
        EXPECT_EQ(panel->GetControlParam(KindOf(c.kind), c.index), c.param) << Name(c);
        if (c.curve != Curve::kLinear && c.curve != Curve::kLog)
            continue;

        EXPECT_EQ(control->GetMin(), 0) << Name(c);
        EXPECT_EQ(control->GetMax(), c.max) << Name(c);
        // The arrow keys step by the knob's coarse step, with Shift by its fine one.
        const std::pair<ModifierKeys, int32_t> keySteps[] = {{0, c.coarseKey}, {kModifierShift, c.fineKey}};
        for (const auto& [modifiers, step] : keySteps)
        {
            panel->OnControlValueChanged(control, 100);
            panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
            EXPECT_TRUE(control->OnKeyDown(kKeyRight, 0, modifiers)) << Name(c);
            EXPECT_NEAR(m_plugin->getParameter(c.param), ExpectedValue(c, 100 + step), 2e-6) << Name(c);
        }

        int wrongValues = 0, wrongPositions = 0, firstWrong = -1;
        for (int32_t p = 0; p <= c.max; ++p)
        {
            panel->OnControlValueChanged(control, p);
            const float value = m_plugin->getParameter(c.param);
            const bool valueOk = std::fabs(value - ExpectedValue(c, p)) <= 2e-6;
            panel->OnParameterChanged(c.param, value, false);
            const bool positionOk = control->GetValue() == p;
            wrongValues += valueOk ? 0 : 1;
            wrongPositions += positionOk ? 0 : 1;
            if ((!valueOk || !positionOk) && firstWrong < 0)
                firstWrong = p;
        }
        EXPECT_EQ(wrongValues, 0) << Name(c) << ": first at position " << firstWrong;
        EXPECT_EQ(wrongPositions, 0) << Name(c) << ": first at position " << firstWrong;

        panel->OnControlValueChanged(control, 0);
        EXPECT_EQ(m_plugin->getParameter(c.param), 0.0f) << Name(c);
        panel->OnControlValueChanged(control, c.max);
        EXPECT_EQ(m_plugin->getParameter(c.param), 1.0f) << Name(c);
        panel->OnControlValueChanged(control, c.max / 2);
        EXPECT_NEAR(m_plugin->getParameter(c.param), c.mid, 5e-5) << Name(c) << " at its middle position";
        // Values from outside: NaN shows the first position, out-of-range ones the ends.
        for (const auto& [value, shown] : {std::pair<float, int32_t>{NAN, 0}, {-3.0f, 0}, {7.0f, c.max}})
        {
            panel->OnParameterChanged(c.param, value, true);
            EXPECT_EQ(control->GetValue(), shown) << Name(c) << " showing " << value;
        }
    }
}

TEST_P(DynamicsPanel, LedsToggleAndSwitchesStepTheirParametersOncePerPress)
{
    CFxRowControlLayer* panel = Open(kSkinZr77Left);
    ASSERT_NE(panel, nullptr);
    for (const ControlCase& c : GetParam().controls)
    {
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr) << Name(c);
        if (c.curve == Curve::kToggle || c.curve == Curve::kInverted)
        {
            const bool before = IsSwitchOn(m_plugin->getParameter(c.param));
            for (bool expected : {!before, before})
            {
                panel->OnControlValueChanged(control, kPress | control->GetValue());
                panel->OnControlValueChanged(control, control->GetValue());  // the release
                EXPECT_EQ(IsSwitchOn(m_plugin->getParameter(c.param)), expected) << Name(c);
                panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
                EXPECT_EQ(control->GetValue(), (expected != (c.curve == Curve::kInverted)) ? 1 : 0)
                    << Name(c) << " lit " << (c.curve == Curve::kInverted ? "while off" : "while on");
            }
        }
        else if (c.curve == Curve::kStates)
        {
            const int32_t states = c.max + 1;
            const int32_t start = ValueToStepTrunc(m_plugin->getParameter(c.param), states, 0);
            for (int32_t k = 1; k <= states; ++k)
            {
                panel->OnControlValueChanged(control, kPress | control->GetValue());
                panel->OnControlValueChanged(control, control->GetValue());
                const int32_t step = ValueToStepTrunc(m_plugin->getParameter(c.param), states, 0);
                EXPECT_EQ(step, (start + k) % states) << Name(c) << " after " << k << " presses";
                panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
                EXPECT_EQ(control->GetValue(), step) << Name(c);
            }
            // The keys report the state they ask for; a state outside the range is held to it.
            for (int32_t asked : {0, c.max, 1, 99, -5})
            {
                int32_t state = asked;
                panel->OnControlDataChanged(control, &state);
                EXPECT_EQ(ValueToStepTrunc(m_plugin->getParameter(c.param), states, 0),
                    asked < 0 ? 0 : (asked > c.max ? c.max : asked))
                    << Name(c) << " asked for " << asked;
            }
        }
    }
}

TEST_P(DynamicsPanel, AmountKnobsShowTheirRingAndOpenTheZModPopUpOfTheirSlot)
{
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    int32_t x = 0, y = 0, source = 0, amount = 0, value = 0;
    bool hasAmountKnob = false;
    for (const ControlCase& c : GetParam().controls)
    {
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr) << Name(c);
        if (std::string(c.kind) != "akno")
        {
            Editor()->SetZModParams(-9, -9, -9);
            EXPECT_FALSE(panel->OnControlLButtonDblClk(control, g_pOrvMouse, 0, 0, 0)) << Name(c);
            Editor()->GetZModRequest(&x, &y, &source, &amount, &value);
            EXPECT_EQ(source, -9) << Name(c) << " opens no pop-up";
            continue;
        }
        hasAmountKnob = true;
        auto* knob = static_cast<CR4417FxCtrlAmtKnob*>(control);
        m_plugin->setParameter(c.param, 0.6f);
        m_plugin->setParameter(16, 0.0f);  // source Off
        m_plugin->setParameter(17, 0.75f);
        m_plugin->setParameter(18, 0.75f);
        panel->OnParameterChanged(c.param, 0.6f, true);
        for (auto end : {COrvCtrlAmtKnob::kRangeStart, COrvCtrlAmtKnob::kRangeEnd, COrvCtrlAmtKnob::kAmountStart,
                 COrvCtrlAmtKnob::kAmountEnd})
            EXPECT_EQ(knob->GetArcEnd(end), 600) << "with the source Off the arcs sit on the value";
        m_plugin->setParameter(16, 1.0f);
        panel->OnParameterChanged(16, 1.0f, true);
        // Amount 0.5, source value 0.5: the range reaches 0.5 either way, the amount ends at 0.85.
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 100);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), 1000);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountStart), 600);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), 850);

        EXPECT_TRUE(panel->OnControlLButtonDblClk(control, g_pOrvMouse, 0, 0, 0));
        Editor()->GetZModRequest(&x, &y, &source, &amount, &value);
        EXPECT_EQ(x, GetParam().zmodX);
        EXPECT_EQ(y, GetParam().zmodY);
        EXPECT_EQ(source, 16);
        EXPECT_EQ(amount, 17);
        EXPECT_EQ(value, 18);
    }
    EXPECT_EQ(hasAmountKnob, GetParam().zmodX >= 0);
    EXPECT_TRUE(panel->OnControlLButtonDblClk(panel->GetDryWetKnob(), g_pOrvMouse, 0, 0, 0));
    Editor()->GetZModRequest(&x, &y, &source, &amount, &value);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(source, 4) << "the Dry/Wet slot";
}

TEST_P(DynamicsPanel, CtrlClickRevertsEveryControlToTheStoredProgram)
{
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    std::vector<std::pair<COrvControl*, int32_t>> controls = {{panel->GetBypassLed(), 0}, {panel->GetGainFader(0), 2}};
    for (const ControlCase& c : GetParam().controls)
        controls.emplace_back(Control(panel, c), c.param);
    for (const auto& [control, param] : controls)
    {
        ASSERT_NE(control, nullptr) << param;
        const float stored = m_plugin->GetParameter(m_plugin->getProgram(), param);
        m_plugin->setParameter(param, stored > 0.5f ? 0.0f : 1.0f);
        ASSERT_NE(m_plugin->getParameter(param), stored) << param;
        EXPECT_FALSE(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, 0)) << "without Ctrl: the control's";
        EXPECT_TRUE(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, kModifierCtrl)) << param;
        EXPECT_FLOAT_EQ(m_plugin->getParameter(param), stored) << param;
        EXPECT_EQ(panel->GetHoveredParam(), param) << "its help is shown";
    }
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetMeter(0), g_pOrvMouse, 0, 0, kModifierCtrl));
    EXPECT_EQ(panel->GetHoveredParam(), -1) << "a control without a parameter ends the help";
}

TEST_P(DynamicsPanel, APanelThatCannotBeBuiltLeavesNoControlBehind)
{
    COrvBmp empty;
    COrvBmp* table[kNumBitmaps];
    for (auto& entry : table)
        entry = &empty;
    CFxRowControlLayer* panel = Build(kSkinMainLeft, table, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetControls().empty());
    panel->OnParameterChanged(GetParam().controls[0].param, 0.5f, true);
    panel->OnParameterChanged(16, 0.5f, true);
    panel->OnIdle(16);
    panel->EnableFocusOnClick();
    for (const ControlCase& c : GetParam().controls)
        EXPECT_EQ(Control(panel, c), nullptr) << Name(c);
    m_layer.reset();
}

TEST_P(DynamicsPanel, BuildingAndDroppingThePanelLeaksNoGuiObject)
{
    auto cycle = [this](int32_t skin)
    {
        ASSERT_NE(Open(skin), nullptr);
        m_layer->OnIdle(16);
        m_layer.reset();
    };
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
        cycle(skin);
    const GuiCounts before = CountGuiObjects();
    for (int i = 0; i < 30; ++i)
        cycle(i % kNumSkins);
    ExpectNoGuiGrowth(before, CountGuiObjects());
}

// The six skins with values away from the defaults, written to build/screens; each knob's
// picture is drawn over the background of its own place wherever the picture is clear.
TEST_P(DynamicsPanel, ScreenshotsInEverySkinDrawEachKnobOverItsOwnPlace)
{
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        CFxRowControlLayer* panel = Open(skin);
        ASSERT_NE(panel, nullptr);
        for (const ControlCase& c : GetParam().controls)
            m_plugin->setParameter(c.param, c.curve == Curve::kStates ? 0.4f : 0.7f);
        m_plugin->setParameter(16, 1.0f);
        m_plugin->setParameter(17, 0.3f);
        m_plugin->setParameter(1, 0.6f);
        panel->RequestRefresh(true);
        panel->UpdateMeters(16);
        COrvBmp* shot = panel->GetContext()->GetBitmap();
        ASSERT_NE(shot, nullptr);
        COrvBmp* back = m_table[panel->GetTable().firstBackground + skin];
        COrvBmp* strip = m_table[kStripIds[static_cast<int>(StripSet::kKnob)][skin]];
        for (const ControlCase& c : GetParam().controls)
        {
            auto* knob = dynamic_cast<CR4417FxCtrlKnob*>(Control(panel, c));
            if (knob == nullptr)
                continue;
            const OrvRect r = knob->GetRect();
            const int32_t frameTop = knob->FrameOf(knob->GetValue()) * (r.bottom - r.top);
            int wrong = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if ((PixelAt(*strip, x - r.left, frameTop + y - r.top) >> 24) == 0 &&
                        PixelAt(*shot, x, y) != PixelAt(*back, x, y))
                        ++wrong;
            EXPECT_EQ(wrong, 0) << Name(c) << " in skin " << kSkinFileNames[skin];
        }
        EXPECT_EQ(PixelsOffTheBackground(*panel), 0) << "skin " << kSkinFileNames[skin];
        CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
        const std::string path =
            std::string(NUVQ_SCREENS_DIR) + "/" + GetParam().name + "-" + kSkinFileNames[skin] + ".png";
        EXPECT_TRUE(WritePng(path, *shot)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Dynamics, DynamicsPanel, ::testing::ValuesIn(DynamicsPanels()), CaseName);

// A control of the panel's own that fails after the common ones were built takes them all down.
class CompressorPanel : public DynamicsPanel
{
};

TEST_P(CompressorPanel, AFailureHalfwayRemovesWhatWasAlreadyBuilt)
{
    COrvBmp empty;
    COrvBmp* table[kNumBitmaps];
    for (int32_t id = 0; id < kNumBitmaps; ++id)
        table[id] = m_table[id];
    table[kFx200EnvSrcMainLeft] = &empty;  // the first push switch, after the knobs and LEDs
    CFxRowControlLayer* panel = Build(kSkinMainLeft, table, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetControls().empty());
    EXPECT_EQ(panel->GetDryWetKnob(), nullptr);
    EXPECT_EQ(panel->GetOwnControl(KindOf("knob"), 0), nullptr);
    EXPECT_EQ(panel->GetOwnControl(KindOf("led "), 2), nullptr);
    panel->RequestRefresh(true);
    m_layer.reset();
}

INSTANTIATE_TEST_SUITE_P(Dynamics, CompressorPanel, ::testing::Values(DynamicsPanels()[1]));

}  // namespace
