#pragma once
// An editor opened the way a host does it: inside a top-level window of the test, with idle
// ticks counted so that tests wait on them rather than on time.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "toolkit/OrvSystemCalls.h"
#include "toolkit/window/COrvVstEditor.h"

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
    if (!registered) {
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
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
