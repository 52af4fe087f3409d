#pragma once
// Mastering Limiter: a stereo-linked lookahead peak limiter. The input is delayed by 64 frames;
// the gain is 1 over the largest linked peak of the current and the previous 64 frames (never
// above 1 over the threshold, so the threshold drives the signal into the limiter), released with
// a one-pole law, smoothed by a 65-tap window and applied to the delayed signal, which is then
// clipped to full scale and scaled by the output ceiling. Lookahead and window do not depend on
// the sample rate. No ZMod target.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <emmintrin.h>

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DryDelay.h"

// The smoothing of the released gains: y = sum of g[k] x x[k], k = 0..64, x[64] the newest gain.
// The taps g come from the normalised 65-point Hann window h[m] = (1 - cos(w (m + 1))) / 66,
// w = 2 pi / 66: g[k] = h[k] where k is a multiple of 4, h[k - 4] for the other k from 5 on, and
// g[1..3] = 0. They sum to 1 - (h[61] + h[62] + h[63]), about 0.99803: below 1, so a delayed
// sample whose peak every gain of its window accounts for never leaves above full scale.
//
// Written as h[k - 4] over k = 4..64 plus the corrections h[k] - h[k - 4] at the multiples of 4,
// each part is a running sum that takes a few operations per frame instead of 65:
//   - h[k - 4] = (1 - cos(w (k - 3))) / 66: a plain sum of x[4..64], and the real part of
//     e^(i w (61 - t)) times the sum of the gains x_t at their own turns e^(i w t), t the frame's
//     number modulo 66;
//   - the corrections (cos(w (k - 3)) - cos(w (k + 1))) / 66 at k = 4q (q = 1..16) read only the
//     gains of one residue of the frame counter modulo 4: such a turned sum per residue, advanced
//     every fourth frame; the lone h[0] x[0] joins it.
// A gain's turn does not change while it stays in the window, so each sum only adds the newest
// gain and drops the one that leaves: one add deep per frame. The sums are doubles and are taken
// afresh from the gains every kExactEvery frames: in between, each add rounds by at most 2^-53 of
// a sum below 65 x 32 (the gain is at most 1 over the lowest threshold), so they drift by less
// than 4e-9, a sixteenth of a float step of a gain of 1, the least a settled gain can be.
struct alignas(16) Fx201GainWindow
{
    double turned[2];     // the gains x[4..64] at their turns, real and imaginary part
    double stride[4][2];  // per counter residue: the gains x[4q], q = 1..16, at their turns
    double sum;           // x[4..64]
    uint32_t turn;        // the frame's number modulo 66
    uint32_t stale;       // 1 after skipped frames: the next frame takes the sums afresh
};

// A Fx201GainWindow as the effect area keeps it between runs of frames: each double as three
// integer words below 2^22, so that no word of the area reads as a float NaN or infinity
// whatever the sums hold. The copy either way is exact.
struct Fx201StoredWindow
{
    static constexpr int kSums = 11;  // turned[0..1], stride[0..3][0..1], sum
    uint32_t sums[kSums][3];
    uint32_t turn;
    uint32_t stale;
};

// The audio thread's working copy of the gain window for a run of frames: the sums that move
// every frame stay in registers, the others in a Fx201GainWindow apart from the working copy, so
// that its registers never have an address.
class CFx201GainSmoother
{
public:
    static constexpr uint32_t kExactEvery = 16384;

    // Takes up stored into work (and registers); Save hands them back.
    CFx201GainSmoother(Fx201StoredWindow& stored, Fx201GainWindow& work);
    void Save();

    // window[0..64]: the 64 earlier gains and this frame's (newest), oldest first; counter: this
    // frame's counter, which the sums saw advance one by one (or skip, below) since they were
    // last cleared.
    float Next(const float* window, float newest, uint32_t counter);

    // The smoothed gain of a window of 65 equal gains: the gain times the taps' sum.
    static float Constant(float gain);
    // Passes over `frames` frames whose smoothed gains the caller took elsewhere (Constant); the
    // next Next takes its sums afresh from its window.
    void Skip(uint32_t frames);

private:
    // Writes into sums the exact sums as they stand before the newest gain enters.
    static void TakeExact(Fx201GainWindow& sums, const float* window, uint32_t counter);

    Fx201StoredWindow& m_stored;
    Fx201GainWindow& m_work;
    __m128d m_turned;
    double m_sum;
    uint32_t m_turn;
    bool m_stale;
};

// The effect's record at the start of the StateBlock's effect area. The audio ring and the gain
// history follow it in the delay memory.
struct alignas(16) Fx201Record
{
    float threshold[4];  // linear, in every lane
    float ceiling[4];    // linear, a float step below the ceiling, in every lane
    float peakRing[68];  // linked peak of each of the last 64 frames (the last four pad writes of four frames)
    // The window maximum without a scan: the counter cuts the frames into runs of 64, and the
    // window of a frame at offset j of its run is the end of the previous run (from j on) and the
    // start of its own (up to j).
    float runTail[68];  // runTail[j]: the largest peak of the previous run from offset j on
                        // (the last four pad reads of four frames)
    float runHead;      // the largest peak of the current run so far
    Fx201StoredWindow smoothing;
    float releasePole;      // per-sample pole of a rising gain
    float gain;             // released gain of the previous frame
    uint32_t heldFor;       // frames in a row up to the last that kept this gain (0 after a move), up to 64
    uint32_t counter;       // +1 per frame; indexes both rings
    uint32_t historyAt;     // where the 64 earlier gains start in the gain history
    DryDelayLine<128> dry;  // the dry path of the mix, delayed by the lookahead as the wet path is
};

class CFx201Dsp : public CR4417FxEffect<CFx201Dsp, Fx201Record>
{
public:
    // Lookahead in frames; also the number of earlier gains the smoothing window reads.
    static constexpr uint32_t kLookahead = 64;
    static constexpr uint32_t kRingMask = kLookahead - 1;
    // The gain history holds the gains of at most this many frames; longer host blocks are
    // processed in pieces of this length.
    static constexpr int32_t kMaxPiece = 16384;

    enum OwnParam : int32_t
    {
        kThreshold = kFirstEffectParam,
        kCeiling,
        kRelease,
    };
    static const EffectTable kTable;

    CFx201Dsp(StateBlock* block, int32_t queueCapacity);

    int32_t GetWetDelay() const override { return static_cast<int32_t>(kLookahead); }
    void FeedDryPath(float** inputs, int32_t frames) override { Rec()->dry.Feed(inputs, frames); }

private:
    friend Skeleton;
    struct Stage;

    // Audio thread: the block in pieces of at most kMaxPiece frames.
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* AudioRing() const;  // kLookahead frames of the left channel, then of the right
    float* History() const;    // kLookahead earlier gains, then room for one piece
    // The gain history for the next n frames: its 64 earlier gains and room for n behind them.
    // The gains stay where they were written until the room runs out; only then do the last 64
    // move to the front, so a short host block moves nothing.
    float* HistoryFor(int32_t n);

    void UpdateRelease(int32_t sampleOffset);
    // Moves the offsets of the events still queued by delta frames (the pieces of a long block
    // apply them relative to the piece).
    void ShiftQueuedEvents(int32_t delta);

    float m_fReleaseMs = 1.0f;
};
