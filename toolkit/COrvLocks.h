#pragma once
// The plug-in's locks. COrvMutex (per plug-in instance) and COrvSemaphore (per process, for the
// editors' idle work) give real exclusion; COrvCriticalSection and COrvUiLock exist for the
// toolkit's entry points and give none.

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

class COrvSemaphore
{
public:
    explicit COrvSemaphore(LONG initialCount);
    virtual ~COrvSemaphore();

    bool Wait();
    bool Release();
    bool IsValid() const { return m_hSemaphore != nullptr; }

    COrvSemaphore(const COrvSemaphore&) = delete;
    COrvSemaphore& operator=(const COrvSemaphore&) = delete;

private:
    HANDLE m_hSemaphore = nullptr;
};

class COrvCriticalSection
{
public:
    COrvCriticalSection();
    virtual ~COrvCriticalSection();

    COrvCriticalSection(const COrvCriticalSection&) = delete;
    COrvCriticalSection& operator=(const COrvCriticalSection&) = delete;

private:
    CRITICAL_SECTION m_cs;
};

// Scope marker constructed by the toolkit's entry points; it takes no lock.
class COrvUiLock
{
public:
    COrvUiLock() = default;
    virtual ~COrvUiLock() = default;
};
