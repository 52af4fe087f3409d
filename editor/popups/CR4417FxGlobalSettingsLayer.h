#pragma once
// The global settings page: a 384 x 80 layer over the whole editor, opened from the main menu
// and closed by its close button. It shows and edits the plug-in's global settings: the
// controller number and polarity of the four CC ZMod sources, the three MIDI receive switches
// and focus on click. Every change goes to the plug-in, which stores it and tells the editor,
// whose idle pass has this page read the settings again: it shows what the plug-in holds.
//
// Threads as the layer base (CR4417FxLayerBase.h); the CC menu runs a modal loop on the UI
// thread, and its pick is applied only if the page is still the one wanted.
#include <cstdint>
#include <memory>

#include "core/ProgramData.h"
#include "editor/popups/CR4417FxLayerBase.h"
#include "toolkit/controls/COrvCtrlButton.h"
#include "toolkit/controls/COrvCtrlCharEditText.h"

class CR4417FxGlobalSettingsLayer : public CR4417FxLayerBase
{
public:
    static constexpr int kNumButtons = 9;  // polarity of CC1-CC4, three receive switches, focus, close
    static constexpr int kNumTexts = kGlobalLastCCAssign - kGlobalFirstCCAssign + 1;  // each CC source's controller

    using CR4417FxLayerBase::CR4417FxLayerBase;
    ~CR4417FxGlobalSettingsLayer() override;

    using COrvWindowLayer::Create;
    // Over the whole window: the result of OnCreate. Failures are traced only: the editor
    // creates its pop-ups on the idle thread, where no message box may be shown.
    virtual bool Create(COrvWindow* window);
    // Shows global setting index (0-8) as value.
    virtual void OnGlobalParamChanged(int32_t index, int32_t value);

    void Refresh() override;
    bool OnCreate() override;
    bool OnDestroy() override;

    void OnControlValueChanged(COrvControl* control, int32_t value) override;
    // A press on a controller text opens the CC menu.
    bool OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;

    COrvCtrlButton* GetButton(int i) const { return i >= 0 && i < kNumButtons ? m_pButtons[i].get() : nullptr; }
    COrvCtrlCharEditText* GetText(int i) const { return i >= 0 && i < kNumTexts ? m_pTexts[i].get() : nullptr; }

private:
    void TrackCcMenu(int32_t source);
    // A switch (4-8) turned over; for a CC source (0-3) its polarity turned over when cc < 0,
    // else its controller set to cc with the polarity kept.
    void ChangeSetting(int32_t index, int32_t cc);

    std::unique_ptr<COrvCtrlButton> m_pButtons[kNumButtons];
    std::unique_ptr<COrvCtrlCharEditText> m_pTexts[kNumTexts];
};
