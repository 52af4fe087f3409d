// Parameter rows: what the effect base stores, hands to the effect and shows for each kind of row,
// and the named ZMod indexes, on a small effect whose table has one row of each kind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/EffectParams.h"

namespace
{
// Text tables for the Switch and kStepTexts rows; the shown value is picked by the step, so
// kShapes must hold one entry per step of the Shape row (three for steps 0 to 2).
const char* const kOffOn[] = {"Off", "On"};
const char* const kShapes[] = {"Sine", "Square", "Saw"};

// Indexes start at kFirstEffectParam and follow kRows one to one, so a row added, removed or moved
// in the table must move here too.
enum : int32_t
{
    kLevel = kFirstEffectParam,
    kMode,
    kShape,
    kBits,
    kTrim,
    kMix,
    kTime,
    kDamp,
    kDepth,
};

// The Depth row's trailing 1 names ZMod slot 1 as its target; it is the only row that reacts when
// slot 1 changes.
const EffectParamDesc kRows[] = {
    Continuous("Level", "dB", -24.0f, 12.0f, 0.0f, ParamText::kSign2d2),
    Switch("Mode", kOffOn, true),
    Stepped("Shape", "", 0, 2, 1, ParamText::kStepTexts, kShapes),
    Stepped("Bits", "bit", 4, 24, 16, ParamText::kInteger),
    Continuous("Trim", "dB", -18.0f, 18.0f, 0.0f, ParamText::kSign2d1),
    Continuous("Mix", "", 0.0f, 50.0f, 10.0f, ParamText::kFix2d2),
    Continuous("Time", "s", 0.1f, 10.0f, 1.0f, ParamText::kFix2d3),
    Continuous("Damp", "Hz", 20.0f, 20001.0f, 20001.0f, ParamText::kHzThru),
    Continuous("Depth", "", 0.0f, 100.0f, 50.0f, ParamText::kCustom, 1),
};

// One recorded OnOwnParam call, so the tests can check what the base handed to the effect.
struct Call
{
    int32_t index;
    float physical;
    int32_t offset;
};

class RowDsp : public PassThroughDsp
{
public:
    // Registers all nine rows, so indexes kLevel through kDepth resolve to them and
    // GetNumOwnParams answers 9.
    RowDsp() : PassThroughDsp(nullptr, 4) { SetOwnParamTable(kRows, static_cast<int32_t>(std::size(kRows))); }

    std::vector<Call> calls;

protected:
    // Records the call instead of acting on it; tests clear calls before each step they check.
    void OnOwnParam(int32_t index, float physical, int32_t offset) override
    {
        calls.push_back({index, physical, offset});
    }
    // Reached only for kCustom rows such as Depth; the physical value arrives already scaled, so
    // 0.25 shows as "depth 25".
    void FormatOwnParam(int32_t, float physical, float, char* text) override
    {
        std::snprintf(text, kDspTextSize, "depth %.0f", static_cast<double>(physical));
    }
};

std::string Display(RowDsp& dsp, int32_t index, float value)
{
    char text[kDspTextSize];
    // Non-zero filler means a buffer the base leaves unwritten or unterminated cannot read as the
    // expected text.
    std::memset(text, 0x7F, sizeof text);
    dsp.GetParameterDisplay(index, text, value);
    return text;
}
}  // namespace

// Worked values: Level spans 36 dB, so 0.5 gives -24 + 18 = -6; Bits has 21 steps, so 0.5 falls in
// cell 10 and gives 4 + 10 = 14, stored back as 10/20 = 0.5; Damp 0.5 gives 20 + 9990.5 = 10010.5.
TEST(EffectParams, EachKindStoresQuantisesAndHandsOnItsOwnUnit)
{
    const struct
    {
        int32_t index;
        float value;
        float stored;    // what SetParameter answers for the edit buffer
        float physical;  // what OnOwnParam gets
        const char* text;
    } cases[] = {
        {kLevel, 0.5f, 0.5f, -6.0f, "- 6.00"}, {kLevel, 1.7f, 1.0f, 12.0f, "+12.00"},  // clamped to the range
        {kMode, 0.49f, 0.0f, 0.0f, "Off"}, {kMode, 0.5f, 1.0f, 1.0f, "On"},
        {kShape, 0.5f, 0.5f, 1.0f, "Square"},  // three cells: 0.5 lies in the middle one
        {kShape, 0.999f, 1.0f, 2.0f, "Saw"}, {kShape, -3.0f, 0.0f, 0.0f, "Sine"}, {kBits, 0.0f, 0.0f, 4.0f, "      4"},
        {kBits, 1.0f, 1.0f, 24.0f, "     24"}, {kBits, 0.5f, 0.5f, 14.0f, "     14"},  // cell 10 of 21
        {kTrim, 0.25f, 0.25f, -9.0f, "- 9.0"}, {kMix, 0.5f, 0.5f, 25.0f, "25.00"}, {kTime, 0.0f, 0.0f, 0.1f, " 0.100"},
        {kDamp, 0.5f, 0.5f, 10010.5f, "10.01k"}, {kDamp, 1.0f, 1.0f, 20001.0f, "Thru "},  // the top of the range
        {kDamp, 1.5f, 1.0f, 20001.0f, "Thru "},     // clamped, and shown as stored
        {kDepth, 0.25f, 0.25f, 25.0f, "depth 25"},  // a custom text goes to the effect
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " at " + std::to_string(c.value));
        // A fresh effect per case keeps calls at exactly one entry; offset 7 must pass through
        // unchanged.
        RowDsp dsp;
        EXPECT_EQ(dsp.SetParameter(c.index, c.value, 7), c.stored);
        ASSERT_EQ(dsp.calls.size(), 1u);
        EXPECT_EQ(dsp.calls[0].index, c.index);
        EXPECT_FLOAT_EQ(dsp.calls[0].physical, c.physical);
        EXPECT_EQ(dsp.calls[0].offset, 7);
        EXPECT_EQ(Display(dsp, c.index, c.value), c.text);
    }
}

TEST(EffectParams, DefaultsNamesAndUnitsComeFromTheRows)
{
    RowDsp dsp;
    // Defaults are the row defaults mapped back to 0..1: Level (0 + 24) / 36, Shape step 1 of 0..2
    // is 0.5, Bits (16 - 4) / 20 = 0.6.
    EXPECT_FLOAT_EQ(dsp.GetParameterDefault(kLevel), 24.0f / 36.0f);
    EXPECT_EQ(dsp.GetParameterDefault(kMode), 1.0f);
    EXPECT_EQ(dsp.GetParameterDefault(kShape), 0.5f);
    EXPECT_EQ(dsp.GetParameterDefault(kBits), 0.6f);
    EXPECT_EQ(dsp.GetParameterDefault(kDepth + 1), 0.0f);  // past the table
    char text[kDspTextSize];
    dsp.GetParameterName(kBits, text);
    EXPECT_STREQ(text, "Bits");
    dsp.GetParameterLabel(kLevel, text);
    EXPECT_STREQ(text, "dB");
    EXPECT_EQ(dsp.GetParamDesc(kShape)->Steps(), 3);
    EXPECT_EQ(dsp.GetParamDesc(kMode)->Steps(), 2);
    EXPECT_EQ(dsp.GetParamDesc(kDepth + 1), nullptr);
    EXPECT_EQ(dsp.GetNumOwnParams(), 9);
}

TEST(EffectParams, NanIsRefusedAndTheParameterKeepsItsValue)
{
    RowDsp dsp;
    dsp.SetParameter(kShape, 1.0f, 0);
    dsp.calls.clear();
    // A NaN is not stored and not passed on; SetParameter answers with the value already held.
    EXPECT_EQ(dsp.SetParameter(kShape, std::numeric_limits<float>::quiet_NaN(), 0), 1.0f);
    EXPECT_TRUE(dsp.calls.empty());
    EXPECT_EQ(dsp.GetParameter(kShape), 1.0f);
    // An index with no row echoes the given value back without storing it or calling the effect.
    EXPECT_EQ(dsp.SetParameter(kDepth + 3, 0.5f, 0), 0.5f);  // no row: nothing stored or called
    EXPECT_TRUE(dsp.calls.empty());
}

TEST(EffectParams, AZModSlotChangeMovesTheRowsThatNameItAsTarget)
{
    RowDsp dsp;
    // Stores Depth at 0.75, which is 75 on its 0..100 range; the slot changes below resend this
    // stored value.
    dsp.SetParameter(kDepth, 0.75f, 0);
    // Each of slot 1's three indexes resends Depth at its stored value, carrying the new offset 9.
    for (int32_t index : {ZModSourceParam(1), ZModAmountParam(1), ZModValueParam(1)})
    {
        dsp.calls.clear();
        dsp.SetParameter(index, 0.5f, 9);
        ASSERT_EQ(dsp.calls.size(), 1u) << index;
        EXPECT_EQ(dsp.calls[0].index, kDepth);
        EXPECT_EQ(dsp.calls[0].physical, 75.0f);
        EXPECT_EQ(dsp.calls[0].offset, 9);
    }
    // Other slots and the dry/wet ZMod index have no row naming them as target, so nothing is
    // called.
    for (int32_t index : {ZModValueParam(0), ZModAmountParam(3), static_cast<int32_t>(kParamDryWetZModValue)})
    {
        dsp.calls.clear();
        dsp.SetParameter(index, 0.5f, 0);
        EXPECT_TRUE(dsp.calls.empty()) << index;
    }
}

TEST(EffectParams, ZModIndexesName16To30)
{
    for (int slot = 0; slot < kNumZModSlots; ++slot)
    {
        // Each slot's source index is 16 + 4 × slot, so slot 0 starts at 16 and slot 1 at 20.
        EXPECT_EQ(ZModSourceParam(slot), 16 + 4 * slot);
        EXPECT_EQ(ZModParamOf(ZModSourceParam(slot)).role, ZModRole::kSource);
        EXPECT_EQ(ZModParamOf(ZModAmountParam(slot)).role, ZModRole::kAmount);
        EXPECT_EQ(ZModParamOf(ZModValueParam(slot)).slot, slot);
    }
    // Each of these indexes lies below, above or between the named slot indexes, and each must map
    // to kNone.
    for (int32_t index : {-1, 15, 19, 23, 31, 32, 64})
        EXPECT_EQ(ZModParamOf(index).role, ZModRole::kNone) << index;
}
