#pragma once
// Shared pieces of the control tests: strips whose frames are coloured by their index (one
// pixel tells which frame a control drew), a listener that records what a control reports, and
// a layer without a window for the control to live and draw in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/toolkit/drawing/DrawingTestSupport.h"
#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/OrvStripControls.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindowLayer.h"

// Opaque and distinct for every index below 65536.
inline uint32_t FrameColor(int index)
{
    return 0xFF000000u | (static_cast<uint32_t>(index & 0xFF) << 16) |
        (static_cast<uint32_t>((index >> 8) & 0xFF) << 8) | 0x5Au;
}

// The frame index a pixel drawn from an indexed strip shows; -1 for anything else.
inline int FrameIndexOf(uint32_t pixel)
{
    if ((pixel & 0xFF0000FFu) != 0xFF00005Au)
        return -1;
    return static_cast<int>(((pixel >> 16) & 0xFF) | (((pixel >> 8) & 0xFF) << 8));
}

// A strip of frames stacked vertically, frame i filled with FrameColor(i).
inline bool MakeIndexedStrip(COrvBmp& strip, int frameWidth, int frameHeight, int frames)
{
    if (!strip.Create(frameWidth, frameHeight * frames))
        return false;
    uint8_t* bits = strip.Lock();
    if (bits == nullptr)
        return false;
    for (int y = 0; y < frameHeight * frames; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(bits + y * strip.GetStride());
        for (int x = 0; x < frameWidth; ++x)
            row[x] = FrameColor(y / frameHeight);
    }
    strip.Unlock();
    return true;
}

// Frames side by side, frame i filled with FrameColor(i).
inline bool MakeIndexedRow(COrvBmp& strip, int frameWidth, int frameHeight, int frames)
{
    if (!strip.Create(frameWidth * frames, frameHeight))
        return false;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth * frames; ++x)
            SetPixelAt(strip, x, y, FrameColor(x / frameWidth));
    return true;
}

// The panels' read-out at (x, y) from glyphs of 6 x 8: 24 x 8, 4 cells, 0..100 with coarse step
// 10 and fine step 1, floats 0..1.
inline COrvCtrlCharLcd::Layout PanelReadOut(COrvBmp* glyphs, int32_t x, int32_t y)
{
    COrvCtrlCharLcd::Layout l{};
    l.x = x;
    l.y = y;
    l.width = 24;
    l.glyphStrip = glyphs;
    l.length = 4;
    l.lineCount = 1;
    l.min = 0;
    l.max = 100;
    l.coarseStep = 10;
    l.fineStep = 1;
    l.floatMin = 0.0f;
    l.floatMax = 1.0f;
    return l;
}

// The bit a press-reporting control sets in the value it reports while it is held down.
constexpr int32_t kPressBit = INT32_MIN;

// Records every report of a control, in order.
struct RecordingListener : COrvControlListener
{
    struct Event
    {
        std::string what;
        int32_t value;
        bool operator==(const Event& other) const { return what == other.what && value == other.value; }
    };
    std::vector<Event> events;
    bool hasDefault = false;
    int32_t defaultValue = 0;
    void* lastData = nullptr;

    void OnControlValueChanged(COrvControl*, int32_t value) override { events.push_back({"value", value}); }
    void OnControlDataChanged(COrvControl*, void* data) override
    {
        lastData = data;
        events.push_back({"data", 0});
    }
    bool GetControlDefaultValue(COrvControl*, int32_t* value) override
    {
        if (hasDefault && value != nullptr)
            *value = defaultValue;
        return hasDefault;
    }
    void OnControlBeginEdit(COrvControl*) override { events.push_back({"begin", 0}); }
    void OnControlEndEdit(COrvControl*) override { events.push_back({"end", 0}); }
    void OnControlEditEnd(COrvControl*) override { events.push_back({"editend", 0}); }

    // The values reported, without the gesture brackets.
    std::vector<int32_t> Values() const
    {
        std::vector<int32_t> values;
        for (const Event& e : events)
            if (e.what == "value")
                values.push_back(e.value);
        return values;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RecordingListener::Event& e)
{
    return out << e.what << ":" << e.value;
}

// A shown layer without a window, with the process's mouse, for a control under test: mouse
// events go straight to the control's local forms; what it draws lands in Pixels().
class ControlTest : public GdiplusTest
{
protected:
    using Events = std::vector<RecordingListener::Event>;

    void SetUp() override
    {
        GdiplusTest::SetUp();
        ASSERT_TRUE(COrvMouse::Create());
        ASSERT_TRUE(m_layer.Create(0, 0, kLayerWidth, kLayerHeight, nullptr));
        m_layer.Show(false);
    }
    void TearDown() override
    {
        m_layer.RemoveAllControls();
        m_layer.Destroy();
        COrvMouse::Release();
    }
    // Adds a created control to the layer, shows it and draws it once.
    void Place(COrvControl& control)
    {
        ASSERT_TRUE(m_layer.AddControl(&control, false));
        control.SetListener(&m_listener);
        control.Show(true);
        control.Update(true, false);
    }
    // Creates the control from its layout and places it; false when creation was refused or
    // placing it failed.
    template <class Control, class Layout>
    bool CreatePlaced(Control& control, const Layout& layout, ControlKind tag, int32_t id = 0)
    {
        if (!control.Create(&layout, tag, id))
            return false;
        Place(control);
        return !HasFatalFailure();
    }
    uint32_t PixelOfLayer(int x, int y) { return PixelAt(*m_layer.GetContext()->GetBitmap(), x, y); }

    static constexpr int kLayerWidth = 400;
    static constexpr int kLayerHeight = 200;
    COrvWindowLayer m_layer;
    RecordingListener m_listener;
};

// A ControlTest whose tests drag: the mouse is let go after each test, so a drag a failed check
// left open does not reach the next one.
class DragControlTest : public ControlTest
{
protected:
    void TearDown() override
    {
        g_pOrvMouse->ReleaseCapture();
        ControlTest::TearDown();
    }
};

// A control that lies along x or stands along y: its suite runs once each way, named by the way.
struct Orientation
{
    const char* name;
    bool vertical;
};
inline void PrintTo(const Orientation& o, std::ostream* out) { *out << o.name; }
inline const Orientation kBothOrientations[] = {{"Vertical", true}, {"Horizontal", false}};
inline std::string OrientationName(const ::testing::TestParamInfo<Orientation>& info) { return info.param.name; }

class OrientedControlTest : public ControlTest, public ::testing::WithParamInterface<Orientation>
{
protected:
    static bool Vertical() { return GetParam().vertical; }
    // The layer point `along` pixels down the control's axis and `across` pixels across it.
    static int AlongX(int along, int across) { return Vertical() ? across : along; }
    static int AlongY(int along, int across) { return Vertical() ? along : across; }
};

// No layout and each bad case's layout (the good one with spoil(layout, case) applied) are refused,
// the control left uncreated; a case names itself in `what`.
template <class Control, class Case, size_t N, class Spoil>
void ExpectBadLayoutsRefused(
    Control& control, ControlKind tag, const typename Control::Layout& good, const Case (&cases)[N], Spoil spoil)
{
    EXPECT_FALSE(control.Create(nullptr, tag, 0));
    for (const Case& c : cases)
    {
        typename Control::Layout layout = good;
        spoil(layout, c);
        EXPECT_FALSE(control.Create(&layout, tag, 0)) << c.what;
        EXPECT_FALSE(control.IsCreated()) << c.what;
    }
}

// A bad strip or frame count for a control drawn from a strip; a case names itself in `what`.
struct StripCase
{
    const char* what;
    COrvBmp* strip;
    int32_t count;
};
inline void SpoilStrip(OrvStripLayout& layout, const StripCase& c)
{
    layout.strip = c.strip;
    layout.count = c.count;
}

// One control of class Control drawn from an indexed strip of `frames` frames of w x h, at the place
// its layout gives; FrameShown() draws it and reads the frame index at the probe point.
template <class Control>
class StripControlTest : public ControlTest
{
protected:
    void UseStrip(int w, int h, int frames, const typename Control::Layout& layout, int probeX, int probeY)
    {
        ControlTest::SetUp();
        ASSERT_TRUE(MakeIndexedStrip(m_strip, w, h, frames));
        m_layout = layout;
        m_probeX = probeX;
        m_probeY = probeY;
    }
    int FrameShown()
    {
        m_control.Update(false, false);
        return FrameIndexOf(PixelOfLayer(m_probeX, m_probeY));
    }
    // Each value set lands as `value` and shows `frame`.
    struct ShownCase
    {
        int32_t set;
        int32_t value;
        int frame;
    };
    void ExpectValuesShown(std::initializer_list<ShownCase> cases)
    {
        for (const ShownCase& c : cases)
        {
            m_control.SetValue(c.set, true);
            EXPECT_EQ(m_control.GetValue(), c.value) << std::hex << "set 0x" << c.set;
            EXPECT_EQ(FrameShown(), c.frame) << std::hex << "set 0x" << c.set;
        }
    }

    COrvBmp m_strip;
    typename Control::Layout m_layout{};
    Control m_control;
    int m_probeX = 0;
    int m_probeY = 0;
};
