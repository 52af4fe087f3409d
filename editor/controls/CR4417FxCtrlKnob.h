#pragma once
// The panels' knobs: the toolkit knob and amount knob drawn with a margin for the focus frame,
// faded while disabled, with corner marks while they hold the keyboard focus, stepped by the
// arrow, plus and minus keys (a held key repeats). A key never sets the value: it is reported,
// the panel sets the parameter and the parameter comes back through the panel.
// Threads as every control (COrvControl.h).
#include <cstdint>

#include "editor/controls/CR4417FxFocusFrame.h"
#include "toolkit/controls/COrvCtrlAmtKnob.h"
#include "toolkit/controls/COrvCtrlKnob.h"

class CR4417FxCtrlKnob : public COrvCtrlKnob
{
public:
    CR4417FxCtrlKnob() = default;
    ~CR4417FxCtrlKnob() override;

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers) override;

    CR4417FxFocusFrame m_focusFrame{3, -2, -2, 2, 2};
    int32_t m_nCoarseKeyStep = 10;
    int32_t m_nFineKeyStep = 1;
};

class CR4417FxCtrlAmtKnob : public COrvCtrlAmtKnob
{
public:
    CR4417FxCtrlAmtKnob() = default;
    ~CR4417FxCtrlAmtKnob() override;

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override;
    void Draw(COrvDrawContext* context) override;
    void DrawFocusFrame(COrvDrawContext* context) override;
    bool OnKeyDown(KeyCode code, int flags, ModifierKeys modifiers) override;
    bool OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers) override;

    CR4417FxFocusFrame m_focusFrame{3, -2, -2, 1, 1};
    int32_t m_nCoarseKeyStep = 10;
    int32_t m_nFineKeyStep = 1;
};

// The value a knob key asks for, or false for a key the knobs do not take: left and down step
// down, right and up step up (fine with Shift, else coarse), '+' and '-' step by the fine step;
// held to lo..hi.
bool FxKnobKeyValue(KeyCode code, ModifierKeys modifiers, int32_t value, int32_t coarse, int32_t fine, int32_t lo,
    int32_t hi, int32_t* result);
