#include "dsp/common/FilterCoefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"

// Each section is run on a unit impulse with the engine's difference equation
//     y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2
// and its magnitude is measured by a DFT of the impulse response, then compared with the
// textbook magnitude of the filter at DC, at Nyquist and at the named corner or centre.

namespace
{
constexpr double kPiD = kPiOf<double>;
const float kRates[] = {44100.0f, 48000.0f, 96000.0f};
constexpr size_t kResponseLength = 1u << 15;
constexpr double kToleranceDb = 0.01;
// A second-order section's response far below its centre is a ratio of two differences of order
// w^2 (1 - cos w); the float rounding of cos(w) near 1 limits it to a few hundredths of a dB at
// 100 Hz and 96 kHz. The ends of the peaking sections are held to this looser bound.
constexpr double kFarEndToleranceDb = 0.05;
// Linear magnitude that counts as zero: the float recursion leaves rounding noise near -90 dB.
constexpr double kZeroMagnitude = 1e-4;

std::vector<float> ImpulseResponse(const FilterCoefs& c, size_t length = kResponseLength)
{
    std::vector<float> h(length, 0.0f);
    h[0] = 1.0f;
    RunSection(c, h);
    return h;
}

std::vector<float> Cascade(const FilterCoefs& first, const FilterCoefs& second)
{
    std::vector<float> h = ImpulseResponse(first);
    RunSection(second, h);
    return h;
}

using spectrum::Db;
using spectrum::Magnitude;
using spectrum::MagnitudeDb;
using spectrum::Unwarp;
using spectrum::Warp;

// A first-order shelf of gain G: zero at G k, pole at k (G >= 1) or zero at k, pole at k / G
// (G < 1). At the corner |H|^2 = (1 + G^2) / 2 for a boost and its reciprocal for the mirrored
// cut; half the gain in decibels lies at the geometric mean of pole and zero.
double ShelfCornerDb(double g)
{
    const double boost = g >= 1.0 ? g : 1.0 / g;
    const double db = 10.0 * std::log10((1.0 + boost * boost) / 2.0);
    return g >= 1.0 ? db : -db;
}

TEST(FilterCoefs, ShelvesMatchTheFirstOrderShelfAtDcCornerNyquistAndMidpoint)
{
    const float gains[] = {4.0f, 2.0f, 1.4125376f, 0.5f, 0.125f};
    const float corners[] = {100.0f, 1000.0f, 8000.0f};
    for (float fs : kRates)
    {
        for (float f : corners)
        {
            for (float g : gains)
            {
                const double gainDb = Db(g);
                // Half the decibels at the geometric mean of pole and zero: sqrt(G) k for a
                // boost, k / sqrt(G) for a cut (pole at k / G, zero at k).
                const double midOmega = Warp(f, fs) * std::sqrt(static_cast<double>(g));
                SCOPED_TRACE(testing::Message() << "fs " << fs << " f " << f << " gain " << g);

                FilterCoefs low;
                CalcShelfCoefs(g, Prewarp(f, fs), false, low);
                const std::vector<float> hl = ImpulseResponse(low);
                EXPECT_NEAR(MagnitudeDb(hl, 0.0, fs), gainDb, kToleranceDb) << "low shelf DC";
                EXPECT_NEAR(MagnitudeDb(hl, fs / 2.0, fs), 0.0, kToleranceDb) << "low shelf Nyquist";
                EXPECT_NEAR(MagnitudeDb(hl, f, fs), ShelfCornerDb(g), kToleranceDb) << "low shelf corner";
                const double lowMid = g >= 1.0f ? Unwarp(midOmega, fs) : Unwarp(Warp(f, fs) / std::sqrt(g), fs);
                EXPECT_NEAR(MagnitudeDb(hl, lowMid, fs), gainDb / 2.0, kToleranceDb) << "low shelf midpoint";

                // The high shelf is the low shelf mirrored about fs / 4.
                FilterCoefs high;
                CalcShelfCoefs(g, PrewarpComplement(f, fs), true, high);
                const std::vector<float> hh = ImpulseResponse(high);
                EXPECT_NEAR(MagnitudeDb(hh, 0.0, fs), 0.0, kToleranceDb) << "high shelf DC";
                EXPECT_NEAR(MagnitudeDb(hh, fs / 2.0, fs), gainDb, kToleranceDb) << "high shelf Nyquist";
                EXPECT_NEAR(MagnitudeDb(hh, f, fs), ShelfCornerDb(g), kToleranceDb) << "high shelf corner";
                const double mirrored = fs / 2.0 - f;
                const double highMid = fs / 2.0 -
                    (g >= 1.0f ? Unwarp(Warp(mirrored, fs) * std::sqrt(g), fs)
                               : Unwarp(Warp(mirrored, fs) / std::sqrt(g), fs));
                EXPECT_NEAR(MagnitudeDb(hh, highMid, fs), gainDb / 2.0, kToleranceDb) << "high shelf midpoint";
            }
        }
    }
}

TEST(FilterCoefs, PeakHasItsGainAtTheCentreAndUnityAtTheEnds)
{
    const float gains[] = {4.0f, 1.5f, 0.25f};
    const float centres[] = {100.0f, 1000.0f, 5000.0f};
    const float qs[] = {0.5f, 1.0f, 4.0f};
    for (float fs : kRates)
        for (float f : centres)
            for (float q : qs)
                for (float g : gains)
                {
                    SCOPED_TRACE(testing::Message() << "fs " << fs << " f " << f << " q " << q << " gain " << g);
                    float w = 0.0f;
                    const float k = PrewarpBandwidth(f, q, w, fs);
                    FilterCoefs c;
                    CalcPeakCoefs(g, k, w, c);
                    const std::vector<float> h = ImpulseResponse(c);
                    EXPECT_NEAR(MagnitudeDb(h, f, fs), Db(g), kToleranceDb);
                    EXPECT_NEAR(MagnitudeDb(h, 0.0, fs), 0.0, kFarEndToleranceDb);
                    EXPECT_NEAR(MagnitudeDb(h, fs / 2.0, fs), 0.0, kFarEndToleranceDb);
                    // Nowhere beyond the gain: the section peaks at its centre.
                    for (double probe : {f * 0.5, f * 0.9, f * 1.1, f * 2.0})
                    {
                        const double db = MagnitudeDb(h, probe, fs);
                        if (g > 1.0f)
                            EXPECT_LT(db, Db(g));
                        else
                            EXPECT_GT(db, Db(g));
                    }
                }
}

TEST(FilterCoefs, CutMirrorsBoost)
{
    // A cut of 1/A cascaded with a boost of A gives back the impulse.
    const float gains[] = {1.5f, 4.0f, 15.848932f};
    for (float fs : kRates)
        for (float g : gains)
        {
            SCOPED_TRACE(testing::Message() << "fs " << fs << " gain " << g);
            FilterCoefs boost, cut;
            for (bool isHigh : {false, true})
            {
                const float k = isHigh ? PrewarpComplement(3000.0f, fs) : Prewarp(200.0f, fs);
                CalcShelfCoefs(g, k, isHigh, boost);
                CalcShelfCoefs(1.0f / g, k, isHigh, cut);
                const std::vector<float> h = Cascade(boost, cut);
                EXPECT_NEAR(h[0], 1.0f, 1e-5f);
                for (size_t n = 1; n < 2000; ++n)
                    ASSERT_NEAR(h[n], 0.0f, 1e-5f) << "shelf, isHigh " << isHigh << " sample " << n;
            }
            float w = 0.0f;
            const float k = PrewarpBandwidth(1000.0f, 2.0f, w, fs);
            CalcPeakCoefs(g, k, w, boost);
            CalcPeakCoefs(1.0f / g, k, w, cut);
            const std::vector<float> h = Cascade(boost, cut);
            EXPECT_NEAR(h[0], 1.0f, 1e-5f);
            for (size_t n = 1; n < 4000; ++n)
                ASSERT_NEAR(h[n], 0.0f, 1e-5f) << "peak sample " << n;
        }
}

TEST(FilterCoefs, UnityGainSectionsPassTheSignalUnchanged)
{
    for (float fs : kRates)
        for (float f : {30.0f, 1000.0f, 15000.0f})
        {
            SCOPED_TRACE(testing::Message() << "fs " << fs << " f " << f);
            // b0 = (k + 1) * (1 / (k + 1)) is 1 only to the last bit of a float, and the pole and
            // zero cancel exactly, so the section is the identity to within one rounding.
            const float oneUlp = 1.2e-7f;
            FilterCoefs shelves[2];
            CalcShelfCoefs(1.0f, Prewarp(f, fs), false, shelves[0]);
            CalcShelfCoefs(1.0f, PrewarpComplement(f, fs), true, shelves[1]);
            float w = 0.0f;
            FilterCoefs peak;
            CalcPeakCoefs(1.0f, PrewarpBandwidth(f, 1.0f, w, fs), w, peak);
            for (const FilterCoefs& c : {shelves[0], shelves[1], peak})
            {
                EXPECT_NEAR(c.b0, 1.0f, oneUlp);
                const std::vector<float> h = ImpulseResponse(c, 256);
                EXPECT_NEAR(h[0], 1.0f, oneUlp);
                for (size_t n = 1; n < h.size(); ++n)
                    ASSERT_NEAR(h[n], 0.0f, oneUlp) << "sample " << n;
            }
        }
}

TEST(FilterCoefs, FirstOrderLowAndHighPassAreThreeDecibelsDownAtTheCorner)
{
    const double cornerDb = Db(std::sqrt(0.5));  // -3.0103 dB
    for (float fs : kRates)
        for (float f : {50.0f, 1000.0f, 10000.0f})
        {
            SCOPED_TRACE(testing::Message() << "fs " << fs << " f " << f);
            FilterCoefs c;
            CalcLowPassCoefs(f, c, fs);
            std::vector<float> h = ImpulseResponse(c);
            EXPECT_NEAR(MagnitudeDb(h, 0.0, fs), 0.0, kToleranceDb);
            EXPECT_NEAR(MagnitudeDb(h, f, fs), cornerDb, kToleranceDb);
            EXPECT_LT(Magnitude(h, fs / 2.0, fs), kZeroMagnitude);
            EXPECT_EQ(c.b2, 0.0f);
            EXPECT_EQ(c.a2, 0.0f);

            CalcHighPassCoefs(f, c, fs);
            h = ImpulseResponse(c);
            EXPECT_LT(Magnitude(h, 0.0, fs), kZeroMagnitude);
            EXPECT_NEAR(MagnitudeDb(h, f, fs), cornerDb, kToleranceDb);
            EXPECT_NEAR(MagnitudeDb(h, fs / 2.0, fs), 0.0, kToleranceDb);
            EXPECT_EQ(c.b2, 0.0f);
            EXPECT_EQ(c.a2, 0.0f);
        }
}

TEST(FilterCoefs, BandPassIsUnityAtItsCentreAndNotchIsZeroThere)
{
    for (float fs : kRates)
        for (float f : {200.0f, 1000.0f, 5000.0f})
            for (float q : {0.5f, 2.0f, 8.0f})
            {
                SCOPED_TRACE(testing::Message() << "fs " << fs << " f " << f << " q " << q);
                FilterCoefs c;
                CalcBandPassCoefs(f, q, c, fs);
                std::vector<float> h = ImpulseResponse(c);
                EXPECT_NEAR(MagnitudeDb(h, f, fs), 0.0, kToleranceDb);
                EXPECT_LT(Magnitude(h, 0.0, fs), kZeroMagnitude);
                EXPECT_LT(Magnitude(h, fs / 2.0, fs), kZeroMagnitude);
                EXPECT_LT(MagnitudeDb(h, f * 0.5, fs), -1.0);
                EXPECT_LT(MagnitudeDb(h, f * 2.0, fs), -1.0);

                CalcNotchCoefs(f, q, c, fs);
                h = ImpulseResponse(c);
                // The zero lies where cos w rounds to in float: one float step of cos near 1 moves
                // it by about 6e-8 / w^2 relative (3.5e-4 at 200 Hz and 96 kHz). It is at least
                // 70 dB deep on a 1e-5 grid around it, and the centre itself is at least 40 dB down.
                double deepest = 1.0, deepestAt = 0.0;
                for (int j = -100; j <= 100; ++j)
                {
                    const double probe = f * (1.0 + 1e-5 * j);
                    const double m = Magnitude(h, probe, fs);
                    if (m < deepest)
                    {
                        deepest = m;
                        deepestAt = probe;
                    }
                }
                EXPECT_LT(Db(deepest), -70.0);
                EXPECT_NEAR(deepestAt / f, 1.0, 1e-3);
                EXPECT_LT(MagnitudeDb(h, f, fs), -40.0);
                EXPECT_NEAR(MagnitudeDb(h, 0.0, fs), 0.0, kToleranceDb);
                EXPECT_NEAR(MagnitudeDb(h, fs / 2.0, fs), 0.0, kToleranceDb);
            }
}

TEST(FilterCoefs, Prewarps)
{
    for (float fs : kRates)
        for (float f : {20.0f, 1000.0f, 15000.0f})
        {
            const double expected = std::tan(kPiD * f / fs);
            EXPECT_NEAR(Prewarp(f, fs) / expected, 1.0, 1e-5) << fs << " " << f;
            // Near pi / 2 the tangent magnifies the float rounding of its argument (and of pi):
            // about 1e-4 relative at 20 Hz and 96 kHz.
            EXPECT_NEAR(PrewarpComplement(f, fs) * expected, 1.0, 5e-4) << fs << " " << f;
            // With q = 1 the bandwidth prewarp is the plain prewarp, and w is the digital frequency.
            float w = 0.0f;
            EXPECT_EQ(PrewarpBandwidth(f, 1.0f, w, fs), Prewarp(f, fs));
            EXPECT_NEAR(w, 2.0 * kPiD * f / fs, 1e-6);
            EXPECT_NEAR(PrewarpBandwidth(f, 2.0f, w, fs), std::tan(kPiD * f / fs / 2.0), 1e-6);
        }
}

TEST(FilterCoefs, BandwidthPrewarpIsCappedBelowAQuarterTurn)
{
    const float cap = std::tan(1.4922565f);
    EXPECT_NEAR(cap, 12.7, 0.05);
    struct Case
    {
        float f, q, fs;
    };
    // Low q, zero q and corners near Nyquist all stop at the cap instead of reaching infinity.
    const Case cases[] = {
        {1000.0f, 1e-6f, 48000.0f},
        {1000.0f, 0.0f, 48000.0f},
        {0.0f, 0.0f, 48000.0f},
        {23900.0f, 0.5f, 48000.0f},
        {20000.0f, 0.1f, 44100.0f},
        {1000.0f, 0.01f, 8000.0f},
    };
    for (const Case& c : cases)
    {
        float w = -1.0f;
        const float t = PrewarpBandwidth(c.f, c.q, w, c.fs);
        EXPECT_EQ(t, cap) << c.f << " " << c.q << " " << c.fs;
        EXPECT_NEAR(w, 2.0 * kPiD * c.f / c.fs, 1e-5);
    }
    float w = 0.0f;
    EXPECT_LT(PrewarpBandwidth(1000.0f, 0.5f, w, 48000.0f), cap);
}
}  // namespace
