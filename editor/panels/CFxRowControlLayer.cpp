/*
 * Builds each control row of the panel's table into an own control and sets how the control maps
 * to its parameter. A table entry for a row replaces that row's defaults. The note and count LCDs
 * share one popup menu per kind, and a press on an LCD opens that menu. A pick is written as a
 * single automated edit, and only while the plug-in still shows the same effect and state. Tempo
 * Sync swaps change which parameter a knob moves, and whether its scale runs backwards. OnCreate
 * creates the base layer first, then the own controls, then the menus. If any step fails,
 * OnDestroy takes down whatever was already made.
 */
#include "editor/panels/CFxRowControlLayer.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/Curves.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/binding/FxControlFactory.h"
#include "base/COrvLocks.h"
#include "base/OrvTrace.h"
#include "toolkit/controls/OrvControlCommon.h"

using namespace nuvq::skins;

namespace
{

// The note menu's first item is note index 2 (1/16).
constexpr int32_t kFirstMenuNote = 2;

// A control row the panel's table does not mention: its kind's usual look, its row's curve.
FxOwnControl DefaultOwn(const ControlRow& row)
{
    // Any kind other than knob, amount knob or slide switch gets the LED style, and so do switch
    // and LCD rows; CreateOwnControl later drops the style for an LCD.
    const ControlStyle style = row.kind == kTagKnob ? kFxKnobStyle
        : row.kind == kTagAmtKnob                   ? kFxAmtKnobStyle
        : row.kind == kTagSlideSwitch               ? kFxSlideSwitchStyle
                                                    : kFxLedStyle;
    // A row with no table entry takes its curve from the effect's parameter row
    // (FxCurve::kFromRow).
    return {row.kind, row.index, FxCurve::kFromRow, kFxKnobMax, kFxCoarseKeyStep, 1, style};
}

}  // namespace

CFxRowControlLayer::CFxRowControlLayer(
    CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const FxPanelTable& table)
    : CR4417FxControlLayer(effect, effectCode, bitmaps), m_table(table)
{
    // Set in the constructor, so the value is already in place when OnCreate runs.
    m_nFirstBackground = table.firstBackground;
}

CFxRowControlLayer::~CFxRowControlLayer()
{
    // Here, while this class's OnDestroy still runs: the base's destructor would reach only its own.
    if (IsCreated())
        Destroy();
}

// ---- Texts and menu items ------------------------------------------------------------------------

const char* CFxRowControlLayer::NoteText(float value) { return ::NoteText[NoteItem(value) + kFirstMenuNote]; }

void CFxRowControlLayer::TimesText(float value, char (&text)[kLcdTextBytes])
{
    // The count shown is the item plus one, padded to three digits with a trailing space: item 15
    // gives " 16 ". That is four characters and the end, within kLcdTextBytes.
    std::snprintf(text, sizeof text, "%3d ", static_cast<int>(TimesItem(value) + 1));
}

// The cell the value falls in, as the effect quantises its stepped rows.
int32_t CFxRowControlLayer::NoteItem(float value) { return ValueToStepTrunc(FxShownValue(value), kNoteItems, 0); }
// The LCD text and the menu's check mark both use this truncating quantiser, so they always name
// the same cell.
int32_t CFxRowControlLayer::TimesItem(float value) { return ValueToStepTrunc(FxShownValue(value), kTimesItems, 0); }

// ---- Creation ------------------------------------------------------------------------------------

bool CFxRowControlLayer::OnCreate()
{
    const char* failure = nullptr;
    // Each step runs only if the one before it succeeded, so the menus are built after the
    // controls they serve.
    if (!CR4417FxControlLayer::OnCreate())
        failure = "Failed to call CR4417FxControlLayer::OnCreate().";
    else if (!CreateOwnControls())
        failure = "Failed to create controls.";
    else if (!CreateMenus())
        failure = "Failed to create a menu.";
    if (failure == nullptr)
        return true;
    OrvTrace("%s::OnCreate() - %s", m_table.name, failure);
    // Also used as cleanup: it frees any menu already made and hands the rest to the base's
    // OnDestroy.
    OnDestroy();
    return false;
}

bool CFxRowControlLayer::CreateOwnControls()
{
    // Rows that are not controls, such as backgrounds, are skipped.
    for (int32_t r = 0; r < m_table.rowCount; ++r)
    {
        const ControlRow& row = m_table.rows[r];
        if (!row.IsControl())
            continue;
        FxOwnControl own = DefaultOwn(row);
        // A matching entry replaces the default as a whole, not field by field. If two entries
        // match, the later one wins.
        for (int32_t i = 0; i < m_table.controlCount; ++i)
            if (m_table.controls[i].kind == row.kind && m_table.controls[i].index == row.index)
                own = m_table.controls[i];
        const char* failure = nullptr;
        // The first failure stops the loop. Controls already made stay until OnCreate's OnDestroy
        // removes them.
        if (CreateOwnControl(row, own, &failure) == nullptr)
        {
            OrvTrace("%s::CreateOwnControls() - %s (index %d)", m_table.name, failure, static_cast<int>(row.index));
            return false;
        }
    }
    return true;
}

COrvControl* CFxRowControlLayer::CreateOwnControl(const ControlRow& row, const FxOwnControl& own, const char** failure)
{
    // The entry's traits are the starting point; the kind then adds its arc colours or removes its
    // style.
    FxControlTraits traits = FxTraitsOf(own);
    if (row.kind == kTagAmtKnob)
    {
        // An amount knob needs both colour tables, because it indexes them by look.
        if (m_table.rangeArc == nullptr || m_table.amountArc == nullptr)
        {
            *failure = "An amount knob on a panel without arc colours.";
            return nullptr;
        }
        // The look comes from the current background, so each colour table needs one entry for
        // every look LookOfSkin can return.
        const int look = LookOfSkin(GetBackground());
        traits.rangeArc = m_table.rangeArc[look];
        traits.amountArc = m_table.amountArc[look];
    }
    else if (row.kind == kTagLcd)
    {
        traits.style = nullptr;  // an LCD keeps its own look: no focus frame
    }
    else if (row.kind != kTagKnob && row.kind != kTagLed && row.kind != kTagSwitch && row.kind != kTagSlideSwitch)
    {
        *failure = "A control of a kind this panel does not build.";
        return nullptr;
    }
    // An LCD takes the focus on click where the panel lends it; the others as their look says.
    return MakeControl(row, &own, traits, row.kind == kTagLcd || own.style.focusOnClick != 0, failure);
}

// The menus the LCDs open, each with items of id position + 1.
bool CFxRowControlLayer::CreateMenus()
{
    // One menu is built per LCD kind, at the first LCD of that kind. Later LCDs of the same kind
    // skip it and share it.
    for (int i = 0; i < m_nBound; ++i)
    {
        const Lcd lcd = m_bound[i].row->kind == kTagLcd ? LcdOf(m_bound[i].row->param) : Lcd::kNone;
        std::unique_ptr<COrvPopupMenu>& menu = lcd == Lcd::kTimes ? m_pTimesMenu : m_pNoteMenu;
        // Non-LCD rows, and LCD kinds whose menu already exists, are skipped.
        if (lcd == Lcd::kNone || menu)
            continue;
        menu.reset(new (std::nothrow) COrvPopupMenu);
        // A failed allocation or Create leaves the menu pointer null. OnCreate then runs
        // OnDestroy.
        if (!menu || !menu->Create())
        {
            menu.reset();
            return false;
        }
        const int32_t items = lcd == Lcd::kTimes ? kTimesItems : kNoteItems;
        for (int32_t item = 0; item < items; ++item)
        {
            char text[kLcdTextBytes];
            if (lcd == Lcd::kTimes)
                TimesText(StepToValue(item, kTimesItems, 0), text);
            else
                std::snprintf(text, sizeof text, "%s", ::NoteText[item + kFirstMenuNote]);
            // Returns without resetting the menu; OnDestroy frees the half-filled menu.
            if (!menu->InsertItem(item, item + 1, text, 0))
                return false;
        }
    }
    return true;
}

bool CFxRowControlLayer::OnDestroy()
{
    // Menus are released before the base tears down its controls.
    m_pTimesMenu.reset();
    m_pNoteMenu.reset();
    return CR4417FxControlLayer::OnDestroy();
}

// ---- Rows and curves -----------------------------------------------------------------------------

// Each kind is built as one class (CreateOwnControl), so the casts hold.
CR4417FxCtrlKnob* CFxRowControlLayer::GetKnob(int i) const
{
    return static_cast<CR4417FxCtrlKnob*>(GetOwnControl(kTagKnob, i));
}

CR4417FxCtrlAmtKnob* CFxRowControlLayer::GetAmtKnob(int i) const
{
    return static_cast<CR4417FxCtrlAmtKnob*>(GetOwnControl(kTagAmtKnob, i));
}

CR4417FxCtrlSlideSwitch* CFxRowControlLayer::GetSlideSwitch() const
{
    return static_cast<CR4417FxCtrlSlideSwitch*>(GetOwnControl(kTagSlideSwitch, 0));
}

CR4417FxCtrlLed* CFxRowControlLayer::GetLed() const { return static_cast<CR4417FxCtrlLed*>(GetOwnControl(kTagLed, 0)); }

COrvCtrlCharLcd* CFxRowControlLayer::GetLcd(int i) const
{
    return static_cast<COrvCtrlCharLcd*>(GetOwnControl(kTagLcd, i));
}

const FxTempoSwap* CFxRowControlLayer::SwapOf(ControlKind kind, int32_t index) const
{
    // Linear scan; the first swap for that kind and index wins.
    for (int32_t i = 0; i < m_table.swapCount; ++i)
        if (m_table.swaps[i].kind == kind && m_table.swaps[i].index == index)
            return &m_table.swaps[i];
    return nullptr;
}

bool CFxRowControlLayer::IsSyncOn(const FxTempoSwap& swap) const
{
    // With no effect, sync counts as off, and the knob keeps its row's parameter.
    return m_pEffect != nullptr && IsSwitchOn(FxShownValue(Shown().Param(swap.sync)));
}

int32_t CFxRowControlLayer::SelectedParam(const ControlRow& row) const
{
    const FxTempoSwap* swap = SwapOf(row.kind, row.index);
    // While the swap's sync switch is on, the knob moves swap->synced. Otherwise it moves the
    // row's own parameter.
    return swap != nullptr && IsSyncOn(*swap) ? swap->synced : row.param;
}

bool CFxRowControlLayer::TurnsOver(const FxBoundControl& bound, int32_t index) const
{
    const FxTempoSwap* swap = SwapOf(bound.row->kind, bound.row->index);
    // Only a change of the swap's sync parameter turns this knob over to its other parameter.
    return swap != nullptr && index == swap->sync;
}

FxScale CFxRowControlLayer::ScaleOf(const FxBoundControl& bound, int32_t param) const
{
    FxScale scale = CR4417FxControlLayer::ScaleOf(bound, param);
    const FxTempoSwap* swap = SwapOf(bound.row->kind, bound.row->index);
    // This always overrides the base's flag. The scale is reversed only while the knob moves a
    // synced parameter marked reversed.
    scale.reversed = swap != nullptr && param == swap->synced && swap->reversed;
    return scale;
}

CFxRowControlLayer::Lcd CFxRowControlLayer::LcdOf(int32_t param) const
{
    const EffectParamDesc* desc = Desc(param);
    if (desc == nullptr || desc->kind != ParamKind::kStepped)
        return Lcd::kNone;
    // Only stepped parameters get an LCD. The note-name hint gives a note LCD, the count hint
    // gives a times LCD, and any other hint gives none.
    return desc->hint == ParamHint::kNoteName ? Lcd::kNote : desc->hint == ParamHint::kCount ? Lcd::kTimes : Lcd::kNone;
}

void CFxRowControlLayer::ShowValue(FxBoundControl& bound, int32_t param, float shown)
{
    // Controls other than LCDs are shown by the base.
    if (bound.row->kind != kTagLcd)
    {
        CR4417FxControlLayer::ShowValue(bound, param, shown);
        return;
    }
    char text[kLcdTextBytes];
    // Any parameter that is not a count, kNone included, is shown as note text.
    if (LcdOf(param) == Lcd::kTimes)
        TimesText(shown, text);
    else
        std::snprintf(text, sizeof text, "%s", NoteText(shown));
    // The text is set first, then the control is asked to update.
    bound.control->SetData(text, true);
    bound.control->Update(false, false);
}

// ---- Control handlers ----------------------------------------------------------------------------

bool CFxRowControlLayer::TakeReport(FxBoundControl& bound, int32_t param, int32_t value)
{
    if (bound.row->kind != kTagLcd)
        return CR4417FxControlLayer::TakeReport(bound, param, value);
    // Only a press on a row with a valid parameter opens the menu. Every LCD report is consumed,
    // so the base never sees it.
    if (FxIsPress(value) && param >= 0)
    {
        SetFromLcd(*bound.control, param);
        ShowParamHelp(param);
    }
    return true;
}

int32_t CFxRowControlLayer::PickFromMenu(COrvPopupMenu* menu, int32_t checked, const COrvControl& at)
{
    COrvWindow* window = GetWindow();
    // If the menu, editor or window is missing, it answers -1 and nothing changes.
    if (menu == nullptr || m_pEditor == nullptr || window == nullptr)
        return -1;
    // Only the item for the current value carries a check mark.
    menu->CheckAllItems(false);
    menu->CheckItem(checked, true);
    int32_t x = 0, y = 0;
    m_pEditor->GetPopupOrigin(&x, &y);
    m_pEditor->SetTrackingMenu(menu);
    // The serial is taken before tracking, so the check after tracking can tell whether the state
    // changed during the menu.
    const uint32_t serial = m_pEditor->GetStateSerial();
    int32_t picked;
    {
        // This panel stays while the loop runs: the idle pass holds an effect change back until
        // the modal depth is 0 again, and cancels the menu meanwhile.
        COrvModalScope modal;
        // The menu opens at the LCD's top-left corner, offset by the editor's popup origin.
        picked = menu->Track(x + at.GetRect().left, y + at.GetRect().top, window->GetHandle());
    }
    // Cleared once the modal scope has ended and the depth is back down.
    m_pEditor->ClearTrackingMenu();
    // A pick that raced an effect or program change (or a chunk) belongs to a state that went.
    if (menu->IsCancelled() || Shown().effectCode != m_nEffectCode || m_pEditor->GetStateSerial() != serial)
        return -1;
    return picked;
}

void CFxRowControlLayer::SetFromLcd(COrvControl& lcd, int32_t param)
{
    const bool times = LcdOf(param) == Lcd::kTimes;
    const float value = FxShownValue(Shown().Param(param));
    const int32_t picked =
        PickFromMenu(times ? m_pTimesMenu.get() : m_pNoteMenu.get(), times ? TimesItem(value) : NoteItem(value), lcd);
    // A -1 or any item outside 0..items-1 leaves the parameter untouched.
    if (picked < 0 || picked >= (times ? kTimesItems : kNoteItems))
        return;
    // One begin / end pair around the one change of the gesture.
    m_pEffect->beginEdit(param);
    // The item is turned back into a value with the same step count that NoteItem and TimesItem
    // quantise with.
    m_pEffect->setParameterAutomated(param, StepToValue(picked, times ? kTimesItems : kNoteItems, 0));
    m_pEffect->endEdit(param);
}

bool CFxRowControlLayer::OnControlLButtonDown(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    // When the table asks for it, every left-button press goes to RevertOnCtrlClick, and the base
    // handler is not called.
    if (m_table.revertOnCtrlClick)
        return RevertOnCtrlClick(control, mouse, x, y, modifiers);
    return CR4417FxControlLayer::OnControlLButtonDown(control, mouse, x, y, modifiers);
}
