#pragma once
// What the skinned controls share: the focus frame's geometry and its corner marks, the focus
// step of every skinned press, the background drawn with a margin for the focus frame, and a
// picture drawn faded while its control is disabled.
// UI thread (or the editor's idle thread for drawing), UI lock held.
#include <cstdint>

#include "toolkit/OrvGeometry.h"
#include "toolkit/window/COrvKey.h"
#include "toolkit/window/COrvMouseListener.h"

class COrvBmp;
class COrvControl;
class COrvDrawContext;

// Offsets of the frame's edges from the control rectangle, and the length of its corner marks.
struct CR4417FxFocusFrame
{
    int32_t cornerLength;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The controls' own frames until a style replaces them: a switch's corner marks on its own edges,
// a fader's frame reaching out on its left, a knob's and an LED's around their faces, an amount
// knob's inside its rectangle, clear of the label under it.
constexpr CR4417FxFocusFrame kFxSwitchFocusFrame{5, 0, 0, 0, 0};
constexpr CR4417FxFocusFrame kFxFaderFocusFrame{3, -5, 0, 0, -1};
constexpr CR4417FxFocusFrame kFxKnobFocusFrame{3, -2, -2, 2, 2};
constexpr CR4417FxFocusFrame kFxAmtKnobFocusFrame{3, 0, 0, -1, -3};
constexpr CR4417FxFocusFrame kFxLedFocusFrame{3, -3, -3, 3, 3};

// The positions a knob or fader moves for a plain arrow key; the fine step (with a modifier) is 1.
constexpr int32_t kFxCoarseKeyStep = 10;

// A text being typed elsewhere loses the keys; then the control takes the keyboard focus when a
// click gives it, else gives it up.
void FxFocusStep(COrvControl& control);
// A press a skinned control keeps for itself: the listener's first look, then the focus step and
// the mouse held. False when the listener took the press.
bool FxClaimPress(COrvControl& control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers);
// Escape: a control that took the focus by a click gives it back.
void FxEscapeFocus(COrvControl& control);
// The frame rectangle (a, b)-(c, d) of a control: its rectangle moved out by the offsets.
OrvRect FxFrameRect(const OrvRect& rect, const CR4417FxFocusFrame& frame);
// Two lines from each corner of the frame rectangle; nothing for a focus colour of 0.
void FxDrawCornerMarks(COrvControl& control, COrvDrawContext* context, const CR4417FxFocusFrame& frame);
// The control rectangle grown by the focus frame width w (sideways only for the fader), cleared
// and covered by the background from its source point moved by the same margin. False, drawing
// nothing, without a context or for a control not created or not visible.
bool FxDrawMarginBackground(COrvControl& control, COrvDrawContext* context, int w, bool sidewaysOnly,
    COrvBmp* background, int32_t sourceX, int32_t sourceY);
// A picture at full opacity while enabled, at the control's disabled opacity otherwise.
void FxDrawPicture(COrvControl& control, COrvDrawContext* context, int x, int y, int width, int height, COrvBmp* bitmap,
    int sourceX, int sourceY);
// value + delta held to lo..hi without overflow.
int32_t FxStepValue(int32_t value, int64_t delta, int32_t lo, int32_t hi);
// The keys that step a stepped control (an LED, a switch) one position: up and down always; '+'
// and '-' and the sideways arrows where the control takes them.
enum FxStepKeys : uint8_t
{
    kFxStepUpDown = 0,
    kFxStepSigns = 1,
    kFxStepSideways = 2,
};
// The step `code` asks of a control taking `keys` (FxStepKeys): +1 up, -1 down, 0 for a key
// that does not step it.
int32_t FxKeyStep(KeyCode code, int keys);
