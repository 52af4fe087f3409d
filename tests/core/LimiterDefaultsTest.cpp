// The Multi Band Limiter's offsets have a default of 100 dB, above their range (normalised 3.5).
// Through the DLL, as a host drives it, choosing the effect stores and shows 1.0 (0 dB) for them,
// and a quiet band passes at its own level instead of being pushed 100 dB into the limiter.

#include "PluginFixture.h"
#include "support/EffectTypeValue.h"

using namespace nuvq_test;

namespace
{
constexpr int kMultiBandLimiter = 3;
}  // namespace

TEST(MultiBandLimiterDefaults, OffsetsAreStoredClampedAndLeaveQuietBandsAlone)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    host->SetParameter(kParamFxType, TypeValue(kMultiBandLimiter));
    Settle(*host, 0.2);  // the change fades the old effect out and pushes the new defaults
    ASSERT_EQ(host->ParamDisplay(kParamFxType), "MBL1");
    for (VstInt32 index : {36, 37, 38})
    {
        EXPECT_EQ(host->GetParameter(index), 1.0f) << index;
        EXPECT_EQ(host->ParamDisplay(index), "  0.00") << index;
    }

    // -40 dB at 1118 Hz, the mid band's centre, far below the -25 dB threshold: the output follows
    // the three band-passes' sum there (about 1.12) and the +5 dB Gain Adjust.
    const size_t frames = static_cast<size_t>(kRate);
    Stereo in(frames), out;
    for (size_t i = 0; i < frames; ++i)
        in.l[i] = in.r[i] = static_cast<float>(0.01 * std::sin(2.0 * kPi * 1118.0 * static_cast<double>(i) / kRate));
    host->Render(in.l, in.r, out.l, out.r, kBlock);
    double peak = 0.0;
    for (size_t i = frames / 2; i < frames; ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(out.l[i])));
    EXPECT_NEAR(peak / 0.01, 1.12 * DbToGain(5.0), 0.05);
}
