#pragma once
// The 4 Band EQ panel: Trim, and Freq, Q and Gain of the selected band (1-4, chosen by four
// LEDs or by dragging a band in the graph), the shelf/peak type of bands 1 and 4, and the
// summed response of the four sections the effect runs, drawn from its display coefficients.
//
// Threads as CR4417FxControlLayer. The coefficients are read only from the idle pass
// (Refresh, OnParameterChanged, OnSampleRateChanged), which holds the instance mutex, so no
// parameter store rewrites a band between the reads of its five words. Control handlers on the
// UI thread only set parameters and ask for a refresh.
#include <cstdint>
#include <memory>

#include "editor/panels/CFxGraphControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CFx007ControlLayer : public CFxGraphControlLayer
{
public:
    static constexpr int kNumKnobs = 4;  // Trim, Freq, Q, Gain
    static constexpr int kNumBands = 4;

    CFx007ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
    ~CFx007ControlLayer() override;

    bool OnCreate() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    // The graph draws at the effect's rate, read from the plug-in.
    void OnSampleRateChanged(float rate) override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // The graph's drags: frequency and gain, or Q, of a band, which becomes the selected one.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    CR4417FxCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kNumKnobs ? m_pKnobs[i].get() : nullptr; }
    CR4417FxCtrlHorizontalSlideSwitch* GetTypeSwitch() const { return m_pTypeSwitch.get(); }
    CR4417FxCtrlLed* GetLed(int i) const { return i >= 0 && i < kNumBands ? m_pLeds[i].get() : nullptr; }
    COrvCtrlEqGraph* GetGraph() const { return m_pGraph.get(); }
    int32_t GetSelectedBand() const { return m_nSelectedBand; }

private:
    COrvControl* GetGraphControl() const override { return m_pGraph.get(); }
    int32_t SelectedParam(const nuvq::skins::ControlRow& row) const override;
    void RefreshOwnState() override;
    void FreeOwnControls() override;
    // The display coefficients of the four bands into the graph.
    void SendCoefsToGraph();
    // Selects a band: its LED, the graph's handle and, at the next idle pass, the knobs.
    void SelectBand(int32_t band);
    void UpdateTypeSwitch();
    void UpdateLeds();

    std::unique_ptr<CR4417FxCtrlKnob> m_pKnobs[kNumKnobs];
    std::unique_ptr<CR4417FxCtrlHorizontalSlideSwitch> m_pTypeSwitch;
    std::unique_ptr<CR4417FxCtrlLed> m_pLeds[kNumBands];
    std::unique_ptr<COrvCtrlEqGraph> m_pGraph;
    int32_t m_nSelectedBand = 0;
};
