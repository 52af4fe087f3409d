/*
 * Maps physical knob positions to LFO rates, compression ratios and delay times by
 * piecewise-linear or reciprocal pieces, and converts note lengths at a tempo through the
 * NoteFactor table, with a clamped index and 0 for any tempo that is not positive and finite.
 */
#include "dsp/common/Curves.h"

#include <cmath>

const float NoteFactor[kNoteCount] = {8.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f};

const char NoteText[kNoteCount][8] = {
    "1/32 ", "1/16T", "1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  "};

namespace
{
int ClampNoteIndex(int index)
{
    if (index < 0)
        return 0;
    if (index > kNoteCount - 1)
        return kNoteCount - 1;
    return index;
}

bool IsPositiveFinite(float x) { return x > 0.0f && std::isfinite(x); }
}  // namespace

float LfoRateCurve(float x)
{
    // The pieces join without jumps: 0.02 x 100 = 2, 0.05 x 60 + 2 = 5, 0.1 x 50 + 5 = 10.
    if (x < 100.0f)
        return 0.02f * x;
    if (x < 160.0f)
        return 0.05f * (x - 100.0f) + 2.0f;
    if (x < 210.0f)
        return 0.1f * (x - 160.0f) + 5.0f;
    return 0.5f * (x - 210.0f) + 10.0f;
}

float LfoRateOffsetCurve(float x)
{
    const float a = std::fabs(x);
    float r;
    if (a < 50.0f)
        r = 0.04f * a;
    else if (a < 80.0f)
        r = 0.1f * (a - 50.0f) + 2.0f;
    else if (a < 105.0f)
        r = 0.2f * (a - 80.0f) + 5.0f;
    else
        r = (a - 105.0f) + 10.0f;
    return x < 0.0f ? -r : r;
}

float RatioCurve(float x)
{
    // At 90 the slope is 10 / 100 = 0.1 (10:1); at 91 it is 1 / 11.
    if (x < 91.0f)
        return 10.0f / (x + 10.0f);
    if (x < 131.0f)
        return 1.0f / (x - 80.0f);
    return 0.0f;
}

float DelayTimeCurve(float x)
{
    if (x < 100.0f)
        return 0.1f * x;
    return x - 90.0f;
}

float NoteLengthToTime(float bpm, int index, float unitsPerSecond)
{
    if (!IsPositiveFinite(bpm))
        return 0.0f;
    // At 120 bpm a quarter note (factor 1) in milliseconds is 1000 x 60 / 120 = 500.
    return unitsPerSecond * 60.0f / (bpm * NoteFactor[ClampNoteIndex(index)]);
}

float NoteLengthToRate(float bpm, int index, float unitsPerSecond)
{
    if (!IsPositiveFinite(bpm) || !IsPositiveFinite(unitsPerSecond))
        return 0.0f;
    return bpm * NoteFactor[ClampNoteIndex(index)] / (unitsPerSecond * 60.0f);
}
