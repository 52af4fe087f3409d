/*
 * Implements the lock classes over Win32 objects. COrvMutex wraps a mutex handle that Create makes
 * on demand, and COrvSemaphore a semaphore made in its constructor. COrvCriticalSection wraps a
 * critical section initialised and deleted with the object. Mutex and semaphore waits share one
 * helper that treats an abandoned mutex as acquired.
 */
#include "toolkit/COrvLocks.h"

#include "toolkit/OrvTrace.h"

namespace
{
// Mutex and semaphore share one wait.
bool WaitForLockObject(HANDLE handle, DWORD timeoutMs)
{
    if (!handle)
        return false;
    DWORD result = WaitForSingleObject(handle, timeoutMs);
    // WAIT_ABANDONED means the previous owner ended while holding the mutex; the caller owns it
    // now.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// The one process-wide instance lives as long as the library is loaded.
COrvCriticalSection g_processCriticalSection;
}  // namespace

COrvMutex::~COrvMutex() = default;

bool COrvMutex::Create()
{
    // A second Create keeps the existing handle and succeeds.
    if (m_hMutex)
        return true;
    m_hMutex = CreateMutexA(nullptr, FALSE, nullptr);
    return m_hMutex != nullptr;
}

bool COrvMutex::Lock() { return WaitForLockObject(m_hMutex, INFINITE); }

// A zero time-out returns false at once when another thread holds the mutex.
bool COrvMutex::TryLock() { return WaitForLockObject(m_hMutex, 0); }

bool COrvMutex::Unlock() { return m_hMutex && ReleaseMutex(m_hMutex) != FALSE; }

bool COrvMutex::Close()
{
    if (!m_hMutex)
        return false;
    BOOL ok = CloseHandle(m_hMutex);
    // The handle is cleared even if CloseHandle fails, so later calls see no mutex.
    m_hMutex = nullptr;
    return ok != FALSE;
}


COrvSemaphore::COrvSemaphore(LONG initialCount)
{
    // Starts at initialCount and can be released up to 32767.
    m_hSemaphore = CreateSemaphoreA(nullptr, initialCount, 32767, nullptr);
    if (!m_hSemaphore)
        OrvTrace("Failed to call CreateSemaphore().");
}

COrvSemaphore::~COrvSemaphore()
{
    if (m_hSemaphore && !CloseHandle(m_hSemaphore))
        OrvTrace("COrvSemaphore::~COrvSemaphore() - Failed to call CloseHandle().");
}

bool COrvSemaphore::Wait() { return WaitForLockObject(m_hSemaphore, INFINITE); }

bool COrvSemaphore::Release() { return m_hSemaphore && ReleaseSemaphore(m_hSemaphore, 1, nullptr) != FALSE; }

COrvCriticalSection::COrvCriticalSection() { InitializeCriticalSection(&m_cs); }

COrvCriticalSection::~COrvCriticalSection() { DeleteCriticalSection(&m_cs); }
