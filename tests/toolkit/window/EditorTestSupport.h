#pragma once
// An editor opened the way a host does it: inside a top-level window of the test, with idle
// ticks counted so that tests wait on them rather than on time.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "base/OrvSystemCalls.h"
#include "editor/COrvVstEditor.h"

class TickingEditor : public COrvVstEditor
{
public:
    static constexpr int kWidth = 384;
    static constexpr int kHeight = 80;
    TickingEditor() : COrvVstEditor(nullptr), m_tick(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
        SetEditorRect(OrvRect{0, 0, kWidth, kHeight});
    }
    ~TickingEditor() override
    {
        close();
        CloseHandle(m_tick);
    }
    void OnIdle() override
    {
        m_lastTickThread.store(GetCurrentThreadId());
        ++m_ticks;
        SetEvent(m_tick);
    }
    // Waits for count more ticks (false when they do not come within seconds).
    bool WaitTicks(int count)
    {
        const int target = m_ticks.load() + count;
        while (m_ticks.load() < target)
            if (WaitForSingleObject(m_tick, 5000) != WAIT_OBJECT_0)
                return false;
        return true;
    }
    int Ticks() const { return m_ticks.load(); }
    DWORD LastTickThread() const { return m_lastTickThread.load(); }

private:
    HANDLE m_tick;
    std::atomic<int> m_ticks{0};
    std::atomic<DWORD> m_lastTickThread{0};
};

inline HWND MakeHostWindow()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "NuvqTestHostWindow";
        registered = RegisterClassA(&wc) != 0;
    }
    RECT r{0, 0, TickingEditor::kWidth, TickingEditor::kHeight};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateWindowA("NuvqTestHostWindow", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, r.right - r.left,
        r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Dispatches what is queued for this thread's windows.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Ends the process when its scope is not left within the limit: a deadlocked test fails at once
// instead of hanging the run.
class DeadlockWatchdog
{
public:
    DeadlockWatchdog(const char* what, DWORD limitMs)
        : m_done(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          m_thread(
              [this, what, limitMs]
              {
                  if (WaitForSingleObject(m_done, limitMs) != WAIT_OBJECT_0)
                  {
                      std::fprintf(
                          stderr, "%s: no progress for %lu ms: deadlock\n", what, static_cast<unsigned long>(limitMs));
                      std::fflush(stderr);
                      TerminateProcess(GetCurrentProcess(), 3);
                  }
              })
    {
    }
    ~DeadlockWatchdog()
    {
        SetEvent(m_done);
        m_thread.join();
        CloseHandle(m_done);
    }
    DeadlockWatchdog(const DeadlockWatchdog&) = delete;
    DeadlockWatchdog& operator=(const DeadlockWatchdog&) = delete;

private:
    HANDLE m_done;
    std::thread m_thread;
};
