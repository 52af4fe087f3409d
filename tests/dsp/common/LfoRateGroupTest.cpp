#include "dsp/families/LfoRateGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dsp/common/DspMath.h"
#include "dsp/families/BipolarMix.h"

namespace
{
std::string Text(LfoRateGroup::Member member, float value)
{
    char text[kDspTextSize];
    LfoRateGroup::Display(member, value, text);
    return text;
}

float FreqValue(float knob) { return NormalizeRange(knob, kLfoFreqKnobMin, kLfoFreqKnobMax); }
float TempoValue(float bpm) { return NormalizeRange(bpm, kLfoTempoRow.minimum, kLfoTempoRow.maximum); }

// The rate one wrap of the phase per `increment` samples gives at `rate`.
double HzOf(uint32_t increment, double rate) { return static_cast<double>(increment) * rate / 4294967296.0; }
}  // namespace

// Along the knob the increment gives the rate that the text shows, within the truncation of the
// increment to whole phase units.
TEST(LfoRateGroup, FreeRateFollowsTheTextAtEveryKnobBreak)
{
    for (float knob : {1.0f, 25.0f, 35.0f, 100.0f, 160.0f, 210.0f, 230.0f})
    {
        LfoRateGroup group(25.0f);
        group.Set(LfoRateGroup::kFreq, knob);
        const double textHz = std::stod(Text(LfoRateGroup::kFreq, FreqValue(knob)));
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
        {
            const uint32_t inc = LfoPhaseIncrement(group.RateHz(120.0f, 0.5f, 0.0f), rate);
            EXPECT_NEAR(HzOf(inc, rate), textHz, 1e-5 * textHz + rate / 4294967296.0)
                << "knob " << knob << " at " << rate;
        }
    }
}

TEST(LfoRateGroup, ZModOffsetMovesTheFreeRateWithinItsRange)
{
    LfoRateGroup group(25.0f);
    group.Set(LfoRateGroup::kFreq, 100.0f);  // 2 Hz
    const float plusOneHz = NormalizeRange(25.0f, -115.0f, 115.0f);
    EXPECT_NEAR(LfoRateGroup::ZModRateOffsetHz(plusOneHz), 1.0f, 1e-5f);
    EXPECT_NEAR(group.RateHz(120.0f, plusOneHz, 1.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(group.RateHz(120.0f, plusOneHz, -1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(group.RateHz(120.0f, plusOneHz, 0.0f), 2.0f, 1e-5f);
    EXPECT_EQ(group.RateHz(120.0f, 1.0f, 1.0f), kLfoMaxRateHz);
    EXPECT_EQ(group.RateHz(120.0f, 1.0f, -1.0f), kLfoMinRateHz);
    EXPECT_EQ(group.RateHz(120.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f), kLfoMinRateHz);
}

// The examples: "MIDI" follows the host tempo; from 20 BPM on the setting rules.
TEST(LfoRateGroup, SynchronisedRate)
{
    const struct
    {
        float tempoBpm;  // the setting
        int note;
        int times;
        float hostBpm;
        float expectHz;
        const char* tempoText;
    } cases[] = {
        {19.0f, 6, 1, 120.0f, 2.0f, "MIDI"},
        {19.0f, 6, 4, 120.0f, 0.5f, "MIDI"},
        {19.5f, 6, 1, 90.0f, 1.5f, "MIDI"},
        {60.0f, 6, 1, 150.0f, 1.0f, " 60.0"},
        {60.0f, 6, 1, 30.0f, 1.0f, " 60.0"},
        {20.5f, 6, 1, 120.0f, 20.5f / 60.0f, " 20.5"},
        {19.0f, 2, 1, 120.0f, 8.0f, "MIDI"},
        {19.0f, 9, 16, 120.0f, 2.0f * 0.25f / 16.0f, "MIDI"},
        {400.0f, 2, 1, 120.0f, 400.0f * 4.0f / 60.0f, "400.0"},
    };
    for (const auto& c : cases)
    {
        LfoRateGroup group(25.0f);
        group.Set(LfoRateGroup::kTempoSync, 1.0f);
        group.Set(LfoRateGroup::kTempo, c.tempoBpm);
        group.Set(LfoRateGroup::kBaseNote, static_cast<float>(c.note));
        group.Set(LfoRateGroup::kTimes, static_cast<float>(c.times));
        EXPECT_EQ(group.NoteIndex(), c.note);
        EXPECT_EQ(group.Times(), c.times);
        EXPECT_NEAR(group.RateHz(c.hostBpm, 1.0f, 1.0f), c.expectHz, 1e-4f * c.expectHz) << c.tempoBpm;
        EXPECT_EQ(Text(LfoRateGroup::kTempo, TempoValue(c.tempoBpm)), c.tempoText);
    }
}

// A host tempo of 0 or a non-finite one stops the LFO instead of dividing by it; a tempo so high
// that the rate passes half the sample rate is held there, never converted out of range.
TEST(LfoRateGroup, HostileTemposAndRates)
{
    LfoRateGroup group(25.0f);
    group.Set(LfoRateGroup::kTempoSync, 1.0f);
    for (float bpm : {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(LfoPhaseIncrement(group.RateHz(bpm, 0.5f, 0.0f), 48000.0f), 0u) << bpm;
    group.Set(LfoRateGroup::kBaseNote, 2.0f);  // 1/16
    EXPECT_EQ(LfoPhaseIncrement(group.RateHz(1.0e6f, 0.5f, 0.0f), 48000.0f), 2147483520u);
    EXPECT_EQ(LfoPhaseIncrement(1.0e30f, 8000.0f), 2147483520u);
    EXPECT_EQ(LfoPhaseIncrement(2.0f, 0.0f), 0u);
    EXPECT_EQ(LfoPhaseIncrement(std::numeric_limits<float>::quiet_NaN(), 48000.0f), 0u);
    EXPECT_EQ(LfoPhaseIncrement(2.0f, 48000.0f), static_cast<uint32_t>(2.0 * 4294967296.0 / 48000.0));
}

// -x/360 of a cycle: +180 and -180 are the same half turn, and angles wrap like phases.
TEST(LfoRateGroup, PhaseOffsets)
{
    const struct
    {
        float degrees;
        uint32_t offset;
    } cases[] = {{180.0f, 0x80000000u}, {-180.0f, 0x80000000u}, {90.0f, 0xC0000000u}, {-90.0f, 0x40000000u}, {0.0f, 0u},
        {45.0f, 0xE0000000u}, {540.0f, 0x80000000u}, {-360.0f, 0u}};
    for (const auto& c : cases)
        EXPECT_EQ(LfoPhaseOffset(c.degrees), c.offset) << c.degrees;
    EXPECT_EQ(LfoPhaseOffset(std::numeric_limits<float>::quiet_NaN()), 0u);
    // Absurd angles land somewhere in the cycle without an undefined conversion.
    LfoPhaseOffset(std::numeric_limits<float>::infinity());
    LfoPhaseOffset(-1.0e30f);
}

TEST(LfoRateGroup, Waveforms)
{
    const struct
    {
        uint32_t phase;
        float triangle;
        float sine;
    } cases[] = {{0u, 0.0f, 0.5f}, {0x40000000u, 0.5f, 0.0f}, {0x80000000u, 1.0f, 0.5f}, {0xC0000000u, 0.5f, 1.0f},
        {0xFFFFFFFFu, 4.656613e-10f, 0.5f}};
    for (const auto& c : cases)
    {
        const float p = LfoSigned(c.phase);
        EXPECT_NEAR(LfoWave(p, -1), c.triangle, 1e-9f) << std::hex << c.phase;
        EXPECT_NEAR(LfoWave(p, 0), c.sine, 1e-6f) << std::hex << c.phase;
    }
    // The parabola stays within 0 .. 1 over the whole cycle.
    for (uint32_t phase = 0; phase < 0xFFF00000u; phase += 0x00100000u)
    {
        const float w = LfoWave(LfoSigned(phase), 0);
        EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << phase;
    }
}

TEST(LfoRateGroup, StoredValuesAndTexts)
{
    LfoRateGroup group(35.0f);
    EXPECT_EQ(group.FreqKnob(), 35.0f);
    EXPECT_FALSE(group.TempoSync());
    EXPECT_EQ(group.Tempo(), 19.0f);
    EXPECT_EQ(group.NoteIndex(), 6);
    EXPECT_EQ(group.Times(), 1);

    // The effect base quantises from the rows: the switch, the note's eight steps and the count's
    // sixteen; the group takes the values in the rows' units.
    EXPECT_EQ(kLfoTempoSyncRow.kind, ParamKind::kSwitch);
    EXPECT_STREQ(kLfoTempoSyncRow.stepTexts[0], "Off");
    EXPECT_STREQ(kLfoTempoSyncRow.stepTexts[1], "On");
    EXPECT_EQ(LfoBaseNoteRow().Steps(), 8);
    EXPECT_EQ(kLfoTimesRow.Steps(), 16);
    EXPECT_EQ(kLfoTimesRow.text, ParamText::kInteger);
    group.Set(LfoRateGroup::kTempoSync, 1.0f);
    EXPECT_TRUE(group.TempoSync());
    group.Set(LfoRateGroup::kTimes, 16.0f);
    EXPECT_EQ(group.Times(), 16);
    group.Set(LfoRateGroup::kBaseNote, 3.0f);
    EXPECT_EQ(group.NoteIndex(), 3);

    EXPECT_EQ(Text(LfoRateGroup::kFreq, FreqValue(25.0f)), " 0.500");
    EXPECT_EQ(Text(LfoRateGroup::kTempo, 0.0f), "MIDI");
    EXPECT_EQ(Text(LfoRateGroup::kBaseNote, NormalizeRange(3.0f, 2.0f, 9.0f)), "1/8T");
}

// The bipolar dry/wet law at its table's points and between them.
TEST(BipolarMix, LawTable)
{
    const struct
    {
        float b, wet, dry;
    } rows[] = {{-1.0f, -1.0f, 0.0f}, {-0.5f, -0.75f, 0.75f}, {0.0f, 0.0f, 1.0f}, {0.5f, 0.75f, 0.75f},
        {1.0f, 1.0f, 0.0f}, {0.2f, 0.3f, 0.9f}, {0.8f, 0.9f, 0.3f}, {-0.8f, -0.9f, 0.3f}, {1.5f, 1.0f, 0.0f},
        {-7.0f, -1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f}};
    for (const auto& row : rows)
    {
        const BipolarMixGains g = BipolarMixLaw(row.b);
        EXPECT_NEAR(g.wet, row.wet, 1e-6f) << row.b;
        EXPECT_NEAR(g.dry, row.dry, 1e-6f) << row.b;
    }
}
