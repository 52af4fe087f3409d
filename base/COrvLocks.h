#pragma once
// The plug-in's locks: COrvMutex (per plug-in instance) and COrvUiLock (per process, for
// everything of the UI), with the modal scope that lets go of the UI lock around modal loops.

#include <windows.h>

#include <atomic>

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
// Who holds it: every window procedure of the toolkit for the plug-in's own handling of a
// message, and the idle pass of every editor for its whole tick, present included; so the UI
// thread and the idle threads never touch the graph at the same time. The default window
// procedure and a subclassed EDIT's own procedure run after it is let go: they reach the host's
// keyboard menus, and no host code ever runs inside this lock.
// Order: the UI lock first, then an instance lock (COrvMutex). The plug-in core never takes the
// UI lock, and the idle pass takes an instance lock only with TryLock, so the UI never waits for
// audio.
// Never held while calling the host (host calls made under it are held back and delivered when
// the thread's current owner is told of the release), nor while a thread waits for another thread that may want it (closing an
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
    // Each time a thread gives up its last hold, with the lock free, its current owner
    // (COrvModalOwner) is told: an editor delivers there the host calls it held back.

    // The thread check, asked on the calling thread before every Enter and TryEnter (the
    // editor's host port installs one that refuses audio threads); none until one is set.
    typedef void (*EnterCheck)();
    static void SetEnterCheck(EnterCheck check);

    COrvUiLock(const COrvUiLock&) = delete;
    COrvUiLock& operator=(const COrvUiLock&) = delete;
};

// The modal state of one editor, and what it does when its thread lets go of the UI lock.
//
// An owner is current on a thread while that thread works for it (a window message of its
// window, the host's idle or close call): a modal loop started meanwhile is the owner's, and
// the thread's last release of the UI lock runs the owner's OnUiLockReleased. Other editors'
// loops do not concern it.
//
// An owner is counted: made with one reference, its maker's, and every frame that names it
// (Current, the frames of its loops, a release being told) holds one more. A maker that lets go
// (Release) while frames of any thread still run for it, a host deleting the instance on a
// worker thread while one of the editor's loops runs on the UI thread, leaves the owner to the
// last of those frames, which deletes it; nothing waits for the loops. An owner deleted
// outright while frames of its own thread still name it is forgotten by them instead.
class COrvModalOwner
{
public:
    COrvModalOwner() = default;
    virtual ~COrvModalOwner();

    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    // The last reference deletes the owner (made with new).
    void Release();

    // Modal loops started from this owner's windows running now.
    int GetModalDepth() const { return m_nModalDepth.load(std::memory_order_acquire); }
    // Of those, the loops started since the owner last detached its loops (DetachModalLoops).
    int GetAttachedModalDepth() const { return m_nAttachedDepth.load(std::memory_order_acquire); }
    // The calling thread's current owner; null when it works for none.
    static COrvModalOwner* CurrentOnThisThread();

    // Makes owner the calling thread's current one for the frame's lifetime (null: none).
    class Current
    {
    public:
        explicit Current(COrvModalOwner* owner = nullptr);
        ~Current();
        void Set(COrvModalOwner* owner);
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        friend class COrvModalOwner;
        friend class COrvModalScope;
        COrvModalOwner* m_pOwner;
        Current* m_pOuter;
    };

protected:
    // The calling thread, while this owner is current on it, gave up its last hold of the UI
    // lock (the end of a window message, a modal loop's start); the lock is free.
    virtual void OnUiLockReleased() {}
    // The loops running now stop counting in GetAttachedModalDepth; they count in GetModalDepth
    // until they end. An editor whose window closed under its own loops detaches them: they
    // return into what that window left behind, and the next window's objects are none of
    // theirs. UI lock held.
    void DetachModalLoops();

private:
    friend class COrvUiLock;
    friend class COrvModalScope;
    std::atomic<int> m_nRefs{1};
    std::atomic<int> m_nModalDepth{0};
    std::atomic<int> m_nAttachedDepth{0};
    // Raised by each DetachModalLoops: a loop counts as attached while the owner's generation is
    // the one it started in.
    std::atomic<uint32_t> m_nLoopGeneration{0};
};

// Around a modal loop: raises the modal depth of the calling thread's current owner (the
// process's unowned depth when it has none), then releases every hold the thread has on the UI
// lock; on leaving it takes the lock back as often as before, and only then lowers the depth.
// So no other thread sees "no modal loop" while a frame below the loop may still use what its
// idle pass would free (panel switches, pop-up closes, menu and layer deletion), and what the
// release delivers is delivered with the depth already raised.
class COrvModalScope
{
public:
    COrvModalScope();
    ~COrvModalScope();
    COrvModalScope(const COrvModalScope&) = delete;
    COrvModalScope& operator=(const COrvModalScope&) = delete;

private:
    // The owner's frame: forgotten (null) if the owner is deleted while the loop runs.
    COrvModalOwner::Current m_owner;
    bool m_bOwned;
    int m_nReleased;
    uint32_t m_nGeneration = 0;
};

// Number of modal loops running in the process now, owned or not.
int OrvModalDepth();
// Number of modal loops running now that no owner started (a window of no editor): every
// editor treats them as its own.
int OrvUnownedModalDepth();
