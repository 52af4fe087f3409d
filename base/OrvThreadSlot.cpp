/*
 * Wraps one system thread slot. The constructor reserves it (TlsAlloc on Windows, a pthread key
 * elsewhere) and records whether that worked; Get and Set then read and write the calling thread's
 * value, and the destructor releases the slot. With no slot reserved, Get returns 0 and Set does
 * nothing.
 */
#include "base/OrvThreadSlot.h"

#if defined(_WIN32)
#include <windows.h>

// m_bValid is initialised from m_index, so m_index must stay declared before it in the class.
COrvThreadSlot::COrvThreadSlot() : m_index(TlsAlloc()), m_bValid(m_index != TLS_OUT_OF_INDEXES) {}

COrvThreadSlot::~COrvThreadSlot()
{
    if (m_bValid)
        TlsFree(m_index);
}

intptr_t COrvThreadSlot::Get() const
{
    if (!m_bValid)
        return 0;
    // TlsGetValue clears the thread's last error; a caller between a failed call and its
    // GetLastError keeps it.
    const DWORD error = GetLastError();
    const auto value = reinterpret_cast<intptr_t>(TlsGetValue(m_index));
    SetLastError(error);
    return value;
}

void COrvThreadSlot::Set(intptr_t value)
{
    if (m_bValid)
        TlsSetValue(m_index, reinterpret_cast<void*>(value));
}
#else
#include <pthread.h>

namespace
{
pthread_key_t KeyOf(unsigned long index) { return static_cast<pthread_key_t>(index); }
}  // namespace

COrvThreadSlot::COrvThreadSlot() : m_index(0), m_bValid(false)
{
    pthread_key_t key;
    // pthread_key_create returns 0 on success. No destructor is passed, so a thread's value is
    // simply dropped when that thread exits.
    if (pthread_key_create(&key, nullptr) == 0)
    {
        m_index = static_cast<unsigned long>(key);
        m_bValid = true;
    }
}

COrvThreadSlot::~COrvThreadSlot()
{
    if (m_bValid)
        pthread_key_delete(KeyOf(m_index));
}

intptr_t COrvThreadSlot::Get() const
{
    return m_bValid ? reinterpret_cast<intptr_t>(pthread_getspecific(KeyOf(m_index))) : 0;
}

void COrvThreadSlot::Set(intptr_t value)
{
    if (m_bValid)
        pthread_setspecific(KeyOf(m_index), reinterpret_cast<void*>(value));
}
#endif
