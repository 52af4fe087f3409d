/*
 * Tests COrvMouse, the process-wide object reached through g_pOrvMouse, whose lifetime is counted
 * by Create and Release. Capture tests use windows whose procedure hands WM_CAPTURECHANGED to
 * g_pOrvMouse, so the object hears about Win32 capture moves it did not make itself; a CaptureSpy
 * counts how often its holder is told of a loss. The remaining tests check that out-of-range
 * cursor indexes leave the cursor alone and how key flags plus the Alt key state become
 * ModifierKeys, with the Alt state faked through OrvSystem.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/OrvSystemCalls.h"
#include "toolkit/window/COrvMouse.h"

namespace
{

struct CaptureSpy : COrvMouseListener
{
    // Counts OnCaptureLost calls; the tests compare it after each capture change.
    int lost = 0;
    bool OnCaptureLost(COrvMouse*) override
    {
        ++lost;
        return true;
    }
};

// A plain top-level window whose procedure passes WM_CAPTURECHANGED on, as the editor window's does.
LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without this forwarding, a capture taken by a plain ::SetCapture would never reach the mouse
    // object and its holder would not be told. The null check covers messages that arrive after
    // the last Release.
    if (message == WM_CAPTURECHANGED && g_pOrvMouse != nullptr)
        g_pOrvMouse->OnCaptureChanged();
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow()
{
    static const char* kClass = "NuvqMouseTestWindow";
    // Registered once per process; the class stays for later tests.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ForwardingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowA(kClass, "mouse", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
        GetModuleHandleA(nullptr), nullptr);
}

class COrvMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Takes one reference; TearDown's Release gives it back.
        ASSERT_TRUE(COrvMouse::Create());
        m_window = MakeWindow();
        m_other = MakeWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_NE(m_other, nullptr);
    }
    void TearDown() override
    {
        ::ReleaseCapture();
        // ::ReleaseCapture runs first, so any WM_CAPTURECHANGED it sends still finds a live
        // object.
        COrvMouse::Release();
        DestroyWindow(m_window);
        DestroyWindow(m_other);
        OrvSystemCallsRestore();
    }
    HWND m_window = nullptr;
    HWND m_other = nullptr;
};

TEST_F(COrvMouseTest, TheLastReleaseDeletesTheProcessObject)
{
    // The count goes 1 after SetUp, 2 after the Create below, then 1 with the same object kept,
    // then 0 and null; the extra Release leaves it null.
    COrvMouse* first = g_pOrvMouse;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(COrvMouse::Create());
    EXPECT_EQ(g_pOrvMouse, first) << "a second editor shares the object";
    COrvMouse::Release();
    EXPECT_EQ(g_pOrvMouse, first);
    COrvMouse::Release();
    EXPECT_EQ(g_pOrvMouse, nullptr);
    COrvMouse::Release();  // one too many: harmless
    EXPECT_EQ(g_pOrvMouse, nullptr);
    ASSERT_TRUE(COrvMouse::Create());  // for TearDown
}

TEST_F(COrvMouseTest, EveryWayOfLosingTheCaptureTellsTheHolderOnce)
{
    COrvMouse& mouse = *g_pOrvMouse;
    CaptureSpy a, b;

    mouse.SetCapture(&a, m_window);
    EXPECT_EQ(::GetCapture(), m_window);
    EXPECT_EQ(mouse.GetCaptureListener(), &a);
    EXPECT_EQ(a.lost, 0);

    // Handing the capture to another listener tells the old holder once.
    mouse.SetCapture(&b, m_window);  // another listener takes it
    EXPECT_EQ(a.lost, 1);
    mouse.SetCapture(&b, m_window);  // the holder takes it again: still told
    EXPECT_EQ(b.lost, 1);

    // Win32 sends m_window a WM_CAPTURECHANGED, which is forwarded, on top of SetCapture's own
    // notice, yet b's count rises only from 1 to 2.
    mouse.SetCapture(&a, m_other);  // the Win32 capture moves between windows
    EXPECT_EQ(::GetCapture(), m_other);
    EXPECT_EQ(b.lost, 2) << "WM_CAPTURECHANGED and SetCapture together tell it once";
    EXPECT_EQ(mouse.GetCaptureListener(), &a);

    mouse.ReleaseCapture();  // the holder lets go (an unconsumed release does the same)
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(a.lost, 2) << "told once, though Win32 also sent WM_CAPTURECHANGED";
    EXPECT_EQ(mouse.GetCaptureListener(), nullptr);

    // The forwarded WM_CAPTURECHANGED is the only notice here; it tells a and clears the holder.
    mouse.SetCapture(&a, m_window);
    ::SetCapture(m_other);  // something else takes the Win32 capture away
    EXPECT_EQ(a.lost, 3);
    EXPECT_EQ(mouse.GetCaptureListener(), nullptr);

    mouse.SetCapture(&b, nullptr);  // a listener without a window leaves Win32 alone
    EXPECT_EQ(::GetCapture(), m_other);
    mouse.Forget(&a);  // not the holder: nothing
    EXPECT_EQ(mouse.GetCaptureListener(), &b);
    // Forget clears the holder without calling OnCaptureLost, so b's count stays at 2.
    mouse.Forget(&b);  // a holder going away is not told
    EXPECT_EQ(mouse.GetCaptureListener(), nullptr);
    EXPECT_EQ(b.lost, 2);
    mouse.ReleaseCapture();  // nobody holds it: nobody told
    EXPECT_EQ(a.lost, 3);
    EXPECT_EQ(b.lost, 2);
}

TEST_F(COrvMouseTest, CursorTableIndexesOutsideItsRangeChangeNothing)
{
    // Sets a known cursor first so the out-of-range calls can be seen to leave it.
    OrvSetCursor(kCursorIBeam);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    // 18 and -1 fall outside the table on either side; the cursor stays the I-beam.
    OrvSetCursor(18);
    OrvSetCursor(-1);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));

    struct Row
    {
        CursorIndex index;
        LPCSTR cursor;
    };
    // A sample of indexes and the system cursor each is expected to show; several indexes share
    // the arrow or the wait cursor.
    const Row rows[] = {{0, IDC_ARROW}, {3, IDC_ARROW}, {5, IDC_CROSS}, {6, IDC_ARROW}, {7, IDC_WAIT}, {9, IDC_ARROW},
        {10, IDC_HAND}, {11, IDC_WAIT}, {14, IDC_WAIT}, {15, IDC_SIZEWE}, {17, IDC_SIZEWE}};
    for (const Row& row : rows)
    {
        OrvSetCursor(row.index);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, row.cursor)) << "index " << row.index;
    }
}

bool g_altDown = false;
// The high bit of GetAsyncKeyState's answer means the key is down.
SHORT WINAPI FakeAsyncKeyState(int key) { return key == VK_MENU && g_altDown ? SHORT(0x8000) : 0; }

TEST_F(COrvMouseTest, ModifiersComeFromTheKeyFlagsAndTheAltKey)
{
    // TearDown's OrvSystemCallsRestore puts back the real key state.
    OrvSystem().getAsyncKeyState = &FakeAsyncKeyState;
    struct Row
    {
        WPARAM flags;
        bool alt;
        ModifierKeys expected;
    };
    // Mouse-button flags add nothing, and Alt comes only from the key state, since the MK_ flags
    // have no Alt bit.
    const Row rows[] = {
        {0, false, 0},
        {MK_SHIFT, false, kModifierShift},
        {MK_CONTROL, false, kModifierCtrl},
        {MK_SHIFT | MK_CONTROL | MK_LBUTTON, false, kModifierShift | kModifierCtrl},
        {MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, false, 0},
        {0, true, kModifierAlt},
        {MK_SHIFT | MK_CONTROL, true, kModifierShift | kModifierCtrl | kModifierAlt},
    };
    for (const Row& row : rows)
    {
        g_altDown = row.alt;
        EXPECT_EQ(OrvModifiersFromKeyFlags(row.flags), row.expected) << "flags " << row.flags << " alt " << row.alt;
    }
}

}  // namespace
