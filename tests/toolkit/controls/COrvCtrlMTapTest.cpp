/*
 * Tests the multi-tap control, where each tap sits on a half ring around (57, 54): pan sets its
 * angle from the left end (pan 0) through straight up (0.5) to the right end (1), and level sets
 * its radius from 17 pixels (level 0) to 51 pixels (level 1). PositionOf and PanLevelAt convert
 * between the two. The fixture parks taps 1-3 at the ring's far left so presses near (57, 20)
 * reach tap 0 only. Press, drag and release tests read the changes the recorder collects: a pick
 * on the press, then pan/level reports clamped to 0..1. Other tests cover FindTapAt's reach, Data
 * outside the ranges, how taps are drawn and refused layouts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/toolkit/controls/GraphTestSupport.h"
#include "toolkit/controls/COrvCtrlMTap.h"

namespace
{

// Sends one Data record of the given kind to tap `tap`; v2 defaults to 0 for kinds that use only
// v1, such as kSelect.
void Set(COrvCtrlMTap& view, int32_t type, int32_t tap, float v1, float v2 = 0.0f)
{
    COrvCtrlMTap::Data d{type, tap, v1, v2};
    view.SetData(&d, true);
}

// The graph fixture exposes the control as m_control and the recorded changes as
// m_recorder.changes; m_view only renames m_control.
class MTapTest : public GraphControlTest<COrvCtrlMTap>
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceGraph(PanelView(), 'mtap'));
        // Taps 1-3 at the far left, out of the way; tap 0 at (57, 20).
        for (int tap = 1; tap < 4; ++tap)
            Set(m_view, COrvCtrlMTap::Data::kPanLevel, tap, 0.0f, 1.0f);
    }
    // A reference, so calls through m_view act on the fixture's own control.
    COrvCtrlMTap& m_view = m_control;
};

// Worked numbers: a radius of 17 + level * 34 straight up gives 54 - 34 = 20 at level 0.5 and 54 -
// 51 = 3 at level 1, while pan 0 and 1 lie on the centre line at 57 - 17 = 40 and 57 + 51 = 108.
TEST_F(MTapTest, PanAndLevelPlaceATapOnTheHalfRing)
{
    struct Case
    {
        float pan, level, x, y;
    } cases[] = {
        {0.5f, 0.5f, 57.0f, 20.0f}, {0.0f, 0.0f, 40.0f, 54.0f}, {1.0f, 1.0f, 108.0f, 54.0f}, {0.5f, 1.0f, 57.0f, 3.0f}};
    for (const Case& c : cases)
    {
        float x, y;
        m_view.PositionOf(c.pan, c.level, x, y);
        EXPECT_NEAR(x, c.x, 1e-4) << c.pan << "/" << c.level;
        EXPECT_NEAR(y, c.y, 1e-4) << c.pan << "/" << c.level;
        float pan, level;
        // Converting the position back must return the same pan and level, so the two methods are
        // checked as inverses.
        m_view.PanLevelAt(x, y, pan, level);
        EXPECT_NEAR(pan, c.pan, 1e-5);
        EXPECT_NEAR(level, c.level, 1e-5);
    }
}

TEST_F(MTapTest, PressesAndDragsReportPanAndLevelInsideTheirRanges)
{
    // A NaN in pan or level means that value goes unchecked; together with an empty move list, the
    // NaN pattern chooses which branch below checks the case.
    struct Case
    {
        const char* what;
        int pressX, pressY;
        std::vector<std::pair<int, int>> moves;
        ModifierKeys modifiers;
        float pan, level;  // of the last report; NaN: no report
    } cases[] = {
        {"8 px off grabs; the tap stays where it is", 57, 12, {}, 0, NAN, NAN},
        {"9 px off does not", 57, 11, {}, 0, std::nanf(""), 0},
        {"below the centre line, left: pan 0", 57, 20, {{10, 60}}, 0, 0.0f, NAN},
        {"below the centre line, right: pan 1", 57, 20, {{110, 70}}, 0, 1.0f, NAN},
        {"at the centre: level 0", 57, 20, {{57, 54}}, 0, NAN, 0.0f},
        {"beyond the outer radius: level 1", 57, 20, {{57, -100}}, 0, 0.5f, 1.0f},
        {"Shift: a tenth of the pointer's way", 57, 20, {{57, 10}}, kModifierShift, 0.5f, 0.5f + 1.0f / 34.0f},
    };
    for (const Case& c : cases)
    {
        m_recorder.changes.clear();
        // Each case starts with tap 0 back at (57, 20), since the previous case's drag moved it.
        Set(m_view, COrvCtrlMTap::Data::kPanLevel, 0, 0.5f, 0.5f);
        m_view.OnLButtonDown(g_pOrvMouse, c.pressX, c.pressY, c.modifiers);
        for (const auto& m : c.moves)
            m_view.OnMouseMove(g_pOrvMouse, m.first, m.second, c.modifiers);
        if (std::isnan(c.pan) && std::isnan(c.level) && c.moves.empty())
        {
            // Both NaN and no moves: the press landed within reach, so only the pick is reported
            // and tap 0 stays dragged until the release.
            ASSERT_EQ(m_recorder.changes.size(), 1u) << c.what;
            EXPECT_EQ(m_recorder.changes[0].type, GraphChange::kPicked) << c.what;
            EXPECT_EQ(m_view.GetDraggedIndex(), 0) << c.what;
        }
        else if (std::isnan(c.pan) && c.moves.empty())
        {
            // Pan NaN with a level and no moves: the press missed, so nothing is reported and no
            // tap is dragged.
            EXPECT_TRUE(m_recorder.changes.empty()) << c.what;
            EXPECT_EQ(m_view.GetDraggedIndex(), -1) << c.what;
        }
        else
        {
            // Otherwise the last report gives the drag's result. Shift case: the pointer moves 10
            // pixels up, a tenth is 1 pixel, and one pixel of radius is 1/34 of level.
            ASSERT_FALSE(m_recorder.changes.empty()) << c.what;
            const GraphChange& last = m_recorder.changes.back();
            EXPECT_EQ(last.type, GraphChange::kPanLevel) << c.what;
            EXPECT_EQ(last.index, 0) << c.what;
            if (!std::isnan(c.pan))
            {
                EXPECT_NEAR(last.value1, c.pan, 1e-5) << c.what;
            }
            if (!std::isnan(c.level))
            {
                EXPECT_NEAR(last.value2, c.level, 1e-5) << c.what;
            }
        }
        // Every report, the pick included, must keep both values inside 0..1, even when the
        // pointer is past the centre or outside the ring.
        for (const GraphChange& ch : m_recorder.changes)
            EXPECT_TRUE(ch.value1 >= 0 && ch.value1 <= 1 && ch.value2 >= 0 && ch.value2 <= 1) << c.what;
        // Releasing must end the drag whatever the case did.
        m_view.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
        EXPECT_EQ(m_view.GetDraggedIndex(), -1) << c.what;
    }
}

// A press on a tap picks it and moves nothing; the drag moves the tap by the pointer's motion
// from the press, so a press beside the tap keeps its offset, and a move to the same pixel
// reports nothing.
TEST_F(MTapTest, APressPicksATapAndADragKeepsTheGrabOffset)
{
    // Presses on the tap's centre, 8 pixels above it and at an offset on both axes.
    const struct
    {
        int pressX, pressY;
    } presses[] = {{57, 20}, {57, 12}, {63, 25}};
    for (const auto& p : presses)
    {
        m_recorder.changes.clear();
        m_view.OnLButtonDown(g_pOrvMouse, p.pressX, p.pressY, 0);
        m_view.OnMouseMove(g_pOrvMouse, p.pressX, p.pressY, 0);
        ASSERT_EQ(m_recorder.changes.size(), 1u) << p.pressX << "," << p.pressY;
        EXPECT_EQ(m_recorder.changes[0].type, GraphChange::kPicked);
        m_view.OnMouseMove(g_pOrvMouse, p.pressX + 3, p.pressY - 1, 0);
        ASSERT_EQ(m_recorder.changes.size(), 2u);
        float x, y, pan, level;
        // The expected values come from moving the (0.5, 0.5) position by the pointer's (3, -1)
        // motion, so they do not depend on where beside the tap the press landed.
        m_view.PositionOf(0.5f, 0.5f, x, y);
        m_view.PanLevelAt(x + 3.0f, y - 1.0f, pan, level);
        EXPECT_FLOAT_EQ(m_recorder.changes[1].value1, pan);
        EXPECT_FLOAT_EQ(m_recorder.changes[1].value2, level);
        m_view.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
    }
}

TEST_F(MTapTest, FindTapAtReachesTheMarkerSizeOnly)
{
    // 5 pixels above the tap's centre still finds it and 6 do not, although a press reaches 8
    // pixels, as the drag test shows.
    EXPECT_EQ(m_view.FindTapAt(57, 15), 0);
    EXPECT_EQ(m_view.FindTapAt(57, 14), -1);
    // Index 4 is past the four taps, so the selection stays at -1.
    Set(m_view, COrvCtrlMTap::Data::kSelect, 4, 0.0f);
    EXPECT_EQ(m_view.GetSelectedIndex(), -1) << "indexes outside the taps change nothing";
    // A NaN pan is stored as 0 and a level of 7 is clamped to 1.
    Set(m_view, COrvCtrlMTap::Data::kPanLevel, 0, std::nanf(""), 7.0f);
    EXPECT_EQ(m_view.GetTap(0)->pan, 0.0f);
    EXPECT_EQ(m_view.GetTap(0)->level, 1.0f);
}

TEST_F(MTapTest, TheSelectedTapIsASolidDotTheOthersRings)
{
    m_view.Update(true, false);
    // The graph sits at (221, 5) on the layer, so this samples tap 0's centre; a zero alpha there
    // means the ring leaves its centre unpainted.
    EXPECT_EQ(PixelOfLayer(221 + 57, 5 + 20) >> 24, 0u) << "a ring of radius 2.5 is hollow";
    EXPECT_GT(PixelOfLayer(221 + 57, 5 + 20 - 2) >> 24, 0u) << "on the ring";
    Set(m_view, COrvCtrlMTap::Data::kSelect, 0, 0.0f);
    m_view.Update(false, false);
    // Once tap 0 is selected, the same centre pixel must be painted in the fill colour.
    EXPECT_EQ(PixelOfLayer(221 + 57, 5 + 20), 0xFFAFEDFCu) << "radius 1.5 with a 5-pixel pen";
}

TEST_F(MTapTest, BadLayoutsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(COrvCtrlMTap::Layout&)> spoil;
    } cases[] = {
        {"no width", [](COrvCtrlMTap::Layout& l) { l.width = 0; }},
        {"no height", [](COrvCtrlMTap::Layout& l) { l.height = 0; }},
        {"negative tap count", [](COrvCtrlMTap::Layout& l) { l.tapCount = -1; }},
        {"too many taps", [](COrvCtrlMTap::Layout& l) { l.tapCount = COrvCtrlMTap::kMaxTaps + 1; }},
        {"radii equal", [](COrvCtrlMTap::Layout& l) { l.outerRadius = l.innerRadius; }},
        {"negative inner radius", [](COrvCtrlMTap::Layout& l) { l.innerRadius = -1.0f; }},
        {"no marker size", [](COrvCtrlMTap::Layout& l) { l.markerSize = 0.0f; }},
        {"negative hit distance", [](COrvCtrlMTap::Layout& l) { l.hitDistance = -1.0f; }},
        {"NaN centre", [](COrvCtrlMTap::Layout& l) { l.centreX = std::nanf(""); }},
    };
    COrvCtrlMTap view;
    // Each case spoils one field of a layout that is otherwise valid, so each refusal comes from
    // that one field.
    ExpectBadLayoutsRefused(view, 'mtap', PanelView(), cases, [](auto& l, const Case& c) { c.spoil(l); });
}

}  // namespace
