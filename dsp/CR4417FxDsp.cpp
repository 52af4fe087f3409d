/*
 * Handles the parameter side that all effect DSPs share, working over a StateBlock. SetParameter
 * turns host values into smoother targets, mix values and ZMod values, and passes the effect's own
 * parameters through SetOwnParameter to OnOwnParam. Writes that must land at a sample offset go
 * into a fixed-size event queue: ApplyDueEvents applies them as frames advance, and
 * FlushEventQueue applies them all at once. The block belongs either to the caller or to the
 * instance, which then allocates and frees it. Meter peaks are shared with the editor through read
 * flags.
 */
#include "dsp/CR4417FxDsp.h"

#include <cstring>
#include <new>

#include "dsp/common/DspMath.h"
#include "dsp/common/Power.h"
#include "dsp/common/RelaxedWord.h"
#include "base/OrvMemory.h"

// The float nearest to 10^(dB/20) for each step.
const float GainStepTable[kNumGainSteps] = {
    0.0f,                    // step 0: minus infinity
    0x1.9f78620000000p-10f,  // 1: -56.0 dB
    0x1.493cec0000000p-9f,   // 2: -52.0 dB
    0x1.04e74c0000000p-8f,   // 3: -48.0 dB
    0x1.9d81140000000p-8f,   // 4: -44.0 dB
    0x1.47ae140000000p-7f,   // 5: -40.0 dB
    0x1.03ab3e0000000p-6f,   // 6: -36.0 dB
    0x1.46e75e0000000p-6f,   // 7: -34.0 dB
    0x1.9b8c280000000p-6f,   // 8: -32.0 dB
    0x1.030dc40000000p-5f,   // 9: -30.0 dB
    0x1.4621200000000p-5f,   // 10: -28.0 dB
    0x1.9a92940000000p-5f,   // 11: -26.0 dB
    0x1.0270ac0000000p-4f,   // 12: -24.0 dB
    0x1.21f97e0000000p-4f,   // 13: -23.0 dB
    0x1.455b5a0000000p-4f,   // 14: -22.0 dB
    0x1.6d0e700000000p-4f,   // 15: -21.0 dB
    0x1.99999a0000000p-4f,   // 16: -20.0 dB
    0x1.cb942a0000000p-4f,   // 17: -19.0 dB
    0x1.01d3f20000000p-3f,   // 18: -18.0 dB
    0x1.2149a60000000p-3f,   // 19: -17.0 dB
    0x1.44960c0000000p-3f,   // 20: -16.0 dB
    0x1.6c310e0000000p-3f,   // 21: -15.0 dB
    0x1.98a1360000000p-3f,   // 22: -14.0 dB
    0x1.ca7d760000000p-3f,   // 23: -13.0 dB
    0x1.0137980000000p-2f,   // 24: -12.0 dB
    0x1.209a380000000p-2f,   // 25: -11.0 dB
    0x1.43d1360000000p-2f,   // 26: -10.0 dB
    0x1.6b54340000000p-2f,   // 27: -9.0 dB
    0x1.97a9680000000p-2f,   // 28: -8.0 dB
    0x1.c9676c0000000p-2f,   // 29: -7.0 dB
    0x1.009b9c0000000p-1f,   // 30: -6.0 dB
    0x1.0fd0160000000p-1f,   // 31: -5.5 dB
    0x1.1feb340000000p-1f,   // 32: -5.0 dB
    0x1.30faa00000000p-1f,   // 33: -4.5 dB
    0x1.430cd80000000p-1f,   // 34: -4.0 dB
    0x1.56312c0000000p-1f,   // 35: -3.5 dB
    0x1.6a77de0000000p-1f,   // 36: -3.0 dB
    0x1.7ff2220000000p-1f,   // 37: -2.5 dB
    0x1.96b2300000000p-1f,   // 38: -2.0 dB
    0x1.aecb580000000p-1f,   // 39: -1.5 dB
    0x1.c8520a0000000p-1f,   // 40: -1.0 dB
    0x1.e35bf20000000p-1f,   // 41: -0.5 dB
    0x1.0000000000000p+0f,   // 42: +0.0 dB
    0x1.0f2b400000000p+0f,   // 43: +0.5 dB
    0x1.1f3c9a0000000p+0f,   // 44: +1.0 dB
    0x1.3041ae0000000p+0f,   // 45: +1.5 dB
    0x1.4248f00000000p+0f,   // 46: +2.0 dB
    0x1.5561aa0000000p+0f,   // 47: +2.5 dB
    0x1.699c100000000p+0f,   // 48: +3.0 dB
    0x1.7f094c0000000p+0f,   // 49: +3.5 dB
    0x1.95bb900000000p+0f,   // 50: +4.0 dB
    0x1.adc61a0000000p+0f,   // 51: +4.5 dB
    0x1.c73d520000000p+0f,   // 52: +5.0 dB
    0x1.e236d40000000p+0f,   // 53: +5.5 dB
    0x1.fec9820000000p+0f,   // 54: +6.0 dB
};

// A queue capacity of 0 or less becomes 1, so QueueLater always has at least one slot.
CR4417FxDsp::CR4417FxDsp(StateBlock* block, int32_t queueCapacity)
    : m_pBlock(block), m_pOwnedBlock(nullptr), m_pEvents(nullptr), m_nNextEvent(0), m_nEventCount(0),
      m_nQueueCapacity(queueCapacity > 0 ? queueCapacity : 1)
{
    // A null block means the instance owns its block; m_pOwnedBlock records that, and only that
    // block is freed later.
    if (!m_pBlock)
    {
        m_pBlock = m_pOwnedBlock = AllocStateBlock();
        if (!m_pBlock)
            throw std::bad_alloc();
    }
    m_pEvents = new (std::nothrow) DspEvent[m_nQueueCapacity];
    if (!m_pEvents)
    {
        // The destructor does not run when the constructor throws, so the block it owns must be
        // freed here.
        FreeStateBlock(m_pOwnedBlock);
        throw std::bad_alloc();
    }
}

CR4417FxDsp::~CR4417FxDsp()
{
    // Only the block this instance allocated is freed; a block passed in or attached stays with
    // its owner.
    FreeStateBlock(m_pOwnedBlock);
    delete[] m_pEvents;
}

StateBlock* CR4417FxDsp::AllocStateBlock()
{
    // The memory is raw, and only the constants and common parts are filled from their defaults;
    // the rest of the block holds whatever the allocation left in it.
    void* memory = OrvAlignedMalloc(sizeof(StateBlock), 16);
    if (!memory)
        return nullptr;
    StateBlock* block = static_cast<StateBlock*>(memory);
    std::memcpy(&block->constants, &kStateBlockConstants, sizeof block->constants);
    std::memcpy(&block->common, &kStateBlockCommonDefaults, sizeof block->common);
    return block;
}

void CR4417FxDsp::FreeStateBlock(StateBlock* block) { OrvAlignedFree(block); }

// Keeps the new block's constants as they are, so the caller must already have set them. The
// common part is reset to defaults, which also clears any mix, ZMod or smoother state from earlier
// use.
void CR4417FxDsp::AttachStateBlock(StateBlock* block)
{
    m_pBlock = block;
    std::memcpy(&m_pBlock->common, &kStateBlockCommonDefaults, sizeof m_pBlock->common);
}

// ---- Parameter-event queue -------------------------------------------------------------------

void CR4417FxDsp::QueueLater(int32_t sampleOffset, void* target, uint32_t bits)
{
    // A full queue is applied at once, so pending stores for later offsets take effect early. The
    // new event then starts the emptied queue at index 0.
    if (m_nEventCount >= m_nQueueCapacity)
        FlushEventQueue();
    m_pEvents[m_nEventCount++] = DspEvent{sampleOffset, 0, target, bits};
}

void CR4417FxDsp::ApplyDueEvents(int32_t frame)
{
    // Events are applied in queue order and the loop stops at the first one that is not yet due,
    // so an out-of-order later entry waits behind it. With offsets 0, 32 and 64 and frame 40, the
    // first two are applied and m_nNextEvent becomes 2.
    while (m_nNextEvent < m_nEventCount && m_pEvents[m_nNextEvent].sampleOffset <= frame)
    {
        const DspEvent& e = m_pEvents[m_nNextEvent++];
        std::memcpy(e.target, &e.value, sizeof e.value);
    }
}

void CR4417FxDsp::FlushEventQueue()
{
    // Only the events that are not yet applied are written, in order, so a later store to the same
    // target wins.
    for (int32_t i = m_nNextEvent; i < m_nEventCount; ++i)
        std::memcpy(m_pEvents[i].target, &m_pEvents[i].value, sizeof m_pEvents[i].value);
    ResetEventQueue();
}

bool CR4417FxDsp::EffectSmoothersSettled(int count, SmootherBias bias) const
{
    const StateBlockCommon& cm = m_pBlock->common;
    // Any pending store to the fxIncrement of one of the first count slots means a change is still
    // on its way, so the smoothers cannot count as settled.
    for (int32_t e = m_nNextEvent; e < m_nEventCount; ++e)
        for (int slot = 0; slot < count; ++slot)
            if (m_pEvents[e].target == &cm.fxIncrement[slot])
                return false;
    const float B = Bias();
    for (int slot = 0; slot < count; ++slot)
    {
        const float current = cm.fxCurrent[slot];
        const float c = cm.fxCoef[slot];
        const float a = cm.fxIncrement[slot];
        const float next = bias == SmootherBias::kSubtracted
            ? SmootherStepFor<SmootherBias::kSubtracted>(current, c, a, B)
            : SmootherStepFor<SmootherBias::kFlushed>(current, c, a, B);
        // Settled means the step leaves the value's bits as they are.
        uint32_t currentBits;
        uint32_t nextBits;
        std::memcpy(&currentBits, &current, sizeof currentBits);
        std::memcpy(&nextBits, &next, sizeof nextBits);
        // Comparing bits rather than floats treats -0 and +0 as different and a NaN as equal to
        // itself, so settled means exactly unchanged.
        if (currentBits != nextBits)
            return false;
    }
    return true;
}

void CR4417FxDsp::ResetEventQueue()
{
    m_nNextEvent = 0;
    m_nEventCount = 0;
}

// ---- Parameters ------------------------------------------------------------------------------

float CR4417FxDsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    // The effect's own parameters skip the NaN test here; SetOwnParameter refuses bad values
    // through TryClampToUnit instead.
    if (index >= kFirstEffectParam)
        return SetOwnParameter(index, value, sampleOffset);
    // A NaN says nothing about where a parameter should be: it is refused and the parameter keeps
    // its value, as the own parameters do. Stored, a NaN ZMod amount or Dry/Wet would reach a gain
    // and silence the effect.
    if (value != value)
        return GetParameter(index);
    switch (index)
    {
    case kParamBypass:
    {
        // Bypass is two-state: 0.7 gives a target of 1 and 0.3 a target of 0. The returned value
        // is the raw one, not the rounded one.
        const float t = value >= 0.5f ? 1.0f : 0.0f;
        // Target and increment are queued at the same offset, so the smoother never runs with one
        // of them new and the other old. The increment uses the coefficient as it stands when
        // queued.
        QueueFloatStore(sampleOffset, &cm.target[kSmoothBypass], t);
        QueueFloatStore(sampleOffset, &cm.increment[kSmoothBypass], SmootherIncrement(cm.coef[kSmoothBypass], t));
        return value;
    }
    case kParamDryWet:
        cm.dryWet = value;
        UpdateMix(sampleOffset);
        return value;
    case kParamInputGain:
    case kParamOutputGain:
    {
        const int s = index == kParamInputGain ? kSmoothInputGain : kSmoothOutputGain;
        // The normalised value picks one of the 55 steps of GainStepTable, and the smoother works
        // on that linear gain.
        const float g = GainStepTable[ValueToStep(value, kNumGainSteps, 0)];
        QueueFloatStore(sampleOffset, &cm.target[s], g);
        QueueFloatStore(sampleOffset, &cm.increment[s], SmootherIncrement(cm.coef[s], g));
        return value;
    }
    case kParamDryWetZModSource:
    {
        const int step = ValueToStep(value, kNumZModSources, 0);
        cm.dryWetZModSource = step;
        // The bipolar value depends on the source, since source 0 means no modulation, so it is
        // recomputed before the mix.
        UpdateDryWetZModValue();
        UpdateMix(sampleOffset);
        return StepToValue(step, kNumZModSources, 0);
    }
    case kParamDryWetZModAmount:
        cm.dryWetZModAmount = value;
        UpdateMix(sampleOffset);
        return value;
    case kParamDryWetZModValue:
        cm.dryWetZModValue = value;
        UpdateDryWetZModValue();
        UpdateMix(sampleOffset);
        return value;
    default:
        break;
    }
    // Index values not handled above are looked up as ZMod slot parameters; an index with no ZMod
    // role and no own row is accepted but stored nowhere.
    const ZModParamRef zmod = ZModParamOf(index);
    float stored = value;
    switch (zmod.role)
    {
    case ZModRole::kSource:
    {
        const int step = ValueToStep(value, kNumZModSources, 0);
        cm.zmodSource[zmod.slot] = step;
        UpdateZModValue(zmod.slot);
        stored = StepToValue(step, kNumZModSources, 0);
        break;
    }
    case ZModRole::kAmount:
        cm.zmodAmount[zmod.slot] = value;
        break;
    case ZModRole::kValue:
        cm.zmodValue[zmod.slot] = value;
        UpdateZModValue(zmod.slot);
        break;
    case ZModRole::kNone:
        return value;
    }
    // Amount changes also pass through here, so each own parameter bound to the slot is sent to
    // the effect again.
    OnZModChanged(zmod.slot, sampleOffset);
    return stored;
}

float CR4417FxDsp::SetOwnParameter(int32_t index, float value, int32_t sampleOffset)
{
    const EffectParamDesc* row = OwnRow(index);
    // An index beyond the effect's own rows is echoed back without being stored.
    if (!row)
        return value;
    float v;
    if (!TryClampToUnit(value, v))
        return StoredOf(*row, OwnValue(index));
    OwnValue(index) = v;
    OnOwnParam(index, PhysicalOf(*row, v), sampleOffset);
    return StoredOf(*row, v);
}

// Switches become 0 or 1, stepped values become truncated step numbers counted from the row's
// minimum, and continuous values are scaled from 0..1 onto the row's minimum..maximum.
float CR4417FxDsp::PhysicalOf(const EffectParamDesc& row, float value)
{
    switch (row.kind)
    {
    case ParamKind::kSwitch:
        return IsSwitchOn(value) ? 1.0f : 0.0f;
    case ParamKind::kStepped:
    {
        const int first = static_cast<int>(row.minimum);
        return static_cast<float>(ValueToStepTrunc(value, row.Steps(), first));
    }
    case ParamKind::kContinuous:
        break;
    }
    return DenormalizeRange(value, row.minimum, row.maximum);
}

// A switch's and a step's stored value is the physical value read back as a normalised one.
float CR4417FxDsp::StoredOf(const EffectParamDesc& row, float value)
{
    switch (row.kind)
    {
    case ParamKind::kSwitch:
        return PhysicalOf(row, value);
    case ParamKind::kStepped:
        return StepToValue(static_cast<int>(PhysicalOf(row, value)), row.Steps(), static_cast<int>(row.minimum));
    case ParamKind::kContinuous:
        break;
    }
    return value;
}

// The default ignores parameter changes; effects that derive coefficients from their parameters
// override it.
void CR4417FxDsp::OnOwnParam(int32_t, float, int32_t) {}

// Sends each own parameter bound to this slot again with its stored physical value, so the effect
// can recompute its modulated result.
void CR4417FxDsp::OnZModChanged(int slot, int32_t sampleOffset)
{
    for (int32_t i = 0; i < m_nOwnParams; ++i)
        if (m_pOwnParams[i].zmodSlot == slot)
            OnOwnParam(kFirstEffectParam + i, StoredPhysical(kFirstEffectParam + i), sampleOffset);
}

// Bypass and the two gains answer their smoother targets, and those change only when their queued
// stores have been applied.
float CR4417FxDsp::GetParameter(int32_t index)
{
    const StateBlockCommon& cm = m_pBlock->common;
    switch (index)
    {
    case kParamBypass:
        return cm.target[kSmoothBypass];
    case kParamDryWet:
        return cm.dryWet;
    case kParamInputGain:
        return cm.target[kSmoothInputGain];
    case kParamOutputGain:
        return cm.target[kSmoothOutputGain];
    case kParamDryWetZModSource:
        return static_cast<float>(cm.dryWetZModSource) / kNumZModSources;
    case kParamDryWetZModAmount:
        return cm.dryWetZModAmount;
    case kParamDryWetZModValue:
        return cm.dryWetZModValue;
    default:
        break;
    }
    const ZModParamRef zmod = ZModParamOf(index);
    switch (zmod.role)
    {
    case ZModRole::kSource:
        return static_cast<float>(cm.zmodSource[zmod.slot]) / kNumZModSources;
    case ZModRole::kAmount:
        return cm.zmodAmount[zmod.slot];
    case ZModRole::kValue:
        return cm.zmodValue[zmod.slot];
    case ZModRole::kNone:
        break;
    }
    // An own parameter answers its stored normalised value; an unknown index answers 0.
    if (OwnRow(index))
        return m_afOwnValue[index - kFirstEffectParam];
    return 0.0f;
}

const EffectParamDesc* CR4417FxDsp::OwnRow(int32_t index) const
{
    const int32_t i = index - kFirstEffectParam;
    if (!m_pOwnParams || i < 0 || i >= m_nOwnParams)
        return nullptr;
    return &m_pOwnParams[i];
}

// Defaults are normalised from each row's physical range; clamping is optional because a default
// outside minimum..maximum would fall outside 0..1.
void CR4417FxDsp::ResetOwnValues(bool clampDefaults)
{
    for (int32_t i = 0; i < m_nOwnParams; ++i)
    {
        const EffectParamDesc& p = m_pOwnParams[i];
        const float v = NormalizeRange(p.defaultValue, p.minimum, p.maximum);
        m_afOwnValue[i] = clampDefaults ? ClampToUnit(v) : v;
    }
}

// Own defaults are normalised but never clamped here, unlike ResetOwnValues with clampDefaults
// set.
float CR4417FxDsp::GetParameterDefault(int32_t index)
{
    switch (index)
    {
    case kParamDryWet:
        return 1.0f;
    case kParamInputGain:
    case kParamOutputGain:
        return 0.777778f;
    case kParamDryWetZModAmount:
    case kParamDryWetZModValue:
        return 0.5f;
    default:
        break;
    }
    const ZModRole zmod = ZModParamOf(index).role;
    if (zmod == ZModRole::kAmount || zmod == ZModRole::kValue)
        return 0.5f;
    if (const EffectParamDesc* p = OwnRow(index))
        return NormalizeRange(p->defaultValue, p->minimum, p->maximum);
    return 0.0f;
}

void CR4417FxDsp::SetTempo(float bpm, int32_t sampleOffset)
{
    // The tempo change is queued, so it takes effect at its sample offset like the other parameter
    // writes.
    QueueFloatStore(sampleOffset, &m_pBlock->common.tempo, bpm);
}

// ---- Mix and ZMod ----------------------------------------------------------------------------

void CR4417FxDsp::UpdateZModValue(int32_t slot)
{
    // Slots outside the ZMod range are ignored rather than written past the arrays.
    if (slot < 0 || slot >= kNumZModSlots)
        return;
    StateBlockCommon& cm = m_pBlock->common;
    // Source 0 pins the bipolar value at 0, whatever the value parameter holds; otherwise 0..1
    // maps to -1..1, so 0.9 becomes 0.8.
    cm.zmodBipolar[slot] = cm.zmodSource[slot] == 0 ? 0.0f : cm.zmodValue[slot] * 2.0f - 1.0f;
}

void CR4417FxDsp::UpdateDryWetZModValue()
{
    StateBlockCommon& cm = m_pBlock->common;
    cm.dryWetZModBipolar = cm.dryWetZModSource == 0 ? 0.0f : cm.dryWetZModValue * 2.0f - 1.0f;
}

void CR4417FxDsp::UpdateMix(int32_t sampleOffset)
{
    StateBlockCommon& cm = m_pBlock->common;
    // With Dry/Wet 0.6, amount 0.75 (factor 0.5) and bipolar value 0.8, the sum is 0.6 + 0.5 * 0.8
    // = 1.0. The clamp keeps larger sums within 0..1.
    const float w = ClampToUnit(cm.dryWet + (cm.dryWetZModAmount * 2.0f - 1.0f) * cm.dryWetZModBipolar);
    QueueFloatStore(sampleOffset, &cm.target[kSmoothMix], w);
    QueueFloatStore(sampleOffset, &cm.increment[kSmoothMix], SmootherIncrement(cm.coef[kSmoothMix], w));
}

// ---- Meters ----------------------------------------------------------------------------------

namespace
{
// Reads a peak and raises its read flag; channels other than 0 and 1 read 0 and flag nothing.
// The editor's idle pass does so in its tried instance-lock step; the audio thread zeros a peak
// read at the start of its next block. Each word is accessed whole.
float ReadMeter(float (&peaks)[2], int32_t (&flags)[2], int32_t channel)
{
    if (channel != 0 && channel != 1)
        return 0.0f;
    // The peak is read before the flag is raised, so a zeroing by the audio thread can only follow
    // a read.
    const float peak = LoadRelaxed(peaks[channel]);
    StoreRelaxed(flags[channel], 1);
    return peak;
}
}  // namespace

float CR4417FxDsp::GetInputMeter(int32_t channel)
{
    return ReadMeter(m_pBlock->common.inputPeak, m_pBlock->common.inputPeakRead, channel);
}

float CR4417FxDsp::GetOutputMeter(int32_t channel)
{
    return ReadMeter(m_pBlock->common.outputPeak, m_pBlock->common.outputPeakRead, channel);
}

void CR4417FxDsp::ClearReadMeters()
{
    StateBlockCommon& cm = m_pBlock->common;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Only peaks the editor has already read are zeroed, so a peak it has not seen keeps its
        // maximum.
        if (LoadRelaxed(cm.inputPeakRead[ch]))
        {
            cm.inputPeak[ch] = 0.0f;
            StoreRelaxed(cm.inputPeakRead[ch], 0);
        }
        if (LoadRelaxed(cm.outputPeakRead[ch]))
        {
            cm.outputPeak[ch] = 0.0f;
            StoreRelaxed(cm.outputPeakRead[ch], 0);
        }
    }
}

void CR4417FxDsp::ResetMeters()
{
    StateBlockCommon& cm = m_pBlock->common;
    // Peaks are cleared without touching the read flags.
    cm.inputPeak[0] = cm.inputPeak[1] = 0.0f;
    cm.outputPeak[0] = cm.outputPeak[1] = 0.0f;
}

// ---- Rate, block size and state --------------------------------------------------------------

void CR4417FxDsp::SetSampleRate(float rate)
{
    StateBlockCommon& cm = m_pBlock->common;
    cm.sampleRate = rate;
    // A step decays by 2^-23 in 25 ms.
    const float c = Power(1.0f / 8388608.0f, 1.0f / (0.025f * rate));
    // The first four common and effect smoother slots share the coefficient. Common increments are
    // recomputed toward their current targets, but effect increments are left as they are.
    for (int s = 0; s < 4; ++s)
    {
        cm.coef[s] = c;
        cm.increment[s] = SmootherIncrement(c, cm.target[s]);
        cm.fxCoef[s] = c;
    }
}

void CR4417FxDsp::SetBlockSize(int32_t size) { m_pBlock->common.blockSize = size; }

void CR4417FxDsp::ClearState()
{
    StateBlockCommon& cm = m_pBlock->common;
    // Bypass starts fully at 1 and the mix and both gains start at 0, so they ramp toward their
    // targets.
    cm.current[kSmoothBypass] = 1.0f;
    cm.current[kSmoothMix] = 0.0f;
    cm.current[kSmoothInputGain] = 0.0f;
    cm.current[kSmoothOutputGain] = 0.0f;
    ResetMeters();
    // Pending stores are applied at once rather than dropped, so no parameter change made before
    // the reset is lost.
    FlushEventQueue();
}

// Rebuilds the mix target from the stored Dry/Wet and ZMod values and queues it at offset 0.
void CR4417FxDsp::Reinitialise() { UpdateMix(0); }
