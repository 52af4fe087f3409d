/*
 * Converts between panel control positions and parameter values. FxScaleOf resolves a table
 * entry's curve against its parameter row once. FxShownPosition then uses that scale to turn a
 * value into a position, and FxReportedValue turns a control's report back into a value; both
 * branch on the row's kind into knob, slide switch or press-driven paths. Every incoming value is
 * first held to 0..1 by FxShownValue. Amount knobs get four arc positions from FxZModRing, which
 * FxSetRing writes into the knob. Nothing here keeps state between calls.
 */
#include "editor/binding/FxControlBinding.h"

#include <cmath>

#include "dsp/common/DspMath.h"
#include "toolkit/controls/OrvControlCommon.h"

using namespace nuvq::skins;

namespace
{

// These kinds map a reported position straight to a value through the scale; dry/wet knobs and the
// gain fader count as knobs here.
bool IsKnobKind(uint32_t kind)
{
    return kind == kTagKnob || kind == kTagAmtKnob || kind == kTagDryWet || kind == kTagGainFader;
}

// A ZMod amount or modulation of 0..1 as -1..1.
float Bipolar(float value) { return 2.0f * value - 1.0f; }

// One step per knob position 0..kFxKnobMax, so the ring's arcs use the same positions as a default
// knob's pointer.
constexpr int32_t kRingSteps = kFxKnobMax + 1;

}  // namespace

float FxShownValue(float value) { return OrvSanitize(value, 0.0f, 1.0f); }

int32_t FxZModSlotOf(const EffectParamDesc* row)
{
    // Any slot outside 0..kNumZModSlots-1 counts as none.
    return row != nullptr && row->zmodSlot >= 0 && row->zmodSlot < kNumZModSlots ? row->zmodSlot : -1;
}

float FxPhysical(const EffectParamDesc& row, float normalised)
{
    // Clamping first sends NaN or out-of-range input to one of the row's ends instead of past
    // them.
    return DenormalizeRange(FxShownValue(normalised), row.minimum, row.maximum);
}

float FxNormalised(const EffectParamDesc& row, float physical)
{
    return FxShownValue(NormalizeRange(physical, row.minimum, row.maximum));
}

const FxOwnControl* FxEntryOf(const FxOwnControl* entries, int32_t count, uint32_t kind, int32_t index)
{
    // Linear scan; with duplicate kind and index, the first entry wins.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].kind == kind && entries[i].index == index)
            return &entries[i];
    return nullptr;
}

FxControlTraits FxTraitsOf(const FxOwnControl& entry)
{
    FxControlTraits traits;
    traits.max = entry.max;
    traits.coarseKey = entry.coarseKey;
    traits.fineKey = entry.fineKey;
    traits.style = &entry.style;
    return traits;
}

// A row with a log taper: the value a knob sets is its place between the taper's ends, so both
// ends are exact.
FxScale FxScaleOf(const FxOwnControl& entry, const EffectParamDesc* desc)
{
    FxScale scale;
    scale.curve = entry.curve;
    if (entry.curve == FxCurve::kLaw)
    {
        scale.law = entry.law;
        scale.row = desc;
        // Without a law or a row, a law cannot run, because FxKnobValue and FxKnobPosition
        // dereference both; the curve falls back to linear.
        if (entry.law == nullptr || desc == nullptr)
            scale.curve = FxCurve::kLinear;
    }
    // Only kFromRow is resolved further; any other curve, including a kLaw that fell back, returns
    // as it is.
    if (entry.curve != FxCurve::kFromRow)
        return scale;
    scale.curve = FxCurve::kLinear;
    if (desc != nullptr && desc->kind == ParamKind::kSwitch)
    {
        scale.curve = FxCurve::kToggle;
    }
    else if (desc != nullptr && desc->taper == ParamTaper::kLog)
    {
        scale.curve = FxCurve::kLog;
        scale.lo = static_cast<double>(desc->taperLo);
        scale.hi = static_cast<double>(desc->taperHi);
        scale.snapAbove = entry.snapAbove;
    }
    return scale;
}

float FxKnobValue(const FxScale& scale, int32_t position, int32_t max)
{
    if (scale.curve == FxCurve::kLaw)
        return scale.law->value(*scale.row, position, max);
    // Reversal flips the position before mapping: with max 1000, position 200 maps as 800.
    const float t = StepToValue(scale.reversed ? max - position : position, max + 1, 0);
    // Returning t itself at 0 and 1 keeps both ends exact and never takes the log of an end.
    if (scale.curve != FxCurve::kLog || t <= 0.0f || t >= 1.0f)
        return t;
    // lo x (hi / lo)^t: evenly spaced in log10 between the ends.
    const double f = std::pow(10.0, std::log10(scale.lo) + (std::log10(scale.hi) - std::log10(scale.lo)) * t);
    // With lo 20, hi 20000 and t 0.5: f = 10^(1.301 + 3 × 0.5) ≈ 632.4, giving (632.4 − 20) /
    // 19980 ≈ 0.0307.
    const float value = static_cast<float>((f - scale.lo) / (scale.hi - scale.lo));
    return value > scale.snapAbove ? 1.0f : value;
}

int32_t FxKnobPosition(const FxScale& scale, float value, int32_t max)
{
    float t = FxShownValue(value);
    if (scale.curve == FxCurve::kLaw)
        return scale.law->position(*scale.row, t, max);
    if (scale.curve == FxCurve::kLog && t > 0.0f && t < 1.0f)
    {
        // The inverse of FxKnobValue's log step: a value of 0.0307 gives f ≈ 633 and t ≈ 0.5
        // again.
        const double f = scale.lo + (scale.hi - scale.lo) * t;
        t = static_cast<float>((std::log10(f) - std::log10(scale.lo)) / (std::log10(scale.hi) - std::log10(scale.lo)));
    }
    const int32_t position = ValueToStep(t, max + 1, 0);
    return scale.reversed ? max - position : position;
}

float FxSlideSwitchValue(const ControlRow& row, int32_t position)
{
    // kLower puts "on" at position 0; any other setting puts it at position 1.
    const int32_t on = row.switchOn == SwitchOn::kLower ? 0 : 1;
    return position == on ? 1.0f : 0.0f;
}

int32_t FxSlideSwitchPosition(const ControlRow& row, float value)
{
    const bool lower = row.switchOn == SwitchOn::kLower;
    return IsSwitchOn(value) == lower ? 0 : 1;
}

int32_t FxShownPosition(const ControlRow& row, const FxScale& scale, int32_t max, float value)
{
    const float shown = FxShownValue(value);
    if (IsKnobKind(row.kind))
        return FxKnobPosition(scale, shown, max);
    if (row.kind == kTagSlideSwitch)
        return FxSlideSwitchPosition(row, shown);
    if (scale.curve == FxCurve::kToggle || scale.curve == FxCurve::kToggleInverted)
        return IsSwitchOn(shown) != (scale.curve == FxCurve::kToggleInverted) ? 1 : 0;
    if (scale.curve == FxCurve::kStates)
        return ValueToStepTrunc(shown, row.frames, 0);
    return ValueToStep(shown, max + 1, 0);
}

bool FxReportedValue(
    const ControlRow& row, const FxScale& scale, int32_t max, int32_t reported, float current, float& next)
{
    if (IsKnobKind(row.kind))
    {
        next = FxKnobValue(scale, reported, max);
        return true;
    }
    if (row.kind == kTagSlideSwitch)
    {
        next = FxSlideSwitchValue(row, reported);
        return true;
    }
    // Push switches and LEDs report their release too; only the press sets a value.
    if (!FxIsPress(reported))
        return false;
    const float shown = FxShownValue(current);
    if (scale.curve == FxCurve::kStates)
    {
        const int32_t states = row.frames;
        // Steps to the next state, wrapping, normalised over 0..states−1. With 3 states, state 0
        // sets 0.5 and state 2 wraps to 0.0.
        next = NormalizeRange(static_cast<float>((ValueToStepTrunc(shown, states, 0) + 1) % states), 0.0f,
            static_cast<float>(states - 1));
        return true;
    }
    next = IsSwitchOn(shown) ? 0.0f : 1.0f;
    return true;
}

FxRingEnds FxZModRing(float value, float source, float amount, float zmod)
{
    // The amount runs -1..1; with the source Off nothing moves the value.
    const float amt = source == 0.0f ? 0.0f : Bipolar(amount);
    // With value 0.5 and amount 0.75, amt is 0.5, so the range spans positions 0..1000. A zmod of
    // 1.0 puts amountEnd at 1.0; an amount of 0.25 instead gives amt −0.5 and puts it at 0.0.
    const float reach = amt < 0.0f ? -amt : amt;
    // Ends outside 0..1 are held by ValueToStep's clamp.
    return {ValueToStep(value - reach, kRingSteps, 0), ValueToStep(value + reach, kRingSteps, 0),
        ValueToStep(value, kRingSteps, 0), ValueToStep(Bipolar(zmod) * amt + value, kRingSteps, 0)};
}

void FxSetRing(CR4417FxCtrlAmtKnob& knob, const FxRingEnds& ends, bool redraw)
{
    // Each record pairs an arc id with its position for SetData.
    int32_t records[][2] = {{COrvCtrlAmtKnob::kRangeStart, ends.rangeStart},
        {COrvCtrlAmtKnob::kRangeEnd, ends.rangeEnd}, {COrvCtrlAmtKnob::kAmountStart, ends.amountStart},
        {COrvCtrlAmtKnob::kAmountEnd, ends.amountEnd}};
    for (auto& record : records)
        knob.SetData(record, redraw);
    if (redraw)
        knob.Update(false, false);
}
