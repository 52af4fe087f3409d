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
// The Dry/Wet knob's, a column narrower on each side: the faders' "OUT" label reaches up to its
// right edge.
inline constexpr ControlStyle kFxDryWetStyle{1, -1, 3, 3, 1, 0, -2, -3};
inline constexpr ControlStyle kFxLedStyle{1, -1, 3, 3, -2, -2, 1, 0};
// The slide switches of the row panels, and of the panels with a graph (a column narrower on the
// left).
inline constexpr ControlStyle kFxSlideSwitchStyle{1, -1, 3, 3, -3, -1, 1, 1};
inline constexpr ControlStyle kFxGraphSlideSwitchStyle{1, -1, 3, 3, -2, -1, 1, 1};
// The standard controls' gain faders (a frame round the cap's track) and Bypass LED.
inline constexpr ControlStyle kFxGainFaderStyle{1, -1, 3, 1, -3, 0, -3, -3};
inline constexpr ControlStyle kFxBypassStyle{1, -1, 4, 3, -1, -2, 3, 0};
// The dynamics panels' knob frame (a row shorter above) and the small frame some of their LEDs,
// switches and amount knobs take (a row longer below); the Compressor's LEDs, a row and a column
// longer.
inline constexpr ControlStyle kFxDynamicsKnobStyle{1, -1, 4, 3, -4, -3, 3, 2};
inline constexpr ControlStyle kFxDynamicsSmallStyle{1, -1, 3, 3, -2, -2, 1, 1};
inline constexpr ControlStyle kFxCompressorLedStyle{1, -1, 3, 3, -2, -1, 2, 0};
// LEDs that pick what a graph shows and take no focus on a click: the Multitap's tap LEDs, framed
// as the others, and the EQ's band LEDs, unframed.
inline constexpr ControlStyle kFxTapLedStyle{0, -1, 3, 3, -2, -2, 1, 0};
inline constexpr ControlStyle kFxBandLedStyle{0, -1, 0, 0, 0, 0, 0, 0};
// The OverDrive + Wah's Cabinet LED, its frame reaching over the label beside it.
inline constexpr ControlStyle kFxCabinetLedStyle{1, -1, 4, 3, -1, -4, -1, 2};
// The amount knobs' arcs by look: a blue range with a light amount on the Main look's light body,
// dark red and red on the dark looks; and the Main look's arcs in every skin.
inline constexpr uint32_t kFxAmountRangeArc[nuvq::skins::kNumLooks] = {0xFF003FEFu, 0xFF800000u, 0xFF800000u};
inline constexpr uint32_t kFxAmountAmountArc[nuvq::skins::kNumLooks] = {0xFF7FDFFFu, 0xFFFF0000u, 0xFFFF0000u};
inline constexpr uint32_t kFxMainRangeArc[nuvq::skins::kNumLooks] = {0xFF003FEFu, 0xFF003FEFu, 0xFF003FEFu};
inline constexpr uint32_t kFxMainAmountArc[nuvq::skins::kNumLooks] = {0xFF7FDFFFu, 0xFF7FDFFFu, 0xFF7FDFFFu};
