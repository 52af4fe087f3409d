#pragma once
// A panel whose own controls (knobs, amount knobs, a slide switch, an LED, character LCDs) are
// all built from its layout rows and move the parameter of their row, read through the effect's
// own parameter rows: a stepped row of 8 steps is a base note and one of 16 a count, each shown
// in an LCD that opens its menu on a press; a frequency row is a logarithmic knob. What no row
// can say the panel gives as data: knob ranges other than 0..1000, the knobs that Tempo Sync
// turns over to a second parameter, and where each amount knob's ZMod pop-up opens.
//
// Threads as CR4417FxControlLayer: control handlers (menus included) on the host's UI thread
// with the UI lock held, parameter changes, refresh and ticks on the idle pass. A menu is
// tracked inside a COrvModalScope and registered with the editor, so an effect change meanwhile
// cancels it; the panel is not freed before the modal loop ends, and a pick made for an effect
// that is no longer the plug-in's changes nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/EffectParams.h"
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"
#include "toolkit/modal/COrvPopupMenu.h"

class CFxRowControlLayer : public CR4417FxControlLayer
{
public:
    static constexpr int kMaxKnobs = 6;
    static constexpr int kMaxAmtKnobs = 3;
    static constexpr int kMaxLcds = 6;
    static constexpr int kNoteItems = 8;    // base notes 1/16 .. 1/1 (note indexes 2..9)
    static constexpr int kTimesItems = 16;  // counts 1..16

    // A knob whose range is not 0..1000 or whose keys step by other than 10 (1 with Shift).
    struct KnobSpec
    {
        int8_t index;
        int32_t max;
        int32_t coarseKeyStep;
        int32_t fineKeyStep;
    };
    // A knob that moves `synced` instead of its row's parameter while `sync` is on; `reversed`:
    // turned up it lowers the value (a count that makes the LFO faster).
    struct TempoSwap
    {
        ControlKind kind;
        int8_t index;
        int32_t sync;
        int32_t synced;
        bool reversed;
    };
    // Where the ZMod pop-up of an amount knob opens, in editor coordinates.
    struct ZModAt
    {
        int8_t index;
        int16_t x;
    };
    struct Design
    {
        nuvq::skins::LayoutRef rows;
        const EffectTable* table;
        const KnobSpec* knobs;
        size_t knobCount;
        const TempoSwap* swaps;
        size_t swapCount;
        const ZModAt* zmod;
        size_t zmodCount;
    };

    template <size_t R, size_t K, size_t S, size_t Z>
    static constexpr Design MakeDesign(const nuvq::skins::ControlRow (&rows)[R], const EffectTable& table,
        const KnobSpec (&knobs)[K], const TempoSwap (&swaps)[S], const ZModAt (&zmod)[Z])
    {
        return {{rows, static_cast<int32_t>(R)}, &table, knobs, K, swaps, S, zmod, Z};
    }

    // The backgrounds are those of the panel the rows belong to.
    CFxRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const Design& design);

    bool OnCreate() override;
    bool OnDestroy() override;
    int32_t GetControlParam(ControlKind kind, int32_t index) override;
    void UpdateMeters(uint32_t elapsedMs) override;
    void Refresh() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void EnableFocusOnClick() override;
    void DisableFocusOnClick() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // A press on an LCD is its menu: the pick is bracketed by its own begin and end edit.
    void OnControlBeginEdit(COrvControl* control) override;
    void OnControlEndEdit(COrvControl* control) override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // The parts a test looks at; null when absent.
    CR4417FxCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kMaxKnobs ? m_pKnobs[i].get() : nullptr; }
    CR4417FxCtrlAmtKnob* GetAmtKnob(int i) const { return i >= 0 && i < kMaxAmtKnobs ? m_pAmtKnobs[i].get() : nullptr; }
    CR4417FxCtrlSlideSwitch* GetSlideSwitch() const { return m_pSlideSwitch.get(); }
    CR4417FxCtrlLed* GetLed() const { return m_pLed.get(); }
    COrvCtrlCharLcd* GetLcd(int i) const { return i >= 0 && i < kMaxLcds ? m_pLcds[i].get() : nullptr; }
    COrvPopupMenu* GetNoteMenu() const { return m_pNoteMenu.get(); }
    COrvPopupMenu* GetTimesMenu() const { return m_pTimesMenu.get(); }

    // The texts of a base-note and a count LCD for a parameter value (what the effect uses: the
    // cell the value falls in), and the menu item of that value.
    static const char* NoteText(float value);
    static void TimesText(float value, char (&text)[8]);
    static int32_t NoteItem(float value);
    static int32_t TimesItem(float value);

protected:
    // The own control of a kind and index, its row, null when absent.
    COrvControl* Own(ControlKind kind, int32_t index) const;
    const nuvq::skins::ControlRow* RowOf(ControlKind kind, int32_t index) const;
    // Amount knob i's arcs around its row's parameter from the ZMod slot of that row.
    virtual void UpdateRing(int i, bool redraw);
    bool IsSyncOn(const TempoSwap& swap) const;
    // The editor's ZMod pop-up at (x, 0) for a slot's source, amount (< 0: a slot without an
    // amount knob) and value parameters.
    virtual void ShowZMod(int32_t source, int32_t amount, int32_t value, int32_t x);

private:
    enum class Mapping : uint8_t
    {
        kLinear,
        kLog,
        kNote,
        kTimes,
        kSwitch,
    };

    const KnobSpec* KnobSpecOf(int32_t index) const;
    template <class Control, class Layout>
    bool Build(std::unique_ptr<Control>& control, const Layout& layout, const nuvq::skins::ControlRow& row,
        const char* what);
    const EffectParamDesc* Desc(int32_t param) const;
    const TempoSwap* SwapOf(ControlKind kind, int32_t index) const;
    Mapping MappingOf(int32_t param) const;
    // A control value as a parameter value and back, for a control of range 0..max.
    float ToParam(int32_t param, int32_t step, int32_t max) const;
    int32_t ToStep(int32_t param, float value, int32_t max) const;
    // Sets the control from the parameter it shows now: `changed` when that is `index`.
    void ShowParam(COrvControl* control, const nuvq::skins::ControlRow& row, int32_t index, float changed);
    void SetOwnFocusOnClick(bool on);
    int All(COrvControl* (&controls)[kMaxKnobs + kMaxAmtKnobs + 2 + kMaxLcds]) const;
    // Shows the menu at the LCD and answers the item picked, or -1.
    int32_t PickFromMenu(COrvPopupMenu* menu, int32_t checked, const COrvControl& at);
    void SetFromLcd(COrvControl& lcd, int32_t param);

    Design m_design;
    std::unique_ptr<CR4417FxCtrlKnob> m_pKnobs[kMaxKnobs];
    std::unique_ptr<CR4417FxCtrlAmtKnob> m_pAmtKnobs[kMaxAmtKnobs];
    std::unique_ptr<CR4417FxCtrlSlideSwitch> m_pSlideSwitch;
    std::unique_ptr<CR4417FxCtrlLed> m_pLed;
    std::unique_ptr<COrvCtrlCharLcd> m_pLcds[kMaxLcds];
    std::unique_ptr<COrvPopupMenu> m_pNoteMenu;
    std::unique_ptr<COrvPopupMenu> m_pTimesMenu;
};
