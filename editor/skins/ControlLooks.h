#pragma once
// The looks the skins give the editor's controls: the focus frame a control draws while it holds
// the keyboard focus, and the arcs of the amount knobs, by look. Constant data of the skins, read
// by the control factory and the panels alike.
#include <cstdint>

#include "editor/skins/BitmapIds.h"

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
// An amount knob's marks stay inside its rectangle and above its last rows, where its own label
// begins: outside it they would cut into the labels printed under it and above it.
inline constexpr ControlStyle kFxAmtKnobStyle{1, -1, 3, 3, 0, 0, -1, -3};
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
