#pragma once
// CR4417FxHandOver: the host's input carried across an effect change, from its start to the end
// of the crossfade that may follow it.
//
// The input of the last frames is kept in a ring: the delayed dry line of an effect is this
// input, not state of the effect, so an effect set up in the middle of the change (cleared,
// re-initialised, or chosen late) is given the input it would have heard (Replay) instead of
// starting from an empty line. Where the two effects delay their input differently, the first
// frames after the hand-over crossfade from the outgoing effect's delayed input to the incoming
// effect's output instead of jumping from one delay to the other.
//
// One block of the audio road: Stage (the outgoing side, read before the effect may overwrite
// the input in place), Keep, the effect (an accumulating one first hands over what the host's
// buffer held: StageHostOutput), Finish. Input from before the change began reads as silence.
//
// Threading: the audio thread, or any thread holding the instance mutex (an effect change).
// Allocates nothing, calls nothing outside the object but the sink given to Replay.

#include <cstdint>

#include "dsp/CR4417FxDsp.h"

class CR4417FxHandOver
{
public:
    // Frames of input the ring keeps, per channel.
    static constexpr uint32_t kKeptFrames = 4096;
    static_assert((kKeptFrames & (kKeptFrames - 1u)) == 0, "the ring is addressed with a mask");
    static_assert(kKeptFrames >= static_cast<uint32_t>(CR4417FxDsp::kLongestWetDelay),
        "the ring holds the input as late as the longest wet delay plays it");
    // The crossfade: a raised cosine over this time, its frames staged per block in buffers of
    // kCrossfadeMaxFrames, which hold it whole up to the highest promised rate (above it, the
    // crossfade is shortened to fit).
    static constexpr float kCrossfadeSeconds = 0.005f;
    static constexpr int32_t kCrossfadeMaxFrames = 1024;
    static_assert(static_cast<float>(kCrossfadeMaxFrames) >= kCrossfadeSeconds * CR4417FxDsp::kHighestPromisedRate,
        "the crossfade fits its buffers at every promised rate");

    // A change begins: the input is kept from now on. The ring starts over, unless the crossfade
    // of the last change still reads from it.
    void Restart();

    // A block of the host's input into the ring, from the start of a change to the end of its
    // crossfade; nothing otherwise. Of a block longer than the ring only its end stays.
    void Keep(float** inputs, int32_t frames)
    {
        if (m_bKeeping || m_nLeft > 0)
            KeepBlock(inputs, frames);
    }

    // The input kept since the change began (at most kKeptFrames frames), oldest first, as
    // sink(channels, frames) calls, one per piece of the ring.
    template <class Sink>
    void Replay(Sink&& sink)
    {
        for (uint32_t done = 0; done < m_nKept;)
        {
            const uint32_t at = (m_nWrite - m_nKept + done) & kMask;
            const uint32_t room = kKeptFrames - at;
            const uint32_t n = m_nKept - done < room ? m_nKept - done : room;
            float* piece[2] = {m_afKept[0] + at, m_afKept[1] + at};
            sink(piece, static_cast<int32_t>(n));
            done += n;
        }
    }

    // The outgoing effect has played its last block, delaying the input by outgoingDelay frames;
    // the incoming one delays it by incomingDelay. The ring stops growing once a crossfade ends.
    // Where the delays differ (and the outgoing one is known, not negative) the crossfade starts:
    // kCrossfadeSeconds at sampleRate, at least 1 frame and at most kCrossfadeMaxFrames. Where
    // they are the same, a crossfade still running goes on as it was.
    void Begin(int32_t outgoingDelay, int32_t incomingDelay, float sampleRate);

    bool Crossfading() const { return m_nLeft > 0; }

    // Before Keep and before the effect runs: the outgoing side of this block's crossfade
    // frames, the input as late as the outgoing effect played it. Nothing outside a crossfade.
    void Stage(float** inputs, int32_t frames)
    {
        if (m_nLeft > 0)
            StageBlock(inputs, frames);
    }
    // From an accumulating process, before the effect adds its output: what the host's buffer
    // held over the frames staged, which the crossfade leaves in place.
    void StageHostOutput(float** outputs);
    // After the effect: the staged frames of its output crossfaded from the outgoing side.
    void Finish(float** outputs)
    {
        if (m_nStaged > 0)
            FinishBlock(outputs);
    }

private:
    static constexpr uint32_t kMask = kKeptFrames - 1u;

    void KeepBlock(float** inputs, int32_t frames);
    void StageBlock(float** inputs, int32_t frames);
    void FinishBlock(float** outputs);
    // The input `age` frames (at least 1) before the running block, guarded as the effect's
    // frame guards its input; silence where that is before the change began.
    float KeptInput(int ch, uint32_t age) const;

    float m_afKept[2][kKeptFrames] = {};
    uint32_t m_nWrite = 0;    // +1 per frame; wraps, only its low bits address the ring
    uint32_t m_nKept = 0;     // frames of the ring written since the change began, at most its size
    bool m_bKeeping = false;  // from Restart to Begin

    int32_t m_nLength = 0;  // frames of the crossfade running
    int32_t m_nLeft = 0;    // of them still to come
    int32_t m_nDelay = 0;   // the outgoing effect's delay, at most the ring
    int32_t m_nStaged = 0;  // frames staged in this block
    bool m_bHostOutputStaged = false;
    float m_afFrom[2][kCrossfadeMaxFrames] = {};
    float m_afHostOutput[2][kCrossfadeMaxFrames] = {};
};
