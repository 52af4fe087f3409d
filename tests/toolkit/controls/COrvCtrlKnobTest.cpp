/*
 * Tests the frame-strip knob and the amount knob built on it: layout checks in Create, what each
 * drag mode reports, the circular scale, Ctrl-click defaults, edit brackets with the mouse
 * capture, and which strip frame a value draws. Drags never set the knob's own value. They report
 * values to the listener, so KnobWindowTest uses a listener that writes each value back. The drag
 * mode comes from the global OrvKnobMode, which each test stores before a press and TearDown
 * resets to linear. The last test drives a real drag through the editor window's messages and
 * reads the result off the screen.
 */
#include <cmath>
#include <string>
#include <vector>

#include "tests/toolkit/controls/ControlTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "toolkit/controls/COrvCtrlAmtKnob.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "editor/COrvVstEditor.h"
#include "base/OrvPi.h"

namespace
{

// Turns a rectangle into a vector so that EXPECT_EQ can compare and print all four edges.
std::vector<int> Edges(const OrvRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A 20 x 20 knob at (10, 10) of 127 frames, range 0..1000, coarse step 10: the panels' knob.
class KnobTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, 20, 20, 127));
        // Width and height are 0, so the knob's size is left to the strip.
        m_layout = COrvCtrlKnob::Layout{10, 10, 0, 0, &m_strip, nullptr, 0, 0, 127, 0, 0, 1000, 10, 0};
    }
    void TearDown() override
    {
        // OrvKnobMode is global, so a mode one test stored would otherwise carry into the next
        // test.
        OrvKnobMode.store(COrvCtrlKnob::kDragLinear);
        ControlTest::TearDown();
    }
    void CreateKnob(int32_t value)
    {
        ASSERT_TRUE(CreatePlaced(m_knob, m_layout, 'knob'));
        m_knob.SetValue(value, false);
    }
    // The knob's centre is (10, 10); a point at radius r and an angle clockwise from the top.
    static OrvPoint AtAngle(double degreesClockwiseFromTop, double r)
    {
        // Screen y grows downward, hence the 10 - r cos a. For example, AtAngle(0, 100) is (10,
        // -90) and AtAngle(90, 100) is (110, 10).
        const double a = degreesClockwiseFromTop * kPiOf<double> / 180.0;
        return OrvPoint{
            static_cast<int>(std::lround(10 + r * std::sin(a))), static_cast<int>(std::lround(10 - r * std::cos(a)))};
    }

    COrvBmp m_strip;
    COrvCtrlKnob::Layout m_layout{};
    COrvCtrlKnob m_knob;
};

TEST_F(KnobTest, CreationRefusesEveryBadLayout)
{
    COrvBmp empty;
    COrvBmp shortStrip;
    ASSERT_TRUE(MakeIndexedStrip(shortStrip, 20, 1, 100));
    const struct
    {
        const char* what;
        void (*spoil)(COrvCtrlKnob::Layout&, COrvBmp&, COrvBmp&);
    } cases[] = {
        {"no strip", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.strip = nullptr; }},
        {"a strip without pixels", [](COrvCtrlKnob::Layout& l, COrvBmp& e, COrvBmp&) { l.strip = &e; }},
        {"fewer rows than frames", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp& s) { l.strip = &s; }},
        {"frame count 0", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.frameCount = 0; }},
        {"frame count -1", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.frameCount = -1; }},
        {"max equal to min", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.max = l.min; }},
        {"max below min", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.max = -5; }},
        {"coarse step 0", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.coarseStep = 0; }},
        {"coarse step -10", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.coarseStep = -10; }},
        {"negative width", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.width = -20; }},
        {"negative height", [](COrvCtrlKnob::Layout& l, COrvBmp&, COrvBmp&) { l.height = -1; }},
    };
    for (const auto& c : cases)
    {
        COrvCtrlKnob::Layout layout = m_layout;
        // Each case spoils its own copy of the good layout. Both the plain knob and an amount knob
        // wrapping that layout must refuse it.
        c.spoil(layout, empty, shortStrip);
        COrvCtrlKnob knob;
        EXPECT_FALSE(knob.Create(&layout, 'knob', 0)) << c.what;
        EXPECT_FALSE(knob.IsCreated()) << c.what;

        COrvCtrlAmtKnob::Layout amount{layout, 2, 2, 0xFF0000FFu, 0xFFFF0000u};
        COrvCtrlAmtKnob amountKnob;
        EXPECT_FALSE(amountKnob.Create(&amount, 'knob', 0)) << "amount knob, " << c.what;
    }
    COrvCtrlKnob knob;
    EXPECT_FALSE(knob.Create(nullptr, 'knob', 0));
    COrvCtrlAmtKnob amountKnob;
    EXPECT_FALSE(amountKnob.Create(static_cast<const COrvCtrlAmtKnob::Layout*>(nullptr), 'knob', 0));
    // Margins are checked on their own, with an otherwise good layout.
    for (auto margins : {std::pair<int, int>{-1, 2}, std::pair<int, int>{2, -1}})
    {
        COrvCtrlAmtKnob::Layout amount{m_layout, margins.first, margins.second, 0, 0};
        EXPECT_FALSE(amountKnob.Create(&amount, 'knob', 0)) << "negative margins";
    }

    // A good layout creates; the knob keeps index 3 and the layout's range.
    ASSERT_TRUE(knob.Create(&m_layout, 'knob', 3));
    EXPECT_EQ(Edges(knob.GetRect()), (Edges(OrvRect{10, 10, 30, 30}))) << "size from the strip and its frame count";
    EXPECT_EQ(knob.m_nIndex, 3);
    EXPECT_EQ(knob.GetMin(), 0);
    EXPECT_EQ(knob.GetMax(), 1000);
}

// One pointer move during a drag, with the modifier keys held at that move.
struct Move
{
    int x;
    int y;
    ModifierKeys modifiers;
};

// hostMode is the value stored in OrvKnobMode before the press. dragMode is the mode the knob
// picks from that value and the press modifiers. In these cases 0 is circular, 1 relative and 2
// linear.
struct DragCase
{
    const char* what;
    int32_t hostMode;
    int32_t value;
    OrvPoint press;
    ModifierKeys pressModifiers;
    std::vector<Move> moves;
    int32_t dragMode;
    // Reported values after the press's begin edit.
    std::vector<int32_t> reports;
};

TEST_F(KnobTest, DragsInEachModeReportTheValuesOfTheirMode)
{
    // Straight above the centre at radius 100, where the relative drags start.
    const OrvPoint top = AtAngle(0, 100);
    // Linear: each pixel up adds the coarse step 10, or 1 with Shift. The value is worked from the
    // press point and clamped, and only changes are reported, so past the top y 5, 8 and 9 all
    // give 1000 and only y 10 brings 990 back. Circular: the 312-degree scale starts 24 degrees
    // clockwise past the bottom, so 0.9 lies at 204 + 280.8 degrees and 0.05 at 204 + 15.6.
    const DragCase cases[] = {
        {"plain drag: linear, 3 pixels up with step 10", 2, 500, {10, 10}, 0, {{10, 9, 0}, {10, 8, 0}, {10, 7, 0}}, 2,
            {500, 510, 520, 530}},
        {"Shift: one unit a pixel", 2, 500, {10, 10}, 0, {{10, 9, 1}, {10, 8, 1}, {10, 7, 1}}, 2, {500, 501, 502, 503}},
        {"from 37 one pixel up lands on the step grid", 2, 37, {10, 10}, 0, {{10, 9, 0}}, 2, {37, 40}},
        {"from 37 one pixel down", 2, 37, {10, 10}, 0, {{10, 11, 0}}, 2, {37, 30}},
        {"past the top and back: max until the pointer returns past where it was reached", 2, 990, {10, 10}, 0,
            {{10, 5, 0}, {10, 8, 0}, {10, 9, 0}, {10, 10, 0}}, 2, {990, 1000, 990}},
        {"far below the bottom stays at min", 2, 20, {10, 10}, 0, {{10, 100000, 0}, {10, -100000, 0}}, 2,
            {20, 0, 1000}},
        {"Alt with host linear: circular", 2, 300, {11, 30}, kModifierAlt, {}, 0, {1000}},
        {"Alt with host circular: linear", 0, 300, {11, 30}, kModifierAlt, {{11, 29, 0}}, 2, {300, 310}},
        {"Alt with host relative: linear", 1, 300, {11, 30}, kModifierAlt, {{11, 29, 0}}, 2, {300, 310}},
        {"an unknown host mode is linear", 7, 300, {10, 10}, 0, {{10, 9, 0}}, 2, {300, 310}},
        {"circular: left half of the bottom gap is 0", 0, 300, {9, 30}, 0, {}, 0, {0}},
        {"circular: right half of the bottom gap is the top", 0, 300, {11, 30}, 0, {}, 0, {1000}},
        {"circular: a jump from 0.9 across the gap to 0.05 stops at the top", 0, 0, AtAngle(180 + 24 + 280.8, 100), 0,
            {{AtAngle(180 + 24 + 15.6, 100).x, AtAngle(180 + 24 + 15.6, 100).y, 0}}, 0, {900, 1000}},
        {"relative: press reports nothing; 150 degrees clockwise is half of 0..1000", 1, 200, top, 0,
            {{AtAngle(150, 100).x, AtAngle(150, 100).y, 0}}, 1, {700}},
        {"relative: anticlockwise lowers, clamped at min", 1, 200, top, 0,
            {{AtAngle(-90, 100).x, AtAngle(-90, 100).y, 0}}, 1, {0}},
        {"relative: sub-unit moves add up from the held point", 1, 200, {10, -990}, 0,
            {{11, -990, 0}, {12, -990, 0}, {13, -990, 0}, {14, -990, 0}, {15, -990, 0}, {16, -990, 0}}, 1, {201}},
    };
    // Relative: 150 degrees adds 500, so the whole range spans 300 degrees, about 3.33 units a
    // degree. At radius 1000 each pixel sideways is about 0.057 degrees, or 0.19 units. Five
    // pixels stay below 1 unit; the sixth gives atan(6/1000), 0.344 degrees or 1.15 units, making
    // 201.
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        COrvCtrlKnob knob;
        ASSERT_TRUE(CreatePlaced(knob, m_layout, 'knob'));
        knob.SetValue(c.value, false);
        m_listener.events.clear();
        // Set per case, before the press that reads it.
        OrvKnobMode.store(c.hostMode);
        EXPECT_TRUE(knob.OnLButtonDown(g_pOrvMouse, c.press.x, c.press.y, c.pressModifiers));
        EXPECT_EQ(knob.GetDragMode(), c.dragMode);
        EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), &knob);
        for (const Move& m : c.moves)
            EXPECT_TRUE(knob.OnMouseMove(g_pOrvMouse, m.x, m.y, m.modifiers));
        // The release at (0, 0) adds no report in any case; it only ends the edit.
        EXPECT_TRUE(knob.OnLButtonUp(g_pOrvMouse, 0, 0, 0));
        ASSERT_FALSE(m_listener.events.empty());
        EXPECT_EQ(m_listener.events.front(), (RecordingListener::Event{"begin", 0}));
        EXPECT_EQ(m_listener.events.back(), (RecordingListener::Event{"end", 0}));
        std::vector<int32_t> reports = m_listener.Values();
        // The press point is rounded to whole pixels, so the 0.9 press reads within 3 units of
        // 900. It is pinned to 900 before the exact compare.
        if (c.dragMode == 0 && !reports.empty() && c.reports.front() == 900)
        {
            // The press lands near 0.9 of the scale, pixel-rounded.
            EXPECT_NEAR(reports.front(), 900, 3);
            reports.front() = 900;
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(knob.GetValue(), c.value) << "the knob's own value changes only through its owner";
        // knob is local to the loop body, so it leaves the layer before it is destroyed.
        m_layer.RemoveControl(&knob);
    }
}

TEST_F(KnobTest, CircularPositionsFollowTheScale)
{
    CreateKnob(0);
    // Points are relative to the (10, 10) centre. The top is 156 degrees past the scale's start,
    // 0.5 of 312. The left is 90 degrees past the bottom, so 66 past the start. The right is 270
    // past the bottom, so 246 past the start.
    EXPECT_NEAR(m_knob.AngleToValue(10, -90), 0.5f, 1e-5f) << "the top is the middle of 312 degrees";
    EXPECT_NEAR(m_knob.AngleToValue(-90, 10), 66.0f / 312.0f, 1e-5f) << "the left, 66 degrees from the start";
    EXPECT_NEAR(m_knob.AngleToValue(110, 10), 246.0f / 312.0f, 1e-5f) << "the right";
    EXPECT_EQ(m_knob.AngleToValue(10, 10), m_knob.AngleToValue(110, 10)) << "the centre reads as the right, no NaN";
}

TEST_F(KnobTest, CtrlClickTakesTheDefaultThenTheModeDecides)
{
    // The listener offers 250 as the default. A Ctrl-press sets 250 on the knob and reports it,
    // and the host mode then carries on from there.
    m_listener.hasDefault = true;
    m_listener.defaultValue = 250;
    const struct
    {
        int32_t hostMode;
        Events events;
    } cases[] = {
        {2, {{"begin", 0}, {"value", 250}, {"value", 260}, {"end", 0}}},
        {1, {{"begin", 0}, {"value", 251}, {"end", 0}}},
        {0, {{"begin", 0}, {"value", 500}, {"end", 0}}},
    };
    // Linear: one pixel up from 250 gives 260. Relative: six pixels right at radius 1000 add 1,
    // giving 251. Circular: the press point, straight above the centre, is the top of the scale,
    // 500.
    CreateKnob(800);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostMode);
        m_knob.SetValue(800, false);
        m_listener.events.clear();
        OrvKnobMode.store(c.hostMode);
        m_knob.OnLButtonDown(g_pOrvMouse, 10, -990, kModifierCtrl);
        EXPECT_EQ(m_knob.GetValue(), 250);
        if (c.hostMode == 2)
            m_knob.OnMouseMove(g_pOrvMouse, 10, -991, 0);
        else if (c.hostMode == 1)
            m_knob.OnMouseMove(g_pOrvMouse, 16, -990, 0);
        m_knob.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
        EXPECT_EQ(m_listener.events, c.events);
    }
    // Without a default, the Ctrl-press leaves the knob's value at 800.
    m_listener.hasDefault = false;
    m_knob.SetValue(800, false);
    m_knob.OnLButtonDown(g_pOrvMouse, 10, 10, kModifierCtrl);
    EXPECT_EQ(m_knob.GetValue(), 800) << "without a default Ctrl changes nothing";
    m_knob.OnLButtonUp(g_pOrvMouse, 10, 10, 0);
}

TEST_F(KnobTest, EditBracketsCloseWithTheCaptureAndNothingMovesWithoutIt)
{
    CreateKnob(500);
    // No press has captured the mouse, so the knob ignores this move.
    m_knob.OnMouseMove(g_pOrvMouse, 10, 0, 0);
    EXPECT_TRUE(m_listener.events.empty()) << "a move without the capture";

    m_knob.OnLButtonDown(g_pOrvMouse, 10, 10, 0);
    m_knob.OnMouseMove(g_pOrvMouse, 10, 9, 0);
    struct Other : COrvMouseListener
    {
    } other;
    // Another listener takes the capture mid-drag. The knob's next move reports no value and ends
    // the edit, so begin and end stay paired.
    g_pOrvMouse->SetCapture(&other, nullptr);
    m_knob.OnMouseMove(g_pOrvMouse, 10, 0, 0);
    EXPECT_EQ(m_listener.events, (Events{{"begin", 0}, {"value", 500}, {"value", 510}, {"end", 0}}))
        << "losing the capture ends the edit";
    g_pOrvMouse->ReleaseCapture();

    // A listener that takes the press keeps the knob out of it.
    struct Taker : RecordingListener
    {
        // Returning true takes the press away from the knob: no capture is taken and no edit is
        // opened.
        bool OnControlLButtonDown(COrvControl*, COrvMouse*, int, int, ModifierKeys) override { return true; }
    } taker;
    m_knob.SetListener(&taker);
    EXPECT_TRUE(m_knob.OnLButtonDown(g_pOrvMouse, 10, 10, 0));
    EXPECT_TRUE(taker.events.empty());
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
}

TEST_F(KnobTest, SetValueClampsAndDrawsTheFrameOfTheValue)
{
    CreateKnob(0);
    const struct
    {
        int32_t value;
        int32_t stored;
        int frame;
    } cases[] = {{0, 0, 0}, {7, 7, 0}, {8, 8, 1}, {500, 500, 63}, {999, 999, 126}, {1000, 1000, 126}, {-5, 0, 0},
        {5000, 1000, 126}, {INT32_MIN, 0, 0}, {INT32_MAX, 1000, 126}};
    // The expected frames fit floor(value x 127 / 1000) capped at 126. So 7 gives 0.889 -> 0, 8
    // gives 1.016 -> 1, 999 gives 126.9 -> 126, and 1000 gives 127 -> 126. Out-of-range values,
    // INT32_MIN and INT32_MAX included, are clamped before they are stored.
    for (const auto& c : cases)
    {
        m_knob.SetValue(c.value, true);
        EXPECT_EQ(m_knob.GetValue(), c.stored) << c.value;
        m_knob.Update(false, false);
        EXPECT_EQ(FrameIndexOf(PixelOfLayer(20, 20)), c.frame) << c.value;
        EXPECT_EQ(FrameIndexOf(PixelOfLayer(10, 29)), c.frame) << "the whole rectangle, " << c.value;
    }
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(30, 20)), -1) << "nothing right of the knob";

    // A missing background draws nothing under the frame; a present one lies under it.
    COrvBmp background;
    ASSERT_TRUE(background.Create(100, 100));
    FillBitmap(background, 0xFF123456u);
    COrvBmp empty;
    // An empty bitmap, a null pointer and a filled background each leave the frame drawn on top.
    for (COrvBmp* b : {&empty, static_cast<COrvBmp*>(nullptr), &background})
    {
        m_knob.SetBackground(b, true);
        m_knob.Update(false, false);
        EXPECT_EQ(FrameIndexOf(PixelOfLayer(20, 20)), 126);
    }
}

TEST_F(KnobTest, ALayoutRangeOffZeroKeepsEveryValueInside)
{
    m_layout.min = -100;
    m_layout.max = 100;
    CreateKnob(-100);
    // The same fit with the offset applies: 0 is 100 into a 200 range, giving 63.5 -> 63.
    EXPECT_EQ(m_knob.FrameOf(-100), 0);
    EXPECT_EQ(m_knob.FrameOf(100), 126);
    EXPECT_EQ(m_knob.FrameOf(0), 63);
    OrvKnobMode.store(COrvCtrlKnob::kDragCircular);
    // The press lies in the left half of the bottom gap, which is min. Moving into the right half
    // does not jump across to max, so only -100 is reported.
    m_knob.OnLButtonDown(g_pOrvMouse, 9, 30, 0);
    m_knob.OnMouseMove(g_pOrvMouse, 11, 30, 0);
    m_knob.OnLButtonUp(g_pOrvMouse, 0, 0, 0);
    EXPECT_EQ(m_listener.Values(), (std::vector<int32_t>{-100})) << "the circular ends are min and max";
}

// ---- Amount knob ---------------------------------------------------------------------------------

class AmtKnobTest : public KnobTest
{
protected:
    void SetUp() override
    {
        KnobTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_bigStrip, 40, 40, 127));
        // Margins are 2 and 2, with the range arc in kRange and the amount arc in kAmount. The 40
        // x 40 strip replaces the knob's.
        m_amtLayout = COrvCtrlAmtKnob::Layout{m_layout, 2, 2, kRange, kAmount};
        m_amtLayout.knob.strip = &m_bigStrip;
        ASSERT_TRUE(CreatePlaced(m_amt, m_amtLayout, 'knob'));
    }
    // Which arc colour dominates a pixel: 'r' range, 'a' amount, '-' transparent, '?' else.
    char ArcAt(int x, int y)
    {
        const uint32_t p = PixelOfLayer(x, y);
        // Alpha 0 means neither an arc nor the frame covers the pixel.
        if ((p >> 24) == 0)
            return '-';
        const uint32_t red = (p >> 16) & 0xFF, blue = p & 0xFF;
        // Thresholds, not exact values, separate kRange, whose low byte is full and bits 16..23
        // empty, from kAmount, which is the reverse.
        if (blue > 0x80 && red < 0x40)
            return 'r';
        if (red > 0x80 && blue < 0x40)
            return 'a';
        return '?';
    }
    std::string Ring()
    {
        // Left, top and right of the ring (centre 31.5, radius 20, pen 4) peek out beside the
        // 40 x 40 picture at (12, 12); the bottom lies in the scale's gap.
        return std::string{ArcAt(10, 31), ArcAt(31, 10), ArcAt(52, 31), ArcAt(31, 53)};
    }
    void SetArc(int32_t end, int32_t value)
    {
        // The record is an arc-end index followed by its new value.
        int32_t record[2] = {end, value};
        m_amt.SetData(record, true);
        m_amt.Update(false, false);
    }

    static constexpr uint32_t kRange = 0xFF0000FFu;
    static constexpr uint32_t kAmount = 0xFFFF0000u;
    COrvBmp m_bigStrip;
    COrvCtrlAmtKnob::Layout m_amtLayout{};
    COrvCtrlAmtKnob m_amt;
};

TEST_F(AmtKnobTest, CreationAddsTheMarginsAndCentresTheAmount)
{
    // The 40 x 40 picture plus 2 on each side gives 44 x 44. The amount arc starts empty at the
    // middle of the range.
    EXPECT_EQ(Edges(m_amt.GetRect()), (Edges(OrvRect{10, 10, 54, 54})));
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 0);
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kRangeEnd), 1000);
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kAmountStart), 500);
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), 500);
    COrvCtrlAmtKnob sized;
    COrvCtrlAmtKnob::Layout layout = m_amtLayout;
    layout.knob.width = 50;
    layout.knob.height = 60;
    ASSERT_TRUE(sized.Create(&layout, 'knob', 0));
    EXPECT_EQ(Edges(sized.GetRect()), (Edges(OrvRect{10, 10, 60, 70}))) << "a given size is kept";
}

TEST_F(AmtKnobTest, ArcsShowTheRangeAndTheAmount)
{
    EXPECT_EQ(Ring(), "rrr-") << "the whole range; an empty amount draws nothing";
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(31, 31)), 0) << "the knob frame over the arcs";
    // Probes lie at values 200 (left), 500 (top) and 800 (right); no arc ends near them.
    const struct
    {
        int32_t end;
        int32_t value;
        const char* ring;  // null: not looked at
    } steps[] = {
        {COrvCtrlAmtKnob::kAmountStart, 100, nullptr},
        {COrvCtrlAmtKnob::kAmountEnd, 400, "arr-"},
        {COrvCtrlAmtKnob::kAmountEnd, 900, "aaa-"},
        {COrvCtrlAmtKnob::kAmountStart, 600, "rra-"},
        {COrvCtrlAmtKnob::kRangeStart, 600, "--a-"},
        {COrvCtrlAmtKnob::kAmountEnd, 5000, "--a-"},  // beyond the range: drawn to its end
        {4, 0, "--a-"},
        {-1, 0, "--a-"},
    };
    // Amount 100..400 covers only the left probe, 100..900 covers all three, and 600..900 only the
    // right. With the range moved to 600..1000, the left and top show nothing. Amount end 5000 is
    // kept as given. Indexes 4 and -1 change nothing.
    for (const auto& s : steps)
    {
        SetArc(s.end, s.value);
        if (s.ring != nullptr)
        {
            EXPECT_EQ(Ring(), s.ring) << s.end << " := " << s.value;
        }
    }
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kRangeStart), 600);
    EXPECT_EQ(m_amt.GetArcEnd(COrvCtrlAmtKnob::kAmountEnd), 5000);
    m_amt.SetData(nullptr, true);

    // At 1000 the last frame, 126, fills the picture from (12, 12) to (51, 51), inside the
    // margins.
    m_amt.SetValue(1000, true);
    m_amt.Update(false, false);
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(31, 31)), 126);
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(12, 12)), 126) << "the frame at the margins";
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(51, 51)), 126);
}

// ---- A real drag through the editor window -------------------------------------------------------

struct ValueSettingListener : RecordingListener
{
    // Records the report, then applies it to the control, so the knob's value follows the drag.
    void OnControlValueChanged(COrvControl* control, int32_t value) override
    {
        RecordingListener::OnControlValueChanged(control, value);
        control->SetValue(value, true);
    }
};

class KnobWindowTest : public GdiplusTest
{
};

// One pixel of the window as the screen shows it, opaque.
uint32_t ScreenPixel(HWND window, int x, int y)
{
    // Copies the one screen pixel into a 1 x 1, 32-bit DIB and reads it from memory.
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    // Flushes GDI's batch so the BitBlt has written the bits before they are read.
    GdiFlush();
    // The copy's top byte is forced to 0xFF so the pixel reads as opaque. The result is 0 if no
    // DIB bits were made.
    const uint32_t pixel = bits != nullptr ? (*static_cast<uint32_t*>(bits) | 0xFF000000u) : 0;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixel;
}

TEST_F(KnobWindowTest, AMouseDragThroughTheEditorWindowReportsTheValue)
{
    HWND host = MakeHostWindow();
    ASSERT_NE(host, nullptr);
    TickingEditor editor;
    ASSERT_TRUE(editor.open(host));
    COrvBmp strip;
    ASSERT_TRUE(MakeIndexedStrip(strip, 20, 20, 127));
    COrvWindowLayer layer;
    COrvCtrlKnob knob;
    ValueSettingListener listener;
    {
        // Layer and control state is set up under COrvUiLock, as every later touch of it in this
        // test is.
        COrvUiLock lock;
        // The layer's left edge 100, plus the knob's 40 and half its 20-pixel width, puts the
        // centre at client x 150. Likewise 0 + 30 + 10 gives y 40.
        ASSERT_TRUE(layer.Create(100, 0, 200, 80, &editor));
        layer.Show(false);
        const COrvCtrlKnob::Layout layout{40, 30, 0, 0, &strip, nullptr, 0, 0, 127, 0, 0, 1000, 10, 0};
        ASSERT_TRUE(knob.Create(&layout, 'knob', 0));
        ASSERT_TRUE(layer.AddControl(&knob, false));
        knob.SetListener(&listener);
        knob.SetValue(500, false);
        knob.Show(true);
    }
    OrvKnobMode.store(COrvCtrlKnob::kDragLinear);
    HWND window = editor.GetHandle();
    ASSERT_NE(window, nullptr);
    // Client (150, 40) is the knob's centre; 12 pixels up, 2 back down, with Shift 3 more up.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 40));
    EXPECT_EQ(GetCapture(), window);
    // Twelve 1-pixel moves up, y 39..28, give 500 + 12 x 10 = 620.
    for (int y = 39; y >= 28; --y)
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, y));
    // Back to y 30 is two pixels down, giving 600. Then Shift from 30 to 27 adds three units,
    // giving 603.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 30));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(150, 27));
    SendMessageA(window, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(150, 27));
    PumpMessages();
    EXPECT_NE(GetCapture(), window);
    {
        COrvUiLock lock;
        EXPECT_EQ(knob.GetValue(), 603);
        ASSERT_GE(listener.events.size(), 3u);
        EXPECT_EQ(listener.events.front().what, "begin");
        EXPECT_EQ(listener.events.back().what, "end");
        EXPECT_EQ(listener.Values().back(), 603);
        // Values()[0] is the 500 the press reports, so index 12 is the value after the twelfth
        // move.
        EXPECT_EQ(listener.Values()[12], 620) << "after 12 pixels up";
    }
    // The frame of the value reaches the window's picture.
    {
        COrvUiLock lock;
        // Marks the knob dirty and hands its rectangle to the editor. idle, the invalidate and
        // UpdateWindow then repaint, and three ticks pass before the screen is read.
        knob.Update(false, false);
        editor.FlushDirtyRects();
    }
    editor.idle();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    ASSERT_TRUE(editor.WaitTicks(3));
    EXPECT_EQ(FrameIndexOf(ScreenPixel(window, 150, 40)), knob.FrameOf(603));
    {
        COrvUiLock lock;
        // Teardown runs control first, then the layer, then the editor, then the host window it
        // was opened in.
        knob.Destroy();
        layer.Destroy();
    }
    editor.close();
    DestroyWindow(host);
    PumpMessages();
}

}  // namespace
