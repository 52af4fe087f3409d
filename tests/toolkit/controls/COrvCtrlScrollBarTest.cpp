/*
 * Tests the scroll bar in both orientations, with points given along and across the bar and mapped
 * to control coordinates by X and Y. The bar is 78 pixels long, and two 9-pixel arrows leave a
 * 60-pixel track. An 8-pixel thumb then has a travel of 52, so value v of 120 puts the thumb at v
 * * 52 / 120. Tests cover hit testing, line and page steps on a press, auto-repeat timed by a fake
 * clock through the idle pass, thumb drags, the arrow frames drawn for each state, and refused
 * layouts.
 */
#include "toolkit/controls/COrvCtrlScrollBar.h"

#include "tests/support/FakeClock.h"
#include "tests/toolkit/controls/ControlTestSupport.h"
#include "base/OrvSystemCalls.h"

namespace
{
// The bar's corner on the layer, which Pixel adds to control coordinates.
const int kLeft = 134;
const int kTop = 1;
// The thumb is drawn in kLine and the page areas in kFill, so Pixel can tell the two apart.
const uint32_t kLine = 0xFFFFFFFFu;
const uint32_t kFill = 0xFF000080u;

// The program list's bar (0..120, page size 8, steps 1 and 7) with 9-pixel arrows, and its
// transpose: both have a 60-pixel track, an 8-pixel thumb and a travel of 52.
class ScrollBarTest : public OrientedControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        const bool vertical = Vertical();
        // Eight arrow frames in a strip, laid out to match the bar's orientation.
        ASSERT_TRUE(vertical ? MakeIndexedStrip(m_arrows, 13, 9, 8) : MakeIndexedStrip(m_arrows, 9, 13, 8));
        // Only the width, height and orientation flag depend on the orientation; the range 0..120,
        // page size 8 and steps 1 and 7 are the same in both.
        m_layout = COrvCtrlScrollBar::Layout{kLeft, kTop, vertical ? 13 : 78, vertical ? 78 : 13, &m_arrows, nullptr, 0,
            0, vertical ? 1 : 0, 0, 120, 8, 1, 7, kLine, 0, kFill, 0};
        // The clock the idle pass reads starts just before the 32-bit wrap.
        FakeClock::Install(0xFFFFFF00u);
        // Starting 256 ms before the wrap means a run of ticks crosses it, and unsigned DWORD
        // subtraction in IdleAfter still gives the true elapsed time.
        m_lastTick = FakeClock::now;
    }
    void TearDown() override
    {
        OrvSystemCallsRestore();
        ControlTest::TearDown();
    }
    // (along, across) on the bar's axis to control coordinates.
    int X(int along, int across = 6) const { return AlongX(along, across); }
    int Y(int along, int across = 6) const { return AlongY(along, across); }
    // Redraws before sampling, so the pixel shows the bar's current state.
    uint32_t Pixel(int along, int across = 6)
    {
        m_bar.Update(false, false);
        return PixelOfLayer(kLeft + X(along, across), kTop + Y(along, across));
    }
    // One idle pass: the time since the last one, read from the clock, goes to the bar's tick.
    void IdleAfter(DWORD ms)
    {
        FakeClock::now += ms;
        const DWORD now = OrvSystem().timeGetTime();
        // The bar gets the elapsed time, not the clock reading, so the wrap never shows as a jump.
        m_bar.OnTick(now - m_lastTick);
        m_lastTick = now;
    }
    COrvBmp m_arrows;
    COrvCtrlScrollBar::Layout m_layout{};
    COrvCtrlScrollBar m_bar;
    DWORD m_lastTick = 0;
};

TEST_P(ScrollBarTest, GeometryAndHitTestAlongTheBar)
{
    ASSERT_TRUE(m_bar.Create(&m_layout, 'scrl', 0));
    // 78 - 2 * 9 = 60 for the track; 60 - 8 = 52 for the travel.
    EXPECT_EQ(m_bar.GetTrack(), 60);
    EXPECT_EQ(m_bar.GetThumbSize(), 8);
    EXPECT_EQ(m_bar.GetTravel(), 52);
    m_bar.SetValue(60, true);
    // 60 * 52 / 120 = 26, so the thumb covers track pixels 26..33, which are bar pixels 35..43.
    EXPECT_EQ(m_bar.GetThumbPosition(), 26);
    using P = COrvCtrlScrollBar::Part;
    const struct
    {
        int along, across;
        P part;
    } cases[] = {{0, 6, P::kPartFirstArrow}, {8, 6, P::kPartFirstArrow}, {9, 6, P::kPartPageBefore},
        {34, 6, P::kPartPageBefore}, {35, 6, P::kPartThumb}, {43, 6, P::kPartThumb}, {44, 6, P::kPartPageAfter},
        {68, 6, P::kPartPageAfter}, {69, 6, P::kPartSecondArrow}, {77, 6, P::kPartSecondArrow}, {40, -1, P::kPartNone},
        {40, 13, P::kPartNone}, {0, 12, P::kPartFirstArrow}};
    // The expected parts follow from that layout: arrow 0..8, page-before 9..34, thumb 35..43,
    // page-after 44..68, arrow 69..77. An across of -1 or 13 falls outside the 13-pixel width.
    for (const auto& c : cases)
        EXPECT_EQ(m_bar.HitTest(X(c.along, c.across), Y(c.along, c.across)), c.part) << c.along << "," << c.across;
    // A maximum of 0 leaves no range, so the track no longer hit-tests but the arrows still do.
    m_bar.SetMax(0, true);
    EXPECT_EQ(m_bar.HitTest(X(40), Y(40)), P::kPartNone) << "no range: only the arrows";
    EXPECT_EQ(m_bar.HitTest(X(3), Y(3)), P::kPartFirstArrow);
}

TEST_P(ScrollBarTest, APressStepsByLineOrPageWithinTheRange)
{
    ASSERT_TRUE(CreatePlaced(m_bar, m_layout, 'scrl'));
    // Arrows step by 1 and page areas by 7, clamped to 0..120; a press at a limit or on the thumb
    // reports nothing but is still taken. For example, 3 - 7 is clamped to 0 and 115 + 7 to 120.
    const struct
    {
        int32_t value;
        int along;
        std::vector<int32_t> reports;
        bool taken;
    } cases[] = {{60, 3, {59}, true}, {60, 72, {61}, true}, {60, 20, {53}, true}, {60, 60, {67}, true},
        {60, 40, {}, true}, {0, 3, {}, true}, {120, 72, {}, true}, {3, 9, {0}, true}, {115, 68, {120}, true}};
    for (const auto& c : cases)
    {
        m_bar.SetValue(c.value, true);
        m_listener.events.clear();
        // Bar pixel 40 at the thumb's rest position 26 is on the thumb.
        EXPECT_EQ(m_bar.OnLButtonDown(g_pOrvMouse, X(c.along), Y(c.along), 0), c.taken) << c.value << "@" << c.along;
        EXPECT_EQ(m_listener.Values(), c.reports) << c.value << "@" << c.along;
        m_bar.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
        EXPECT_EQ(m_bar.GetPressedPart(), COrvCtrlScrollBar::kPartNone);
    }
    m_listener.events.clear();
    // Across 20 is beyond the 13-pixel width, so the press is not taken.
    EXPECT_FALSE(m_bar.OnLButtonDown(g_pOrvMouse, X(40, 20), Y(40, 20), 0)) << "beside the bar";
    m_bar.SetMax(0, true);
    EXPECT_FALSE(m_bar.OnLButtonDown(g_pOrvMouse, X(3), Y(3), 0)) << "no range";
    EXPECT_TRUE(m_listener.events.empty());
}

// The first loop holds the second arrow. The press itself reports once, so the count stays 1 until
// the first repeat and then grows by one each tick.
TEST_P(ScrollBarTest, AHeldPartRepeatsAfter500msThenWheneverMoreThan16msRanOut)
{
    ASSERT_TRUE(CreatePlaced(m_bar, m_layout, 'scrl'));
    // Ticks longer than 16 ms: one repeat at the first tick past 500 ms, then one every tick.
    const struct
    {
        DWORD tickMs;
        size_t firstRepeat;
    } cases[] = {{17, 30}, {100, 6}, {250, 3}, {501, 1}};
    for (const auto& c : cases)
    {
        m_bar.SetValue(60, true);
        m_listener.events.clear();
        ASSERT_TRUE(m_bar.OnLButtonDown(g_pOrvMouse, X(72), Y(72), 0));
        // Worked firstRepeat: 30 * 17 = 510, 6 * 100 = 600, 3 * 250 = 750; 500 exactly (5 ticks of
        // 100, 2 of 250) does not repeat yet.
        for (size_t tick = 1; tick <= c.firstRepeat + 2; ++tick)
        {
            IdleAfter(c.tickMs);
            // Ticks before the first repeat leave only the press's report; from that tick on, one
            // more report per tick.
            const size_t expected = tick < c.firstRepeat ? 1 : 2 + (tick - c.firstRepeat);
            EXPECT_EQ(m_listener.Values().size(), expected) << c.tickMs << " ms, tick " << tick;
        }
        m_bar.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
        const size_t released = m_listener.Values().size();
        // A full second of idle time after the release must add no report.
        IdleAfter(1000);
        EXPECT_EQ(m_listener.Values().size(), released) << "no repeat after the release";
    }
    // 16 ms ticks: the first repeat at 512 ms, then every second tick (16 ms ran out, not more).
    m_listener.events.clear();
    ASSERT_TRUE(m_bar.OnLButtonDown(g_pOrvMouse, X(3), Y(3), 0));
    std::vector<size_t> counts;
    for (int i = 0; i < 36; ++i)
    {
        IdleAfter(16);
        counts.push_back(m_listener.Values().size());
    }
    // counts[i] is taken after tick i + 1, so index 31 is tick 32, at 512 ms, the first repeat.
    // Indexes 33 and 35 are each 32 ms later.
    EXPECT_EQ(counts[30], 1u);
    EXPECT_EQ(counts[31], 2u);
    EXPECT_EQ(counts[32], 2u);
    EXPECT_EQ(counts[33], 3u);
    EXPECT_EQ(counts[35], 4u);
    EXPECT_EQ(m_listener.Values(), std::vector<int32_t>(4, 59)) << "the listener did not set the value back";
    // Losing the mouse capture must clear the press as a release would.
    g_pOrvMouse->ReleaseCapture();
    EXPECT_EQ(m_bar.GetPressedPart(), COrvCtrlScrollBar::kPartNone) << "the capture loss ends the press";
}

TEST_P(ScrollBarTest, ThumbDragReportsTheValueUnderTheThumbClamped)
{
    ASSERT_TRUE(CreatePlaced(m_bar, m_layout, 'scrl'));
    m_bar.SetValue(60, true);
    // The press lands 5 pixels into the thumb (bar pixel 40 against the thumb's start at 35), and
    // the drag keeps that grab offset.
    ASSERT_TRUE(m_bar.OnLButtonDown(g_pOrvMouse, X(40), Y(40), 0));
    EXPECT_EQ(m_bar.GetPressedPart(), COrvCtrlScrollBar::kPartThumb);
    // Thumb at 26 when pressed; travel 52 for 120 values.
    const struct
    {
        int along;
        int32_t value;
    } moves[] = {{50, 83}, {41, 62}, {14, 0}, {-300, 0}, {66, 120}, {900, 120}};
    // Worked values: a move to 50 shifts the thumb by 10 to 36, and 36 * 120 / 52 = 83.07, so 83;
    // 41 gives 27, so 62.3 and then 62. A thumb before 0 or past 52 clamps to 0 or 120. Across 40
    // is far off the bar, yet the drag follows.
    for (const auto& m : moves)
    {
        m_listener.events.clear();
        m_bar.OnMouseMove(g_pOrvMouse, X(m.along, 40), Y(m.along, 40), 0);
        EXPECT_EQ(m_listener.Values(), std::vector<int32_t>{m.value}) << m.along;
    }
    m_bar.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
    m_listener.events.clear();
    // After the release, moves no longer drag the thumb.
    m_bar.OnMouseMove(g_pOrvMouse, X(50), Y(50), 0);
    EXPECT_TRUE(m_listener.events.empty());
}

TEST_P(ScrollBarTest, DrawsArrowFramesForPressAndNoRangeAndTheThumb)
{
    ASSERT_TRUE(CreatePlaced(m_bar, m_layout, 'scrl'));
    m_bar.SetValue(60, true);
    // At rest the first arrow shows frame 0 and the second frame 4.
    EXPECT_EQ(FrameIndexOf(Pixel(4)), 0);
    EXPECT_EQ(FrameIndexOf(Pixel(73)), 4);
    EXPECT_EQ(Pixel(39), kLine) << "thumb";
    EXPECT_EQ(Pixel(20), kFill) << "page area";
    const struct
    {
        int along;
        int first;
        int second;
    } presses[] = {{4, 1, 4}, {73, 0, 5}, {20, 0, 4}};
    for (const auto& p : presses)
    {
        // A pressed arrow shows frame 1 (first) or 5 (second); a press in a page area changes
        // neither arrow.
        m_bar.OnLButtonDown(g_pOrvMouse, X(p.along), Y(p.along), 0);
        EXPECT_EQ(FrameIndexOf(Pixel(4)), p.first) << p.along;
        EXPECT_EQ(FrameIndexOf(Pixel(73)), p.second) << p.along;
        m_bar.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
        EXPECT_EQ(FrameIndexOf(Pixel(4)), 0);
        EXPECT_EQ(FrameIndexOf(Pixel(73)), 4);
    }
    // With no range, both arrows show their disabled frames (2 and 6) and the thumb is not drawn.
    m_bar.SetMax(0, true);
    m_bar.SetDirty(true);
    EXPECT_EQ(FrameIndexOf(Pixel(4)), 2);
    EXPECT_EQ(FrameIndexOf(Pixel(73)), 6);
    EXPECT_EQ(Pixel(39), kFill) << "no thumb without a range";
}

TEST_P(ScrollBarTest, CreationRefusesABadLayout)
{
    COrvBmp empty, short7;
    ASSERT_TRUE(MakeIndexedStrip(short7, 13, 1, 7));
    const struct
    {
        const char* what;
        COrvBmp* arrows;
        int32_t width, height, pageSize;
    } cases[] = {{"no arrows", nullptr, 13, 78, 8}, {"empty arrows", &empty, 13, 78, 8},
        {"under 8 rows", &short7, 13, 78, 8}, {"no width", &m_arrows, 0, 78, 8},
        {"negative height", &m_arrows, 13, -78, 8}, {"negative page size", &m_arrows, 13, 78, -128}};
    // Each case overrides the arrow strip, size and page size of a layout that is otherwise valid.
    ExpectBadLayoutsRefused(m_bar, 'scrl', m_layout, cases,
        [](auto& l, const auto& c)
        {
            l.arrows = c.arrows;
            l.width = c.width;
            l.height = c.height;
            l.pageSize = c.pageSize;
        });
}

// Runs every test once per orientation; the parameter sets what Vertical, X and Y return.
INSTANTIATE_TEST_SUITE_P(BothOrientations, ScrollBarTest, ::testing::ValuesIn(kBothOrientations), OrientationName);
}  // namespace
