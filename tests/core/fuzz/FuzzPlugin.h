#pragma once
// What the fuzz targets share: one plug-in instance for the whole run (building one costs far
// more than a chunk), the audio that lets a loaded chunk reach the effect, a check of every
// value held, loud audio and MIDI played after an accepted input with its output checked, chunk snapshots into buffers that are reused rather than allocated per
// input, and a check that prints what broke and aborts, which libFuzzer reports as a crash and
// keeps the input that caused it. Inputs are not separated by a reset: an accepted chunk replaces
// every record it holds, and each check compares against the state just before the input.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "UnitPlugin.h"
#include "dsp/CR4417FxDsp.h"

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

// What the frames of every effect masked of their stage's non-finite samples since the last
// reset: the output's clip turns a NaN into silence, so only this count tells an effect that
// went NaN inside (the fuzz configuration counts, NUVQ_COUNT_MASKED).
inline uint32_t MaskedNonFinite(CR4417FxVst& plugin, bool reset)
{
    uint32_t masked = 0;
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
        if (CR4417FxDsp* dsp = plugin.GetDsp(type))
        {
            masked += dsp->GetMaskedNonFiniteCount();
            if (reset)
                dsp->ResetMaskedNonFiniteCounts();
        }
    return masked;
}

// What an accepted input must still do: play. MIDI made from the input's bytes (a note on, a
// controller, pitch bend, channel pressure, the note's off and a program change, on channels
// those bytes name, so the receive filter and the controller sources a loaded global block sets
// up are reached) goes before blocks of a loud stereo signal, played until the effect change a
// program change may start has ended its fade-out and once more. False when a sample comes out
// that is not finite or beyond full scale, or when an effect's stage made one that its frame
// masked. The controllers and notes are then reset, so that no
// live controller of one input writes into what the next one loads. Nothing is allocated.
inline bool PlaysFiniteAndBounded(CR4417FxVst& plugin, const uint8_t* data, size_t size)
{
    constexpr int kEvents = 6;
    constexpr VstInt32 kFrames = 32;
    // Bytes of the input taken in turn, wrapping; the messages of an empty input are all zero.
    size_t next = 0;
    const auto take = [&]() -> uint8_t { return size == 0 ? 0 : data[(next++ * 7919u) % size]; };
    const uint8_t statuses[kEvents] = {0x90, 0xB0, 0xE0, 0xD0, 0x80, 0xC0};
    VstMidiEvent midi[kEvents] = {};
    // The host's list, laid out as VstEvents with room for every pointer.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* pointers[kEvents];
    } list{};
    static_assert(offsetof(decltype(list), pointers) == offsetof(VstEvents, events), "VstEvents layout");
    list.numEvents = kEvents;
    for (int i = 0; i < kEvents; ++i)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = take() % kFrames;
        midi[i].midiData[0] = static_cast<char>(statuses[i] | (take() & 0x0F));
        midi[i].midiData[1] = static_cast<char>(take() & 0x7F);
        midi[i].midiData[2] = static_cast<char>(take() & 0x7F);
        list.pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    // The note off ends the note on: same channel, same note, later in the block.
    midi[4].midiData[0] = static_cast<char>(0x80 | (midi[0].midiData[0] & 0x0F));
    midi[4].midiData[1] = midi[0].midiData[1];
    midi[4].deltaFrames = kFrames - 1;

    // A square wave against a ramp at -6 dBFS: loud, with every frequency of the block in it.
    float inL[kFrames], inR[kFrames], outL[kFrames], outR[kFrames];
    for (int i = 0; i < kFrames; ++i)
    {
        inL[i] = (i / 4) % 2 == 0 ? 0.5f : -0.5f;
        inR[i] = static_cast<float>(i) / kFrames - 0.5f;
    }
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    const auto block = [&]
    {
        plugin.processReplacing(in, out, kFrames);
        for (int i = 0; i < kFrames; ++i)
            if (!(std::fabs(outL[i]) <= 1.0f && std::fabs(outR[i]) <= 1.0f))
            {
                std::fprintf(
                    stderr, "frame %d plays %g, %g\n", i, static_cast<double>(outL[i]), static_cast<double>(outR[i]));
                return false;
            }
        return true;
    };
    MaskedNonFinite(plugin, true);
    plugin.processEvents(reinterpret_cast<VstEvents*>(&list));
    bool bounded = block();
    // Bounded: a fade never needs more blocks than its length in frames.
    for (int32_t n = 0; bounded && plugin.GetFadeCount() > 0 && n < plugin.GetFadeLength() + 1; ++n)
        bounded = block();
    bounded = bounded && block();
    plugin.OnResetAllControllers(0xB0, 0);
    plugin.OnAllNotesOff(0xB0, 0);
    const uint32_t masked = MaskedNonFinite(plugin, true);
    if (masked != 0)
        std::fprintf(stderr, "the effects' stages made %u non-finite samples\n", static_cast<unsigned>(masked));
    return bounded && masked == 0;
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
