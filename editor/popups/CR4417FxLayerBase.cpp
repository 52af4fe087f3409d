/*
 * Holds what every pop-up layer shares. The constructor captures the plug-in, the editor and the
 * skin table, and fixes the skin from the shown state. RequestRefresh only marks a refresh;
 * RefreshIfPending carries it out when asked for immediately, and otherwise at the next OnIdle
 * before the controls tick. DrawBackground and ControlSite give subclasses their drawing surface
 * and the factory's placement.
 */
#include "editor/popups/CR4417FxLayerBase.h"

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/skins/BitmapIds.h"
#include "editor/skins/SharedBitmapTable.h"
#include "toolkit/controls/COrvControl.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"

// m_pEffect is declared before m_pEditor and m_nSkin, so both are set when the skin is read. With
// no editor, and so no plug-in, the skin is BackgroundIndexOf(0.0f).
CR4417FxLayerBase::CR4417FxLayerBase(CR4417FxVstEditor* editor, COrvBmp* const* bitmaps)
    : m_pEffect(editor != nullptr ? static_cast<CR4417FxVst*>(editor->getEffect()) : nullptr), m_pEditor(editor),
      m_pBitmaps(bitmaps), m_nSkin(nuvq::skins::BackgroundIndexOf(
                               m_pEffect != nullptr ? m_pEditor->GetShownState().Param(kParamBackground) : 0.0f))
{
}

void CR4417FxLayerBase::IdleControls(uint32_t elapsedMs)
{
    for (COrvControl* control : GetControls())
        control->OnTick(elapsedMs);
}

bool CR4417FxLayerBase::OnDestroy()
{
    RemoveAllControls();
    return true;
}

void CR4417FxLayerBase::RequestRefresh(bool immediate)
{
    m_bRefreshPending = true;
    if (immediate)
        RefreshIfPending();
}

void CR4417FxLayerBase::OnIdle(uint32_t elapsedMs)
{
    RefreshIfPending();
    IdleControls(elapsedMs);
}

// The flag is cleared before Refresh runs, so a deferred request made from inside Refresh stays
// pending for the next pass instead of being lost.
void CR4417FxLayerBase::RefreshIfPending()
{
    if (!m_bRefreshPending)
        return;
    m_bRefreshPending = false;
    Refresh();
    Redraw(false);
}

COrvBmp* CR4417FxLayerBase::GetBitmap(int32_t id) const
{
    return m_pBitmaps != nullptr && id >= 0 && id < nuvq::skins::kNumBitmaps ? m_pBitmaps[id] : nullptr;
}

bool CR4417FxLayerBase::OnMouseMove(COrvMouse*, int, int, ModifierKeys)
{
    OrvSetCursor(kCursorArrow);
    return true;
}

bool CR4417FxLayerBase::OnControlMouseMove(COrvControl*, COrvMouse*, int, int, ModifierKeys)
{
    OrvSetCursor(kCursorHand);
    // Only the cursor changes here. The move is returned as not taken, unlike a move on the
    // background.
    return false;
}

void CR4417FxLayerBase::DrawBackground(COrvBmp* background)
{
    COrvOffscreenContext* context = GetContext();
    if (context == nullptr)
        return;
    // The whole layer is cleared first, so a background smaller than the layer, or a missing one,
    // leaves no earlier pixels behind.
    context->ClearRect(0, 0, GetWidth(), GetHeight());
    if (OrvHasPixels(background))
        context->DrawBitmap(0, 0, background->GetWidth(), background->GetHeight(), background, 0, 0);
}

nuvq::skins::BackgroundIndex CR4417FxLayerBase::GetSkin() const { return m_nSkin; }

FxControlSite CR4417FxLayerBase::ControlSite(COrvBmp* back)
{
    // The layer is both the site's window and its listener. The last field is false when there is
    // no plug-in.
    return FxControlSite{
        *this, *this, m_pBitmaps, GetSkin(), back, m_pEffect != nullptr && m_pEffect->IsHostVintraCell()};
}
