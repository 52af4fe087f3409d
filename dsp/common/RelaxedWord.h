#pragma once
// Single-word loads and stores for values the audio path writes and another thread reads: the
// display copies the editor's idle pass takes into its snapshot, and read-backs for tests. Those
// readers hold the instance mutex; the whole-word access (a plain move on x86) still keeps a
// reader that does not from a torn value. No ordering is implied.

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
