#pragma once
// The plug-in's instance mutex held by the editor for a scope. The idle pass only tries it (the
// UI never waits for audio); the editor's own calls on the host UI thread wait for it as host
// calls do. Either way the UI lock, when held, was taken first. It is held only to read or write
// the core's state, never while UI code builds, draws, composes or presents.
#include "base/OrvThreadSlot.h"
#include "core/CR4417FxVst.h"

class CR4417FxInstanceLock
{
public:
    enum Mode
    {
        kWait,
        kTry,
    };
    CR4417FxInstanceLock(CR4417FxVst* plugin, Mode mode)
        : m_pPlugin(plugin),
          m_bLocked(plugin != nullptr && (mode == kTry ? plugin->TryLockInstance() : plugin->LockInstance()))
    {
        if (m_bLocked)
            AddHolds(1);
    }
    ~CR4417FxInstanceLock()
    {
        if (m_bLocked)
        {
            AddHolds(-1);
            m_pPlugin->UnlockInstance();
        }
    }
    bool IsLocked() const { return m_bLocked; }
    // How many of these the calling thread holds now: UI code draws only at 0.
    static int HeldByThisThread() { return static_cast<int>(s_holds.Get()); }
    CR4417FxInstanceLock(const CR4417FxInstanceLock&) = delete;
    CR4417FxInstanceLock& operator=(const CR4417FxInstanceLock&) = delete;

private:
    static void AddHolds(int change) { s_holds.Set(s_holds.Get() + change); }
    // The calling thread's count, in a system slot that the library gives back when it unloads
    // (the compiler's thread-local storage would keep its index for the process's life).
    static COrvThreadSlot s_holds;

    CR4417FxVst* m_pPlugin;
    bool m_bLocked;
};
