// The editor's pop-up layers: the ZMod pop-up, the program list, the About page and the global
// settings page, opened and closed by the idle pass from the wanted flags.
#include "editor/CR4417FxVstEditor.h"

#include <new>

#include "core/CR4417FxVst.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "toolkit/COrvLocks.h"
#include "toolkit/OrvTrace.h"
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
    SyncZModLayer();
    SyncAboutLayer();
    SyncProgListLayer();
    SyncGlobalSettingsLayer();
}

void CR4417FxVstEditor::SyncZModLayer() {}

void CR4417FxVstEditor::SyncAboutLayer() {}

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
        RemoveLayer(m_pProgListLayer, false);
        m_pProgListLayer->Destroy();
        delete m_pProgListLayer;
        m_pProgListLayer = nullptr;
        // The panel under it is whole in its own buffer: the window only composes again.
        AddDirtyRect(nullptr);
    }
}

void CR4417FxVstEditor::ApplyProgListChanges(const CChanges& changes)
{
    CR4417FxProgListLayer* list = m_pProgListLayer;
    if (list == nullptr)
        return;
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
    if (m_pParkedProgList == nullptr || OrvModalDepth() > 0)
        return;
    delete m_pParkedProgList;
    m_pParkedProgList = nullptr;
}

void CR4417FxVstEditor::SyncGlobalSettingsLayer() {}

void CR4417FxVstEditor::IdlePopupLayers(uint32_t elapsedMs)
{
    if (m_pProgListLayer != nullptr)
        m_pProgListLayer->OnIdle(elapsedMs);
}

void CR4417FxVstEditor::DestroyPopupLayers()
{
    if (CR4417FxProgListLayer* list = m_pProgListLayer)
    {
        m_pProgListLayer = nullptr;
        RemoveLayer(list, false);
        // A host may close the editor from inside the list's dialog or message box, whose run
        // returns into the list: it is parked, out of the window, until no modal loop runs.
        if (list->IsInModalRun() && m_pParkedProgList == nullptr)
        {
            m_pParkedProgList = list;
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
