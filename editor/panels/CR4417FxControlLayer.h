#pragma once
// The base of the effect panels: a 384 x 80 layer drawing the skin's background of its effect
// and the twelve controls every panel shows (Dry/Wet amount knob, input and output gain faders,
// bypass LED, four level meters, program number, program name and effect name texts, and the
// logo switch), built from the common rows of the layout tables. It maps its controls to plug-in
// parameters and back; every value shown passes the one sanitising step first.
//
// Threads: control handlers on the host's UI thread; OnIdle, OnParameterChanged, Refresh and
// UpdateMeters on the editor's idle thread in its panel pass; both with the UI lock held and the
// instance mutex not held. Every read of the plug-in goes through Shown(): the pass's snapshot
// there, a read under the instance mutex in a handler. Parameter writes go through
// setParameterAutomated, which takes the instance mutex itself. A panel whose OnCreate failed is
// not used; its operations skip the controls that were never created.
#include <cstdint>
#include <cstddef>
#include <memory>

#include "editor/controls/CR4417FxCtrlHorizontalFader.h"
#include "editor/controls/CR4417FxCtrlKnob.h"
#include "editor/controls/CR4417FxCtrlLed.h"
#include "editor/controls/CR4417FxCtrlSlideSwitch.h"
#include "dsp/common/DspText.h"
#include "editor/CR4417FxPanelSnapshot.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/skins/SharedBitmapTable.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"
#include "toolkit/window/COrvWindowLayer.h"

class CR4417FxVst;
class CR4417FxVstEditor;
struct FxControlSite;

// A parameter's name, value text and unit.
struct FxParamTexts
{
    char name[kDspTextSize];
    char display[kDspTextSize];
    char label[kDspTextSize];
};

// The look a panel gives a control's keyboard focus.
struct ControlStyle
{
    int32_t focusOnClick;  // 0 or 1
    int32_t focusColor;    // ARGB; -1: the skin's default
    int32_t focusFrameWidth;
    int32_t cornerLength;
    int32_t left, top, right, bottom;
};

// The focus frames most panels give their own knobs, amount knobs and LEDs.
inline constexpr ControlStyle kFxKnobStyle{1, -1, 4, 3, -4, -4, 3, 2};
inline constexpr ControlStyle kFxAmtKnobStyle{1, -1, 3, 3, -2, -2, 1, 0};
inline constexpr ControlStyle kFxLedStyle{1, -1, 3, 3, -2, -2, 1, 0};
// The dynamics panels' knob frame (a row shorter above) and the small frame some of their LEDs,
// switches and amount knobs take (a row longer below).
inline constexpr ControlStyle kFxDynamicsKnobStyle{1, -1, 4, 3, -4, -3, 3, 2};
inline constexpr ControlStyle kFxDynamicsSmallStyle{1, -1, 3, 3, -2, -2, 1, 1};
// The amount knobs' arcs by look: a blue range with a light amount on the Main look's light body,
// dark red and red on the dark looks; and the Main look's arcs in every skin.
inline constexpr uint32_t kFxAmountRangeArc[nuvq::skins::kNumLooks] = {0xFF003FEFu, 0xFF800000u, 0xFF800000u};
inline constexpr uint32_t kFxAmountAmountArc[nuvq::skins::kNumLooks] = {0xFF7FDFFFu, 0xFFFF0000u, 0xFFFF0000u};
inline constexpr uint32_t kFxMainRangeArc[nuvq::skins::kNumLooks] = {0xFF003FEFu, 0xFF003FEFu, 0xFF003FEFu};
inline constexpr uint32_t kFxMainAmountArc[nuvq::skins::kNumLooks] = {0xFF7FDFFFu, 0xFF7FDFFFu, 0xFF7FDFFFu};

class CR4417FxControlLayer : public COrvWindowLayer, public COrvControlListener
{
public:
    static constexpr int kNumMeters = 4;

    // bitmaps: the process's table, kept for the panel's life.
    CR4417FxControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
    ~CR4417FxControlLayer() override;

    using COrvWindowLayer::Create;
    // At the editor's origin, 384 x 80: the result of OnCreate.
    virtual bool Create(COrvWindow* window);
    // The parameter a control moves, or -1.
    virtual int32_t GetControlParam(ControlKind kind, int32_t index);
    virtual void OnIdle(uint32_t elapsedMs);
    virtual void RequestRefresh(bool immediate);
    virtual void UpdateMeters(uint32_t elapsedMs);
    virtual void Refresh();
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);
    virtual void OnProgramChanged(int32_t program, bool redraw);
    // name: at most 32 bytes read, NUL or not.
    virtual void OnProgramNameChanged(const char* name, bool redraw);
    virtual void OnTempoChanged() {}
    virtual void OnSampleRateChanged(float) {}
    // Focus on click for the controls that take it, unless the host keeps the keyboard focus.
    virtual void EnableFocusOnClick();
    virtual void DisableFocusOnClick();
    virtual COrvBmp* GetBackBitmap(int32_t skin);

    bool OnCreate() override;
    bool OnDestroy() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // The program name after a text edit: its first 16 characters become the program's name.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    // Ctrl+click on the Dry/Wet knob or a gain fader reverts its parameter to the stored program.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void OnControlBeginEdit(COrvControl* control) override;
    void OnControlEndEdit(COrvControl* control) override;
    // On the Dry/Wet knob: the ZMod pop-up of its slot. Panels open it for their own amount
    // knobs the same way.
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // On the program texts: the program menu.
    bool OnControlRButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // The pointer over a control: its cursor and the help of its parameter (none for controls
    // without one). The control still gets the move.
    bool OnControlMouseMove(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // Presses and moves that no control took: the panel's controls give up the keyboard focus
    // and the panel holds the mouse until the release, so nothing under a drag reacts to it; a
    // move over the bare background ends the help.
    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonDblClk(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnLButtonUp(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnMouseMove(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // The three texts show a parameter's name and value while it is hovered or moved; -1 ends
    // that. Nothing while the program name is being edited.
    void ShowParamHelp(int32_t index);
    // Null name or value: the program texts come back.
    void SetHelpText(const char* name, const char* valueText);
    // Parameter index's texts as the host sees them, each terminated. Control handlers only: it
    // waits for the instance mutex for the read.
    FxParamTexts ReadParamTexts(int32_t index) const;
    int32_t GetHoveredParam() const { return m_nHoveredParam; }

    // The skin the panel was made in: parameter 13 when it was constructed. Its background,
    // strips and fonts all come from that skin, so no picture of it mixes two; a change of the
    // parameter has the editor build the panel anew.
    nuvq::skins::BackgroundIndex GetBackground();
    // Where the control factory puts the panel's controls: over its background in the skin in
    // force, reporting to the panel.
    FxControlSite GetControlSite();
    // The focus frame and focus-on-click of a skinned control (knobs, amount knobs, faders, LEDs,
    // switches, slide switches): defined for those in the .cpp.
    template <class Control>
    void ApplyControlStyle(Control* control, const ControlStyle& style);
    // The left press of panels whose controls revert on Ctrl+click: without Ctrl the base's
    // press; with Ctrl the pressed control's parameter goes back to the stored program and its
    // help is shown (a control without a parameter, the logo included, ends the help). That Ctrl
    // press is consumed.
    bool RevertOnCtrlClick(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers);

    // The parts a test or the editor looks at.
    CR4417FxCtrlAmtKnob* GetDryWetKnob() const { return m_pDryWet.get(); }
    CR4417FxCtrlHorizontalFader* GetGainFader(int i) const { return i == 0 ? m_pInGain.get() : m_pOutGain.get(); }
    CR4417FxCtrlLed* GetBypassLed() const { return m_pBypass.get(); }
    COrvCtrlHorizontalVuMeter* GetMeter(int i) const { return i >= 0 && i < kNumMeters ? m_pMeters[i].get() : nullptr; }
    COrvCtrlCharEditText* GetText(int i) const { return i >= 0 && i < 3 ? m_pTexts[i].get() : nullptr; }
    CR4417FxCtrlSwitch* GetLogo() const { return m_pLogo.get(); }
    // Whether the program name is being typed.
    bool IsEditingName() const { return m_pTexts[1] && m_pTexts[1]->IsEditing(); }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    // The first of the panel's six skin backgrounds: the key of its layout rows.
    int32_t GetFirstBackground() const { return m_nFirstBackground; }

    // The process's image of an id, or null.
    COrvBmp* Bitmap(int32_t id) const;

protected:
    // What the panel shows of the plug-in (CR4417FxPanelSnapshot.h): the editor's
    // GetShownState; a panel outside an editor (a test bench) reads the plug-in anew, under the
    // instance mutex, meters included.
    const CR4417FxPanelSnapshot& Shown() const;
    // The standard controls in member order, null where none was created.
    int StandardControls(COrvControl* (&controls)[nuvq::skins::kNumStandardControls]) const;
    void SetText(int i, const char* text, bool redraw);
    // The Dry/Wet knob's arcs: how far its modulation can move it and where it moves it now.
    void UpdateDryWetRing(bool redraw);
    // A common control at the position that shows its parameter's value.
    void ShowCommon(COrvControl& control, float value);
    // An amount knob's arcs from its parameter and its ZMod slot's source, amount and value.
    void UpdateZModRing(
        CR4417FxCtrlAmtKnob* knob, int32_t param, int32_t source, int32_t amount, int32_t zmod, bool redraw);
    // The row of the panel's effect for a parameter, or null (no such effect or parameter).
    const EffectParamDesc* Desc(int32_t param) const;
    // The ZMod slot a parameter is the target of, or -1.
    int32_t ZModSlotOf(int32_t param) const;
    // The editor's ZMod pop-up at (x, 0) for a slot's source, amount (< 0: a slot without an
    // amount knob) and value parameters.
    virtual void ShowZMod(int32_t source, int32_t amount, int32_t value, int32_t x);
    // The ZMod pop-up at (x, 0) of the slot `param` is the target of, without its amount where
    // the knob itself sets the slot's range. False, opening nothing, where no slot targets
    // `param` or there is no editor.
    bool ShowZModOfSlot(int32_t param, int32_t x, bool withAmount);
    // False in the host that keeps the keyboard focus itself: no control takes it on a click.
    bool HostAllowsFocusOnClick() const;
    // The idle pass: a help shown while the pointer left the panel without a move over its
    // background (a fast exit) ends once nobody drags.
    void EndHelpOfPointerOutside();

    // The open gestures, each with the parameter its beginEdit named: its endEdit names that one
    // again, whatever the control moves by then (Tempo Sync hands some knobs another parameter
    // mid-drag, a load or an effect change can turn it over).
    struct BegunEdit
    {
        const COrvControl* control;
        int32_t param;
    };
    static constexpr int kMaxBegunEdits = nuvq::skins::kNumStandardControls + 16;
    BegunEdit m_begunEdits[kMaxBegunEdits] = {};
    int m_nBegunEdits = 0;

    std::unique_ptr<CR4417FxCtrlAmtKnob> m_pDryWet;
    std::unique_ptr<CR4417FxCtrlHorizontalFader> m_pInGain;
    std::unique_ptr<CR4417FxCtrlHorizontalFader> m_pOutGain;
    std::unique_ptr<CR4417FxCtrlLed> m_pBypass;
    std::unique_ptr<COrvCtrlHorizontalVuMeter> m_pMeters[kNumMeters];
    std::unique_ptr<COrvCtrlCharEditText> m_pTexts[3];  // program number, program name, effect name
    std::unique_ptr<CR4417FxCtrlSwitch> m_pLogo;

    CR4417FxVst* m_pEffect;
    CR4417FxVstEditor* m_pEditor;
    // What Shown() reads into for a panel outside an editor.
    mutable CR4417FxPanelSnapshot m_benchState;
    COrvBmp* const* m_pBitmaps;
    int32_t m_nEffectCode;
    int32_t m_nFirstBackground = nuvq::skins::kFx000BackMainLeft;
    const nuvq::skins::BackgroundIndex m_nSkin;
    bool m_bRefreshPending = false;
    int32_t m_nHoveredParam = -1;
};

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

// A parameter value as shown: NaN and infinities 0, held to 0..1.
float FxShownValue(float value);

// Switches and LEDs report their press with bit 31 set and their release without.
inline bool FxIsPress(int32_t value) { return (static_cast<uint32_t>(value) & 0x80000000u) != 0; }
