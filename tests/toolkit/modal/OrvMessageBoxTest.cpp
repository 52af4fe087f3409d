/*
 * Tests OrvMessageBox and OrvShowMessage by pointing the system messageBoxA entry at
 * FakeMessageBox, which records its arguments, the UI lock count and the modal depth at the moment
 * of the call, then returns a chosen answer. Table-driven tests check how button and icon codes
 * become a Win32 style, how each dialog answer maps to a MessageBoxResult, and that the box runs
 * with the UI lock let go and the modal depth raised. The last test shows a real box and answers
 * it from a CModalDriver thread that posts WM_COMMAND to it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ModalTestSupport.h"
#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "toolkit/modal/OrvMessageBox.h"

namespace
{
// What the fake saw at its last call; each call overwrites every field, so tests read it right
// after the call under test.
struct BoxSeen
{
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
    // How many times this thread held the UI lock while the box was up; expected 0 however many
    // holds the caller had.
    int uiLockHolds;
    int modalDepth;
};
BoxSeen g_seen;
// The fake's return value, standing for the button the user pressed; each test sets it before
// calling.
int g_answer;

int WINAPI FakeMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    g_seen = {owner, text, caption, style, COrvUiLock::HeldByThisThread(), OrvModalDepth()};
    return g_answer;
}

class OrvMessageBoxTest : public ::testing::Test
{
protected:
    // TearDown restores the real calls, so the real-box test below reaches the system message box.
    void SetUp() override { OrvSystem().messageBoxA = &FakeMessageBox; }
    void TearDown() override { OrvSystemCallsRestore(); }
};

TEST_F(OrvMessageBoxTest, ButtonsAndIconsMakeTheStyle)
{
    const struct
    {
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
        UINT style;
    } rows[] = {
        {0, 0, MB_OK}, {1, 3, MB_OKCANCEL | MB_ICONWARNING}, {2, 2, MB_YESNO | MB_ICONINFORMATION},
        {2, 4, MB_YESNO | MB_ICONERROR}, {7, 1, MB_OK},  // unknown buttons: OK; icon 1: none
        {-1, 5, MB_OK},                                  // unknown icon: none
    };
    // Here the answer does not matter; only the style each row produces is checked.
    g_answer = IDOK;
    HWND owner = reinterpret_cast<HWND>(0x1234);
    for (const auto& row : rows)
    {
        OrvMessageBox("text", "caption", owner, row.buttons, row.icon);
        EXPECT_EQ(g_seen.style, row.style) << "buttons " << row.buttons << " icon " << row.icon;
    }
    EXPECT_EQ(g_seen.owner, owner);
    EXPECT_EQ(g_seen.text, "text");
    EXPECT_EQ(g_seen.caption, "caption");
    // OrvShowMessage takes no owner, so the box is expected to get none; buttons 1 and icon 4 give
    // MB_OKCANCEL | MB_ICONERROR, the same as in the table above.
    OrvShowMessage("shown", "c", 1, 4);
    EXPECT_EQ(g_seen.owner, nullptr);
    EXPECT_EQ(g_seen.style, UINT(MB_OKCANCEL | MB_ICONERROR));
}

TEST_F(OrvMessageBoxTest, AnswersMapToResults)
{
    const struct
    {
        int answer;
        MessageBoxResult result;
    } rows[] = {{IDOK, 1}, {IDYES, 1}, {IDCANCEL, 2}, {IDNO, 2}, {0, 2} /* no box */, {IDABORT, -1}, {IDRETRY, -1},
        {IDIGNORE, -1}, {IDTRYAGAIN, -1}, {IDCONTINUE, -1}, {IDCLOSE, 2}, {IDHELP, 2}};
    // OK and Yes map to 1; Cancel, No, Close, Help and 0 map to 2; Abort, Retry, Ignore, Try Again
    // and Continue map to -1.
    for (const auto& row : rows)
    {
        g_answer = row.answer;
        EXPECT_EQ(OrvMessageBox("t", "c", nullptr, 2, 2), row.result) << "answer " << row.answer;
    }
}

TEST_F(OrvMessageBoxTest, TheBoxRunsOutsideTheUiLock)
{
    // Two nested holds on this thread: the count is 2 before and after the box and 0 inside it, so
    // the box restores both holds.
    COrvUiLock held;
    COrvUiLock again;
    OrvShowMessage("t", "c", 0, 0);
    EXPECT_EQ(g_seen.uiLockHolds, 0);
    EXPECT_EQ(g_seen.modalDepth, 1);
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 2);
    EXPECT_EQ(OrvModalDepth(), 0);
}

// A real box under Xvfb, answered by a second thread.
TEST(OrvMessageBoxRealTest, TheDriverAnswersTheBox)
{
    const struct
    {
        MessageBoxButtons buttons;
        WPARAM command;
        MessageBoxResult result;
    } rows[] = {{2, IDYES, 1}, {2, IDNO, 2}, {1, IDCANCEL, 2}, {0, IDOK, 1}};
    // A real owner window, since this box is shown for real.
    HWND owner = nuvq_test::MakeOwnerWindow();
    ASSERT_NE(owner, nullptr);
    const DWORD thread = GetCurrentThreadId();
    for (const auto& row : rows)
    {
        HWND found = nullptr;
        MessageBoxResult result;
        {
            // The driver starts before OrvMessageBox, which blocks until the box closes; its
            // destructor joins at the end of this block, so `found` is read only after the driver
            // thread has finished.
            nuvq_test::CModalDriver driver(
                [&]
                {
                    // The caption match picks out this test's box among dialog-class windows of
                    // this thread.
                    found = nuvq_test::WaitForModalWindow("#32770", "NUV-Q question", thread);
                    // A WM_COMMAND carrying a button id closes the box as if that button were
                    // pressed, so the command decides the result.
                    PostMessageA(found, WM_COMMAND, row.command, 0);
                });
            result =
                OrvMessageBox("Are you sure to overwrite the default bank?", "NUV-Q question", owner, row.buttons, 2);
        }
        // `found` stays null when the wait ran out before any box appeared.
        ASSERT_NE(found, nullptr) << "no box showed";
        EXPECT_EQ(result, row.result) << "command " << row.command;
    }
    DestroyWindow(owner);
}
}  // namespace
