/*
 * Checks the value formatters in three ways: a table of exact expected texts, an exhaustive
 * rounding sweep over the fixed-point formatters, and a run of extreme inputs that must still give
 * short, terminated text. Every golden row and every extreme input is written into a heap buffer
 * of exactly kDspTextSize bytes pre-filled with a non-zero byte. That way a missing terminator is
 * seen by the test, and a write past the end is seen by AddressSanitizer. The rounding sweep
 * builds its expected text from integers with snprintf, so it does not rely on the formatters' own
 * float arithmetic.
 */
#include "dsp/common/ValueFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/common/DspText.h"

namespace
{
using FloatFormatter = void (*)(float, char*);

// One golden case. The call text is used only in the failure message, the format callback performs
// the whole call, and the expected text is compared as a string.
struct GoldenRow
{
    const char* call;
    void (*format)(char*);
    const char* expected;
};

// Each row formats into a heap buffer of exactly kDspTextSize bytes, so AddressSanitizer sees
// any write past the size the formatters promise.
std::string FormatInto(void (*format)(char*))
{
    // 0x7f fills every byte so that no NUL exists before the formatter runs; any terminator found
    // afterwards was written by the formatter.
    std::vector<char> buffer(kDspTextSize, '\x7f');
    format(buffer.data());
    // The search is bounded by the buffer size, so an unterminated result is reported as a text
    // instead of being read past the allocation.
    const void* nul = std::memchr(buffer.data(), '\0', buffer.size());
    if (nul == nullptr)
        return "<not terminated>";
    return std::string(buffer.data());
}

// Stringifies the function and argument for the row's label, so ROW(FormatHz, 440.0f, "440.00") is
// labelled "FormatHz(440.0f)". The lambda captures nothing, so it converts to the plain function
// pointer GoldenRow holds. That is why its argument must be a literal or a namespace-scope
// constant such as kNaN.
#define ROW(fn, value, text)                                                                                           \
    {                                                                                                                  \
#fn "(" #value ")", [](char* t) { fn(value, t); }, text                                                        \
    }

// Namespace-scope constants rather than locals, so the capture-free lambdas made by ROW can name
// them.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Rows are independent and each runs on a fresh buffer, so their order has no effect; a new case
// only needs one ROW line.
const GoldenRow kGolden[] = {
    // Unsigned fixed point: rounding term, truncation and field widths.
    ROW(FormatFix2d1, 0.0f, " 0.0"),
    ROW(FormatFix2d1, 0.04f, " 0.0"),
    ROW(FormatFix2d1, 0.05f, " 0.1"),
    ROW(FormatFix2d1, 9.96f, "10.0"),
    ROW(FormatFix2d1, 12.34f, "12.3"),
    ROW(FormatFix2d2, 1.234f, " 1.23"),
    ROW(FormatFix2d2, 1.236f, " 1.24"),
    ROW(FormatFix2d2, 9.995f, "10.00"),
    ROW(FormatFix2d3, 0.5f, " 0.500"),
    ROW(FormatFix2d3, 0.0004f, " 0.000"),
    ROW(FormatFix2d3, 12.3456f, "12.346"),
    ROW(FormatFix3d1, 5.0f, "  5.0"),
    ROW(FormatFix3d1, 120.0f, "120.0"),
    ROW(FormatFix3d1, 999.96f, "1000.0"),  // wider than the field, not cut
    ROW(FormatFix3d2, 12.5f, " 12.50"),
    ROW(FormatFix3d2, 0.994f, "  0.99"),

    // Signed fixed point: blank for exact zero, sign before the padded field.
    ROW(FormatSign2d1, 0.0f, "  0.0"),
    ROW(FormatSign2d1, -0.0f, "  0.0"),
    ROW(FormatSign2d1, 3.46f, "+ 3.5"),
    ROW(FormatSign2d1, -3.46f, "- 3.5"),
    ROW(FormatSign2d1, -12.04f, "-12.0"),
    ROW(FormatSign2d1, 0.01f, "+ 0.0"),
    ROW(FormatSign2d1, -0.01f, "- 0.0"),
    ROW(FormatSign2d2, 0.0f, "  0.00"),
    ROW(FormatSign2d2, 1.5f, "+ 1.50"),
    ROW(FormatSign2d2, -24.0f, "-24.00"),
    ROW(FormatSign2d3, 0.0f, "  0.000"),
    ROW(FormatSign2d3, 0.25f, "+ 0.250"),
    ROW(FormatSign2d3, -1.0f, "- 1.000"),
    ROW(FormatSign3d1, 0.0f, "   0.0"),
    ROW(FormatSign3d1, 100.0f, "+100.0"),
    ROW(FormatSign3d1, -60.0f, "- 60.0"),
    ROW(FormatSign3, 0.0f, "0.000"),
    ROW(FormatSign3, 1.5f, "1.500"),
    ROW(FormatSign3, -6.0206f, "-6.021"),
    ROW(FormatSign3, -0.0001f, "-0.000"),

    // Hertz: the kilohertz switch is decided on the value, before rounding.
    ROW(FormatHz, 20.0f, " 20.00"),
    ROW(FormatHz, 440.0f, "440.00"),
    ROW(FormatHz, 999.99f, "999.99"),
    ROW(FormatHz, 999.995f, "1000.00"),
    ROW(FormatHz, 1000.0f, " 1.00k"),
    ROW(FormatHz, 1500.0f, " 1.50k"),
    ROW(FormatHz, 20000.0f, "20.00k"),
    ROW(FormatHzThru, 20000.0f, "20.00k"),
    ROW(FormatHzThru, 20001.0f, "Thru "),
    ROW(FormatHzThru, 440.0f, "440.00"),

    // Auto range: the range is chosen before the rounding term is added.
    ROW(FormatAutoRange, 0.0123f, "0.012"),
    ROW(FormatAutoRange, 5.0f, "5.000"),
    ROW(FormatAutoRange, 9.9996f, "10.000"),
    ROW(FormatAutoRange, 10.0f, "10.00"),
    ROW(FormatAutoRange, 99.996f, "100.00"),
    ROW(FormatAutoRange, 150.0f, "150.0"),
    ROW(FormatAutoRange, 999.96f, "1000.0"),
    ROW(FormatAutoRange, 1000.0f, "1000"),
    ROW(FormatAutoRange, 1234.5f, "1235"),
    ROW(FormatAutoRange, 12345.0f, "12345"),

    // Ratio from the slope 1/ratio.
    ROW(FormatRatio, 0.0f, "oo  :1"),
    ROW(FormatRatio, 1.0f, "1.000:1"),
    ROW(FormatRatio, 0.25f, "4.000:1"),
    ROW(FormatRatio, 10.0f / 11.0f, "1.100:1"),
    ROW(FormatRatio, 0.1f, "10.00:1"),
    ROW(FormatRatio, 1.0f / 11.0f, "11.00:1"),
    ROW(FormatRatio, 0.05f, "20.00:1"),
    ROW(FormatRatio, 0.02f, "50.00:1"),

    // Counts: seven columns, cut to eight characters, an overflow word from 1e8.
    ROW(FormatInteger, 0, "      0"),
    ROW(FormatInteger, 5, "      5"),
    ROW(FormatInteger, -5, "     -5"),
    ROW(FormatInteger, 99999999, "99999999"),
    ROW(FormatInteger, 100000000, " Huge!  "),
    ROW(FormatInteger, INT_MAX, " Huge!  "),
    ROW(FormatInteger, INT_MIN, "-2147483"),

    ROW(FormatOnOff, 0.0f, "Off"),
    ROW(FormatOnOff, 0.4999f, "Off"),
    ROW(FormatOnOff, 0.5f, "On"),
    ROW(FormatOnOff, 1.0f, "On"),

    ROW(FormatDryWet, 0.0f, "100:000"),
    ROW(FormatDryWet, 0.25f, "075:025"),
    ROW(FormatDryWet, 0.5f, "050:050"),
    ROW(FormatDryWet, 1.0f, "000:100"),
    ROW(FormatSignedDryWet, 0.0f, "000:-100"),
    ROW(FormatSignedDryWet, 0.25f, "050:-050"),
    ROW(FormatSignedDryWet, 0.5f, "100: 000"),
    ROW(FormatSignedDryWet, 0.75f, "050:+050"),
    ROW(FormatSignedDryWet, 1.0f, "000:+100"),

    ROW(FormatBpm, 0.0f, "MIDI"),
    ROW(FormatBpm, 19.99f, "MIDI"),
    ROW(FormatBpm, 20.0f, " 20.0"),
    ROW(FormatBpm, 120.0f, "120.0"),
    ROW(FormatBpm, 999.0f, "999.0"),

    ROW(FormatNoteShort, 0.0f, "1/16"),
    ROW(FormatNoteShort, 1.0f / 7.0f, "1/8T"),
    ROW(FormatNoteShort, 2.0f / 7.0f, "1/8"),
    ROW(FormatNoteShort, 3.0f / 7.0f, "1/4T"),
    ROW(FormatNoteShort, 4.0f / 7.0f, "1/4"),
    ROW(FormatNoteShort, 5.0f / 7.0f, "1/2T"),
    ROW(FormatNoteShort, 6.0f / 7.0f, "1/2"),
    ROW(FormatNoteShort, 1.0f, "1/1"),

    ROW(FormatDb, 0.0f, "  -oo   "),
    ROW(FormatDb, -1.0f, "  -oo   "),
    ROW(FormatDb, 1.0f, "0.000"),
    ROW(FormatDb, 2.0f, "6.021"),
    ROW(FormatDb, 0.5f, "-6.021"),
    ROW(FormatDb, 10.0f, "20.000"),
    ROW(FormatDb, 0.001f, "-60.000"),

    // Out of range: NaN reads as 0, huge magnitudes are clamped near 1e9 before conversion.
    ROW(FormatFix2d1, kNaN, " 0.0"),
    ROW(FormatSign2d1, kNaN, "  0.0"),
    ROW(FormatSign3, kNaN, "0.000"),
    ROW(FormatHz, kNaN, "  0.00"),
    ROW(FormatHzThru, kInf, "Thru "),
    ROW(FormatAutoRange, kNaN, "0.000"),
    ROW(FormatAutoRange, kInf, "1000000000"),
    ROW(FormatRatio, kNaN, "oo  :1"),
    ROW(FormatRatio, kInf, "0.000:1"),
    ROW(FormatRatio, 1e-30f, "1000000000.00:1"),
    ROW(FormatOnOff, kNaN, "Off"),
    ROW(FormatDryWet, kNaN, "100:000"),
    ROW(FormatDryWet, 1e30f, "000:100"),
    ROW(FormatSignedDryWet, -kInf, "000:-100"),
    ROW(FormatBpm, kNaN, "MIDI"),
    ROW(FormatNoteShort, kNaN, "1/16"),
    ROW(FormatNoteShort, kInf, "1/1"),
    ROW(FormatDb, kNaN, "  -oo   "),
    ROW(FormatDb, kInf, "1000000000.000"),
    ROW(FormatSign3d1, -kInf, "-1000000000.0"),
    ROW(FormatFix3d2, 1e30f, "1000000000.00"),
};

#undef ROW

// EXPECT rather than ASSERT, so one run reports every mismatching row with its call text.
TEST(ValueFormat, GoldenTexts)
{
    for (const GoldenRow& row : kGolden)
        EXPECT_EQ(FormatInto(row.format), row.expected) << row.call;
}

// Every displayed decimal, and every value within 0.4 of a display step of it, reads as that
// decimal; 0.6 of a step above reads as the next one. The expected text is built from integers.
TEST(ValueFormat, FixedPointRoundsToNearestDisplayedDecimal)
{
    // width is the integer field width, decimals the number of fraction digits, and maxWhole the
    // largest integer part the sweep reaches.
    struct Case
    {
        const char* name;
        FloatFormatter format;
        int width;
        int decimals;
        int maxWhole;
    };
    const Case cases[] = {
        {"FormatFix2d1", FormatFix2d1, 2, 1, 99},
        {"FormatFix2d2", FormatFix2d2, 2, 2, 99},
        {"FormatFix2d3", FormatFix2d3, 2, 3, 99},
        {"FormatFix3d1", FormatFix3d1, 3, 1, 999},
        {"FormatFix3d2", FormatFix3d2, 3, 2, 999},
    };
    for (const Case& c : cases)
    {
        // The sweep supports 1, 2 or 3 decimals only; a case with any other count would be treated
        // as 3.
        const int scale = c.decimals == 1 ? 10 : c.decimals == 2 ? 100 : 1000;
        // The last whole number of display steps in range. For FormatFix2d1, (99 + 1) x 10 - 1 =
        // 999 units, i.e. 99.9.
        const int last = (c.maxWhole + 1) * scale - 1;
        for (int units = 0; units <= last; ++units)
        {
            char expected[kDspTextSize];
            // Integer division and remainder split the units into the two fields. For 5 units at
            // scale 100, "%*d.%0*d" gives " 0.05", the leading zero padded by %0*d.
            std::snprintf(expected, sizeof expected, "%*d.%0*d", c.width, units / scale, c.decimals, units % scale);
            char next[kDspTextSize];
            // At the last unit this is one step past the range. For FormatFix2d1 it is 1000 units,
            // "100.0", wider than the field; the golden rows show such values are widened, not
            // cut.
            std::snprintf(next, sizeof next, "%*d.%0*d", c.width, (units + 1) / scale, c.decimals, (units + 1) % scale);
            const double step = 1.0 / scale;
            // Computed in double and converted to float only at the call, so the formatter sees
            // the float nearest each decimal, not an accumulated sum.
            const double exact = static_cast<double>(units) / scale;
            char text[kDspTextSize];
            c.format(static_cast<float>(exact), text);
            ASSERT_STREQ(text, expected) << c.name << " " << exact;
            // 0.4 and 0.6 of a step straddle the half-step rounding point with a margin, so float
            // error near the boundary cannot flip the result.
            c.format(static_cast<float>(exact + 0.4 * step), text);
            ASSERT_STREQ(text, expected) << c.name << " " << exact << " + 0.4 step";
            c.format(static_cast<float>(exact + 0.6 * step), text);
            ASSERT_STREQ(text, next) << c.name << " " << exact << " + 0.6 step";
        }
    }
}

TEST(ValueFormat, HostileValuesStayDefinedAndShort)
{
    // Every float formatter from the golden table; FormatInteger takes an int and is covered only
    // there.
    const FloatFormatter formatters[] = {
        FormatFix2d1,
        FormatFix2d2,
        FormatFix2d3,
        FormatFix3d1,
        FormatFix3d2,
        FormatSign2d1,
        FormatSign2d2,
        FormatSign2d3,
        FormatSign3d1,
        FormatSign3,
        FormatHz,
        FormatHzThru,
        FormatAutoRange,
        FormatRatio,
        FormatOnOff,
        FormatDryWet,
        FormatSignedDryWet,
        FormatBpm,
        FormatNoteShort,
        FormatDb,
    };
    // Both NaN signs, both infinities, values near the float maximum, values beyond the int32
    // range (2.2e9 exceeds 2147483647), tiny and subnormal magnitudes, and larger magnitudes of
    // both signs.
    const float values[] = {kNaN, -kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 2.2e9f, -2.2e9f, 1e-30f, -1e-30f, 1e-45f,
        -1e-45f, 4.3e6f, -4.3e6f, 1e12f, -1e12f};
    for (FloatFormatter format : formatters)
    {
        for (float value : values)
        {
            // A fresh filled buffer for each call, so a terminator left by an earlier call cannot
            // hide a missing one.
            std::vector<char> buffer(kDspTextSize, '\x7f');
            format(value, buffer.data());
            // strnlen returns the buffer size when no NUL was written, which the next assertion
            // rejects before the text is used further.
            const size_t length = strnlen(buffer.data(), buffer.size());
            ASSERT_LT(length, static_cast<size_t>(kDspTextSize)) << value;
            // A looser cap than the buffer size: the golden rows show clamped extremes still
            // produce texts such as "1000000000.000" well under 20 characters.
            EXPECT_LE(length, 20u) << value;
        }
    }
}
}  // namespace
