/*
 * Checks the equaliser graph control against independent arithmetic. It tests how frequency and
 * gain map to pixels, how the drawn curve matches a biquad response computed here in double
 * precision, and how presses and drags turn into reported changes held within their ranges. It
 * also covers the cursor shown on a press, how far band lookup reaches, refusal of bad layouts and
 * a background released after creation. Band data goes in through SetData records built by Set,
 * and changes come back through the fixture's recorder. The fixture places the graph at layer
 * offset (20, 10), so every pixel read adds that offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "dsp/common/FilterCoefs.h"
#include "tests/toolkit/controls/GraphTestSupport.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "base/OrvPi.h"

namespace
{

void Set(COrvCtrlEqGraph& g, int32_t type, int32_t band, std::initializer_list<float> values)
{
    // The empty braces zero every value, so slots that the list does not fill stay 0.
    COrvCtrlEqGraph::Data d{type, band, {}};
    int i = 0;
    for (float v : values)
        d.values[i++] = v;
    g.SetData(&d, true);
}

void SetCoefs(COrvCtrlEqGraph& g, int band, const FilterCoefs& c)
{
    // The order b0, b1, b2, a1, a2 must match the order in which SectionDb reads a FilterCoefs.
    Set(g, COrvCtrlEqGraph::Data::kCoefs, band, {c.b0, c.b1, c.b2, c.a1, c.a2});
}

// Independent of the graph: the section y = b x + a1 y[n-1] + a2 y[n-2] in double precision.
double SectionDb(const FilterCoefs& c, double f, double fs)
{
    const double pi = kPiOf<double>;
    // z1 is e^(-jω) with ω = 2πf/fs, the one-sample delay evaluated on the unit circle.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f / fs);
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    // The feedback terms are subtracted in the denominator because a1 and a2 are added to the
    // output. At f = 0, z1 = 1 and h = (b0+b1+b2)/(1−a1−a2).
    const std::complex<double> h = (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 - a1 * z1 - a2 * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

class EqGraphTest : public GraphControlTest<COrvCtrlEqGraph>
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Wrapping the call makes a failed placement stop SetUp, instead of letting the test run
        // on an unplaced graph.
        ASSERT_NO_FATAL_FAILURE(PlaceGraph(PanelGraph(), 'eqgr'));
        // Bands 1-3 off the axis, so only band 0 has a handle on the graph.
        for (int band = 1; band < 4; ++band)
            Set(m_graph, COrvCtrlEqGraph::Data::kFrequency, band, {1.0f});
    }
    // Rows of column x (control coordinates) that hold curve pixels.
    std::vector<int> CurveRows(int x)
    {
        std::vector<int> rows;
        // The graph is 55 rows high. A pixel counts as curve when its top (alpha) byte is nonzero.
        for (int y = 0; y < 55; ++y)
            if ((PixelOfLayer(20 + x, 10 + y) >> 24) != 0)
                rows.push_back(y);
        return rows;
    }
    COrvCtrlEqGraph& m_graph = m_control;
};

TEST_F(EqGraphTest, AxesPutAHandleWhereTheFrequencyLies)
{
    // The axis is logarithmic from 16 Hz to 24000.1 Hz over 125 px. For 1000 Hz:
    // 125·log10(62.5)/log10(1500.006) ≈ 125·1.796/3.176 ≈ 70.7, so the handle lands in column 70.
    EXPECT_NEAR(m_graph.XOfFrequency(1000.0f), 125.0 * std::log10(1000.0 / 16) / std::log10(24000.1 / 16), 1e-3);
    EXPECT_EQ(m_graph.XOfFrequency(10.0f), -1.0f) << "outside the axis";
    // With a gain axis symmetric about 0 dB, 0 dB falls at half of the 55 rows.
    EXPECT_EQ(m_graph.YOfGain(0.0f), 27.5f);
    EXPECT_EQ(m_graph.YOfGain(std::nanf("")), -1.0f);
    m_graph.Update(true, false);
    // 1000 Hz at 0 dB: the square starts at x 70 - 2, y 27 - 2; fill inside, pen outline.
    EXPECT_EQ(PixelOfLayer(20 + 70, 10 + 27), 0xFF0000FFu) << "handle fill";
    // Column 68 is the left edge of the square, so it carries the outline colour rather than the
    // fill.
    EXPECT_EQ(PixelOfLayer(20 + 68, 10 + 27), 0xFF7FFFFFu) << "handle outline";
    // Column 67 at row 20 lies outside the square and must stay transparent.
    EXPECT_EQ(PixelOfLayer(20 + 67, 10 + 20), 0u);
    // Selecting band 0 changes only its fill colour. The redraw then shows it, and the selected
    // index reads back as 0.
    Set(m_graph, COrvCtrlEqGraph::Data::kSelect, 0, {});
    m_graph.Update(false, false);
    EXPECT_EQ(PixelOfLayer(20 + 70, 10 + 27), 0xFFFF0000u) << "selected fill";
    EXPECT_EQ(m_graph.GetSelectedIndex(), 0);
}

TEST_F(EqGraphTest, TheCurveFollowsTheCoefficientsAtEveryColumn)
{
    const float fs = 48000.0f;
    FilterCoefs peak{}, shelf{};
    float w;
    const float k = PrewarpBandwidth(1000.0f, 1.5f, w, fs);
    // This builds a 9 dB peak at 1 kHz. The shelf on the next line cuts 6 dB at 8 kHz, so the
    // expected curve is the sum of the two sections.
    CalcPeakCoefs(std::pow(10.0f, 9.0f / 20.0f), k, w, peak);
    CalcShelfCoefs(std::pow(10.0f, -6.0f / 20.0f), PrewarpComplement(8000.0f, fs), true, shelf);
    Set(m_graph, COrvCtrlEqGraph::Data::kSampleRate, 0, {fs});
    SetCoefs(m_graph, 0, peak);
    SetCoefs(m_graph, 1, shelf);
    m_graph.Update(true, false);
    for (int x : {3, 20, 45, 60, 70, 71, 80, 95, 110, 118})
    {
        // This inverts the axis mapping: f = 16·1500.006^(x/125). For example, x = 70 gives about
        // 16·10^1.779 ≈ 960 Hz.
        const double f = std::pow(10.0, x / 125.0 * std::log10(24000.1 / 16) + std::log10(16.0));
        const double db = SectionDb(peak, f, fs) + SectionDb(shelf, f, fs);
        // The drawn gain axis spans −20 to +20 dB over 55 rows. For example, 9 dB maps to (1 −
        // 29/40)·55 ≈ 15.1.
        const double y = (1.0 - (db + 20.0) / 40.0) * 55.0;
        const std::vector<int> rows = CurveRows(x);
        ASSERT_FALSE(rows.empty()) << "column " << x;
        // The line has thickness, so the exact y only has to fall within one row of the column's
        // curve pixels.
        EXPECT_GE(y, rows.front() - 1.0) << "column " << x << " at " << f << " Hz: " << db << " dB";
        EXPECT_LE(y, rows.back() + 1.0) << "column " << x << " at " << f << " Hz: " << db << " dB";
    }
}

TEST_F(EqGraphTest, AFlatSetIsALineAtHalfHeightThatStopsAtHalfTheRate)
{
    Set(m_graph, COrvCtrlEqGraph::Data::kFrequency, 0, {1.0f});
    Set(m_graph, COrvCtrlEqGraph::Data::kSampleRate, 0, {8000.0f});
    Set(m_graph, COrvCtrlEqGraph::Data::kSampleRate, 0, {std::nanf("")});
    // NaN and −1 are sent after 8000 to show that invalid rates leave the last good rate in place.
    Set(m_graph, COrvCtrlEqGraph::Data::kSampleRate, 0, {-1.0f});
    EXPECT_EQ(m_graph.GetSampleRate(), 8000.0f) << "rates that are not positive numbers are ignored";
    m_graph.Update(true, false);
    // Half of 8000 is 4000 Hz. XOfFrequency(4000) ≈ 125·log10(250)/3.176 ≈ 94.4, so last is 95.
    const int last = static_cast<int>(std::ceil(m_graph.XOfFrequency(4000.0f)));
    // Stopping short of last skips the column where the line ends partway.
    for (int x = 2; x < last - 1; x += 7)
    {
        const std::vector<int> rows = CurveRows(x);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_GE(27.5, rows.front() - 1.0) << x;
        EXPECT_LE(27.5, rows.back() + 1.0) << x;
    }
    for (int x = last + 1; x < 125; x += 5)
        EXPECT_TRUE(CurveRows(x).empty()) << "column " << x << " lies past half the rate";
}

TEST_F(EqGraphTest, PressesAndDragsReportValuesInsideTheirRanges)
{
    Set(m_graph, COrvCtrlEqGraph::Data::kQ, 0, {0.0f});  // Q 0.5 at the press
    const int hx = 70, hy = 27;                          // band 0's handle
    struct Case
    {
        const char* what;
        int pressDx, pressDy;
        std::vector<std::pair<int, int>> moves;  // pointer offsets from the press
        ModifierKeys modifiers;
        int32_t type;
        // A value of 0 means that value is not checked, as the branches below show.
        float value1, value2;  // of the last report; NaN: no report at all
    } cases[] = {
        {"3 px off grabs and only picks", 3, -3, {}, 0, GraphChange::kPicked, 0, 0},
        {"4 px off does not", 4, 0, {}, 0, 0, std::nanf(""), 0},
        {"far above reports the gain limit", 0, 0, {{0, -300}, {0, -400}}, 0, GraphChange::kFrequencyGain, 0, 18.0f},
        {"far below", 0, 0, {{0, 500}}, 0, GraphChange::kFrequencyGain, 0, -18.0f},
        {"far right reports the frequency limit", 0, 0, {{400, 0}}, 0, GraphChange::kFrequencyGain, 20000.1f, 0},
        {"far left", 0, 0, {{-400, 0}}, 0, GraphChange::kFrequencyGain, 20.0f, 0},
        {"Alt: 10 px right raises Q by 1", 0, 0, {{10, 0}}, kModifierAlt, GraphChange::kQ, 1.5f, 0},
        {"Alt+Shift: by 0.1", 0, 0, {{10, 0}}, kModifierAlt | kModifierShift, GraphChange::kQ, 0.6f, 0},
        {"Alt: Q stops at 10", 0, 0, {{500, 0}}, kModifierAlt, GraphChange::kQ, 10.0f, 0},
        {"Alt: and at 0.5, turning back at once", 0, 0, {{-500, 0}, {-490, 0}}, kModifierAlt, GraphChange::kQ, 1.5f, 0},
    };
    for (const Case& c : cases)
    {
        m_recorder.changes.clear();
        m_graph.OnLButtonDown(g_pOrvMouse, hx + c.pressDx, hy + c.pressDy, c.modifiers);
        for (const auto& m : c.moves)
            m_graph.OnMouseMove(g_pOrvMouse, hx + m.first, hy + m.second, c.modifiers);
        if (std::isnan(c.value1))
        {
            EXPECT_TRUE(m_recorder.changes.empty()) << c.what;
            EXPECT_EQ(m_graph.GetDraggedIndex(), -1) << c.what;
        }
        else
        {
            ASSERT_FALSE(m_recorder.changes.empty()) << c.what;
            const GraphChange& last = m_recorder.changes.back();
            EXPECT_EQ(last.type, c.type) << c.what;
            EXPECT_EQ(last.index, 0) << c.what;
            EXPECT_EQ(m_graph.GetDraggedIndex(), 0) << c.what;
            if (c.value1 != 0)
            {
                EXPECT_NEAR(last.value1, c.value1, 1e-4) << c.what;
            }
            if (c.value2 != 0)
            {
                EXPECT_FLOAT_EQ(last.value2, c.value2) << c.what;
            }
        }
        // Every value reported, not just the last, must stay inside the report ranges: 20 to
        // 20000.1 Hz and −18 to 18 dB. These are narrower than the drawn axes.
        for (const GraphChange& ch : m_recorder.changes)
        {
            if (ch.type == GraphChange::kPicked)
                continue;
            if (ch.type == GraphChange::kQ)
            {
                EXPECT_TRUE(ch.value1 >= 0.5f && ch.value1 <= 10.0f) << c.what;
            }
            else
            {
                EXPECT_TRUE(ch.value1 >= 20.0f && ch.value1 <= 20000.1f) << c.what;
                EXPECT_TRUE(ch.value2 >= -18.0f && ch.value2 <= 18.0f) << c.what;
            }
        }
        // Releasing after each case ends the drag, so the next case starts with nothing grabbed.
        m_graph.OnLButtonUp(g_pOrvMouse, hx, hy, 0);
        EXPECT_EQ(m_graph.GetDraggedIndex(), -1) << c.what << ": the release ends the drag";
    }
}

TEST_F(EqGraphTest, ShiftDragsAtATenthFromWhereTheHandleStands)
{
    m_graph.OnLButtonDown(g_pOrvMouse, 70, 27, 0);
    // The pointer moves 10 px each way with Shift, which at a tenth moves the handle 1 px. The
    // move is measured from the handle's exact position (about 70.7, 27.5), not from the pressed
    // pixel.
    m_graph.OnMouseMove(g_pOrvMouse, 80, 37, kModifierShift);
    ASSERT_EQ(m_recorder.changes.size(), 2u);
    EXPECT_EQ(m_recorder.changes[0].type, GraphChange::kPicked);
    EXPECT_FLOAT_EQ(m_recorder.changes[1].value1, m_graph.FrequencyAtX(m_graph.XOfFrequency(1000.0f) + 1.0f));
    EXPECT_FLOAT_EQ(m_recorder.changes[1].value2, m_graph.GainAtY(m_graph.YOfGain(0.0f) + 1.0f));
}

// A press on a handle picks it and moves nothing, wherever within reach it lands; the drag then
// moves the handle by the pointer's motion from the press, so its first pixel moves one pixel's
// worth from where the handle stood, and a move to the same pixel reports nothing.
TEST_F(EqGraphTest, APressPicksAHandleAndADragKeepsTheGrabOffset)
{
    const float hx = m_graph.XOfFrequency(1000.0f), hy = m_graph.YOfGain(0.0f);
    const struct
    {
        int pressX, pressY;
    } presses[] = {{70, 27}, {73, 24}, {67, 30}, {71, 27}};
    for (const auto& p : presses)
    {
        m_recorder.changes.clear();
        m_graph.OnLButtonDown(g_pOrvMouse, p.pressX, p.pressY, 0);
        // A move to the pressed pixel itself adds no report beyond the pick.
        m_graph.OnMouseMove(g_pOrvMouse, p.pressX, p.pressY, 0);
        ASSERT_EQ(m_recorder.changes.size(), 1u) << p.pressX << "," << p.pressY;
        EXPECT_EQ(m_recorder.changes[0].type, GraphChange::kPicked);
        EXPECT_EQ(m_recorder.changes[0].index, 0);
        m_graph.OnMouseMove(g_pOrvMouse, p.pressX + 1, p.pressY - 2, 0);
        ASSERT_EQ(m_recorder.changes.size(), 2u);
        EXPECT_FLOAT_EQ(m_recorder.changes[1].value1, m_graph.FrequencyAtX(hx + 1.0f));
        EXPECT_FLOAT_EQ(m_recorder.changes[1].value2, m_graph.GainAtY(hy - 2.0f));
        m_graph.OnLButtonUp(g_pOrvMouse, p.pressX + 1, p.pressY - 2, 0);
    }
}

// A press on the graph shows the graph's own cursor, on a handle or beside one; a graph without
// a cursor of its own leaves the pointer alone.
TEST_F(EqGraphTest, APressShowsTheGraphsCursor)
{
    struct CursorGraph : COrvCtrlEqGraph
    {
        using COrvCtrlEqGraph::m_nCursor;
    };
    const COrvCtrlEqGraph::Layout layout = PanelGraph();
    CursorGraph graph;
    ASSERT_TRUE(CreatePlaced(graph, layout, 'eqgr', 1));
    const struct
    {
        int32_t cursor;
        int x, y;
        LPCSTR shown;
    } cases[] = {{kCursorCross, 70, 27, IDC_CROSS}, {kCursorSizeWE, 5, 5, IDC_SIZEWE}, {-1, 70, 27, IDC_WAIT}};
    for (const auto& c : cases)
    {
        graph.m_nCursor = c.cursor;
        // Setting the wait cursor first lets the −1 case show that the pointer is left unchanged.
        OrvSetCursor(kCursorWait);
        graph.OnLButtonDown(g_pOrvMouse, c.x, c.y, 0);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.shown)) << c.cursor;
        graph.OnLButtonUp(g_pOrvMouse, c.x, c.y, 0);
    }
}

TEST_F(EqGraphTest, FindBandAtReachesSixPixels)
{
    // Six pixels to the right still finds band 0, but seven pixels up does not.
    EXPECT_EQ(m_graph.FindBandAt(70 + 6, 27), 0);
    EXPECT_EQ(m_graph.FindBandAt(70, 27 - 7), -1);
    Set(m_graph, COrvCtrlEqGraph::Data::kFrequency, 4, {1000.0f});
    Set(m_graph, COrvCtrlEqGraph::Data::kFrequency, -1, {1000.0f});
    // Index 4 lies past the bands, since GetBand(4) returns null; neither it nor −1 changed
    // anything.
    EXPECT_EQ(m_graph.GetBand(4), nullptr) << "indexes outside the bands change nothing";
}

TEST_F(EqGraphTest, BadLayoutsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(COrvCtrlEqGraph::Layout&)> spoil;
    } cases[] = {
        {"no width", [](COrvCtrlEqGraph::Layout& l) { l.width = 0; }},
        {"negative height", [](COrvCtrlEqGraph::Layout& l) { l.height = -5; }},
        {"negative band count", [](COrvCtrlEqGraph::Layout& l) { l.bandCount = -1; }},
        {"too many bands", [](COrvCtrlEqGraph::Layout& l) { l.bandCount = COrvCtrlEqGraph::kMaxBands + 1; }},
        {"frequency min 0 (log axis)", [](COrvCtrlEqGraph::Layout& l) { l.frequencyMin = 0.0f; }},
        {"frequency axis reversed", [](COrvCtrlEqGraph::Layout& l) { l.frequencyMax = 10.0f; }},
        {"gain axis empty", [](COrvCtrlEqGraph::Layout& l) { l.gainMax = l.gainMin; }},
        {"NaN gain", [](COrvCtrlEqGraph::Layout& l) { l.gainMin = std::nanf(""); }},
        {"infinite frequency", [](COrvCtrlEqGraph::Layout& l) { l.frequencyMax = INFINITY; }},
        {"report frequencies reversed", [](COrvCtrlEqGraph::Layout& l) { l.reportFrequencyMin = 30000.0f; }},
        {"report gains reversed", [](COrvCtrlEqGraph::Layout& l) { l.reportGainMax = -19.0f; }},
    };
    COrvCtrlEqGraph graph;
    // Each case spoils one field of an otherwise valid panel layout.
    ExpectBadLayoutsRefused(graph, 'eqgr', PanelGraph(), cases, [](auto& l, const Case& c) { c.spoil(l); });
}

TEST_F(EqGraphTest, AReleasedBackgroundDrawsNothing)
{
    COrvBmp background;
    ASSERT_TRUE(MakeIndexedStrip(background, 125, 55, 1));
    COrvCtrlEqGraph graph;
    auto layout = PanelGraph();
    layout.background = &background;
    // Placing this graph at y 100 keeps its pixels apart from the fixture's graph.
    layout.y = 100;
    ASSERT_TRUE(CreatePlaced(graph, layout, 'eqgr', 1));
    EXPECT_EQ(FrameIndexOf(PixelOfLayer(20 + 5, 100 + 5)), 0);
    background.Release();
    graph.Update(true, false);
    EXPECT_EQ(PixelOfLayer(20 + 5, 100 + 5), 0u);
    // The layer was given the address of this local graph, so the graph is removed before it goes
    // out of scope.
    m_layer.RemoveControl(&graph);
}

}  // namespace
