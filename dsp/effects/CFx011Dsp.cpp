#include "dsp/effects/CFx011Dsp.h"

#include <cstring>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
enum OwnParam : int32_t
{
    kBlend = 32,
    kPoint,
    kDelayLeft,
    kDelayRight,
    kDepth,
    kTrim,
    kLowGain,
    kHighGain,
};

constexpr EffectParamDesc kParams[] = {
    {"Exciter Blend", "", -100.0f, 100.0f, 50.0f},
    {"Emphatic Point", "", 0.0f, 70.0f, 20.0f},
    {"Enhancer Delay L", "ms", 0.0f, 140.0f, 82.0f},
    {"Enhancer Delay R", "ms", 0.0f, 140.0f, 100.0f},
    {"Enhancer Depth", "", 0.0f, 100.0f, 0.0f},
    {"EQ Trim", "dB", -24.0f, 0.0f, 0.0f},
    {"EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f},
    {"EQ High Gain", "dB", -15.0f, 15.0f, 0.0f},
};
static_assert(sizeof kParams / sizeof kParams[0] == CFx011Dsp::kNumOwnParams, "one row per own parameter");

const char* const kZModTargets[kNumZModSlots] = {"Exciter Blend", "Emphatic Point", "Enhancer Depth", nullptr};

// The longest exciter delay the ring serves: the interpolation reads entries i and i + 1, and
// entry 64 would be the one written in the same frame. Only rates above 372 kHz reach it.
constexpr float kLongestTau = static_cast<float>(CFx011Dsp::kExciterEntries - 2);
constexpr float kLongestCrossFeed = static_cast<float>(CFx011Dsp::kEnhancerEntries - 1);
// The effect smoothers step as Flush(c x current + increment): their increments carry no bias.
constexpr SmootherBias kSmootherBias = SmootherBias::kFlushed;

constexpr size_t kExciterRingOffset = AlignEffectOffset(sizeof(Fx011Record));
constexpr size_t kEnhancerRingOffset = kExciterRingOffset + CFx011Dsp::kExciterEntries * 4 * sizeof(float);
static_assert(kEnhancerRingOffset + CFx011Dsp::kEnhancerEntries * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
              "both rings fit the effect area");
}  // namespace

// The effect step of one frame. Running state lives in locals for the block; coefficients and
// delays are read from the record every frame, because a queued store may change them mid-block.
struct CFx011Dsp::Stage
{
    static constexpr uint32_t kExMask = kExciterEntries - 1;
    static constexpr uint32_t kEnMask = kEnhancerEntries - 1;

    Fx011Record* rec;
    float* exRing;
    float* enRing;
    StateBlockCommon* cm;
    float bias;
    Float4 eqX1, eqY1;  // the pre-equaliser's histories
    Float4 smooth;  // the effect smoothers {g, tau, blend, unused}
    uint32_t counter;

    Stage(Fx011Record* r, float* exciter, float* enhancer, StateBlock* block)
        : rec(r),
          exRing(exciter),
          enRing(enhancer),
          cm(&block->common),
          bias(block->constants.bias[0]),
          smooth(Load4(block->common.fxCurrent)),
          counter(r->counter)
    {
        r->preEq.LoadHistory(eqX1, eqY1);
    }

    void Save()
    {
        rec->preEq.SaveHistory(eqX1, eqY1);
        Store4(cm->fxCurrent, smooth);
        rec->counter = counter;
    }

    void Wet(float& l, float& r)
    {
        const Float4 B4 = Splat4(bias);
        const Float4 in = {l, r, l, r};
        // e: the high shelves' outputs, {e left, e right, e left, e right}.
        const Float4 e = HighPair(rec->preEq.Step4(in * Load4(rec->trim), B4, eqX1, eqY1));

        smooth = SmootherStep4For<kSmootherBias>(smooth, Load4(cm->fxCoef), Load4(cm->fxIncrement), B4);
        const float g = smooth[kSmoothDepth];
        const float tau = smooth[kSmoothPoint];
        const float blend = smooth[kSmoothBlend];

        // Fractional delay by tau over the ring entries {e left, e right, d left, d right}: entry
        // counter + n was written n frames ago. Below one frame the near end of the interpolation
        // is this frame's own e and d, taken directly: the slot still holds those of 64 frames ago.
        const Float4 t = Min4(Max4(Splat4(tau), Splat4(0.0f)), Splat4(kLongestTau));
        const Int4 whole = __builtin_convertvector(t, Int4);  // in range: t is clamped
        const Float4 f = t - __builtin_convertvector(whole, Float4);
        const uint32_t i = static_cast<uint32_t>(whole[0]);
        const Int4 now = whole == Int4{0, 0, 0, 0};
        const Float4 q = Load4(exRing + 4 * ((counter + i + 1) & kExMask));
        Float4 p = Load4(exRing + 4 * ((counter + i) & kExMask));
        p = Select4(now & Int4{-1, -1, 0, 0}, e, p);
        Float4 u = p + (q - p) * f;
        const Float4 d = LowPair(e - u);  // {dL, dR, dL, dR}
        u = Select4(now & Int4{0, 0, -1, -1}, d + (q - d) * f, u);

        Store4(exRing + 4 * (counter & kExMask), LowHalves(e, d));

        // o := u.e - 2 b (d - u.d), in lanes 0 and 1.
        const Float4 o = u - Splat4(2.0f * blend) * (d - HighPair(u));

        float* w2 = enRing + 2 * (counter & kEnMask);
        w2[0] = o[0];
        w2[1] = o[1];
        const uint32_t intoLeft = static_cast<uint32_t>(rec->delayIntoLeft);
        const uint32_t intoRight = static_cast<uint32_t>(rec->delayIntoRight);
        const float fromRight = enRing[2 * ((counter + intoLeft) & kEnMask) + 1];
        const float fromLeft = enRing[2 * ((counter + intoRight) & kEnMask)];
        l = o[0] + g * fromRight;
        r = o[1] + g * fromLeft;
        --counter;
    }
};

CFx011Dsp::CFx011Dsp(StateBlock* block, int32_t queueCapacity) : CR4417FxDsp(block, queueCapacity)
{
    SetOwnParamTable(kParams, kNumOwnParams);
    SetZModTargetNames(kZModTargets);
    PointRings();
    InitDerivedValues();
}

CFx011Dsp::~CFx011Dsp() = default;

void CFx011Dsp::PointRings()
{
    m_pExciterRing = reinterpret_cast<float*>(m_pBlock->effectArea + kExciterRingOffset);
    m_pEnhancerRing = reinterpret_cast<float*>(m_pBlock->effectArea + kEnhancerRingOffset);
}

void CFx011Dsp::InitDerivedValues()
{
    m_fBlend = kParams[kBlend - kFirstEffectParam].defaultValue / 100.0f;
    m_fPoint = kParams[kPoint - kFirstEffectParam].defaultValue / 10.0f;
    m_fDepth = kParams[kDepth - kFirstEffectParam].defaultValue / 100.0f;
    m_fLowGainDb = 0.0f;
    m_fHighGainDb = 0.0f;
}

// Flattened so that the frame and the stage form one loop and the stage's state stays in registers.
template <bool kReplacing>
__attribute__((flatten)) void CFx011Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Stage stage(EffectRecord<Fx011Record>(), m_pExciterRing, m_pEnhancerRing, m_pBlock);
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    stage.Save();
}

void CFx011Dsp::Process(float** inputs, float** outputs, int32_t frames) { Run<false>(inputs, outputs, frames); }

void CFx011Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

// ---- Parameters ------------------------------------------------------------------------------

float CFx011Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFirstEffectParam)
    {
        const float stored = CR4417FxDsp::SetParameter(index, value, sampleOffset);
        if (index >= 16 && index <= 18)
            UpdateBlendTarget(sampleOffset);
        else if (index >= 20 && index <= 22)
            UpdatePointTarget(sampleOffset);
        else if (index >= 24 && index <= 26)
            UpdateDepthTarget(sampleOffset);
        return stored;
    }
    const EffectParamDesc* desc = OwnParam(index);
    if (!desc)
        return value;

    const float v = ClampToUnit(value);
    OwnValue(index) = v;
    const float p = DenormalizeRange(v, desc->minimum, desc->maximum);
    switch (index)
    {
    case kBlend:
        m_fBlend = p * 0.01f;
        UpdateBlendTarget(sampleOffset);
        break;
    case kPoint:
        m_fPoint = p * 0.1f;
        UpdatePointTarget(sampleOffset);
        break;
    case kDelayLeft:
    case kDelayRight: UpdateDelay(index, sampleOffset); break;
    case kDepth:
        m_fDepth = p * 0.01f;
        UpdateDepthTarget(sampleOffset);
        break;
    case kTrim: QueueStereoStore(sampleOffset, EffectRecord<Fx011Record>()->trim, DecibelsToGain(p)); break;
    case kLowGain:
        m_fLowGainDb = p;
        UpdateShelf(false, sampleOffset);
        break;
    case kHighGain:
        m_fHighGainDb = p;
        UpdateShelf(true, sampleOffset);
        break;
    default: break;
    }
    return value;
}

void CFx011Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    switch (index)
    {
    case 17:
    case 25: FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text); return;
    case 21: FormatSign3(DenormalizeRange(value, -70.0f, 70.0f), text); return;
    default: break;
    }
    const EffectParamDesc* desc = OwnParam(index);
    if (!desc)
    {
        CR4417FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float p = DenormalizeRange(value, desc->minimum, desc->maximum);
    switch (index)
    {
    case kBlend: FormatSign3d1(p, text); break;
    case kPoint: FormatFix2d2(p, text); break;
    case kDelayLeft:
    case kDelayRight: FormatAutoRange(DelayTimeCurve(p), text); break;
    case kDepth: FormatFix3d1(p, text); break;
    default: FormatSign2d2(p, text); break;  // trim and the two shelf gains
    }
}

// ---- Derived values --------------------------------------------------------------------------

void CFx011Dsp::UpdateShelf(bool high, int32_t sampleOffset)
{
    FilterCoefs c;
    CalcShelfCoefs(DecibelsToGain(high ? m_fHighGainDb : m_fLowGainDb), high ? m_fHighK : m_fLowK, high, c);
    EffectRecord<Fx011Record>()->preEq.StoreBand(
        high, c, [&](float* word, float value) { QueueFloatStore(sampleOffset, word, value); });
}

void CFx011Dsp::UpdateBlendTarget(int32_t sampleOffset)
{
    const float blend = ClampInFloat(ZModOffset(0, 100.0f, 0.01f) + m_fBlend, -1.0f, 1.0f);
    QueueEffectSmootherTarget(kSmoothBlend, blend, sampleOffset, kSmootherBias);
}

void CFx011Dsp::UpdatePointTarget(int32_t sampleOffset)
{
    const float point = ClampInFloat(ZModOffset(1, 70.0f, 0.1f) + m_fPoint + 1.0f, 1.0f, 8.0f);
    // 1 to 8 samples at 48 kHz, in proportion at other rates.
    const float tau = point * (2.0833333e-5f * GetSampleRate());
    QueueEffectSmootherTarget(kSmoothPoint, ClampInFloat(tau, 0.0f, kLongestTau), sampleOffset, kSmootherBias);
}

void CFx011Dsp::UpdateDepthTarget(int32_t sampleOffset)
{
    const float depth = ClampInFloat(ZModOffset(2, 100.0f, 0.01f) + m_fDepth, 0.0f, 1.0f);
    QueueEffectSmootherTarget(kSmoothDepth, -depth, sampleOffset, kSmootherBias);
}

void CFx011Dsp::UpdateDelay(int32_t index, int32_t sampleOffset)
{
    const EffectParamDesc* desc = OwnParam(index);
    const float p = DenormalizeRange(OwnValue(index), desc->minimum, desc->maximum);
    // Truncated to whole samples; held inside the ring (50 ms reach it above 327 kHz).
    const float samples = ClampInFloat(DelayTimeCurve(p) * 0.001f * GetSampleRate(), 0.0f, kLongestCrossFeed);
    Fx011Record* rec = EffectRecord<Fx011Record>();
    QueueIntStore(sampleOffset, index == kDelayLeft ? &rec->delayIntoLeft : &rec->delayIntoRight,
                  static_cast<int32_t>(samples));
}

void CFx011Dsp::SetSampleRate(float rate)
{
    CR4417FxDsp::SetSampleRate(rate);
    m_fLowK = PreEqShelves::BandK(false, rate);
    m_fHighK = PreEqShelves::BandK(true, rate);
    UpdateShelf(false, 0);
    UpdateShelf(true, 0);
    UpdateBlendTarget(0);
    UpdateDepthTarget(0);
    UpdatePointTarget(0);
    UpdateDelay(kDelayLeft, 0);
    UpdateDelay(kDelayRight, 0);
}

// ---- State -----------------------------------------------------------------------------------

void CFx011Dsp::ClearState()
{
    CR4417FxDsp::ClearState();
    PointRings();
    std::memset(m_pExciterRing, 0, kExciterEntries * 4 * sizeof(float));
    std::memset(m_pEnhancerRing, 0, kEnhancerEntries * 2 * sizeof(float));
    EffectRecord<Fx011Record>()->preEq.ClearHistory();
}

void CFx011Dsp::Reinitialise()
{
    CR4417FxDsp::Reinitialise();
    std::memset(EffectRecord<Fx011Record>(), 0, sizeof(Fx011Record));
    PointRings();
    ClearState();
}

void CFx011Dsp::AttachStateBlock(StateBlock* block)
{
    CR4417FxDsp::AttachStateBlock(block);
    PointRings();
    InitDerivedValues();
}
