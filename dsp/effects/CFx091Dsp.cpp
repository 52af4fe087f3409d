#include "dsp/effects/CFx091Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/common/ZModGainDb.h"

// The offsets' default of 100 dB lies above their range on purpose: stored programs and hosts
// read the normalised default 3.5 from it. The value that reaches the effect is clamped to 1.0,
// an offset of 0 dB.
namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Ratio", "", 0.0f, 131.0f, 25.0f),
    Continuous("Threshold", "dB", -40.0f, 0.0f, -25.0f, ParamText::kSign2d2),
    LogTaper(Continuous("Attack", "ms", 0.1f, 500.0f, 1.35f, ParamText::kAutoRange), 0.1f, 500.0f),
    LogTaper(Continuous("Release", "ms", 1.0f, 5000.0f, 123.0f, ParamText::kAutoRange), 1.0f, 5000.0f),
    Continuous("Low Offset", "dB", -40.0f, 0.0f, 100.0f, ParamText::kSign2d2),
    Continuous("Mid Offset", "dB", -40.0f, 0.0f, 100.0f, ParamText::kSign2d2),
    Continuous("High Offset", "dB", -40.0f, 0.0f, 100.0f, ParamText::kSign2d2),
    Continuous("Gain Adjust", "dB", kZModGainFloorDb, kZModGainTopDb, 5.0f, ParamText::kCustom, 0),
};
static_assert(std::size(kOwnParams) == CFx091Dsp::kGainAdjust - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Gain Adjust", nullptr, nullptr, nullptr};
}  // namespace

const EffectTable CFx091Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
constexpr float kBandHz[CFx091Dsp::kNumBands] = {140.0f, 1120.0f, 8960.0f};
constexpr float kBandQ = 0.5f;
// The upper clamp of the smoothed level, the largest float below 1: the gain computer's factor
// (1 - level) stays within [0, 1] up to a float step, so its recursion cannot grow.
constexpr float kLevelCap = 0.99999994f;
}  // namespace

// The effect step of one frame. The running state lives in locals for the block; coefficients are
// read from the record every frame, because a queued parameter store may change them mid-block.
struct CFx091Dsp::Stage
{
    Fx091Record* rec;
    StateBlockCommon* cm;
    float bias;
    float adjust;
    Float4 x1[2], x2[2], y1[2], y2[2];
    Float4 held[2], level[2], gain[2];

    explicit Stage(CFx091Dsp& fx) : rec(fx.Rec()), cm(&fx.m_pBlock->common), bias(fx.Bias()), adjust(cm->fxCurrent[0])
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            x1[ch] = LoadAligned4(rec->filter[ch][0]);
            x2[ch] = LoadAligned4(rec->filter[ch][1]);
            y1[ch] = LoadAligned4(rec->filter[ch][2]);
            y2[ch] = LoadAligned4(rec->filter[ch][3]);
            held[ch] = LoadAligned4(rec->held[ch]);
            level[ch] = LoadAligned4(rec->level[ch]);
            gain[ch] = LoadAligned4(rec->gain[ch]);
        }
    }

    void Save()
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            StoreAligned4(rec->filter[ch][0], x1[ch]);
            StoreAligned4(rec->filter[ch][1], x2[ch]);
            StoreAligned4(rec->filter[ch][2], y1[ch]);
            StoreAligned4(rec->filter[ch][3], y2[ch]);
            StoreAligned4(rec->held[ch], held[ch]);
            StoreAligned4(rec->level[ch], level[ch]);
            StoreAligned4(rec->gain[ch], gain[ch]);
        }
        cm->fxCurrent[0] = adjust;
    }

    struct Coefs
    {
        Float4 a0, a1, a2, offset, decay, cap, attack, release, slope, floor;
    };

    // One channel's three bands; returns the gain-adjusted sum of the limited bands.
    inline float Channel(int ch, float in, const Coefs& k, Float4 B)
    {
        const Float4 zero = {};
        const Float4 one = Splat4(1.0f);
        const Float4 x = Splat4(in);

        Float4 y = k.a0 * (x - x2[ch]) - k.a1 * y1[ch] - k.a2 * y2[ch];
        // The fine bias: the gain that recovers in silence would raise what the bands hold.
        y = Flush4(y, Splat4(kFineStateBias));
        x2[ch] = x1[ch];
        x1[ch] = x;
        y2[ch] = y1[ch];
        y1[ch] = y;

        const Float4 d = Abs4(y * k.offset);
        held[ch] = FlushNonNegative4(Max4(d, k.decay * held[ch]), B);

        const Float4 e = held[ch] - level[ch];
        Float4 lv = level[ch] + Max4(e * k.attack, zero) - Max4(e * k.release, zero);
        level[ch] = FlushNonNegative4(Min4(lv, k.cap), B);

        const Float4 g = k.slope * level[ch] + gain[ch] * (one - level[ch]) + k.floor;
        gain[ch] = FlushNonNegative4(Min4(g, one), B);

        const Float4 out = y * gain[ch] * Splat4(adjust);
        return out[0] + out[1] + out[2];
    }

    void Wet(float& l, float& r)
    {
        const Float4 B = Splat4(bias);
        Coefs k;
        k.a0 = LoadAligned4(rec->a0);
        k.a1 = LoadAligned4(rec->a1);
        k.a2 = LoadAligned4(rec->a2);
        k.offset = LoadAligned4(rec->offset);
        k.decay = LoadAligned4(rec->peakDecay);
        k.cap = LoadAligned4(rec->levelCap);
        k.attack = LoadAligned4(rec->attack);
        k.release = LoadAligned4(rec->release);
        k.slope = LoadAligned4(rec->slope);
        // threshold x (1 - slope): the gain's rise per sample in silence, its floor term.
        k.floor = LoadAligned4(rec->threshold) * (Splat4(1.0f) - k.slope);

        adjust = SmoothStep(adjust, cm->fxCoef[0], cm->fxIncrement[0], bias);
        l = Channel(0, l, k, B);
        r = Channel(1, r, k, B);
    }
};

CFx091Dsp::CFx091Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity)
{
    SetZModAmountUnits(kZModGainUnits);
    ResetDerived();
}

// The offsets' defaults lie past their range on purpose: they read as its top.
void CFx091Dsp::ResetDerived() { ResetOwnValues(true); }

float CFx091Dsp::BandGain(int channel, int band) const
{
    if (channel < 0 || channel > 1 || band < 0 || band >= kNumBands)
        return 0.0f;
    return Rec()->gain[channel][band];
}

float CFx091Dsp::BandLevel(int channel, int band) const
{
    if (channel < 0 || channel > 1 || band < 0 || band >= kNumBands)
        return 0.0f;
    return Rec()->level[channel][band];
}

// ---- Parameters ------------------------------------------------------------------------------

void CFx091Dsp::OnOwnParam(int32_t index, float e, int32_t sampleOffset)
{
    Fx091Record* rec = Rec();
    switch (index)
    {
    case kRatio:
    case kThreshold:
    {
        const float x = index == kRatio ? RatioCurve(e) : DecibelsToGain(e);
        float* lanes = index == kRatio ? rec->slope : rec->threshold;
        for (int b = 0; b < kNumBands; ++b)
            QueueFloatStore(sampleOffset, &lanes[b], x);
        break;
    }
    case kAttack:
        UpdateAttack(sampleOffset);
        break;
    case kRelease:
        UpdateRelease(sampleOffset);
        break;
    case kLowOffset:
    case kMidOffset:
    case kHighOffset:
        QueueFloatStore(sampleOffset, &rec->offset[index - kLowOffset], DecibelsToGain(e));
        break;
    case kGainAdjust:
        UpdateGainAdjust(sampleOffset);
        break;
    default:
        break;
    }
}

void CFx091Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(0))
        FormatZModGainAmount(value, text);
    else if (OwnRow(index))
        // Read as stored: the offsets' default above the range shows the 0 dB it acts as.
        CR4417FxDsp::GetParameterDisplay(index, text, ClampToUnit(value));
    else
        CR4417FxDsp::GetParameterDisplay(index, text, value);
}

void CFx091Dsp::FormatOwnParam(int32_t index, float e, float, char* text)
{
    if (index == kRatio)
        FormatRatio(RatioCurve(e), text);
    else if (index == kGainAdjust && e == kZModGainFloorDb)
        CopyDspText(text, "-oo  ");
    else if (index == kGainAdjust)
        FormatSign2d3(e, text);
}

// ---- Derived values --------------------------------------------------------------------------

void CFx091Dsp::UpdateAttack(int32_t sampleOffset)
{
    const float c = AttackReleaseCoef(StoredPhysical(kAttack), GetSampleRate());
    Fx091Record* rec = Rec();
    for (int b = 0; b < kNumBands; ++b)
        QueueFloatStore(sampleOffset, &rec->attack[b], c);
}

void CFx091Dsp::UpdateRelease(int32_t sampleOffset)
{
    // Negative: the release term subtracts max(e x release, 0), which is positive for a falling
    // level (e < 0).
    const float c = -AttackReleaseCoef(StoredPhysical(kRelease), GetSampleRate());
    Fx091Record* rec = Rec();
    for (int b = 0; b < kNumBands; ++b)
        QueueFloatStore(sampleOffset, &rec->release[b], c);
}

void CFx091Dsp::UpdateGainAdjust(int32_t sampleOffset)
{
    const float g = ZModGainDb(StoredPhysical(kGainAdjust), ZModOffset(0, kZModGainDepthDb));
    const float linear = g == kZModGainFloorDb ? 0.0f : DecibelsToGain(g);
    QueueEffectSmootherTarget(0, linear, sampleOffset);
}

// A second-order band-pass of unity gain at its centre, from K = pi f / fs instead of the tangent
// prewarp: the centre lies at fs / pi x atan(pi f / fs), about 7975 Hz instead of 8960 Hz at
// 44.1 kHz, which is the sound stored programs were made with. The section is stable for every
// K > 0; the corner is still held below 0.49 x fs so that no band sits above Nyquist at the lowest
// rates (no change from 44.1 kHz up).
void CFx091Dsp::CalcBandPass(int band, float f, float q)
{
    const float fs = GetSampleRate();
    const float k = ClampCorner(f, fs) * kPiOf<float> / fs;
    const float kq = k / q;
    const float c = 1.0f / (kq + 1.0f + k * k);
    Fx091Record* rec = Rec();
    rec->a0[band] = kq * c;
    rec->a1[band] = (1.0f - k * k) * -2.0f * c;
    rec->a2[band] = (1.0f - kq + k * k) * c;
}

void CFx091Dsp::UpdateBands()
{
    for (int b = 0; b < kNumBands; ++b)
        CalcBandPass(b, kBandHz[b], kBandQ);
}

void CFx091Dsp::DeriveFromRate(float rate)
{
    UpdateBands();
    UpdateAttack(0);
    UpdateRelease(0);
    UpdateGainAdjust(0);
    // The same hold time at every rate: 0.999725341796875 per sample at 48 kHz.
    const float decay = FactorAtRate(0.999725341796875, rate);
    Fx091Record* rec = Rec();
    for (int b = 0; b < kNumBands; ++b)
        rec->peakDecay[b] = decay;
}

// ---- State -----------------------------------------------------------------------------------

void CFx091Dsp::ClearRecordState()
{
    Fx091Record* rec = Rec();
    std::memset(rec->filter, 0, sizeof rec->filter);
    std::memset(rec->held, 0, sizeof rec->held);
    std::memset(rec->level, 0, sizeof rec->level);
    std::memset(rec->gain, 0, sizeof rec->gain);
}

void CFx091Dsp::InitRecord()
{
    for (float& cap : Rec()->levelCap)
        cap = kLevelCap;
}

template class CR4417FxEffect<CFx091Dsp, Fx091Record>;
