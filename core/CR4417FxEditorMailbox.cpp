/*
 * Implements the core side of the editor mailbox. Each notification stores its pending value with
 * relaxed order, then raises a kind bit with a release fetch_or, so the UI thread's acquire
 * exchange sees the value. Changes that make a tracked menu pick obsolete bump m_nStateSerial and
 * call EndDragSoon, which a windowed editor overrides. TakeChanges gathers the kinds, the
 * parameter bits and the latest pending values in one pass.
 */
#include "core/CR4417FxEditorMailbox.h"

#include "vst/VstAbi.h"

namespace
{
// Stands for no effect until the first ChangeControlLayer stores a real code.
constexpr int32_t kNoEffectCode = FourCC(' ', ' ', ' ', ' ');
}  // namespace

CR4417FxEditorMailbox::CR4417FxEditorMailbox() : m_nPendingEffectCode(kNoEffectCode) {}

CR4417FxEditorMailbox::~CR4417FxEditorMailbox() = default;

void CR4417FxEditorMailbox::OnParameterChanged(int32_t index, float)
{
    if (index < 0 || index >= kNumParams)
        return;
    // The index check above keeps the shift below 64. Repeated changes to one parameter before a
    // take merge into one bit, and the value itself is not kept.
    m_nChangedParams.fetch_or(uint64_t{1} << index, std::memory_order_release);
    RaiseChange(kChangedParams);
}

void CR4417FxEditorMailbox::OnProgramChanged(int32_t program)
{
    m_nStateSerial.fetch_add(1, std::memory_order_relaxed);
    EndDragSoon();
    // Stored before RaiseChange, so the release in RaiseChange publishes it with the kind.
    m_nPendingProgram.store(program, std::memory_order_relaxed);
    RaiseChange(kChangedProgram);
}

void CR4417FxEditorMailbox::OnProgramNameChanged() { RaiseChange(kChangedProgramName); }

void CR4417FxEditorMailbox::OnModifiedChanged(bool modified)
{
    m_bPendingModified.store(modified, std::memory_order_relaxed);
    RaiseChange(kChangedModified);
}

void CR4417FxEditorMailbox::OnSetChunkBegin(bool)
{
    // A drag running now would write over what the chunk loads.
    EndDragSoon();
}

void CR4417FxEditorMailbox::OnSetChunkEnd(bool)
{
    m_nStateSerial.fetch_add(1, std::memory_order_relaxed);
    RaiseChange(kChangedLayers);
}

void CR4417FxEditorMailbox::OnGlobalParamChanged(int32_t, int32_t) { RaiseChange(kChangedGlobals); }

void CR4417FxEditorMailbox::OnFocusOnClickChanged(bool enabled)
{
    m_bPendingFocusOnClick.store(enabled, std::memory_order_relaxed);
    RaiseChange(kChangedFocusOnClick);
}

void CR4417FxEditorMailbox::OnSampleRateChanged(float rate)
{
    m_fPendingSampleRate.store(rate, std::memory_order_relaxed);
    RaiseChange(kChangedSampleRate);
}

void CR4417FxEditorMailbox::OnTempoChanged() { RaiseChange(kChangedTempo); }

void CR4417FxEditorMailbox::ChangeControlLayer(int32_t effectCode, bool)
{
    m_nPendingEffectCode.store(effectCode, std::memory_order_relaxed);
    m_nStateSerial.fetch_add(1, std::memory_order_relaxed);
    // The dragged control's parameter means something else in the new effect.
    EndDragSoon();
    RaiseChange(kChangedEffect);
}

void CR4417FxEditorMailbox::RefreshLayers(bool) { RaiseChange(kChangedLayers); }

// The kinds are taken first, with acquire, so values stored before those kinds were raised are
// visible to the loads that follow. A loaded value may be newer than the kinds taken.
CR4417FxEditorMailbox::CChanges CR4417FxEditorMailbox::TakeChanges()
{
    CChanges changes;
    changes.kinds = TakeChangeKinds();
    changes.params = TakeChangedParams();
    changes.program = GetPendingProgram();
    changes.effectCode = m_nPendingEffectCode.load(std::memory_order_relaxed);
    changes.sampleRate = m_fPendingSampleRate.load(std::memory_order_relaxed);
    changes.modified = m_bPendingModified.load(std::memory_order_relaxed);
    changes.focusOnClick = m_bPendingFocusOnClick.load(std::memory_order_relaxed);
    return changes;
}
