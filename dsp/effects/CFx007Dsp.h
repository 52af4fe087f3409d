#pragma once
// 4 Band EQ: a trim and four second-order sections in series per channel. Band 1 is a low shelf
// or a peaking band, bands 2 and 3 are peaking bands, band 4 is a high shelf or a peaking band.
// ZMod slot 0 moves the gain of band 2. Besides the coefficients the audio loop runs, the effect
// keeps a display copy of every band's coefficients for the panel's response curve.
//
// Threading: as CR4417FxDsp. The editor's idle pass copies the bands (GetDisplayBands) into its
// panels' snapshot with the instance mutex held.

#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/EqBandShape.h"
#include "dsp/common/FilterCoefs.h"

constexpr int kNumEqBands = 4;

// One copy of the four bands' coefficients, two channels side by side so that both channels of a
// band are computed together: b0 {left, right, -, -}, b1b2 {b1 left, b1 right, b2 left, b2 right},
// a1a2 {a1 left, a1 right, a2 left, a2 right}. The a terms carry the sign that is added.
struct alignas(16) EqBandVectors
{
    float b0[kNumEqBands][4];
    float b1b2[kNumEqBands][4];
    float a1a2[kNumEqBands][4];
};

// The effect's record at the start of the StateBlock's effect area.
struct alignas(16) EqRecord
{
    float trim[4];  // {left, right, -, -}
    // history[n] = {z1 left, z1 right, z2 left, z2 right}: the last two inputs of band n + 1,
    // which are the last two outputs of band n; history[4] holds the last two outputs of band 4.
    float history[kNumEqBands + 1][4];
    EqBandVectors process;
    EqBandVectors display;
};
static_assert(sizeof(EqRecord) == 480, "the 4 Band EQ record is 30 four-float vectors");

// What the response curve is drawn from: each band's section as the audio loop runs it.
struct EqDisplayCoefs
{
    FilterCoefs band[kNumEqBands];
};

class CFx007Dsp final : public CR4417FxEffect<CFx007Dsp, EqRecord>
{
public:
    // Band n (0-3) has its frequency, Q and gain at kBand1Freq + kBandStride x n + 0, 1, 2.
    enum OwnParam : int32_t
    {
        kTrim = kFirstEffectParam,
        kBand1Type,
        kBand4Type,
        kBand1Freq,
        kBand1Q,
        kBand1Gain,
        kBand2Freq,
        kBand2Q,
        kBand2Gain,
        kBand3Freq,
        kBand3Q,
        kBand3Gain,
        kBand4Freq,
        kBand4Q,
        kBand4Gain,
    };
    static constexpr int32_t kBandStride = kBand2Freq - kBand1Freq;
    static const EffectTable kTable;
    static constexpr int32_t kMostQueuedStores = 10;  // the largest change: one band's coefficients

    CFx007Dsp(StateBlock* block, int32_t queueCapacity);

    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

    // Instance mutex held (the editor's idle pass). The display copy is written whenever a
    // band's coefficients change. The values are those of the left channel (both are equal).
    EqDisplayCoefs GetDisplayCoefs() const;
    // The four bands, for the EQ graph.
    int32_t GetDisplayBands(FilterCoefs (&bands)[kMaxDisplayBands]) const override;

    const EqRecord& Record() const { return GetRecord(); }

private:
    friend Skeleton;
    struct Stage;
    template <bool kReplacing>
    void Run(float** inputs, float** outputs, int32_t frames);

    enum BandType : int32_t
    {
        kPeaking = 0,
        kShelf = 1
    };

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    EqBandKind KindOf(int band) const;
    // Prewarp of a band from its type, frequency and Q at the current rate, then its coefficients.
    void ShapeBand(int band, int32_t sampleOffset);
    // Both coefficient copies of a band from its type, prewarp and linear gain.
    void UpdateBandCoefs(int band, int32_t sampleOffset);
    // Band 2's linear gain from its own gain moved by ZMod slot 0, limited to the gain range.
    void UpdateBand2Gain(int32_t sampleOffset);

    EqBandShape m_aBand[kNumEqBands];  // the prewarped corners at the rate
    float m_fBand2Gain;                // linear, band 2's stored gain moved by ZMod slot 0
};
