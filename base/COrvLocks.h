#pragma once
// The plug-in's locks: COrvMutex (per plug-in instance) and COrvUiLock (per process, for
// everything of the UI), with the modal scope that lets go of the UI lock around modal loops.

#include <windows.h>

// The instance lock: recursive for its owning thread, exclusive between threads. It is taken
// around every audio block, so it is a critical section, which stays in user mode when
// uncontended; a kernel mutex object costs a system call per block (tens of microseconds under
// Wine).
class COrvMutex
{
public:
    COrvMutex() = default;
    virtual ~COrvMutex();  // releases the lock's resources if Close was not called

    bool Create();  // not owned after creation
    bool Lock();    // waits without time-out
    // For threads that must never wait on the audio thread (the editor's idle pass).
    bool TryLock();
    // false when the calling thread does not own the lock.
    bool Unlock();
    bool Close();

    COrvMutex(const COrvMutex&) = delete;
    COrvMutex& operator=(const COrvMutex&) = delete;

private:
    void Acquired();

    CRITICAL_SECTION m_cs;
    bool m_bCreated = false;
    // Owner and recursion depth, written only by the owner while it holds the lock.
    volatile DWORD m_dwOwner = 0;
    LONG m_nDepth = 0;
};

// The UI lock: one process-wide recursive lock over the whole object graph of every editor
// (windows, layers, controls, menus, skin bitmaps).
//
// Who holds it: every window procedure of the toolkit for the whole message, and the idle pass
// of every editor for its whole tick, present included; so the UI thread and the idle threads
// never touch the graph at the same time.
// Order: the UI lock first, then an instance lock (COrvMutex). The plug-in core never takes the
// UI lock, and the idle pass takes an instance lock only with TryLock, so the UI never waits for
// audio.
// Never held while calling the host (host calls made under it are held back and delivered by the
// release hook), nor while a thread waits for another thread that may want it (closing an
// editor joins its idle thread with the UI lock released).
// Modal loops (menus, dialogs, message boxes) dispatch messages, so they run inside a
// COrvModalScope, which releases the lock for their duration and raises the modal depth.
class COrvUiLock
{
public:
    COrvUiLock() { Enter(); }
    virtual ~COrvUiLock() { Leave(); }

    static void Enter();
    // False, without the lock, when another thread holds it.
    static bool TryEnter();
    static void Leave();
    // How many times the calling thread holds the lock (0: not at all).
    static int HeldByThisThread();
    // Runs on a thread each time it gives up its last hold, with the lock free: the editor
    // delivers there the host calls it held back while the lock was held. Process-wide.
    typedef void (*ReleaseHook)();
    static void SetReleaseHook(ReleaseHook hook);

    COrvUiLock(const COrvUiLock&) = delete;
    COrvUiLock& operator=(const COrvUiLock&) = delete;
};

// Around a modal loop: releases every hold the calling thread has on the UI lock, raises the
// process's modal depth, and on leaving takes the lock back as often as before and lowers the
// depth. While the depth is above 0 the idle pass defers what could free an object that a frame
// below the modal loop still uses (panel switches, pop-up closes, menu and layer deletion).
class COrvModalScope
{
public:
    COrvModalScope();
    ~COrvModalScope();
    COrvModalScope(const COrvModalScope&) = delete;
    COrvModalScope& operator=(const COrvModalScope&) = delete;

private:
    int m_nReleased;
};

// Number of modal loops running in the process now.
int OrvModalDepth();
