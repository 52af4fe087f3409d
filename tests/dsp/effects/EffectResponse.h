#pragma once
// Helpers for measuring an effect's response: long signals through the effect in host-sized
// blocks, impulses after a settling time, and the parameter texts.

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DspTestSupport.h"
#include "dsp/EffectParams.h"

namespace response
{
// Runs a stereo signal through the effect in blocks of `block` frames; answers the output.
inline StereoBuffer RunSignal(
    CR4417FxDsp& dsp, const std::vector<float>& left, const std::vector<float>& right, size_t block = 256)
{
    StereoBuffer out(left.size());
    for (size_t done = 0; done < left.size(); done += block)
    {
        const size_t n = left.size() - done < block ? left.size() - done : block;
        float* in[2] = {const_cast<float*>(left.data() + done), const_cast<float*>(right.data() + done)};
        float* o[2] = {out.left.data() + done, out.right.data() + done};
        dsp.ClearReadMeters();
        dsp.ProcessReplacing(in, o, static_cast<int32_t>(n));
        dsp.ResetEventQueue();
    }
    return out;
}

inline StereoBuffer RunSignal(CR4417FxDsp& dsp, const StereoBuffer& in, size_t block = 256)
{
    return RunSignal(dsp, in.left, in.right, block);
}

// A stereo signal of `frames` frames from a generator signal(frame, left, right).
inline StereoBuffer Generate(size_t frames, const std::function<void(size_t, float&, float&)>& signal)
{
    StereoBuffer in(frames);
    for (size_t i = 0; i < frames; ++i)
        signal(i, in.left[i], in.right[i]);
    return in;
}

// A generated signal through the effect in blocks of `block` frames; answers the output.
inline StereoBuffer RunSignal(
    CR4417FxDsp& dsp, size_t frames, const std::function<void(size_t, float&, float&)>& signal, size_t block = 256)
{
    return RunSignal(dsp, Generate(frames, signal), block);
}

// Uniform noise in [-peak, peak], the left and right sample of each frame drawn in turn.
inline StereoBuffer StereoNoise(size_t frames, unsigned seed, float peak = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-peak, peak);
    StereoBuffer out(frames);
    for (size_t n = 0; n < frames; ++n)
    {
        out.left[n] = noise(rng);
        out.right[n] = noise(rng);
    }
    return out;
}

// The RMS of x over frames [from, to).
inline double RmsOver(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Silence long enough for every smoother (25 ms to 2^-23) to rest.
inline void Settle(CR4417FxDsp& dsp, float rate, float seconds = 0.2f)
{
    const std::vector<float> zeros(static_cast<size_t>(rate * seconds), 0.0f);
    RunSignal(dsp, zeros, zeros);
}

// The response to impulses of the given heights at frame 0 of each channel, `length` frames long.
inline StereoBuffer Impulse(CR4417FxDsp& dsp, float left, float right, size_t length)
{
    std::vector<float> l(length, 0.0f), r(length, 0.0f);
    l[0] = left;
    r[0] = right;
    return RunSignal(dsp, l, r);
}

// The last frame of a constant input held for `frames` frames.
inline void Constant(CR4417FxDsp& dsp, float left, float right, size_t frames, float& outLeft, float& outRight)
{
    const std::vector<float> l(frames, left), r(frames, right);
    const StereoBuffer out = RunSignal(dsp, l, r);
    outLeft = out.left.back();
    outRight = out.right.back();
}

inline std::string Name(CR4417FxDsp& dsp, int index)
{
    char text[kDspTextSize];
    dsp.GetParameterName(index, text);
    return text;
}

inline std::string Label(CR4417FxDsp& dsp, int index)
{
    char text[kDspTextSize];
    dsp.GetParameterLabel(index, text);
    return text;
}

// The buffer is filled first, so that a text written without its terminator shows.
inline std::string Display(CR4417FxDsp& dsp, int index, float value)
{
    char text[kDspTextSize];
    std::memset(text, 0x55, sizeof text);
    dsp.GetParameterDisplay(index, text, value);
    return text;
}

// The texts the effect shows for given values.
struct ValueText
{
    int index;
    float value;
    const char* text;
};

inline void ExpectDisplays(CR4417FxDsp& dsp, const std::vector<ValueText>& rows)
{
    for (const ValueText& d : rows)
        EXPECT_EQ(Display(dsp, d.index, d.value), d.text) << d.index << " at " << d.value;
}

// The rows from `first` up to 63 are unused: no name, unit or text, a value and a default of 0;
// a value stored there is answered as given and not kept.
inline void ExpectUnusedRows(CR4417FxDsp& dsp, int first)
{
    for (int i = first; i < 64; ++i)
    {
        SCOPED_TRACE(testing::Message() << "unused parameter " << i);
        EXPECT_EQ(Name(dsp, i), "");
        EXPECT_EQ(Label(dsp, i), "");
        for (float value : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(Display(dsp, i, value), "") << "at " << value;
        EXPECT_EQ(dsp.GetParameter(i), 0.0f);
        EXPECT_EQ(dsp.GetParameterDefault(i), 0.0f);
        EXPECT_EQ(dsp.SetParameter(i, 0.7f, 0), 0.7f);
        EXPECT_EQ(dsp.GetParameter(i), 0.0f);
    }
}

// Parameters first .. last hold their defaults, and the rows above them up to 63 are unused.
inline void ExpectOwnRowsAtDefaultsThenUnused(CR4417FxDsp& dsp, int first, int last)
{
    for (int i = first; i <= last; ++i)
        EXPECT_EQ(dsp.GetParameter(i), dsp.GetParameterDefault(i)) << "parameter " << i;
    ExpectUnusedRows(dsp, last + 1);
}

// What SetParameter answers, the value the program stores: stepped values quantised.
struct StoredValue
{
    int index;
    float value, stored;
};

// From index `rawKeptFrom` on, GetParameter answers the raw value as given.
inline void ExpectStoredValues(CR4417FxDsp& dsp, const std::vector<StoredValue>& rows, int rawKeptFrom = 64)
{
    for (const StoredValue& s : rows)
    {
        EXPECT_FLOAT_EQ(dsp.SetParameter(s.index, s.value, 0), s.stored) << s.index << " at " << s.value;
        if (s.index >= rawKeptFrom)
        {
            EXPECT_EQ(dsp.GetParameter(s.index), s.value) << s.index << ": the raw value is kept";
        }
    }
}

// The names of given parameters.
struct IndexName
{
    int index;
    const char* name;
};

inline void ExpectNames(CR4417FxDsp& dsp, const std::vector<IndexName>& rows)
{
    for (const IndexName& n : rows)
        EXPECT_EQ(Name(dsp, n.index), n.name) << n.index;
}

// What one parameter shows: its name, unit and normalised default, the texts of the given values
// and, where atDefault is set, the text of the default the effect itself answers.
struct ParamTexts
{
    int index;
    const char* name;
    const char* unit;
    float normalisedDefault;
    std::vector<std::pair<float, const char*>> texts;
    const char* atDefault = nullptr;
};

inline void ExpectParamTexts(CR4417FxDsp& dsp, const std::vector<ParamTexts>& rows, float defaultTolerance = 1e-6f)
{
    for (const ParamTexts& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.index);
        EXPECT_EQ(Name(dsp, row.index), row.name);
        EXPECT_EQ(Label(dsp, row.index), row.unit);
        const float d = dsp.GetParameterDefault(row.index);
        EXPECT_NEAR(d, row.normalisedDefault, defaultTolerance);
        for (const auto& t : row.texts)
            EXPECT_EQ(Display(dsp, row.index, t.first), t.second) << "at " << t.first;
        if (row.atDefault)
        {
            EXPECT_EQ(Display(dsp, row.index, d), row.atDefault) << "at the default " << d;
        }
    }
}

// Rows of the controls several effects share, with the texts at both ends of their ranges written
// once: a fault in one shared formatter or range then shows in every effect that uses it.

inline ParamTexts TempoSyncRow(int index)
{
    return {index, "Tempo Sync", "", 0.0f, {{0.0f, "Off"}, {1.0f, "On"}}, "Off"};
}

// The unnamed tempo of a synchronised group: MIDI (the host's) at its default and at 0.
inline ParamTexts TempoRow(int index) { return {index, "", "", 0.0f, {{0.0f, "MIDI"}, {1.0f, "400.0"}}, "MIDI"}; }

// The unnamed OVER state of a tempo delay: "----" whatever the value.
inline ParamTexts OverRow(int index) { return {index, "", "", 0.0f, {{0.0f, "----"}, {1.0f, "----"}}, "----"}; }

// A note from 1/16 to 1/1, by default a quarter.
inline ParamTexts BaseNoteRow(
    int index, const char* name = "Base Note", float normalisedDefault = 4.0f / 7.0f, const char* atDefault = "1/4")
{
    return {index, name, "", normalisedDefault, {{0.0f, "1/16"}, {1.0f, "1/1"}}, atDefault};
}

// A count of notes from 1 to 16, by default 1.
inline ParamTexts TimesRow(
    int index, const char* name, float normalisedDefault = 0.0f, const char* atDefault = "      1")
{
    return {index, name, "", normalisedDefault, {{0.0f, "      1"}, {1.0f, "     16"}}, atDefault};
}

// An LFO rate from 0.02 to 20 Hz.
inline ParamTexts LfoFreqRow(int index, float normalisedDefault, const char* atDefault)
{
    return {index, "LFO Freq", "Hz", normalisedDefault, {{0.0f, " 0.020"}, {1.0f, "20.000"}}, atDefault};
}

// A damping low-pass from its lowest corner (20 Hz, or 0 Hz where `atZero` says so) to none
// ("Thru "), by default none.
inline ParamTexts HighDampRow(
    int index, float normalisedDefault = 1.0f, const char* atDefault = "Thru ", const char* atZero = " 20.00")
{
    return {index, "High Damp", "Hz", normalisedDefault, {{0.0f, atZero}, {1.0f, "Thru "}}, atDefault};
}

// A damping high-pass from 1 Hz to 5.3 kHz, by default at 1 Hz.
inline ParamTexts LowDampRow(int index)
{
    return {index, "Low Damp", "Hz", 0.0f, {{0.0f, "  1.00"}, {1.0f, " 5.30k"}}, "  1.00"};
}

// A level or depth from 0 to 100 percent.
inline ParamTexts PercentRow(int index, const char* name, float normalisedDefault, const char* atDefault)
{
    return {index, name, "", normalisedDefault, {{0.0f, "  0.0"}, {1.0f, "100.0"}}, atDefault};
}

// A signed amount (a feedback, a blend, a shift) from -100 to +100 percent.
inline ParamTexts SignedPercentRow(int index, const char* name, float normalisedDefault, const char* atDefault)
{
    return {index, name, "", normalisedDefault, {{0.0f, "-100.0"}, {1.0f, "+100.0"}}, atDefault};
}

// A trim from -24 to 0 dB, by default 0 dB, and two shelves from -15 to +15 dB, flat by default:
// the pre-equaliser in front of an effect, its rows from `trim` on.
inline std::vector<ParamTexts> PreEqRows(int trim, const char* trimName, const char* lowName, const char* highName)
{
    const std::vector<std::pair<float, const char*>> shelf = {{0.0f, "-15.00"}, {1.0f, "+15.00"}};
    return {{trim, trimName, "dB", 1.0f, {{0.0f, "-24.00"}, {1.0f, "  0.00"}}, "  0.00"},
        {trim + 1, lowName, "dB", 0.5f, shelf, "  0.00"}, {trim + 2, highName, "dB", 0.5f, shelf, "  0.00"}};
}

// An LFO's waveform (Triangle or Sine), its shape from -100 to +100, by default -50, and the right
// channel's phase from -180 to +180 degrees, its rows from `waveform` on.
inline std::vector<ParamTexts> LfoShapeRows(int waveform, float phaseDefault, const char* phaseAtDefault)
{
    return {{waveform, "LFO Waveform", "", 0.0f, {{0.0f, "Triangle"}, {1.0f, "Sine"}}, "Triangle"},
        SignedPercentRow(waveform + 1, "LFO Shape", 0.25f, "- 50.0"),
        {waveform + 2, "LFO L-R Phase", "", phaseDefault, {{0.0f, "-180.0"}, {1.0f, "+180.0"}}, phaseAtDefault}};
}

// An LFO rate group from LFO Freq at `freq` on: Tempo Sync, the tempo, Base Note and LFO Times.
inline std::vector<ParamTexts> LfoRateRows(int freq, float normalisedDefault, const char* atDefault)
{
    return {LfoFreqRow(freq, normalisedDefault, atDefault), TempoSyncRow(freq + 1), TempoRow(freq + 2),
        BaseNoteRow(freq + 3), TimesRow(freq + 4, "LFO Times")};
}

// Row lists one after the other, as one table.
inline std::vector<ParamTexts> Rows(std::initializer_list<std::vector<ParamTexts>> parts)
{
    std::vector<ParamTexts> rows;
    for (const std::vector<ParamTexts>& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// The effect's own rows, the last of them its last parameter, then every row above it unused.
inline void ExpectParamTable(CR4417FxDsp& dsp, const std::vector<ParamTexts>& rows, float defaultTolerance = 1e-6f)
{
    ExpectParamTexts(dsp, rows, defaultTolerance);
    ExpectUnusedRows(dsp, rows.back().index + 1);
}

// A ZMod slot driven by a source that is on (Gate 1), with the given amount and value.
inline void DriveZMod(CR4417FxDsp& dsp, int slot, float amount, float value)
{
    dsp.SetParameter(ZModSourceParam(slot), 1.0f / 12.0f, 0);
    dsp.SetParameter(ZModAmountParam(slot), amount, 0);
    dsp.SetParameter(ZModValueParam(slot), value, 0);
}
// The trim + shelving pre-equaliser (PreEqShelves) of an effect whose record holds it as preEq,
// its low and high shelf gains at parameters lowGain and lowGain + 1: the shelf corners are kept
// below 0.49 x the rate, so the sections stay stable (|a1| < 1) even at rates below the
// plug-in's 8 kHz where 1500 Hz would pass Nyquist; at 44.1 kHz and above the corners are the
// plain 500 and 1500 Hz.
template <class Dsp>
void ExpectPreEqShelvesStableAtEveryRate(int lowGain)
{
    for (float rate : {2000.0f, 3000.0f, 8000.0f, 44100.0f, 192000.0f})
        for (float gain : {0.0f, 1.0f})
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, gain value " + std::to_string(gain));
            auto dsp = MakeEffect<Dsp>(rate);
            dsp->SetParameter(lowGain, gain, 0);
            dsp->SetParameter(lowGain + 1, 1.0f - gain, 0);
            const PreEqShelves& eq = dsp->Record().preEq;
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_TRUE(std::isfinite(eq.b0[lane]) && std::isfinite(eq.b1[lane])) << lane;
                EXPECT_LT(std::fabs(eq.a1[lane]), 1.0f) << lane;
            }
            if (rate >= 44100.0f)
            {
                FilterCoefs c;
                CalcShelfCoefs(gain > 0.5f ? 5.623413f : 0.17782794f, Prewarp(500.0f, rate), false, c);
                EXPECT_NEAR(eq.a1[PreEqShelves::kLowLeft], c.a1, 1e-6f);
                CalcShelfCoefs(gain > 0.5f ? 0.17782794f : 5.623413f, PrewarpComplement(1500.0f, rate), true, c);
                EXPECT_NEAR(eq.a1[PreEqShelves::kHighRight], c.a1, 1e-6f);
            }
            const StereoBuffer out = Impulse(*dsp, 0.5f, -0.5f, static_cast<size_t>(rate));
            EXPECT_TRUE(std::isfinite(out.left.back()) && std::fabs(out.left.back()) < 1e-3f);
        }
}
}  // namespace response
