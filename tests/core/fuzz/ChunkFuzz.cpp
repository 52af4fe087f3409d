// SetChunk over arbitrary bytes, for a program chunk (NUVQ_FUZZ_PRESET 1) or a bank chunk (0).
// A refused chunk leaves the whole state as it was; an accepted one, once played so that the
// effect has its parameters, comes back from GetChunk in a form that SetChunk accepts again and
// that reloads and plays to the same state; then audio and MIDI through it come out finite and
// within full scale.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzPlugin.h"

#ifndef NUVQ_FUZZ_PRESET
#error "NUVQ_FUZZ_PRESET selects the program (1) or bank (0) chunk"
#endif

using namespace nuvq_test;

namespace
{
constexpr bool kPreset = NUVQ_FUZZ_PRESET != 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bytes before, after, handedOut, again, reloaded;
    CR4417FxVst& plugin = FuzzPlugin();
    Snapshot(plugin, false, before);

    // A copy the exact size of the input, so reading one byte beyond it is an ASan report.
    Bytes input(data, data + size);
    const VstInt32 result = plugin.SetChunk(input.data(), static_cast<VstInt32>(input.size()), kPreset);
    Snapshot(plugin, false, after);
    if (result == 0)
    {
        NUVQ_FUZZ_CHECK(after == before, "a refused chunk leaves the state as it was");
        return 0;
    }
    NUVQ_FUZZ_CHECK(result == 1, "SetChunk answers 0 or 1");
    PlayLoaded(plugin);
    NUVQ_FUZZ_CHECK(StateIsSafe(plugin), "a played chunk leaves every value finite in [0, 1]");
    Snapshot(plugin, false, after);

    Snapshot(plugin, kPreset, handedOut);
    NUVQ_FUZZ_CHECK(!handedOut.empty(), "GetChunk hands out the accepted state");
    again = handedOut;
    NUVQ_FUZZ_CHECK(plugin.SetChunk(again.data(), static_cast<VstInt32>(again.size()), kPreset) == 1,
        "the plug-in's own chunk is accepted");
    PlayLoaded(plugin);
    Snapshot(plugin, kPreset, reloaded);
    NUVQ_FUZZ_CHECK(reloaded == handedOut, "the chunk round-trips");
    Snapshot(plugin, false, reloaded);
    NUVQ_FUZZ_CHECK(after == reloaded, "reloading its own chunk and playing it changes nothing");
    NUVQ_FUZZ_CHECK(PlaysFiniteAndBounded(plugin, data, size),
        "an accepted chunk plays audio and MIDI finite and within full scale");
    return 0;
}
