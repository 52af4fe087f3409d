#pragma once
// An output gain in decibels over -39..+24 dB whose bottom is silence, moved by ZMod slot 0 across
// its whole range: the amount spans -63..+63 dB. The Multi Band Limiter's Gain Adjust and the
// Compressor's Output Gain.

#include "dsp/EffectParams.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

constexpr float kZModGainFloorDb = -39.0f;  // silence
constexpr float kZModGainTopDb = 24.0f;
constexpr float kZModGainDepthDb = kZModGainTopDb - kZModGainFloorDb;

// The target of ZMod slot 0 and the unit of its amount.
constexpr const char* kZModGainUnits[kNumZModSlots] = {"dB", nullptr, nullptr, nullptr};

// The gain moved by the slot's offset, held to the range; at the floor the effect is silent.
inline float ZModGainDb(float db, float offset) { return ZModClamped(db, offset, kZModGainFloorDb, kZModGainTopDb); }

// The slot's amount as its depth in decibels.
inline void FormatZModGainAmount(float value, char* text)
{
    FormatSign3(DenormalizeRange(value, -kZModGainDepthDb, kZModGainDepthDb), text);
}
