#pragma once
// Shared value formatters: each turns a physical value into the text that the host and the
// editor show for a parameter. The look of every number (field widths, decimals, rounding,
// signs, units and special words) is fixed here so that all effects agree.
//
// Each formatter writes a NUL-terminated text of at most kDspTextSize bytes (terminator
// included) into the caller's buffer, which must hold kDspTextSize bytes. Values inside a
// parameter's range give texts of at most 8 characters.
//
// Fixed-point rounding: with d decimals the term r = 0.5 * 10^-d is added to the magnitude in
// single precision; the integer part is that sum truncated, the fraction is (sum * 10^d)
// truncated, remainder 10^d. Both are printed as integers.
//
// Out-of-range input never makes a conversion undefined: NaN reads as 0 and magnitudes are
// clamped in float before any integer conversion, so such a value still gives a (wide) text.

#include <cstdint>

// Unsigned fixed point; callers pass values of 0 or more.
void FormatFix2d1(float value, char* text);  // "%2d.%01d"
void FormatFix2d2(float value, char* text);  // "%2d.%02d"
void FormatFix2d3(float value, char* text);  // "%2d.%03d"
void FormatFix3d1(float value, char* text);  // "%3d.%01d"
void FormatFix3d2(float value, char* text);  // "%3d.%02d"

// Signed fixed point: exact 0 prints a blank sign, positive values '+', others '-', and the sign
// stands before the blank-padded integer field ("- 3.5").
void FormatSign2d1(float value, char* text);
void FormatSign2d2(float value, char* text);
void FormatSign2d3(float value, char* text);
void FormatSign3d1(float value, char* text);
// Three decimals, no field width, '-' only for negative values.
void FormatSign3(float value, char* text);

// Hertz with two decimals; above 999.995 Hz kilohertz with a "k".
void FormatHz(float value, char* text);
// As FormatHz, but above 20000 Hz the word "Thru ".
void FormatHzThru(float value, char* text);
// Three, two, one or no decimals as the value reaches 10, 100 and 1000.
void FormatAutoRange(float value, char* text);
// The slope 1/ratio of a gain computer shown as a ratio "n:1"; slope 0 is infinite.
void FormatRatio(float value, char* text);
// A count in seven columns, cut to 8 characters; 100,000,000 and more read " Huge!  ".
void FormatInteger(int32_t n, char* text);
// "On" from 0.5 up, else "Off".
void FormatOnOff(float value, char* text);
// Dry:wet balance in 101 steps, "100:000" to "000:100".
void FormatDryWet(float value, char* text);
// Dry:wet balance in 201 steps whose wet part may be inverted, "000:-100" to "000:+100".
void FormatSignedDryWet(float value, char* text);
// A tempo in BPM; below 20 the tempo comes from the host and reads "MIDI".
void FormatBpm(float value, char* text);
// One of eight tempo-synchronised note lengths, "1/16" to "1/1".
void FormatNoteShort(float value, char* text);
// A linear gain in decibels with three decimals; 0 or less reads "  -oo   ".
void FormatDb(float value, char* text);
