#pragma once
// The dry path of an effect whose wet path lags its input (a lookahead, a linear-phase
// oversampling filter): the frame's mix takes the dry signal as many frames late as the wet
// signal, so that Dry/Wet below 100 % adds two copies of the same sound in step instead of
// comb-filtering them. The host is told of no latency; the whole output simply lags by the
// effect's wet delay, at every Dry/Wet.
//
// The line lives in the effect's StateBlock memory, a ring of kFrames frames per channel
// addressed with a mask; the stage steps it from the frame's dry hooks (CR4417FxDsp::RunFrame:
// DelayDry and DelayDryPiece). A delay may reach kFrames - kSettledPiece frames: a piece's writes
// then never cover a frame it still reads.
//
// Threading: audio thread only (Clear under the instance mutex, as ClearState).

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"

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

    // What enters the line stays finite: a finite input times the largest input gain can
    // overflow, and an infinity kept in the line would outlive the input that made it. At the
    // largest float the mix still reaches full scale, as the overflow itself would have.
    static float Held(float x) { return x < -FLT_MAX ? -FLT_MAX : (x > FLT_MAX ? FLT_MAX : x); }
    static Float4 Held4(Float4 x) { return Clamp4(x, Splat4(-FLT_MAX), Splat4(FLT_MAX)); }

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
        left[w] = Held(l);
        right[w] = Held(r);
        const uint32_t d = (at - delay) & kMask;
        l = left[d];
        r = right[d];
        ++at;
    }

    // n frames (at most kSettledPiece) in place, l and r 16-byte aligned. Where neither the
    // piece's place nor the place `delay` frames back runs round the end of the ring (nearly
    // always), the whole piece enters first and the delayed one is read out after, four frames at
    // a time; otherwise frame by frame. With `heard` false the mix gives the dry signal no share:
    // the piece only enters (the line stays ready for a Dry/Wet that moves) and l, r stay as they
    // are.
    void Piece(uint32_t& at, uint32_t delay, float* l, float* r, int32_t n, bool heard)
    {
        const uint32_t count = static_cast<uint32_t>(n);
        const uint32_t w = at & kMask, d = (at - delay) & kMask;
        if (w + count > kFrames || (heard && d + count > kFrames))
        {
            for (int32_t j = 0; j < n; ++j)
            {
                float dl = l[j], dr = r[j];
                Step(at, delay, dl, dr);
                if (heard)
                {
                    l[j] = dl;
                    r[j] = dr;
                }
            }
            return;
        }
        const uint32_t whole = count & ~3u;
        for (uint32_t j = 0; j < whole; j += 4)
        {
            Store4(left + w + j, Held4(LoadAligned4(l + j)));
            Store4(right + w + j, Held4(LoadAligned4(r + j)));
        }
        for (uint32_t j = whole; j < count; ++j)
        {
            left[w + j] = Held(l[j]);
            right[w + j] = Held(r[j]);
        }
        at += count;
        if (!heard)
            return;
        for (uint32_t j = 0; j < whole; j += 4)
        {
            StoreAligned4(l + j, Load4(left + d + j));
            StoreAligned4(r + j, Load4(right + d + j));
        }
        for (uint32_t j = whole; j < count; ++j)
        {
            l[j] = left[d + j];
            r[j] = right[d + j];
        }
    }
};
