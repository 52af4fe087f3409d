#include "editor/CR4417FxVstEditor.h"

#include "core/CR4417FxVst.h"

namespace
{
constexpr int32_t kNoEffectCode = FourCC(' ', ' ', ' ', ' ');
}

CR4417FxVstEditor::CR4417FxVstEditor(CR4417FxVst* effect) : CR4417VstEditorBase(effect), m_nPendingEffectCode(kNoEffectCode)
{
    m_Rect = ERect{0, 0, kHeight, kWidth};
    if (effect)
        effect->setEditor(this);
}

CR4417FxVstEditor::~CR4417FxVstEditor() = default;

// ---- Notifications ----------------------------------------------------------------------------

void CR4417FxVstEditor::OnModifiedChanged(bool modified)
{
    m_bPendingModified.store(modified, std::memory_order_relaxed);
    RaiseChange(kChangedModified);
}

void CR4417FxVstEditor::OnSetChunkBegin(bool) {}

void CR4417FxVstEditor::OnSetChunkEnd(bool) { RaiseChange(kChangedLayers); }

void CR4417FxVstEditor::OnGlobalParamChanged(int32_t, int32_t) { RaiseChange(kChangedGlobals); }

void CR4417FxVstEditor::OnFocusOnClickChanged(bool enabled)
{
    m_bPendingFocusOnClick.store(enabled, std::memory_order_relaxed);
    RaiseChange(kChangedFocusOnClick);
}

void CR4417FxVstEditor::OnSampleRateChanged(float rate)
{
    m_fPendingSampleRate.store(rate, std::memory_order_relaxed);
    RaiseChange(kChangedSampleRate);
}

void CR4417FxVstEditor::OnTempoChanged() { RaiseChange(kChangedTempo); }

void CR4417FxVstEditor::ChangeControlLayer(int32_t effectCode, bool)
{
    m_nPendingEffectCode.store(effectCode, std::memory_order_relaxed);
    RaiseChange(kChangedEffect);
}

void CR4417FxVstEditor::RefreshLayers(bool) { RaiseChange(kChangedLayers); }

// ---- UI thread --------------------------------------------------------------------------------

bool CR4417FxVstEditor::getRect(ERect** rect)
{
    *rect = &m_Rect;
    return true;
}

bool CR4417FxVstEditor::open(void*) { return false; }

void CR4417FxVstEditor::close() { systemWindow = nullptr; }

void CR4417FxVstEditor::idle() { ApplyChanges(TakeChanges()); }

CR4417FxVstEditor::CChanges CR4417FxVstEditor::TakeChanges()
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
