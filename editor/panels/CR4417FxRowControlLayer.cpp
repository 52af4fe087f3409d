/*
 * Builds a panel's own controls from the rows of its FxPanelSpec and converts between each
 * control's position and its parameter's value. OnCreate runs the base layer's creation first and
 * then CreateOwnControls, which pairs each control row with its FxOwnControl entry, builds the
 * control through CreateOwnControl and MakeControl, and keeps it in m_own as its owner while the
 * layer holds the raw pointer. Host changes come in through OnParameterChanged and
 * ValueToPosition; user edits go out through OnControlValueChanged or OnControlDataChanged and
 * setParameterAutomated. Amount knobs also find their ZMod slot through the DSP's parameter
 * description, refresh their ring when any of that slot's parameters change, and open the ZMod
 * pop-up on a double click. Controls not found in m_own are passed to CR4417FxControlLayer.
 */
#include "editor/panels/CR4417FxRowControlLayer.h"

#include <cmath>
#include <new>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/OrvTrace.h"
#include "toolkit/controls/OrvControlCommon.h"

using namespace nuvq::skins;

namespace {

// The knob's class sets its picture and keys; the rest is the panel's.
template <class Knob>
Knob* Keyed(Knob* knob, const FxOwnControl& own)
{
    // Only the knob branches of CreateOwnControl call this, so LEDs and switches never get key
    // steps.
    knob->m_nCoarseKeyStep = own.coarseKey;
    knob->m_nFineKeyStep = own.fineKey;
    return knob;
}

// Two trace messages for one control class: the first for a failed allocation, the second for a
// failed Create.
struct Failures
{
    const char* noMemory;
    const char* notCreated;
};
constexpr Failures kKnobFailures{"Out of memory for a knob.", "Failed to create a knob."};
constexpr Failures kAmtKnobFailures{"Out of memory for a amount knob.", "Failed to create a amount knob."};
constexpr Failures kLedFailures{"Out of memory for a LED.", "Failed to create a LED."};
constexpr Failures kSwitchFailures{"Out of memory for a switch.", "Failed to create a switch."};

// One control allocated and created from layout, or null with the failing step's message; a
// control that fails to build is deleted here, before any layer knows it.
template <class Control, class Layout>
Control* MakeControl(const Layout& layout, const ControlRow& row, const Failures& failures, const char** failure)
{
    // With nothrow new, a failed allocation gives null instead of an exception. The unique_ptr
    // deletes a control whose Create returns false, and release hands it to the caller only on
    // success.
    std::unique_ptr<Control> control(new (std::nothrow) Control);
    if (control && control->Create(&layout, row.kind, row.index))
        return control.release();
    *failure = control ? failures.notCreated : failures.noMemory;
    return nullptr;
}

}  // namespace

CR4417FxRowControlLayer::CR4417FxRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    const FxPanelSpec& spec)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_spec(spec)
{
    m_nFirstBackground = spec.firstBackground;
}

CR4417FxRowControlLayer::~CR4417FxRowControlLayer()
{
    // Here, while this class's OnDestroy still runs: the base's destructor would reach only its own.
    if (IsCreated())
        Destroy();
}

bool CR4417FxRowControlLayer::OnCreate()
{
    const char* failure = nullptr;
    // Own controls are built only after the base layer has been created.
    if (!CR4417FxControlLayer::OnCreate())
        failure = "Failed to call CR4417FxControlLayer::OnCreate().";
    else if (!CreateOwnControls())
        failure = "Failed to create controls.";
    if (failure == nullptr)
        return true;
    OrvTrace("%s::OnCreate() - %s", m_spec.name, failure);
    // This frees whatever own controls CreateOwnControls built before it failed, along with the
    // base layer's work.
    OnDestroy();
    return false;
}

bool CR4417FxRowControlLayer::CreateOwnControls()
{
    // Rows are walked in layout order, so m_own follows the row order, not the order of the
    // controls table.
    for (int32_t r = 0; r < m_spec.rowCount; ++r) {
        const ControlRow& row = m_spec.rows[r];
        if (!row.IsControl())
            continue;
        const FxOwnControl* own = nullptr;
        // The first entry with the same kind and index wins; any later duplicate is ignored.
        for (int32_t i = 0; i < m_spec.controlCount && own == nullptr; ++i)
            if (m_spec.controls[i].kind == row.kind && m_spec.controls[i].index == row.index)
                own = &m_spec.controls[i];
        // This default covers both a row with no table entry and a full m_own. CreateOwnControl
        // overwrites it with its own message.
        const char* failure = "A control row without its own control.";
        COrvControl* control =
            own != nullptr && m_nOwn < kMaxOwnControls ? CreateOwnControl(row, *own, &failure) : nullptr;
        if (control == nullptr) {
            OrvTrace("%s::CreateOwnControls() - %s", m_spec.name, failure);
            return false;
        }
        // m_own keeps ownership of the control; AddControl receives only the raw pointer.
        m_own[m_nOwn++] = Own{&row, own, std::unique_ptr<COrvControl>(control)};
        AddControl(control, false);
        control->Show(false);
        // With the layer as listener, edits on the control reach OnControlValueChanged and
        // OnControlDataChanged below.
        control->SetListener(this);
    }
    return true;
}

COrvControl* CR4417FxRowControlLayer::CreateOwnControl(const ControlRow& row, const FxOwnControl& own,
    const char** failure)
{
    // The back and strip bitmaps follow the current background. The strip is chosen by the row's
    // strip and by the skin.
    const BackgroundIndex skin = GetBackground();
    COrvBmp* back = GetBackBitmap(skin);
    COrvBmp* strip = Bitmap(kStripIds[static_cast<int>(row.strip)][skin]);
    // The amount knob's layout embeds this knob layout.
    const COrvCtrlKnob::Layout knob{row.x, row.y, 0, 0, strip, back, row.x, row.y, row.frames, 0, 0, own.max, 10, 0};
    if (row.kind == Tag("knob")) {
        auto* control = MakeControl<CR4417FxCtrlKnob>(knob, row, kKnobFailures, failure);
        ApplyControlStyle(control, own.style);
        return control != nullptr ? Keyed(control, own) : nullptr;
    }
    if (row.kind == Tag("akno")) {
        // The arc colours are indexed by look, so a panel with no arc tables fails here instead of
        // dereferencing null.
        if (m_spec.rangeArc == nullptr || m_spec.amountArc == nullptr) {
            *failure = "An amount knob on a panel without arc colours.";
            return nullptr;
        }
        const int look = LookOfSkin(skin);
        const COrvCtrlAmtKnob::Layout amount{knob, 2, 2, m_spec.rangeArc[look], m_spec.amountArc[look]};
        auto* control = MakeControl<CR4417FxCtrlAmtKnob>(amount, row, kAmtKnobFailures, failure);
        ApplyControlStyle(control, own.style);
        return control != nullptr ? Keyed(control, own) : nullptr;
    }
    if (row.kind == Tag("led ")) {
        // The LED takes its size from the row, and its frame count goes in a different field from
        // the knob's.
        const COrvCtrlLed::Layout led{row.x, row.y, row.width, row.height, strip, back, row.x, row.y, 0, row.frames};
        auto* control = MakeControl<CR4417FxCtrlLed>(led, row, kLedFailures, failure);
        ApplyControlStyle(control, own.style);
        return control;
    }
    if (row.kind == Tag("swit")) {
        const COrvCtrlSwitch::Layout push{row.x, row.y, 0, 0, strip, back, row.x, row.y, row.frames, 0};
        auto* control = MakeControl<CR4417FxCtrlSwitch>(push, row, kSwitchFailures, failure);
        ApplyControlStyle(control, own.style);
        return control;
    }
    *failure = "A control of a kind this panel does not build.";
    return nullptr;
}

bool CR4417FxRowControlLayer::OnDestroy()
{
    // Controls are removed from the layer before they are destroyed, so the layer holds no pointer
    // to a destroyed control.
    RemoveAllControls();
    for (int i = m_nOwn - 1; i >= 0; --i) {
        m_own[i].control->Destroy();
        // Resetting the entry deletes the control through its unique_ptr.
        m_own[i] = Own{};
    }
    // A repeated call, from a failed OnCreate and later the destructor, finds no own controls left
    // to free.
    m_nOwn = 0;
    return CR4417FxControlLayer::OnDestroy();
}

const CR4417FxRowControlLayer::Own* CR4417FxRowControlLayer::FindOwn(const COrvControl* control) const
{
    // A null control returns null without searching.
    for (int i = 0; i < m_nOwn && control != nullptr; ++i)
        if (m_own[i].control.get() == control)
            return &m_own[i];
    return nullptr;
}

COrvControl* CR4417FxRowControlLayer::GetOwnControl(ControlKind kind, int32_t index) const
{
    // Only controls that were actually built are in m_own; a row that failed or never ran is not
    // found.
    for (int i = 0; i < m_nOwn; ++i)
        if (m_own[i].row->kind == kind && m_own[i].row->index == index)
            return m_own[i].control.get();
    return nullptr;
}

int32_t CR4417FxRowControlLayer::GetControlParam(ControlKind kind, int32_t index)
{
    // The rows answer even before the controls exist. Rows that are not controls, or not found, go
    // to the base.
    for (int32_t r = 0; r < m_spec.rowCount; ++r)
        if (m_spec.rows[r].IsControl() && m_spec.rows[r].kind == kind && m_spec.rows[r].index == index)
            return m_spec.rows[r].param;
    return CR4417FxControlLayer::GetControlParam(kind, index);
}

float CR4417FxRowControlLayer::PositionToValue(const Own& knob, int32_t position)
{
    const FxOwnControl& own = *knob.spec;
    // t is the position spread over max + 1 steps; the linear curve returns it unchanged.
    const float t = StepToValue(position, own.max + 1, 0);
    if (own.curve != FxCurve::kLog)
        return t;
    // lo x (hi / lo)^t: evenly spaced in log10 between the ends, and exactly lo at position 0.
    const double lo = own.lo;
    // With lo 20, hi 20000 and t 0.5: 20 × 1000^0.5 ≈ 632.5. Both lo and hi must be positive for
    // the ratio and power to mean anything.
    const double physical = lo * std::pow(static_cast<double>(own.hi) / lo, static_cast<double>(t));
    const float value = NormalizeRange(static_cast<float>(physical), own.lo, own.hi);
    return value > own.snapAbove ? 1.0f : value;
}

int32_t CR4417FxRowControlLayer::ValueToPosition(const Own& control, float value)
{
    const FxOwnControl& own = *control.spec;
    const float shown = FxShownValue(value);
    switch (own.curve) {
    case FxCurve::kLinear:
        return ValueToStep(shown, own.max + 1, 0);
    case FxCurve::kLog: {
        // This inverts PositionToValue through log10. 632.5 gives about 2.80, which lies halfway
        // between log10(20) ≈ 1.30 and log10(20000) ≈ 4.30, giving 0.5 before stepping.
        const float lo = std::log10(own.lo);
        const float hi = std::log10(own.hi);
        return ValueToStep(NormalizeRange(std::log10(DenormalizeRange(shown, own.lo, own.hi)), lo, hi), own.max + 1,
            0);
    }
    case FxCurve::kToggle:
        // Toggles have only the positions 0 and 1; the inverted kind swaps them.
        return IsSwitchOn(shown) ? 1 : 0;
    case FxCurve::kToggleInverted:
        return IsSwitchOn(shown) ? 0 : 1;
    case FxCurve::kStates:
        // The states curve counts the row's frames, not own.max.
        return ValueToStepTrunc(shown, control.row->frames, 0);
    }
    return 0;
}

int32_t CR4417FxRowControlLayer::ZModSlotOf(int32_t param) const
{
    // Each link is checked: no effect, no DSP or no description gives -1.
    const CR4417FxDsp* dsp =
        m_pEffect != nullptr ? m_pEffect->GetDsp(CR4417FxVst::GetEffectIndex(m_nEffectCode)) : nullptr;
    const EffectParamDesc* row = dsp != nullptr ? dsp->GetParamDesc(param) : nullptr;
    // A slot outside 0..kNumZModSlots-1 counts as none.
    return row != nullptr && row->zmodSlot >= 0 && row->zmodSlot < kNumZModSlots ? row->zmodSlot : -1;
}

void CR4417FxRowControlLayer::UpdateAmountRings(int32_t index, bool redraw)
{
    for (int i = 0; i < m_nOwn; ++i) {
        if (m_own[i].row->kind != Tag("akno"))
            continue;
        const int32_t param = m_own[i].row->param;
        const int32_t slot = ZModSlotOf(param);
        if (slot < 0)
            continue;
        // A ring refreshes when its target parameter changes or when any of its slot's source,
        // amount or value parameters change. It is redrawn for the target itself or when the
        // caller asks.
        if (index == param || index == ZModSourceParam(slot) || index == ZModAmountParam(slot) ||
            index == ZModValueParam(slot))
            UpdateZModRing(static_cast<CR4417FxCtrlAmtKnob*>(m_own[i].control.get()), param, ZModSourceParam(slot),
                ZModAmountParam(slot), ZModValueParam(slot), index == param || redraw);
    }
}

void CR4417FxRowControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // The base layer handles the change first; then every own control bound to the same parameter
    // follows it.
    CR4417FxControlLayer::OnParameterChanged(index, value, redraw);
    for (int i = 0; i < m_nOwn; ++i)
        if (m_own[i].row->param == index)
            m_own[i].control->SetValue(ValueToPosition(m_own[i], value), true);
    UpdateAmountRings(index, redraw);
}

void CR4417FxRowControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    const Own* own = FindOwn(control);
    if (own == nullptr) {
        CR4417FxControlLayer::OnControlValueChanged(control, value);
        return;
    }
    if (m_pEffect == nullptr)
        return;
    const int32_t param = own->row->param;
    // The current value is read before the switch, but only the toggle and states cases use it.
    const float current = FxShownValue(m_pEffect->getParameter(param));
    float next = 0.0f;
    switch (own->spec->curve) {
    case FxCurve::kLinear:
    case FxCurve::kLog:
        next = PositionToValue(*own, value);
        break;
    case FxCurve::kToggle:
    case FxCurve::kToggleInverted:
        // The release reports too; only the press flips.
        if (!FxIsPress(value))
            return;
        // The flip is decided from the parameter's value, not from the control's position.
        next = IsSwitchOn(current) ? 0.0f : 1.0f;
        break;
    case FxCurve::kStates: {
        if (!FxIsPress(value)) {
            control->SetDirty(true);  // the released look
            return;
        }
        const int32_t states = own->row->frames;
        // The current state plus one wraps at states. With 3 states, state 2 goes to (2 + 1) % 3 =
        // 0, the bottom of the range.
        next = NormalizeRange(static_cast<float>((ValueToStepTrunc(current, states, 0) + 1) % states), 0.0f,
            static_cast<float>(states - 1));
        break;
    }
    }
    // The new value goes to the effect as an automated edit, and the parameter's help is then
    // shown.
    m_pEffect->setParameterAutomated(param, next);
    ShowParamHelp(param);
}

void CR4417FxRowControlLayer::OnControlDataChanged(COrvControl* control, void* data)
{
    const Own* own = FindOwn(control);
    if (own == nullptr) {
        CR4417FxControlLayer::OnControlDataChanged(control, data);
        return;
    }
    // Only states switches take data; any other kind ignores it.
    if (m_pEffect == nullptr || data == nullptr || own->spec->curve != FxCurve::kStates)
        return;
    const int32_t last = own->row->frames - 1;
    // The requested state is clamped into the row's frames. With 4 frames, a request of 7 becomes
    // 3, which normalizes to the top value.
    const int32_t state = OrvClampValue(*static_cast<const int32_t*>(data), 0, last);
    m_pEffect->setParameterAutomated(own->row->param,
        NormalizeRange(static_cast<float>(state), 0.0f, static_cast<float>(last)));
    ShowParamHelp(own->row->param);
}

bool CR4417FxRowControlLayer::OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    // This applies to every control, owned or not, because there is no FindOwn check.
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}

bool CR4417FxRowControlLayer::OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    const Own* own = FindOwn(control);
    // Controls that are not owned, and own controls that are not amount knobs, keep the base
    // behaviour.
    if (own == nullptr || own->row->kind != Tag("akno"))
        return CR4417FxControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
    const int32_t slot = ZModSlotOf(own->row->param);
    // Returns false without an editor, or when the knob's parameter has no ZMod slot.
    if (slot < 0 || m_pEditor == nullptr)
        return false;
    // The editor receives the slot's three parameter indices before the pop-up opens at the
    // panel's position.
    m_pEditor->SetZModParams(ZModSourceParam(slot), ZModAmountParam(slot), ZModValueParam(slot));
    m_pEditor->ShowZModLayer(own->spec->zmodX, own->spec->zmodY);
    return true;
}

void CR4417FxRowControlLayer::UpdateMeters(uint32_t elapsedMs)
{
    CR4417FxControlLayer::UpdateMeters(elapsedMs);
    // Own controls tick after the base layer's meters, each with the same elapsed time.
    for (int i = 0; i < m_nOwn; ++i)
        m_own[i].control->OnTick(elapsedMs);
}

void CR4417FxRowControlLayer::Refresh()
{
    CR4417FxControlLayer::Refresh();
    for (int i = 0; i < m_nOwn; ++i)
        m_own[i].control->Update(true, false);
}

void CR4417FxRowControlLayer::EnableFocusOnClick()
{
    CR4417FxControlLayer::EnableFocusOnClick();
    for (int i = 0; i < m_nOwn; ++i)
        m_own[i].control->m_bFocusOnClick = m_own[i].spec->style.focusOnClick != 0;
}

void CR4417FxRowControlLayer::DisableFocusOnClick()
{
    CR4417FxControlLayer::DisableFocusOnClick();
    for (int i = 0; i < m_nOwn; ++i)
        m_own[i].control->m_bFocusOnClick = false;
}
