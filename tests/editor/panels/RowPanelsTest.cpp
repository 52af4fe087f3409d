// The sixteen row panels (dynamics, knob and tempo panels) built by the editor's factory over a
// real plug-in and the generated skin images, every one from the same table: every control where
// its row puts it, moving its parameter along its curve with every position coming back in both
// Tempo Sync states, its key steps, LEDs and switches stepping their parameters, amount knobs'
// rings and ZMod pop-ups, Ctrl+click reverts, failed creations leaving nothing behind, and
// screenshots in every skin with each knob drawn over its own place.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"
#include "tests/editor/panels/RowPanelCases.h"

// The nothrow allocations of this program can be made to fail: the countdown reaching zero
// refuses that allocation (and only that one).
namespace
{
// Off at -1. At n >= 0, n nothrow allocations succeed and the next one gets null. With n = 2, the
// first call sees 2 and the second sees 1, so both allocate. The third sees 0, returns null and
// leaves the counter at -1, so every later call allocates normally again.
std::atomic<int> g_nothrowCountdown{-1};
}

// Replaces the global nothrow operator new so the failure tests can reach every nothrow allocation
// made during a panel's creation. The load check comes before the decrement, so a disarmed counter
// stays at -1 instead of counting down forever. A zero-byte request is turned into a one-byte
// malloc so it still gets its own non-null pointer.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_nothrowCountdown.load() >= 0 && g_nothrowCountdown.fetch_sub(1) == 0)
        return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
// The array form forwards to the single form, so nothrow new[] counts against the same countdown.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

namespace
{

using namespace nuvq::paneltest;
using namespace nuvq::rowpaneltest;

// The sign bit ORed into a control's value marks a press. The same value without it is the
// release, as the LED and switch test sends them.
constexpr int32_t kPress = INT32_MIN;

// The fixture shares its name with the table's RowPanel type, so the parameter type is spelled
// with its namespace. Each instance gets one table entry through GetParam(). The plug-in and image
// table used below come from the PanelTest base.
class RowPanel : public PanelTest<CFx000ControlLayer>,
                 public ::testing::WithParamInterface<nuvq::rowpaneltest::RowPanel>
{
protected:
    // The countdown is disarmed first so no allocation during teardown can be refused. The panel
    // is destroyed before the base fixture's own teardown runs.
    void TearDown() override
    {
        g_nothrowCountdown = -1;
        m_layer.reset();
        PanelTest::TearDown();
    }
    // The panel the editor would build for the case's effect, over the given images.
    CFxRowControlLayer* Build(int32_t skin, COrvBmp* const* table, bool expectCreated = true)
    {
        // The effect type is set before the factory runs, because NewControlLayer is given the
        // plug-in's effect code read afterwards. The background value (skin + 0.5) / kNumSkins
        // lands in the middle of the skin's band. With six skins, skin 2 gives 2.5 / 6 ≈ 0.417,
        // well away from both band edges.
        m_plugin->setParameter(kParamFxType, StepToValue(GetParam().type, kNumEffectTypes, 0));
        m_plugin->setParameter(kParamBackground, (static_cast<float>(skin) + 0.5f) / kNumSkins);
        m_layer.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), table));
        // A null pointer here means the factory built some other layer type. EXPECT is used, not
        // ASSERT, because this helper returns a value; callers ASSERT on the result.
        auto* panel = dynamic_cast<CFxRowControlLayer*>(m_layer.get());
        EXPECT_NE(panel, nullptr) << GetParam().name << ": the factory gives the panel of its effect";
        if (panel == nullptr)
            return nullptr;
        // The failing-creation test passes false here. Show and RequestRefresh still run on that
        // panel, so its later checks see a panel that has been shown and refreshed.
        EXPECT_EQ(panel->Create(nullptr), expectCreated);
        panel->Show(false);
        panel->RequestRefresh(true);
        return panel;
    }
    // Builds over the fixture's real skin images.
    CFxRowControlLayer* Open(int32_t skin) { return Build(skin, m_table); }
    // Controls are found by the four-character tag of their kind, packed by KindOf, and their
    // index within that kind.
    COrvControl* Control(CFxRowControlLayer* panel, const RowControl& c)
    {
        return panel->GetOwnControl(KindOf(c.kind), c.index);
    }
    // The cast assumes the plug-in's editor is a CR4417FxVstEditor; the ZMod request fields are
    // read through it.
    CR4417FxVstEditor* Editor() { return static_cast<CR4417FxVstEditor*>(m_plugin->getEditor()); }
    // Tempo Sync on or off, as the editor's idle pass hands it to the panel.
    void SetSync(CFxRowControlLayer* panel, bool on)
    {
        // Panels without Tempo Sync (sync -1) stay in their only state. Otherwise the parameter is
        // set and handed to the panel with redraw on, which is what lets the panel swap a knob to
        // its synced parameter.
        if (GetParam().sync < 0)
            return;
        m_plugin->setParameter(GetParam().sync, on ? 1.0f : 0.0f);
        panel->OnParameterChanged(GetParam().sync, m_plugin->getParameter(GetParam().sync), true);
    }
    std::vector<bool> SyncStates() const
    {
        // One state for panels without Tempo Sync, both for the rest. The sweep test loops over
        // these.
        return GetParam().sync < 0 ? std::vector<bool>{false} : std::vector<bool>{false, true};
    }

    // Owns the panel. Build and Open hand out raw pointers into it, which die when it is reset.
    std::unique_ptr<CR4417FxControlLayer> m_layer;
};

TEST_P(RowPanel, KnobsSitOnTheirRowsAndEveryPositionComesBackThroughItsParameter)
{
    // Skin backgrounds must be consecutive images starting at the case's firstBackground. The row
    // count must match the table entry. The panel must hold the base layer's twelve controls plus
    // its own. Index 9 of "knob" is checked to be absent, and the base's fader and Dry/Wet knob
    // must still map to their parameters.
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    const FxPanelTable& table = panel->GetTable();
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
        EXPECT_EQ(panel->GetBackBitmap(skin), m_table[GetParam().firstBackground + skin]);
    size_t rowControls = 0;
    for (int32_t r = 0; r < table.rowCount; ++r)
        rowControls += table.rows[r].IsControl() ? 1 : 0;
    EXPECT_EQ(rowControls, GetParam().controls.size()) << "every control row of the panel is in its table";
    EXPECT_EQ(panel->GetControls().size(), 12 + GetParam().controls.size()) << "the base's twelve and the panel's own";
    EXPECT_EQ(panel->GetControlParam(nuvq::skins::Tag("knob"), 9), -1);
    EXPECT_EQ(panel->GetControlParam(nuvq::skins::Tag("chfd"), 1), kParamOutputGain)
        << "the base's controls still answer";
    EXPECT_EQ(panel->GetControlParam(nuvq::skins::Tag("cknb"), 0), kParamDryWet);

    for (bool sync : SyncStates())
    {
        SetSync(panel, sync);
        for (const RowControl& c : GetParam().controls)
        {
            SCOPED_TRACE(Name(c) + (sync ? " synced" : ""));
            COrvControl* control = Control(panel, c);
            ASSERT_NE(control, nullptr);
            const nuvq::skins::ControlRow* row = nullptr;
            // The row is found by kind tag and index; if two rows matched, the last one would be
            // used.
            for (int32_t r = 0; r < table.rowCount; ++r)
                if (table.rows[r].kind == KindOf(c.kind) && table.rows[r].index == c.index)
                    row = &table.rows[r];
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(control->GetRect().left, row->x);
            EXPECT_EQ(control->GetRect().top, row->y);
            EXPECT_EQ(row->param, c.param) << "the row the artwork labels and the panel agree";
            // While Tempo Sync is on, a control that has a synced parameter moves that one. Every
            // other control keeps its parameter in both states.
            const int32_t param = sync ? c.SyncedParam() : c.param;
            EXPECT_EQ(panel->GetControlParam(KindOf(c.kind), c.index), param);
            // Only knobs and slide switches have positions 0..max to sweep. LEDs, push switches
            // and LCDs stop after their placement and parameter checks.
            if (!c.IsKnob() && c.curve != Curve::kSlide)
                continue;
            EXPECT_EQ(control->GetMin(), 0);
            EXPECT_EQ(control->GetMax(), c.max);

            // Exact where the parameter follows the curve; everywhere the position shown sets
            // the value it came from.
            const bool onCurve = c.HasCurve() && param == c.param;
            const EffectParamDesc* desc = m_plugin->GetCurrentDsp()->GetParamDesc(param);
            ASSERT_NE(desc, nullptr);
            int wrongValues = 0, wrongPositions = 0, firstWrong = -1;
            // Each position goes out as a value and comes back as a shown position. That position
            // is then sent again, and it must set the same value and show itself again. The loop
            // counts failures instead of expecting each one, so a bad knob reports one line with
            // the first failing position, not a thousand.
            for (int32_t p = 0; p <= c.max; ++p)
            {
                panel->OnControlValueChanged(control, p);
                const float value = m_plugin->getParameter(param);
                panel->OnParameterChanged(param, value, false);
                const int32_t back = control->GetValue();
                bool valueOk = true, positionOk = true;
                if (onCurve)
                {
                    // On the decimator's sample-rate knob (1000..48010, snapAbove 0.96), position
                    // 990 gives t = 0.99. That is (1000 * 48.01^0.99 - 1000) / 47010 ≈ 0.961, so
                    // it snaps to 1 and must show position 1000. Position 980 gives about 0.924
                    // and shows 980.
                    valueOk = std::fabs(value - ExpectedValue(c, p)) <= 2e-6;
                    // The snapped top zone all reads as the top.
                    positionOk = back == (ExpectedValue(c, p) == 1.0 ? c.max : p);
                }
                else if (desc->kind == ParamKind::kStepped && param == c.param)
                {
                    // A stepped parameter shows the knob on its step.
                    positionOk = std::abs(back - p) <= c.max / (desc->Steps() - 1) + 1;
                }
                else if (param == c.param)
                {
                    positionOk = back == p;
                }
                panel->OnControlValueChanged(control, back);
                valueOk = valueOk && m_plugin->getParameter(param) == value;
                panel->OnParameterChanged(param, m_plugin->getParameter(param), false);
                // The position must hold only for the knob's own parameter. While synced, the knob
                // shows the synced parameter's positions, so only the value is required to
                // survive.
                positionOk = positionOk && (param != c.param || control->GetValue() == back);
                wrongValues += valueOk ? 0 : 1;
                wrongPositions += positionOk ? 0 : 1;
                if ((!valueOk || !positionOk) && firstWrong < 0)
                    firstWrong = p;
            }
            EXPECT_EQ(wrongValues, 0) << "first at position " << firstWrong;
            EXPECT_EQ(wrongPositions, 0) << "first at position " << firstWrong;
            if (!onCurve)
                continue;

            // The ends must be exact and the middle near the table's mid. For reverb time (0.1..10
            // s), t = 0.5 gives 0.1 * sqrt(100) = 1 s, and (1 - 0.1) / 9.9 ≈ 0.0909 =
            // kReverbTimeMid.
            panel->OnControlValueChanged(control, 0);
            EXPECT_EQ(m_plugin->getParameter(param), 0.0f);
            panel->OnControlValueChanged(control, c.max);
            EXPECT_EQ(m_plugin->getParameter(param), 1.0f);
            panel->OnControlValueChanged(control, c.max / 2);
            EXPECT_NEAR(m_plugin->getParameter(param), c.mid, 5e-5) << "at its middle position";
            panel->OnParameterChanged(param, m_plugin->getParameter(param), false);
            EXPECT_EQ(control->GetValue(), c.max / 2);
            // Values from outside: NaN shows the first position, out-of-range ones the ends.
            for (const auto& [value, shown] : {std::pair<float, int32_t>{NAN, 0}, {-3.0f, 0}, {7.0f, c.max}})
            {
                // The values come in from outside with redraw on. NaN must show position 0, -3
                // must show 0, and 7 must show max.
                panel->OnParameterChanged(param, value, true);
                EXPECT_EQ(control->GetValue(), shown) << "showing " << value;
            }
        }
    }
}

TEST_P(RowPanel, TheArrowKeysStepEachKnobByItsCoarseAndFineSteps)
{
    // Every knob is checked for its coarse and fine key steps. Amount knobs are read through their
    // own class, since that kind is built as a CR4417FxCtrlAmtKnob.
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    for (const RowControl& c : GetParam().controls)
    {
        if (!c.IsKnob())
            continue;
        SCOPED_TRACE(Name(c));
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr);
        if (c.IsAmountKnob())
        {
            EXPECT_EQ(static_cast<CR4417FxCtrlAmtKnob*>(control)->m_nCoarseKeyStep, c.coarseKey);
            EXPECT_EQ(static_cast<CR4417FxCtrlAmtKnob*>(control)->m_nFineKeyStep, c.fineKey);
        }
        else
        {
            EXPECT_EQ(static_cast<CR4417FxCtrlKnob*>(control)->m_nCoarseKeyStep, c.coarseKey);
            EXPECT_EQ(static_cast<CR4417FxCtrlKnob*>(control)->m_nFineKeyStep, c.fineKey);
        }
        if (!c.HasCurve())
            continue;
        // The arrow keys step by the knob's coarse step, with Shift by its fine one.
        const std::pair<ModifierKeys, int32_t> keySteps[] = {{0, c.coarseKey}, {kModifierShift, c.fineKey}};
        for (const auto& [modifiers, step] : keySteps)
        {
            // The knob is put at position 100 and its parameter handed back so the knob shows 100.
            // Then Right must move it one coarse step, or one fine step with Shift. A linear
            // 1000-position knob with a coarse step of 10 lands at 110, value 0.11. A
            // 1200-position one lands at 110 / 1200 ≈ 0.0917.
            panel->OnControlValueChanged(control, 100);
            panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
            EXPECT_TRUE(control->OnKeyDown(kKeyRight, 0, modifiers));
            EXPECT_NEAR(m_plugin->getParameter(c.param), ExpectedValue(c, 100 + step), 2e-6);
        }
    }
}

TEST_P(RowPanel, LedsToggleAndSwitchesStepTheirParametersOncePerPress)
{
    // Runs in the Zr77 Left skin. Each LED is pressed twice, so its parameter ends where it
    // started.
    CFxRowControlLayer* panel = Open(kSkinZr77Left);
    ASSERT_NE(panel, nullptr);
    for (const RowControl& c : GetParam().controls)
    {
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr) << Name(c);
        if (c.curve == Curve::kToggle || c.curve == Curve::kInverted)
        {
            const bool before = IsSwitchOn(m_plugin->getParameter(c.param));
            for (bool expected : {!before, before})
            {
                // Only the press, marked by kPress, flips the parameter; the release that follows
                // must leave it. A kToggle LED is lit while on and a kInverted one while off: lit
                // = on != inverted.
                panel->OnControlValueChanged(control, kPress | control->GetValue());
                EXPECT_EQ(IsSwitchOn(m_plugin->getParameter(c.param)), expected) << Name(c) << " on its press";
                panel->OnControlValueChanged(control, control->GetValue());  // the release
                EXPECT_EQ(IsSwitchOn(m_plugin->getParameter(c.param)), expected) << "the release changes nothing";
                panel->OnParameterChanged(c.param, m_plugin->getParameter(c.param), false);
                EXPECT_EQ(control->GetValue(), (expected != (c.curve == Curve::kInverted)) ? 1 : 0)
                    << Name(c) << " lit " << (c.curve == Curve::kInverted ? "while off" : "while on");
            }
        }
        else if (c.curve == Curve::kStates)
        {
            // A switch with last state 3 has 4 states. Starting at state 2, presses give 3, 0, 1,
            // then 2 again, wrapping with the modulo.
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
                // The keys send the asked state through OnControlDataChanged. For a switch with
                // max 3, asking 99 gives 3 and asking -5 gives 0.
                int32_t state = asked;
                panel->OnControlDataChanged(control, &state);
                EXPECT_EQ(ValueToStepTrunc(m_plugin->getParameter(c.param), states, 0),
                    asked < 0 ? 0 : (asked > c.max ? c.max : asked))
                    << Name(c) << " asked for " << asked;
            }
        }
    }
}

// The arcs of an amount knob: range start and end, amount start and end.
std::vector<int32_t> ArcEnds(const CR4417FxCtrlAmtKnob& knob)
{
    // Returned in the order the ring tables list their ends: range start, range end, amount start,
    // amount end.
    return {knob.GetArcEnd(COrvCtrlAmtKnob::kRangeStart), knob.GetArcEnd(COrvCtrlAmtKnob::kRangeEnd),
        knob.GetArcEnd(COrvCtrlAmtKnob::kAmountStart), knob.GetArcEnd(COrvCtrlAmtKnob::kAmountEnd)};
}

TEST_P(RowPanel, AmountKnobsShowTheirRingAndOpenTheZModPopUpOfTheirSlot)
{
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    int32_t x = 0, y = 0, source = 0, amount = 0, value = 0;
    for (const RowControl& c : GetParam().controls)
    {
        SCOPED_TRACE(Name(c));
        COrvControl* control = Control(panel, c);
        ASSERT_NE(control, nullptr);
        // The request flag is cleared and the ZMod parameters set to -9 before each double-click.
        // That way a control that opens nothing is seen leaving the sentinel untouched.
        Editor()->m_bZModWanted = false;
        Editor()->SetZModParams(-9, -9, -9);
        const bool opened = panel->OnControlLButtonDblClk(control, g_pOrvMouse, 0, 0, 0);
        EXPECT_EQ(opened, c.IsAmountKnob());
        EXPECT_EQ(Editor()->m_bZModWanted, c.IsAmountKnob());
        Editor()->GetZModRequest(&x, &y, &source, &amount, &value);
        if (!c.IsAmountKnob())
        {
            EXPECT_EQ(source, -9) << "opens no pop-up";
            continue;
        }
        EXPECT_EQ(x, c.popupX);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(source, ZModSourceParam(c.zmodSlot));
        // A slot without an amount asks for amount -1. When the slot has an amount, the effect's
        // description of the knob's parameter must name the same slot the table gives.
        EXPECT_EQ(amount, c.noAmount ? -1 : ZModAmountParam(c.zmodSlot));
        EXPECT_EQ(value, ZModValueParam(c.zmodSlot));
        if (!c.noAmount)
        {
            const EffectParamDesc* desc = m_plugin->GetCurrentDsp()->GetParamDesc(c.param);
            ASSERT_NE(desc, nullptr);
            EXPECT_EQ(desc->zmodSlot, c.zmodSlot) << "the ring is of the slot the effect uses";
        }
    }
    // The Dry/Wet knob is an amount knob of every panel. It opens its pop-up at x 40 with the
    // Dry/Wet slot's source.
    EXPECT_TRUE(panel->OnControlLButtonDblClk(panel->GetDryWetKnob(), g_pOrvMouse, 0, 0, 0));
    Editor()->GetZModRequest(&x, &y, &source, &amount, &value);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(source, kParamDryWetZModSource) << "the Dry/Wet slot";
}

// One step of an amount knob's ring: parameters of the knob and its slot set, one of them (or all,
// by a refresh) handed to the panel, and the arc ends then (-1: not looked at).
enum class Role
{
    // The enumerator order is the index into the params array built for each knob. kRefresh comes
    // last and is never used as an index, because it appears only as the step's shown role.
    kValue,   // the knob's own parameter
    kSource,  // its slot's source, amount and modulation value
    kAmount,
    kModulation,
    kOtherAmount,  // another slot's amount
    kRefresh,      // shown: the whole panel refreshed
};
struct RingStep
{
    // Parameters set on the plug-in only. None reaches the panel except the shown one or a full
    // refresh.
    std::vector<std::pair<Role, float>> sets;
    Role shown;
    bool redraw;
    // An end of -1 is not compared.
    std::vector<int32_t> ends;  // range start, range end, amount start, amount end
    const char* what;
};

// The ring's points lie on the linear scale of the normalised value, whatever the knob's own scale.
const RingStep kRingSteps[] = {
    {{{Role::kValue, 0.4f}, {Role::kSource, 0.0f}, {Role::kAmount, 1.0f}, {Role::kModulation, 1.0f}}, Role::kRefresh,
        true, {400, 400, 400, 400}, "collapsed with the source Off"},
    {{{Role::kSource, 0.5f}}, Role::kSource, true, {0, 1000, 400, 1000}, "full amount, held to the knob's range"},
    {{{Role::kAmount, 0.6f}, {Role::kModulation, 0.0f}}, Role::kModulation, true, {200, 600, 400, 200},
        "amount +0.2, modulation at its low end"},
    {{{Role::kValue, 0.6f}}, Role::kValue, false, {400, 800, 600, 400}, "the knob's value moves its ring"},
    {{{Role::kOtherAmount, 0.0f}}, Role::kOtherAmount, true, {400, 800, 600, 400}, "another slot's parameters do not"},
    // Main value 0.5, full positive amount, the source at its top: the range spans the knob and
    // the amount arc runs to the top; the marker follows the source; source Off: nothing moves it.
    {{{Role::kValue, 0.5f}, {Role::kSource, 0.5f}, {Role::kAmount, 1.0f}, {Role::kModulation, 1.0f}}, Role::kRefresh,
        true, {0, 1000, 500, 1000}, "full amount, source at its top"},
    {{{Role::kModulation, 0.25f}}, Role::kModulation, true, {-1, -1, -1, 0}, "the marker follows the source"},
    {{{Role::kSource, 0.0f}}, Role::kSource, true, {-1, 500, -1, 500}, "source Off"},
    // Amount 0.5, source value 0.5: the range reaches 0.5 either way, the amount ends at 0.85.
    {{{Role::kValue, 0.6f}, {Role::kSource, 0.0f}, {Role::kAmount, 0.75f}, {Role::kModulation, 0.75f}}, Role::kValue,
        true, {600, 600, 600, 600}, "with the source Off the arcs sit on the value"},
    {{{Role::kSource, 1.0f}}, Role::kSource, true, {100, 1000, 600, 850}, "amount 0.5 of a source at 0.5"},
};
// A slot without an amount: the ring spans the knob and its marker follows the source.
const RingStep kWholeRingSteps[] = {
    {{{Role::kValue, 0.5f}, {Role::kSource, 0.5f}, {Role::kModulation, 1.0f}}, Role::kRefresh, true, {0, 1000, 0, 1000},
        "the whole knob"},
    {{{Role::kModulation, 0.25f}}, Role::kModulation, true, {-1, -1, -1, 250}, "the marker follows the source"},
    {{{Role::kSource, 0.0f}}, Role::kSource, true, {-1, 0, -1, 0}, "source Off: no ring"},
};

TEST_P(RowPanel, AmountKnobRingsFollowTheirValueAndTheirSlot)
{
    std::vector<RowControl> amountKnobs;
    std::copy_if(GetParam().controls.begin(), GetParam().controls.end(), std::back_inserter(amountKnobs),
        [](const RowControl& c) { return c.IsAmountKnob(); });
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    for (const RowControl& c : amountKnobs)
    {
        auto* knob = static_cast<CR4417FxCtrlAmtKnob*>(Control(panel, c));
        ASSERT_NE(knob, nullptr) << Name(c);
        // The other slot is 1 for slot 0 and 0 for any other slot. Its amount must leave this
        // knob's ring alone.
        const int32_t otherSlot = c.zmodSlot == 0 ? 1 : 0;
        const int32_t params[] = {c.param, ZModSourceParam(c.zmodSlot), ZModAmountParam(c.zmodSlot),
            ZModValueParam(c.zmodSlot), ZModAmountParam(otherSlot)};
        const std::vector<RingStep> steps = c.noAmount
            ? std::vector<RingStep>(std::begin(kWholeRingSteps), std::end(kWholeRingSteps))
            : std::vector<RingStep>(std::begin(kRingSteps), std::end(kRingSteps));
        // Steps run in order and build on one another, since only the parameters listed are set.
        // With value 0.6, source on, amount 0.75 (+0.5) and modulation 0.75, the range is 0.6 ±
        // 0.5, held to 100..1000. The amount arc ends at 0.6 + 0.5 * 0.5 = 850.
        for (const RingStep& step : steps)
        {
            SCOPED_TRACE(Name(c) + ": " + step.what);
            float shownValue = 0.0f;
            // Every listed parameter is written to the plug-in. Only the value of the shown role
            // is remembered to be handed to the panel.
            for (const auto& [role, value] : step.sets)
            {
                m_plugin->setParameter(params[static_cast<int>(role)], value);
                if (role == step.shown)
                    shownValue = value;
            }
            if (step.shown == Role::kRefresh)
                panel->RequestRefresh(true);
            else
                panel->OnParameterChanged(params[static_cast<int>(step.shown)], shownValue, step.redraw);
            const std::vector<int32_t> ends = ArcEnds(*knob);
            for (size_t i = 0; i < ends.size(); ++i)
                if (step.ends[i] >= 0)
                {
                    EXPECT_EQ(ends[i], step.ends[i]) << "arc end " << i;
                }
        }
    }
}

// A focused amount knob's corner marks fall on the bare body of the skin, never on the labels
// printed around it (its own under it, a neighbour's above it): in the light Main skin, whose
// labels are dark, every pixel the marks draw lies over a light pixel of the background. The
// Dry/Wet knob is one of them.
TEST_P(RowPanel, AFocusedAmountKnobsCornerMarksTouchNoPrintedLabel)
{
    // Runs in the light Main skin. The background behind the panel is used to tell printed ink
    // from bare body.
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    COrvBmp* shot = panel->GetContext()->GetBitmap();
    COrvBmp* back = panel->GetBackBitmap(panel->GetBackground());
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(back, nullptr);
    auto lightness = [](uint32_t argb)
    {
        // Rec. 709 luma of an ARGB pixel, with red at bit 16, green at 8 and blue at 0, each
        // scaled to 0..1. Below 0.5 counts as dark ink.
        const auto channel = [argb](int shift) { return static_cast<double>((argb >> shift) & 0xFFu) / 255.0; };
        return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
    };
    std::vector<std::pair<std::string, COrvControl*>> knobs{{"Dry/Wet", panel->GetDryWetKnob()}};
    for (const RowControl& c : GetParam().controls)
        if (c.IsAmountKnob())
            knobs.emplace_back(Name(c), Control(panel, c));
    for (const auto& [name, knob] : knobs)
    {
        ASSERT_NE(knob, nullptr) << name;
        // The panel is refreshed before each snapshot, so only the pixels this knob's
        // DrawFocusFrame changes are counted.
        panel->RequestRefresh(true);
        std::vector<uint32_t> before;
        for (int y = 0; y < shot->GetHeight(); ++y)
            for (int x = 0; x < shot->GetWidth(); ++x)
                before.push_back(PixelAt(*shot, x, y));
        knob->DrawFocusFrame(panel->GetContext());
        int marked = 0, onLabels = 0;
        for (int y = 0; y < shot->GetHeight(); ++y)
            for (int x = 0; x < shot->GetWidth(); ++x)
                if (PixelAt(*shot, x, y) !=
                    before[static_cast<size_t>(y) * static_cast<size_t>(shot->GetWidth()) + static_cast<size_t>(x)])
                {
                    ++marked;
                    onLabels += lightness(PixelAt(*back, x, y)) < 0.5 ? 1 : 0;
                }
        EXPECT_GT(marked, 0) << name << ": the marks are drawn";
        EXPECT_EQ(onLabels, 0) << name << ": mark pixels over printed ink";
    }
}

TEST_P(RowPanel, CtrlClickRevertsEveryControlToTheStoredProgramWhereThePanelSaysSo)
{
    CFxRowControlLayer* panel = Open(kSkinMainLeft);
    ASSERT_NE(panel, nullptr);
    const bool reverts = GetParam().revertsOnCtrlClick;
    // What the current program holds, set back by a revert.
    auto stored = [this](int32_t param) { return m_plugin->GetParameter(m_plugin->getProgram(), param); };
    std::vector<std::pair<COrvControl*, int32_t>> controls;
    for (const RowControl& c : GetParam().controls)
        controls.emplace_back(Control(panel, c), c.param);
    if (reverts)
    {
        controls.emplace_back(panel->GetBypassLed(), kParamBypass);
        controls.emplace_back(panel->GetGainFader(0), kParamInputGain);
    }
    for (const auto& [control, param] : controls)
    {
        SCOPED_TRACE(param);
        ASSERT_NE(control, nullptr);
        // The parameter is moved to the far end from its stored value, 0 when stored above 0.5 and
        // 1 otherwise. The ASSERT makes sure the move really changed it.
        m_plugin->setParameter(param, stored(param) > 0.5f ? 0.0f : 1.0f);
        const float moved = m_plugin->getParameter(param);
        ASSERT_NE(moved, stored(param));
        // A plain press is left to the control, so the panel returns false. With Ctrl it takes the
        // press and reverts only where the case says so, then shows the reverted parameter's help.
        EXPECT_FALSE(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, 0)) << "without Ctrl: the control's";
        EXPECT_EQ(panel->OnControlLButtonDown(control, g_pOrvMouse, 0, 0, kModifierCtrl), reverts);
        EXPECT_FLOAT_EQ(m_plugin->getParameter(param), reverts ? stored(param) : moved);
        if (reverts)
        {
            EXPECT_EQ(panel->GetHoveredParam(), param) << "its help is shown";
        }
    }
    // The common controls revert in every panel.
    m_plugin->setParameter(kParamDryWet, stored(kParamDryWet) < 0.5f ? 1.0f : 0.0f);
    // Dry/Wet is a common control, so it reverts even in panels whose own controls do not.
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetDryWetKnob(), g_pOrvMouse, 1, 1, kModifierCtrl));
    EXPECT_EQ(m_plugin->getParameter(kParamDryWet), stored(kParamDryWet));
    if (!reverts)
        return;
    // Controls without a parameter, a meter and the program-number text, still take a Ctrl+press
    // and set the hovered parameter to -1.
    EXPECT_TRUE(panel->OnControlLButtonDown(panel->GetMeter(0), g_pOrvMouse, 0, 0, kModifierCtrl));
    EXPECT_EQ(panel->GetHoveredParam(), -1) << "a control without a parameter ends the help";
    EXPECT_TRUE(
        panel->OnControlLButtonDown(panel->GetText(nuvq::skins::kProgramNumberText), g_pOrvMouse, 0, 0, kModifierCtrl))
        << "a control without a parameter takes the press";
    EXPECT_EQ(panel->GetHoveredParam(), -1);
}

TEST_P(RowPanel, APanelThatCannotBeBuiltLeavesNoControlBehind)
{
    // Every image slot points at one empty bitmap, so Create is expected to fail. The panel must
    // hold no control, and the calls the editor can still make must reach none.
    COrvBmp empty;
    COrvBmp* table[kNumBitmaps];
    for (auto& entry : table)
        entry = &empty;
    CFxRowControlLayer* panel = Build(kSkinMainLeft, table, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetControls().empty());
    panel->OnParameterChanged(GetParam().controls[0].param, 0.5f, true);
    panel->OnParameterChanged(kParamZModSource0, 0.5f, true);
    panel->OnIdle(16);
    panel->EnableFocusOnClick();
    for (const RowControl& c : GetParam().controls)
        EXPECT_EQ(Control(panel, c), nullptr) << Name(c);
    // The panel is dropped here, while the local bitmap and table it was built over still exist.
    m_layer.reset();
}

TEST_P(RowPanel, ACreationThatFailsAtAnyAllocationLeavesNothingBuilt)
{
    m_plugin->setParameter(kParamFxType, StepToValue(GetParam().type, kNumEffectTypes, 0));
    bool built = false;
    int failures = 0;
    // Each attempt uses a fresh panel from the factory, built before the countdown is armed, so
    // the count is only of Create's allocations. If Create makes 20 nothrow allocations, n = 0..19
    // each refuse one of them, giving 20 failures. At n = 20 the counter never reaches zero and
    // the panel is built.
    for (int n = 0; !built && n < 64; ++n)
    {
        std::unique_ptr<CR4417FxControlLayer> holder(
            NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        auto* panel = dynamic_cast<CFxRowControlLayer*>(holder.get());
        ASSERT_NE(panel, nullptr);
        g_nothrowCountdown = n;
        built = panel->Create(nullptr);
        // Disarmed right away, so the checks and the panel's destruction allocate normally.
        g_nothrowCountdown = -1;
        if (built)
            break;
        ++failures;
        EXPECT_TRUE(panel->GetControls().empty()) << "failing at allocation " << n;
        EXPECT_EQ(panel->GetDryWetKnob(), nullptr) << "the base's controls go too";
        for (const RowControl& c : GetParam().controls)
            EXPECT_EQ(panel->GetOwnControl(KindOf(c.kind), c.index), nullptr);
        // What the editor may still call on it does nothing.
        panel->RequestRefresh(true);
        panel->OnIdle(16);
        panel->OnParameterChanged(GetParam().controls[0].param, 0.5f, true);
        panel->EnableFocusOnClick();
    }
    EXPECT_TRUE(built);
    // Each own control takes at least one nothrow allocation, so there are at least as many
    // refused attempts as own controls.
    EXPECT_GE(failures, static_cast<int>(GetParam().controls.size())) << "each own control's allocation failed once";
}

TEST_P(RowPanel, BuildingAndDroppingThePanelLeaksNoGuiObject)
{
    // An ASSERT failing inside the lambda returns from the lambda only, not from the test.
    auto cycle = [this](int32_t skin)
    {
        ASSERT_NE(Open(skin), nullptr);
        m_layer->OnIdle(16);
        m_layer.reset();
    };
    // One build and drop per skin before counting, so objects made once per process are already
    // counted in the baseline.
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
        cycle(skin);
    const GuiCounts before = CountGuiObjects();
    // Thirty more cycles over the skins must leave the GUI object counts where they were.
    for (int i = 0; i < 30; ++i)
        cycle(i % kNumSkins);
    ExpectNoGuiGrowth(before, CountGuiObjects());
}

// The six skins with values away from the defaults, written to build/screens; each knob's
// picture is drawn over the background of its own place wherever the picture is clear.
TEST_P(RowPanel, ScreenshotsInEverySkinDrawEachKnobOverItsOwnPlace)
{
    const nuvq::rowpaneltest::RowPanel& p = GetParam();
    for (int32_t skin = 0; skin < kNumSkins; ++skin)
    {
        m_plugin->setParameter(kParamFxType, StepToValue(p.type, kNumEffectTypes, 0));
        const size_t n = p.controls.size();
        // With 7 controls, the spread gives 0.15, 0.25, ..., 0.75 in list order. Amount knobs get
        // their slot's source, amount and modulation set so the ring is drawn.
        if (p.pose == Pose::kSpread)
        {
            // Values off their defaults, a modulated amount knob to show its ring.
            for (size_t i = 0; i < n; ++i)
                m_plugin->setParameter(p.controls[i].param, 0.15f + 0.7f * static_cast<float>(i) / n);
            m_plugin->setParameter(kParamDryWet, 0.7f);
            for (const RowControl& c : p.controls)
                if (c.IsAmountKnob())
                {
                    m_plugin->setParameter(ZModSourceParam(c.zmodSlot), 0.3f);
                    m_plugin->setParameter(ZModAmountParam(c.zmodSlot), 0.7f);
                    m_plugin->setParameter(ZModValueParam(c.zmodSlot), 0.8f);
                }
        }
        else if (p.pose == Pose::kThirds)
        {
            // The value goes by control index, not list position, so controls of different kinds
            // that share an index get the same value. Tempo Sync is on from the Zr77 Left skin
            // upward.
            for (const RowControl& c : p.controls)
                m_plugin->setParameter(c.param, 0.3f + 0.05f * c.index);
            if (p.sync >= 0)
                m_plugin->setParameter(p.sync, skin >= kSkinZr77Left ? 1.0f : 0.0f);
            m_plugin->setParameter(kParamZModSource0, 0.5f);
            m_plugin->setParameter(kParamZModAmount0, 0.8f);
        }
        CFxRowControlLayer* panel = Open(skin);
        ASSERT_NE(panel, nullptr);
        // In this pose the parameters are set after the panel is built. The panel then refreshes
        // and its meters tick once by 16.
        if (p.pose == Pose::kAfterOpen)
        {
            for (const RowControl& c : p.controls)
                m_plugin->setParameter(c.param, c.curve == Curve::kStates ? 0.4f : 0.7f);
            m_plugin->setParameter(kParamZModSource0, 1.0f);
            m_plugin->setParameter(kParamZModAmount0, 0.3f);
            m_plugin->setParameter(kParamDryWet, 0.6f);
            panel->RequestRefresh(true);
            panel->UpdateMeters(16);
        }
        COrvBmp* shot = panel->GetContext()->GetBitmap();
        ASSERT_NE(shot, nullptr);
        // The background image of this skin and the knob strip image of this skin are what each
        // knob is compared against.
        COrvBmp* back = m_table[panel->GetTable().firstBackground + skin];
        COrvBmp* strip = m_table[kStripIds[static_cast<int>(StripSet::kKnob)][skin]];
        for (const RowControl& c : p.controls)
        {
            auto* knob = dynamic_cast<CR4417FxCtrlKnob*>(Control(panel, c));
            if (knob == nullptr)
                continue;
            const OrvRect r = knob->GetRect();
            // The knob's frame starts at frame index times its rect height. Frame 12 of a 40-pixel
            // knob starts at strip row 480.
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
        // The directory may already exist; the call's result is not checked. Each shot is written
        // as name-skinfile.png.
        CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
        const std::string path = std::string(NUVQ_SCREENS_DIR) + "/" + p.name + "-" + kSkinFileNames[skin] + ".png";
        EXPECT_TRUE(WritePng(path, *shot)) << path;
    }
}

// One instance of every test per table entry, named by CaseName with each hyphen turned into an
// underscore.
INSTANTIATE_TEST_SUITE_P(Rows, RowPanel, ::testing::ValuesIn(RowPanels()), CaseName);

}  // namespace
