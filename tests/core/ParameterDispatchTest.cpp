// The 64 parameters through the DLL as a host sees them (natively through the linked-in plug-in): the store with its special indexes and
// thresholds, the parameters only the VintraCell host may use, automation flags, and the texts,
// which must fit the host's 24-byte buffers for every effect type and every index.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/PluginFixture.h"
#include "core/ProgramData.h"
#include "support/EffectTypeValue.h"

using namespace nuvq_test;

namespace
{
constexpr float kNoPreset = -1.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The bank as the host would save it: the modified flag and the saved copy are in it.
BankChunk Bank(VstTestHost& host)
{
    BankChunk bank;
    std::memset(&bank, 0, sizeof bank);
    const std::vector<uint8_t> bytes = host.GetChunk(false);
    EXPECT_EQ(bytes.size(), sizeof bank);
    std::memcpy(&bank, bytes.data(), std::min(bytes.size(), sizeof bank));
    return bank;
}

struct StoreRow
{
    const char* what;
    bool vintraCell;
    VstInt32 index;
    float preset;  // stored first, unless kNoPreset
    float value;
    float reads;  // getParameter(index) afterwards
    bool modified;
};

// Each row on a fresh instance: the one parameter reads as expected afterwards, every other
// parameter reads as before, and the modified flag is as the row says.
TEST(ParameterStore, SpecialIndexesThresholdsAndHostOnlyParameters)
{
    const StoreRow rows[] = {
        {"bypass just below the threshold", false, 0, 1.0f, 0.49f, 0.0f, false},
        {"bypass a hair below", false, 0, 1.0f, 0.49999997f, 0.0f, false},
        {"bypass at the threshold", false, 0, kNoPreset, 0.5f, 1.0f, false},
        {"bypass beyond the range", false, 0, kNoPreset, 7.0f, 1.0f, false},
        {"bypass NaN", false, 0, 1.0f, kNaN, 1.0f, false},
        {"a plain parameter", false, 1, kNoPreset, 0.3f, 0.3f, true},
        {"12 elsewhere", false, 12, kNoPreset, 0.7f, 0.0f, false},
        {"12 on VintraCell", true, 12, kNoPreset, 0.7f, 0.0f, false},
        {"commit elsewhere", false, kParamCommitProgram, kNoPreset, 1.0f, 0.0f, false},
        {"commit on VintraCell", true, kParamCommitProgram, kNoPreset, 1.0f, 0.0f, false},
        {"MIDI channel elsewhere", false, kParamMidiChannel, kNoPreset, 1.0f, 0.0f, false},
        {"channel 16", true, kParamMidiChannel, kNoPreset, 1.0f, 1.0f, false},
        {"channel 8", true, kParamMidiChannel, kNoPreset, 0.5f, 0.5f, false},
        {"channel 1", true, kParamMidiChannel, kNoPreset, 0.07f, 1.0f / 16.0f, false},
        {"omni from the bottom step", true, kParamMidiChannel, 1.0f, 0.03f, 0.0f, false},
        {"Background elsewhere", false, 13, kNoPreset, 0.5f, 0.0f, false},
        {"Background 0.5", true, 13, kNoPreset, 0.5f, 0.6f, false},
        {"Background 0.19", true, 13, kNoPreset, 0.19f, 0.2f, false},
        {"Background near the top", true, 13, kNoPreset, 0.999f, 1.0f, false},
        {"Background beyond the top", true, 13, kNoPreset, 3.0f, 1.0f, false},
        {"ZMod source step 7 of 13", false, 16, kNoPreset, 0.55f, 7.0f / 12.0f, true},
        {"ZMod source rounding to Off", false, 16, kNoPreset, 0.04f, 0.0f, false},
        {"ZMod source huge", true, 28, kNoPreset, 1.0e30f, 1.0f, true},
        {"index 70", false, 70, kNoPreset, 0.3f, 0.0f, false},
        {"index -1", true, -1, kNoPreset, 0.3f, 0.0f, false},
    };
    for (const StoreRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto host = LoadPlugin(kRate, true, row.vintraCell ? "VintraCell" : "NUV-Q Test Host");
        ASSERT_NE(host, nullptr);
        if (row.preset != kNoPreset)
            host->SetParameter(row.index, row.preset);
        float before[64];
        for (VstInt32 i = 0; i < 64; ++i)
            before[i] = host->GetParameter(i);
        ASSERT_EQ(Bank(*host).modified, 0);

        host->SetParameter(row.index, row.value);

        EXPECT_FLOAT_EQ(host->GetParameter(row.index), row.reads);
        for (VstInt32 i = 0; i < 64; ++i)
        {
            if (i == row.index)
                continue;
            EXPECT_EQ(host->GetParameter(i), before[i]) << "parameter " << i;
        }
        EXPECT_EQ(Bank(*host).modified, row.modified ? 1 : 0);
    }
}

// A NaN from the host is refused on every parameter: that parameter and every other keep their
// values, the program keeps its effect and its modified flag, nothing is committed. On VintraCell,
// where 9, 11 and 13 act, and elsewhere. Infinities are still clamped to the range's ends.
TEST(ParameterStore, NaNIsRefusedOnEveryParameterAndInfinitiesClamp)
{
    const float kInf = std::numeric_limits<float>::infinity();
    for (const char* product : {"VintraCell", "NUV-Q Test Host"})
    {
        SCOPED_TRACE(product);
        auto host = LoadPlugin(kRate, true, product);
        ASSERT_NE(host, nullptr);
        // A Flanger program with every value away from 0, edited, then played until the effect
        // change has run its course.
        host->SetParameter(kParamFxType, TypeValue(10));
        for (VstInt32 i = 0; i < 64; ++i)
            if (i != kParamFxType && i != kParamCommitProgram)
                host->SetParameter(i, 0.25f + static_cast<float>(i % 7) * 0.1f);
        host->SetParameter(kParamBypass, 1.0f);
        Settle(*host, 0.2);
        const std::vector<uint8_t> bank = host->GetChunk(false);
        float before[64];
        for (VstInt32 i = 0; i < 64; ++i)
            before[i] = host->GetParameter(i);
        ASSERT_EQ(before[kParamFxType], TypeValue(10));
        ASSERT_NE(Bank(*host).modified, 0);

        for (VstInt32 index = 0; index < 64; ++index)
        {
            for (const float nan : {kNaN, -kNaN})
            {
                host->SetParameter(index, nan);
                for (VstInt32 i = 0; i < 64; ++i)
                    EXPECT_EQ(host->GetParameter(i), before[i]) << "NaN on " << index << ", parameter " << i;
                ASSERT_EQ(host->GetChunk(false), bank) << "NaN on " << index << " changed the state";
            }
        }

        const struct
        {
            VstInt32 index;
            float value;
            float reads;
        } clamped[] = {{1, kInf, 1.0f}, {1, -kInf, 0.0f}, {3, -kInf, 0.0f}, {40, kInf, 1.0f}, {0, -kInf, 0.0f}};
        for (const auto& c : clamped)
        {
            host->SetParameter(c.index, c.value);
            EXPECT_EQ(host->GetParameter(c.index), c.reads) << "parameter " << c.index << " given " << c.value;
        }
    }
}

TEST(ParameterStore, OnlyTheTypeAndTheZModSourcesAreNotAutomatable)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    for (VstInt32 index = -3; index <= 80; ++index)
    {
        const bool fixed = index == 15 || index == 16 || index == 20 || index == 24 || index == 28;
        EXPECT_EQ(host->Dispatch(effCanBeAutomated, index), fixed ? 0 : 1) << "parameter " << index;
    }
}

// On VintraCell parameter 9 commits the edit buffer to the saved copy without touching the
// modified flag; elsewhere it does nothing. The plug-in's own re-sends of the edit buffer (at
// resume and program selection) neither commit it nor reset the MIDI channel, which lives
// outside the programs.
TEST(ParameterStore, VintraCellCommitAndChannelAreTheHostsAlone)
{
    for (bool vintraCell : {false, true})
    {
        SCOPED_TRACE(vintraCell ? "VintraCell" : "another host");
        auto host = LoadPlugin(kRate, true, vintraCell ? "VintraCell" : "NUV-Q Test Host");
        ASSERT_NE(host, nullptr);
        const float stored = Bank(*host).savedProgram.param[1];
        host->SetParameter(kParamDryWet, 0.3f);
        host->SetParameter(kParamCommitProgram, 1.0f);
        BankChunk bank = Bank(*host);
        EXPECT_EQ(bank.modified, 1);
        EXPECT_EQ(bank.savedProgram.param[1], vintraCell ? 0.3f : stored);

        host->SetParameter(kParamMidiChannel, 1.0f);
        host->SetParameter(kParamDryWet, 0.45f);
        host->Suspend();
        host->Resume();
        bank = Bank(*host);
        EXPECT_EQ(bank.savedProgram.param[1], vintraCell ? 0.3f : stored) << "a resume commits nothing";
        EXPECT_EQ(host->GetParameter(kParamDryWet), 0.45f);
        EXPECT_EQ(host->GetParameter(kParamMidiChannel), vintraCell ? 1.0f : 0.0f);
        host->Dispatch(effSetProgram, 0, 5);
        EXPECT_EQ(host->GetParameter(kParamMidiChannel), vintraCell ? 1.0f : 0.0f);
    }
}

// --- Texts ---------------------------------------------------------------------------------

struct TypeText
{
    const char* longName;
    const char* displayCode;
};

const TypeText kTypeTexts[20] = {
    {"No Effect", "----"},
    {"DynaCompressor", "DNC1"},
    {"Compressor", "CP 1"},
    {"Multi Band Limiter", "MBL1"},
    {"Mastering Limiter", "ML 1"},
    {"OverDrive/Hi.Gain + Wah", "ODW1"},
    {"4 Band EQ", "EQ 4"},
    {"Exciter/Enhancer", "EXH1"},
    {"Talking Modulator", "TM 1"},
    {"Decimator", "DCM1"},
    {"Flanger", "FL 1"},
    {"Phaser", "PS 1"},
    {"Vandrix Ensemble", "VXE1"},
    {"Multitap Chs/Dly", "DLM1"},
    {"Stereo/Cross Delay", "DLC1"},
    {"LCR BPM Delay", "DLB1"},
    {"Reverb-Hall", "RVH1"},
    {"Reverb-Smooth Hall", "RVH2"},
    {"Reverb-Wet Plate", "RVP1"},
    {"Reverb-Dry Plate", "RVP2"},
};

// Parameter 10 shows the effect's long name, 15 its display code, 14 a fixed text and 13 an
// empty one that is really written (the host's buffer does not keep stale bytes).
TEST(ParameterTexts, TypeNameCodeProcessorAndBackgroundTexts)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    for (int type = 0; type < 20; ++type)
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        host->SetParameter(kParamFxType, TypeValue(type));
        EXPECT_EQ(host->GetParameter(kParamFxType), TypeValue(type));
        EXPECT_EQ(host->ParamDisplay(10), kTypeTexts[type].longName);
        EXPECT_EQ(host->ParamDisplay(15), kTypeTexts[type].displayCode);
        EXPECT_EQ(host->ParamDisplay(14), "Generic PPC");
        const VstTestHost::StringQuery background = host->QueryString(effGetParamDisplay, 13);
        EXPECT_TRUE(background.terminated);
        EXPECT_EQ(background.text, "");
        EXPECT_EQ(background.bytesWritten, 1u);
    }
}

// Every name, label and display text, for every effect type, every index in range and a few
// outside it, with parameters at their defaults, all 0 and all 1, is terminated within the
// 24 bytes of the host's buffer and nothing beyond them is touched.
TEST(ParameterTexts, EveryTextFitsTheHostsTwentyFourBytes)
{
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    std::vector<VstInt32> indexes = {-1000, -1, 64, 65, 1000};
    for (VstInt32 i = 0; i < 64; ++i)
        indexes.push_back(i);
    const VstInt32 opcodes[] = {effGetParamName, effGetParamLabel, effGetParamDisplay};

    int checked = 0, failures = 0;
    for (int type = 0; type < 20; ++type)
    {
        for (int pass = 0; pass < 3; ++pass)
        {
            host->SetParameter(kParamFxType, TypeValue(type));  // the type's defaults
            if (pass > 0)
                for (VstInt32 i = 0; i < 64; ++i)
                    if (i != kParamFxType)
                        host->SetParameter(i, pass == 1 ? 0.0f : 1.0f);
            for (VstInt32 index : indexes)
            {
                for (VstInt32 opcode : opcodes)
                {
                    const VstTestHost::StringQuery q = host->QueryString(opcode, index);
                    ++checked;
                    const size_t limit = kVstMaxParamTextBytes;
                    const bool fits =
                        q.terminated && q.bytesWritten >= 1 && q.bytesWritten <= limit && q.text.size() < limit;
                    const bool emptyOutside = (index >= 0 && index < 64) || q.text.empty();
                    if ((!fits || !emptyOutside) && ++failures <= 10)
                        ADD_FAILURE() << "type " << type << ", pass " << pass << ", opcode " << opcode << ", index "
                                      << index << ": \"" << q.text << "\", " << q.bytesWritten << " bytes written";
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(checked, 20 * 3 * 69 * 3);
}
}  // namespace
