#include "core/InstanceMutex.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

namespace
{
class CStdMutex final : public CInstanceMutex
{
public:
    bool Lock() override
    {
        m_Mutex.lock();
        Acquired();
        return true;
    }

    bool TryLock() override
    {
        if (!m_Mutex.try_lock())
            return false;
        Acquired();
        return true;
    }

    // std::recursive_mutex leaves an unlock by a thread that does not own it undefined: the
    // owner is checked first, as the critical section's wrapper does.
    bool Unlock() override
    {
        if (m_Owner.load(std::memory_order_relaxed) != std::this_thread::get_id() || m_nDepth <= 0)
            return false;
        if (--m_nDepth == 0)
            m_Owner.store(std::thread::id(), std::memory_order_relaxed);
        m_Mutex.unlock();
        return true;
    }

private:
    void Acquired()
    {
        m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        ++m_nDepth;
    }

    std::recursive_mutex m_Mutex;
    // Owner and depth are written only by the owner while it holds the lock; the owner is
    // atomic because other threads read it.
    std::atomic<std::thread::id> m_Owner{};
    int m_nDepth = 0;
};
}  // namespace

CInstanceMutex* CreateInstanceMutex() { return new (std::nothrow) CStdMutex(); }
