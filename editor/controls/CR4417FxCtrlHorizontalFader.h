#pragma once
// The panels' gain fader: the toolkit fader drawn with a sideways margin for its focus box,
// faded while disabled, with a shaded box while it holds the keyboard focus, and stepped by the
// left, right, plus and minus keys (a held key repeats). A press beside the cap jumps it under
// the pointer. Keys report, they never set the value. Threads as every control (COrvControl.h).
#include <cstdint>

#include "editor/controls/CR4417FxFocusFrame.h"
#include "toolkit/controls/COrvCtrlHorizontalFader.h"

// The focus box: black at an eighth of full cover.
constexpr uint32_t kFxFaderFocusBoxFill = 0x20000000u;

class CR4417FxCtrlHorizontalFader : public COrvCtrlHorizontalFader
{
public:
    CR4417FxCtrlHorizontalFader() = default;
    ~CR4417FxCtrlHorizontalFader() override;

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers) override;

    CR4417FxFocusFrame m_focusFrame = kFxFaderFocusFrame;
    uint32_t m_nBoxFillColor = kFxFaderFocusBoxFill;
    int32_t m_nCoarseKeyStep = kFxCoarseKeyStep;
    int32_t m_nFineKeyStep = 1;
};
