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
    ~CFx018ControlLayer() override;

    bool OnCreate() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // The view's drags: pan and delay time of a tap, which becomes the selected one.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // Marks tap `tap` on its LED and in the view; nothing when it already is, unless forced.
    void SelectTap(int32_t tap, bool forced);
    // "TapN Delay / Pan" with the tap's delay and pan; a tap below 0 ends the help.
    void ShowTapHelp(int32_t tap);

    CR4417FxCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kNumKnobs ? m_pKnobs[i].get() : nullptr; }
    CR4417FxCtrlAmtKnob* GetFeedbackKnob() const { return m_pFeedback.get(); }
    CR4417FxCtrlLed* GetLed(int i) const { return i >= 0 && i < kNumTaps ? m_pLeds[i].get() : nullptr; }
    COrvCtrlMTap* GetTapView() const { return m_pTapView.get(); }
    int32_t GetSelectedTap() const { return m_nSelectedTap; }

private:
    COrvControl* GetGraphControl() const override { return m_pTapView.get(); }
    int32_t SelectedParam(const nuvq::skins::ControlRow& row) const override;
    void RefreshOwnState() override;
    void FreeOwnControls() override;
    void UpdateFeedbackRing(bool redraw);

    std::unique_ptr<CR4417FxCtrlKnob> m_pKnobs[kNumKnobs];
    std::unique_ptr<CR4417FxCtrlAmtKnob> m_pFeedback;
    std::unique_ptr<CR4417FxCtrlLed> m_pLeds[kNumTaps];
    std::unique_ptr<COrvCtrlMTap> m_pTapView;
    int32_t m_nSelectedTap = 0;
};
