#pragma once
// The base of the editor's pop-up layers: the plug-in, the editor and the skin table, the site
// where the control factory builds their controls from their layout rows, a refresh deferred to
// the next idle tick, and a background that takes every click so that nothing reaches the panel
// below through the pop-up.
//
// Threads: the editor's idle pass (OnIdle, RequestRefresh, parameter and setting changes, with
// the UI lock held and the instance mutex not held) and the host's UI thread (mouse and control
// handlers, UI lock held). Parameter values are read from the editor's GetShownState: the
// pass's snapshot, or a read under the instance mutex in a handler. The editor creates and
// deletes its pop-ups on the idle pass only while no modal loop runs, so no layer goes while one
// of its handlers is on the stack.
#include <cstdint>

#include "editor/binding/FxControlFactory.h"
#include "editor/skins/PanelLayouts.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/window/COrvWindowLayer.h"

class COrvBmp;
class COrvControl;
class CR4417FxVst;
class CR4417FxVstEditor;

class CR4417FxLayerBase : public COrvWindowLayer, public COrvControlListener
{
public:
    // bitmaps: the process's skin table, kept for the layer's life.
    CR4417FxLayerBase(CR4417FxVstEditor* editor, COrvBmp* const* bitmaps);

    // Ticks of the layer's controls.
    virtual void IdleControls(uint32_t elapsedMs);
    // Draws the background and shows what the plug-in holds.
    virtual void Refresh() {}

    bool OnCreate() override { return true; }
    bool OnDestroy() override;

    // immediate: refreshed and recomposed now; otherwise at the next OnIdle.
    void RequestRefresh(bool immediate);
    void OnIdle(uint32_t elapsedMs);
    // The plug-in is gone (a retired pop-up whose menu still runs): nothing of it is reached.
    void ForgetEffect() { m_pEffect = nullptr; }
    // The skin image of id, null for an id outside the table.
    COrvBmp* GetBitmap(int32_t id) const;
    bool IsRefreshPending() const { return m_bRefreshPending; }
    // The skin the layer was made in (parameter 13 at its construction); the editor makes the
    // layer anew when the parameter changes, so background and controls never mix two skins.
    nuvq::skins::BackgroundIndex GetSkin() const;

    // Presses, releases and moves on the background stop here; a move there shows the arrow.
    bool OnLButtonDown(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnLButtonDblClk(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnLButtonUp(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnRButtonDown(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnRButtonDblClk(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnRButtonUp(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonDown(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonDblClk(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMButtonUp(COrvMouse*, int, int, ModifierKeys) override { return true; }
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // The hand over every control of the layer.
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

protected:
    // Clears the layer and draws background at (0, 0).
    void DrawBackground(COrvBmp* background);
    // Refreshes and recomposes the layer when a refresh is pending.
    void RefreshIfPending();
    // Where the control factory puts the layer's controls: over back in the skin in force,
    // reporting to the layer.
    FxControlSite ControlSite(COrvBmp* back);

    CR4417FxVst* m_pEffect;
    CR4417FxVstEditor* m_pEditor;
    COrvBmp* const* m_pBitmaps;
    const nuvq::skins::BackgroundIndex m_nSkin;
    bool m_bRefreshPending = false;
};
