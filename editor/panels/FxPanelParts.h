#pragma once
// What the panels with controls of their own share: finding a row of their layout, placing a
// control built from it (created, added, styled, shown, reporting to the panel), the EQ graph's
// layout and data records, the band help text of the graph panels, and the beginEdit / endEdit
// pairs of a graph drag, which moves parameters no single control owns.
// Threads as CR4417FxControlLayer: UI thread or the idle pass, UI lock held.
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "dsp/EffectParams.h"
#include "dsp/common/FilterCoefs.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"

class CR4417FxVst;

// The row of a control kind and index in a panel's rows, or null.
template <int N>
const nuvq::skins::ControlRow* FxRowOf(const nuvq::skins::ControlRow (&rows)[N], uint32_t kind, int32_t index)
{
    for (const nuvq::skins::ControlRow& row : rows)
        if (row.kind == kind && row.index == index)
            return &row;
    return nullptr;
}

// The controls a panel adds to the base's, in creation order: ticked, redrawn, given or denied
// the focus on click and destroyed together. Those never created are not in it.
class CFxOwnControls
{
public:
    static constexpr int kMax = 16;

    // focusFollows: the panel's focus-on-click setting applies to it.
    void Add(COrvControl* control, bool focusFollows);
    void Tick(uint32_t elapsedMs);
    void Update(bool force);
    void SetFocusOnClick(bool enabled);
    // Destroys every control and forgets them; the owner frees them.
    void DestroyAll();

private:
    COrvControl* m_apControls[kMax] = {};
    bool m_abFocusFollows[kMax] = {};
    int m_nCount = 0;
};

// Builds a control into `slot` from its layout and joins it to the panel with the given style
// (graphs take none) and to the panel's own controls. False, with `slot` empty, when it cannot
// be made.
template <class Control, class Layout>
bool FxPlaceControl(CR4417FxControlLayer& panel, CFxOwnControls& own, std::unique_ptr<Control>& slot,
    const Layout& layout, uint32_t kind, int32_t index, const ControlStyle* style)
{
    slot.reset(new (std::nothrow) Control);
    if (!slot || !slot->Create(&layout, kind, index)) {
        slot.reset();
        return false;
    }
    panel.AddControl(slot.get(), false);
    if constexpr (!std::is_base_of<COrvCtrlGraph, Control>::value) {
        if (style != nullptr)
            panel.ApplyControlStyle(slot.get(), *style);
    }
    // Graphs follow the panel's focus setting; other controls as their style says.
    own.Add(slot.get(), style == nullptr || style->focusOnClick != 0);
    slot->Show(false);
    slot->SetListener(&panel);
    return true;
}

// A knob's layout from its row: 0..max, coarse step 10, over the panel's background.
COrvCtrlKnob::Layout FxKnobLayout(const nuvq::skins::ControlRow& row, int32_t max, COrvBmp* strip, COrvBmp* back);

// The knobs `kind` 0..N-1 of a panel's rows, each 0..max[i], with one strip and style.
template <int R, int N>
bool FxPlaceKnobs(CR4417FxControlLayer& panel, CFxOwnControls& own, const nuvq::skins::ControlRow (&rows)[R],
    std::unique_ptr<CR4417FxCtrlKnob> (&slots)[N], const int32_t (&max)[N], COrvBmp* strip, COrvBmp* back,
    const ControlStyle& style)
{
    for (int i = 0; i < N; ++i) {
        const nuvq::skins::ControlRow* row = FxRowOf(rows, nuvq::skins::Tag("knob"), i);
        if (row == nullptr ||
            !FxPlaceControl(panel, own, slots[i], FxKnobLayout(*row, max[i], strip, back), row->kind, i, &style))
            return false;
    }
    return true;
}
// An LED's layout from its row.
COrvCtrlLed::Layout FxLedLayout(const nuvq::skins::ControlRow& row, COrvBmp* strip, COrvBmp* back);
// A slide switch's layout from its row, its size from the strip.
OrvStripLayout FxSwitchLayout(const nuvq::skins::ControlRow& row, COrvBmp* strip, COrvBmp* back);

// The graph panels' EQ graph over its row: a log axis 16 Hz - 24 kHz reporting 20 Hz - 20 kHz, a
// gain axis of +-20 dB reporting +-18 dB; colours: curve, selected fill and pen, handle fill and
// pen.
COrvCtrlEqGraph::Layout FxEqGraphLayout(const nuvq::skins::ControlRow& row, COrvBmp* back, const uint32_t (&colours)[5]);
// The graph's rate: the plug-in's.
void FxGraphSampleRate(COrvCtrlEqGraph* graph, CR4417FxVst* plugin);
// One SetData record to the graph.
void FxGraphValue(COrvCtrlEqGraph* graph, int32_t type, int32_t band, float value, bool redraw);
void FxGraphCoefs(COrvCtrlEqGraph* graph, int32_t band, const FilterCoefs& coefs, bool redraw);

// A row's physical value of a normalised parameter value, and back (continuous rows).
float FxPhysical(const EffectParamDesc& row, float normalised);
float FxNormalised(const EffectParamDesc& row, float physical);

// The help of a band handle: "Band n Freq/Gain" and the two values with their units.
void FxShowBandHelp(CR4417FxControlLayer& panel, CR4417FxVst* plugin, int32_t band, int32_t freqParam,
    int32_t gainParam);

// The parameters one graph drag moves: each gets its beginEdit when the drag first moves it, and
// all get their endEdit when the drag ends.
class CFxGestureEdits
{
public:
    void Touch(CR4417FxVst* plugin, int32_t param);
    void EndAll(CR4417FxVst* plugin);
    bool IsOpen() const { return m_nCount > 0; }

private:
    int32_t m_anParams[4] = {};
    int32_t m_nCount = 0;
};
