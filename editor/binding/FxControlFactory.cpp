#include "editor/binding/FxControlFactory.h"

#include <memory>
#include <new>
#include <vector>

#include "editor/controls/CR4417FxCtrlHorizontalFader.h"
#include "editor/controls/CR4417FxCtrlKnob.h"
#include "editor/controls/CR4417FxCtrlLed.h"
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"
#include "base/OrvTrace.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/controls/COrvCtrlEqGraph.h"
#include "toolkit/controls/COrvCtrlMTap.h"
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"
#include "toolkit/controls/COrvCtrlScrollBar.h"
#include "toolkit/window/COrvWindowLayer.h"

using namespace nuvq::skins;

namespace
{

// Knobs: a linear drag moves 10 positions a pixel; an amount knob's arcs are drawn with a 2-pixel
// half pen, 2 pixels clear of the picture above and below.
constexpr int32_t kKnobDragStep = 10;
constexpr int32_t kArcHalfPen = 2;
constexpr int32_t kArcMargin = 2;

// LCDs show one line over the value's 0..1: a panel's drags 0..100 in steps of 1, the ZMod
// source display (whose press opens a menu instead) 0..1000 in steps of 10; Shift steps 1.
constexpr int32_t kPanelLcdMax = 100;
constexpr int32_t kPanelLcdStep = 1;
constexpr int32_t kSourceLcdMax = 1000;
constexpr int32_t kSourceLcdStep = 10;
constexpr int32_t kLcdFineStep = 1;

// The fader: a 23 x 12 cap over 78 pixels, resting in the middle of its range; a drag runs the
// whole range over the cap's free run, with Shift over 1024 pixels.
constexpr int32_t kFaderCapWidth = 23;
constexpr int32_t kFaderCapHeight = 12;
constexpr int32_t kFaderTravel = 78;
constexpr int32_t kFaderCentre = (kFxFaderMax + 1) / 2;
constexpr int32_t kFaderCoarseStep = kFxFaderMax / (kFaderTravel - kFaderCapWidth);
constexpr int32_t kFaderFinePixels = 1024;
constexpr int32_t kFaderFineStep = (kFxFaderMax + 1) / kFaderFinePixels;

// The meter: -40..0 dB of linear amplitudes, falling 60 dB a second, the peak held 3 s.
constexpr float kMeterFloorDb = -40.0f;
constexpr float kMeterTopDb = 0.0f;
constexpr float kMeterReleaseDbPerSecond = 60.0f;
constexpr int32_t kMeterHoldMs = 3000;

// The common text field: a selection in dark grey, a light blue caret, a drag of 1 a pixel (0.1
// with Shift).
constexpr uint32_t kTextSelectionColor = 0xFF3F3F3Fu;
constexpr uint32_t kTextCaretColor = 0xFFA1D1F7u;
constexpr float kTextCoarseDragStep = 1.0f;
constexpr float kTextFineDragStep = 0.1f;

// The EQ graph: a log axis 16 Hz - 24 kHz reporting 20 Hz - 20 kHz (the tenth above keeps the
// top end inside), a gain axis of +-20 dB reporting +-18 dB.
constexpr float kGraphLowHz = 16.0f;
constexpr float kGraphHighHz = 24000.1f;
constexpr float kGraphReportLowHz = 20.0f;
constexpr float kGraphReportHighHz = 20000.1f;
constexpr float kGraphGainDb = 20.0f;
constexpr float kGraphReportGainDb = 18.0f;

// The tap view: a ring centred at (57, 54) from radius 17 to 51, markers of 5, grabbed within 8
// pixels, a pale blue selected tap and unfilled markers drawn with a 1-pixel pen.
constexpr float kTapCentreX = 57.0f;
constexpr float kTapCentreY = 54.0f;
constexpr float kTapInnerRadius = 17.0f;
constexpr float kTapOuterRadius = 51.0f;
constexpr float kTapMarkerSize = 5.0f;
constexpr float kTapHitDistance = 8.0f;
constexpr uint32_t kTapSelectedFill = 0xFFAFEDFCu;
constexpr uint32_t kTapMarkerFill = 0u;
constexpr float kTapMarkerPenWidth = 1.0f;

// The scroll bar: an arrow steps one position, a page keeps one in view; a white track and thumb.
constexpr int32_t kBarLineStep = 1;
constexpr uint32_t kBarLineColor = 0xFFFFFFFFu;

// Where the colours of a graph or tap view sit in its traits.
enum GraphColour
{
    kCurve,
    kSelectedFill,
    kSelectedPen,
    kHandleFill,
    kHandlePen,
};
enum TapColour
{
    kTapSelectedPen,
    kTapMarkerPen,
};

struct Failures
{
    const char* noMemory;
    const char* notCreated;
};

// What every maker reads: the site, the row, its traits, the row's strip in the skin in force,
// and the failure messages of its kind.
struct Build
{
    const FxControlSite& site;
    const ControlRow& row;
    const FxControlTraits& traits;
    COrvBmp* strip;
    const Failures& failures;
    const char** failure;
};

// One control allocated and created from its layout, or null with the failing step's message; a
// control that fails to build is deleted here, before any layer knows it.
template <class Control, class Layout>
Control* Make(const Layout& layout, const Build& b)
{
    std::unique_ptr<Control> control(new (std::nothrow) Control);
    if (control && control->Create(&layout, b.row.kind, b.row.index))
        return control.release();
    *b.failure = control ? b.failures.notCreated : b.failures.noMemory;
    return nullptr;
}

template <class Knob>
Knob* Keyed(Knob* knob, const FxControlTraits& traits)
{
    if (knob != nullptr && traits.coarseKey >= 0)
        knob->m_nCoarseKeyStep = traits.coarseKey;
    if (knob != nullptr && traits.fineKey >= 0)
        knob->m_nFineKeyStep = traits.fineKey;
    return knob;
}

template <class Control>
Control* Styled(const Build& b, Control* control)
{
    if (b.traits.style != nullptr)
        FxStyleControl(control, *b.traits.style, b.site.hostKeepsFocus, b.site.skin);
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

COrvBmp* Image(const FxControlSite& site, int32_t id)
{
    return site.bitmaps != nullptr && id >= 0 && id < kNumBitmaps ? site.bitmaps[id] : nullptr;
}

COrvBmp* SkinStrip(const FxControlSite& site, StripSet set)
{
    return Image(site, kStripIds[static_cast<int>(set)][site.skin]);
}

// A width or height a control takes from its strip.
constexpr int32_t kSizeOfStrip = 0;

// A layout at its row's box over the layer's background, drawn from the same place of it.
template <class Layout>
Layout Placed(const Build& b)
{
    Layout layout{};
    layout.x = b.row.x;
    layout.y = b.row.y;
    layout.width = b.row.width;
    layout.height = b.row.height;
    layout.background = b.site.back;
    layout.backgroundX = b.row.x;
    layout.backgroundY = b.row.y;
    return layout;
}

// A knob is as large as a frame of its strip.
COrvCtrlKnob::Layout KnobLayout(const Build& b)
{
    COrvCtrlKnob::Layout knob = Placed<COrvCtrlKnob::Layout>(b);
    knob.width = kSizeOfStrip;
    knob.height = kSizeOfStrip;
    knob.strip = b.strip;
    knob.frameCount = b.row.frames;
    knob.max = b.traits.max;
    knob.coarseStep = kKnobDragStep;
    return knob;
}

// A strip of one frame per state at the row's place, as high as a frame and as wide as `width`.
OrvStripLayout StripLayout(const Build& b, int32_t width)
{
    OrvStripLayout strip = Placed<OrvStripLayout>(b);
    strip.width = width;
    strip.height = kSizeOfStrip;
    strip.strip = b.strip;
    strip.count = b.row.frames;
    return strip;
}

// A line of glyphs in its row's box, a column per frame.
COrvCtrlCharEditText::Layout TextLayout(const Build& b)
{
    COrvCtrlCharEditText::Layout text = Placed<COrvCtrlCharEditText::Layout>(b);
    text.glyphs = b.strip;
    text.glyphWidth = kFontCharWidth;
    text.rows = 1;
    text.columns = b.row.frames;
    return text;
}

COrvControl* MakeKnob(const Build& b) { return Styled(b, Keyed(Make<CR4417FxCtrlKnob>(KnobLayout(b), b), b.traits)); }

COrvControl* MakeAmountKnob(const Build& b)
{
    COrvCtrlAmtKnob::Layout amount{};
    amount.knob = KnobLayout(b);
    amount.arcWidth = kArcHalfPen;
    amount.verticalMargin = kArcMargin;
    amount.rangeColor = b.traits.rangeArc;
    amount.amountColor = b.traits.amountArc;
    return Styled(b, Keyed(Make<CR4417FxCtrlAmtKnob>(amount, b), b.traits));
}

COrvControl* MakeLed(const Build& b)
{
    COrvCtrlLed::Layout led = Placed<COrvCtrlLed::Layout>(b);
    led.strip = b.strip;
    led.frameCount = b.row.frames;
    return Styled(b, Make<CR4417FxCtrlLed>(led, b));
}

COrvControl* MakeSwitch(const Build& b) { return Styled(b, Make<CR4417FxCtrlSwitch>(StripLayout(b, kSizeOfStrip), b)); }

COrvControl* MakeSlideSwitch(const Build& b)
{
    const OrvStripLayout slide = StripLayout(b, b.row.width);
    if (b.row.strip == StripSet::kSlideSwitchType)
        return Clicked(Styled(b, Make<CR4417FxCtrlHorizontalSlideSwitch>(slide, b)));
    return Clicked(Styled(b, Make<CR4417FxCtrlSlideSwitch>(slide, b)));
}

// An LCD keeps its own look: no focus frame.
COrvControl* MakeLcd(const Build& b, int32_t max, int32_t step)
{
    COrvCtrlCharLcd::Layout lcd = Placed<COrvCtrlCharLcd::Layout>(b);
    lcd.glyphStrip = b.strip;
    lcd.length = b.row.frames;
    lcd.lineCount = 1;
    lcd.max = max;
    lcd.coarseStep = step;
    lcd.fineStep = kLcdFineStep;
    lcd.floatMin = 0.0f;
    lcd.floatMax = 1.0f;
    return Make<COrvCtrlCharLcd>(lcd, b);
}

COrvControl* MakePanelLcd(const Build& b) { return MakeLcd(b, kPanelLcdMax, kPanelLcdStep); }

COrvControl* MakeSourceLcd(const Build& b) { return MakeLcd(b, kSourceLcdMax, kSourceLcdStep); }

COrvControl* MakeFader(const Build& b)
{
    COrvCtrlHorizontalFader::Layout fader = Placed<COrvCtrlHorizontalFader::Layout>(b);
    fader.cap = b.strip;
    fader.capWidth = kFaderCapWidth;
    fader.capHeight = kFaderCapHeight;
    fader.travel = kFaderTravel;
    fader.max = kFxFaderMax;
    fader.initialValue = kFaderCentre;
    fader.coarseStep = kFaderCoarseStep;
    fader.fineStep = kFaderFineStep;
    return Styled(b, Keyed(Make<CR4417FxCtrlHorizontalFader>(fader, b), b.traits));
}

// The lit bar over the unlit one, each drawn from its own origin.
COrvControl* MakeMeter(const Build& b)
{
    COrvCtrlHorizontalVuMeter::Layout meter{};
    meter.x = b.row.x;
    meter.y = b.row.y;
    meter.width = kSizeOfStrip;
    meter.height = b.row.height;
    meter.bar = b.strip;
    meter.background = Image(b.site, kCmnVuMeterOff);
    meter.min = kMeterFloorDb;
    meter.max = kMeterTopDb;
    meter.release = kMeterReleaseDbPerSecond;
    meter.holdTime = kMeterHoldMs;
    return Make<COrvCtrlHorizontalVuMeter>(meter, b);
}

// No focus frame; a selection in inverse video.
COrvControl* MakeEditText(const Build& b)
{
    COrvCtrlCharEditText::Layout text = TextLayout(b);
    text.selectionColor = kTextSelectionColor;
    text.caretColor = kTextCaretColor;
    text.coarseDragStep = kTextCoarseDragStep;
    text.fineDragStep = kTextFineDragStep;
    std::unique_ptr<COrvCtrlCharEditText> edit(new (std::nothrow) COrvCtrlCharEditText);
    if (!edit || !edit->CreateEditable(&text, b.row.kind, b.row.index))
    {
        *b.failure = edit ? b.failures.notCreated : b.failures.noMemory;
        return nullptr;
    }
    edit->m_nFocusColor = 0;
    edit->SetFocusFrameWidth(0);
    edit->GetEngine().SetSelectionStrip(SkinStrip(b.site, StripSet::kFontInvert));
    return edit.release();
}

// The EQ graph's axes and colours; its bands are the row's frames.
void FillEqGraph(COrvCtrlEqGraph::Layout& graph, const Build& b, const uint32_t* colours)
{
    graph.bandCount = b.row.frames;
    graph.frequencyMin = kGraphLowHz;
    graph.frequencyMax = kGraphHighHz;
    graph.reportFrequencyMin = kGraphReportLowHz;
    graph.reportFrequencyMax = kGraphReportHighHz;
    graph.gainMin = -kGraphGainDb;
    graph.gainMax = kGraphGainDb;
    graph.reportGainMin = -kGraphReportGainDb;
    graph.reportGainMax = kGraphReportGainDb;
    graph.curveColor = colours[kCurve];
    graph.selectedFill = colours[kSelectedFill];
    graph.selectedPen = colours[kSelectedPen];
    graph.handleFill = colours[kHandleFill];
    graph.handlePen = colours[kHandlePen];
}

// The tap view's ring, markers and colours; its taps are the row's frames.
void FillTapView(COrvCtrlMTap::Layout& view, const Build& b, const uint32_t* colours)
{
    view.tapCount = b.row.frames;
    view.centreX = kTapCentreX;
    view.centreY = kTapCentreY;
    view.innerRadius = kTapInnerRadius;
    view.outerRadius = kTapOuterRadius;
    view.markerSize = kTapMarkerSize;
    view.hitDistance = kTapHitDistance;
    view.selectedFill = kTapSelectedFill;
    view.selectedPen = colours[kTapSelectedPen];
    view.markerFill = kTapMarkerFill;
    view.markerPen = colours[kTapMarkerPen];
    view.markerPenWidth = kTapMarkerPenWidth;
}

// A graph (the EQ graph, the tap view) at its row's box, drawn in its traits' colours: refused,
// with `noColours`, without them.
template <class Graph>
COrvControl* MakeGraph(
    const Build& b, const char* noColours, void (*fill)(typename Graph::Layout&, const Build&, const uint32_t*))
{
    if (b.traits.colours == nullptr)
    {
        *b.failure = noColours;
        return nullptr;
    }
    typename Graph::Layout layout = Placed<typename Graph::Layout>(b);
    fill(layout, b, b.traits.colours);
    return Make<Graph>(layout, b);
}

COrvControl* MakeEqGraph(const Build& b)
{
    return MakeGraph<COrvCtrlEqGraph>(b, "A graph without colours.", FillEqGraph);
}

COrvControl* MakeTapView(const Build& b)
{
    return MakeGraph<COrvCtrlMTap>(b, "A tap view without colours.", FillTapView);
}

// A text that only shows: a press is its layer's and never starts a value drag.
COrvControl* MakeText(const Build& b)
{
    COrvCtrlCharEditText::Layout text = TextLayout(b);
    text.valueStep = 1;
    return Make<COrvCtrlCharEditText>(text, b);
}

COrvControl* MakeButton(const Build& b) { return Make<COrvCtrlButton>(StripLayout(b, kSizeOfStrip), b); }

// Arrows at the ends of its long side.
COrvControl* MakeScrollBar(const Build& b)
{
    COrvCtrlScrollBar::Layout bar = Placed<COrvCtrlScrollBar::Layout>(b);
    bar.arrows = b.strip;
    bar.vertical = b.row.height > b.row.width ? 1 : 0;
    bar.max = b.traits.max;
    bar.pageSize = b.traits.page;
    bar.lineStep = kBarLineStep;
    bar.pageStep = b.traits.page - kBarLineStep;
    bar.lineColor = kBarLineColor;
    return Make<COrvCtrlScrollBar>(bar, b);
}

// Each kind a layer builds, what its failures say and its maker.
struct KindMaker
{
    uint32_t kind;
    Failures failures;
    COrvControl* (*make)(const Build&);
};

constexpr Failures kKnobFailures{"Out of memory for a knob.", "Failed to create a knob."};
constexpr Failures kAmountFailures{"Out of memory for a amount knob.", "Failed to create a amount knob."};
constexpr Failures kLedFailures{"Out of memory for a LED.", "Failed to create a LED."};
constexpr Failures kSwitchFailures{"Out of memory for a switch.", "Failed to create a switch."};
constexpr Failures kLcdFailures{"Out of memory for a char LCD.", "Failed to create a char LCD."};
constexpr Failures kButtonFailures{"Out of memory for a button.", "Failed to create a button."};

constexpr KindMaker kMakers[] = {
    {kTagKnob, kKnobFailures, MakeKnob},
    {kTagAmtKnob, kAmountFailures, MakeAmountKnob},
    {kTagDryWet, kAmountFailures, MakeAmountKnob},
    {kTagLed, kLedFailures, MakeLed},
    {kTagBypass, kLedFailures, MakeLed},
    {kTagSwitch, kSwitchFailures, MakeSwitch},
    {kTagLogo, kSwitchFailures, MakeSwitch},
    {kTagSlideSwitch, {"Out of memory for a slide switch.", "Failed to create a slide switch."}, MakeSlideSwitch},
    {kTagLcd, kLcdFailures, MakePanelLcd},
    {kTagSourceLcd, kLcdFailures, MakeSourceLcd},
    {kTagGainFader, {"Out of memory for a fader.", "Failed to create a fader."}, MakeFader},
    {kTagMeter, {"Out of memory for a meter.", "Failed to create a meter."}, MakeMeter},
    {kTagProgramText, {"Out of memory for a text.", "Failed to create a text."}, MakeEditText},
    {kTagEqGraph, {"Out of memory for a graph.", "Failed to create a graph."}, MakeEqGraph},
    {kTagTapView, {"Out of memory for a tap view.", "Failed to create a tap view."}, MakeTapView},
    {kTagEditText, {"Out of memory for an edit text.", "Failed to create an edit text."}, MakeText},
    {kTagButton, kButtonFailures, MakeButton},
    {kTagSettingsButton, kButtonFailures, MakeButton},
    {kTagScrollBar, {"Out of memory for a scroll bar.", "Failed to create a scroll bar."}, MakeScrollBar},
};

COrvControl* MakeOfKind(
    const FxControlSite& site, const ControlRow& row, const FxControlTraits& traits, const char** failure)
{
    COrvBmp* strip = row.strip == StripSet::kFixed ? Image(site, row.bitmap) : SkinStrip(site, row.strip);
    for (const KindMaker& maker : kMakers)
        if (row.kind == maker.kind)
            return maker.make(Build{site, row, traits, strip, maker.failures, failure});
    *failure = "A control of a kind no layer builds.";
    return nullptr;
}

}  // namespace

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

void FxDestroyControls(COrvWindowLayer& layer)
{
    const std::vector<COrvControl*> controls = layer.GetControls();
    layer.RemoveAllControls();
    for (COrvControl* control : controls)
        if (control->IsCreated())
            control->Destroy();
}

const ControlRow& FxMissingRow(uint32_t kind, int32_t index)
{
    static constexpr ControlRow kNoRow{};
    OrvTrace("FxLayoutRow() - no row '%s' %d in its table.", NameOfTag(kind).text, static_cast<int>(index));
    return kNoRow;
}
