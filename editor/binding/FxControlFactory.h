#pragma once
// The one factory of the editor's controls, the panels' and the pop-ups': the control of a layout
// row, of the class its kind names (knob, amount knob, LED, push switch, slide switch, LCD,
// fader, meter, text, EQ graph, tap view, button, scroll bar), where its row puts it over its
// layer's background in the skin in force, styled, added to the layer, shown and reporting to
// it. Which parameter it moves is its row's; what no row can say comes with it as traits.
// Threads as the layers: UI thread or the idle pass, UI lock held.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "editor/controls/CR4417FxFocusFrame.h"
#include "editor/skins/ControlLooks.h"
#include "editor/skins/PanelLayouts.h"

class COrvBmp;
class COrvControl;
class COrvControlListener;
class COrvWindowLayer;

// The positions the factory gives a knob unless its traits say otherwise (0..kFxKnobMax) and the
// fader (0..kFxFaderMax); the binding maps a value 0..1 over the same ranges.
constexpr int32_t kFxKnobMax = 1000;
constexpr int32_t kFxFaderMax = 16383;

// Where a control goes: the layer it joins and the listener it reports to, the process's skin
// images, the skin in force, the background it is drawn over, and whether the host keeps the
// keyboard focus to itself (then no control takes it on a click).
struct FxControlSite
{
    COrvWindowLayer& layer;
    COrvControlListener& listener;
    COrvBmp* const* bitmaps;
    nuvq::skins::BackgroundIndex skin;
    COrvBmp* back;
    bool hostKeepsFocus;
};

// What a control needs beyond its row.
struct FxControlTraits
{
    int32_t max = kFxKnobMax;  // knobs and scroll bars: positions 0..max
    int32_t page = 0;          // scroll bars: the positions in view
    int32_t coarseKey = -1;    // knobs' key steps; -1 keeps the control's own
    int32_t fineKey = -1;
    const ControlStyle* style = nullptr;  // the focus look; null leaves the control's
    uint32_t rangeArc = 0;                // amount knobs' arcs
    uint32_t amountArc = 0;
    // The EQ graph's curve, selected fill and pen, handle fill and pen; the tap view's selected
    // and marker pens.
    const uint32_t* colours = nullptr;
};

// Null when the control cannot be made, with `failure` naming the step (nothing is left in the
// layer then).
COrvControl* FxMakeControl(
    const FxControlSite& site, const nuvq::skins::ControlRow& row, const FxControlTraits& traits, const char** failure);

// Takes every control out of a layer and destroys it; their owner frees them.
void FxDestroyControls(COrvWindowLayer& layer);

// The control of a row built into `slot`; false, with `slot` empty, when it cannot be made. The
// row's kind names the slot's class.
template <class Site, class Control>
bool FxMakeInto(Site& site, std::unique_ptr<Control>& slot, const nuvq::skins::ControlRow& row,
    const FxControlTraits& traits, const char** failure)
{
    slot.reset(static_cast<Control*>(FxMakeControl(site, row, traits, failure)));
    return slot != nullptr;
}

// Frees what control slots and arrays of slots hold.
template <class Control>
void FxFree(std::unique_ptr<Control>& slot)
{
    slot.reset();
}
template <class Control, size_t N>
void FxFree(std::unique_ptr<Control> (&slots)[N])
{
    for (auto& slot : slots)
        slot.reset();
}
template <class... Slots>
void FxFreeAll(Slots&... slots)
{
    (FxFree(slots), ...);
}

// The row of a control kind and index in a layout table, or null.
template <int N>
const nuvq::skins::ControlRow* FxRowOf(const nuvq::skins::ControlRow (&rows)[N], uint32_t kind, int32_t index)
{
    for (const nuvq::skins::ControlRow& row : rows)
        if (row.kind == kind && row.index == index)
            return &row;
    return nullptr;
}

// The stand-in for a row missing from its table, traced: a row of no kind, which the factory
// refuses to build.
const nuvq::skins::ControlRow& FxMissingRow(uint32_t kind, int32_t index);

// The row of a layout table for a control kind and index; the tables are checked at compile time
// to hold each control the layers build, so a missing row is a typo, traced.
template <int N>
const nuvq::skins::ControlRow& FxLayoutRow(const nuvq::skins::ControlRow (&rows)[N], uint32_t kind, int32_t index)
{
    const nuvq::skins::ControlRow* row = FxRowOf(rows, kind, index);
    return row != nullptr ? *row : FxMissingRow(kind, index);
}

// The focus look of a skinned control (knob, amount knob, fader, LED, switch, slide switch) from
// its style: no focus on click where the host keeps the focus, the skin's default colour where
// the style gives none.
template <class Control>
void FxStyleControl(Control* control, const ControlStyle& style, bool hostKeepsFocus, nuvq::skins::BackgroundIndex skin)
{
    // Main skins draw a dark focus mark on their light body, the dark skins a light one.
    static constexpr uint32_t kDefaultFocusColor[nuvq::skins::kNumSkins] = {
        0x7F010101u, 0x7F010101u, 0xCFFFFFFFu, 0xCFFFFFFFu, 0xCFFFFFFFu, 0xCFFFFFFFu};
    if (control == nullptr)
        return;
    control->m_bFocusOnClick = style.focusOnClick != 0 && !hostKeepsFocus;
    control->SetFocusFrameWidth(style.focusFrameWidth);
    control->m_focusFrame = CR4417FxFocusFrame{style.cornerLength, style.left, style.top, style.right, style.bottom};
    control->m_nFocusColor =
        style.focusColor == -1 ? kDefaultFocusColor[skin] : static_cast<uint32_t>(style.focusColor);
}
