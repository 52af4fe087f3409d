#pragma once
// CR4417FxHostPort: the one way from an editor's UI code to the host, one per editor.
//
// UI code runs with the UI lock held (window messages, the idle pass), and a host answers some
// calls by calling back into the plug-in, so the calls UI code makes (automate, beginEdit,
// endEdit, updateDisplay, sizeWindow) are held back while the calling thread holds the UI lock,
// and always on the editor's idle thread. They are held in this port's own queue and delivered
// in order by the editor's UI thread: when it lets go of the UI lock at the end of one of the
// editor's window messages or at the start of one of its modal loops, or in the host's idle
// call; and by the thread that closes the editor (below). One deliverer at a time. Nothing of
// another instance is ever held, delivered or decided here.
//
// A call made where the host may be called at once (an audio thread's display update after a
// MIDI program change, a host thread's call) goes straight to the host: it touches no queue, no
// lock and allocates nothing.
//
// The port also keeps the gestures the host has seen: a beginEdit for a parameter already being
// edited and an endEdit for one that is not are dropped, and EndOpenGestures closes what is still
// open, so that every beginEdit the host sees gets exactly one endEdit.
//
// Closing: a host may close the editor from any thread. EndOpenGestures, the close's last step,
// delivers what is held and the ends of the open gestures on the closing thread when it may call
// the host, whichever thread that is; a delivery already running on another thread takes them
// instead. The port is counted: its editor holds one reference and every running delivery
// another, so a host that deletes the instance while a delivery runs (on this thread or another)
// frees the port only when that delivery has returned; nothing waits for it, and once shut the
// port delivers nothing more.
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
    // Installs itself as effect's gate, with one reference: its maker's. editor: the owner whose
    // window messages, loops and idle calls deliver (the thread check asserts that no other
    // owner's do). The UI thread is the constructing thread until the editor opens.
    CR4417FxHostPort(AudioEffect* effect, COrvModalOwner* editor);
    // Shuts the port when Shut was not called (a port that is not shared).
    ~CR4417FxHostPort() override;

    // The editor is going: what is held is delivered when the calling thread may call the host,
    // the port leaves the effect's gate and holds and delivers nothing more; a delivery running
    // now stops after its current call.
    void Shut();
    // References: the last Release deletes a port made with new.
    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // The owner's reference to a port made on the heap: shut and released with the owner.
    class Owner
    {
    public:
        Owner(AudioEffect* effect, COrvModalOwner* editor) : m_pPort(new CR4417FxHostPort(effect, editor)) {}
        ~Owner()
        {
            m_pPort->Shut();
            m_pPort->Release();
        }
        CR4417FxHostPort* operator->() const { return m_pPort; }
        CR4417FxHostPort& operator*() const { return *m_pPort; }
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;

    private:
        CR4417FxHostPort* m_pPort;
    };

    // Whether a port lives at this address now (every port made and not yet destroyed). A
    // delivery asks it after each host call, without reading the port, so that a port freed
    // under a delivery is a broken rule seen at once.
    static bool IsLive(const CR4417FxHostPort* port);

    bool Route(AudioEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) override;
    // Test builds (NUVQ_CHECK_THREADS): a host call with the UI lock held, from an idle thread, or
    // a delivery on another thread than the editor's UI thread (a close's excepted), on an audio
    // thread or for another editor is a broken rule.
    void BeforeHostCall(VstInt32 opcode) override;

    // An endEdit for every parameter whose gesture is still open, after what is held; all of it
    // delivered at once when the calling thread may call the host (any thread: a host may close
    // the editor from any), else left for the UI thread.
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
    // call the host; otherwise (or while a delivery runs, which then takes it) does nothing.
    void DeliverHeld() { Deliver(false); }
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
    // closing: the editor's close, which may deliver on any thread that may call the host.
    void Deliver(bool closing);
    // One deliverer's run: every held call in order, until none is left or the port is shut.
    void DeliverQueue(bool closing);
    // The queue's lock; taking it on an audio thread is a broken rule.
    std::lock_guard<std::mutex> HoldQueue();

    AudioEffect* m_pEffect;
    // What a delivery calls: taken at construction, so that a delivery never reads the effect,
    // which a host may delete while the delivery is inside one of its calls.
    audioMasterCallback m_pHostCallback = nullptr;
    AEffect* m_pHostEffect = nullptr;
    COrvModalOwner* m_pEditor;
    std::atomic<int> m_nRefs{1};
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
    std::atomic<bool> m_bShut{false};
};
