/*
 * Checks the horizontal fader. The tests cover where its cap sits for a value, that a redraw
 * clears every row the cap covered, and how presses and drags are reported: coarse, fine with
 * Shift, a jump when clicking beside the cap, and clamping at the ends. They also cover closing an
 * edit when capture is lost, Ctrl-click to the listener's default, and refusal of bad layouts. The
 * fader only reports values to its listener, as begin, value and end events, and never sets its
 * own value while dragging. The cap is filled with frame 7 and the background with frame 3, so a
 * frame index read from the layer shows which one is drawn.
 */
#include "toolkit/controls/COrvCtrlHorizontalFader.h"

#include "tests/toolkit/controls/ControlTestSupport.h"

namespace
{
const int kLeft = 50;
const int kTop = 60;

// The panels' gain fader: a 78 x 10 track, a 23 x 12 cap, range 0..16383, steps 297 and 16.
class FaderTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(m_cap.Create(23, 12));
        FillBitmap(m_cap, FrameColor(7));
        ASSERT_TRUE(m_background.Create(kLayerWidth, kLayerHeight));
        FillBitmap(m_background, FrameColor(3));
        m_layout = COrvCtrlHorizontalFader::Layout{
            kLeft, kTop, 78, 10, &m_cap, &m_background, kLeft, kTop, 0, 0, 0, 0, 0, 78, 0, 16383, 8192, 297, 16, 0};
    }
    int Shown(int x, int y)
    {
        // Shown redraws first so that the layer reflects the latest SetValue. It then reads the
        // frame index at a point relative to the fader's corner.
        m_fader.Update(false, false);
        return FrameIndexOf(PixelOfLayer(kLeft + x, kTop + y));
    }
    COrvBmp m_cap;
    COrvBmp m_background;
    COrvCtrlHorizontalFader::Layout m_layout{};
    COrvCtrlHorizontalFader m_fader;
};

TEST_F(FaderTest, TheCapSitsWhereItsValueSaysAndTheRectangleCoversAllItsRows)
{
    ASSERT_TRUE(m_fader.Create(&m_layout, 'fadr', 0));
    EXPECT_EQ(m_fader.GetValue(), 8192);
    EXPECT_EQ(OrvRectWidth(m_fader.GetRect()), 78);
    EXPECT_EQ(OrvRectHeight(m_fader.GetRect()), 12) << "the cap's 12 rows, not the track's 10";
    const struct
    {
        int32_t value;
        int32_t position;
    } cases[] = {{8192, 28}, {16383, 55}, {0, 0}, {1, 0}, {20000, 55}, {-5, 0}};
    for (const auto& c : cases)
    {
        m_fader.SetValue(c.value, true);
        EXPECT_EQ(m_fader.GetCapPosition(), c.position) << c.value;
    }
}

TEST_F(FaderTest, AMovingCapLeavesNoTrailInItsLowerRows)
{
    ASSERT_TRUE(CreatePlaced(m_fader, m_layout, 'fadr'));
    // At 8192 the cap spans columns 28 to 50. Row 11 lies below the track's 10 rows yet is still
    // part of the cap.
    EXPECT_EQ(Shown(30, 11), 7);
    m_fader.SetValue(16383, true);
    for (int y : {0, 9, 10, 11})
    {
        EXPECT_EQ(Shown(30, y), 3) << "row " << y << " where the cap was";
        EXPECT_EQ(Shown(60, y), 7) << "row " << y << " where the cap is";
    }
    m_fader.SetValue(0, true);
    EXPECT_EQ(Shown(76, 11), 3);
    EXPECT_EQ(Shown(0, 11), 7);
}

TEST_F(FaderTest, DragsReportByPixelCoarseFineAndClickBesideTheCap)
{
    const int kBelow = 12;
    const struct
    {
        const char* what;
        ModifierKeys modifiers;
        int pressX, pressY;
        std::vector<int> moves;
        std::vector<int32_t> reports;
    } cases[] = {
        {"on the cap", 0, 35, 5, {36, 38, 34}, {8192, 8489, 9083, 7895}},
        {"on the cap with Shift", kModifierShift, 35, 5, {36, 38, 34}, {8192, 8208, 8240, 8176}},
        {"beside the cap jumps its middle to the pointer", 0, 60, 5, {61}, {14595, 14892}},
        {"beside the cap at the start", 0, 0, 0, {1, 11, 12}, {0, 0, 0, 288}},
        {"past the end, back only as far as the pointer", 0, 35, 11, {100, 90, 63, 62},
            {8192, 16383, 16383, 16383, 16211}},
        {"past the start", kModifierShift, 35, 5, {-600, -477, -476}, {8192, 0, 0, 16}},
        {"Ctrl without a default drags", kModifierCtrl, 35, 5, {36}, {8192, 8489}},
        {"below the cap's rows", 0, 35, kBelow, {40, 60}, {}},
        {"above the cap's rows", 0, 35, -1, {40}, {}},
    };
    ASSERT_TRUE(CreatePlaced(m_fader, m_layout, 'fadr'));
    for (const auto& c : cases)
    {
        m_listener.events.clear();
        EXPECT_TRUE(m_fader.OnLButtonDown(g_pOrvMouse, c.pressX, c.pressY, c.modifiers)) << c.what;
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &m_fader) << c.what;
        for (int x : c.moves)
            m_fader.OnMouseMove(g_pOrvMouse, x, c.pressY, c.modifiers);
        EXPECT_TRUE(m_fader.OnLButtonUp(g_pOrvMouse, 0, 0, 0));
        EXPECT_EQ(m_listener.Values(), c.reports) << c.what;
        // The test listener does not write values back, so the fader stays at 8192 whatever it
        // reports.
        EXPECT_EQ(m_fader.GetValue(), 8192) << "the fader reports; its listener sets the value";
        // A press off the cap's rows opens no edit, so its release closes none: the host's
        // begin and end stay paired.
        if (c.reports.empty())
        {
            EXPECT_TRUE(m_listener.events.empty()) << c.what;
        }
        else
        {
            EXPECT_EQ(m_listener.events.front().what, "begin") << c.what;
            EXPECT_EQ(m_listener.events.back().what, "end") << c.what;
        }
    }
}

TEST_F(FaderTest, ACaptureLostMidDragClosesTheEditOnce)
{
    ASSERT_TRUE(CreatePlaced(m_fader, m_layout, 'fadr'));
    COrvMouseListener other;
    ASSERT_TRUE(m_fader.OnLButtonDown(g_pOrvMouse, 35, 5, 0));
    m_fader.OnMouseMove(g_pOrvMouse, 36, 5, 0);
    g_pOrvMouse->SetCapture(&other, nullptr);  // something else takes the pointer
    m_fader.OnMouseMove(g_pOrvMouse, 40, 5, 0);
    // Once capture has gone, the release is refused. The move to 40 adds no value, and end is
    // reported only once.
    EXPECT_FALSE(m_fader.OnLButtonUp(g_pOrvMouse, 40, 5, 0));
    EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", 8192}, {"value", 8489}, {"end", 0}}));
    g_pOrvMouse->ReleaseCapture();
}

TEST_F(FaderTest, CtrlClickTakesTheDefaultAsOneClosedGesture)
{
    ASSERT_TRUE(CreatePlaced(m_fader, m_layout, 'fadr'));
    m_fader.SetValue(100, true);
    const struct
    {
        int32_t given;
        int32_t value;
    } cases[] = {{8192, 8192}, {99999, 16383}, {-1, 0}};
    for (const auto& c : cases)
    {
        m_listener.events.clear();
        m_listener.hasDefault = true;
        m_listener.defaultValue = c.given;
        EXPECT_TRUE(m_fader.OnLButtonDown(g_pOrvMouse, 10, 5, kModifierCtrl));
        EXPECT_EQ(m_fader.GetValue(), c.value);
        // Nothing is captured, so the move that follows adds no further events.
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
        m_fader.OnMouseMove(g_pOrvMouse, 40, 5, kModifierCtrl);
        EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", c.value}, {"end", 0}})) << c.given;
    }
}

TEST_F(FaderTest, CreationRefusesABadLayout)
{
    COrvBmp empty;
    auto with = [this](void (*change)(COrvCtrlHorizontalFader::Layout&))
    {
        COrvCtrlHorizontalFader::Layout layout = m_layout;
        change(layout);
        return layout;
    };
    COrvCtrlHorizontalFader::Layout noCap = m_layout, emptyCap = m_layout;
    noCap.cap = nullptr;
    emptyCap.cap = &empty;
    const struct
    {
        const char* what;
        COrvCtrlHorizontalFader::Layout layout;
    } cases[] = {
        {"no cap", noCap},
        {"empty cap", emptyCap},
        {"travel as wide as the cap", with([](auto& l) { l.travel = 23; })},
        {"travel narrower than the cap", with([](auto& l) { l.travel = 5; })},
        {"travel narrower than a given cap width", with([](auto& l) { l.capWidth = 80; })},
        {"negative cap height", with([](auto& l) { l.capHeight = -12; })},
        {"max below min", with([](auto& l) { l.min = 10, l.max = 9; })},
    };
    EXPECT_FALSE(m_fader.Create(nullptr, 'fadr', 0));
    for (const auto& c : cases)
    {
        EXPECT_FALSE(m_fader.Create(&c.layout, 'fadr', 0)) << c.what;
        EXPECT_FALSE(m_fader.IsCreated()) << c.what;
    }
    COrvCtrlHorizontalFader::Layout single = with([](auto& l) { l.min = 5, l.max = 5; });
    // When min equals max there is nothing to travel over, so the cap sits at 0.
    EXPECT_TRUE(m_fader.Create(&single, 'fadr', 0)) << "a one-value range";
    EXPECT_EQ(m_fader.GetCapPosition(), 0);
}
}  // namespace
