#pragma once
// CR4417FxDsp: the base of the twenty effect classes. It works on a StateBlock the plug-in hands
// it and implements what every effect shares: the common parameters 0-6 and 16-30, their
// smoothing, the peak meters, the parameter-event queue, the common texts, and the per-sample
// frame into which each effect inserts its own processing (RunFrame, defined in DspFrame.h).
//
// Threading: every operation but the texts runs on a thread holding the plug-in's instance
// mutex: processing on the audio thread; parameters, rate and state on the host thread that
// calls the plug-in, or on the audio thread (the host tempo, MIDI, an effect change at the end of
// a block). The texts (GetParameterName/Label/Display) a host may ask for from any thread without
// the mutex: they read single words and write at most kDspTextSize bytes. The editor reads the
// meters only in its idle pass's one tried instance-lock step, where it copies them into its
// snapshot. The parameter rows are fixed when the effect is made and may be read on any thread.
// The audio operations allocate nothing and call no host callback.

#include <cstdint>
#include <cstring>

#include "dsp/EffectParams.h"
#include "dsp/StateBlock.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"
#include "dsp/common/FilterCoefs.h"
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
    // Any thread, with or without the instance mutex (a host asks for the texts from any thread):
    // they read single words and write at most kDspTextSize bytes, terminator included.
    // String2Parameter likewise: it reads nothing and refuses every text.
    virtual void GetParameterLabel(int32_t index, char* text);
    virtual void GetParameterDisplay(int32_t index, char* text, float value);
    virtual void GetParameterName(int32_t index, char* text);
    virtual bool String2Parameter(int32_t index, const char* text);
    // Instance mutex held, any thread (the audio thread for the host tempo).
    virtual void SetTempo(float bpm, int32_t sampleOffset);

    // Instance mutex held: the editor's idle pass, in its tried instance-lock step. A peak read
    // is zeroed by the audio thread at the start of its next block.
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
    // The store at once is inline: an effect change sets every derived value at once, several
    // times, and should pay no call for each.
    void QueueFloatStore(int32_t sampleOffset, float* target, float value)
    {
        if (sampleOffset <= 0)
        {
            *target = value;
            return;
        }
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        QueueLater(sampleOffset, target, bits);
    }
    void QueueIntStore(int32_t sampleOffset, int32_t* target, int32_t value)
    {
        if (sampleOffset <= 0)
        {
            *target = value;
            return;
        }
        QueueLater(sampleOffset, target, static_cast<uint32_t>(value));
    }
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
    // No effect's wet path may lag its input by more, at any rate: the longest dry line asserts
    // that its longest delay fits, and the plug-in keeps this much input across an effect change.
    static constexpr int32_t kLongestWetDelay = 4096;
    // The highest rate at which the lengths derived from the rate (delay lines, the crossfade of
    // an effect change) still fit their buffers whole. The plug-in accepts higher rates; there the
    // longest of them are held to their buffers.
    static constexpr float kHighestPromisedRate = 192000.0f;

    // The most sections an effect's response curve is drawn from.
    static constexpr int32_t kMaxDisplayBands = 4;
    // The sections of the effect's response curve as the audio loop runs them (the convention of
    // FilterCoefs), copied from the effect's display copies into `bands`; returns how many, 0 for
    // an effect that shows no curve. Instance mutex held: the editor's idle pass copies them, as
    // the meters, into its panels' snapshot.
    virtual int32_t GetDisplayBands(FilterCoefs (&bands)[kMaxDisplayBands]) const
    {
        (void)bands;
        return 0;
    }

    // "Center", or "R%4.2f" / "L%4.2f" of the transformed value.
    void FormatPan(float value, char* text);

    // The row of own parameter `index`, or null outside the effect's table. The editor's panels
    // read the rows the effect stores and formats from; any thread, the table is fixed when the
    // effect is made.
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
    // Defined in DspFrame.h, which only a source that runs an effect includes.
    template <bool kReplacing, class Stage>
    void RunFrame(float** inputs, float** outputs, int32_t frames, Stage& stage);

    void ApplyDueEvents(int32_t frame);
    // The end of the run that follows ApplyDueEvents: the frame on which the next queued event
    // falls due, or `frames` if none falls due before it.
    int32_t NextDueFrame(int32_t frames) const
    {
        if (m_nNextEvent < m_nEventCount && m_pEvents[m_nNextEvent].sampleOffset < frames)
            return m_pEvents[m_nNextEvent].sampleOffset;
        return frames;
    }

    StateBlock* m_pBlock;
    // The block this object allocated itself, if any. Kept apart from m_pBlock: after
    // AttachStateBlock the object works on another block but still frees its own.
    StateBlock* m_pOwnedBlock;
    DspEvent* m_pEvents;
    int32_t m_nNextEvent;
    int32_t m_nEventCount;
    int32_t m_nQueueCapacity;

private:
    // A store queued for the frame at `sampleOffset` > 0; when the queue is full the stores before
    // it land first.
    void QueueLater(int32_t sampleOffset, void* target, uint32_t bits);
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
