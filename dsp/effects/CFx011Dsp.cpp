#include "dsp/effects/CFx011Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>
#include <initializer_list>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Continuous("Exciter Blend", "", -100.0f, 100.0f, 50.0f, ParamText::kSign3d1, 0),
    Continuous("Emphatic Point", "", 0.0f, 70.0f, 20.0f, ParamText::kFix2d2, 1),
    Continuous("Enhancer Delay L", "ms", 0.0f, 140.0f, 82.0f),
    Continuous("Enhancer Delay R", "ms", 0.0f, 140.0f, 100.0f),
    Continuous("Enhancer Depth", "", 0.0f, 100.0f, 0.0f, ParamText::kFix3d1, 2),
    Continuous("EQ Trim", "dB", -24.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
    Continuous("EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
};
static_assert(std::size(kOwnParams) == CFx011Dsp::kHighGain - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Exciter Blend", "Emphatic Point", "Enhancer Depth", nullptr};
}  // namespace

const EffectTable CFx011Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// The longest exciter delay the ring serves: the interpolation reads entries i and i + 1, and
// entry 64 would be the one written in the same frame. Only rates above 372 kHz reach it.
constexpr float kLongestTau = static_cast<float>(CFx011Dsp::kExciterEntries - 2);
static_assert(static_cast<uint32_t>(kLongestTau + 1.5f) <= decltype(Fx011Record::dry)::kLongest,
    "the dry line holds the longest wet delay");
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
    static constexpr bool kDelayedDry = true;
    static constexpr uint32_t kExMask = kExciterEntries - 1;
    static constexpr uint32_t kEnMask = kEnhancerEntries - 1;

    Fx011Record* rec;
    float* exRing;
    float* enRing;
    StateBlockCommon* cm;
    float bias;
    Float4 eqX1, eqY1;  // the pre-equaliser's histories
    Float4 smooth;      // the effect smoothers {g, tau, blend, unused}
    uint32_t counter;

    explicit Stage(CFx011Dsp& fx)
        : rec(fx.Rec()), exRing(fx.ExciterRing()), enRing(fx.EnhancerRing()), cm(&fx.m_pBlock->common), bias(fx.Bias()),
          smooth(Load4(cm->fxCurrent)), counter(rec->counter)
    {
        rec->preEq.LoadHistory(eqX1, eqY1);
    }

    void Save()
    {
        rec->preEq.SaveHistory(eqX1, eqY1);
        Store4(cm->fxCurrent, smooth);
        rec->counter = counter;
    }

    // The dry signal as late as the wet one (DryDelayLine). Where the Emphatic Point moves the
    // delay, the dry tap glides to it with the law of the wet path's tau smoother, so that the
    // two stay in step and neither jumps.
    void DelayDry(float& xl, float& xr) { rec->dry.GlideStep(rec->dry.write, DryDelay(), GlideCoef(), xl, xr); }
    void DelayDryPiece(float* xl, float* xr, int32_t n, bool heard)
    {
        rec->dry.GlidePiece(rec->dry.write, DryDelay(), GlideCoef(), xl, xr, n, heard);
    }
    uint32_t DryDelay() const { return static_cast<uint32_t>(rec->dryDelay); }
    float GlideCoef() const { return cm->fxCoef[kSmoothPoint]; }

    void Wet(float& l, float& r)
    {
        const Float4 B4 = Splat4(bias);
        const Float4 in = {l, r, l, r};
        // e: the high shelves' outputs, {e left, e right, e left, e right}.
        const Float4 e = HighPair(rec->preEq.Step4(in * Load4(rec->trim), eqX1, eqY1));

        smooth = SmootherStepFor<kSmootherBias>(smooth, Load4(cm->fxCoef), Load4(cm->fxIncrement), B4);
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

CFx011Dsp::CFx011Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity) { ResetDerived(); }

float* CFx011Dsp::ExciterRing() const { return EffectMemory<float>(kExciterRingOffset); }
float* CFx011Dsp::EnhancerRing() const { return EffectMemory<float>(kEnhancerRingOffset); }

void CFx011Dsp::ResetDerived() { ResetOwnValues(); }

// ---- Parameters ------------------------------------------------------------------------------

void CFx011Dsp::OnOwnParam(int32_t index, float p, int32_t sampleOffset)
{
    switch (index)
    {
    case kDelayLeft:
    case kDelayRight:
        UpdateDelay(index, p, sampleOffset);
        break;
    case kBlend:
        UpdateBlendTarget(sampleOffset);
        break;
    case kPoint:
        UpdatePointTarget(sampleOffset);
        break;
    case kDepth:
        UpdateDepthTarget(sampleOffset);
        break;
    case kTrim:
        QueueStereoStore(sampleOffset, Rec()->trim, DecibelsToGain(p));
        break;
    case kLowGain:
    case kHighGain:
        m_preEq.SetGain(*this, Rec()->preEq, index == kHighGain, p, sampleOffset);
        break;
    default:
        break;
    }
}

void CFx011Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // The ZMod depths in the targets' own units.
    if (index == ZModAmountParam(0) || index == ZModAmountParam(2))
        FormatSign3(DenormalizeRange(value, -100.0f, 100.0f), text);
    else if (index == ZModAmountParam(1))
        FormatSign3(DenormalizeRange(value, -70.0f, 70.0f), text);
    else
        CR4417FxDsp::GetParameterDisplay(index, text, value);
}

void CFx011Dsp::FormatOwnParam(int32_t, float p, float, char* text)
{
    FormatAutoRange(DelayTimeCurve(p), text);  // the two enhancer delays
}

// ---- Derived values --------------------------------------------------------------------------

void CFx011Dsp::UpdateBlendTarget(int32_t sampleOffset)
{
    const float blend = ClampInFloat(ZModOffset(0, 100.0f, 0.01f) + StoredPhysical(kBlend) * 0.01f, -1.0f, 1.0f);
    QueueEffectSmootherTarget(kSmoothBlend, blend, sampleOffset, kSmootherBias);
}

void CFx011Dsp::UpdatePointTarget(int32_t sampleOffset)
{
    const float point = ClampInFloat(ZModOffset(1, 70.0f, 0.1f) + StoredPhysical(kPoint) * 0.1f + 1.0f, 1.0f, 8.0f);
    // 1 to 8 samples at 48 kHz, in proportion at other rates.
    const float tau = ClampInFloat(point * (2.0833333e-5f * GetSampleRate()), 0.0f, kLongestTau);
    QueueEffectSmootherTarget(kSmoothPoint, tau, sampleOffset, kSmootherBias);
    // The wet path lags the input by the high shelf's frame plus tau, its emphasis symmetric
    // about that tap; the dry path of the mix follows in whole frames, the nearest to where tau
    // comes to rest. A fraction left over (tau at 44.1 kHz, or an Emphatic Point between the
    // 48 kHz steps) leaves at most half a frame between the two: a shallow dip near the top of
    // the band at Dry/Wet 50 %, instead of the comb of the undelayed dry signal. A fractional dry
    // delay would have to low-pass the dry signal as the wet path's interpolation does, and
    // Dry/Wet 0 would no longer pass the input unchanged.
    QueueIntStore(sampleOffset, &Rec()->dryDelay, static_cast<int32_t>(tau + 1.5f));
}

void CFx011Dsp::UpdateDepthTarget(int32_t sampleOffset)
{
    const float depth = ClampInFloat(ZModOffset(2, 100.0f, 0.01f) + StoredPhysical(kDepth) * 0.01f, 0.0f, 1.0f);
    QueueEffectSmootherTarget(kSmoothDepth, -depth, sampleOffset, kSmootherBias);
}

void CFx011Dsp::UpdateDelay(int32_t index, float ms, int32_t sampleOffset)
{
    // Truncated to whole samples; held inside the ring (50 ms reach it above 327 kHz).
    const float samples = ClampInFloat(DelayTimeCurve(ms) * 0.001f * GetSampleRate(), 0.0f, kLongestCrossFeed);
    Fx011Record* rec = Rec();
    QueueIntStore(
        sampleOffset, index == kDelayLeft ? &rec->delayIntoLeft : &rec->delayIntoRight, static_cast<int32_t>(samples));
}

void CFx011Dsp::DeriveFromRate(float rate)
{
    m_preEq.SetRate(*this, Rec()->preEq, rate, StoredPhysical(kLowGain), StoredPhysical(kHighGain));
    UpdateBlendTarget(0);
    UpdateDepthTarget(0);
    UpdatePointTarget(0);
    for (const int32_t index : {kDelayLeft, kDelayRight})
        UpdateDelay(index, StoredPhysical(index), 0);
    // A new rate is no move of the Emphatic Point: the dry tap takes its delay at once.
    Rec()->dry.tap = static_cast<float>(Rec()->dryDelay);
}

int32_t CFx011Dsp::GetWetDelay() const { return Rec()->dryDelay; }

// ---- State -----------------------------------------------------------------------------------

void CFx011Dsp::ClearRecordState()
{
    std::memset(ExciterRing(), 0, kExciterEntries * 4 * sizeof(float));
    std::memset(EnhancerRing(), 0, kEnhancerEntries * 2 * sizeof(float));
    Rec()->preEq.ClearHistory();
    Rec()->dry.Clear(static_cast<uint32_t>(Rec()->dryDelay));
}

template class CR4417FxEffect<CFx011Dsp, Fx011Record>;
