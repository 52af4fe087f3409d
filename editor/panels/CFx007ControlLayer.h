#pragma once
// The 4 Band EQ panel: Trim, and Freq, Q and Gain of the selected band (1-4, chosen by four
// LEDs or by dragging a band in the graph), the shelf/peak type of bands 1 and 4, and the
// summed response of the four sections the effect runs, drawn from its display coefficients.
// Band 2 is drawn at its stored gain, where its handle and knob stand, and not where ZMod moves
// it, so the curve moves only when a band's own values change.
//
// Threads as CR4417FxControlLayer. The coefficients come from the panel's snapshot, which the
// editor copies from the effect with the instance mutex held, so no parameter store rewrites a
// band between the reads of its five words. Control handlers on the UI thread only set
// parameters and ask for a refresh.
#include <cstdint>
#include <memory>

#include "dsp/effects/CFx007Dsp.h"
#include "editor/panels/CFxGraphControlLayer.h"
#include "editor/panels/FxPanelParts.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CFx007ControlLayer : public CFxGraphControlLayer
{
public:
    static constexpr int kNumKnobs = 4;  // Trim, Freq, Q, Gain
    static constexpr int kNumBands = kNumEqBands;

    CFx007ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

    bool OnCreate() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;

    CR4417FxCtrlHorizontalSlideSwitch* GetTypeSwitch() const
    {
        return static_cast<CR4417FxCtrlHorizontalSlideSwitch*>(GetOwnControl(nuvq::skins::kTagSlideSwitch, 0));
    }
    int32_t GetSelectedBand() const { return m_nSelectedBand; }

private:
    // A band picked by its LED or dragged (frequency and gain, or Q) becomes the selected one.
    void OnHandlePicked(int32_t band, const GraphChange* drag, bool moved) override;
    // Bands 2 and 3 are peaking only: the type switch stays disabled at peaking for them.
    void ShowValue(FxBoundControl& bound, int32_t param, float shown) override;
    int32_t SelectedParam(const nuvq::skins::ControlRow& row) const override;
    void RefreshOwnState() override;
    // The display coefficients of the four bands into the graph, band 2 at its stored gain.
    void SendCurve() override;
    // Band 2's section from its stored frequency, Q and gain, without ZMod's move of the gain.
    FilterCoefs StoredBand2() const;
    // Selects a band: its LED, the graph's handle and, at the next idle pass, the knobs.
    void SelectBand(int32_t band);
    void UpdateTypeSwitch();
    void UpdateLeds();

    int32_t m_nSelectedBand = 0;
};
