// The editor's pop-up layers: the ZMod pop-up, the program list, the About page and the global
// settings page, opened and closed by the idle pass from the wanted flags.
#include "editor/CR4417FxVstEditor.h"

#include <new>
#include <utility>

#include "core/CR4417FxVst.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/popups/CR4417FxAboutLayer.h"
#include "editor/popups/CR4417FxGlobalSettingsLayer.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/popups/CR4417FxZModLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "base/COrvLocks.h"
#include "base/OrvTrace.h"
#include "toolkit/modal/COrvPopupMenu.h"

namespace
{
// Closes a pop-up layer: out of the window's stack, destroyed and deleted. What it covered is
// composed again from the layers below, whose buffers it never touched.
template <class Layer>
void ClosePopup(Layer*& layer)
{
    if (layer == nullptr)
        return;
    if (COrvWindow* window = layer->GetWindow())
    {
        const OrvRect covered = layer->GetRect();
        window->RemoveLayer(layer, false);
        window->AddDirtyRect(&covered);
    }
    layer->Destroy();
    delete layer;
    layer = nullptr;
}

// Closes a pop-up that covers the whole window: out of the stack, destroyed and deleted; the
// window composes all of itself again.
template <class Layer>
void CloseWholeWindowPopup(COrvWindow* window, Layer*& layer)
{
    window->RemoveLayer(layer, false);
    layer->Destroy();
    delete layer;
    layer = nullptr;
    window->AddDirtyRect(nullptr);
}

// A panel built after a pop-up opened goes on top of the window's stack; the pop-up goes back
// above it, so that it stays seen and reachable.
void KeepAbove(COrvWindow* window, COrvWindowLayer* layer, const COrvWindowLayer* panel)
{
    if (panel == nullptr)
        return;
    for (int i = window->GetLayerCount() - 1; i >= 0; --i)
    {
        if (window->GetLayer(i) == layer)
            return;
        if (window->GetLayer(i) == panel)
        {
            window->MoveLayer(layer, COrvWindow::kMoveToTop, true);
            return;
        }
    }
}

// Opens a wanted and absent pop-up (open makes it into layer and answers whether it was built
// and shown) and closes a present one no longer wanted. A pop-up that fails to build is deleted
// and not wanted any more: it is not tried again every pass, and nothing is reported (this is
// the idle thread, where no message box may be shown).
template <class Layer, class Open>
void SyncPopup(COrvWindow* window, Layer*& layer, bool& wanted, const COrvWindowLayer* panel, Open open)
{
    if (!wanted)
    {
        ClosePopup(layer);
        return;
    }
    if (layer != nullptr)
    {
        KeepAbove(window, layer, panel);
        return;
    }
    if (open())
    {
        layer->RequestRefresh(false);
        return;
    }
    ClosePopup(layer);
    wanted = false;
}
}  // namespace

void CR4417FxVstEditor::ShowZModLayer(int32_t x, int32_t y)
{
    m_nZModX = x;
    m_nZModY = y;
    m_bZModWanted = true;
    if (m_pZModLayer != nullptr)
        m_pZModLayer->SetPos(x, y, true);
}

void CR4417FxVstEditor::SetZModParams(int32_t source, int32_t amount, int32_t value)
{
    m_nZModSource = source;
    m_nZModAmount = amount;
    m_nZModValue = value;
    if (m_pZModLayer != nullptr)
        m_pZModLayer->SetParams(source, amount, value);
}

void CR4417FxVstEditor::GetZModRequest(int32_t* x, int32_t* y, int32_t* source, int32_t* amount, int32_t* value) const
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
    if (auto* plugin = static_cast<CR4417FxVst*>(effect))
        plugin->m_bProgramWriteMode = mode == CR4417FxProgListLayer::kModeWrite;
    if (m_pProgListLayer != nullptr)
        m_pProgListLayer->SetMode(mode, false);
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
    // The skinned pop-ups open in another skin are made again in the one in force.
    if (m_pZModLayer != nullptr && m_pZModLayer->GetSkin() != m_nSkinInForce)
        ClosePopup(m_pZModLayer);
    if (m_pGlobalLayer != nullptr && m_pGlobalLayer->GetSkin() != m_nSkinInForce)
        ClosePopup(m_pGlobalLayer);
    SyncZModLayer();
    SyncAboutLayer();
    SyncProgListLayer();
    SyncGlobalSettingsLayer();
}

void CR4417FxVstEditor::SyncZModLayer()
{
    // No loop of this window runs during the pop-up step; those of a closed window may.
    if (!IsModalLoopRunning())
        m_retiredPopups.clear();
    SyncPopup(this, m_pZModLayer, m_bZModWanted, m_pControlLayer,
        [this]
        {
            m_pZModLayer = new (std::nothrow) CR4417FxZModLayer(this, nuvq::skins::SharedBitmaps());
            if (m_pZModLayer == nullptr)
                return false;
            m_pZModLayer->SetParams(m_nZModSource, m_nZModAmount, m_nZModValue);
            return m_pZModLayer->Create(m_nZModX, m_nZModY, this) && m_pZModLayer->Show(false);
        });
}

void CR4417FxVstEditor::SyncAboutLayer()
{
    if (m_bAboutWanted && m_pAboutLayer == nullptr)
    {
        CR4417FxAboutLayer* layer =
            new (std::nothrow) CR4417FxAboutLayer(static_cast<CR4417FxVst*>(effect), nuvq::skins::SharedBitmaps());
        // A layer that cannot be made is not asked for again every pass; nothing is shown from
        // the idle thread.
        if (layer == nullptr || !layer->Create(this) || !layer->Show(false))
        {
            delete layer;
            m_bAboutWanted = false;
            return;
        }
        layer->RequestRefresh(false);
        m_pAboutLayer = layer;
    }
    else if (!m_bAboutWanted && m_pAboutLayer != nullptr)
    {
        CloseWholeWindowPopup(this, m_pAboutLayer);
        RefreshLayers(false);
    }
}

void CR4417FxVstEditor::SyncProgListLayer()
{
    FreeParkedProgList();
    if (m_bProgListWanted && m_pProgListLayer == nullptr)
    {
        auto* list = new (std::nothrow) CR4417FxProgListLayer(this, nuvq::skins::SharedBitmaps());
        // Create puts the layer on top of the window's stack.
        if (list == nullptr || !list->Create(this))
        {
            // Not tried again every pass: the list opens when it is asked for again.
            OrvTrace("CR4417FxVstEditor::SyncProgListLayer() - Failed to create the program list.");
            if (list != nullptr)
            {
                RemoveLayer(list, false);
                delete list;
            }
            m_bProgListWanted = false;
            if (auto* plugin = static_cast<CR4417FxVst*>(effect))
                plugin->m_bProgramWriteMode = false;
            return;
        }
        m_pProgListLayer = list;
        list->SetMode(m_nProgListMode, false);
        if (effect != nullptr)
            list->OnProgramChanged(effect->getProgram(), true);
        list->Show(false);
        MoveLayer(list, kMoveToTop, false);
        list->RequestRefresh(false);
    }
    else if (!m_bProgListWanted && m_pProgListLayer != nullptr)
    {
        // The panel under it is whole in its own buffer: the window only composes again.
        CloseWholeWindowPopup(this, m_pProgListLayer);
    }
}

void CR4417FxVstEditor::ApplyProgListChanges(const CChanges& changes)
{
    CR4417FxProgListLayer* list = m_pProgListLayer;
    if (list == nullptr)
        return;
    list->FollowWriteMode();
    if (changes.kinds & kChangedProgram)
        list->OnProgramChanged(changes.program, true);
    if (changes.kinds & kChangedProgramName)
        list->OnProgramNameChanged();
    if ((changes.kinds & kChangedLayers) && effect != nullptr)
    {
        list->OnProgramChanged(effect->getProgram(), true);
        list->RequestRefresh(false);
    }
}

void CR4417FxVstEditor::FreeParkedProgList()
{
    if (IsModalLoopRunning())
        return;
    for (CR4417FxProgListLayer* list : m_parkedProgLists)
        delete list;
    m_parkedProgLists.clear();
}

void CR4417FxVstEditor::SyncGlobalSettingsLayer()
{
    SyncPopup(this, m_pGlobalLayer, m_bGlobalWanted, m_pControlLayer,
        [this]
        {
            m_pGlobalLayer = new (std::nothrow) CR4417FxGlobalSettingsLayer(this, nuvq::skins::SharedBitmaps());
            return m_pGlobalLayer != nullptr && m_pGlobalLayer->Create(this) && m_pGlobalLayer->Show(false);
        });
}

void CR4417FxVstEditor::IdlePopupLayers(uint32_t elapsedMs)
{
    if (m_pZModLayer != nullptr)
        m_pZModLayer->OnIdle(elapsedMs);
    if (m_pGlobalLayer != nullptr)
        m_pGlobalLayer->OnIdle(elapsedMs);
    if (m_pAboutLayer != nullptr)
        m_pAboutLayer->OnIdle(elapsedMs);
    if (m_pProgListLayer != nullptr)
        m_pProgListLayer->OnIdle(elapsedMs);
}

void CR4417FxVstEditor::DestroyPopupLayers()
{
    if (IsWindowLoopRunning())
    {
        // A host closing the editor from inside a menu of one of these layers: the frame below
        // the menu loop returns into the layer, which therefore outlives the window.
        CR4417FxLayerBase* layers[] = {m_pZModLayer, m_pGlobalLayer};
        for (CR4417FxLayerBase* layer : layers)
            if (layer != nullptr)
            {
                RemoveLayer(layer, false);
                m_retiredPopups.emplace_back(layer);
            }
        m_pZModLayer = nullptr;
        m_pGlobalLayer = nullptr;
    }
    else
    {
        ClosePopup(m_pZModLayer);
        ClosePopup(m_pGlobalLayer);
        if (!IsModalLoopRunning())
            m_retiredPopups.clear();
    }
    if (m_pAboutLayer != nullptr)
    {
        m_pAboutLayer->Destroy();
        delete m_pAboutLayer;
        m_pAboutLayer = nullptr;
    }
    if (CR4417FxProgListLayer* list = m_pProgListLayer)
    {
        m_pProgListLayer = nullptr;
        RemoveLayer(list, false);
        // A host may close the editor from inside the list's dialog or message box, whose run
        // returns into the list: it is parked, out of the window, until no modal loop runs.
        if (list->IsInModalRun())
        {
            m_parkedProgLists.push_back(list);
            if (auto* plugin = static_cast<CR4417FxVst*>(effect))
                plugin->m_bProgramWriteMode = false;
        }
        else
        {
            list->Destroy();
            delete list;
        }
    }
    FreeParkedProgList();
    m_bZModWanted = false;
    m_bProgListWanted = false;
    m_bAboutWanted = false;
    m_bGlobalWanted = false;
}
