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

#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"
#include "dsp/EffectParams.h"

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
    {2, "Compressor, lookahead off", {{39, 0.0f}}},
    {2, "Compressor, attack 500 ms (longest lookahead)", {{37, 1.0f}}},
    {4, "Mastering Limiter", {}},
    {7, "Exciter/Enhancer", {}},
    {7, "Exciter/Enhancer, blend 0", {{32, 0.5f}}},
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
