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

#include <cstdint>

#include "dsp/CR4417FxEffect.h"

// The effect's record at the start of the StateBlock's effect area. The audio ring and the gain
// history follow it in the delay memory.
struct alignas(16) Fx201Record
{
    float threshold[4];  // linear, in every lane
    float ceiling[4];    // linear, a float step below the ceiling, in every lane
    float peakRing[64];  // linked peak of each of the last 64 frames
    // The window maximum without a scan: the counter cuts the frames into runs of 64, and the
    // window of a frame at offset j of its run is the end of the previous run (from j on) and the
    // start of its own (up to j).
    float runTail[64];   // runTail[j]: the largest peak of the previous run from offset j on
    float runHead;       // the largest peak of the current run so far
    float releasePole;   // per-sample pole of a rising gain
    float gain;          // released gain of the previous frame
    uint32_t counter;    // +1 per frame; indexes both rings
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

    float* AudioRing() const;  // kLookahead frames of {left, right}
    float* History() const;    // kLookahead earlier gains, then room for one piece

    void UpdateRelease(int32_t sampleOffset);
    // Moves the offsets of the events still queued by delta frames (the pieces of a long block
    // apply them relative to the piece).
    void ShiftQueuedEvents(int32_t delta);

    float m_fReleaseMs = 1.0f;
};
