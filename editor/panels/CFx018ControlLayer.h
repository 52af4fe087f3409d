#pragma once
// The Multitap Chorus/Delay panel: Depth, Delay Time, Pan and Level of the selected tap (one of
// four, chosen by its LED or in the tap view), the LFO rate, the tap-1 feedback amount knob
// with its ZMod ring, and the view of all four taps by pan (angle) and delay time (distance from
// the centre), where a tap is selected and dragged.
// Threads as CR4417FxControlLayer.
#include <cstdint>
#include <memory>

#include "editor/panels/CFxGraphControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "toolkit/controls/COrvCtrlMTap.h"

class CFx018ControlLayer : public CFxGraphControlLayer
{
public:
    static constexpr int kNumKnobs = 5;  // Depth, Delay Time, Pan, Level of the tap; LFO rate
    static constexpr int kNumTaps = 4;

    CFx018ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

    bool OnCreate() override;

    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // Marks tap `tap` on its LED and in the view; nothing when it already is, unless forced.
    void SelectTap(int32_t tap, bool forced);
    // "TapN Delay / Pan" with the tap's delay and pan; a tap below 0 ends the help.
    void ShowTapHelp(int32_t tap);

    CR4417FxCtrlAmtKnob* GetFeedbackKnob() const { return GetAmtKnob(0); }
    COrvCtrlMTap* GetTapView() const { return static_cast<COrvCtrlMTap*>(GetOwnControl(nuvq::skins::kTagTapView, 0)); }
    int32_t GetSelectedTap() const { return m_nSelectedTap; }

private:
    // A tap picked by its LED or dragged (pan and delay time) becomes the selected one.
    void OnHandlePicked(int32_t tap, const GraphChange* drag, bool moved) override;
    void ShowHandleHelp(int32_t tap, ModifierKeys modifiers) override;
    int32_t SelectedParam(const nuvq::skins::ControlRow& row) const override;
    void RefreshOwnState() override;

    int32_t m_nSelectedTap = 0;
};
