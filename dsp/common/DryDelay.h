#pragma once
// The dry path of an effect whose wet path lags its input (a lookahead, a linear-phase
// oversampling filter): the frame's mix takes the dry signal as many frames late as the wet
// signal, so that Dry/Wet below 100 % adds two copies of the same sound in step instead of
// comb-filtering them. The host is told of no latency; the whole output simply lags by the
// effect's wet delay, at every Dry/Wet.
//
// The line lives in the effect's record in the StateBlock, a ring of kFrames frames per channel
// addressed with a mask; the stage keeps the write position for the block and steps the line
// from the frame's dry hooks (CR4417FxDsp::RunFrame: DelayDry and DelayDryPiece). A delay may
// reach kFrames - kSettledPiece frames: a piece's writes then never cover a frame it still reads.
//
// Threading: audio thread only (Clear under the instance mutex, as ClearState).

#include <cstdint>
#include <cstring>

#include "dsp/CR4417FxDsp.h"

template <uint32_t kFrames>
struct DryDelayLine
{
    static_assert((kFrames & (kFrames - 1)) == 0 && kFrames >= 2 * dspframe::kSettledPiece,
                  "a power of two with room for a piece behind the longest delay");
    static constexpr uint32_t kMask = kFrames - 1;
    static constexpr uint32_t kLongest = kFrames - dspframe::kSettledPiece;

    float left[kFrames];
    float right[kFrames];
    uint32_t write;  // +1 per frame; wraps, only its low bits address the ring

    void Clear()
    {
        std::memset(left, 0, sizeof left);
        std::memset(right, 0, sizeof right);
    }

    // One frame: (l, r) enters the line and is replaced by the frame `delay` frames back
    // (itself for a delay of 0).
    void Step(uint32_t& at, uint32_t delay, float& l, float& r)
    {
        const uint32_t w = at & kMask;
        left[w] = l;
        right[w] = r;
        const uint32_t d = (at - delay) & kMask;
        l = left[d];
        r = right[d];
        ++at;
    }

    // n frames (at most kSettledPiece) in place: the whole piece enters first, then the piece
    // `delay` frames back is read out, each as at most two runs around the wrap.
    void Piece(uint32_t& at, uint32_t delay, float* l, float* r, int32_t n)
    {
        const uint32_t count = static_cast<uint32_t>(n);
        Copy(left, at, l, count, true);
        Copy(right, at, r, count, true);
        Copy(left, at - delay, l, count, false);
        Copy(right, at - delay, r, count, false);
        at += count;
    }

private:
    static void Copy(float* ring, uint32_t from, float* x, uint32_t count, bool into)
    {
        const uint32_t first = from & kMask;
        const uint32_t beforeWrap = count < kFrames - first ? count : kFrames - first;
        if (into)
        {
            std::memcpy(ring + first, x, beforeWrap * sizeof(float));
            std::memcpy(ring, x + beforeWrap, (count - beforeWrap) * sizeof(float));
        }
        else
        {
            std::memcpy(x, ring + first, beforeWrap * sizeof(float));
            std::memcpy(x + beforeWrap, ring, (count - beforeWrap) * sizeof(float));
        }
    }
};
