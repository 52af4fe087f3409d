#pragma once
// A panel whose own controls (knobs, amount knobs, LEDs, push switches, a slide switch, character
// LCDs) are all built from its layout rows and move the parameter of their row. How a control's
// position becomes its parameter's value is the panel's table where it says so, and otherwise
// read from the effect's own parameter row: a switch row is a toggle, a row with a log taper a
// logarithmic knob between the taper's ends, and a row hinted as a base note or a count is shown
// in an LCD that opens its menu on a press. What no row can say the panel gives as data: knob
// resolutions, key steps, focus styles, arc colours, the knobs that Tempo Sync turns over to a
// second parameter, and where each amount knob's ZMod pop-up opens.
//
// Threads as CR4417FxControlLayer: control handlers (menus included) on the host's UI thread
// with the UI lock held, parameter changes, refresh and ticks on the idle pass. A menu is
// tracked inside a COrvModalScope and registered with the editor, so an effect change meanwhile
// cancels it; the panel is not freed before the modal loop ends, and a pick made for an effect
// that is no longer the plug-in's changes nothing. A failed creation runs OnDestroy and leaves no
// control behind; every operation skips the controls that were never created.
#include <cstdint>
#include <memory>

#include "dsp/EffectParams.h"
#include "editor/binding/FxControlBinding.h"
#include "editor/binding/FxControlFactory.h"
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/modal/COrvPopupMenu.h"

// A knob that moves `synced` instead of its row's parameter while `sync` is on; `reversed`:
// turned up it lowers the value (a count that makes the LFO faster).
struct FxTempoSwap
{
    ControlKind kind;
    int8_t index;
    int32_t sync;
    int32_t synced;
    bool reversed;
};

struct FxPanelTable
{
    const char* name;  // for the trace of a failed creation
    int32_t firstBackground;
    const nuvq::skins::ControlRow* rows;
    int32_t rowCount;
    const FxOwnControl* controls;  // at most one per control row, in any order
    int32_t controlCount;
    const uint32_t* rangeArc;  // amount knobs' arc colours by look, or null without an amount knob
    const uint32_t* amountArc;
    const FxTempoSwap* swaps = nullptr;
    int32_t swapCount = 0;
    bool revertOnCtrlClick = true;  // Ctrl+click on any control reverts its parameter
};

template <int R, int C>
constexpr FxPanelTable MakePanelTable(const char* name, int32_t firstBackground,
    const nuvq::skins::ControlRow (&rows)[R], const FxOwnControl (&controls)[C], const uint32_t* rangeArc,
    const uint32_t* amountArc, bool revertOnCtrlClick = true)
{
    static_assert(C <= CR4417FxControlLayer::kMaxOwnControls, "a panel holds at most kMaxOwnControls own controls");
    return {name, firstBackground, rows, R, controls, C, rangeArc, amountArc, nullptr, 0, revertOnCtrlClick};
}

template <int R, int C, int S>
constexpr FxPanelTable MakePanelTable(const char* name, int32_t firstBackground,
    const nuvq::skins::ControlRow (&rows)[R], const FxOwnControl (&controls)[C], const FxTempoSwap (&swaps)[S],
    bool revertOnCtrlClick)
{
    static_assert(C <= CR4417FxControlLayer::kMaxOwnControls, "a panel holds at most kMaxOwnControls own controls");
    return {name, firstBackground, rows, R, controls, C, kFxAmountRangeArc, kFxAmountAmountArc, swaps, S,
        revertOnCtrlClick};
}

class CFxRowControlLayer : public CR4417FxControlLayer
{
public:
    static constexpr int kNoteItems = 8;    // base notes 1/16 .. 1/1 (note indexes 2..9)
    static constexpr int kTimesItems = 16;  // counts 1..16

    CFxRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const FxPanelTable& table);
    ~CFxRowControlLayer() override;

    bool OnCreate() override;
    bool OnDestroy() override;

    // Where the panel says so, Ctrl+click on any control reverts its parameter.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    const FxPanelTable& GetTable() const { return m_table; }
    // The parts a test looks at; null when absent.
    CR4417FxCtrlKnob* GetKnob(int i) const;
    CR4417FxCtrlAmtKnob* GetAmtKnob(int i) const;
    CR4417FxCtrlSlideSwitch* GetSlideSwitch() const;
    CR4417FxCtrlLed* GetLed() const;
    COrvCtrlCharLcd* GetLcd(int i) const;

    // The texts of a base-note and a count LCD for a parameter value (what the effect uses: the
    // cell the value falls in), and the menu item of that value.
    static const char* NoteText(float value);
    static constexpr int kLcdTextBytes = 8;  // an LCD's text, a note or a times value, with its end
    static void TimesText(float value, char (&text)[kLcdTextBytes]);
    static int32_t NoteItem(float value);
    static int32_t TimesItem(float value);

protected:
    // A knob that Tempo Sync swaps moves its second parameter while the switch is on, and turns
    // over when the switch does.
    int32_t SelectedParam(const nuvq::skins::ControlRow& row) const override;
    bool TurnsOver(const FxBoundControl& bound, int32_t index) const override;
    // The entry's curve for the parameter it moves now, turned over where Tempo Sync hands the
    // knob a reversed count.
    FxScale ScaleOf(const FxBoundControl& bound, int32_t param) const override;
    // An LCD shows its value's text.
    void ShowValue(FxBoundControl& bound, int32_t param, float shown) override;
    // A press on an LCD is its menu: the pick is bracketed by its own begin and end edit.
    bool TakeReport(FxBoundControl& bound, int32_t param, int32_t value) override;

private:
    enum class Lcd : uint8_t
    {
        kNone,
        kNote,
        kTimes,
    };

    bool CreateOwnControls();
    COrvControl* CreateOwnControl(const nuvq::skins::ControlRow& row, const FxOwnControl& own, const char** failure);
    bool CreateMenus();
    const FxTempoSwap* SwapOf(ControlKind kind, int32_t index) const;
    bool IsSyncOn(const FxTempoSwap& swap) const;
    Lcd LcdOf(int32_t param) const;
    // Shows the menu at the LCD and answers the item picked, or -1.
    int32_t PickFromMenu(COrvPopupMenu* menu, int32_t checked, const COrvControl& at);
    void SetFromLcd(COrvControl& lcd, int32_t param);

    const FxPanelTable& m_table;
    std::unique_ptr<COrvPopupMenu> m_pNoteMenu;
    std::unique_ptr<COrvPopupMenu> m_pTimesMenu;
};
