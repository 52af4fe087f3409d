// Effects whose wet path lags their input (a lookahead, an oversampling filter, the Exciter's
// emphasis around its delayed tap) delay the dry path of their mix by as much, so that Dry/Wet
// below 100 % adds the two in step instead of comb-filtering them; Dry/Wet 0 then passes the
// input exactly that late.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/OrvPi.h"
#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"
#include "dsp/EffectParams.h"
#include "dsp/effects/CFx011Dsp.h"
#include "dsp/effects/CFx200Dsp.h"

namespace
{
// Settings without gain reduction for a small impulse: each effect's defaults, and the
// Compressor's lookahead off (only the oversampling delay left) and at its longest; the Exciter
// at its default blend and at blend 0, where its wet path is the plain delayed tap.
struct Row
{
    int type;
    const char* name;
    std::vector<std::pair<int32_t, float>> params;
};

const Row kRows[] = {
    {1, "Dyna Compressor", {}},
    {2, "Compressor", {}},
    {2, "Compressor, lookahead off", {{CFx200Dsp::kLookahead, 0.0f}}},
    {2, "Compressor, attack 500 ms (longest lookahead)", {{CFx200Dsp::kAttack, 1.0f}}},
    {4, "Mastering Limiter", {}},
    {7, "Exciter/Enhancer", {}},
    {7, "Exciter/Enhancer, blend 0", {{CFx011Dsp::kBlend, 0.5f}}},
};

constexpr float kImpulse = 1e-3f;
constexpr size_t kResponseFrames = 4096;

std::unique_ptr<CR4417FxDsp> Create(const Row& row, float rate)
{
    std::unique_ptr<CR4417FxDsp> dsp(EffectTypeTable[row.type].create(nullptr, 4));
    PrepareEffect(*dsp, rate);
    for (const auto& p : row.params)
        dsp->SetParameter(p.first, p.second, 0);
    return dsp;
}

// The left channel's response to a small impulse at Dry/Wet `dryWet`, after half a second of
// silence in which the smoothers and detectors settle; scaled to a unit impulse.
std::vector<float> Response(const Row& row, float rate, float dryWet, int32_t* wetDelay = nullptr)
{
    auto dsp = Create(row, rate);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(rate / 2.0f), 512);
    if (wetDelay != nullptr)
        *wetDelay = dsp->GetWetDelay();
    StereoBuffer in(kResponseFrames), out(kResponseFrames);
    in.left[0] = in.right[0] = kImpulse;
    ProcessStereoBlock(*dsp, in, out);
    for (float& v : out.left)
        v /= kImpulse;
    return out.left;
}
}  // namespace

// At Dry/Wet 0.5 the magnitude is the mean of the dry and the wet magnitudes at every frequency
// up to 20 kHz (or 0.45 of the rate): within 0.5 dB, where a dry path out of step would cancel
// into notches (-8 dB for the Dyna Compressor, -30 to -48 dB for the others). The Mastering
// Limiter and the Dyna Compressor pass flat at both ends, so their mix is flat; the Compressor's
// wet path rolls off towards Nyquist through its oversampling filters. The Exciter's wet delay is
// whole at 48 kHz and its multiples; at 44.1 kHz the dry path's nearest whole frame leaves a
// quarter frame, about -0.5 dB near 14 kHz at the default blend (an undelayed dry path: -14 to
// -58 dB).
TEST(DelayedWetMix, HalfDryWetAddsTheTwoPathsInStep)
{
    for (const Row& row : kRows)
        for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(rate) + " Hz");
            int32_t delay = 0;
            const std::vector<float> dry = Response(row, rate, 0.0f, &delay);
            const std::vector<float> wet = Response(row, rate, 1.0f);
            const std::vector<float> half = Response(row, rate, 0.5f);
            ASSERT_GT(delay, 0);
            ASSERT_LT(static_cast<size_t>(delay), kResponseFrames / 2);

            const double top = std::fmin(20000.0, 0.45 * rate);
            double worst = 0.0, worstAt = 0.0;
            for (double f = 20.0; f <= top; f += 25.0)
            {
                const double expected = 0.5 * (std::abs(DftAt(dry, f, rate)) + std::abs(DftAt(wet, f, rate)));
                const double db = 20.0 * std::log10(std::abs(DftAt(half, f, rate)) / expected);
                if (std::fabs(db) > std::fabs(worst))
                {
                    worst = db;
                    worstAt = f;
                }
            }
            EXPECT_LT(std::fabs(worst), 0.5) << worst << " dB at " << worstAt << " Hz";

            // Dry/Wet 0 is the input, exactly as late as the wet path.
            float error = 0.0f;
            for (size_t i = 0; i < dry.size(); ++i)
                error = std::fmax(error, std::fabs(dry[i] - (i == static_cast<size_t>(delay) ? 1.0f : 0.0f)));
            EXPECT_LT(error, 1e-4f) << "the dry path is not the input " << delay << " frames late";
        }
}

// ---- Steps on a steady tone ------------------------------------------------------------------

namespace
{
constexpr int32_t kStepBlock = 256;

// A -6 dBFS sine at `hz` through an effect, one parameter stepped at a block edge after a second
// in which every smoother, detector and line settles. The click is the peak second difference in
// the quarter second after the step against the quarter second before (dB); the dip the lowest
// one-period RMS after the step against the RMS before (dB, 0 or below).
struct StepMeasure
{
    double clickDb, dipDb;
    std::vector<float> in, out;  // the left channel from the second of settling on
};

struct ParamStep
{
    int32_t index;
    float from, to;
};

StepMeasure MeasureStep(int type, float rate, float hz, float dryWet, ParamStep step)
{
    std::unique_ptr<CR4417FxDsp> dsp(EffectTypeTable[type].create(nullptr, 4));
    PrepareEffect(*dsp, rate);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    dsp->SetParameter(step.index, step.from, 0);

    const size_t settle = static_cast<size_t>(rate) / kStepBlock * kStepBlock;
    const size_t quarter = static_cast<size_t>(rate / 4.0f) / kStepBlock * kStepBlock;
    const size_t total = settle + 2 * quarter;
    StepMeasure m{0.0, 0.0, {}, {}};
    StereoBuffer in(kStepBlock), out(kStepBlock);
    const double w = 2.0 * kPiOf<double> * hz / rate;
    for (size_t at = 0; at < total; at += kStepBlock)
    {
        if (at == settle + quarter)
            dsp->SetParameter(step.index, step.to, 0);
        for (int32_t i = 0; i < kStepBlock; ++i)
            in.left[i] = in.right[i] = static_cast<float>(0.5 * std::sin(w * static_cast<double>(at + i)));
        ProcessStereoBlock(*dsp, in, out);
        if (at >= settle)
        {
            m.in.insert(m.in.end(), in.left.begin(), in.left.end());
            m.out.insert(m.out.end(), out.left.begin(), out.left.end());
        }
    }

    auto peakSecondDifference = [&m](size_t from, size_t to)
    {
        double peak = 0.0;
        for (size_t i = from + 2; i < to; ++i)
            peak = std::fmax(peak, std::fabs(m.out[i] - 2.0 * m.out[i - 1] + m.out[i - 2]));
        return peak;
    };
    // The first second difference after the step takes the last two frames before it.
    m.clickDb = 20.0 * std::log10(peakSecondDifference(quarter - 2, 2 * quarter) / peakSecondDifference(0, quarter));

    const size_t period = static_cast<size_t>(std::lround(rate / hz));
    auto rms = [&m](size_t from, size_t n)
    {
        double sum = 0.0;
        for (size_t i = from; i < from + n; ++i)
            sum += static_cast<double>(m.out[i]) * m.out[i];
        return std::sqrt(sum / static_cast<double>(n));
    };
    const double before = rms(0, quarter);
    double lowest = before;
    for (size_t i = quarter; i + period <= 2 * quarter; i += period / 8 + 1)
        lowest = std::fmin(lowest, rms(i, period));
    m.dipDb = 20.0 * std::log10(lowest / before);
    return m;
}

// The Compressor's Attack from its default to 7 ms (the lookahead from 2.7 ms to its 7.5 ms cap)
// and the Exciter's Emphatic Point from 9.8 to 70 (its delay from 2 to 8 frames at 48 kHz).
constexpr ParamStep kAttackStep{CFx200Dsp::kAttack, 0.0025f, 0.5f};
constexpr ParamStep kPointStep{CFx011Dsp::kPoint, 0.14f, 1.0f};
constexpr ParamStep kBypassOn{kParamBypass, 0.0f, 1.0f};
}  // namespace

// Where nothing should be heard to change (a fully dry Compressor whose Attack moves; the
// Compressor fully wet without reduction, whose lookahead moves; Bypass switched on at Dry/Wet 0),
// the step leaves the tone as it was: its click within 3 dB of the settled signal, no dip deeper
// than 1 dB. A dry tap that jumps by its change of delay clicks by 30 to 40 dB; a bypass that
// fades to the undelayed input cancels the delayed one for a moment (dips of 3 to 9 dB).
TEST(DelayedWetMix, AStepThatChangesNothingHeardNeitherClicksNorDips)
{
    const struct
    {
        int type;
        const char* name;
        float dryWet;
        ParamStep step;
    } rows[] = {
        {2, "Compressor, dry, Attack", 0.0f, kAttackStep},
        {2, "Compressor, wet, Attack", 1.0f, kAttackStep},
        {1, "Dyna Compressor, dry, Bypass", 0.0f, kBypassOn},
        {4, "Mastering Limiter, dry, Bypass", 0.0f, kBypassOn},
        {2, "Compressor, dry, Bypass", 0.0f, kBypassOn},
        {7, "Exciter/Enhancer, dry, Bypass", 0.0f, kBypassOn},
        {0, "No Effect, dry, Bypass", 0.0f, kBypassOn},
    };
    for (const auto& row : rows)
        for (float rate : {44100.0f, 48000.0f, 192000.0f})
            for (float hz : {1000.0f, 200.0f})
            {
                SCOPED_TRACE(
                    std::string(row.name) + " at " + std::to_string(rate) + " Hz, " + std::to_string(hz) + " Hz tone");
                const StepMeasure m = MeasureStep(row.type, rate, hz, row.dryWet, row.step);
                EXPECT_LT(m.clickDb, 3.0);
                EXPECT_GT(m.dipDb, -1.0);
            }
}

// Where the wet path glides to a new delay (the Exciter's Emphatic Point), the dry path glides
// with it: at Dry/Wet 50 % the step clicks no more than 6 dB beyond the same step fully wet and
// dips by less than 1 dB (a dry tap that jumps: 20 dB beyond it). Fully dry, the glide ends on
// the input exactly as late as the new delay: bit for bit what an effect set there all along
// puts out.
TEST(DelayedWetMix, ADelayThatMovesGlidesTheDryPathWithTheWetOne)
{
    for (float rate : {44100.0f, 48000.0f, 192000.0f})
        for (float hz : {1000.0f, 200.0f})
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(hz) + " Hz tone");
            const StepMeasure wet = MeasureStep(7, rate, hz, 1.0f, kPointStep);
            const StepMeasure half = MeasureStep(7, rate, hz, 0.5f, kPointStep);
            EXPECT_LT(half.clickDb, wet.clickDb + 6.0) << "fully wet: " << wet.clickDb << " dB";
            EXPECT_GT(half.dipDb, -1.0);

            const StepMeasure dry = MeasureStep(7, rate, hz, 0.0f, kPointStep);
            const StepMeasure there = MeasureStep(7, rate, hz, 0.0f, ParamStep{CFx011Dsp::kPoint, 1.0f, 1.0f});
            for (size_t i = dry.out.size() - static_cast<size_t>(rate / 16.0f); i < dry.out.size(); ++i)
                ASSERT_EQ(dry.out[i], there.out[i]) << "frame " << i << " of the last 1/16 s";
        }
}
