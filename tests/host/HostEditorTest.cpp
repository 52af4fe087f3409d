// The editor of NUV-Q.dll in a host window, driven by mouse messages at the positions of the
// layout rows: what the host receives and what the window shows.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "editor/skins/PanelLayouts.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::kCommonRows;
using nuvq::skins::Tag;

const ControlRow& Row(const char (&kind)[5], int index)
{
    for (const ControlRow& row : kCommonRows)
        if (row.kind == Tag(kind) && row.index == index)
            return row;
    ADD_FAILURE() << kind << " " << index << " has no row";
    return kCommonRows[0];
}

int CentreX(const ControlRow& row) { return row.x + row.width / 2; }
int CentreY(const ControlRow& row) { return row.y + row.height / 2; }

class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Load(NUVQ_DLL_PATH), VstTestHost::LoadStatus::Ok) << m_host.LastError();
        m_host.Open();
        m_host.SetSampleRate(48000.0);
        m_host.SetBlockSize(256);
        m_host.Resume();
        m_window = std::make_unique<HostEditorWindow>(m_host);
        ASSERT_TRUE(m_window->Open()) << m_window->Error();
        ASSERT_TRUE(m_window->WaitForPanel(m_shown));
        m_host.ClearRecords();
    }
    void TearDown() override
    {
        m_window.reset();
        m_host.Suspend();
        m_host.Close();
    }
    // What the window shows once its idle thread has drawn a change in the rectangle.
    bool WaitForChange(int left, int top, int right, int bottom)
    {
        const HostEditorWindow::Capture before = m_shown;
        return m_window->TurnUntil([&] {
            m_shown = m_window->Grab();
            return m_shown.Differs(before, left, top, right, bottom);
        });
    }
    void Render(float level, int blocks)
    {
        std::vector<float> inL(256, level), inR(256, -level), outL(256), outR(256);
        for (int i = 0; i < blocks; ++i)
            m_host.ProcessReplacing(inL.data(), inR.data(), outL.data(), outR.data(), 256);
    }

    VstTestHost m_host;
    std::unique_ptr<HostEditorWindow> m_window;
    HostEditorWindow::Capture m_shown;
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
    const float before = m_host.GetParameter(1);
    const int x = CentreX(knob), y = CentreY(knob);
    // Down or up, whichever side has room.
    const int direction = before > 0.5f ? 1 : -1;
    m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    for (int step = 1; step <= 10; ++step)
        m_window->Post(WM_MOUSEMOVE, x, y + direction * 3 * step, MK_LBUTTON);
    m_window->Post(WM_LBUTTONUP, x, y + direction * 30);

    const float after = m_host.GetParameter(1);
    EXPECT_GT(std::fabs(after - before), 0.1f);
    EXPECT_EQ(after < before, direction > 0) << "dragging down lowers the knob";
    const std::vector<VstTestHost::CallbackRecord> calls = m_host.Sequence();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    int automations = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].index, 1) << "call " << i;
        if (i > 0 && i + 1 < calls.size()) {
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
    const float bypass = m_host.GetParameter(0);
    // A press beside the cap jumps the fader there: its right end is the top of its range.
    const Case cases[] = {
        {in, in.x + in.width - 2, 2, 1.0f},
        {out, out.x + 2, 3, 0.0f},
        {led, CentreX(led), 0, bypass >= 0.5f ? 0.0f : 1.0f},
        {led, CentreX(led), 0, bypass >= 0.5f ? 1.0f : 0.0f},
    };
    for (const Case& c : cases) {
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
    for (int i = 0; i < 4; ++i) {
        const ControlRow& meter = Row("cvmt", i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_window->TurnUntil([&] {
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
    VstTestHost::MidiMessage change;
    change.bytes[0] = 0xC0;
    change.bytes[1] = 9;
    m_host.SendMidi({change});
    EXPECT_EQ(m_host.Dispatch(effGetProgram), 9);
    EXPECT_EQ(m_host.CallCount(audioMasterUpdateDisplay), 0) << "not from the audio thread";
    EXPECT_TRUE(m_window->TurnUntil([&] { return m_host.CallCount(audioMasterUpdateDisplay) > 0; }));
    EXPECT_EQ(m_host.CallCount(audioMasterUpdateDisplay), 1);
}
}  // namespace
