#pragma once
// An effect panel whose own controls are knobs, amount knobs and LEDs: each is built from its row
// of the panel's layout table, and a small table of the panel says what no row can (how the
// knob's positions map to its parameter, which ZMod slot's ring an amount knob shows and where
// its pop-up opens). Ctrl+click on any control reverts its parameter.
//
// A failed creation leaves nothing built: every control made so far, the base's included, is
// destroyed again and OnCreate returns false. Threads as CR4417FxControlLayer.
#include <cstdint>
#include <memory>

#include "editor/panels/CR4417FxControlLayer.h"

// How a control's positions 0..steps - 1 map to its parameter's 0..1.
struct FxKnobScale
{
    int32_t steps = 1001;
    // Logarithmic over lo..hi (both above 0) when lo > 0: equal turns, equal ratios; else linear.
    float lo = 0.0f;
    float hi = 0.0f;
    // A value the knob sets above this becomes 1 (the top of the effect's range).
    float snapAbove = 1.0f;

    float ValueAt(int32_t position) const;
    // The position that shows value (sanitised first).
    int32_t PositionOf(float value) const;
};

// The scales several panels share.
inline constexpr FxKnobScale kFxLinearScale{1001};
inline constexpr FxKnobScale kFxTrimScale{1201};       // -24..0 dB in 0.02 dB steps
inline constexpr FxKnobScale kFxShelfScale{1501};      // -15..+15 dB in 0.02 dB steps
inline constexpr FxKnobScale kFxHighDampScale{1001, 20.0f, 20001.0f};  // the top reads "Thru"

// What a panel's own control does beyond its layout row.
struct FxKnobRowControl
{
    uint32_t kind;  // 'knob', 'akno' or 'led '
    int8_t index;
    FxKnobScale scale;
    int8_t zmodSlot;  // the slot whose ring an amount knob shows, -1 none
    int16_t popupX;   // where a double click opens the slot's ZMod pop-up (y 0)
};

constexpr int32_t kFxMaxOwnControls = 16;

struct FxPanelTable
{
    const char* className;  // for the trace
    int32_t firstBackground;
    const nuvq::skins::ControlRow* rows;
    int32_t rowCount;
    const FxKnobRowControl* controls;
    int32_t count;
    // The amount knobs' arcs in the colours of the skin's look; false: the Main colours in every skin.
    bool arcsFollowSkin;
};

template <int R, int C>
constexpr FxPanelTable MakePanelTable(const char* className, int32_t firstBackground,
    const nuvq::skins::ControlRow (&rows)[R], const FxKnobRowControl (&controls)[C], bool arcsFollowSkin)
{
    static_assert(C <= kFxMaxOwnControls, "a panel holds at most kFxMaxOwnControls own controls");
    return {className, firstBackground, rows, R, controls, C, arcsFollowSkin};
}

class CFxKnobRowControlLayer : public CR4417FxControlLayer
{
public:
    // table: static, outlives the panel.
    CFxKnobRowControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps, const FxPanelTable& table);
    ~CFxKnobRowControlLayer() override;

    bool OnCreate() override;
    bool OnDestroy() override;
    int32_t GetControlParam(ControlKind kind, int32_t index) override;
    void UpdateMeters(uint32_t elapsedMs) override;
    void Refresh() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void EnableFocusOnClick() override;
    void DisableFocusOnClick() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    // The panel's own control of that kind and index, or null (never created, or no such control).
    COrvControl* GetOwnControl(ControlKind kind, int32_t index) const;

protected:
    // The own controls in table order; false after tracing the first that failed.
    bool CreateControls();

private:
    struct Own
    {
        const FxKnobRowControl* spec = nullptr;
        const nuvq::skins::ControlRow* row = nullptr;
        std::unique_ptr<COrvControl> control;
    };
    bool CreateControl(Own& own, nuvq::skins::BackgroundIndex skin, const char** failure);
    const Own* Find(ControlKind kind, int32_t index) const;
    const Own* FindByParam(int32_t param) const;
    void UpdateRing(const Own& own, bool redraw);
    void DestroyOwnControls();

    const FxPanelTable& m_table;
    Own m_own[kFxMaxOwnControls];
};
