#include "toolkit/controls/COrvCtrlSwitch.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace {
using Events = std::vector<RecordingListener::Event>;
const int32_t kPressed = INT32_MIN;

class SwitchTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, 12, 8, 4));
        m_layout = COrvCtrlSwitch::Layout{40, 20, 0, 0, &m_strip, nullptr, 0, 0, 2, 0};
    }
    int FrameShown()
    {
        m_switch.Update(false, false);
        return FrameIndexOf(PixelOfLayer(45, 23));
    }
    COrvBmp m_strip;
    COrvCtrlSwitch::Layout m_layout{};
    COrvCtrlSwitch m_switch;
};

TEST_F(SwitchTest, PressShowsThePressedFrameAndReportsThePressBitUntilRelease)
{
    ASSERT_TRUE(m_switch.Create(&m_layout, 'swch', 0));
    EXPECT_EQ(OrvRectHeight(m_switch.GetRect()), 8);
    Place(m_switch);
    const struct { int32_t value; int released; int pressed; } cases[] = {{0, 0, 1}, {1, 2, 3}};
    for (const auto& c : cases) {
        m_switch.SetValue(c.value, true);
        EXPECT_EQ(FrameShown(), c.released);
        m_listener.events.clear();
        EXPECT_TRUE(m_switch.OnLButtonDown(g_pOrvMouse, 2, 2, 0));
        EXPECT_EQ(FrameShown(), c.pressed);
        EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", c.value | kPressed}}));
        m_listener.events.clear();
        EXPECT_TRUE(m_switch.OnLButtonUp(g_pOrvMouse, 2, 2, 0));
        EXPECT_FALSE(m_switch.OnLButtonUp(g_pOrvMouse, 2, 2, 0)) << "a release without the capture";
        EXPECT_EQ(FrameShown(), c.released);
        EXPECT_EQ(m_listener.events, (Events{{"value", c.value}, {"end", 0}}));
    }
}

TEST_F(SwitchTest, AValueWithThePressBitShowsThePressedLookOfTheMinimum)
{
    ASSERT_TRUE(m_switch.Create(&m_layout, 'swch', 0));
    Place(m_switch);
    const struct { uint32_t set; int32_t value; int frame; } cases[] = {
        {0x80000001u, 0, 1}, {1, 1, 2}, {0x80000000u, 0, 1}, {5, 1, 2}, {0, 0, 0}};
    for (const auto& c : cases) {
        m_switch.SetValue(int32_t(c.set), true);
        EXPECT_EQ(m_switch.GetValue(), c.value) << std::hex << c.set;
        EXPECT_EQ(FrameShown(), c.frame) << std::hex << c.set;
    }
}

TEST_F(SwitchTest, KeysOnlySpaceReportsAPressAndNotDuringAMouseGesture)
{
    ASSERT_TRUE(m_switch.Create(&m_layout, 'swch', 0));
    Place(m_switch);
    m_switch.SetValue(1, true);
    const struct { const char* what; int character; bool dragging; Events reports; } cases[] = {
        {"space", ' ', false, {{"value", 1 | kPressed}}},
        {"space while pressed with the mouse", ' ', true, {}},
        {"another character", 'a', false, {}},
        {"Enter", '\r', false, {}},
    };
    for (const auto& c : cases) {
        if (c.dragging)
            m_switch.OnLButtonDown(g_pOrvMouse, 1, 1, 0);
        m_listener.events.clear();
        // The key-focus path a focused switch is driven by; the switch never consumes the key.
        EXPECT_FALSE(m_switch.OnKeyFocusChar(nullptr, c.character, 0)) << c.what;
        EXPECT_EQ(m_listener.events, c.reports) << c.what;
        if (c.dragging)
            m_switch.OnLButtonUp(g_pOrvMouse, 1, 1, 0);
    }
    // Held keys do not repeat a switch: key-downs and repeats are not its own.
    m_listener.events.clear();
    for (KeyCode key : {kKeySpace, kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) {
        EXPECT_FALSE(m_switch.OnKeyFocusKeyDown(nullptr, key, 0, 0)) << key;
        EXPECT_FALSE(m_switch.OnKeyFocusKeyRepeat(nullptr, key, 0, 0)) << key;
    }
    EXPECT_TRUE(m_listener.events.empty());
}

TEST_F(SwitchTest, DisabledItRefusesPressesAndDrawsFaded)
{
    ASSERT_TRUE(m_switch.Create(&m_layout, 'swch', 0));
    Place(m_switch);
    m_switch.Disable(true);
    EXPECT_FALSE(m_switch.OnLButtonDown(g_pOrvMouse, 2, 2, 0));
    EXPECT_TRUE(m_listener.events.empty());
    m_switch.Update(false, false);
    EXPECT_NEAR(int(PixelOfLayer(45, 23) >> 24), 0x80, 1) << "half opacity";
}

TEST_F(SwitchTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const struct { const char* what; COrvBmp* strip; int32_t states; } cases[] = {
        {"no strip", nullptr, 2}, {"empty strip", &empty, 2}, {"no states", &m_strip, 0},
        {"negative states", &m_strip, -1}, {"more frames than rows", &m_strip, 17}, {"overflowing", &m_strip, INT32_MAX}};
    EXPECT_FALSE(m_switch.Create(nullptr, 'swch', 0));
    for (const auto& c : cases) {
        COrvCtrlSwitch::Layout layout = m_layout;
        layout.strip = c.strip;
        layout.count = c.states;
        EXPECT_FALSE(m_switch.Create(&layout, 'swch', 0)) << c.what;
        EXPECT_FALSE(m_switch.IsCreated()) << c.what;
    }
}
}  // namespace
