#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ModalTestSupport.h"
#include "support/MenuFake.h"
#include "core/CR4417FxVst.h"
#include "core/UnitPlugin.h"
#include "dsp/EffectParams.h"
#include "editor/CR4417FxVstEditor.h"
#include "base/COrvLocks.h"
#include "base/OrvSystemCalls.h"
#include "toolkit/modal/COrvPopupMenu.h"
#include "tests/support/EffectTypeValue.h"

namespace
{
using nuvq_test::CModalDriver;

using nuvq_test::ItemInfo;
using nuvq_test::ItemText;

// What the seam saw of the calls the menu made, and what it answers.
nuvq_test::MenuFake& g_seen = nuvq_test::Menus();

class COrvPopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = nuvq_test::MakeOwnerWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_menu.Create());
        for (int i = 0; i < 8; ++i)
        {
            const std::string text = "Item " + std::to_string(i);
            ASSERT_TRUE(m_menu.InsertItem(i, i + 1, text.c_str(), 0));
        }
        g_seen = nuvq_test::MenuFake{};
    }
    void TearDown() override
    {
        OrvSystemCallsRestore();
        DestroyWindow(m_window);
    }
    HWND m_window = nullptr;
    COrvPopupMenu m_menu;
};

TEST_F(COrvPopupMenuTest, ItemsCarryTextsIdsSeparatorsAndStates)
{
    COrvPopupMenu menu;
    EXPECT_FALSE(menu.InsertItem(0, 1, "x", 0)) << "no menu yet";
    EXPECT_FALSE(menu.Destroy());
    ASSERT_TRUE(menu.Create());
    EXPECT_FALSE(menu.Create()) << "a menu exists";
    ASSERT_TRUE(menu.InsertItem(0, 1, "Copy", 0));
    ASSERT_TRUE(menu.InsertItem(1, 2, "-", kMenuItemSeparator));
    ASSERT_TRUE(menu.InsertItem(2, 3, "About", kMenuItemDisabled));
    ASSERT_TRUE(menu.InsertItem(0, 9, "First", 0)) << "inserted before position 0";
    HMENU h = menu.GetHandle();
    ASSERT_EQ(menu.GetItemCount(), 4);

    EXPECT_EQ(ItemText(h, 0), "First");
    EXPECT_EQ(ItemInfo(h, 0).wID, 9u);
    EXPECT_EQ(ItemText(h, 1), "Copy");
    EXPECT_EQ(ItemInfo(h, 1).wID, 1u);
    EXPECT_TRUE(ItemInfo(h, 2).fType & MFT_SEPARATOR);
    EXPECT_EQ(ItemInfo(h, 3).fState & (MFS_DISABLED | MFS_GRAYED), UINT(MFS_DISABLED | MFS_GRAYED));

    ASSERT_TRUE(menu.SetItemText(1, "Copy NUV-Q Program"));
    EXPECT_EQ(ItemText(h, 1), "Copy NUV-Q Program");
    EXPECT_FALSE(menu.SetItemText(4, "none")) << "no item at that position";
    EXPECT_TRUE(menu.Destroy());
    EXPECT_EQ(menu.GetHandle(), nullptr);
}

TEST_F(COrvPopupMenuTest, ChecksAndEnablingKeepEachOther)
{
    HMENU h = m_menu.GetHandle();
    ASSERT_TRUE(m_menu.CheckItem(2, true));
    ASSERT_TRUE(m_menu.EnableItem(2, false));
    EXPECT_EQ(ItemInfo(h, 2).fState & (MFS_CHECKED | MFS_DISABLED | MFS_GRAYED),
        UINT(MFS_CHECKED | MFS_DISABLED | MFS_GRAYED))
        << "disabling keeps the check mark";
    ASSERT_TRUE(m_menu.CheckItem(2, false));
    EXPECT_EQ(ItemInfo(h, 2).fState & (MFS_CHECKED | MFS_DISABLED), UINT(MFS_DISABLED)) << "unchecking keeps it off";
    ASSERT_TRUE(m_menu.EnableItem(2, true));
    EXPECT_EQ(ItemInfo(h, 2).fState & (MFS_DISABLED | MFS_GRAYED), 0u);

    m_menu.CheckAllItems(true);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(ItemInfo(h, i).fState & MFS_CHECKED) << i;
    m_menu.CheckAllItems(false);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(ItemInfo(h, i).fState & MFS_CHECKED) << i;

    EXPECT_FALSE(m_menu.CheckItem(8, true)) << "past the last item";
    EXPECT_FALSE(m_menu.EnableItem(-1, true));
}

TEST_F(COrvPopupMenuTest, BarBreaksStartColumnsAndKeepTheItem)
{
    HMENU h = m_menu.GetHandle();
    ASSERT_TRUE(m_menu.CheckItem(4, true));
    ASSERT_TRUE(m_menu.SetBarBreak(4, true));
    const MENUITEMINFOA broken = ItemInfo(h, 4);
    EXPECT_TRUE(broken.fType & MFT_MENUBARBREAK);
    EXPECT_TRUE(broken.fState & MFS_CHECKED);
    EXPECT_EQ(broken.wID, 5u);
    EXPECT_EQ(ItemText(h, 4), "Item 4");
    EXPECT_FALSE(ItemInfo(h, 3).fType & MFT_MENUBARBREAK);
    // Rewriting the texts (the program menu does before every show) keeps the column.
    ASSERT_TRUE(m_menu.SetItemText(4, "Renamed"));
    EXPECT_TRUE(ItemInfo(h, 4).fType & MFT_MENUBARBREAK);
    ASSERT_TRUE(m_menu.SetBarBreak(4, false));
    EXPECT_FALSE(ItemInfo(h, 4).fType & MFT_MENUBARBREAK);
    EXPECT_FALSE(m_menu.SetBarBreak(8, true));
}

TEST_F(COrvPopupMenuTest, TrackMapsIdsAndRunsOutsideTheUiLock)
{
    nuvq_test::InstallMenuFake();
    POINT origin = {0, 0};
    ClientToScreen(m_window, &origin);
    const struct
    {
        BOOL answer;
        int32_t pick;
    } rows[] = {{3, 2}, {1, 0}, {8, 7}, {0, -1}};
    COrvUiLock held;  // as in a window procedure
    for (const auto& row : rows)
    {
        g_seen.pick = row.answer - 1;
        EXPECT_EQ(m_menu.Track(10, 20, m_window), row.pick) << "id " << row.answer;
    }
    EXPECT_EQ(g_seen.calls, 4);
    EXPECT_EQ(g_seen.flags, UINT(TPM_RETURNCMD | TPM_NONOTIFY));
    EXPECT_EQ(g_seen.at.x, origin.x + 10) << "client point to screen";
    EXPECT_EQ(g_seen.at.y, origin.y + 20);
    EXPECT_EQ(g_seen.owner, m_window);
    EXPECT_EQ(g_seen.uiLockHolds, 0) << "the loop runs with the UI lock released";
    EXPECT_EQ(g_seen.modalDepth, 1);
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 1) << "taken back after the loop";
    EXPECT_EQ(OrvModalDepth(), 0);

    COrvPopupMenu empty;
    EXPECT_EQ(empty.Track(0, 0, m_window), -1) << "no menu";
    EXPECT_EQ(m_menu.Track(0, 0, nullptr), -1) << "no window";
    EXPECT_EQ(g_seen.calls, 4);
}

TEST_F(COrvPopupMenuTest, ACancelDuringTheLoopOverridesThePick)
{
    nuvq_test::InstallMenuFake();
    g_seen.pick = 2;
    g_seen.during = [this] { m_menu.Cancel(); };
    EXPECT_EQ(m_menu.Track(0, 0, m_window), -1);
    EXPECT_TRUE(m_menu.IsCancelled());
    g_seen.during = nullptr;
    EXPECT_EQ(m_menu.Track(0, 0, m_window), 2) << "a cancel before a Track does not carry into it";
    EXPECT_FALSE(m_menu.IsCancelled());
    MSG stale;
    EXPECT_FALSE(PeekMessageA(&stale, m_window, WM_CANCELMODE, WM_CANCELMODE, PM_NOREMOVE))
        << "no cancel message is left for the window";
}

// Menu handles live in the USER handle table, which GetGuiResources does not report under
// Wine: the table is probed.
int CountMenus()
{
    int count = 0;
    for (UINT_PTR index = 1; index < 0x4000; ++index)
        if (IsMenu(reinterpret_cast<HMENU>(index)))
            ++count;
    return count;
}

TEST_F(COrvPopupMenuTest, MenusAreReleasedByDestroyAndByTheDestructor)
{
    nuvq_test::InstallMenuFake();
    const int before = CountMenus();
    ASSERT_GT(before, 0) << "the probe sees the fixture's menu";
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        COrvPopupMenu menu;
        ASSERT_TRUE(menu.Create());
        ASSERT_TRUE(menu.InsertItem(0, 1, "one", 0));
        ASSERT_TRUE(menu.SetBarBreak(0, true));
        menu.Track(0, 0, m_window);
        if (cycle % 2)
        {
            EXPECT_TRUE(menu.Destroy());
        }
    }
    EXPECT_EQ(CountMenus(), before);
}

// ---- Real menus under Xvfb, driven from a second thread ----

class COrvPopupMenuRealTest : public COrvPopupMenuTest
{
protected:
    HWND WaitForMenu() const { return nuvq_test::WaitForModalWindow("#32768", nullptr, m_uiThread); }
    DWORD m_uiThread = GetCurrentThreadId();
};

TEST_F(COrvPopupMenuRealTest, KeysPickOrDismiss)
{
    const struct
    {
        const char* what;
        int downs;
        WPARAM last;
        int32_t pick;
    } rows[] = {{"DOWN x3 + RETURN picks the third item", 3, VK_RETURN, 2}, {"ESC dismisses", 0, VK_ESCAPE, -1},
        {"DOWN + ESC dismisses", 1, VK_ESCAPE, -1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        HWND found = nullptr;
        int32_t pick;
        {
            CModalDriver driver(
                [&]
                {
                    found = WaitForMenu();
                    for (int i = 0; i < row.downs; ++i)
                        nuvq_test::PostKey(found, VK_DOWN);
                    nuvq_test::PostKey(found, row.last);
                });
            pick = m_menu.Track(5, 5, m_window);
        }
        ASSERT_NE(found, nullptr) << "the menu window never showed";
        EXPECT_EQ(pick, row.pick);
        EXPECT_EQ(nuvq_test::FindModalWindow("#32768", nullptr, m_uiThread), nullptr) << "the menu closed";
    }
}

TEST_F(COrvPopupMenuRealTest, CancelFromAnotherThreadEndsTheMenu)
{
    HWND found = nullptr;
    int32_t pick;
    {
        CModalDriver driver(
            [&]
            {
                found = WaitForMenu();
                // The user has a pick on its way when the cancel arrives: it must not count.
                nuvq_test::PostKey(found, VK_DOWN);
                m_menu.Cancel();
            });
        pick = m_menu.Track(5, 5, m_window);
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(pick, -1);
    EXPECT_TRUE(m_menu.IsCancelled());
}

// What a host's own window runs on the UI thread when asked (WM_APP): inside whatever loop
// dispatches the thread's messages then, a menu's included.
std::function<void()> g_uiJob;
LRESULT CALLBACK UiJobProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && g_uiJob)
    {
        g_uiJob();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A host closes the editor from inside its menu, on the UI thread: the cancel ends the loop at
// once, also when the close destroys the window the menu was tracked for before the loop could
// read a message posted to it, while the host's own frame stays.
TEST_F(COrvPopupMenuRealTest, ACancelOnTheMenusOwnThreadEndsItAlsoWhenItsWindowGoes)
{
    constexpr DWORD kEndDeadlineMs = 3000;
    HWND jobs = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(jobs, nullptr);
    SetWindowLongPtrA(jobs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiJobProc));
    // The editor's window: a child of the host's frame, which stays.
    HWND tracked = CreateWindowA(
        "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, m_window, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(tracked, nullptr);
    g_uiJob = [&]
    {
        m_menu.Cancel();
        DestroyWindow(tracked);
    };
    HWND found = nullptr;
    bool endedByCancel = false;
    int32_t pick;
    {
        CModalDriver driver(
            [&]
            {
                found = WaitForMenu();
                PostMessageA(jobs, WM_APP, 0, 0);
                endedByCancel = nuvq_test::WaitUntil([&] { return !IsWindowVisible(found); }, kEndDeadlineMs);
                if (!endedByCancel)
                    nuvq_test::PostKey(found, VK_ESCAPE);  // the test's own way out
            });
        pick = m_menu.Track(5, 5, tracked);
    }
    g_uiJob = nullptr;
    DestroyWindow(jobs);
    ASSERT_NE(found, nullptr) << "the menu window never showed";
    EXPECT_TRUE(endedByCancel) << "the menu stayed open after its cancel";
    EXPECT_EQ(pick, -1);
}

// While a menu is tracked on the UI thread, a host thread changes the effect. The plug-in core
// only raises a flag in its editor; the editor's idle pass (here the second thread), which can
// take the UI lock because the modal loop released it, sees the change and cancels the menu.
TEST_F(COrvPopupMenuRealTest, AnEffectChangeDuringTrackingCancelsThePick)
{
    auto plugin = nuvq_test::MakePlugin();
    auto* editor = static_cast<CR4417FxVstEditor*>(plugin->getEditor());
    ASSERT_NE(editor, nullptr);
    editor->TakeChanges();

    std::atomic<bool> sawChange{false};
    std::atomic<bool> idleGotLock{false};
    std::atomic<int> depthSeen{-1};
    HWND found = nullptr;
    int32_t pick;
    COrvUiLock held;  // the UI thread is inside a window procedure
    {
        CModalDriver driver(
            [&]
            {
                found = WaitForMenu();
                nuvq_test::PostKey(found, VK_DOWN);
                plugin->setParameter(kParamFxType, nuvq_test::TypeValue(3));  // a host thread
                // The idle pass.
                nuvq_test::WaitUntil(
                    [&]
                    {
                        if (!COrvUiLock::TryEnter())
                            return false;
                        idleGotLock = true;
                        depthSeen = OrvModalDepth();
                        if (editor->TakeChanges().kinds & CR4417FxVstEditor::kChangedEffect)
                        {
                            sawChange = true;
                            m_menu.Cancel();
                        }
                        COrvUiLock::Leave();
                        return sawChange.load();
                    });
            });
        pick = m_menu.Track(5, 5, m_window);
    }
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(idleGotLock) << "the modal loop released the UI lock";
    EXPECT_EQ(depthSeen, 1) << "the idle pass saw the modal depth";
    EXPECT_TRUE(sawChange);
    EXPECT_EQ(pick, -1);
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 1);
    EXPECT_EQ(plugin->GetEffectCode(), CR4417FxVst::GetEffectCodeAt(3));
}
}  // namespace
