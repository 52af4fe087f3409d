#pragma once
// Measurements on modulated signals for the modulation-effect tests: the period of a periodic
// trajectory from its mid-level crossings, the lag between two such trajectories, and the
// complex response of an impulse response at a frequency.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "DspTestSupport.h"
#include "effects/EffectResponse.h"
#include "dsp/common/DspMath.h"

namespace modmeasure
{
constexpr double kPi = kPiOf<double>;

// Times (in samples, linearly interpolated) at which x rises through the middle of its range.
inline std::vector<double> UpwardCrossings(const std::vector<double>& x)
{
    double lo = x[0], hi = x[0];
    for (double v : x)
    {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    const double mid = 0.5 * (lo + hi);
    // A little hysteresis, so that measurement noise near the level adds no crossing.
    const double band = 0.05 * (hi - lo);
    std::vector<double> t;
    bool armed = x[0] < mid - band;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i] < mid - band)
            armed = true;
        if (armed && x[i - 1] < mid && x[i] >= mid)
        {
            t.push_back(static_cast<double>(i - 1) + (mid - x[i - 1]) / (x[i] - x[i - 1]));
            armed = false;
        }
    }
    return t;
}

// Mean period of the crossings; 0 when fewer than two were found.
inline double MeanPeriod(const std::vector<double>& crossings)
{
    if (crossings.size() < 2)
        return 0.0;
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

// How far b runs behind a, in degrees 0 .. 360, from their crossings and the period.
inline double LagDegrees(const std::vector<double>& a, const std::vector<double>& b, double period)
{
    if (a.empty() || b.empty() || period <= 0.0)
        return -1.0;
    double lag = std::fmod(b.back() - a.back(), period);
    if (lag < 0.0)
        lag += period;
    return lag / period * 360.0;
}

// The angular distance between two angles in degrees, 0 .. 180.
inline double AngleDistance(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}
}  // namespace modmeasure

namespace modmeasure
{
// A setting of an LFO rate group and the rate in hertz it gives.
struct LfoRateCase
{
    const char* what;
    float freq;  // LFO Freq value; < 0 leaves the default
    bool sync;
    float tempo;  // tempo setting value
    float times;  // LFO Times value
    float hostBpm;
    double expectHz;
};

// Applies a case to an effect whose rate group starts at LFO Freq index `lfoFreq`.
inline void ApplyLfoRateCase(CR4417FxDsp& dsp, int lfoFreq, const LfoRateCase& c)
{
    dsp.SetTempo(c.hostBpm, 0);
    if (c.freq >= 0.0f)
        dsp.SetParameter(lfoFreq, c.freq, 0);
    dsp.SetParameter(lfoFreq + 1, c.sync ? 1.0f : 0.0f, 0);
    dsp.SetParameter(lfoFreq + 2, c.tempo, 0);
    dsp.SetParameter(lfoFreq + 4, c.times, 0);
}

using response::Display;
using response::Label;
using response::Name;

// The LFO rate in hertz that the texts of an LFO rate group (LFO Freq at `freqIndex`, then
// Tempo Sync, the tempo, Base Note and LFO Times) announce, read as a user reads them.
inline double RateFromTexts(CR4417FxDsp& dsp, int freqIndex, double hostBpm)
{
    auto text = [&](int offset) { return Display(dsp, freqIndex + offset, dsp.GetParameter(freqIndex + offset)); };
    if (text(1) != "On")
        return std::stod(text(0));
    const std::string tempo = text(2);
    const double bpm = tempo == "MIDI" ? hostBpm : std::stod(tempo);
    static const std::map<std::string, double> notesPerBeat = {{"1/16", 4.0}, {"1/8T", 3.0}, {"1/8", 2.0},
        {"1/4T", 1.5}, {"1/4", 1.0}, {"1/2T", 0.75}, {"1/2", 0.5}, {"1/1", 0.25}};
    return bpm * notesPerBeat.at(text(3)) / 60.0 / std::stod(text(4));
}

// Applies a case to an effect whose rate group starts at `lfoFreq`, checks the rate its texts
// announce, and the period of the left trajectory trackLeft(frames) measures over three and a
// half cycles against that rate.
template <class TrackLeft>
void ExpectLfoPeriodMatchesText(CR4417FxDsp& dsp, int lfoFreq, const LfoRateCase& c, double rate, TrackLeft trackLeft)
{
    ApplyLfoRateCase(dsp, lfoFreq, c);
    const double textHz = RateFromTexts(dsp, lfoFreq, c.hostBpm);
    EXPECT_NEAR(textHz, c.expectHz, 1e-3 * c.expectHz);
    const std::vector<double> left = trackLeft(static_cast<size_t>(3.5 * rate / textHz));
    EXPECT_NEAR(MeanPeriod(UpwardCrossings(left)), rate / textHz, 1e-3 * rate / textHz);
}

// Each case on a fresh effect from make(), whose rate group runs from its kLfoFreq to kLfoTimes:
// the rate its texts announce, and the period of the left trajectory trackLeft(effect, frames).
template <class Make, class TrackLeft>
void ExpectLfoPeriodsMatchTheirTexts(const std::vector<LfoRateCase>& cases, double rate, Make make, TrackLeft trackLeft)
{
    using Dsp = typename decltype(make())::element_type;
    static_assert(
        Dsp::kTempoSync == Dsp::kLfoFreq + 1 && Dsp::kTempo == Dsp::kLfoFreq + 2 && Dsp::kLfoTimes == Dsp::kLfoFreq + 4,
        "the rate group's order");
    for (const LfoRateCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto dsp = make();
        ExpectLfoPeriodMatchesText(
            *dsp, Dsp::kLfoFreq, c, rate, [&](size_t frames) { return trackLeft(*dsp, frames); });
    }
}

// A quantity the LFO moves, measured on each channel frame by frame.
struct Trajectory
{
    std::vector<double> left, right;
};

// The right trajectory of a 2 Hz sweep at 48 kHz runs behind the left by `lagDegrees`.
inline void ExpectRightLagsAt2Hz(const Trajectory& track, double lagDegrees)
{
    const std::vector<double> l = UpwardCrossings(track.left), r = UpwardCrossings(track.right);
    const double period = MeanPeriod(l);
    EXPECT_NEAR(period, 24000.0, 24.0);
    EXPECT_LT(AngleDistance(LagDegrees(l, r, period), lagDegrees), 0.5);
}

// For each L-R Phase value, the trajectories `track(value)` measures on an effect with a 2 Hz LFO and
// that phase: the right one runs behind the left by the phase (the value's ends, -180 and +180
// degrees, are the same half turn).
template <class Track>
void ExpectRightLagsByTheLrPhase(Track track)
{
    const struct
    {
        float value;
        double lagDegrees;
    } cases[] = {{0.75f, 90.0}, {1.0f, 180.0}, {0.0f, 180.0}, {0.25f, 270.0}, {0.5f, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "L-R phase value " << c.value);
        ExpectRightLagsAt2Hz(track(c.value), c.lagDegrees);
    }
}

// Runs `total` frames through the effect in blocks of 4096, the input of frame n input(n) on both
// channels, and hands every output frame to take(n, left, right).
template <class Input, class Take>
void RunTracked(CR4417FxDsp& dsp, size_t total, Input input, Take take)
{
    const size_t block = 4096;
    StereoBuffer in(block), out(block);
    for (size_t start = 0; start < total; start += block)
    {
        for (size_t i = 0; i < block; ++i)
            in.left[i] = in.right[i] = input(start + i);
        ProcessStereoBlock(dsp, in, out);
        for (size_t i = 0; i < block && start + i < total; ++i)
            take(start + i, out.left[i], out.right[i]);
    }
}
}  // namespace modmeasure
