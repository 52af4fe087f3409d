#pragma once
// A value of its own for every thread, read and written without allocating.
//
// The compiler's thread-local storage for the Windows target is emulated: a thread's first touch
// of each such variable allocates its block, and the thread runtime's record of the thread. A
// host may hand any block to a thread new to the plug-in, and the audio path allocates nothing,
// so what the audio path keeps per thread (its own mark, the UI's lock holds and the host
// port's delivery, read by the checks it passes) lives in one of the system's thread slots.
//
// Made at static initialisation, before any thread of the plug-in runs; any thread after that.
#include <cstdint>

class COrvThreadSlot
{
public:
    COrvThreadSlot();
    ~COrvThreadSlot();

    // The calling thread's value: 0 until it sets one (and when no slot was free).
    intptr_t Get() const;
    void Set(intptr_t value);

    COrvThreadSlot(const COrvThreadSlot&) = delete;
    COrvThreadSlot& operator=(const COrvThreadSlot&) = delete;

private:
    unsigned long m_index;
    bool m_bValid;
};
