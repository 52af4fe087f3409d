#pragma once
// Bilinear prewarps and coefficient calculators of the first- and second-order sections that
// the effects use. A section computes
//     y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// so a1 and a2 hold the negatives of the usual denominator coefficients. First-order sections
// set b2 and a2 to 0. Frequencies and sample rates are in hertz.

// Bilinear corners at or above half the rate fold over (the tangent prewarp changes sign and a
// shelf's pole leaves the unit circle). Corners are held below this fraction of the rate, which
// lies above 20 kHz from 44.1 kHz up, so the parameter ranges reach it only at lower rates.
constexpr float kMaxCornerRatio = 0.49f;

inline float ClampCorner(float f, float fs)
{
    const float top = kMaxCornerRatio * fs;
    return f < top ? f : top;
}

struct FilterCoefs
{
    float b0, b1, b2, a1, a2;
};

// tan(w / 2) with w = 2 pi f / fs: the k of a low shelf or a one-pole corner.
float Prewarp(float f, float fs);
// tan((pi - w) / 2) = 1 / Prewarp(f, fs): the k of the mirrored (high-shelf) form.
float PrewarpComplement(float f, float fs);
// Writes w = 2 pi f / fs and answers tan(min(w / (2q), 1.4922565)); the cap bounds the tangent
// for low q or frequencies near Nyquist.
float PrewarpBandwidth(float f, float q, float& w, float fs);

// First-order shelf of linear gain `gain` at the corner given by k (Prewarp for a low shelf,
// PrewarpComplement with isHigh set for a high shelf). A cut of 1/A mirrors a boost of A.
void CalcShelfCoefs(float gain, float k, bool isHigh, FilterCoefs& out);
// Second-order peaking section of linear gain `gain` at w; k and w from PrewarpBandwidth.
void CalcPeakCoefs(float gain, float k, float w, FilterCoefs& out);
// First-order low-pass and high-pass with their -3 dB corner at f.
void CalcLowPassCoefs(float f, FilterCoefs& out, float fs);
void CalcHighPassCoefs(float f, FilterCoefs& out, float fs);
// Second-order band-pass of unity gain at its centre f.
void CalcBandPassCoefs(float f, float q, FilterCoefs& out, float fs);
// Second-order band-reject with its zero at f.
void CalcNotchCoefs(float f, float q, FilterCoefs& out, float fs);
