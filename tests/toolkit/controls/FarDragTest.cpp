// Far drags on every drag axis of every dragging control: the mouse capture keeps delivering moves
// far outside the window, and each report must then sit at the end of the range the pointer moves
// toward, whatever the distance, with every report on the way inside the range. The same drags
// with the capture taken away after their first move: the control closes what it opened and
// reports nothing more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/toolkit/controls/GraphTestSupport.h"
#include "toolkit/controls/COrvCtrlAmtKnob.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/COrvCtrlHorizontalFader.h"
#include "toolkit/controls/COrvCtrlKnob.h"
#include "toolkit/controls/COrvCtrlScrollBar.h"
#include "toolkit/controls/COrvCtrlSlideSwitch.h"
#include "editor/COrvVstEditor.h"

namespace
{
constexpr int kGraphFar = 2000;
constexpr int kKnobFar = 30000;

class FarDragTest : public DragControlTest
{
public:
    // What the last move reported on the axis under test, and every report of the drag.
    struct Drag
    {
        std::vector<float> reports;
    };
    using Run = Drag (FarDragTest::*)(int dx, int dy, int axis);

    // The pointer goes from the press point to press + (dx, dy) in 100-pixel moves. With
    // m_bLoseCapture something else takes the pointer after the first move.
    template <class Control>
    void Walk(Control& control, int x, int y, int dx, int dy, ModifierKeys modifiers = 0)
    {
        const int steps = std::max(std::abs(dx), std::abs(dy)) / 100;
        for (int i = 1; i <= steps; ++i)
        {
            control.OnMouseMove(g_pOrvMouse, x + dx * i / steps, y + dy * i / steps, modifiers);
            if (i == 1 && m_bLoseCapture)
            {
                m_nHeardAtLoss = static_cast<int>(Heard().size());
                g_pOrvMouse->SetCapture(&m_other, nullptr);
            }
        }
    }
    // Everything the control under test told its listener.
    const std::vector<RecordingListener::Event>& Heard() const
    {
        return m_recorder.events.empty() ? m_listener.events : m_recorder.events;
    }
    // The rest of a drag pressed at (x, y): the walk, the release at its end, and the control
    // taken off the layer.
    template <class Control>
    void FinishDrag(Control& control, int x, int y, int dx, int dy, ModifierKeys modifiers = 0)
    {
        Walk(control, x, y, dx, dy, modifiers);
        control.OnLButtonUp(g_pOrvMouse, x + dx, y + dy, 0);
        m_layer.RemoveControl(&control);
    }
    // A value control pressed at (x, y) and dragged by (dx, dy): what it reported.
    template <class Control>
    Drag ValueDrag(Control& control, int x, int y, int dx, int dy)
    {
        m_listener.events.clear();
        control.OnLButtonDown(g_pOrvMouse, x, y, 0);
        FinishDrag(control, x, y, dx, dy);
        return Values();
    }
    // A graph control on the layer, hidden, reporting to m_recorder.
    void PlaceGraph(COrvControl& control)
    {
        EXPECT_TRUE(m_layer.AddControl(&control, false));
        control.SetListener(&m_recorder);
        control.Show(false);
    }

    // The panels' knob, plain or an amount knob with its ring: 0..1000 in steps of 10, linear
    // drags, at 500; its centre (10, 10).
    template <class Knob>
    Drag KnobDrag(int dx, int dy, int)
    {
        COrvBmp strip;
        EXPECT_TRUE(MakeIndexedStrip(strip, 20, 20, 127));
        const COrvCtrlKnob::Layout plain{10, 10, 0, 0, &strip, nullptr, 0, 0, 127, 0, 0, 1000, 10, 0};
        typename Knob::Layout layout{};
        if constexpr (std::is_same_v<Knob, COrvCtrlKnob>)
            layout = plain;
        else
            layout = COrvCtrlAmtKnob::Layout{plain, 2, 2, 0, 0};
        OrvKnobMode.store(COrvCtrlKnob::kDragLinear);
        Knob knob;
        EXPECT_TRUE(CreatePlaced(knob, layout, 'knob'));
        knob.SetValue(500, false);
        return ValueDrag(knob, 10, 10, dx, dy);
    }
    // The panels' four-cell read-out: 0..100, 10 a pixel, at 50.
    Drag LcdDrag(int dx, int dy, int)
    {
        COrvBmp glyphs;
        EXPECT_TRUE(MakeIndexedStrip(glyphs, 6, 8, 128));
        const COrvCtrlCharLcd::Layout layout = PanelReadOut(&glyphs, 10, 10);
        COrvCtrlCharLcd lcd;
        EXPECT_TRUE(CreatePlaced(lcd, layout, 'lcd '));
        lcd.SetValue(50, false);
        Drag drag = ValueDrag(lcd, 4, 4, dx, dy);
        // The press marks itself before any value.
        drag.reports.erase(
            std::remove(drag.reports.begin(), drag.reports.end(), static_cast<float>(COrvCtrlCharLcd::kPressMark)),
            drag.reports.end());
        return drag;
    }
    // A two-position slide switch, 10 pixels a position, at 0: vertical (the pointer's height
    // picks) or side by side (its x picks). It is pressed in its lower zone, which picks the value
    // it has, and inside its picture on both axes, so the press reports nothing and only the drag
    // along the switch's own axis can reach the top.
    template <class Switch>
    Drag SlideSwitchDrag(int dx, int dy, int)
    {
        constexpr bool sideBySide = std::is_same<Switch, COrvCtrlHorizontalSlideSwitch>::value;
        COrvBmp strip;
        EXPECT_TRUE(sideBySide ? MakeIndexedRow(strip, 20, 20, 2) : MakeIndexedStrip(strip, 10, 20, 2));
        const COrvCtrlSlideSwitch::Layout layout{10, 10, 0, 0, &strip, nullptr, 0, 0, 2, 0};
        Switch slide;
        EXPECT_TRUE(CreatePlaced(slide, layout, 'slsw'));
        const int x = sideBySide ? 15 : 5;
        const int y = 15;
        EXPECT_EQ(slide.PickPosition(x, y), 0) << "pressed where it stands";
        return ValueDrag(slide, x, y, dx, dy);
    }
    // The gain fader: a 78-pixel travel for 0..16383, at 8192 with its cap at 28.
    Drag FaderDrag(int dx, int dy, int)
    {
        COrvBmp cap;
        EXPECT_TRUE(cap.Create(23, 12));
        const COrvCtrlHorizontalFader::Layout layout{
            10, 10, 78, 10, &cap, nullptr, 0, 0, 0, 0, 0, 0, 0, 78, 0, 16383, 8192, 297, 16, 0};
        COrvCtrlHorizontalFader fader;
        EXPECT_TRUE(CreatePlaced(fader, layout, 'fadr'));
        return ValueDrag(fader, 39, 5, dx, dy);
    }
    // The program list's bar (0..120, page 8), vertical, its thumb pressed at value 60.
    Drag ScrollBarDrag(int dx, int dy, int)
    {
        COrvBmp arrows;
        EXPECT_TRUE(MakeIndexedStrip(arrows, 13, 9, 8));
        const COrvCtrlScrollBar::Layout layout{
            10, 10, 13, 78, &arrows, nullptr, 0, 0, 1, 0, 120, 8, 1, 7, 0xFFFFFFFF, 0, 0xFF000080, 0};
        COrvCtrlScrollBar bar;
        EXPECT_TRUE(CreatePlaced(bar, layout, 'scrl'));
        bar.SetValue(60, true);
        m_listener.events.clear();
        bar.OnLButtonDown(g_pOrvMouse, 6, 40, 0);
        EXPECT_EQ(bar.GetPressedPart(), COrvCtrlScrollBar::kPartThumb);
        FinishDrag(bar, 6, 40, dx, dy);
        return Values();
    }
    // An EQ graph of the given size with band 0 at 1000 Hz, 0 dB; axis 0 frequency, 1 gain, 2 Q
    // (an Alt drag).
    Drag GraphDrag(int width, int height, int dx, int dy, int axis)
    {
        COrvCtrlEqGraph::Layout layout = PanelGraph();
        layout.width = width;
        layout.height = height;
        COrvCtrlEqGraph graph;
        EXPECT_TRUE(graph.Create(&layout, 'eqgr', 0));
        PlaceGraph(graph);
        const int x = static_cast<int>(width * std::log10(1000.0f / 16.0f) / std::log10(24000.1f / 16.0f));
        const int y = height / 2;
        graph.OnLButtonDown(g_pOrvMouse, x, y, 0);
        EXPECT_EQ(graph.GetDraggedIndex(), 0);
        FinishDrag(graph, x, y, dx, dy, axis == 2 ? kModifierAlt : 0);
        Drag drag;
        for (const GraphChange& change : m_recorder.changes)
            if (change.type != GraphChange::kPicked && (change.type == GraphChange::kQ) == (axis == 2))
                drag.reports.push_back(axis == 1 ? change.value2 : change.value1);
        return drag;
    }
    Drag FourBandGraphDrag(int dx, int dy, int axis) { return GraphDrag(125, 55, dx, dy, axis); }
    Drag OverDriveGraphDrag(int dx, int dy, int axis) { return GraphDrag(84, 57, dx, dy, axis); }
    // The Multitap view with tap 0 at pan 0.5, level 0.5 (57, 20); axis 0 pan, 1 level.
    Drag TapDrag(int dx, int dy, int axis)
    {
        const COrvCtrlMTap::Layout layout = PanelView();
        COrvCtrlMTap view;
        EXPECT_TRUE(view.Create(&layout, 'mtap', 0));
        PlaceGraph(view);
        for (int tap = 1; tap < 4; ++tap)
        {
            COrvCtrlMTap::Data away{COrvCtrlMTap::Data::kPanLevel, tap, 0.0f, 1.0f};
            view.SetData(&away, false);
        }
        view.OnLButtonDown(g_pOrvMouse, 57, 20, 0);
        EXPECT_EQ(view.GetDraggedIndex(), 0);
        FinishDrag(view, 57, 20, dx, dy);
        Drag drag;
        for (const GraphChange& change : m_recorder.changes)
            if (change.type != GraphChange::kPicked)
                drag.reports.push_back(axis == 0 ? change.value1 : change.value2);
        return drag;
    }

    Drag Values() const
    {
        Drag drag;
        for (int32_t v : m_listener.Values())
            drag.reports.push_back(static_cast<float>(v));
        return drag;
    }

    struct Case
    {
        const char* what;
        Run run;
        int dx, dy, axis;  // the drag towards the top of the range
        float low, high;   // the range of the axis
        const char* towardsHigh;
        const char* towardsLow;  // nullptr: the axis is only dragged towards the top
    };
    // Every drag axis of every dragging control.
    static const std::vector<Case>& Cases()
    {
        static const std::vector<Case> cases = {
            {"knob", &FarDragTest::KnobDrag<COrvCtrlKnob>, 0, -kKnobFar, 0, 0, 1000, "up", "down"},
            {"amount knob", &FarDragTest::KnobDrag<COrvCtrlAmtKnob>, 0, -kKnobFar, 0, 0, 1000, "up", "down"},
            {"fader", &FarDragTest::FaderDrag, kKnobFar, 0, 0, 0, 16383, "right", "left"},
            {"scroll bar", &FarDragTest::ScrollBarDrag, 0, kGraphFar, 0, 0, 120, "down", "up"},
            {"LCD", &FarDragTest::LcdDrag, 0, -kKnobFar, 0, 0, 100, "up", "down"},
            // A switch reports only a position other than its value, which its listener sets.
            {"slide switch", &FarDragTest::SlideSwitchDrag<COrvCtrlSlideSwitch>, 0, -kGraphFar, 0, 0, 1, "up", nullptr},
            {"side-by-side slide switch", &FarDragTest::SlideSwitchDrag<COrvCtrlHorizontalSlideSwitch>, -kGraphFar, 0,
                0, 0, 1, "left", nullptr},
            {"4 Band EQ graph", &FarDragTest::FourBandGraphDrag, kGraphFar, 0, 0, 20, 20000.1f, "right", "left"},
            {"4 Band EQ graph", &FarDragTest::FourBandGraphDrag, 0, -kGraphFar, 1, -18, 18, "up", "down"},
            {"4 Band EQ graph Q", &FarDragTest::FourBandGraphDrag, kGraphFar, 0, 2, 0.5f, 10, "right", "left"},
            {"OverDrive graph", &FarDragTest::OverDriveGraphDrag, kGraphFar, 0, 0, 20, 20000.1f, "right", "left"},
            {"OverDrive graph", &FarDragTest::OverDriveGraphDrag, 0, -kGraphFar, 1, -18, 18, "up", "down"},
            {"tap view", &FarDragTest::TapDrag, kGraphFar, 0, 0, 0, 1, "right", "left"},
            {"tap view", &FarDragTest::TapDrag, 0, -kGraphFar, 1, 0, 1, "up", nullptr},
        };
        return cases;
    }

    // What the last drag told its listener, forgotten before the next.
    void Forget()
    {
        m_listener.events.clear();
        m_recorder.events.clear();
        m_recorder.changes.clear();
        m_nHeardAtLoss = -1;
    }

    GraphRecorder m_recorder;
    COrvMouseListener m_other;
    bool m_bLoseCapture = false;
    int m_nHeardAtLoss = -1;
};

TEST_F(FarDragTest, EveryDragAxisEndsAtTheEndOfItsRangeHoweverFarThePointerGoes)
{
    // Each axis is dragged far towards the top of its range and, where it has a way back, far
    // towards the bottom: every report stays inside and the last one sits on that end.
    for (const Case& c : Cases())
    {
        for (int sign : {1, -1})
        {
            const char* way = sign > 0 ? c.towardsHigh : c.towardsLow;
            if (way == nullptr)
                continue;
            SCOPED_TRACE(std::string(c.what) + " " + way);
            Forget();
            const Drag drag = (this->*c.run)(sign * c.dx, sign * c.dy, c.axis);
            ASSERT_FALSE(drag.reports.empty());
            for (float report : drag.reports)
                EXPECT_TRUE(report >= c.low && report <= c.high) << report;
            EXPECT_FLOAT_EQ(drag.reports.back(), sign > 0 ? c.high : c.low);
        }
    }
}

TEST_F(FarDragTest, ACaptureLostMidDragClosesTheEditAndReportsNothingMore)
{
    m_bLoseCapture = true;
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(std::string(c.what) + " " + c.towardsHigh);
        Forget();
        (this->*c.run)(c.dx, c.dy, c.axis);
        g_pOrvMouse->ReleaseCapture();
        const std::vector<RecordingListener::Event>& heard = Heard();
        ASSERT_GE(m_nHeardAtLoss, 0) << "the drag took the capture and moved";
        const auto count = [&](const char* what)
        { return std::count_if(heard.begin(), heard.end(), [&](const auto& e) { return e.what == what; }); };
        // A control that began an edit closes it once; a graph, whose panel opens the edits of
        // its drag, tells it the drag's end once; the scroll bar opens none.
        const bool graph = !m_recorder.events.empty();
        EXPECT_LE(count("begin"), 1);
        EXPECT_EQ(count("end"), count("begin") > 0 || graph ? 1 : 0) << "the edit is closed once, by the loss";
        for (size_t i = static_cast<size_t>(m_nHeardAtLoss); i < heard.size(); ++i)
            EXPECT_EQ(heard[i].what, "end") << "after the loss: " << heard[i];
    }
}
}  // namespace
