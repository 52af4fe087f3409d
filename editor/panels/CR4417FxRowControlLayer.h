#pragma once
// A panel whose own controls (knobs, amount knobs, LEDs, push switches) are its layout rows: it
// builds one control per row, maps each to the row's parameter through the curve of the panel's
// own table, draws the ZMod ring of its amount knob and opens the ZMod pop-up for it. A concrete
// panel gives only what no row can say: ranges, curves, key steps, focus styles, arc colours and
// where its ZMod pop-up opens.
//
// Threads as CR4417FxControlLayer. A failed creation runs OnDestroy and leaves no control behind;
// every operation skips the controls that were never created.
#include <cstdint>
#include <memory>

#include "editor/panels/CR4417FxControlLayer.h"

// How an own control's position becomes its parameter's value and back.
enum class FxCurve : uint8_t
{
    kLinear,          // positions 0..max spread evenly over 0..1
    kLog,             // positions evenly spaced in log10 between lo and hi, in the parameter's unit
    kToggle,          // a press flips the switch parameter; lit while it is on
    kToggleInverted,  // as kToggle, lit while it is off
    kStates,          // a press steps to the next of the row's states, wrapping; keys report a state
};

// What a panel says of one own control beyond its row.
struct FxOwnControl
{
    uint32_t kind;
    int8_t index;
    FxCurve curve;
    int32_t max;  // knobs: positions 0..max (switches take their states from the row)
    float lo, hi;  // kLog: the curve's ends
    int32_t coarseKey, fineKey;  // knobs' key steps
    ControlStyle style;
    int16_t zmodX = 0, zmodY = 0;  // amount knobs: where a double click opens the ZMod pop-up
    float snapAbove = 1.0f;        // kLog: a value the knob sets above this becomes 1 (the range's top)
};

struct FxPanelSpec
{
    const char* name;  // for the trace of a failed creation
    int32_t firstBackground;
    const nuvq::skins::ControlRow* rows;
    int32_t rowCount;
    const FxOwnControl* controls;  // one per control row, in any order
    int32_t controlCount;
    const uint32_t* rangeArc;  // amount knobs' arc colours by look, or null without an amount knob
    const uint32_t* amountArc;
};

constexpr int kFxMaxOwnControls = 16;

template <int R, int C>
constexpr FxPanelSpec MakePanelSpec(const char* name, int32_t firstBackground, const nuvq::skins::ControlRow (&rows)[R],
    const FxOwnControl (&controls)[C], const uint32_t* rangeArc, const uint32_t* amountArc)
{
    static_assert(C <= kFxMaxOwnControls, "a panel holds at most kFxMaxOwnControls own controls");
    return {name, firstBackground, rows, R, controls, C, rangeArc, amountArc};
}


class CR4417FxRowControlLayer : public CR4417FxControlLayer
{
public:
    static constexpr int kMaxOwnControls = kFxMaxOwnControls;

    CR4417FxRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps,
        const FxPanelSpec& spec);
    ~CR4417FxRowControlLayer() override;

    bool OnCreate() override;
    bool OnDestroy() override;
    int32_t GetControlParam(ControlKind kind, int32_t index) override;
    void UpdateMeters(uint32_t elapsedMs) override;
    void Refresh() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void EnableFocusOnClick() override;
    void DisableFocusOnClick() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // A push switch's key: the state it asks for.
    void OnControlDataChanged(COrvControl* control, void* data) override;
    // Ctrl+click on any control reverts its parameter.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // On the amount knob: the ZMod pop-up of its slot.
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // The own control of a kind and index, or null (not created, or none such).
    COrvControl* GetOwnControl(ControlKind kind, int32_t index) const;
    const FxPanelSpec& GetSpec() const { return m_spec; }

private:
    struct Own
    {
        const nuvq::skins::ControlRow* row;
        const FxOwnControl* spec;
        std::unique_ptr<COrvControl> control;
    };
    // The parameter value of a knob's position, and the position a value shows.
    static float PositionToValue(const Own& own, int32_t position);
    static int32_t ValueToPosition(const Own& own, float value);
    bool CreateOwnControls();
    const Own* FindOwn(const COrvControl* control) const;
    // The ZMod slot an amount knob's parameter is the target of, or -1.
    int32_t ZModSlotOf(int32_t param) const;
    COrvControl* CreateOwnControl(const nuvq::skins::ControlRow& row, const FxOwnControl& own, const char** failure);
    void UpdateAmountRings(int32_t index, bool redraw);

    const FxPanelSpec& m_spec;
    Own m_own[kMaxOwnControls] = {};
    int m_nOwn = 0;
};
