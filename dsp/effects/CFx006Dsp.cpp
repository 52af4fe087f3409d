#include "dsp/effects/CFx006Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include <xmmintrin.h>

#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/RelaxedWord.h"
#include "dsp/common/ValueFormat.h"

namespace
{
const char* const kOffOnTexts[] = {"Off", "On"};
const char* const kWahModeTexts[] = {"Toggle", "Momentary"};
const char* const kDriveModeTexts[] = {"Overdrive", "Hi-Gain"};

constexpr EffectParamDesc kOwnParams[] = {
    Switch("Wah", kOffOnTexts, false, 0),
    Switch("", kWahModeTexts, true),  // the wah's ZMod mode: no control of its own
    Continuous("Wah Sweep Range", "", -10.0f, 10.0f, -10.0f, ParamText::kCustom, 1),
    Switch("Drive Mode", kDriveModeTexts),
    Continuous("Drive", "", 1.0f, 100.0f, 50.0f, ParamText::kFix3d1),
    Continuous("Pre Low Cut", "Hz", 0.0f, 180.0f, 90.0f),
    Continuous("Output Level", "", 0.0f, 50.0f, 10.0f, ParamText::kFix2d2, 2),
    Continuous("Low Cutoff", "Hz", 20.0f, 20000.0f, 100.0f, ParamText::kHz),
    Continuous("Low Gain", "dB", -18.0f, 18.0f, 12.0f, ParamText::kSign2d1),
    Continuous("Mid 1 Cutoff", "Hz", 20.0f, 20000.0f, 3400.0f, ParamText::kHz),
    Continuous("Mid 1 Q", "", 0.0f, 60.0f, 5.0f),
    Continuous("Mid 1 Gain", "dB", -18.0f, 18.0f, 3.0f, ParamText::kSign2d1),
    Continuous("Mid 2 Cutoff", "Hz", 20.0f, 20000.0f, 11000.0f, ParamText::kHz),
    Continuous("Mid 2 Q", "", 0.0f, 60.0f, 35.0f),
    Continuous("Mid 2 Gain", "dB", -18.0f, 18.0f, -13.0f, ParamText::kSign2d1),
    Continuous("Direct Mix", "", 0.0f, 50.0f, 0.0f, ParamText::kFix2d2),
    Switch("Cabinet", kOffOnTexts, true),
};
static_assert(std::size(kOwnParams) == CFx006Dsp::kCabinet - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Wah", "Wah Sweep Range", "Output Level", nullptr};
}  // namespace

const EffectTable CFx006Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// ZMod slots and the effect smoothers they drive.
constexpr int kSlotWah = 0;
constexpr int kSlotSweep = 1;
constexpr int kSlotLevel = 2;
constexpr int kSmoothWahOn = 0;
constexpr int kSmoothSweep = 1;
constexpr int kSmoothLevel = 2;

constexpr float kWahSlopeG0 = 0.03509521484375f;
constexpr float kWahSlopeG1 = -0.125946044921875f;
constexpr float kWahOffsetG0 = 0.963470458984375f;
constexpr float kWahOffsetG1 = -0.86773681640625f;
constexpr float kShaperScaleOverdrive = 0.2249755859375f;
constexpr float kShaperScaleHiGain = 0.3599853515625f;
constexpr uint32_t kWahRingMask = 3;

// The pre-low-cut pole, e^(-kPreCutTwoPi f / fs) in double precision with 2 pi cut to ten
// digits. OnePolePole's pole is not this one to the bit: at 44.1 kHz 134 of the 80 million float
// cut values give another float.
constexpr double kPreCutTwoPi = 6.283185307;

// A band gain of `db` decibels. The power is taken in single precision: about one value in 16000
// rounds differently from DecibelsToGain, and the EQ's sound depends on those bits.
float BandGain(float db) { return static_cast<float>(std::pow(10.0f, 0.05f * db)); }

// Q 0.5 at 0, 3.0 at 25, 10.0 at 60.
float QCurve(float x) { return x < 25.0f ? 0.1f * x + 0.5f : 0.2f * x - 2.0f; }

// The low band is a shelf, the two mid bands peak.
EqBandKind BandKind(int32_t band) { return band == 0 ? EqBandKind::kLowShelf : EqBandKind::kPeaking; }

// Each band's rows; the low shelf has no Q.
constexpr int32_t kBandCutoff[] = {CFx006Dsp::kLowCutoff, CFx006Dsp::kMid1Cutoff, CFx006Dsp::kMid2Cutoff};
constexpr int32_t kBandQ[] = {0, CFx006Dsp::kMid1Q, CFx006Dsp::kMid2Q};
constexpr int32_t kBandGain[] = {CFx006Dsp::kLowGain, CFx006Dsp::kMid1Gain, CFx006Dsp::kMid2Gain};

FilterCoefs PeakSection(float f, float q, float gain, float fs)
{
    EqBandShape s;
    s.Warp(EqBandKind::kPeaking, f, q, fs);
    return s.Coefs(EqBandKind::kPeaking, gain);
}
}  // namespace

static_assert(offsetof(CFx006Record, dispB0) == 28 * 4, "display copy at float 28");
static_assert(offsetof(CFx006Record, eqZ1) == 48 * 4, "EQ histories at float 48");
static_assert(offsetof(CFx006Record, cabB0) == 56 * 4, "cabinet at float 56");
static_assert(offsetof(CFx006Record, preCutA) == 94 * 4, "pre-low-cut at float 94");
static_assert(offsetof(CFx006Record, shaperScale) == 100 * 4, "scale at float 100");
static_assert(offsetof(CFx006Record, wahDelay) == 107 * 4, "D at float 107");
static_assert(offsetof(CFx006Record, ring) == 800, "the ring at byte 1312 of the block");

namespace
{
// {z1, z2, z3, last}: the next section's view of a history vector.
inline Float4 NextLanes(Float4 z, float last)
{
    const Float4 t = _mm_move_ss(z, _mm_set_ss(last));
    return _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 3, 2, 1));
}

// The history-only part of y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 for up to four sections in
// series at once, lane n for section n. The b0 x term is added last: the rest is ready before x
// arrives, so the chain through the sections is one product, one sum and the flush per section.
struct Sections
{
    Float4 b1, b2, a1, a2;
    Float4 a1Up, a2Up;  // a1 and a2 of section n in lane n + 1, lane 0 zero
    float b0[4];

    void Load(const float* cb0, const float* cb1, const float* cb2, const float* ca1, const float* ca2, int n)
    {
        float t[7][4] = {};
        for (int i = 0; i < n; ++i)
        {
            b0[i] = cb0[i];
            t[1][i] = cb1[i];
            t[2][i] = cb2[i];
            t[3][i] = ca1[i];
            t[4][i] = ca2[i];
            if (i < 3)
            {
                t[5][i + 1] = ca1[i];
                t[6][i + 1] = ca2[i];
            }
        }
        for (int i = n; i < 4; ++i)
            b0[i] = 0.0f;
        b1 = Load4(t[1]);
        b2 = Load4(t[2]);
        a1 = Load4(t[3]);
        a2 = Load4(t[4]);
        a1Up = Load4(t[5]);
        a2Up = Load4(t[6]);
    }

    // x1, x2: the sections' input histories; y1, y2: their output histories.
    Float4 Partials(Float4 x1, Float4 x2, Float4 y1, Float4 y2) const
    {
        Float4 p = b1 * x1 + b2 * x2;
        p = p + a1 * y1;
        return p + a2 * y2;
    }

    // At most three sections whose output is the next one's input, so that one history serves
    // as both: z = {input, out 0, out 1, out 2}. The feedback products are formed where the
    // outputs lie and moved down one lane to their sections.
    Float4 PartialsShared(Float4 z1, Float4 z2) const
    {
        Float4 feedback = a1Up * z1 + a2Up * z2;
        feedback = _mm_shuffle_ps(feedback, feedback, _MM_SHUFFLE(0, 3, 2, 1));
        return b1 * z1 + b2 * z2 + feedback;
    }
};
}  // namespace

// One frame of the effect, between the input clip and the mix of the common frame. The running
// state lives in the stage for the length of a piece in which no queued store falls (see Run),
// so the loop keeps it in registers. The wah writes every {v, u} pair into the ring; with a delay
// of one frame (rates below 72 kHz) it reads the last pair from registers instead of the ring.
// kSmoothing false: the three effect smoothers rest on their fixed points for the whole piece,
// so their steps, which would leave them unchanged, are skipped.
namespace
{
template <bool kDelayOne, bool kSmoothing>
struct Fx006Stage
{
    float B;
    float preA, preX1, preY1;
    float smCoef[3], smInc[3], sm[3];
    float slopeG0, slopeG1, offsetG0, offsetG1;
    float lastV, lastU;  // the pair of the previous frame
    float (*ring)[2];
    uint32_t ringMask;
    uint32_t counter;
    uint32_t delay;
    float driveGain, shaperScale, prevClip;
    // EQ lanes {shaper output, low out, mid 1 out, mid 2 out} of the last two frames: lanes 0-2
    // are the bands' input histories, lanes 1-3 their output histories.
    Sections eq;
    Float4 eqZ1, eqZ2;
    float directGain;
    // Cabinet: the four sections' input histories {input, out 0, out 1, out 2} and the last
    // section's output history; the sections' output histories are the former shifted.
    Sections cab;
    Float4 cabX1, cabX2;
    float cabY1, cabY2;
    bool cabinetOn;

    Fx006Stage(CFx006Record& r, const StateBlockCommon& cm, float bias) : B(bias)
    {
        preA = r.preCutA;
        preX1 = r.preCutX1;
        preY1 = r.preCutY1;
        for (int i = 0; i < 3; ++i)
        {
            smCoef[i] = cm.fxCoef[i];
            smInc[i] = cm.fxIncrement[i];
            sm[i] = cm.fxCurrent[i];
        }
        slopeG0 = r.wahSlope[0];
        slopeG1 = r.wahSlope[1];
        offsetG0 = r.wahOffset[0];
        offsetG1 = r.wahOffset[1];
        ring = r.ring;
        ringMask = r.ringMask & kWahRingMask;
        counter = r.ringCounter;
        delay = static_cast<uint32_t>(r.wahDelay);
        lastV = ring[(counter + 1u) & ringMask][0];
        lastU = ring[(counter + 1u) & ringMask][1];
        driveGain = r.driveGain;
        shaperScale = r.shaperScale;
        prevClip = r.prevClip;
        eq.Load(r.eqB0, r.eqB1, r.eqB2, r.eqA1, r.eqA2, 3);
        eqZ1 = Load4(r.eqZ1);
        eqZ2 = Load4(r.eqZ2);
        directGain = r.directGain;
        cab.Load(r.cabB0, r.cabB1, r.cabB2, r.cabA1, r.cabA2, 4);
        cabX1 = Load4(r.cabX1);
        cabX2 = Load4(r.cabX2);
        cabY1 = r.cabY1[3];
        cabY2 = r.cabY2[3];
        // The mask is -1 or 0, so selecting by it is choosing between the two signals.
        cabinetOn = r.cabinetMask != 0;
    }

    void Store(CFx006Record& r, StateBlockCommon& cm) const
    {
        r.preCutX1 = preX1;
        r.preCutY1 = preY1;
        for (int i = 0; i < 3; ++i)
            cm.fxCurrent[i] = sm[i];
        r.ringCounter = counter;
        r.prevClip = prevClip;
        Store4(r.eqZ1, eqZ1);
        Store4(r.eqZ2, eqZ2);
        Store4(r.cabX1, cabX1);
        Store4(r.cabX2, cabX2);
        Store4(r.cabY1, NextLanes(cabX1, cabY1));
        Store4(r.cabY2, NextLanes(cabX2, cabY2));
    }

    void Wet(float& l, float& r)
    {
        const float m = (l + r) * 0.5f;

        const float h = Flush(preA * preY1 + (m - preX1), kFineStateBias);
        preX1 = m;
        preY1 = h;

        if (kSmoothing)
            for (int i = 0; i < 3; ++i)
                sm[i] = SmootherStepFor<SmootherBias::kSubtracted>(sm[i], smCoef[i], smInc[i], B);
        const float sOn = sm[kSmoothWahOn];
        const float sSweep = sm[kSmoothSweep];
        const float sLevel = sm[kSmoothLevel];

        // Wah: an all-pass of coefficient g0 over a D-frame delay inside a feedback of g1.
        const float g0 = slopeG0 * sSweep + offsetG0;
        const float g1 = slopeG1 * sSweep + offsetG1;
        float p, q;
        if (kDelayOne)
        {
            p = lastV;
            q = lastU;
        }
        else
        {
            const float* pair = ring[(counter + delay) & ringMask];
            p = pair[0];
            q = pair[1];
        }
        const float u = h + g1 * (h - p);
        const float v = Flush(g0 * (u + p) - q, kFineStateBias);
        float* slot = ring[counter & ringMask];
        slot[0] = v;
        slot[1] = u;
        lastV = v;
        lastU = u;

        const float n = (v - 0.25f * h) * sOn + 0.25f * h;

        // Hard clip, then x (1 - |x|)^2 on the previous frame's clipped sample.
        const float k = dspframe::ClipUnit(n * driveGain);
        const float x = prevClip * shaperScale;
        prevClip = k;
        const float t = 1.0f - std::fabs(x);
        const float s = x * (t * t) * sLevel;

        // EQ: low shelf, mid 1, mid 2.
        const Float4 eqP = eq.PartialsShared(eqZ1, eqZ2);
        const float e0 = Flush(eq.b0[0] * s + eqP[0], kFineStateBias);
        const float e1 = Flush(eq.b0[1] * e0 + eqP[1], kFineStateBias);
        const float e2 = Flush(eq.b0[2] * e1 + eqP[2], kFineStateBias);
        eqZ2 = eqZ1;
        eqZ1 = Float4{s, e0, e1, e2};

        const float mix = e2 + n * directGain * (1.0f - 0.75f * sOn);

        // Cabinet: four peaking sections; they run whether or not the cabinet is heard, so
        // switching it back on starts from live histories.
        const Float4 cabP = cab.Partials(cabX1, cabX2, NextLanes(cabX1, cabY1), NextLanes(cabX2, cabY2));
        const float c0 = Flush(cab.b0[0] * mix + cabP[0], kFineStateBias);
        const float c1 = Flush(cab.b0[1] * c0 + cabP[1], kFineStateBias);
        const float c2 = Flush(cab.b0[2] * c1 + cabP[2], kFineStateBias);
        const float c3 = Flush(cab.b0[3] * c2 + cabP[3], kFineStateBias);
        cabX2 = cabX1;
        cabX1 = Float4{mix, c0, c1, c2};
        cabY2 = cabY1;
        cabY1 = c3;

        const float w = cabinetOn ? c3 : mix;
        l = w;
        r = w;
        --counter;
    }
};
}  // namespace

// ---- Construction and state ------------------------------------------------------------------

CFx006Dsp::CFx006Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity) { ResetDerived(); }

void CFx006Dsp::ResetDerived()
{
    ResetOwnValues();
    m_fPrevSlot0Value = 0.0f;
    m_fWahState = 0.0f;
    for (EqBandShape& band : m_aBand)
        band = EqBandShape{};
}

void CFx006Dsp::InitRecord()
{
    CFx006Record& r = *Rec();
    r.wahSlope[0] = kWahSlopeG0;
    r.wahSlope[1] = kWahSlopeG1;
    r.wahOffset[0] = kWahOffsetG0;
    r.wahOffset[1] = kWahOffsetG1;
    r.ringMask = kWahRingMask;
    r.wahDelay = 1;
}

void CFx006Dsp::ClearRecordState()
{
    CFx006Record& r = *Rec();
    for (int i = 0; i < 4; ++i)
    {
        r.eqZ1[i] = r.eqZ2[i] = 0.0f;
        r.cabX1[i] = r.cabX2[i] = r.cabY1[i] = r.cabY2[i] = 0.0f;
    }
    r.preCutX1 = r.preCutY1 = 0.0f;
    r.prevClip = 0.0f;
    std::memset(r.ring, 0, sizeof r.ring);
}

void CFx006Dsp::DeriveFromRate(float rate)
{
    UpdateCabinet();
    UpdatePreLowCut(0);
    UpdateWahSwitch(0);
    UpdateSweep(0);
    UpdateLevel(0);
    for (int32_t band = 0; band < kNumEqBands; ++band)
        UpdateBandShape(band, 0);
    // The wah's delay grows with the rate so that its resonance stays near the same frequency.
    Rec()->wahDelay = rate < 72000.0f ? 1 : rate < 120000.0f ? 2 : rate < 168000.0f ? 3 : 4;
}

// ---- Processing ------------------------------------------------------------------------------

// The stage caches coefficients for speed, so the block is cut where a queued store falls due:
// each piece starts by performing the due stores and ends before the next one, which the common
// frame therefore never meets inside a piece.
template <bool kReplacing>
void CFx006Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    int32_t start = 0;
    while (start < frames)
    {
        ApplyDueEvents(start);
        const int32_t end = NextDueFrame(frames);
        float* in[2] = {inputs[0] + start, inputs[1] + start};
        float* out[2] = {outputs[0] + start, outputs[1] + start};
        const StateBlockCommon& cm = m_pBlock->common;
        const float B = Bias();
        bool smoothing = false;
        for (int i = 0; i < 3; ++i)
            smoothing |= !(SmoothStep(cm.fxCurrent[i], cm.fxCoef[i], cm.fxIncrement[i], B) == cm.fxCurrent[i]);
        const bool delayOne = Rec()->wahDelay == 1;
        if (delayOne)
            smoothing ? RunPiece<kReplacing, true, true>(in, out, end - start)
                      : RunPiece<kReplacing, true, false>(in, out, end - start);
        else
            smoothing ? RunPiece<kReplacing, false, true>(in, out, end - start)
                      : RunPiece<kReplacing, false, false>(in, out, end - start);
        start = end;
    }
}

template <bool kReplacing, bool kDelayOne, bool kSmoothing>
void CFx006Dsp::RunPiece(float** inputs, float** outputs, int32_t frames)
{
    CFx006Record& r = *Rec();
    Fx006Stage<kDelayOne, kSmoothing> stage(r, m_pBlock->common, Bias());
    RunFrame<kReplacing>(inputs, outputs, frames, stage);
    stage.Store(r, m_pBlock->common);
}

// ---- Derived values --------------------------------------------------------------------------

void CFx006Dsp::UpdateWahSwitch(int32_t sampleOffset)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const float v = cm.zmodBipolar[kSlotWah];
    float t;
    if (cm.zmodSource[kSlotWah] == 0)
        t = StoredPhysical(kWah);
    else if (StoredPhysical(kWahMode) != 0.0f)
        t = v >= 0.5f ? 1.0f : 0.0f;
    else if (m_fPrevSlot0Value < 0.5f && v >= 0.5f)
        t = m_fWahState == 0.0f ? 1.0f : 0.0f;
    else
        t = m_fWahState;
    QueueEffectSmootherTarget(kSmoothWahOn, t, sampleOffset);
    m_fWahState = t;
    m_fPrevSlot0Value = v;
}

void CFx006Dsp::UpdateSweep(int32_t sampleOffset)
{
    const StateBlockCommon& cm = m_pBlock->common;
    const float b = cm.zmodSource[kSlotSweep] == 0 ? 1.0f : cm.zmodBipolar[kSlotSweep];
    const float r = StoredPhysical(kSweepRange) * 0.1f;
    const float d = r > 0.0f ? (2.0f * b - b * b) * r : b * b * r + 1.0f;
    QueueEffectSmootherTarget(kSmoothSweep, ClampToUnit(d), sampleOffset);
}

void CFx006Dsp::UpdateLevel(int32_t sampleOffset)
{
    const float l = 0.04f * (ZModOffset(kSlotLevel, 50.0f) + StoredPhysical(kOutputLevel));
    QueueEffectSmootherTarget(kSmoothLevel, ClampInFloat(l, 0.0f, 2.0f), sampleOffset);
}

void CFx006Dsp::UpdateDriveGain(int32_t sampleOffset)
{
    QueueFloatStore(
        sampleOffset, &Rec()->driveGain, (IsHiGain() ? 1024.0f : 256.0f) * (StoredPhysical(kDrive) * 0.01f));
}

void CFx006Dsp::UpdatePreLowCut(int32_t sampleOffset)
{
    // "Thru" (0 Hz) still removes DC: the corner never goes below 0.234 Hz.
    const float cut = StoredPhysical(kPreLowCut);
    const double f = cut > 0.234f ? static_cast<double>(cut) : 0.234;
    const double a = std::exp(-kPreCutTwoPi * f / static_cast<double>(GetSampleRate()));
    QueueFloatStore(sampleOffset, &Rec()->preCutA, static_cast<float>(a));
}

void CFx006Dsp::UpdateBandShape(int32_t band, int32_t sampleOffset)
{
    const float q = band == 0 ? 0.0f : QCurve(StoredPhysical(kBandQ[band]));
    m_aBand[band].Warp(BandKind(band), StoredPhysical(kBandCutoff[band]), q, GetSampleRate());
    UpdateBandCoefs(band, sampleOffset);
}

void CFx006Dsp::UpdateBandCoefs(int32_t band, int32_t sampleOffset)
{
    const FilterCoefs c = m_aBand[band].Coefs(BandKind(band), BandGain(StoredPhysical(kBandGain[band])));

    CFx006Record& r = *Rec();
    StoreRelaxed(r.dispB0[band], c.b0);
    StoreRelaxed(r.dispB1[band], c.b1);
    StoreRelaxed(r.dispB2[band], c.b2);
    StoreRelaxed(r.dispA1[band], c.a1);
    StoreRelaxed(r.dispA2[band], c.a2);

    QueueFloatStore(sampleOffset, &r.eqB0[band], c.b0);
    QueueFloatStore(sampleOffset, &r.eqB1[band], c.b1);
    if (band != 0)
        QueueFloatStore(sampleOffset, &r.eqB2[band], c.b2);
    QueueFloatStore(sampleOffset, &r.eqA1[band], c.a1);
    if (band != 0)
        QueueFloatStore(sampleOffset, &r.eqA2[band], c.a2);
}

void CFx006Dsp::UpdateCabinet()
{
    const float fs = GetSampleRate();
    const FilterCoefs sections[2] = {
        PeakSection(2000.0f, 3.2f, static_cast<float>(std::pow(10.0, -0.35)), fs),
        PeakSection(3200.0f, 3.9f, static_cast<float>(std::pow(10.0, 0.6)), fs),
    };
    m_aCabinetAlt[0] = PeakSection(5000.0f, 2.2f, static_cast<float>(std::pow(10.0, 0.3)), fs);
    m_aCabinetAlt[1] = PeakSection(5000.0f, 2.2f, static_cast<float>(std::pow(10.0, 0.45)), fs);
    m_aCabinetAlt[2] = PeakSection(11800.0f, 1.2f, static_cast<float>(std::pow(10.0, -0.6)), fs);
    m_aCabinetAlt[3] = PeakSection(11800.0f, 1.2f, static_cast<float>(std::pow(10.0, -0.5)), fs);

    CFx006Record& r = *Rec();
    for (int s = 0; s < 2; ++s)
    {
        r.cabB0[s] = sections[s].b0;
        r.cabB1[s] = sections[s].b1;
        r.cabB2[s] = sections[s].b2;
        r.cabA1[s] = sections[s].a1;
        r.cabA2[s] = sections[s].a2;
    }
    SelectCabinetAlternatives(0);
}

void CFx006Dsp::SelectCabinetAlternatives(int32_t sampleOffset)
{
    CFx006Record& r = *Rec();
    const int mode = IsHiGain() ? 1 : 0;
    for (int s = 2; s < 4; ++s)
    {
        const FilterCoefs& c = m_aCabinetAlt[(s - 2) * 2 + mode];
        QueueFloatStore(sampleOffset, &r.cabB0[s], c.b0);
        QueueFloatStore(sampleOffset, &r.cabB1[s], c.b1);
        QueueFloatStore(sampleOffset, &r.cabB2[s], c.b2);
        QueueFloatStore(sampleOffset, &r.cabA1[s], c.a1);
        QueueFloatStore(sampleOffset, &r.cabA2[s], c.a2);
    }
}

FilterCoefs CFx006Dsp::GetEqDisplayCoefs(int32_t band) const
{
    FilterCoefs c{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (band < 0 || band >= kNumEqBands)
        return c;
    const CFx006Record& r = *Rec();
    c.b0 = LoadRelaxed(r.dispB0[band]);
    c.b1 = LoadRelaxed(r.dispB1[band]);
    c.b2 = LoadRelaxed(r.dispB2[band]);
    c.a1 = LoadRelaxed(r.dispA1[band]);
    c.a2 = LoadRelaxed(r.dispA2[band]);
    return c;
}

int32_t CFx006Dsp::GetDisplayBands(FilterCoefs (&bands)[kMaxDisplayBands]) const
{
    static_assert(kNumEqBands <= kMaxDisplayBands, "every EQ band is shown");
    for (int32_t band = 0; band < kNumEqBands; ++band)
        bands[band] = GetEqDisplayCoefs(band);
    return kNumEqBands;
}

// ---- Parameters ------------------------------------------------------------------------------

void CFx006Dsp::OnOwnParam(int32_t index, float p, int32_t sampleOffset)
{
    CFx006Record& r = *Rec();
    switch (index)
    {
    case kWah:
    case kWahMode:
        UpdateWahSwitch(sampleOffset);
        break;
    case kSweepRange:
        UpdateSweep(sampleOffset);
        break;
    case kDriveMode:
        // The two cabinet sections, the drive gain and the shaper's scale land together.
        ReserveEvents(kMostQueuedStores, sampleOffset);
        SelectCabinetAlternatives(sampleOffset);
        UpdateDriveGain(sampleOffset);
        QueueFloatStore(sampleOffset, &r.shaperScale, IsHiGain() ? kShaperScaleHiGain : kShaperScaleOverdrive);
        break;
    case kDrive:
        UpdateDriveGain(sampleOffset);
        break;
    case kPreLowCut:
        UpdatePreLowCut(sampleOffset);
        break;
    case kOutputLevel:
        UpdateLevel(sampleOffset);
        break;
    case kLowCutoff:
    case kMid1Cutoff:
    case kMid2Cutoff:
        UpdateBandShape(index == kLowCutoff ? 0 : index == kMid1Cutoff ? 1 : 2, sampleOffset);
        break;
    case kLowGain:
    case kMid1Gain:
    case kMid2Gain:
        UpdateBandCoefs(index == kLowGain ? 0 : index == kMid1Gain ? 1 : 2, sampleOffset);
        break;
    case kMid1Q:
    case kMid2Q:
        UpdateBandShape(index == kMid1Q ? 1 : 2, sampleOffset);
        break;
    case kDirectMix:
        QueueFloatStore(sampleOffset, &r.directGain, p * 0.08f);
        break;
    case kCabinet:
        QueueIntStore(sampleOffset, &r.cabinetMask, p != 0.0f ? -1 : 0);
        break;
    default:
        break;
    }
}

float CFx006Dsp::GetParameterDefault(int32_t index)
{
    // Slot 1 (the sweep) listens to CC2 unless the program says otherwise.
    if (index == ZModSourceParam(kSlotSweep))
        return NormalizeRange(10.0f, 0.0f, 12.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx006Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(kSlotWah) || index == ZModAmountParam(kSlotSweep))
        CopyDspText(text, "(N/A)");
    else if (index == ZModAmountParam(kSlotLevel))
        FormatSign3d1(DenormalizeRange(value, -50.0f, 50.0f), text);
    else  // values from outside 0..1 (or NaN) read as the nearest end, never as a malformed number
        CR4417FxDsp::GetParameterDisplay(index, text, GetParamDesc(index) ? ClampToUnit(value) : value);
}

void CFx006Dsp::FormatOwnParam(int32_t index, float p, float, char* text)
{
    switch (index)
    {
    case kSweepRange:
    {
        // The range reads negated; the positive ranges (the sweep running the other way) carry
        // the sign of the signed texts.
        const float shown = -p;
        if (shown < 0.0f)
            FormatSign2d2(shown, text);
        else
            FormatFix2d2(shown, text);
        break;
    }
    case kPreLowCut:
        if (p == 0.0f)
            CopyDspText(text, "Thru");
        else
            FormatFix3d1(p, text);
        break;
    case kMid1Q:
    case kMid2Q:
        FormatFix2d1(QCurve(p), text);
        break;
    default:
        break;
    }
}

template class CR4417FxEffect<CFx006Dsp, CFx006Record>;
