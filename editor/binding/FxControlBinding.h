#pragma once
// How a control and its parameter meet, alike for the panel base's common controls, the row
// panels and the graph panels: what a panel says of a control beyond its layout row, the law
// between a control's position and its parameter's value (both ways), what a press or a release
// sets, and the arcs an amount knob draws for its ZMod slot.
// Pure: no panel, no plug-in; threads as the caller's.
#include <cstdint>

#include "dsp/EffectParams.h"
#include "editor/binding/FxControlFactory.h"
#include "editor/controls/CR4417FxCtrlKnob.h"
#include "toolkit/controls/OrvStripControls.h"

// A parameter value as shown: NaN and infinities 0, held to 0..1.
float FxShownValue(float value);

// Switches and LEDs report their press with bit 31 set and their release without.
inline bool FxIsPress(int32_t value) { return (static_cast<uint32_t>(value) & kOrvPressedBit) != 0; }

// How a control's position becomes its parameter's value and back.
enum class FxCurve : uint8_t
{
    kFromRow,         // as the effect's parameter row says: a switch row toggles, a log taper is a log knob
    kLinear,          // positions 0..max spread evenly over 0..1
    kLog,             // the row's log taper (resolved from kFromRow, never in a table)
    kToggle,          // a press flips the switch parameter; lit while it is on
    kToggleInverted,  // as kToggle, lit while it is off
    kStates,          // a press steps to the next of the row's states, wrapping; keys report a state
    kLaw,             // a knob law of the panel's own (FxCurveLaw), over its parameter's row
};

// A knob's own law between its positions 0..max and its parameter's values, given the
// parameter's row: where no taper of the row says how the panel spreads its positions.
struct FxCurveLaw
{
    float (*value)(const EffectParamDesc& row, int32_t position, int32_t max);
    int32_t (*position)(const EffectParamDesc& row, float shown, int32_t max);
};

// What a panel says of one control beyond its row. A control row without one gets its kind's
// usual focus frame, positions 0..1000, keys of 10 (1 with Shift) and the curve of its parameter's row.
struct FxOwnControl
{
    uint32_t kind;
    int8_t index;
    FxCurve curve;
    int32_t max;                 // knobs: positions 0..max (switches take their states from the row)
    int32_t coarseKey, fineKey;  // knobs' key steps; -1 keeps the control's own
    ControlStyle style;
    int16_t zmodX = 0;                // amount knobs: where a double click opens the ZMod pop-up
    float snapAbove = 1.0f;           // a log taper: a value the knob sets above this becomes 1 (the range's top)
    const FxCurveLaw* law = nullptr;  // kLaw: the knob's law
};

// Table entries by what they say: a knob's positions, look and key steps; an amount knob's
// pop-up place, look, positions and snap; an LED's look and how it shows its switch; a push
// switch stepping its row's states; a slide switch's look.
constexpr FxOwnControl FxKnob(int8_t index, int32_t max, const ControlStyle& style = kFxKnobStyle,
    int32_t coarseKey = kFxCoarseKeyStep, int32_t fineKey = 1)
{
    return {nuvq::skins::kTagKnob, index, FxCurve::kFromRow, max, coarseKey, fineKey, style};
}
constexpr FxOwnControl FxAmountKnob(int8_t index, int16_t zmodX, const ControlStyle& style = kFxAmtKnobStyle,
    int32_t max = kFxKnobMax, float snapAbove = 1.0f)
{
    return {nuvq::skins::kTagAmtKnob, index, FxCurve::kFromRow, max, kFxCoarseKeyStep, 1, style, zmodX, snapAbove};
}
constexpr FxOwnControl FxLed(int8_t index, const ControlStyle& style, FxCurve curve = FxCurve::kToggle)
{
    return {nuvq::skins::kTagLed, index, curve, 0, 0, 0, style};
}
constexpr FxOwnControl FxPushSwitch(int8_t index, const ControlStyle& style)
{
    return {nuvq::skins::kTagSwitch, index, FxCurve::kStates, 0, 0, 0, style};
}
constexpr FxOwnControl FxSlideSwitch(int8_t index, const ControlStyle& style)
{
    return {nuvq::skins::kTagSlideSwitch, index, FxCurve::kFromRow, 0, 0, 0, style};
}

// An entry turned to a knob law of the panel's own.
constexpr FxOwnControl FxWithLaw(FxOwnControl entry, const FxCurveLaw& law)
{
    entry.curve = FxCurve::kLaw;
    entry.law = &law;
    return entry;
}

// The ZMod slot whose target a parameter's row is, or -1 (also for no row).
int32_t FxZModSlotOf(const EffectParamDesc* row);

// A row's physical value of a normalised parameter value, and back (continuous rows).
float FxPhysical(const EffectParamDesc& row, float normalised);
float FxNormalised(const EffectParamDesc& row, float physical);

// The entry of a kind and index in a panel's table, or null.
const FxOwnControl* FxEntryOf(const FxOwnControl* entries, int32_t count, uint32_t kind, int32_t index);

// What the factory takes from an entry: the positions, key steps and focus look.
FxControlTraits FxTraitsOf(const FxOwnControl& entry);

// A curve resolved for one parameter.
struct FxScale
{
    FxCurve curve = FxCurve::kLinear;
    double lo = 0.0, hi = 0.0;  // a log taper's ends
    float snapAbove = 1.0f;
    bool reversed = false;            // turned up, the knob lowers the value (a count that makes an LFO faster)
    const FxCurveLaw* law = nullptr;  // kLaw: the law, over the parameter's row
    const EffectParamDesc* row = nullptr;
};

// An entry's curve for a parameter of row `desc` (null: none): kFromRow turns into a toggle on a
// switch row, the row's log taper where it has one, linear otherwise; a law needs the row (linear
// without one).
FxScale FxScaleOf(const FxOwnControl& entry, const EffectParamDesc* desc);

// Knobs and faders: the value a position of 0..max sets, and the position that shows a value.
float FxKnobValue(const FxScale& scale, int32_t position, int32_t max);
int32_t FxKnobPosition(const FxScale& scale, float value, int32_t max);

// The one rule of a slide switch's direction: the value (1.0 on, 0.0 off) that a position sets,
// and the position that shows a value.
float FxSlideSwitchValue(const nuvq::skins::ControlRow& row, int32_t position);
int32_t FxSlideSwitchPosition(const nuvq::skins::ControlRow& row, float value);

// The position a control of `row` (of positions 0..max) shows for its parameter's value: a knob
// or fader by its curve, a slide switch by its row's direction, a push switch its state, a
// toggle lit while on (off, inverted), anything else spread over its positions.
int32_t FxShownPosition(const nuvq::skins::ControlRow& row, const FxScale& scale, int32_t max, float value);
// The value a control's report sets, given its parameter's `current` one: a knob or fader its
// position's, a slide switch its position's, a push switch's press the next state, any other
// switch's press the toggle of the current value. False, `next` untouched, for a release.
bool FxReportedValue(const nuvq::skins::ControlRow& row, const FxScale& scale, int32_t max, int32_t reported,
    float current, float& next);

// An amount knob's arcs in its positions 0..kFxKnobMax: the range modulation can reach and where
// it moves the value now.
struct FxRingEnds
{
    int32_t rangeStart, rangeEnd, amountStart, amountEnd;
};
// The arcs of a knob at `value` whose ZMod slot has `source` (0: Off, nothing moves), `amount`
// (0..1 for -1..1) and the modulation's `zmod` (0..1 for -1..1); all shown values.
FxRingEnds FxZModRing(float value, float source, float amount, float zmod);
// Sets the knob's four arcs; redraws it when asked.
void FxSetRing(CR4417FxCtrlAmtKnob& knob, const FxRingEnds& ends, bool redraw);
