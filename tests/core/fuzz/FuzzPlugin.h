#pragma once
// What the fuzz targets share: one plug-in instance for the whole run (building one costs far
// more than a chunk), chunk snapshots into buffers that are reused rather than allocated per
// input, and a check that prints what broke and aborts, which libFuzzer reports as a crash and
// keeps the input that caused it. Inputs are not separated by a reset: an accepted chunk replaces
// every record it holds, and each check compares against the state just before the input.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "UnitPlugin.h"

#define NUVQ_FUZZ_CHECK(condition, what)                                                          \
    do                                                                                            \
    {                                                                                             \
        if (!(condition))                                                                         \
        {                                                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__);   \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace nuvq_test
{
inline CR4417FxVst& FuzzPlugin()
{
    static const std::unique_ptr<CR4417FxVst> plugin = MakePlugin();
    return *plugin;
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
