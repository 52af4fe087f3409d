// CR4417FxDsp's texts: the common parameters' names, labels and displays, the ZMod source names,
// and the own parameters' texts formatted from their rows.

#include <cstdio>

#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
// One row per common parameter, indexed by its number. GetParameterName copies a row only for the
// shown indices, so the bracketed ZMod rows and the blank rows never reach the host.
const char kCommonNames[kNumCommonParams][32] = {
    "Bypass",
    "Dry/Wet",
    "Input Gain",
    "Output Gain",
    "Dry/Wet Src",
    "Dry/Wet Amt",
    "ZMod:Dry/Wet",
    "",
    "",
    "",
    "",
    "",
    "",
    "Background",
    "Processor Type",
    "FX Type",
    "(ZMod0 Src)",
    "(ZMod0 Amt)",
    "(ZMod0 Val)",
    "",
    "(ZMod1 Src)",
    "(ZMod1 Amt)",
    "(ZMod1 Val)",
    "",
    "(ZMod2 Src)",
    "(ZMod2 Amt)",
    "(ZMod2 Val)",
    "",
    "(ZMod3 Src)",
    "(ZMod3 Amt)",
    "(ZMod3 Val)",
    "",
};

// Names the host sees: bypass, dry/wet, the two gains and the dry/wet ZMod value; the hidden ones
// read as empty.
bool IsCommonShown(int32_t index) { return index <= kParamOutputGain || index == kParamDryWetZModValue; }

// Each helper classifies a common index by the role and slot that ZModParamOf gives it, so all
// four ZMod slots share one lookup.
bool IsZModSourceIndex(int32_t index) { return ZModParamOf(index).role == ZModRole::kSource; }
bool IsZModAmountIndex(int32_t index) { return ZModParamOf(index).role == ZModRole::kAmount; }
bool IsZModValueIndex(int32_t index) { return ZModParamOf(index).role == ZModRole::kValue; }
int ZModSlotOf(int32_t index) { return ZModParamOf(index).slot; }
}  // namespace

// Indexed by the step that GetParameterDisplay derives from a source parameter's normalised value.
const char* const ZModSourceNames[kNumZModSources] = {
    "Off",
    "Gate 1",
    "Gate 1 + Damper",
    "Gate 2",
    "Gate 2 + Damper",
    "Note No.",
    "Velocity",
    "After Touch",
    "Joy Stick X",
    "CC1",
    "CC2",
    "CC3",
    "CC4",
};

// The default for kCustom rows writes an empty text; an effect with such rows overrides it.
void CR4417FxDsp::FormatOwnParam(int32_t, float, float, char* text) { text[0] = '\0'; }

// Order decides the label: the two gains get "dB", then a ZMod amount whose slot has a unit gets
// that unit, then an own row gets its unit; anything else stays empty.
void CR4417FxDsp::GetParameterLabel(int32_t index, char* text)
{
    text[0] = '\0';
    if (index == kParamInputGain || index == kParamOutputGain)
        CopyDspText(text, "dB");
    else if (IsZModAmountIndex(index) && m_apZModAmountUnit[ZModSlotOf(index)])
        CopyDspText(text, m_apZModAmountUnit[ZModSlotOf(index)]);
    else if (const EffectParamDesc* p = OwnRow(index))
        CopyDspText(text, p->unit);
}

void CR4417FxDsp::GetParameterName(int32_t index, char* text)
{
    text[0] = '\0';
    if (index >= 0 && index < kNumCommonParams)
    {
        // snprintf bounded by kDspTextSize truncates a long target name rather than overrunning
        // the host's buffer.
        if (IsZModValueIndex(index) && m_apZModTarget[ZModSlotOf(index)])
            std::snprintf(text, kDspTextSize, "ZMod:%s", m_apZModTarget[ZModSlotOf(index)]);
        else if (IsCommonShown(index))
            CopyDspText(text, kCommonNames[index]);
    }
    else if (const EffectParamDesc* p = OwnRow(index))
    {
        CopyDspText(text, p->name);
    }
}

// The common parameters are handled first. The default branch tries the own table, then the ZMod
// amount and value roles, then the source role. Any other index leaves the empty text.
void CR4417FxDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    const StateBlockCommon& cm = m_pBlock->common;
    text[0] = '\0';
    switch (index)
    {
    case kParamBypass:
        CopyDspText(text, value >= 0.5f ? "On" : "Off");
        return;
    case kParamDryWet:
        FormatDryWet(value, text);
        return;
    case kParamInputGain:
    case kParamOutputGain:
        // The normalised value picks one of the 55 gain steps, and the display shows that step's
        // linear gain in dB.
        FormatDb(GainStepTable[ValueToStep(value, kNumGainSteps, 0)], text);
        return;
    case kParamDryWetZModSource:
        break;
    case kParamDryWetZModAmount:
        // Amount 0..1 shows as -100..+100; for example, 0.75 gives 50.0.
        FormatSign3d1(value * 200.0f - 100.0f, text);
        return;
    case kParamDryWetZModValue:
        // Shows the current modulation value from the StateBlock and ignores `value`.
        FormatSign3d1(cm.dryWetZModBipolar, text);
        return;
    default:
        if (const EffectParamDesc* row = OwnRow(index))
        {
            FormatOwnRow(index, *row, value, text);
            return;
        }
        if (IsZModAmountIndex(index))
        {
            FormatSign3d1(value * 200.0f - 100.0f, text);
            return;
        }
        if (IsZModValueIndex(index))
        {
            FormatSign3d1(cm.zmodBipolar[ZModSlotOf(index)], text);
            return;
        }
        if (!IsZModSourceIndex(index))
            return;
        break;
    }
    // A ZMod source name; clamped in float so no value can index past the table.
    float t = value * kNumZModSources + 0.0001f;
    int step = 0;
    // A NaN, zero or negative value fails this test and reads as step 0. With the thirteen names
    // listed, value 5/13 gives t = 5.0001, so step 5 is "Note No."; the small addition keeps such
    // a value from truncating to step 4.
    if (t > 0.0f)
        step = t >= static_cast<float>(kNumZModSources - 1) ? kNumZModSources - 1 : static_cast<int>(t);
    CopyDspText(text, ZModSourceNames[step]);
}

// Each text kind maps to one formatter. A kStepTexts row without texts, and every kCustom row,
// falls through to FormatOwnParam, which gets both the physical value and the raw value.
void CR4417FxDsp::FormatOwnRow(int32_t index, const EffectParamDesc& row, float value, char* text)
{
    // A value from outside 0..1 reads as the end of the range it would be stored as.
    const float physical = PhysicalOf(row, row.text == ParamText::kCustom ? value : ClampToUnit(value));
    switch (row.text)
    {
    case ParamText::kFix2d2:
        FormatFix2d2(physical, text);
        return;
    case ParamText::kFix2d3:
        FormatFix2d3(physical, text);
        return;
    case ParamText::kFix3d1:
        FormatFix3d1(physical, text);
        return;
    case ParamText::kSign2d1:
        FormatSign2d1(physical, text);
        return;
    case ParamText::kSign3d1:
        FormatSign3d1(physical, text);
        return;
    case ParamText::kSign2d2:
        FormatSign2d2(physical, text);
        return;
    case ParamText::kAutoRange:
        FormatAutoRange(physical, text);
        return;
    case ParamText::kHz:
        FormatHz(physical, text);
        return;
    case ParamText::kHzThru:
        FormatHzThru(physical, text);
        return;
    case ParamText::kInteger:
        // The cast truncates toward zero.
        FormatInteger(static_cast<int32_t>(physical), text);
        return;
    case ParamText::kStepTexts:
        // The texts are indexed from the row's minimum: with minimum 1, step 3 reads entry 2.
        if (row.stepTexts)
        {
            // physical is a whole step within the row (or 0 / 1 for a switch).
            CopyDspText(text, row.stepTexts[static_cast<int>(physical - row.minimum)]);
            return;
        }
        break;
    case ParamText::kCustom:
        break;
    }
    FormatOwnParam(index, physical, value, text);
}

bool CR4417FxDsp::String2Parameter(int32_t, const char*) { return false; }

void CR4417FxDsp::FormatPan(float value, char* text)
{
    const float v = DisplayTransform(value);
    // -0.0 compares equal to zero, so it also reads "Center".
    if (v == 0.0f)
        CopyDspText(text, "Center");
    else if (v > 0.0f)
        std::snprintf(text, kDspTextSize, "R%4.2f", static_cast<double>(v));
    else
        std::snprintf(text, kDspTextSize, "L%4.2f", static_cast<double>(DisplayTransform(-v)));
}
