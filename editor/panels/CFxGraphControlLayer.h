#pragma once
// A panel built around a graph its drags edit (the EQ graph, the multitap view) besides its
// knobs, LEDs and slide switches. The controls it adds to the base's are built from its layout
// rows, bound like the base's, and set and show the parameter of their row (of the band or tap
// selected, where the row follows a selection); Ctrl+click reverts them. Which parameters a
// graph handle shows and drags is the panel's handle rows: a drag writes them, with one
// beginEdit / endEdit bracket each, closed when the graph is released or the panel goes; a
// change of one of them moves its handle; an LED without a parameter picks a handle. The panel
// adds what no row says: curves of its own, rings, the EQ's curve and the selection.
//
// Threads as CR4417FxControlLayer.
#include <cstdint>
#include <memory>

#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/panels/FxPanelParts.h"

class COrvCtrlEqGraph;
class COrvCtrlGraph;
class CR4417FxDsp;

// How a graph's value of a parameter reads: in the parameter row's physical range (the EQ
// graph's Hz and dB), as the parameter's own 0..1 (the tap view), or on the EQ graph's Q scale,
// which spans the whole parameter and which the graph is told as the parameter's 0..1.
enum class FxGraphUnit : uint8_t
{
    kPhysical,
    kNormalised,
    kQ,
};

// One value of a graph handle: the parameter (-1 none) and the graph's record type that shows it.
struct FxGraphAxis
{
    int32_t param;
    int32_t data;
    FxGraphUnit unit;
};

// A graph handle (a band or a tap): the pair a drag moves (the graph's first and second value),
// and what a drag of the handle's width moves (the EQ's Q; none on the tap view).
struct FxGraphHandle
{
    FxGraphAxis first, second, width;
};

// A panel's handle rows, handle i being the graph's index i; `params` holds the parameters' rows.
struct FxGraphBinding
{
    const EffectTable* params;
    const FxGraphHandle* handles;
    int32_t count;
};

// An EQ band's handle: a drag moves its frequency and gain, a drag of its width its Q (-1: none).
constexpr FxGraphHandle FxEqBandHandle(int32_t freq, int32_t q, int32_t gain)
{
    return {{freq, COrvCtrlEqGraph::Data::kFrequency, FxGraphUnit::kPhysical},
        {gain, COrvCtrlEqGraph::Data::kGain, FxGraphUnit::kPhysical}, {q, COrvCtrlEqGraph::Data::kQ, FxGraphUnit::kQ}};
}

template <int N>
constexpr FxGraphBinding MakeGraphBinding(const EffectTable& params, const FxGraphHandle (&handles)[N])
{
    return {&params, handles, N};
}

class CFxGraphControlLayer : public CR4417FxControlLayer
{
public:
    // The panels add no teardown of their own, so this class's OnDestroy is the one to run.
    ~CFxGraphControlLayer() override;
    bool OnDestroy() override;
    // A parameter moves the controls that show it now and, where a handle shows it, the handle
    // (and the EQ's curve).
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    // An EQ graph draws at the effect's rate, read from the plug-in.
    void OnSampleRateChanged(float rate) override;

    // A graph drag writes the handle's parameters.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    // Over the graph: the hand on a handle, and its help.
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // Ctrl+click reverts the pressed control's parameter, the common ones' included, and is
    // consumed on a control without one (the graph, an LED that picks a band or tap).
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // The graph's release, or its loss of the capture, ends the edits of its drag.
    bool OnControlLButtonUp(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void OnControlEndEdit(COrvControl* control) override;

    // The own controls a test looks at; null when absent.
    CR4417FxCtrlKnob* GetKnob(int i) const
    {
        return static_cast<CR4417FxCtrlKnob*>(GetOwnControl(nuvq::skins::kTagKnob, i));
    }
    CR4417FxCtrlAmtKnob* GetAmtKnob(int i) const
    {
        return static_cast<CR4417FxCtrlAmtKnob*>(GetOwnControl(nuvq::skins::kTagAmtKnob, i));
    }
    CR4417FxCtrlLed* GetLed(int i) const
    {
        return static_cast<CR4417FxCtrlLed*>(GetOwnControl(nuvq::skins::kTagLed, i));
    }
    // The panel's EQ graph; null before it is built and on a panel without one.
    COrvCtrlEqGraph* GetGraph() const;

protected:
    // rows: the panel's own layout rows, kept for the panel's life.
    template <int R>
    CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, int32_t firstBackground,
        const nuvq::skins::ControlRow (&rows)[R], const FxGraphBinding& binding)
        : CFxGraphControlLayer(effect, effectCode, bitmaps, firstBackground, rows, R, binding)
    {
    }
    CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, int32_t firstBackground,
        const nuvq::skins::ControlRow* rows, int32_t rowCount, const FxGraphBinding& binding);

    // The graph whose drags make the panel's gestures (its EQ graph or tap view), null before it
    // is built.
    COrvCtrlGraph* GetGraphControl() const;
    // A handle picked by its LED or a press on it (`drag` null), or dragged in the graph (`moved`: the drag wrote a
    // parameter).
    virtual void OnHandlePicked(int32_t handle, const GraphChange* drag, bool moved) = 0;
    // The help of the handle under the pointer (-1 none): its pair's, or with Alt its width's.
    virtual void ShowHandleHelp(int32_t handle, ModifierKeys modifiers);
    // The graph panels' knobs are linear over their positions unless their entry names a law of
    // its own; their LEDs toggle.
    FxScale ScaleOf(const FxBoundControl& bound, int32_t param) const override;
    // An LED without a parameter picks its handle on a press; a graph reports its drags as data.
    bool TakeReport(FxBoundControl& bound, int32_t param, int32_t value) override;
    // The EQ's curve anew from the effect's coefficients; nothing on a graph without one.
    virtual void SendCurve() {}
    // The running effect's count EQ display coefficients while this panel's effect runs, else
    // null (the state block's effect area is another effect's then).
    const FilterCoefs* RunningEqBands(int32_t count) const;

    // Creation: the base's controls, then the control of every control row, in row order, as the
    // panel's entry for it says (positions, key steps, look); amount knobs take the panels' arcs,
    // a graph its colours in the skin's look (a row of `colours` per look) and the panel's focus
    // setting; an EQ graph draws at the effect's rate. False when a control cannot be made.
    template <int C, int N>
    bool CreateGraphPanel(const FxOwnControl (&controls)[C], const uint32_t (&colours)[nuvq::skins::kNumLooks][N])
    {
        return CR4417FxControlLayer::OnCreate() &&
            PlaceOwnControls(controls, C, colours[nuvq::skins::LookOfSkin(GetBackground())]);
    }

private:
    bool PlaceOwnControls(const FxOwnControl* controls, int32_t count, const uint32_t* graphColours);

    // The handle's value of `param` to the graph; false when no handle shows it.
    bool ShowInGraph(int32_t param, float shown);
    void SendToGraph(int32_t data, int32_t handle, float value);

    const nuvq::skins::ControlRow* m_pRows;
    int32_t m_nRowCount;
    const FxGraphBinding& m_binding;
    CFxGestureEdits m_graphEdits;
};
