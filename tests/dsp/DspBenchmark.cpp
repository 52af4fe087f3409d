// Native benchmark of the effect engine: ns per stereo frame of an effect's whole processing
// road at 48 kHz. Run pinned to one core with repetitions (tools/benchmark.sh).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DspTestSupport.h"
#include "dsp/effects/CFx000Dsp.h"

namespace
{
template <class Dsp>
void BM_Effect(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    auto dsp = MakeEffect<Dsp>(48000.0f);
    StereoBuffer in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    for (int32_t i = 0; i < block; ++i)
    {
        in.left[i] = 0.5f * std::sin(0.0576f * i);
        in.right[i] = 0.5f * std::sin(0.0377f * i);
    }
    for (auto _ : state)
    {
        dsp->ClearReadMeters();
        dsp->ProcessReplacing(in.Channels(), out.Channels(), block);
        dsp->ResetEventQueue();
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK_TEMPLATE(BM_Effect, CFx000Dsp)->Name("NoEffect")->Arg(32)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();
