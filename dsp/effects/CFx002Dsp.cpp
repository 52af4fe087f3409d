#include "dsp/effects/CFx002Dsp.h"

#include <cstring>

#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
enum OwnParam : int32_t
{
    kLink = 32,
    kSensitivity,
    kAttack,
    kTrim,
    kLowGain,
    kHighGain,
    kOutputLevel,
};

constexpr EffectParamDesc kParams[] = {
    {"Envelope L/R Link", "", 0.0f, 1.0f, 0.0f},
    {"Sensitivity", "", 1.0f, 100.0f, 50.0f},
    {"Attack", "ms", 0.1f, 500.0f, 2.1f},
    {"Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f},
    {"Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f},
    {"Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f},
    {"Output Level", "", 0.0f, 100.0f, 35.0f},
};
static_assert(sizeof kParams / sizeof kParams[0] == CFx002Dsp::kNumOwnParams, "one row per own parameter");

const char* const kZModTargets[kNumZModSlots] = {"Output Level", nullptr, nullptr, nullptr};

constexpr size_t kRingOffset = AlignEffectOffset(sizeof(Fx002Record));
static_assert(kRingOffset + CFx002Dsp::kRingFrames * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
              "the lookahead ring fits the effect area");

}  // namespace

// The effect step of one frame. Running state lives in locals for the block; coefficients are
// read from the record every frame, because a queued parameter store may change them mid-block.
// The detector, envelope and gain states run as vectors whose lanes 0 and 1 are the left and
// right channel; lanes 2 and 3 follow along on finite values and are never read.
struct CFx002Dsp::Stage
{
    Fx002Record* rec;
    float* ring;
    StateBlockCommon* cm;
    float bias;
    Float4 eqX1, eqY1;  // the pre-equaliser's histories
    Float4 held, env, gain;
    float level;
    uint32_t counter;

    Stage(Fx002Record* r, float* ringFrames, StateBlock* block)
        : rec(r),
          ring(ringFrames),
          cm(&block->common),
          bias(block->constants.bias[0]),
          held(Load4(r->held)),
          env(Load4(r->envelope)),
          gain(Load4(r->gain)),
          level(block->common.fxCurrent[0]),
          counter(r->counter)
    {
        r->preEq.LoadHistory(eqX1, eqY1);
    }

    void Save()
    {
        rec->preEq.SaveHistory(eqX1, eqY1);
        Store4(rec->held, held);
        Store4(rec->envelope, env);
        Store4(rec->gain, gain);
        rec->counter = counter;
        cm->fxCurrent[0] = level;
    }

    void Wet(float& l, float& r)
    {
        const float B = bias;
        const Float4 B4 = Splat4(B);
        const Float4 one = Splat4(1.0f);
        const Float4 in = {l, r, l, r};

        const Float4 eq = rec->preEq.Step4(in * Load4(rec->trim), B4, eqX1, eqY1);
        StoreHighPair(ring + 2 * (counter & CFx002Dsp::kRingMask), eq);

        // Detector L reads L m0 + R m3, detector R reads R m1 + L m2: with p = {L m0, R m1, L m2,
        // R m3}, lanes 0 and 1 of p + reversed p.
        const Float4 p = in * Load4(rec->link);
        const Float4 d = Abs4(p + __builtin_shufflevector(p, p, 3, 2, 1, 0));

        // The flush keeps the detectors' decay in silence out of the denormal range; both states
        // are never negative.
        held = FlushNonNegative4(Max4(d, Load4(rec->release) * held), B4);
        env = FlushNonNegative4(env + (held - env) * Load4(rec->attack), B4);

        const Float4 gc = Load4(rec->gainConst);
        const Float4 k = LowPair(gc);
        gain = k + (one - k) * (one - env) * gain;

        level = SmoothStep(level, cm->fxCoef[0], cm->fxIncrement[0], B);

        const Float4 delayed = LoadPair(ring + 2 * ((counter - rec->lookahead) & CFx002Dsp::kRingMask));
        const Float4 out = ClipUnit4(gain * delayed * HighPair(gc) * Splat4(level));
        l = out[0];
        r = out[1];
        ++counter;
    }
};

CFx002Dsp::CFx002Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    PointRing();
    InitDerivedValues();
}

CFx002Dsp::~CFx002Dsp() = default;

void CFx002Dsp::PointRing() { m_pRing = reinterpret_cast<float*>(m_pBlock->effectArea + kRingOffset); }

void CFx002Dsp::InitDerivedValues()
{
    m_fOutputLevel = kParams[kOutputLevel - kFirstEffectParam].defaultValue * 0.01f;
    m_fLowShelfGain = 1.0f;
    m_fHighShelfGain = 1.0f;
    m_fAttackMs = kParams[kAttack - kFirstEffectParam].defaultValue;
}

// Flattened so that the frame and the stage form one loop and the stage's state stays in registers.
template <bool kReplacing>
__attribute__((flatten)) void CFx002Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Stage stage(EffectRecord<Fx002Record>(), m_pRing, m_pBlock);
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    stage.Save();
}

void CFx002Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx002Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Parameters ------------------------------------------------------------------------------

float CFx002Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateOutputLevel(sampleOffset);
        return stored;
    }
    const EffectParamDesc* desc = OwnParam(index);
    if (!desc)
        return value;

    const float v = ClampToUnit(value);
    OwnValue(index) = v;
    const float e = DenormalizeRange(v, desc->minimum, desc->maximum);
    Fx002Record* rec = EffectRecord<Fx002Record>();
    switch (index)
    {
    case kLink:
    {
        const bool on = IsSwitchOn(v);
        const float m[4] = {on ? 0.5f : 1.0f, on ? 0.5f : 1.0f, on ? 0.5f : 0.0f, on ? 0.5f : 0.0f};
        for (int i = 0; i < 4; ++i)
            QueueFloatStore(sampleOffset, &rec->link[i], m[i]);
        return on ? 1.0f : 0.0f;
    }
    case kSensitivity:
    {
        const float k = (110.0f - e) * 0.001f;
        float s;
        if (e < 60.0f)
            s = (2.0f * e + 80.0f) * 0.001f;
        else if (e < 90.0f)
            s = (e - 40.0f) * 0.01f;
        else
            s = (5.0f * e - 400.0f) * 0.01f;
        const float makeup = 64.0f * s;
        QueueStereoStore(sampleOffset, &rec->gainConst[0], k);
        QueueStereoStore(sampleOffset, &rec->gainConst[2], makeup);
        break;
    }
    case kAttack:
        m_fAttackMs = e;
        UpdateAttack(sampleOffset);
        break;
    case kTrim: QueueStereoStore(sampleOffset, rec->trim, DecibelsToGain(e)); break;
    case kLowGain:
        m_fLowShelfGain = DecibelsToGain(e);
        UpdateLowShelf(sampleOffset);
        break;
    case kHighGain:
        m_fHighShelfGain = DecibelsToGain(e);
        UpdateHighShelf(sampleOffset);
        break;
    case kOutputLevel:
        m_fOutputLevel = e * 0.01f;
        UpdateOutputLevel(sampleOffset);
        break;
    default:
        break;
    }
    return value;
}

void CFx002Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == 17)
    {
        // The depth in percent of the whole Output Level range.
        FormatSign3d1(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    const EffectParamDesc* desc = OwnParam(index);
    if (!desc)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float e = DenormalizeRange(value, desc->minimum, desc->maximum);
    switch (index)
    {
    case kLink: CopyDspText(text, IsSwitchOn(value) ? "L R" : "L+R"); break;
    case kAttack: FormatAutoRange(e, text); break;
    case kTrim:
    case kLowGain:
    case kHighGain: FormatSign2d2(e, text); break;
    default: FormatFix3d1(e, text); break;  // Sensitivity, Output Level
    }
}

// ---- Derived values --------------------------------------------------------------------------

void CFx002Dsp::UpdateOutputLevel(int32_t sampleOffset)
{
    QueueEffectSmootherTarget(0, ZModClamped(m_fOutputLevel, ZModOffset(0, 100.0f, 0.01f), 0.0f, 1.0f), sampleOffset);
}

void CFx002Dsp::UpdateShelf(bool high, int32_t sampleOffset)
{
    FilterCoefs c;
    CalcShelfCoefs(high ? m_fHighShelfGain : m_fLowShelfGain, high ? m_fHighShelfK : m_fLowShelfK, high, c);
    EffectRecord<Fx002Record>()->preEq.StoreBand(
        high, c, [&](float* word, float value) { QueueFloatStore(sampleOffset, word, value); });
}

void CFx002Dsp::UpdateLowShelf(int32_t sampleOffset) { UpdateShelf(false, sampleOffset); }

void CFx002Dsp::UpdateHighShelf(int32_t sampleOffset) { UpdateShelf(true, sampleOffset); }

void CFx002Dsp::UpdateAttack(int32_t sampleOffset)
{
    const float c = AttackReleaseCoef(m_fAttackMs, GetSampleRate());
    QueueStereoStore(sampleOffset, EffectRecord<Fx002Record>()->attack, c);
}

void CFx002Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    m_fLowShelfK = PreEqShelves::BandK(false, rate);
    m_fHighShelfK = PreEqShelves::BandK(true, rate);
    UpdateLowShelf(0);
    UpdateHighShelf(0);
    UpdateOutputLevel(0);
    UpdateAttack(0);

    Fx002Record* rec = EffectRecord<Fx002Record>();
    // 28 frames at 48 kHz, truncated; held inside the ring (rates above 438 kHz would reach it).
    const float frames = rate * 28.0f / 48000.0f;
    const float longest = static_cast<float>(kRingFrames - 1);
    rec->lookahead = static_cast<uint32_t>(ClampInFloat(frames, 0.0f, longest));
    // 4095/4096 at 48 kHz: the same release time at every rate.
    const float release = FactorAtRate(0.999755859375, rate);
    rec->release[0] = release;
    rec->release[1] = release;
}

// ---- State -----------------------------------------------------------------------------------

void CFx002Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    PointRing();
    std::memset(m_pRing, 0, kRingFrames * 2 * sizeof(float));
    Fx002Record* rec = EffectRecord<Fx002Record>();
    rec->preEq.ClearHistory();
    for (int i = 0; i < 4; ++i)
    {
        rec->held[i] = 0.0f;
        rec->envelope[i] = 0.0f;
        rec->gain[i] = 0.0f;
    }
}

void CFx002Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    Fx002Record* rec = EffectRecord<Fx002Record>();
    std::memset(rec, 0, sizeof *rec);
    rec->lookahead = 28;
    PointRing();
    ClearState();
}

void CFx002Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    PointRing();
    InitDerivedValues();
}
