#pragma once
// Multi Band Limiter: each channel is split by three band-passes centred near 140 Hz, 1120 Hz and
// 8960 Hz (Q 0.5); every band has its own peak detector with attack and release and its own
// recursive gain computer in the linear domain, sharing one ratio and one threshold, and a
// per-band offset scales what the band's detector sees. The limited bands are summed and scaled
// by the Gain Adjust, the target of ZMod slot 0.
//
// Threading: as CR4417FxDsp. Parameter, rate and state operations run under the instance mutex;
// Process / ProcessReplacing run on the audio thread, allocate nothing and call no host callback.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"

// The effect's record at the start of the StateBlock's effect area. A band vector holds the low,
// mid and high band in lanes 0-2; lane 3 carries nothing (its coefficients stay 0).
struct alignas(16) Fx091Record
{
    float peakDecay[4];         // per-sample decay of the held peak
    float levelCap[4];          // upper clamp of the smoothed level, just below 1
    float filter[2][4][4];      // per channel: x1, x2, y1, y2 of each band's band-pass
    float held[2][4];           // per channel: held peak
    float level[2][4];          // per channel: attack/release-smoothed level
    float gain[2][4];           // per channel: gain-computer state G
    float slope[4];             // 1 / ratio
    float threshold[4];         // linear
    float attack[4];            // one-pole coefficient of a rising level
    float release[4];           // minus the one-pole coefficient of a falling level
    float offset[4];            // linear gain in front of each band's detector
    float a0[4], a1[4], a2[4];  // band-pass: y = a0 (x - x2) - a1 y1 - a2 y2
};

class CFx091Dsp : public CR4417FxEffect<CFx091Dsp, Fx091Record>
{
public:
    static constexpr int kNumBands = 3;

    enum OwnParam : int32_t
    {
        kRatio = kFirstEffectParam,
        kThreshold,
        kAttack,
        kRelease,
        kLowOffset,
        kMidOffset,
        kHighOffset,
        kGainAdjust,
    };
    static const EffectTable kTable;

    CFx091Dsp(StateBlock* block, int32_t queueCapacity);

    // Own values outside 0..1 read as the nearer end, as they are stored: the offsets' default
    // of 3.5 reads as 1.0 (0 dB).
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    // Gain-computer state and smoothed detector level of one band (0 low, 1 mid, 2 high) of one
    // channel (0 left, 1 right): what a gain-reduction display would show. Any thread; a value
    // is one float.
    float BandGain(int channel, int band) const;
    float BandLevel(int channel, int band) const;

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();
    void InitRecord();

    void UpdateAttack(int32_t sampleOffset);
    void UpdateRelease(int32_t sampleOffset);
    void UpdateGainAdjust(int32_t sampleOffset);
    void CalcBandPass(int band, float f, float q);
    void UpdateBands();
};
