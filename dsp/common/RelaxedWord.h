#pragma once
// Single-word loads and stores for values that the editor's idle thread reads while the thread
// holding the instance mutex writes them (meters, display copies). Each word is accessed whole,
// so a reader sees the old or the new value, never a torn one; no ordering is implied.

#include <cstdint>

inline void StoreRelaxed(float& word, float value) { __atomic_store(&word, &value, __ATOMIC_RELAXED); }
inline float LoadRelaxed(const float& word)
{
    float v;
    __atomic_load(&word, &v, __ATOMIC_RELAXED);
    return v;
}
inline void StoreRelaxed(int32_t& word, int32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
inline int32_t LoadRelaxed(const int32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
