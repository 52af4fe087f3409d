// 4 Band EQ. The filter tests run the whole effect (common frame included, dry/wet 1) on an
// impulse, measure its magnitude by a DFT of the response at named frequencies and compare it
// with the magnitude of the textbook section: the analog first-order shelf or second-order peak,
// carried over by the bilinear transform with the corner prewarped to the digital frequency.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "effects/EffectResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx000Dsp.h"
#include "dsp/effects/CFx007Dsp.h"
#include "dsp/EffectParams.h"

namespace
{
constexpr double kPiD = kPiOf<double>;
constexpr size_t kResponseLength = 1u << 15;
constexpr double kToleranceDb = 0.01;
// The impulse is as large as the output clip allows: the anti-denormal rounding of every band
// output is absolute (a grid of 2^-30), so a small impulse leaves a long low-level tail whose
// rounding shows in the measured response of a slow section.
float ImpulseFor(float boostDb) { return 0.9f / std::pow(10.0f, std::max(boostDb, 0.0f) / 20.0f); }

// Own parameters of band n (0-3).
constexpr int32_t kBandRows = CFx007Dsp::kBand2Freq - CFx007Dsp::kBand1Freq;
int FreqParam(int band) { return CFx007Dsp::kBand1Freq + kBandRows * band; }
int QParam(int band) { return CFx007Dsp::kBand1Q + kBandRows * band; }
int GainParam(int band) { return CFx007Dsp::kBand1Gain + kBandRows * band; }

float FreqValue(float hz) { return NormalizeRange(hz, 20.0f, 20000.0f); }
float QValue(float q) { return NormalizeRange(q, 0.5f, 10.0f); }
float GainValue(float db) { return NormalizeRange(db, -18.0f, 18.0f); }

// The physical value the effect derives from a parameter value, as the host would send it.
float FreqOf(float hz) { return DenormalizeRange(FreqValue(hz), 20.0f, 20000.0f); }
float QOf(float q) { return DenormalizeRange(QValue(q), 0.5f, 10.0f); }
double GainOf(float db) { return std::pow(10.0, DenormalizeRange(GainValue(db), -18.0f, 18.0f) / 20.0); }

// The effect's response scaled to an impulse of 1, both channels; the smoothers settle first.
std::vector<float> UnitResponse(CR4417FxDsp& dsp, float rate, float impulse, size_t length = kResponseLength)
{
    const StereoBuffer out = spectrum::ImpulseResponse(dsp, static_cast<size_t>(rate / 2), impulse, impulse, length);
    EXPECT_EQ(out.left, out.right) << "the channels differ";
    std::vector<float> h(length);
    float peak = 0.0f;
    for (size_t n = 0; n < length; ++n)
    {
        peak = std::max(peak, std::fabs(out.left[n]));
        h[n] = out.left[n] / impulse;
    }
    EXPECT_LT(peak, 1.0f) << "the output clip was reached";
    return h;
}

using spectrum::MagnitudeDb;
using spectrum::Unwarp;
using spectrum::Warp;

enum class Kind
{
    kLowShelf,
    kHighShelf,
    kPeak
};

// The textbook section. Shelves: H(s) = (s + G wc) / (s + wc) (low) and (G s + wc) / (s + wc)
// (high), a cut being the inverse of the boost by 1/G. Peak: H(s) = (s^2 + G B s + w0^2) /
// (s^2 + B s + w0^2), its bandwidth B such that the digital band edges (where the power gain is
// the mean of 1 and G^2) lie w0 / Q apart, that half-angle kept below 1.4922565 rad; a cut is the
// inverse of the boost by 1/G. All frequencies prewarped: W = tan(pi f / fs).
struct Section
{
    Kind kind;
    double f, q, g, fs;

    double BoostPower(double gain, double f2) const
    {
        const double w = Warp(f2, fs);
        const double c = Warp(f, fs);
        switch (kind)
        {
        case Kind::kLowShelf:
            return (w * w + gain * gain * c * c) / (w * w + c * c);
        case Kind::kHighShelf:
            return (gain * gain * w * w + c * c) / (w * w + c * c);
        default:
            break;
        }
        const double d = c * c - w * w;
        const double bw = Bandwidth();
        return (d * d + gain * gain * bw * bw * w * w) / (d * d + bw * bw * w * w);
    }
    double Bandwidth() const
    {
        const double half = std::min(2.0 * kPiD * f / fs / (2.0 * q), 1.4922565);
        const double c = Warp(f, fs);
        return std::tan(half) * (1.0 + c * c);
    }
    double Db(double at) const
    {
        const double power = g >= 1.0 ? BoostPower(g, at) : 1.0 / BoostPower(1.0 / g, at);
        return 10.0 * std::log10(power);
    }
    // The named frequencies: a decade below the corner, the corner and an octave either side of
    // it, and Nyquist for a shelf; the centre, the two band edges and an octave either side for a
    // peak. (Not DC: see the note at the response test.)
    std::vector<double> NamedFrequencies() const
    {
        std::vector<double> at;
        if (kind == Kind::kPeak)
        {
            const double c = Warp(f, fs), bw = Bandwidth();
            const double root = std::sqrt(bw * bw + 4.0 * c * c);
            at = {f, f / 2.0, Unwarp((root - bw) / 2.0, fs)};
            // An edge close to Nyquist sits where the response turns within a fraction of a hertz.
            const double upper = Unwarp((root + bw) / 2.0, fs);
            if (upper < 0.45 * fs)
                at.push_back(upper);
        }
        else
        {
            at = {f / 10.0, f / 2.0, f, fs / 2.0};
        }
        if (2.0 * f < 0.45 * fs)
            at.push_back(2.0 * f);
        return at;
    }
};

struct BandCase
{
    const char* name;
    int band;
    Kind kind;
    float f, q, db;
};

// Sets one band.
void ApplyBand(CR4417FxDsp& dsp, const BandCase& c)
{
    if (c.band == 0)
        dsp.SetParameter(CFx007Dsp::kBand1Type, c.kind == Kind::kLowShelf ? 1.0f : 0.0f, 0);
    if (c.band == 3)
        dsp.SetParameter(CFx007Dsp::kBand4Type, c.kind == Kind::kHighShelf ? 1.0f : 0.0f, 0);
    dsp.SetParameter(FreqParam(c.band), FreqValue(c.f), 0);
    dsp.SetParameter(QParam(c.band), QValue(c.q), 0);
    dsp.SetParameter(GainParam(c.band), GainValue(c.db), 0);
}

// Sets one band; the others are flat peaks at 1 kHz (see the note at the response test).
void ApplyOnlyBand(CR4417FxDsp& dsp, const BandCase& c)
{
    for (int band = 0; band < kNumEqBands; ++band)
    {
        dsp.SetParameter(FreqParam(band), FreqValue(1000.0f), 0);
        dsp.SetParameter(GainParam(band), GainValue(0.0f), 0);
    }
    ApplyBand(dsp, c);
}

const BandCase kBandCases[] = {
    {"band 1 low shelf, boost", 0, Kind::kLowShelf, 200.0f, 1.0f, 12.0f},
    {"band 1 low shelf, cut", 0, Kind::kLowShelf, 500.0f, 1.0f, -9.0f},
    {"band 1 peaking", 0, Kind::kPeak, 200.0f, 2.0f, 9.0f},
    {"band 2 peaking, cut", 1, Kind::kPeak, 1000.0f, 0.7f, -12.0f},
    {"band 3 peaking, narrow", 2, Kind::kPeak, 6300.0f, 5.0f, 15.0f},
    {"band 4 high shelf", 3, Kind::kHighShelf, 8000.0f, 1.0f, 6.0f},
    {"band 4 high shelf at the highest corner", 3, Kind::kHighShelf, 20000.0f, 1.0f, -18.0f},
    {"band 4 peaking", 3, Kind::kPeak, 12000.0f, 1.0f, -6.0f},
    {"band 4 peaking at the highest corner, widest", 3, Kind::kPeak, 20000.0f, 0.5f, 18.0f},
};

// The display copy, read through the accessor, is the process copy of both channels, bit for bit.
void ExpectDisplayIsInUse(CFx007Dsp& dsp, const std::string& when)
{
    const EqDisplayCoefs shown = dsp.GetDisplayCoefs();
    const EqBandVectors& p = dsp.Record().process;
    for (int n = 0; n < kNumEqBands; ++n)
        for (int lane = 0; lane < 2; ++lane)
        {
            const float used[5] = {
                p.b0[n][lane], p.b1b2[n][lane], p.b1b2[n][lane + 2], p.a1a2[n][lane], p.a1a2[n][lane + 2]};
            const FilterCoefs& s = shown.band[n];
            const float disp[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
            EXPECT_EQ(std::memcmp(used, disp, sizeof used), 0) << when << ": band " << n + 1 << ", lane " << lane;
        }
}
}  // namespace

TEST(FourBandEq, ParameterTableNamesUnitsDefaultsAndTexts)
{
    auto dsp = MakeEffect<CFx007Dsp>(48000.0f);
    response::ExpectParamTexts(*dsp,
        {
            {CFx007Dsp::kTrim, "Trim", "dB", 1.0f, {{0.0f, "-24.00"}, {0.5f, "-12.00"}, {1.0f, "  0.00"}}},
            {CFx007Dsp::kBand1Type, "Band 1 Type", "", 0.0f,
                {{0.0f, "Peaking"}, {0.4999f, "Peaking"}, {0.5f, "LowShelv"}, {1.0f, "LowShelv"}}},
            {CFx007Dsp::kBand4Type, "Band 4 Type", "", 0.0f,
                {{0.0f, "Peaking"}, {0.4999f, "Peaking"}, {0.5f, "HighShelv"}, {1.0f, "HighShelv"}}},
            {CFx007Dsp::kBand1Freq, "Band 1 Freq", "Hz", 0.003003f,
                {{0.0f, " 20.00"}, {0.003003003f, " 80.00"}, {0.5f, "10.01k"}, {1.0f, "20.00k"}}},
            {CFx007Dsp::kBand1Q, "Band 1 Q", "", 0.052632f,
                {{0.0f, " 0.500"}, {0.052631579f, " 1.000"}, {1.0f, "10.000"}}},
            {CFx007Dsp::kBand1Gain, "Band 1 Gain", "dB", 0.5f,
                {{0.0f, "-18.00"}, {0.5f, "  0.00"}, {0.75f, "+ 9.00"}, {1.0f, "+18.00"}}},
            {CFx007Dsp::kBand2Freq, "Band 2 Freq", "Hz", 0.049049f, {{0.049049049f, " 1.00k"}, {1.0f, "20.00k"}}},
            {CFx007Dsp::kBand2Q, "Band 2 Q", "", 0.052632f, {{1.0f, "10.000"}}},
            {CFx007Dsp::kBand2Gain, "Band 2 Gain", "dB", 0.5f, {{0.0f, "-18.00"}, {1.0f, "+18.00"}}},
            {CFx007Dsp::kBand3Freq, "Band 3 Freq", "Hz", 0.314314f, {{0.314314314f, " 6.30k"}}},
            {CFx007Dsp::kBand3Q, "Band 3 Q", "", 0.052632f, {{0.0f, " 0.500"}}},
            {CFx007Dsp::kBand3Gain, "Band 3 Gain", "dB", 0.5f, {{0.25f, "- 9.00"}}},
            {CFx007Dsp::kBand4Freq, "Band 4 Freq", "Hz", 0.7998f, {{0.7997998f, "16.00k"}, {0.0f, " 20.00"}}},
            {CFx007Dsp::kBand4Q, "Band 4 Q", "", 0.052632f, {{0.5f, " 5.250"}}},
            {CFx007Dsp::kBand4Gain, "Band 4 Gain", "dB", 0.5f, {{1.0f, "+18.00"}}},
            // ZMod slot 0 moves Band 2 Gain: its source defaults to Velocity, its amount is a depth in dB.
            {ZModSourceParam(0), "", "", 0.5f, {{0.5f, "Velocity"}, {0.0f, "Off"}}},
            {ZModAmountParam(0), "", "dB", 0.5f,
                {{0.0f, "- 18.0"}, {0.5f, "   0.0"}, {0.75f, "+  9.0"}, {1.0f, "+ 18.0"}}},
            {ZModValueParam(0), "", "", 0.5f, {}},
            {CFx007Dsp::kBand4Gain + 1, "", "", 0.0f, {{0.5f, ""}}},
            {kNumParams - 1, "", "", 0.0f, {{0.5f, ""}}},
        });
}

TEST(FourBandEq, TypeSwitchesStoreTheirStepAndNaNIsRefused)
{
    auto dsp = MakeEffect<CFx007Dsp>(48000.0f);
    const struct
    {
        int index;
        float value, stored;
    } cases[] = {{CFx007Dsp::kBand1Type, 0.7f, 1.0f}, {CFx007Dsp::kBand1Type, 0.5f, 1.0f},
        {CFx007Dsp::kBand1Type, 0.4999f, 0.0f}, {CFx007Dsp::kBand4Type, 0.5f, 1.0f},
        {CFx007Dsp::kBand4Type, 0.2f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(dsp->SetParameter(c.index, c.value, 0), c.stored) << c.index << " at " << c.value;
        EXPECT_EQ(dsp->GetParameter(c.index), c.value);
        // A shelf is a first-order section.
        const FilterCoefs& s = dsp->GetDisplayCoefs().band[c.index == CFx007Dsp::kBand1Type ? 0 : 3];
        EXPECT_EQ(s.b2 == 0.0f && s.a2 == 0.0f, c.stored == 1.0f) << c.index << " at " << c.value;
    }
    // A NaN is refused: the parameter keeps its value and the stored value stays what it was.
    EXPECT_EQ(dsp->SetParameter(CFx007Dsp::kBand2Freq, 0.25f, 0), 0.25f);
    EXPECT_EQ(dsp->SetParameter(CFx007Dsp::kBand2Freq, std::numeric_limits<float>::quiet_NaN(), 0), 0.25f);
    EXPECT_EQ(dsp->GetParameter(CFx007Dsp::kBand2Freq), 0.25f);
    EXPECT_EQ(dsp->SetParameter(CFx007Dsp::kBand4Type, std::numeric_limits<float>::quiet_NaN(), 0), 0.0f);
    EXPECT_EQ(dsp->GetParameter(CFx007Dsp::kBand4Gain + 1), 0.0f);
}

// The anti-denormal rounding of each band output is absolute (a grid of 2^-30). A section whose
// poles lie close to z = 1 (a low corner, above all at high rates) can therefore rest on a small
// constant after the impulse has died away, and a constant piles up in the DFT at and near 0 Hz.
// So DC is not a named frequency, and the bands not under test are flat at 1 kHz rather than at
// their defaults (band 1 at 80 Hz rests on about 3.5e-6 at 44.1 kHz).
TEST(FourBandEq, EveryBandTypeMatchesTheTextbookSectionAtNamedFrequencies)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (const BandCase& c : kBandCases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            auto dsp = MakeEffect<CFx007Dsp>(rate);
            ApplyOnlyBand(*dsp, c);
            const std::vector<float> h = UnitResponse(*dsp, rate, ImpulseFor(c.db));
            const Section s{c.kind, FreqOf(c.f), QOf(c.q), GainOf(c.db), rate};
            for (double f : s.NamedFrequencies())
                EXPECT_NEAR(MagnitudeDb(h, f, rate), s.Db(f), kToleranceDb) << "at " << f << " Hz";
        }
}

TEST(FourBandEq, CornersAboveTheRateAreHeldBelowNyquist)
{
    // Below 44.1 kHz the parameter range reaches past fs / 2: the band is computed at 0.49 fs.
    for (float rate : {8000.0f, 22050.0f, 32000.0f})
        for (Kind kind : {Kind::kLowShelf, Kind::kPeak, Kind::kHighShelf})
            for (float db : {12.0f, -12.0f})
            {
                const int band = kind == Kind::kHighShelf ? 3 : kind == Kind::kLowShelf ? 0 : 1;
                SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " band " << band + 1 << " at "
                                                << rate << " Hz, " << db << " dB");
                auto dsp = MakeEffect<CFx007Dsp>(rate);
                ApplyOnlyBand(*dsp, BandCase{"", band, kind, 20000.0f, 1.0f, db});
                const std::vector<float> h = UnitResponse(*dsp, rate, ImpulseFor(db));
                const Section s{kind, 0.49 * rate, QOf(1.0f), GainOf(db), rate};
                for (double f : s.NamedFrequencies())
                    EXPECT_NEAR(MagnitudeDb(h, f, rate), s.Db(f), kToleranceDb) << "at " << f << " Hz";
            }
}

TEST(FourBandEq, EveryBandStaysStableAtEveryRateUpToTheHighestCorner)
{
    // The poles of every section the effect runs, for the extremes of frequency, Q and gain of
    // every band type, lie inside the unit circle, with a margin far above float rounding.
    double worst = 0.0;
    for (float rate : {8000.0f, 11025.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        auto dsp = MakeEffect<CFx007Dsp>(rate);
        for (Kind kind : {Kind::kLowShelf, Kind::kPeak, Kind::kHighShelf})
            for (float f : {20.0f, 1000.0f, 20000.0f})
                for (float q : {0.5f, 10.0f})
                    for (float db : {-18.0f, 18.0f})
                    {
                        const int band = kind == Kind::kHighShelf ? 3 : kind == Kind::kLowShelf ? 0 : 2;
                        ApplyBand(*dsp, BandCase{"", band, kind, f, q, db});
                        const FilterCoefs& c = dsp->GetDisplayCoefs().band[band];
                        // Roots of z^2 - a1 z - a2.
                        const double a1 = c.a1, a2 = c.a2;
                        const std::complex<double> d = std::sqrt(std::complex<double>(a1 * a1 + 4.0 * a2, 0.0));
                        const double radius = std::max(std::abs((a1 + d) / 2.0), std::abs((a1 - d) / 2.0));
                        worst = std::max(worst, radius);
                        EXPECT_LT(radius, 1.0 - 1e-5) << "kind " << static_cast<int>(kind) << ", " << f << " Hz, Q "
                                                      << q << ", " << db << " dB at " << rate << " Hz";
                    }
    }
    RecordProperty("WorstPoleRadius", std::to_string(worst));
}

TEST(FourBandEq, ZModMovesBand2GainWithinPlusMinus18Decibels)
{
    const float rate = 48000.0f;
    const struct
    {
        const char* name;
        float source, amount, value, gainDb, expectedDb;
    } cases[] = {
        {"source Off: band 2's own gain", 0.0f, 1.0f, 1.0f, 6.0f, 6.0f},
        {"+18 dB depth at full value, limited", 0.5f, 1.0f, 1.0f, 6.0f, 18.0f},
        {"-18 dB depth at full value", 0.5f, 0.0f, 1.0f, 6.0f, -12.0f},
        {"-18 dB depth below -6 dB, limited", 0.5f, 0.0f, 1.0f, -6.0f, -18.0f},
        {"+9 dB depth at value -0.5", 0.5f, 0.75f, 0.25f, 6.0f, 1.5f},
        {"no depth", 0.5f, 0.5f, 1.0f, 6.0f, 6.0f},
    };
    for (const auto& c : cases)
        for (bool gainFirst : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.name << (gainFirst ? ", gain set first" : ", gain set last"));
            auto dsp = MakeEffect<CFx007Dsp>(rate);
            if (gainFirst)
                dsp->SetParameter(CFx007Dsp::kBand2Gain, GainValue(c.gainDb), 0);
            dsp->SetParameter(ZModSourceParam(0), c.source, 0);
            dsp->SetParameter(ZModAmountParam(0), c.amount, 0);
            dsp->SetParameter(ZModValueParam(0), c.value, 0);
            if (!gainFirst)
                dsp->SetParameter(CFx007Dsp::kBand2Gain, GainValue(c.gainDb), 0);
            const std::vector<float> h = UnitResponse(*dsp, rate, ImpulseFor(c.expectedDb));
            EXPECT_NEAR(MagnitudeDb(h, FreqOf(1000.0f), rate), c.expectedDb, kToleranceDb);
        }

    // The slot's amount and value touch band 2 only.
    auto dsp = MakeEffect<CFx007Dsp>(rate);
    dsp->SetParameter(CFx007Dsp::kBand1Type, 1.0f, 0);
    dsp->SetParameter(CFx007Dsp::kBand1Gain, GainValue(4.0f), 0);
    dsp->SetParameter(CFx007Dsp::kBand3Gain, GainValue(-5.0f), 0);
    dsp->SetParameter(CFx007Dsp::kBand4Gain, GainValue(7.0f), 0);
    const EqDisplayCoefs before = dsp->GetDisplayCoefs();
    dsp->SetParameter(ZModAmountParam(0), 0.9f, 0);
    dsp->SetParameter(ZModValueParam(0), 0.8f, 0);
    const EqDisplayCoefs after = dsp->GetDisplayCoefs();
    for (int n : {0, 2, 3})
        EXPECT_EQ(std::memcmp(&before.band[n], &after.band[n], sizeof(FilterCoefs)), 0) << "band " << n + 1;
    EXPECT_NE(std::memcmp(&before.band[1], &after.band[1], sizeof(FilterCoefs)), 0);
}

TEST(FourBandEq, DisplayCopyIsTheCoefficientSetInUse)
{
    const float rate = 48000.0f;
    auto dsp = MakeEffect<CFx007Dsp>(rate);
    ExpectDisplayIsInUse(*dsp, "defaults");

    // A program of all four bands and a trim: the measured response is the trim times the product
    // of the four sections the display copy describes.
    const float trimDb = -3.0f;
    dsp->SetParameter(CFx007Dsp::kTrim, NormalizeRange(trimDb, -24.0f, 0.0f), 0);
    const BandCase program[] = {
        {"", 0, Kind::kLowShelf, 150.0f, 1.0f, -6.0f},
        {"", 1, Kind::kPeak, 900.0f, 3.0f, 7.0f},
        {"", 2, Kind::kPeak, 4000.0f, 0.8f, -10.0f},
        {"", 3, Kind::kHighShelf, 11000.0f, 1.0f, 4.0f},
    };
    for (const BandCase& c : program)
        ApplyBand(*dsp, c);
    dsp->SetParameter(ZModSourceParam(0), 0.5f, 0);
    dsp->SetParameter(ZModAmountParam(0), 0.8f, 0);
    dsp->SetParameter(ZModValueParam(0), 0.3f, 0);
    ExpectDisplayIsInUse(*dsp, "program");

    const EqDisplayCoefs shown = dsp->GetDisplayCoefs();
    const std::vector<float> h = UnitResponse(*dsp, rate, ImpulseFor(7.0f));
    const double trim = std::pow(10.0, DenormalizeRange(NormalizeRange(trimDb, -24.0f, 0.0f), -24.0f, 0.0f) / 20.0);
    for (double f : {50.0, 150.0, 900.0, 2000.0, 4000.0, 11000.0, 20000.0, 24000.0})
    {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * kPiD * f / rate);
        std::complex<double> product = trim;
        for (const FilterCoefs& s : shown.band)
        {
            const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
            product *= (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 - a1 * z1 - a2 * z1 * z1);
        }
        EXPECT_NEAR(MagnitudeDb(h, f, rate), 20.0 * std::log10(std::abs(product)), kToleranceDb) << "at " << f << " Hz";
    }

    // Every path that changes a band keeps the copies equal: rate, type, frequency, Q, gain, the
    // ZMod slot, and updates at sample offsets inside and past the block.
    dsp->SetSampleRate(96000.0f);
    ExpectDisplayIsInUse(*dsp, "rate change");
    const struct
    {
        int index;
        float value;
        int32_t offset;
    } changes[] = {{CFx007Dsp::kBand1Type, 0.0f, 0}, {CFx007Dsp::kBand4Type, 0.0f, 0}, {CFx007Dsp::kBand2Freq, 0.9f, 0},
        {CFx007Dsp::kBand3Q, 0.0f, 0}, {CFx007Dsp::kBand4Gain, 0.1f, 0}, {ZModValueParam(0), 0.95f, 0},
        {ZModAmountParam(0), 0.1f, 0}, {ZModSourceParam(0), 0.0f, 0}, {CFx007Dsp::kBand3Freq, 0.2f, 100},
        {CFx007Dsp::kBand4Q, 0.7f, 300}, {CFx007Dsp::kBand2Gain, 1.0f, 5000}};
    for (const auto& c : changes)
    {
        dsp->SetParameter(c.index, c.value, c.offset);
        StereoBuffer in(256, 0.25f), out(256);
        dsp->ProcessReplacing(in.Channels(), out.Channels(), 256);
        dsp->ResetEventQueue();
        ExpectDisplayIsInUse(*dsp, "parameter " + std::to_string(c.index) + " at offset " + std::to_string(c.offset));
    }
}

TEST(FourBandEq, SilenceAfterABurstLeavesNoDenormalInAnyHistory)
{
    const float rate = 48000.0f;
    auto dsp = MakeEffect<CFx007Dsp>(rate);
    // Narrow, slow sections: the longest decays the parameters allow.
    for (int band = 0; band < kNumEqBands; ++band)
        ApplyBand(*dsp, BandCase{"", band, Kind::kPeak, 20.0f + 10.0f * band, 10.0f, band % 2 ? -18.0f : 18.0f});
    StereoBuffer in = response::StereoNoise(4096, 5, 0.1f), out(4096);
    dsp->ProcessReplacing(in.Channels(), out.Channels(), 4096);
    RunConstant(*dsp, 0.0f, 0.0f, 30 * 48000, 4096);
    // The anti-denormal rounding is absolute (a grid of 2^-30), so a slow section can rest on a
    // small non-zero value instead of decaying to zero; it is never a subnormal number.
    const EqRecord& rec = dsp->Record();
    for (int n = 0; n <= kNumEqBands; ++n)
        for (int lane = 0; lane < 2; ++lane)
            EXPECT_NE(std::fpclassify(rec.history[n][lane]), FP_SUBNORMAL) << "history " << n << " lane " << lane;
}

TEST(FourBandEq, SwitchingOntoABlockAnotherEffectUsedEqualsAFreshEffect)
{
    const float rate = 48000.0f;
    // The block first carries another effect's running state and a stale EQ record.
    auto previous = MakeEffect<CFx000Dsp>(rate);
    std::memset(previous->GetStateBlock()->effectArea, 0x5A, sizeof(EqRecord));
    RunConstant(*previous, 0.7f, -0.7f, 4096);

    auto eq = MakeEffect<CFx007Dsp>(rate);
    auto fresh = MakeEffect<CFx007Dsp>(rate);
    // What the plug-in does on an effect change: attach, re-initialise, rate, every parameter.
    eq->AttachStateBlock(previous->GetStateBlock());
    eq->Reinitialise();
    eq->SetSampleRate(rate);
    for (CFx007Dsp* dsp : {eq.get(), fresh.get()})
    {
        for (int i = 0; i < kNumParams; ++i)
            dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
        ApplyBand(*dsp, kBandCases[0]);
        ApplyBand(*dsp, kBandCases[7]);
        dsp->ClearState();
    }
    StereoBuffer in(2048), outA(2048), outB(2048);
    for (size_t i = 0; i < 2048; ++i)
        in.left[i] = in.right[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
    eq->ProcessReplacing(in.Channels(), outA.Channels(), 2048);
    fresh->ProcessReplacing(in.Channels(), outB.Channels(), 2048);
    EXPECT_EQ(FirstDifference(outA, outB), -1);
    // The output fades from the dry input to the effect without a jump.
    for (size_t i = 1; i < 2048; ++i)
        ASSERT_LT(std::fabs(outA.left[i] - outA.left[i - 1]), 0.05f) << "frame " << i;
}
