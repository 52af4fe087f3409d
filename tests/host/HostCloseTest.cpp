// The host ends the editor's life on its own terms: it closes the editor from another thread than
// the window's, deletes the instance while one of the editor's calls is inside the host, opens
// the editor again while a dialog of the closed one still runs, and plays MIDI program changes on
// its audio thread beside the editor. NUV-Q.dll's editor in a host window, driven by real window
// messages, with the thread check on: a held-back call delivered where it may not be, or a host
// port used after it was freed, ends the process.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostEditorFixture.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/support/GestureBalance.h"
#include "tests/support/LayoutRows.h"
#include "tests/toolkit/modal/ModalTestSupport.h"

namespace
{
using Calls = std::vector<VstTestHost::CallbackRecord>;
using nuvq::skins::ControlRow;
using nuvq_test::Row;

constexpr int kFileButton = 1;
constexpr int kLoadBankButton = 4;
constexpr int kCopyDowns = 1;      // the main menu's Copy: its first item
constexpr int kProgListDowns = 3;  // its program list, with Paste enabled by the copy
// The second host window, away from the first and from the dialogs placed over it.
constexpr int kAgainX = 700;
constexpr int kAgainY = 600;
// A deletion waits for nothing of a delivery: well inside the old five-second wait for one.
constexpr DWORD kDeletionDeadlineMs = 3000;
// How long the UI thread reads its messages after a library went under its window.
constexpr DWORD kPumpAfterUnloadMs = 300;

Calls Of(const Calls& calls, VstInt32 opcode)
{
    Calls found;
    for (const auto& c : calls)
        if (c.opcode == opcode)
            found.push_back(c);
    return found;
}

// A host window of the UI thread that runs a job when asked from any thread: the job runs inside
// whatever loop dispatches the thread's messages then, a dialog's included, as a host's own
// window acts on a click or a timer of its own.
class UiJobWindow
{
public:
    explicit UiJobWindow(std::function<void()> job) : m_job(std::move(job))
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "NuvqUiJobWindow";
        RegisterClassA(&wc);
        m_window = CreateWindowA("NuvqUiJobWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~UiJobWindow() { DestroyWindow(m_window); }
    // Any thread.
    void Ask() const { PostMessageA(m_window, WM_APP, 0, 0); }
    bool Done() const { return m_bDone.load(); }
    UiJobWindow(const UiJobWindow&) = delete;
    UiJobWindow& operator=(const UiJobWindow&) = delete;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<UiJobWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message != WM_APP || self == nullptr)
            return DefWindowProcA(window, message, wParam, lParam);
        self->m_job();
        self->m_bDone.store(true);
        return 0;
    }

    std::function<void()> m_job;
    HWND m_window = nullptr;
    std::atomic<bool> m_bDone{false};
};

class HostClose : public HostEditorFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Read by the plug-in when it loads: every broken thread rule ends this process.
        _putenv("NUVQ_CHECK_THREADS=1");
    }

    // A drag on Dry/Wet pressed and moved, its beginEdit heard.
    void PressAndMoveDryWet()
    {
        const ControlRow& knob = Row("cknb", 0);
        const int x = nuvq_test::CentreX(knob), y = nuvq_test::CentreY(knob);
        m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        for (int step = 1; step <= 4; ++step)
            m_window->Post(WM_MOUSEMOVE, x, y - 3 * step, MK_LBUTTON);
    }

    // One block on a thread of its own, as a host's audio thread, with a MIDI program change.
    DWORD AudioBlockWithProgramChange(uint8_t program)
    {
        DWORD audio = 0;
        std::thread(
            [&]
            {
                audio = GetCurrentThreadId();
                m_host.SendProgramChange(program);
                std::vector<float> in(256, 0.1f), outL(256), outR(256);
                m_host.ProcessReplacing(in.data(), in.data(), outL.data(), outR.data(), 256);
            })
            .join();
        return audio;
    }

    // Picks the item `downs` places down the main menu, which a click on the logo opens.
    void PickFromMainMenu(int downs)
    {
        // A press too soon after the last one on the same control counts as its double click.
        const ULONGLONG quiet = m_lastMenuClick + GetDoubleClickTime() + 50;
        m_window->TurnUntil([&] { return GetTickCount64() >= quiet; });
        HWND menu = nullptr;
        {
            const nuvq_test::CModalDriver driver(nuvq_test::PickFromMenu(GetCurrentThreadId(), downs, menu));
            m_window->Click(Row("cswi", 0));
        }
        m_lastMenuClick = GetTickCount64();
        ASSERT_NE(menu, nullptr) << "the main menu did not show";
    }

    // The program list from the main menu, then its File button: the list in file mode.
    void OpenProgListInFileMode()
    {
        PickFromMainMenu(kCopyDowns);
        const HostEditorWindow::Capture before = m_window->Grab();
        PickFromMainMenu(kProgListDowns);
        ASSERT_TRUE(m_window->TurnUntil([&] { return before.ChangedShare(m_window->Grab()) > 0.2; }))
            << "the program list did not open";
        m_window->Click(nuvq_test::RowIn(nuvq::skins::kProgListRows, "butt", kFileButton));
        m_window->TurnUntil([] { return false; }, 200);
    }

    ULONGLONG m_lastMenuClick = 0;
};

// A host may close the editor from any thread, also in the middle of a drag: the host hears the
// drag's endEdit before its close call returns, whichever thread that is, and also when it
// deletes the instance right after, where nothing of the editor is left to deliver it later. The
// host's UI thread runs nothing of the plug-in's meanwhile (no message, no idle call).
TEST_F(HostClose, AHostThreadsCloseMidDragEndsTheGestureBeforeItReturns)
{
    for (const bool deleteAfter : {false, true})
    {
        SCOPED_TRACE(deleteAfter ? "close, then the instance deleted" : "close");
        if (!m_window->IsOpen())
        {
            ASSERT_TRUE(m_window->Open()) << m_window->Error();
            ASSERT_TRUE(m_window->WaitForPanel(m_shown));
        }
        m_host.ClearRecords();
        PressAndMoveDryWet();
        ASSERT_TRUE(m_window->TurnUntil([&] { return !m_host.BeginEdits().empty(); })) << "the press began no gesture";
        DWORD closer = 0;
        std::thread(
            [&]
            {
                closer = GetCurrentThreadId();
                m_host.Dispatch(effEditClose);
                if (deleteAfter)
                    m_host.Close();
            })
            .join();
        const Calls calls = m_host.Sequence();
        EXPECT_TRUE(nuvq_test::GesturesBalanced(calls, true));
        const Calls ends = Of(calls, audioMasterEndEdit);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(m_host.EndEdits(), m_host.BeginEdits()) << "the end names the parameter the drag began";
        EXPECT_EQ(ends[0].thread, closer) << "the closing thread delivered it";
        m_window->Close();
    }
}

// The host deletes the instance on another thread while the editor's first held-back call of a
// drag is inside the host on the UI thread, and returns from that call only once the deletion
// is done: the deletion waits for nothing of the delivery, and the delivery, back from the host,
// touches no freed port (the thread check ends the process if it finds its port gone) and calls
// the host no more.
TEST_F(HostClose, AnInstanceDeletedWhileItsEditorsCallIsInsideTheHostFreesNothingTheCallReturnsInto)
{
    const DWORD ui = GetCurrentThreadId();
    std::thread deleter;
    std::atomic<bool> deleted{false};
    bool deletedInside = false;
    size_t callsAtDeletion = 0;
    int hooked = 0;
    m_host.SetCallbackHook(
        [&](const VstTestHost::CallbackRecord& call)
        {
            if (call.opcode != audioMasterBeginEdit || call.thread != ui || hooked++ != 0)
                return;
            deleter = std::thread(
                [&]
                {
                    m_host.Dispatch(effEditClose);
                    m_host.Close();
                    callsAtDeletion = m_host.Sequence().size();
                    deleted.store(true);
                });
            deletedInside = nuvq_test::WaitUntil([&] { return deleted.load(); }, kDeletionDeadlineMs);
        });
    const int unrouted = VstTestHost::UnroutedCallbacks();
    m_host.ClearRecords();
    PressAndMoveDryWet();
    m_window->TurnUntil([&] { return deleted.load(); });
    if (deleter.joinable())
        deleter.join();
    m_host.SetCallbackHook(nullptr);
    ASSERT_EQ(hooked, 1) << "the drag's beginEdit was not delivered on the UI thread";
    EXPECT_TRUE(deletedInside) << "the deletion did not end while the delivered call was inside the host";
    m_window->TurnUntil([] { return false; }, 100);
    EXPECT_EQ(m_host.Sequence().size(), callsAtDeletion) << "the host heard of the deleted instance";
    EXPECT_EQ(VstTestHost::UnroutedCallbacks(), unrouted) << "a call named the deleted instance";
    m_window->Close();
}

// A host closes the editor and deletes the instance on a worker thread, and unloads the library
// before or after its UI thread reads its next message: the window the editor leaves behind runs
// none of the library's code, its own thread destroys it, and the window class goes with the
// library once that window is gone. A copy of the library under another name, so that its
// unload is real while the fixture's instance lives.
TEST_F(HostClose, ACloseAndDeleteOnAWorkerThreadLeaveNoWindowOrClassOfTheLibraryOnceItIsUnloaded)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string copy = std::string(temp) + "NUV-Q-unload-" + std::to_string(GetCurrentProcessId()) + ".dll";
    ASSERT_TRUE(CopyFileA(NUVQ_DLL_PATH, copy.c_str(), FALSE));
    for (const bool unloadFirst : {false, true})
    {
        SCOPED_TRACE(unloadFirst ? "unloaded before the UI thread pumps" : "unloaded after the UI thread pumped");
        auto host = std::make_unique<VstTestHost>();
        ASSERT_EQ(host->Load(copy), VstTestHost::LoadStatus::Ok) << host->LastError();
        const auto module = static_cast<HMODULE>(host->Library());
        host->Open();
        HWND frame = CreateWindowA("STATIC", "unload", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kAgainX, kAgainY, 400, 120,
            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(frame, nullptr);
        host->Dispatch(effEditOpen, 0, 0, frame);
        HWND editor = GetWindow(frame, GW_CHILD);
        ASSERT_NE(editor, nullptr) << "the editor opened no window";
        char className[64] = {};
        ASSERT_GT(GetClassNameA(editor, className, sizeof className), 0);
        m_window->TurnUntil([] { return false; }, 100);
        std::thread(
            [&]
            {
                host->Dispatch(effEditClose);
                if (unloadFirst)
                    host.reset();  // effClose, then the library's unload
                else
                    host->Close();
            })
            .join();
        m_window->TurnUntil([] { return false; }, kPumpAfterUnloadMs);
        EXPECT_FALSE(IsWindow(editor)) << "the editor's window was not destroyed by its thread";
        if (!unloadFirst)
        {
            host.reset();
            WNDCLASSEXA registered{};
            registered.cbSize = sizeof registered;
            EXPECT_FALSE(GetClassInfoExA(module, className, &registered)) << "the window class outlived the library";
        }
        EXPECT_EQ(GetModuleHandleA(copy.c_str()), nullptr) << "the copy is still loaded";
        DestroyWindow(frame);
    }
    DeleteFileA(copy.c_str());
}

// A MIDI program change in an audio block asks the host to update its display. With the window
// open the host's idle call on its UI thread does it; with the window closed, the editor and its
// host port still there, the audio thread's call goes straight to the host, past the port's
// queue, before the block returns.
TEST_F(HostClose, AnAudioThreadsDisplayUpdateWithTheEditorsPortInstalled)
{
    const DWORD ui = GetCurrentThreadId();
    m_host.ClearRecords();
    AudioBlockWithProgramChange(5);
    EXPECT_TRUE(Of(m_host.Sequence(), audioMasterUpdateDisplay).empty()) << "left for the host's idle call";
    ASSERT_TRUE(m_window->TurnUntil([&] { return !Of(m_host.Sequence(), audioMasterUpdateDisplay).empty(); }));
    for (const auto& update : Of(m_host.Sequence(), audioMasterUpdateDisplay))
        EXPECT_EQ(update.thread, ui);

    m_window->Close();
    for (const uint8_t program : {6, 7})
    {
        m_host.ClearRecords();
        const DWORD audio = AudioBlockWithProgramChange(program);
        const Calls updates = Of(m_host.Sequence(), audioMasterUpdateDisplay);
        ASSERT_EQ(updates.size(), 1u) << "program " << static_cast<int>(program);
        EXPECT_EQ(updates[0].thread, audio);
    }
    ASSERT_TRUE(m_window->Open()) << m_window->Error();
    ASSERT_TRUE(m_window->WaitForPanel(m_shown));
}

// A host closes the editor from inside a dialog of the program list (its own window's close, run
// by the dialog's message loop) and opens it again in another window while that dialog still
// runs: the new window shows its panel at once, not only after the dialog ends.
TEST_F(HostClose, AnEditorOpenedAgainWhileADialogOfTheClosedOneRunsShowsItsPanel)
{
    const DWORD ui = GetCurrentThreadId();
    OpenProgListInFileMode();
    if (HasFatalFailure())
        return;
    std::unique_ptr<HostEditorWindow> again;
    HostEditorWindow::Capture shown;
    bool panelShown = false;
    bool dialogStillRan = false;
    const UiJobWindow reopen(
        [&]
        {
            m_host.Dispatch(effEditClose);
            again = std::make_unique<HostEditorWindow>(m_host, kAgainX, kAgainY);
            if (!again->Open())
                return;
            panelShown = again->WaitForPanel(shown);
            dialogStillRan = nuvq_test::FindModalWindow("#32770", nullptr, ui) != nullptr;
        });
    bool dialogShown = false;
    {
        const nuvq_test::CModalDriver driver(
            [&]
            {
                HWND dialog = nuvq_test::WaitForModalWindow("#32770", nullptr, ui);
                if (dialog == nullptr)
                    return;
                dialogShown = true;
                reopen.Ask();
                nuvq_test::WaitUntil([&] { return reopen.Done(); });
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                nuvq_test::WaitUntil([&] { return !IsWindow(dialog); });
            });
        // The load dialog runs inside this click's release.
        m_window->Click(nuvq_test::RowIn(nuvq::skins::kProgListRows, "butt", kLoadBankButton));
    }
    ASSERT_TRUE(dialogShown) << "the load dialog did not show";
    ASSERT_TRUE(reopen.Done());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(dialogStillRan) << "the dialog had ended before the new window was seen";
    EXPECT_TRUE(panelShown) << "the editor opened again stays blank while the old dialog runs (" << shown.Colours(64)
                            << " colours)";
    // After the dialog the new window goes on as any other.
    EXPECT_TRUE(again->WaitForPanel(shown));
    again->Close();
}

}  // namespace
