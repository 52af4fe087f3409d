#pragma once
// The per-sample frame every effect runs its stage in (CR4417FxDsp::RunFrame): the input guard,
// the common smoothers, the meters, the clip, the dry/wet mix, the bypass and the flush around
// the stage, frame by frame while a smoother moves and in bulk once all of them rest.
//
// Included only where an effect runs: through CR4417FxEffectRun.h, which only the source of an
// effect includes.
//
// Threading: audio thread, instance mutex held. Allocates nothing, calls no host callback.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/CR4417FxDsp.h"
#include "dsp/FrameStage.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/Float4.h"
#include "dsp/common/Smoother.h"

namespace dspframe
{
// The input guard and the clip live in dsp/common (DspBlocks.h), once for every width.
using ::ClipUnit;
using ::SanitizeInput;

// 1 for NaN and the infinities, else 0: the exponent field all ones, tested on the bits so the
// count adds no branch to the frame.
inline uint32_t NonFinite(float x)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    return (bits << 1) >= 0xFF000000u ? 1u : 0u;
}

inline float Magnitude(float x) { return std::fabs(x); }

// The larger of a new magnitude and a held peak; a NaN magnitude keeps the peak.
inline float PeakOf(float magnitude, float peak)
{
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(magnitude), _mm_set_ss(peak)));
}

// Within this distance a common smoother takes its target. The step current x c + increment - B
// stalls where the rounding of the bias stops it, up to about 7e-5 short of the target at
// 192 kHz; left there, full wet would still pass a trace of the dry signal and bypass a trace of
// the processed one. The last step is below -78 dB and inaudible.
constexpr float kSmootherSnap = 0x1p-13f;

inline float StepTowards(float current, float coef, float increment, float bias, float target)
{
    const float next = SmootherStepFor<SmootherBias::kSubtracted>(current, coef, increment, bias);
    const float distance = next - target;
    return (distance > -kSmootherSnap && distance < kSmootherSnap) ? target : next;
}

struct Peaks
{
    float inL, inR, outL, outR;
};

// Running counts of masked non-finite samples, kept in registers for a block.
struct Masked
{
    uint32_t effect, input;
};

#ifdef NUVQ_COUNT_MASKED
constexpr bool kCountMasked = true;
#else
constexpr bool kCountMasked = false;
#endif

// One frame of the common frame around the effect's stage. kSettled: every smoother sits on its
// fixed point (a step leaves it unchanged), so the steps can be skipped without changing a bit.
template <bool kReplacing, bool kSettled, class Stage>
inline void FrameStep(Smoothers& sm, Peaks& pk, Masked& nf, float B, const float* inL, const float* inR, float* outL,
    float* outR, int32_t i, Stage& stage)
{
    // Both inputs are read before anything is written: outputs may alias inputs.
    const float hl = inL[i], hr = inR[i];
    if constexpr (kCountMasked)
        nf.input += NonFinite(hl) + NonFinite(hr);
    const float xl = SanitizeInput(hl);
    const float xr = SanitizeInput(hr);

    if constexpr (!kSettled)
    {
        sm.gIn = StepTowards(sm.gIn, sm.cIn, sm.aIn, B, sm.tIn);
        sm.byp = StepTowards(sm.byp, sm.cByp, sm.aByp, B, sm.tByp);
        sm.mix = StepTowards(sm.mix, sm.cMix, sm.aMix, B, sm.tMix);
        sm.gOut = StepTowards(sm.gOut, sm.cOut, sm.aOut, B, sm.tOut);
    }

    float dl = sm.gIn * xl;
    float dr = sm.gIn * xr;
    const float adl = Magnitude(dl), adr = Magnitude(dr);
    pk.inL = PeakOf(adl, pk.inL);
    pk.inR = PeakOf(adr, pk.inR);

    float wl = ClipUnit(dl);
    float wr = ClipUnit(dr);
    stage.Wet(wl, wr);
    // The input the bypass fades to, as late as the wet signal where that lags.
    float bl = xl, br = xr;
    if constexpr (HasDryDelay<Stage>::value)
    {
        stage.DelayDry(bl, br);
        dl = KeepFinite(sm.gIn * bl);
        dr = KeepFinite(sm.gIn * br);
    }
    if constexpr (kCountMasked)
        nf.effect += NonFinite(wl) + NonFinite(wr);

    float yl, yr;
    if constexpr (HasOwnMix<Stage>::value)
    {
        stage.Mix(dl, dr, wl, wr, sm.mix, yl, yr);
        // A finite input times the largest input gain can overflow; that dry term is the host's
        // doing, not the stage's.
        if constexpr (kCountMasked)
            nf.effect += (NonFinite(yl) > NonFinite(dl) ? 1u : 0u) + (NonFinite(yr) > NonFinite(dr) ? 1u : 0u);
    }
    else
    {
        yl = (1.0f - sm.mix) * dl + sm.mix * wl;
        yr = (1.0f - sm.mix) * dr + sm.mix * wr;
    }
    yl = yl * sm.gOut;
    yr = yr * sm.gOut;

    const float ayl = Magnitude(yl), ayr = Magnitude(yr);
    pk.outL = PeakOf(ayl, pk.outL);
    pk.outR = PeakOf(ayr, pk.outR);

    yl = ClipUnit(yl);
    yr = ClipUnit(yr);

    float ol = (1.0f - sm.byp) * yl + sm.byp * bl;
    float orr = (1.0f - sm.byp) * yr + sm.byp * br;
    ol = Flush(ol, B);
    orr = Flush(orr, B);

    if constexpr (kReplacing)
    {
        outL[i] = ol;
        outR[i] = orr;
    }
    else
    {
        outL[i] += ol;
        outR[i] += orr;
    }
}

// Frames p[0..n) of a channel, four at most, zeros after them (a zero moves no peak); and the
// same n frames back.
inline Float4 LoadFrames(const float* p, int32_t n)
{
    if (n >= 4)
        return Load4(p);
    float v[4] = {};
    __builtin_memcpy(v, p, sizeof(float) * static_cast<size_t>(n));
    return Load4(v);
}
inline void StoreFrames(float* p, Float4 v, int32_t n)
{
    if (n >= 4)
    {
        Store4(p, v);
        return;
    }
    float t[4];
    Store4(t, v);
    __builtin_memcpy(p, t, sizeof(float) * static_cast<size_t>(n));
}
inline float MaxOfLanes(Float4 v)
{
    const Float4 m = Max4(v, HighPair(v));
    return Lane0(Max4(m, Float4{Lane1(m), 0.0f, 0.0f, 0.0f}));
}
inline uint32_t NonFiniteLanes(Float4 v)
{
    return NonFinite(v[0]) + NonFinite(v[1]) + NonFinite(v[2]) + NonFinite(v[3]);
}
// Lanes where a mix made a non-finite value of a finite dry one: the stage's doing.
inline uint32_t NonFiniteMixLanes(Float4 y, Float4 dry)
{
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k)
        n += NonFinite(y[k]) > NonFinite(dry[k]) ? 1u : 0u;
    return n;
}

// The three passes are forced inline: each runs once per piece inside one loop, and splitting
// them must leave the generated code of the run as it was (left to the inliner's budget, the
// passes of the larger stages were folded differently).
//
// A settled run works piece by piece through three buffers of kSettledPiece frames per channel:
// the guarded inputs, for the bypass (delayed, where the dry path is); the dry signal after the
// input gain; the stage's input, then its output or own mix.
using PieceBuffer = float[2][kSettledPiece];

// What stays fixed for a settled run: the smoothers' values, each in all four lanes.
struct SettledGains
{
    Float4 gIn, gOut, bias, mix, dryShare, byp, through;
};

// The input side of the n frames from p: guard, input gain, input meters and clip, four frames
// of a channel at a time; with a dry delay, the dry signal is then the delayed input times the
// input gain (unheard, the undelayed one, which a share of 0 leaves out all the same).
template <bool kStageMix, class Stage>
__attribute__((always_inline)) inline void SettledInputPass(const float* const in[2], int32_t p, int32_t n,
    const SettledGains& g, Masked& nf, Float4 (&peakIn)[2], PieceBuffer& x, PieceBuffer& d, PieceBuffer& w,
    Stage& stage)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int32_t j = 0; j < n; j += 4)
        {
            const Float4 h = LoadFrames(in[ch] + p + j, n - j);
            if constexpr (kCountMasked)
                nf.input += NonFiniteLanes(h);
            const Float4 xv = SanitizeInput4(h);
            const Float4 dv = g.gIn * xv;
            peakIn[ch] = Max4(Abs4(dv), peakIn[ch]);
            StoreAligned4(x[ch] + j, xv);
            if constexpr (!HasDryDelay<Stage>::value)
                StoreAligned4(d[ch] + j, dv);
            StoreAligned4(w[ch] + j, ClipUnit4(dv));
        }

    if constexpr (HasDryDelay<Stage>::value)
    {
        stage.DelayDryPiece(x[0], x[1], n, kStageMix || g.dryShare[0] != 0.0f || g.byp[0] != 0.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t j = 0; j < n; j += 4)
                StoreAligned4(d[ch] + j, KeepFinite4(g.gIn * LoadAligned4(x[ch] + j)));
    }
}

// The stage over the n buffered frames: frame by frame (with its own mix, where it has one), or
// on the whole piece at once (WholePieces).
template <bool kStageMix, class Stage>
__attribute__((always_inline)) inline void SettledStagePass(
    int32_t n, float mix, Masked& nf, const PieceBuffer& d, PieceBuffer& w, Stage& stage)
{
    if constexpr (WholePieces<Stage>::value)
    {
        stage.WetPiece(w[0], w[1], n);
        if constexpr (kCountMasked)
            for (int32_t j = 0; j < n; ++j)
                nf.effect += NonFinite(w[0][j]) + NonFinite(w[1][j]);
    }
    else
    {
        for (int32_t j = 0; j < n; ++j)
        {
            float wl = w[0][j], wr = w[1][j];
            stage.Wet(wl, wr);
            if constexpr (kCountMasked)
                nf.effect += NonFinite(wl) + NonFinite(wr);
            if constexpr (kStageMix)
            {
                const float dl = d[0][j], dr = d[1][j];
                stage.Mix(dl, dr, wl, wr, mix, wl, wr);
                if constexpr (kCountMasked)
                    nf.effect += (NonFinite(wl) > NonFinite(dl) ? 1u : 0u) + (NonFinite(wr) > NonFinite(dr) ? 1u : 0u);
            }
            w[0][j] = wl;
            w[1][j] = wr;
        }
    }
}

// The output side of the n frames from p, four frames of a channel at a time: mix (a steady own
// mix too), output gain, output meters, clip, bypass, flush.
template <bool kReplacing, bool kStageMix, bool kSteadyMix>
__attribute__((always_inline)) inline void SettledOutputPass(float* const out[2], int32_t p, int32_t n,
    const SettledGains& g, Masked& nf, Float4 (&peakOut)[2], const PieceBuffer& x, const PieceBuffer& d,
    const PieceBuffer& w)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int32_t j = 0; j < n; j += 4)
        {
            Float4 y = LoadAligned4(w[ch] + j);
            if constexpr (!kStageMix)
            {
                const Float4 dv = LoadAligned4(d[ch] + j);
                y = g.dryShare * dv + g.mix * y;
                if constexpr (kCountMasked && kSteadyMix)
                    nf.effect += NonFiniteMixLanes(y, dv);
            }
            y = y * g.gOut;
            peakOut[ch] = Max4(Abs4(y), peakOut[ch]);
            Float4 o = Flush4(g.through * ClipUnit4(y) + g.byp * LoadAligned4(x[ch] + j), g.bias);
            if constexpr (!kReplacing)
                o = LoadFrames(out[ch] + p + j, n - j) + o;
            StoreFrames(out[ch] + p + j, o, n - j);
        }
}

// The dry signal's share in the mix: 1 - mix, or the share a stage with a steady own mix
// (kSteadyDryGain) keeps.
template <class Stage>
inline float SettledDryShare(Stage& stage, float mix)
{
    if constexpr (HasSteadyDryGain<Stage>::value)
        return stage.DryGain();
    else
        return 1.0f - mix;
}

// Frames [begin, end) of the frame while every smoother rests on its fixed point, piece by
// piece in the three passes above. Each frame computes what FrameStep computes, lane by lane, and
// a peak is the same maximum in any order, so output and meters are those of FrameStep to the
// bit. A piece's inputs are all read before any of its outputs is written: outputs may alias
// inputs.
template <bool kReplacing, class Stage>
inline void SettledRun(const Smoothers& sm, Peaks& pk, Masked& nf, float B, const float* const in[2],
    float* const out[2], int32_t begin, int32_t end, Stage& stage)
{
    alignas(16) PieceBuffer x, d, w;
    constexpr bool kSteadyMix = HasSteadyDryGain<Stage>::value;
    constexpr bool kStageMix = HasOwnMix<Stage>::value && !kSteadyMix;
    const SettledGains g{Splat4(sm.gIn), Splat4(sm.gOut), Splat4(B), Splat4(sm.mix),
        Splat4(SettledDryShare(stage, sm.mix)), Splat4(sm.byp), Splat4(1.0f - sm.byp)};
    Float4 peakIn[2] = {Splat4(pk.inL), Splat4(pk.inR)};
    Float4 peakOut[2] = {Splat4(pk.outL), Splat4(pk.outR)};

    for (int32_t p = begin; p < end; p += kSettledPiece)
    {
        const int32_t n = end - p < kSettledPiece ? end - p : kSettledPiece;
        SettledInputPass<kStageMix>(in, p, n, g, nf, peakIn, x, d, w, stage);
        SettledStagePass<kStageMix>(n, sm.mix, nf, d, w, stage);
        SettledOutputPass<kReplacing, kStageMix, kSteadyMix>(out, p, n, g, nf, peakOut, x, d, w);
    }
    pk.inL = MaxOfLanes(peakIn[0]);
    pk.inR = MaxOfLanes(peakIn[1]);
    pk.outL = MaxOfLanes(peakOut[0]);
    pk.outR = MaxOfLanes(peakOut[1]);
}

inline bool IsFixedPoint(float current, float coef, float increment, float bias, float target)
{
    return StepTowards(current, coef, increment, bias, target) == current;
}

inline bool AllSettled(const Smoothers& sm, float B)
{
    return IsFixedPoint(sm.gIn, sm.cIn, sm.aIn, B, sm.tIn) && IsFixedPoint(sm.byp, sm.cByp, sm.aByp, B, sm.tByp) &&
        IsFixedPoint(sm.mix, sm.cMix, sm.aMix, B, sm.tMix) && IsFixedPoint(sm.gOut, sm.cOut, sm.aOut, B, sm.tOut);
}
}  // namespace dspframe

template <bool kReplacing, class Stage>
void CR4417FxDsp::RunFrame(float** inputs, float** outputs, int32_t frames, Stage& stage)
{
    using Flags = dspframe::StageFlagsAgree<Stage>;
    static_assert(Flags::kChunks, "a stage declares BeginChunk exactly when it sets kChunk");
    static_assert(Flags::kPieces, "a stage declares WetPiece exactly when it sets kWholePieces");
    static_assert(Flags::kDryDelay, "a stage declares DelayDry exactly when it sets kDelayedDry");
    static_assert(Flags::kMix, "a stage declares Mix exactly when it sets kOwnMix");
    static_assert(Flags::kSteadyDry, "a stage sets kSteadyDryGain only with kOwnMix");
    StateBlockCommon& cm = m_pBlock->common;
    const float B = m_pBlock->constants.bias[0];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* const ins[2] = {inL, inR};
    float* const outs[2] = {outL, outR};

    dspframe::Peaks pk{cm.inputPeak[0], cm.inputPeak[1], cm.outputPeak[0], cm.outputPeak[1]};
    dspframe::Masked nf{0, 0};

    int32_t i = 0;
    while (i < frames)
    {
        // Due events first; the run then lasts until the next queued event is due.
        ApplyDueEvents(i);
        const int32_t end = NextDueFrame(frames);

        dspframe::Smoothers sm{cm.current[kSmoothInputGain], cm.coef[kSmoothInputGain], cm.increment[kSmoothInputGain],
            cm.target[kSmoothInputGain], cm.current[kSmoothBypass], cm.coef[kSmoothBypass], cm.increment[kSmoothBypass],
            cm.target[kSmoothBypass], cm.current[kSmoothMix], cm.coef[kSmoothMix], cm.increment[kSmoothMix],
            cm.target[kSmoothMix], cm.current[kSmoothOutputGain], cm.coef[kSmoothOutputGain],
            cm.increment[kSmoothOutputGain], cm.target[kSmoothOutputGain]};

        while (i < end)
        {
            int32_t chunkEnd = end;
            if constexpr (dspframe::HasChunks<Stage>::value)
            {
                chunkEnd = end - i > Stage::kChunk ? i + Stage::kChunk : end;
                stage.BeginChunk(inL + i, inR + i, chunkEnd - i, sm);
            }
            // Moving smoothers are stepped in runs of 32 frames; once all of them rest on their
            // fixed points the rest of the chunk skips the steps and runs in bulk.
            while (i < chunkEnd && !dspframe::AllSettled(sm, B))
            {
                const int32_t runEnd = chunkEnd - i > 32 ? i + 32 : chunkEnd;
                for (; i < runEnd; ++i)
                    dspframe::FrameStep<kReplacing, false>(sm, pk, nf, B, inL, inR, outL, outR, i, stage);
            }
            if constexpr (dspframe::FrameByFrame<Stage>::value)
            {
                for (; i < chunkEnd; ++i)
                    dspframe::FrameStep<kReplacing, true>(sm, pk, nf, B, inL, inR, outL, outR, i, stage);
            }
            else if (i < chunkEnd)
            {
                dspframe::SettledRun<kReplacing>(sm, pk, nf, B, ins, outs, i, chunkEnd, stage);
                i = chunkEnd;
            }
        }

        cm.current[kSmoothInputGain] = sm.gIn;
        cm.current[kSmoothBypass] = sm.byp;
        cm.current[kSmoothMix] = sm.mix;
        cm.current[kSmoothOutputGain] = sm.gOut;
    }

    cm.inputPeak[0] = pk.inL;
    cm.inputPeak[1] = pk.inR;
    cm.outputPeak[0] = pk.outL;
    cm.outputPeak[1] = pk.outR;
    m_nMaskedEffect += nf.effect;
    m_nMaskedInput += nf.input;
}
