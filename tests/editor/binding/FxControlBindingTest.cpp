// The one law between a control and its parameter, as every panel uses it: knobs and faders by
// their curve (linear, a row's log taper, turned over for a reversed count), slide switches by
// their row's direction, push switches stepping their states, toggles flipping on a press and
// never on a release; and the arcs an amount knob draws for its ZMod slot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/binding/FxControlBinding.h"

namespace
{

using nuvq::skins::ControlRow;
using nuvq::skins::kTagAmtKnob;
using nuvq::skins::kTagBypass;
using nuvq::skins::kTagDryWet;
using nuvq::skins::kTagGainFader;
using nuvq::skins::kTagKnob;
using nuvq::skins::kTagLed;
using nuvq::skins::kTagSlideSwitch;
using nuvq::skins::kTagSwitch;
using nuvq::skins::Row;
using nuvq::skins::SwitchOn;

constexpr int32_t kPress = static_cast<int32_t>(0x80000000u);

FxScale ScaleOfCurve(FxCurve curve, bool reversed = false)
{
    FxScale scale;
    scale.curve = curve;
    scale.reversed = reversed;
    return scale;
}

// A two-position slide switch turning its parameter on at the `on` position.
ControlRow SlideSwitch(SwitchOn on)
{
    ControlRow row = Row(kTagSlideSwitch, 0).Frames(2);
    row.switchOn = on;
    return row;
}

// A log taper over 20 .. 20000 (three decades), as a frequency row has.
FxScale LogScale(float snapAbove = 1.0f)
{
    FxScale scale = ScaleOfCurve(FxCurve::kLog);
    scale.lo = 20.0;
    scale.hi = 20000.0;
    scale.snapAbove = snapAbove;
    return scale;
}

TEST(FxControlBinding, ReportsSetTheValueOfTheirKindAndCurve)
{
    struct Case
    {
        const char* what;
        ControlRow row;
        FxScale scale;
        int32_t max;
        int32_t reported;
        float current;
        bool sets;
        float next;
    };
    const ControlRow slideLower = SlideSwitch(SwitchOn::kLower);
    const ControlRow states = Row(kTagSwitch, 0).Frames(3);
    const Case cases[] = {
        {"knob half way", Row(kTagKnob, 0), ScaleOfCurve(FxCurve::kLinear), 1000, 500, 0.0f, true, 0.5f},
        {"reversed knob at its start", Row(kTagKnob, 0), ScaleOfCurve(FxCurve::kLinear, true), 1000, 0, 0.0f, true,
            1.0f},
        {"common knob at its end", Row(kTagDryWet, 0), ScaleOfCurve(FxCurve::kLinear), 1000, 1000, 0.0f, true, 1.0f},
        {"fader at its end", Row(kTagGainFader, 0), ScaleOfCurve(FxCurve::kLinear), kFxFaderMax, kFxFaderMax, 0.0f,
            true, 1.0f},
        {"log knob at its start", Row(kTagAmtKnob, 0), LogScale(), 1000, 0, 0.5f, true, 0.0f},
        {"log knob at its end", Row(kTagAmtKnob, 0), LogScale(), 1000, 1000, 0.5f, true, 1.0f},
        {"log knob past its snap", Row(kTagAmtKnob, 0), LogScale(0.9f), 1000, 999, 0.0f, true, 1.0f},
        {"slide switch on low, at 0", slideLower, ScaleOfCurve(FxCurve::kLinear), 1, 0, 0.0f, true, 1.0f},
        {"slide switch on low, at 1", slideLower, ScaleOfCurve(FxCurve::kLinear), 1, 1, 1.0f, true, 0.0f},
        {"slide switch on high, at 1", SlideSwitch(SwitchOn::kUpper), ScaleOfCurve(FxCurve::kLinear), 1, 1, 0.0f, true,
            1.0f},
        {"toggle pressed while off", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggle), 1, kPress | 1, 0.0f, true, 1.0f},
        {"toggle pressed while on", Row(kTagBypass, 0), ScaleOfCurve(FxCurve::kToggle), 1, kPress, 1.0f, true, 0.0f},
        {"inverted toggle flips alike", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggleInverted), 1, kPress, 0.9f, true,
            0.0f},
        {"toggle released", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggle), 1, 1, 0.0f, false, -1.0f},
        {"NaN parameter toggles from off", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggle), 1, kPress,
            std::numeric_limits<float>::quiet_NaN(), true, 1.0f},
        {"push switch steps on", states, ScaleOfCurve(FxCurve::kStates), 0, kPress, 0.0f, true, 0.5f},
        {"push switch wraps", states, ScaleOfCurve(FxCurve::kStates), 0, kPress, 1.0f, true, 0.0f},
        {"push switch released", states, ScaleOfCurve(FxCurve::kStates), 0, 0, 0.0f, false, -1.0f},
    };
    for (const Case& c : cases)
    {
        float next = -1.0f;
        EXPECT_EQ(FxReportedValue(c.row, c.scale, c.max, c.reported, c.current, next), c.sets) << c.what;
        EXPECT_FLOAT_EQ(next, c.next) << c.what;
    }
}

TEST(FxControlBinding, PositionsShowTheValueOfTheirKindAndCurve)
{
    struct Case
    {
        const char* what;
        ControlRow row;
        FxScale scale;
        int32_t max;
        float value;
        int32_t position;
    };
    const ControlRow slideLower = SlideSwitch(SwitchOn::kLower);
    const ControlRow states = Row(kTagSwitch, 0).Frames(4);
    const Case cases[] = {
        {"knob half way", Row(kTagKnob, 0), ScaleOfCurve(FxCurve::kLinear), 1000, 0.5f, 500},
        {"reversed knob", Row(kTagKnob, 0), ScaleOfCurve(FxCurve::kLinear, true), 1000, 0.25f, 750},
        {"fader at its top", Row(kTagGainFader, 1), ScaleOfCurve(FxCurve::kLinear), kFxFaderMax, 1.0f, kFxFaderMax},
        {"knob over its top", Row(kTagDryWet, 0), ScaleOfCurve(FxCurve::kLinear), 1000, 7.0f, 1000},
        {"knob at NaN", Row(kTagKnob, 0), ScaleOfCurve(FxCurve::kLinear), 1000, std::numeric_limits<float>::quiet_NaN(),
            0},
        {"slide switch on low", slideLower, ScaleOfCurve(FxCurve::kLinear), 1, 1.0f, 0},
        {"slide switch off low", slideLower, ScaleOfCurve(FxCurve::kLinear), 1, 0.0f, 1},
        {"slide switch on high", SlideSwitch(SwitchOn::kUpper), ScaleOfCurve(FxCurve::kLinear), 1, 1.0f, 1},
        {"toggle on", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggle), 1, 0.5f, 1},
        {"toggle off", Row(kTagBypass, 0), ScaleOfCurve(FxCurve::kToggle), 1, 0.49f, 0},
        {"inverted toggle on", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kToggleInverted), 1, 1.0f, 0},
        {"push switch state", states, ScaleOfCurve(FxCurve::kStates), 0, 2.0f / 3.0f, 2},
        {"LED of a plain row", Row(kTagLed, 0), ScaleOfCurve(FxCurve::kLinear), 1, 0.7f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxShownPosition(c.row, c.scale, c.max, c.value), c.position) << c.what;
}

// A log knob's ends are the parameter's ends, its middle the taper's geometric middle, and every
// position it shows sets the value back that showed it.
TEST(FxControlBinding, LogKnobsMeetTheTaperAndComeBack)
{
    const FxScale scale = LogScale();
    const float middle = FxKnobValue(scale, 500, 1000);
    // sqrt(20 * 20000) ~ 632.5 Hz, over 20 .. 20000.
    EXPECT_NEAR(20.0f + middle * (20000.0f - 20.0f), 632.456f, 1.0f);
    for (int32_t position : {0, 1, 250, 500, 999, 1000})
        EXPECT_EQ(FxKnobPosition(scale, FxKnobValue(scale, position, 1000), 1000), position) << position;
}

TEST(FxControlBinding, RingsReachAsFarAsTheSlotMovesTheKnob)
{
    struct Case
    {
        const char* what;
        float value, source, amount, zmod;
        FxRingEnds ends;
    };
    const Case cases[] = {
        {"source off: nothing moves", 0.5f, 0.0f, 1.0f, 1.0f, {500, 500, 500, 500}},
        {"half amount up, modulation at its top", 0.5f, 0.1f, 0.75f, 1.0f, {0, 1000, 500, 1000}},
        {"negative amount, modulation at its bottom", 0.5f, 0.1f, 0.25f, 0.0f, {0, 1000, 500, 1000}},
        {"reach held to the knob's ends", 0.8f, 0.1f, 1.0f, 0.5f, {0, 1000, 800, 800}},
        {"small amount around a low value", 0.2f, 0.1f, 0.55f, 0.0f, {100, 300, 200, 100}},
    };
    for (const Case& c : cases)
    {
        const FxRingEnds ends = FxZModRing(c.value, c.source, c.amount, c.zmod);
        EXPECT_EQ(ends.rangeStart, c.ends.rangeStart) << c.what;
        EXPECT_EQ(ends.rangeEnd, c.ends.rangeEnd) << c.what;
        EXPECT_EQ(ends.amountStart, c.ends.amountStart) << c.what;
        EXPECT_EQ(ends.amountEnd, c.ends.amountEnd) << c.what;
    }
}

// A panel's own knob law: the binding runs the law's two functions over the parameter's row, and
// falls back to a linear knob where it has no row to give them.
float HalfOfKnob(const EffectParamDesc&, int32_t position, int32_t max)
{
    return 0.5f * static_cast<float>(position) / static_cast<float>(max);
}
int32_t KnobOfHalf(const EffectParamDesc&, float shown, int32_t max)
{
    return static_cast<int32_t>(std::lround(2.0f * shown * static_cast<float>(max)));
}
constexpr FxCurveLaw kHalfLaw{HalfOfKnob, KnobOfHalf};

TEST(FxControlBinding, APanelsKnobLawRunsBothWaysOverItsRow)
{
    const FxOwnControl entry = FxWithLaw(FxKnob(0, 1000), kHalfLaw);
    const EffectParamDesc row = Continuous("Law", "", 0.0f, 1.0f, 0.0f);
    const FxScale scale = FxScaleOf(entry, &row);
    ASSERT_EQ(scale.curve, FxCurve::kLaw);
    EXPECT_FLOAT_EQ(FxKnobValue(scale, 1000, 1000), 0.5f);
    EXPECT_EQ(FxKnobPosition(scale, 0.25f, 1000), 500);
    const ControlRow knob = Row(kTagKnob, 0);
    float next = 0.0f;
    ASSERT_TRUE(FxReportedValue(knob, scale, 1000, 400, 0.0f, next));
    EXPECT_FLOAT_EQ(next, 0.2f);
    EXPECT_EQ(FxShownPosition(knob, scale, 1000, 0.2f), 400);
    const FxScale rowless = FxScaleOf(entry, nullptr);
    EXPECT_EQ(rowless.curve, FxCurve::kLinear);
    EXPECT_FLOAT_EQ(FxKnobValue(rowless, 1000, 1000), 1.0f);
}

// A row missing from its table is traced and stands in as a row of no kind, never as the table's
// first row (which the factory would build in its place).
TEST(FxControlBinding, AMissingLayoutRowIsNoRowOfTheTable)
{
    const ControlRow& missing = FxLayoutRow(nuvq::skins::kCommonRows, nuvq::skins::Tag("none"), 0);
    EXPECT_EQ(missing.kind, 0u);
    EXPECT_NE(&missing, &nuvq::skins::kCommonRows[0]);
    EXPECT_EQ(&FxLayoutRow(nuvq::skins::kCommonRows, nuvq::skins::kTagDryWet, 0),
        FxRowOf(nuvq::skins::kCommonRows, nuvq::skins::kTagDryWet, 0));
}

}  // namespace
