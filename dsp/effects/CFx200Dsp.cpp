#include "dsp/effects/CFx200Dsp.h"

#include "dsp/CR4417FxEffectRun.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include <emmintrin.h>

#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/FilterCoefs.h"
#include "dsp/common/RelaxedWord.h"
#include "dsp/common/ValueFormat.h"
#include "dsp/common/ZModGainDb.h"

const char* const kEnvelopeSourceTexts[4] = {"L+R", "L  ", "  R", "L R"};
const char* const kEnvelopeDetectTexts[2] = {"RMS", "Peak"};
const char* const kCompressorOffOnTexts[2] = {"Off", "On"};
const char* const kSidechainTypeTexts[4] = {"Low Pass", "BandPass", "HighPass", "BandRjct"};

namespace
{
constexpr EffectParamDesc kOwnParams[] = {
    Stepped("Envelope Source", "", 0, 3, 0, ParamText::kStepTexts, kEnvelopeSourceTexts),
    Switch("Envelope Detect", kEnvelopeDetectTexts),
    Continuous("Ratio", "", 0.0f, 131.0f, 0.0f),
    Continuous("Threshold", "dB", -40.0f, 0.0f, 0.0f, ParamText::kSign2d2),
    Continuous("Soft Knee Width", "dB", 0.0f, 30.0f, 20.0f, ParamText::kFix2d2),
    LogTaper(Continuous("Attack", "ms", 0.1f, 500.0f, 1.35f, ParamText::kAutoRange), 0.1f, 500.0f),
    LogTaper(Continuous("Release", "ms", 1.0f, 5000.0f, 123.0f, ParamText::kAutoRange), 1.0f, 5000.0f),
    Switch("Lookahead", kCompressorOffOnTexts, true),
    Switch("Sidechain", kCompressorOffOnTexts),
    Switch("Trigger Monitor", kCompressorOffOnTexts),
    Stepped("Sidechain Type", "", 0, 3, 1, ParamText::kStepTexts, kSidechainTypeTexts),
    LogTaper(Continuous("Sidechain Freq", "Hz", 20.0f, 12000.0f, 100.0f, ParamText::kHz), 20.0f, 12001.0f),
    Continuous("Sidechain Q", "", 0.5f, 10.0f, 5.0f, ParamText::kFix2d3),
    Continuous("Output Gain", "dB", kZModGainFloorDb, kZModGainTopDb, 0.0f, ParamText::kCustom, 0),
};
static_assert(std::size(kOwnParams) == CFx200Dsp::kOutputGain - kFirstEffectParam + 1, "one row per own parameter");

constexpr const char* kZModTargets[kNumZModSlots] = {"Output Gain", nullptr, nullptr, nullptr};
}  // namespace

const EffectTable CFx200Dsp::kTable = MakeEffectTable(kOwnParams, kZModTargets);

namespace
{
// At 48 kHz; other rates scale the exponent by 48000 / fs.
constexpr double kPeakDecay48k = 0.9997249841690063;
constexpr float kGainPole48k = 0.974f;
// The lookahead spans the samples the attack smoothing needs for 99 % of a step (two attack
// times), at most 7.5 ms.
constexpr double kMaxLookaheadSeconds = 0.0075;
// Four frames are read behind the lookahead point: the ring keeps them apart from the frame
// being written at any rate.
constexpr double kMaxLookaheadFrames = CFx200Dsp::kRingFrames - 4;
constexpr uint32_t kRingMask = CFx200Dsp::kRingFrames - 1;
constexpr uint32_t kGainRingMask = CFx200Dsp::kGainRingFrames - 1;
// The 4x interpolator and decimator, two symmetric 16-tap filters at four times the rate, delay
// the wet signal by 15 sub-samples; with the frame they start from, 3 frames in all.
constexpr uint32_t kOversamplingDelay = 3;
static_assert(kMaxLookaheadFrames + kOversamplingDelay <= CFx200Dsp::DryLine::kLongest,
    "the dry line holds the longest wet delay");

// The log and gain tables: 8193 entries each, plus one copy of the last entry so that the linear
// interpolation at the very end reads a neighbour without a bounds test.
constexpr int kTableSize = 8193;
constexpr float kDbPerOctave = 3.0103f;         // 10 log10(2)
constexpr float kGainTableScale = 51.2f;        // steps per dB of reduction: 8192 steps cover 160 dB
constexpr float kLevelFloor = 1.17549435e-38f;  // the smallest normal float

// Half of the symmetric 16-tap prototype of the 4x interpolator and decimator.
constexpr float kFir[8] = {
    -0.0025987f, -0.0108374f, -0.0248310f, -0.0215392f, 0.0409346f, 0.1811533f, 0.3576592f, 0.4823498f};

struct CompressorTables
{
    float log[kTableSize + 1];   // 10 log10(1 + i / 8191)
    float gain[kTableSize + 1];  // 10^(-8 i / 8191): 1 down to 10^-8

    CompressorTables()
    {
        for (int i = 0; i < kTableSize; ++i)
        {
            log[i] = static_cast<float>(10.0 * std::log10(1.0 + i / 8191.0));
            gain[i] = static_cast<float>(std::pow(10.0, -8.0 * i / 8191.0));
        }
        log[kTableSize] = log[kTableSize - 1];
        gain[kTableSize] = gain[kTableSize - 1];
    }
};

// Built once, when the library loads (before any instance, or thread of the host's, can ask):
// the first use of a function-local static would take the thread runtime's once-lock, whose
// record of the thread costs the process a thread slot that no unload of the library gives back.
const CompressorTables g_tables;
const CompressorTables& Tables() { return g_tables; }

constexpr size_t kRingOffset = AlignEffectOffset(sizeof(CFx200Record));
static_assert(offsetof(CFx200Record, pending) % 16 == 0 && offsetof(CFx200Record, gainSumB) % 16 == 0,
    "the vector fields are aligned");
constexpr size_t kDryOffset = AlignEffectOffset(kRingOffset + CFx200Dsp::kRingFrames * 4 * sizeof(float));
constexpr size_t kGainRingOffset = AlignEffectOffset(kDryOffset + sizeof(CFx200Dsp::DryLine));
constexpr size_t kSideRingOffset = AlignEffectOffset(kGainRingOffset + CFx200Dsp::kGainRingFrames * 2 * sizeof(float));
static_assert(kSideRingOffset + CFx200Dsp::kGainRingFrames * 2 * sizeof(float) <= kStateBlockEffectAreaSize,
    "the record, the lookahead ring, the dry line, the gain ring and the side-chain ring fit the effect area");

// The four sub-sample steps of the gain smoother with pole p, in closed form per sub-sample: the
// powers of p and the partial sums of the geometric series.
void SetGainSmoothing(CFx200Record& r, float p)
{
    const float p2 = p * p, p3 = p2 * p, p4 = p3 * p;
    const float s2 = 1.0f + p, s3 = s2 + p2, s4 = s3 + p3;
    const float powers[4] = {p, p2, p3, p4};
    const float sums[4] = {1.0f, s2, s3, s4};
    for (int lane = 0; lane < 4; ++lane)
    {
        r.gainInputScale[lane] = 1.0f - p;
        r.gainPowerA[lane] = powers[lane / 2];
        r.gainPowerB[lane] = powers[2 + lane / 2];
        r.gainSumA[lane] = sums[lane / 2];
        r.gainSumB[lane] = sums[2 + lane / 2];
    }
}

// In the detector the lanes are {left, right, 0, 0}: the unused lanes of the record hold zeros, so
// they stay finite and normal and are never read.

inline Int4 LoadMask(const int32_t (&a)[4]) { return *reinterpret_cast<const Int4*>(a); }

// Frames by which the compressed signal lags the input: the longest lookahead and the
// oversampling, at every setting. The dry path and the side-chain signal that the trigger monitor
// plays wait as long, so that the monitor meets the dry signal in step at any Dry/Wet, and
// switching it moves no tap.
inline uint32_t WetDelayOf(const CFx200Record& r)
{
    return static_cast<uint32_t>(r.longestLookahead) + kOversamplingDelay;
}

// Linear interpolation in a table at index i + frac for the lanes 0 and 1 (0 <= i <= 8192);
// each lane loads its two neighbours at once.
inline Float4 Interpolate(const float* table, Int4 i, Float4 frac)
{
    const Float4 pair0 = LoadLowPair(table + static_cast<uint32_t>(i[0]));
    const Float4 pair1 = LoadLowPair(table + static_cast<uint32_t>(i[1]));
    const Float4 lohi = _mm_unpacklo_ps(pair0, pair1);  // {lo0, lo1, hi0, hi1}
    const Float4 hi = _mm_movehl_ps(lohi, lohi);
    return lohi + (hi - lohi) * frac;
}

// 10 log10(level) for levels in [smallest normal, 1]: the exponent counts octaves, the mantissa
// (m - 1) x 8192, m in [1, 2), is looked up in the log table. Its integer part and fraction are
// exactly the top 13 and the low 10 bits of the mantissa field.
inline Float4 LevelToDb(Float4 level, const float* logTable)
{
    const Int4 bits = (Int4)level;
    const Int4 octave = (bits >> 23) - 127;
    const Int4 index = (bits >> 10) & 0x1FFF;
    const Float4 frac = _mm_cvtepi32_ps((__m128i)(bits & 0x3FF)) * Splat4(1.0f / 1024.0f);
    return _mm_cvtepi32_ps((__m128i)octave) * Splat4(kDbPerOctave) + Interpolate(logTable, index, frac);
}

// The linear gain of a reduction in dB; reductions past 160 dB (and NaN) hold the table's ends.
inline Float4 ReductionToGain(Float4 reduction, const float* gainTable)
{
    const Float4 f = Min4(Max4(reduction * Splat4(kGainTableScale), Float4{}), Splat4(8192.0f));
    const Int4 i = (Int4)_mm_cvttps_epi32(f);
    return Interpolate(gainTable, i, f - _mm_cvtepi32_ps((__m128i)i));
}

// The 4x oversampling filter as a polyphase matrix on phase pairs. A frame's sub-samples are
// {L0, R0, L1, R1} (phases 0, 1) and {L2, R2, L3, R3} (phases 2, 3); kPhaseA[k] and kPhaseB[k]
// weigh the delayed frame f_k (f_0 the newest) into them. Decimation weighs this frame's pairs by
// kPhaseA[3] / kPhaseB[3], the previous frame's by [2], then [1] and [0].
#define NUVQ_PAIR(a, b)                                                                                                \
    Float4 { kFir[a], kFir[a], kFir[b], kFir[b] }
const Float4 kPhaseA[4] = {NUVQ_PAIR(0, 1), NUVQ_PAIR(4, 5), NUVQ_PAIR(7, 6), NUVQ_PAIR(3, 2)};
const Float4 kPhaseB[4] = {NUVQ_PAIR(2, 3), NUVQ_PAIR(6, 7), NUVQ_PAIR(5, 4), NUVQ_PAIR(1, 0)};
#undef NUVQ_PAIR

// The effect's processing, in two parts per chunk of frames. Detect runs the side-chain filter and
// the detector over the chunk's clipped inputs ahead of the common frame and keeps each frame's
// target gain and side-chain output; Wet, the effect step of the common frame, then applies them.
// Split this way the detector's long chain of table look-ups overlaps from frame to frame instead
// of holding up each frame's output. The audio-owned state is held here for the block and written
// back by Store; coefficients are read from the record as the frames use them, since queued
// parameter stores land between frames (never inside a chunk).
}  // namespace

struct CFx200Dsp::Stage
{
    static constexpr int32_t kChunk = 64;
    static constexpr bool kDelayedDry = true;
    static_assert(kMaxLookaheadFrames + kOversamplingDelay + kChunk <= CFx200Dsp::kGainRingFrames,
        "the gain and side-chain rings keep a chunk's new frames apart from the longest wait");

    CFx200Record& r;
    const float* logTable;
    const float* gainTable;
    float* ring;
    float* gains;  // the detector's target gains, {left, right} per frame
    float* sides;  // the side-chain outputs, {left, right} per frame, addressed as the gains
    CFx200Dsp::DryLine& dry;
    float& smootherCurrent;
    const float& smootherCoef;
    const float& smootherIncrement;
    const Float4 bias;

    Float4 x1, x2, y1, y2, held, level, z0;
    Float4 pending1, pending2, pending3;
    float outGain;
    uint32_t counter;
    uint32_t sideDelay;  // the wet delay: only a rate change moves it, never while a block runs

    explicit Stage(CFx200Dsp& fx)
        : r(*fx.Rec()), logTable(fx.m_pLogTable), gainTable(fx.m_pGainTable), ring(fx.Ring()), gains(fx.GainRing()),
          sides(fx.SideRing()), dry(fx.Dry()), smootherCurrent(fx.m_pBlock->common.fxCurrent[0]),
          smootherCoef(fx.m_pBlock->common.fxCoef[0]), smootherIncrement(fx.m_pBlock->common.fxIncrement[0]),
          bias(Splat4(fx.Bias()))
    {
        x1 = LoadAligned4(r.scX1);
        x2 = LoadAligned4(r.scX2);
        y1 = LoadAligned4(r.scY1);
        y2 = LoadAligned4(r.scY2);
        held = LoadAligned4(r.heldPeak);
        level = LoadAligned4(r.level);
        z0 = LoadAligned4(r.subGain);
        pending1 = LoadAligned4(r.pending[0]);
        pending2 = LoadAligned4(r.pending[1]);
        pending3 = LoadAligned4(r.pending[2]);
        outGain = smootherCurrent;
        counter = r.writeCounter;
        sideDelay = WetDelayOf(r);
        if (r.sideRingReady == 0)
        {
            // Only the wet delay's frames behind the counter are read before the detector writes
            // them: zeroed here, at the rate in use, instead of the whole ring on every clear.
            for (uint32_t k = 1; k <= sideDelay; ++k)
                StoreLowPair(sides + 2 * ((counter - k) & kGainRingMask), Float4{});
            r.sideRingReady = 1;
        }
    }

    void Save()
    {
        StoreAligned4(r.scX1, x1);
        StoreAligned4(r.scX2, x2);
        StoreAligned4(r.scY1, y1);
        StoreAligned4(r.scY2, y2);
        StoreAligned4(r.heldPeak, held);
        StoreAligned4(r.level, level);
        StoreAligned4(r.subGain, z0);
        StoreAligned4(r.pending[0], pending1);
        StoreAligned4(r.pending[1], pending2);
        StoreAligned4(r.pending[2], pending3);
        smootherCurrent = outGain;
        r.writeCounter = counter;
    }

    // The dry signal as late as the compressed one; only a rate change moves it.
    uint32_t DryDelay() const { return WetDelayOf(r); }
    // The line's write position stays in the block: the hooks run once per piece in the settled
    // frame, and a register of the stage's own is worth more to its per-frame step.
    void DelayDry(float& dl, float& dr) { dry.Step(dry.write, DryDelay(), dl, dr); }
    void DelayDryPiece(float* dl, float* dr, int32_t n, bool heard)
    {
        dry.Piece(dry.write, DryDelay(), dl, dr, n, heard);
    }

    // The detector over n <= kChunk frames of host input, ahead of the frame: frame j's target
    // gain goes into the gain ring at its own counter, where Wet finds it the gain delay later,
    // and its side-chain output into the side-chain ring, where the monitor finds it the wet
    // delay later.
    // The clipped input is formed exactly as the common frame forms it, with the input-gain
    // smoother (g, c, a, t) stepped the same way (a step of a settled smoother leaves it
    // unchanged, so stepping always is exact).
    void BeginChunk(const float* inL, const float* inR, int32_t n, const dspframe::Smoothers& sm)
    {
        Detect(inL, inR, n, sm.gIn, sm.cIn, sm.aIn, sm.tIn);
    }

    void Detect(const float* inL, const float* inR, int32_t n, float g, float c, float a, float t)
    {
        const Float4 B = bias;
        for (int32_t j = 0; j < n; ++j)
        {
            // SanitizeInput and ClipUnit on both lanes: magnitudes below 2^-31 and non-finite
            // inputs read as 0; the gained input, finite then, is clipped to [-1, 1].
            g = dspframe::StepTowards(g, c, a, B[0], t);
            const Float4 raw = Float4{inL[j], inR[j], 0.0f, 0.0f};
            const Int4 magnitude = (Int4)raw & 0x7FFFFFFF;
            const Int4 keep = (magnitude > 0x2FFFFFFF) & (magnitude < 0x7F800000);
            const Float4 x = ClipUnit4(Splat4(g) * (Float4)((Int4)raw & keep));

            // Side-chain filter, flushed with the fine bias: the trigger monitor plays its output.
            // Near DC a band-pass or band-reject at a low corner and a high Q gives back all but a
            // few millionths of its state each sample, so it holds what the flush rounds off many
            // thousand times over; on the common bias's steps of 2^-30 that is a constant offset
            // of up to -61 dBFS once the input has stopped (20 Hz, Q 10, 192 kHz). On the fine
            // bias's steps it stays far below -120 dBFS, and the filter comes to rest.
            Float4 y = LoadAligned4(r.scB0) * x + LoadAligned4(r.scB1) * x1 + LoadAligned4(r.scB2) * x2 +
                LoadAligned4(r.scA1) * y1 + LoadAligned4(r.scA2) * y2;
            y = Flush4(y, Splat4(kFineStateBias));
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const uint32_t at = 2 * ((counter + static_cast<uint32_t>(j)) & kGainRingMask);
            StoreLowPair(sides + at, y);

            // Peak hold, detector input, attack and release.
            held = Flush4(Max4(Abs4(y), LoadAligned4(r.peakDecay) * held), B);
            const Float4 detect = Select4(LoadMask(r.peakMode), held, y * y);
            const Float4 d = detect - level;
            const Float4 rise = d * LoadAligned4(r.attackCoef);
            const Float4 fall = d * LoadAligned4(r.releaseCoef);  // the release coefficient is negative
            // The fine bias: with the common one the level moves in steps of 2^-30, and a release
            // whose fall per sample drops below half a step stops there. In RMS mode the level is
            // a power, so a long release would hold it near -43 dB and keep quiet material
            // compressed for good after a loud passage.
            level = Flush4(level + Max4(rise, Float4{}) - Max4(fall, Float4{}), Splat4(kFineStateBias));

            // Source: the shared level (in both channel lanes), or each channel's own.
            const Float4 weighted = level * LoadAligned4(r.sourceWeight);
            const Float4 shared = weighted + _mm_shuffle_ps(weighted, weighted, _MM_SHUFFLE(2, 3, 0, 1));
            const Float4 v =
                Min4(Max4(Select4(LoadMask(r.independent), level, shared), Splat4(kLevelFloor)), Splat4(1.0f));

            // Level in dB, then the soft-knee gain computer.
            const Float4 db = LevelToDb(v, logTable) * LoadAligned4(r.dbMultiplier);
            const Float4 hard = (db - LoadAligned4(r.threshold)) * LoadAligned4(r.oneMinusSlope);
            const Float4 k = db - LoadAligned4(r.kneeLow);
            const Float4 soft = (Float4)((Int4)(k * k * LoadAligned4(r.kneeCoef)) & (db > LoadAligned4(r.kneeLow)));
            const Float4 reduction = Select4(db > LoadAligned4(r.kneeHigh), hard, soft);
            StoreLowPair(gains + at, ReductionToGain(reduction, gainTable));
        }
    }

    // Inlined into the frame loop so that the state stays in registers across frames.
    __attribute__((always_inline)) inline void Wet(float& left, float& right)
    {
        const Float4 target = LoadLowPair(gains + 2 * ((counter - static_cast<uint32_t>(r.gainDelay)) & kGainRingMask));
        const Float4 side = LoadLowPair(sides + 2 * ((counter - sideDelay) & kGainRingMask));

        // Four sub-sample gains per channel, as the phase pairs {z1, z1, z2, z2} and {z3, z3, z4,
        // z4}. They stay above u > 0 (the table never reaches 0), so this recursion cannot fall
        // into the denormal range and is not flushed.
        const Float4 u = target * LoadAligned4(r.gainInputScale);
        const Float4 uu = _mm_movelh_ps(u, u);
        const Float4 gainA = LoadAligned4(r.gainPowerA) * z0 + LoadAligned4(r.gainSumA) * uu;
        const Float4 gainB = LoadAligned4(r.gainPowerB) * z0 + LoadAligned4(r.gainSumB) * uu;
        z0 = _mm_movehl_ps(gainB, gainB);

        // The output-gain smoother advances once per frame; the ring holds the gained input.
        outGain = outGain * smootherCoef + smootherIncrement - bias[0];
        StoreAligned4(ring + 4 * (counter & kRingMask), Splat4(outGain) * Float4{left, right, left, right});
        const uint32_t lag = counter - static_cast<uint32_t>(r.longestLookahead);
        ++counter;

        // Polyphase interpolation of the four delayed frames (newest first) to the two phase
        // pairs of both channels, each sub-sample scaled by its gain.
        const Float4 f0 = LoadAligned4(ring + 4 * ((lag - 0u) & kRingMask));
        const Float4 f1 = LoadAligned4(ring + 4 * ((lag - 1u) & kRingMask));
        const Float4 f2 = LoadAligned4(ring + 4 * ((lag - 2u) & kRingMask));
        const Float4 f3 = LoadAligned4(ring + 4 * ((lag - 3u) & kRingMask));
        const Float4 upA = (kPhaseA[0] * f0 + kPhaseA[1] * f1 + kPhaseA[2] * f2 + kPhaseA[3] * f3) * gainA;
        const Float4 upB = (kPhaseB[0] * f0 + kPhaseB[1] * f1 + kPhaseB[2] * f2 + kPhaseB[3] * f3) * gainB;

        // Decimation: this frame's sub-samples finish the output due now and add to the next
        // three.
        const Float4 now = upA * kPhaseA[3] + upB * kPhaseB[3] + pending1;
        pending1 = upA * kPhaseA[2] + upB * kPhaseB[2] + pending2;
        pending2 = upA * kPhaseA[1] + upB * kPhaseB[1] + pending3;
        pending3 = upA * kPhaseA[0] + upB * kPhaseB[0];
        const Float4 out = now + _mm_movehl_ps(now, now);

        const Float4 wet = Select4(LoadMask(r.monitorOff), out, side);
        left = wet[0];
        right = wet[1];
    }
};

// ---- Construction and state ------------------------------------------------------------------

CFx200Dsp::CFx200Dsp(StateBlock* block, int32_t queueCapacity) : Skeleton(block, queueCapacity)
{
    SetZModAmountUnits(kZModGainUnits);
    const CompressorTables& t = Tables();
    m_pLogTable = t.log;
    m_pGainTable = t.gain;
    ResetDerived();
}

float* CFx200Dsp::Ring() const { return EffectMemory<float>(kRingOffset); }
float* CFx200Dsp::GainRing() const { return EffectMemory<float>(kGainRingOffset); }
float* CFx200Dsp::SideRing() const { return EffectMemory<float>(kSideRingOffset); }
CFx200Dsp::DryLine& CFx200Dsp::Dry() const { return *EffectMemory<DryLine>(kDryOffset); }

void CFx200Dsp::ResetDerived()
{
    ResetOwnValues();
    m_fAttackPole = 0.0f;
}

// The 48 kHz rate constants; the rest of the record starts at zero.
void CFx200Dsp::InitRecord()
{
    CFx200Record& r = *Rec();
    r.peakDecay[0] = r.peakDecay[1] = static_cast<float>(kPeakDecay48k);
    SetGainSmoothing(r, kGainPole48k);
}

void CFx200Dsp::ClearRecordState()
{
    CFx200Record& r = *Rec();
    std::memset(Ring(), 0, kRingFrames * 4 * sizeof(float));
    std::memset(GainRing(), 0, kGainRingFrames * 2 * sizeof(float));
    r.sideRingReady = 0;
    for (int c = 0; c < 4; ++c)
    {
        r.scX1[c] = r.scX2[c] = r.scY1[c] = r.scY2[c] = 0.0f;
        r.heldPeak[c] = r.level[c] = r.subGain[c] = 0.0f;
    }
    std::memset(r.pending, 0, sizeof r.pending);
    Dry().Clear();
}

void CFx200Dsp::DeriveFromRate(float rate)
{
    CFx200Record& r = *Rec();
    r.peakDecay[0] = r.peakDecay[1] = FactorAtRate(kPeakDecay48k, rate);
    SetGainSmoothing(r, FactorAtRate(kGainPole48k, rate));
    // The wet delay may change: the frames the monitor reads next may never have been written.
    r.sideRingReady = 0;
    UpdateAttack(0);
    UpdateRelease(0);
    UpdateOutputGain(0);
    UpdateSidechainFilter(0);
}

// ---- Derived values --------------------------------------------------------------------------

void CFx200Dsp::UpdateOutputGain(int32_t sampleOffset)
{
    const float g = ZModGainDb(StoredPhysical(kOutputGain), ZModOffset(0, kZModGainDepthDb));
    const float linear =
        g == kZModGainFloorDb ? 0.0f : static_cast<float>(std::pow(10.0, static_cast<double>(g) * 0.05));
    QueueEffectSmootherTarget(0, linear, sampleOffset);
}

float CFx200Dsp::OneMinusSlope() const { return 1.0f - RatioCurve(StoredPhysical(kRatio)); }

void CFx200Dsp::UpdateKneeBounds(int32_t sampleOffset)
{
    CFx200Record& r = *Rec();
    const float threshold = StoredPhysical(kThreshold), halfKnee = StoredPhysical(kKneeWidth) * 0.5f;
    QueueStereoStore(sampleOffset, r.kneeLow, threshold - halfKnee);
    QueueStereoStore(sampleOffset, r.kneeHigh, threshold + halfKnee);
}

void CFx200Dsp::UpdateKneeCoefficient(int32_t sampleOffset)
{
    const float width = StoredPhysical(kKneeWidth);
    const float k = width > 0.0f ? OneMinusSlope() * 0.5f / width : 0.0f;
    QueueStereoStore(sampleOffset, Rec()->kneeCoef, k);
}

void CFx200Dsp::UpdateAttack(int32_t sampleOffset)
{
    m_fAttackPole = static_cast<float>(TimeConstantPole(StoredPhysical(kAttack), GetSampleRate()));
    QueueStereoStore(sampleOffset, Rec()->attackCoef, 1.0f - m_fAttackPole);
    UpdateLookahead(sampleOffset);
}

void CFx200Dsp::UpdateLookahead(int32_t sampleOffset)
{
    // The samples the attack smoothing needs to cover 99 % of a step: two attack times.
    double cap = static_cast<double>(GetSampleRate()) * kMaxLookaheadSeconds;
    if (!(cap < kMaxLookaheadFrames))
        cap = kMaxLookaheadFrames;  // very high rates, and NaN
    const double lnPole = std::log(static_cast<double>(m_fAttackPole));
    // A pole of 1 (or NaN) would divide by zero: such an attack needs the whole cap.
    double n = lnPole < 0.0 ? std::log(0.01) / lnPole : cap;
    if (!(n > 0.0))
        n = 0.0;
    if (n > cap)
        n = cap;
    const int32_t length = StoredStep(kLookahead) != 0 ? static_cast<int32_t>(n) : 0;
    const int32_t longest = static_cast<int32_t>(cap);
    CFx200Record& r = *Rec();
    ReserveEvents(3, sampleOffset);
    QueueIntStore(sampleOffset, &r.lookaheadLength, length);
    QueueIntStore(sampleOffset, &r.longestLookahead, longest);
    QueueIntStore(sampleOffset, &r.gainDelay, longest - length);
}

void CFx200Dsp::UpdateRelease(int32_t sampleOffset)
{
    QueueStereoStore(sampleOffset, Rec()->releaseCoef, -AttackReleaseCoef(StoredPhysical(kRelease), GetSampleRate()));
}

void CFx200Dsp::UpdateSidechainFilter(int32_t sampleOffset)
{
    FilterCoefs c{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (StoredStep(kSidechain) != 0)
    {
        const float fs = GetSampleRate();
        // Below Nyquist the first-order sections keep their pole inside the unit circle.
        const float f = ClampCorner(StoredPhysical(kSidechainFreq), fs);
        switch (StoredStep(kSidechainType))
        {
        case 0:
            CalcLowPassCoefs(f, c, fs);
            break;
        case 1:
            CalcBandPassCoefs(f, StoredPhysical(kSidechainQ), c, fs);
            break;
        case 2:
            CalcHighPassCoefs(f, c, fs);
            break;
        default:
            CalcNotchCoefs(f, StoredPhysical(kSidechainQ), c, fs);
            break;
        }
    }
    CFx200Record& r = *Rec();
    QueueStereoStore(sampleOffset, r.scB0, c.b0);
    QueueStereoStore(sampleOffset, r.scB1, c.b1);
    QueueStereoStore(sampleOffset, r.scB2, c.b2);
    QueueStereoStore(sampleOffset, r.scA1, c.a1);
    QueueStereoStore(sampleOffset, r.scA2, c.a2);
}

// ---- Parameters ------------------------------------------------------------------------------

void CFx200Dsp::OnOwnParam(int32_t index, float e, int32_t sampleOffset)
{
    CFx200Record& r = *Rec();
    switch (index)
    {
    case kEnvelopeSource:
    {
        const int s = static_cast<int>(e);
        QueueFloatStore(sampleOffset, &r.sourceWeight[0], s == 2 ? 0.0f : s == 1 ? 1.0f : 0.5f);
        QueueFloatStore(sampleOffset, &r.sourceWeight[1], s == 1 ? 0.0f : s == 2 ? 1.0f : 0.5f);
        QueueStereoStore(sampleOffset, r.independent, s == 3 ? -1 : 0);
        break;
    }
    case kEnvelopeDetect:
    {
        const bool peak = e != 0.0f;
        QueueStereoStore(sampleOffset, r.peakMode, peak ? -1 : 0);
        QueueStereoStore(sampleOffset, r.dbMultiplier, peak ? 2.0f : 1.0f);
        break;
    }
    case kRatio:
        QueueStereoStore(sampleOffset, r.oneMinusSlope, OneMinusSlope());
        UpdateKneeCoefficient(sampleOffset);
        break;
    case kThreshold:
        QueueStereoStore(sampleOffset, r.threshold, e);
        UpdateKneeBounds(sampleOffset);
        break;
    case kKneeWidth:
        UpdateKneeBounds(sampleOffset);
        UpdateKneeCoefficient(sampleOffset);
        break;
    case kAttack:
        UpdateAttack(sampleOffset);
        break;
    case kRelease:
        UpdateRelease(sampleOffset);
        break;
    case kLookahead:
        UpdateLookahead(sampleOffset);
        break;
    case kSidechain:
    case kSidechainType:
    case kSidechainFreq:
    case kSidechainQ:
        UpdateSidechainFilter(sampleOffset);
        break;
    case kTriggerMonitor:
        QueueStereoStore(sampleOffset, r.monitorOff, e != 0.0f ? 0 : -1);
        break;
    case kOutputGain:
        UpdateOutputGain(sampleOffset);
        break;
    default:
        break;
    }
}

void CFx200Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == ZModAmountParam(0))
        FormatZModGainAmount(value, text);
    else
        CR4417FxDsp::GetParameterDisplay(index, text, value);
}

void CFx200Dsp::FormatOwnParam(int32_t index, float e, float, char* text)
{
    switch (index)
    {
    case kRatio:
        FormatRatio(RatioCurve(e), text);
        break;
    case kOutputGain:
        if (e == kZModGainFloorDb)
            CopyDspText(text, "-oo  ");
        else
            FormatSign2d2(e, text);
        break;
    default:
        break;
    }
}

// ---- Accessors -------------------------------------------------------------------------------

int32_t CFx200Dsp::GetLookaheadLength() const { return LoadRelaxed(Rec()->lookaheadLength); }

int32_t CFx200Dsp::GetWetDelay() const { return static_cast<int32_t>(WetDelayOf(*Rec())); }

bool CFx200Dsp::IsTriggerMonitorOn() const { return LoadRelaxed(Rec()->monitorOff[0]) == 0; }

template class CR4417FxEffect<CFx200Dsp, CFx200Record>;
