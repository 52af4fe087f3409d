#pragma once
// CR4417FxHostPort: the one way from UI code to the host.
//
// UI code runs with the UI lock held (window messages, the idle pass), and a host answers some
// calls by calling back into the plug-in, so the calls UI code makes (automate, beginEdit,
// endEdit, updateDisplay, sizeWindow) are held back while the calling thread holds the UI lock,
// and always on an editor's idle thread. They are delivered in order, on a thread that may call
// the host, as soon as it lets go of the UI lock (the end of a window message, a modal loop's
// start) or in the host's own idle call; the idle thread's calls so wait for the host's thread.
//
// The port also keeps the gestures the host has seen: a beginEdit for a parameter already being
// edited and an endEdit for one that is not are dropped, and EndOpenGestures closes what is still
// open, so that every beginEdit the host sees gets exactly one endEdit.
//
// Threads: Route from any thread; delivery on the thread that releases the UI lock or runs the
// host's idle call. A call that may go to the host at once while nothing is held goes straight
// through without a lock or an allocation (the audio thread's display update after a MIDI
// program change). The queue has its own lock, held only to add or take one call, never across a
// host call.
#include <atomic>
#include <cstdint>

#include "vst/HostCallGate.h"

class CR4417FxHostPort : public HostCallGate
{
public:
    // Installs itself as effect's gate, and the delivery as the UI lock's release hook.
    explicit CR4417FxHostPort(AudioEffect* effect);
    // Delivers what it still holds when this thread may call the host, drops the rest, and
    // uninstalls itself.
    ~CR4417FxHostPort() override;

    bool Route(AudioEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) override;
    // Test builds (NUVQ_CHECK_THREADS): a host call with the UI lock held or from an idle thread
    // is a broken rule.
    void BeforeHostCall(VstInt32 opcode) override;

    // An endEdit for every parameter whose gesture is still open, after what is queued.
    void EndOpenGestures();
    // Bit i: a beginEdit for parameter i that has not had its endEdit yet.
    uint64_t GetOpenGestures() const { return m_nOpenGestures.load(std::memory_order_relaxed); }
    // How many beginEdit and endEdit calls were dropped as out of step: a control whose
    // gestures balance never makes one (tests hold every control to zero).
    uint32_t GetDroppedGestureCalls() const { return m_nDroppedGestureCalls.load(std::memory_order_relaxed); }

    // Whether the calling thread may call the host now: it holds no UI lock and is not an
    // editor's idle thread.
    static bool MayCallHostNow();
    // Delivers every held-back call of every port, in order, when MayCallHostNow.
    static void DeliverPending();
    // Calls held back now, all ports together (tests).
    static int PendingCount();

    CR4417FxHostPort(const CR4417FxHostPort&) = delete;
    CR4417FxHostPort& operator=(const CR4417FxHostPort&) = delete;

private:
    AudioEffect* m_pEffect;
    std::atomic<uint64_t> m_nOpenGestures{0};
    std::atomic<uint32_t> m_nDroppedGestureCalls{0};
};
