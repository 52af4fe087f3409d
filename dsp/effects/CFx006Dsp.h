#pragma once
// OverDrive/Hi.Gain + Wah: the two clipped inputs summed to mono, a low cut, a switchable wah
// swept by ZMod, a hard clipper followed by a polynomial waveshaper, a three-band EQ (low shelf
// and two peaking bands), a direct-signal mix and a fixed four-section cabinet voicing that follows
// the drive mode. The mono result is the wet signal of both channels.
//
// ZMod: slot 0 switches the wah (level following or toggling), slot 1 sweeps it, slot 2 offsets
// the output level; slot 3 is unused.
//
// Threading: as CR4417FxDsp. The editor's idle pass copies the EQ bands (GetDisplayBands), as
// the meters, into its panels' snapshot with the instance mutex held.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/EqBandShape.h"
#include "dsp/common/FilterCoefs.h"

// The effect's record at the start of the StateBlock's effect area. Coefficients of the three EQ
// bands and four cabinet sections are stored lane-wise (b0 of every band, then b1, ...).
struct CFx006Record
{
    float wahSlope[4];                                            // 0-1: g0, g1 per unit of sweep
    float wahOffset[4];                                           // 4-5: g0, g1 at sweep 0
    float eqB0[4], eqB1[4], eqB2[4], eqA1[4], eqA2[4];            // 8-27: low, mid 1, mid 2
    float dispB0[4], dispB1[4], dispB2[4], dispA1[4], dispA2[4];  // 28-47: the editor's copy
    // 48-55. A band's output is the next band's input, so one history serves as both: lane n
    // holds band n's input history, lane 3 the last band's output history.
    float eqZ1[4];
    float eqZ2[4];
    float cabB0[4], cabB1[4], cabB2[4], cabA1[4], cabA2[4];  // 56-75: sections 0-3
    float cabX1[4], cabX2[4], cabY1[4], cabY2[4];            // 76-91
    float unused92[2];
    float preCutA;  // 94
    float unused95[3];
    float preCutX1;        // 98: last input
    float preCutY1;        // 99: last output
    float shaperScale;     // 100
    float directGain;      // 101
    int32_t cabinetMask;   // 102: -1 on, 0 off
    float driveGain;       // 103
    float prevClip;        // 104: the clipper's output of the previous frame
    uint32_t ringCounter;  // 105: decremented after every frame, wraps
    uint32_t ringMask;     // 106
    int32_t wahDelay;      // 107: D, 1-4 frames
    uint32_t unused108[92];
    // Byte 800 of the effect area: {v, u} of the last four frames, frame n at (counter_n AND mask).
    float ring[4][2];
};

class CFx006Dsp : public CR4417FxEffect<CFx006Dsp, CFx006Record>
{
public:
    static constexpr int32_t kMostQueuedStores = 12;  // the largest change: the drive mode's cabinet, gain and scale
    enum OwnParam : int32_t
    {
        kWah = kFirstEffectParam,
        kWahMode,
        kSweepRange,
        kDriveMode,
        kDrive,
        kPreLowCut,
        kOutputLevel,
        kLowCutoff,
        kLowGain,
        kMid1Cutoff,
        kMid1Q,
        kMid1Gain,
        kMid2Cutoff,
        kMid2Q,
        kMid2Gain,
        kDirectMix,
        kCabinet,
    };
    static const EffectTable kTable;
    static constexpr int32_t kNumEqBands = 3;  // low shelf, mid 1, mid 2

    CFx006Dsp(StateBlock* block, int32_t queueCapacity);

    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    // Instance mutex held (the editor's idle pass): the coefficients of EQ band 0-2 as the EQ
    // graph draws them (the convention of FilterCoefs). Rewritten whenever a band's frequency, Q
    // or gain or the sample rate changes. An invalid band reads all zeros.
    FilterCoefs GetEqDisplayCoefs(int32_t band) const;
    // The three bands, for the EQ graph.
    int32_t GetDisplayBands(FilterCoefs (&bands)[kMaxDisplayBands]) const override;

private:
    friend Skeleton;

    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);
    template <bool kReplacing, bool kDelayOne, bool kSmoothing>
    void RunPiece(float** inputs, float** outputs, int32_t frames);

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;
    void FormatOwnParam(int32_t index, float physical, float value, char* text) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    void UpdateWahSwitch(int32_t sampleOffset);
    void UpdateSweep(int32_t sampleOffset);
    void UpdateLevel(int32_t sampleOffset);
    void UpdateDriveGain(int32_t sampleOffset);
    void UpdatePreLowCut(int32_t sampleOffset);
    void UpdateBandShape(int32_t band, int32_t sampleOffset);
    void UpdateBandCoefs(int32_t band, int32_t sampleOffset);
    void UpdateCabinet();
    void SelectCabinetAlternatives(int32_t sampleOffset);

    // The cabinet sections 2 and 3 of both drive modes: {5000 Hz Overdrive, 5000 Hz Hi-Gain,
    // 11800 Hz Overdrive, 11800 Hz Hi-Gain}.
    FilterCoefs m_aCabinetAlt[4] = {};

    bool IsHiGain() const { return StoredPhysical(kDriveMode) != 0.0f; }

    // The wah's toggle under ZMod: the slot's edges flip it, so it remembers what no row holds.
    float m_fPrevSlot0Value;           // slot 0's bipolar value at the last wah-switch update
    float m_fWahState;                 // the last wah-switch target
    EqBandShape m_aBand[kNumEqBands];  // the prewarped corners at the rate
};
