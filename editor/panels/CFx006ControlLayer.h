#pragma once
// The OverDrive/Hi.Gain + Wah panel: Pre Low Cut, Drive and Direct Mix knobs, the Output Level
// and Wah Sweep Range amount knobs with their ZMod rings, the drive-mode switch (top: Overdrive,
// bottom: Hi-Gain), the Wah and Cabinet LEDs, and the response of the effect's three EQ bands
// (a low shelf and two peaking bands), drawn from its display coefficients and dragged by hand.
//
// Threads as CR4417FxControlLayer. The coefficients come from the panel's snapshot, which the
// editor copies from the effect with the instance mutex held, so no parameter store rewrites a
// band between the reads of its five words. Control handlers on the UI thread only set
// parameters.
#include <cstdint>
#include <memory>

#include "dsp/effects/CFx006Dsp.h"
#include "editor/panels/CFxGraphControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CFx006ControlLayer : public CFxGraphControlLayer
{
public:
    static constexpr int kNumKnobs = 3;     // Pre Low Cut, Drive, Direct Mix
    static constexpr int kNumAmtKnobs = 2;  // Output Level, Wah Sweep Range
    static constexpr int kNumLeds = 2;      // Wah, Cabinet
    static constexpr int kNumBands = CFx006Dsp::kNumEqBands;

    CFx006ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

    bool OnCreate() override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    CR4417FxCtrlSlideSwitch* GetDriveModeSwitch() const
    {
        return static_cast<CR4417FxCtrlSlideSwitch*>(GetOwnControl(nuvq::skins::kTagSlideSwitch, 0));
    }

private:
    // A drag of a band other than the last one dragged refreshes the panel.
    void OnHandlePicked(int32_t band, const GraphChange* drag, bool moved) override;
    void RefreshOwnState() override;
    // The display coefficients of the three bands into the graph.
    void SendCurve() override;
    // The sweep knob's arcs: how far its slot's source can sweep and where it holds the sweep now.
    void UpdateRing(const FxBoundControl& bound, bool redraw) override;

    int32_t m_nLastGraphBand = 0;
};
