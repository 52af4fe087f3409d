#include "editor/CR4417FxVstEditor.h"

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/CR4417FxInstanceLock.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/popups/CR4417FxGlobalSettingsLayer.h"
#include "editor/popups/CR4417FxProgListLayer.h"
#include "editor/popups/CR4417FxZModLayer.h"
#include "editor/skins/SharedBitmapTable.h"
#include "base/COrvLocks.h"
#include "toolkit/OrvThreadRules.h"
#include "base/OrvTrace.h"
#include "toolkit/modal/COrvClipboard.h"

#include <new>

namespace
{
constexpr int32_t kNoEffectCode = FourCC(' ', ' ', ' ', ' ');
}  // namespace

CR4417FxVstEditor::CR4417FxVstEditor(CR4417FxVst* effect)
    : CR4417VstEditorBase(effect), m_hostPort(effect, this), m_nPendingPanelCode(kNoEffectCode),
      m_nPanelCode(kNoEffectCode), m_nPendingGuiEffect(kNoEffectCode)
{
    OrvSetDrawingCheck(&CheckNoInstanceLock);
    SetLiveReadCheck(&CR4417FxPanelPass::CheckLiveRead);
    SetEditorRect(OrvRect{0, 0, kWidth, kHeight});
    m_nProgramFormat = COrvClipboard().RegisterFormat("TFXP");
    if (effect)
    {
        effect->setEditor(this);
        effect->SetEditorMailbox(this);
    }
}

CR4417FxVstEditor::~CR4417FxVstEditor()
{
    // Closed here, not by the toolkit's destructor: closing destroys this class's layers and
    // releases the skin table, both before the toolkit releases GDI+.
    close();
    FreeParkedProgList();
}

void CR4417FxVstEditor::EndDragSoon() { EndCaptureSoon(); }

// ---- UI thread --------------------------------------------------------------------------------

// The skin table is held only while the window is open, so that hosts which create and delete
// instances without showing them (plug-in scans) decode no image. The toolkit's editor holds a
// GDI+ session from its constructor to its destructor, around this acquire and release. Neither
// holds the UI lock: the table's lock is never taken inside it.
bool CR4417FxVstEditor::open(void* parent)
{
    // The host's thread that opens the editor is the one its held-back calls reach the host on.
    m_hostPort->SetUiThread(GetCurrentThreadId());
    FreeRetiredPanels();
    if (!m_bHoldsSkinTable)
    {
        nuvq::skins::AcquireSharedBitmapTable();
        m_bHoldsSkinTable = true;
    }
    return CR4417VstEditorBase::open(parent);
}

void CR4417FxVstEditor::idle()
{
    // Also when the host calls it from inside another editor's modal loop: this call works for
    // this editor.
    const Current working(this);
    CR4417VstEditorBase::idle();
    if (!CR4417FxHostPort::MayCallHostNow())
        return;
    // What the idle thread asked of the host since the last call.
    m_hostPort->DeliverHeld();
    if (effect != nullptr)
        static_cast<CR4417FxVst*>(effect)->UpdateHostDisplay();
}

void CR4417FxVstEditor::OnUiLockReleased() { m_hostPort->DeliverHeld(); }

void CR4417FxVstEditor::ForgetEffect()
{
    // Out of the plug-in's gate: the close already delivered what the host was owed.
    m_hostPort->Shut();
    CR4417VstEditorBase::ForgetEffect();
    for (CR4417FxControlLayer* panel : m_retiredPanels)
        panel->ForgetEffect();
    for (const std::unique_ptr<CR4417FxLayerBase>& layer : m_retiredPopups)
        layer->ForgetEffect();
    for (CR4417FxProgListLayer* list : m_parkedProgLists)
        list->ForgetEffect();
}

void CR4417FxVstEditor::CheckNoInstanceLock(const char* where)
{
    if (CR4417FxInstanceLock::HeldByThisThread() == 0)
        return;
    OrvThreadRuleBroken("instance lock held while drawing", where);
}

void CR4417FxVstEditor::close()
{
    // The panel and layers that draw from the table go first.
    CR4417VstEditorBase::close();
    // Whatever gesture the window's end did not close (a control that was not told) ends here,
    // behind what the close held back; all of it reaches the host now when this thread may call
    // it, also when the host closes from another thread than the window's, which would never
    // deliver it.
    m_hostPort->EndOpenGestures();
    FreeRetiredPanels();
    // A panel retired under a modal loop still draws from the table when its handler returns.
    if (m_bHoldsSkinTable && m_retiredPanels.empty())
    {
        nuvq::skins::ReleaseSharedBitmapTable();
        m_bHoldsSkinTable = false;
    }
}

bool CR4417FxVstEditor::CreateBaseLayer()
{
    const bool created = CR4417VstEditorBase::CreateBaseLayer();
    CancelTrackingMenu();
    m_bZModWanted = false;
    CreateMenus();
    // The panel of the effect in force, whatever was shown before the window closed; the pass
    // reads the effect code under the instance mutex.
    m_bPanelOfCurrentEffectDue = true;
    m_nPanelCode = kNoEffectCode;
    AddDirtyRect(nullptr);
    return created;
}

void CR4417FxVstEditor::DestroyLayers()
{
    DestroyMenus();
    DestroyPopupLayers();
    DestroyControlLayer();
    CR4417VstEditorBase::DestroyLayers();
    // What the loops running now return into is retired or parked above.
    DetachModalLoops();
}

void CR4417FxVstEditor::OnIdle()
{
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    CChanges changes;
    int32_t currentEffect = kNoEffectCode;
    {
        // The pass's one hold of the instance lock, tried (the UI never waits for audio) and
        // short: the effect chosen in the menu is applied, what the notifications raised is
        // taken and the panels' snapshot copied, between two blocks. Everything after it (panel
        // builds, drawing, composing, presenting) runs without it and reads the snapshot, so an
        // audio block never waits for the screen.
        const CR4417FxInstanceLock instance(plugin, CR4417FxInstanceLock::kTry);
        if (plugin != nullptr && !instance.IsLocked())
            return;  // skipped: the time since the last pass counts in the next one
        // Before the changes are taken: the effect change raises the panel switch of this pass.
        ApplyPendingGuiEffect();
        changes = TakeChanges();
        if (plugin != nullptr)
        {
            m_shown.TakeValues(*plugin);
            m_shown.TakeMeters(*plugin);
            m_nSkinInForce = nuvq::skins::BackgroundIndexOf(m_shown.Param(kParamBackground));
            if (m_bPanelOfCurrentEffectDue)
                currentEffect = m_shown.effectCode;
        }
    }
    const CR4417FxPanelPass pass;
    CR4417VstEditorBase::OnIdle();
    if (changes.kinds & kChangedEffect)
        m_nPendingPanelCode = changes.effectCode;
    // A menu tracked over the old state picks nothing; the ZMod pop-up belongs to the old panel.
    if (changes.kinds & (kChangedEffect | kChangedProgram | kChangedLayers))
        CancelTrackingMenu();
    if (changes.kinds & kChangedEffect)
        m_bZModWanted = false;
    if (m_bPanelOfCurrentEffectDue && plugin != nullptr)
    {
        m_nPendingPanelCode = currentEffect;
        m_bPanelOfCurrentEffectDue = false;
    }
    BuildPendingPanel();
    if (IsWindowReady() && !IsWindowLoopRunning())
        SyncPopupLayers();
    ApplyProgListChanges(changes);
    ApplyChanges(changes, (changes.kinds & kChangedProgramName) ? m_shown.programName : "");
    if (IsWindowReady())
    {
        IdlePopupLayers(m_nLatestTick - m_nPreviousTick);
        // What the pass changed reaches the screen now, composed once.
        FlushDirtyRects();
    }
}

void CR4417FxVstEditor::BuildPendingPanel()
{
    // A panel made in another skin is made again in the one in force, whole: background, common
    // controls and the effect's own. Until then (a modal loop runs) it goes on drawing its own.
    if (m_pControlLayer != nullptr && m_pControlLayer->GetBackground() != m_nSkinInForce &&
        m_nPendingPanelCode == kNoEffectCode)
        m_nPendingPanelCode = m_nPanelCode;
    if (m_nPendingPanelCode != kNoEffectCode && IsWindowReady() && !IsWindowLoopRunning())
    {
        CreateControlLayer();
        m_nPendingPanelCode = kNoEffectCode;
    }
    // A panel of an effect the plug-in no longer has, kept because a loop of this editor runs,
    // takes no input until it is replaced.
    m_bPanelStale = m_nPendingPanelCode != kNoEffectCode && m_pControlLayer != nullptr;
}

const CR4417FxPanelSnapshot& CR4417FxVstEditor::GetShownState()
{
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    if (plugin == nullptr || CR4417FxPanelPass::IsRunning())
        return m_shown;
    const CR4417FxInstanceLock instance(plugin, CR4417FxInstanceLock::kWait);
    m_shown.TakeValues(*plugin);
    return m_shown;
}

bool CR4417FxVstEditor::IsWindowReady() const { return GetHandle() != nullptr; }

bool CR4417FxVstEditor::IsModalLoopRunning() const { return GetModalDepth() > 0 || OrvUnownedModalDepth() > 0; }

bool CR4417FxVstEditor::IsWindowLoopRunning() const
{
    return GetAttachedModalDepth() > 0 || OrvUnownedModalDepth() > 0;
}

bool CR4417FxVstEditor::TakesInput() const { return !m_bPanelStale; }

void CR4417FxVstEditor::CreateControlLayer()
{
    DestroyControlLayer();
    OrvCheckDrawing("panel build");
    m_nPanelCode = m_nPendingPanelCode;
    CR4417FxVst* plugin = static_cast<CR4417FxVst*>(effect);
    COrvBmp* const* bitmaps = nuvq::skins::SharedBitmaps();
    CR4417FxControlLayer* panel = BuildPanel([&] { return NewControlLayer(plugin, m_nPanelCode, bitmaps); });
    if (panel == nullptr)
    {
        // The effect's own controls failed (an image missing from a look, memory): the common
        // controls, the program texts and the menus stay in reach on the base panel. The same
        // code is not tried again until the effect or the window changes.
        OrvTrace("CR4417FxVstEditor::CreateControlLayer() - The panel of effect '%s' failed; the common "
                 "controls stand in.",
            nuvq::skins::NameOfTag(static_cast<uint32_t>(m_nPanelCode)).text);
        panel = BuildPanel([&]() -> CR4417FxControlLayer*
            { return new (std::nothrow) CFx000ControlLayer(plugin, m_nPanelCode, bitmaps); });
    }
    if (panel == nullptr)
        return;
    // Create put it on top: the pop-ups open over the old panel stay over the new one. The
    // panel sits right over the window's base layer, the lowest of the stack.
    MoveLayer(panel, kMoveToBottom, false);
    if (GetBaseLayer() != nullptr)
        MoveLayer(GetBaseLayer(), kMoveToBottom, false);
    m_pControlLayer = panel;
    // Its background, controls and texts are drawn by its own idle step in this pass.
    panel->RequestRefresh(false);
    AddDirtyRect(nullptr);
}

template <class Make>
CR4417FxControlLayer* CR4417FxVstEditor::BuildPanel(Make make)
{
    CR4417FxControlLayer* panel = nullptr;
    try
    {
        panel = make();
        if (panel != nullptr && panel->Create(this) && panel->Show(false))
            return panel;
    }
    catch (...)
    {
        OrvTraceCaught("CR4417FxVstEditor::CreateControlLayer()");
    }
    // What did build goes with it.
    delete panel;
    return nullptr;
}

void CR4417FxVstEditor::DestroyControlLayer()
{
    if (m_pControlLayer == nullptr)
        return;
    if (IsWindowLoopRunning())
    {
        // A host may close the editor from inside a menu or dialog that a handler of this panel
        // opened: the panel and its controls live on, out of the window, until that handler has
        // returned.
        RemoveLayer(m_pControlLayer, false);
        m_retiredPanels.push_back(m_pControlLayer);
        m_pControlLayer = nullptr;
        return;
    }
    // Destroy ends a drag of the panel's controls, which closes its edit.
    m_pControlLayer->Destroy();
    delete m_pControlLayer;
    m_pControlLayer = nullptr;
}

void CR4417FxVstEditor::FreeRetiredPanels()
{
    if (IsModalLoopRunning())
        return;
    for (CR4417FxControlLayer* panel : m_retiredPanels)
    {
        panel->Destroy();
        delete panel;
    }
    m_retiredPanels.clear();
}

void CR4417FxVstEditor::ApplyChanges(const CChanges& changes, const char* programName)
{
    UpdateMenuTexts(changes.kinds);
    if (m_pZModLayer != nullptr)
    {
        for (int32_t index = 0; index < kNumParams; ++index)
            if (changes.params & (uint64_t{1} << index))
                m_pZModLayer->OnParameterChanged(index, m_shown.params[index], true);
        // A CC source's name follows its controller; the whole page is read again.
        if (changes.kinds & (kChangedGlobals | kChangedLayers))
            m_pZModLayer->RequestRefresh(false);
        if (changes.kinds & kChangedFocusOnClick)
        {
            if (changes.focusOnClick)
                m_pZModLayer->EnableFocusOnClick();
            else
                m_pZModLayer->DisableFocusOnClick();
        }
    }
    if (m_pGlobalLayer != nullptr && (changes.kinds & (kChangedGlobals | kChangedFocusOnClick | kChangedLayers)))
        m_pGlobalLayer->RequestRefresh(false);
    CR4417FxControlLayer* panel = m_pControlLayer;
    if (panel == nullptr)
        return;
    for (int32_t index = 0; index < kNumParams; ++index)
        if (changes.params & (uint64_t{1} << index))
            panel->OnParameterChanged(index, m_shown.params[index], true);
    if (changes.kinds & kChangedProgram)
        panel->OnProgramChanged(changes.program, true);
    if (changes.kinds & kChangedProgramName)
        panel->OnProgramNameChanged(programName, true);
    if (changes.kinds & kChangedSampleRate)
        panel->OnSampleRateChanged(changes.sampleRate);
    if (changes.kinds & kChangedTempo)
        panel->OnTempoChanged();
    if (changes.kinds & kChangedFocusOnClick)
    {
        if (changes.focusOnClick)
            panel->EnableFocusOnClick();
        else
            panel->DisableFocusOnClick();
    }
    if (changes.kinds & kChangedLayers)
        panel->RequestRefresh(true);
    panel->OnIdle(m_nLatestTick - m_nPreviousTick);
}

void CR4417FxVstEditor::LoadBitmaps() { nuvq::skins::LoadSharedBitmaps(); }

void CR4417FxVstEditor::FreeBitmaps() { nuvq::skins::FreeSharedBitmaps(); }
