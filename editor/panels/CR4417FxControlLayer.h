#pragma once
// The base of the effect panels: a 384 x 80 layer drawing the skin's background of its effect
// and the twelve controls every panel shows (Dry/Wet amount knob, input and output gain faders,
// bypass LED, four level meters, program number, program name and effect name texts, and the
// logo switch), built from the common rows of the layout tables. Every control a panel builds,
// these and its own, is made by the control factory from its row and kept in one list of bound
// controls; one value handler and one parameter walk over that list map controls to plug-in
// parameters and back for every panel, and every value shown passes the one sanitising step
// first. A panel adds only what no row can say: which parameter a control moves now (a
// selection, a switch), a special look of a value, and reports the binding does not turn into a
// value (menus, handles).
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
#include "editor/binding/FxControlBinding.h"
#include "editor/skins/ControlLooks.h"
#include "editor/skins/PanelLayouts.h"
#include "editor/skins/SharedBitmapTable.h"
#include "toolkit/controls/COrvControlListener.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"
#include "toolkit/controls/COrvCtrlHorizontalVuMeter.h"
#include "toolkit/window/COrvWindowLayer.h"

class CR4417FxVst;
class CR4417FxVstEditor;
struct FxControlSite;

// One control of a panel as bound to its parameter: the layout row it was built from, what the
// panel's table says of it beyond the row, and the parameter its open gesture began on, which its
// end names again whatever the control moves by then (a switch can hand it another mid-drag).
struct FxBoundControl
{
    std::unique_ptr<COrvControl> control;
    const nuvq::skins::ControlRow* row = nullptr;
    FxOwnControl entry{};
    bool focusFollows = false;  // the panel's focus-on-click setting applies to it
    int32_t begunParam = -1;    // -1: no gesture open
    uint32_t begunSerial = 0;   // the editor's state serial when it began: a load since ends it
};

// The parameters an amount knob's arcs follow: its own, and its ZMod slot's source, amount and
// value; value -1 for a control without arcs.
struct FxRingParams
{
    int32_t value = -1, source = -1, amount = -1, zmod = -1;
};

// A parameter's name, value text and unit.
struct FxParamTexts
{
    char name[kDspTextSize];
    char display[kDspTextSize];
    char label[kDspTextSize];
};

class CR4417FxControlLayer : public COrvWindowLayer, public COrvControlListener
{
public:
    static constexpr int kNumMeters = CR4417FxPanelSnapshot::kNumMeters;
    // The controls a panel adds to the standard ones, at most.
    static constexpr int kMaxOwnControls = 16;

    // bitmaps: the process's table, kept for the panel's life.
    CR4417FxControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);
    ~CR4417FxControlLayer() override;

    using COrvWindowLayer::Create;
    // At the editor's origin, 384 x 80: the result of OnCreate.
    virtual bool Create(COrvWindow* window);
    // The parameter a control moves now, or -1.
    virtual int32_t GetControlParam(ControlKind kind, int32_t index);
    virtual void OnIdle(uint32_t elapsedMs);
    virtual void RequestRefresh(bool immediate);
    virtual void UpdateMeters(uint32_t elapsedMs);
    virtual void Refresh();
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);
    // The plug-in is gone (a retired panel whose handler still runs below a loop): the panel
    // reads and writes nothing of it any more.
    void ForgetEffect() { m_pEffect = nullptr; }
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

    // A bound control's report: the value the binding makes of it, automated, and its help.
    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // The program name after a text edit: its first 16 characters become the program's name; a
    // push switch's key: the state it asks for.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    // Ctrl+click on the Dry/Wet knob or a gain fader reverts its parameter to the stored program.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void OnControlBeginEdit(COrvControl* control) override;
    void OnControlEndEdit(COrvControl* control) override;
    // A bound control's position for its parameter's value now, read anew: keys step from it.
    bool GetControlCurrentValue(COrvControl* control, int32_t* value) override;
    // On the Dry/Wet knob: the ZMod pop-up of its slot; on an amount knob, the pop-up of the slot
    // its row's parameter is the target of, where its entry places it.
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
    static constexpr int kHelpNameBytes = 32;  // a help name the panels write, with its end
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

    // A bound control of a kind and index, the standard ones included, or null (not created, or
    // none such). The factory builds each kind as one class, so a cast by kind holds.
    COrvControl* GetOwnControl(ControlKind kind, int32_t index) const;

    // The standard controls a test or the editor looks at, found by kind and index.
    CR4417FxCtrlAmtKnob* GetDryWetKnob() const { return ControlOf<CR4417FxCtrlAmtKnob>(nuvq::skins::kTagDryWet, 0); }
    // 0: input, 1: output.
    CR4417FxCtrlHorizontalFader* GetGainFader(int i) const
    {
        return ControlOf<CR4417FxCtrlHorizontalFader>(nuvq::skins::kTagGainFader, i);
    }
    CR4417FxCtrlLed* GetBypassLed() const { return ControlOf<CR4417FxCtrlLed>(nuvq::skins::kTagBypass, 0); }
    COrvCtrlHorizontalVuMeter* GetMeter(int i) const
    {
        return ControlOf<COrvCtrlHorizontalVuMeter>(nuvq::skins::kTagMeter, i);
    }
    COrvCtrlCharEditText* GetText(nuvq::skins::ProgramText which) const
    {
        return ControlOf<COrvCtrlCharEditText>(nuvq::skins::kTagProgramText, which);
    }
    CR4417FxCtrlSwitch* GetLogo() const { return ControlOf<CR4417FxCtrlSwitch>(nuvq::skins::kTagLogo, 0); }
    // Whether the program name is being typed.
    bool IsEditingName() const
    {
        const COrvCtrlCharEditText* name = GetText(nuvq::skins::kProgramNameText);
        return name != nullptr && name->IsEditing();
    }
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
    void SetText(nuvq::skins::ProgramText which, const char* text, bool redraw);

    // The control of a layout row, made by the control factory over the panel's background in
    // the skin in force and reporting to the panel, listed as bound with the entry the panel gives
    // it (null: none); the list keeps and frees it. Null, with `failure` named, when it cannot be
    // made or the list is full.
    COrvControl* MakeControl(const nuvq::skins::ControlRow& row, const FxOwnControl* entry,
        const FxControlTraits& traits, bool focusFollows, const char** failure);
    // The bound entry of a control, or null.
    FxBoundControl* Bound(const COrvControl* control);
    const FxBoundControl* Bound(ControlKind kind, int32_t index) const;
    // A bound control's parameter now, or -1.
    int32_t ParamOf(const FxBoundControl& bound) const;
    // The open gesture of a bound control ends where it stands and writes no more (the control's
    // drag lets go, its held key is cut); its end reaches the host on the parameter it began.
    void CutGesture(FxBoundControl& bound);
    // The editor's count of loads and effect changes (0 outside an editor).
    uint32_t StateSerial() const;
    // The parameter a row's control moves now: the row's own; a panel answers where a selection
    // or a switch hands the control another.
    virtual int32_t SelectedParam(const nuvq::skins::ControlRow& row) const { return row.param; }
    // Whether a change of `index`, not the control's parameter, turns the control over to show
    // another (a Tempo Sync switch).
    virtual bool TurnsOver(const FxBoundControl&, int32_t) const { return false; }
    // The law between a bound control's positions and `param`'s values: its entry's curve for
    // the parameter's row.
    virtual FxScale ScaleOf(const FxBoundControl& bound, int32_t param) const;
    // Sets a bound control to show `param`'s (shown) value and redraws it.
    virtual void ShowValue(FxBoundControl& bound, int32_t param, float shown);
    // A report the binding does not turn into a value, taken by the panel: true when taken (the
    // logo's press opens the main menu here).
    virtual bool TakeReport(FxBoundControl& bound, int32_t param, int32_t value);
    // What a refresh shows beyond the controls' values (graph data, selections), before the
    // controls redraw.
    virtual void RefreshOwnState() {}
    // The parameters an amount knob's arcs follow (the Dry/Wet knob's are the common ones).
    FxRingParams RingParamsOf(const FxBoundControl& bound) const;
    // An amount knob's arcs from its ring parameters.
    virtual void UpdateRing(const FxBoundControl& bound, bool redraw);
    // The ZMod pop-up of an amount knob: the slot its row's parameter is the target of, opened
    // where its entry places it, without the amount where the knob itself sets the slot's range.
    // False, opening nothing, for another control or a parameter no slot targets.
    bool ShowZModOf(const COrvControl& control, bool withAmount);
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

    // Every control the panel built, the standard ones first, in creation order: the list owns
    // them all.
    static constexpr int kMaxBound = nuvq::skins::kNumStandardControls + kMaxOwnControls;
    FxBoundControl m_bound[kMaxBound];
    int m_nBound = 0;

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

private:
    // The bound control of a kind and index as the class the factory builds for that kind.
    template <class Control>
    Control* ControlOf(ControlKind kind, int32_t index) const
    {
        return static_cast<Control*>(GetOwnControl(kind, index));
    }
};
