// LCR BPM Delay: the parameter table, echoes of an impulse at their positions in samples and
// their levels (the three taps, the centre tap's feedback, spread, ZMod targets, own and host
// tempo), the damping of the repeats, the OVER state of the tap lengths, and the hardening
// (host tempo 0, non-finite input and values).

#include "dsp/effects/CFx049Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DspTestSupport.h"
#include "FrequencyResponse.h"
#include "effects/EffectResponse.h"
#include "effects/TempoDelayMeasure.h"
#include "dsp/common/DspMath.h"
#include "dsp/EffectParams.h"

using namespace tempodelay;

namespace
{
constexpr double kFeedbackLimit = 0.999969482421875;

// Normalised values of the physical ones.
float Level(float x) { return NormalizeRange(x, 0.0f, 50.0f); }

// Wet only: the taps alone.
std::unique_ptr<CFx049Dsp> MakeWet(float rate, const Params& params) { return MakeWetDelay<CFx049Dsp>(rate, params); }

struct EchoRow : EchoSetting
{
    // What the parameters say, worked out by hand: left, centre, right.
    uint32_t length[3];
    double tapLevel[3];
    double feedback;
    double spread;
    double level;
    float input[2];
};

// The echoes the three taps describe: the summed input times the input level, held to [-1, 1],
// enters the line; every pulse in the line is heard by each tap `length` later with the tap's
// level (left and centre form A, right and centre B) and comes back into the line one sample
// after the centre tap heard it, times the feedback and one pass of the damping. The sides are
// (A - B) s + B on the left and (B - A) s + A on the right. Frame -> {left, right}.
Echoes ExpectedEchoes(const EchoRow& row, double passGain, size_t frames)
{
    std::map<size_t, std::pair<double, double>> ab;  // {A, B}
    double x = (row.input[0] + row.input[1]) * row.level;
    x = x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x;
    for (size_t at = 0; at < frames && std::fabs(x) > 1e-7; at += row.length[1] + 1, x *= row.feedback * passGain)
    {
        if (at + row.length[0] < frames)
            ab[at + row.length[0]].first += row.tapLevel[0] * x;
        if (at + row.length[1] < frames)
        {
            ab[at + row.length[1]].first += row.tapLevel[1] * x;
            ab[at + row.length[1]].second += row.tapLevel[1] * x;
        }
        if (at + row.length[2] < frames)
            ab[at + row.length[2]].second += row.tapLevel[2] * x;
    }
    Echoes echoes;
    for (const auto& e : ab)
    {
        const double a = e.second.first, b = e.second.second;
        echoes[e.first] = {(a - b) * row.spread + b, (b - a) * row.spread + a};
    }
    return echoes;
}

// |DFT| at f of y[from, from + n).
double Magnitude(const std::vector<float>& y, size_t from, size_t n, double f, double rate)
{
    return spectrum::Magnitude(std::vector<float>(y.begin() + from, y.begin() + from + n), f, rate);
}
}  // namespace

TEST(LcrBpmDelay, ParameterTable)
{
    CFx049Dsp dsp(nullptr, 4);
    response::ExpectParamTable(dsp,
        {
            response::TempoRow(CFx049Dsp::kTempo),
            response::OverRow(CFx049Dsp::kOverState),
            response::BaseNoteRow(CFx049Dsp::kLeftNote, "L Delay Base Note", 0.0f, "1/16"),
            response::TimesRow(CFx049Dsp::kLeftTimes, "L Times", 2.0f / 15.0f, "      3"),
            {CFx049Dsp::kLeftLevel, "L Level", "", 0.4f, {{0.0f, " 0.00"}, {1.0f, "50.00"}}, "20.00"},
            response::BaseNoteRow(CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, "C Delay Base Note", 6.0f / 7.0f, "1/2"),
            response::TimesRow(CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, "C Times"),
            {CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, "C Level", "", 0.4f, {{0.0f, " 0.00"}, {1.0f, "50.00"}},
                "20.00"},
            response::BaseNoteRow(
                CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, "R Delay Base Note", 2.0f / 7.0f, "1/8"),
            response::TimesRow(CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, "R Times"),
            {CFx049Dsp::kRightLevel, "R Level", "", 0.4f, {{0.0f, " 0.00"}, {1.0f, "50.00"}}, "20.00"},
            response::SignedPercentRow(CFx049Dsp::kFeedback, "Feedback (C Delay)", 0.55f, "+ 10.0"),
            response::HighDampRow(CFx049Dsp::kHighDamp),
            response::LowDampRow(CFx049Dsp::kLowDamp),
            response::PercentRow(CFx049Dsp::kInputTrim, "Input Trim", 1.0f, "100.0"),
            {CFx049Dsp::kSpread, "Spread", "", 1.0f, {{0.0f, " 0.00"}, {1.0f, "50.00"}}, "50.00"},
        });
    char text[kDspTextSize];

    response::ExpectDisplays(dsp,
        {{CFx049Dsp::kTempo, Bpm(120.0f), "120.0"}, {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(7), "1/2T"},
            {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, Times(12), "     12"},
            {CFx049Dsp::kRightLevel, Level(12.5f), "12.50"}, {CFx049Dsp::kSpread, 0.5f, "25.00"},
            {CFx049Dsp::kFeedback, 0.25f, "- 50.0"}});

    // The common parameters this effect reshapes: Dry/Wet's default, two ZMod slots.
    EXPECT_EQ(dsp.GetParameterDefault(kParamDryWet), 0.5f);
    response::ExpectNames(dsp,
        {{ZModValueParam(0), "ZMod:Feedback"}, {ZModValueParam(1), "ZMod:Input Level"}, {ZModValueParam(2), ""},
            {ZModValueParam(3), ""}});
    for (int amount : {ZModAmountParam(0), ZModAmountParam(1)})
    {
        dsp.GetParameterLabel(amount, text);
        EXPECT_STREQ(text, "") << amount;
        dsp.GetParameterDisplay(amount, text, 0.75f);
        EXPECT_STREQ(text, "50.000") << amount;
    }
    dsp.GetParameterDisplay(ZModAmountParam(2), text, 0.75f);
    EXPECT_STREQ(text, "+ 50.0");

    // Notes and counts come back quantised, as the program stores them; the rest as given.
    response::ExpectStoredValues(dsp,
        {{CFx049Dsp::kLeftNote, 0.99f, 1.0f}, {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, 0.3f, 2.0f / 7.0f},
            {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, 0.5f, 8.0f / 15.0f}, {CFx049Dsp::kLeftTimes, 1.0f, 1.0f},
            {CFx049Dsp::kLeftLevel, 0.3f, 0.3f}, {CFx049Dsp::kTempo, 0.4f, 0.4f}, {CFx049Dsp::kOverState, 0.6f, 0.6f}});
    EXPECT_EQ(dsp.GetParameter(CFx049Dsp::kLeftLevel), 0.3f);
}

// Every echo of an impulse, at its frame and with its level, against the taps' description; the
// samples between the echoes hold only the feedback high-pass's small tails.
TEST(LcrBpmDelay, EchoesLandWhereAndAsLoudAsTheParametersSay)
{
    const Params shortTaps = {{CFx049Dsp::kLeftNote, Note(2)}, {CFx049Dsp::kLeftTimes, Times(1)},
        {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(4)},
        {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(3)}};  // 6000, 12000, 8000 at 120 BPM and 48 kHz
    const EchoRow rows[] = {
        // 0.375 s (three sixteenths), 1 s (a half), 0.25 s (an eighth) at the host's 120 BPM.
        {"the defaults at 48 kHz and the host's 120 BPM", 48000.0f, {}, 120.0f, {18000, 48000, 12000}, {0.4, 0.4, 0.4},
            0.1, 1.0, 1.0, {0.25f, 0.25f}},
        {"own tempo 150, Spread 0 makes the repeats mono", 48000.0f,
            {{CFx049Dsp::kTempo, Bpm(150.0f)}, {CFx049Dsp::kLeftNote, Note(4)}, {CFx049Dsp::kLeftTimes, Times(1)},
                {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(6)},
                {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, Times(2)},
                {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(2)},
                {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, Times(3)}, {CFx049Dsp::kLeftLevel, Level(50.0f)},
                {CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, Level(10.0f)}, {CFx049Dsp::kRightLevel, Level(25.0f)},
                {CFx049Dsp::kFeedback, Feedback(-50.0f)}, {CFx049Dsp::kSpread, Level(0.0f)}},
            0.0f, {9600, 38400, 14400}, {1.0, 0.2, 0.5}, -0.5, 0.5, 1.0, {0.3f, 0.1f}},
        {"C Level 0: the centre tap is silent but still feeds back", 48000.0f,
            [&]
            {
                Params p = shortTaps;
                p.push_back({CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, 0.0f});
                p.push_back({CFx049Dsp::kFeedback, Feedback(80.0f)});
                return p;
            }(),
            120.0f, {6000, 12000, 8000}, {0.4, 0.0, 0.4}, 0.8, 1.0, 1.0, {0.25f, 0.25f}},
        {"Spread 25 and feedback +100", 48000.0f,
            [&]
            {
                Params p = shortTaps;
                p.push_back({CFx049Dsp::kSpread, Level(25.0f)});
                p.push_back({CFx049Dsp::kFeedback, 1.0f});
                return p;
            }(),
            120.0f, {6000, 12000, 8000}, {0.4, 0.4, 0.4}, kFeedbackLimit, 0.75, 1.0, {0.3f, -0.1f}},
        {"the summed input is held to 1 on its way into the line", 48000.0f, shortTaps, 120.0f, {6000, 12000, 8000},
            {0.4, 0.4, 0.4}, 0.1, 1.0, 1.0, {0.9f, 0.9f}},
        // The ZMod targets: slot 0 the feedback, slot 1 the input level; 2 and 3 drive nothing.
        {"Input Trim 50, ZMod slot 1 +100% x +0.3", 48000.0f,
            WithZMod(WithZMod(
                         [&]
                         {
                             Params p = shortTaps;
                             p.push_back({CFx049Dsp::kInputTrim, 0.5f});
                             return p;
                         }(),
                         1, 1.0f, 0.65f),
                2, 1.0f, 1.0f),
            120.0f, {6000, 12000, 8000}, {0.4, 0.4, 0.4}, 0.1, 1.0, 0.8, {0.25f, 0.25f}},
        {"feedback 0, ZMod slot 0 -100% x +0.4", 48000.0f,
            WithZMod(WithZMod(
                         [&]
                         {
                             Params p = shortTaps;
                             p.push_back({CFx049Dsp::kFeedback, Feedback(0.0f)});
                             return p;
                         }(),
                         0, 0.0f, 0.7f),
                3, 1.0f, 0.0f),
            120.0f, {6000, 12000, 8000}, {0.4, 0.4, 0.4}, -0.4, 1.0, 1.0, {0.25f, 0.25f}},
        {"own tempo 60 at 96 kHz", 96000.0f,
            {{CFx049Dsp::kTempo, Bpm(60.0f)}, {CFx049Dsp::kLeftNote, Note(6)}, {CFx049Dsp::kLeftTimes, Times(1)},
                {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(4)},
                {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(2)},
                {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, Times(5)}, {CFx049Dsp::kFeedback, Feedback(60.0f)}},
            0.0f, {96000, 48000, 120000}, {0.4, 0.4, 0.4}, 0.6, 1.0, 1.0, {0.25f, 0.25f}},
        {"MIDI at the host's 200 BPM and 8 kHz, triplets", 8000.0f,
            {{CFx049Dsp::kLeftNote, Note(9)}, {CFx049Dsp::kLeftTimes, Times(1)},
                {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(7)},
                {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(5)},
                {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, Times(4)}, {CFx049Dsp::kFeedback, Feedback(30.0f)}},
            200.0f, {9600, 3200, 6400}, {0.4, 0.4, 0.4}, 0.3, 1.0, 1.0, {0.25f, 0.25f}},
        // 16 whole notes at 40 BPM are 96 s: the centre tap is cut to the line.
        {"a centre tap cut to the line", 48000.0f,
            {{CFx049Dsp::kTempo, Bpm(40.0f)}, {CFx049Dsp::kLeftNote, Note(2)}, {CFx049Dsp::kLeftTimes, Times(1)},
                {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(9)},
                {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, Times(16)},
                {CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, Note(2)},
                {CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, Times(2)}, {CFx049Dsp::kFeedback, Feedback(50.0f)}},
            0.0f, {18000, 262143, 36000}, {0.4, 0.4, 0.4}, 0.5, 1.0, 1.0, {0.25f, 0.25f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = SetUpEchoRow(row, MakeWet);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dsp->GetTapLength(k), row.length[k]) << "tap " << k;

        uint32_t longest = row.length[0] > row.length[2] ? row.length[0] : row.length[2];
        longest = longest > row.length[1] ? longest : row.length[1];
        const size_t frames = 2 * static_cast<size_t>(row.length[1]) + longest + 64;
        const StereoBuffer out = ImpulseResponse(*dsp, frames, row.rate, row.input[0], row.input[1]);
        const auto echoes = ExpectedEchoes(row, PassGain(1.0, row.rate), frames);
        ASSERT_GE(echoes.size(), 3u);
        // Each pass through the feedback leaves a high-pass tail. The line input is at most 1, the
        // tap levels at most 1.
        ExpectEchoes(out, echoes, frames, HighPassTailTolerance(row.rate, 4.0));
    }
}

// The left tap alone listens to the line: the impulse itself first, undamped whatever the
// damping, then its repeat through the centre tap's feedback, which is the damping's impulse
// response times the feedback. Its magnitude at named frequencies against the one-pole
// sections' textbook magnitudes (DampingMagnitude). At a corner well below fs both sit 3 dB down.
TEST(LcrBpmDelay, OnlyTheRepeatsAreDampedAtTheirCorners)
{
    const DampingCase rows[] = {
        {"High Damp 1 kHz", 48000.0f, 1000.0f, 20.0f, 1000.0, 20.0, {1000.0, 250.0, 4000.0}, -3.01},
        {"Low Damp 300 Hz, no low-pass", 48000.0f, 20001.0f, 300.0f, 0.0, 300.0, {300.0, 75.0, 3000.0}, -3.01},
        {"both at 44.1 kHz", 44100.0f, 5000.0f, 5300.0f, 5000.0, 5300.0, {5000.0, 1000.0, 15000.0}, 0.0},
        {"both held at 0.49 fs at 8 kHz", 8000.0f, 19000.0f, 5300.0f, 3920.0, 3920.0, {1000.0, 3000.0}, 0.0},
    };
    for (const DampingCase& row : rows)
    {
        // Left tap a sixteenth (0.125 s) at full level, centre tap a half (1 s) and silent.
        auto dsp = MakeWet(row.rate,
            {{CFx049Dsp::kTempo, Bpm(120.0f)}, {CFx049Dsp::kLeftNote, Note(2)}, {CFx049Dsp::kLeftTimes, Times(1)},
                {CFx049Dsp::kLeftLevel, 1.0f}, {CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, 0.0f},
                {CFx049Dsp::kRightLevel, 0.0f}, {CFx049Dsp::kFeedback, Feedback(50.0f)},
                {CFx049Dsp::kHighDamp, HighDamp(row.highDamp)}, {CFx049Dsp::kLowDamp, LowDamp(row.lowDamp)}});
        const size_t lenL = dsp->GetTapLength(0), lenC = dsp->GetTapLength(1);
        const StereoBuffer out = ImpulseResponse(*dsp, 2 * (lenC + 1) + lenL, row.rate, 0.25f, 0.25f);
        EXPECT_NEAR(out.left[lenL], 0.5, 1e-5) << "the first echo is undamped";
        EXPECT_EQ(out.left[lenL + 1], 0.0f);

        const double repeat = 0.5 * 0.5 * kFeedbackLimit;
        ExpectDampingCase(
            row, [&](double f) { return Magnitude(out.left, lenC + 1 + lenL, lenC + 1, f, row.rate) / repeat; });
    }
}

// The tap lengths, their cut to the line and the OVER state, for the own tempo, the host's, and
// tempos a host should never send.
TEST(LcrBpmDelay, TapLengthsAndTheirOverState)
{
    // The host's tempo is always sent.
    const struct : TempoSetting
    {
        int notes[3], times[3];
        uint32_t lengths[3];
        bool over[3];
    } rows[] = {
        {"the defaults at 120", 48000.0f, 19.0f, 120.0f, {2, 8, 4}, {3, 1, 1}, {18000, 48000, 12000}, {}},
        {"40 BPM: 16 whole notes (96 s) are cut to the line", 48000.0f, 40.0f, 0.0f, {2, 9, 4}, {3, 16, 1},
            {54000, 262143, 36000}, {false, true, false}},
        {"the left tap alone over", 48000.0f, 120.0f, 0.0f, {9, 2, 2}, {16, 1, 1}, {262143, 6000, 6000},
            {true, false, false}},
        {"the right tap alone over", 96000.0f, 19.0f, 90.0f, {2, 6, 8}, {1, 2, 4}, {16000, 128000, 262143},
            {false, false, true}},
        {"a length of 262143 fits", 262143.0f, 60.0f, 0.0f, {6, 6, 6}, {1, 1, 1}, {262143, 262143, 262143}, {}},
        {"262144 is one too many", 262144.0f, 60.0f, 0.0f, {6, 6, 2}, {1, 1, 1}, {262143, 262143, 65536},
            {true, true, false}},
        {"host tempo 0: notes never end", 48000.0f, 19.0f, 0.0f, {2, 2, 2}, {1, 1, 1}, {262143, 262143, 262143},
            {true, true, true}},
        {"host tempo NaN", 48000.0f, 19.0f, kNaNTempo, {2, 2, 2}, {1, 1, 1}, {262143, 262143, 262143},
            {true, true, true}},
        {"host tempo -120", 48000.0f, 19.0f, -120.0f, {2, 2, 2}, {1, 1, 1}, {262143, 262143, 262143},
            {true, true, true}},
        {"host tempo infinite: no length", 48000.0f, 19.0f, kInfiniteTempo, {9, 9, 9}, {16, 16, 16}, {0, 0, 0}, {}},
        {"own tempo 400 ignores the host's 0", 48000.0f, 400.0f, 0.0f, {2, 2, 2}, {1, 2, 16}, {1800, 3600, 28800}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Params params = {{CFx049Dsp::kTempo, Bpm(row.ownTempo)}, {CFx049Dsp::kFeedback, 1.0f}};
        for (int k = 0; k < 3; ++k)
        {
            params.push_back({CFx049Dsp::kLeftNote + 3 * k, Note(row.notes[k])});
            params.push_back({CFx049Dsp::kLeftTimes + 3 * k, Times(row.times[k])});
        }
        auto dsp = MakeWet(row.rate, params);
        dsp->SetTempo(row.hostTempo, 0);
        bool any = false;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(dsp->GetTapLength(k), row.lengths[k]) << "tap " << k;
            EXPECT_EQ(dsp->IsTapOver(k), row.over[k]) << "tap " << k;
            any = any || row.over[k];
        }
        ExpectOverStateShownAndBounded(*dsp, CFx049Dsp::kOverState, any);
    }
}

TEST(LcrBpmDelay, HostTempoChangesRecomputeTheLengths)
{
    auto dsp = MakeWet(48000.0f, {});
    char text[kDspTextSize];
    const struct
    {
        float hostTempo;
        uint32_t lengths[3];
        const char* over;
    } steps[] = {{120.0f, {18000, 48000, 12000}, "----"}, {60.0f, {36000, 96000, 24000}, "----"},
        {20.0f, {108000, 262143, 72000}, "OVER!!"}, {0.0f, {262143, 262143, 262143}, "OVER!!"},
        {144.0f, {15000, 40000, 10000}, "----"}};
    for (const auto& s : steps)
    {
        dsp->SetTempo(s.hostTempo, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dsp->GetTapLength(k), s.lengths[k]) << s.hostTempo << ", tap " << k;
        dsp->GetParameterDisplay(CFx049Dsp::kOverState, text, 0.0f);
        EXPECT_STREQ(text, s.over) << s.hostTempo;
    }
    // An own tempo replaces the host's.
    dsp->SetParameter(CFx049Dsp::kTempo, Bpm(240.0f), 0);
    EXPECT_EQ(dsp->GetTapLength(1), 24000u);
    dsp->SetTempo(30.0f, 0);
    EXPECT_EQ(dsp->GetTapLength(1), 24000u);

    // The right tap follows the new length: an eighth at 240 BPM is 6000 samples.
    const StereoBuffer out = ImpulseResponse(*dsp, 6064, 48000.0f, 0.25f, 0.25f);
    EXPECT_NEAR(out.right[6000], 0.4 * 0.5, 1e-5);
    EXPECT_EQ(out.right[5999], 0.0f);
}

TEST(LcrBpmDelay, NonFiniteInputNeverSticksInTheFeedback)
{
    auto dsp = MakeWet(48000.0f,
        {{CFx049Dsp::kTempo, Bpm(400.0f)}, {CFx049Dsp::kFeedback, 1.0f},
            {CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, Note(2)},
            {CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, Times(1)}});
    const StereoBuffer out = RunNonFiniteBurst(*dsp, std::numeric_limits<float>::infinity(), 0.25f, 0.25f);
    // The impulse still circulates through the centre tap (1800 samples at 400 BPM).
    EXPECT_NEAR(out.left[100 + 2 * 1800 + 1], 0.4 * 0.5 * kFeedbackLimit * PassGain(1.0, 48000.0), 1e-4);
}
