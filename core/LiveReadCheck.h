#pragma once
// The check on the plug-in's live accessors. The editor's panels draw from the snapshot its idle
// pass took under the instance lock, never from the plug-in's live state, which the audio thread
// writes. The accessors that reach that state (the edit buffer's values and effect code, the
// current effect with its meters and display coefficients, the parameter texts) call
// CheckLiveRead; the editor installs the check that knows whether the calling thread reads them
// inside a panel pass without the instance lock. Without an installed check nothing is checked.
// Any thread; allocates nothing, takes no lock.
#include <atomic>

using LiveReadCheck = void (*)(const char* what);

inline std::atomic<LiveReadCheck>& LiveReadCheckSlot()
{
    static std::atomic<LiveReadCheck> slot{nullptr};
    return slot;
}

inline void SetLiveReadCheck(LiveReadCheck check) { LiveReadCheckSlot().store(check, std::memory_order_relaxed); }

// what: the accessor read.
inline void CheckLiveRead(const char* what)
{
    if (const LiveReadCheck check = LiveReadCheckSlot().load(std::memory_order_relaxed))
        check(what);
}
