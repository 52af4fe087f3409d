/*
 * Tests how the editor routes Win32 mouse and keyboard messages to toolkit controls. Two layers
 * cover exactly the same area, and each holds one RecordingControl. Every callback either control
 * receives goes into one shared log, and each test compares that log with the sequence it expects.
 * SetUp opens the editor in a host window and builds the layers and controls under the UI lock.
 * TearDown destroys the controls before their layers, closes the editor and restores any system
 * calls a test replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "toolkit/controls/COrvControl.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindowLayer.h"

namespace
{

// One recorded callback: "control.kind", then three ints whose meaning depends on the kind (x, y
// and modifiers for mouse events; key code and modifiers for keys; the character for chars).
struct Event
{
    std::string what;
    int a;
    int b;
    int c;
    // Compares all four fields so that EXPECT_EQ can compare whole logs; the stream operator below
    // lets gtest print a mismatch readably.
    bool operator==(const Event& o) const { return what == o.what && a == o.a && b == o.b && c == o.c; }
};
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.what << "(" << e.a << ", " << e.b << ", " << e.c << ")";
}

// A control that records what reaches it; with grab it takes the capture on a press.
struct RecordingControl : COrvControl
{
    RecordingControl(const char* name, std::vector<Event>& log) : name(name), log(log) {}
    // Appends the event and hands back answer, so each handler returns it as whether the event was
    // consumed.
    bool Note(const char* what, int x, int y, int c, bool answer)
    {
        log.push_back({name + std::string(".") + what, x, y, c});
        return answer;
    }
    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys m) override
    {
        // The capture is taken for the editor's Win32 window, so GetCapture then reports the
        // editor's handle.
        if (grab)
            mouse->SetCapture(this, GetLayer()->GetWindow()->GetHandle());
        return Note("down", x, y, m, consume);
    }
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys m) override
    {
        // ReleaseCapture reports the loss to this control before Note runs, which is why "lost"
        // precedes "up" in the expected logs.
        if (grab && mouse->GetCaptureListener() == this)
            mouse->ReleaseCapture();
        return Note("up", x, y, m, consume);
    }
    bool OnMouseMove(COrvMouse*, int x, int y, ModifierKeys m) override { return Note("move", x, y, m, consume); }
    // A lost capture always answers true and logs zero coordinates.
    bool OnCaptureLost(COrvMouse*) override { return Note("lost", 0, 0, 0, true); }
    // Key events log the key code in a and the modifiers in b.
    bool OnKeyDown(KeyCode code, int, ModifierKeys m) override { return Note("key", code, m, 0, true); }
    bool OnKeyRepeat(KeyCode code, int, ModifierKeys m) override { return Note("repeat", code, m, 0, true); }
    bool OnKeyUp(KeyCode code, int, ModifierKeys m) override { return Note("keyup", code, m, 0, true); }
    bool OnChar(int character) override { return Note("char", character, 0, 0, true); }
    void OnKeyFocusSet() override { Note("focus", 0, 0, 0, true); }
    void OnKeyFocusKilled() override { Note("unfocus", 0, 0, 0, true); }
    std::string name;
    std::vector<Event>& log;
    // By default a control neither grabs the capture nor lets a press fall through.
    bool grab = false;
    bool consume = true;
};

// A key listener that is neither a control nor the editor, used to hold the key focus from
// outside.
struct OtherKeyHolder : COrvKeyListener
{
};

// Takes the place of the async key-state query in the key test: only Shift reports the pressed
// bit, and every other key reads as up.
SHORT WINAPI ShiftHeld(int key) { return key == VK_SHIFT ? static_cast<SHORT>(0x8000) : 0; }

class EditorInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = MakeHostWindow();
        ASSERT_TRUE(m_editor.open(m_host));
        COrvUiLock lock;
        // Both layers sit at client x 100, y 0 and are 200 by 80 pixels. The layer created second
        // is the one hit first.
        ASSERT_TRUE(m_lower.Create(100, 0, 200, 80, &m_editor));
        ASSERT_TRUE(m_upper.Create(100, 0, 200, 80, &m_editor));
        m_lower.Show(false);
        m_upper.Show(false);
        // The layers overlap exactly; both controls lie under client (150, 20).
        for (auto* c : {&m_a, &m_b})
        {
            // The control spans layer x 40..80 and y 10..40. Client (150, 20) is therefore control
            // (150-100-40, 20-0-10) = (10, 10).
            ASSERT_TRUE(c->CreateBase(OrvRect{40, 10, 80, 40}, 'test', 0));
            c->Show(false);
        }
        m_lower.AddControl(&m_a, false);
        m_upper.AddControl(&m_b, false);
    }
    void TearDown() override
    {
        {
            COrvUiLock lock;
            m_a.Destroy();
            m_b.Destroy();
            m_lower.Destroy();
            m_upper.Destroy();
        }
        m_editor.close();
        DestroyWindow(m_host);
        // Dispatches whatever the window destruction left queued before the next test starts.
        PumpMessages();
        OrvSystemCallsRestore();
    }
    // Synchronous, so the log is complete when Send returns. The coordinates are packed into
    // lParam and the MK_ flags go in wParam.
    void Send(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageA(m_editor.GetHandle(), message, keys, MAKELPARAM(x, y));
    }

    HWND m_host = nullptr;
    TickingEditor m_editor;
    COrvWindowLayer m_lower, m_upper;
    std::vector<Event> m_log;
    // m_log is declared before the controls, so it already exists when they bind their references
    // to it.
    RecordingControl m_a{"a", m_log}, m_b{"b", m_log};
};

TEST_F(EditorInputTest, PressesGoToTheTopmostLayerUnderThePointerFirst)
{
    // MK_CONTROL in wParam arrives as kModifierCtrl; only b, on the upper layer, sees the press.
    Send(WM_LBUTTONDOWN, 150, 20, MK_CONTROL);
    EXPECT_EQ(m_log, (std::vector<Event>{{"b.down", 10, 10, kModifierCtrl}}))
        << "control coordinates, Ctrl from the key flags";
    m_log.clear();
    // When b declines the press, a on the lower layer gets the same press with the same control
    // coordinates.
    m_b.consume = false;
    Send(WM_LBUTTONDOWN, 150, 20);
    EXPECT_EQ(m_log, (std::vector<Event>{{"b.down", 10, 10, 0}, {"a.down", 10, 10, 0}}))
        << "an unconsumed press falls through to the layer below";
    m_log.clear();
    m_upper.Hide(false);
    m_a.Disable(false);
    // With the upper layer hidden and a disabled, nothing under (150, 20) takes the press. The
    // move at (60, 20) lies left of both layers.
    Send(WM_LBUTTONDOWN, 150, 20);
    Send(WM_MOUSEMOVE, 60, 20);
    EXPECT_TRUE(m_log.empty()) << "hidden layers and disabled controls get nothing";
}

TEST_F(EditorInputTest, TheCaptureHolderGetsEverythingUntilItLetsGo)
{
    m_b.grab = true;
    Send(WM_LBUTTONDOWN, 150, 20);
    ASSERT_EQ(g_pOrvMouse->GetCaptureListener(), &m_b);
    EXPECT_EQ(GetCapture(), m_editor.GetHandle());
    // (10, 70) is over no layer, yet the holder still gets it: 10-140 = -130 and 70-10 = 60.
    Send(WM_MOUSEMOVE, 10, 70);     // over no layer
    // Outside the client area the holder still gets the move at (1000-140, -50-10) = (860, -60).
    Send(WM_MOUSEMOVE, 1000, -50);  // outside the window
    Send(WM_LBUTTONUP, 1000, -50);
    EXPECT_EQ(m_log,
        (std::vector<Event>{{"b.down", 10, 10, 0}, {"b.move", -130, 60, 0}, {"b.move", 860, -60, 0},
            {"b.lost", 0, 0, 0}, {"b.up", 860, -60, 0}}));
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);

    // Win32 taking the capture away ends it once; an unconsumed release ends any capture.
    m_log.clear();
    // grab is still set, so this press takes the capture again. WM_CAPTURECHANGED then ends it
    // with a single "lost".
    Send(WM_LBUTTONDOWN, 150, 20);
    SendMessageA(m_editor.GetHandle(), WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    m_b.grab = false;
    m_b.consume = false;
    // Capture is set directly without a window and without grab. The release that b does not
    // consume makes the mouse end the capture, giving the second "lost" after "up".
    g_pOrvMouse->SetCapture(&m_b, nullptr);
    Send(WM_LBUTTONUP, 150, 20);
    EXPECT_EQ(m_log,
        (std::vector<Event>{{"b.down", 10, 10, 0}, {"b.lost", 0, 0, 0}, {"b.up", 10, 10, 0}, {"b.lost", 0, 0, 0}}));
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
}

TEST_F(EditorInputTest, DestroyingTheCaptureHoldersLayerTellsItFirst)
{
    // The holder still exists while its layer is destroyed: told once, so a drag closes its
    // edit (a control or panel that goes mid-drag would leave the host's gesture open).
    m_b.grab = true;
    Send(WM_LBUTTONDOWN, 150, 20);
    COrvUiLock lock;
    // Destroying the layer tells b once. The later m_b.Destroy adds no second "lost", and the
    // Win32 capture is gone as well.
    m_upper.Destroy();
    m_b.Destroy();
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    EXPECT_NE(GetCapture(), m_editor.GetHandle());
    EXPECT_EQ(m_log.back().what, "b.lost");
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(), [](const Event& e) { return e.what == "b.lost"; }), 1);
}

TEST_F(EditorInputTest, AControlDestroyedOnItsOwnIsForgottenWithoutACall)
{
    // From its destructor a control cannot be told: the mouse only forgets it.
    m_b.grab = true;
    Send(WM_LBUTTONDOWN, 150, 20);
    COrvUiLock lock;
    // Only the control is destroyed: the mouse drops it without a callback, so the last entry is
    // still the press.
    m_b.Destroy();
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr);
    EXPECT_EQ(m_log.back().what, "b.down");
}

TEST_F(EditorInputTest, AClickOnEmptySpaceGivesTheKeyFocusToTheEditor)
{
    OtherKeyHolder other;
    g_pOrvKey->SetFocus(&other, nullptr);
    // b consumes this press, so the other listener keeps the focus.
    Send(WM_LBUTTONDOWN, 150, 20);
    EXPECT_EQ(g_pOrvKey->GetFocus(), &other) << "a press a control consumed leaves the focus";
    // (10, 70) is over no layer, so the editor takes the key focus.
    Send(WM_LBUTTONDOWN, 10, 70);
    EXPECT_EQ(g_pOrvKey->GetFocus(), static_cast<COrvKeyListener*>(&m_editor));
    // Clears the focus so that it does not outlive the stack-local listener.
    g_pOrvKey->KillFocus();
}

TEST_F(EditorInputTest, KeysOfTheKeyWindowArriveAsToolkitKeyCodes)
{
    // With Shift reported held, every key event carries kModifierShift; char events carry no
    // modifiers.
    OrvSystem().getAsyncKeyState = &ShiftHeld;
    m_b.SetKeyFocus(0);
    // Pumping lets the focus change take effect, so the key window exists and can be queried.
    PumpMessages();
    HWND keys = m_editor.GetKeyFocus()->GetKeyWindow();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(m_b.HasKeyFocus());
    // Bit 30 of lParam marks a key that was already down, which the editor reports as a repeat.
    const LPARAM repeat = 1 << 30;
    const struct
    {
        UINT message;
        WPARAM key;
        LPARAM flags;
    } posted[] = {
        {WM_KEYDOWN, VK_LEFT, 0}, {WM_KEYDOWN, VK_LEFT, repeat}, {WM_KEYUP, VK_LEFT, 0}, {WM_KEYDOWN, VK_RIGHT, 0},
        {WM_KEYDOWN, VK_UP, 0}, {WM_KEYDOWN, VK_DOWN, 0}, {WM_KEYDOWN, VK_DELETE, 0}, {WM_KEYDOWN, VK_ESCAPE, 0},
        {WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYDOWN, 0x1C, 0},
        {WM_KEYDOWN, 0x7F, 0},                                   // raw codes of the arrows' and Delete's numbers
        {WM_CHAR, 'a', 0}, {WM_CHAR, 10, 0}, {WM_CHAR, 200, 0},  // a code-page letter: its byte
    };
    // Posted rather than sent, so they queue up in order until the pump below.
    for (const auto& p : posted)
        PostMessageA(keys, p.message, p.key, p.flags);
    // Clearing here drops the focus events logged by SetKeyFocus; the posted keys are still
    // queued.
    m_log.clear();
    PumpMessages();
    const int shift = kModifierShift;
    // Left, right, up and down become 28-31, Delete 127, Escape 27 and Return 13. The raw codes
    // 0x1C and 0x7F give 0, and WM_CHAR 10 produces no event.
    EXPECT_EQ(m_log,
        (std::vector<Event>{{"b.key", 28, shift, 0}, {"b.repeat", 28, shift, 0}, {"b.keyup", 28, shift, 0},
            {"b.key", 29, shift, 0}, {"b.key", 30, shift, 0}, {"b.key", 31, shift, 0}, {"b.key", 127, shift, 0},
            {"b.key", 27, shift, 0}, {"b.key", 13, shift, 0}, {"b.key", 0, shift, 0}, {"b.key", 0, shift, 0},
            {"b.char", 'a', 0, 0}, {"b.char", 200, 0, 0}}));

    // Another holder: the old one hears it lost the focus before the new one gets it.
    m_log.clear();
    m_a.SetKeyFocus(0);
    PumpMessages();
    ASSERT_GE(m_log.size(), 2u);
    EXPECT_EQ(m_log[0].what, "b.unfocus");
    EXPECT_EQ(m_log.back().what, "a.focus");
    EXPECT_FALSE(m_b.HasKeyFocus());
    COrvUiLock lock;
    // Removing the focused control from its layer leaves the key focus with no holder.
    m_lower.RemoveControl(&m_a);
    EXPECT_EQ(m_editor.GetKeyFocus()->GetHolder(), nullptr) << "a control leaving its layer drops the capture";
}

}  // namespace
