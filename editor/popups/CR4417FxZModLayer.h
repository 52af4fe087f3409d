#pragma once
// The ZMod pop-up: a 97 x 78 layer that a panel opens beside one of its controls to edit one
// ZMod slot, three consecutive plug-in parameters: the source (a character display whose press
// opens the editor's source menu), the amount (a knob, absent for a slot without one) and the
// value (not shown). Its close box clears the editor's wanted flag; the editor's idle pass opens
// and closes it.
//
// Threads as the layer base (CR4417FxLayerBase.h). The source pick runs a modal menu on the UI
// thread; the layer is not deleted meanwhile, but it may have been asked to close or been given
// another slot, so a pick is applied only if it still stands for the same slot of a layer that
// is wanted.
#include <cstdint>
#include <memory>

#include "editor/controls/CR4417FxCtrlKnob.h"
#include "editor/popups/CR4417FxLayerBase.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlCharLcd.h"

class CR4417FxZModLayer : public CR4417FxLayerBase
{
public:
    static constexpr int kWidth = 97;
    static constexpr int kHeight = 78;

    using CR4417FxLayerBase::CR4417FxLayerBase;
    ~CR4417FxZModLayer() override;

    using COrvWindowLayer::Create;
    // At (x, y) of the editor window, 97 x 78: the result of OnCreate.
    virtual bool Create(int32_t x, int32_t y, COrvWindow* window);
    // The slot's parameter indexes; amount < 0: a slot without amount knob.
    void SetParams(int32_t source, int32_t amount, int32_t value);
    // The parameter a control moves, or -1.
    virtual int32_t GetControlParam(ControlKind kind, int32_t index) const;
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);
    virtual void EnableFocusOnClick();
    virtual void DisableFocusOnClick();

    void IdleControls(uint32_t elapsedMs) override;
    void Refresh() override;
    bool OnCreate() override;
    bool OnDestroy() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // A press on the display opens the source menu; Ctrl+click reverts a control's parameter to
    // the stored program.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    // A double click on the display is a second press, never a text edit of the source name.
    bool OnControlLButtonDblClk(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void OnControlBeginEdit(COrvControl* control) override;
    void OnControlEndEdit(COrvControl* control) override;

    CR4417FxCtrlKnob* GetKnob() const { return m_pKnob.get(); }
    COrvCtrlCharLcd* GetDisplay() const { return m_pDisplay.get(); }

private:
    COrvBmp* GetBackground() const;
    void TrackSourceMenu();

    std::unique_ptr<CR4417FxCtrlKnob> m_pKnob;
    std::unique_ptr<COrvCtrlCharLcd> m_pDisplay;
    std::unique_ptr<COrvCtrlButton> m_pCloseBox;
    int32_t m_nSource = -1;
    int32_t m_nAmount = -1;
    int32_t m_nValue = -1;
};
