// The editor of NUV-Q.dll in a host window, driven by mouse messages at the positions of the
// layout rows: what the host receives and what the window shows.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostEditorFixture.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/support/LayoutRows.h"
#include "toolkit/modal/ModalTestSupport.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::kZModRows;

using nuvq_test::CentreX;
using nuvq_test::CentreY;
using nuvq_test::Row;

class HostEditor : public HostEditorFixture
{
protected:
    void SetUp() override
    {
        HostEditorFixture::SetUp();
        m_host.ClearRecords();
    }
    // What the window shows once its idle thread has drawn a change in the rectangle.
    bool WaitForChange(int left, int top, int right, int bottom)
    {
        const HostEditorWindow::Capture before = m_shown;
        return m_window->TurnUntil(
            [&]
            {
                m_shown = m_window->Grab();
                return m_shown.Differs(before, left, top, right, bottom);
            });
    }
    // What the editor shows once nothing has changed for quietMs: a pop-up appears on one idle pass
    // and shows its values on the next, and the idle thread ticks on its own clock.
    HostEditorWindow::Capture Settled(DWORD quietMs = 200)
    {
        HostEditorWindow::Capture last = m_window->Grab();
        DWORD since = GetTickCount();
        m_window->TurnUntil(
            [&]
            {
                HostEditorWindow::Capture now = m_window->Grab();
                if (now.Differs(last, 0, 0, now.width, now.height))
                {
                    last = std::move(now);
                    since = GetTickCount();
                }
                return GetTickCount() - since >= quietMs;
            });
        return last;
    }
    void Render(float level, int blocks)
    {
        std::vector<float> inL(256, level), inR(256, -level), outL(256), outR(256);
        for (int i = 0; i < blocks; ++i)
            m_host.ProcessReplacing(inL.data(), inR.data(), outL.data(), outR.data(), 256);
    }
};

TEST_F(HostEditor, TheEditorAnswersItsRectangleAndOpensInTheHostWindow)
{
    EXPECT_NE(m_host.Effect()->flags & effFlagsHasEditor, 0) << "hosts are offered the editor";
    EXPECT_EQ(m_window->Width(), 384);
    EXPECT_EQ(m_window->Height(), 80);
    RECT client{};
    GetClientRect(m_window->EditorWindow(), &client);
    EXPECT_EQ(client.right, 384);
    EXPECT_EQ(client.bottom, 80);
}

TEST_F(HostEditor, DraggingDryWetAutomatesParameterOneBetweenBeginAndEndEdit)
{
    const ControlRow& knob = Row("cknb", 0);
    const float before = m_host.GetParameter(kParamDryWet);
    const int x = CentreX(knob), y = CentreY(knob);
    // Down or up, whichever side has room.
    const int direction = before > 0.5f ? 1 : -1;
    m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    for (int step = 1; step <= 10; ++step)
        m_window->Post(WM_MOUSEMOVE, x, y + direction * 3 * step, MK_LBUTTON);
    m_window->Post(WM_LBUTTONUP, x, y + direction * 30);

    const float after = m_host.GetParameter(kParamDryWet);
    EXPECT_GT(std::fabs(after - before), 0.1f);
    EXPECT_EQ(after<before, direction> 0) << "dragging down lowers the knob";
    const std::vector<VstTestHost::CallbackRecord> calls = m_host.Sequence();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    int automations = 0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].index, 1) << "call " << i;
        if (i > 0 && i + 1 < calls.size())
        {
            EXPECT_EQ(calls[i].opcode, audioMasterAutomate) << "call " << i;
            ++automations;
        }
    }
    EXPECT_GT(automations, 1);
    EXPECT_FLOAT_EQ(calls[calls.size() - 2].opt, after) << "the last automation is the value kept";
}

TEST_F(HostEditor, PressesOnTheFadersAndTheBypassLedChangeTheirParameters)
{
    struct Case
    {
        const ControlRow& row;
        int x;  // where in the control the press lands
        int param;
        float expected;
    };
    const ControlRow& in = Row("chfd", 0);
    const ControlRow& out = Row("chfd", 1);
    const ControlRow& led = Row("cled", 0);
    const float bypass = m_host.GetParameter(kParamBypass);
    // A press beside the cap jumps the fader there: its right end is the top of its range.
    const Case cases[] = {
        {in, in.x + in.width - 2, 2, 1.0f},
        {out, out.x + 2, 3, 0.0f},
        {led, CentreX(led), 0, bypass >= 0.5f ? 0.0f : 1.0f},
        {led, CentreX(led), 0, bypass >= 0.5f ? 1.0f : 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        m_window->Post(WM_LBUTTONDOWN, c.x, CentreY(c.row), MK_LBUTTON);
        m_window->Post(WM_LBUTTONUP, c.x, CentreY(c.row));
        EXPECT_NEAR(m_host.GetParameter(c.param), c.expected, 0.05f);
    }
}

TEST_F(HostEditor, TheMetersMoveWithAudio)
{
    Render(0.7f, 8);  // the meters showed silence since the editor opened
    const HostEditorWindow::Capture silent = m_shown;
    for (int i = 0; i < 4; ++i)
    {
        const ControlRow& meter = Row("cvmt", i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_window->TurnUntil(
            [&]
            {
                m_shown = m_window->Grab();
                return m_shown.Differs(silent, meter.x, meter.y, meter.x + meter.width, meter.y + meter.height);
            }));
    }
}

TEST_F(HostEditor, TheProgramTextsFollowTheHost)
{
    const ControlRow& number = Row("cedt", 0);
    const ControlRow& name = Row("cedt", 1);
    m_host.Dispatch(effSetProgram, 0, 7);
    EXPECT_TRUE(WaitForChange(number.x, number.y, number.x + number.width, number.y + number.height))
        << "the program number";
    char newName[] = "Renamed";
    m_host.Dispatch(effSetProgramName, 0, 0, newName);
    EXPECT_TRUE(WaitForChange(name.x, name.y, name.x + name.width, name.y + name.height)) << "the program name";
}

// A MIDI program change on the audio thread leaves the host's display update pending; the host's
// next idle call on its UI thread delivers it.
TEST_F(HostEditor, APendingDisplayUpdateReachesTheHostOnItsIdleCall)
{
    m_host.SendProgramChange(9);
    EXPECT_EQ(m_host.Dispatch(effGetProgram), 9);
    EXPECT_EQ(m_host.CallCount(audioMasterUpdateDisplay), 0) << "not from the audio thread";
    EXPECT_TRUE(m_window->TurnUntil([&] { return m_host.CallCount(audioMasterUpdateDisplay) > 0; }));
    EXPECT_EQ(m_host.CallCount(audioMasterUpdateDisplay), 1);
}
// Opens the main menu by a click on the logo and presses DOWN downs times and RETURN in it, from
// a second thread (the menu's modal loop runs in this one); false when no menu showed.
bool PickFromMainMenu(HostEditorWindow& window, int downs)
{
    const ControlRow& logo = Row("cswi", 0);
    const DWORD ui = GetCurrentThreadId();
    HWND found = nullptr;
    {
        nuvq_test::CModalDriver driver(nuvq_test::PickFromMenu(ui, downs, found));
        window.Click(logo);
    }
    return found != nullptr;
}

// NUV-Q.dll's pop-ups over the Dyna Compressor's panel (the ZMod pop-up opened by a double click
// on Dry/Wet, the program list and the global settings from the main menu) take every mouse event
// on their background: presses, drags, Ctrl, right, middle and double clicks there change no
// parameter, call nothing on the host and open no menu (a watcher would close one and count it),
// and the pop-up stays.
TEST_F(HostEditor, PopUpsOverTheDynaCompressorTakeEveryEventOnTheirBackground)
{
    m_host.SetParameter(kParamFxType, StepToValue(1, 20, 0));
    ASSERT_TRUE(WaitForChange(140, 0, 384, 80)) << "the Dyna Compressor's panel";
    // With a program on the clipboard every main-menu item is enabled: Copy is the first.
    ASSERT_TRUE(PickFromMainMenu(*m_window, 1));
    const ControlRow& dryWet = Row("cknb", 0);
    const struct
    {
        const char* name;
        int downs;  // the main-menu item that opens it; 0: a double click on Dry/Wet
        RECT area;
        const ControlRow* rows;
        size_t count;
    } popups[] = {
        {"ZMod", 0, {40, 0, 40 + 97, 78}, kZModRows, std::size(kZModRows)},
        {"program list", 3, {0, 0, 384, 80}, nuvq::skins::kProgListRows, std::size(nuvq::skins::kProgListRows)},
        {"global settings", 4, {0, 0, 384, 80}, nuvq::skins::kGlobalRows, std::size(nuvq::skins::kGlobalRows)},
    };
    for (const auto& p : popups)
    {
        SCOPED_TRACE(p.name);
        const RECT& a = p.area;
        if (p.downs == 0)
        {
            m_window->DoubleClick(dryWet);
        }
        else
        {
            ASSERT_TRUE(PickFromMainMenu(*m_window, p.downs));
        }
        ASSERT_TRUE(WaitForChange(a.left, a.top, a.right, a.bottom)) << "the pop-up";
        const HostEditorWindow::Capture popup = Settled();
        std::vector<float> before;
        for (int i = 0; i < 64; ++i)
            before.push_back(m_host.GetParameter(i));
        m_host.ClearRecords();

        std::atomic<bool> stop{false};
        std::atomic<int> menus{0};
        const DWORD ui = GetCurrentThreadId();
        std::thread watcher(
            [&]
            {
                while (!stop.load())
                {
                    if (HWND menu = nuvq_test::FindModalWindow("#32768", nullptr, ui))
                    {
                        ++menus;
                        nuvq_test::PostKey(menu, VK_ESCAPE);
                        nuvq_test::WaitUntil(
                            [&] { return nuvq_test::FindModalWindow("#32768", nullptr, ui) == nullptr; });
                    }
                    Sleep(2);  // a probe between polls, not a wait for time
                }
            });
        int points = 0;
        for (int y = a.top + 1; y < a.bottom; y += 6)
            for (int x = a.left + 1; x < a.right; x += 6)
            {
                // Off the pop-up's controls, their focus frames and its program rows.
                bool own = false;
                for (size_t i = 0; i < p.count; ++i)
                {
                    const ControlRow& row = p.rows[i];
                    if (row.kind == nuvq::skins::Tag("text"))
                        continue;
                    own = own ||
                        (x >= a.left + row.x - 5 && x < a.left + row.x + row.width + 5 && y >= a.top + row.y - 5 &&
                            y < a.top + row.y + row.height + 5);
                }
                if (own)
                    continue;
                ++points;
                m_window->Post(WM_MOUSEMOVE, x, y);
                m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                m_window->Post(WM_MOUSEMOVE, x, y + 30, MK_LBUTTON);
                m_window->Post(WM_LBUTTONUP, x, y + 30);
                m_window->Post(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
                m_window->Post(WM_LBUTTONUP, x, y);
                m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON | MK_CONTROL);
                m_window->Post(WM_LBUTTONUP, x, y, MK_CONTROL);
                m_window->Post(WM_RBUTTONDOWN, x, y, MK_RBUTTON);
                m_window->Post(WM_RBUTTONUP, x, y);
                m_window->Post(WM_RBUTTONDBLCLK, x, y, MK_RBUTTON);
                m_window->Post(WM_RBUTTONUP, x, y);
                m_window->Post(WM_MBUTTONDOWN, x, y, MK_MBUTTON);
                m_window->Post(WM_MBUTTONUP, x, y);
            }
        stop.store(true);
        watcher.join();
        EXPECT_GT(points, 20);
        EXPECT_EQ(menus.load(), 0) << "no menu opened";
        EXPECT_TRUE(m_host.Sequence().empty()) << "nothing reached the host";
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(m_host.GetParameter(i), before[static_cast<size_t>(i)]) << "parameter " << i;
        m_window->Turn();
        EXPECT_FALSE(m_window->Grab().Differs(popup, a.left, a.top, a.right, a.bottom)) << "the pop-up stays";
        // Closed by its own control for the next one.
        m_shown = m_window->Grab();
        const ControlRow* close = nullptr;
        for (size_t i = 0; i < p.count; ++i)
            if ((p.rows[i].kind == nuvq::skins::Tag("butt") && p.rows[i].index == (p.downs == 3 ? 8 : 0)) ||
                (p.rows[i].kind == nuvq::skins::Tag("btn ") && p.rows[i].index == 8))
                close = &p.rows[i];
        ASSERT_NE(close, nullptr);
        const int cx = a.left + CentreX(*close), cy = a.top + CentreY(*close);
        m_window->Post(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
        m_window->Post(WM_LBUTTONUP, cx, cy);
        // The pop-up goes on the idle pass after the click, while a pressed close button already
        // changes its own pixels: closed is the pop-up gone beside the button (on its wider side),
        // or the next click would land on it.
        const int besideLeft = a.left + close->x - 5, besideRight = a.left + close->x + close->width + 5;
        const bool leftWider = besideLeft - a.left >= a.right - besideRight;
        ASSERT_TRUE(WaitForChange(leftWider ? a.left : besideRight, a.top, leftWider ? besideLeft : a.right, a.bottom))
            << "closed";
    }
}

// The host that may set the skin (parameter 13).
class HostSkinEditor : public HostEditor
{
protected:
    const char* HostProduct() const override { return "VintraCell"; }
    // The Dyna Compressor's panel with the ZMod pop-up of Dry/Wet over it, once it stops changing.
    HostEditorWindow::Capture WithZModOpen()
    {
        const ControlRow& dryWet = Row("cknb", 0);
        m_window->DoubleClick(dryWet);
        return Settled();
    }
};

// A skin change shows at once, whole: the panel, its common controls and the open pop-up are
// drawn as a fresh editor opened in that skin draws them, pixel for pixel. Each step comes from
// another skin; the pictures go to build/screens/skin-change-<skin>.png.
TEST_F(HostSkinEditor, ASkinChangeShowsWhatAFreshEditorInThatSkinShows)
{
    m_host.SetParameter(kParamFxType, StepToValue(1, 20, 0));
    ASSERT_TRUE(WaitForChange(140, 0, 384, 80)) << "the Dyna Compressor's panel";
    HostEditorWindow::Capture before = WithZModOpen();
    for (int skin : {3, 0, 4, 1, 5, 2})
    {
        SCOPED_TRACE(skin);
        m_host.SetParameter(13, static_cast<float>(skin) / 5.0f);
        const HostEditorWindow::Capture changed = Settled();
        EXPECT_TRUE(changed.Differs(before, 0, 0, changed.width, changed.height)) << "the change shows";
        m_window->Close();
        ASSERT_TRUE(m_window->Open()) << m_window->Error();
        ASSERT_TRUE(m_window->WaitForPanel(m_shown));
        const HostEditorWindow::Capture fresh = WithZModOpen();
        int differing = 0;
        for (int y = 0; y < fresh.height; ++y)
            for (int x = 0; x < fresh.width; ++x)
                differing += changed.At(x, y) != fresh.At(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "pixels unlike a fresh editor's";
        HostEditorWindow::WritePng(
            std::string(NUVQ_SCREENS_DIR) + "/skin-change-" + std::to_string(skin) + ".png", changed);
        before = fresh;
    }
}

}  // namespace
