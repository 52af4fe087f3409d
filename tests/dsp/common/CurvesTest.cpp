#include "dsp/common/Curves.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
struct Point
{
    float x;
    float expected;
};

// Relative float tolerance for a handful of single-precision operations.
void ExpectPoints(float (*curve)(float), const Point* points, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_NEAR(curve(points[i].x), points[i].expected, 1e-5f * (1.0f + std::fabs(points[i].expected)))
            << name << "(" << points[i].x << ")";
}

// Left and right limits agree at a break: the value just below the break is within one slope
// step of the value at it.
void ExpectContinuousAt(float (*curve)(float), float at, const char* name)
{
    const float below = std::nextafter(at, -1e9f);
    const float maxSlope = 1.0f;
    EXPECT_NEAR(curve(below), curve(at), maxSlope * (at - below) + 2e-6f * std::fabs(curve(at)))
        << name << " at " << at;
}

TEST(Curves, LfoRate)
{
    const Point points[] = {{0.0f, 0.0f}, {50.0f, 1.0f}, {99.9f, 1.998f}, {100.0f, 2.0f}, {130.0f, 3.5f},
        {160.0f, 5.0f}, {185.0f, 7.5f}, {210.0f, 10.0f}, {250.0f, 30.0f}};
    ExpectPoints(LfoRateCurve, points, sizeof points / sizeof points[0], "LfoRateCurve");
    for (float b : {100.0f, 160.0f, 210.0f})
        ExpectContinuousAt(LfoRateCurve, b, "LfoRateCurve");
    // Strictly rising over the knob.
    for (float x = 0.0f; x < 300.0f; x += 0.5f)
        ASSERT_LT(LfoRateCurve(x), LfoRateCurve(x + 0.5f)) << x;
}

TEST(Curves, LfoRateOffsetIsOddAndContinuous)
{
    const Point points[] = {{0.0f, 0.0f}, {25.0f, 1.0f}, {50.0f, 2.0f}, {-60.0f, -3.0f}, {80.0f, 5.0f}, {-92.5f, -7.5f},
        {105.0f, 10.0f}, {-120.0f, -25.0f}};
    ExpectPoints(LfoRateOffsetCurve, points, sizeof points / sizeof points[0], "LfoRateOffsetCurve");
    EXPECT_FALSE(std::signbit(LfoRateOffsetCurve(0.0f)));
    for (float b : {50.0f, 80.0f, 105.0f})
    {
        ExpectContinuousAt(LfoRateOffsetCurve, b, "LfoRateOffsetCurve");
        ExpectContinuousAt(LfoRateOffsetCurve, -b, "LfoRateOffsetCurve");
    }
    for (float x = 0.0f; x <= 200.0f; x += 0.25f)
        ASSERT_EQ(LfoRateOffsetCurve(-x), -LfoRateOffsetCurve(x)) << x;
}

// The ratio knob has integer positions: 1:1 to 10:1 in steps of 0.1 up to 90, 11:1 to 50:1 in
// steps of 1 up to 130, then infinite. (As a function of a real x the slope jumps at 91, from
// 10/101 to 1/11; the step positions are what the knob reaches.)
TEST(Curves, RatioStepsThroughTheKnobPositions)
{
    const Point points[] = {
        {0.0f, 1.0f}, {90.0f, 0.1f}, {91.0f, 1.0f / 11.0f}, {130.0f, 0.02f}, {131.0f, 0.0f}, {500.0f, 0.0f}};
    ExpectPoints(RatioCurve, points, sizeof points / sizeof points[0], "RatioCurve");
    for (int x = 0; x <= 130; ++x)
    {
        const double ratio = 1.0 / RatioCurve(static_cast<float>(x));
        const double expected = x <= 90 ? 1.0 + x / 10.0 : x - 80.0;
        ASSERT_NEAR(ratio, expected, 1e-5 * expected) << x;
    }
}

TEST(Curves, DelayTime)
{
    const Point points[] = {
        {0.0f, 0.0f}, {1.0f, 0.1f}, {99.0f, 9.9f}, {100.0f, 10.0f}, {101.0f, 11.0f}, {1090.0f, 1000.0f}};
    ExpectPoints(DelayTimeCurve, points, sizeof points / sizeof points[0], "DelayTimeCurve");
    ExpectContinuousAt(DelayTimeCurve, 100.0f, "DelayTimeCurve");
}

// Each text names a note length (1/N of a whole note, two thirds of it for a triplet); that
// length times its factor must be a quarter note.
TEST(Curves, NoteFactorsMatchTheirTexts)
{
    for (int i = 0; i < kNoteCount; ++i)
    {
        const char* text = NoteText[i];
        ASSERT_EQ(std::strlen(text), 5u) << i;
        ASSERT_EQ(std::strncmp(text, "1/", 2), 0) << text;
        char* end = nullptr;
        const long denominator = std::strtol(text + 2, &end, 10);
        const bool triplet = *end == 'T';
        const double wholeNotes = (triplet ? 2.0 / 3.0 : 1.0) / static_cast<double>(denominator);
        EXPECT_DOUBLE_EQ(wholeNotes * NoteFactor[i], 0.25) << text;
        if (i > 0)
        {
            EXPECT_LT(NoteFactor[i], NoteFactor[i - 1]) << "notes are listed from shortest to longest";
        }
    }
    EXPECT_STREQ(NoteText[0], "1/32 ");
    EXPECT_STREQ(NoteText[9], "1/1  ");
}

TEST(Curves, NoteLengthAtATempo)
{
    EXPECT_FLOAT_EQ(NoteLengthToTime(120.0f, 6, 1000.0f), 500.0f);
    EXPECT_FLOAT_EQ(NoteLengthToTime(120.0f, 0, 1000.0f), 62.5f);
    EXPECT_FLOAT_EQ(NoteLengthToTime(120.0f, 9, 48000.0f), 96000.0f);  // a whole note, in samples
    EXPECT_FLOAT_EQ(NoteLengthToTime(90.0f, 3, 1000.0f), 2000.0f / 9.0f);
    EXPECT_FLOAT_EQ(NoteLengthToRate(120.0f, 6, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(NoteLengthToRate(60.0f, 9, 1.0f), 0.25f);
    // Rate and length are reciprocal for every note.
    for (int i = 0; i < kNoteCount; ++i)
        EXPECT_NEAR(NoteLengthToTime(133.0f, i, 44100.0f) * NoteLengthToRate(133.0f, i, 44100.0f), 1.0f, 1e-6f) << i;
}

TEST(Curves, NoteLengthGuards)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bpm : {0.0f, -0.0f, -120.0f, nan, inf, -inf})
    {
        EXPECT_EQ(NoteLengthToTime(bpm, 6, 1000.0f), 0.0f) << bpm;
        EXPECT_EQ(NoteLengthToRate(bpm, 6, 1.0f), 0.0f) << bpm;
    }
    for (float units : {0.0f, -1.0f, nan, inf})
        EXPECT_EQ(NoteLengthToRate(120.0f, 6, units), 0.0f) << units;
    // Out-of-range note indexes use the nearest note.
    EXPECT_EQ(NoteLengthToTime(120.0f, -1, 1000.0f), NoteLengthToTime(120.0f, 0, 1000.0f));
    EXPECT_EQ(NoteLengthToTime(120.0f, INT_MIN, 1000.0f), NoteLengthToTime(120.0f, 0, 1000.0f));
    EXPECT_EQ(NoteLengthToTime(120.0f, 10, 1000.0f), NoteLengthToTime(120.0f, 9, 1000.0f));
    EXPECT_EQ(NoteLengthToRate(120.0f, INT_MAX, 1.0f), NoteLengthToRate(120.0f, 9, 1.0f));
}
}  // namespace
