#pragma once
// The value a host writes to the effect-type parameter to choose an effect type.

#include <cstdint>

#include "core/EffectTypeTable.h"

namespace nuvq_test
{
// Types 0 .. kNumEffectTypes - 1 spread evenly over 0 .. 1.
inline float TypeValue(int32_t type) { return static_cast<float>(type) / static_cast<float>(kNumEffectTypes - 1); }

// The types tests pick by name: their rows in the type table.
constexpr int32_t kTypeDynaCompressor = 1;
constexpr int32_t kTypeFlanger = 10;
constexpr int32_t kTypePhaser = 11;
}  // namespace nuvq_test
