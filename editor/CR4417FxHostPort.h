#pragma once
// CR4417FxHostPort: the one way from an editor's UI code to the host, one per editor.
//
// UI code runs with the UI lock held (window messages, the idle pass), and a host answers some
// calls by calling back into the plug-in, so the calls UI code makes (automate, beginEdit,
// endEdit, updateDisplay, sizeWindow) are held back while the calling thread holds the UI lock,
// and always on the editor's idle thread. They are held in this port's own queue and delivered
// in order only by the editor's UI thread: when it lets go of the UI lock at the end of one of
// the editor's window messages or at the start of one of its modal loops, or in the host's idle
// call. One deliverer at a time. Nothing of another instance is ever held, delivered or decided
// here.
//
// A call made where the host may be called at once (an audio thread's display update after a
// MIDI program change, a host thread's call) goes straight to the host: it touches no queue, no
// lock and allocates nothing.
//
// The port also keeps the gestures the host has seen: a beginEdit for a parameter already being
// edited and an endEdit for one that is not are dropped, and EndOpenGestures closes what is still
// open, so that every beginEdit the host sees gets exactly one endEdit.
//
// Closing: the destructor delivers what it still holds when its thread may, waits (without the
// UI lock) for a delivery running on another thread, and none is made after; a host that deletes
// the instance from inside a delivered call ends the delivery there.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "vst/HostCallGate.h"

class COrvModalOwner;

class CR4417FxHostPort : public HostCallGate
{
public:
    // Installs itself as effect's gate. editor: the owner whose window messages, loops and idle
    // calls deliver (the thread check asserts that no other owner's do). The UI thread is the
    // constructing thread until the editor opens.
    CR4417FxHostPort(AudioEffect* effect, COrvModalOwner* editor);
    ~CR4417FxHostPort() override;

    bool Route(AudioEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) override;
    // Test builds (NUVQ_CHECK_THREADS): a host call with the UI lock held, from an idle thread, or
    // a delivery on another thread than the editor's UI thread, on an audio thread or for
    // another editor is a broken rule.
    void BeforeHostCall(VstInt32 opcode) override;

    // An endEdit for every parameter whose gesture is still open, after what is held.
    void EndOpenGestures();
    // Bit i: a beginEdit for parameter i that has not had its endEdit yet.
    uint64_t GetOpenGestures() const { return m_nOpenGestures.load(std::memory_order_relaxed); }
    // How many beginEdit and endEdit calls were dropped as out of step: a control whose
    // gestures balance never makes one (tests hold every control to zero).
    uint32_t GetDroppedGestureCalls() const { return m_nDroppedGestureCalls.load(std::memory_order_relaxed); }

    // The editor's UI thread: the host's thread that opens it.
    void SetUiThread(DWORD thread) { m_dwUiThread.store(thread, std::memory_order_release); }
    bool IsUiThread() const { return m_dwUiThread.load(std::memory_order_acquire) == GetCurrentThreadId(); }
    // Whether the calling thread may call the host now: it holds no UI lock, is not an editor's
    // idle thread and is not inside an audio callback.
    static bool MayCallHostNow();
    // Delivers what this port holds, in order, when the calling thread is its UI thread and may
    // call the host; otherwise (or while a delivery runs) does nothing.
    void DeliverHeld();
    // Calls held back now (tests).
    int GetHeldCount() const { return m_nHeld.load(std::memory_order_acquire); }

    CR4417FxHostPort(const CR4417FxHostPort&) = delete;
    CR4417FxHostPort& operator=(const CR4417FxHostPort&) = delete;

private:
    struct HeldCall
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
    };
    // Waits, with every hold on the UI lock let go, until no delivery runs on another thread.
    void WaitForDeliveries();
    // The queue's lock; taking it on an audio thread is a broken rule.
    std::lock_guard<std::mutex> HoldQueue();

    AudioEffect* m_pEffect;
    COrvModalOwner* m_pEditor;
    std::atomic<DWORD> m_dwUiThread;
    std::atomic<uint64_t> m_nOpenGestures{0};
    std::atomic<uint32_t> m_nDroppedGestureCalls{0};
    // The queue: taken by the UI thread and the idle thread, never by an audio thread, held only
    // to add or take one call, never across a host call.
    std::mutex m_queueLock;
    std::deque<HeldCall> m_queue;
    bool m_bClosed = false;  // under m_queueLock
    std::atomic<int> m_nHeld{0};
    std::atomic<bool> m_bDelivering{false};
};
