#pragma once
// The StateBlock: one aligned memory block holding an effect's whole running state, so that an
// effect switches to a fresh block in constant time and two blocks serve the whole plug-in.
//   bytes 0-191     constants: twelve vectors of four identical lanes
//   bytes 192-511   common area: smoothers, meters, ZMod slots, rate, block size, tempo
//   bytes 512-end   effect area: each effect's record, then its delay memory (2 MiB)

#include <cstddef>
#include <cstdint>

// Indexes of the four common smoothers in the common area's arrays.
enum CommonSmoother : int
{
    kSmoothBypass = 0,
    kSmoothMix = 1,
    kSmoothInputGain = 2,
    kSmoothOutputGain = 3,
};

struct alignas(16) StateBlockConstants
{
    float zero[4];
    float one[4];
    float minusOne[4];
    float half[4];
    float minusHalf[4];
    float two[4];
    float minusTwo[4];
    uint32_t absMask[4];
    uint32_t signMask[4];
    float bias[4];  // lane 0 is the anti-denormal bias B
    float twoPow31[4];
    float twoPowMinus31[4];
};

// Word k of the block lies at byte 4k; the comments give the word numbers.
struct StateBlockCommon
{
    float target[4];       // 48-51: bypass (0 or 1), mix, input gain, output gain (linear)
    float current[4];      // 52-55
    float coef[4];         // 56-59
    float increment[4];    // 60-63: (1 - c) x target + B
    float sampleRate;      // 64
    int32_t blockSize;     // 65
    float dryWet;          // 66: parameter 1 itself
    float tempo;           // 67: beats per minute
    int32_t unused68[12];  // 68-79
    float inputPeak[2];    // 80-81
    int32_t unused82[2];
    int32_t inputPeakRead[2];  // 84-85
    int32_t unused86[2];
    float outputPeak[2];  // 88-89
    int32_t unused90[2];
    int32_t outputPeakRead[2];  // 92-93
    int32_t unused94[2];
    int32_t dryWetZModSource;  // 96: step 0-12
    float dryWetZModAmount;    // 97
    float dryWetZModValue;     // 98
    float dryWetZModBipolar;   // 99
    int32_t zmodSource[4];     // 100-103
    float zmodAmount[4];       // 104-107
    float zmodValue[4];        // 108-111
    float zmodBipolar[4];      // 112-115
    float fxCurrent[4];        // 116-119: the four effect smoothers
    float fxCoef[4];           // 120-123
    float fxIncrement[4];      // 124-127
};

constexpr size_t kStateBlockSize = 0x200200;
constexpr size_t kStateBlockEffectAreaSize = 0x200000;

// The first 16-byte boundary at or after offset n of the effect area: where an effect's delay
// memory starts behind its record.
constexpr size_t AlignEffectOffset(size_t n) { return (n + 15) & ~static_cast<size_t>(15); }

struct alignas(16) StateBlock
{
    StateBlockConstants constants;
    StateBlockCommon common;
    uint8_t effectArea[kStateBlockEffectAreaSize];
};

static_assert(sizeof(StateBlockConstants) == 192, "constants area is 192 bytes");
static_assert(sizeof(StateBlockCommon) == 320, "common area is 320 bytes");
static_assert(offsetof(StateBlock, common) == 192, "common area starts at byte 192");
static_assert(offsetof(StateBlock, effectArea) == 512, "effect area starts at byte 512");
static_assert(sizeof(StateBlock) == kStateBlockSize, "a StateBlock is 0x200200 bytes");
static_assert(offsetof(StateBlockCommon, sampleRate) == 64 * 4 - 192, "word 64");
static_assert(offsetof(StateBlockCommon, inputPeak) == 80 * 4 - 192, "word 80");
static_assert(offsetof(StateBlockCommon, outputPeakRead) == 92 * 4 - 192, "word 92");
static_assert(offsetof(StateBlockCommon, dryWetZModSource) == 96 * 4 - 192, "word 96");
static_assert(offsetof(StateBlockCommon, fxCurrent) == 116 * 4 - 192, "word 116");

extern const StateBlockConstants kStateBlockConstants;
extern const StateBlockCommon kStateBlockCommonDefaults;

// One pending store of a 4-byte value, performed just before frame sampleOffset of a block.
struct DspEvent
{
    int32_t sampleOffset;
    int32_t kind;  // 0: store the 4-byte value
    void* target;
    uint32_t value;  // float or int32 bit pattern
};
