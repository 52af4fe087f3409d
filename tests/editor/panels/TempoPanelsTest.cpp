// The tempo and LCD panels (Talking Modulator, Flanger, Phaser, Stereo/Cross Delay, LCR BPM
// Delay) over a real plug-in and the generated skin images, one table per panel: which
// parameter each control moves in both Tempo Sync states, every knob position back from its
// parameter, the logarithmic knobs' ends, every base note and count in the LCDs, the slide
// switches against their printed labels, the ZMod pop-ups and rings, and screenshots per skin.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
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

namespace
{

using namespace nuvq::paneltest;

constexpr int32_t kPress = INT32_MIN;
constexpr KeyCode kKeyUpArrow = 30;

// One own control: what it moves with Tempo Sync off and on, its range and key steps, and
// whether every position comes back exactly (the parameter is continuous in both states).
struct Own
{
    const char* kind;
    int index;
    int32_t param;
    int32_t synced;  // the parameter while Tempo Sync is on; the same when it does not turn over
    int32_t max;
    bool exact;
    int32_t coarseKey, fineKey;
};
// Where a double click on an amount knob opens the ZMod pop-up; whole: the ring spans the knob
// (a slot without amount).
struct ZModCase
{
    int index;
    int32_t source, amount, value, x;
    bool whole;
};
// A logarithmic knob: its scale's ends in hertz and the text at its top.
struct LogCase
{
    int index;
    double lo, hi;
    const char* topText;
};
struct PanelTable
{
    const char* name;
    int32_t type;
    int32_t sync;  // the Tempo Sync parameter, -1 none
    std::vector<Own> own;
    std::vector<ZModCase> zmod;
    std::vector<LogCase> logs;
    bool revertsOnCtrlClick;  // every own control, not only the common ones
};

template <class P>
PanelTable PanelTableOf();

template <>
PanelTable PanelTableOf<CFx013ControlLayer>()
{
    return {"talking-modulator", 8, 35,
        {{"knob", 0, 39, 39, 1000, false, 250, 250}, {"knob", 1, 40, 40, 1000, false, 250, 250},
            {"knob", 2, 41, 41, 1000, false, 250, 250}, {"knob", 3, 42, 42, 1000, true, 5, 1},
            {"knob", 4, 43, 43, 1000, true, 10, 1}, {"akno", 0, 33, 33, 1000, true, 10, 1},
            {"akno", 1, 34, 38, 1000, true, 10, 1}, {"slsw", 0, 32, 32, 1, true, 0, 0},
            {"led ", 0, 35, 35, 1, true, 0, 0}, {"lcd ", 0, 37, 37, 0, false, 0, 0}},
        {{0, 16, -1, 18, 149, true}, {1, 20, 21, 22, 105, false}}, {}, false};
}

template <>
PanelTable PanelTableOf<CFx020ControlLayer>()
{
    return {"flanger", 10, 37,
        {{"knob", 0, 34, 34, 1000, true, 10, 1}, {"knob", 1, 35, 35, 1800, true, 10, 1},
            {"knob", 2, 32, 32, 1000, true, 10, 1}, {"knob", 3, 41, 41, 1000, true, 10, 1},
            {"knob", 4, 42, 42, 1000, true, 10, 1}, {"knob", 5, 43, 43, 1000, true, 10, 1},
            {"akno", 0, 36, 40, 1000, true, 10, 1}, {"slsw", 0, 33, 33, 1, true, 0, 0},
            {"led ", 0, 37, 37, 1, true, 0, 0}, {"lcd ", 0, 39, 39, 0, false, 0, 0}},
        {{0, 16, 17, 18, 149, false}}, {{5, 20.0, 20001.0, "Thru"}}, false};
}

template <>
PanelTable PanelTableOf<CFx023ControlLayer>()
{
    return {"phaser", 11, 36,
        {{"knob", 0, 33, 33, 1000, true, 10, 1}, {"knob", 1, 34, 34, 1800, true, 10, 1},
            {"knob", 2, 40, 40, 1000, true, 10, 1}, {"knob", 3, 42, 42, 1000, true, 10, 1},
            {"knob", 4, 43, 43, 1000, true, 10, 1}, {"akno", 0, 35, 39, 1000, true, 10, 1},
            {"akno", 1, 41, 41, 1000, true, 10, 1}, {"slsw", 0, 32, 32, 1, true, 0, 0},
            {"led ", 0, 36, 36, 1, true, 0, 0}, {"lcd ", 0, 38, 38, 0, false, 0, 0}},
        {{0, 16, 17, 18, 149, false}, {1, 20, 21, 22, 199, false}}, {{4, 20.0, 20001.0, "Thru"}}, false};
}

template <>
PanelTable PanelTableOf<CFx044ControlLayer>()
{
    return {"stereo-cross-delay", 14, 41,
        {{"knob", 0, 33, 44, 1360, false, 10, 1}, {"knob", 1, 34, 45, 1360, false, 10, 1},
            {"knob", 2, 37, 37, 1000, true, 10, 1}, {"knob", 3, 38, 38, 1000, true, 10, 1},
            {"knob", 4, 40, 40, 1000, true, 10, 1}, {"akno", 0, 35, 35, 1000, true, 10, 1},
            {"akno", 1, 36, 36, 1000, true, 10, 1}, {"akno", 2, 39, 39, 1000, true, 10, 1},
            {"slsw", 0, 32, 32, 1, true, 0, 0}, {"led ", 0, 41, 41, 1, true, 0, 0},
            {"lcd ", 0, 43, 43, 0, false, 0, 0}},
        {{0, 16, 17, 18, 100, false}, {1, 20, 21, 22, 281, false}, {2, 24, 25, 26, 184, false}},
        {{2, 20.0, 20001.0, "Thru"}, {3, 1.0, 5300.0, "5.30"}}, true};
}

template <>
PanelTable PanelTableOf<CFx049ControlLayer>()
{
    return {"lcr-bpm-delay", 15, -1,
        {{"knob", 0, 36, 36, 1000, true, 10, 1}, {"knob", 1, 39, 39, 1000, true, 10, 1},
            {"knob", 2, 42, 42, 1000, true, 10, 1}, {"knob", 3, 47, 47, 1000, true, 10, 1},
            {"knob", 4, 44, 44, 1000, true, 10, 1}, {"knob", 5, 45, 45, 1000, true, 10, 1},
            {"akno", 0, 46, 46, 1000, true, 10, 1}, {"akno", 1, 43, 43, 1000, true, 10, 1},
            {"lcd ", 0, 34, 34, 0, false, 0, 0}, {"lcd ", 1, 35, 35, 0, false, 0, 0},
            {"lcd ", 2, 37, 37, 0, false, 0, 0}, {"lcd ", 3, 38, 38, 0, false, 0, 0},
            {"lcd ", 4, 40, 40, 0, false, 0, 0}, {"lcd ", 5, 41, 41, 0, false, 0, 0}},
        {{0, 20, 21, 22, 190, false}, {1, 16, 17, 18, 213, false}},
        {{4, 20.0, 20001.0, "Thru"}, {5, 1.0, 5300.0, "5.30"}}, true};
}

ControlKind KindOf(const char* kind) { return Tag(*reinterpret_cast<const char(*)[5]>(kind)); }

// The panel with its ZMod pop-up requests recorded.
template <class P>
struct Recording : P
{
    using P::P;
    void ShowZMod(int32_t source, int32_t amount, int32_t value, int32_t x) override
    {
        zmod = {source, amount, value, x};
    }
    std::array<int32_t, 4> zmod{-9, -9, -9, -9};
};

template <class P>
class TempoPanel : public PanelTest<Recording<P>>
{
protected:
    void OpenEffect(int32_t skin)
    {
        this->m_plugin->setParameter(kParamFxType, StepToValue(m_panelTable.type, kNumEffectTypes, 0));
        ASSERT_EQ(this->m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(m_panelTable.type));
        this->Open(skin);
    }
    COrvControl* Control(const Own& own) const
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

    const PanelTable m_panelTable = PanelTableOf<P>();
};

using Panels = ::testing::Types<CFx013ControlLayer, CFx020ControlLayer, CFx023ControlLayer, CFx044ControlLayer,
    CFx049ControlLayer>;
TYPED_TEST_SUITE(TempoPanel, Panels);

TYPED_TEST(TempoPanel, ControlsSitOnTheirRowsAndMoveTheirParameterInBothTempoSyncStates)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    std::unique_ptr<CR4417FxControlLayer> made(
        NewControlLayer(this->m_plugin.get(), this->m_plugin->GetEffectCode(), this->m_table));
    EXPECT_NE(dynamic_cast<TypeParam*>(made.get()), nullptr) << "the factory builds this panel for its effect";
    for (bool sync : {false, true})
    {
        this->SetSync(sync);
        for (const Own& own : this->m_panelTable.own)
        {
            SCOPED_TRACE(std::string(own.kind) + std::to_string(own.index) + (sync ? " synced" : ""));
            COrvControl* control = this->Control(own);
            ASSERT_NE(control, nullptr);
            const ControlRow* row = this->RowOf(KindOf(own.kind), own.index);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->param, own.param) << "the row and the panel agree";
            EXPECT_EQ(control->GetRect().left, row->x);
            EXPECT_EQ(control->GetRect().top, row->y);
            EXPECT_EQ(panel->GetControlParam(KindOf(own.kind), own.index), sync ? own.synced : own.param);
            if (own.max > 0)
            {
                EXPECT_EQ(control->GetMax(), own.max);
            }
            if (own.coarseKey > 0 && std::string(own.kind) == "knob")
            {
                EXPECT_EQ(static_cast<CR4417FxCtrlKnob*>(control)->m_nCoarseKeyStep, own.coarseKey);
                EXPECT_EQ(static_cast<CR4417FxCtrlKnob*>(control)->m_nFineKeyStep, own.fineKey);
            }
        }
    }
    EXPECT_EQ(panel->GetControlParam(Tag("knob"), 7), -1);
    EXPECT_EQ(panel->GetControlParam(Tag("cknb"), 0), 1) << "the common controls stay the base's";
}

TYPED_TEST(TempoPanel, EveryKnobAndSwitchPositionComesBackFromItsParameter)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    for (bool sync : {false, true})
    {
        this->SetSync(sync);
        for (const Own& own : this->m_panelTable.own)
        {
            const std::string kind = own.kind;
            if (kind != "knob" && kind != "akno" && kind != "slsw")
                continue;
            const int32_t param = sync ? own.synced : own.param;
            COrvControl* control = this->Control(own);
            // Exact where the parameter is continuous; everywhere the position shown sets the
            // value it came from.
            const bool exact = own.exact && param == own.param;
            int mismatches = 0;
            for (int32_t v = 0; v <= own.max; ++v)
            {
                panel->OnControlValueChanged(control, v);
                const float set = this->m_plugin->getParameter(param);
                this->Show(param);
                const int32_t back = control->GetValue();
                panel->OnControlValueChanged(control, back);
                if (this->m_plugin->getParameter(param) == set && (!exact || back == v))
                    continue;
                if (mismatches++ == 0)
                    ADD_FAILURE() << kind << own.index << (sync ? " synced" : "") << ": position " << v << " sets "
                                  << set << ", which shows " << back;
            }
            EXPECT_EQ(mismatches, 0) << kind << own.index << (sync ? " synced" : "");
        }
    }
}

TYPED_TEST(TempoPanel, TempoSyncTurnsTheKnobOverToItsCountAndBack)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    for (const Own& own : this->m_panelTable.own)
    {
        if (own.synced == own.param)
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
    for (const Own& own : this->m_panelTable.own)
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
    for (const LogCase& log : this->m_panelTable.logs)
    {
        SCOPED_TRACE("knob " + std::to_string(log.index));
        CR4417FxCtrlKnob* knob = this->m_panel->GetKnob(log.index);
        const int32_t param = this->m_panel->GetControlParam(Tag("knob"), log.index);
        this->m_panel->OnControlValueChanged(knob, 1000);
        EXPECT_EQ(this->m_plugin->getParameter(param), 1.0f);
        EXPECT_EQ(this->Display(param).substr(0, 4), log.topText);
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

TYPED_TEST(TempoPanel, AmountKnobsOpenTheirZModPopUpAndShowTheirRing)
{
    this->OpenEffect(kSkinVndx4Left);
    auto* panel = this->m_panel.get();
    for (const ZModCase& z : this->m_panelTable.zmod)
    {
        SCOPED_TRACE("amount knob " + std::to_string(z.index));
        CR4417FxCtrlAmtKnob* knob = panel->GetAmtKnob(z.index);
        ASSERT_NE(knob, nullptr);
        panel->zmod = {-9, -9, -9, -9};
        EXPECT_TRUE(panel->OnControlLButtonDblClk(knob, g_pOrvMouse, 3, 3, 0));
        EXPECT_EQ(panel->zmod, (std::array<int32_t, 4>{z.source, z.amount, z.value, z.x}));

        // Main value 0.5, full positive amount, the source at its top: the range spans the knob
        // and the amount arc runs to the top. Source Off: nothing moves the value.
        this->m_plugin->setParameter(panel->GetControlParam(Tag("akno"), z.index), 0.5f);
        this->m_plugin->setParameter(z.source, 0.5f);
        if (z.amount >= 0)
            this->m_plugin->setParameter(z.amount, 1.0f);
        this->m_plugin->setParameter(z.value, 1.0f);
        panel->RequestRefresh(true);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 0);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), 1000);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), 1000);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountStart), z.whole ? 0 : 500);
        this->m_plugin->setParameter(z.value, 0.25f);
        this->Show(z.value);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), z.whole ? 250 : 0) << "the marker follows the source";
        this->m_plugin->setParameter(z.source, 0.0f);
        this->Show(z.source);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), z.whole ? 0 : 500);
        EXPECT_EQ(knob->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), z.whole ? 0 : 500);
    }
    panel->zmod = {-9, -9, -9, -9};
    EXPECT_FALSE(panel->OnControlLButtonDblClk(panel->GetKnob(0), g_pOrvMouse, 3, 3, 0));
    EXPECT_EQ(panel->zmod[0], -9) << "a plain knob opens no pop-up";
}

TYPED_TEST(TempoPanel, CtrlClickRevertsOwnControlsWhereThePanelSaysSo)
{
    this->OpenEffect(kSkinMainLeft);
    auto* panel = this->m_panel.get();
    auto& plugin = *this->m_plugin;
    // What the current program holds, set back by a revert.
    auto stored = [&](int32_t param) { return plugin.GetParameter(plugin.getProgram(), param); };
    for (const Own& own : this->m_panelTable.own)
    {
        SCOPED_TRACE(std::string(own.kind) + std::to_string(own.index));
        plugin.setParameter(own.param, stored(own.param) < 0.5f ? 1.0f : 0.0f);
        const float moved = plugin.getParameter(own.param);
        ASSERT_NE(moved, stored(own.param));
        const bool taken = panel->OnControlLButtonDown(this->Control(own), g_pOrvMouse, 1, 1, kModifierCtrl);
        EXPECT_EQ(taken, this->m_panelTable.revertsOnCtrlClick);
        EXPECT_EQ(plugin.getParameter(own.param), this->m_panelTable.revertsOnCtrlClick ? stored(own.param) : moved);
    }
    // Without Ctrl a press is the control's own; the common controls revert in every panel.
    EXPECT_FALSE(panel->OnControlLButtonDown(panel->GetKnob(0), g_pOrvMouse, 1, 1, 0));
    plugin.setParameter(1, stored(1) < 0.5f ? 1.0f : 0.0f);
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetDryWetKnob(), g_pOrvMouse, 1, 1, kModifierCtrl));
    EXPECT_EQ(plugin.getParameter(1), stored(1));
}

TYPED_TEST(TempoPanel, ScreenshotsInEverySkin)
{
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        this->m_plugin->setParameter(kParamFxType, StepToValue(this->m_panelTable.type, kNumEffectTypes, 0));
        // Away from the defaults: every own parameter at a third, Tempo Sync on in the dark skins.
        for (const Own& own : this->m_panelTable.own)
            this->m_plugin->setParameter(own.param, 0.3f + 0.05f * own.index);
        if (this->m_panelTable.sync >= 0)
            this->m_plugin->setParameter(this->m_panelTable.sync, skin >= kSkinZr77Left ? 1.0f : 0.0f);
        this->m_plugin->setParameter(16, 0.5f);
        this->m_plugin->setParameter(17, 0.8f);
        this->Open(skin);
        this->Screenshot(this->m_panelTable.name, skin);
    }
}

// The vowel knobs snap to their five vowels, and one key press is one vowel.
class TalkingModulatorPanel : public TempoPanel<CFx013ControlLayer>
{
};

TEST_F(TalkingModulatorPanel, VowelKnobsSnapAndStepOneVowelPerKey)
{
    OpenEffect(kSkinMainLeft);
    CR4417FxCtrlKnob* top = m_panel->GetKnob(0);
    m_panel->OnControlValueChanged(top, 600);
    EXPECT_EQ(Display(39), "E");
    Show(39);
    EXPECT_EQ(top->GetValue(), 750) << "the knob snaps to its vowel";
    top->OnKeyDown(kKeyUpArrow, 0, 0);
    Show(39);
    EXPECT_EQ(Display(39), "O");
    EXPECT_EQ(top->GetValue(), 1000);

    CR4417FxCtrlKnob* formant = m_panel->GetKnob(3);
    m_panel->OnControlValueChanged(formant, 500);
    Show(42);
    formant->OnKeyDown(kKeyUpArrow, 0, 0);
    Show(42);
    EXPECT_EQ(formant->GetValue(), 505);
    formant->OnKeyDown(kKeyUpArrow, 0, kModifierShift);
    Show(42);
    EXPECT_EQ(formant->GetValue(), 506);
}

}  // namespace
