// Whether the audio waits for the screen: a paced audio thread processes NUV-Q.dll block by block
// while the host's UI thread turns its loop, in four phases of the same length:
//
//   1. editor closed, a host thread changes the effect type every 100 ms and the program every
//      500 ms (the same host work as phase 3, so that only the editor differs);
//   2. editor open in a host window, nothing switching (only the meters move);
//   3. editor open, effect changes every 100 ms, program changes every 500 ms, and every 750 ms
//      a double-click on the Dry/Wet knob (the ZMod pop-up, which the next effect change closes)
//      or a right-click on the program number (the program menu, whose modal loop a closer
//      thread ends with Escape);
//   4. a session of 8 instances, each editor open in its own host window on the one UI thread,
//      each instance with its own paced audio thread and its own host thread changing effects
//      every 100 ms and programs every 500 ms (the blocks of all 8 audio threads counted
//      together).
//
// Every block's processReplacing is timed; each phase prints blocks, blocks over 1 ms, the
// longest, the 99.9th percentile and the median. A benchmark, not a test: nothing is asserted.
//
//   nuvq_editor_bench [--seconds N] path/to/NUV-Q.dll

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "base/OrvPi.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/support/PerfClock.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr VstInt32 kBlock = 256;
constexpr double kBlockSeconds = kBlock / kRate;
constexpr int kEffectTypes = 20;
constexpr DWORD kEffectChangeMs = 100;
constexpr DWORD kProgramChangeMs = 500;
constexpr DWORD kPointerActionMs = 750;
constexpr DWORD kMenuShownMs = 150;  // how long the closer lets a menu stay open

double Now() { return NowSeconds(); }

// Block durations of one phase, in a store sized before the audio starts: the audio thread only
// writes into it.
struct PhaseRecord
{
    std::vector<double> seconds;
    std::atomic<size_t> count{0};

    void Append(double s)
    {
        const size_t i = count.load(std::memory_order_relaxed);
        if (i < seconds.size())
        {
            seconds[i] = s;
            count.store(i + 1, std::memory_order_release);
        }
    }
};

// The audio thread: 256-frame stereo blocks at 48 kHz pace, each processReplacing timed into the
// record of the phase in force (none between phases, while the editor opens or closes).
class AudioThread
{
public:
    AudioThread(AEffect* effect, std::vector<PhaseRecord>& records) : m_effect(effect), m_records(records)
    {
        // One second of program material, stepped through block by block so the meters move.
        const size_t frames = static_cast<size_t>(kRate);
        m_inL.resize(frames);
        m_inR.resize(frames);
        unsigned seed = 12345u;
        for (size_t i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            const float swell = 0.5f + 0.5f * std::sin(static_cast<float>(i) * (2.0f * kPiOf<float>)*2.0f / kRate);
            m_inL[i] = swell * (0.4f * std::sin(static_cast<float>(i) * 0.0577f) + 0.1f * noise);
            m_inR[i] = swell * (0.4f * std::sin(static_cast<float>(i) * 0.0311f + 0.5f) - 0.1f * noise);
        }
        m_outL.resize(kBlock);
        m_outR.resize(kBlock);
    }
    ~AudioThread() { Stop(); }

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    // -1: blocks are processed but not recorded.
    void SetPhase(int phase) { m_phase.store(phase, std::memory_order_release); }

private:
    void Run()
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        size_t offset = 0;
        double deadline = Now();
        while (!m_stop.load(std::memory_order_relaxed))
        {
            // The block is due at its deadline: wait for it, as a driver's callback would.
            for (double left = deadline - Now(); left > 0.0; left = deadline - Now())
                Sleep(left >= 0.002 ? static_cast<DWORD>(left * 1000.0) - 1 : (left >= 0.0005 ? 1 : 0));
            float* inputs[2] = {m_inL.data() + offset, m_inR.data() + offset};
            float* outputs[2] = {m_outL.data(), m_outR.data()};
            const int phase = m_phase.load(std::memory_order_acquire);
            const double start = Now();
            m_effect->processReplacing(m_effect, inputs, outputs, kBlock);
            const double end = Now();
            if (phase >= 0)
                m_records[static_cast<size_t>(phase)].Append(end - start);
            offset = (offset + kBlock) % (m_inL.size() - kBlock);
            deadline += kBlockSeconds;
            // Far behind (the machine stalled us): start the pace again rather than burst.
            if (end - deadline > 4 * kBlockSeconds)
                deadline = end;
        }
    }

    AEffect* m_effect;
    std::vector<PhaseRecord>& m_records;
    std::vector<float> m_inL, m_inR, m_outL, m_outR;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_phase{-1};
    std::thread m_thread;
};

// A host thread that automates the effect type (and, when asked, changes programs) the way a
// host plays back automation: setParameter and effSetProgram through the AEffect.
class AutomationThread
{
public:
    AutomationThread(AEffect* effect, bool programs) : m_effect(effect), m_programs(programs) {}
    ~AutomationThread()
    {
        Stop();
        CloseHandle(m_stop);
    }

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        if (m_thread.joinable())
        {
            SetEvent(m_stop);
            m_thread.join();
        }
    }
    int EffectChanges() const { return m_effectChanges; }
    int ProgramChanges() const { return m_programChanges; }

private:
    void Run()
    {
        int type = 0;
        int program = 0;
        const VstInt32 programs = std::max<VstInt32>(m_effect->numPrograms, 1);
        DWORD sinceProgram = 0;
        while (WaitForSingleObject(m_stop, kEffectChangeMs) == WAIT_TIMEOUT)
        {
            type = (type + 1) % kEffectTypes;
            m_effect->setParameter(m_effect, kParamFxType, static_cast<float>(type) / (kEffectTypes - 1));
            ++m_effectChanges;
            sinceProgram += kEffectChangeMs;
            if (m_programs && sinceProgram >= kProgramChangeMs)
            {
                sinceProgram = 0;
                program = (program + 1) % programs;
                m_effect->dispatcher(m_effect, effSetProgram, 0, program, nullptr, 0.0f);
                ++m_programChanges;
            }
        }
    }

    AEffect* m_effect;
    bool m_programs;
    HANDLE m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread m_thread;
    int m_effectChanges = 0;
    int m_programChanges = 0;
};

// Ends the menus the UI thread opens: waits for the menu window ("#32768") of that thread,
// lets it show for a moment, then presses Escape until it is gone (WM_CANCELMODE to the editor
// as the last resort). Armed before each right-click; every wait has a deadline.
class MenuCloser
{
public:
    MenuCloser(DWORD uiThread, HWND editor) : m_uiThread(uiThread), m_editor(editor) {}
    ~MenuCloser()
    {
        m_quit.store(true);
        SetEvent(m_armed);
        if (m_thread.joinable())
            m_thread.join();
        CloseHandle(m_armed);
    }
    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    void Arm() { SetEvent(m_armed); }
    int Seen() const { return m_seen.load(); }
    int Closed() const { return m_closed.load(); }

private:
    static HWND FindMenu(DWORD thread)
    {
        struct Search
        {
            DWORD thread;
            HWND found;
        } search{thread, nullptr};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL
            {
                auto& s = *reinterpret_cast<Search*>(param);
                char name[16] = {};
                GetClassNameA(window, name, sizeof name);
                if (std::strcmp(name, "#32768") != 0 || !IsWindowVisible(window) ||
                    GetWindowThreadProcessId(window, nullptr) != s.thread)
                    return TRUE;
                s.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    void Run()
    {
        while (WaitForSingleObject(m_armed, INFINITE) == WAIT_OBJECT_0 && !m_quit.load())
        {
            HWND menu = nullptr;
            const ULONGLONG shown = GetTickCount64() + 3000;
            while (!m_quit.load() && (menu = FindMenu(m_uiThread)) == nullptr && GetTickCount64() < shown)
                Sleep(2);
            if (menu == nullptr)
                continue;
            ++m_seen;
            Sleep(kMenuShownMs);
            const ULONGLONG gone = GetTickCount64() + 3000;
            while (FindMenu(m_uiThread) != nullptr)
            {
                if (GetTickCount64() < gone)
                {
                    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
                    PostMessageA(menu, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                }
                else
                {
                    PostMessageA(m_editor, WM_CANCELMODE, 0, 0);
                }
                Sleep(50);
                if (HWND again = FindMenu(m_uiThread))
                    menu = again;
            }
            ++m_closed;
        }
    }

    DWORD m_uiThread;
    HWND m_editor;
    HANDLE m_armed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_seen{0};
    std::atomic<int> m_closed{0};
    std::thread m_thread;
};

const nuvq::skins::ControlRow* Row(const char (&kind)[5], int index)
{
    for (const nuvq::skins::ControlRow& row : nuvq::skins::kCommonRows)
        if (row.kind == nuvq::skins::Tag(kind) && row.index == index)
            return &row;
    return nullptr;
}

// What the host's UI thread does in phases 2 and 3: its loop turned (messages, effEditIdle) and,
// when asked, a pointer action every 750 ms, alternating the ZMod pop-up and the program menu.
struct UiCounts
{
    int turns = 0;
    int zmodClicks = 0;
    int menuClicks = 0;
};

void TurnLoop(HostEditorWindow& window, double seconds, MenuCloser* closer, UiCounts& counts)
{
    const nuvq::skins::ControlRow* knob = Row("cknb", 0);
    const nuvq::skins::ControlRow* number = Row("cedt", 0);
    const double end = Now() + seconds;
    ULONGLONG nextAction = GetTickCount64() + kPointerActionMs;
    bool menuNext = false;
    while (Now() < end)
    {
        window.Turn();
        ++counts.turns;
        if (closer != nullptr && knob != nullptr && number != nullptr && GetTickCount64() >= nextAction)
        {
            nextAction = GetTickCount64() + kPointerActionMs;
            if (menuNext)
            {
                // The press runs the menu's modal loop inside this dispatch until the closer ends it.
                const int x = number->x + number->width / 2, y = number->y + number->height / 2;
                closer->Arm();
                window.Post(WM_RBUTTONDOWN, x, y, MK_RBUTTON);
                window.Post(WM_RBUTTONUP, x, y);
                ++counts.menuClicks;
            }
            else
            {
                const int x = knob->x + knob->width / 2, y = knob->y + knob->height / 2;
                window.Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                window.Post(WM_LBUTTONUP, x, y);
                window.Post(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
                window.Post(WM_LBUTTONUP, x, y);
                ++counts.zmodClicks;
            }
            menuNext = !menuNext;
        }
        // A DAW's UI loop: messages as they come, idle calls at its own pace.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The closed-editor phase still turns a message loop, without effEditIdle.
void PumpOnly(double seconds)
{
    const double end = Now() + seconds;
    while (Now() < end)
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The UI thread of a session: every editor's loop turned, nothing clicked.
void TurnAll(std::vector<std::unique_ptr<HostEditorWindow>>& windows, double seconds, UiCounts& counts)
{
    const double end = Now() + seconds;
    while (Now() < end)
    {
        for (auto& window : windows)
            window->Turn();
        ++counts.turns;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Lets the editor settle (its panel drawn) with nothing recorded.
void Settle(HostEditorWindow* window, double seconds)
{
    if (window == nullptr)
    {
        PumpOnly(seconds);
        return;
    }
    HostEditorWindow::Capture shown;
    window->WaitForPanel(shown);
    UiCounts ignored;
    TurnLoop(*window, seconds, nullptr, ignored);
}

struct Summary
{
    size_t blocks = 0;
    size_t over1ms = 0;
    double longest = 0, p999 = 0, median = 0;  // ms
};

Summary Summarise(const PhaseRecord& record)
{
    Summary s;
    std::vector<double> v(
        record.seconds.begin(), record.seconds.begin() + static_cast<std::ptrdiff_t>(record.count.load()));
    s.blocks = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    for (double& x : v)
        x *= 1000.0;
    s.over1ms = static_cast<size_t>(v.end() - std::upper_bound(v.begin(), v.end(), 1.0));
    s.longest = v.back();
    s.p999 = v[static_cast<size_t>(std::ceil(0.999 * static_cast<double>(v.size()))) - 1];
    s.median = v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    return s;
}

int Usage()
{
    std::fprintf(stderr, "usage: nuvq_editor_bench [--seconds N] path/to/NUV-Q.dll\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    std::string dll;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
        {
            seconds = std::atof(argv[++i]);
            if (!(seconds > 0.0 && seconds <= 3600.0))
                return Usage();
        }
        else if (!arg.empty() && arg[0] != '-' && dll.empty())
        {
            dll = arg;
        }
        else
        {
            return Usage();
        }
    }
    if (dll.empty())
        return Usage();

    VstTestHost host;
    if (host.Load(dll) != VstTestHost::LoadStatus::Ok)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", dll.c_str(), host.LastError().c_str());
        return 1;
    }
    host.Open();
    host.SetSampleRate(kRate);
    host.SetBlockSize(kBlock);
    host.Resume();
    host.StartProcess();
    AEffect* effect = host.Effect();

    const char* names[] = {
        "1 editor closed, effects, programs",
        "2 editor open, nothing changing",
        "3 editor open, effects, programs, pop-ups, menu",
        "4 8 instances, editors open, effects, programs",
    };
    constexpr int kPhases = 4;
    constexpr int kSessionInstances = 8;
    std::vector<PhaseRecord> records(kPhases);
    for (PhaseRecord& r : records)
        r.seconds.assign(static_cast<size_t>(seconds / kBlockSeconds * 1.5) + 1024, 0.0);

    AudioThread audio(effect, records);
    audio.Start();
    int effectChanges[kPhases] = {}, programChanges[kPhases] = {};
    UiCounts ui[kPhases];
    int menusSeen = 0, menusClosed = 0;

    // Phase 1: no editor. Every effect has played once before it, so no phase pays for an
    // effect's first start.
    {
        AutomationThread warmUp(effect, false);
        warmUp.Start();
        PumpOnly((kEffectTypes + 2) * kEffectChangeMs / 1000.0);
    }
    Settle(nullptr, 0.5);
    {
        AutomationThread automation(effect, true);
        audio.SetPhase(0);
        automation.Start();
        PumpOnly(seconds);
        automation.Stop();
        audio.SetPhase(-1);
        effectChanges[0] = automation.EffectChanges();
        programChanges[0] = automation.ProgramChanges();
    }

    // Phases 2 and 3: the editor in a host window.
    HostEditorWindow window(host);
    if (!window.Open())
    {
        std::fprintf(stderr, "the editor did not open: %s\n", window.Error().c_str());
        audio.Stop();
        return 1;
    }
    SetForegroundWindow(GetParent(window.EditorWindow()));
    Settle(&window, 1.0);
    audio.SetPhase(1);
    TurnLoop(window, seconds, nullptr, ui[1]);
    audio.SetPhase(-1);
    {
        MenuCloser closer(GetCurrentThreadId(), window.EditorWindow());
        closer.Start();
        AutomationThread automation(effect, true);
        audio.SetPhase(2);
        automation.Start();
        TurnLoop(window, seconds, &closer, ui[2]);
        automation.Stop();
        audio.SetPhase(-1);
        effectChanges[2] = automation.EffectChanges();
        programChanges[2] = automation.ProgramChanges();
        menusSeen = closer.Seen();
        menusClosed = closer.Closed();
    }
    window.Close();
    audio.Stop();
    host.StopProcess();
    host.Suspend();
    host.Close();

    // Phase 4: a session. Each instance's blocks go to its own record (one writer each), merged
    // into the phase's afterwards.
    {
        std::vector<std::unique_ptr<VstTestHost>> hosts;
        std::vector<std::unique_ptr<HostEditorWindow>> windows;
        std::vector<std::vector<PhaseRecord>> sessionRecords(kSessionInstances);
        std::vector<std::unique_ptr<AudioThread>> audios;
        for (int i = 0; i < kSessionInstances; ++i)
        {
            hosts.push_back(std::make_unique<VstTestHost>());
            VstTestHost& h = *hosts.back();
            if (h.Load(dll) != VstTestHost::LoadStatus::Ok)
            {
                std::fprintf(stderr, "cannot load instance %d: %s\n", i, h.LastError().c_str());
                return 1;
            }
            h.Open();
            h.SetSampleRate(kRate);
            h.SetBlockSize(kBlock);
            h.Resume();
            h.StartProcess();
            sessionRecords[static_cast<size_t>(i)] = std::vector<PhaseRecord>(1);
            sessionRecords[static_cast<size_t>(i)][0].seconds.assign(
                static_cast<size_t>(seconds / kBlockSeconds * 1.5) + 1024, 0.0);
            audios.push_back(std::make_unique<AudioThread>(h.Effect(), sessionRecords[static_cast<size_t>(i)]));
            audios.back()->Start();
            windows.push_back(std::make_unique<HostEditorWindow>(h, 20 + (i % 2) * 430, 20 + (i / 2) * 150));
            if (!windows.back()->Open())
            {
                std::fprintf(stderr, "editor %d did not open: %s\n", i, windows.back()->Error().c_str());
                return 1;
            }
        }
        // Every instance plays every effect once first, as in phase 1.
        {
            std::vector<std::unique_ptr<AutomationThread>> warmUps;
            for (auto& h : hosts)
                warmUps.push_back(std::make_unique<AutomationThread>(h->Effect(), false));
            for (auto& w : warmUps)
                w->Start();
            UiCounts ignored;
            TurnAll(windows, (kEffectTypes + 2) * kEffectChangeMs / 1000.0, ignored);
        }
        for (auto& w : windows)
            Settle(w.get(), 0.2);
        std::vector<std::unique_ptr<AutomationThread>> automations;
        for (auto& h : hosts)
            automations.push_back(std::make_unique<AutomationThread>(h->Effect(), true));
        for (auto& a : audios)
            a->SetPhase(0);
        for (auto& a : automations)
            a->Start();
        TurnAll(windows, seconds, ui[3]);
        for (auto& a : automations)
        {
            a->Stop();
            effectChanges[3] += a->EffectChanges();
            programChanges[3] += a->ProgramChanges();
        }
        for (auto& a : audios)
            a->SetPhase(-1);
        size_t total = 0;
        for (auto& r : sessionRecords)
            total += r[0].count.load();
        records[3].seconds.assign(total, 0.0);
        for (auto& r : sessionRecords)
            for (size_t b = 0; b < r[0].count.load(); ++b)
                records[3].Append(r[0].seconds[b]);
        for (auto& w : windows)
            w->Close();
        for (auto& a : audios)
            a->Stop();
        for (auto& h : hosts)
        {
            h->StopProcess();
            h->Suspend();
            h->Close();
        }
    }

    std::printf("%d-frame stereo blocks at 48 kHz pace, %.0f s per phase; block times in ms\n", kBlock, seconds);
    std::printf("%-48s %7s %7s %9s %9s %9s\n", "phase", "blocks", ">1 ms", "longest", "99.9%", "median");
    for (int p = 0; p < kPhases; ++p)
    {
        const Summary s = Summarise(records[static_cast<size_t>(p)]);
        std::printf("%-48s %7zu %7zu %9.3f %9.3f %9.3f\n", names[p], s.blocks, s.over1ms, s.longest, s.p999, s.median);
    }
    std::printf("phase 1: %d effect changes, %d program changes\n", effectChanges[0], programChanges[0]);
    std::printf("phase 2: %d loop turns\n", ui[1].turns);
    std::printf("phase 3: %d effect changes, %d program changes, %d loop turns, %d ZMod double-clicks, "
                "%d program menus asked (%d shown, %d closed)\n",
        effectChanges[2], programChanges[2], ui[2].turns, ui[2].zmodClicks, ui[2].menuClicks, menusSeen, menusClosed);
    std::printf("phase 4: %d instances, %d effect changes, %d program changes, %d loop turns\n", kSessionInstances,
        effectChanges[3], programChanges[3], ui[3].turns);
    return 0;
}
