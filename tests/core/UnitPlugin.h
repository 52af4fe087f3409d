#pragma once
// The plug-in object linked into a test, with a host that answers only the version: for the
// internal operations that no host reaches (the editor's file, program and settings calls) and
// for validation in bulk.

#include <cstring>
#include <memory>

#include "ChunkFixture.h"
#include "core/CR4417FxVst.h"

namespace nuvq_test
{
inline VstIntPtr VSTCALLBACK UnitHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

inline std::unique_ptr<CR4417FxVst> MakePlugin()
{
    auto plugin = std::make_unique<CR4417FxVst>(UnitHost);
    plugin->setSampleRate(48000.0f);
    plugin->resume();
    return plugin;
}

inline Bytes ChunkOf(CR4417FxVst& plugin, bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = plugin.getChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && data ? Bytes(bytes, bytes + size) : Bytes();
}

// A record of the plug-in's own type from fixture bytes, and back.
template <class Record>
Record RecordFrom(const Bytes& bytes)
{
    Record record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.data(), bytes.size() < sizeof record ? bytes.size() : sizeof record);
    return record;
}

template <class Record>
Bytes BytesOf(const Record& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}
}  // namespace nuvq_test
