// Golden renders: every effect type's output, meters and parameter texts, hashed, for the default
// program and for seeded random programs with parameter changes at sample offsets, at 44.1 and
// 48 kHz. The hashes were taken from a known-good build; a change that means to keep the sound
// (a refactoring, a speed-up) must leave every one of them as it is.
//
// To see the hashes of the build at hand: NUVQ_GOLDEN_PRINT=1 nuvq_dsp_tests
//     --gtest_filter='GoldenRender*'. A change that alters a sound on purpose replaces its row
// and says why in its commit. To measure by how much: NUVQ_GOLDEN_DUMP=<directory> writes each
// render's output samples there (type-program.f32, raw floats), once before the change and once
// after, for a comparison of the two.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "DspTestSupport.h"
#include "core/EffectTypeTable.h"

namespace
{
struct GoldenRow
{
    int type;
    int program;  // 0: defaults; n > 0: random program seeded with n
    uint64_t audio;
    uint64_t texts;
};

const GoldenRow kGolden[] = {
#include "GoldenRenders.inc"
};

constexpr int kPrograms = 3;

class Fnv
{
public:
    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ p[i]) * 0x100000001b3ull;
    }
    void AddFloat(float v) { Add(&v, sizeof v); }
    void AddText(const char* text) { Add(text, std::strlen(text) + 1); }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

void ApplyProgram(CR4417FxDsp& dsp, int program, Fnv& texts)
{
    if (program == 0)
        return;
    std::mt19937 rng(static_cast<unsigned>(program));
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 1; i < 64; ++i)  // bypass stays off
    {
        if (i == 15)
            continue;  // the effect type is the plug-in's business
        const int kind = pick(rng);
        texts.AddFloat(dsp.SetParameter(i, kind == 0 ? 0.0f : kind == 1 ? 1.0f : any(rng), 0));
    }
}

// Bursts of noise, a sine and silence, so detectors, feedback and decays all move.
float Signal(size_t n, int channel, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(-1.2f, 1.2f);
    const size_t phase = (n / 3000) % 4;
    if (phase == 0)
        return noise(rng);
    if (phase == 1)
        return 0.7f * static_cast<float>(std::sin(0.031 * static_cast<double>(n) + channel));
    if (phase == 2)
        return 0.0f;
    return 0.05f * noise(rng);
}

struct Render
{
    uint64_t audio;
    uint64_t texts;
};

Render RenderOne(int type, int program)
{
    const char* dumpDir = std::getenv("NUVQ_GOLDEN_DUMP");
    std::FILE* dump = nullptr;
    if (dumpDir != nullptr)
    {
        const std::string path =
            std::string(dumpDir) + "/" + std::to_string(type) + "-" + std::to_string(program) + ".f32";
        dump = std::fopen(path.c_str(), "wb");
    }
    Fnv audio, texts;
    const EffectTypeInfo& info = EffectTypeTable[type];
    char text[kDspTextSize];
    for (float rate : {44100.0f, 48000.0f})
    {
        std::unique_ptr<CR4417FxDsp> dsp(info.create(nullptr, 4));
        PrepareEffect(*dsp, rate);
        dsp->SetTempo(123.0f, 0);
        ApplyProgram(*dsp, program, texts);

        std::mt19937 rng(static_cast<unsigned>(program * 31 + type));
        std::uniform_real_distribution<float> any(0.0f, 1.0f);
        std::uniform_int_distribution<int> anyParam(0, 63);
        const int32_t blocks[] = {256, 97, 1, 512, 33};
        size_t n = 0;
        for (int b = 0; b < 240; ++b)
        {
            const int32_t block = blocks[b % 5];
            StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
            for (int32_t i = 0; i < block; ++i)
            {
                in.left[i] = Signal(n + i, 0, rng);
                in.right[i] = Signal(n + i, 1, rng);
            }
            if (program != 0 && b % 3 == 1)
            {
                // A change inside the block, as the host's automation brings it.
                int index = anyParam(rng);
                if (index == 0 || index == 15)
                    index = 1;
                const int32_t offset = block > 1 ? block / 2 : 0;
                audio.AddFloat(dsp->SetParameter(index, any(rng), offset));
            }
            ProcessStereoBlock(*dsp, in, out);
            audio.Add(out.left.data(), out.left.size() * sizeof(float));
            audio.Add(out.right.data(), out.right.size() * sizeof(float));
            if (dump != nullptr)
            {
                std::fwrite(out.left.data(), sizeof(float), out.left.size(), dump);
                std::fwrite(out.right.data(), sizeof(float), out.right.size(), dump);
            }
            for (int c = 0; c < 2; ++c)
            {
                audio.AddFloat(dsp->GetInputMeter(c));
                audio.AddFloat(dsp->GetOutputMeter(c));
            }
            n += static_cast<size_t>(block);
        }

        if (rate != 48000.0f)
            continue;
        for (int i = 0; i < 64; ++i)
        {
            std::memset(text, 0, sizeof text);
            dsp->GetParameterName(i, text);
            texts.AddText(text);
            std::memset(text, 0, sizeof text);
            dsp->GetParameterLabel(i, text);
            texts.AddText(text);
            texts.AddFloat(dsp->GetParameter(i));
            texts.AddFloat(dsp->GetParameterDefault(i));
            for (float v : {0.0f, 0.013f, 0.25f, 0.5f, 0.77f, 1.0f, dsp->GetParameter(i)})
            {
                std::memset(text, 0, sizeof text);
                dsp->GetParameterDisplay(i, text, v);
                texts.AddText(text);
            }
        }
    }
    if (dump != nullptr)
        std::fclose(dump);
    return {audio.Value(), texts.Value()};
}
}  // namespace

TEST(GoldenRender, EveryEffectSoundsAndReadsAsBefore)
{
    const bool print = std::getenv("NUVQ_GOLDEN_PRINT") != nullptr;
    static_assert(
        sizeof kGolden / sizeof kGolden[0] == 0 || sizeof kGolden / sizeof kGolden[0] == kNumEffectTypes * kPrograms,
        "one row per effect type and program");
    const size_t rows = sizeof kGolden / sizeof kGolden[0];
    ASSERT_TRUE(print || rows == static_cast<size_t>(kNumEffectTypes * kPrograms)) << "no golden rows";
    for (int type = 0; type < kNumEffectTypes; ++type)
        for (int program = 0; program < kPrograms; ++program)
        {
            const Render r = RenderOne(type, program);
            if (print)
                std::printf("    {%d, %d, 0x%016llxull, 0x%016llxull},\n", type, program,
                    static_cast<unsigned long long>(r.audio), static_cast<unsigned long long>(r.texts));
            if (rows == 0)
                continue;
            const GoldenRow& g = kGolden[type * kPrograms + program];
            ASSERT_EQ(g.type, type);
            ASSERT_EQ(g.program, program);
            EXPECT_EQ(r.audio, g.audio) << EffectTypeTable[type].longName << ", program " << program
                                        << ": the sound changed";
            EXPECT_EQ(r.texts, g.texts) << EffectTypeTable[type].longName << ", program " << program
                                        << ": a stored value or a parameter text changed";
        }
}
