/*
 * Runs the controls every effect panel shares and the binding between controls and plug-in
 * parameters. It builds the common controls from kCommonRows into m_bound, which owns each control
 * with its row, entry and open gesture. Control reports (value, data, begin and end of edit,
 * clicks) become setParameterAutomated, beginEdit and endEdit calls on the plug-in. Parameter
 * changes come back through OnParameterChanged into ShowValue and the amount arcs. begunParam and
 * begunSerial pair every beginEdit with one endEdit on the same parameter, even after a switch or
 * a load. The three program texts double as the help line while a parameter is hovered, and the
 * idle pass runs a pending Refresh and then ticks the meters and controls.
 */
#include "editor/panels/CR4417FxControlLayer.h"

#include <cstdio>
#include <cstring>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "dsp/common/DspText.h"
#include "editor/CR4417FxInstanceLock.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/binding/FxControlBinding.h"
#include "editor/binding/FxControlFactory.h"
#include "editor/LayerRefresh.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindow.h"

using namespace nuvq::skins;

namespace
{

// Size of the help value buffer and the most bytes read from a program or help name; longName
// takes one byte more for its terminator.
constexpr int32_t kNameBytes = 32;
constexpr size_t kProgramNameChars = 16;              // what the program name text edits
constexpr size_t kNameHeadChars = 4;                  // the first text shows the name's first four characters
constexpr size_t kTextLineBytes = 48;                 // a program text line, with room to spare
constexpr int32_t kDryWetKeyStep = kFxCoarseKeyStep;  // both keys move the Dry/Wet knob coarsely
constexpr uint32_t kDryWetAmountArc = 0xFFFF0000u;    // red in every look
constexpr int32_t kGainFaderKeyStep = 297;            // the gain faders' coarse key step
// Set on the Bypass LED's m_fDisabledAlpha once, in OnCreate.
constexpr float kBypassDisabledAlpha = 0.55f;
constexpr int32_t kDryWetZModX = 40;  // where a double click on the Dry/Wet knob opens its ZMod pop-up

// What the common controls that move a parameter add to their rows: both keys move the Dry/Wet
// knob coarsely and a double click on it opens its ZMod pop-up; the gain faders keep their own
// fine key; the Bypass LED toggles. The meters, texts and logo take the factory's defaults.
constexpr FxOwnControl kCommonControls[] = {
    {kTagDryWet, 0, FxCurve::kLinear, kFxKnobMax, kDryWetKeyStep, kDryWetKeyStep, kFxDryWetStyle, kDryWetZModX},
    {kTagGainFader, 0, FxCurve::kLinear, kFxFaderMax, kGainFaderKeyStep, -1, kFxGainFaderStyle},
    {kTagGainFader, 1, FxCurve::kLinear, kFxFaderMax, kGainFaderKeyStep, -1, kFxGainFaderStyle},
    {kTagBypass, 0, FxCurve::kToggle, 0, -1, -1, kFxBypassStyle},
};

// Rows without an entry here (meters, texts, logo) get null, which OnCreate turns into default
// traits and no focus-follow.
const FxOwnControl* CommonEntry(ControlKind kind, int32_t index)
{
    // The element count comes from the array's size, so an entry added above is searched without
    // other changes.
    return FxEntryOf(kCommonControls, sizeof kCommonControls / sizeof kCommonControls[0], kind, index);
}

}  // namespace

// m_nSkin is declared after m_pEditor and m_benchState, so Shown() in its initializer already sees
// both; a null effect leaves the editor null too, and the skin is then read from whatever
// m_benchState holds.
CR4417FxControlLayer::CR4417FxControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : m_pEffect(effect), m_pEditor(effect != nullptr ? static_cast<CR4417FxVstEditor*>(effect->getEditor()) : nullptr),
      m_pBitmaps(bitmaps), m_nEffectCode(effectCode), m_nSkin(BackgroundIndexOf(Shown().Param(kParamBackground)))
{
}

// Order of sources: the editor's snapshot; else, with a plug-in, m_benchState refilled on every
// call; with neither, m_benchState as last filled.
const CR4417FxPanelSnapshot& CR4417FxControlLayer::Shown() const
{
    if (m_pEditor != nullptr)
        return m_pEditor->GetShownState();
    if (m_pEffect != nullptr)
    {
        // The lock lives only for the two copies and is released at the end of the block, before
        // the snapshot is returned.
        const CR4417FxInstanceLock instance(m_pEffect, CR4417FxInstanceLock::kWait);
        m_benchState.TakeValues(*m_pEffect);
        m_benchState.TakeMeters(*m_pEffect);
    }
    return m_benchState;
}

CR4417FxControlLayer::~CR4417FxControlLayer()
{
    // Destroy runs only for a created layer, so a panel whose creation never happened tears
    // nothing down.
    if (IsCreated())
        Destroy();
}

bool CR4417FxControlLayer::Create(COrvWindow* window)
{
    // The layer always covers the editor's full size from its origin.
    return COrvWindowLayer::Create(0, 0, CR4417FxVstEditor::kWidth, CR4417FxVstEditor::kHeight, window);
}

COrvBmp* CR4417FxControlLayer::Bitmap(int32_t id) const
{
    // A missing table or an id outside 0..kNumBitmaps-1 gives null, so callers need no range check
    // of their own.
    return m_pBitmaps != nullptr && id >= 0 && id < kNumBitmaps ? m_pBitmaps[id] : nullptr;
}

BackgroundIndex CR4417FxControlLayer::GetBackground() { return m_nSkin; }

COrvBmp* CR4417FxControlLayer::GetBackBitmap(int32_t skin)
{
    // The skin offsets from the panel's first background: skin 2 reads Bitmap(m_nFirstBackground +
    // 2); a skin outside 0..kNumSkins-1 gives null.
    return skin >= 0 && skin < kNumSkins ? Bitmap(m_nFirstBackground + skin) : nullptr;
}

FxControlSite CR4417FxControlLayer::GetControlSite()
{
    const BackgroundIndex skin = GetBackground();
    // Built anew on each call from the fixed skin, that skin's background and whether the host
    // keeps the keyboard focus itself.
    return FxControlSite{
        *this, *this, m_pBitmaps, skin, GetBackBitmap(skin), m_pEffect != nullptr && m_pEffect->IsHostVintraCell()};
}

int32_t CR4417FxControlLayer::GetControlParam(ControlKind kind, int32_t index)
{
    const FxBoundControl* bound = Bound(kind, index);
    // An unbound kind and index gives -1, the same as a control without a parameter.
    return bound != nullptr ? ParamOf(*bound) : -1;
}

int32_t CR4417FxControlLayer::ParamOf(const FxBoundControl& bound) const
{
    // A row whose own param is negative never gets a parameter, whatever a panel's SelectedParam
    // would answer.
    return bound.row->param >= 0 ? SelectedParam(*bound.row) : -1;
}

FxBoundControl* CR4417FxControlLayer::Bound(const COrvControl* control)
{
    // Linear search; a null control ends the loop at once and gives null.
    for (int i = 0; i < m_nBound && control != nullptr; ++i)
        if (m_bound[i].control.get() == control)
            return &m_bound[i];
    return nullptr;
}

const FxBoundControl* CR4417FxControlLayer::Bound(ControlKind kind, int32_t index) const
{
    // The first match in creation order wins should two rows share a kind and index.
    for (int i = 0; i < m_nBound; ++i)
        if (m_bound[i].row->kind == kind && m_bound[i].row->index == index)
            return &m_bound[i];
    return nullptr;
}

COrvControl* CR4417FxControlLayer::GetOwnControl(ControlKind kind, int32_t index) const
{
    const FxBoundControl* bound = Bound(kind, index);
    return bound != nullptr ? bound->control.get() : nullptr;
}

COrvControl* CR4417FxControlLayer::MakeControl(const ControlRow& row, const FxOwnControl* entry,
    const FxControlTraits& traits, bool focusFollows, const char** failure)
{
    // Checked before the factory runs, so a full list allocates nothing.
    if (m_nBound == kMaxBound)
    {
        *failure = "More controls than a panel holds.";
        return nullptr;
    }
    COrvControl* control = FxMakeControl(GetControlSite(), row, traits, failure);
    if (control != nullptr)
        m_bound[m_nBound++] = FxBoundControl{
            std::unique_ptr<COrvControl>(control), &row, entry != nullptr ? *entry : FxOwnControl{}, focusFollows, -1};
    return control;
}

template <class Control>
void CR4417FxControlLayer::ApplyControlStyle(Control* control, const ControlStyle& style)
{
    // The host flag and the fixed skin are read on each call, like GetControlSite.
    FxStyleControl(control, style, m_pEffect != nullptr && m_pEffect->IsHostVintraCell(), GetBackground());
}
// Explicit instantiations: the template is defined only in this file, so these control classes are
// the ones it links for.
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlKnob*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlAmtKnob*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlHorizontalFader*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlLed*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlSwitch*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlSlideSwitch*, const ControlStyle&);
template void CR4417FxControlLayer::ApplyControlStyle(CR4417FxCtrlHorizontalSlideSwitch*, const ControlStyle&);

bool CR4417FxControlLayer::OnCreate()
{
    const char* failure = nullptr;
    // Each control from its common row and its entry; the Dry/Wet knob adds its arcs.
    for (const ControlRow& row : kCommonRows)
    {
        const FxOwnControl* entry = CommonEntry(row.kind, row.index);
        // Rows without an entry are made with default traits.
        FxControlTraits traits = entry != nullptr ? FxTraitsOf(*entry) : FxControlTraits{};
        if (row.kind == kTagDryWet)
        {
            // The range arc's colour follows the look of the panel's skin.
            traits.rangeArc = kFxAmountRangeArc[LookOfSkin(GetBackground())];
            traits.amountArc = kDryWetAmountArc;
        }
        // The first failure ends creation; controls already made stay in m_bound for OnDestroy to
        // free.
        if (MakeControl(row, entry, traits, entry != nullptr, &failure) == nullptr)
            return false;
    }
    // Set after the loop, once the LED has been built.
    GetBypassLed()->m_fDisabledAlpha = kBypassDisabledAlpha;
    for (const ProgramText which : kProgramTexts)
    {
        // A single click takes the focus only where the host lends it (a double click that
        // starts an edit still takes it).
        GetText(which)->m_bFocusOnClick = HostAllowsFocusOnClick();
        // Only the program name is edited in place.
        GetText(which)->m_bDoubleClickEdit = which == kProgramNameText;
    }
    return true;
}

// Order matters: edits are cancelled and the controls removed first; each control is destroyed
// while the list still names it, so a gesture it ends reaches OnControlEndEdit through Bound.
bool CR4417FxControlLayer::OnDestroy()
{
    for (const ProgramText which : kProgramTexts)
        if (COrvCtrlCharEditText* text = GetText(which))
            text->CancelEdit();
    RemoveAllControls();
    // Each control ends its own gesture as it goes, while the list still names it; what one left
    // open ends after.
    for (int i = 0; i < m_nBound; ++i)
        m_bound[i].control->Destroy();
    // Gestures still open after every control is destroyed are closed on the parameter they began
    // on.
    for (int i = 0; i < m_nBound; ++i)
        if (m_bound[i].begunParam >= 0 && m_pEffect != nullptr)
            m_pEffect->endEdit(m_bound[i].begunParam);
    // Entries are freed from the last made to the first, then the count goes back to zero.
    for (int i = m_nBound - 1; i >= 0; --i)
        m_bound[i] = FxBoundControl{};
    m_nBound = 0;
    return true;
}

void CR4417FxControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    for (int i = 0; i < m_nBound; ++i)
    {
        FxBoundControl& bound = m_bound[i];
        // The parameter is asked again on each change, since a selection or switch may have moved
        // it.
        const int32_t param = ParamOf(bound);
        // A switch that hands the control another parameter ends the gesture begun on the old one.
        if (param >= 0 && bound.begunParam >= 0 && bound.begunParam != param)
            CutGesture(bound);
        // Only the control's own parameter uses the passed value; a turn-over (index is another
        // parameter) reads the control's parameter from Shown().
        if (param >= 0 && (index == param || TurnsOver(bound, index)))
            ShowValue(bound, param, FxShownValue(index == param ? value : Shown().Param(param)));
        // The arcs redraw at once when their knob moved, else as the caller says.
        const FxRingParams ring = RingParamsOf(bound);
        // A control without arcs has ring.value -1 and is skipped.
        if (ring.value >= 0 &&
            (index == ring.value || index == ring.source || index == ring.amount || index == ring.zmod))
            UpdateRing(bound, redraw || index == ring.value);
    }
}

void CR4417FxControlLayer::ShowValue(FxBoundControl& bound, int32_t param, float shown)
{
    COrvControl& control = *bound.control;
    // The shown value becomes a position through the row, the entry's scale and the control's
    // maximum.
    control.SetValue(FxShownPosition(*bound.row, ScaleOf(bound, param), control.GetMax(), shown), true);
    control.Update(false, false);
}

FxScale CR4417FxControlLayer::ScaleOf(const FxBoundControl& bound, int32_t param) const
{
    return FxScaleOf(bound.entry, Desc(param));
}

FxRingParams CR4417FxControlLayer::RingParamsOf(const FxBoundControl& bound) const
{
    // The Dry/Wet knob always follows the fixed Dry/Wet ZMod parameters.
    if (bound.row->kind == kTagDryWet)
        return {kParamDryWet, kParamDryWetZModSource, kParamDryWetZModAmount, kParamDryWetZModValue};
    // Only amount knobs whose parameter is a ZMod slot's target get arcs; every other control gets
    // the default all -1.
    const int32_t slot = bound.row->kind == kTagAmtKnob ? ZModSlotOf(bound.row->param) : -1;
    if (slot < 0)
        return {};
    return {bound.row->param, ZModSourceParam(slot), ZModAmountParam(slot), ZModValueParam(slot)};
}

void CR4417FxControlLayer::UpdateRing(const FxBoundControl& bound, bool redraw)
{
    // The factory builds the Dry/Wet and amount knobs as amount knobs.
    const FxRingParams r = RingParamsOf(bound);
    // The cast holds only because the factory builds every control with ring parameters as an
    // amount knob.
    if (r.value >= 0)
        UpdateZModRing(
            static_cast<CR4417FxCtrlAmtKnob*>(bound.control.get()), r.value, r.source, r.amount, r.zmod, redraw);
}

void CR4417FxControlLayer::UpdateZModRing(
    CR4417FxCtrlAmtKnob* knob, int32_t param, int32_t source, int32_t amount, int32_t zmod, bool redraw)
{
    // Without a plug-in the arcs keep what they last showed.
    if (knob == nullptr || m_pEffect == nullptr)
        return;
    // Each of the four values passes FxShownValue before the ring is computed, as every shown
    // value does.
    const float v = FxShownValue(Shown().Param(param));
    const float s = FxShownValue(Shown().Param(source));
    const float a = FxShownValue(Shown().Param(amount));
    const float m = FxShownValue(Shown().Param(zmod));
    FxSetRing(*knob, FxZModRing(v, s, a, m), redraw);
}

const EffectParamDesc* CR4417FxControlLayer::Desc(int32_t param) const
{
    // The plug-in's DSP for this panel's effect code; null without a plug-in or DSP.
    const CR4417FxDsp* dsp =
        m_pEffect != nullptr ? m_pEffect->GetDsp(CR4417FxVst::GetEffectIndex(m_nEffectCode)) : nullptr;
    return dsp != nullptr ? dsp->GetParamDesc(param) : nullptr;
}

int32_t CR4417FxControlLayer::ZModSlotOf(int32_t param) const { return FxZModSlotOf(Desc(param)); }

void CR4417FxControlLayer::ShowZMod(int32_t source, int32_t amount, int32_t value, int32_t x)
{
    // Without an editor there is no pop-up to show.
    if (m_pEditor == nullptr)
        return;
    m_pEditor->SetZModParams(source, amount, value);
    m_pEditor->ShowZModLayer(x, 0);
}

bool CR4417FxControlLayer::ShowZModOfSlot(int32_t param, int32_t x, bool withAmount)
{
    const int32_t slot = ZModSlotOf(param);
    if (slot < 0 || m_pEditor == nullptr)
        return false;
    // withAmount false passes -1 for the amount, the value ShowZMod treats as a slot without an
    // amount knob.
    ShowZMod(ZModSourceParam(slot), withAmount ? ZModAmountParam(slot) : -1, ZModValueParam(slot), x);
    return true;
}

void CR4417FxControlLayer::ShowParamHelp(int32_t index)
{
    // While the name is being typed the texts stay as they are.
    if (IsEditingName() || m_pEffect == nullptr)
        return;
    if (index < 0 || index >= kNumParams)
    {
        // m_nHoveredParam makes the clear happen once: later moves over the background do not
        // rewrite the program texts again.
        if (m_nHoveredParam >= 0)
        {
            m_nHoveredParam = -1;
            SetHelpText(nullptr, nullptr);
        }
        return;
    }
    m_nHoveredParam = index;
    const FxParamTexts texts = ReadParamTexts(index);
    char value[kNameBytes] = {};
    // Value text and unit joined, e.g. "-6.0" and "dB" give "-6.0dB", cut to 31 bytes.
    std::snprintf(value, sizeof value, "%s%s", texts.display, texts.label);
    SetHelpText(texts.name, value);
}

FxParamTexts CR4417FxControlLayer::ReadParamTexts(int32_t index) const
{
    FxParamTexts texts{};
    if (m_pEffect == nullptr)
        return texts;
    {
        // The lock covers only the three plug-in reads.
        const CR4417FxInstanceLock instance(m_pEffect, CR4417FxInstanceLock::kWait);
        m_pEffect->getParameterName(index, texts.name);
        m_pEffect->getParameterDisplay(index, texts.display);
        m_pEffect->getParameterLabel(index, texts.label);
    }
    // The plug-in writes at most kDspTextSize bytes into each; terminated here whatever it wrote.
    texts.name[kDspTextSize - 1] = texts.display[kDspTextSize - 1] = texts.label[kDspTextSize - 1] = '\0';
    return texts;
}

void CR4417FxControlLayer::SetHelpText(const char* name, const char* valueText)
{
    if (IsEditingName())
        return;
    if (name == nullptr || valueText == nullptr)
    {
        // A null name or value restores the program number, name and effect texts, redrawn.
        if (m_pEffect != nullptr)
            OnProgramChanged(Shown().program, true);
        return;
    }
    const size_t length = strnlen(name, kNameBytes);
    char text[kTextLineBytes];
    // Example: "Feedback" shows "Feed" in the program number text.
    std::snprintf(text, sizeof text, "%-4.4s", name);
    SetText(kProgramNumberText, text, true);
    if (length > kNameHeadChars)
        std::snprintf(text, sizeof text, "%-16.*s", static_cast<int>(length - kNameHeadChars), name + kNameHeadChars);
    else
        std::snprintf(text, sizeof text, "%16s", "");
    SetText(kProgramNameText, text, true);
    // The value is right-aligned in 20 columns and cut at 31 characters.
    std::snprintf(text, sizeof text, "%20.31s", valueText);
    SetText(kEffectNameText, text, true);
}

void CR4417FxControlLayer::SetText(ProgramText which, const char* text, bool redraw)
{
    // A text that was never created is skipped.
    if (COrvCtrlCharEditText* t = GetText(which))
    {
        t->SetData(const_cast<char*>(text), redraw);
        if (redraw)
            t->Update(false, false);
    }
}

void CR4417FxControlLayer::OnProgramChanged(int32_t program, bool redraw)
{
    if (m_pEffect == nullptr)
        return;
    // A name being typed was meant for the program that was current: the edit is cancelled, so
    // that it neither renames the new program nor hides its name.
    if (IsEditingName())
        GetText(kProgramNameText)->CancelEdit();
    char text[kTextLineBytes];
    // Example: program 7 shows "007:".
    std::snprintf(text, sizeof text, "%03d:", static_cast<int>(program));
    SetText(kProgramNumberText, text, redraw);
    const CR4417FxPanelSnapshot& shown = Shown();
    OnProgramNameChanged(shown.programName, redraw);
    // Terminated at the last byte whatever GetEffectLongName wrote, so the %s below stops within
    // the buffer.
    char longName[kNameBytes + 1] = {};
    CR4417FxVst::GetEffectLongName(shown.effectCode, longName);
    longName[kNameBytes] = '\0';
    // The long name follows "Alg:", left-aligned in 16 columns.
    std::snprintf(text, sizeof text, "Alg:%-16s", longName);
    SetText(kEffectNameText, text, redraw);
}

void CR4417FxControlLayer::OnProgramNameChanged(const char* name, bool redraw)
{
    // Zero-filled, so a copy of up to 32 bytes stays terminated; a null name shows an empty text.
    char text[kNameBytes + 1] = {};
    if (name != nullptr)
        std::memcpy(text, name, strnlen(name, kNameBytes));
    SetText(kProgramNameText, text, redraw);
}

bool CR4417FxControlLayer::HostAllowsFocusOnClick() const
{
    // False without a plug-in too.
    return m_pEffect != nullptr && !m_pEffect->IsHostVintraCell();
}

void CR4417FxControlLayer::EnableFocusOnClick()
{
    // The host that keeps the keyboard focus itself never lends it to a click.
    const bool allowed = HostAllowsFocusOnClick();
    // Only controls made with focusFollows are touched; the rest keep their own setting.
    for (int i = 0; i < m_nBound; ++i)
        if (m_bound[i].focusFollows)
            m_bound[i].control->m_bFocusOnClick = allowed;
}

void CR4417FxControlLayer::DisableFocusOnClick()
{
    // Turned off whatever the host allows.
    for (int i = 0; i < m_nBound; ++i)
        if (m_bound[i].focusFollows)
            m_bound[i].control->m_bFocusOnClick = false;
}

void CR4417FxControlLayer::Refresh()
{
    // Without a plug-in nothing is drawn or updated.
    if (m_pEffect == nullptr)
        return;
    COrvBmp* back = GetBackBitmap(GetBackground());
    if (GetContext() != nullptr && OrvHasPixels(back))
        GetContext()->DrawBitmap(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0);
    const CR4417FxPanelSnapshot& shown = Shown();
    // Every parameter is replayed from the snapshot without redraw; the single Update pass at the
    // end draws them all.
    for (int32_t i = 0; i < kNumParams; ++i)
        OnParameterChanged(i, shown.params[i], false);
    OnProgramChanged(shown.program, false);
    // The focus setting is applied on each refresh from the global parameter.
    if (m_pEffect->GetGlobalParam(kGlobalFocusOnClick) != 0)
        EnableFocusOnClick();
    else
        DisableFocusOnClick();
    RefreshOwnState();
    for (int i = 0; i < m_nBound; ++i)
        m_bound[i].control->Update(true, false);
}

// RequestLayerRefresh works on m_bRefreshPending, which OnIdle reads.
void CR4417FxControlLayer::RequestRefresh(bool immediate) { RequestLayerRefresh(*this, m_bRefreshPending, immediate); }

void CR4417FxControlLayer::OnIdle(uint32_t elapsedMs)
{
    EndHelpOfPointerOutside();
    if (m_bRefreshPending)
    {
        // Cleared before Refresh, so a request made during the refresh stays pending for the next
        // pass.
        m_bRefreshPending = false;
        Refresh();
        Redraw(false);
    }
    UpdateMeters(elapsedMs);
}

void CR4417FxControlLayer::UpdateMeters(uint32_t elapsedMs)
{
    // Meters are fed only with a plug-in; every control still gets its tick.
    if (m_pEffect != nullptr)
    {
        const CR4417FxPanelSnapshot& shown = Shown();
        for (int i = 0; i < kNumMeters; ++i)
            if (COrvCtrlHorizontalVuMeter* meter = GetMeter(i))
                meter->SetFloatValue(shown.meters[i], true);
    }
    for (int i = 0; i < m_nBound; ++i)
        m_bound[i].control->OnTick(elapsedMs);
}

void CR4417FxControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    FxBoundControl* bound = Bound(control);
    if (m_pEffect == nullptr || bound == nullptr)
        return;
    const int32_t param = ParamOf(*bound);
    // What the hand does belongs to the parameter and the state its gesture began on: once a
    // switch handed the control another parameter, or a load replaced the state, it writes nothing.
    if (bound->begunParam >= 0 && (param != bound->begunParam || StateSerial() != bound->begunSerial))
    {
        CutGesture(*bound);
        return;
    }
    // TakeReport comes first, so the logo's press is taken though the logo has no parameter.
    if (TakeReport(*bound, param, value) || param < 0)
        return;
    const FxScale scale = ScaleOf(*bound, param);
    float next = 0.0f;
    // When the binding makes no value, nothing is written; a states control is marked dirty so it
    // redraws.
    if (!FxReportedValue(*bound->row, scale, control->GetMax(), value, Shown().Param(param), next))
    {
        if (scale.curve == FxCurve::kStates)
            control->SetDirty(true);  // the released look
        return;
    }
    // The write goes to the plug-in, which takes its own lock; the help then shows the new value.
    m_pEffect->setParameterAutomated(param, next);
    ShowParamHelp(param);
}

bool CR4417FxControlLayer::TakeReport(FxBoundControl& bound, int32_t, int32_t value)
{
    // The logo's press opens the main menu at its corner.
    if (bound.row->kind != kTagLogo || !FxIsPress(value))
        return false;
    if (m_pEditor != nullptr)
        m_pEditor->ShowMainMenu(bound.row->x, bound.row->y);
    return true;
}

void CR4417FxControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    const FxBoundControl* bound = Bound(control);
    if (m_pEffect == nullptr || bound == nullptr || data == nullptr)
        return;
    // A states control's data is the state asked for, written as a normalised value.
    if (bound->entry.curve == FxCurve::kStates && bound->row->param >= 0)
    {
        const int32_t param = ParamOf(*bound);
        const int32_t last = bound->row->frames - 1;
        // A state outside 0..last is clamped into that range first.
        const int32_t state = OrvClampValue(*static_cast<const int32_t*>(data), 0, last);
        m_pEffect->setParameterAutomated(
            param, NormalizeRange(static_cast<float>(state), 0.0f, static_cast<float>(last)));
        ShowParamHelp(param);
        return;
    }
    // Data from any other control is ignored.
    if (control != GetText(kProgramNameText))
        return;
    // The program name holds 16 characters; the text may carry more columns or no NUL.
    char name[kProgramNameChars + 1] = {};
    std::memcpy(name, data, strnlen(static_cast<const char*>(data), kProgramNameChars));
    m_pEffect->SetEditBufferName(name);
    // The plug-in is asked to update its display after the rename.
    m_pEffect->RequestDisplayUpdate(true);
}

bool CR4417FxControlLayer::OnControlLButtonDown(COrvControl* control, COrvMouse*, int, int, ModifierKeys modifiers)
{
    if (control == nullptr || m_pEffect == nullptr)
        return false;
    // Without Ctrl only the effect name text reacts: it opens the effect menu at its top-left
    // corner.
    if ((modifiers & kModifierCtrl) == 0)
    {
        if (control->m_nTag != kTagProgramText || control->m_nIndex != kEffectNameText || m_pEditor == nullptr)
            return false;
        const OrvRect& rect = control->GetRect();
        m_pEditor->ShowEffectMenu(rect.left, rect.top);
        return true;
    }
    // The common knob and faders revert; the Bypass LED does not.
    const FxBoundControl* bound = Bound(control);
    // The row's own parameter is reverted, not a panel's selection.
    const int32_t param = bound != nullptr ? bound->row->param : -1;
    if ((control->m_nTag != kTagGainFader && control->m_nTag != kTagDryWet) || param < 0)
        return false;
    m_pEffect->RevertParameter(param);
    return true;
}

void CR4417FxControlLayer::OnControlBeginEdit(COrvControl* control)
{
    // An LCD's press is its menu, whose pick brackets its own edit.
    FxBoundControl* bound = Bound(control);
    // One gesture per control: a second begin while one is open, or any begin on an LCD, is
    // ignored.
    if (bound == nullptr || m_pEffect == nullptr || bound->begunParam >= 0 || bound->row->kind == kTagLcd)
        return;
    const int32_t param = ParamOf(*bound);
    if (param < 0 || param >= kNumParams)
        return;
    // The parameter and the editor's serial are kept, so the end and later value reports can be
    // checked against them.
    bound->begunParam = param;
    bound->begunSerial = StateSerial();
    m_pEffect->beginEdit(param);
}

void CR4417FxControlLayer::CutGesture(FxBoundControl& bound)
{
    // A drag's end comes back through OnControlEndEdit; a gesture the control did not hold (or
    // no longer knows of) ends here.
    bound.control->CutGesture();
    OnControlEndEdit(bound.control.get());
}

// Outside an editor the serial stays 0, so no load ever cuts a gesture there.
uint32_t CR4417FxControlLayer::StateSerial() const { return m_pEditor != nullptr ? m_pEditor->GetStateSerial() : 0; }

bool CR4417FxControlLayer::GetControlCurrentValue(COrvControl* control, int32_t* value)
{
    const FxBoundControl* bound = Bound(control);
    const int32_t param = bound != nullptr && m_pEffect != nullptr ? ParamOf(*bound) : -1;
    // LCDs report no position, so keys do not step from one.
    if (param < 0 || param >= kNumParams || value == nullptr || bound->row->kind == kTagLcd)
        return false;
    *value = FxShownPosition(*bound->row, ScaleOf(*bound, param), control->GetMax(), Shown().Param(param));
    return true;
}

void CR4417FxControlLayer::OnControlEndEdit(COrvControl* control)
{
    FxBoundControl* bound = Bound(control);
    if (bound == nullptr || bound->begunParam < 0)
        return;
    const int32_t param = bound->begunParam;
    // Cleared before endEdit, so a nested end on the same control finds no gesture open.
    bound->begunParam = -1;
    if (m_pEffect != nullptr)
        m_pEffect->endEdit(param);
}

bool CR4417FxControlLayer::OnControlLButtonDblClk(COrvControl* control, COrvMouse*, int, int, ModifierKeys)
{
    const FxBoundControl* bound = Bound(control);
    if (bound == nullptr || m_pEditor == nullptr)
        return false;
    // Any control other than the Dry/Wet knob goes to ShowZModOf, which opens a pop-up only for an
    // amount knob whose parameter a slot targets.
    if (bound->row->kind != kTagDryWet)
        return ShowZModOf(*control, true);
    // The Dry/Wet pop-up always includes its amount and opens at its entry's x.
    ShowZMod(kParamDryWetZModSource, kParamDryWetZModAmount, kParamDryWetZModValue, bound->entry.zmodX);
    return true;
}

bool CR4417FxControlLayer::ShowZModOf(const COrvControl& control, bool withAmount)
{
    const FxBoundControl* bound = Bound(&control);
    // withAmount false leaves out the amount where the knob itself sets the slot's range.
    return bound != nullptr && bound->row->kind == kTagAmtKnob &&
        ShowZModOfSlot(bound->row->param, bound->entry.zmodX, withAmount);
}

bool CR4417FxControlLayer::RevertOnCtrlClick(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // The base's own press, by name: panels install this one as their OnControlLButtonDown.
    if ((modifiers & kModifierCtrl) == 0)
        return CR4417FxControlLayer::OnControlLButtonDown(control, mouse, x, y, modifiers);
    // The parameter comes from GetControlParam, so a panel's selection decides what reverts.
    const int32_t param = control != nullptr ? GetControlParam(control->m_nTag, control->m_nIndex) : -1;
    if (param < 0 || param >= kNumParams || m_pEffect == nullptr)
    {
        // A control without a parameter ends the help; the Ctrl press is still consumed.
        ShowParamHelp(-1);
        return true;
    }
    m_pEffect->RevertParameter(param);
    ShowParamHelp(param);
    return true;
}

bool CR4417FxControlLayer::OnControlRButtonDown(COrvControl* control, COrvMouse*, int, int, ModifierKeys)
{
    if (control == nullptr || m_pEditor == nullptr || control->m_nTag != kTagProgramText ||
        (control->m_nIndex != kProgramNumberText && control->m_nIndex != kProgramNameText))
        return false;
    // The program menu opens at the program number's corner.
    const ControlRow& programNumber = FxLayoutRow(kCommonRows, kTagProgramText, kProgramNumberText);
    m_pEditor->ShowProgramMenu(programNumber.x, programNumber.y);
    return true;
}

bool CR4417FxControlLayer::OnControlMouseMove(COrvControl* control, COrvMouse*, int, int, ModifierKeys)
{
    if (control == nullptr)
        return false;
    const int32_t param = GetControlParam(control->m_nTag, control->m_nIndex);
    // Controls with a parameter show the hand; the cases below override that.
    CursorIndex cursor = param >= 0 ? kCursorHand : kCursorArrow;
    if (control->m_nTag == kTagProgramText)
    {
        // The cast holds because the program text kind is always built as a COrvCtrlCharEditText.
        const auto* text = static_cast<const COrvCtrlCharEditText*>(control);
        // While a text is being edited the arrow shows instead of the hand.
        cursor = text->IsEditing() ? kCursorArrow : kCursorHand;
    }
    else if (control->m_nTag == kTagLogo && control->m_nIndex == 0)
    {
        cursor = kCursorHand;
    }
    OrvSetCursor(cursor);
    ShowParamHelp(param);
    // False leaves the move to the control.
    return false;
}

bool CR4417FxControlLayer::OnLButtonDown(COrvMouse* mouse, int, int, ModifierKeys)
{
    // Any control holding the keyboard focus gives it up.
    ReleaseKeyFocus(nullptr);
    if (mouse != nullptr)
        mouse->SetCapture(this, GetWindow() != nullptr ? GetWindow()->GetHandle() : nullptr);
    return true;
}

bool CR4417FxControlLayer::OnLButtonDblClk(COrvMouse* mouse, int, int, ModifierKeys)
{
    if (mouse != nullptr)
        mouse->SetCapture(this, GetWindow() != nullptr ? GetWindow()->GetHandle() : nullptr);
    return true;
}

bool CR4417FxControlLayer::OnLButtonUp(COrvMouse* mouse, int, int, ModifierKeys)
{
    // A release the panel did not capture is left to others.
    if (mouse == nullptr || mouse->GetCaptureListener() != this)
        return false;
    mouse->ReleaseCapture();
    return true;
}

bool CR4417FxControlLayer::OnMouseMove(COrvMouse*, int x, int y, ModifierKeys)
{
    // A text not being edited passes the move on after telling the panel: its hand stays.
    const COrvControl* under = FindControlAt(x, y, true);
    // A program text keeps its cursor and the help it set.
    if (under != nullptr && under->m_nTag == kTagProgramText)
        return true;
    OrvSetCursor(kCursorArrow);
    // Over the bare background the cursor goes back to the arrow and the help ends.
    ShowParamHelp(-1);
    return true;
}

void CR4417FxControlLayer::EndHelpOfPointerOutside()
{
    // A panel outside a window has no pointer over it.
    if (m_nHoveredParam < 0 || GetWindow() == nullptr || g_pOrvMouse == nullptr ||
        g_pOrvMouse->GetCaptureListener() != nullptr)
        return;
    OrvPoint point{};
    COrvMouse::GetCursorPos(point);
    // A point that cannot be mapped into the layer leaves the help as it is.
    if (!ScreenToLayer(point))
        return;
    // The cursor outside belongs to the window under it, whose own thread sets it; this pass
    // runs on the idle thread, which sets none.
    if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight())
        ShowParamHelp(-1);
}
