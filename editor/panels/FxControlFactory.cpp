/*
 * Builds one toolkit control per panel layout row. MakeOfKind picks the control class from the
 * row's four-character kind and fills that class's layout from the row's box, frame count and
 * strip bitmap. The strip is either the row's fixed bitmap or the row's strip set in the skin in
 * force. Make allocates and creates the control; Keyed, Styled and Clicked then adjust it, each
 * passing a null control straight through. FxMakeControl adds the result to the site's layer and
 * sets its listener, FxDestroyControls takes every control back out, and the slide-switch helpers
 * map a switch position to a parameter value and back.
 */
#include "editor/panels/FxControlFactory.h"

#include <memory>
#include <new>
#include <vector>

#include "dsp/common/DspMath.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "toolkit/controls/COrvCtrlMTap.h"
#include "toolkit/controls/COrvCtrlScrollBar.h"

using namespace nuvq::skins;

namespace
{

// Each glyph cell is 6 pixels wide in both text kinds, so a row of 20 frames lays out 20 columns,
// 120 pixels.
constexpr int32_t kGlyphWidth = 6;

// One pair of messages per control kind; the caller gets a pointer to a string literal, so there
// is nothing to free.
struct Failures
{
    const char* noMemory;
    const char* notCreated;
};

// One control allocated and created from its layout, or null with the failing step's message; a
// control that fails to build is deleted here, before any layer knows it.
template <class Control, class Layout>
Control* Make(const Layout& layout, const ControlRow& row, const Failures& failures, const char** failure)
{
    // The nothrow form yields null instead of throwing; the row's kind and index go to Create with
    // the layout.
    std::unique_ptr<Control> control(new (std::nothrow) Control);
    if (control && control->Create(&layout, row.kind, row.index))
        return control.release();
    *failure = control ? failures.notCreated : failures.noMemory;
    // Only a failing path writes `*failure`; a success leaves whatever the caller stored there.
    return nullptr;
}

// A negative trait keeps the control's own step, so coarseKey 10 with fineKey -1 changes only the
// coarse step.
template <class Knob>
Knob* Keyed(Knob* knob, const FxControlTraits& traits)
{
    if (knob != nullptr && traits.coarseKey >= 0)
        knob->m_nCoarseKeyStep = traits.coarseKey;
    if (knob != nullptr && traits.fineKey >= 0)
        knob->m_nFineKeyStep = traits.fineKey;
    return knob;
}

// A null style leaves the control's look untouched; otherwise the style gets the host's focus flag
// and the current skin.
template <class Control>
Control* Styled(const FxControlSite& site, Control* control, const FxControlTraits& traits)
{
    if (traits.style != nullptr)
        FxStyleControl(control, *traits.style, site.hostKeepsFocus, site.skin);
    return control;
}

// A click picks a slide switch's position; dragging over the switch does not move it.
template <class Slide>
Slide* Clicked(Slide* slide)
{
    if (slide != nullptr)
        slide->m_bDragEnabled = false;
    return slide;
}

// The literal must be four characters plus its NUL, so kinds shorter than four letters carry
// trailing spaces, as "led " and "btn " do.
bool IsKind(const ControlRow& row, const char (&kind)[5]) { return row.kind == Tag(kind); }

COrvBmp* Image(const FxControlSite& site, int32_t id)
{
    // A missing bitmap table or an id outside 0..kNumBitmaps-1 gives null rather than reading past
    // the table.
    return site.bitmaps != nullptr && id >= 0 && id < kNumBitmaps ? site.bitmaps[id] : nullptr;
}

// A line of glyphs in its row's box, a column per frame.
COrvCtrlCharEditText::Layout TextLayout(const ControlRow& row, COrvBmp* glyphs, COrvBmp* back)
{
    // Value-initialised, so every field not set below stays zero; the background is read from the
    // same point as the control's origin.
    COrvCtrlCharEditText::Layout text{};
    text.x = row.x;
    text.y = row.y;
    text.width = row.width;
    text.height = row.height;
    text.glyphs = glyphs;
    text.background = back;
    text.backgroundX = row.x;
    text.backgroundY = row.y;
    text.glyphWidth = kGlyphWidth;
    text.rows = 1;
    text.columns = row.frames;
    return text;
}

COrvControl* MakeOfKind(
    const FxControlSite& site, const ControlRow& row, const FxControlTraits& traits, const char** failure)
{
    // The strip is chosen once for every kind: a kFixed row names its bitmap directly, any other
    // set indexes kStripIds by set and skin, so a skin change swaps the bitmap without touching
    // the row.
    const BackgroundIndex skin = site.skin;
    COrvBmp* back = site.back;
    COrvBmp* strip = row.strip == StripSet::kFixed ? Image(site, row.bitmap)
                                                   : Image(site, kStripIds[static_cast<int>(row.strip)][skin]);
    // Three layouts shared by several kinds: the knob's top position is traits.max, the strip
    // layout keeps the row's width, and the push layout has width 0.
    const COrvCtrlKnob::Layout knob{row.x, row.y, 0, 0, strip, back, row.x, row.y, row.frames, 0, 0, traits.max, 10, 0};
    const OrvStripLayout stripLayout{row.x, row.y, row.width, 0, strip, back, row.x, row.y, row.frames, 0};
    const OrvStripLayout push{row.x, row.y, 0, 0, strip, back, row.x, row.y, row.frames, 0};
    if (IsKind(row, "knob"))
    {
        static constexpr Failures kFailures{"Out of memory for a knob.", "Failed to create a knob."};
        // Make, then Keyed, then Styled: a failed Make returns null through both adjusters with
        // `failure` already set.
        return Styled(site, Keyed(Make<CR4417FxCtrlKnob>(knob, row, kFailures, failure), traits), traits);
    }
    if (IsKind(row, "akno") || IsKind(row, "cknb"))
    {
        static constexpr Failures kFailures{"Out of memory for a amount knob.", "Failed to create a amount knob."};
        // The amount knob's layout wraps the plain knob layout and adds the two arc colours from
        // the traits.
        const COrvCtrlAmtKnob::Layout amount{knob, 2, 2, traits.rangeArc, traits.amountArc};
        return Styled(site, Keyed(Make<CR4417FxCtrlAmtKnob>(amount, row, kFailures, failure), traits), traits);
    }
    if (IsKind(row, "led ") || IsKind(row, "cled"))
    {
        static constexpr Failures kFailures{"Out of memory for a LED.", "Failed to create a LED."};
        const COrvCtrlLed::Layout led{row.x, row.y, row.width, row.height, strip, back, row.x, row.y, 0, row.frames};
        return Styled(site, Make<CR4417FxCtrlLed>(led, row, kFailures, failure), traits);
    }
    if (IsKind(row, "swit") || IsKind(row, "cswi"))
    {
        static constexpr Failures kFailures{"Out of memory for a switch.", "Failed to create a switch."};
        return Styled(site, Make<CR4417FxCtrlSwitch>(push, row, kFailures, failure), traits);
    }
    if (IsKind(row, "slsw"))
    {
        static constexpr Failures kFailures{"Out of memory for a slide switch.", "Failed to create a slide switch."};
        // For slide switches the row's strip set doubles as the orientation: kSlideSwitchType
        // selects the horizontal class.
        if (row.strip == StripSet::kSlideSwitchType)
            return Clicked(
                Styled(site, Make<CR4417FxCtrlHorizontalSlideSwitch>(stripLayout, row, kFailures, failure), traits));
        return Clicked(Styled(site, Make<CR4417FxCtrlSlideSwitch>(stripLayout, row, kFailures, failure), traits));
    }
    if (IsKind(row, "lcd ") || IsKind(row, "clcd"))
    {
        static constexpr Failures kFailures{"Out of memory for a char LCD.", "Failed to create a char LCD."};
        // One line of a cell per frame over the value's 0..1: a panel's LCD drags 0..100 in steps
        // of 1, the ZMod source display (whose press opens a menu instead) 0..1000 in steps of 10.
        const bool source = IsKind(row, "clcd");
        const COrvCtrlCharLcd::Layout lcd{row.x, row.y, row.width, row.height, strip, back, row.x, row.y, row.frames, 1,
            0, source ? 1000 : 100, source ? 10 : 1, 1, 0.0f, 1.0f};
        // An LCD keeps its own look: no focus frame.
        return Make<COrvCtrlCharLcd>(lcd, row, kFailures, failure);
    }
    if (IsKind(row, "chfd"))
    {
        static constexpr Failures kFailures{"Out of memory for a fader.", "Failed to create a fader."};
        // A 23 x 12 cap over 78 pixels, 0..16383 with 8192 in the middle.
        const COrvCtrlHorizontalFader::Layout fader{row.x, row.y, row.width, row.height, strip, back, row.x, row.y, 0,
            0, 0, 23, 12, 78, 0, 16383, 8192, 297, 16, 0};
        // The fader also takes the traits' key steps, like the knobs.
        return Styled(site, Keyed(Make<CR4417FxCtrlHorizontalFader>(fader, row, kFailures, failure), traits), traits);
    }
    if (IsKind(row, "cvmt"))
    {
        static constexpr Failures kFailures{"Out of memory for a meter.", "Failed to create a meter."};
        // -40..0 dB, the peak held 3 s.
        const COrvCtrlHorizontalVuMeter::Layout meter{
            row.x, row.y, 0, row.height, strip, Image(site, kCmnVuMeterOff), 0, 0, 0, -40.0f, 0.0f, 0.0f, 60.0f, 3000};
        // The meter draws over its own off bitmap rather than the panel's background, and is
        // neither styled nor keyed.
        return Make<COrvCtrlHorizontalVuMeter>(meter, row, kFailures, failure);
    }
    if (IsKind(row, "cedt"))
    {
        static constexpr Failures kFailures{"Out of memory for a text.", "Failed to create a text."};
        COrvCtrlCharEditText::Layout text = TextLayout(row, strip, back);
        text.selectionColor = 0xFF3F3F3Fu;
        text.caretColor = 0xFFA1D1F7u;
        text.coarseDragStep = 1.0f;
        text.fineDragStep = 0.1f;
        // CreateEditable replaces Create here, so Make cannot be used; the same nothrow and
        // unique_ptr pattern deletes a control that fails to build.
        std::unique_ptr<COrvCtrlCharEditText> edit(new (std::nothrow) COrvCtrlCharEditText);
        if (!edit || !edit->CreateEditable(&text, row.kind, row.index))
        {
            *failure = edit ? kFailures.notCreated : kFailures.noMemory;
            return nullptr;
        }
        // No focus frame; a selection in inverse video.
        edit->m_nFocusColor = 0;
        edit->SetFocusFrameWidth(0);
        // The selection strip comes from the inverted-font set of the current skin, so it follows
        // skin changes like the main strip.
        edit->GetEngine().SetSelectionStrip(Image(site, kStripIds[static_cast<int>(StripSet::kFontInvert)][skin]));
        return edit.release();
    }
    if (IsKind(row, "eqgr"))
    {
        static constexpr Failures kFailures{"Out of memory for a graph.", "Failed to create a graph."};
        // The graph reads five colours, c[0] to c[4], so the traits' array must hold at least
        // five; the tap view below reads two.
        if (traits.colours == nullptr)
        {
            *failure = "A graph without colours.";
            return nullptr;
        }
        const uint32_t* c = traits.colours;
        // A log axis 16 Hz - 24 kHz reporting 20 Hz - 20 kHz, a gain axis of +-20 dB reporting +-18 dB.
        const COrvCtrlEqGraph::Layout graph{row.x, row.y, row.width, row.height, back, row.x, row.y, row.frames, 16.0f,
            24000.1f, 20.0f, 20000.1f, -20.0f, 20.0f, -18.0f, 18.0f, c[0], c[1], c[2], c[3], c[4]};
        return Make<COrvCtrlEqGraph>(graph, row, kFailures, failure);
    }
    if (IsKind(row, "mtap"))
    {
        static constexpr Failures kFailures{"Out of memory for a tap view.", "Failed to create a tap view."};
        if (traits.colours == nullptr)
        {
            *failure = "A tap view without colours.";
            return nullptr;
        }
        const COrvCtrlMTap::Layout view{row.x, row.y, row.width, row.height, back, row.x, row.y, row.frames, 57.0f,
            54.0f, 17.0f, 51.0f, 5.0f, 8.0f, 0xFFAFEDFCu, traits.colours[0], 0u, traits.colours[1], 1.0f};
        return Make<COrvCtrlMTap>(view, row, kFailures, failure);
    }
    if (IsKind(row, "edit"))
    {
        static constexpr Failures kFailures{"Out of memory for an edit text.", "Failed to create an edit text."};
        // A text that only shows: a press is its layer's and never starts a value drag.
        COrvCtrlCharEditText::Layout text = TextLayout(row, strip, back);
        text.valueStep = 1;
        return Make<COrvCtrlCharEditText>(text, row, kFailures, failure);
    }
    if (IsKind(row, "butt") || IsKind(row, "btn "))
    {
        static constexpr Failures kFailures{"Out of memory for a button.", "Failed to create a button."};
        // Buttons are neither styled nor keyed.
        return Make<COrvCtrlButton>(push, row, kFailures, failure);
    }
    if (IsKind(row, "sbar"))
    {
        static constexpr Failures kFailures{"Out of memory for a scroll bar.", "Failed to create a scroll bar."};
        // Arrows at the ends of its long side; an arrow steps one position, a page keeps one in
        // view; a white track and thumb.
        const COrvCtrlScrollBar::Layout bar{row.x, row.y, row.width, row.height, strip, back, row.x, row.y,
            row.height > row.width ? 1 : 0, 0, traits.max, traits.page, 1, traits.page - 1, 0xFFFFFFFFu, 0, 0, 0};
        return Make<COrvCtrlScrollBar>(bar, row, kFailures, failure);
    }
    *failure = "A control of a kind no layer builds.";
    // An unknown kind builds nothing and names the failure like any other step.
    return nullptr;
}

}  // namespace

// On failure nothing is added to the layer; a made control is added before it is shown and before
// its listener is set.
COrvControl* FxMakeControl(
    const FxControlSite& site, const ControlRow& row, const FxControlTraits& traits, const char** failure)
{
    COrvControl* control = MakeOfKind(site, row, traits, failure);
    if (control == nullptr)
        return nullptr;
    site.layer.AddControl(control, false);
    control->Show(false);
    control->SetListener(&site.listener);
    return control;
}

// The list is copied first because RemoveAllControls empties the layer's own list; only controls
// that were created get Destroy, after none of them is in the layer.
void FxDestroyControls(COrvWindowLayer& layer)
{
    const std::vector<COrvControl*> controls = layer.GetControls();
    layer.RemoveAllControls();
    for (COrvControl* control : controls)
        if (control->IsCreated())
            control->Destroy();
}

// Builds through the panel's control site, so panel controls share its bitmaps, background, skin
// and listener.
COrvControl* FxMakeControl(
    CR4417FxControlLayer& panel, const ControlRow& row, const FxControlTraits& traits, const char** failure)
{
    return FxMakeControl(panel.GetControlSite(), row, traits, failure);
}

// kLower makes position 0 the on position: with kLower, position 0 gives 1.0 and position 1 gives
// 0.0; any other setting makes position 1 the on position.
float FxSlideSwitchValue(const ControlRow& row, int32_t position)
{
    const int32_t on = row.switchOn == SwitchOn::kLower ? 0 : 1;
    return position == on ? 1.0f : 0.0f;
}

// Inverse of FxSlideSwitchValue: with kLower an on value gives 0 and an off value 1; otherwise an
// on value gives 1 and an off value 0.
int32_t FxSlideSwitchPosition(const ControlRow& row, float value)
{
    const bool lower = row.switchOn == SwitchOn::kLower;
    return IsSwitchOn(value) == lower ? 0 : 1;
}
