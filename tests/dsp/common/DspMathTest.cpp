/*
 * Checks the parameter helpers against fixed expectations: the quantisers that map a normalised
 * knob value in [0, 1] to an integer step offset by a base and back, the half-way switch, linear
 * range scaling, and Power and IntPower. Inputs include NaN, infinities, signed zero and the ends
 * of the int range, and results must match exactly unless a tolerance is given.
 */
#include "dsp/common/DspMath.h"
#include "dsp/common/Power.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every step count that a stepped parameter of the plug-in uses.
const int kStepCounts[] = {2, 3, 4, 5, 6, 8, 10, 13, 17, 20, 55, 101, 201, 1001};

TEST(DspMath, StepToValueAndBackIsTheIdentityForEveryStepCount)
{
    for (int n : kStepCounts)
    {
        // Bases 0, -100 and 7 show that only step minus base matters: step base + i maps to i / (n
        // - 1) whatever the base.
        for (int base : {0, -100, 7})
        {
            for (int i = 0; i < n; ++i)
            {
                const float value = StepToValue(base + i, n, base);
                ASSERT_EQ(ValueToStep(value, n, base), base + i) << "n " << n << " step " << i;
                // A host may hand back the value in double precision rounded to float.
                const float hostValue = static_cast<float>(static_cast<double>(i) / (n - 1));
                ASSERT_EQ(ValueToStep(hostValue, n, base), base + i) << "n " << n << " step " << i;
            }
            // The ends are exact, not just within rounding: the first step gives 0 and the last
            // gives 1.
            EXPECT_EQ(StepToValue(base, n, base), 0.0f);
            EXPECT_EQ(StepToValue(base + n - 1, n, base), 1.0f);
        }
    }
}

// Sweeping the knob from 0 to 1 visits every step once, in order, without skipping any.
TEST(DspMath, ValueToStepIsMonotoneAndCoversEveryStep)
{
    for (int n : kStepCounts)
    {
        int previous = ValueToStep(0.0f, n, 0);
        EXPECT_EQ(previous, 0) << n;
        // With n = 1001 a step is 1/1000 wide, so 20000 samples land about 20 times in each cell
        // and a skipped step shows as a jump of two.
        const int samples = 20000;
        for (int j = 1; j <= samples; ++j)
        {
            const int step = ValueToStep(static_cast<float>(j) / samples, n, 0);
            ASSERT_TRUE(step == previous || step == previous + 1) << "n " << n << " j " << j;
            previous = step;
        }
        EXPECT_EQ(previous, n - 1) << n;
    }
}

TEST(DspMath, ValueToStepNamedPoints)
{
    EXPECT_EQ(ValueToStep(1.0f / 12.0f, 13, 0), 1);
    EXPECT_EQ(ValueToStep(1.0f / 100.0f, 101, 0), 1);
    EXPECT_EQ(ValueToStep(0.5f, 201, -100), 0);
    EXPECT_EQ(ValueToStep(0.5f, 101, 0), 50);
    // Unlike IsSwitchOn, a two-entry list moves to its second entry only past 0.625.
    EXPECT_EQ(ValueToStep(0.5f, 2, 0), 0);
    EXPECT_EQ(ValueToStep(0.62f, 2, 0), 0);
    EXPECT_EQ(ValueToStep(0.63f, 2, 0), 1);
}

// Both quantisers send NaN of either sign, every negative value and -0 to the first step, and 1 or
// more, including 3e9 beyond the int range and infinity, to the last; with n = 5 and base 3 that
// is 3 and 7.
TEST(DspMath, StepQuantisersClampHostileValues)
{
    struct Case
    {
        float value;
        bool expectLast;
    };
    const Case cases[] = {
        {kNaN, false},
        {-kNaN, false},
        {-kInf, false},
        {-1e30f, false},
        {-0.5f, false},
        {-0.0f, false},
        {kInf, true},
        {1e30f, true},
        {3e9f, true},
        {1.5f, true},
        {1.0f, true},
    };
    for (int n : kStepCounts)
    {
        for (const Case& c : cases)
        {
            const int base = 3;
            const int expected = c.expectLast ? base + n - 1 : base;
            EXPECT_EQ(ValueToStep(c.value, n, base), expected) << "n " << n << " value " << c.value;
            EXPECT_EQ(ValueToStepTrunc(c.value, n, base), expected) << "n " << n << " value " << c.value;
        }
    }
}

TEST(DspMath, ValueToStepTruncDividesTheRangeIntoEqualCells)
{
    struct Case
    {
        float value;
        int n;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 6, 0},
        {0.5f, 6, 3},
        {1.0f, 6, 5},
        {0.9999f, 6, 5},
        {0.166f, 6, 0},
        {1.0f / 6.0f, 6, 1},
        {0.34f, 6, 2},
        {0.5f, 2, 1},
        {0.4999f, 2, 0},
        {0.999f, 1001, 999},
        {0.0999f, 10, 0},
        {0.1f, 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToStepTrunc(c.value, c.n, 0), c.expected) << c.value << " of " << c.n;
    EXPECT_EQ(ValueToStepTrunc(0.5f, 6, -2), 1);
}

TEST(DspMath, StepToValueClampsOutsideTheList)
{
    struct Case
    {
        int step;
        int n;
        int base;
        float expected;
    };
    // INT_MIN against base INT_MAX and the reverse differ by more than an int holds; the expected
    // 0 and 1 show the step is clamped to the list without wrapping. Inside the list, step 2 of 5
    // is 2 / 4 = 0.5.
    const Case cases[] = {
        {-1, 5, 0, 0.0f},
        {5, 5, 0, 1.0f},
        {6, 5, 0, 1.0f},
        {INT_MAX, 5, 0, 1.0f},
        {INT_MIN, 5, 0, 0.0f},
        {INT_MIN, 5, INT_MAX, 0.0f},
        {INT_MAX, 5, INT_MIN, 1.0f},
        {-101, 201, -100, 0.0f},
        {101, 201, -100, 1.0f},
        {2, 5, 0, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepToValue(c.step, c.n, c.base), c.expected) << c.step << " " << c.n << " " << c.base;
}

TEST(DspMath, SwitchIsOnFromOneHalf)
{
    EXPECT_TRUE(IsSwitchOn(0.5f));
    EXPECT_TRUE(IsSwitchOn(1.0f));
    EXPECT_TRUE(IsSwitchOn(kInf));
    EXPECT_FALSE(IsSwitchOn(0.4999f));
    // nextafter gives the largest float below 0.5, so the switch turns on at exactly 0.5 and not
    // one rounding step before.
    EXPECT_FALSE(IsSwitchOn(std::nextafter(0.5f, 0.0f)));
    EXPECT_FALSE(IsSwitchOn(0.0f));
    EXPECT_FALSE(IsSwitchOn(kNaN));
}

TEST(DspMath, RangeConversionsAreInverse)
{
    struct Case
    {
        float lo, hi, x, t;
    };
    const Case cases[] = {{20.0f, 20000.0f, 20.0f, 0.0f}, {20.0f, 20000.0f, 20000.0f, 1.0f},
        {-24.0f, 24.0f, 0.0f, 0.5f}, {0.0f, 300.0f, 75.0f, 0.25f}};
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(NormalizeRange(c.x, c.lo, c.hi), c.t);
        EXPECT_FLOAT_EQ(DenormalizeRange(c.t, c.lo, c.hi), c.x);
    }
}

TEST(Power, IntegralExponentsByRepeatedSquaring)
{
    struct Case
    {
        float x;
        float y;
        float expected;
    };
    // 2147483520 is the largest float below 2^31 and is even, so 1 or -1 raised to it or to its
    // negative is 1 while the exponent still fits an int.
    const Case cases[] = {
        {2.0f, 3.0f, 8.0f},
        {2.0f, -1.0f, 0.5f},
        {2.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, 1.0f},
        {-2.0f, 3.0f, -8.0f},
        {-2.0f, 2.0f, 4.0f},
        {-2.0f, -3.0f, -0.125f},
        {10.0f, 10.0f, 1e10f},
        {0.5f, 24.0f, 5.9604645e-8f},
        {1.0f, 2147483520.0f, 1.0f},
        {-1.0f, 2147483520.0f, 1.0f},
        {-1.0f, -2147483520.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Power(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
}

TEST(Power, FractionalExponentsAndDomain)
{
    EXPECT_NEAR(Power(2.0f, 0.5f), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(Power(8.0f, 1.0f / 3.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(Power(100.0f, -0.25f), 1.0f / std::sqrt(10.0f), 1e-6f);
    // Outside the real domain the answer is 0, never NaN.
    EXPECT_EQ(Power(0.0f, 0.5f), 0.0f);
    EXPECT_EQ(Power(-2.0f, 0.5f), 0.0f);
    EXPECT_EQ(Power(0.0f, -0.5f), 0.0f);
    // Exponents beyond the int range take the exponential path without an undefined conversion.
    EXPECT_EQ(Power(2.0f, 3e9f), kInf);
    EXPECT_EQ(Power(0.5f, 3e9f), 0.0f);
    EXPECT_EQ(Power(2.0f, -2147483648.0f), 0.0f);
    // A negative base with an exponent past the int range gives 0, as outside the real domain.
    EXPECT_EQ(Power(-2.0f, 3e9f), 0.0f);
    EXPECT_EQ(Power(-2.0f, kInf), 0.0f);
    // A NaN exponent still gives NaN, unlike the domain cases.
    EXPECT_TRUE(std::isnan(Power(2.0f, kNaN)));
}

TEST(Power, IntPowerHandlesTheWholeIntRange)
{
    EXPECT_EQ(IntPower(3.0f, 0), 1.0f);
    EXPECT_EQ(IntPower(3.0f, 5), 243.0f);
    EXPECT_EQ(IntPower(2.0f, -10), 1.0f / 1024.0f);
    // INT_MIN has no positive int counterpart, yet IntPower takes it: 1 and -1 to that even power
    // are 1, and 2 to it underflows to 0.
    EXPECT_EQ(IntPower(1.0f, INT_MIN), 1.0f);
    EXPECT_EQ(IntPower(-1.0f, INT_MIN), 1.0f);
    EXPECT_EQ(IntPower(-1.0f, INT_MAX), -1.0f);
    EXPECT_EQ(IntPower(2.0f, INT_MIN), 0.0f);
    EXPECT_EQ(IntPower(2.0f, INT_MAX), kInf);
    EXPECT_EQ(IntPower(0.5f, INT_MAX), 0.0f);
}
}  // namespace
