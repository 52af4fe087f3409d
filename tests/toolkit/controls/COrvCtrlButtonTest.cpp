/*
 * Tests the strip button. A report comes only when a captured press is released over the button.
 * Leaving the button during a press changes the shown frame from 3 to 2, and coming back restores
 * 3. Losing the capture clicks nothing, values clamp to the two states, and bad layouts make
 * Create fail.
 */
#include "toolkit/controls/COrvCtrlButton.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
class ButtonTest : public StripControlTest<COrvCtrlButton>
{
protected:
    // A strip of four 20 x 10 frames and a layout at (60, 40) with two states. The width and
    // height are left at 0 and are found from the strip, as the first test checks.
    void SetUp() override { UseStrip(20, 10, 4, {60, 40, 0, 0, &m_strip, nullptr, 0, 0, 2, 0}, 65, 45); }
};

TEST_F(ButtonTest, ClicksOnlyWhenReleasedOverIt)
{
    ASSERT_TRUE(m_control.Create(&m_layout, 'butn', 0));
    EXPECT_EQ(m_control.GetLayout().height, 10) << "the size found is written into the copy";
    Place(m_control);
    m_control.SetValue(1, true);
    struct Point
    {
        int x, y;
    };
    const struct
    {
        const char* what;
        std::vector<Point> moves;
        int frameBeforeRelease;
        Events reports;
    } cases[] = {
        {"press and release", {}, 3, {{"value", 1}}},
        {"moved out", {{25, 5}}, 2, {}},
        {"moved out above", {{5, -1}}, 2, {}},
        {"moved out and back", {{25, 5}, {19, 9}}, 3, {{"value", 1}}},
    };
    for (const auto& c : cases)
    {
        m_listener.events.clear();
        EXPECT_TRUE(m_control.OnLButtonDown(g_pOrvMouse, 5, 5, 0)) << c.what;
        EXPECT_TRUE(m_listener.events.empty()) << "nothing on the press: " << c.what;
        for (const Point& p : c.moves)
            EXPECT_TRUE(m_control.OnMouseMove(g_pOrvMouse, p.x, p.y, 0));
        EXPECT_EQ(FrameShown(), c.frameBeforeRelease) << c.what;
        const Point end = c.moves.empty() ? Point{5, 5} : c.moves.back();
        EXPECT_TRUE(m_control.OnLButtonUp(g_pOrvMouse, end.x, end.y, 0)) << c.what;
        EXPECT_EQ(m_listener.events, c.reports) << c.what;
        EXPECT_EQ(FrameShown(), 2) << c.what;
        // Every release, over the button or not, gives the mouse capture back.
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    }
    // The capture was released by the previous gesture, so this release is not the button's.
    EXPECT_FALSE(m_control.OnLButtonUp(g_pOrvMouse, 5, 5, 0)) << "a release without the capture";
}

TEST_F(ButtonTest, ACaptureLostOnTheWayClicksNothing)
{
    ASSERT_TRUE(CreatePlaced(m_control, m_layout, 'butn'));
    m_control.OnLButtonDown(g_pOrvMouse, 5, 5, 0);
    // Losing the capture mid-press clears the pressed state, so the later release reports nothing.
    g_pOrvMouse->ReleaseCapture();
    EXPECT_FALSE(m_control.IsPressed());
    EXPECT_FALSE(m_control.OnLButtonUp(g_pOrvMouse, 5, 5, 0));
    EXPECT_TRUE(m_listener.events.empty());
}

TEST_F(ButtonTest, ValuesClampToItsStates)
{
    ASSERT_TRUE(m_control.Create(&m_layout, 'butn', 0));
    // INT32_MIN and INT32_MAX must clamp to 0 and 1 like any other value.
    for (int32_t v : {-3, 0, 1, 9, INT32_MIN, INT32_MAX})
    {
        m_control.SetValue(v, true);
        EXPECT_EQ(m_control.GetValue(), v < 0 ? 0 : (v > 1 ? 1 : v)) << v;
    }
}

TEST_F(ButtonTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    const struct
    {
        const char* what;
        COrvBmp* strip;
        int32_t states;
        int32_t width;
    } cases[] = {{"no strip", nullptr, 1, 0}, {"empty strip", &empty, 1, 0}, {"no states", &m_strip, 0, 0},
        {"negative states", &m_strip, -7, 0}, {"negative width", &m_strip, 1, -4}};
    // Each case writes its strip, state count and width into the layout before creation is
    // expected to fail.
    ExpectBadLayoutsRefused(m_control, 'butn', m_layout, cases,
        [](auto& l, const auto& c)
        {
            l.strip = c.strip;
            l.count = c.states;
            l.width = c.width;
        });
}
}  // namespace
