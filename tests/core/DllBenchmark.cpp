// Cost of processReplacing through the DLL, as a host pays it: ns per stereo frame for three
// block sizes, No Effect with the default program at 48 kHz, then every effect type at block 256,
// on program material and in silence, and the Phaser's cost across its Resonance. Run it pinned
// to one core.
//
//   nuvq_dll_bench [path/to/NUV-Q.dll]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "VstTestHost.h"
#include "dsp/EffectParams.h"
#include "dsp/effects/CFx023Dsp.h"
#include "tests/support/EffectTypeValue.h"
#include "tests/support/PerfClock.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kRepetitions = 15;
constexpr double kSecondsPerRepetition = 0.2;
constexpr VstInt32 kMaxBlock = 4096;

struct Buffers
{
    std::vector<float> inL, inR, outL, outR;
    float* inputs[2];
    float* outputs[2];

    // Program material, or silence: the case where a decaying state would go subnormal.
    explicit Buffers(bool silent = false) : inL(kMaxBlock), inR(kMaxBlock), outL(kMaxBlock), outR(kMaxBlock)
    {
        unsigned seed = 12345u;
        for (VstInt32 i = 0; !silent && i < kMaxBlock; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            inL[i] = 0.4f * std::sin(static_cast<float>(i) * 0.0577f) + 0.1f * noise;
            inR[i] = 0.4f * std::sin(static_cast<float>(i) * 0.0311f + 0.5f) - 0.1f * noise;
        }
        inputs[0] = inL.data();
        inputs[1] = inR.data();
        outputs[0] = outL.data();
        outputs[1] = outR.data();
    }
};

// Runs `blocks` calls of `frames` frames and returns the elapsed seconds. The calls go straight
// to the AEffect, so the figures hold the plug-in's cost and none of the test host's bookkeeping.
double TimeBlocks(AEffect* effect, Buffers& b, VstInt32 frames, long blocks)
{
    const double start = NowSeconds();
    for (long i = 0; i < blocks; ++i)
        effect->processReplacing(effect, b.inputs, b.outputs, frames);
    return NowSeconds() - start;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
}  // namespace

constexpr int kTypeRepetitions = 7;
constexpr double kSecondsPerTypeRepetition = 0.1;

namespace
{
// The median ns per frame of block 256 on `b`'s input, over kTypeRepetitions runs.
double MedianAtBlock256(AEffect* effect, Buffers& b)
{
    long blocks = 16;
    double seconds = 0.0;
    while ((seconds = TimeBlocks(effect, b, 256, blocks)) < 0.02)
        blocks *= 2;
    blocks = std::max(1L, static_cast<long>(blocks * kSecondsPerTypeRepetition / seconds));
    std::vector<double> nsPerFrame;
    for (int r = 0; r < kTypeRepetitions; ++r)
        nsPerFrame.push_back(TimeBlocks(effect, b, 256, blocks) * 1e9 / (static_cast<double>(blocks) * 256));
    return Median(nsPerFrame);
}

// Past the two 20 ms fades of a change and the bypass release, on program material.
void Settle(AEffect* effect, Buffers& material)
{
    TimeBlocks(effect, material, 256, static_cast<long>(kRate / 2 / 256));
}
}  // namespace

int main(int argc, char** argv)
{
#ifdef NUVQ_DLL_PATH
    std::string dllPath = NUVQ_DLL_PATH;
#else
    std::string dllPath;
#endif
    if (argc > 1)
        dllPath = argv[1];
    if (dllPath.empty())
    {
        std::fprintf(stderr, "usage: %s path/to/NUV-Q.dll\n", argv[0]);
        return 2;
    }

    VstTestHost host;
    const VstTestHost::LoadStatus status = host.Load(dllPath);
    if (status != VstTestHost::LoadStatus::Ok)
    {
        std::fprintf(stderr, "cannot load %s: %s %s\n", dllPath.c_str(), VstTestHost::ToString(status),
            host.LastError().c_str());
        return 1;
    }
    host.Open();
    host.SetSampleRate(kRate);
    host.SetBlockSize(kMaxBlock);
    host.Resume();
    AEffect* effect = host.Effect();

    Buffers buffers;
    // Warm-up: the effect fade of the first resume, the bypass release, caches and clocks.
    TimeBlocks(effect, buffers, 256, static_cast<long>(kRate / 256));

    std::printf("NUV-Q through the DLL: processReplacing, No Effect, default program, %.0f Hz\n", kRate);
    std::printf("%d repetitions of about %.1f s each per block size\n", kRepetitions, kSecondsPerRepetition);
    std::printf("%8s %18s %18s\n", "block", "median ns/frame", "min ns/frame");

    for (const VstInt32 frames : {32, 256, 4096})
    {
        // Calibrate the number of calls that fill one repetition.
        long blocks = 16;
        double seconds = 0.0;
        while ((seconds = TimeBlocks(effect, buffers, frames, blocks)) < 0.02)
            blocks *= 2;
        blocks = std::max(1L, static_cast<long>(blocks * kSecondsPerRepetition / seconds));

        std::vector<double> nsPerFrame;
        for (int r = 0; r < kRepetitions; ++r)
        {
            const double t = TimeBlocks(effect, buffers, frames, blocks);
            nsPerFrame.push_back(t * 1e9 / (static_cast<double>(blocks) * frames));
        }
        const double best = *std::min_element(nsPerFrame.begin(), nsPerFrame.end());
        std::printf("%8d %18.3f %18.3f\n", static_cast<int>(frames), Median(nsPerFrame), best);
        std::fflush(stdout);
    }

    // Every effect type with its default program, block 256: what a host pays per effect, on
    // program material and in silence after 30 s of it (by then every decaying state has reached
    // the range where it would turn subnormal; silence may cost at most 1.3 x material).
    Buffers silence(true);
    std::printf(
        "\nevery effect type, default program, block 256 (%d repetitions), median ns/frame\n", kTypeRepetitions);
    std::printf("%-26s %12s %12s %9s\n", "effect", "material", "silence", "ratio");
    for (int type = 0; type < kNumEffectTypes; ++type)
    {
        host.SetParameter(kParamFxType, nuvq_test::TypeValue(type));
        Settle(effect, buffers);
        const double material = MedianAtBlock256(effect, buffers);
        TimeBlocks(effect, silence, 256, static_cast<long>(kRate * 30 / 256));
        const double quiet = MedianAtBlock256(effect, silence);
        std::printf("%-26s %12.3f %12.3f %9.2f\n", host.ParamDisplay(10).c_str(), material, quiet, quiet / material);
        std::fflush(stdout);
    }

    // The Phaser on program material across its Resonance: its feedback path's blocking follows
    // the loop gain, and no setting of it may cost more than 1.3 x Resonance 0.
    std::printf("\nPhaser, program material, block 256, median ns/frame\n");
    std::printf("%-26s %12s %9s\n", "Resonance", "material", "ratio");
    host.SetParameter(kParamFxType, nuvq_test::TypeValue(nuvq_test::kTypePhaser));
    double atZero = 0.0;
    for (const float resonance : {0.0f, -20.0f, 20.0f, -40.0f, 40.0f, -60.0f, 60.0f, -100.0f, 100.0f})
    {
        host.SetParameter(CFx023Dsp::kResonance, (resonance + 100.0f) / 200.0f);  // -100 .. 100
        Settle(effect, buffers);
        const double ns = MedianAtBlock256(effect, buffers);
        if (resonance == 0.0f)
            atZero = ns;
        std::printf("%-26.0f %12.3f %9.2f\n", static_cast<double>(resonance), ns, ns / atZero);
        std::fflush(stdout);
    }

    float sink = 0.0f;
    for (float x : buffers.outL)
        sink += x;
    if (!std::isfinite(sink))
    {
        std::fprintf(stderr, "the plug-in produced a non-finite output\n");
        return 1;
    }
    return 0;
}
