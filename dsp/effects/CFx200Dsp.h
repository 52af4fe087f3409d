#pragma once
// Compressor (effect type 2): a feed-forward compressor. A switchable side-chain filter feeds an
// RMS or peak detector with attack and release; its level in decibels goes through a soft-knee
// gain computer; the gain reduction, turned into a linear gain by table, is smoothed and applied
// at four times the sample rate to the lookahead-delayed input, inside a 4x polyphase
// interpolator and decimator. Detection follows both channels, one of them, or each channel on
// its own; the trigger monitor replaces the compressed signal with the side-chain signal, as late
// as the compressed signal and the dry path. ZMod slot 0 moves
// the Output Gain in decibels.
//
// Threading: as the base. The accessors at the end are single-word reads that the editor may
// make without the instance mutex; everything else runs under it.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/DryDelay.h"

// The effect's record at the start of the StateBlock's effect area. Coefficients are written by
// parameter and rate updates (through the event queue); the state is the audio loop's alone.
// Per-channel fields are four-lane vectors {left, right, unused, unused} so that the audio loop
// works on both channels with one vector operation; the unused lanes hold zeros. Every vector
// field is a multiple of 16 bytes from the (aligned) start.
struct alignas(16) CFx200Record
{
    // Detector.
    float peakDecay[4];      // per-sample decay of the peak hold
    float sourceWeight[4];   // weights of the left and right levels in the shared level
    int32_t independent[4];  // all ones: the channel follows its own level
    int32_t peakMode[4];     // all ones: the peak hold feeds the detector, else the square
    float dbMultiplier[4];   // 1 (RMS, a power) or 2 (Peak, an amplitude)
    float attackCoef[4];     // 1 - attack pole
    float releaseCoef[4];    // -(1 - release pole): negative
    // Gain computer, dB.
    float kneeCoef[4];  // (1 - slope) x 0.5 / knee width; 0 for a hard knee
    float oneMinusSlope[4];
    float threshold[4];
    float kneeLow[4];
    float kneeHigh[4];
    // Side-chain filter.
    float scB0[4], scB1[4], scB2[4], scA1[4], scA2[4];
    int32_t monitorOff[4];  // all ones: the compressed signal is the wet output
    // Gain smoothing at four times the rate, one pole p stepped four times per frame from the
    // last sub-sample gain z0 towards the target g: z_k = p^k z0 + (1 + p + ... + p^(k-1)) u with
    // u = (1 - p) g. Lanes {k = 1, 1, 2, 2} and {3, 3, 4, 4} match the phase pairs.
    float gainInputScale[4];  // 1 - p in all lanes
    float gainPowerA[4], gainPowerB[4];
    float gainSumA[4], gainSumB[4];

    // State.
    float scX1[4], scX2[4], scY1[4], scY2[4];
    float heldPeak[4];
    float level[4];
    float subGain[4];  // the last of the four sub-sample gains, {left, right, left, right}
    // The decimator's partial sums of the next three outputs, lanes {left, right, left, right};
    // an output is the sum of its two pairs.
    float pending[3][4];

    // The compressed path always lags by the longest lookahead the rate allows; the lookahead
    // itself is how far the detector runs ahead of it, so the detector's gains wait for the rest.
    // A change of the lookahead then moves only when a gain is applied, which the gain smoothing
    // glides over, and never the signal: no tap of the input jumps.
    int32_t lookaheadLength;   // frames, at most the longest
    int32_t longestLookahead;  // frames, at most kRingFrames - 4: the compressed path's ring delay
    int32_t gainDelay;         // longest - lookahead: frames the detector's gains wait
    uint32_t writeCounter;     // +1 per frame; wraps, only its low bits address the rings
    // 0 after a clear or a rate change: the next block first zeroes the side-chain ring's frames
    // that the monitor reads before they are written anew.
    int32_t sideRingReady;
};

class CFx200Dsp : public CR4417FxEffect<CFx200Dsp, CFx200Record>
{
public:
    static constexpr int32_t kMostQueuedStores = 10;  // the largest change: the side-chain filter's coefficients
    // The lookahead ring behind the record: frames of {left, right, left, right} (the pair twice,
    // so that one vector load serves both interpolator phase pairs), addressed with a mask.
    static constexpr uint32_t kRingFrames = 2048;
    // The detector's target gains behind the lookahead ring, {left, right} per frame: room for
    // the longest wait plus the chunk the detector works ahead.
    static constexpr uint32_t kGainRingFrames = 4096;
    // The dry path of the mix behind the ring, delayed as the wet path is: lookahead plus the
    // oversampling filters' own delay. Outside the record, so that a re-initialisation does not
    // clear it twice.
    using DryLine = DryDelayLine<4096>;
    static_assert(DryLine::kLongest <= static_cast<uint32_t>(kLongestWetDelay),
        "the longest dry line stays within the input the plug-in keeps across an effect change");

    enum OwnParam : int32_t
    {
        kEnvelopeSource = kFirstEffectParam,
        kEnvelopeDetect,
        kRatio,
        kThreshold,
        kKneeWidth,
        kAttack,
        kRelease,
        kLookahead,
        kSidechain,
        kTriggerMonitor,
        kSidechainType,
        kSidechainFreq,
        kSidechainQ,
        kOutputGain,
    };
    static const EffectTable kTable;

    CFx200Dsp(StateBlock* block, int32_t queueCapacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;

    // The lookahead in frames as the audio loop uses it (0 with Lookahead off): how far the
    // detector runs ahead of the compressed signal.
    int32_t GetLookaheadLength() const;
    // The longest lookahead at the rate plus the linear-phase delay of the 4x interpolator and
    // decimator, whatever the lookahead, Attack or trigger monitor.
    int32_t GetWetDelay() const override;
    void FeedDryPath(float** inputs, int32_t frames) override { Dry().Feed(inputs, frames); }
    // True while the output is the side-chain signal.
    bool IsTriggerMonitorOn() const;

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* Ring() const;
    float* GainRing() const;
    // The side-chain outputs behind the gain ring, {left, right} per frame, as long.
    float* SideRing() const;
    DryLine& Dry() const;
    // 1 - slope of the gain computer above the knee, from the stored Ratio.
    float OneMinusSlope() const;
    void UpdateOutputGain(int32_t sampleOffset);
    void UpdateKneeBounds(int32_t sampleOffset);
    void UpdateKneeCoefficient(int32_t sampleOffset);
    void UpdateAttack(int32_t sampleOffset);
    void UpdateLookahead(int32_t sampleOffset);
    void UpdateRelease(int32_t sampleOffset);
    void UpdateSidechainFilter(int32_t sampleOffset);

    // The attack pole as last derived for the sample rate in use; the lookahead length follows it.
    float m_fAttackPole;
    // The process-wide log and gain tables (built once, on first construction).
    const float* m_pLogTable;
    const float* m_pGainTable;
};
