// What every one of the twenty effects owes, whatever it does: a sane parameter table, finite and
// bounded output at every rate and block size, and a rate change that leaves it exactly as a
// fresh effect at that rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"

namespace
{
std::unique_ptr<CR4417FxDsp> Create(const EffectTypeInfo& info, float rate)
{
    std::unique_ptr<CR4417FxDsp> dsp(info.create(nullptr, 4));
    PrepareEffect(*dsp, rate);
    return dsp;
}

// A demanding program: every parameter from a seeded generator, extremes included.
void ApplyRandomProgram(CR4417FxDsp& dsp, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 0; i < 64; ++i)
    {
        if (i == 0)
            continue;  // bypass off: the effect itself must be heard
        const int kind = pick(rng);
        dsp.SetParameter(i, kind == 0 ? 0.0f : kind == 1 ? 1.0f : any(rng), 0);
    }
}

// Noise bursts at full scale and beyond, then silence.
void FillSignal(StereoBuffer& buffer, size_t offset, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(-1.5f, 1.5f);
    for (size_t i = 0; i < buffer.left.size(); ++i)
    {
        const bool loud = ((offset + i) / 4096) % 3 == 0;
        buffer.left[i] = loud ? noise(rng) : 0.0f;
        buffer.right[i] = loud ? noise(rng) : 0.0f;
    }
}

class EffectContract : public ::testing::TestWithParam<int>
{
protected:
    const EffectTypeInfo& Info() const { return EffectTypeTable[GetParam()]; }
};
}  // namespace

TEST_P(EffectContract, ParameterTableIsSane)
{
    auto dsp = Create(Info(), 48000.0f);
    char text[kDspTextSize];
    for (int i = 0; i < 64; ++i)
    {
        const float d = dsp->GetParameterDefault(i);
        if (d > 1.0f)
        {
            // A default above the range stays where stored programs rely on it (the Multi Band
            // Limiter's offsets answer 3.5); the effect then stores and uses the clamped 1.0, as
            // the plug-in, which clamps every value, would.
            EXPECT_EQ(dsp->SetParameter(i, d, 0), 1.0f) << Info().longName << " default of " << i << " is " << d;
            EXPECT_EQ(dsp->GetParameter(i), 1.0f) << Info().longName << " parameter " << i;
        }
        else
        {
            EXPECT_TRUE(d >= 0.0f) << Info().longName << " default of " << i << " is " << d;
        }
        std::memset(text, 0x7F, sizeof text);
        dsp->GetParameterName(i, text);
        EXPECT_LT(std::strlen(text), 32u) << i;
        for (float v : {0.0f, 0.25f, 0.5f, 1.0f, d})
        {
            std::memset(text, 0x7F, sizeof text);
            dsp->GetParameterDisplay(i, text, v);
            EXPECT_LT(std::strlen(text), 24u) << Info().longName << " display of " << i << " at " << v;
        }
        std::memset(text, 0x7F, sizeof text);
        dsp->GetParameterLabel(i, text);
        EXPECT_LT(std::strlen(text), 24u) << i;
    }
}

TEST_P(EffectContract, OutputStaysFiniteAndBoundedAtEveryRateAndBlockSize)
{
    const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    const int32_t blocks[] = {1, 17, 256, 4096, 65536};
    for (float rate : rates)
        for (int32_t block : blocks)
            for (unsigned program = 0; program < 2; ++program)
            {
                SCOPED_TRACE(std::string(Info().longName) + " at " + std::to_string(rate) + " Hz, block " +
                             std::to_string(block) + (program ? ", random program" : ", defaults"));
                auto dsp = Create(Info(), rate);
                if (program)
                    ApplyRandomProgram(*dsp, static_cast<unsigned>(rate) + static_cast<unsigned>(block));
                std::mt19937 rng(7);
                StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
                const size_t total = static_cast<size_t>(rate) / 2 > 65536 ? static_cast<size_t>(rate) / 2 : 65536;
                for (size_t done = 0; done < total; done += static_cast<size_t>(block))
                {
                    FillSignal(in, done, rng);
                    dsp->ClearReadMeters();
                    dsp->ProcessReplacing(in.Channels(), out.Channels(), block);
                    dsp->ResetEventQueue();
                    for (int32_t i = 0; i < block; ++i)
                        ASSERT_TRUE(std::fabs(out.left[i]) <= 1.5f && std::fabs(out.right[i]) <= 1.5f)
                            << "frame " << done + i << ": " << out.left[i] << ", " << out.right[i];
                }
            }
}

TEST_P(EffectContract, RateChangeEqualsAFreshEffectAtThatRate)
{
    for (float rate : {8000.0f, 96000.0f, 192000.0f})
    {
        auto moved = Create(Info(), 44100.0f);
        ApplyRandomProgram(*moved, 11);
        moved->SetSampleRate(rate);
        moved->ClearState();
        auto fresh = Create(Info(), rate);
        ApplyRandomProgram(*fresh, 11);
        fresh->ClearState();

        std::mt19937 rngA(3), rngB(3);
        StereoBuffer inA(512), inB(512), outA(512), outB(512);
        for (size_t done = 0; done < 16384; done += 512)
        {
            FillSignal(inA, done, rngA);
            FillSignal(inB, done, rngB);
            moved->ProcessReplacing(inA.Channels(), outA.Channels(), 512);
            fresh->ProcessReplacing(inB.Channels(), outB.Channels(), 512);
            moved->ResetEventQueue();
            fresh->ResetEventQueue();
            ASSERT_EQ(std::memcmp(outA.left.data(), outB.left.data(), 512 * sizeof(float)), 0)
                << Info().longName << " at " << rate << " Hz, from frame " << done;
            ASSERT_EQ(std::memcmp(outA.right.data(), outB.right.data(), 512 * sizeof(float)), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectContract, ::testing::Range(0, kNumEffectTypes),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = EffectTypeTable[info.param].displayCode;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return std::to_string(info.param) + "_" + name;
                         });
