#pragma once
// Range, step and switch conversions shared by the plug-in core, every effect and every panel,
// so that a value shown, stored and used is quantised one and the same way; and pi.
// All arithmetic is 32-bit float; integer conversions truncate toward zero.

#include "base/OrvPi.h"

// (x - lo) / (hi - lo)
float NormalizeRange(float x, float lo, float hi);
// (hi - lo) * t + lo
float DenormalizeRange(float t, float lo, float hi);

// base + the cell of value when n equal cells divide 0..1. Clamped in float before the
// conversion, so a huge value lands on the last step and NaN on the first.
int ValueToStepTrunc(float value, int n, int base);
// The inverse of StepToValue: the value i / (n - 1) gives back step i. Clamped like the above.
int ValueToStep(float value, int n, int base);
// clamp(step - base, 0, n - 1) / (n - 1)
float StepToValue(int step, int n, int base);
// A switch is on from 0.5 up.
bool IsSwitchOn(float value);

// x held to [lo, hi] in float, NaN landing on lo, so that a later conversion to an integer is
// defined and a bad value cannot reach a coefficient.
inline float ClampInFloat(float x, float lo, float hi) { return x > lo ? (x < hi ? x : hi) : lo; }
// A parameter value held to 0..1; NaN reads as 0.
inline float ClampToUnit(float value) { return ClampInFloat(value, 0.0f, 1.0f); }
// A parameter value held to 0..1 into `out`; NaN is refused (false, `out` untouched), so that the
// parameter keeps the value it had.
inline bool TryClampToUnit(float value, float& out)
{
    if (value != value)
        return false;
    out = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return true;
}
