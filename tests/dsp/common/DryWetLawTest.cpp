// The dry/wet law shared by the delays, the reverbs, the Talking Modulator and the Decimator:
// its gains, measured from the output of every effect that uses it, the wet gain a small Dry/Wet
// settles on after a load at every rate (with the Flanger's and Phaser's bipolar law), and
// Dry/Wet 0 passing the input unchanged at every rate (the check that the dry smoother's
// increment matches its step).

#include "dsp/families/DryWetLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/OrvPi.h"
#include "DspTestSupport.h"
#include "DryWetLawProbe.h"
#include "FrequencyResponse.h"
#include "dsp/common/DspMath.h"
#include "dsp/effects/CFx013Dsp.h"
#include "dsp/effects/CFx014Dsp.h"
#include "dsp/effects/CFx018Dsp.h"
#include "dsp/effects/CFx020Dsp.h"
#include "dsp/effects/CFx023Dsp.h"
#include "dsp/effects/CFx044Dsp.h"
#include "dsp/effects/CFx049Dsp.h"
#include "dsp/effects/CFxReverbDsp.h"
#include "dsp/families/BipolarMix.h"
#include "dsp/EffectParams.h"

namespace
{
template <class Probe>
DryWetGains MeasureProbe(float dryWet)
{
    auto dsp = MakeEffect<Probe>(48000.0f);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    RunConstant(*dsp, 0.5f, 0.5f, 48000);
    StereoBuffer in(16, 0.5f), out(16);
    ProcessStereoBlock(*dsp, in, out);
    return DryWetGains{(out.right[15] - out.left[15]) / 0.5f, out.left[15] / 0.5f};
}

// The multitap: an impulse gives the dry gain at once and the wet gain in the echo of tap 1, the
// only tap heard, hard left at full level (0.75), 1 ms late (49 samples and a fraction).
DryWetGains MeasureMultitap(float dryWet)
{
    auto dsp = MakeEffect<CFx018Dsp>(48000.0f);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    dsp->SetParameter(CFx018Dsp::kTap1DelayTime, 0.0f, 0);
    dsp->SetParameter(CFx018Dsp::kTap1Depth, 0.0f, 0);
    dsp->SetParameter(CFx018Dsp::kTap1Pan, 0.0f, 0);
    dsp->SetParameter(CFx018Dsp::kTap1Level, 1.0f, 0);
    for (int tap = 1; tap < CFx018Dsp::kNumTaps; ++tap)
        dsp->SetParameter(CFx018Dsp::kTap1Level + CFx018Dsp::kTapRows * tap, 0.0f, 0);
    dsp->SetParameter(CFx018Dsp::kFeedback, 0.5f, 0);  // no feedback
    const StereoBuffer out = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 128);
    return DryWetGains{(out.left[49] + out.left[50]) / (0.75f * 0.5f), out.right[0] / 0.5f};
}

// A reverb: an impulse gives the dry gain at once; its wet part, which starts hundreds of samples
// later, is compared with the same effect's wet-only response (Dry/Wet 1).
StereoBuffer ReverbImpulse(CR4417FxDsp& dsp, float dryWet)
{
    dsp.SetParameter(kParamDryWet, dryWet, 0);
    RunConstant(dsp, 0.0f, 0.0f, 48000);
    StereoBuffer in(8192), out(8192);
    in.left[0] = in.right[0] = 0.5f;
    ProcessStereoBlock(dsp, in, out);
    return out;
}

template <class Reverb>
DryWetGains MeasureReverb(float dryWet)
{
    auto dsp = MakeEffect<Reverb>(48000.0f);
    auto wetOnly = MakeEffect<Reverb>(48000.0f);
    const StereoBuffer y = ReverbImpulse(*dsp, dryWet);
    const StereoBuffer w = ReverbImpulse(*wetOnly, 1.0f);
    double yw = 0.0, ww = 0.0;
    for (size_t i = 1; i < w.left.size(); ++i)
    {
        yw += static_cast<double>(y.left[i]) * w.left[i] + static_cast<double>(y.right[i]) * w.right[i];
        ww += static_cast<double>(w.left[i]) * w.left[i] + static_cast<double>(w.right[i]) * w.right[i];
    }
    return DryWetGains{static_cast<float>(yw / ww), y.left[0] / 0.5f};
}

// The Stereo/Cross Delay: the left line at 1 ms (48 samples), no feedback; its echo passes the
// Low Damp high-pass at 1 Hz, whose first sample is (1 + p) / 2.
DryWetGains MeasureStereoCross(float dryWet)
{
    auto dsp = MakeEffect<CFx044Dsp>(48000.0f);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    dsp->SetParameter(CFx044Dsp::kLeftDelayTime, 1.0f / 680.0f, 0);
    dsp->SetParameter(CFx044Dsp::kLeftFeedback, 0.5f, 0);
    const StereoBuffer out = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 64);
    const double pass = 0.5 * (1.0 + std::exp(-2.0 * kPiOf<double> / 48000.0));
    return DryWetGains{static_cast<float>(out.left[48] / (0.5 * pass)), out.right[0] / 0.5f};
}

// The LCR BPM Delay: the summed input reaches the right tap, at full level and a sixteenth at
// the host's 120 BPM (6000 samples), undamped.
DryWetGains MeasureLcr(float dryWet)
{
    auto dsp = MakeEffect<CFx049Dsp>(48000.0f);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    dsp->SetParameter(CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, 0.0f, 0);
    dsp->SetParameter(CFx049Dsp::kRightLevel, 1.0f, 0);
    const StereoBuffer out = spectrum::ImpulseResponse(*dsp, 48000, 0.25f, 0.25f, 6016);
    return DryWetGains{out.right[6000] / 0.5f, out.left[0] / 0.25f};
}

// The decimator sampling every frame, unfiltered, at full level and resolution: its wet signal
// is the input one frame late, so an impulse gives the dry gain at once and the wet one next.
DryWetGains MeasureDecimator(float dryWet)
{
    auto dsp = MakeEffect<CFx014Dsp>(48000.0f);
    dsp->SetParameter(kParamDryWet, dryWet, 0);
    dsp->SetParameter(CFx014Dsp::kPreLpf, 0.0f, 0);
    dsp->SetParameter(CFx014Dsp::kSampleRate, 1.0f, 0);
    dsp->SetParameter(CFx014Dsp::kHighDamp, 1.0f, 0);
    const StereoBuffer out = spectrum::ImpulseResponse(*dsp, 48000, 0.5f, 0.5f, 16);
    return DryWetGains{out.left[1] / 0.5f, out.right[0] / 0.5f};
}

// The talking modulator on a 715 Hz tone (its Center vowel's first formant). Opposite inputs sum
// to no wet signal, which gives the dry gain; the wet gain is the rest of the output over the
// wet signal alone, from a twin at Dry/Wet 1 (wet gain 1, dry gain 0) in the same state.
DryWetGains MeasureTalkingModulator(float dryWet)
{
    auto make = [](float value)
    {
        auto dsp = MakeEffect<CFx013Dsp>(48000.0f);
        dsp->SetParameter(ZModSourceParam(0), 0.0f, 0);
        dsp->SetParameter(kParamDryWet, value, 0);
        RunConstant(*dsp, 0.0f, 0.0f, 48000);
        return dsp;
    };
    auto dsp = make(dryWet);
    auto wetOnly = make(1.0f);
    StereoBuffer opposite(16), out(16);
    for (size_t i = 0; i < 16; ++i)
    {
        opposite.left[i] = 0.5f;
        opposite.right[i] = -0.5f;
    }
    ProcessStereoBlock(*dsp, opposite, out);
    const float dryGain = out.left[15] / 0.5f;
    ProcessStereoBlock(*wetOnly, opposite, out);

    StereoBuffer tone(1024), mixed(1024), wet(1024);
    for (size_t i = 0; i < 1024; ++i)
        tone.left[i] = tone.right[i] = 0.05f * std::sin(0.0936f * static_cast<float>(i));
    ProcessStereoBlock(*dsp, tone, mixed);
    ProcessStereoBlock(*wetOnly, tone, wet);
    size_t at = 512;
    for (size_t i = 512; i < 1024; ++i)
        at = std::fabs(wet.left[i]) > std::fabs(wet.left[at]) ? i : at;
    return DryWetGains{(mixed.left[at] - dryGain * tone.left[at]) / wet.left[at], dryGain};
}

struct LawUser
{
    const char* name;
    std::unique_ptr<CR4417FxDsp> (*make)(float rate);
    DryWetGains (*measure)(float dryWet);  // at 48 kHz, after settling
};

template <class Dsp>
std::unique_ptr<CR4417FxDsp> Make(float rate)
{
    return MakeEffect<Dsp>(rate);
}

// Every effect on the law has a row here.
const LawUser kLawUsers[] = {
    {"dry on a flushed smoother", Make<FlushedProbe>, MeasureProbe<FlushedProbe>},
    {"dry on a bias-subtracting smoother", Make<SubtractedProbe>, MeasureProbe<SubtractedProbe>},
    {"Multitap Chorus/Delay", Make<CFx018Dsp>, MeasureMultitap},
    {"Reverb-Hall", Make<CFx052Dsp>, MeasureReverb<CFx052Dsp>},
    {"Reverb-Smooth Hall", Make<CFx053Dsp>, MeasureReverb<CFx053Dsp>},
    {"Reverb-Wet Plate", Make<CFx054Dsp>, MeasureReverb<CFx054Dsp>},
    {"Reverb-Dry Plate", Make<CFx055Dsp>, MeasureReverb<CFx055Dsp>},
    {"Stereo/Cross Delay", Make<CFx044Dsp>, MeasureStereoCross},
    {"LCR BPM Delay", Make<CFx049Dsp>, MeasureLcr},
    {"Decimator", Make<CFx014Dsp>, MeasureDecimator},
    {"Talking Modulator", Make<CFx013Dsp>, MeasureTalkingModulator},
};
}  // namespace

TEST(DryWetLaw, GainsOfEveryUserFollowTheLaw)
{
    const struct
    {
        float dryWet, wet, dry;
    } rows[] = {{0.0f, 0.0f, 1.0f}, {0.2f, 0.3f, 0.9f}, {0.5f, 0.75f, 0.75f}, {1.0f, 1.0f, 0.0f}};
    for (const LawUser& user : kLawUsers)
        for (const auto& row : rows)
        {
            const DryWetGains g = user.measure(row.dryWet);
            EXPECT_NEAR(g.wet, row.wet, 2e-5f) << user.name << ", Dry/Wet " << row.dryWet;
            EXPECT_NEAR(g.dry, row.dry, 2e-5f) << user.name << ", Dry/Wet " << row.dryWet;
        }
}

TEST(DryWetLaw, PositionFollowsItsZModAndIsClamped)
{
    auto dsp = MakeEffect<FlushedProbe>(48000.0f);
    const StateBlockCommon& cm = dsp->GetStateBlock()->common;
    const struct
    {
        float dryWet, source, amount, value, w;
    } rows[] = {
        {0.2f, 0.0f, 1.0f, 1.0f, 0.2f},   // source Off: no modulation
        {0.2f, 1.0f, 1.0f, 1.0f, 1.0f},   // 0.2 + 1 held at 1
        {0.8f, 1.0f, 0.25f, 0.9f, 0.4f},  // 0.8 - 0.5 x 0.8
        {0.3f, 1.0f, 1.0f, 0.0f, 0.0f},   // 0.3 - 1 held at 0
    };
    for (const auto& row : rows)
    {
        dsp->SetParameter(kParamDryWetZModSource, row.source, 0);
        dsp->SetParameter(kParamDryWetZModAmount, row.amount, 0);
        dsp->SetParameter(kParamDryWetZModValue, row.value, 0);
        dsp->SetParameter(kParamDryWet, row.dryWet, 0);
        EXPECT_NEAR(DryWetPosition(cm), row.w, 1e-6f) << "Dry/Wet " << row.dryWet;
        EXPECT_NEAR(cm.target[kSmoothMix], DryWetLawGains(row.w).wet, 1e-6f);
    }
    // Out-of-range and non-finite positions are held to the ends.
    EXPECT_EQ(DryWetLawGains(-0.5f).dry, 1.0f);
    EXPECT_EQ(DryWetLawGains(7.0f).wet, 1.0f);
    EXPECT_EQ(DryWetLawGains(std::numeric_limits<float>::quiet_NaN()).dry, 1.0f);
}

// A program load or an effect change starts the mix smoother from 0; with a small Dry/Wet it must
// still rise all the way to the law's wet gain (1.5 x the position below the middle), not stop
// at the position itself, at every rate: the slower the smoother, the larger the Dry/Wet it could
// stop at. The frame's mix value is the wet gain it applies; the probes show it in their output
// too. The Flanger and the Phaser reach the same gains on their bipolar law just above its middle.
TEST(DryWetLaw, SmallDryWetAfterALoadRisesToTheWetGainAtEveryRate)
{
    struct User
    {
        const char* name;
        std::unique_ptr<CR4417FxDsp> (*make)(float rate);
        bool bipolar;
    };
    std::vector<User> users;
    for (const LawUser& user : kLawUsers)
        users.push_back({user.name, user.make, false});
    users.push_back({"Flanger", Make<CFx020Dsp>, true});
    users.push_back({"Phaser", Make<CFx023Dsp>, true});

    for (const User& user : users)
        for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
            for (float position : {0.004f, 0.01f, 0.03f, 0.05f})
            {
                SCOPED_TRACE(std::string(user.name) + " at " + std::to_string(rate) + " Hz, Dry/Wet " +
                    std::to_string(position));
                const float wet = user.bipolar ? BipolarMixLaw(position).wet : DryWetLawGains(position).wet;
                ASSERT_NEAR(wet, 1.5f * position, 1e-6f);
                auto dsp = user.make(rate);
                dsp->SetParameter(kParamDryWet, user.bipolar ? 0.5f + 0.5f * position : position, 0);
                RunConstant(*dsp, 0.0f, 0.0f, static_cast<size_t>(rate / 2.0f), 512);
                EXPECT_NEAR(dsp->GetStateBlock()->common.current[kSmoothMix], wet, 1e-5f);
                if (user.make == Make<FlushedProbe> || user.make == Make<SubtractedProbe>)
                {
                    StereoBuffer in(16, 0.5f), out(16);
                    ProcessStereoBlock(*dsp, in, out);
                    EXPECT_NEAR((out.right[15] - out.left[15]) / 0.5f, wet, 2e-5f);
                }
            }
}

TEST(DryWetLaw, DryWetZeroPassesTheInputUnchangedAtEveryRate)
{
    for (const LawUser& user : kLawUsers)
        for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        {
            SCOPED_TRACE(std::string(user.name) + " at " + std::to_string(rate) + " Hz");
            auto dsp = user.make(rate);
            dsp->SetParameter(kParamDryWet, 0.0f, 0);
            std::mt19937 rng(5);
            std::uniform_real_distribution<float> noise(0.05f, 0.9f);
            StereoBuffer in(512), out(512);
            float worst = 0.0f;
            for (int b = 0; b < 2 * static_cast<int>(rate) / 512; ++b)
            {
                for (size_t i = 0; i < 512; ++i)
                {
                    in.left[i] = noise(rng);
                    in.right[i] = noise(rng);
                }
                const StereoBuffer original = in;
                ProcessStereoBlock(*dsp, in, out);
                if (b * 512 < static_cast<int>(rate))
                    continue;  // one second for the smoothers to settle
                for (size_t i = 0; i < 512; ++i)
                {
                    worst = std::fmax(worst, std::fabs(out.left[i] / original.left[i] - 1.0f));
                    worst = std::fmax(worst, std::fabs(out.right[i] / original.right[i] - 1.0f));
                }
            }
            // A settled smoother rests where one step no longer moves it: within half a float step
            // of 1 over (1 - c) of its target, 2e-5 at 192 kHz. The input gain, output gain and dry
            // smoothers each may rest there. A dry increment that misses the bias of its step would
            // rest 0.7 to 3 away.
            EXPECT_LT(worst, 6e-5f);
        }
}
