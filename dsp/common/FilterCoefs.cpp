#include "dsp/common/FilterCoefs.h"

#include <cmath>

#include "dsp/common/DspMath.h"

// All arithmetic is single precision unless a step converts to double; the evaluation order
// is kept as written because the stored programs' sound depends on the float rounding.

namespace
{
constexpr float kTwoPi = 2.0f * kPiOf<float>;
// 85.5 degrees, about 0.0785 below pi / 2: tan stays near 12.7 instead of growing without bound.
constexpr float kBandwidthCap = 1.4922565f;

// One-pole coefficient c = (1 - k) / (1 + k) shared by the first-order low- and high-pass.
float OnePoleCoef(float f, float fs)
{
    const float arg = f * 2.0f * kPiOf<float> / fs * 0.5f;
    const float k = static_cast<float>(std::tan(static_cast<double>(arg)));
    return (1.0f - k) / (1.0f + k);
}
}  // namespace

float Prewarp(float f, float fs) { return std::tan(kTwoPi / fs * f * 0.5f); }

float PrewarpComplement(float f, float fs) { return std::tan((kPiOf<float> - kTwoPi / fs * f) * 0.5f); }

float PrewarpBandwidth(float f, float q, float& w, float fs)
{
    w = kTwoPi / fs * f;
    float half = w / (2.0f * q);
    // Written so that NaN (q = 0 with f = 0) also takes the cap.
    if (!(half < kBandwidthCap))
        half = kBandwidthCap;
    return std::tan(half);
}

void CalcShelfCoefs(float gain, float k, bool isHigh, FilterCoefs& out)
{
    float d, b0, p, r;
    if (gain >= 1.0f)
    {
        d = 1.0f / (k + 1.0f);
        b0 = (gain * k + 1.0f) * d;
        p = (1.0f - gain * k) * d;
        r = (1.0f - k) * d;
    }
    else
    {
        // The cut moves the pole instead of the zero, so it mirrors the boost of 1 / gain.
        const float kc = (1.0f / gain) * k;
        d = 1.0f / (kc + 1.0f);
        b0 = d * (k + 1.0f);
        p = (1.0f - k) * d;
        r = (1.0f - kc) * d;
    }
    out.b0 = b0;
    if (isHigh)
    {
        out.b1 = p;
        out.a1 = -r;
    }
    else
    {
        out.b1 = -p;
        out.a1 = r;
    }
    out.b2 = 0.0f;
    out.a2 = 0.0f;
}

void CalcPeakCoefs(float gain, float k, float w, FilterCoefs& out)
{
    float d, b0, m, n;
    if (gain >= 1.0f)
    {
        d = 1.0f / (k + 1.0f);
        b0 = (gain * k + 1.0f) * d;
        m = 1.0f - gain * k;
        n = 1.0f - k;
    }
    else
    {
        const float kc = (1.0f / gain) * k;
        d = 1.0f / (kc + 1.0f);
        b0 = d * (k + 1.0f);
        m = 1.0f - k;
        n = 1.0f - kc;
    }
    const float c = std::cos(w);
    out.b0 = b0;
    out.b1 = -(2.0f * c * d);
    out.a1 = 2.0f * c * d;
    out.b2 = m * d;
    out.a2 = -(n * d);
}

void CalcLowPassCoefs(float f, FilterCoefs& out, float fs)
{
    const float c = OnePoleCoef(f, fs);
    out.b0 = (1.0f - c) * 0.5f;
    out.b1 = out.b0;
    out.b2 = 0.0f;
    out.a1 = c;
    out.a2 = 0.0f;
}

void CalcHighPassCoefs(float f, FilterCoefs& out, float fs)
{
    const float c = OnePoleCoef(f, fs);
    out.b0 = (c + 1.0f) * 0.5f;
    out.b1 = -out.b0;
    out.b2 = 0.0f;
    out.a1 = c;
    out.a2 = 0.0f;
}

void CalcBandPassCoefs(float f, float q, FilterCoefs& out, float fs)
{
    float w;
    const float t = PrewarpBandwidth(f, q, w, fs);
    const float d = 1.0f / (t + 1.0f);
    const float g = 1.0f - d;
    const float c = static_cast<float>(std::cos(static_cast<double>(w)));
    out.b0 = g;
    out.b1 = g * 0.0f;
    out.b2 = g * -1.0f;
    out.a1 = c * (2.0f * d);
    out.a2 = -(2.0f * d - 1.0f);
}

void CalcNotchCoefs(float f, float q, FilterCoefs& out, float fs)
{
    float w;
    const float t = PrewarpBandwidth(f, q, w, fs);
    const float e = 1.0f / (t + 1.0f);
    const float c = static_cast<float>(std::cos(static_cast<double>(w)));
    out.b0 = e;
    out.b2 = e;
    out.b1 = c * -2.0f * e;
    out.a1 = 2.0f * e * c;
    out.a2 = -(2.0f * e - 1.0f);
}
