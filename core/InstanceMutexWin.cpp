/*
 * Implements CInstanceMutex on COrvMutex. Creation is a separate step that can fail, and a failure
 * returns null as the interface promises.
 */
#include "core/InstanceMutex.h"

#include <new>

#include "base/COrvLocks.h"

namespace
{
class CCriticalSectionMutex final : public CInstanceMutex
{
public:
    // This must succeed before any Lock, TryLock or Unlock; CreateInstanceMutex checks it.
    bool Create() { return m_Mutex.Create(); }
    bool Lock() override { return m_Mutex.Lock(); }
    bool TryLock() override { return m_Mutex.TryLock(); }
    bool Unlock() override { return m_Mutex.Unlock(); }

private:
    COrvMutex m_Mutex;
};
}  // namespace

CInstanceMutex* CreateInstanceMutex()
{
    CCriticalSectionMutex* mutex = new (std::nothrow) CCriticalSectionMutex();
    // A failed Create deletes the object, so the caller never receives a mutex that is not ready.
    if (mutex && !mutex->Create())
    {
        delete mutex;
        return nullptr;
    }
    return mutex;
}
