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
#include "toolkit/controls/OrvControlCommon.h"

// The value a knob key asks for, or false for a key the knobs do not take: left and down step
// down, right and up step up (fine with Shift, else coarse), '+' and '-' step by the fine step;
// held to lo..hi.
bool FxKnobKeyValue(KeyCode code, ModifierKeys modifiers, int32_t value, int32_t coarse, int32_t fine, int32_t lo,
    int32_t hi, int32_t* result);

// What both knobs add to their toolkit class: the focus step after the toolkit's press, the
// corner marks and the keys.
template <class Knob>
class CR4417FxKnobSkin : public Knob
{
public:
    explicit CR4417FxKnobSkin(const CR4417FxFocusFrame& frame) : m_focusFrame(frame) {}
    ~CR4417FxKnobSkin() override { OrvDestroyOnDelete(*this); }

    bool OnLButtonDown(COrvMouse* mouse, int x, int y, ModifierKeys modifiers) override
    {
        if (OrvListenerTookPress(this, mouse, x, y, modifiers))
            return true;
        const bool handled = this->Press(mouse, x, y, modifiers);
        FxFocusStep(*this);
        return handled;
    }
    void DrawFocusFrame(COrvDrawContext* context) override { FxDrawCornerMarks(*this, context, m_focusFrame); }
    bool OnKeyDown(KeyCode code, int, ModifierKeys modifiers) override
    {
        if (OrvHoldsCapture(this))
            return false;
        if (code == kKeyEscape)
        {
            FxEscapeFocus(*this);
            return false;
        }
        int32_t next = 0;
        const int32_t value = this->KeyBaseValue();
        if (!FxKnobKeyValue(
                code, modifiers, value, m_nCoarseKeyStep, m_nFineKeyStep, this->GetMin(), this->GetMax(), &next))
            return false;
        if (next != value && this->m_pListener != nullptr)
        {
            this->OpenKeyGesture();
            this->m_pListener->OnControlValueChanged(this, next);
        }
        return true;
    }
    // Holding a key repeats the step.
    bool OnKeyRepeat(KeyCode code, int flags, ModifierKeys modifiers) override
    {
        return OnKeyDown(code, flags, modifiers);
    }

    CR4417FxFocusFrame m_focusFrame;
    int32_t m_nCoarseKeyStep = kFxCoarseKeyStep;
    int32_t m_nFineKeyStep = 1;
};

class CR4417FxCtrlKnob : public CR4417FxKnobSkin<COrvCtrlKnob>
{
public:
    CR4417FxCtrlKnob() : CR4417FxKnobSkin(kFxKnobFocusFrame) {}
    void Draw(COrvDrawContext* context) override;
};

class CR4417FxCtrlAmtKnob : public CR4417FxKnobSkin<COrvCtrlAmtKnob>
{
public:
    CR4417FxCtrlAmtKnob() : CR4417FxKnobSkin(kFxAmtKnobFocusFrame) {}
    void Draw(COrvDrawContext* context) override;
};
