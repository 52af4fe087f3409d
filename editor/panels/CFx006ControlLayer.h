#pragma once
// The OverDrive/Hi.Gain + Wah panel: Pre Low Cut, Drive and Direct Mix knobs, the Output Level
// and Wah Sweep Range amount knobs with their ZMod rings, the drive-mode switch (top: Overdrive,
// bottom: Hi-Gain), the Wah and Cabinet LEDs, and the response of the effect's three EQ bands
// (a low shelf and two peaking bands), drawn from its display coefficients and dragged by hand.
//
// Threads as CR4417FxControlLayer. The coefficients are read only from the idle pass, which
// holds the instance mutex, so no parameter store rewrites a band between the reads of its five
// words. Control handlers on the UI thread only set parameters.
#include <cstdint>
#include <memory>

#include "editor/panels/CFxGraphControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CFx006ControlLayer : public CFxGraphControlLayer
{
public:
    static constexpr int kNumKnobs = 3;     // Pre Low Cut, Drive, Direct Mix
    static constexpr int kNumAmtKnobs = 2;  // Output Level, Wah Sweep Range
    static constexpr int kNumLeds = 2;      // Wah, Cabinet
    static constexpr int kNumBands = 3;

    CFx006ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
    ~CFx006ControlLayer() override;

    bool OnCreate() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    // The graph draws at the effect's rate, read from the plug-in.
    void OnSampleRateChanged(float rate) override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // The graph's drags: frequency and gain of a band, or the Q of a peaking band.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    CR4417FxCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kNumKnobs ? m_pKnobs[i].get() : nullptr; }
    CR4417FxCtrlAmtKnob* GetAmtKnob(int i) const { return i >= 0 && i < kNumAmtKnobs ? m_pAmtKnobs[i].get() : nullptr; }
    CR4417FxCtrlSlideSwitch* GetDriveModeSwitch() const { return m_pDriveMode.get(); }
    CR4417FxCtrlLed* GetLed(int i) const { return i >= 0 && i < kNumLeds ? m_pLeds[i].get() : nullptr; }
    COrvCtrlEqGraph* GetGraph() const { return m_pGraph.get(); }

private:
    COrvControl* GetGraphControl() const override { return m_pGraph.get(); }
    void RefreshOwnState() override;
    void FreeOwnControls() override;
    void SendCoefsToGraph();
    void UpdateSweepRing(bool redraw);

    std::unique_ptr<CR4417FxCtrlKnob> m_pKnobs[kNumKnobs];
    std::unique_ptr<CR4417FxCtrlAmtKnob> m_pAmtKnobs[kNumAmtKnobs];
    std::unique_ptr<CR4417FxCtrlSlideSwitch> m_pDriveMode;
    std::unique_ptr<CR4417FxCtrlLed> m_pLeds[kNumLeds];
    std::unique_ptr<COrvCtrlEqGraph> m_pGraph;
    int32_t m_nLastGraphBand = 0;
};
