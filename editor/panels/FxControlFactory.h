#pragma once
// The one factory of the panels' controls: the control of a layout row, of the class its kind
// names (knob, amount knob, LED, push switch, slide switch, LCD, fader, meter, text, EQ graph,
// tap view), where its row puts it over the panel's background in the skin in force, styled,
// added to the panel, shown and reporting to it. Which parameter it moves is its row's; what no
// row can say comes with it as traits. Threads as CR4417FxControlLayer: UI thread or the idle
// pass, UI lock held.
#include <cstdint>

#include "editor/panels/CR4417FxControlLayer.h"

class COrvControl;

// What a control needs beyond its row.
struct FxControlTraits
{
    int32_t max = 1000;      // knobs: positions 0..max
    int32_t coarseKey = -1;  // knobs' key steps; -1 keeps the control's own
    int32_t fineKey = -1;
    const ControlStyle* style = nullptr;  // the focus look; null leaves the control's
    uint32_t rangeArc = 0;                // amount knobs' arcs
    uint32_t amountArc = 0;
    // The EQ graph's curve, selected fill and pen, handle fill and pen; the tap view's selected
    // and marker pens.
    const uint32_t* colours = nullptr;
};

// Null when the control cannot be made, with `failure` naming the step (nothing is left in the
// panel then).
COrvControl* FxMakeControl(CR4417FxControlLayer& panel, const nuvq::skins::ControlRow& row,
    const FxControlTraits& traits, const char** failure);
