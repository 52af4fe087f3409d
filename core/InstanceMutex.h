#pragma once
// The instance mutex behind an interface, so that no header of the plug-in core needs a system
// header: the DLL's implementation is a critical section (base/COrvLocks), the native build's
// a std::recursive_mutex. Either is recursive for its owning thread and exclusive between
// threads; Unlock answers false for a thread that does not own it.

class CInstanceMutex
{
public:
    virtual ~CInstanceMutex() = default;

    virtual bool Lock() = 0;  // waits without time-out
    // For threads that must never wait on the audio thread (the editor's idle pass).
    virtual bool TryLock() = 0;
    virtual bool Unlock() = 0;
};

// A ready mutex, or null when the system could not provide one.
CInstanceMutex* CreateInstanceMutex();
