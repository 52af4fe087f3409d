#pragma once
// Parameters as data: the named indexes of the 64 parameters and the row that describes one of an
// effect's own parameters. The effect base stores, quantises and formats from the rows; the
// editor's panels read the same rows, so a value shown, stored and used is one and the same.

#include <cstdint>

constexpr int32_t kNumParams = 64;
constexpr int32_t kNumCommonParams = 32;
constexpr int32_t kFirstEffectParam = 32;
constexpr int32_t kNumOwnParamsMax = kNumParams - kFirstEffectParam;
constexpr int kNumZModSlots = 4;
constexpr int kNumZModSources = 13;
// Sources from this one on follow the MIDI controllers assigned to them, one each: the last ones.
constexpr int kFirstCCZModSource = 9;
constexpr int kNumCCSources = 4;
static_assert(kFirstCCZModSource + kNumCCSources == kNumZModSources, "the CC sources end the source list");

// The common parameters 0-31. The rest of 7-31 is host-specific or without effect.
enum CommonParam : int32_t
{
    kParamBypass = 0,
    kParamDryWet = 1,
    kParamInputGain = 2,
    kParamOutputGain = 3,
    kParamDryWetZModSource = 4,
    kParamDryWetZModAmount = 5,
    kParamDryWetZModValue = 6,
    kParamUnused8 = 8,
    kParamCommitProgram = 9,  // one host only: commits the edit buffer
    kParamEffectName = 10,    // shows the effect's long name
    kParamMidiChannel = 11,   // one host only
    kParamUnused12 = 12,
    kParamBackground = 13,
    kParamProcessorType = 14,
    kParamFxType = 15,
    kParamZModSource0 = 16,  // slot s: source 16 + 4s, amount 17 + 4s, value 18 + 4s
    kParamZModAmount0 = 17,
    kParamZModValue0 = 18,
};

constexpr int32_t kZModSlotStride = 4;
constexpr int32_t ZModSourceParam(int slot) { return kParamZModSource0 + kZModSlotStride * slot; }
constexpr int32_t ZModAmountParam(int slot) { return kParamZModAmount0 + kZModSlotStride * slot; }
constexpr int32_t ZModValueParam(int slot) { return kParamZModValue0 + kZModSlotStride * slot; }

// Which of a ZMod slot's three parameters an index is, and of which slot.
enum class ZModRole : int8_t
{
    kNone,
    kSource,
    kAmount,
    kValue,
};
struct ZModParamRef
{
    ZModRole role;
    int slot;
};
constexpr ZModParamRef ZModParamOf(int32_t index)
{
    if (index < kParamZModSource0 || index >= kParamZModSource0 + kZModSlotStride * kNumZModSlots)
        return {ZModRole::kNone, -1};
    const int32_t rel = index - kParamZModSource0;
    const int slot = static_cast<int>(rel / kZModSlotStride);
    switch (rel % kZModSlotStride)
    {
    case 0:
        return {ZModRole::kSource, slot};
    case 1:
        return {ZModRole::kAmount, slot};
    case 2:
        return {ZModRole::kValue, slot};
    default:
        return {ZModRole::kNone, -1};
    }
}

// How a row's normalised value becomes what the effect uses.
enum class ParamKind : uint8_t
{
    kContinuous,  // minimum + t x (maximum - minimum)
    kSwitch,      // off below 0.5, on from 0.5; the effect gets 0 or 1
    kStepped,     // the whole numbers minimum..maximum in equal cells; the effect gets the step
};

// How a row's value reads as text. kCustom leaves it to the effect (FormatOwnParam).
enum class ParamText : uint8_t
{
    kCustom,
    kFix2d2,     // unsigned, two decimals
    kFix2d3,     // unsigned, three decimals
    kFix3d1,     // "%5.1f"-style of the physical value
    kSign2d1,    // signed, one decimal, two integer columns
    kSign3d1,    // signed, one decimal
    kSign2d2,    // signed, two decimals (decibels)
    kAutoRange,  // decimals that follow the size (times)
    kHz,         // frequencies
    kHzThru,     // frequencies; the top of the range reads "Thru"
    kInteger,    // the step as a whole number
    kStepTexts,  // stepTexts[step - minimum]; for a switch [0] off, [1] on
};

// How a panel's knob spreads the row's value over its turn. The effect never reads it.
enum class ParamTaper : uint8_t
{
    kLinear,
    kLog,  // positions evenly spaced in log10 between taperLo and taperHi, in the row's unit
};

// What a stepped row's value names, where a panel shows it as more than its text.
enum class ParamHint : uint8_t
{
    kNone,
    kNoteName,  // a base note, picked from a menu of note names
    kCount,     // a count, picked from a menu of whole numbers
};

// One own parameter of an effect. Rows of the older form {name, unit, minimum, maximum, default}
// are continuous with a custom text.
struct EffectParamDesc
{
    const char* name;
    const char* unit;
    float minimum;
    float maximum;
    float defaultValue;  // in the physical unit (the step for a stepped row, 0 or 1 for a switch)
    ParamKind kind = ParamKind::kContinuous;
    ParamText text = ParamText::kCustom;
    const char* const* stepTexts = nullptr;
    int8_t zmodSlot = -1;  // the ZMod slot whose target this row is, or -1
    ParamTaper taper = ParamTaper::kLinear;
    float taperLo = 0.0f, taperHi = 0.0f;  // kLog: the ends of the knob's scale
    ParamHint hint = ParamHint::kNone;

    // Number of steps of a stepped row (2 for a switch, 0 for a continuous one).
    constexpr int32_t Steps() const
    {
        return kind == ParamKind::kStepped ? static_cast<int32_t>(maximum - minimum) + 1
                                           : (kind == ParamKind::kSwitch ? 2 : 0);
    }
};

// Row makers, so that a table reads as what each parameter is.
constexpr EffectParamDesc Continuous(const char* name, const char* unit, float minimum, float maximum,
    float defaultValue, ParamText text = ParamText::kCustom, int8_t zmodSlot = -1)
{
    return {name, unit, minimum, maximum, defaultValue, ParamKind::kContinuous, text, nullptr, zmodSlot};
}
constexpr EffectParamDesc Switch(
    const char* name, const char* const* offOnTexts, bool defaultOn = false, int8_t zmodSlot = -1)
{
    return {
        name, "", 0.0f, 1.0f, defaultOn ? 1.0f : 0.0f, ParamKind::kSwitch, ParamText::kStepTexts, offOnTexts, zmodSlot};
}
constexpr EffectParamDesc Stepped(const char* name, const char* unit, int32_t first, int32_t last, int32_t defaultStep,
    ParamText text, const char* const* stepTexts = nullptr)
{
    return {name, unit, static_cast<float>(first), static_cast<float>(last), static_cast<float>(defaultStep),
        ParamKind::kStepped, text, stepTexts, -1};
}

// A row whose knob is logarithmic between lo and hi, and a row with a display hint.
constexpr EffectParamDesc LogTaper(EffectParamDesc row, float lo, float hi)
{
    row.taper = ParamTaper::kLog;
    row.taperLo = lo;
    row.taperHi = hi;
    return row;
}
constexpr EffectParamDesc Hinted(EffectParamDesc row, ParamHint hint)
{
    row.hint = hint;
    return row;
}

// What an effect describes of itself: its own rows (parameters 32..) and the names of its ZMod
// targets (kNumZModSlots names, null for an unused slot; a null list: no slot is used). The rows
// stay where the effect keeps them; the table only points at them.
struct EffectTable
{
    const EffectParamDesc* rows;
    int32_t count;
    const char* const* zmodTargets;
};

template <int32_t N>
constexpr EffectTable MakeEffectTable(const EffectParamDesc (&rows)[N], const char* const* zmodTargets = nullptr)
{
    static_assert(N <= kNumOwnParamsMax, "at most 32 own parameters");
    return {rows, N, zmodTargets};
}
