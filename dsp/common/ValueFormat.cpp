#include "dsp/common/ValueFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"

namespace
{
// Magnitude limit applied before every float-to-integer conversion. It rounds to 1e9 in float:
// that fits an int32 as a whole part, and 1e9 * 1000 fits the int64 used for the fraction.
constexpr float kMagnitudeLimit = 999999999.0f;

// NaN fails every comparison; treating it as 0 keeps the branch choices and conversions defined.
float NanToZero(float value) { return std::isnan(value) ? 0.0f : value; }

float ClampMagnitude(float value)
{
    if (std::isnan(value))
        return 0.0f;
    if (value > kMagnitudeLimit)
        return kMagnitudeLimit;
    if (value < -kMagnitudeLimit)
        return -kMagnitudeLimit;
    return value;
}

int TruncToInt(float value) { return static_cast<int>(ClampMagnitude(value)); }

struct FixedParts
{
    int whole;
    int frac;
};

// Splits a sum that already holds the rounding term: the whole part truncated, and
// (sum * scale) truncated, remainder scale. The scaled product is formed in single precision,
// as the texts of stored programs depend on that rounding.
FixedParts SplitFixed(float sum, int scale)
{
    const float s = ClampMagnitude(sum);
    // A clamped magnitude has no meaningful fraction (the float product would add noise digits).
    if (s == kMagnitudeLimit || s == -kMagnitudeLimit)
        return {static_cast<int>(s), 0};
    const float scaled = s * static_cast<float>(scale);
    const int64_t fracAll = static_cast<int64_t>(scaled);
    return {static_cast<int>(s), static_cast<int>(fracAll % scale)};
}

constexpr float kRound1 = 0.05f;
constexpr float kRound2 = 0.005f;
constexpr float kRound3 = 0.0005f;
}  // namespace

void FormatFix2d1(float value, char* text)
{
    const FixedParts p = SplitFixed(NanToZero(value) + kRound1, 10);
    std::snprintf(text, kDspTextSize, "%2d.%01d", p.whole, p.frac);
}

void FormatFix2d2(float value, char* text)
{
    const FixedParts p = SplitFixed(NanToZero(value) + kRound2, 100);
    std::snprintf(text, kDspTextSize, "%2d.%02d", p.whole, p.frac);
}

void FormatFix2d3(float value, char* text)
{
    const FixedParts p = SplitFixed(NanToZero(value) + kRound3, 1000);
    std::snprintf(text, kDspTextSize, "%2d.%03d", p.whole, p.frac);
}

void FormatFix3d1(float value, char* text)
{
    const FixedParts p = SplitFixed(NanToZero(value) + kRound1, 10);
    std::snprintf(text, kDspTextSize, "%3d.%01d", p.whole, p.frac);
}

void FormatFix3d2(float value, char* text)
{
    const FixedParts p = SplitFixed(NanToZero(value) + kRound2, 100);
    std::snprintf(text, kDspTextSize, "%3d.%02d", p.whole, p.frac);
}

void FormatSign2d1(float value, char* text)
{
    const float v = NanToZero(value);
    if (v == 0.0f)
    {
        std::snprintf(text, kDspTextSize, " %2d.0", 0);
    }
    else if (v > 0.0f)
    {
        const FixedParts p = SplitFixed(v + kRound1, 10);
        std::snprintf(text, kDspTextSize, "+%2d.%01d", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(kRound1 - v, 10);
        std::snprintf(text, kDspTextSize, "-%2d.%01d", p.whole, p.frac);
    }
}

void FormatSign2d2(float value, char* text)
{
    const float v = NanToZero(value);
    if (v == 0.0f)
    {
        std::snprintf(text, kDspTextSize, " %2d.00", 0);
    }
    else if (v > 0.0f)
    {
        const FixedParts p = SplitFixed(v + kRound2, 100);
        std::snprintf(text, kDspTextSize, "+%2d.%02d", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(kRound2 - v, 100);
        std::snprintf(text, kDspTextSize, "-%2d.%02d", p.whole, p.frac);
    }
}

void FormatSign2d3(float value, char* text)
{
    const float v = NanToZero(value);
    if (v == 0.0f)
    {
        std::snprintf(text, kDspTextSize, " %2d.000", 0);
    }
    else if (v > 0.0f)
    {
        const FixedParts p = SplitFixed(v + kRound3, 1000);
        std::snprintf(text, kDspTextSize, "+%2d.%03d", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(kRound3 - v, 1000);
        std::snprintf(text, kDspTextSize, "-%2d.%03d", p.whole, p.frac);
    }
}

void FormatSign3d1(float value, char* text)
{
    const float v = NanToZero(value);
    if (v == 0.0f)
    {
        std::snprintf(text, kDspTextSize, " %3d.0", 0);
    }
    else if (v > 0.0f)
    {
        const FixedParts p = SplitFixed(v + kRound1, 10);
        std::snprintf(text, kDspTextSize, "+%3d.%01d", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(kRound1 - v, 10);
        std::snprintf(text, kDspTextSize, "-%3d.%01d", p.whole, p.frac);
    }
}

void FormatSign3(float value, char* text)
{
    const float v = NanToZero(value);
    if (v >= 0.0f)
    {
        const FixedParts p = SplitFixed(v + kRound3, 1000);
        std::snprintf(text, kDspTextSize, "%d.%03d", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(kRound3 - v, 1000);
        std::snprintf(text, kDspTextSize, "-%d.%03d", p.whole, p.frac);
    }
}

void FormatHz(float value, char* text)
{
    const float v = NanToZero(value);
    const float s = v + kRound2;
    if (v > 999.995f)
    {
        const FixedParts p = SplitFixed(s * 0.001f, 100);
        std::snprintf(text, kDspTextSize, "%2d.%02dk", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(s, 100);
        std::snprintf(text, kDspTextSize, "%3d.%02d", p.whole, p.frac);
    }
}

void FormatHzThru(float value, char* text)
{
    if (value > 20000.0f)
        std::snprintf(text, kDspTextSize, "Thru ");
    else
        FormatHz(value, text);
}

void FormatAutoRange(float value, char* text)
{
    // The range is chosen from the value before the rounding term is added, so 9.9996 reads
    // "10.000" rather than "10.00".
    const float v = NanToZero(value);
    if (v < 10.0f)
    {
        const FixedParts p = SplitFixed(v + kRound3, 1000);
        std::snprintf(text, kDspTextSize, "%d.%03d", p.whole, p.frac);
    }
    else if (v < 100.0f)
    {
        const FixedParts p = SplitFixed(v + kRound2, 100);
        std::snprintf(text, kDspTextSize, "%2d.%02d", p.whole, p.frac);
    }
    else if (v < 1000.0f)
    {
        const FixedParts p = SplitFixed(v + kRound1, 10);
        std::snprintf(text, kDspTextSize, "%3d.%d", p.whole, p.frac);
    }
    else
    {
        std::snprintf(text, kDspTextSize, "%4d", TruncToInt(v + 0.5f));
    }
}

void FormatRatio(float value, char* text)
{
    const float slope = NanToZero(value);
    if (slope == 0.0f)
    {
        std::snprintf(text, kDspTextSize, "oo  :1");
        return;
    }
    const float q = 1.0f / slope;
    if (q < 10.0f)
    {
        const FixedParts p = SplitFixed(q + kRound3, 1000);
        std::snprintf(text, kDspTextSize, "%1d.%03d:1", p.whole, p.frac);
    }
    else
    {
        const FixedParts p = SplitFixed(q + kRound2, 100);
        std::snprintf(text, kDspTextSize, "%2d.%02d:1", p.whole, p.frac);
    }
}

void FormatInteger(int32_t n, char* text)
{
    if (n >= 100000000)
    {
        std::snprintf(text, kDspTextSize, " Huge!  ");
        return;
    }
    // A large negative count prints up to 11 characters; the text keeps the first 8.
    std::snprintf(text, kDspTextSize, "%7d", static_cast<int>(n));
    text[8] = '\0';
}

void FormatOnOff(float value, char* text)
{
    std::snprintf(text, kDspTextSize, "%s", IsSwitchOn(value) ? "On" : "Off");
}

void FormatDryWet(float value, char* text)
{
    const int w = ValueToStep(value, 101, 0);
    std::snprintf(text, kDspTextSize, "%03d:%03d", 100 - w, w);
}

void FormatSignedDryWet(float value, char* text)
{
    const int w = ValueToStep(value, 201, -100);
    const int m = 100 - (w < 0 ? -w : w);
    if (w == 0)
        std::snprintf(text, kDspTextSize, "%03d: %03d", 100, 0);
    else if (w > 0)
        std::snprintf(text, kDspTextSize, "%03d:+%03d", m, w);
    else
        std::snprintf(text, kDspTextSize, "%03d:-%03d", m, -w);
}

void FormatBpm(float value, char* text)
{
    const float v = NanToZero(value);
    if (v < 20.0f)
        std::snprintf(text, kDspTextSize, "MIDI");
    else
        FormatFix3d1(v, text);
}

void FormatNoteShort(float value, char* text)
{
    static const char* const kShortNoteText[8] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};
    std::snprintf(text, kDspTextSize, "%s", kShortNoteText[ValueToStep(value, 8, 0)]);
}

void FormatDb(float value, char* text)
{
    const float gain = NanToZero(value);
    if (gain <= 0.0f)
    {
        std::snprintf(text, kDspTextSize, "  -oo   ");
        return;
    }
    // Logarithm in single precision, product in double, rounded back to single.
    const float logGain = std::log10(gain);
    const float db = static_cast<float>(20.0 * static_cast<double>(logGain));
    FormatSign3(db, text);
}
