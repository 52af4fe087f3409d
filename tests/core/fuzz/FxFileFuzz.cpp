// The fxp/fxb reader over arbitrary files, each read as a program file and as a bank file. A
// verify-only read changes nothing; a full load either fails and changes nothing or succeeds,
// and then the verify-only read of the same file succeeded too, and once played every value
// held is finite and in [0, 1], and audio and MIDI through it come out finite and within full
// scale.

#include <cstddef>
#include <cstdint>

#include "FuzzPlugin.h"
#include "MemoryFile.h"

using namespace nuvq_test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bytes before, after;
    CR4417FxVst& plugin = FuzzPlugin();

    const Bytes file(data, data + size);
    for (const bool isPreset : {true, false})
    {
        Snapshot(plugin, false, before);
        MemoryFile verify(file);
        const bool verified = plugin.ReadFxData(verify, isPreset, true);
        Snapshot(plugin, false, after);
        NUVQ_FUZZ_CHECK(after == before, "a verify-only read changes nothing");

        MemoryFile load(file);
        const bool loaded = plugin.ReadFxData(load, isPreset, false);
        NUVQ_FUZZ_CHECK(!loaded || verified, "a file that loads verifies");
        if (!loaded)
        {
            Snapshot(plugin, false, after);
            NUVQ_FUZZ_CHECK(after == before, "a refused file changes nothing");
            continue;
        }
        PlayLoaded(plugin);
        NUVQ_FUZZ_CHECK(StateIsSafe(plugin), "a played file leaves every value finite in [0, 1]");
        NUVQ_FUZZ_CHECK(PlaysFiniteAndBounded(plugin, data, size),
            "a loaded file plays audio and MIDI finite and within full scale");
    }
    return 0;
}
