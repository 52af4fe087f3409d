#pragma once
// The plug-in object linked into a test, with a host that answers only the version: for the
// internal operations that no host reaches (the editor's file, program and settings calls) and
// for validation in bulk.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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

// Silent blocks of `frames` (at most 256) until the effect change in progress has ended its
// fade-out, where an effect applied again gets its parameters pushed, and with `throughFadeIn`
// its fade-in too. Nothing is allocated: the fuzz targets call it for every input.
inline void PlayOutChange(CR4417FxVst& plugin, bool throughFadeIn = true, VstInt32 frames = 256)
{
    float left[256] = {}, right[256] = {};
    float* channels[2] = {left, right};
    frames = frames < 1 ? 1 : (frames > 256 ? 256 : frames);
    const int32_t end = throughFadeIn ? -plugin.GetFadeLength() : 0;
    // Bounded: a fade never needs more blocks than its length in frames.
    for (int32_t n = 0; plugin.GetFadeCount() > end && n < 2 * plugin.GetFadeLength() + 2; ++n)
        plugin.processReplacing(channels, channels, frames);
}

// A MIDI program change on channel 1, as a host delivers it before a block.
inline void SendProgramChange(CR4417FxVst& plugin, int program)
{
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.midiData[0] = static_cast<char>(0xC0);
    midi.midiData[1] = static_cast<char>(program & 0x7F);
    std::array<uint8_t, offsetof(VstEvents, events) + 2 * sizeof(VstEvent*)> storage{};
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = 1;
    events->events[0] = reinterpret_cast<VstEvent*>(&midi);
    plugin.processEvents(events);
}

// An audio thread: blocks of 256 frames of a constant stereo signal (level, -level) until Stop
// or destruction; beforeBlock(n) runs before block n (effect changes, MIDI).
class AudioLoop
{
public:
    AudioLoop(CR4417FxVst& plugin, float level, std::function<void(int)> beforeBlock)
        : m_thread(
              [this, &plugin, level, beforeBlock]
              {
                  std::vector<float> inL(256, level), inR(256, -level), outL(256), outR(256);
                  float* in[2] = {inL.data(), inR.data()};
                  float* out[2] = {outL.data(), outR.data()};
                  for (int n = 0; !m_stop.load(); ++n)
                  {
                      beforeBlock(n);
                      plugin.processReplacing(in, out, 256);
                      ++m_blocks;
                  }
              })
    {
    }
    ~AudioLoop() { Stop(); }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Blocks() const { return m_blocks.load(); }
    AudioLoop(const AudioLoop&) = delete;
    AudioLoop& operator=(const AudioLoop&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_blocks{0};
    std::thread m_thread;  // last: starts once the counters exist
};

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
