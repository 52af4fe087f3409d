#include "dsp/effects/CFx007Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/RelaxedWord.h"
#include "dsp/common/ValueFormat.h"

namespace
{
const char* const kBand1TypeTexts[] = {"Peaking", "LowShelv"};
const char* const kBand4TypeTexts[] = {"Peaking", "HighShelv"};

constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Trim", "dB", -24.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Switch("Band 1 Type", kBand1TypeTexts),
    Switch("Band 4 Type", kBand4TypeTexts),
    LogTaper(Continuous("Band 1 Freq", "Hz", 20.0f, 20000.0f, 80.0f, ParamText::kHz), 20.0f, 20000.0f),
    Continuous("Band 1 Q", "", 0.5f, 10.0f, 1.0f, ParamText::kFix2d3),
    Continuous("Band 1 Gain", "dB", -18.0f, 18.0f, 0.0f, ParamText::kSign2d2),
    LogTaper(Continuous("Band 2 Freq", "Hz", 20.0f, 20000.0f, 1000.0f, ParamText::kHz), 20.0f, 20000.0f),
    Continuous("Band 2 Q", "", 0.5f, 10.0f, 1.0f, ParamText::kFix2d3),
    Continuous("Band 2 Gain", "dB", -18.0f, 18.0f, 0.0f, ParamText::kSign2d2, 0),
    LogTaper(Continuous("Band 3 Freq", "Hz", 20.0f, 20000.0f, 6300.0f, ParamText::kHz), 20.0f, 20000.0f),
    Continuous("Band 3 Q", "", 0.5f, 10.0f, 1.0f, ParamText::kFix2d3),
    Continuous("Band 3 Gain", "dB", -18.0f, 18.0f, 0.0f, ParamText::kSign2d2),
    LogTaper(Continuous("Band 4 Freq", "Hz", 20.0f, 20000.0f, 16000.0f, ParamText::kHz), 20.0f, 20000.0f),
    Continuous("Band 4 Q", "", 0.5f, 10.0f, 1.0f, ParamText::kFix2d3),
    Continuous("Band 4 Gain", "dB", -18.0f, 18.0f, 0.0f, ParamText::kSign2d2),
};
static_assert(std::size(kOwnParams) == CFx007Dsp::kBand4Gain - kFirstEffectParam + 1, "one row per own parameter");
}  // namespace

const EffectTable CFx007Dsp::kTable = MakeEffectTable(kOwnParams);

// Band 2's gain moves with ZMod slot 0, whose value parameter keeps its common name.
namespace
{
constexpr float kBandGainMin = -18.0f;
constexpr float kBandGainMax = 18.0f;
// ZMod slot 0's amount spans this modulation depth in dB.
constexpr float kZModDepthDb = 18.0f;
// Velocity: the slot's default source.
constexpr float kZModSourceDefault = 0.5f;
const char* const kZModUnits[kNumZModSlots] = {"dB", nullptr, nullptr, nullptr};

// Band of a frequency, Q or gain parameter, and which of the three it is.
enum BandRole : int
{
    kRoleFreq = 0,
    kRoleQ = 1,
    kRoleGain = 2
};
int BandOf(int32_t index) { return (index - CFx007Dsp::kBand1Freq) / CFx007Dsp::kBandStride; }
int RoleOf(int32_t index) { return (index - CFx007Dsp::kBand1Freq) % CFx007Dsp::kBandStride; }
int32_t BandParam(int band, BandRole role) { return CFx007Dsp::kBand1Freq + CFx007Dsp::kBandStride * band + role; }
}  // namespace

// The effect stage: trim, then the four sections in series, both channels side by side in lanes
// 0 and 1 of one vector. The histories live in registers for the length of a host block; the
// coefficients are read from the record every frame, as queued stores may change them between
// frames. Lanes 2 and 3 carry finite leftovers that nothing reads: the trim and b0 vectors are
// zero there and only lanes 0 and 1 enter a history or the output.
//
// The cascade is bound by its latency from band to band, not by its arithmetic, so each band adds
// its input term last, to the sum of its history terms that was formed while the previous band
// was still computing, and passes its output on before the anti-denormal rounding: the history
// (the state that recurs) holds the rounded value, the next band's b0 term multiplies the value
// one rounding step away from it. Both differ from the section's plain left-to-right sum only in
// the last bits.
struct CFx007Dsp::Stage
{
    EqRecord* rec;
    Float4 h[kNumEqBands + 1];

    explicit Stage(CFx007Dsp& fx) : rec(fx.Rec())
    {
        for (int n = 0; n <= kNumEqBands; ++n)
            h[n] = LoadAligned4(rec->history[n]);
    }

    void Save() const
    {
        for (int n = 0; n <= kNumEqBands; ++n)
            StoreAligned4(rec->history[n], h[n]);
    }

    void Wet(float& l, float& r)
    {
        // {l, r, l, r} x {trim, trim, 0, 0}: l and r are clipped finite values, so lanes 2 and 3
        // become exact zeros.
        Float4 x = _mm_unpacklo_ps(Splat4(l), Splat4(r)) * LoadAligned4(rec->trim);
        Float4 xFlushed = x;
        for (int n = 0; n < kNumEqBands; ++n)
        {
            const Float4 p = LoadAligned4(rec->process.b1b2[n]) * h[n];
            const Float4 q = LoadAligned4(rec->process.a1a2[n]) * h[n + 1];
            const Float4 pq = p + q;
            const Float4 past = pq + _mm_movehl_ps(pq, pq);
            const Float4 y = LoadAligned4(rec->process.b0[n]) * x + past;
            h[n] = _mm_movelh_ps(xFlushed, h[n]);
            x = y;
            // The fine bias: a band's gain of up to +18 dB raises what the bands before it hold.
            xFlushed = Flush4(y, Splat4(kFineStateBias));
        }
        h[kNumEqBands] = _mm_movelh_ps(xFlushed, h[kNumEqBands]);
        l = _mm_cvtss_f32(xFlushed);
        r = _mm_cvtss_f32(_mm_shuffle_ps(xFlushed, xFlushed, _MM_SHUFFLE(1, 1, 1, 1)));
    }
};

// Stores queued for a frame past the block's end land at its end instead of being dropped with
// the queue: the display copy already shows a band's new coefficients, and the two copies must
// not part for good.
template <bool kReplacing>
void CFx007Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Skeleton::Run<kReplacing>(inputs, outputs, frames);
    FlushEventQueue();
}

CFx007Dsp::CFx007Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity)
{
    SetZModAmountUnits(kZModUnits);
    ResetDerived();
}

void CFx007Dsp::ResetDerived()
{
    ResetOwnValues();
    for (EqBandShape& band : m_aBand)
        band = EqBandShape{};
    m_fBand2Gain = DecibelsToGain(StoredPhysical(kBand2Gain));
}

// ---- Coefficients ----------------------------------------------------------------------------

EqBandKind CFx007Dsp::KindOf(int band) const
{
    // Only the outer bands have a type row; the inner ones are always peaking.
    const bool outer = band == 0 || band == kNumEqBands - 1;
    if (!outer || StoredStep(band == 0 ? kBand1Type : kBand4Type) != kShelf)
        return EqBandKind::kPeaking;
    return band == 0 ? EqBandKind::kLowShelf : EqBandKind::kHighShelf;
}

void CFx007Dsp::ShapeBand(int band, int32_t sampleOffset)
{
    m_aBand[band].Warp(KindOf(band), StoredPhysical(BandParam(band, kRoleFreq)),
        StoredPhysical(BandParam(band, kRoleQ)), GetSampleRate());
    UpdateBandCoefs(band, sampleOffset);
}

void CFx007Dsp::UpdateBandCoefs(int band, int32_t sampleOffset)
{
    const float gain = band == 1 ? m_fBand2Gain : DecibelsToGain(StoredPhysical(BandParam(band, kRoleGain)));
    const FilterCoefs c = m_aBand[band].Coefs(KindOf(band), gain);

    // A section's coefficients land together on the change's frame: a mix of old and new ones
    // can have its poles outside the unit circle, so the queue holds all of them
    // (kMostQueuedStores) and is emptied first where they would not fit. The display copy
    // follows at once; it is only drawn.
    ReserveEvents(kMostQueuedStores, sampleOffset);
    EqRecord* rec = Rec();
    EqBandVectors& p = rec->process;
    EqBandVectors& d = rec->display;
    for (int lane = 0; lane < 2; ++lane)
    {
        QueueFloatStore(sampleOffset, &p.b0[band][lane], c.b0);
        QueueFloatStore(sampleOffset, &p.b1b2[band][lane], c.b1);
        QueueFloatStore(sampleOffset, &p.b1b2[band][lane + 2], c.b2);
        QueueFloatStore(sampleOffset, &p.a1a2[band][lane], c.a1);
        QueueFloatStore(sampleOffset, &p.a1a2[band][lane + 2], c.a2);
        StoreRelaxed(d.b0[band][lane], c.b0);
        StoreRelaxed(d.b1b2[band][lane], c.b1);
        StoreRelaxed(d.b1b2[band][lane + 2], c.b2);
        StoreRelaxed(d.a1a2[band][lane], c.a1);
        StoreRelaxed(d.a1a2[band][lane + 2], c.a2);
    }
}

void CFx007Dsp::UpdateBand2Gain(int32_t sampleOffset)
{
    float offset = ZModOffset(0, kZModDepthDb);
    if (offset != offset)
        offset = 0.0f;  // a NaN amount or value must not reach the filter state
    const float g = ZModClamped(StoredPhysical(kBand2Gain), offset, kBandGainMin, kBandGainMax);
    m_fBand2Gain = DecibelsToGain(g);
    UpdateBandCoefs(1, sampleOffset);
}

EqDisplayCoefs CFx007Dsp::GetDisplayCoefs() const
{
    const EqBandVectors& d = Rec()->display;
    EqDisplayCoefs out;
    for (int n = 0; n < kNumEqBands; ++n)
    {
        out.band[n].b0 = LoadRelaxed(d.b0[n][0]);
        out.band[n].b1 = LoadRelaxed(d.b1b2[n][0]);
        out.band[n].b2 = LoadRelaxed(d.b1b2[n][2]);
        out.band[n].a1 = LoadRelaxed(d.a1a2[n][0]);
        out.band[n].a2 = LoadRelaxed(d.a1a2[n][2]);
    }
    return out;
}

int32_t CFx007Dsp::GetDisplayBands(FilterCoefs (&bands)[kMaxDisplayBands]) const
{
    static_assert(kNumEqBands <= kMaxDisplayBands, "every EQ band is shown");
    const EqDisplayCoefs coefs = GetDisplayCoefs();
    for (int n = 0; n < kNumEqBands; ++n)
        bands[n] = coefs.band[n];
    return kNumEqBands;
}

// ---- Parameters ------------------------------------------------------------------------------

void CFx007Dsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    if (index == kTrim)
    {
        QueueStereoStore(sampleOffset, Rec()->trim, DecibelsToGain(x));
        return;
    }
    if (index == kBand1Type || index == kBand4Type)
    {
        ShapeBand(index == kBand1Type ? 0 : kNumEqBands - 1, sampleOffset);
        return;
    }

    const int band = BandOf(index);
    switch (RoleOf(index))
    {
    case kRoleFreq:
    case kRoleQ:
        ShapeBand(band, sampleOffset);
        break;
    default:
        if (index == kBand2Gain)
        {
            UpdateBand2Gain(sampleOffset);
        }
        else
        {
            UpdateBandCoefs(band, sampleOffset);
        }
        break;
    }
}

float CFx007Dsp::GetParameterDefault(int32_t index)
{
    if (index == ZModSourceParam(0))
        return kZModSourceDefault;
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx007Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(0))
        FormatSign3d1(DenormalizeRange(value, -kZModDepthDb, kZModDepthDb), text);
    else
        CR4417FxDsp::GetParameterDisplay(index, text, value);
}

// The Q of each band.
// ---- Rate and state --------------------------------------------------------------------------

void CFx007Dsp::DeriveFromRate(float)
{
    for (int n = 0; n < kNumEqBands; ++n)
        ShapeBand(n, 0);
}

void CFx007Dsp::ClearRecordState() { std::memset(Rec()->history, 0, sizeof Rec()->history); }

void CFx007Dsp::InitRecord()
{
    EqRecord* rec = Rec();
    rec->process.b0[0][0] = rec->process.b0[0][1] = 1.0f;
    rec->display.b0[0][0] = rec->display.b0[0][1] = 1.0f;
}

template class CR4417FxEffect<CFx007Dsp, EqRecord>;
