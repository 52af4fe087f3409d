#pragma once
// The plug-in's locks. COrvMutex (per plug-in instance) and COrvSemaphore (per process, for the
// editors' idle work) give real exclusion; COrvCriticalSection and COrvUiLock exist for the
// toolkit's entry points and give none.

#include <windows.h>

class COrvMutex
{
public:
    COrvMutex() = default;
    virtual ~COrvMutex();  // does not close the handle: Close does

    bool Create();  // unnamed, initially not owned; recursive for its owning thread
    // Waits without time-out. A mutex abandoned by a thread that ended while holding it counts as
    // acquired: the caller owns it and unlocks it as usual, so one crashed thread cannot stop
    // the plug-in for good.
    bool Lock();
    // For threads that must never wait on the audio thread (the editor's idle pass).
    bool TryLock();
    bool Unlock();
    bool Close();

    COrvMutex(const COrvMutex&) = delete;
    COrvMutex& operator=(const COrvMutex&) = delete;

private:
    HANDLE m_hMutex = nullptr;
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
