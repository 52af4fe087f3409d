#include "editor/panels/CFxRowControlLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CR4417FxVst.h"
#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "toolkit/COrvLocks.h"
#include "toolkit/OrvTrace.h"
#include "toolkit/controls/OrvControlCommon.h"

using namespace nuvq::skins;

namespace {

constexpr int32_t kKnobMax = 1000;
constexpr int32_t kLcdCells = 4;
// The note menu's first item is note index 2 (1/16).
constexpr int32_t kFirstMenuNote = 2;
// Frequency knobs of a range starting at 0 Hz run their logarithmic scale from here.
constexpr double kLogFloorHz = 20.0;

constexpr ControlStyle kSlideSwitchStyle{1, -1, 3, 3, -3, -1, 1, 1};


// A failed step of OnCreate: traced; the caller takes down what was built.
bool Failed(const char* what)
{
    OrvTrace("CFxRowControlLayer::OnCreate() - %s", what);
    return false;
}

}  // namespace

// Makes the control of a row: created from its layout, joined to the layer without redraw,
// shown, reporting to the panel. A failure leaves the pointer empty and is traced.
template <class Control, class Layout>
bool CFxRowControlLayer::Build(std::unique_ptr<Control>& control, const Layout& layout, const ControlRow& row,
    const char* what)
{
    control.reset(new (std::nothrow) Control);
    if (!control || !control->Create(&layout, row.kind, row.index)) {
        OrvTrace("CFxRowControlLayer::OnCreate() - failed to make %s (%d).", what, static_cast<int>(row.index));
        control.reset();
        return false;
    }
    AddControl(control.get(), false);
    control->Show(false);
    control->SetListener(this);
    return true;
}

CFxRowControlLayer::CFxRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
    const Design& design)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_design(design)
{
    for (const PanelLayout& panel : kPanels)
        if (panel.hasCommonRows && panel.own.rows == design.rows.rows)
            m_nFirstBackground = panel.firstBackground;
}

// ---- Texts and menu items ------------------------------------------------------------------------

const char* CFxRowControlLayer::NoteText(float value)
{
    return ::NoteText[NoteItem(value) + kFirstMenuNote];
}

void CFxRowControlLayer::TimesText(float value, char (&text)[8])
{
    std::snprintf(text, sizeof text, "%3d ", static_cast<int>(TimesItem(value) + 1));
}

// The cell the value falls in, as the effect quantises its stepped rows.
int32_t CFxRowControlLayer::NoteItem(float value) { return ValueToStepTrunc(FxShownValue(value), kNoteItems, 0); }
int32_t CFxRowControlLayer::TimesItem(float value) { return ValueToStepTrunc(FxShownValue(value), kTimesItems, 0); }

// ---- Rows and mappings ---------------------------------------------------------------------------

const ControlRow* CFxRowControlLayer::RowOf(ControlKind kind, int32_t index) const
{
    for (int32_t i = 0; i < m_design.rows.count; ++i)
        if (m_design.rows.rows[i].kind == kind && m_design.rows.rows[i].index == index)
            return &m_design.rows.rows[i];
    return nullptr;
}

COrvControl* CFxRowControlLayer::Own(ControlKind kind, int32_t index) const
{
    if (kind == Tag("knob"))
        return GetKnob(index);
    if (kind == Tag("akno"))
        return GetAmtKnob(index);
    if (kind == Tag("slsw") && index == 0)
        return m_pSlideSwitch.get();
    if (kind == Tag("led ") && index == 0)
        return m_pLed.get();
    if (kind == Tag("lcd "))
        return GetLcd(index);
    return nullptr;
}

const CFxRowControlLayer::KnobSpec* CFxRowControlLayer::KnobSpecOf(int32_t index) const
{
    for (size_t i = 0; i < m_design.knobCount; ++i)
        if (m_design.knobs[i].index == index)
            return &m_design.knobs[i];
    return nullptr;
}

const EffectParamDesc* CFxRowControlLayer::Desc(int32_t param) const
{
    const int32_t i = param - kFirstEffectParam;
    return m_design.table != nullptr && i >= 0 && i < m_design.table->count ? &m_design.table->rows[i] : nullptr;
}

const CFxRowControlLayer::TempoSwap* CFxRowControlLayer::SwapOf(ControlKind kind, int32_t index) const
{
    for (size_t i = 0; i < m_design.swapCount; ++i)
        if (m_design.swaps[i].kind == kind && m_design.swaps[i].index == index)
            return &m_design.swaps[i];
    return nullptr;
}

bool CFxRowControlLayer::IsSyncOn(const TempoSwap& swap) const
{
    return m_pEffect != nullptr && IsSwitchOn(FxShownValue(m_pEffect->getParameter(swap.sync)));
}

CFxRowControlLayer::Mapping CFxRowControlLayer::MappingOf(int32_t param) const
{
    const EffectParamDesc* desc = Desc(param);
    if (desc == nullptr)
        return Mapping::kLinear;
    if (desc->kind == ParamKind::kSwitch)
        return Mapping::kSwitch;
    if (desc->text == ParamText::kHz || desc->text == ParamText::kHzThru)
        return Mapping::kLog;
    if (desc->kind == ParamKind::kStepped && desc->Steps() == kNoteItems)
        return Mapping::kNote;
    if (desc->kind == ParamKind::kStepped && desc->Steps() == kTimesItems && desc->minimum == 1.0f)
        return Mapping::kTimes;
    return Mapping::kLinear;
}

// A frequency knob's scale is logarithmic over its row's range (from 20 Hz for a range that
// starts at 0); the value it sets is the frequency's place on that same scale's ends, so both
// ends are exact.
namespace {
struct LogScale
{
    double lo, hi;
};
LogScale LogScaleOf(const EffectParamDesc& desc)
{
    return {desc.minimum > 0.0f ? static_cast<double>(desc.minimum) : kLogFloorHz, static_cast<double>(desc.maximum)};
}
}  // namespace

float CFxRowControlLayer::ToParam(int32_t param, int32_t step, int32_t max) const
{
    const float t = StepToValue(step, max + 1, 0);
    if (MappingOf(param) != Mapping::kLog || t <= 0.0f || t >= 1.0f)
        return t;
    const LogScale s = LogScaleOf(*Desc(param));
    const double f = std::pow(10.0, std::log10(s.lo) + (std::log10(s.hi) - std::log10(s.lo)) * t);
    return static_cast<float>((f - s.lo) / (s.hi - s.lo));
}

int32_t CFxRowControlLayer::ToStep(int32_t param, float value, int32_t max) const
{
    float t = FxShownValue(value);
    if (MappingOf(param) == Mapping::kLog && t > 0.0f && t < 1.0f) {
        const LogScale s = LogScaleOf(*Desc(param));
        const double f = s.lo + (s.hi - s.lo) * t;
        t = static_cast<float>((std::log10(f) - std::log10(s.lo)) / (std::log10(s.hi) - std::log10(s.lo)));
    }
    return ValueToStep(t, max + 1, 0);
}

int32_t CFxRowControlLayer::GetControlParam(ControlKind kind, int32_t index)
{
    const ControlRow* row = RowOf(kind, index);
    if (row == nullptr || !row->IsControl())
        return CR4417FxControlLayer::GetControlParam(kind, index);
    const TempoSwap* swap = SwapOf(kind, index);
    return swap != nullptr && IsSyncOn(*swap) ? swap->synced : row->param;
}

// ---- Creation ------------------------------------------------------------------------------------

bool CFxRowControlLayer::OnCreate()
{
    if (!CR4417FxControlLayer::OnCreate()) {
        Failed("Failed to call CR4417FxControlLayer::OnCreate().");
        OnDestroy();
        return false;
    }
    const BackgroundIndex skin = GetBackground();
    COrvBmp* back = GetBackBitmap(skin);
    const int32_t look = LookOfSkin(skin);
    auto strip = [&](const ControlRow& row) { return Bitmap(kStripIds[static_cast<int>(row.strip)][skin]); };
    bool ok = true;
    for (int32_t i = 0; ok && i < m_design.rows.count; ++i) {
        const ControlRow& row = m_design.rows.rows[i];
        const KnobSpec* spec = row.kind == Tag("knob") ? KnobSpecOf(row.index) : nullptr;
        const COrvCtrlKnob::Layout knob{row.x, row.y, 0, 0, strip(row), back, row.x, row.y, row.frames, 0, 0,
            spec != nullptr ? spec->max : kKnobMax, 10, 0};
        if (row.kind == Tag("knob") && row.index >= 0 && row.index < kMaxKnobs) {
            auto& k = m_pKnobs[row.index];
            ok = Build(k, knob, row, "a knob");
            if (ok) {
                ApplyControlStyle(k.get(), kFxKnobStyle);
                if (spec != nullptr) {
                    k->m_nCoarseKeyStep = spec->coarseKeyStep;
                    k->m_nFineKeyStep = spec->fineKeyStep;
                }
            }
        } else if (row.kind == Tag("akno") && row.index >= 0 && row.index < kMaxAmtKnobs) {
            const COrvCtrlAmtKnob::Layout amt{knob, 2, 2, kFxAmountRangeArc[look], kFxAmountAmountArc[look]};
            ok = Build(m_pAmtKnobs[row.index], amt, row, "an amount knob");
            if (ok)
                ApplyControlStyle(m_pAmtKnobs[row.index].get(), kFxAmtKnobStyle);
        } else if (row.kind == Tag("slsw") && row.index == 0) {
            const COrvCtrlSlideSwitch::Layout sw{row.x, row.y, row.width, 0, strip(row), back, row.x, row.y,
                row.frames, 0};
            ok = Build(m_pSlideSwitch, sw, row, "a slide switch");
            if (ok) {
                ApplyControlStyle(m_pSlideSwitch.get(), kSlideSwitchStyle);
                // A click picks a position; dragging over the switch does not move it.
                m_pSlideSwitch->m_bDragEnabled = false;
            }
        } else if (row.kind == Tag("led ") && row.index == 0) {
            const COrvCtrlLed::Layout led{row.x, row.y, row.width, row.height, strip(row), back, row.x, row.y, 0,
                row.frames};
            ok = Build(m_pLed, led, row, "an LED");
            if (ok)
                ApplyControlStyle(m_pLed.get(), kFxLedStyle);
        } else if (row.kind == Tag("lcd ") && row.index >= 0 && row.index < kMaxLcds) {
            COrvCtrlCharLcd::Layout lcd{};
            lcd.x = row.x;
            lcd.y = row.y;
            lcd.width = row.width;
            lcd.height = row.height;
            lcd.glyphStrip = strip(row);
            lcd.background = back;
            lcd.backgroundX = row.x;
            lcd.backgroundY = row.y;
            lcd.length = kLcdCells;
            lcd.lineCount = 1;
            lcd.min = 0;
            lcd.max = 100;
            lcd.coarseStep = lcd.fineStep = 1;
            lcd.floatMin = 0.0f;
            lcd.floatMax = 1.0f;
            ok = Build(m_pLcds[row.index], lcd, row, "a char LCD");
        }
    }
    // The menus the LCDs open, each with items of id position + 1.
    for (int32_t i = 0; ok && i < kMaxLcds; ++i) {
        const ControlRow* row = RowOf(Tag("lcd "), i);
        const Mapping mapping = row != nullptr ? MappingOf(row->param) : Mapping::kLinear;
        std::unique_ptr<COrvPopupMenu>& menu = mapping == Mapping::kTimes ? m_pTimesMenu : m_pNoteMenu;
        if (row == nullptr || menu || (mapping != Mapping::kNote && mapping != Mapping::kTimes))
            continue;
        menu.reset(new (std::nothrow) COrvPopupMenu);
        if (!menu || !menu->Create()) {
            menu.reset();
            ok = Failed("Failed to create a menu.");
            break;
        }
        const int32_t items = mapping == Mapping::kTimes ? kTimesItems : kNoteItems;
        for (int32_t item = 0; ok && item < items; ++item) {
            char text[8];
            if (mapping == Mapping::kTimes)
                TimesText(StepToValue(item, kTimesItems, 0), text);
            else
                std::snprintf(text, sizeof text, "%s", ::NoteText[item + kFirstMenuNote]);
            if (!menu->InsertItem(item, item + 1, text, 0))
                ok = Failed("Failed to fill a menu.");
        }
    }
    if (!ok)
        OnDestroy();
    return ok;
}

int CFxRowControlLayer::All(COrvControl* (&controls)[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds]) const
{
    int n = 0;
    for (const auto& k : m_pKnobs)
        if (k)
            controls[n++] = k.get();
    for (const auto& k : m_pAmtKnobs)
        if (k)
            controls[n++] = k.get();
    if (m_pSlideSwitch)
        controls[n++] = m_pSlideSwitch.get();
    if (m_pLed)
        controls[n++] = m_pLed.get();
    for (const auto& l : m_pLcds)
        if (l)
            controls[n++] = l.get();
    return n;
}

bool CFxRowControlLayer::OnDestroy()
{
    m_pTimesMenu.reset();
    m_pNoteMenu.reset();
    RemoveAllControls();
    COrvControl* controls[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds];
    const int n = All(controls);
    for (int i = 0; i < n; ++i)
        controls[i]->Destroy();
    for (auto& l : m_pLcds)
        l.reset();
    m_pLed.reset();
    m_pSlideSwitch.reset();
    for (auto& k : m_pAmtKnobs)
        k.reset();
    for (auto& k : m_pKnobs)
        k.reset();
    return CR4417FxControlLayer::OnDestroy();
}

// ---- Idle pass -----------------------------------------------------------------------------------

void CFxRowControlLayer::UpdateMeters(uint32_t elapsedMs)
{
    CR4417FxControlLayer::UpdateMeters(elapsedMs);
    COrvControl* controls[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds];
    const int n = All(controls);
    for (int i = 0; i < n; ++i)
        controls[i]->OnTick(elapsedMs);
}

void CFxRowControlLayer::Refresh()
{
    CR4417FxControlLayer::Refresh();
    COrvControl* controls[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds];
    const int n = All(controls);
    for (int i = 0; i < n; ++i)
        controls[i]->Update(true, false);
}

void CFxRowControlLayer::EnableFocusOnClick()
{
    CR4417FxControlLayer::EnableFocusOnClick();
    SetOwnFocusOnClick(true);
}

void CFxRowControlLayer::DisableFocusOnClick()
{
    CR4417FxControlLayer::DisableFocusOnClick();
    SetOwnFocusOnClick(false);
}

void CFxRowControlLayer::SetOwnFocusOnClick(bool on)
{
    COrvControl* controls[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds];
    const int n = All(controls);
    for (int i = 0; i < n; ++i)
        controls[i]->m_bFocusOnClick = on;
}

void CFxRowControlLayer::ShowParam(COrvControl* control, const ControlRow& row, int32_t index, float changed)
{
    if (control == nullptr || m_pEffect == nullptr)
        return;
    const TempoSwap* swap = SwapOf(row.kind, row.index);
    const bool synced = swap != nullptr && IsSyncOn(*swap);
    const int32_t param = synced ? swap->synced : row.param;
    const float value = FxShownValue(index == param ? changed : m_pEffect->getParameter(param));
    if (row.kind == Tag("lcd ")) {
        char text[8];
        if (MappingOf(param) == Mapping::kTimes)
            TimesText(value, text);
        else
            std::snprintf(text, sizeof text, "%s", NoteText(value));
        control->SetData(text, true);
    } else if (row.kind == Tag("knob") || row.kind == Tag("akno")) {
        const int32_t max = control->GetMax();
        const int32_t step = ToStep(param, value, max);
        control->SetValue(synced && swap->reversed ? max - step : step, true);
    } else if (MappingOf(param) == Mapping::kSwitch) {
        control->SetValue(IsSwitchOn(value) ? 1 : 0, true);
    } else {
        control->SetValue(ValueToStep(value, control->GetMax() + 1, 0), true);
    }
    control->Update(false, false);
}

void CFxRowControlLayer::UpdateRing(int i, bool redraw)
{
    CR4417FxCtrlAmtKnob* knob = GetAmtKnob(i);
    const ControlRow* row = RowOf(Tag("akno"), i);
    const EffectParamDesc* desc = row != nullptr ? Desc(row->param) : nullptr;
    if (knob == nullptr || m_pEffect == nullptr || desc == nullptr || desc->zmodSlot < 0)
        return;
    const int slot = desc->zmodSlot;
    const float b = FxShownValue(m_pEffect->getParameter(row->param));
    const float source = FxShownValue(m_pEffect->getParameter(ZModSourceParam(slot)));
    // The amount runs -1..1; with the source Off nothing moves the value.
    const float a = source == 0.0f ? 0.0f : FxShownValue(m_pEffect->getParameter(ZModAmountParam(slot))) * 2.0f - 1.0f;
    const float g = a < 0.0f ? -a : a;
    const float z = FxShownValue(m_pEffect->getParameter(ZModValueParam(slot)));
    int32_t ends[4][2] = {{COrvCtrlAmtKnob::kRangeStart, ValueToStep(b - g, kKnobMax + 1, 0)},
        {COrvCtrlAmtKnob::kRangeEnd, ValueToStep(b + g, kKnobMax + 1, 0)},
        {COrvCtrlAmtKnob::kAmountStart, ValueToStep(b, kKnobMax + 1, 0)},
        {COrvCtrlAmtKnob::kAmountEnd, ValueToStep((z * 2.0f - 1.0f) * a + b, kKnobMax + 1, 0)}};
    for (auto& end : ends)
        knob->SetData(end, redraw);
    if (redraw)
        knob->Update(false, false);
}

void CFxRowControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CR4417FxControlLayer::OnParameterChanged(index, value, redraw);
    for (int32_t i = 0; i < m_design.rows.count; ++i) {
        const ControlRow& row = m_design.rows.rows[i];
        COrvControl* control = Own(row.kind, row.index);
        if (control == nullptr)
            continue;
        const TempoSwap* swap = SwapOf(row.kind, row.index);
        // A swapped knob follows whichever of its two parameters is in force, and moves over
        // when Tempo Sync turns.
        const int32_t inForce = swap != nullptr && IsSyncOn(*swap) ? swap->synced : row.param;
        const bool shown = index == inForce || (swap != nullptr && index == swap->sync);
        if (shown)
            ShowParam(control, row, index, value);
        if (row.kind != Tag("akno"))
            continue;
        const EffectParamDesc* desc = Desc(row.param);
        const ZModParamRef ref = ZModParamOf(index);
        if (index == row.param || (desc != nullptr && ref.role != ZModRole::kNone && ref.slot == desc->zmodSlot))
            UpdateRing(row.index, index == row.param || redraw);
    }
}

// ---- Control handlers ----------------------------------------------------------------------------

void CFxRowControlLayer::OnControlValueChanged(COrvControl* control, int32_t value)
{
    const ControlRow* row = control != nullptr ? RowOf(control->m_nTag, control->m_nIndex) : nullptr;
    if (row == nullptr || !row->IsControl() || Own(row->kind, row->index) != control || m_pEffect == nullptr) {
        CR4417FxControlLayer::OnControlValueChanged(control, value);
        return;
    }
    const int32_t param = GetControlParam(row->kind, row->index);
    if (param < 0)
        return;
    if (row->kind == Tag("knob") || row->kind == Tag("akno")) {
        const TempoSwap* swap = SwapOf(row->kind, row->index);
        const int32_t max = control->GetMax();
        const bool reversed = swap != nullptr && param == swap->synced && swap->reversed;
        m_pEffect->setParameterAutomated(param, ToParam(param, reversed ? max - value : value, max));
    } else if (row->kind == Tag("slsw")) {
        // The top position is the highest, as the labels read from the top.
        m_pEffect->setParameterAutomated(param, StepToValue(value, row->frames, 0));
    } else if (row->kind == Tag("led ")) {
        if (!FxIsPress(value))
            return;
        m_pEffect->setParameterAutomated(param, IsSwitchOn(FxShownValue(m_pEffect->getParameter(param))) ? 0.0f : 1.0f);
    } else if (row->kind == Tag("lcd ")) {
        if (!FxIsPress(value))
            return;
        SetFromLcd(*control, param);
    }
    ShowParamHelp(param);
}

int32_t CFxRowControlLayer::PickFromMenu(COrvPopupMenu* menu, int32_t checked, const COrvControl& at)
{
    COrvWindow* window = GetWindow();
    if (menu == nullptr || m_pEditor == nullptr || window == nullptr)
        return -1;
    menu->CheckAllItems(false);
    menu->CheckItem(checked, true);
    int32_t x = 0, y = 0;
    m_pEditor->GetPopupOrigin(&x, &y);
    m_pEditor->SetTrackingMenu(menu);
    int32_t picked;
    {
        // This panel stays while the loop runs: the idle pass holds an effect change back until
        // the modal depth is 0 again, and cancels the menu meanwhile.
        COrvModalScope modal;
        picked = menu->Track(x + at.GetRect().left, y + at.GetRect().top, window->GetHandle());
    }
    m_pEditor->ClearTrackingMenu();
    // A pick that raced an effect change belongs to the effect that went.
    if (menu->IsCancelled() || m_pEffect->GetEffectCode() != m_nEffectCode)
        return -1;
    return picked;
}

void CFxRowControlLayer::SetFromLcd(COrvControl& lcd, int32_t param)
{
    const bool times = MappingOf(param) == Mapping::kTimes;
    const float value = FxShownValue(m_pEffect->getParameter(param));
    const int32_t picked = PickFromMenu(times ? m_pTimesMenu.get() : m_pNoteMenu.get(),
        times ? TimesItem(value) : NoteItem(value), lcd);
    if (picked < 0 || picked >= (times ? kTimesItems : kNoteItems))
        return;
    // One begin / end pair around the one change of the gesture.
    m_pEffect->beginEdit(param);
    m_pEffect->setParameterAutomated(param, StepToValue(picked, times ? kTimesItems : kNoteItems, 0));
    m_pEffect->endEdit(param);
}

void CFxRowControlLayer::OnControlBeginEdit(COrvControl* control)
{
    if (control != nullptr && control->m_nTag == Tag("lcd ") && Own(control->m_nTag, control->m_nIndex) == control)
        return;
    CR4417FxControlLayer::OnControlBeginEdit(control);
}

void CFxRowControlLayer::OnControlEndEdit(COrvControl* control)
{
    if (control != nullptr && control->m_nTag == Tag("lcd ") && Own(control->m_nTag, control->m_nIndex) == control)
        return;
    CR4417FxControlLayer::OnControlEndEdit(control);
}

bool CFxRowControlLayer::OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == Tag("akno") &&
        Own(control->m_nTag, control->m_nIndex) == control) {
        const ControlRow* row = RowOf(control->m_nTag, control->m_nIndex);
        const EffectParamDesc* desc = row != nullptr ? Desc(row->param) : nullptr;
        for (size_t i = 0; desc != nullptr && desc->zmodSlot >= 0 && i < m_design.zmodCount; ++i) {
            if (m_design.zmod[i].index != control->m_nIndex)
                continue;
            const int slot = desc->zmodSlot;
            ShowZMod(ZModSourceParam(slot), ZModAmountParam(slot), ZModValueParam(slot), m_design.zmod[i].x);
            return true;
        }
    }
    return CR4417FxControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}

void CFxRowControlLayer::ShowZMod(int32_t source, int32_t amount, int32_t value, int32_t x)
{
    if (m_pEditor == nullptr)
        return;
    m_pEditor->SetZModParams(source, amount, value);
    m_pEditor->ShowZModLayer(x, 0);
}
