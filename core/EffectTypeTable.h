#pragma once
// The one list of the twenty effect types: code, names, display code and DSP class, indexed by
// EffectType (0-19).

#include <cstdint>

#include "vst/VstAbi.h"

class CR4417FxDsp;
struct StateBlock;

constexpr int32_t kNumEffectTypes = 20;

struct EffectTypeInfo
{
    int32_t type;
    int32_t code;
    const char* longName;
    const char* shortName;    // at most 16 characters
    const char* displayCode;  // what parameter 15 shows
    CR4417FxDsp* (*create)(StateBlock* block, int32_t queueCapacity);
};

extern const EffectTypeInfo EffectTypeTable[kNumEffectTypes];

constexpr int32_t kEffectCodeNoEffect = FourCC('n', 'o', 'f', 'x');

// EffectType of a code, or -1 for a code not in the table.
int32_t EffectIndexOf(int32_t code);
// The row of a code, or null.
const EffectTypeInfo* EffectInfoOf(int32_t code);
