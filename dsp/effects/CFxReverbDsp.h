#pragma once
// The reverb engine of Reverb-Hall, Reverb-Smooth Hall, Reverb-Wet Plate and Reverb-Dry Plate.
// The stereo input, summed to mono and trimmed, passes a four-section equaliser (two fixed
// voicing sections, then the user's 500 Hz low and 1500 Hz high shelves), a pre-delay with a
// share of the undelayed signal added, two all-pass diffusers in series and four parallel damped
// feedback delay lines (the combs). Four taps on the combs, one per comb, through one more
// all-pass give the left output, another four the right. The four effects run this one engine
// and differ only in data (ReverbVoicing): delay lengths, all-pass gains, the voicing sections,
// and the Reverb Time and High Damp ranges and defaults. They have no ZMod targets, and use the
// dry/wet law of dsp/families/DryWetLaw.h with the dry gain on effect smoother 0.
//
// Threading: as CR4417FxDsp. Parameters, rate and state changes run under the instance mutex;
// processing allocates nothing and calls no host callback.

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/CR4417FxEffect.h"
#include "dsp/common/FilterCoefs.h"

constexpr int kNumReverbParams = 7;  // 32-38
constexpr int kNumReverbLanes = 4;   // all-passes, combs, taps per side

enum class ReverbKind : int
{
    kHall,
    kSmoothHall,
    kWetPlate,
    kDryPlate,
};

// What one reverb effect is made of. Lengths are samples at 48 kHz and scale with the rate.
struct ReverbVoicing
{
    enum class Section
    {
        kPassThrough,
        kPeak,  // second order, Q 2
        kLowShelf,
        kHighShelf,
    };
    struct Voicing
    {
        Section kind;
        float frequency;      // Hz
        double gainExponent;  // linear gain 10^gainExponent
    };

    std::array<EffectParamDesc, kNumReverbParams> params;
    int32_t allPassLength[kNumReverbLanes];
    float allPassGain[kNumReverbLanes];
    int32_t combLength[kNumReverbLanes];  // comb 1 is the longest
    int32_t tapA[kNumReverbLanes];        // left output, one tap per comb
    int32_t tapB[kNumReverbLanes];        // right output
    Voicing section1;                     // pass-through or peak
    Voicing section2;                     // pass-through or a shelf
};

// The equaliser and comb states flush with kFineStateBias (DspBlocks.h): with the common bias the
// 100 Hz peak's poles lie so close to z = 1 that its output would hold up to 1e-5 at 96 kHz
// (4e-5 at 192 kHz), which the combs raise some fifteen-fold into a permanent DC offset, and the
// comb damping at its lowest corners would hold its state the same way.

// The equaliser: section k in lane k - 1, run as a pipeline in which each section filters the
// previous sample's output of the section before it, so the four lanes are computed together.
// Section 1 is second order; sections 2-4 are first order (b2 = a2 = 0). The a terms carry the
// sign with which they are added, as in FilterCoefs.
struct alignas(16) ReverbEqualiser
{
    float b0[4], b1[4], b2[4], a1[4], a2[4];
    float x1[4], x2[4], y1[4], y2[4];  // each lane's last two inputs and outputs

    void SetSection(int lane, const FilterCoefs& c);
    void ClearHistory();
    // Audio thread. One sample into section 1; answers section 4's output, three samples behind.
    float Step(float u);
};

// The engine's record at the start of the StateBlock's effect area.
struct alignas(16) ReverbRecord
{
    ReverbEqualiser eq;
    float allPassGain[4];
    float combFeedback[4];
    float combDamping[4];
    float combState[4];  // the damping states, which are also what the combs store
    // The all-pass lanes' inputs kept from the previous sample: lane 1's output, and the left and
    // right tap sums; lane 0 takes the pre-delay output of the same sample.
    float allPassIn[4];
    int32_t combLength[4];
    int32_t tapA[4];
    int32_t tapB[4];
    int32_t allPassLength[4];
    float trim;
    float thru;
    int32_t preDelayLength;
    uint32_t writeIndex;  // counts down; a read at index + L finds the value written L ago
};

class CFxReverbDsp : public CR4417FxEffect<CFxReverbDsp, ReverbRecord>
{
public:
    // The delay memory behind the record (StateBlock byte 912 on): the pre-delay line, then the
    // all-pass block (frames of four floats, lane n for all-pass n), then the comb block (lane k
    // for comb k). 1 MB in all; at 192 kHz every length still fits its ring.
    static constexpr size_t kMemoryOffset = 400;  // within the effect area
    static constexpr uint32_t kPreDelayFrames = 1u << 16;
    static constexpr uint32_t kAllPassFrames = 1u << 14;
    static constexpr uint32_t kCombFrames = 1u << 15;

    enum OwnParam : int32_t
    {
        kReverbTime = kFirstEffectParam,
        kHighDamp,
        kPreDelay,
        kPreDelayThru,
        kTrim,
        kLowGain,
        kHighGain,
    };

    float GetParameterDefault(int32_t index) override;
    void UpdateMix(int32_t sampleOffset) override;

    // Running values of the effect state, for the tests. Lane 0-3 (clamped).
    int32_t GetCombLength(int lane) const;
    int32_t GetAllPassLength(int lane) const;
    int32_t GetTapLength(int lane, int side) const;  // side 0: left (taps A), 1: right (taps B)
    int32_t GetPreDelayLength() const;
    float GetCombFeedback(int lane) const;
    float GetCombDamping(int lane) const;
    const ReverbEqualiser& GetEqualiser() const;

protected:
    CFxReverbDsp(StateBlock* block, int32_t queueCapacity, ReverbKind kind);

private:
    friend Skeleton;
    struct Stage;

    void OnOwnParam(int32_t index, float physical, int32_t sampleOffset) override;

    void InitRecord();
    void ResetDerived();
    void DeriveFromRate(float rate);
    void ClearRecordState();

    float* Memory() const { return EffectMemory<float>(kMemoryOffset); }
    void UpdateFeedback(int32_t sampleOffset);
    void UpdateDamping(int32_t sampleOffset);
    void UpdatePreDelay(int32_t sampleOffset);
    void UpdateLowShelf(int32_t sampleOffset);
    void UpdateHighShelf(int32_t sampleOffset);
    void UpdateVoicing();
    void UpdateShelfPrewarps();

    const ReverbVoicing& m_voicing;
    float m_fPreDelay;         // ms
    float m_fLowGain;          // dB
    float m_fHighGain;         // dB
    float m_fLowShelfK;        // prewarp of 500 Hz
    float m_fHighShelfK;       // complementary prewarp of 1500 Hz
    float m_afVoicingGain[2];  // sections 1 and 2
};

// The four effects, which differ only in their voicing.
template <ReverbKind kKind>
class CFxReverbVoiced final : public CFxReverbDsp
{
public:
    CFxReverbVoiced(StateBlock* block, int32_t queueCapacity) : CFxReverbDsp(block, queueCapacity, kKind) {}
};
using CFx052Dsp = CFxReverbVoiced<ReverbKind::kHall>;
using CFx053Dsp = CFxReverbVoiced<ReverbKind::kSmoothHall>;
using CFx054Dsp = CFxReverbVoiced<ReverbKind::kWetPlate>;
using CFx055Dsp = CFxReverbVoiced<ReverbKind::kDryPlate>;
