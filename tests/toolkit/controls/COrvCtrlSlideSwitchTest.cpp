/*
 * Tests the slide switch in both orientations. The horizontal one is a separate subclass fed a row
 * strip, and the vertical one takes a column strip; both get zones 10 pixels long and 6 across,
 * one per position. Make builds a switch with width and height 0 in its layout, and the control
 * takes its size from the strip. Tests cover which position a point picks, which picks get
 * reported during a drag, which frame is drawn for a value, the disabled state and refused
 * layouts.
 */
#include "toolkit/controls/COrvCtrlSlideSwitch.h"

#include <memory>

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
// Points are given along the switch's axis at 3 pixels across, the middle of its 6-pixel depth.
class SlideSwitchTest : public OrientedControlTest
{
protected:
    // A switch of `positions` positions, each zone 10 pixels long along its axis and 6 across.
    std::unique_ptr<COrvCtrlSlideSwitch> Make(int positions)
    {
        // Horizontal switches use the subclass with a row strip; vertical ones use the base class
        // with a column strip.
        const bool horizontal = !Vertical();
        std::unique_ptr<COrvCtrlSlideSwitch> control;
        if (horizontal)
        {
            EXPECT_TRUE(MakeIndexedRow(m_strip, 10 * positions, 6, positions));
            control = std::make_unique<COrvCtrlHorizontalSlideSwitch>();
        }
        else
        {
            EXPECT_TRUE(MakeIndexedStrip(m_strip, 6, 10 * positions, positions));
            control = std::make_unique<COrvCtrlSlideSwitch>();
        }
        // A width and height of 0: the test below checks the control takes 6 by 10 * positions
        // from the strip.
        const COrvCtrlSlideSwitch::Layout layout{100, 50, 0, 0, &m_strip, nullptr, 0, 0, positions, 0};
        EXPECT_TRUE(control->Create(&layout, 'slsw', 0));
        return control;
    }
    // (along, across) in the switch's own axis to control coordinates.
    void Press(COrvCtrlSlideSwitch& c, int along) { c.OnLButtonDown(g_pOrvMouse, X(along), Y(along), 0); }
    void Move(COrvCtrlSlideSwitch& c, int along) { c.OnMouseMove(g_pOrvMouse, X(along), Y(along), 0); }
    int X(int along) const { return AlongX(along, 3); }
    int Y(int along) const { return AlongY(along, 3); }
    // Redraws, then samples the layer at the switch's corner (100, 50) plus the point along its
    // axis.
    int FrameShown(COrvCtrlSlideSwitch& c, int along)
    {
        c.Update(false, false);
        return FrameIndexOf(PixelOfLayer(100 + X(along), 50 + Y(along)));
    }
    COrvBmp m_strip;
};

TEST_P(SlideSwitchTest, PicksTheZoneAlongItsAxisTheFirstZoneHighest)
{
    const struct
    {
        int positions;
        int along;
        int32_t picked;
    } cases[] = {{2, 0, 1}, {2, 9, 1}, {2, 10, 0}, {2, 19, 0}, {2, -1, 1}, {2, 25, 0}, {2, -30, 1}, {3, 0, 2},
        {3, 9, 2}, {3, 10, 1}, {3, 19, 1}, {3, 20, 0}, {3, 29, 0}};
    // The first zone from the start picks the highest position, so with 3 positions pixels 0..9
    // pick 2 and 20..29 pick 0. Points before the start pick the highest and points past the end
    // pick 0.
    for (const auto& c : cases)
    {
        auto control = Make(c.positions);
        EXPECT_EQ(control->GetLayout().width, Vertical() ? 6 : 10 * c.positions);
        EXPECT_EQ(control->GetLayout().height, Vertical() ? 10 * c.positions : 6);
        EXPECT_EQ(control->PickPosition(X(c.along), Y(c.along)), c.picked) << c.positions << " at " << c.along;
    }
}

TEST_P(SlideSwitchTest, ReportsOnlyPicksThatDifferFromItsValue)
{
    auto control = Make(2);
    Place(*control);
    // Pixel 15 is in the zone for position 0, which equals the switch's value 0, so only the
    // gesture's begin is reported.
    Press(*control, 15);
    EXPECT_EQ(m_listener.events, (Events{{"begin", 0}})) << "value 0 picked again";
    // The move to 5 picks 1 and is reported. The move to 25 picks 0, which is not reported: the
    // listener never set the value to 1, so 0 still matches the stored value.
    Move(*control, 5);
    Move(*control, 25);
    control->OnLButtonUp(g_pOrvMouse, 0, 0, 0);
    EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", 1}, {"end", 0}}));
    m_listener.events.clear();
    // After the release the switch no longer has the capture, so moves report nothing.
    Move(*control, 5);
    EXPECT_TRUE(m_listener.events.empty()) << "a move without the capture";
}

TEST_P(SlideSwitchTest, DrawsTheFrameOfItsValue)
{
    auto control = Make(3);
    Place(*control);
    for (int32_t value : {2, 0, 1, 9})
    {
        control->SetValue(value, true);
        // A value past the last position is drawn as the last frame: 9 shows frame 2 with 3
        // positions.
        const int expected = value > 2 ? 2 : value;
        // Points in every zone show the same frame, since the whole switch draws one frame for its
        // value.
        for (int along : {1, 15, 28})
            EXPECT_EQ(FrameShown(*control, along), expected) << value << " at " << along;
    }
    // Disabled, the switch draws at half alpha and refuses presses.
    control->Disable(true);
    control->Update(false, false);
    EXPECT_NEAR(int(PixelOfLayer(100 + X(1), 50 + Y(1)) >> 24), 0x80, 1) << "half opacity";
    EXPECT_FALSE(control->OnLButtonDown(g_pOrvMouse, X(1), Y(1), 0));
}

TEST_P(SlideSwitchTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    auto control = Make(2);
    // Destroyed first so the helper can call Create on the same object again for each case.
    control->Destroy();
    const StripCase cases[] = {{"no strip", nullptr, 2}, {"empty strip", &empty, 2}, {"no positions", &m_strip, 0},
        {"negative positions", &m_strip, -2}, {"more positions than pixels", &m_strip, 41}};
    // SpoilStrip puts each case's strip and position count into an empty layout.
    ExpectBadLayoutsRefused(*control, 'slsw', COrvCtrlSlideSwitch::Layout{}, cases, SpoilStrip);
}

// Runs every test once per orientation.
INSTANTIATE_TEST_SUITE_P(BothOrientations, SlideSwitchTest, ::testing::ValuesIn(kBothOrientations), OrientationName);
}  // namespace
