// A session holds the plug-in many times over, as a DAW project does: several instances of
// NUV-Q.dll in one process, each editor in its own host window on the host's one UI thread, each
// instance with its own audio thread (MIDI program changes in its blocks) and its own host thread
// (effect changes). While drags, menus and message boxes run on some editors and effects switch on
// the others, every instance stands on its own:
//   - no host call of an instance arrives on another instance's thread, and the calls UI code
//     makes (automate, beginEdit, endEdit) arrive only on the UI thread;
//   - beginEdit and endEdit alternate per parameter for every instance, and all end closed;
//   - on an audio thread (its blocks, its MIDI, the automation a host plays there) the plug-in
//     allocates nothing and takes no lock but its instance's mutex;
//   - one editor's menu or message box never stops another from switching its panel;
//   - a soak of random steps leaves no menu, dialog, window or gesture open.
// The process runs with the thread check on: a held-back call delivered on an audio thread, on
// another thread than its editor's, or for another editor ends it with the rule on stderr.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AudioThreadWatch.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "core/ProgramData.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/support/EffectTypeValue.h"
#include "tests/support/GestureBalance.h"
#include "tests/support/LayoutRows.h"
#include "tests/toolkit/modal/ModalTestSupport.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq_test::CentreX;
using nuvq_test::CentreY;
using nuvq_test::Row;

constexpr DWORD kShortDeadlineMs = 5000;

// One instance of the session: its host, its editor's window (placed apart from the others), an
// audio thread that processes blocks and sends a MIDI program change now and then, and a host
// thread that changes the effect type, at random or as asked.
class Instance
{
public:
    explicit Instance(int number) : m_number(number) {}
    ~Instance() { Stop(); }

    ::testing::AssertionResult Start()
    {
        if (m_host.Load(NUVQ_DLL_PATH) != VstTestHost::LoadStatus::Ok)
            return ::testing::AssertionFailure() << "instance " << m_number << ": " << m_host.LastError();
        std::string error;
        if (!nuvq_test::WatchAudioThreads(static_cast<HMODULE>(m_host.Library()), error))
            return ::testing::AssertionFailure() << "instance " << m_number << ": " << error;
        m_host.Open();
        m_host.SetSampleRate(48000.0);
        m_host.SetBlockSize(256);
        m_host.Resume();
        m_host.StartProcess();
        m_audio = std::thread([this] { RunAudio(); });
        m_automation = std::thread([this] { RunAutomation(); });
        return OpenEditor();
    }

    ::testing::AssertionResult OpenEditor()
    {
        if (m_window)
            return ::testing::AssertionSuccess();
        m_window = std::make_unique<HostEditorWindow>(m_host, 20 + (m_number % 2) * 430, 20 + (m_number / 2) * 150);
        if (!m_window->Open())
            return ::testing::AssertionFailure() << "instance " << m_number << ": " << m_window->Error();
        HostEditorWindow::Capture shown;
        if (!m_window->WaitForPanel(shown))
            return ::testing::AssertionFailure() << "instance " << m_number << ": no panel drawn";
        return ::testing::AssertionSuccess();
    }

    void CloseEditor()
    {
        if (!m_window)
            return;
        const HWND editor = m_window->EditorWindow();
        m_window.reset();
        EXPECT_FALSE(IsWindow(editor)) << "instance " << m_number << ": the editor window outlived its close";
    }

    void Stop()
    {
        m_stop.store(true);
        if (m_audio.joinable())
            m_audio.join();
        if (m_automation.joinable())
            m_automation.join();
        CloseEditor();
        if (m_host.IsLoaded())
        {
            m_host.StopProcess();
            m_host.Suspend();
            m_host.Close();
        }
    }

    // The host thread stops switching at random and sets type (when >= 0) itself.
    void HoldEffect(int type)
    {
        m_randomEffects.store(false);
        if (type >= 0)
            m_wantedType.store(type);
    }
    void FreeEffect() { m_randomEffects.store(true); }
    // A MIDI program change cancels the pick of a menu open meanwhile and sets the program's
    // effect: paused where a step needs its pick or a known effect.
    void PauseMidi(bool pause) { m_midiPaused.store(pause); }

    HostEditorWindow* Window() const { return m_window.get(); }
    VstTestHost& Host() { return m_host; }
    DWORD AudioThread() const { return m_audioThread.load(); }
    DWORD AutomationThread() const { return m_automationThread.load(); }
    int Number() const { return m_number; }

private:
    void RunAudio()
    {
        // From the thread's first block: the plug-in has never seen the thread before.
        const nuvq_test::AudioThreadMark audio;
        m_audioThread.store(GetCurrentThreadId());
        for (size_t i = 0; i < m_inL.size(); ++i)
            m_inL[i] = m_inR[i] = 0.25f * static_cast<float>((i * 37 % 64)) / 64.0f;
        for (unsigned block = 1; !m_stop.load(); ++block)
        {
            if (block % 24 == 0 && !m_midiPaused.load())
                ChangeProgram(static_cast<uint8_t>((block / 24) % 16));
            if (block % 24 == 12)
                Automate();
            ProcessBlock();
            Sleep(3);
        }
    }

    void ChangeProgram(uint8_t program) { m_host.SendProgramChange(program); }

    // Automation a host plays on its audio thread: the input gain written back as read.
    void Automate() { m_host.SetParameter(kParamInputGain, m_host.GetParameter(kParamInputGain)); }

    void ProcessBlock() { m_host.ProcessReplacing(m_inL.data(), m_inR.data(), m_outL.data(), m_outR.data(), 256); }

    void RunAutomation()
    {
        m_automationThread.store(GetCurrentThreadId());
        std::mt19937 random(7u + static_cast<unsigned>(m_number));
        while (!m_stop.load())
        {
            const int wanted = m_wantedType.exchange(-1);
            if (wanted >= 0)
                m_host.SetParameter(kParamFxType, nuvq_test::TypeValue(wanted));
            else if (m_randomEffects.load())
                m_host.SetParameter(kParamFxType, nuvq_test::TypeValue(static_cast<int>(random() % kNumEffectTypes)));
            Sleep(wanted >= 0 ? 5 : 120);
        }
    }

    const int m_number;
    VstTestHost m_host;
    std::unique_ptr<HostEditorWindow> m_window;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_randomEffects{true};
    std::atomic<bool> m_midiPaused{false};
    std::atomic<int> m_wantedType{-1};
    std::atomic<DWORD> m_audioThread{0};
    std::atomic<DWORD> m_automationThread{0};
    std::thread m_audio;
    std::thread m_automation;
    std::vector<float> m_inL = std::vector<float>(256), m_inR = std::vector<float>(256);
    std::vector<float> m_outL = std::vector<float>(256), m_outR = std::vector<float>(256);
};

// The modal loops an editor runs from a click, and how a second thread ends each.
enum class Modal
{
    kProgramMenu,  // right-click on the program number: Escape
    kMainMenu,     // click on the logo: Escape
    kMessageBox,   // main menu, Make Current Bank Default: the question answered No
    kFileDialog,   // the program list's Load Bank (file mode open): cancelled
};

const char* NameOf(Modal modal)
{
    switch (modal)
    {
    case Modal::kProgramMenu:
        return "program menu";
    case Modal::kMainMenu:
        return "main menu";
    case Modal::kMessageBox:
        return "message box";
    default:
        return "file dialog";
    }
}

const ControlRow& ProgListButton(int index) { return nuvq_test::RowIn(nuvq::skins::kProgListRows, "butt", index); }
constexpr int kFileButton = 1;
constexpr int kLoadBankButton = 4;
constexpr int kCloseButton = 8;

// Switches an instance to the Flanger and waits until its editor's picture differs from `before`
// by more than a tenth; returns the share that differed when the wait ended.
double ShowFlangerAgainst(Instance& instance, const HostEditorWindow::Capture& before)
{
    instance.HoldEffect(nuvq_test::kTypeFlanger);
    double changed = 0.0;
    nuvq_test::WaitUntil(
        [&]
        {
            changed = before.ChangedShare(instance.Window()->Grab());
            return changed > 0.10;
        },
        kShortDeadlineMs);
    return changed;
}

class Session : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Read by the plug-in when it loads: every broken thread rule ends this process.
        _putenv("NUVQ_CHECK_THREADS=1");
    }

    void StartInstances(int count)
    {
        m_ui = GetCurrentThreadId();
        // From each audio thread's first block on.
        nuvq_test::ResetAudioThreadUse();
        for (int i = 0; i < count; ++i)
        {
            m_instances.push_back(std::make_unique<Instance>(i));
            ASSERT_TRUE(m_instances.back()->Start());
        }
        for (auto& instance : m_instances)
            instance->Host().ClearRecords();
    }

    void TearDown() override
    {
        for (auto& instance : m_instances)
            instance->Stop();
        const nuvq_test::AudioThreadUse audio = nuvq_test::AudioThreadUseSoFar();
        EXPECT_EQ(audio.allocations, 0u) << "allocations on an audio thread, the first: " << audio.firstAllocation;
        EXPECT_EQ(audio.foreignLocks, 0u)
            << "locks beside the instance mutex on an audio thread, the first: " << audio.firstForeignLock;
        EXPECT_EQ(nuvq_test::FindModalWindow("#32768", nullptr, m_ui), nullptr) << "a menu is left open";
        EXPECT_EQ(nuvq_test::FindModalWindow("#32770", nullptr, m_ui), nullptr) << "a dialog is left open";
        for (auto& instance : m_instances)
            EXPECT_TRUE(CallsStayedWithTheirInstance(*instance)) << "instance " << instance->Number();
    }

    // One turn of the host's loop: its messages, then every open editor's idle call.
    void Turn()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        for (auto& instance : m_instances)
            if (instance->Window() != nullptr)
                instance->Host().Dispatch(effEditIdle);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }

    void Post(Instance& instance, UINT message, int x, int y, WPARAM keys = 0)
    {
        PostMessageA(instance.Window()->EditorWindow(), message, keys, MAKELPARAM(x, y));
        Turn();
    }

    // A menu that just closed may still show for a moment: a driver must not take it for the
    // next loop's.
    void WaitForNoMenu()
    {
        const ULONGLONG end = GetTickCount64() + kShortDeadlineMs;
        while (nuvq_test::FindModalWindow("#32768", nullptr, m_ui) != nullptr && GetTickCount64() < end)
            Turn();
    }

    // A drag on Dry/Wet: press, a few moves, release.
    void Drag(Instance& instance)
    {
        const ControlRow& knob = Row("cknb", 0);
        const int x = CentreX(knob), y = CentreY(knob);
        Post(instance, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        for (int step = 1; step <= 4; ++step)
            Post(instance, WM_MOUSEMOVE, x, y - 3 * step, MK_LBUTTON);
        Post(instance, WM_LBUTTONUP, x, y - 12);
    }

    // The modal loop of instance's editor, run on this thread from a click; `meanwhile` runs on a
    // second thread once the loop's window shows, then the loop is ended (a menu by Escape, or by
    // picking the item pickDowns places down). False when it never showed.
    bool RunModal(Instance& instance, Modal modal, const std::function<void()>& meanwhile, int pickDowns = 0)
    {
        const DWORD ui = m_ui;
        WaitForNoMenu();
        // A press too soon after the last one on the same control counts as its double click.
        while (GetTickCount64() < m_lastModalClick + GetDoubleClickTime() + 50)
            Turn();
        std::atomic<bool> shown{false};
        {
            nuvq_test::CModalDriver driver(
                [&, ui]
                {
                    // A dialog box of the loop (a file dialog, a message box): once it shows, what
                    // is meant to run meanwhile runs, then the box is answered by its button.
                    auto answerDialog = [&](DWORD showsWithinMs, WORD button)
                    {
                        HWND dialog = nullptr;
                        if (!nuvq_test::WaitUntil([&]
                                { return (dialog = nuvq_test::FindModalWindow("#32770", nullptr, ui)) != nullptr; },
                                showsWithinMs))
                            return;
                        shown.store(true);
                        if (meanwhile)
                            meanwhile();
                        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                        nuvq_test::WaitUntil([&] { return !IsWindow(dialog); }, kShortDeadlineMs);
                    };
                    if (modal == Modal::kFileDialog)
                    {
                        answerDialog(2 * kShortDeadlineMs, IDCANCEL);
                        return;
                    }
                    HWND menu = nullptr;
                    if (!nuvq_test::WaitUntil([&]
                            { return (menu = nuvq_test::FindModalWindow("#32768", nullptr, ui)) != nullptr; },
                            kShortDeadlineMs))
                        return;
                    if (modal == Modal::kMessageBox)
                    {
                        // Copy is first and enabled; Make Current Bank Default is the fifth item.
                        for (int i = 0; i < 5; ++i)
                            nuvq_test::PostKey(menu, VK_DOWN);
                        nuvq_test::PostKey(menu, VK_RETURN);
                        answerDialog(kShortDeadlineMs, IDNO);
                        return;
                    }
                    shown.store(true);
                    if (meanwhile)
                        meanwhile();
                    for (int i = 0; i < pickDowns; ++i)
                        nuvq_test::PostKey(menu, VK_DOWN);
                    nuvq_test::PostKey(menu, pickDowns > 0 ? VK_RETURN : VK_ESCAPE);
                    nuvq_test::WaitUntil(
                        [&] { return nuvq_test::FindModalWindow("#32768", nullptr, ui) == nullptr; }, kShortDeadlineMs);
                });
            const ControlRow& at = modal == Modal::kProgramMenu ? Row("cedt", 0)
                : modal == Modal::kFileDialog                   ? ProgListButton(kLoadBankButton)
                                                                : Row("cswi", 0);
            if (modal == Modal::kProgramMenu)
            {
                Post(instance, WM_RBUTTONDOWN, CentreX(at), CentreY(at), MK_RBUTTON);
                Post(instance, WM_RBUTTONUP, CentreX(at), CentreY(at));
            }
            else
            {
                Post(instance, WM_LBUTTONDOWN, CentreX(at), CentreY(at), MK_LBUTTON);
                Post(instance, WM_LBUTTONUP, CentreX(at), CentreY(at));
            }
            m_lastModalClick = GetTickCount64();
            // The loop may start from a message that came later than the click's turn.
            const ULONGLONG end = GetTickCount64() + 2 * kShortDeadlineMs;
            while (!shown.load() && GetTickCount64() < end)
                Turn();
        }
        for (int i = 0; i < 5; ++i)
            Turn();
        return shown.load();
    }

    // The main menu's Copy, so that every item of it is enabled.
    void CopyProgram(Instance& instance) { PickFromMainMenu(instance, 1); }

    // The program list from the main menu (with every item enabled), then its File button.
    void OpenProgListInFileMode(Instance& instance)
    {
        CopyProgram(instance);
        const HostEditorWindow::Capture before = instance.Window()->Grab();
        PickFromMainMenu(instance, 3);
        // The list opens over the panel on the editor's next idle pass.
        const ULONGLONG end = GetTickCount64() + kShortDeadlineMs;
        while (before.ChangedShare(instance.Window()->Grab()) < 0.2 && GetTickCount64() < end)
            Turn();
        const ControlRow& file = ProgListButton(kFileButton);
        Post(instance, WM_LBUTTONDOWN, CentreX(file), CentreY(file), MK_LBUTTON);
        Post(instance, WM_LBUTTONUP, CentreX(file), CentreY(file));
        HostEditorWindow::Capture shown;
        Settle(instance, shown);
    }

    void CloseProgList(Instance& instance)
    {
        const ControlRow& close = ProgListButton(kCloseButton);
        Post(instance, WM_LBUTTONDOWN, CentreX(close), CentreY(close), MK_LBUTTON);
        Post(instance, WM_LBUTTONUP, CentreX(close), CentreY(close));
        for (int i = 0; i < 10; ++i)
            Turn();
    }

    // Picks the item `downs` places down the main menu.
    void PickFromMainMenu(Instance& instance, int downs)
    {
        ASSERT_TRUE(RunModal(instance, Modal::kMainMenu, nullptr, downs)) << "the main menu did not show";
    }

    // While `modal` runs on `owner`'s editor, the other instance's effect changes from the Dyna
    // Compressor to the Flanger: its editor must show the new panel while the loop still runs.
    void ExpectPanelSwitchesDuring(Instance& owner, Instance& other, Modal modal)
    {
        SCOPED_TRACE(NameOf(modal));
        // The owner's own effect and program changes would cancel its menu's pick (and close it).
        owner.HoldEffect(-1);
        owner.PauseMidi(true);
        other.PauseMidi(true);
        if (modal == Modal::kMessageBox)
            CopyProgram(owner);
        if (modal == Modal::kFileDialog)
            OpenProgListInFileMode(owner);
        other.HoldEffect(nuvq_test::kTypeDynaCompressor);
        HostEditorWindow::Capture before;
        ASSERT_TRUE(Settle(other, before));
        double changed = 0.0;
        bool stillRunning = false;
        const bool ran = RunModal(owner, modal,
            [&]
            {
                changed = ShowFlangerAgainst(other, before);
                // The switch counts only while the loop still runs.
                const bool menu = modal == Modal::kProgramMenu || modal == Modal::kMainMenu;
                stillRunning = nuvq_test::FindModalWindow(menu ? "#32768" : "#32770", nullptr, m_ui) != nullptr;
            });
        EXPECT_TRUE(ran) << "the loop did not show";
        EXPECT_TRUE(stillRunning) << "the loop ended before the other panel was seen";
        if (modal == Modal::kFileDialog)
            CloseProgList(owner);
        EXPECT_GT(changed, 0.10) << "instance " << other.Number() << " kept its old panel while instance "
                                 << owner.Number() << "'s loop ran";
        other.FreeEffect();
        owner.FreeEffect();
        owner.PauseMidi(false);
        other.PauseMidi(false);
    }

    // What the window shows once its picture settles (only the meters move: under 5 % of the
    // pixels between two grabs).
    bool Settle(Instance& instance, HostEditorWindow::Capture& shown)
    {
        HostEditorWindow::Capture last = instance.Window()->Grab();
        int quiet = 0;
        const ULONGLONG end = GetTickCount64() + kShortDeadlineMs;
        while (GetTickCount64() < end && quiet < 20)
        {
            Turn();
            shown = instance.Window()->Grab();
            quiet = last.ChangedShare(shown) < 0.05 ? quiet + 1 : 0;
            last = shown;
        }
        return quiet >= 20;
    }

    // Every call of the instance came on the UI thread, its own audio thread or its own host
    // thread; the UI's calls only on the UI thread; beginEdit and endEdit alternate per
    // parameter and end closed.
    ::testing::AssertionResult CallsStayedWithTheirInstance(Instance& instance) const
    {
        const std::vector<VstTestHost::CallbackRecord> calls = instance.Host().Sequence();
        const std::set<unsigned long> own{m_ui, instance.AudioThread(), instance.AutomationThread()};
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const VstTestHost::CallbackRecord& c = calls[i];
            if (own.count(c.thread) == 0)
                return ::testing::AssertionFailure() << "call " << i << " (opcode " << c.opcode << ") came on thread "
                                                     << c.thread << ", not one of this instance's";
            const bool fromUi =
                c.opcode == audioMasterAutomate || c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit;
            if (fromUi && c.thread != m_ui)
                return ::testing::AssertionFailure()
                    << "call " << i << " (opcode " << c.opcode << ") of the UI came on thread " << c.thread;
        }
        return nuvq_test::GesturesBalanced(calls);
    }

    // Random steps over every instance: drags, program menus (sometimes picking a program), the
    // main menu's message box, the ZMod pop-up, editors closed and opened again.
    void Soak(int steps)
    {
        std::mt19937 random(20261215u);
        for (int step = 0; step < steps; ++step)
        {
            Instance& instance = *m_instances[random() % m_instances.size()];
            if (instance.Window() == nullptr)
            {
                ASSERT_TRUE(instance.OpenEditor());
                continue;
            }
            switch (random() % 6)
            {
            case 0:
            case 1:
                Drag(instance);
                break;
            case 2:
                RunModal(instance, Modal::kProgramMenu, [] { Sleep(20); });
                break;
            case 3:
                instance.HoldEffect(-1);
                instance.PauseMidi(true);
                // A pop-up over the logo leaves the main menu shut: nothing is asserted here.
                if (step % 2 == 0)
                    RunModal(instance, Modal::kMainMenu, nullptr, 1);
                RunModal(instance, step % 2 ? Modal::kMainMenu : Modal::kMessageBox, [] { Sleep(20); });
                instance.PauseMidi(false);
                instance.FreeEffect();
                break;
            case 4:
            {
                const ControlRow& knob = Row("cknb", 0);
                Post(instance, WM_LBUTTONDBLCLK, CentreX(knob), CentreY(knob), MK_LBUTTON);
                Post(instance, WM_LBUTTONUP, CentreX(knob), CentreY(knob));
                break;
            }
            default:
                instance.CloseEditor();
                break;
            }
            for (int i = 0; i < 3; ++i)
                Turn();
        }
    }

    DWORD m_ui = 0;
    ULONGLONG m_lastModalClick = 0;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

// Where the musician's Alt+Space lands: the window of the editor that holds the keyboard focus.
enum class KeyFocus
{
    kEditorWindow,    // the editor's own window
    kProgramName,     // the program name being edited (its edit control)
    kFocusedControl,  // a knob focused by a click (the key window), with focus on click set
};

// Alt+Space as the host's TranslateMessage makes it: the space as a system character, bit 29 for
// the Alt key held.
constexpr LPARAM kAltHeld = 1 | (LPARAM{1} << 29);

// Alt+Space in a focused editor opens the host window's system menu: the default window procedure
// runs that menu's loop (the host's code) for as long as the musician keeps it open. Meanwhile
// the other editor keeps drawing (its panel follows its effect), and a host thread's close of it
// returns at once.
TEST_F(Session, TheHostsSystemMenuOpenFromAFocusedEditorHoldsUpNoOtherEditorAndNoClose)
{
    constexpr double kCloseDeadlineMs = 50.0;
    StartInstances(2);
    Instance& a = *m_instances[0];
    Instance& b = *m_instances[1];
    a.HoldEffect(-1);
    a.PauseMidi(true);
    b.PauseMidi(true);
    // Focus on click, from the bank's global settings.
    std::vector<uint8_t> bank = a.Host().GetChunk(false);
    ASSERT_EQ(bank.size(), sizeof(BankChunk));
    bank[offsetof(BankChunk, global) + offsetof(GlobalParamBlock, focusOnClick)] = 1;
    a.Host().SetChunk(bank, false);
    const struct
    {
        const char* name;
        KeyFocus focus;
    } cases[] = {
        {"the editor window", KeyFocus::kEditorWindow},
        {"the program name's edit", KeyFocus::kProgramName},
        {"a focused knob's key window", KeyFocus::kFocusedControl},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(b.OpenEditor());
        HostEditorWindow& window = *a.Window();
        const HWND editor = window.EditorWindow();
        if (c.focus == KeyFocus::kEditorWindow)
            SetFocus(editor);
        else if (c.focus == KeyFocus::kProgramName)
        {
            window.Click(Row("cedt", 1));
            window.DoubleClick(Row("cedt", 1));
        }
        else
            window.Click(Row("cknb", 0));
        HWND keys = nullptr;
        window.TurnUntil([&] { return (keys = GetFocus()) == editor || IsChild(editor, keys); });
        ASSERT_TRUE(keys == editor || IsChild(editor, keys)) << "the editor holds the keyboard focus";
        ASSERT_EQ(keys != editor, c.focus != KeyFocus::kEditorWindow) << "a child of the editor holds it";

        b.HoldEffect(nuvq_test::kTypeDynaCompressor);
        HostEditorWindow::Capture before;
        ASSERT_TRUE(Settle(b, before));
        bool menuShown = false;
        double changed = 0.0;
        bool closedDuringMenu = false;
        double closeMs = 0.0;
        std::atomic<bool> loopReturned{false};
        const DWORD ui = m_ui;
        const HWND frame = GetAncestor(editor, GA_ROOT);
        {
            const nuvq_test::CModalDriver driver(
                [&, ui]
                {
                    // Escape, to the menu when one shows, else to the window the loop tracks,
                    // until the loop has returned: a closed popup may leave it in menu mode.
                    const auto endLoop = [&]
                    {
                        nuvq_test::WaitUntil(
                            [&]
                            {
                                HWND open = nuvq_test::FindModalWindow("#32768", nullptr, ui);
                                nuvq_test::PostKey(open != nullptr ? open : frame, VK_ESCAPE);
                                return nuvq_test::WaitUntil([&] { return loopReturned.load(); }, 100);
                            },
                            kShortDeadlineMs);
                    };
                    HWND menu = nullptr;
                    if (!nuvq_test::WaitUntil([&]
                            { return (menu = nuvq_test::FindModalWindow("#32768", nullptr, ui)) != nullptr; },
                            kShortDeadlineMs))
                    {
                        endLoop();
                        return;
                    }
                    menuShown = true;
                    changed = ShowFlangerAgainst(b, before);
                    // A host thread closes the other editor while the menu is still open.
                    std::atomic<bool> done{false};
                    const auto start = std::chrono::steady_clock::now();
                    std::thread closer(
                        [&]
                        {
                            b.Host().Dispatch(effEditClose);
                            closeMs =
                                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                    .count();
                            done.store(true);
                        });
                    closedDuringMenu = nuvq_test::WaitUntil([&] { return done.load(); }, 1000) &&
                        nuvq_test::FindModalWindow("#32768", nullptr, ui) != nullptr;
                    endLoop();
                    closer.join();
                });
            PostMessageA(keys, WM_SYSCHAR, VK_SPACE, kAltHeld);
            // The menu's loop runs inside this turn, until the driver's Escape.
            Turn();
            loopReturned.store(true);
        }
        // An edit of the program name ends with its focus.
        SetFocus(frame);
        for (int i = 0; i < 5; ++i)
            Turn();
        EXPECT_TRUE(menuShown) << "Alt+Space opened no menu";
        EXPECT_GT(changed, 0.10) << "the other editor drew nothing while the menu was open";
        EXPECT_TRUE(closedDuringMenu) << "the other editor's close from a host thread waited for the menu";
        EXPECT_LT(closeMs, kCloseDeadlineMs) << "the other editor's close from a host thread";
        b.CloseEditor();
    }
    a.FreeEffect();
    b.FreeEffect();
    a.PauseMidi(false);
    b.PauseMidi(false);
}

TEST_F(Session, TwoInstancesKeepTheirHostCallsPanelsAndLoopsApart)
{
    StartInstances(2);
    Instance& a = *m_instances[0];
    Instance& b = *m_instances[1];
    // Drags on A while B's audio thread changes programs by MIDI.
    for (int i = 0; i < 20; ++i)
        Drag(a);
    ExpectPanelSwitchesDuring(a, b, Modal::kMainMenu);
    ExpectPanelSwitchesDuring(a, b, Modal::kProgramMenu);
    ExpectPanelSwitchesDuring(a, b, Modal::kMessageBox);
    ExpectPanelSwitchesDuring(a, b, Modal::kFileDialog);
    // B's editor closed: its MIDI program changes tell the host from its audio thread.
    b.CloseEditor();
    for (int i = 0; i < 20; ++i)
        Drag(a);
    Soak(60);
}

TEST_F(Session, EightInstancesKeepTheirHostCallsPanelsAndLoopsApart)
{
    StartInstances(8);
    // The message box and the file dialog are shown by the two-instance case; here the menus,
    // with every editor open and all eight audio threads running.
    for (int i = 0; i < 8; i += 2)
        ExpectPanelSwitchesDuring(*m_instances[static_cast<size_t>(i)], *m_instances[static_cast<size_t>(i) + 1],
            i % 4 == 0 ? Modal::kProgramMenu : Modal::kMainMenu);
    Soak(160);
}
}  // namespace
