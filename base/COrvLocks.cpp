#include "base/COrvLocks.h"

#include <atomic>

#include "base/OrvThreadSlot.h"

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
// The calling thread's holds: read on the audio path by the checks it passes.
COrvThreadSlot g_uiLockHolds;
int Holds() { return static_cast<int>(g_uiLockHolds.Get()); }
void AddHolds(int change) { g_uiLockHolds.Set(g_uiLockHolds.Get() + change); }
std::atomic<int> g_modalDepth{0};
std::atomic<int> g_unownedModalDepth{0};
// The innermost owner frame of the thread. A system slot, not the compiler's thread-local
// storage: that one's index is never given back, and a host that loads and unloads the library
// again and again would run out of them.
COrvThreadSlot g_ownerFrame;
COrvModalOwner::Current* InnermostFrame() { return reinterpret_cast<COrvModalOwner::Current*>(g_ownerFrame.Get()); }
void SetInnermostFrame(COrvModalOwner::Current* frame) { g_ownerFrame.Set(reinterpret_cast<intptr_t>(frame)); }
// Installed by the plug-in: refuses the lock to audio threads.
std::atomic<COrvUiLock::EnterCheck> g_enterCheck{nullptr};

void CheckEnter()
{
    if (COrvUiLock::EnterCheck check = g_enterCheck.load(std::memory_order_acquire))
        check();
}
}  // namespace

void COrvUiLock::Enter()
{
    CheckEnter();
    EnterCriticalSection(&g_uiLock.cs);
    AddHolds(1);
}

bool COrvUiLock::TryEnter()
{
    CheckEnter();
    if (!TryEnterCriticalSection(&g_uiLock.cs))
        return false;
    AddHolds(1);
    return true;
}

void COrvUiLock::Leave()
{
    if (Holds() <= 0)
        return;
    AddHolds(-1);
    // The owner to tell is counted while the lock is still held: once it is free, another
    // thread may let go of the owner at once.
    COrvModalOwner* owner = Holds() == 0 ? COrvModalOwner::CurrentOnThisThread() : nullptr;
    if (owner != nullptr)
        owner->AddRef();
    LeaveCriticalSection(&g_uiLock.cs);
    if (owner != nullptr)
    {
        owner->OnUiLockReleased();
        owner->Release();
    }
}

int COrvUiLock::HeldByThisThread() { return Holds(); }

void COrvUiLock::SetEnterCheck(EnterCheck check) { g_enterCheck.store(check, std::memory_order_release); }

COrvModalOwner::~COrvModalOwner()
{
    for (Current* frame = InnermostFrame(); frame != nullptr; frame = frame->m_pOuter)
        if (frame->m_pOwner == this)
            frame->m_pOwner = nullptr;
}

void COrvModalOwner::Release()
{
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The destructor's own frames count as on an owner deleted outright.
    m_nRefs.store(1, std::memory_order_relaxed);
    delete this;
}

void COrvModalOwner::DetachModalLoops()
{
    ++m_nLoopGeneration;
    m_nAttachedDepth.store(0);
}

COrvModalOwner* COrvModalOwner::CurrentOnThisThread()
{
    const Current* frame = InnermostFrame();
    return frame != nullptr ? frame->m_pOwner : nullptr;
}

COrvModalOwner::Current::Current(COrvModalOwner* owner) : m_pOwner(owner), m_pOuter(InnermostFrame())
{
    SetInnermostFrame(this);
    if (m_pOwner != nullptr)
        m_pOwner->AddRef();
}

COrvModalOwner::Current::~Current()
{
    SetInnermostFrame(m_pOuter);
    // Forgotten (null) when the owner was deleted outright meanwhile.
    if (m_pOwner != nullptr)
        m_pOwner->Release();
}

void COrvModalOwner::Current::Set(COrvModalOwner* owner)
{
    if (owner != nullptr)
        owner->AddRef();
    COrvModalOwner* previous = m_pOwner;
    m_pOwner = owner;
    if (previous != nullptr)
        previous->Release();
}

COrvModalScope::COrvModalScope()
    : m_owner(COrvModalOwner::CurrentOnThisThread()), m_bOwned(m_owner.m_pOwner != nullptr), m_nReleased(Holds())
{
    // Raised first: from the release on, other threads see the loop.
    ++g_modalDepth;
    if (m_bOwned)
    {
        ++m_owner.m_pOwner->m_nModalDepth;
        ++m_owner.m_pOwner->m_nAttachedDepth;
        m_nGeneration = m_owner.m_pOwner->m_nLoopGeneration.load();
    }
    else
        ++g_unownedModalDepth;
    for (int i = 0; i < m_nReleased; ++i)
        COrvUiLock::Leave();
}

COrvModalScope::~COrvModalScope()
{
    for (int i = 0; i < m_nReleased; ++i)
        COrvUiLock::Enter();
    // Lowered only with the lock held again; an owner deleted meanwhile has no depth left.
    if (!m_bOwned)
        --g_unownedModalDepth;
    else if (m_owner.m_pOwner != nullptr)
    {
        --m_owner.m_pOwner->m_nModalDepth;
        if (m_owner.m_pOwner->m_nLoopGeneration.load() == m_nGeneration)
            --m_owner.m_pOwner->m_nAttachedDepth;
    }
    --g_modalDepth;
}

int OrvModalDepth() { return g_modalDepth.load(); }

int OrvUnownedModalDepth() { return g_unownedModalDepth.load(); }
