#pragma once
// CR4417FxDsp: the base of the twenty effect classes. It works on a StateBlock the plug-in hands
// it and implements what every effect shares: the common parameters 0-6 and 16-30, their
// smoothing, the peak meters, the parameter-event queue, the common texts, and the per-sample
// frame into which each effect inserts its own processing (RunFrame).
//
// Threading: every operation runs on the thread holding the plug-in's instance mutex (the audio
// thread for processing, the host's UI thread for parameters and rate), the meters included: the
// editor's idle pass reads them under a try-lock of that mutex. The audio operations allocate
// nothing and call no host callback.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dsp/EffectParams.h"
#include "dsp/StateBlock.h"
#include "dsp/common/DspBlocks.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"
#include "dsp/common/Float4.h"
#include "dsp/common/Smoother.h"

constexpr int kNumGainSteps = 55;

// Linear gains of the Input Gain and Output Gain steps; step 0 is silence, step 42 is 0 dB.
extern const float GainStepTable[kNumGainSteps];
// Long ZMod source names, as the displays show them.
extern const char* const ZModSourceNames[kNumZModSources];

class CR4417FxDsp
{
public:
    CR4417FxDsp(StateBlock* block, int32_t queueCapacity);
    virtual ~CR4417FxDsp();

    CR4417FxDsp(const CR4417FxDsp&) = delete;
    CR4417FxDsp& operator=(const CR4417FxDsp&) = delete;

    // Audio thread. Process adds into the outputs, ProcessReplacing writes them.
    virtual void Process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void ProcessReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    // Instance mutex held, any thread. Returns the value the plug-in stores in its edit buffer
    // (possibly quantised). An own parameter is clamped to 0..1 (NaN refused: it keeps its
    // value), quantised and stored from its row, then handed to OnOwnParam in the row's own unit;
    // a change of a ZMod slot's source, amount or value is handed to OnZModChanged.
    virtual float SetParameter(int32_t index, float value, int32_t sampleOffset);
    virtual float GetParameter(int32_t index);
    virtual float GetParameterDefault(int32_t index);
    // Instance mutex held, any thread. Texts: at most kDspTextSize bytes, terminator included.
    virtual void GetParameterLabel(int32_t index, char* text);
    virtual void GetParameterDisplay(int32_t index, char* text, float value);
    virtual void GetParameterName(int32_t index, char* text);
    virtual bool String2Parameter(int32_t index, const char* text);
    virtual void SetTempo(float bpm, int32_t sampleOffset);

    // Editor's idle pass, under a try-lock of the instance mutex.
    virtual float GetInputMeter(int32_t channel);
    virtual float GetOutputMeter(int32_t channel);
    // Audio thread, start of every block: zero the peaks read since.
    virtual void ClearReadMeters();
    virtual void ResetMeters();

    // Instance mutex held, audio thread or a host thread; allocate nothing.
    virtual void UpdateMix(int32_t sampleOffset);
    virtual void UpdateZModValue(int32_t slot);
    virtual void UpdateDryWetZModValue();

    // Instance mutex held, host thread or the audio thread (effect change); allocate nothing.
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t size);
    virtual void ClearState();
    virtual void Reinitialise();
    virtual void ResetEventQueue();
    virtual float DisplayTransform(float value) { return value; }
    virtual void AttachStateBlock(StateBlock* block);

    // The parameter-event queue: a store at once for offset <= 0, else just before that frame.
    void QueueFloatStore(int32_t sampleOffset, float* target, float value);
    void QueueIntStore(int32_t sampleOffset, int32_t* target, int32_t value);
    // One value for both channels' words, queued at the same offset.
    void QueueFloatStoreBoth(int32_t sampleOffset, float (&target)[2], float value)
    {
        QueueFloatStore(sampleOffset, &target[0], value);
        QueueFloatStore(sampleOffset, &target[1], value);
    }
    void FlushEventQueue();
    // Stores that must land together at `sampleOffset` (a filter section's coefficients): when
    // `count` more would not fit, the queue is flushed first, so that a full queue never applies
    // a part of them ahead of the rest.
    void ReserveEvents(int32_t count, int32_t sampleOffset)
    {
        if (sampleOffset > 0 && m_nEventCount + count > m_nQueueCapacity)
            FlushEventQueue();
    }
    int32_t GetQueuedEventCount() const { return m_nEventCount - m_nNextEvent; }

    static StateBlock* AllocStateBlock();
    static void FreeStateBlock(StateBlock* block);

    StateBlock* GetStateBlock() const { return m_pBlock; }

    // Non-finite samples the frame's clip masked since the last reset: those the effect's stage
    // produced (its wet output, and its own mix where the dry input it was given was finite),
    // and, apart, those the host delivered as input. A sound effect never adds to the first.
    // Audio thread (or any thread holding the instance mutex).
    // The count is an instrument of the test builds (NUVQ_COUNT_MASKED, set with the
    // sanitizers): the same frame code, with the tally compiled in. In the plug-in and the
    // benchmark it is left out, since nothing there reads it and it cost up to 20 % of the
    // cheapest effects; both counts then stay 0.
    uint32_t GetMaskedNonFiniteCount() const { return m_nMaskedEffect; }
    uint32_t GetMaskedNonFiniteInputCount() const { return m_nMaskedInput; }
    void ResetMaskedNonFiniteCounts()
    {
        m_nMaskedEffect = 0;
        m_nMaskedInput = 0;
    }
    float GetSampleRate() const { return m_pBlock->common.sampleRate; }
    // Audio thread, instance mutex held: a block of host input that another effect plays while
    // this one waits to fade in after an effect change. An effect whose dry path and bypass take
    // the input late (GetWetDelay) keeps it, so that its fade-in starts from the input as late as
    // it goes on to play it instead of from an empty line; the others ignore it.
    virtual void FeedDryPath(float** inputs, int32_t frames)
    {
        (void)inputs;
        (void)frames;
    }
    // The frames by which the effect's wet path lags its input, at the settings now applied; the
    // frame's mix delays the dry path and the bypass by as many (a stage with kDelayedDry). 0 for
    // most effects.
    // The host is not told of it. Instance mutex held.
    virtual int32_t GetWetDelay() const { return 0; }

    // "Center", or "R%4.2f" / "L%4.2f" of the transformed value.
    void FormatPan(float value, char* text);

    // The row of own parameter `index`, or null outside the effect's table. The editor's panels
    // read the rows the effect stores and formats from.
    const EffectParamDesc* GetParamDesc(int32_t index) const { return OwnRow(index); }
    int32_t GetNumOwnParams() const { return m_nOwnParams; }

protected:
    // A one-pole smoother step: current := current x c + increment - B.
    static float SmoothStep(float current, float coef, float increment, float bias)
    {
        return SmootherStepFor<SmootherBias::kSubtracted>(current, coef, increment, bias);
    }
    // Build an increment for a smoother whose step subtracts the bias.
    float SmootherIncrement(float coef, float target) const
    {
        return SmootherIncrementFor(SmootherBias::kSubtracted, coef, target, m_pBlock->constants.bias[0]);
    }
    // Queue a new target for effect smoother `slot` (0-3 of the StateBlock's effect smoothers).
    // Its audio-loop step is SmootherStepFor<bias>(current, coef, increment, B): SmoothStep for
    // the default kind.
    void QueueEffectSmootherTarget(
        int slot, float target, int32_t sampleOffset, SmootherBias bias = SmootherBias::kSubtracted)
    {
        StateBlockCommon& cm = m_pBlock->common;
        QueueFloatStore(sampleOffset, &cm.fxIncrement[slot],
            SmootherIncrementFor(bias, cm.fxCoef[slot], target, m_pBlock->constants.bias[0]));
    }
    float Bias() const { return m_pBlock->constants.bias[0]; }

    // True when effect smoothers 0 to count - 1, stepped the given way, rest on their fixed points
    // for the whole coming block: no queued store targets their increments (it would move them
    // mid-block), and a step leaves every bit of them unchanged (-0 and +0 count as different).
    // An effect then runs a stage that leaves their steps out.
    bool EffectSmoothersSettled(int count, SmootherBias bias) const;

    // The offset ZMod slot `slot` adds to its target: its amount spans -depth..+depth, times
    // `scale` (the target's own unit), times the slot's bipolar value.
    float ZModOffset(int slot, float depth, float scale = 1.0f) const
    {
        const StateBlockCommon& cm = m_pBlock->common;
        return DenormalizeRange(cm.zmodAmount[slot], -depth, depth) * scale * cm.zmodBipolar[slot];
    }

    // The same value into both lanes of a {left, right} pair, left first.
    void QueueStereoStore(int32_t sampleOffset, float* pair, float value)
    {
        QueueFloatStore(sampleOffset, &pair[0], value);
        QueueFloatStore(sampleOffset, &pair[1], value);
    }
    void QueueStereoStore(int32_t sampleOffset, int32_t* pair, int32_t value)
    {
        QueueIntStore(sampleOffset, &pair[0], value);
        QueueIntStore(sampleOffset, &pair[1], value);
    }

    // The hooks of the parameter rows, called from SetParameter / GetParameterDisplay: instance
    // mutex held, any thread (the audio thread for MIDI-driven ZMod); allocate nothing, call no
    // host callback. OnOwnParam gets an own parameter's value in its row's unit
    // (the physical value, the step, or 0 / 1 for a switch) after it is stored; it derives
    // coefficients and smoother targets and queues them at `sampleOffset`.
    virtual void OnOwnParam(int32_t index, float physical, int32_t sampleOffset);
    // A ZMod slot's source, amount or value changed: by default each row that names the slot as
    // its target is handed to OnOwnParam again with its stored value, so the target moves.
    virtual void OnZModChanged(int slot, int32_t sampleOffset);
    // The text of an own parameter whose row says ParamText::kCustom.
    virtual void FormatOwnParam(int32_t index, float physical, float value, char* text);
    // The value in the row's unit that a stored normalised value gives.
    static float PhysicalOf(const EffectParamDesc& row, float value);
    // The value the plug-in stores for a clamped normalised value: the value itself, 0 / 1 for a
    // switch, the quantised step for a stepped row.
    static float StoredOf(const EffectParamDesc& row, float value);

    // Effects describe their own parameters 32.. with a table; these serve names, units, defaults
    // and the stored values from it and answer 0 / an empty text past its end.
    void SetOwnParamTable(const EffectParamDesc* table, int32_t count)
    {
        m_pOwnParams = table;
        m_nOwnParams = count;
        ResetOwnValues();
    }
    const EffectParamDesc* OwnRow(int32_t index) const;

    // The normalised value of own parameter `index` (an index of the table) as the last accepted
    // SetParameter left it, which GetParameter answers.
    float& OwnValue(int32_t index) { return m_afOwnValue[index - kFirstEffectParam]; }
    float OwnValue(int32_t index) const { return m_afOwnValue[index - kFirstEffectParam]; }
    // Own parameter `index`'s stored value in its row's unit: what OnOwnParam was last handed.
    float StoredPhysical(int32_t index) const
    {
        return PhysicalOf(m_pOwnParams[index - kFirstEffectParam], OwnValue(index));
    }
    // A stepped own row's stored step.
    int32_t StoredStep(int32_t index) const { return static_cast<int32_t>(StoredPhysical(index)); }
    // Every own value back to its table default; with clampDefaults held to 0..1, for a table
    // whose default lies outside the range on purpose (it then reads as the end the effect uses).
    void ResetOwnValues(bool clampDefaults = false);

    // Names of the ZMod targets of slots 0-3 (null for an unused slot): the value parameters
    // 18, 22, 26 and 30 of a used slot are shown as "ZMod:" + target.
    void SetZModTargetNames(const char* const names[kNumZModSlots])
    {
        for (int i = 0; i < kNumZModSlots; ++i)
            m_apZModTarget[i] = names ? names[i] : nullptr;
    }
    void SetEffectTable(const EffectTable& table)
    {
        SetOwnParamTable(table.rows, table.count);
        SetZModTargetNames(table.zmodTargets);
    }
    // Units of the ZMod amounts of slots 0-3 (null: none): the amount parameters 17, 21, 25 and
    // 29 of a slot whose amount is a depth in its target's unit show it as their label.
    void SetZModAmountUnits(const char* const units[kNumZModSlots])
    {
        for (int i = 0; i < kNumZModSlots; ++i)
            m_apZModAmountUnit[i] = units[i];
    }

    // The effect's own record at the start of the StateBlock's effect area; its delay memory
    // follows it. Re-read after AttachStateBlock: the block may have changed.
    template <class Record>
    Record* EffectRecord() const
    {
        static_assert(sizeof(Record) <= kStateBlockEffectAreaSize, "the record fits the effect area");
        return reinterpret_cast<Record*>(m_pBlock->effectArea);
    }

    // The effect's memory `offset` bytes into the effect area (its rings, behind its record).
    // Looked up on each use rather than cached: AttachStateBlock may change the block.
    template <class T>
    T* EffectMemory(size_t offset) const
    {
        return reinterpret_cast<T*>(m_pBlock->effectArea + offset);
    }

    // The per-sample frame. Stage supplies `void Wet(float& l, float& r)`, turning the clipped
    // input C into the effect's output W in place; a stage that forms its own dry/wet sum sets
    // `static constexpr bool kOwnMix = true` and supplies
    // `void Mix(float dl, float dr, float wl, float wr, float m, float& yl, float& yr)`.
    template <bool kReplacing, class Stage>
    void RunFrame(float** inputs, float** outputs, int32_t frames, Stage& stage);

    void ApplyDueEvents(int32_t frame);

    StateBlock* m_pBlock;
    // The block this object allocated itself, if any. Kept apart from m_pBlock: after
    // AttachStateBlock the object works on another block but still frees its own.
    StateBlock* m_pOwnedBlock;
    DspEvent* m_pEvents;
    int32_t m_nNextEvent;
    int32_t m_nEventCount;
    int32_t m_nQueueCapacity;

private:
    float SetOwnParameter(int32_t index, float value, int32_t sampleOffset);
    void FormatOwnRow(int32_t index, const EffectParamDesc& row, float value, char* text);

    const EffectParamDesc* m_pOwnParams = nullptr;
    int32_t m_nOwnParams = 0;
    float m_afOwnValue[kNumParams - kFirstEffectParam] = {};
    const char* m_apZModTarget[kNumZModSlots] = {};
    const char* m_apZModAmountUnit[kNumZModSlots] = {};
    uint32_t m_nMaskedEffect = 0;
    uint32_t m_nMaskedInput = 0;
};

namespace dspframe
{
// The input guard and the clip live in dsp/common (DspBlocks.h), once for every width.
using ::ClipUnit;
using ::SanitizeInput;

// 1 for NaN and the infinities, else 0: the exponent field all ones, tested on the bits so the
// count adds no branch to the frame.
inline uint32_t NonFinite(float x)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    return (bits << 1) >= 0xFF000000u ? 1u : 0u;
}

inline float Magnitude(float x) { return std::fabs(x); }

// The larger of a new magnitude and a held peak; a NaN magnitude keeps the peak.
inline float PeakOf(float magnitude, float peak)
{
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(magnitude), _mm_set_ss(peak)));
}

// A stage flag's value (or whether the stage declares a member); false when the stage does not
// declare it.
#define NUVQ_STAGE_FLAG(Name, declared, valueOf)                                                                       \
    template <class Stage, class = void>                                                                               \
    struct Name : std::false_type                                                                                      \
    {                                                                                                                  \
    };                                                                                                                 \
    template <class Stage>                                                                                             \
    struct Name<Stage, std::void_t<decltype(declared)>> : std::bool_constant<valueOf>                                  \
    {                                                                                                                  \
    }

// A stage that works ahead over chunks of frames (a detector, say) sets `static constexpr int32_t
// kChunk` and supplies `void BeginChunk(const float* inL, const float* inR, int32_t n,
// const Smoothers& sm)`, called with the host inputs of the next n <= kChunk frames before any of
// them is processed (and before any output of them is written, so aliased buffers are safe).
NUVQ_STAGE_FLAG(HasChunks, Stage::kChunk, true);

// A stage whose step is one long chain of latency sets `static constexpr bool kFrameByFrame =
// true`: the settled frame then runs around it frame by frame, where the frame's work fills the
// chain's idle cycles, instead of in separate passes (SettledRun).
NUVQ_STAGE_FLAG(FrameByFrame, Stage::kFrameByFrame, Stage::kFrameByFrame);

// A stage with its own mix whose sum is wet x m + dryGain x dry, with a dry gain that holds for
// the whole run, sets `static constexpr bool kSteadyDryGain` true (for the stage forms where it
// holds) and supplies `float DryGain() const`. The frame's bulk output pass then forms that sum
// itself, four frames at a time: it is the frame's own mix with dryGain for 1 - m, the same two
// products added (addition and multiplication commute bit for bit).
NUVQ_STAGE_FLAG(HasSteadyDryGain, Stage::kSteadyDryGain, Stage::kSteadyDryGain);

// A stage whose step is cheaper on lanes of frames sets `static constexpr bool kWholePieces =
// true` and supplies `void WetPiece(float* l, float* r, int32_t n)`: the settled run then hands it
// each piece's n stage inputs at once, to be replaced by its outputs in place. The buffers are
// 16-byte aligned and hold whole groups of four frames, zeros past n.
NUVQ_STAGE_FLAG(WholePieces, Stage::kWholePieces, Stage::kWholePieces);

// A stage whose wet path lags its input sets `static constexpr bool kDelayedDry = true` and
// supplies `void DelayDry(float& xl, float& xr)` (one frame) and `void DelayDryPiece(float* xl,
// float* xr, int32_t n, bool heard)` (n <= kSettledPiece frames in place): the frame hands it the
// guarded input and gets it back as many frames late as the wet signal (DryDelay.h); the input
// gain then makes the dry signal of the mix, and the bypass takes the delayed input as it is. So
// Dry/Wet below 100 % does not comb-filter and Bypass fades between two signals in step. `heard`
// is false while the settled frame gives neither the dry signal nor the bypass a share (Dry/Wet
// 100 %, bypass off): their products with 0 are then the same whatever is handed back, and the
// stage need not read the line.
NUVQ_STAGE_FLAG(HasDryDelay, Stage::kDelayedDry, Stage::kDelayedDry);

// A stage that forms its own dry/wet sum sets `static constexpr bool kOwnMix = true` (see RunFrame).
NUVQ_STAGE_FLAG(HasOwnMix, Stage::kOwnMix, Stage::kOwnMix);

// Whether a stage declares a member the frame calls only under a flag.
NUVQ_STAGE_FLAG(DeclaresBeginChunk, &Stage::BeginChunk, true);
NUVQ_STAGE_FLAG(DeclaresWetPiece, &Stage::WetPiece, true);
NUVQ_STAGE_FLAG(DeclaresDelayDry, &Stage::DelayDry, true);
NUVQ_STAGE_FLAG(DeclaresMix, &Stage::Mix, true);
#undef NUVQ_STAGE_FLAG

// A stage's members and flags agree: the frame calls BeginChunk, WetPiece, DelayDry and Mix only
// under their flags, so a member declared without its flag would be left out without a word (a
// stage with a Mix but no kOwnMix would silently get the frame's own mix), and a flag without its
// member, or a steady dry gain without an own mix, is a stage that does not say what it means.
template <class Stage>
struct StageFlagsAgree
{
    static constexpr bool kChunks = DeclaresBeginChunk<Stage>::value == HasChunks<Stage>::value;
    static constexpr bool kPieces = DeclaresWetPiece<Stage>::value == WholePieces<Stage>::value;
    static constexpr bool kDryDelay = DeclaresDelayDry<Stage>::value == HasDryDelay<Stage>::value;
    static constexpr bool kMix = DeclaresMix<Stage>::value == HasOwnMix<Stage>::value;
    static constexpr bool kSteadyDry = !HasSteadyDryGain<Stage>::value || HasOwnMix<Stage>::value;
    static constexpr bool value = kChunks && kPieces && kDryDelay && kMix && kSteadyDry;
};
}  // namespace dspframe

namespace dspframe
{
// The four common smoothers' running values, step terms and targets.
struct Smoothers
{
    float gIn, cIn, aIn, tIn;
    float byp, cByp, aByp, tByp;
    float mix, cMix, aMix, tMix;
    float gOut, cOut, aOut, tOut;
};

// Within this distance a common smoother takes its target. The step current x c + increment - B
// stalls where the rounding of the bias stops it, up to about 7e-5 short of the target at
// 192 kHz; left there, full wet would still pass a trace of the dry signal and bypass a trace of
// the processed one. The last step is below -78 dB and inaudible.
constexpr float kSmootherSnap = 0x1p-13f;

inline float StepTowards(float current, float coef, float increment, float bias, float target)
{
    const float next = SmootherStepFor<SmootherBias::kSubtracted>(current, coef, increment, bias);
    const float distance = next - target;
    return (distance > -kSmootherSnap && distance < kSmootherSnap) ? target : next;
}

struct Peaks
{
    float inL, inR, outL, outR;
};

// Running counts of masked non-finite samples, kept in registers for a block.
struct Masked
{
    uint32_t effect, input;
};

#ifdef NUVQ_COUNT_MASKED
constexpr bool kCountMasked = true;
#else
constexpr bool kCountMasked = false;
#endif

// One frame of the common frame around the effect's stage. kSettled: every smoother sits on its
// fixed point (a step leaves it unchanged), so the steps can be skipped without changing a bit.
template <bool kReplacing, bool kSettled, class Stage>
inline void FrameStep(Smoothers& sm, Peaks& pk, Masked& nf, float B, const float* inL, const float* inR, float* outL,
    float* outR, int32_t i, Stage& stage)
{
    // Both inputs are read before anything is written: outputs may alias inputs.
    const float hl = inL[i], hr = inR[i];
    if constexpr (kCountMasked)
        nf.input += NonFinite(hl) + NonFinite(hr);
    const float xl = SanitizeInput(hl);
    const float xr = SanitizeInput(hr);

    if constexpr (!kSettled)
    {
        sm.gIn = StepTowards(sm.gIn, sm.cIn, sm.aIn, B, sm.tIn);
        sm.byp = StepTowards(sm.byp, sm.cByp, sm.aByp, B, sm.tByp);
        sm.mix = StepTowards(sm.mix, sm.cMix, sm.aMix, B, sm.tMix);
        sm.gOut = StepTowards(sm.gOut, sm.cOut, sm.aOut, B, sm.tOut);
    }

    float dl = sm.gIn * xl;
    float dr = sm.gIn * xr;
    const float adl = Magnitude(dl), adr = Magnitude(dr);
    pk.inL = PeakOf(adl, pk.inL);
    pk.inR = PeakOf(adr, pk.inR);

    float wl = ClipUnit(dl);
    float wr = ClipUnit(dr);
    stage.Wet(wl, wr);
    // The input the bypass fades to, as late as the wet signal where that lags.
    float bl = xl, br = xr;
    if constexpr (HasDryDelay<Stage>::value)
    {
        stage.DelayDry(bl, br);
        dl = KeepFinite(sm.gIn * bl);
        dr = KeepFinite(sm.gIn * br);
    }
    if constexpr (kCountMasked)
        nf.effect += NonFinite(wl) + NonFinite(wr);

    float yl, yr;
    if constexpr (HasOwnMix<Stage>::value)
    {
        stage.Mix(dl, dr, wl, wr, sm.mix, yl, yr);
        // A finite input times the largest input gain can overflow; that dry term is the host's
        // doing, not the stage's.
        if constexpr (kCountMasked)
            nf.effect += (NonFinite(yl) > NonFinite(dl) ? 1u : 0u) + (NonFinite(yr) > NonFinite(dr) ? 1u : 0u);
    }
    else
    {
        yl = (1.0f - sm.mix) * dl + sm.mix * wl;
        yr = (1.0f - sm.mix) * dr + sm.mix * wr;
    }
    yl = yl * sm.gOut;
    yr = yr * sm.gOut;

    const float ayl = Magnitude(yl), ayr = Magnitude(yr);
    pk.outL = PeakOf(ayl, pk.outL);
    pk.outR = PeakOf(ayr, pk.outR);

    yl = ClipUnit(yl);
    yr = ClipUnit(yr);

    float ol = (1.0f - sm.byp) * yl + sm.byp * bl;
    float orr = (1.0f - sm.byp) * yr + sm.byp * br;
    ol = Flush(ol, B);
    orr = Flush(orr, B);

    if constexpr (kReplacing)
    {
        outL[i] = ol;
        outR[i] = orr;
    }
    else
    {
        outL[i] += ol;
        outR[i] += orr;
    }
}

// Frames p[0..n) of a channel, four at most, zeros after them (a zero moves no peak); and the
// same n frames back.
inline Float4 LoadFrames(const float* p, int32_t n)
{
    if (n >= 4)
        return Load4(p);
    float v[4] = {};
    __builtin_memcpy(v, p, sizeof(float) * static_cast<size_t>(n));
    return Load4(v);
}
inline void StoreFrames(float* p, Float4 v, int32_t n)
{
    if (n >= 4)
    {
        Store4(p, v);
        return;
    }
    float t[4];
    Store4(t, v);
    __builtin_memcpy(p, t, sizeof(float) * static_cast<size_t>(n));
}
inline float MaxOfLanes(Float4 v)
{
    const Float4 m = Max4(v, HighPair(v));
    return Lane0(Max4(m, Float4{Lane1(m), 0.0f, 0.0f, 0.0f}));
}
inline uint32_t NonFiniteLanes(Float4 v)
{
    return NonFinite(v[0]) + NonFinite(v[1]) + NonFinite(v[2]) + NonFinite(v[3]);
}
// Lanes where a mix made a non-finite value of a finite dry one: the stage's doing.
inline uint32_t NonFiniteMixLanes(Float4 y, Float4 dry)
{
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k)
        n += NonFinite(y[k]) > NonFinite(dry[k]) ? 1u : 0u;
    return n;
}

// Frames [begin, end) of the frame while every smoother rests on its fixed point, piece by
// piece in three passes: the input side (guard, input gain, input meters, clip) four frames of a
// channel at a time, the stage frame by frame on the buffered values (or on the whole piece at
// once, WholePieces), then the output side (mix, a steady own mix too, output gain, output
// meters, clip, bypass, flush) four frames at a time again. Each frame computes what FrameStep computes, lane by lane, and a peak is the same
// maximum in any order, so output and meters are those of FrameStep to the bit. A piece's inputs are all read before
// any of its outputs is written: outputs may alias inputs.
template <bool kReplacing, class Stage>
inline void SettledRun(const Smoothers& sm, Peaks& pk, Masked& nf, float B, const float* const in[2],
    float* const out[2], int32_t begin, int32_t end, Stage& stage)
{
    alignas(16) float x[2][kSettledPiece];  // the guarded inputs, for the bypass (delayed, where the dry path is)
    alignas(16) float d[2][kSettledPiece];  // the dry signal after the input gain
    alignas(16) float w[2][kSettledPiece];  // the stage's input, then its output or own mix
    const Float4 gIn = Splat4(sm.gIn), gOut = Splat4(sm.gOut), bias = Splat4(B);
    constexpr bool kSteadyMix = HasSteadyDryGain<Stage>::value;
    constexpr bool kStageMix = HasOwnMix<Stage>::value && !kSteadyMix;
    const Float4 mix = Splat4(sm.mix);
    Float4 dryShare = Splat4(1.0f - sm.mix);
    if constexpr (kSteadyMix)
        dryShare = Splat4(stage.DryGain());
    const Float4 byp = Splat4(sm.byp), through = Splat4(1.0f - sm.byp);
    Float4 peakIn[2] = {Splat4(pk.inL), Splat4(pk.inR)};
    Float4 peakOut[2] = {Splat4(pk.outL), Splat4(pk.outR)};

    for (int32_t p = begin; p < end; p += kSettledPiece)
    {
        const int32_t n = end - p < kSettledPiece ? end - p : kSettledPiece;
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t j = 0; j < n; j += 4)
            {
                const Float4 h = LoadFrames(in[ch] + p + j, n - j);
                if constexpr (kCountMasked)
                    nf.input += NonFiniteLanes(h);
                const Float4 xv = SanitizeInput4(h);
                const Float4 dv = gIn * xv;
                peakIn[ch] = Max4(Abs4(dv), peakIn[ch]);
                StoreAligned4(x[ch] + j, xv);
                if constexpr (!HasDryDelay<Stage>::value)
                    StoreAligned4(d[ch] + j, dv);
                StoreAligned4(w[ch] + j, ClipUnit4(dv));
            }

        if constexpr (HasDryDelay<Stage>::value)
        {
            // The dry signal is the delayed input times the input gain; unheard, it is the
            // undelayed one, which a share of 0 leaves out all the same.
            stage.DelayDryPiece(x[0], x[1], n, kStageMix || dryShare[0] != 0.0f || byp[0] != 0.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int32_t j = 0; j < n; j += 4)
                    StoreAligned4(d[ch] + j, KeepFinite4(gIn * LoadAligned4(x[ch] + j)));
        }

        if constexpr (WholePieces<Stage>::value)
        {
            stage.WetPiece(w[0], w[1], n);
            if constexpr (kCountMasked)
                for (int32_t j = 0; j < n; ++j)
                    nf.effect += NonFinite(w[0][j]) + NonFinite(w[1][j]);
        }
        else
        {
            for (int32_t j = 0; j < n; ++j)
            {
                float wl = w[0][j], wr = w[1][j];
                stage.Wet(wl, wr);
                if constexpr (kCountMasked)
                    nf.effect += NonFinite(wl) + NonFinite(wr);
                if constexpr (kStageMix)
                {
                    const float dl = d[0][j], dr = d[1][j];
                    stage.Mix(dl, dr, wl, wr, sm.mix, wl, wr);
                    if constexpr (kCountMasked)
                        nf.effect +=
                            (NonFinite(wl) > NonFinite(dl) ? 1u : 0u) + (NonFinite(wr) > NonFinite(dr) ? 1u : 0u);
                }
                w[0][j] = wl;
                w[1][j] = wr;
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int32_t j = 0; j < n; j += 4)
            {
                Float4 y = LoadAligned4(w[ch] + j);
                if constexpr (!kStageMix)
                {
                    const Float4 dv = LoadAligned4(d[ch] + j);
                    y = dryShare * dv + mix * y;
                    if constexpr (kCountMasked && kSteadyMix)
                        nf.effect += NonFiniteMixLanes(y, dv);
                }
                y = y * gOut;
                peakOut[ch] = Max4(Abs4(y), peakOut[ch]);
                Float4 o = Flush4(through * ClipUnit4(y) + byp * LoadAligned4(x[ch] + j), bias);
                if constexpr (!kReplacing)
                    o = LoadFrames(out[ch] + p + j, n - j) + o;
                StoreFrames(out[ch] + p + j, o, n - j);
            }
    }
    pk.inL = MaxOfLanes(peakIn[0]);
    pk.inR = MaxOfLanes(peakIn[1]);
    pk.outL = MaxOfLanes(peakOut[0]);
    pk.outR = MaxOfLanes(peakOut[1]);
}

inline bool IsFixedPoint(float current, float coef, float increment, float bias, float target)
{
    return StepTowards(current, coef, increment, bias, target) == current;
}

inline bool AllSettled(const Smoothers& sm, float B)
{
    return IsFixedPoint(sm.gIn, sm.cIn, sm.aIn, B, sm.tIn) && IsFixedPoint(sm.byp, sm.cByp, sm.aByp, B, sm.tByp) &&
        IsFixedPoint(sm.mix, sm.cMix, sm.aMix, B, sm.tMix) && IsFixedPoint(sm.gOut, sm.cOut, sm.aOut, B, sm.tOut);
}
}  // namespace dspframe

template <bool kReplacing, class Stage>
void CR4417FxDsp::RunFrame(float** inputs, float** outputs, int32_t frames, Stage& stage)
{
    using Flags = dspframe::StageFlagsAgree<Stage>;
    static_assert(Flags::kChunks, "a stage declares BeginChunk exactly when it sets kChunk");
    static_assert(Flags::kPieces, "a stage declares WetPiece exactly when it sets kWholePieces");
    static_assert(Flags::kDryDelay, "a stage declares DelayDry exactly when it sets kDelayedDry");
    static_assert(Flags::kMix, "a stage declares Mix exactly when it sets kOwnMix");
    static_assert(Flags::kSteadyDry, "a stage sets kSteadyDryGain only with kOwnMix");
    StateBlockCommon& cm = m_pBlock->common;
    const float B = m_pBlock->constants.bias[0];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* const ins[2] = {inL, inR};
    float* const outs[2] = {outL, outR};

    dspframe::Peaks pk{cm.inputPeak[0], cm.inputPeak[1], cm.outputPeak[0], cm.outputPeak[1]};
    dspframe::Masked nf{0, 0};

    int32_t i = 0;
    while (i < frames)
    {
        // Due events first; the run then lasts until the next queued event is due.
        ApplyDueEvents(i);
        int32_t end = frames;
        if (m_nNextEvent < m_nEventCount && m_pEvents[m_nNextEvent].sampleOffset < end)
            end = m_pEvents[m_nNextEvent].sampleOffset;

        dspframe::Smoothers sm{cm.current[kSmoothInputGain], cm.coef[kSmoothInputGain], cm.increment[kSmoothInputGain],
            cm.target[kSmoothInputGain], cm.current[kSmoothBypass], cm.coef[kSmoothBypass], cm.increment[kSmoothBypass],
            cm.target[kSmoothBypass], cm.current[kSmoothMix], cm.coef[kSmoothMix], cm.increment[kSmoothMix],
            cm.target[kSmoothMix], cm.current[kSmoothOutputGain], cm.coef[kSmoothOutputGain],
            cm.increment[kSmoothOutputGain], cm.target[kSmoothOutputGain]};

        while (i < end)
        {
            int32_t chunkEnd = end;
            if constexpr (dspframe::HasChunks<Stage>::value)
            {
                chunkEnd = end - i > Stage::kChunk ? i + Stage::kChunk : end;
                stage.BeginChunk(inL + i, inR + i, chunkEnd - i, sm);
            }
            // Moving smoothers are stepped in runs of 32 frames; once all of them rest on their
            // fixed points the rest of the chunk skips the steps and runs in bulk.
            while (i < chunkEnd && !dspframe::AllSettled(sm, B))
            {
                const int32_t runEnd = chunkEnd - i > 32 ? i + 32 : chunkEnd;
                for (; i < runEnd; ++i)
                    dspframe::FrameStep<kReplacing, false>(sm, pk, nf, B, inL, inR, outL, outR, i, stage);
            }
            if constexpr (dspframe::FrameByFrame<Stage>::value)
            {
                for (; i < chunkEnd; ++i)
                    dspframe::FrameStep<kReplacing, true>(sm, pk, nf, B, inL, inR, outL, outR, i, stage);
            }
            else if (i < chunkEnd)
            {
                dspframe::SettledRun<kReplacing>(sm, pk, nf, B, ins, outs, i, chunkEnd, stage);
                i = chunkEnd;
            }
        }

        cm.current[kSmoothInputGain] = sm.gIn;
        cm.current[kSmoothBypass] = sm.byp;
        cm.current[kSmoothMix] = sm.mix;
        cm.current[kSmoothOutputGain] = sm.gOut;
    }

    cm.inputPeak[0] = pk.inL;
    cm.inputPeak[1] = pk.inR;
    cm.outputPeak[0] = pk.outL;
    cm.outputPeak[1] = pk.outR;
    m_nMaskedEffect += nf.effect;
    m_nMaskedInput += nf.input;
}
