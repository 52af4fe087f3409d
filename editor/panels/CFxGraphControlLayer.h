#pragma once
// A panel built around a graph its drags edit (the EQ graph, the multitap view) besides its
// knobs, LEDs and slide switches: the controls it adds to the base's are ticked, redrawn, given
// the focus on click and destroyed together; Ctrl+click reverts them; a graph drag's parameters
// get one beginEdit / endEdit bracket each, closed when the graph is released or the panel goes.
//
// Threads as CR4417FxControlLayer.
#include <cstdint>
#include <memory>

#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/panels/FxPanelParts.h"

class CFxGraphControlLayer : public CR4417FxControlLayer
{
public:
    bool OnDestroy() override;
    void UpdateMeters(uint32_t elapsedMs) override;
    void Refresh() override;
    void EnableFocusOnClick() override;
    void DisableFocusOnClick() override;
    // The parameter of a control: its row's (for the band or tap selected, where the row follows
    // a selection); the common controls' otherwise.
    int32_t GetControlParam(ControlKind kind, int32_t index) override;

    // Ctrl+click reverts the pressed control's parameter, the common ones' included, and is
    // consumed on a control without one (the graph, an LED that picks a band or tap).
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // The graph's release, or its loss of the capture, ends the edits of its drag.
    bool OnControlLButtonUp(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void OnControlEndEdit(COrvControl* control) override;

protected:
    // rows: the panel's own layout rows, kept for the panel's life.
    template <int R>
    CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, int32_t firstBackground,
        const nuvq::skins::ControlRow (&rows)[R])
        : CFxGraphControlLayer(effect, effectCode, bitmaps, firstBackground, rows, R)
    {
    }
    CFxGraphControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, int32_t firstBackground,
        const nuvq::skins::ControlRow* rows, int32_t rowCount);

    // A row's parameter now: the row names the first band's or tap's where it follows a selection.
    virtual int32_t SelectedParam(const nuvq::skins::ControlRow& row) const { return row.param; }

    // The graph whose drags make the panel's gestures, null before it is built.
    virtual COrvControl* GetGraphControl() const = 0;
    // What a refresh shows beyond the controls' values (graph data, selections), before the own
    // controls redraw.
    virtual void RefreshOwnState() = 0;
    // Frees the own controls once they are destroyed and out of the layer.
    virtual void FreeOwnControls() = 0;

    // The knobs 0..N-1 of the panel's rows, each 0..max[i], in one style.
    template <int R, int N>
    bool PlaceKnobs(const nuvq::skins::ControlRow (&rows)[R], std::unique_ptr<CR4417FxCtrlKnob> (&slots)[N],
        const int32_t (&max)[N], const ControlStyle& style)
    {
        return FxPlaceKnobs(*this, m_own, rows, slots, max, style);
    }

    CFxOwnControls m_own;
    CFxGestureEdits m_graphEdits;

private:
    const nuvq::skins::ControlRow* m_pRows;
    int32_t m_nRowCount;
};
