#pragma once
// Single-precision power functions; the DSP base derives its smoothing coefficient with Power.

// x^n by repeated squaring; a negative n gives 1 / x^|n|.
float IntPower(float x, int n);
// x^y: integral y by IntPower, otherwise exp(y ln x). Outside the real domain it traces
// "Power domain error." and answers 0.
float Power(float x, float y);
