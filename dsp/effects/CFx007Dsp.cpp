#include "dsp/effects/CFx007Dsp.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/RelaxedWord.h"
#include "dsp/common/ValueFormat.h"

namespace
{
enum EqParam : int32_t
{
    kTrim = 32,
    kBand1Type = 33,
    kBand4Type = 34,
    kBand1Freq = 35,  // band n: frequency 35 + 3n, Q 36 + 3n, gain 37 + 3n
    kBand2Gain = 40,
    kLastEqParam = 46
};

const EffectParamDesc kEqParams[kNumEqParams] = {
    {"Trim", "dB", -24.0f, 0.0f, 0.0f},
    {"Band 1 Type", "", 0.0f, 1.0f, 0.0f},
    {"Band 4 Type", "", 0.0f, 1.0f, 0.0f},
    {"Band 1 Freq", "Hz", 20.0f, 20000.0f, 80.0f},
    {"Band 1 Q", "", 0.5f, 10.0f, 1.0f},
    {"Band 1 Gain", "dB", -18.0f, 18.0f, 0.0f},
    {"Band 2 Freq", "Hz", 20.0f, 20000.0f, 1000.0f},
    {"Band 2 Q", "", 0.5f, 10.0f, 1.0f},
    {"Band 2 Gain", "dB", -18.0f, 18.0f, 0.0f},
    {"Band 3 Freq", "Hz", 20.0f, 20000.0f, 6300.0f},
    {"Band 3 Q", "", 0.5f, 10.0f, 1.0f},
    {"Band 3 Gain", "dB", -18.0f, 18.0f, 0.0f},
    {"Band 4 Freq", "Hz", 20.0f, 20000.0f, 16000.0f},
    {"Band 4 Q", "", 0.5f, 10.0f, 1.0f},
    {"Band 4 Gain", "dB", -18.0f, 18.0f, 0.0f},
};
static_assert(kLastEqParam - kTrim + 1 == kNumEqParams, "one row per own parameter");

constexpr float kBandGainMin = -18.0f;
constexpr float kBandGainMax = 18.0f;
// ZMod slot 0's amount spans this modulation depth in dB.
constexpr float kZModDepthDb = 18.0f;
// Velocity: the slot's default source.
constexpr float kZModSourceDefault = 0.5f;
const char* const kZModUnits[kNumZModSlots] = {"dB", nullptr, nullptr, nullptr};

const EffectParamDesc& Desc(int32_t index) { return kEqParams[index - kTrim]; }

float Physical(int32_t index, float value) { return DenormalizeRange(value, Desc(index).minimum, Desc(index).maximum); }

// Role of an own parameter within its band: 0 frequency, 1 Q, 2 gain.
int BandOf(int32_t index) { return (index - kBand1Freq) / 3; }
int RoleOf(int32_t index) { return (index - kBand1Freq) % 3; }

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
struct EqStage
{
    const EqRecord* rec;
    // The bias vector of the StateBlock's constants area, read as a memory operand so that the
    // histories keep the registers.
    const StateBlockConstants* k;
    __m128 h[kNumEqBands + 1];

    EqStage(EqRecord* record, const StateBlockConstants* constants) : rec(record), k(constants)
    {
        for (int n = 0; n <= kNumEqBands; ++n)
            h[n] = _mm_load_ps(record->history[n]);
    }

    void Store(EqRecord* record) const
    {
        for (int n = 0; n <= kNumEqBands; ++n)
            _mm_store_ps(record->history[n], h[n]);
    }

    void Wet(float& l, float& r)
    {
        // {l, r, l, r} x {trim, trim, 0, 0}: l and r are clipped finite values, so lanes 2 and 3
        // become exact zeros.
        __m128 x = _mm_mul_ps(_mm_unpacklo_ps(_mm_set1_ps(l), _mm_set1_ps(r)), _mm_load_ps(rec->trim));
        __m128 xFlushed = x;
        for (int n = 0; n < kNumEqBands; ++n)
        {
            const __m128 p = _mm_mul_ps(_mm_load_ps(rec->process.b1b2[n]), h[n]);
            const __m128 q = _mm_mul_ps(_mm_load_ps(rec->process.a1a2[n]), h[n + 1]);
            const __m128 pq = _mm_add_ps(p, q);
            const __m128 past = _mm_add_ps(pq, _mm_movehl_ps(pq, pq));
            const __m128 y = _mm_add_ps(_mm_mul_ps(_mm_load_ps(rec->process.b0[n]), x), past);
            h[n] = _mm_movelh_ps(xFlushed, h[n]);
            x = y;
            xFlushed = Flush4(y, LoadAligned4(k->bias));
        }
        h[kNumEqBands] = _mm_movelh_ps(xFlushed, h[kNumEqBands]);
        l = _mm_cvtss_f32(xFlushed);
        r = _mm_cvtss_f32(_mm_shuffle_ps(xFlushed, xFlushed, _MM_SHUFFLE(1, 1, 1, 1)));
    }
};
}  // namespace

CFx007Dsp::CFx007Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kEqParams, kNumEqParams);
    SetZModAmountUnits(kZModUnits);
    SetBandCacheFromDefaults();
}

CFx007Dsp::~CFx007Dsp() = default;

void CFx007Dsp::SetBandCacheFromDefaults()
{
    m_anType[0] = static_cast<int32_t>(Desc(kBand1Type).defaultValue);
    m_anType[1] = m_anType[2] = kPeaking;
    m_anType[3] = static_cast<int32_t>(Desc(kBand4Type).defaultValue);
    for (int n = 0; n < kNumEqBands; ++n)
    {
        m_afFreq[n] = Desc(kBand1Freq + 3 * n).defaultValue;
        m_afQ[n] = Desc(kBand1Freq + 3 * n + 1).defaultValue;
        m_afGainDb[n] = Desc(kBand1Freq + 3 * n + 2).defaultValue;
        m_afLinearGain[n] = DecibelsToGain(m_afGainDb[n]);
        m_afK[n] = 0.0f;
        m_afW[n] = 0.0f;
    }
}

// ---- Processing ------------------------------------------------------------------------------

void CFx007Dsp::Process(float** inputs, float** outputs, int32_t frames)
{
    EqStage stage(Record(), &m_pBlock->constants);
    RunFrame<false>(inputs, outputs, frames, stage);
    stage.Store(Record());
}

void CFx007Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    EqStage stage(Record(), &m_pBlock->constants);
    RunFrame<true>(inputs, outputs, frames, stage);
    stage.Store(Record());
}

// ---- Coefficients ----------------------------------------------------------------------------

void CFx007Dsp::ShapeBand(int band)
{
    const float fs = GetSampleRate();
    const float f = ClampCorner(m_afFreq[band], fs);
    if (m_anType[band] == kShelf)
        m_afK[band] = band == 0 ? Prewarp(f, fs) : PrewarpComplement(f, fs);
    else
        m_afK[band] = PrewarpBandwidth(f, m_afQ[band], m_afW[band], fs);
    UpdateBandCoefs(band);
}

void CFx007Dsp::UpdateBandCoefs(int band)
{
    FilterCoefs c;
    if (m_anType[band] == kShelf)
        CalcShelfCoefs(m_afLinearGain[band], m_afK[band], band == kNumEqBands - 1, c);
    else
        CalcPeakCoefs(m_afLinearGain[band], m_afK[band], m_afW[band], c);

    // A section's coefficients change together, whatever the sample offset: ten stores through the
    // four-event queue would leave the band running on a mix of old and new coefficients until
    // the offset (for good, when the offset lies past the block), and such a mix can have its
    // poles outside the unit circle. Every caller in the plug-in passes offset 0 anyway.
    EqRecord* rec = Record();
    EqBandVectors& p = rec->process;
    EqBandVectors& d = rec->display;
    for (int lane = 0; lane < 2; ++lane)
    {
        p.b0[band][lane] = c.b0;
        p.b1b2[band][lane] = c.b1;
        p.b1b2[band][lane + 2] = c.b2;
        p.a1a2[band][lane] = c.a1;
        p.a1a2[band][lane + 2] = c.a2;
        StoreRelaxed(d.b0[band][lane], c.b0);
        StoreRelaxed(d.b1b2[band][lane], c.b1);
        StoreRelaxed(d.b1b2[band][lane + 2], c.b2);
        StoreRelaxed(d.a1a2[band][lane], c.a1);
        StoreRelaxed(d.a1a2[band][lane + 2], c.a2);
    }
}

void CFx007Dsp::UpdateBand2Gain()
{
    float offset = ZModOffset(0, kZModDepthDb);
    if (offset != offset)
        offset = 0.0f;  // a NaN amount or value must not reach the filter state
    const float g = ZModClamped(m_afGainDb[1], offset, kBandGainMin, kBandGainMax);
    m_afLinearGain[1] = DecibelsToGain(g);
    UpdateBandCoefs(1);
}

EqDisplayCoefs CFx007Dsp::GetDisplayCoefs() const
{
    const EqBandVectors& d = Record()->display;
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

// ---- Parameters ------------------------------------------------------------------------------

float CFx007Dsp::StoredValue(int32_t index) const
{
    if (index == kBand1Type)
        return static_cast<float>(m_anType[0]);
    if (index == kBand4Type)
        return static_cast<float>(m_anType[3]);
    return OwnValue(index);
}

float CFx007Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateBand2Gain();
        return stored;
    }
    if (index > kLastEqParam)
        return value;
    // A NaN is refused (the parameter keeps its value); anything else outside 0..1 is clamped,
    // so no physical value leaves its range (a Q below 0.5 could make a section unstable).
    if (!TryClampToUnit(value, value))
        return StoredValue(index);
    OwnValue(index) = value;

    if (index == kTrim)
    {
        QueueStereoStore(sampleOffset, Record()->trim, DecibelsToGain(Physical(index, value)));
        return value;
    }
    if (index == kBand1Type || index == kBand4Type)
    {
        const int band = index == kBand1Type ? 0 : kNumEqBands - 1;
        m_anType[band] = ValueToStepTrunc(value, 2, 0);
        ShapeBand(band);
        return static_cast<float>(m_anType[band]);
    }

    const int band = BandOf(index);
    const float x = Physical(index, value);
    switch (RoleOf(index))
    {
    case 0:
        m_afFreq[band] = x;
        ShapeBand(band);
        break;
    case 1:
        m_afQ[band] = x;
        ShapeBand(band);
        break;
    default:
        m_afGainDb[band] = x;
        if (index == kBand2Gain)
        {
            UpdateBand2Gain();
        }
        else
        {
            m_afLinearGain[band] = DecibelsToGain(x);
            UpdateBandCoefs(band);
        }
        break;
    }
    return value;
}

float CFx007Dsp::GetParameterDefault(int32_t index)
{
    if (index == 16)
        return kZModSourceDefault;
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx007Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == 17)
    {
        FormatSign3d1(DenormalizeRange(value, -kZModDepthDb, kZModDepthDb), text);
        return;
    }
    if (index < kFirstEffectParam || index > kLastEqParam)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    if (index == kBand1Type)
    {
        CopyDspText(text, IsSwitchOn(value) ? "LowShelv" : "Peaking");
        return;
    }
    if (index == kBand4Type)
    {
        CopyDspText(text, IsSwitchOn(value) ? "HighShelv" : "Peaking");
        return;
    }
    const float x = Physical(index, value);
    if (index == kTrim || RoleOf(index) == 2)
        FormatSign2d2(x, text);
    else if (RoleOf(index) == 0)
        FormatHz(x, text);
    else
        FormatFix2d3(x, text);
}

// ---- Rate and state --------------------------------------------------------------------------

void CFx007Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    for (int n = 0; n < kNumEqBands; ++n)
        ShapeBand(n);
}

void CFx007Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    std::memset(Record()->history, 0, sizeof Record()->history);
}

void CFx007Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    EqRecord* rec = Record();
    std::memset(rec, 0, sizeof *rec);
    rec->process.b0[0][0] = rec->process.b0[0][1] = 1.0f;
    rec->display.b0[0][0] = rec->display.b0[0][1] = 1.0f;
    ClearState();
}

void CFx007Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    SetBandCacheFromDefaults();
}
