#include "base/COrvLocks.h"

#include <atomic>

COrvMutex::~COrvMutex() { Close(); }

bool COrvMutex::Create()
{
    if (!m_bCreated)
    {
        InitializeCriticalSection(&m_cs);
        m_bCreated = true;
    }
    return true;
}

void COrvMutex::Acquired()
{
    m_dwOwner = GetCurrentThreadId();
    ++m_nDepth;
}

bool COrvMutex::Lock()
{
    if (!m_bCreated)
        return false;
    EnterCriticalSection(&m_cs);
    Acquired();
    return true;
}

bool COrvMutex::TryLock()
{
    if (!m_bCreated || !TryEnterCriticalSection(&m_cs))
        return false;
    Acquired();
    return true;
}

bool COrvMutex::Unlock()
{
    if (!m_bCreated || m_dwOwner != GetCurrentThreadId() || m_nDepth <= 0)
        return false;
    if (--m_nDepth == 0)
        m_dwOwner = 0;
    LeaveCriticalSection(&m_cs);
    return true;
}

bool COrvMutex::Close()
{
    if (!m_bCreated)
        return false;
    DeleteCriticalSection(&m_cs);
    m_bCreated = false;
    return true;
}

namespace
{
// Made before any thread of the plug-in can run (static initialisation of the module) and kept
// until the module unloads.
struct UiLockState
{
    UiLockState() { InitializeCriticalSection(&cs); }
    ~UiLockState() { DeleteCriticalSection(&cs); }
    CRITICAL_SECTION cs;
};
UiLockState g_uiLock;
thread_local int t_uiLockHolds = 0;
std::atomic<int> g_modalDepth{0};
std::atomic<COrvUiLock::ReleaseHook> g_releaseHook{nullptr};
}  // namespace

void COrvUiLock::Enter()
{
    EnterCriticalSection(&g_uiLock.cs);
    ++t_uiLockHolds;
}

bool COrvUiLock::TryEnter()
{
    if (!TryEnterCriticalSection(&g_uiLock.cs))
        return false;
    ++t_uiLockHolds;
    return true;
}

void COrvUiLock::Leave()
{
    if (t_uiLockHolds <= 0)
        return;
    --t_uiLockHolds;
    LeaveCriticalSection(&g_uiLock.cs);
    if (t_uiLockHolds == 0)
        if (ReleaseHook hook = g_releaseHook.load(std::memory_order_acquire))
            hook();
}

void COrvUiLock::SetReleaseHook(ReleaseHook hook) { g_releaseHook.store(hook, std::memory_order_release); }

int COrvUiLock::HeldByThisThread() { return t_uiLockHolds; }

COrvModalScope::COrvModalScope() : m_nReleased(t_uiLockHolds)
{
    for (int i = 0; i < m_nReleased; ++i)
        COrvUiLock::Leave();
    ++g_modalDepth;
}

COrvModalScope::~COrvModalScope()
{
    --g_modalDepth;
    for (int i = 0; i < m_nReleased; ++i)
        COrvUiLock::Enter();
}

int OrvModalDepth() { return g_modalDepth.load(); }
