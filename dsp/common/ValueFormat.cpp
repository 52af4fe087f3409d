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

// The rounding term and the fraction's scale for 0..3 decimals.
constexpr float kRound[4] = {0.5f, 0.05f, 0.005f, 0.0005f};
constexpr int kScale[4] = {1, 10, 100, 1000};

// sign, the whole part of `sum` padded to `width` columns, '.', `decimals` fraction digits and
// `suffix`. The sum already holds the rounding term.
void WriteFixed(char* text, const char* sign, float sum, int width, int decimals, const char* suffix = "")
{
    const FixedParts p = SplitFixed(sum, kScale[decimals]);
    std::snprintf(text, kDspTextSize, "%s%*d.%0*d%s", sign, width, p.whole, decimals, p.frac, suffix);
}

// A value of 0 or more, rounded to `decimals`.
void FormatUnsigned(float value, int width, int decimals, char* text)
{
    WriteFixed(text, "", NanToZero(value) + kRound[decimals], width, decimals);
}

// The magnitude rounded to `decimals` behind '-' for a negative value; otherwise behind
// `positive`, or, for an exact 0, behind `zero` when that is given.
void FormatSigned(float value, int width, int decimals, const char* positive, const char* zero, char* text)
{
    const float v = NanToZero(value);
    if (zero && v == 0.0f)
        std::snprintf(text, kDspTextSize, "%s%*d.%0*d", zero, width, 0, decimals, 0);
    else if (v >= 0.0f)
        WriteFixed(text, positive, v + kRound[decimals], width, decimals);
    else
        WriteFixed(text, "-", kRound[decimals] - v, width, decimals);
}
}  // namespace

void FormatFix2d1(float value, char* text) { FormatUnsigned(value, 2, 1, text); }
void FormatFix2d2(float value, char* text) { FormatUnsigned(value, 2, 2, text); }
void FormatFix2d3(float value, char* text) { FormatUnsigned(value, 2, 3, text); }
void FormatFix3d1(float value, char* text) { FormatUnsigned(value, 3, 1, text); }
void FormatFix3d2(float value, char* text) { FormatUnsigned(value, 3, 2, text); }

void FormatSign2d1(float value, char* text) { FormatSigned(value, 2, 1, "+", " ", text); }
void FormatSign2d2(float value, char* text) { FormatSigned(value, 2, 2, "+", " ", text); }
void FormatSign2d3(float value, char* text) { FormatSigned(value, 2, 3, "+", " ", text); }
void FormatSign3d1(float value, char* text) { FormatSigned(value, 3, 1, "+", " ", text); }
void FormatSign3(float value, char* text) { FormatSigned(value, 0, 3, "", nullptr, text); }

void FormatHz(float value, char* text)
{
    const float v = NanToZero(value);
    const float s = v + kRound[2];
    if (v > 999.995f)
        WriteFixed(text, "", s * 0.001f, 2, 2, "k");
    else
        WriteFixed(text, "", s, 3, 2);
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
        FormatUnsigned(v, 0, 3, text);
    else if (v < 100.0f)
        FormatUnsigned(v, 2, 2, text);
    else if (v < 1000.0f)
        FormatUnsigned(v, 3, 1, text);
    else
        std::snprintf(text, kDspTextSize, "%4d", TruncToInt(v + 0.5f));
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
        WriteFixed(text, "", q + kRound[3], 1, 3, ":1");
    else
        WriteFixed(text, "", q + kRound[2], 2, 2, ":1");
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

void FormatOnOff(float value, char* text) { std::snprintf(text, kDspTextSize, "%s", IsSwitchOn(value) ? "On" : "Off"); }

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
