// The editor's pop-up layers: the ZMod pop-up, the program list, the About page and the global
// settings page, opened and closed by the idle pass from the wanted flags.
#include "editor/CR4417FxVstEditor.h"

#include <utility>

#include "toolkit/modal/COrvPopupMenu.h"

void CR4417FxVstEditor::ShowZModLayer(int32_t x, int32_t y)
{
    m_nZModX = x;
    m_nZModY = y;
    m_bZModWanted = true;
}

void CR4417FxVstEditor::SetZModParams(int32_t source, int32_t amount, int32_t value)
{
    m_nZModSource = source;
    m_nZModAmount = amount;
    m_nZModValue = value;
}

void CR4417FxVstEditor::GetZModRequest(int32_t* x, int32_t* y, int32_t* source, int32_t* amount,
    int32_t* value) const
{
    const std::pair<int32_t*, int32_t> outs[] = {
        {x, m_nZModX}, {y, m_nZModY}, {source, m_nZModSource}, {amount, m_nZModAmount}, {value, m_nZModValue}};
    for (const auto& out : outs)
        if (out.first != nullptr)
            *out.first = out.second;
}

void CR4417FxVstEditor::ShowProgList(int32_t mode)
{
    m_bProgListWanted = true;
    m_nPrevProgListMode = m_nProgListMode;
    m_nProgListMode = mode;
}

void CR4417FxVstEditor::CancelTrackingMenu()
{
    if (m_pTrackingMenu != nullptr)
        m_pTrackingMenu->Cancel();
    m_pTrackingMenu = nullptr;
}

void CR4417FxVstEditor::GetPopupOrigin(int32_t* x, int32_t* y) const
{
    if (x != nullptr)
        *x = 0;
    if (y != nullptr)
        *y = 0;
}

void CR4417FxVstEditor::SyncPopupLayers()
{
    SyncZModLayer();
    SyncAboutLayer();
    SyncProgListLayer();
    SyncGlobalSettingsLayer();
}

void CR4417FxVstEditor::SyncZModLayer() {}

void CR4417FxVstEditor::SyncAboutLayer() {}

void CR4417FxVstEditor::SyncProgListLayer() {}

void CR4417FxVstEditor::SyncGlobalSettingsLayer() {}

void CR4417FxVstEditor::IdlePopupLayers(uint32_t) {}

void CR4417FxVstEditor::DestroyPopupLayers()
{
    m_bZModWanted = false;
    m_bProgListWanted = false;
    m_bAboutWanted = false;
    m_bGlobalWanted = false;
}
