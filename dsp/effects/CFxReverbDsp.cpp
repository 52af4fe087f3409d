#include "dsp/effects/CFxReverbDsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/DryWetLaw.h"

namespace
{
constexpr DryWetDrySmoother kDrySmoother{0, SmootherBias::kSubtracted};

constexpr uint32_t kPreDelayMask = CFxReverbDsp::kPreDelayFrames - 1;
constexpr uint32_t kAllPassMask = CFxReverbDsp::kAllPassFrames - 1;
constexpr uint32_t kCombMask = CFxReverbDsp::kCombFrames - 1;
constexpr size_t kAllPassOffset = CFxReverbDsp::kPreDelayFrames;  // floats from the memory's start
constexpr size_t kCombOffset = kAllPassOffset + 4 * CFxReverbDsp::kAllPassFrames;
constexpr size_t kMemoryFloats = kCombOffset + 4 * CFxReverbDsp::kCombFrames;

static_assert(sizeof(ReverbRecord) <= CFxReverbDsp::kMemoryOffset, "the record ends before the memory");
static_assert(CFxReverbDsp::kMemoryOffset % 16 == 0, "the memory is aligned for whole four-lane frames");
static_assert(CFxReverbDsp::kMemoryOffset + kMemoryFloats * sizeof(float) <= kStateBlockEffectAreaSize,
    "the memory fits the effect area");

// Reverb Time maps to feedback gains through the comb lengths at 48 kHz, so the decay does not
// depend on the rate; the comb signs alternate.
constexpr float kCombSign[kNumReverbLanes] = {1.0f, -1.0f, 1.0f, -1.0f};
constexpr float kReferenceRate = 48000.0f;
// High Damp's corner is held at 1 Hz or more: at 0 Hz the damping coefficient would be exactly 1,
// and comb 1's state, no longer fed, would hold whatever it had as a permanent DC offset. At 1 Hz
// the coefficient is exp(-2 pi / fs), just below 1 (0.99987 at 48 kHz), and the state decays.
constexpr float kLowestDampCorner = 1.0f;

constexpr std::array<EffectParamDesc, kNumReverbParams> ReverbParams(
    float timeDefault, float dampMinimum, float dampDefault)
{
    return {{
        LogTaper(Continuous("Reverb Time", "s", 0.1f, 10.0f, timeDefault, ParamText::kFix2d3), 0.1f, 10.0f),
        LogTaper(
            Continuous("High Damp", "Hz", dampMinimum, 20001.0f, dampDefault, ParamText::kHzThru), 20.0f, 20001.0f),
        Continuous("Pre Delay", "ms", 0.0f, 200.0f, 60.0f, ParamText::kFix3d1),
        Continuous("Pre Delay Thru", "%", 0.0f, 100.0f, 20.0f, ParamText::kFix3d1),
        Continuous("Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, ParamText::kSign2d2),
        Continuous("Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
        Continuous("Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, ParamText::kSign2d2),
    }};
}

using Section = ReverbVoicing::Section;

constexpr ReverbVoicing kHall{
    ReverbParams(3.0f, 20.0f, 9198.0f),
    {1247, 1631, 1104, 1824},
    {-0.699981689453125f, -0.639984130859375f, -0.699981689453125f, -0.699981689453125f},
    {5451, 5279, 4847, 4799},
    {2730, 954, 474, 1914},
    {234, 2634, 3834, 2874},
    {Section::kPeak, 100.02f, 0.25},
    {Section::kHighShelf, 4000.0f, -0.15},
};

constexpr ReverbVoicing kSmoothHall{
    ReverbParams(3.0f, 0.0f, 14493.0f),
    {1395, 2603, 1850, 1135},
    {-0.5570068359375f, -0.516998291015625f, -0.5369873046875f, -0.53900146484375f},
    {7103, 6623, 5951, 5519},
    {2778, 2634, 1914, 1194},
    {3594, 1674, 1434, 714},
    {Section::kPassThrough, 0.0f, 0.0},
    {Section::kHighShelf, 5000.0f, -0.4},
};

constexpr ReverbVoicing kWetPlate{
    ReverbParams(2.5f, 0.0f, 9198.0f),
    {1247, 1631, 1104, 1824},
    {-0.699981689453125f, -0.639984130859375f, -0.699981689453125f, -0.699981689453125f},
    {5451, 5279, 4847, 4799},
    {2730, 954, 474, 1914},
    {234, 2634, 3834, 2874},
    {Section::kPassThrough, 0.0f, 0.0},
    {Section::kLowShelf, 500.0f, 0.15},
};

constexpr ReverbVoicing kDryPlate{
    ReverbParams(2.5f, 0.0f, 9198.0f),
    {1247, 1727, 2784, 2880},
    {-0.699981689453125f, -0.6400146484375f, -0.75f, -0.779998779296875f},
    {7199, 6479, 6095, 5039},
    {1914, 474, 1434, 954},
    {234, 1194, 1194, 2874},
    {Section::kPeak, 100.0f, 0.3},
    {Section::kPassThrough, 0.0f, 0.0},
};

// The damping ratios d_k = d_1 x L_k / L_1 stay at or below d_1 < 1 only while comb 1 is the
// longest; truncation and clamping to the ring keep that order at every rate.
constexpr bool CombOneIsLongest(const ReverbVoicing& v)
{
    for (int k = 1; k < kNumReverbLanes; ++k)
        if (v.combLength[k] > v.combLength[0])
            return false;
    return true;
}
// At 192 kHz (4 x 48 kHz) every length still fits its ring.
constexpr bool FitsAt192k(const ReverbVoicing& v)
{
    for (int k = 0; k < kNumReverbLanes; ++k)
        if (4 * v.combLength[k] >= static_cast<int32_t>(CFxReverbDsp::kCombFrames) ||
            4 * v.allPassLength[k] >= static_cast<int32_t>(CFxReverbDsp::kAllPassFrames) ||
            v.tapA[k] >= v.combLength[k] || v.tapB[k] >= v.combLength[k])
            return false;
    return true;
}
static_assert(CombOneIsLongest(kHall) && CombOneIsLongest(kSmoothHall) && CombOneIsLongest(kWetPlate) &&
        CombOneIsLongest(kDryPlate),
    "comb 1 is the longest");
static_assert(FitsAt192k(kHall) && FitsAt192k(kSmoothHall) && FitsAt192k(kWetPlate) && FitsAt192k(kDryPlate),
    "the lengths fit their rings at 192 kHz and every tap lies inside its comb");

// A length in samples, truncated, held to [1, ring - 1] (past 192 kHz the longest lengths no
// longer fit their rings).
int32_t RingLength(float samples, uint32_t ringFrames)
{
    return static_cast<int32_t>(ClampInFloat(samples, 1.0f, static_cast<float>(ringFrames - 1)));
}

const ReverbVoicing& VoicingOf(ReverbKind kind)
{
    switch (kind)
    {
    case ReverbKind::kSmoothHall:
        return kSmoothHall;
    case ReverbKind::kWetPlate:
        return kWetPlate;
    case ReverbKind::kDryPlate:
        return kDryPlate;
    case ReverbKind::kHall:
        break;
    }
    return kHall;
}

int ClampLane(int lane) { return lane < 0 ? 0 : lane >= kNumReverbLanes ? kNumReverbLanes - 1 : lane; }
}  // namespace

// ---- The equaliser ------------------------------------------------------------------------------

void ReverbEqualiser::SetSection(int lane, const FilterCoefs& c)
{
    b0[lane] = c.b0;
    b1[lane] = c.b1;
    b2[lane] = c.b2;
    a1[lane] = c.a1;
    a2[lane] = c.a2;
}

void ReverbEqualiser::ClearHistory()
{
    for (int lane = 0; lane < 4; ++lane)
        x1[lane] = x2[lane] = y1[lane] = y2[lane] = 0.0f;
}

float ReverbEqualiser::Step(float u)
{
    // Lane inputs {u, section 1's last output, section 2's, section 3's}. Every lane sums in the
    // order b0 x + b1 x' + b2 x'' + a1 y' + a2 y''; a first-order lane adds exact zeros.
    const Float4 y1v = LoadAligned4(y1);
    const Float4 x1v = LoadAligned4(x1);
    const Float4 x = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y1v), 4)), _mm_set_ss(u));
    Float4 y = LoadAligned4(b0) * x + LoadAligned4(b1) * x1v;
    y = y + LoadAligned4(b2) * LoadAligned4(x2);
    y = y + LoadAligned4(a1) * y1v;
    y = y + LoadAligned4(a2) * LoadAligned4(y2);
    y = Flush4(y, Splat4(kFineStateBias));
    StoreAligned4(x2, x1v);
    StoreAligned4(x1, x);
    StoreAligned4(y2, y1v);
    StoreAligned4(y1, y);
    return _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 3, 3, 3)));
}

// ---- The sample loop ----------------------------------------------------------------------------

struct CFxReverbDsp::Stage
{
    static constexpr bool kOwnMix = true;
    // Its combs form one chain of latency; the frame's work runs in the gaps (measured 7 to 15 %
    // faster than the frame in separate passes).
    static constexpr bool kFrameByFrame = true;

    // Queued stores (trim, thru, pre-delay length, feedback, damping, the user shelves and the
    // dry increment) land in the record and the common area between runs of frames, so those are
    // read there every frame (the equaliser steps in place in the record). The ring lengths change
    // only at once, outside processing, and the all-pass and comb states are never a store's
    // target: both live here for the block.
    ReverbRecord& st;
    StateBlockCommon& cm;
    float* preDelay;
    float* allPass;
    float* comb;
    Float4 B;
    float bias;
    float dry;         // effect smoother 0: the dry gain
    Float4 allPassIn;  // {-, lane 1's last output, last left tap sum, last right tap sum}
    Float4 combState;
    uint32_t writeIndex;
    uint32_t allPassLength[4];
    uint32_t combLength[4];
    uint32_t tapA[4];
    uint32_t tapB[4];

    explicit Stage(CFxReverbDsp& fx)
        : st(*fx.Rec()), cm(fx.m_pBlock->common), preDelay(fx.Memory()), allPass(preDelay + kAllPassOffset),
          comb(preDelay + kCombOffset), B(Splat4(fx.Bias())), bias(fx.Bias()), dry(cm.fxCurrent[kDrySmoother.slot]),
          allPassIn(LoadAligned4(st.allPassIn)), combState(LoadAligned4(st.combState)), writeIndex(st.writeIndex)
    {
        for (int k = 0; k < kNumReverbLanes; ++k)
        {
            allPassLength[k] = static_cast<uint32_t>(st.allPassLength[k]);
            combLength[k] = static_cast<uint32_t>(st.combLength[k]);
            tapA[k] = static_cast<uint32_t>(st.tapA[k]);
            tapB[k] = static_cast<uint32_t>(st.tapB[k]);
        }
    }

    void Save()
    {
        cm.fxCurrent[kDrySmoother.slot] = dry;
        StoreAligned4(st.allPassIn, allPassIn);
        StoreAligned4(st.combState, combState);
        st.writeIndex = writeIndex;
    }

    void Wet(float& l, float& r)
    {
        dry = SmootherStepFor<kDrySmoother.bias>(
            dry, cm.fxCoef[kDrySmoother.slot], cm.fxIncrement[kDrySmoother.slot], bias);
        const uint32_t i = writeIndex;

        const float u = (l + r) * st.trim;
        const float y4 = st.eq.Step(u);

        preDelay[i & kPreDelayMask] = y4;
        const float pre = y4 * st.thru + preDelay[(i + static_cast<uint32_t>(st.preDelayLength)) & kPreDelayMask];

        // The four all-passes: each lane reads its own length back, in one frame per sample.
        const Float4 in = _mm_move_ss(allPassIn, _mm_set_ss(pre));
        const Float4 t = Float4{allPass[4 * ((i + allPassLength[0]) & kAllPassMask) + 0],
            allPass[4 * ((i + allPassLength[1]) & kAllPassMask) + 1],
            allPass[4 * ((i + allPassLength[2]) & kAllPassMask) + 2],
            allPass[4 * ((i + allPassLength[3]) & kAllPassMask) + 3]};
        const Float4 a = LoadAligned4(st.allPassGain);
        const Float4 v = Flush4(in + a * t, B);
        StoreAligned4(allPass + 4 * (i & kAllPassMask), v);
        const Float4 out = t - a * v;

        // The combs, fed by the second diffuser. The sum is clipped to [-1, 1] with NaN mapped to
        // 0 first, so nothing non-finite can circulate.
        const Float4 feed = _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1));
        const Float4 back =
            Float4{comb[4 * ((i + combLength[0]) & kCombMask) + 0], comb[4 * ((i + combLength[1]) & kCombMask) + 1],
                comb[4 * ((i + combLength[2]) & kCombMask) + 2], comb[4 * ((i + combLength[3]) & kCombMask) + 3]};
        Float4 c = back * LoadAligned4(st.combFeedback) + feed;
        c = _mm_and_ps(c, _mm_cmpeq_ps(c, c));
        c = Min4(Max4(c, Splat4(-1.0f)), Splat4(1.0f));
        // A one-pole low-pass of -c: with no damping the comb stores -c.
        combState = Flush4((c + combState) * LoadAligned4(st.combDamping) - c, Splat4(kFineStateBias));
        StoreAligned4(comb + 4 * (i & kCombMask), combState);

        // The taps, read after the writes: {A1, B1, A2, B2} and {A3, B3, A4, B4}, summed in the
        // order tap 1 + tap 2 + tap 3 + tap 4 for both sides at once.
        const Float4 t12 = Float4{comb[4 * ((i + tapA[0]) & kCombMask) + 0], comb[4 * ((i + tapB[0]) & kCombMask) + 0],
            comb[4 * ((i + tapA[1]) & kCombMask) + 1], comb[4 * ((i + tapB[1]) & kCombMask) + 1]};
        const Float4 t34 = Float4{comb[4 * ((i + tapA[2]) & kCombMask) + 2], comb[4 * ((i + tapB[2]) & kCombMask) + 2],
            comb[4 * ((i + tapA[3]) & kCombMask) + 3], comb[4 * ((i + tapB[3]) & kCombMask) + 3]};
        Float4 s = t12 + _mm_movehl_ps(t12, t12);
        s = s + t34;
        s = s + _mm_movehl_ps(t34, t34);
        s = s * Splat4(0.5f);

        // Next sample's lane inputs: {-, out_1, A, B}.
        allPassIn = _mm_shuffle_ps(out, s, _MM_SHUFFLE(1, 0, 0, 0));
        l = _mm_cvtss_f32(_mm_movehl_ps(out, out));
        r = _mm_cvtss_f32(_mm_shuffle_ps(out, out, _MM_SHUFFLE(3, 3, 3, 3)));
        writeIndex = i - 1;
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        yl = DryWetLawMix(wl, wetGain, dl, dry);
        yr = DryWetLawMix(wr, wetGain, dr, dry);
    }
};

// ---- Construction and lifecycle -----------------------------------------------------------------

CFxReverbDsp::CFxReverbDsp(StateBlock* block, int32_t queueCapacity, ReverbKind kind)
    : Skeleton(block, queueCapacity, EffectTable{VoicingOf(kind).params.data(), kNumReverbParams, nullptr}),
      m_voicing(VoicingOf(kind))
{
    m_afVoicingGain[0] = static_cast<float>(std::pow(10.0, m_voicing.section1.gainExponent));
    m_afVoicingGain[1] = static_cast<float>(std::pow(10.0, m_voicing.section2.gainExponent));
    ResetDerived();
}

// Stored and physical values back to the voicing's defaults.
void CFxReverbDsp::ResetDerived()
{
    ResetOwnValues();
    m_fPreDelay = m_voicing.params[kPreDelay - kFirstEffectParam].defaultValue;
    m_fLowGain = 0.0f;
    m_fHighGain = 0.0f;
    UpdateShelfPrewarps();
}

// The initial image: the all-pass gains and the pass-through voicing section; lengths, feedback,
// damping and the other coefficients come back with the rate and the parameters that the plug-in
// pushes next.
void CFxReverbDsp::InitRecord()
{
    ReverbRecord& s = *Rec();
    for (int k = 0; k < kNumReverbLanes; ++k)
        s.allPassGain[k] = m_voicing.allPassGain[k];
    if (m_voicing.section1.kind == Section::kPassThrough)
        s.eq.b0[0] = 1.0f;
    if (m_voicing.section2.kind == Section::kPassThrough)
        s.eq.b0[1] = 1.0f;
}

void CFxReverbDsp::ClearRecordState()
{
    ReverbRecord& s = *Rec();
    std::memset(Memory(), 0, kMemoryFloats * sizeof(float));
    s.eq.ClearHistory();
    for (int k = 0; k < kNumReverbLanes; ++k)
        s.combState[k] = s.allPassIn[k] = 0.0f;
    // The dry smoother restarts from 0, as in a fresh effect, so that a cleared effect runs
    // exactly as a new one after a rate change. The write index runs on.
    m_pBlock->common.fxCurrent[kDrySmoother.slot] = 0.0f;
}

void CFxReverbDsp::DeriveFromRate(float rate)
{
    ReverbRecord& s = *Rec();
    const float b = rate / kReferenceRate;
    for (int k = 0; k < kNumReverbLanes; ++k)
    {
        s.combLength[k] = RingLength(b * static_cast<float>(m_voicing.combLength[k]), kCombFrames);
        s.tapA[k] = RingLength(b * static_cast<float>(m_voicing.tapA[k]), kCombFrames);
        s.tapB[k] = RingLength(b * static_cast<float>(m_voicing.tapB[k]), kCombFrames);
        s.allPassLength[k] = RingLength(b * static_cast<float>(m_voicing.allPassLength[k]), kAllPassFrames);
    }
    UpdateVoicing();
    UpdateShelfPrewarps();
    UpdateLowShelf(0);
    UpdateHighShelf(0);
    UpdatePreDelay(0);
    UpdateDamping(0);
    // The coefficients changed, and the base knows nothing of the dry smoother: the law is
    // applied again.
    UpdateMix(0);
}

// ---- Derived values -----------------------------------------------------------------------------

void CFxReverbDsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFxReverbDsp::UpdateVoicing()
{
    const float rate = GetSampleRate();
    ReverbEqualiser& eq = Rec()->eq;
    const ReverbVoicing::Voicing* sections[2] = {&m_voicing.section1, &m_voicing.section2};
    for (int lane = 0; lane < 2; ++lane)
    {
        const ReverbVoicing::Voicing& v = *sections[lane];
        const float f = ClampCorner(v.frequency, rate);
        FilterCoefs c{};
        switch (v.kind)
        {
        case Section::kPassThrough:
            continue;
        case Section::kPeak:
        {
            float w;
            const float k = PrewarpBandwidth(f, 2.0f, w, rate);
            CalcPeakCoefs(m_afVoicingGain[lane], k, w, c);
            break;
        }
        case Section::kLowShelf:
            CalcShelfCoefs(m_afVoicingGain[lane], Prewarp(f, rate), false, c);
            break;
        case Section::kHighShelf:
            CalcShelfCoefs(m_afVoicingGain[lane], PrewarpComplement(f, rate), true, c);
            break;
        }
        eq.SetSection(lane, c);
    }
}

void CFxReverbDsp::UpdateShelfPrewarps()
{
    const float rate = GetSampleRate();
    m_fLowShelfK = Prewarp(ClampCorner(500.0f, rate), rate);
    m_fHighShelfK = PrewarpComplement(ClampCorner(1500.0f, rate), rate);
}

void CFxReverbDsp::UpdateFeedback(int32_t sampleOffset)
{
    ReverbRecord& s = *Rec();
    const float r = 1.0f / StoredPhysical(kReverbTime);
    for (int k = 0; k < kNumReverbLanes; ++k)
    {
        const float t = static_cast<float>(m_voicing.combLength[k] - 1) / kReferenceRate;
        const float fb = kCombSign[k] * static_cast<float>(std::pow(0.001, static_cast<double>(t * r)));
        QueueFloatStore(sampleOffset, &s.combFeedback[k], fb);
    }
}

void CFxReverbDsp::UpdateDamping(int32_t sampleOffset)
{
    ReverbRecord& s = *Rec();
    // Until the rate has set the lengths there is no ratio to take; SetSampleRate comes back here.
    if (s.combLength[0] <= 0)
        return;
    float g = 0.0f;
    const float highDamp = StoredPhysical(kHighDamp);
    if (!(highDamp > 20000.0f))
    {
        const float corner = highDamp > kLowestDampCorner ? highDamp : kLowestDampCorner;
        g = static_cast<float>(OnePolePole(corner, GetSampleRate()));
    }
    const float longest = static_cast<float>(s.combLength[0]);
    QueueFloatStore(sampleOffset, &s.combDamping[0], g);
    for (int k = 1; k < kNumReverbLanes; ++k)
        QueueFloatStore(sampleOffset, &s.combDamping[k], g * static_cast<float>(s.combLength[k]) / longest);
}

void CFxReverbDsp::UpdatePreDelay(int32_t sampleOffset)
{
    // 200 ms fit the line up to 327 kHz; past that the length is held at the line.
    QueueIntStore(sampleOffset, &Rec()->preDelayLength,
        RingLength(GetSampleRate() * m_fPreDelay * 0.001f + 1.0f, kPreDelayFrames));
}

void CFxReverbDsp::UpdateLowShelf(int32_t sampleOffset)
{
    FilterCoefs c;
    CalcShelfCoefs(DecibelsToGain(m_fLowGain), m_fLowShelfK, false, c);
    ReverbEqualiser& eq = Rec()->eq;
    QueueFloatStore(sampleOffset, &eq.b0[2], c.b0);
    QueueFloatStore(sampleOffset, &eq.b1[2], c.b1);
    QueueFloatStore(sampleOffset, &eq.a1[2], c.a1);
}

void CFxReverbDsp::UpdateHighShelf(int32_t sampleOffset)
{
    FilterCoefs c;
    CalcShelfCoefs(DecibelsToGain(m_fHighGain), m_fHighShelfK, true, c);
    ReverbEqualiser& eq = Rec()->eq;
    QueueFloatStore(sampleOffset, &eq.b0[3], c.b0);
    QueueFloatStore(sampleOffset, &eq.b1[3], c.b1);
    QueueFloatStore(sampleOffset, &eq.a1[3], c.a1);
}

// ---- Parameters ---------------------------------------------------------------------------------

void CFxReverbDsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    switch (index)
    {
    case kReverbTime:
        UpdateFeedback(sampleOffset);
        break;
    case kHighDamp:
        UpdateDamping(sampleOffset);
        break;
    case kPreDelay:
        m_fPreDelay = x;
        UpdatePreDelay(sampleOffset);
        break;
    case kPreDelayThru:
        QueueFloatStore(sampleOffset, &Rec()->thru, x * 0.01f);
        break;
    case kTrim:
        QueueFloatStore(sampleOffset, &Rec()->trim, DecibelsToGain(x) * 0.5f);
        break;
    case kLowGain:
        m_fLowGain = x;
        UpdateLowShelf(sampleOffset);
        break;
    case kHighGain:
        m_fHighGain = x;
        UpdateHighShelf(sampleOffset);
        break;
    default:
        break;
    }
}

float CFxReverbDsp::GetParameterDefault(int32_t index)
{
    if (index == kParamDryWet)
        return NormalizeRange(20.0f, 0.0f, 100.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

// ---- Accessors ----------------------------------------------------------------------------------

int32_t CFxReverbDsp::GetCombLength(int lane) const { return Rec()->combLength[ClampLane(lane)]; }
int32_t CFxReverbDsp::GetAllPassLength(int lane) const { return Rec()->allPassLength[ClampLane(lane)]; }

int32_t CFxReverbDsp::GetTapLength(int lane, int side) const
{
    return side == 1 ? Rec()->tapB[ClampLane(lane)] : Rec()->tapA[ClampLane(lane)];
}

int32_t CFxReverbDsp::GetPreDelayLength() const { return Rec()->preDelayLength; }
float CFxReverbDsp::GetCombFeedback(int lane) const { return Rec()->combFeedback[ClampLane(lane)]; }
float CFxReverbDsp::GetCombDamping(int lane) const { return Rec()->combDamping[ClampLane(lane)]; }
const ReverbEqualiser& CFxReverbDsp::GetEqualiser() const { return Rec()->eq; }

template class CR4417FxEffect<CFxReverbDsp, ReverbRecord>;
