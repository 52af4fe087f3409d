// Stereo/Cross Delay: the parameter table, echoes of an impulse at their positions in samples
// and their levels (milliseconds and tempo, Stereo and Cross routing, spread, ZMod targets),
// the damping filters' magnitudes, the OVER state of synchronised lengths, and the hardening
// (host tempo 0, rates above 192 kHz, non-finite input and values).

#include "dsp/effects/CFx044Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DspTestSupport.h"
#include "effects/EffectResponse.h"
#include "effects/TempoDelayMeasure.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/EffectParams.h"

using namespace tempodelay;

namespace
{
constexpr double kPi = kPiOf<double>;
constexpr double kFeedbackLimit = 0.999969482421875;

// Normalised values of the physical ones.
float Ms(int ms) { return NormalizeRange(static_cast<float>(ms), 0.0f, 680.0f); }
float Spread(float x) { return NormalizeRange(x, -50.0f, 50.0f); }

// Wet only, no feedback: a clean field for the echoes.
std::unique_ptr<CFx044Dsp> MakeBare(float rate, const Params& params)
{
    Params all = {{CFx044Dsp::kLeftFeedback, Feedback(0.0f)}, {CFx044Dsp::kRightFeedback, Feedback(0.0f)}};
    all.insert(all.end(), params.begin(), params.end());
    return MakeWetDelay<CFx044Dsp>(rate, all);
}

struct EchoRow : EchoSetting
{
    // What the parameters say, worked out by hand.
    uint32_t length[2];
    double feedback[2];
    bool cross;
    double spread;
    double level;
    float input[2];
};

// The echoes the routing describes: a pulse entering line c comes out `length` later through
// one pass of the damping; it becomes P (heard left, fed to the left line) when it comes from
// the left line in Stereo mode or from the right one in Cross mode, else N (heard right, fed to
// the right line); a line's feedback scales what enters it; spread s keeps s of P on the left
// and gives the rest to the right (N likewise). Frame -> {left, right}.
Echoes ExpectedEchoes(const EchoRow& row, double passGain, size_t frames)
{
    struct Pulse
    {
        int line;
        size_t at;
        double amplitude;
    };
    std::vector<Pulse> pending = {{0, 0, row.input[0] * row.level}, {1, 0, row.input[1] * row.level}};
    Echoes echoes;
    while (!pending.empty())
    {
        const Pulse p = pending.back();
        pending.pop_back();
        const size_t heard = p.at + row.length[p.line];
        if (std::fabs(p.amplitude) < 1e-7 || heard >= frames)
            continue;
        const double h = p.amplitude * passGain;
        const int path = (p.line == 0) != row.cross ? 0 : 1;
        std::pair<double, double>& e = echoes[heard];
        (path == 0 ? e.first : e.second) += h * row.spread;
        (path == 0 ? e.second : e.first) += h * (1.0 - row.spread);
        pending.push_back({path, heard + 1, h * row.feedback[path]});
    }
    return echoes;
}

Params With(Params params, const Params& more)
{
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

// The amplitude at f (a whole number of hertz) of the last second of an input's response to a
// sine of amplitude 0.5 at f, after two seconds of settling: the correlation over whole periods
// rejects any DC.
double SineGain(CR4417FxDsp& dsp, double f, float rate)
{
    const size_t second = static_cast<size_t>(rate);
    StereoBuffer in(3 * second), out(3 * second);
    for (size_t i = 0; i < in.left.size(); ++i)
        in.left[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * f * static_cast<double>(i) / rate));
    ProcessStereoBlock(dsp, in, out);
    const std::vector<float> last(out.left.begin() + static_cast<long>(2 * second), out.left.end());
    return 2.0 * spectrum::Magnitude(last, f, rate) / static_cast<double>(second) / 0.5;
}
}  // namespace

TEST(StereoCrossDelay, ParameterTable)
{
    CFx044Dsp dsp(nullptr, 4);
    response::ExpectParamTable(dsp,
        {
            {CFx044Dsp::kMode, "Stereo/Cross", "", 0.0f, {{0.0f, "Stereo"}, {1.0f, "Cross"}}, "Stereo"},
            {CFx044Dsp::kLeftDelayTime, "L Delay Time", "ms", 300.0f / 680.0f, {{0.0f, "  0.0"}, {1.0f, "680.0"}},
                "300.0"},
            {CFx044Dsp::kRightDelayTime, "R Delay Time", "ms", 300.0f / 680.0f, {{0.0f, "  0.0"}, {1.0f, "680.0"}},
                "300.0"},
            response::SignedPercentRow(CFx044Dsp::kLeftFeedback, "L Feedback", 0.575f, "+ 15.0"),
            response::SignedPercentRow(CFx044Dsp::kRightFeedback, "R Feedback", 0.575f, "+ 15.0"),
            response::HighDampRow(CFx044Dsp::kHighDamp),
            response::LowDampRow(CFx044Dsp::kLowDamp),
            response::PercentRow(CFx044Dsp::kInputTrim, "Input Trim", 1.0f, "100.0"),
            {CFx044Dsp::kSpread, "Spread", "", 1.0f, {{0.0f, "-50.0"}, {1.0f, "+50.0"}}, "+50.0"},
            response::TempoSyncRow(CFx044Dsp::kTempoSync),
            response::TempoRow(CFx044Dsp::kTempo),
            response::BaseNoteRow(CFx044Dsp::kBaseNote),
            response::TimesRow(CFx044Dsp::kLeftTimes, "L Times"),
            response::TimesRow(CFx044Dsp::kRightTimes, "R Times"),
            response::OverRow(CFx044Dsp::kOverState),
        });
    char text[kDspTextSize];

    response::ExpectDisplays(dsp,
        {{CFx044Dsp::kSpread, 0.5f, "  0.0"}, {CFx044Dsp::kSpread, 0.25f, "-25.0"},
            {CFx044Dsp::kHighDamp, HighDamp(19000.0f), "19.00k"}, {CFx044Dsp::kTempo, Bpm(120.0f), "120.0"},
            {CFx044Dsp::kTempo, Bpm(19.99f), "MIDI"}, {CFx044Dsp::kBaseNote, Note(3), "1/8T"},
            {CFx044Dsp::kLeftTimes, Times(7), "      7"}, {CFx044Dsp::kLeftFeedback, 0.5f, "   0.0"},
            {CFx044Dsp::kLeftDelayTime, 0.5f, "340.0"}});

    // The common parameters this effect reshapes: Dry/Wet's default, three ZMod slots.
    EXPECT_EQ(dsp.GetParameterDefault(kParamDryWet), 0.5f);
    response::ExpectNames(dsp,
        {{ZModValueParam(0), "ZMod:L Feedback"}, {ZModValueParam(1), "ZMod:R Feedback"},
            {ZModValueParam(2), "ZMod:Input Level"}, {ZModValueParam(3), ""}});
    for (int amount : {ZModAmountParam(0), ZModAmountParam(1), ZModAmountParam(2)})
    {
        dsp.GetParameterLabel(amount, text);
        EXPECT_STREQ(text, "") << amount;
        dsp.GetParameterDisplay(amount, text, 0.25f);
        EXPECT_STREQ(text, "-50.000") << amount;
    }

    // Stepped values come back quantised, as the program stores them; the rest as given.
    response::ExpectStoredValues(dsp,
        {{CFx044Dsp::kMode, 0.7f, 1.0f}, {CFx044Dsp::kMode, 0.2f, 0.0f}, {CFx044Dsp::kTempoSync, 0.5f, 1.0f},
            {CFx044Dsp::kLeftDelayTime, 0.5f, 340.0f / 680.0f}, {CFx044Dsp::kRightDelayTime, 1.0f, 1.0f},
            {CFx044Dsp::kBaseNote, 0.99f, 1.0f}, {CFx044Dsp::kBaseNote, 0.3f, 2.0f / 7.0f},
            {CFx044Dsp::kRightTimes, 0.5f, 8.0f / 15.0f}, {CFx044Dsp::kSpread, 0.3f, 0.3f},
            {CFx044Dsp::kOverState, 0.6f, 0.6f}});
    EXPECT_EQ(dsp.GetParameter(CFx044Dsp::kSpread), 0.3f);
}

// Every echo of an impulse on the two inputs, at its frame and with its level, against the
// routing's description; the samples between the echoes hold only the high-pass's small tails.
TEST(StereoCrossDelay, EchoesLandWhereAndAsLoudAsTheParametersSay)
{
    const Params stereo100x250 = {{CFx044Dsp::kLeftDelayTime, Ms(100)}, {CFx044Dsp::kRightDelayTime, Ms(250)},
        {CFx044Dsp::kLeftFeedback, Feedback(50.0f)}, {CFx044Dsp::kRightFeedback, Feedback(-30.0f)}};
    const Params zmodBase = {{CFx044Dsp::kLeftDelayTime, Ms(50)}, {CFx044Dsp::kRightDelayTime, Ms(80)}};
    const EchoRow rows[] = {
        {"Stereo, 100 and 250 ms, +50 and -30", 48000.0f, stereo100x250, 0.0f, {4800, 12000}, {0.5, -0.3}, false, 1.0,
            1.0, {0.5f, 0.25f}},
        {"Cross ping-pong: L feedback 0, R feedback +100", 48000.0f,
            {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, Ms(30)}, {CFx044Dsp::kRightDelayTime, Ms(70)},
                {CFx044Dsp::kRightFeedback, 1.0f}},
            0.0f, {1440, 3360}, {0.0, kFeedbackLimit}, true, 1.0, 1.0, {0.5f, 0.0f}},
        {"Cross, both -60 at 44.1 kHz", 44100.0f,
            {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, Ms(20)}, {CFx044Dsp::kRightDelayTime, Ms(35)},
                {CFx044Dsp::kLeftFeedback, Feedback(-60.0f)}, {CFx044Dsp::kRightFeedback, Feedback(-60.0f)}},
            0.0f, {882, 1543}, {-0.6, -0.6}, true, 1.0, 1.0, {0.5f, -0.3f}},
        {"0 ms repeats the current input at once, an immediate loop", 48000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(0)}, {CFx044Dsp::kRightDelayTime, Ms(1)},
                {CFx044Dsp::kLeftFeedback, Feedback(50.0f)}, {CFx044Dsp::kRightFeedback, Feedback(50.0f)}},
            0.0f, {0, 48}, {0.5, 0.5}, false, 1.0, 1.0, {0.5f, 0.5f}},
        {"Spread 0: both sides hear the mean; ZMod slot 3 drives nothing", 48000.0f,
            WithZMod(With(stereo100x250, {{CFx044Dsp::kSpread, Spread(0.0f)}}), 3, 1.0f, 1.0f), 0.0f, {4800, 12000},
            {0.5, -0.3}, false, 0.5, 1.0, {0.5f, 0.25f}},
        {"Spread -50 swaps the repeats", 48000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(100)}, {CFx044Dsp::kRightDelayTime, Ms(250)},
                {CFx044Dsp::kLeftFeedback, Feedback(50.0f)}, {CFx044Dsp::kSpread, Spread(-50.0f)}},
            0.0f, {4800, 12000}, {0.5, 0.0}, false, 0.0, 1.0, {0.5f, 0.25f}},
        {"Spread +25 in Cross mode", 48000.0f,
            {{CFx044Dsp::kMode, 1.0f}, {CFx044Dsp::kLeftDelayTime, Ms(100)}, {CFx044Dsp::kRightDelayTime, Ms(150)},
                {CFx044Dsp::kLeftFeedback, Feedback(40.0f)}, {CFx044Dsp::kRightFeedback, Feedback(40.0f)},
                {CFx044Dsp::kSpread, Spread(25.0f)}},
            0.0f, {4800, 7200}, {0.4, 0.4}, true, 0.75, 1.0, {0.5f, 0.0f}},
        {"Input Trim 50", 96000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(10)}, {CFx044Dsp::kRightDelayTime, Ms(680)}, {CFx044Dsp::kInputTrim, 0.5f}},
            0.0f, {960, 65280}, {0.0, 0.0}, false, 1.0, 0.5, {0.5f, 0.5f}},
        {"longest at 192 kHz still fits", 192000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(680)}, {CFx044Dsp::kRightDelayTime, Ms(1)}}, 0.0f, {130560, 192},
            {0.0, 0.0}, false, 1.0, 1.0, {0.5f, 0.5f}},
        {"longest at 384 kHz is held at the line", 384000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(680)}, {CFx044Dsp::kRightDelayTime, Ms(400)}}, 0.0f, {131071, 131071},
            {0.0, 0.0}, false, 1.0, 1.0, {0.5f, 0.25f}},
        {"8 kHz", 8000.0f,
            {{CFx044Dsp::kLeftDelayTime, Ms(125)}, {CFx044Dsp::kRightDelayTime, Ms(3)},
                {CFx044Dsp::kLeftFeedback, Feedback(70.0f)}},
            0.0f, {1000, 24}, {0.7, 0.0}, false, 1.0, 1.0, {0.5f, 0.5f}},
        // Tempo: 120 BPM, a quarter note 0.5 s; three eighths 0.75 s.
        {"own tempo 120: 1/4 x 1 and x 3", 48000.0f,
            {{CFx044Dsp::kTempoSync, 1.0f}, {CFx044Dsp::kTempo, Bpm(120.0f)}, {CFx044Dsp::kRightTimes, Times(3)},
                {CFx044Dsp::kLeftFeedback, Feedback(25.0f)}},
            0.0f, {24000, 72000}, {0.25, 0.0}, false, 1.0, 1.0, {0.5f, 0.5f}},
        // "MIDI": five sixteenths at a host tempo of 90 BPM are 0.8333 s, 40000 samples.
        {"MIDI follows the host: 1/16 x 5 at 90 BPM", 48000.0f,
            {{CFx044Dsp::kTempoSync, 1.0f}, {CFx044Dsp::kBaseNote, Note(2)}, {CFx044Dsp::kLeftTimes, Times(5)},
                {CFx044Dsp::kRightTimes, Times(2)}, {CFx044Dsp::kMode, 1.0f},
                {CFx044Dsp::kRightFeedback, Feedback(50.0f)}},
            90.0f, {40000, 16000}, {0.0, 0.5}, true, 1.0, 1.0, {0.5f, 0.5f}},
        {"triplet eighths at 100 BPM and 44.1 kHz", 44100.0f,
            {{CFx044Dsp::kTempoSync, 1.0f}, {CFx044Dsp::kTempo, Bpm(100.0f)}, {CFx044Dsp::kBaseNote, Note(3)},
                {CFx044Dsp::kLeftTimes, Times(4)}},
            0.0f, {35280, 8820}, {0.0, 0.0}, false, 1.0, 1.0, {0.5f, 0.5f}},
        // The ZMod targets: slot 0 the left feedback, slot 1 the right, slot 2 the input level.
        {"ZMod slot 0: L feedback 0 + 100% x +0.5", 48000.0f, WithZMod(zmodBase, 0, 1.0f, 0.75f), 0.0f, {2400, 3840},
            {0.5, 0.0}, false, 1.0, 1.0, {0.5f, 0.5f}},
        {"ZMod slot 1: R feedback 0 - 50% x +1", 48000.0f, WithZMod(zmodBase, 1, 0.25f, 1.0f), 0.0f, {2400, 3840},
            {0.0, -0.5}, false, 1.0, 1.0, {0.5f, 0.5f}},
        {"ZMod slot 2: input level 1 - 100% x +0.6", 48000.0f, WithZMod(zmodBase, 2, 0.0f, 0.8f), 0.0f, {2400, 3840},
            {0.0, 0.0}, false, 1.0, 0.4, {0.5f, 0.5f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = SetUpEchoRow(row, MakeBare);
        EXPECT_EQ(dsp->GetDelayLength(0), row.length[0]);
        EXPECT_EQ(dsp->GetDelayLength(1), row.length[1]);

        const uint32_t longest = row.length[0] > row.length[1] ? row.length[0] : row.length[1];
        const size_t frames = 3 * static_cast<size_t>(longest) + 64;
        const StereoBuffer out = ImpulseResponse(*dsp, frames, row.rate, row.input[0], row.input[1]);
        const auto echoes = ExpectedEchoes(row, PassGain(1.0, row.rate), frames);
        ASSERT_FALSE(echoes.empty());
        // Each pass leaves a high-pass tail (1.3e-4 of its echo at 1 Hz and 48 kHz), which the
        // immediate loop of a length 0 gathers. The inputs are at most 0.5.
        ExpectEchoes(out, echoes, frames, HighPassTailTolerance(row.rate, 2.0));
    }
}

// With delays long enough for the high-pass tails to die, the step of each echo over the
// sample before it (the high-pass state can rest in the flush's dead band, a DC of a few 1e-6)
// is feedback x (1 + p) / 2 of the step of the echo before, to within the smoothers' rest.
TEST(StereoCrossDelay, FeedbackIsHeldJustBelowOne)
{
    const struct
    {
        const char* name;
        Params params;
        double ratio;
    } rows[] = {
        {"+100 plus a positive ZMod", WithZMod({{CFx044Dsp::kLeftFeedback, 1.0f}}, 0, 1.0f, 1.0f), kFeedbackLimit},
        {"-100 plus a negative ZMod", WithZMod({{CFx044Dsp::kLeftFeedback, 0.0f}}, 0, 0.0f, 1.0f), -kFeedbackLimit},
        {"+90", {{CFx044Dsp::kLeftFeedback, Feedback(90.0f)}}, 0.9 * kFeedbackLimit},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Params params = row.params;
        params.push_back({CFx044Dsp::kLeftDelayTime, Ms(680)});
        auto dsp = MakeBare(48000.0f, params);
        const size_t len = 32640;
        const StereoBuffer out = ImpulseResponse(*dsp, 5 * (len + 1), 48000.0f, 0.5f, 0.0f);
        const double g = PassGain(1.0, 48000.0);
        auto step = [&](size_t k)
        {
            const size_t at = k * (len + 1) - 1;
            return static_cast<double>(out.left[at]) - out.left[at - 1];
        };
        EXPECT_NEAR(step(1), 0.5 * g, 1e-5);
        for (size_t k = 1; k < 5; ++k)
            EXPECT_NEAR(step(k + 1) / step(k), row.ratio * g, 6e-6) << "echo " << k;
    }
}

// The repeats' gain at named frequencies against the one-pole sections' textbook magnitudes
// (DampingMagnitude). At a corner well below fs both sit 3 dB down. Measured on sines, so that the high-pass's
// state resting in the flush's dead band (a DC of a few 1e-6) does not count.
TEST(StereoCrossDelay, DampingFiltersHaveTheirCorners)
{
    const DampingCase rows[] = {
        {"High Damp 1 kHz", 48000.0f, 1000.0f, 1.0f, 1000.0, 1.0, {1000.0, 250.0, 4000.0, 12000.0}, -3.01},
        {"Low Damp 200 Hz, no low-pass", 48000.0f, 20001.0f, 200.0f, 0.0, 200.0, {200.0, 50.0, 2000.0, 20000.0}, -3.01},
        {"both at 44.1 kHz", 44100.0f, 5000.0f, 5300.0f, 5000.0, 5300.0, {5000.0, 1000.0, 15000.0}, 0.0},
        {"High Damp 19 kHz at 8 kHz is held at 0.49 fs", 8000.0f, 19000.0f, 1.0f, 3920.0, 1.0, {1000.0, 3000.0, 3990.0},
            0.0},
        {"Thru at 8 kHz", 8000.0f, 20001.0f, 1.0f, 0.0, 1.0, {100.0, 1000.0, 3990.0}, 0.0},
    };
    for (const DampingCase& row : rows)
        ExpectDampingCase(row,
            [&](double f)
            {
                auto dsp = MakeBare(row.rate,
                    {{CFx044Dsp::kLeftDelayTime, Ms(10)}, {CFx044Dsp::kHighDamp, HighDamp(row.highDamp)},
                        {CFx044Dsp::kLowDamp, LowDamp(row.lowDamp)}});
                return SineGain(*dsp, f, row.rate);
            });
}

// The synchronised lengths, their cut to the line and the OVER state, for the own tempo, the
// host's, and tempos a host should never send.
TEST(StereoCrossDelay, SynchronisedLengthsAndTheirOverState)
{
    // The host's tempo is sent when not 0, or when the own tempo is the host's.
    const struct : TempoSetting
    {
        int note, timesL, timesR;
        uint32_t lengthL, lengthR;
        bool overL, overR;
    } rows[] = {
        {"120 BPM, 1/4 x 1 is 0.5 s", 48000.0f, 120.0f, 0.0f, 6, 1, 2, 24000, 48000, false, false},
        {"30 BPM, 1/1 x 16 is cut to the line", 48000.0f, 30.0f, 0.0f, 9, 16, 1, 131071, 131071, true, true},
        {"one side over", 48000.0f, 60.0f, 0.0f, 6, 2, 3, 96000, 131071, false, true},
        {"400 BPM, 1/16 x 1 is 37.5 ms", 48000.0f, 400.0f, 0.0f, 2, 1, 1, 1800, 1800, false, false},
        {"a length of 131071 fits", 131071.0f, 60.0f, 0.0f, 6, 1, 1, 131071, 131071, false, false},
        {"131072 is one too many", 131072.0f, 60.0f, 0.0f, 6, 1, 1, 131071, 131071, true, true},
        {"MIDI at the host's 120", 48000.0f, 19.0f, 120.0f, 4, 3, 16, 36000, 131071, false, true},
        {"MIDI at the host's 150 and 96 kHz", 96000.0f, 19.0f, 150.0f, 5, 1, 2, 25600, 51200, false, false},
        {"host tempo 0: notes never end", 48000.0f, 19.0f, 0.0f, 2, 1, 1, 131071, 131071, true, true},
        {"host tempo -5", 48000.0f, 19.0f, -5.0f, 2, 1, 1, 131071, 131071, true, true},
        {"host tempo NaN", 48000.0f, 19.0f, kNaNTempo, 6, 1, 1, 131071, 131071, true, true},
        {"host tempo of 1e-30", 48000.0f, 19.0f, 1e-30f, 9, 16, 16, 131071, 131071, true, true},
        {"host tempo infinite: no length", 48000.0f, 19.0f, kInfiniteTempo, 9, 16, 16, 0, 0, false, false},
        {"host tempo 1e30", 48000.0f, 19.0f, 1e30f, 9, 16, 16, 0, 0, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dsp = MakeBare(row.rate,
            {{CFx044Dsp::kTempoSync, 1.0f}, {CFx044Dsp::kTempo, Bpm(row.ownTempo)},
                {CFx044Dsp::kBaseNote, Note(row.note)}, {CFx044Dsp::kLeftTimes, Times(row.timesL)},
                {CFx044Dsp::kRightTimes, Times(row.timesR)}, {CFx044Dsp::kLeftFeedback, 1.0f},
                {CFx044Dsp::kRightFeedback, 0.0f}});
        if (row.hostTempo != 0.0f)
            dsp->SetTempo(row.hostTempo, 0);
        else if (row.ownTempo < 20.0f)
            dsp->SetTempo(0.0f, 0);
        EXPECT_EQ(dsp->GetDelayLength(0), row.lengthL);
        EXPECT_EQ(dsp->GetDelayLength(1), row.lengthR);
        EXPECT_EQ(dsp->IsDelayOver(0), row.overL);
        EXPECT_EQ(dsp->IsDelayOver(1), row.overR);
        ExpectOverStateShownAndBounded(*dsp, CFx044Dsp::kOverState, row.overL || row.overR);
    }
}

TEST(StereoCrossDelay, TempoChangesRecomputeTheLengthsAndTheOverState)
{
    auto dsp = MakeBare(48000.0f,
        {{CFx044Dsp::kTempoSync, 1.0f}, {CFx044Dsp::kBaseNote, Note(9)}, {CFx044Dsp::kLeftTimes, Times(1)},
            {CFx044Dsp::kRightTimes, Times(16)}});
    char text[kDspTextSize];
    const struct
    {
        float hostTempo;
        uint32_t lengthL;
        bool overL;
    } steps[] = {{120.0f, 96000, false}, {240.0f, 48000, false}, {60.0f, 131071, true}};
    for (const auto& s : steps)
    {
        // Sixteen whole notes never fit: the right side stays over.
        dsp->SetTempo(s.hostTempo, 0);
        EXPECT_EQ(dsp->GetDelayLength(0), s.lengthL) << s.hostTempo;
        EXPECT_EQ(dsp->IsDelayOver(0), s.overL) << s.hostTempo;
        EXPECT_EQ(dsp->GetDelayLength(1), 131071u) << s.hostTempo;
        EXPECT_TRUE(dsp->IsDelayOver(1)) << s.hostTempo;
        dsp->GetParameterDisplay(CFx044Dsp::kOverState, text, 0.0f);
        EXPECT_STREQ(text, "OVER!!") << s.hostTempo;
    }
    // Shorter notes and a smaller count bring both back into the line, and the state with them.
    dsp->SetParameter(CFx044Dsp::kBaseNote, Note(2), 0);
    EXPECT_EQ(dsp->GetDelayLength(0), 12000u);
    EXPECT_EQ(dsp->GetDelayLength(1), 131071u);
    dsp->SetParameter(CFx044Dsp::kRightTimes, Times(10), 0);
    EXPECT_EQ(dsp->GetDelayLength(1), 120000u);
    dsp->GetParameterDisplay(CFx044Dsp::kOverState, text, 0.0f);
    EXPECT_STREQ(text, "----");
    // An own tempo replaces the host's; the host's comes back with MIDI.
    dsp->SetParameter(CFx044Dsp::kTempo, Bpm(200.0f), 0);
    EXPECT_EQ(dsp->GetDelayLength(0), 3600u);
    dsp->SetTempo(30.0f, 0);
    EXPECT_EQ(dsp->GetDelayLength(0), 3600u);
    dsp->SetParameter(CFx044Dsp::kTempo, Bpm(19.0f), 0);
    EXPECT_EQ(dsp->GetDelayLength(0), 24000u);

    // Milliseconds again: the synchronised state is neither set nor cleared.
    dsp->SetParameter(CFx044Dsp::kLeftTimes, Times(16), 0);
    EXPECT_TRUE(dsp->IsOver());
    dsp->SetParameter(CFx044Dsp::kTempoSync, 0.0f, 0);
    EXPECT_EQ(dsp->GetDelayLength(0), 14400u);
    EXPECT_TRUE(dsp->IsOver());

    // The echo follows the new length: an impulse comes back 0.3 s later.
    const StereoBuffer out = ImpulseResponse(*dsp, 14464, 48000.0f, 0.5f, 0.0f);
    EXPECT_NEAR(out.left[14400], 0.5 * PassGain(1.0, 48000.0), 1e-4);
    EXPECT_EQ(out.left[14399], 0.0f);
}

TEST(StereoCrossDelay, NonFiniteInputNeverSticksInTheFeedback)
{
    auto dsp = MakeBare(48000.0f,
        {{CFx044Dsp::kLeftDelayTime, Ms(1)}, {CFx044Dsp::kRightDelayTime, Ms(0)}, {CFx044Dsp::kLeftFeedback, 1.0f},
            {CFx044Dsp::kRightFeedback, 0.0f}, {CFx044Dsp::kMode, 1.0f}});
    const StereoBuffer out = RunNonFiniteBurst(*dsp, -std::numeric_limits<float>::infinity(), 0.5f, 0.0f);
    // The impulse still circulates: L line (48) to the right, then R line (0) to the left.
    EXPECT_NEAR(out.right[148], 0.5 * PassGain(1.0, 48000.0), 1e-4);
}
