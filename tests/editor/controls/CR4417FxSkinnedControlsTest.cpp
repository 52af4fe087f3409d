// The skinned controls: keys report stepped values held to the range and never set the value,
// a press gives or drops the keyboard focus as the panel chose, a fader press beside the cap
// jumps, and the drawing fades a disabled control and marks the focused one.
#include <string>
#include <vector>

#include "editor/controls/CR4417FxCtrlHorizontalFader.h"
#include "editor/controls/CR4417FxCtrlKnob.h"
#include "editor/controls/CR4417FxCtrlLed.h"
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"
#include "tests/toolkit/controls/ControlTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"

namespace
{

// The indexed strips the skinned controls here draw from: a knob of 127 frames, an LED of 2, a
// fader cap and a two-state switch.
struct SkinStrips
{
    // The layouts below keep the addresses of these bitmaps, so a SkinStrips must stay where it is
    // and outlive every control made from its layouts.
    COrvBmp knob, led, cap, switches;
    // Stops at the first strip that cannot be made, leaving the later ones unmade; every fixture
    // asserts on the result before it makes a control.
    bool Make()
    {
        return MakeIndexedStrip(knob, 20, 20, 127) && MakeIndexedStrip(led, 9, 9, 2) &&
            MakeIndexedStrip(cap, 23, 12, 1) && MakeIndexedStrip(switches, 6, 10, 2);
    }
    // The knob (0..1000) and the LED every fixture draws, at a place of its own.
    COrvCtrlKnob::Layout KnobAt(int32_t x, int32_t y)
    {
        // The place comes first, then the knob strip and its 127 frames; 0 and 1000 are the range
        // the key tests below step through.
        return {x, y, 0, 0, &knob, nullptr, 0, 0, 127, 0, 0, 1000, 10, 0};
    }
    COrvCtrlLed::Layout LedAt(int32_t x, int32_t y) { return {x, y, 0, 0, &led, nullptr, 0, 0, 0, 2}; }
};

// FxKnobKeyValue maps a key to a stepped value: arrows step by the coarse step and by the fine
// step with shift, '+' and '-' step by the fine step in the cases shown, and the result is held to
// the range, so 995 + 10 gives 1000 and 3 - 10 gives 0. Space and Escape are not taken.
TEST(FxKnobKeys, StepTable)
{
    // Dry/Wet's steps (coarse 10, fine 10) and a plain knob's (10, 1), range 0..1000.
    const struct
    {
        KeyCode key;
        ModifierKeys mods;
        int32_t value, coarse, fine;
        bool taken;
        int32_t result;
    } cases[] = {
        {kKeyRight, 0, 500, 10, 1, true, 510},
        {kKeyUp, 0, 500, 10, 1, true, 510},
        {kKeyLeft, 0, 500, 10, 1, true, 490},
        {kKeyDown, 0, 500, 10, 1, true, 490},
        {kKeyRight, kModifierShift, 500, 10, 1, true, 501},
        {kKeyRight, kModifierShift, 500, 10, 10, true, 510},
        {kKeyPlus, 0, 500, 10, 1, true, 501},
        {kKeyMinus, kModifierShift, 500, 10, 1, true, 499},
        {kKeyRight, 0, 995, 10, 1, true, 1000},
        {kKeyDown, 0, 3, 10, 1, true, 0},
        {kKeySpace, 0, 500, 10, 1, false, 0},
        {kKeyEscape, 0, 500, 10, 1, false, 0},
    };
    for (const auto& c : cases)
    {
        int32_t result = 0;
        // The last two bounds are the range 0 .. 1000; the result is compared only for a taken
        // key, since nothing says it is written otherwise.
        EXPECT_EQ(FxKnobKeyValue(c.key, c.mods, c.value, c.coarse, c.fine, 0, 1000, &result), c.taken)
            << "key " << c.key << " mods " << c.mods;
        if (c.taken)
        {
            EXPECT_EQ(result, c.result) << "key " << c.key << " mods " << c.mods << " from " << c.value;
        }
    }
}

// A ControlTest whose strips are made in SetUp, with one knob, fader and LED made on demand by
// each test at the value it needs.
class SkinnedControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test draws from a
        // strip that was never made.
        ASSERT_TRUE(m_strips.Make());
    }
    // ASSERT_TRUE inside this void helper returns only from the helper, so a failed CreatePlaced
    // is recorded but the calling test still goes on.
    template <class Control, class Layout>
    void Make(Control& control, const Layout& layout, ControlKind tag, int32_t value)
    {
        ASSERT_TRUE(CreatePlaced(control, layout, tag));
        control.SetValue(value, false);
    }
    void MakeKnob(int32_t value) { Make(m_knob, m_strips.KnobAt(20, 20), 'knob', value); }
    void MakeFader(int32_t value)
    {
        // The panels' gain fader: track 78, cap 23 x 12, 0..16383.
        const COrvCtrlHorizontalFader::Layout layout{
            60, 40, 78, 10, &m_strips.cap, nullptr, 0, 0, 0, 0, 0, 23, 12, 78, 0, 16383, 8192, 297, 16, 0};
        Make(m_fader, layout, 'chfd', value);
    }
    void MakeLed(int32_t value) { Make(m_led, m_strips.LedAt(100, 100), 'cled', value); }

    SkinStrips m_strips;
    CR4417FxCtrlKnob m_knob;
    CR4417FxCtrlHorizontalFader m_fader;
    CR4417FxCtrlLed m_led;
};

// Each key press reports a value computed from the control's own value; the knob leaves that value
// unchanged, so repeats keep reporting from 500 and never accumulate.
TEST_F(SkinnedControlTest, KnobKeysReportAndLeaveTheValueToThePanel)
{
    MakeKnob(500);
    // Setting the fine step to 10 as well makes shift-right step by 10, which is why each report
    // below is 510 rather than 501.
    m_knob.m_nCoarseKeyStep = m_knob.m_nFineKeyStep = 10;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(m_knob.OnKeyRepeat(kKeyRight, 0, kModifierShift));
    EXPECT_EQ(m_knob.GetValue(), 500);  // the listener would set it
    // Five reports of 510, not 510 to 550: the value stays 500 between repeats.
    EXPECT_EQ(m_listener.Values(), std::vector<int32_t>(5, 510));
    m_knob.SetValue(1000, false);
    m_listener.events.clear();
    // At the top of the range the key is still taken, so it does not pass on to the panel, but
    // nothing is reported.
    EXPECT_TRUE(m_knob.OnKeyDown(kKeyUp, 0, 0));
    EXPECT_TRUE(m_listener.events.empty()) << "no report at the end of the range";
    EXPECT_FALSE(m_knob.OnKeyDown('a', 0, 0));
}

TEST_F(SkinnedControlTest, LedPressAndKeys)
{
    MakeLed(0);
    EXPECT_TRUE(m_led.OnLButtonDown(g_pOrvMouse, 2, 2, 0));
    EXPECT_EQ(m_listener.events.at(0).what, "begin");
    // The press reports the LED's current value 0 under kPressBit rather than a new value.
    EXPECT_EQ(m_listener.events.at(1).value, kPressBit | 0);
    EXPECT_FALSE(m_led.OnKeyDown(kKeyUp, 0, 0)) << "no key while the mouse holds it";
    m_led.OnLButtonUp(g_pOrvMouse, 2, 2, 0);
    m_listener.events.clear();
    EXPECT_TRUE(m_led.OnKeyDown(kKeyUp, 0, 0));
    EXPECT_FALSE(m_led.OnKeyDown(kKeyDown, 0, 0)) << "already at 0";
    EXPECT_FALSE(m_led.OnKeyDown(kKeySpace, 0, 0));
    EXPECT_EQ(m_listener.Values(), (std::vector<int32_t>{kPressBit | 1, kPressBit | 0}));
    // The LED's own value stays 0 after the keys.
    EXPECT_EQ(m_led.GetValue(), 0);
}

// The LED steps with up and down only; the push switch with the arrows, '+' and '-', and space
// presses it. Each reports and leaves its value to the panel; a key it does not take passes on.
TEST_F(SkinnedControlTest, LedAndPushSwitchStepByTheirOwnKeys)
{
    COrvBmp states;  // three states of two frames each
    ASSERT_TRUE(MakeIndexedStrip(states, 6, 10, 6));
    // A push switch of three states starting at 1, so its keys have a state to step to in each
    // direction.
    CR4417FxCtrlSwitch push;
    Make(push, OrvStripLayout{10, 10, 0, 0, &states, nullptr, 0, 0, 3, 0}, 'btn ', 1);
    // The panels' push switches keep the flag at its default, as the next test does; here it is
    // turned off and the keys go through OnKeyDown directly.
    push.m_bReportKeysAsData = false;
    MakeLed(0);
    const struct
    {
        COrvControl* control;
        KeyCode key;
        bool taken;
        int32_t reported;  // -1: nothing
    } cases[] = {
        {&m_led, kKeyUp, true, 1},
        {&m_led, kKeyDown, false, -1},
        {&m_led, kKeyRight, false, -1},
        {&m_led, kKeyPlus, false, -1},
        {&m_led, kKeyEscape, false, -1},
        {&push, kKeyUp, true, 2},
        {&push, kKeyRight, true, 2},
        {&push, kKeyPlus, true, 2},
        {&push, kKeyDown, true, 0},
        {&push, kKeyLeft, true, 0},
        {&push, kKeyMinus, true, 0},
        {&push, kKeySpace, true, 1},
        {&push, kKeyEscape, true, -1},
        {&push, 'a', false, -1},
    };
    // The push switch's value stays 1 and the LED's 0 throughout, so each case starts from the
    // same value: up gives 2, down gives 0 and space reports 1 again, each under kPressBit.
    for (const auto& c : cases)
    {
        const int32_t before = c.control->GetValue();
        m_listener.events.clear();
        EXPECT_EQ(c.control->OnKeyDown(c.key, 0, 0), c.taken) << c.control->m_nTag << " key " << c.key;
        EXPECT_EQ(
            m_listener.Values(), c.reported < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{kPressBit | c.reported})
            << c.control->m_nTag << " key " << c.key;
        // Keys only report: the value is left for the panel to set in every case.
        EXPECT_EQ(c.control->GetValue(), before) << "a key only reports";
    }
}

// The panels' push switches report keys as data; space is a press like a click's, once per key
// press: neither the character made of the key nor the keyboard's repeats press it again, and
// nothing reports the value it already has.
TEST_F(SkinnedControlTest, SpacePressesAPushSwitchOncePerKeyPress)
{
    COrvBmp states;  // three states of two frames each
    ASSERT_TRUE(MakeIndexedStrip(states, 6, 10, 6));
    CR4417FxCtrlSwitch push;
    Make(push, OrvStripLayout{10, 10, 0, 0, &states, nullptr, 0, 0, 3, 0}, 'swit', 1);
    // Win32 sets bit 30 of a key message's lParam when the key was already down, marking an
    // auto-repeat; 1 in the low bits is the repeat count.
    const LPARAM first = 1, repeat = 1 | (LPARAM{1} << 30);
    EXPECT_TRUE(push.OnKeyFocusKeyDown(nullptr, kKeySpace, 0, 0));
    push.OnKeyFocusChar(nullptr, ' ', first);
    for (int i = 0; i < 3; ++i)
    {
        push.OnKeyFocusKeyRepeat(nullptr, kKeySpace, 0, 0);
        push.OnKeyFocusChar(nullptr, ' ', repeat);
    }
    push.OnKeyFocusKeyUp(nullptr, kKeySpace, 0, 0);
    // One begin, value and end for the whole key press: the value is the switch's current state 1
    // under kPressBit, not its next state.
    const std::vector<RecordingListener::Event> expected = {{"begin", 0}, {"value", kPressBit | 1}, {"end", 0}};
    EXPECT_EQ(m_listener.events, expected);
    EXPECT_EQ(push.GetValue(), 1) << "a key only reports";
}

TEST_F(SkinnedControlTest, FaderPressJumpsBesideTheCapAndKeysStopAtTheEnds)
{
    MakeFader(0);
    // Cap at 0..22; a press at x 66 puts the cap's middle there: 16383 x (66 - 11) / 55.
    EXPECT_TRUE(m_fader.OnLButtonDown(g_pOrvMouse, 66, 5, 0));
    // The travel is the track 78 less the cap 23, that is 55 pixels; (66 - 11) / 55 is exactly 1,
    // so the press jumps to the top.
    EXPECT_EQ(m_listener.Values(), std::vector<int32_t>{16383});
    m_fader.OnLButtonUp(g_pOrvMouse, 66, 5, 0);
    m_listener.events.clear();
    // The cap's band is 12 pixels high, so a press at y 20 is taken but picks nothing and reports
    // no value.
    EXPECT_TRUE(m_fader.OnLButtonDown(g_pOrvMouse, 5, 20, 0)) << "below the cap's band";
    EXPECT_TRUE(m_listener.events.empty());
    m_fader.OnLButtonUp(g_pOrvMouse, 5, 20, 0);

    m_fader.SetValue(16383, false);
    m_fader.m_nCoarseKeyStep = 297;
    EXPECT_TRUE(m_fader.OnKeyDown(kKeyRight, 0, 0));
    EXPECT_TRUE(m_fader.OnKeyDown(kKeyPlus, 0, 0));
    EXPECT_TRUE(m_listener.events.empty()) << "at max: right and '+' report nothing";
    EXPECT_TRUE(m_fader.OnKeyDown(kKeyLeft, 0, 0));
    // Both reports are computed from 16383 since keys leave the value alone: left steps by 297 to
    // 16086, shift-left by the fine step 1 to 16382; up is not a key this fader takes.
    EXPECT_TRUE(m_fader.OnKeyDown(kKeyLeft, 0, kModifierShift));
    EXPECT_FALSE(m_fader.OnKeyDown(kKeyUp, 0, 0));
    EXPECT_EQ(m_listener.Values(), (std::vector<int32_t>{16383 - 297, 16382}));
}

TEST_F(SkinnedControlTest, DisabledKnobFades)
{
    // Away from frame 0, so that the colour tells the frame: a disabled knob still shows where it
    // stands, at the opacity asked, over a cleared rectangle (the layer keeps its colours
    // premultiplied by their alpha).
    MakeKnob(1000);
    // Draws into the layer so the pixel read back tells, by its colour in the indexed strip, which
    // frame the value 1000 chose.
    m_knob.Update(true, false);
    const uint32_t lit = PixelOfLayer(30, 30);
    const int frame = FrameIndexOf(lit);
    ASSERT_GT(frame, 0);
    m_knob.m_fDisabledAlpha = 0.5f;
    m_knob.Disable(false);
    m_knob.Update(true, false);
    const uint32_t faded = PixelOfLayer(30, 30);
    // The top byte of the pixel is its alpha; 0x80 is half of 0xFF, as m_fDisabledAlpha asks.
    const int alpha = int(faded >> 24);
    EXPECT_NEAR(alpha, 0x80, 2) << "half opacity";
    for (int shift : {16, 8, 0})
    {
        // Premultiplied, each colour channel of the faded pixel is the lit channel times alpha /
        // 255; a red of 200 at alpha 128 becomes 100, and the tolerance of 2 covers rounding.
        const int expected = int((lit >> shift) & 0xFF) * alpha / 0xFF;
        EXPECT_NEAR(int((faded >> shift) & 0xFF), expected, 2) << "the frame it shows, faded: channel at bit " << shift;
    }
}

// The panels' slide switches: a vertical one of 3 positions, 6 x 30, and a horizontal one of 2
// positions, 40 x 6, over indexed strips.
class SkinnedSlideSwitchTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_column, 6, 30, 3));
        ASSERT_TRUE(MakeIndexedRow(m_row, 40, 6, 2));
        const COrvCtrlSlideSwitch::Layout vertical{100, 50, 0, 0, &m_column, nullptr, 0, 0, 3, 0};
        const COrvCtrlSlideSwitch::Layout horizontal{200, 50, 0, 0, &m_row, nullptr, 0, 0, 2, 0};
        ASSERT_TRUE(m_vertical.Create(&vertical, 'slsw', 0));
        ASSERT_TRUE(m_horizontal.Create(&horizontal, 'slsw', 1));
        Place(m_vertical);
        Place(m_horizontal);
    }
    COrvCtrlSlideSwitch& Switch(bool horizontal)
    {
        // The two members differ in type, so the horizontal one is cast to the common base for the
        // conditional to have one result type.
        return horizontal ? static_cast<COrvCtrlSlideSwitch&>(m_horizontal) : m_vertical;
    }

    COrvBmp m_column, m_row;
    CR4417FxCtrlSlideSwitch m_vertical;
    CR4417FxCtrlHorizontalSlideSwitch m_horizontal;
};

// The vertical switch's 30 pixels fall into three zones of 10, top first: y 0 .. 9 picks 2, 10 ..
// 19 picks 1 and 20 .. 29 picks 0. The horizontal switch's 40 pixels fall into two zones of 20: x
// 0 .. 19 picks 1 and 20 .. 39 picks 0.
TEST_F(SkinnedSlideSwitchTest, PressAndDragPickTheZoneUnderThePointerTopOrLeftHighest)
{
    const struct
    {
        bool horizontal;
        int along;
        int32_t picked;
    } cases[] = {
        {false, 0, 2},
        {false, 9, 2},
        {false, 10, 1},
        {false, 19, 1},
        {false, 20, 0},
        {false, 29, 0},
        {true, 0, 1},
        {true, 19, 1},
        {true, 20, 0},
        {true, 39, 0},
    };
    for (const auto& c : cases)
    {
        COrvCtrlSlideSwitch& sw = Switch(c.horizontal);
        const int x = c.horizontal ? c.along : 3;
        const int y = c.horizontal ? 3 : c.along;
        // Start from another position, so the pick is reported.
        sw.SetValue(c.picked == 0 ? 1 : 0, false);
        m_listener.events.clear();
        EXPECT_TRUE(sw.OnLButtonDown(g_pOrvMouse, x, y, 0));
        sw.OnLButtonUp(g_pOrvMouse, x, y, 0);
        EXPECT_EQ(
            m_listener.events, (std::vector<RecordingListener::Event>{{"begin", 0}, {"value", c.picked}, {"end", 0}}))
            << (c.horizontal ? "press at x " : "press at y ") << c.along;
        // The same point reached by a drag from the far end.
        const int start = c.picked == 0 ? 0 : (c.horizontal ? 39 : 29);
        // Setting the value the start point picks keeps the press itself from reporting, so only
        // the drag's pick is recorded.
        sw.SetValue(sw.PickPosition(c.horizontal ? start : 3, c.horizontal ? 3 : start), false);
        sw.OnLButtonDown(g_pOrvMouse, c.horizontal ? start : 3, c.horizontal ? 3 : start, 0);
        m_listener.events.clear();
        sw.OnMouseMove(g_pOrvMouse, x, y, 0);
        sw.OnLButtonUp(g_pOrvMouse, x, y, 0);
        EXPECT_EQ(m_listener.Values(), std::vector<int32_t>{c.picked})
            << (c.horizontal ? "drag to x " : "drag to y ") << c.along;
    }
}

TEST_F(SkinnedSlideSwitchTest, DragFollowsOnlyWhileEnabledAndCaptured)
{
    for (bool dragEnabled : {true, false})
    {
        m_horizontal.m_bDragEnabled = dragEnabled;
        m_horizontal.SetValue(0, false);
        m_listener.events.clear();
        // x 30 lies in the zone of 0, the value already set, so the press reports nothing; the
        // move to x 5 enters the zone of 1.
        m_horizontal.OnLButtonDown(g_pOrvMouse, 30, 3, 0);
        m_horizontal.OnMouseMove(g_pOrvMouse, 5, 3, 0);
        m_horizontal.OnLButtonUp(g_pOrvMouse, 5, 3, 0);
        // After the release the switch no longer holds the mouse, so this move reports nothing
        // even with drag enabled.
        m_horizontal.OnMouseMove(g_pOrvMouse, 5, 3, 0);
        EXPECT_EQ(m_listener.Values(), dragEnabled ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << "drag enabled " << dragEnabled;
    }
    m_vertical.Disable(false);
    m_listener.events.clear();
    EXPECT_FALSE(m_vertical.OnLButtonDown(g_pOrvMouse, 3, 3, 0));
    EXPECT_TRUE(m_listener.events.empty()) << "a disabled switch ignores a press";
}

// Up and '+' step up, down and '-' step down, stopping silently at 2 and 0 while still taking the
// key; space turns 0 to 1 and 1 to 0 and reports nothing at 2; Escape is taken silently. Left and
// 'a' pass on, since this switch is vertical. Reports are plain values, without kPressBit.
TEST_F(SkinnedSlideSwitchTest, KeysStepFlipAndStopAtTheEnds)
{
    const struct
    {
        int32_t value;
        KeyCode key;
        bool taken;
        int32_t reported;  // -1: nothing
    } cases[] = {
        {1, kKeyUp, true, 2},
        {1, kKeyPlus, true, 2},
        {1, kKeyDown, true, 0},
        {1, kKeyMinus, true, 0},
        {2, kKeyUp, true, -1},
        {0, kKeyMinus, true, -1},
        {0, kKeySpace, true, 1},
        {1, kKeySpace, true, 0},
        {2, kKeySpace, true, -1},
        {1, kKeyEscape, true, -1},
        {1, kKeyLeft, false, -1},
        {1, 'a', false, -1},
    };
    for (const auto& c : cases)
    {
        m_vertical.SetValue(c.value, false);
        m_listener.events.clear();
        EXPECT_EQ(m_vertical.OnKeyDown(c.key, 0, 0), c.taken) << "key " << c.key << " at " << c.value;
        EXPECT_EQ(m_listener.Values(), c.reported < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.reported})
            << "key " << c.key << " at " << c.value;
        EXPECT_EQ(m_vertical.GetValue(), c.value) << "a key only reports";
    }
    // y 25 lies in the zone of 0; while the press holds the mouse, keys are refused until the
    // release.
    m_vertical.OnLButtonDown(g_pOrvMouse, 3, 25, 0);
    EXPECT_FALSE(m_vertical.OnKeyDown(kKeyUp, 0, 0)) << "no key while the mouse holds it";
    m_vertical.OnLButtonUp(g_pOrvMouse, 3, 25, 0);
}

// The 4 Band EQ's greyed Type switch can keep the focus through a graph drag: greyed, it takes
// no key, through the path a focused control is driven by.
TEST_F(SkinnedSlideSwitchTest, ADisabledSwitchThatKeptTheFocusTakesNoKeys)
{
    m_vertical.SetValue(1, false);
    m_vertical.Disable(false);
    m_listener.events.clear();
    for (KeyCode key : {kKeyUp, kKeyDown, kKeyPlus, kKeyMinus, kKeySpace, kKeyEscape})
    {
        // Every focus path returns false while disabled, so the keys pass on instead of being
        // swallowed by a greyed control.
        EXPECT_FALSE(m_vertical.OnKeyFocusKeyDown(nullptr, key, 0, 0)) << key;
        EXPECT_FALSE(m_vertical.OnKeyFocusKeyRepeat(nullptr, key, 0, 0)) << key;
        EXPECT_FALSE(m_vertical.OnKeyFocusKeyUp(nullptr, key, 0, 0)) << key;
    }
    EXPECT_FALSE(m_vertical.OnKeyFocusChar(nullptr, ' ', 0));
    EXPECT_TRUE(m_listener.events.empty());
    m_vertical.Enable(false);
    EXPECT_TRUE(m_vertical.OnKeyFocusKeyDown(nullptr, kKeySpace, 0, 0));
    // At value 1, space reports 0, as space does in the key table above.
    EXPECT_EQ(m_listener.Values(), std::vector<int32_t>{0}) << "enabled again, it takes them";
}

TEST_F(SkinnedSlideSwitchTest, DrawsTheFrameOfItsValueAlongItsAxisFadedWhenDisabled)
{
    for (bool horizontal : {false, true})
    {
        COrvCtrlSlideSwitch& sw = Switch(horizontal);
        const int left = horizontal ? 200 : 100;
        // A focus frame width of 2 gives the switch a margin around its strip, which the check at
        // left - 1, 49 reads.
        sw.SetFocusFrameWidth(2);
        for (int32_t value : {0, 1})
        {
            sw.SetValue(value, false);
            sw.Update(true, false);
            // Points 1, 5 and 18 along the axis lie inside every zone's frame drawn at its place,
            // so each must show the frame of the current value.
            for (int along : {1, 5, 18})
                EXPECT_EQ(
                    FrameIndexOf(PixelOfLayer(left + (horizontal ? along : 3), 50 + (horizontal ? 3 : along))), value)
                    << (horizontal ? "horizontal " : "vertical ") << value << " at " << along;
        }
        EXPECT_EQ(PixelOfLayer(left - 1, 49), 0u) << "the margin is cleared";
        sw.Disable(false);
        sw.Update(true, false);
        // One pixel inside the corner, the disabled switch shows half opacity.
        EXPECT_NEAR(int(PixelOfLayer(left + 1, 51) >> 24), 0x80, 1) << "half opacity";
    }
}

// The keyboard focus needs a real editor window: a knob and an LED on a layer of an open editor.
class SkinnedFocusTest : public GdiplusTest
{
protected:
    // The editor opens on a host window before the layer is made on it, and the layer and controls
    // are made under COrvUiLock.
    void SetUp() override
    {
        GdiplusTest::SetUp();
        ASSERT_TRUE(m_strips.Make());
        m_host = MakeHostWindow();
        ASSERT_TRUE(m_editor.open(m_host));
        COrvUiLock lock;
        ASSERT_TRUE(m_layer.Create(0, 0, 200, 80, &m_editor));
        m_layer.Show(false);
        const COrvCtrlKnob::Layout knob = m_strips.KnobAt(20, 20);
        const COrvCtrlLed::Layout led = m_strips.LedAt(100, 20);
        ASSERT_TRUE(m_knob.Create(&knob, 'knob', 0));
        const COrvCtrlSlideSwitch::Layout slide{140, 20, 0, 0, &m_strips.switches, nullptr, 0, 0, 2, 0};
        ASSERT_TRUE(m_led.Create(&led, 'cled', 0));
        ASSERT_TRUE(m_slide.Create(&slide, 'slsw', 0));
        for (COrvControl* c : {static_cast<COrvControl*>(&m_knob), static_cast<COrvControl*>(&m_led),
                 static_cast<COrvControl*>(&m_slide)})
        {
            m_layer.AddControl(c, false);
            c->Show(false);
        }
    }
    // Controls and layer go under the lock first, then the editor and the host window, reversing
    // SetUp; PumpMessages drains what the destroyed window leaves queued.
    void TearDown() override
    {
        {
            COrvUiLock lock;
            m_knob.Destroy();
            m_led.Destroy();
            m_slide.Destroy();
            m_layer.Destroy();
        }
        m_editor.close();
        DestroyWindow(m_host);
        PumpMessages();
        OrvSystemCallsRestore();
    }
    // Pumps messages after the release so any focus change the click started has been handled
    // before the test reads it.
    void Click(COrvControl& c, int x, int y)
    {
        c.OnLButtonDown(g_pOrvMouse, x, y, 0);
        c.OnLButtonUp(g_pOrvMouse, x, y, 0);
        PumpMessages();
    }
    uint32_t Pixel(int x, int y) { return PixelAt(*m_layer.GetContext()->GetBitmap(), x, y); }

    SkinStrips m_strips;
    HWND m_host = nullptr;
    TickingEditor m_editor;
    COrvWindowLayer m_layer;
    CR4417FxCtrlKnob m_knob;
    CR4417FxCtrlLed m_led;
    CR4417FxCtrlSlideSwitch m_slide;
};

TEST_F(SkinnedFocusTest, PressTakesOrDropsTheKeyFocusAsThePanelChose)
{
    COrvUiLock lock;
    for (bool focusOnClick : {true, false})
    {
        // With focus on click, a click moves the focus to the clicked control; without it, the
        // click drops the knob's focus and the clicked control does not take it.
        m_knob.m_bFocusOnClick = m_led.m_bFocusOnClick = m_slide.m_bFocusOnClick = focusOnClick;
        m_knob.SetKeyFocus(0);
        PumpMessages();
        ASSERT_TRUE(m_knob.HasKeyFocus());
        Click(m_led, 2, 2);
        EXPECT_EQ(m_led.HasKeyFocus(), focusOnClick) << "focus on click " << focusOnClick;
        EXPECT_FALSE(m_knob.HasKeyFocus()) << "focus on click " << focusOnClick;
        Click(m_knob, 10, 10);
        EXPECT_EQ(m_knob.HasKeyFocus(), focusOnClick) << "focus on click " << focusOnClick;
        Click(m_slide, 3, 3);
        EXPECT_EQ(m_slide.HasKeyFocus(), focusOnClick) << "focus on click " << focusOnClick;
        EXPECT_FALSE(m_knob.HasKeyFocus()) << "focus on click " << focusOnClick;
    }
    m_knob.m_bFocusOnClick = true;
    m_knob.SetKeyFocus(0);
    PumpMessages();
    // Escape gives the focus back only where the click could have taken it, so focus on click is
    // set again first.
    m_knob.OnKeyDown(kKeyEscape, 0, 0);
    EXPECT_FALSE(m_knob.HasKeyFocus()) << "Escape gives back a focus taken by a click";
}

TEST_F(SkinnedFocusTest, FocusedKnobShowsCornerMarksUnlessItsColourIsZero)
{
    // Under the lock; the knob sits at 20, 20 with a 20 x 20 frame, so its right and bottom edges
    // are at 40.
    COrvUiLock lock;
    // The panels' margin (3) covers the marks, so a redraw without them leaves none behind.
    m_knob.SetFocusFrameWidth(3);
    m_knob.m_nFocusColor = 0xFFFF0000u;
    m_knob.SetKeyFocus(0);
    PumpMessages();
    ASSERT_TRUE(m_knob.HasKeyFocus());
    m_knob.Update(true, false);
    // Corner marks from (left - 2, top - 2) and (right + 2, bottom + 2).
    EXPECT_EQ(Pixel(18, 18), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20, 18), 0xFFFF0000u);
    EXPECT_EQ(Pixel(42, 42), 0xFFFF0000u);
    // A focus colour of zero draws no marks, and the margin of 3 is redrawn over them.
    m_knob.m_nFocusColor = 0;
    m_knob.Update(true, false);
    EXPECT_NE(Pixel(18, 18), 0xFFFF0000u);
}

}  // namespace
