#pragma once
// What the fuzz targets share: one plug-in instance for the whole run (building one costs far
// more than a chunk), the audio that lets a loaded chunk reach the effect, a check of every
// value held, chunk snapshots into buffers that are reused rather than allocated per
// input, and a check that prints what broke and aborts, which libFuzzer reports as a crash and
// keeps the input that caused it. Inputs are not separated by a reset: an accepted chunk replaces
// every record it holds, and each check compares against the state just before the input.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "UnitPlugin.h"

#define NUVQ_FUZZ_CHECK(condition, what)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace nuvq_test
{
// At 8 kHz a fade-out lasts 160 frames: the audio each input plays to let an applied chunk
// reach the effect stays one short block.
inline CR4417FxVst& FuzzPlugin()
{
    static const std::unique_ptr<CR4417FxVst> plugin = []
    {
        std::unique_ptr<CR4417FxVst> p = MakePlugin();
        p->setSampleRate(8000.0f);
        p->resume();
        return p;
    }();
    return *plugin;
}

// Plays until the effect change an accepted chunk started has ended its fade-out, where an
// effect applied again (the same type as before) gets its parameters: only then does the
// state hold everything loading does to it.
inline void PlayLoaded(CR4417FxVst& plugin) { PlayOutChange(plugin, false, 160); }

// Every value of every record the plug-in holds finite and in [0, 1].
inline bool StateIsSafe(CR4417FxVst& plugin)
{
    auto safe = [](const ProgramRecord& record)
    {
        for (float v : record.param)
            if (!(v >= 0.0f && v <= 1.0f))
                return false;
        return true;
    };
    if (!safe(plugin.GetEditBuffer()) || !safe(plugin.GetSavedProgram()))
        return false;
    for (int32_t i = 0; i < 128; ++i)
        if (!safe(plugin.GetProgramRecord(i)))
            return false;
    return true;
}

inline void Snapshot(CR4417FxVst& plugin, bool isPreset, Bytes& out)
{
    void* data = nullptr;
    const VstInt32 size = plugin.getChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0 && data)
        out.assign(bytes, bytes + size);
    else
        out.clear();
}
}  // namespace nuvq_test
