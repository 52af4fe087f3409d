#pragma once
// How deep the calling thread is in nested scopes of one kind (an audio callback, a panel pass):
// a count of its own for every thread, kept in a system thread slot, so that entering, leaving
// and asking allocate nothing on any thread, the audio thread included.
//
// Made at static initialisation, as its slot; any thread after that.
#include "base/OrvThreadSlot.h"

class COrvThreadDepth
{
public:
    void Enter() { m_slot.Set(m_slot.Get() + 1); }
    void Leave() { m_slot.Set(m_slot.Get() - 1); }
    // Whether the calling thread is inside at least one scope.
    bool IsInside() const { return m_slot.Get() > 0; }

private:
    COrvThreadSlot m_slot;
};
