#pragma once
// The dry path of an effect whose wet path lags its input (a lookahead, a linear-phase
// oversampling filter): the frame's mix and its bypass take the input as many frames late as the
// wet signal, so that Dry/Wet below 100 % adds two copies of the same sound in step instead of
// comb-filtering them, and Bypass fades between two signals in step instead of cancelling them
// for a moment. The host is told of no latency; the whole output simply lags by the effect's wet
// delay, at every Dry/Wet and bypassed too.
//
// The line holds the guarded input (before the input gain, which the frame applies after the
// delay: the bypass takes the input without it). It lives in the effect's StateBlock memory, a
// ring of kFrames frames per channel addressed with a mask; the stage steps it from the frame's
// dry hooks (CR4417FxDsp::RunFrame: DelayDry and DelayDryPiece). A delay may reach
// kFrames - kSettledPiece frames: a piece's writes then never cover a frame it still reads.
//
// A delay that moves glides there (GlideStep, GlidePiece) instead of jumping: the tap moves by
// the one-pole law of the wet path's own smoother, read between two frames while it moves, and
// takes each frame exactly again once it arrives.
//
// Threading: audio thread only (Clear under the instance mutex, as ClearState).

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
    // Within this distance of its delay a gliding tap lands on it: a step of 1/64 frame, far
    // below what the glide moved before.
    static constexpr float kGlideSnap = 1.0f / 64.0f;

    float left[kFrames];
    float right[kFrames];
    uint32_t write;  // +1 per frame; wraps, only its low bits address the ring
    float tap;       // the delay read now, in frames, while a glide moves it; else the delay itself

    // Zeroed, with the tap at rest on `delay`.
    void Clear(uint32_t delay = 0)
    {
        std::memset(left, 0, sizeof left);
        std::memset(right, 0, sizeof right);
        tap = static_cast<float>(delay);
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

    // n frames (at most kSettledPiece) in place, l and r 16-byte aligned. Where neither the
    // piece's place nor the place `delay` frames back runs round the end of the ring (nearly
    // always), the whole piece enters first and the delayed one is read out after, four frames at
    // a time; otherwise frame by frame. With `heard` false the output takes nothing from the
    // line: the piece only enters (the line stays ready for a Dry/Wet or a bypass that moves)
    // and l, r stay as they are.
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
            Store4(left + w + j, LoadAligned4(l + j));
            Store4(right + w + j, LoadAligned4(r + j));
        }
        for (uint32_t j = whole; j < count; ++j)
        {
            left[w + j] = l[j];
            right[w + j] = r[j];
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

    // Host input that only enters the line (guarded as the frame guards it): the effect waits
    // to fade in while another one plays (CR4417FxDsp::FeedDryPath).
    void Feed(float** inputs, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
        {
            const uint32_t w = write & kMask;
            left[w] = SanitizeInput(inputs[0][i]);
            right[w] = SanitizeInput(inputs[1][i]);
            ++write;
        }
    }

    // One frame towards a delay that may have moved: the tap steps as tap := delay + c (tap -
    // delay) and, between two frames, reads both in proportion. At rest this is Step.
    void GlideStep(uint32_t& at, uint32_t delay, float coef, float& l, float& r)
    {
        const float target = static_cast<float>(delay);
        if (tap == target)
        {
            Step(at, delay, l, r);
            return;
        }
        const uint32_t w = at & kMask;
        left[w] = l;
        right[w] = r;
        const float next = target + (tap - target) * coef;
        tap = (next - target > -kGlideSnap && next - target < kGlideSnap) ? target : next;
        // The tap stays between the two delays of its move; the frame one further back carries
        // a weight only while the tap lies below the longer of them.
        const uint32_t whole = static_cast<uint32_t>(tap);
        const float f = tap - static_cast<float>(whole);
        const uint32_t d0 = (at - whole) & kMask, d1 = (at - whole - 1u) & kMask;
        l = (1.0f - f) * left[d0] + f * left[d1];
        r = (1.0f - f) * right[d0] + f * right[d1];
        ++at;
    }

    // n frames as Piece, while the tap glides frame by frame.
    void GlidePiece(uint32_t& at, uint32_t delay, float coef, float* l, float* r, int32_t n, bool heard)
    {
        if (tap == static_cast<float>(delay))
        {
            Piece(at, delay, l, r, n, heard);
            return;
        }
        for (int32_t j = 0; j < n; ++j)
        {
            float dl = l[j], dr = r[j];
            GlideStep(at, delay, coef, dl, dr);
            if (heard)
            {
                l[j] = dl;
                r[j] = dr;
            }
        }
    }
};
