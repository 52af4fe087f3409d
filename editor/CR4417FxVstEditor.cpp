#include "editor/CR4417FxVstEditor.h"

#include "core/CR4417FxVst.h"

namespace
{
constexpr int32_t kNoPanelCode = FourCC(' ', ' ', ' ', ' ');
}

CR4417FxVstEditor::CR4417FxVstEditor(CR4417FxVst* effect) : CR4417VstEditorBase(effect), m_nPendingPanelCode(kNoPanelCode)
{
    for (auto& flag : m_abParamChanged)
        flag.store(0, std::memory_order_relaxed);
    m_Rect = ERect{0, 0, kHeight, kWidth};
    if (effect)
        effect->setEditor(this);
}

CR4417FxVstEditor::~CR4417FxVstEditor() = default;

bool CR4417FxVstEditor::getRect(ERect** rect)
{
    *rect = &m_Rect;
    return true;
}

bool CR4417FxVstEditor::open(void*) { return false; }

void CR4417FxVstEditor::close() { systemWindow = nullptr; }

void CR4417FxVstEditor::OnModifiedChanged(bool) {}

void CR4417FxVstEditor::OnSetChunkBegin(bool) {}

void CR4417FxVstEditor::OnSetChunkEnd(bool) { m_bRefreshPending.store(true, std::memory_order_relaxed); }

void CR4417FxVstEditor::SetParameterChanged(int32_t index, float)
{
    if (index >= 0 && index < 64)
        m_abParamChanged[index].store(1, std::memory_order_relaxed);
}

bool CR4417FxVstEditor::IsParameterChanged(int32_t index) const
{
    return index >= 0 && index < 64 && m_abParamChanged[index].load(std::memory_order_relaxed) != 0;
}

void CR4417FxVstEditor::OnGlobalParamChanged(int32_t, int32_t) { m_bRefreshPending.store(true, std::memory_order_relaxed); }

void CR4417FxVstEditor::OnSampleRateChanged(float) {}

void CR4417FxVstEditor::ChangeControlLayer(int32_t effectCode, bool)
{
    m_nPendingPanelCode.store(effectCode, std::memory_order_relaxed);
}

void CR4417FxVstEditor::RefreshLayers(bool) { m_bRefreshPending.store(true, std::memory_order_relaxed); }

void CR4417FxVstEditor::EnableFocusOnClick() {}

void CR4417FxVstEditor::DisableFocusOnClick() {}
