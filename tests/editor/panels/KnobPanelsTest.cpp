// The knob panels (Exciter/Enhancer, Decimator, Vandrix Ensemble and the four reverbs) over a real
// plug-in and the generated skin images, built by the editor's factory: one table per panel of
// what each control moves, its steps, its ZMod ring and pop-up; every position through the
// plug-in and back; the log scales and key steps at named points; a creation that fails at any
// allocation leaving nothing built; one screenshot per panel and skin; and one drag per panel
// through the editor in a host window, which the host sees as one begin/automate/end gesture.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/EffectTypeTable.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/editor/EditorHostFixture.h"
#include "editor/COrvVstEditor.h"

// The nothrow allocations of this program can be made to fail: the countdown reaching zero
// refuses that allocation (and only that one).
namespace
{
std::atomic<int> g_nothrowCountdown{-1};
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_nothrowCountdown.load() >= 0 && g_nothrowCountdown.fetch_sub(1) == 0)
        return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

namespace
{

using namespace nuvq::paneltest;

constexpr int32_t kPress = INT32_MIN;

struct ControlCase
{
    const char* kind;
    int index;
    int32_t param;
    int32_t steps;
    int32_t zmodSource;  // the source parameter of the slot whose ring it shows, -1 none
    int32_t popupX;
};

struct PanelCase
{
    const char* name;
    int32_t type;
    int32_t firstBackground;
    std::vector<ControlCase> controls;
};

const std::vector<ControlCase> kReverbControls = {
    {"knob", 0, 34, 1001, -1, 0},
    {"knob", 1, 35, 1001, -1, 0},
    {"knob", 2, 36, 1201, -1, 0},
    {"knob", 3, 38, 1501, -1, 0},
    {"knob", 4, 37, 1501, -1, 0},
    {"knob", 5, 33, 1001, -1, 0},
    {"knob", 6, 32, 1001, -1, 0},
};

const PanelCase kPanelCases[] = {
    {"exciter", 7, kFx011BackMainLeft,
        {
            {"knob", 0, 37, 1201, -1, 0},
            {"knob", 1, 38, 1501, -1, 0},
            {"knob", 2, 39, 1501, -1, 0},
            {"knob", 3, 34, 1001, -1, 0},
            {"knob", 4, 35, 1001, -1, 0},
            {"akno", 0, 32, 1001, 16, 147},
            {"akno", 1, 33, 1001, 20, 147},
            {"akno", 2, 36, 1001, 24, 245},
        }},
    {"decimator", 9, kFx014BackMainLeft,
        {
            {"knob", 0, 34, 1001, -1, 0},
            {"knob", 1, 35, 1001, -1, 0},
            {"akno", 0, 33, 1001, 16, 119},
            {"akno", 1, 36, 1001, 20, 229},
            {"akno", 2, 37, 1001, 24, 173},
            {"akno", 3, 38, 1001, 28, 173},
            {"led ", 0, 32, 2, -1, 0},
        }},
    {"ensemble", 12, kFx999BackMainLeft,
        {
            {"knob", 0, 32, 1001, -1, 0},
            {"knob", 1, 33, 1001, -1, 0},
            {"akno", 0, 34, 1001, 20, 215},
        }},
    {"reverb-hall", 16, kFx052BackMainLeft, kReverbControls},
    {"reverb-smooth-hall", 17, kFx052BackMainLeft, kReverbControls},
    {"reverb-wet-plate", 18, kFx052BackMainLeft, kReverbControls},
    {"reverb-dry-plate", 19, kFx052BackMainLeft, kReverbControls},
};

uint32_t KindOf(const char* kind) { return Tag(*reinterpret_cast<const char(*)[5]>(kind)); }

const ControlRow* RowOf(const PanelLayout& layout, uint32_t kind, int index)
{
    for (int32_t i = 0; i < layout.own.count; ++i)
        if (layout.own.rows[i].kind == kind && layout.own.rows[i].index == index)
            return &layout.own.rows[i];
    return nullptr;
}

class RowPanelTest : public PanelTest<CFx000ControlLayer>
{
protected:
    void TearDown() override
    {
        g_nothrowCountdown = -1;
        m_fx.reset();
        PanelTest<CFx000ControlLayer>::TearDown();
    }
    void SelectEffect(int32_t type)
    {
        m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0));
        ASSERT_EQ(m_plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(type));
    }
    void SelectSkin(int32_t skin) { m_plugin->setParameter(13, (static_cast<float>(skin) + 0.5f) / kNumSkins); }
    // The editor's panel for the effect type in the given skin, built and drawn.
    CFxRowControlLayer* OpenFx(int32_t type, int32_t skin = kSkinMainLeft)
    {
        m_fx.reset();
        SelectEffect(type);
        SelectSkin(skin);
        m_fx.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        auto* panel = dynamic_cast<CFxRowControlLayer*>(m_fx.get());
        if (panel == nullptr || !panel->Create(nullptr))
            return nullptr;
        panel->Show(false);
        panel->RequestRefresh(true);
        return panel;
    }
    CR4417FxVstEditor* Editor() { return static_cast<CR4417FxVstEditor*>(m_plugin->getEditor()); }

    std::unique_ptr<CR4417FxControlLayer> m_fx;
};

TEST_F(RowPanelTest, EachControlSitsOnItsRowAndMovesItsParameterOverEveryPosition)
{
    for (const PanelCase& p : kPanelCases)
    {
        SCOPED_TRACE(p.name);
        CFxRowControlLayer* panel = OpenFx(p.type);
        ASSERT_NE(panel, nullptr);
        const PanelLayout* layout = PanelOfBackground(p.firstBackground);
        ASSERT_NE(layout, nullptr);
        for (int32_t skin = 0; skin < kNumSkins; ++skin)
            EXPECT_EQ(panel->GetBackBitmap(skin), m_table[p.firstBackground + skin]);
        size_t rowControls = 0;
        for (int32_t i = 0; i < layout->own.count; ++i)
            rowControls += layout->own.rows[i].IsControl() ? 1 : 0;
        EXPECT_EQ(rowControls, p.controls.size()) << "every control row of the panel is in its table";
        for (const ControlCase& c : p.controls)
        {
            SCOPED_TRACE(std::string(c.kind) + std::to_string(c.index));
            const uint32_t kind = KindOf(c.kind);
            COrvControl* control = panel->GetOwnControl(kind, c.index);
            ASSERT_NE(control, nullptr);
            const ControlRow* row = RowOf(*layout, kind, c.index);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(control->GetRect().left, row->x);
            EXPECT_EQ(control->GetRect().top, row->y);
            EXPECT_EQ(panel->GetControlParam(kind, c.index), c.param);
            EXPECT_EQ(row->param, c.param) << "the row the artwork labels and the panel agree";
            EXPECT_EQ(control->GetMax() - control->GetMin() + 1, c.steps);
            const EffectParamDesc* stepRow = m_plugin->GetCurrentDsp()->GetParamDesc(c.param);
            ASSERT_NE(stepRow, nullptr);
            const bool stepped = stepRow->kind == ParamKind::kStepped;
            if (c.zmodSource >= 0)
            {
                EXPECT_EQ(ZModSourceParam(stepRow->zmodSlot), c.zmodSource)
                    << "the ring is of the slot the effect uses";
            }
            // Each position set by the control comes back from the plug-in as the same position;
            // the sample rate's top zone all reads as the top.
            for (int32_t position = 0; position < c.steps; ++position)
            {
                panel->OnControlValueChanged(control, kind == Tag("led ") ? kPress : position);
                panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
                if (kind == Tag("led "))
                {
                    EXPECT_EQ(control->GetValue(), IsSwitchOn(m_plugin->getParameter(c.param)) ? 1 : 0);
                    continue;
                }
                const bool topZone = p.type == 9 && c.param == 33 && position >= 990;
                if (!stepped)
                {
                    ASSERT_EQ(control->GetValue(), topZone ? 1000 : position) << "position " << position;
                    continue;
                }
                // A stepped parameter shows the knob on its step, and that position keeps it there.
                const int32_t shown = control->GetValue();
                ASSERT_LE(std::abs(shown - position), (c.steps - 1) / (stepRow->Steps() - 1) + 1);
                panel->OnControlValueChanged(control, shown);
                panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
                ASSERT_EQ(control->GetValue(), shown) << "position " << position;
            }
        }
        EXPECT_EQ(panel->GetControls().size(), 12 + p.controls.size()) << "the base's twelve and the panel's own";
        EXPECT_EQ(panel->GetControlParam(Tag("knob"), 9), -1);
        EXPECT_EQ(panel->GetControlParam(Tag("chfd"), 1), 3) << "the base's controls still answer";
    }
}

TEST_F(RowPanelTest, AmountKnobsShowTheirSlotsRingAndOpenItsPopup)
{
    for (const PanelCase& p : kPanelCases)
    {
        SCOPED_TRACE(p.name);
        CFxRowControlLayer* panel = OpenFx(p.type);
        ASSERT_NE(panel, nullptr);
        for (const ControlCase& c : p.controls)
        {
            SCOPED_TRACE(std::string(c.kind) + std::to_string(c.index));
            COrvControl* control = panel->GetOwnControl(KindOf(c.kind), c.index);
            ASSERT_NE(control, nullptr);
            Editor()->m_bZModWanted = false;
            Editor()->SetZModParams(-1, -1, -1);
            const bool opened = panel->OnControlLButtonDblClk(control, g_pOrvMouse, 0, 0, 0);
            EXPECT_EQ(opened, c.zmodSource >= 0);
            EXPECT_EQ(Editor()->m_bZModWanted, c.zmodSource >= 0);
            if (c.zmodSource < 0)
                continue;
            int32_t x = -1, y = -1, source = -1;
            Editor()->GetZModRequest(&x, &y, &source);
            EXPECT_EQ(x, c.popupX);
            EXPECT_EQ(y, 0);
            EXPECT_EQ(source, c.zmodSource);

            auto* knob = static_cast<CR4417FxCtrlAmtKnob*>(control);
            auto ends = [knob]
            {
                return std::vector<int32_t>{knob->GetArcEnd(COrvCtrlAmtKnob::kRangeStart),
                    knob->GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), knob->GetArcEnd(COrvCtrlAmtKnob::kAmountStart),
                    knob->GetArcEnd(COrvCtrlAmtKnob::kAmountEnd)};
            };
            m_plugin->setParameter(c.param, 0.4f);
            m_plugin->setParameter(c.zmodSource, 0.0f);  // source Off
            m_plugin->setParameter(c.zmodSource + 1, 1.0f);
            m_plugin->setParameter(c.zmodSource + 2, 1.0f);
            panel->RequestRefresh(true);
            // The ring's points lie on the linear scale of the normalised value, whatever the
            // knob's own scale.
            EXPECT_EQ(ends(), (std::vector<int32_t>{400, 400, 400, 400})) << "collapsed with the source Off";
            m_plugin->setParameter(c.zmodSource, 0.5f);
            panel->OnParameterChanged(c.zmodSource, 0.5f, true);
            EXPECT_EQ(ends(), (std::vector<int32_t>{0, 1000, 400, 1000})) << "full amount, held to the knob's range";
            m_plugin->setParameter(c.zmodSource + 1, 0.6f);  // amount +0.2
            m_plugin->setParameter(c.zmodSource + 2, 0.0f);  // modulation at its low end
            panel->OnParameterChanged(c.zmodSource + 2, 0.0f, true);
            EXPECT_EQ(ends(), (std::vector<int32_t>{200, 600, 400, 200}));
            // The knob's value moves its ring; another slot's parameters do not.
            m_plugin->setParameter(c.param, 0.6f);
            panel->OnParameterChanged(c.param, 0.6f, false);
            EXPECT_EQ(ends(), (std::vector<int32_t>{400, 800, 600, 400}));
            const int32_t otherSource = c.zmodSource == 16 ? 20 : 16;
            m_plugin->setParameter(otherSource + 1, 0.0f);
            panel->OnParameterChanged(otherSource + 1, 0.0f, true);
            EXPECT_EQ(ends(), (std::vector<int32_t>{400, 800, 600, 400})) << "slot of source " << otherSource;
        }
    }
}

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
    EXPECT_NE(Display(*m_plugin, 32).find("Thru"), std::string::npos) << "the ensemble's high damp at the top";
}

TEST_F(RowPanelTest, TheLedTogglesOnItsPressOnlyAndCtrlClickRevertsAnyControl)
{
    CFxRowControlLayer* panel = OpenFx(9);
    ASSERT_NE(panel, nullptr);
    COrvControl* led = panel->GetOwnControl(Tag("led "), 0);
    ASSERT_NE(led, nullptr);
    const bool before = IsSwitchOn(m_plugin->getParameter(32));
    panel->OnControlValueChanged(led, kPress | 1);
    EXPECT_NE(IsSwitchOn(m_plugin->getParameter(32)), before);
    panel->OnControlValueChanged(led, 1);
    EXPECT_NE(IsSwitchOn(m_plugin->getParameter(32)), before) << "the release changes nothing";

    // Ctrl+click takes every own control's parameter back to the stored program.
    const int32_t program = m_plugin->getProgram();
    for (const auto& c : kPanelCases[1].controls)
    {
        COrvControl* control = panel->GetOwnControl(KindOf(c.kind), c.index);
        const float stored = m_plugin->GetParameter(program, c.param);
        m_plugin->setParameter(c.param, stored > 0.5f ? 0.1f : 0.9f);
        EXPECT_FALSE(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, 0)) << "without Ctrl the control drags";
        EXPECT_TRUE(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, kModifierCtrl));
        EXPECT_FLOAT_EQ(m_plugin->getParameter(c.param), stored) << c.kind << c.index;
        EXPECT_EQ(panel->GetHoveredParam(), c.param) << "its help is shown";
    }
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetBypassLed(), g_pOrvMouse, 0, 0, kModifierCtrl))
        << "on these panels Bypass reverts too";
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetText(0), g_pOrvMouse, 0, 0, kModifierCtrl))
        << "a control without a parameter takes the press";
    EXPECT_EQ(panel->GetHoveredParam(), -1);
}

TEST_F(RowPanelTest, ACreationThatFailsAtAnyAllocationLeavesNothingBuilt)
{
    for (const PanelCase& p : kPanelCases)
    {
        SCOPED_TRACE(p.name);
        SelectEffect(p.type);
        bool built = false;
        int failures = 0;
        for (int n = 0; !built && n < 64; ++n)
        {
            std::unique_ptr<CR4417FxControlLayer> holder(
                NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
            auto* panel = dynamic_cast<CFxRowControlLayer*>(holder.get());
            ASSERT_NE(panel, nullptr);
            g_nothrowCountdown = n;
            built = panel->Create(nullptr);
            g_nothrowCountdown = -1;
            if (built)
                break;
            ++failures;
            EXPECT_TRUE(panel->GetControls().empty()) << "failing at allocation " << n;
            EXPECT_EQ(panel->GetDryWetKnob(), nullptr) << "the base's controls go too";
            for (const ControlCase& c : p.controls)
                EXPECT_EQ(panel->GetOwnControl(KindOf(c.kind), c.index), nullptr);
            // What the editor may still call on it does nothing.
            panel->RequestRefresh(true);
            panel->OnIdle(16);
            panel->OnParameterChanged(p.controls[0].param, 0.5f, true);
            panel->EnableFocusOnClick();
        }
        EXPECT_TRUE(built);
        EXPECT_GE(failures, static_cast<int>(p.controls.size())) << "each own control's allocation failed once";
    }
}

TEST_F(RowPanelTest, ScreenshotOfEveryPanelInEverySkin)
{
    for (const PanelCase& p : kPanelCases)
    {
        for (int32_t skin = 0; skin < kNumSkins; ++skin)
        {
            SelectEffect(p.type);
            // Values off their defaults, a modulated amount knob to show its ring.
            for (size_t i = 0; i < p.controls.size(); ++i)
                m_plugin->setParameter(p.controls[i].param, 0.15f + 0.7f * static_cast<float>(i) / p.controls.size());
            m_plugin->setParameter(1, 0.7f);
            for (const ControlCase& c : p.controls)
                if (c.zmodSource >= 0)
                {
                    m_plugin->setParameter(c.zmodSource, 0.3f);
                    m_plugin->setParameter(c.zmodSource + 1, 0.7f);
                    m_plugin->setParameter(c.zmodSource + 2, 0.8f);
                }
            CFxRowControlLayer* panel = OpenFx(p.type, skin);
            ASSERT_NE(panel, nullptr) << p.name << " " << skin;
            COrvBmp* shot = panel->GetContext()->GetBitmap();
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(PixelsOffTheBackground(*panel), 0) << p.name << " in " << kSkinFileNames[skin];
            CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
            const std::string path = std::string(NUVQ_SCREENS_DIR) + "/" + p.name + "-" + kSkinFileNames[skin] + ".png";
            EXPECT_TRUE(WritePng(path, *shot)) << path;
        }
    }
}

// ---- One drag per panel through the editor opened in a host window --------------------------------

using nuvq_test::HostCall;

class RowPanelDragTest : public RecordedEditorFixture
{
protected:
    void SetUp() override
    {
        m_previousKnobMode = OrvKnobMode.exchange(COrvCtrlKnob::kDragLinear);
        EditorHostFixture::SetUp();
        ASSERT_TRUE(m_editor->open(m_host));
    }
    void TearDown() override
    {
        RecordedEditorFixture::TearDown();
        OrvKnobMode.store(m_previousKnobMode);
    }
    void Send(UINT message, int x, int y, WPARAM keys)
    {
        SendMessageA(m_editor->GetHandle(), message, keys, MAKELPARAM(x, y));
    }

    int32_t m_previousKnobMode = 0;
};

TEST_F(RowPanelDragTest, ADragOnEachPanelMovesItsParameterBetweenOneBeginAndOneEnd)
{
    // Twenty pixels up turn a knob by 200 positions (ten a pixel).
    const struct
    {
        int32_t type;
        const char* kind;
        int index;
        float start;
        int32_t startPosition;
        float end;
    } drags[] = {
        {7, "knob", 1, 550.0f / 1500.0f, 550, 0.5f},  // EQ Low Gain to 0 dB
        {9, "akno", 1, 0.3f, 300, 0.5f},              // Output Level
        {12, "knob", 1, 0.3f, 300, 0.5f},             // Stereo
        // Reverb Time from 10^-0.4 s to 1 s: two tenths of the knob are a factor 10^0.4.
        {16, "knob", 6, (0.398107f - 0.1f) / 9.9f, 300, 0.9f / 9.9f},
        {17, "knob", 6, (0.398107f - 0.1f) / 9.9f, 300, 0.9f / 9.9f},
        {18, "knob", 6, (0.398107f - 0.1f) / 9.9f, 300, 0.9f / 9.9f},
        {19, "knob", 6, (0.398107f - 0.1f) / 9.9f, 300, 0.9f / 9.9f},
    };
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.type);
        m_plugin->setParameter(15, StepToValue(d.type, kNumEffectTypes, 0));
        Pass();
        auto* panel = dynamic_cast<CFxRowControlLayer*>(m_editor->GetControlLayer());
        ASSERT_NE(panel, nullptr);
        const uint32_t kind = KindOf(d.kind);
        COrvControl* control = panel->GetOwnControl(kind, d.index);
        ASSERT_NE(control, nullptr);
        const int32_t param = panel->GetControlParam(kind, d.index);
        m_plugin->setParameter(param, d.start);
        Pass();
        ASSERT_EQ(control->GetValue(), d.startPosition);

        nuvq_test::TakeHostCalls();
        const OrvRect rect = control->GetRect();
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Send(WM_MOUSEMOVE, x, y - 10, MK_LBUTTON);
        Send(WM_MOUSEMOVE, x, y - 20, MK_LBUTTON);
        Send(WM_LBUTTONUP, x, y - 20, 0);
        PumpMessages();

        EXPECT_NEAR(m_plugin->getParameter(param), d.end, 0.00001f);
        const std::vector<HostCall> calls = nuvq_test::TakeHostCalls();
        float last = -1.0f;
        EXPECT_EQ(nuvq_test::GestureOf(calls, param, &last), "BAE");
        for (const HostCall& call : calls)
            EXPECT_EQ(call.index, param);
        EXPECT_NEAR(last, d.end, 0.00001f) << "the host is told the value the drag ended on";
    }
}

}  // namespace
