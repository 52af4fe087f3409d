// OverDrive/Hi.Gain + Wah: the parameter table and its texts, the ZMod targets, and the measured
// behaviour of each section. Linear sections are measured from impulse responses of the whole
// effect and compared with closed-form responses evaluated in double precision:
//   - with the Output Level at 0 the shaper is silent and the wet signal is the direct path
//     N x direct gain x (1 - 0.75 S_on) through the cabinet: linear in the input;
//   - the EQ sits behind the waveshaper, so it is measured as the ratio of two runs whose shaper
//     output is the same sequence (everything before the EQ is independent of the EQ).

#include "dsp/effects/CFx006Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "effects/EffectResponse.h"
#include "dsp/EffectParams.h"

using response::Display;
using response::Label;
using response::Name;

namespace
{
using Complex = std::complex<double>;
constexpr double kPi = kPiOf<double>;
constexpr float kImpulse = 0.5f;
constexpr size_t kResponseLength = 1u << 15;

// Normalised values of a few settings.
constexpr float kSrcOff = 0.0f;
constexpr float kSrcCC1 = 9.0f / 12.0f;
constexpr float kSrcCC2 = 10.0f / 12.0f;

struct Setting
{
    int index;
    float value;
};

std::unique_ptr<CFx006Dsp> Make(float rate, std::initializer_list<Setting> settings = {})
{
    auto dsp = MakeEffect<CFx006Dsp>(rate);
    for (const Setting& s : settings)
        dsp->SetParameter(s.index, s.value, 0);
    return dsp;
}

// Runs a mono input (both channels) through the effect in blocks; returns the left output.
std::vector<float> Play(CFx006Dsp& dsp, const std::vector<float>& input, size_t block = 256)
{
    std::vector<float> output(input.size());
    StereoBuffer in(block), out(block);
    for (size_t done = 0; done < input.size(); done += block)
    {
        const size_t n = std::min(block, input.size() - done);
        for (size_t i = 0; i < n; ++i)
            in.left[i] = in.right[i] = input[done + i];
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(in.Channels(), out.Channels(), static_cast<int32_t>(n));
        dsp.ResetEventQueue();
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(out.left[i], out.right[i]) << "the wet signal is mono";
            output[done + i] = out.left[i];
        }
    }
    return output;
}

// Silence long enough for every smoother to settle.
void Settle(CFx006Dsp& dsp, float seconds = 0.25f)
{
    Play(dsp, std::vector<float>(static_cast<size_t>(dsp.GetSampleRate() * seconds), 0.0f));
}

// The wet signal is mono: the left channel's response, once the smoothers settled.
std::vector<float> MonoResponse(CFx006Dsp& dsp, size_t length = kResponseLength)
{
    const StereoBuffer out = spectrum::ImpulseResponse(
        dsp, static_cast<size_t>(dsp.GetSampleRate() * 0.25f), kImpulse, kImpulse, length, 256);
    EXPECT_EQ(out.left, out.right) << "the wet signal is mono";
    return out.left;
}

// The response's spectrum at f, per unit of input impulse.
Complex Spectrum(const std::vector<float>& h, double f, double fs) { return spectrum::At(h, f, fs, kImpulse); }

double Db(Complex h) { return spectrum::Db(std::abs(h)); }

Complex ZInv(double f, double fs, int delay = 1) { return std::polar(1.0, -2.0 * kPi * f / fs * delay); }

// One-pole high-pass whose pole is the impulse-invariant image of the corner.
Complex HighPass(double f, double corner, double fs)
{
    const double a = std::exp(-2.0 * kPi * corner / fs);
    const Complex z = ZInv(f, fs);
    return (1.0 - z) / (1.0 - a * z);
}

// First-order bilinear low shelf of gain A at corner fc: (s + A k) / (s + k) for a boost, its
// mirror (s + k) / (s + k / A) for a cut, with k = tan(pi fc / fs).
Complex LowShelf(double f, double corner, double gainDb, double fs)
{
    const double a = std::pow(10.0, gainDb / 20.0);
    const double k = std::tan(kPi * corner / fs);
    const Complex s(0.0, std::tan(kPi * f / fs));
    return a >= 1.0 ? (s + a * k) / (s + k) : (s + k) / (s + k / a);
}

// Second-order peaking section: 1 + (A - 1) BP for a boost and 1 / (1 + (1 / A - 1) BP) for a cut,
// BP the bilinear band-pass of unity peak at f0 whose bandwidth is f0 / Q.
Complex Peak(double f, double centre, double q, double gainDb, double fs)
{
    const double a = std::pow(10.0, gainDb / 20.0);
    const double w0 = 2.0 * kPi * centre / fs;
    const double k = std::tan(w0 / (2.0 * q));
    const Complex z = ZInv(f, fs);
    const Complex bp = k * (1.0 - z * z) / ((1.0 + k) - 2.0 * std::cos(w0) * z + (1.0 - k) * z * z);
    return a >= 1.0 ? 1.0 + (a - 1.0) * bp : 1.0 / (1.0 + (1.0 / a - 1.0) * bp);
}

// The wah: an all-pass A(d) = (g0 - d) / (1 - g0 d) over d = z^-D inside a feedback of g1,
// V / H = (1 + g1) A / (1 + g1 d A), with g0 and g1 on their sweep lines.
Complex Wah(double f, double sweep, int delay, double fs)
{
    const double g0 = 0.03509521484375 * sweep + 0.963470458984375;
    const double g1 = -0.125946044921875 * sweep - 0.86773681640625;
    const Complex d = ZInv(f, fs, delay);
    const Complex allPass = (g0 - d) / (1.0 - g0 * d);
    return (1.0 + g1) * allPass / (1.0 + g1 * d * allPass);
}

struct CabinetSection
{
    double centre, q, gainDb;
};

// The four cabinet sections of a drive mode (gains 20 x the exponents of ten).
std::vector<CabinetSection> CabinetSections(bool hiGain)
{
    return {{2000.0, 3.2, -7.0}, {3200.0, 3.9, 12.0}, {5000.0, 2.2, hiGain ? 9.0 : 6.0},
        {11800.0, 1.2, hiGain ? -10.0 : -12.0}};
}

Complex Cabinet(double f, bool hiGain, double fs, double cornerLimit)
{
    Complex h(1.0, 0.0);
    for (const CabinetSection& s : CabinetSections(hiGain))
        h *= Peak(f, std::min(s.centre, cornerLimit), s.q, s.gainDb, fs);
    return h;
}

// The direct path alone: Output Level 0 silences the shaper; Direct Mix 0.25 is a gain of 1.
std::unique_ptr<CFx006Dsp> MakeDirect(float rate, bool wah, bool cabinet, std::initializer_list<Setting> more = {})
{
    auto dsp = Make(rate,
        {{CFx006Dsp::kOutputLevel, 0.0f}, {CFx006Dsp::kDirectMix, 0.25f}, {CFx006Dsp::kWah, wah ? 1.0f : 0.0f},
            {CFx006Dsp::kCabinet, cabinet ? 1.0f : 0.0f}});
    for (const Setting& s : more)
        dsp->SetParameter(s.index, s.value, 0);
    return dsp;
}

float SmootherValue(CFx006Dsp& dsp, int slot) { return dsp.GetStateBlock()->common.fxCurrent[slot]; }

// The target of effect smoother 0 (the wah switch), read back from its increment (1 - c) t + B.
float WahTarget(CFx006Dsp& dsp)
{
    const StateBlockCommon& cm = dsp.GetStateBlock()->common;
    const float b = dsp.GetStateBlock()->constants.bias[0];
    return std::round((cm.fxIncrement[0] - b) / (1.0f - cm.fxCoef[0]));
}

}  // namespace

// ---- Parameters --------------------------------------------------------------------------------

TEST(CFx006Dsp, OwnParameterTable)
{
    auto dsp = Make(48000.0f);
    response::ExpectParamTexts(*dsp,
        {
            {CFx006Dsp::kWah, "Wah", "", 0.0f, {{0.0f, "Off"}, {0.4999f, "Off"}, {0.5f, "On"}, {1.0f, "On"}}},
            {CFx006Dsp::kWahMode, "", "", 1.0f,
                {{0.0f, "Toggle"}, {0.4999f, "Toggle"}, {0.5f, "Momentary"}, {1.0f, "Momentary"}}},
            {CFx006Dsp::kSweepRange, "Wah Sweep Range", "", 0.0f,
                {{0.0f, "10.00"}, {0.25f, " 5.00"}, {0.5f, " 0.00"}, {0.75f, "- 5.00"}, {1.0f, "-10.00"}}},
            {CFx006Dsp::kDriveMode, "Drive Mode", "", 0.0f,
                {{0.0f, "Overdrive"}, {0.4999f, "Overdrive"}, {0.5f, "Hi-Gain"}, {1.0f, "Hi-Gain"}}},
            {CFx006Dsp::kDrive, "Drive", "", 49.0f / 99.0f,
                {{0.0f, "  1.0"}, {49.0f / 99.0f, " 50.0"}, {1.0f, "100.0"}}},
            {CFx006Dsp::kPreLowCut, "Pre Low Cut", "Hz", 0.5f,
                {{0.0f, "Thru"}, {0.001f, "  0.2"}, {0.5f, " 90.0"}, {1.0f, "180.0"}}},
            {CFx006Dsp::kOutputLevel, "Output Level", "", 0.2f, {{0.0f, " 0.00"}, {0.2f, "10.00"}, {1.0f, "50.00"}}},
            {CFx006Dsp::kLowCutoff, "Low Cutoff", "Hz", 80.0f / 19980.0f,
                {{0.0f, " 20.00"}, {80.0f / 19980.0f, "100.00"}, {980.0f / 19980.0f, " 1.00k"}, {1.0f, "20.00k"}}},
            {CFx006Dsp::kLowGain, "Low Gain", "dB", 30.0f / 36.0f,
                {{0.0f, "-18.0"}, {0.5f, "  0.0"}, {30.0f / 36.0f, "+12.0"}, {1.0f, "+18.0"}}},
            {CFx006Dsp::kMid1Cutoff, "Mid 1 Cutoff", "Hz", 3380.0f / 19980.0f, {{3380.0f / 19980.0f, " 3.40k"}}},
            {CFx006Dsp::kMid1Q, "Mid 1 Q", "", 5.0f / 60.0f,
                {{0.0f, " 0.5"}, {5.0f / 60.0f, " 1.0"}, {25.0f / 60.0f, " 3.0"}, {1.0f, "10.0"}}},
            {CFx006Dsp::kMid1Gain, "Mid 1 Gain", "dB", 21.0f / 36.0f, {{21.0f / 36.0f, "+ 3.0"}}},
            {CFx006Dsp::kMid2Cutoff, "Mid 2 Cutoff", "Hz", 10980.0f / 19980.0f, {{10980.0f / 19980.0f, "11.00k"}}},
            {CFx006Dsp::kMid2Q, "Mid 2 Q", "", 35.0f / 60.0f, {{35.0f / 60.0f, " 5.0"}}},
            {CFx006Dsp::kMid2Gain, "Mid 2 Gain", "dB", 5.0f / 36.0f, {{5.0f / 36.0f, "-13.0"}}},
            {CFx006Dsp::kDirectMix, "Direct Mix", "", 0.0f, {{0.0f, " 0.00"}, {0.25f, "12.50"}, {1.0f, "50.00"}}},
            {CFx006Dsp::kCabinet, "Cabinet", "", 1.0f, {{0.0f, "Off"}, {0.5f, "On"}, {1.0f, "On"}}},
        });
    for (int index : {CFx006Dsp::kCabinet + 1, kNumParams - 1})
    {
        EXPECT_EQ(Name(*dsp, index), "");
        EXPECT_EQ(Label(*dsp, index), "");
        EXPECT_EQ(Display(*dsp, index, 0.5f), "");
        EXPECT_EQ(dsp->GetParameterDefault(index), 0.0f);
    }
}

TEST(CFx006Dsp, StoredValuesAndQuantisedSwitches)
{
    auto dsp = Make(48000.0f);
    response::ExpectStoredValues(*dsp,
        {
            {CFx006Dsp::kWah, 0.4999f, 0.0f},
            {CFx006Dsp::kWah, 0.5f, 1.0f},
            {CFx006Dsp::kWah, 1.0f, 1.0f},
            {CFx006Dsp::kWahMode, 0.4999f, 0.0f},
            {CFx006Dsp::kWahMode, 0.5f, 1.0f},
            {CFx006Dsp::kDriveMode, 0.7f, 1.0f},
            {CFx006Dsp::kDriveMode, 0.2f, 0.0f},
            {CFx006Dsp::kCabinet, 0.5f, 1.0f},
            {CFx006Dsp::kCabinet, 0.49f, 0.0f},
            {CFx006Dsp::kDrive, 0.3f, 0.3f},
            {CFx006Dsp::kSweepRange, 0.8f, 0.8f},
            {CFx006Dsp::kMid2Cutoff, 0.25f, 0.25f},
            {ZModSourceParam(1), 0.5f, 0.5f},
            {ZModSourceParam(0), 0.55f, 7.0f / 12.0f},
        },
        kFirstEffectParam);
    // A NaN is refused: the parameter keeps its value, and the stored value says so.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(dsp->SetParameter(CFx006Dsp::kDrive, nan, 0), 0.3f);
    EXPECT_EQ(dsp->GetParameter(CFx006Dsp::kDrive), 0.3f);
    EXPECT_EQ(dsp->SetParameter(CFx006Dsp::kDriveMode, nan, 0), 0.0f);
    EXPECT_EQ(dsp->GetParameter(CFx006Dsp::kDriveMode), 0.2f);
    EXPECT_EQ(dsp->GetParameter(CFx006Dsp::kCabinet + 1), 0.0f);
    EXPECT_EQ(dsp->SetParameter(CFx006Dsp::kCabinet + 2, 0.3f, 0), 0.3f);
}

TEST(CFx006Dsp, ZModSlotsNamesAndTexts)
{
    auto dsp = Make(48000.0f);
    response::ExpectNames(*dsp,
        {{ZModValueParam(0), "ZMod:Wah"}, {ZModValueParam(1), "ZMod:Wah Sweep Range"},
            {ZModValueParam(2), "ZMod:Output Level"}, {ZModValueParam(3), ""}, {kParamDryWet, "Dry/Wet"}});
    // Slot 1 listens to CC2 from the start; the others are Off.
    EXPECT_FLOAT_EQ(dsp->GetParameterDefault(ZModSourceParam(1)), 10.0f / 12.0f);
    EXPECT_EQ(ValueToStep(dsp->GetParameterDefault(ZModSourceParam(1)), 13, 0), 10);
    EXPECT_EQ(dsp->GetParameterDefault(ZModSourceParam(0)), 0.0f);
    EXPECT_EQ(dsp->GetParameterDefault(ZModAmountParam(2)), 0.5f);
    EXPECT_EQ(Display(*dsp, ZModSourceParam(1), dsp->GetParameterDefault(ZModSourceParam(1))), "CC2");
    // The wah slots use no amount; slot 2's amount is the level offset range.
    response::ExpectDisplays(*dsp,
        {{ZModAmountParam(0), 0.3f, "(N/A)"}, {ZModAmountParam(1), 0.9f, "(N/A)"}, {ZModAmountParam(2), 0.0f, "- 50.0"},
            {ZModAmountParam(2), 0.5f, "   0.0"}, {ZModAmountParam(2), 1.0f, "+ 50.0"}});
    EXPECT_EQ(Label(*dsp, ZModAmountParam(2)), "");
    EXPECT_EQ(Display(*dsp, ZModAmountParam(3), 1.0f), "+100.0") << "slot 3 keeps the common amount text";
}

// ---- Wah switch and sweep ----------------------------------------------------------------------

TEST(CFx006Dsp, WahSwitchByParameterLevelFollowingAndToggling)
{
    struct Step
    {
        int index;
        float value;
        float wah;  // expected switch target after the step
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"source Off: the Wah parameter alone",
            {{CFx006Dsp::kWah, 1.0f, 1.0f}, {ZModValueParam(0), 0.0f, 1.0f}, {ZModValueParam(0), 1.0f, 1.0f},
                {CFx006Dsp::kWah, 0.0f, 0.0f}, {CFx006Dsp::kWah, 0.4f, 0.0f}}},
        {"level following: on from a bipolar value of 0.5 (value 0.75)",
            {{ZModSourceParam(0), kSrcCC1, 0.0f}, {CFx006Dsp::kWah, 1.0f, 0.0f}, {ZModValueParam(0), 0.75f, 1.0f},
                {ZModValueParam(0), 0.7499f, 0.0f}, {ZModValueParam(0), 1.0f, 1.0f}, {ZModValueParam(0), 0.2f, 0.0f},
                {CFx006Dsp::kWah, 1.0f, 0.0f}}},
        {"toggling: each rise to 0.5 or more flips the wah",
            {{CFx006Dsp::kWahMode, 0.0f, 0.0f}, {ZModSourceParam(0), kSrcCC1, 0.0f}, {ZModValueParam(0), 0.9f, 1.0f},
                {ZModValueParam(0), 1.0f, 1.0f}, {ZModValueParam(0), 0.6f, 1.0f}, {ZModValueParam(0), 0.8f, 0.0f},
                {ZModValueParam(0), 0.75f, 0.0f}, {CFx006Dsp::kWah, 1.0f, 0.0f}, {ZModValueParam(0), 0.5f, 0.0f},
                {ZModValueParam(0), 0.75f, 1.0f}, {CFx006Dsp::kWahMode, 0.0f, 1.0f}, {ZModValueParam(0), 0.74f, 1.0f}}},
        {"switching the source off returns to the Wah parameter",
            {{CFx006Dsp::kWah, 1.0f, 1.0f}, {ZModSourceParam(0), kSrcCC1, 0.0f}, {ZModSourceParam(0), kSrcOff, 1.0f}}},
    };
    for (const Sequence& seq : sequences)
    {
        SCOPED_TRACE(seq.name);
        auto dsp = Make(48000.0f);
        int n = 0;
        for (const Step& s : seq.steps)
        {
            dsp->SetParameter(s.index, s.value, 0);
            EXPECT_EQ(WahTarget(*dsp), s.wah) << "step " << n++ << ": " << s.index << " = " << s.value;
        }
    }
}

TEST(CFx006Dsp, WahAndLevelGlideOverTwentyFiveMilliseconds)
{
    auto dsp = Make(48000.0f, {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kOutputLevel, 1.0f}});
    const float c = dsp->GetStateBlock()->common.fxCoef[0];
    Play(*dsp, std::vector<float>(1, 0.0f));
    EXPECT_NEAR(SmootherValue(*dsp, 0), 1.0f - c, 1e-6f) << "one step of the smoother";
    EXPECT_NEAR(SmootherValue(*dsp, 2), 2.0f * (1.0f - c), 1e-6f);
    Play(*dsp, std::vector<float>(1199, 0.0f));
    // 2^-23 of the step is left after 25 ms; the float steps settle a few 1e-6 from the target.
    EXPECT_NEAR(SmootherValue(*dsp, 0), 1.0f, 5e-6f);
    EXPECT_NEAR(SmootherValue(*dsp, 2), 2.0f, 1e-5f);
}

TEST(CFx006Dsp, SweepLawPlacesTheWahResonance)
{
    struct Case
    {
        float range;   // Wah Sweep Range
        float source;  // ZMod slot 1's source
        float value;   // and its value
        double sweep;
    };
    const Case cases[] = {
        {0.0f, kSrcOff, 0.5f, 0.0},      // r = -1, no source: the default, 0
        {1.0f, kSrcOff, 0.5f, 1.0},      // r = +1, no source: 1
        {0.25f, kSrcCC2, 0.5f, 1.0},     // r = -0.5 at bipolar 0: 1
        {0.25f, kSrcCC2, 1.0f, 0.5},     // r = -0.5 at bipolar +1: 1 + r
        {0.25f, kSrcCC2, 0.0f, 0.5},     // ... and at -1
        {0.0f, kSrcCC2, 0.75f, 0.75},    // r = -1 at bipolar 0.5: b^2 r + 1
        {0.75f, kSrcCC2, 0.5f, 0.0},     // r = +0.5 at bipolar 0: 0
        {0.75f, kSrcCC2, 0.0f, 0.0},     // ... and below 0: limited to 0
        {0.75f, kSrcCC2, 0.75f, 0.375},  // r = +0.5 at bipolar 0.5: (2b - b^2) r
    };
    const float fs = 48000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " source " << c.source << " value " << c.value);
        const std::initializer_list<Setting> sweep = {
            {CFx006Dsp::kSweepRange, c.range}, {ZModSourceParam(1), c.source}, {ZModValueParam(1), c.value}};
        auto on = MakeDirect(fs, true, false, sweep);
        auto off = MakeDirect(fs, false, false, sweep);
        const std::vector<float> hOn = MonoResponse(*on);
        const std::vector<float> hOff = MonoResponse(*off);
        EXPECT_NEAR(SmootherValue(*on, 1), c.sweep, 5e-6);

        // The resonance from the closed form, then the response around it.
        double peak = 50.0;
        for (double f = 50.0; f < 8000.0; f += 5.0)
            if (std::abs(Wah(f, c.sweep, 1, fs)) > std::abs(Wah(peak, c.sweep, 1, fs)))
                peak = f;
        for (double f : {peak, peak / 2.0, peak * 2.0, 150.0, 1000.0, 3000.0})
        {
            const Complex measured = Spectrum(hOn, f, fs) / Spectrum(hOff, f, fs);
            EXPECT_NEAR(Db(measured), Db(Wah(f, c.sweep, 1, fs)), 0.02) << f << " Hz (resonance " << peak << " Hz)";
        }
    }
}

TEST(CFx006Dsp, WahDelayGrowsWithTheRate)
{
    const struct
    {
        float rate;
        int delay;
    } cases[] = {{8000.0f, 1}, {44100.0f, 1}, {71999.0f, 1}, {72000.0f, 2}, {96000.0f, 2}, {119999.0f, 2},
        {120000.0f, 3}, {167999.0f, 3}, {168000.0f, 4}, {192000.0f, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // The default sweep range and no sweep source: sweep 0.
        auto on = MakeDirect(c.rate, true, false, {{ZModSourceParam(1), kSrcOff}});
        auto off = MakeDirect(c.rate, false, false, {{ZModSourceParam(1), kSrcOff}});
        const std::vector<float> hOn = MonoResponse(*on);
        const std::vector<float> hOff = MonoResponse(*off);
        for (double f : {150.0, 700.0, 2000.0, 3000.0})
        {
            if (f >= c.rate / 2.0)
                continue;
            const Complex measured = Spectrum(hOn, f, c.rate) / Spectrum(hOff, f, c.rate);
            EXPECT_NEAR(Db(measured), Db(Wah(f, 0.0, c.delay, c.rate)), 0.02) << f << " Hz";
        }
    }
    // Moving an effect to another rate moves its delay too.
    auto moved = MakeDirect(48000.0f, true, false, {{ZModSourceParam(1), kSrcOff}});
    moved->SetSampleRate(192000.0f);
    auto off = MakeDirect(192000.0f, false, false, {{ZModSourceParam(1), kSrcOff}});
    const Complex measured =
        Spectrum(MonoResponse(*moved), 2000.0, 192000.0) / Spectrum(MonoResponse(*off), 2000.0, 192000.0);
    EXPECT_NEAR(Db(measured), Db(Wah(2000.0, 0.0, 4, 192000.0)), 0.02);
}

// ---- Pre low cut, drive and level --------------------------------------------------------------

TEST(CFx006Dsp, PreLowCutIsAOnePoleHighPass)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
    {
        for (float setting : {0.5f, 1.0f, 0.25f})
        {
            const double corner = 180.0 * setting;
            SCOPED_TRACE(testing::Message() << fs << " Hz, corner " << corner);
            auto dsp = MakeDirect(fs, false, false, {{CFx006Dsp::kPreLowCut, setting}});
            const std::vector<float> h = MonoResponse(*dsp);
            // The direct path: N = h / 4, direct gain 1.
            for (double f : {corner / 2.0, corner, corner * 3.0, 1000.0, 10000.0})
                EXPECT_NEAR(Db(Spectrum(h, f, fs)), Db(0.25 * HighPass(f, corner, fs)), 0.01) << f << " Hz";
        }
    }
}

TEST(CFx006Dsp, PreLowCutThruStillRemovesDc)
{
    // At 0 ("Thru") the corner is 0.234 Hz: a step decays with a time constant of 0.68 s.
    const float fs = 48000.0f;
    auto dsp = MakeDirect(fs, false, false, {{CFx006Dsp::kPreLowCut, 0.0f}});
    Settle(*dsp);
    const std::vector<float> y = Play(*dsp, std::vector<float>(static_cast<size_t>(fs) * 3, 0.5f));
    const double start = y[0];
    EXPECT_NEAR(start, 0.25 * 0.5, 1e-5);
    EXPECT_NEAR(y[static_cast<size_t>(fs)] / start, std::exp(-2.0 * kPi * 0.234), 1e-4);
    EXPECT_NEAR(y[3 * static_cast<size_t>(fs) - 1] / start, std::exp(-2.0 * kPi * 0.234 * 3.0), 1e-4);
}

// A full-scale 1 kHz square wave drives the clipper to its rails: behind the shaper the wet signal
// is a square of amplitude x (1 - x)^2 times the level, x the mode's shaper scale.
double ClippedAmplitude(CFx006Dsp& dsp)
{
    Settle(dsp);
    std::vector<float> x(9600);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i / 24) % 2 ? -0.9f : 0.9f;
    const std::vector<float> y = Play(dsp, x);
    double peak = 0.0;
    for (size_t i = 4800; i < y.size(); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(y[i])));
    return peak;
}

// EQ flat, cabinet and direct mix off: the wet signal is the shaper output.
std::unique_ptr<CFx006Dsp> MakeDrive(float rate, std::initializer_list<Setting> more)
{
    auto dsp = Make(rate,
        {{CFx006Dsp::kLowGain, 0.5f}, {CFx006Dsp::kMid1Gain, 0.5f}, {CFx006Dsp::kMid2Gain, 0.5f},
            {CFx006Dsp::kCabinet, 0.0f}, {CFx006Dsp::kDirectMix, 0.0f}});
    for (const Setting& s : more)
        dsp->SetParameter(s.index, s.value, 0);
    return dsp;
}

TEST(CFx006Dsp, DriveModesSetTheShaperScaleAndTheDriveGain)
{
    const double od = 0.2249755859375, hg = 0.3599853515625;
    auto overdrive = MakeDrive(48000.0f, {{CFx006Dsp::kDriveMode, 0.0f}});
    auto hiGain = MakeDrive(48000.0f, {{CFx006Dsp::kDriveMode, 1.0f}});
    EXPECT_NEAR(ClippedAmplitude(*overdrive), 0.4 * od * (1.0 - od) * (1.0 - od), 2e-6);
    EXPECT_NEAR(ClippedAmplitude(*hiGain), 0.4 * hg * (1.0 - hg) * (1.0 - hg), 2e-6);

    // Below the clipper the gain is 256 or 1024 times the drive; the waveshaper, nearly linear for
    // small signals, adds the ratio of the scales. The drive runs from 0.01 to 1.
    for (float drive : {0.0f, 1.0f / 99.0f, 0.5f})
    {
        SCOPED_TRACE(drive);
        auto small = MakeDrive(48000.0f, {{CFx006Dsp::kDriveMode, 0.0f}, {CFx006Dsp::kDrive, drive}});
        auto large = MakeDrive(48000.0f, {{CFx006Dsp::kDriveMode, 1.0f}, {CFx006Dsp::kDrive, drive}});
        // Small enough for x (1 - |x|)^2 to stay within 2e-4 of x in Hi-Gain.
        const float amplitude = 1e-4f / (drive * 99.0f + 1.0f);
        auto response = [amplitude](CFx006Dsp& dsp)
        {
            Settle(dsp);
            std::vector<float> x(16, 0.0f);
            x[0] = amplitude;
            return Play(dsp, x);
        };
        const std::vector<float> a = response(*small);
        const std::vector<float> b = response(*large);
        // The first sample through the shaper: its tail is too small to measure against the
        // flush step of the EQ sections.
        EXPECT_NEAR(b[1] / a[1], 4.0 * hg / od, 4e-3);
        // Gain into the clipper 2.56 x (1 + 99 drive), into the shaper one frame later, then
        // the flat EQ: the first output is zero, the second carries the drive.
        EXPECT_EQ(a[0], 0.0f);
        const double expected = 0.4 * od * 0.25 * amplitude * 2.56 * (drive * 99.0 + 1.0);
        EXPECT_NEAR(a[1], expected, expected * 1e-3);
    }
}

TEST(CFx006Dsp, OutputLevelAndItsZModOffset)
{
    const double od = 0.2249755859375;
    const double shaper = od * (1.0 - od) * (1.0 - od);
    const struct
    {
        float level, source, amount, value;
        double expected;
    } cases[] = {
        {0.2f, kSrcOff, 0.5f, 0.5f, 0.4},    // the default level 10
        {1.0f, kSrcOff, 1.0f, 1.0f, 2.0},    // level 50, no source: 0.04 x 50
        {1.0f, kSrcCC1, 1.0f, 1.0f, 2.0},    // 0.04 x (50 + 50) limited to 2
        {0.2f, kSrcCC1, 0.0f, 1.0f, 0.0},    // 0.04 x (-50 + 10) limited to 0
        {0.2f, kSrcCC1, 1.0f, 0.25f, 0.0},   // 0.04 x (50 x -0.5 + 10) limited to 0
        {0.5f, kSrcCC1, 0.75f, 0.75f, 1.5},  // 0.04 x (25 x 0.5 + 25)
        {0.5f, kSrcCC1, 0.25f, 0.75f, 0.5},  // 0.04 x (-25 x 0.5 + 25)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " amount " << c.amount << " value " << c.value);
        auto dsp = MakeDrive(48000.0f,
            {{CFx006Dsp::kOutputLevel, c.level}, {ZModSourceParam(2), c.source}, {ZModAmountParam(2), c.amount},
                {ZModValueParam(2), c.value}});
        EXPECT_NEAR(ClippedAmplitude(*dsp), c.expected * shaper, 4e-6);
    }
}

// ---- Cabinet and EQ ------------------------------------------------------------------------------

TEST(CFx006Dsp, CabinetIsFourPeakingSectionsThatFollowTheDriveMode)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
    {
        for (bool hiGain : {false, true})
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, " << (hiGain ? "Hi-Gain" : "Overdrive"));
            const float mode = hiGain ? 1.0f : 0.0f;
            auto on = MakeDirect(fs, false, true, {{CFx006Dsp::kDriveMode, mode}});
            auto off = MakeDirect(fs, false, false, {{CFx006Dsp::kDriveMode, mode}});
            const std::vector<float> hOn = MonoResponse(*on);
            const std::vector<float> hOff = MonoResponse(*off);
            for (double f : {300.0, 2000.0, 2600.0, 3200.0, 5000.0, 8000.0, 11800.0, 16000.0})
            {
                const Complex measured = Spectrum(hOn, f, fs) / Spectrum(hOff, f, fs);
                EXPECT_NEAR(Db(measured), Db(Cabinet(f, hiGain, fs, 1e9)), 0.01) << f << " Hz";
            }
        }
    }
}

TEST(CFx006Dsp, FilterCornersStayBelowHalfTheRateAtLowRates)
{
    // 0.49 x 8 kHz = 3920 Hz holds the cabinet's 5 and 11.8 kHz sections and the EQ corners at
    // 20 kHz; at 22.05 kHz only 11.8 kHz moves (to 10804.5 Hz).
    for (float fs : {8000.0f, 22050.0f})
    {
        SCOPED_TRACE(fs);
        const double limit = 0.49 * fs;
        auto on = MakeDirect(fs, false, true);
        auto off = MakeDirect(fs, false, false);
        const std::vector<float> hOn = MonoResponse(*on);
        const std::vector<float> hOff = MonoResponse(*off);
        for (double f : {500.0, 2000.0, 3200.0, 3800.0})
        {
            const Complex measured = Spectrum(hOn, f, fs) / Spectrum(hOff, f, fs);
            EXPECT_NEAR(Db(measured), Db(Cabinet(f, false, fs, limit)), 0.02) << f << " Hz";
        }

        // Every EQ corner at 20 kHz, the shelf cut deepest: the bands stay stable and the
        // display copy is the clamped design.
        auto eq = Make(fs,
            {{CFx006Dsp::kLowCutoff, 1.0f}, {CFx006Dsp::kLowGain, 0.0f}, {CFx006Dsp::kMid1Cutoff, 1.0f},
                {CFx006Dsp::kMid1Q, 1.0f}, {CFx006Dsp::kMid1Gain, 1.0f}, {CFx006Dsp::kMid2Cutoff, 1.0f},
                {CFx006Dsp::kMid2Q, 0.0f}, {CFx006Dsp::kMid2Gain, 0.0f}});
        for (int band = 0; band < CFx006Dsp::kNumEqBands; ++band)
        {
            const FilterCoefs c = eq->GetEqDisplayCoefs(band);
            // Poles of 1 - a1 z^-1 - a2 z^-2 inside the unit circle.
            EXPECT_LT(std::fabs(c.a2), 1.0f) << "band " << band;
            EXPECT_LT(std::fabs(c.a1), 1.0f - c.a2) << "band " << band;
        }
        std::vector<float> noise(static_cast<size_t>(fs));
        uint32_t seed = 1;
        for (float& v : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-31f;
        }
        const std::vector<float> loud = Play(*eq, noise);
        const std::vector<float> tail = Play(*eq, std::vector<float>(static_cast<size_t>(fs) * 2, 0.0f));
        float last = 0.0f;
        for (size_t i = tail.size() / 2; i < tail.size(); ++i)
            last = std::max(last, std::fabs(tail[i]));
        EXPECT_LT(last, 1e-3f) << "the EQ rings down (an unstable band would sit at the output clip)";
    }
}

struct EqSetting
{
    float lowCutoff, lowGain, mid1Cutoff, mid1Q, mid1Gain, mid2Cutoff, mid2Q, mid2Gain;  // physical
};

Complex EqResponse(double f, const EqSetting& s, double fs)
{
    auto q = [](double x) { return x < 25.0 ? 0.1 * x + 0.5 : 0.2 * x - 2.0; };
    return LowShelf(f, s.lowCutoff, s.lowGain, fs) * Peak(f, s.mid1Cutoff, q(s.mid1Q), s.mid1Gain, fs) *
        Peak(f, s.mid2Cutoff, q(s.mid2Q), s.mid2Gain, fs);
}

// The engine's difference equation over the display copy, from an impulse.
std::vector<float> DisplayCopyResponse(CFx006Dsp& dsp)
{
    std::vector<float> h(kResponseLength, 0.0f);
    h[0] = kImpulse;
    for (int band = 0; band < CFx006Dsp::kNumEqBands; ++band)
        RunSection(dsp.GetEqDisplayCoefs(band), h);
    return h;
}

TEST(CFx006Dsp, EqIsALowShelfAndTwoPeakingBands)
{
    const EqSetting settings[] = {
        {100.0f, 12.0f, 3400.0f, 5.0f, 3.0f, 11000.0f, 35.0f, -13.0f},  // the defaults
        {400.0f, -9.0f, 1000.0f, 25.0f, 18.0f, 6000.0f, 60.0f, -18.0f},
        {2000.0f, 18.0f, 250.0f, 0.0f, -18.0f, 15000.0f, 10.0f, 6.0f},
    };
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
    {
        for (const EqSetting& s : settings)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, low " << s.lowCutoff << " Hz " << s.lowGain << " dB");
            auto eq = MakeDrive(fs,
                {{CFx006Dsp::kLowCutoff, NormalizeRange(s.lowCutoff, 20.0f, 20000.0f)},
                    {CFx006Dsp::kLowGain, NormalizeRange(s.lowGain, -18.0f, 18.0f)},
                    {CFx006Dsp::kMid1Cutoff, NormalizeRange(s.mid1Cutoff, 20.0f, 20000.0f)},
                    {CFx006Dsp::kMid1Q, NormalizeRange(s.mid1Q, 0.0f, 60.0f)},
                    {CFx006Dsp::kMid1Gain, NormalizeRange(s.mid1Gain, -18.0f, 18.0f)},
                    {CFx006Dsp::kMid2Cutoff, NormalizeRange(s.mid2Cutoff, 20.0f, 20000.0f)},
                    {CFx006Dsp::kMid2Q, NormalizeRange(s.mid2Q, 0.0f, 60.0f)},
                    {CFx006Dsp::kMid2Gain, NormalizeRange(s.mid2Gain, -18.0f, 18.0f)},
                    {CFx006Dsp::kOutputLevel, 0.1f}});
            auto flat = MakeDrive(fs, {{CFx006Dsp::kOutputLevel, 0.1f}});
            const std::vector<float> hEq = MonoResponse(*eq);
            const std::vector<float> hFlat = MonoResponse(*flat);
            const std::vector<float> hDisplay = DisplayCopyResponse(*eq);
            for (float v : hEq)
                ASSERT_LT(std::fabs(v), 1.0f) << "the output clip would bend the measurement";
            const double named[] = {s.lowCutoff, s.mid1Cutoff, s.mid2Cutoff, 30.0, 1000.0, 5000.0, 18000.0};
            for (double f : named)
            {
                const Complex inUse = Spectrum(hEq, f, fs) / Spectrum(hFlat, f, fs);
                EXPECT_NEAR(Db(inUse), Db(EqResponse(f, s, fs)), 0.01) << f << " Hz";
                // The running sections round to the flush step; the display copy is run without.
                EXPECT_NEAR(Db(Spectrum(hDisplay, f, fs)), Db(inUse), 0.005) << f << " Hz: display copy";
            }
        }
    }
    // A rate change redraws the display copy for the new rate.
    auto moved = Make(44100.0f, {{CFx006Dsp::kMid1Cutoff, 0.6f}, {CFx006Dsp::kMid1Q, 0.3f}});
    moved->SetSampleRate(96000.0f);
    auto fresh = Make(96000.0f, {{CFx006Dsp::kMid1Cutoff, 0.6f}, {CFx006Dsp::kMid1Q, 0.3f}});
    for (int band = 0; band < CFx006Dsp::kNumEqBands; ++band)
    {
        const FilterCoefs a = moved->GetEqDisplayCoefs(band), b = fresh->GetEqDisplayCoefs(band);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "band " << band;
    }

    auto dsp = Make(48000.0f);
    for (int band : {-1, 3})
    {
        const FilterCoefs c = dsp->GetEqDisplayCoefs(band);
        EXPECT_EQ(c.b0, 0.0f);
        EXPECT_EQ(c.a1, 0.0f);
    }
    EXPECT_EQ(dsp->GetEqDisplayCoefs(0).b2, 0.0f) << "the shelf is first order";
    EXPECT_EQ(dsp->GetEqDisplayCoefs(0).a2, 0.0f);
}

TEST(CFx006Dsp, EqBandGainsAtTheirCentres)
{
    // Each band alone: the shelf reaches its gain at DC, a peaking band at its centre.
    const float fs = 48000.0f;
    for (float gain : {-18.0f, -6.0f, 6.0f, 18.0f})
    {
        SCOPED_TRACE(gain);
        const float g = NormalizeRange(gain, -18.0f, 18.0f);
        auto flat = MakeDrive(fs, {{CFx006Dsp::kOutputLevel, 0.1f}});
        const std::vector<float> hFlat = MonoResponse(*flat);
        const struct
        {
            int gainIndex;
            double at;
        } bands[] = {{CFx006Dsp::kLowGain, 8.0}, {CFx006Dsp::kMid1Gain, 3400.0}, {CFx006Dsp::kMid2Gain, 11000.0}};
        for (const auto& b : bands)
        {
            auto eq = MakeDrive(fs, {{CFx006Dsp::kOutputLevel, 0.1f}, {b.gainIndex, g}});
            const Complex h = Spectrum(MonoResponse(*eq), b.at, fs) / Spectrum(hFlat, b.at, fs);
            EXPECT_NEAR(Db(h), gain, b.gainIndex == CFx006Dsp::kLowGain ? 0.05 : 0.01)
                << "band of parameter " << b.gainIndex;
        }
    }
}

// ---- Switching, robustness -----------------------------------------------------------------------

TEST(CFx006Dsp, CabinetSwitchesWithoutATransient)
{
    // The cabinet sections run while the cabinet is off, so switching it on continues exactly as
    // an effect whose cabinet was never off; switching it off gives the uncabineted signal.
    const float fs = 48000.0f;
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.6f * static_cast<float>(std::sin(2.0 * kPi * 220.0 * i / fs));
    auto alwaysOn = Make(fs, {{CFx006Dsp::kWah, 1.0f}});
    auto alwaysOff = Make(fs, {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kCabinet, 0.0f}});
    auto switched = Make(fs, {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kCabinet, 0.0f}});
    const std::vector<float> on = Play(*alwaysOn, x);
    const std::vector<float> off = Play(*alwaysOff, x);

    // Off for 20000 frames; switched on by a store queued for frame 100 of the next block.
    std::vector<float> y = Play(*switched, std::vector<float>(x.begin(), x.begin() + 19900));
    switched->SetParameter(CFx006Dsp::kCabinet, 1.0f, 100);
    const std::vector<float> rest = Play(*switched, std::vector<float>(x.begin() + 19900, x.end()));
    y.insert(y.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(y[i], i < 20000 ? off[i] : on[i]) << "frame " << i;
}

TEST(CFx006Dsp, SilenceAfterABurstComputesNoSubnormals)
{
    // The x86 status flags record any subnormal operand (DE) or tiny result (UE) since they were
    // cleared: after a burst, 30 s of silence and then one more second must raise neither.
    // The one-pole low cut and the smoothers settle a few flush steps above zero (their decay
    // per sample is finer than the step), so behind them nothing reaches the subnormal range;
    // the direct path with the level at 0 from the start and the direct mix closed after the
    // burst lets the cabinet decay until the flush step catches it.
    constexpr unsigned kDenormalOperand = 0x02, kUnderflow = 0x10;
    for (float fs : {44100.0f, 192000.0f})
    {
        for (bool directOnly : {false, true})
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz" << (directOnly ? ", direct path" : ", full chain"));
            auto dsp = directOnly
                ? MakeDirect(fs, true, true, {{CFx006Dsp::kDirectMix, 1.0f}})
                : Make(fs,
                      {{CFx006Dsp::kWah, 1.0f}, {CFx006Dsp::kSweepRange, 1.0f}, {CFx006Dsp::kDriveMode, 1.0f},
                          {CFx006Dsp::kDrive, 1.0f}, {CFx006Dsp::kDirectMix, 1.0f}, {CFx006Dsp::kPreLowCut, 0.0f}});
            std::vector<float> x(4096);
            uint32_t seed = 99;
            for (float& v : x)
            {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-31f;
            }
            Play(*dsp, x);
            if (directOnly)
                dsp->SetParameter(CFx006Dsp::kDirectMix, 0.0f, 0);
            Play(*dsp, std::vector<float>(static_cast<size_t>(fs * 30.0f), 0.0f), 4096);
            StereoBuffer in(4096), out(4096);
            _mm_setcsr(_mm_getcsr() & ~(kDenormalOperand | kUnderflow));
            for (size_t done = 0; done < static_cast<size_t>(fs); done += 4096)
            {
                dsp->ProcessReplacing(in.Channels(), out.Channels(), 4096);
                dsp->ResetEventQueue();
            }
            EXPECT_EQ(_mm_getcsr() & (kDenormalOperand | kUnderflow), 0u);
        }
    }
}
