/*
 * Tests the two-state push switch drawn from a four-frame strip, where the frame is twice the
 * value plus one while pressed. A mouse press reports the value with kPressBit set, and the
 * release reports it again without the bit, between begin and end events. A space typed while
 * focused reports one press unless a mouse gesture is under way or the key is a repeat. Key-downs
 * and key repeats are never handled. Further tests cover press-bit values, the disabled state and
 * refused layouts.
 */
#include "toolkit/controls/COrvCtrlSwitch.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
// StripControlTest provides the strip, layout, listener and FrameShown helpers used below.
class SwitchTest : public StripControlTest<COrvCtrlSwitch>
{
protected:
    // A 40,20 layout with 2 states; the strip and the sampled point (45, 23) come from UseStrip's
    // arguments.
    void SetUp() override { UseStrip(12, 8, 4, {40, 20, 0, 0, &m_strip, nullptr, 0, 0, 2, 0}, 45, 23); }
};

TEST_F(SwitchTest, PressShowsThePressedFrameAndReportsThePressBitUntilRelease)
{
    // The control's height is taken from one strip frame, 8 pixels.
    ASSERT_TRUE(m_control.Create(&m_layout, 'swch', 0));
    EXPECT_EQ(OrvRectHeight(m_control.GetRect()), 8);
    Place(m_control);
    const struct
    {
        int32_t value;
        int released;
        int pressed;
    } cases[] = {{0, 0, 1}, {1, 2, 3}};
    // Value 0 shows frames 0 and 1, value 1 shows frames 2 and 3.
    for (const auto& c : cases)
    {
        m_control.SetValue(c.value, true);
        EXPECT_EQ(FrameShown(), c.released);
        m_listener.events.clear();
        EXPECT_TRUE(m_control.OnLButtonDown(g_pOrvMouse, 2, 2, 0));
        EXPECT_EQ(FrameShown(), c.pressed);
        // A press reports the current value with the press bit, after the gesture's begin.
        EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", c.value | kPressBit}}));
        m_listener.events.clear();
        EXPECT_TRUE(m_control.OnLButtonUp(g_pOrvMouse, 2, 2, 0));
        // The first release ended the capture, so a second one is refused and reports nothing.
        EXPECT_FALSE(m_control.OnLButtonUp(g_pOrvMouse, 2, 2, 0)) << "a release without the capture";
        EXPECT_EQ(FrameShown(), c.released);
        EXPECT_EQ(m_listener.events, (Events{{"value", c.value}, {"end", 0}}));
    }
}

TEST_F(SwitchTest, AValueWithThePressBitShowsThePressedLookOfTheMinimum)
{
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'swch'));
    // A value carrying the press bit draws the pressed frame of value 0 whatever its low bits are,
    // and 5 draws as the highest state.
    ExpectValuesShown({{kPressBit | 1, 0, 1}, {1, 1, 2}, {kPressBit, 0, 1}, {5, 1, 2}, {0, 0, 0}});
}

TEST_F(SwitchTest, KeysOnlySpaceReportsAPressAndNotDuringAMouseGesture)
{
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'swch'));
    m_control.SetValue(1, true);
    const struct
    {
        const char* what;
        int character;
        bool dragging;
        Events reports;
    } cases[] = {
        {"space", ' ', false, {{"value", 1 | kPressBit}}},
        {"space while pressed with the mouse", ' ', true, {}},
        {"another character", 'a', false, {}},
        {"Enter", '\r', false, {}},
    };
    for (const auto& c : cases)
    {
        if (c.dragging)
            m_control.OnLButtonDown(g_pOrvMouse, 1, 1, 0);
        m_listener.events.clear();
        // The key-focus path a focused switch is driven by; the switch never consumes the key.
        EXPECT_FALSE(m_control.OnKeyFocusChar(nullptr, c.character, 0)) << c.what;
        // Only a space outside a mouse gesture reports, and it reports the press bit alone, with
        // no release.
        EXPECT_EQ(m_listener.events, c.reports) << c.what;
        if (c.dragging)
            m_control.OnLButtonUp(g_pOrvMouse, 1, 1, 0);
    }
    // A held space makes its character again with every repeat (bit 30 of the key data: the
    // key was down): the switch was pressed once, by the first.
    m_listener.events.clear();
    EXPECT_FALSE(m_control.OnKeyFocusChar(nullptr, ' ', LPARAM{1} | (LPARAM{1} << 30)));
    EXPECT_TRUE(m_listener.events.empty()) << "a repeated space";
    // Held keys do not repeat a switch: key-downs and repeats are not its own.
    m_listener.events.clear();
    // Space and the arrow keys give neither key-down nor key-repeat reports.
    for (KeyCode key : {kKeySpace, kKeyUp, kKeyDown, kKeyLeft, kKeyRight})
    {
        EXPECT_FALSE(m_control.OnKeyFocusKeyDown(nullptr, key, 0, 0)) << key;
        EXPECT_FALSE(m_control.OnKeyFocusKeyRepeat(nullptr, key, 0, 0)) << key;
    }
    EXPECT_TRUE(m_listener.events.empty());
}

TEST_F(SwitchTest, DisabledItRefusesPressesAndDrawsFaded)
{
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'swch'));
    m_control.Disable(true);
    // A disabled switch refuses the press and reports nothing, and draws at half alpha.
    EXPECT_FALSE(m_control.OnLButtonDown(g_pOrvMouse, 2, 2, 0));
    EXPECT_TRUE(m_listener.events.empty());
    m_control.Update(false, false);
    EXPECT_NEAR(int(PixelOfLayer(45, 23) >> 24), 0x80, 1) << "half opacity";
}

TEST_F(SwitchTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const StripCase cases[] = {{"no strip", nullptr, 2}, {"empty strip", &empty, 2}, {"no states", &m_strip, 0},
        {"negative states", &m_strip, -1}, {"more frames than rows", &m_strip, 17},
        {"overflowing", &m_strip, INT32_MAX}};
    // States must be positive and fit the strip's rows; INT32_MAX must be refused too, not
    // overflow the frame arithmetic.
    ExpectBadLayoutsRefused(m_control, 'swch', m_layout, cases, SpoilStrip);
}
}  // namespace
