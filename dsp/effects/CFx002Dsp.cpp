#include "dsp/effects/CFx002Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cstring>
#include <iterator>

#include "dsp/common/DspMath.h"
#include "dsp/common/ValueFormat.h"

const char* const kLinkTexts[] = {"L+R", "L R"};

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Switch("Envelope L/R Link", kLinkTexts),
    Continuous("Sensitivity", "", 1.0f, 100.0f, 50.0f, ParamText::kFix3d1),
    LogTaper(Continuous("Attack", "ms", 0.1f, 500.0f, 2.1f, ParamText::kAutoRange), 1.0f, 500.0f),
    Continuous("Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Output Level", "", 0.0f, 100.0f, 35.0f, ParamText::kFix3d1, 0),
};
static_assert(std::size(kOwnParams) == CFx002Dsp::kOutputLevel - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Output Level", nullptr, nullptr, nullptr};
}  // namespace

const EffectTable CFx002Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{

constexpr size_t kRingOffset = AlignEffectOffset(sizeof(Fx002Record));
static_assert(kRingOffset + CFx002Dsp::kRingFrames * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
    "the lookahead ring fits the effect area");

// The high shelves filter the low shelves' output of the frame before: the wet path lags the
// input by the lookahead and this one frame.
constexpr uint32_t kPreEqDelay = 1;
static_assert(CFx002Dsp::kRingFrames - 1 + kPreEqDelay <= decltype(Fx002Record::dry)::kLongest,
    "the dry line holds the longest wet delay");

}  // namespace

// The effect step of one frame. Running state lives in locals for the block; coefficients are
// read from the record every frame, because a queued parameter store may change them mid-block.
// The detector, envelope and gain states run as vectors whose lanes 0 and 1 are the left and
// right channel; lanes 2 and 3 follow along on finite values and are never read.
struct CFx002Dsp::Stage
{
    static constexpr bool kDelayedDry = true;

    Fx002Record* rec;
    float* ring;
    StateBlockCommon* cm;
    float bias;
    Float4 eqX1, eqY1;  // the pre-equaliser's histories
    Float4 held, env, gain;
    float level;
    uint32_t counter;

    explicit Stage(CFx002Dsp& fx)
        : rec(fx.Rec()), ring(fx.Ring()), cm(&fx.m_pBlock->common), bias(fx.Bias()), held(Load4(rec->held)),
          env(Load4(rec->envelope)), gain(Load4(rec->gain)), level(cm->fxCurrent[0]), counter(rec->counter)
    {
        rec->preEq.LoadHistory(eqX1, eqY1);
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

    // The dry signal as late as the wet one; the line's write position stays in the block.
    void DelayDry(float& dl, float& dr) { rec->dry.Step(rec->dry.write, rec->lookahead + kPreEqDelay, dl, dr); }
    void DelayDryPiece(float* dl, float* dr, int32_t n, bool heard)
    {
        rec->dry.Piece(rec->dry.write, rec->lookahead + kPreEqDelay, dl, dr, n, heard);
    }

    void Wet(float& l, float& r)
    {
        const float B = bias;
        const Float4 B4 = Splat4(B);
        const Float4 one = Splat4(1.0f);
        const Float4 in = {l, r, l, r};

        const Float4 eq = rec->preEq.Step4(in * Load4(rec->trim), eqX1, eqY1);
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

CFx002Dsp::CFx002Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity) { ResetDerived(); }

float* CFx002Dsp::Ring() const { return EffectMemory<float>(kRingOffset); }

void CFx002Dsp::ResetDerived() { ResetOwnValues(); }

// ---- Parameters ------------------------------------------------------------------------------

void CFx002Dsp::OnOwnParam(int32_t index, float e, int32_t sampleOffset)
{
    Fx002Record* rec = Rec();
    switch (index)
    {
    case kLink:
    {
        const bool on = e != 0.0f;
        const float m[4] = {on ? 0.5f : 1.0f, on ? 0.5f : 1.0f, on ? 0.5f : 0.0f, on ? 0.5f : 0.0f};
        for (int i = 0; i < 4; ++i)
            QueueFloatStore(sampleOffset, &rec->link[i], m[i]);
        break;
    }
    case kAttack:
        UpdateAttack(sampleOffset);
        break;
    case kTrim:
        QueueStereoStore(sampleOffset, rec->trim, DecibelsToGain(e));
        break;
    case kLowGain:
    case kHighGain:
        m_preEq.SetGain(*this, rec->preEq, index == kHighGain, e, sampleOffset);
        break;
    case kOutputLevel:
        UpdateOutputLevel(sampleOffset);
        break;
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
    default:
        break;
    }
}

void CFx002Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(0))
    {
        // The depth in percent of the whole Output Level range.
        FormatSign3d1(DenormalizeRange(value, -100.0f, 100.0f), text);
        return;
    }
    CR4417FxDsp::GetParameterDisplay(index, text, value);
}

// ---- Derived values --------------------------------------------------------------------------

void CFx002Dsp::UpdateOutputLevel(int32_t sampleOffset)
{
    QueueEffectSmootherTarget(
        0, ZModClamped(StoredPhysical(kOutputLevel) * 0.01f, ZModOffset(0, 100.0f, 0.01f), 0.0f, 1.0f), sampleOffset);
}

void CFx002Dsp::UpdateAttack(int32_t sampleOffset)
{
    const float c = AttackReleaseCoef(StoredPhysical(kAttack), GetSampleRate());
    QueueStereoStore(sampleOffset, Rec()->attack, c);
}

void CFx002Dsp::DeriveFromRate(float rate)
{
    Fx002Record* rec = Rec();
    m_preEq.SetRate(*this, rec->preEq, rate, StoredPhysical(kLowGain), StoredPhysical(kHighGain));
    UpdateOutputLevel(0);
    UpdateAttack(0);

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

void CFx002Dsp::ClearRecordState()
{
    std::memset(Ring(), 0, kRingFrames * 2 * sizeof(float));
    Fx002Record* rec = Rec();
    rec->dry.Clear();
    rec->preEq.ClearHistory();
    for (int i = 0; i < 4; ++i)
    {
        rec->held[i] = 0.0f;
        rec->envelope[i] = 0.0f;
        rec->gain[i] = 0.0f;
    }
}

void CFx002Dsp::InitRecord() { Rec()->lookahead = 28; }

int32_t CFx002Dsp::GetWetDelay() const { return static_cast<int32_t>(Rec()->lookahead + kPreEqDelay); }

template class CR4417FxEffect<CFx002Dsp, Fx002Record>;
