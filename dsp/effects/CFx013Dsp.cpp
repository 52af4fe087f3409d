#include "dsp/effects/CFx013Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/Float4.h"
#include "dsp/common/PhaseTriangle.h"
#include "dsp/common/Smoother.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/families/DryWetLaw.h"

const float CFx013Dsp::kFormantHz[kNumVowels][kNumFormants] = {
    {715.21466f, 1190.9943f, 2701.9136f, 3915.6165f},  // A
    {238.5053f, 2543.3352f, 3406.7896f, 4358.2563f},   // I
    {253.07854f, 629.6175f, 2610.7197f, 4234.8813f},   // U
    {454.08115f, 2179.303f, 3118.9326f, 3850.4148f},   // E
    {481.3189f, 795.35034f, 2168.8086f, 3321.5566f},   // O
};

const float CFx013Dsp::kBandwidth[kNumVowels][kNumFormants] = {
    {3.95348f, 3.9228864f, 15.8250475f, 15.748528f},
    {3.984421f, 15.835165f, 3.784977f, 15.72108f},
    {3.9834712f, 7.9589095f, 15.830863f, 15.728703f},
    {3.970395f, 7.859111f, 7.799849f, 7.754535f},
    {3.968627f, 9.794259f, 7.859779f, 15.785767f},
};

namespace
{
const char* const kSweepModeTexts[] = {"Manual", "LFO"};
const char* const kVowelText[CFx013Dsp::kNumVowels] = {"A", "I", "U", "E", "O"};
// The note the effect uses: the same truncated step as the note index.
const char* const kNoteText[8] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};

constexpr EffectParamDesc kOwnParams[] = {
    Switch("Sweep Mode", kSweepModeTexts),
    Continuous("Manual Voice Control", "", 0.0f, 100.0f, 50.0f),
    LfoFreqRow(25.0f, CFx013Dsp::kRateSlot),
    kLfoTempoSyncRow,
    kLfoTempoRow,
    LfoBaseNoteRow(kNoteText),
    kLfoTimesRow,
    Stepped("Voice Top", "", 0, 4, 1, ParamText::kStepTexts, kVowelText),
    Stepped("Voice Center", "", 0, 4, 0, ParamText::kStepTexts, kVowelText),
    Stepped("Voice Bottom", "", 0, 4, 2, ParamText::kStepTexts, kVowelText),
    Continuous("Formant Shift", "", -100.0f, 100.0f, 0.0f, ParamText::kSign3d1),
    Continuous("Resonance", "", 0.0f, 100.0f, 50.0f, ParamText::kFix3d1),
};
static_assert(std::size(kOwnParams) == CFx013Dsp::kResonance - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Sweep Mode", "LFO Frequency", nullptr, nullptr};
}  // namespace

const EffectTable CFx013Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
static_assert(sizeof(TalkModState) == 160, "the record is its 160-byte initial image");

// Effect smoother 0 carries the position, 1 the dry gain of the law. Both are stepped as
// current x c + increment - B, so both increments are built with + B.
constexpr int kPositionSmoother = 0;
constexpr SmootherBias kPositionBias = CFx013Dsp::kEffectSmootherBias;
constexpr DryWetDrySmoother kDrySmoother{1, CFx013Dsp::kEffectSmootherBias};
// The default program's slot 0 source: CC3.
constexpr int kDefaultPositionSource = 11;
// (1 - 2^-15): the knob's scale.
constexpr float kResonanceScale = 0.999969482421875f;
// The least damping Resonance leaves, as 1 - r (from Resonance 99 on). With less, a band rings
// for minutes after the input stops (at 100 a 240 Hz band takes twenty minutes to fall by
// 120 dB, howling at full scale for the first of them); at this floor the slowest band, the
// lowest formant shifted down to 72 Hz, still falls by about 9 dB a second.
constexpr float kMinDamping = 0.01f;
// The band-pass step (bp += f (m - lp - q bp), lp += f bp) is stable while f q < 2 and
// f^2 + 2 f q < 4. The damping never exceeds 1 / (0.55 x 3.78) = 0.49 (the narrowest bandwidth
// factor at Resonance 0), and below f = 1.5 every blend of such coefficients is stable (at most
// 2.25 + 1.47 = 3.72). Frequency coefficients beyond it occur only below about 23 kHz with a
// large Formant Shift; a filter past the bound would latch its states at the clamp.
constexpr float kMaxFrequencyCoef = 1.5f;
constexpr float kMaxDampingCoef = 2.0f;

// {position (effect smoother 0), dry gain (1), 0, 0}: one step current x c + increment - B.
inline Float4 StepSmoothers(Float4 v, const StateBlockCommon& cm, Float4 bias)
{
    static_assert(kPositionSmoother == 0 && kDrySmoother.slot == 1 && CFx013Dsp::kNumEffectSmoothers == 2,
        "the two smoothers are lanes 0 and 1");
    static_assert(kPositionBias == SmootherBias::kSubtracted && kDrySmoother.bias == SmootherBias::kSubtracted,
        "both smoothers subtract the bias in their step");
    return v * LoadLowPair(cm.fxCoef) + LoadLowPair(cm.fxIncrement) - bias;
}
}  // namespace

// ---- The sample loop ------------------------------------------------------------------------

// The four formants are the four lanes of one vector. kSmoothing false: both effect smoothers
// rest on their fixed points for the whole block (a step would not change them), so the steps
// are left out.
template <bool kSmoothing>
struct CFx013Dsp::Stage
{
    static constexpr bool kOwnMix = true;
    // Only for the hook: a chunk lies within one run of frames between queued stores, so the
    // record's coefficients are read once at its start and stay in registers.
    static constexpr int32_t kChunk = 1 << 16;

    TalkModState& st;
    StateBlockCommon& cm;
    Float4 smootherBias;  // B in lanes 0 and 1
    Float4 smoothers;     // lane 0: position, lane 1: dry gain
    Float4 bandPass;
    Float4 lowPass;
    uint32_t phase;
    // The record's values for the chunk.
    Float4 f[3];
    Float4 q[3];
    uint32_t increment = 0;
    bool sweep = false;

    explicit Stage(CFx013Dsp& fx)
        : st(*fx.Rec()), cm(fx.m_pBlock->common), smootherBias(Float4{fx.Bias(), fx.Bias(), 0.0f, 0.0f}),
          smoothers(LoadLowPair(cm.fxCurrent)), bandPass(LoadAligned4(st.bandPass)), lowPass(LoadAligned4(st.lowPass)),
          phase(st.phase), f{}, q{}
    {
    }

    void Save()
    {
        StoreLowPair(cm.fxCurrent, smoothers);
        StoreAligned4(st.bandPass, bandPass);
        StoreAligned4(st.lowPass, lowPass);
        st.phase = phase;
    }

    void BeginChunk(const float*, const float*, int32_t, const dspframe::Smoothers&)
    {
        for (int v = 0; v < 3; ++v)
        {
            f[v] = LoadAligned4(st.f[v]);
            q[v] = LoadAligned4(st.q[v]);
        }
        increment = st.phaseIncrement;
        sweep = st.sweep[0] != 0;
    }

    void Wet(float& l, float& r)
    {
        if constexpr (kSmoothing)
            smoothers = StepSmoothers(smoothers, cm, smootherBias);
        const float m = (l + r) * 0.5f;
        phase += increment;
        // The LFO's triangle runs Bottom -> Top -> Bottom once per cycle, from Bottom at phase 0.
        const float position = sweep ? PhaseTriangle(phase) : Lane0(smoothers);
        const float t = 2.0f * position - 1.0f;
        const float top = t > 0.0f ? t : 0.0f;
        const float bottom = -t > 0.0f ? -t : 0.0f;
        const float center = 1.0f - (t < 0.0f ? -t : t);
        const Float4 wTop = Splat4(top), wCenter = Splat4(center), wBottom = Splat4(bottom);
        const Float4 fv = wTop * f[kTop] + wCenter * f[kCenter] + wBottom * f[kBottom];
        const Float4 qv = wTop * q[kTop] + wCenter * q[kCenter] + wBottom * q[kBottom];

        // The state-variable band-passes, their states held to [-1, 1]. They flush with the fine
        // bias: on the common bias's steps of 2^-30 a narrow band's rounding feeds a tone that
        // its small damping never ends.
        const Float4 one = Splat4(1.0f), minusOne = Splat4(-1.0f);
        const Float4 fine = Splat4(kFineStateBias);
        const Float4 drive = Splat4(m) - lowPass - qv * bandPass;
        bandPass = Clamp4(Flush4(drive * fv + bandPass, fine), minusOne, one);
        lowPass = Clamp4(Flush4(bandPass * fv + lowPass, fine), minusOne, one);

        // ((bp2 + bp1) + bp3) + bp4
        const Float4 b = bandPass;
        const float s = ((Lane1(b) + Lane0(b)) + _mm_cvtss_f32(_mm_movehl_ps(b, b))) +
            _mm_cvtss_f32(_mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3)));
        l = s;
        r = s;
    }

    void Mix(float dl, float dr, float wl, float wr, float wetGain, float& yl, float& yr) const
    {
        const float dryGain = Lane1(smoothers);
        yl = DryWetLawMix(wl, wetGain, dl, dryGain);
        yr = DryWetLawMix(wr, wetGain, dr, dryGain);
    }
};

// ---- Construction and lifecycle -------------------------------------------------------------

CFx013Dsp::CFx013Dsp(StateBlock* block, int32_t queueCapacity) : CLfoEffect(block, queueCapacity) { ResetDerived(); }

void CFx013Dsp::ResetDerived()
{
    ResetOwnValues();
    ResetLfo();
    m_fZModPosition = 0.0f;
    m_fPosition = StoredPhysical(kManualVoice) * 0.01f;
}

// The initial image is all zero (the skeleton's Reinitialise): coefficients, flags and increment
// come back with the rate and the parameters that the plug-in pushes next.
void CFx013Dsp::ClearRecordState()
{
    TalkModState& s = *Rec();
    std::memset(s.bandPass, 0, sizeof s.bandPass);
    std::memset(s.lowPass, 0, sizeof s.lowPass);
    s.phase = 0;
    // The position and dry smoothers restart from 0 as the common ones do, so that a cleared
    // effect runs exactly as a fresh one.
    StateBlockCommon& cm = m_pBlock->common;
    cm.fxCurrent[kPositionSmoother] = 0.0f;
    cm.fxCurrent[kDrySmoother.slot] = 0.0f;
}

void CFx013Dsp::DeriveFromRate(float)
{
    UpdateLfoRate(0, m_pBlock->common.tempo);
    UpdateVoice(kBottom, 0);
    UpdateVoice(kCenter, 0);
    UpdateVoice(kTop, 0);
    // The smoother coefficients changed: the position's increment and the law's are rebuilt
    // (the base rebuilt only the mix increment).
    UpdatePosition(m_fPosition, 0);
    UpdateMix(0);
}

// ---- Derived values -------------------------------------------------------------------------

void CFx013Dsp::UpdateMix(int32_t sampleOffset) { QueueDryWetLaw(*this, kDrySmoother, sampleOffset); }

void CFx013Dsp::UpdatePosition(float position, int32_t sampleOffset)
{
    m_fPosition = position;
    StateBlockCommon& cm = m_pBlock->common;
    QueueFloatStore(sampleOffset, &cm.fxIncrement[kPositionSmoother],
        SmootherIncrementFor(kPositionBias, cm.fxCoef[kPositionSmoother], position, Bias()));
}

void CFx013Dsp::UpdateVoice(Voice voice, int32_t sampleOffset)
{
    const float fs = GetSampleRate();
    const int vowel = GetVowel(voice);
    const float shift = StoredPhysical(kFormantShift) * 0.01f;
    const float damping = 1.0f - StoredPhysical(kResonance) * 0.01f * kResonanceScale;
    TalkModState& s = *Rec();
    for (int i = 0; i < kNumFormants; ++i)
    {
        float f = 0.0f, q = 0.0f;
        if (fs > 0.0f)
        {
            // Formants are held below 0.49 fs (no change from 8.9 kHz up for the table's
            // highest, 4358 Hz).
            const float hz = ClampInFloat(kFormantHz[vowel][i], 0.0f, 0.49f * fs);
            const float w = 2.0f * kPiOf<float> * hz / fs;
            const float x = static_cast<float>((1.0 - std::cos(static_cast<double>(w))) * 2.0);
            const double root = std::sqrt(static_cast<double>(x));
            f = static_cast<float>(
                std::sqrt(static_cast<double>(x) / (root / static_cast<double>(kBandwidth[vowel][i]) + 1.0)));
            q = (x - f * f) / (f * x);
            f = f * (shift > 0.0f ? 1.0f + 0.4f * shift : 1.0f + 0.7f * shift);
            q = (damping > kMinDamping ? damping : kMinDamping) * q / 0.55f;
        }
        QueueFloatStore(sampleOffset, &s.f[voice][i], ClampInFloat(f, 0.0f, kMaxFrequencyCoef));
        QueueFloatStore(sampleOffset, &s.q[voice][i], ClampInFloat(q, 0.0f, kMaxDampingCoef));
    }
}

// ---- Parameters -----------------------------------------------------------------------------

void CFx013Dsp::OnOwnParam(int32_t index, float x, int32_t sampleOffset)
{
    if (OnLfoParam(index, x, sampleOffset))
        return;
    switch (index)
    {
    case kSweepMode:
        for (int lane = 0; lane < 4; ++lane)
            QueueIntStore(sampleOffset, &Rec()->sweep[lane], x != 0.0f ? -1 : 0);
        break;
    case kManualVoice:
        UpdatePosition(x * 0.01f, sampleOffset);
        break;
    case kVoiceTop:
    case kVoiceCenter:
    case kVoiceBottom:
        UpdateVoice(static_cast<Voice>(index - kVoiceTop), sampleOffset);
        break;
    case kFormantShift:
    case kResonance:
        UpdateVoice(kTop, sampleOffset);
        UpdateVoice(kCenter, sampleOffset);
        UpdateVoice(kBottom, sampleOffset);
        break;
    default:
        break;
    }
}

void CFx013Dsp::OnZModChanged(int slot, int32_t sampleOffset)
{
    if (slot != kPositionSlot)
    {
        CR4417FxDsp::OnZModChanged(slot, sampleOffset);
        return;
    }
    // The slot's value is the position itself; the Manual Voice Control and the slot share the
    // smoother, and whichever changed last sets the position. The amount has no part in it: a
    // change of it finds the value already passed on.
    const StateBlockCommon& cm = m_pBlock->common;
    const float v = cm.zmodValue[kPositionSlot];
    if (cm.zmodSource[kPositionSlot] != 0 && v == v && v != m_fZModPosition)
    {
        m_fZModPosition = v;
        UpdatePosition(ClampInFloat(v, 0.0f, 1.0f), sampleOffset);
    }
}

float CFx013Dsp::GetParameterDefault(int32_t index)
{
    if (index == ZModSourceParam(kPositionSlot))
        return NormalizeRange(static_cast<float>(kDefaultPositionSource), 0.0f, 12.0f);
    return CR4417FxDsp::GetParameterDefault(index);
}

void CFx013Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    const StateBlockCommon& cm = m_pBlock->common;
    text[0] = '\0';
    if (index == ZModAmountParam(kPositionSlot))
        CopyDspText(text, "(N/A)");
    else if (index == ZModValueParam(kPositionSlot))
        FormatSign3d1(cm.zmodSource[kPositionSlot] != 0 ? cm.zmodValue[kPositionSlot] : 0.0f, text);
    else
        CLfoEffect::GetParameterDisplay(index, text, value);
}

void CFx013Dsp::FormatOwnParam(int32_t index, float x, float value, char* text)
{
    if (FormatLfoParam(index, value, text))
        return;
    if (index != kManualVoice)
        text[0] = '\0';
    else if (x == 0.0f)
        CopyDspText(text, "Bottom");
    else if (x == 50.0f)
        CopyDspText(text, "Center");
    else if (x == 100.0f)
        CopyDspText(text, "Top");
    else
        FormatFix3d1(x, text);
}

template class CR4417FxEffect<CFx013Dsp, TalkModState>;
