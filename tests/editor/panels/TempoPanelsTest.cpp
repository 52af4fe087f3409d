// The tempo and LCD panels (Talking Modulator, Flanger, Phaser, Stereo/Cross Delay, LCR BPM
// Delay) over a real plug-in and the generated skin images, read from the row panels' table: the
// factory's panel class, the knobs Tempo Sync turns over to their count and back, every base note
// and count in the LCDs, the logarithmic knobs' top texts, the slide switches against their
// printed labels and the vowel knobs' snap. What every row panel owes is driven from the table for
// all of them (tests/editor/panels/RowPanelsTest.cpp).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/EffectTypeTable.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CFx013ControlLayer.h"
#include "editor/panels/CFx020ControlLayer.h"
#include "editor/panels/CFx023ControlLayer.h"
#include "editor/panels/CFx044ControlLayer.h"
#include "editor/panels/CFx049ControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/editor/panels/RowPanelCases.h"

namespace
{

using namespace nuvq::paneltest;
using nuvq::rowpaneltest::Curve;
using nuvq::rowpaneltest::RowControl;

constexpr int32_t kPress = INT32_MIN;
constexpr KeyCode kKeyUpArrow = 30;

// A panel class and the effect type it serves.
template <class P, int32_t Type>
struct TempoCase
{
    using Panel = P;
    static constexpr int32_t kType = Type;
};

template <class Case>
class TempoPanel : public PanelTest<typename Case::Panel>
{
protected:
    void OpenEffect(int32_t skin)
    {
        this->m_plugin->setParameter(kParamFxType, StepToValue(m_panelTable.type, kNumEffectTypes, 0));
        ASSERT_EQ(this->m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(m_panelTable.type));
        this->Open(skin);
    }
    COrvControl* Control(const RowControl& own) const
    {
        auto* p = this->m_panel.get();
        const std::string kind = own.kind;
        if (kind == "knob")
            return p->GetKnob(own.index);
        if (kind == "akno")
            return p->GetAmtKnob(own.index);
        if (kind == "slsw")
            return p->GetSlideSwitch();
        if (kind == "led ")
            return p->GetLed();
        return p->GetLcd(own.index);
    }
    // The plug-in's value as the editor's idle pass hands it to the panel.
    void Show(int32_t param) { this->m_panel->OnParameterChanged(param, this->m_plugin->getParameter(param), true); }
    void SetSync(bool on)
    {
        if (m_panelTable.sync < 0)
            return;
        this->m_plugin->setParameter(m_panelTable.sync, on ? 1.0f : 0.0f);
        Show(m_panelTable.sync);
    }
    std::string Display(int32_t param)
    {
        char text[64] = {};
        this->m_plugin->getParameterDisplay(param, text);
        std::string s(text);
        const size_t first = s.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : s.substr(first);
    }
    // The panel's layout row of a control, found through its background.
    const ControlRow* RowOf(ControlKind kind, int index) const
    {
        for (const PanelLayout& p : kPanels)
            if (p.hasCommonRows && this->m_table[p.firstBackground] == this->m_panel->GetBackBitmap(0))
                for (int32_t i = 0; i < p.own.count; ++i)
                    if (p.own.rows[i].kind == kind && p.own.rows[i].index == index)
                        return &p.own.rows[i];
        return nullptr;
    }
    static std::string LcdText(COrvCtrlCharLcd* lcd) { return lcd->GetText() != nullptr ? lcd->GetText() : ""; }

    const nuvq::rowpaneltest::RowPanel& m_panelTable = nuvq::rowpaneltest::RowPanelOf(Case::kType);
};

using Panels = ::testing::Types<TempoCase<CFx013ControlLayer, 8>, TempoCase<CFx020ControlLayer, 10>,
    TempoCase<CFx023ControlLayer, 11>, TempoCase<CFx044ControlLayer, 14>, TempoCase<CFx049ControlLayer, 15>>;
TYPED_TEST_SUITE(TempoPanel, Panels);

TYPED_TEST(TempoPanel, TheFactoryBuildsThisPanelForItsEffect)
{
    this->OpenEffect(kSkinMainLeft);
    std::unique_ptr<CR4417FxControlLayer> made(
        NewControlLayer(this->m_plugin.get(), this->m_plugin->GetEffectCode(), this->m_table));
    EXPECT_NE(dynamic_cast<typename TypeParam::Panel*>(made.get()), nullptr);
}

TYPED_TEST(TempoPanel, TempoSyncTurnsTheKnobOverToItsCountAndBack)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    for (const RowControl& own : this->m_panelTable.controls)
    {
        if (own.synced < 0)
            continue;
        SCOPED_TRACE(std::string(own.kind) + std::to_string(own.index));
        COrvControl* control = this->Control(own);
        COrvControl* led = panel->GetLed();
        const bool reversed = std::string(own.kind) == "akno";  // the LFO rates: turned up, fewer beats
        this->m_plugin->setParameter(own.param, 0.5f);
        this->m_plugin->setParameter(own.synced, StepToValue(3, 16, 0));  // 4 beats
        this->SetSync(false);
        this->Show(own.param);
        const int32_t free = control->GetValue();
        EXPECT_EQ(free, ValueToStep(this->m_plugin->getParameter(own.param), own.max + 1, 0));

        // The LED's press turns Tempo Sync on; its release does nothing.
        panel->OnControlValueChanged(led, kPress | led->GetValue());
        panel->OnControlValueChanged(led, led->GetValue());
        ASSERT_TRUE(IsSwitchOn(this->m_plugin->getParameter(this->m_panelTable.sync)));
        this->Show(this->m_panelTable.sync);
        EXPECT_EQ(led->GetValue(), 1);
        const int32_t synced = ValueToStep(this->m_plugin->getParameter(own.synced), own.max + 1, 0);
        EXPECT_EQ(control->GetValue(), reversed ? own.max - synced : synced);
        this->m_plugin->setParameter(own.param, 0.9f);
        this->Show(own.param);
        EXPECT_EQ(control->GetValue(), reversed ? own.max - synced : synced) << "the free rate moves no synced knob";

        // The knob's ends set the count's ends: the rate knob turned up is the fastest (1 beat).
        panel->OnControlValueChanged(control, own.max);
        EXPECT_EQ(this->Display(own.synced), reversed ? "1" : "16");
        panel->OnControlValueChanged(control, 0);
        EXPECT_EQ(this->Display(own.synced), reversed ? "16" : "1");

        panel->OnControlValueChanged(led, kPress | led->GetValue());
        this->Show(this->m_panelTable.sync);
        EXPECT_EQ(led->GetValue(), 0);
        EXPECT_EQ(control->GetValue(), ValueToStep(this->m_plugin->getParameter(own.param), own.max + 1, 0));
        EXPECT_NE(control->GetValue(), free) << "back on the free parameter as it is now";
        this->m_plugin->setParameter(own.synced, 0.0f);
        this->Show(own.synced);
        EXPECT_EQ(control->GetValue(), ValueToStep(this->m_plugin->getParameter(own.param), own.max + 1, 0));
    }
}

TYPED_TEST(TempoPanel, LcdsShowEveryBaseNoteAndCount)
{
    this->OpenEffect(kSkinZr77Right);
    const char* const notes[] = {"1/16", "1/8T", "1/8 ", "1/4T", "1/4 ", "1/2T", "1/2 ", "1/1 "};
    for (const RowControl& own : this->m_panelTable.controls)
    {
        if (std::string(own.kind) != "lcd ")
            continue;
        COrvCtrlCharLcd* lcd = this->m_panel->GetLcd(own.index);
        ASSERT_NE(lcd, nullptr);
        char name[64] = {};
        this->m_plugin->getParameterName(own.param, name);
        const bool times = std::strstr(name, "Times") != nullptr;
        const int n = times ? 16 : 8;
        for (int k = 0; k < n; ++k)
        {
            this->m_plugin->setParameter(own.param, StepToValue(k, n, 0));
            this->Show(own.param);
            char count[8];
            std::snprintf(count, sizeof count, "%3d ", k + 1);
            EXPECT_EQ(this->LcdText(lcd), times ? std::string(count) : std::string(notes[k])) << name << " step " << k;
        }
        // What the effect uses for values between the steps: the cell they fall in.
        const struct
        {
            float value;
            const char* note;
            const char* count;
        } between[] = {{1.0f, "1/1 ", " 16 "}, {0.0f, "1/16", "  1 "}, {0.124f, "1/16", "  2 "},
            {0.126f, "1/8T", "  3 "}, {0.99f, "1/1 ", " 16 "}};
        for (const auto& b : between)
        {
            this->m_panel->OnParameterChanged(own.param, b.value, true);
            EXPECT_EQ(this->LcdText(lcd), times ? b.count : b.note) << name << " at " << b.value;
            if (times)
                EXPECT_EQ(CFxRowControlLayer::TimesItem(b.value) + 1, std::atoi(b.count));
            else
                EXPECT_EQ(std::string(CFxRowControlLayer::NoteText(b.value)).substr(0, 4), b.note);
        }
        this->m_panel->OnParameterChanged(own.param, NAN, true);
        EXPECT_EQ(this->LcdText(lcd), times ? "  1 " : "1/16") << "a bad value shows the first step";
    }
}

TYPED_TEST(TempoPanel, LogarithmicKnobsReachTheirEndsExactly)
{
    this->OpenEffect(kSkinMainRight);
    for (const RowControl& log : this->m_panelTable.controls)
    {
        if (log.curve != Curve::kLog)
            continue;
        SCOPED_TRACE("knob " + std::to_string(log.index));
        CR4417FxCtrlKnob* knob = this->m_panel->GetKnob(log.index);
        const int32_t param = this->m_panel->GetControlParam(Tag("knob"), log.index);
        this->m_panel->OnControlValueChanged(knob, 1000);
        EXPECT_EQ(this->m_plugin->getParameter(param), 1.0f);
        // High damp opens fully at its top, low damp stops at 5.30 kHz.
        EXPECT_EQ(this->Display(param).substr(0, 4), log.hi > 20000.0 ? "Thru" : "5.30");
        this->m_panel->OnControlValueChanged(knob, 0);
        EXPECT_EQ(this->m_plugin->getParameter(param), 0.0f);
        // Half way round is the geometric middle of the scale.
        this->m_panel->OnControlValueChanged(knob, 500);
        const double middle = std::sqrt(log.lo * log.hi);
        EXPECT_NEAR(this->m_plugin->getParameter(param), (middle - log.lo) / (log.hi - log.lo), 2e-5);
        this->Show(param);
        EXPECT_EQ(knob->GetValue(), 500);
    }
}

TYPED_TEST(TempoPanel, SlideSwitchPositionsPickWhatTheirLabelsSay)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    CR4417FxCtrlSlideSwitch* sw = panel->GetSlideSwitch();
    if (this->m_panelTable.sync < 0)
    {
        EXPECT_EQ(sw, nullptr);
        return;
    }
    ASSERT_NE(sw, nullptr);
    const int32_t param = panel->GetControlParam(Tag("slsw"), 0);
    const ControlRow* row = this->RowOf(Tag("slsw"), 0);
    ASSERT_NE(row, nullptr);
    const std::string states = row->states;
    const std::string top = states.substr(0, states.find('|'));
    const std::string bottom = states.substr(states.find('|') + 1);
    // Through the switch's own press: the top zone is the highest position, the first label.
    const struct
    {
        int y;
        const std::string& label;
        int32_t position;
    } presses[] = {{1, top, 1}, {sw->GetRect().bottom - sw->GetRect().top - 1, bottom, 0}, {2, top, 1}};
    for (const auto& press : presses)
    {
        sw->OnLButtonDown(g_pOrvMouse, 4, press.y, 0);
        sw->OnLButtonUp(g_pOrvMouse, 4, press.y, 0);
        EXPECT_EQ(this->Display(param).rfind(press.label, 0), 0u)
            << "a press at y " << press.y << " shows " << this->Display(param) << ", printed " << press.label;
        this->Show(param);
        EXPECT_EQ(sw->GetValue(), press.position) << "the switch stands where it was pressed";
    }
}

// Which way each panel's switch runs: the Flanger's, the Phaser's and the Stereo/Cross Delay's
// lower position turns their parameter on (Sine, Cross); the Talking Modulator's positions are
// the sweep mode's own steps (Manual, LFO).
TYPED_TEST(TempoPanel, SlideSwitchPositionsRunAsEachPanelSays)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    CR4417FxCtrlSlideSwitch* sw = panel->GetSlideSwitch();
    if (sw == nullptr)
        return;
    const struct
    {
        int32_t type;
        float lower;  // the value the lower position sets
    } directions[] = {{8, 0.0f}, {10, 1.0f}, {11, 1.0f}, {14, 1.0f}};
    const float* lower = nullptr;
    for (const auto& d : directions)
        if (d.type == this->m_panelTable.type)
            lower = &d.lower;
    ASSERT_NE(lower, nullptr) << "a panel with a switch has its direction here";
    const int32_t param = panel->GetControlParam(Tag("slsw"), 0);
    for (int32_t position : {0, 1, 0})
    {
        panel->OnControlValueChanged(sw, position);
        EXPECT_EQ(this->m_plugin->getParameter(param), position == 0 ? *lower : 1.0f - *lower);
        sw->SetValue(1 - position, false);
        this->Show(param);
        EXPECT_EQ(sw->GetValue(), position) << "the value shows at the position that set it";
    }
}

// The vowel knobs snap to their five vowels, and one key press is one vowel.
class TalkingModulatorPanel : public TempoPanel<TempoCase<CFx013ControlLayer, 8>>
{
};

TEST_F(TalkingModulatorPanel, VowelKnobsSnapAndStepOneVowelPerKey)
{
    OpenEffect(kSkinMainLeft);
    CR4417FxCtrlKnob* top = m_panel->GetKnob(0);
    m_panel->OnControlValueChanged(top, 600);
    EXPECT_EQ(Display(CFx013Dsp::kVoiceTop), "E");
    Show(CFx013Dsp::kVoiceTop);
    EXPECT_EQ(top->GetValue(), 750) << "the knob snaps to its vowel";
    top->OnKeyDown(kKeyUpArrow, 0, 0);
    Show(CFx013Dsp::kVoiceTop);
    EXPECT_EQ(Display(CFx013Dsp::kVoiceTop), "O");
    EXPECT_EQ(top->GetValue(), 1000);

    CR4417FxCtrlKnob* formant = m_panel->GetKnob(3);
    m_panel->OnControlValueChanged(formant, 500);
    Show(CFx013Dsp::kFormantShift);
    formant->OnKeyDown(kKeyUpArrow, 0, 0);
    Show(CFx013Dsp::kFormantShift);
    EXPECT_EQ(formant->GetValue(), 505);
    formant->OnKeyDown(kKeyUpArrow, 0, kModifierShift);
    Show(CFx013Dsp::kFormantShift);
    EXPECT_EQ(formant->GetValue(), 506);
}

}  // namespace
