/*
 * Builds a panel's own knobs, amount knobs and LEDs from its FxPanelTable and keeps them in step
 * with the effect's parameters. The constructor pairs each table entry with its layout row.
 * OnCreate builds the base layer and then each own control, hidden and with this layer as its
 * listener. Parameter changes move the bound control or an amount knob's ZMod ring, and control
 * moves are written back through FxKnobScale's linear or log mapping.
 */
#include "editor/panels/CFxKnobRowControlLayer.h"

#include <cmath>
#include <new>

#include "core/CR4417FxVst.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/OrvTrace.h"

using namespace nuvq::skins;

namespace {

constexpr ControlStyle kKnobStyle{1, -1, 4, 3, -4, -4, 3, 2};
constexpr ControlStyle kAmtKnobStyle{1, -1, 3, 3, -2, -2, 1, 0};
constexpr ControlStyle kLedStyle{1, -1, 3, 3, -2, -2, 1, 0};
// Arc colours, one entry per look; only entry 0 is used when the table's arcs do not follow the
// skin.
constexpr uint32_t kRangeArcColor[kNumLooks] = {0xFF003FEFu, 0xFF800000u, 0xFF800000u};
constexpr uint32_t kAmountArcColor[kNumLooks] = {0xFF7FDFFFu, 0xFFFF0000u, 0xFFFF0000u};

// The press is the sign bit of the reported value; a release value has it clear.
bool IsPress(int32_t value) { return (static_cast<uint32_t>(value) & 0x80000000u) != 0; }

struct Failures
{
    const char* noMemory;
    const char* notCreated;
};
constexpr Failures kKnobFailures{"Out of memory for a knob.", "Failed to create a knob."};
constexpr Failures kAmtKnobFailures{"Out of memory for a amount knob.", "Failed to create a amount knob."};
constexpr Failures kLedFailures{"Out of memory for a LED.", "Failed to create a LED."};

// One control allocated into slot and created from layout; null with the failing step's message.
template <class Control, class Layout>
Control* MakeControl(std::unique_ptr<COrvControl>& slot, const Layout& layout, const ControlRow& row,
    const Failures& failures, const char** failure)
{
    // The slot takes ownership before Create, so a control that fails to create is still owned and
    // released by the slot.
    auto* control = new (std::nothrow) Control;
    slot.reset(control);
    if (control != nullptr && control->Create(&layout, row.kind, row.index))
        return control;
    *failure = control == nullptr ? failures.noMemory : failures.notCreated;
    return nullptr;
}

}  // namespace

// Maps a position to a 0..1 value. With lo at or below zero the law is linear. Otherwise the
// position is spread over log10(lo)..log10(hi), raised back with pow, normalised over lo..hi and
// snapped to 1 above snapAbove. With lo 20 and hi 20000, the middle position reads about 632,
// which is 0.031 of the range.
float FxKnobScale::ValueAt(int32_t position) const
{
    const float t = StepToValue(position, steps, 0);
    if (lo <= 0.0f)
        return t;
    // The power in double: the top position must land on hi itself, not a float's width below.
    const float f = static_cast<float>(std::pow(10.0, static_cast<double>(DenormalizeRange(t, std::log10(lo),
        std::log10(hi)))));
    const float value = NormalizeRange(f, lo, hi);
    return value > snapAbove ? 1.0f : value;
}

// This is the inverse of ValueAt: the value is taken back to lo..hi and its logarithm is
// normalised over log10(lo)..log10(hi), so 632 over 20..20000 returns to the middle step.
int32_t FxKnobScale::PositionOf(float value) const
{
    const float shown = FxShownValue(value);
    if (lo <= 0.0f)
        return ValueToStep(shown, steps, 0);
    const float f = DenormalizeRange(shown, lo, hi);
    return ValueToStep(NormalizeRange(std::log10(f), std::log10(lo), std::log10(hi)), steps, 0);
}

CFxKnobRowControlLayer::CFxKnobRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    const FxPanelTable& table)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_table(table)
{
    m_nFirstBackground = table.firstBackground;
    // Entries beyond kFxMaxOwnControls are ignored. A row is matched by kind and index, and the
    // last matching row wins. An entry with no row keeps row null, which CreateControl refuses.
    for (int32_t i = 0; i < table.count && i < kFxMaxOwnControls; ++i) {
        m_own[i].spec = &table.controls[i];
        for (int32_t r = 0; r < table.rowCount; ++r)
            if (table.rows[r].kind == table.controls[i].kind && table.rows[r].index == table.controls[i].index)
                m_own[i].row = &table.rows[r];
    }
}

// The base's destructor only sees its own OnDestroy: the own controls leave the layer here, while
// this part of the panel still exists.
CFxKnobRowControlLayer::~CFxKnobRowControlLayer()
{
    if (IsCreated())
        Destroy();
}

bool CFxKnobRowControlLayer::OnCreate()
{
    const char* failure = nullptr;
    if (!CR4417FxControlLayer::OnCreate())
        failure = "Failed to call CR4417FxControlLayer::OnCreate().";
    else if (!CreateControls())
        failure = "Failed to create controls.";
    // Either failure is traced under the table's class name, and OnDestroy undoes whatever was
    // built before false is returned.
    if (failure == nullptr)
        return true;
    OrvTrace("%s::OnCreate() - %s", m_table.className, failure);
    OnDestroy();
    return false;
}

bool CFxKnobRowControlLayer::CreateControls()
{
    const BackgroundIndex skin = GetBackground();
    // Slots past the table's count are skipped, and the first control that fails stops creation.
    for (Own& own : m_own) {
        if (own.spec == nullptr)
            continue;
        const char* failure = nullptr;
        if (!CreateControl(own, skin, &failure)) {
            OrvTrace("%s::CreateControls() - %s", m_table.className, failure);
            return false;
        }
    }
    return true;
}

bool CFxKnobRowControlLayer::CreateControl(Own& own, BackgroundIndex skin, const char** failure)
{
    const ControlRow* row = own.row;
    if (row == nullptr) {
        *failure = "No layout row for a control.";
        return false;
    }
    COrvBmp* strip = Bitmap(kStripIds[int(row->strip)][skin]);
    COrvBmp* back = GetBackBitmap(skin);
    // The knob's range is 0..steps-1, so an entry of 1800 steps gives positions 0..1799.
    const int32_t max = own.spec->scale.steps - 1;
    const COrvCtrlKnob::Layout knob{row->x, row->y, 0, 0, strip, back, row->x, row->y, row->frames, 0, 0, max, 10, 0};
    COrvControl* made = nullptr;
    // ApplyControlStyle passes over a control that was not made.
    if (row->kind == Tag("knob")) {
        auto* c = MakeControl<CR4417FxCtrlKnob>(own.control, knob, *row, kKnobFailures, failure);
        ApplyControlStyle(c, kKnobStyle);
        made = c;
    } else if (row->kind == Tag("akno")) {
        // A table whose arcs do not follow the skin uses look 0 in every skin.
        const int32_t look = m_table.arcsFollowSkin ? LookOfSkin(skin) : 0;
        const COrvCtrlAmtKnob::Layout layout{knob, 2, 2, kRangeArcColor[look], kAmountArcColor[look]};
        auto* c = MakeControl<CR4417FxCtrlAmtKnob>(own.control, layout, *row, kAmtKnobFailures, failure);
        ApplyControlStyle(c, kAmtKnobStyle);
        made = c;
    } else if (row->kind == Tag("led ")) {
        const COrvCtrlLed::Layout led{row->x, row->y, row->width, row->height, strip, back, row->x, row->y, 0,
            row->frames};
        auto* c = MakeControl<CR4417FxCtrlLed>(own.control, led, *row, kLedFailures, failure);
        ApplyControlStyle(c, kLedStyle);
        made = c;
    } else {
        *failure = "A control of a kind this panel does not build.";
    }
    if (made == nullptr)
        return false;
    // Controls are added hidden, with this layer as listener, so their moves arrive in
    // OnControlValueChanged.
    AddControl(made, false);
    made->Show(false);
    made->SetListener(this);
    return true;
}

void CFxKnobRowControlLayer::DestroyOwnControls()
{
    for (Own& own : m_own)
        if (own.control) {
            own.control->Destroy();
            own.control.reset();
        }
}

bool CFxKnobRowControlLayer::OnDestroy()
{
    // The layer lets go of its controls before the own ones are destroyed and their slots emptied.
    RemoveAllControls();
    DestroyOwnControls();
    return CR4417FxControlLayer::OnDestroy();
}

const CFxKnobRowControlLayer::Own* CFxKnobRowControlLayer::Find(ControlKind kind, int32_t index) const
{
    for (const Own& own : m_own)
        if (own.spec != nullptr && own.spec->kind == kind && own.spec->index == index)
            return &own;
    return nullptr;
}

// The first own control bound to the parameter wins, so a second control bound to it is never
// found.
const CFxKnobRowControlLayer::Own* CFxKnobRowControlLayer::FindByParam(int32_t param) const
{
    for (const Own& own : m_own)
        if (own.row != nullptr && own.row->param == param)
            return &own;
    return nullptr;
}

COrvControl* CFxKnobRowControlLayer::GetOwnControl(ControlKind kind, int32_t index) const
{
    const Own* own = Find(kind, index);
    return own != nullptr ? own->control.get() : nullptr;
}

int32_t CFxKnobRowControlLayer::GetControlParam(ControlKind kind, int32_t index)
{
    // An own entry without a layout row reports -1 instead of falling back to the base.
    if (const Own* own = Find(kind, index))
        return own->row != nullptr ? own->row->param : -1;
    return CR4417FxControlLayer::GetControlParam(kind, index);
}

void CFxKnobRowControlLayer::UpdateMeters(uint32_t elapsedMs)
{
    CR4417FxControlLayer::UpdateMeters(elapsedMs);
    // Ticks, refreshes and focus settings go to the base first and then to each built own control.
    for (Own& own : m_own)
        if (own.control)
            own.control->OnTick(elapsedMs);
}

void CFxKnobRowControlLayer::Refresh()
{
    CR4417FxControlLayer::Refresh();
    for (Own& own : m_own)
        if (own.control)
            own.control->Update(true, false);
}

void CFxKnobRowControlLayer::EnableFocusOnClick()
{
    CR4417FxControlLayer::EnableFocusOnClick();
    for (Own& own : m_own)
        if (own.control)
            own.control->m_bFocusOnClick = true;
}

void CFxKnobRowControlLayer::DisableFocusOnClick()
{
    CR4417FxControlLayer::DisableFocusOnClick();
    for (Own& own : m_own)
        if (own.control)
            own.control->m_bFocusOnClick = false;
}

void CFxKnobRowControlLayer::UpdateRing(const Own& own, bool redraw)
{
    // Only entries with both a ZMod slot and a layout row have a ring; the slot's source parameter
    // and the two after it feed the ring.
    if (own.spec->zmodSlot < 0 || own.row == nullptr)
        return;
    const int32_t source = ZModSourceParam(own.spec->zmodSlot);
    UpdateZModRing(static_cast<CR4417FxCtrlAmtKnob*>(own.control.get()), own.row->param, source, source + 1,
        source + 2, redraw);
}

void CFxKnobRowControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    const ZModParamRef zmod = ZModParamOf(index);
    // A ZMod parameter updates the ring of the first own control on its slot and stops there; the
    // base gets it only when no own control uses that slot.
    if (zmod.role != ZModRole::kNone) {
        for (const Own& own : m_own)
            if (own.spec != nullptr && own.spec->zmodSlot == zmod.slot) {
                UpdateRing(own, redraw);
                return;
            }
        CR4417FxControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    // Parameters below kFirstEffectParam, and effect parameters that no own control shows, go to
    // the base.
    const Own* own = index >= kFirstEffectParam ? FindByParam(index) : nullptr;
    if (own == nullptr) {
        CR4417FxControlLayer::OnParameterChanged(index, value, redraw);
        return;
    }
    if (!own->control)
        return;
    const float shown = FxShownValue(value);
    // Own controls are redrawn whatever the caller asked: the change is theirs alone.
    if (own->spec->kind == Tag("led "))
        own->control->SetValue(IsSwitchOn(shown) ? 1 : 0, true);
    else
        own->control->SetValue(own->spec->scale.PositionOf(shown), true);
    own->control->Update(false, false);
    UpdateRing(*own, true);
}

void CFxKnobRowControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    const Own* own = control != nullptr ? Find(control->m_nTag, control->m_nIndex) : nullptr;
    if (own == nullptr || own->control.get() != control) {
        CR4417FxControlLayer::OnControlValueChanged(control, value);
        return;
    }
    if (m_pEffect == nullptr || own->row == nullptr)
        return;
    const int32_t param = own->row->param;
    if (own->spec->kind == Tag("led ")) {
        // The LED reports its press (bit 31) and its release; only the press toggles.
        if (!IsPress(value))
            return;
        // The LED toggles against the parameter's current value, not its own state: on becomes 0
        // and off becomes 1.
        m_pEffect->setParameterAutomated(param, IsSwitchOn(FxShownValue(m_pEffect->getParameter(param))) ? 0.0f : 1.0f);
    } else {
        m_pEffect->setParameterAutomated(param, own->spec->scale.ValueAt(value));
    }
    ShowParamHelp(param);
}

bool CFxKnobRowControlLayer::OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}

bool CFxKnobRowControlLayer::OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    const Own* own = control != nullptr ? Find(control->m_nTag, control->m_nIndex) : nullptr;
    if (own == nullptr)
        return CR4417FxControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
    // An own control without a ZMod slot, or a layer with no editor, returns false and opens no
    // ZMod layer.
    if (own->spec->zmodSlot < 0 || m_pEditor == nullptr)
        return false;
    const int slot = own->spec->zmodSlot;
    // The ZMod layer opens on the slot's source, amount and value parameters, at the entry's
    // popupX.
    m_pEditor->SetZModParams(ZModSourceParam(slot), ZModAmountParam(slot), ZModValueParam(slot));
    m_pEditor->ShowZModLayer(own->spec->popupX, 0);
    return true;
}
