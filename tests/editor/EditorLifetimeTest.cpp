// A host deletes the instance while one of the editor's loops runs, from a worker thread (a
// project closing) or from the UI thread itself (inside the loop's own dispatch): the loop
// returns into nothing that was freed, and what the close under the loop left goes with the
// last frame. Every free in this program is poisoned and kept out of the heap, so a read through
// a freed editor faults and a write into one is seen.
#include "tests/support/PoisonedFrees.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>

#include "MenuTestSupport.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/skins/SharedBitmapTable.h"
#include "tests/support/LayoutRows.h"

namespace
{
using namespace nuvq_menutest;
using nuvq::skins::ControlRow;

constexpr int32_t kMainMakeDefault = 5;
constexpr int32_t kMainAbout = 7;
constexpr int32_t kProgramPick = 3;

// The deletion a loop's stand-in runs while it is open.
std::function<void()> g_deleteNow;

int WINAPI DeletingMessageBox(HWND, const char*, const char*, UINT)
{
    g_deleteNow();
    return IDYES;
}
BOOL WINAPI DeletingFileDialog(OPENFILENAMEW*)
{
    g_deleteNow();
    return FALSE;
}
DWORD WINAPI NoDialogError() { return 0; }

enum class Loop
{
    MainMenu,
    ProgramMenu,
    DefaultBankBox,
    LoadBankDialog,
};

class EditorLifetime : public EditorMenuTest
{
protected:
    void TearDown() override
    {
        g_deleteNow = nullptr;
        EditorMenuTest::TearDown();
    }
    // A press and release as the window delivers them, through the window procedure.
    static void Click(HWND window, UINT down, const ControlRow& row)
    {
        const LPARAM at = MAKELPARAM(nuvq_test::CentreX(row), nuvq_test::CentreY(row));
        SendMessageA(window, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, at);
        SendMessageA(window, down + 1, 0, at);
    }
    // Starts loop in the main editor from its window: the stand-ins run g_deleteNow inside it.
    void RunLoop(Loop loop)
    {
        HWND window = m_main.editor->GetHandle();
        TrackAnswer() = [loop](HMENU)
        {
            if (loop == Loop::DefaultBankBox)
                return kMainMakeDefault;
            g_deleteNow();
            return loop == Loop::MainMenu ? kMainAbout : kProgramPick;
        };
        OrvSystem().messageBoxA = &DeletingMessageBox;
        OrvSystem().getOpenFileNameW = &DeletingFileDialog;
        OrvSystem().commDlgExtendedError = &NoDialogError;
        switch (loop)
        {
        case Loop::MainMenu:
        case Loop::DefaultBankBox:
            Click(window, WM_LBUTTONDOWN, nuvq_test::Row("cswi", 0));
            break;
        case Loop::ProgramMenu:
            Click(window, WM_RBUTTONDOWN, nuvq_test::Row("cedt", 0));
            break;
        case Loop::LoadBankDialog:
            OnUiThread([&] { m_main.editor->ShowProgList(CR4417FxProgListLayer::kModeFile); });
            OnUiThread([&] { m_main.editor->OnIdle(); });
            ASSERT_NE(m_main.editor->GetProgListLayer(), nullptr);
            Click(window, WM_LBUTTONDOWN,
                nuvq_test::RowIn(nuvq::skins::kProgListRows, "butt", CR4417FxProgListLayer::kButtonLoadBank));
            break;
        }
    }
};

TEST_F(EditorLifetime, AnInstanceDeletedInsideEachLoopFromEitherThreadFreesNothingTheLoopReturnsInto)
{
    const struct
    {
        const char* what;
        Loop loop;
    } loops[] = {
        {"main menu", Loop::MainMenu},
        {"program menu", Loop::ProgramMenu},
        {"default bank message box", Loop::DefaultBankBox},
        {"program list's load bank dialog", Loop::LoadBankDialog},
    };
    for (const auto& row : loops)
        for (const bool onUiThread : {false, true})
        {
            SCOPED_TRACE(std::string(row.what) + (onUiThread ? ", deleted on the UI thread" : ", deleted on another"));
            if (m_main.plugin == nullptr)
                Open(m_main, nuvq_test::MakePlugin());
            HWND window = m_main.editor->GetHandle();
            bool deleted = false;
            g_deleteNow = [&]
            {
                if (onUiThread)
                    m_main.plugin.reset();
                else
                    std::thread([&] { m_main.plugin.reset(); }).join();
                deleted = true;
            };
            RunLoop(row.loop);
            ASSERT_TRUE(deleted) << "the loop did not run";
            PumpMessages();
            EXPECT_TRUE(nuvq_test::FreedBlocksUntouched()) << "something wrote into freed memory";
            EXPECT_FALSE(IsWindow(window)) << "the editor's window outlived the instance";
            EXPECT_EQ(nuvq::skins::SharedBitmaps()[0], nullptr) << "what the close under the loop left was kept";
            OrvSystemCallsRestore();
            nuvq_test::InstallMenuFake();
        }
}

}  // namespace
