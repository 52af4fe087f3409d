#pragma once
// Where every control of every effect panel and pop-up layer sits, what it moves and what is
// printed beside it. The panels build their controls from these rows and the artwork generator
// draws each background from the same rows, so a control and its picture cannot disagree.
// Portable: no Windows header.

#include "editor/skins/BitmapIds.h"

#include <cstdint>

namespace nuvq::skins
{

// A control's kind as four characters, the first in the top byte ('knob', 'led ', ...).
constexpr uint32_t Tag(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// Rows of these two kinds are no controls: printed text and empty display windows of a background.
constexpr uint32_t kTagText = Tag("text");
constexpr uint32_t kTagWindow = Tag("wind");

// Which image a control draws, chosen by skin; kFixed takes the row's bitmap in every skin and
// kNone draws nothing of its own (displays drawn in code over a window of the background).
enum class StripSet : uint8_t
{
    kNone,
    kFixed,
    kKnob,
    kLed,
    kSlideSwitch,       // vertical, most panels
    kSlideSwitchDrive,  // vertical, the drive mode
    kSlideSwitchType,   // horizontal, the EQ band type
    kFont,
    kFontInvert,
    kLogo,
    kEnvSource,
    kEnvDetect,
    kSidechainType,
    kZModClose,
};

constexpr int32_t kStripIds[][kNumSkins] = {
    {-1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1},
    {kCmnKnobMain, kCmnKnobMain, kCmnKnobZr77, kCmnKnobZr77, kCmnKnobVndx4, kCmnKnobVndx4},
    {kCmnLedBlue, kCmnLedBlue, kCmnLedRed, kCmnLedRed, kCmnLedRed, kCmnLedRed},
    {kCmnSlideSwitchLedBlue, kCmnSlideSwitchLedBlue, kCmnSlideSwitchLedRed, kCmnSlideSwitchLedRed,
     kCmnSlideSwitchLedRed, kCmnSlideSwitchLedRed},
    {kCmnSlideSwitchLedBlue1, kCmnSlideSwitchLedBlue1, kCmnSlideSwitchLedRed, kCmnSlideSwitchLedRed,
     kCmnSlideSwitchLedRed, kCmnSlideSwitchLedRed},
    {kCmnSlideSwitchLedBlue2, kCmnSlideSwitchLedBlue2, kCmnSlideSwitchLedRed1, kCmnSlideSwitchLedRed1,
     kCmnSlideSwitchLedRed1, kCmnSlideSwitchLedRed1},
    {kCmnLcdCharCyan, kCmnLcdCharCyan, kCmnLcdCharBlack, kCmnLcdCharBlack, kCmnLcdCharBlack, kCmnLcdCharBlack},
    {kCmnLcdCharCyanInvert, kCmnLcdCharCyanInvert, kCmnLcdCharBlackInvert, kCmnLcdCharBlackInvert,
     kCmnLcdCharBlackInvert, kCmnLcdCharBlackInvert},
    {kCmnSwitchTolmLogoMainLeft, kCmnSwitchTolmLogoMainRight, kCmnSwitchTolmLogoZr77Left,
     kCmnSwitchTolmLogoZr77Right, kCmnSwitchTolmLogoVndx4Left, kCmnSwitchTolmLogoVndx4Right},
    // The right-hand skins show the left-hand switch pictures.
    {kFx200EnvSrcMainLeft, kFx200EnvSrcMainLeft, kFx200EnvSrcZr77Left, kFx200EnvSrcZr77Left,
     kFx200EnvSrcVndx4Left, kFx200EnvSrcVndx4Left},
    {kFx200EnvDetMainLeft, kFx200EnvDetMainLeft, kFx200EnvDetZr77Left, kFx200EnvDetZr77Left,
     kFx200EnvDetVndx4Left, kFx200EnvDetVndx4Left},
    {kFx200SidechainMainLeft, kFx200SidechainMainLeft, kFx200SidechainZr77Left, kFx200SidechainZr77Left,
     kFx200SidechainVndx4Left, kFx200SidechainVndx4Left},
    {kZModCloseBoxMain, kZModCloseBoxMain, kZModCloseBoxZr77, kZModCloseBoxZr77, kZModCloseBoxVndx4,
     kZModCloseBoxVndx4},
};
static_assert(sizeof(kStripIds) / sizeof(kStripIds[0]) == static_cast<int>(StripSet::kZModClose) + 1,
              "one row of ids per strip set");

// Where a control's label is printed on the background.
enum class LabelAt : uint8_t
{
    kNone,
    kBelow,  // centred under the control
    kAbove,  // centred over it
    kRight,  // inside the control's rectangle, right of its lamp (LEDs and slide switches)
    kLeft,   // right-aligned, ending left of the control
    kInside, // a text row: left-aligned in its box
    kCentre, // a text row: centred in its box
};

// The marks printed around a knob.
enum class Scale : uint8_t
{
    kNone,
    kLinear,   // eleven ticks, the ends longer
    kBipolar,  // eleven ticks, the centre longer
    kSteps5,   // five detents
};

struct ControlRow
{
    uint32_t kind;
    int8_t index;
    int16_t x, y;
    int16_t width, height;  // the rectangle the control takes (the strip's frame size where the layout says 0)
    int16_t frames;         // frames, states or positions
    int8_t param;           // plug-in parameter moved (the first band's or tap's where it follows a selection), -1 none
    StripSet strip;
    int16_t bitmap;         // the image when strip is kFixed
    const char* label;      // printed on the background
    LabelAt labelAt;
    Scale scale;
    const char* states;     // state or position words, '|' between them, highest value first; or null

    constexpr bool IsControl() const { return kind != kTagText && kind != kTagWindow; }
};

// Knob pictures are 27 x 27; an amount knob adds its arc width (2) around and its margin (2) above
// and below.
constexpr int16_t kKnobSize = 27;
constexpr int16_t kAmtKnobSize = kKnobSize + 4;
constexpr int16_t kLampSize = 9;

constexpr ControlRow Knob(int8_t index, int16_t x, int16_t y, int8_t param, const char* label,
                          Scale scale = Scale::kLinear)
{
    return {Tag("knob"), index, x, y, kKnobSize, kKnobSize, 127, param, StripSet::kKnob, -1, label,
            LabelAt::kBelow, scale, nullptr};
}
constexpr ControlRow AmtKnob(int8_t index, int16_t x, int16_t y, int8_t param, const char* label,
                             Scale scale = Scale::kLinear)
{
    return {Tag("akno"), index, x, y, kAmtKnobSize, kAmtKnobSize, 127, param, StripSet::kKnob, -1, label,
            LabelAt::kBelow, scale, nullptr};
}
constexpr ControlRow Led(int8_t index, int16_t x, int16_t y, int16_t width, int8_t param, const char* label)
{
    return {Tag("led "), index, x, y, width, kLampSize, 2, param, StripSet::kLed, -1, label,
            width > kLampSize ? LabelAt::kRight : LabelAt::kBelow, Scale::kNone, nullptr};
}
constexpr ControlRow SlideSwitch(int16_t x, int16_t y, int16_t width, int8_t param, const char* states,
                                 StripSet strip = StripSet::kSlideSwitch)
{
    return {Tag("slsw"), 0, x, y, width, 2 * kLampSize, 2, param, strip, -1, nullptr, LabelAt::kRight,
            Scale::kNone, states};
}
constexpr ControlRow Lcd(int8_t index, int16_t x, int16_t y, int8_t param, const char* label,
                         LabelAt at = LabelAt::kAbove)
{
    return {Tag("lcd "), index, x, y, 24, 8, 4, param, StripSet::kFont, -1, label, at, Scale::kNone, nullptr};
}
constexpr ControlRow Text(int16_t x, int16_t y, int16_t width, const char* text, LabelAt at = LabelAt::kInside)
{
    return {kTagText, 0, x, y, width, 8, 0, -1, StripSet::kNone, -1, text, at, Scale::kNone, nullptr};
}

template <int N>
constexpr int CountControls(const ControlRow (&rows)[N])
{
    int n = 0;
    for (const ControlRow& r : rows)
        n += r.IsControl() ? 1 : 0;
    return n;
}

// ---- The twelve controls every effect panel shows ------------------------------------------------
inline constexpr ControlRow kCommonRows[] = {
    {Tag("cknb"), 0, 8, 41, kAmtKnobSize, kAmtKnobSize, 127, 1, StripSet::kKnob, -1, "Dry/Wet", LabelAt::kBelow,
     Scale::kLinear, nullptr},
    {Tag("chfd"), 0, 55, 46, 78, 10, 1, 2, StripSet::kFixed, kCmnHFaderTop, "IN", LabelAt::kLeft, Scale::kNone,
     nullptr},
    {Tag("chfd"), 1, 55, 65, 78, 10, 1, 3, StripSet::kFixed, kCmnHFaderTop, "OUT", LabelAt::kLeft, Scale::kNone,
     nullptr},
    {Tag("cled"), 0, 97, 4, 34, kLampSize, 2, 0, StripSet::kLed, -1, "Bypass", LabelAt::kRight, Scale::kNone,
     nullptr},
    {Tag("cvmt"), 0, 55, 41, 78, 1, 1, -1, StripSet::kFixed, kCmnVuMeter, nullptr, LabelAt::kNone, Scale::kNone,
     nullptr},
    {Tag("cvmt"), 1, 55, 42, 78, 1, 1, -1, StripSet::kFixed, kCmnVuMeter, nullptr, LabelAt::kNone, Scale::kNone,
     nullptr},
    {Tag("cvmt"), 2, 55, 60, 78, 1, 1, -1, StripSet::kFixed, kCmnVuMeter, nullptr, LabelAt::kNone, Scale::kNone,
     nullptr},
    {Tag("cvmt"), 3, 55, 61, 78, 1, 1, -1, StripSet::kFixed, kCmnVuMeter, nullptr, LabelAt::kNone, Scale::kNone,
     nullptr},
    {Tag("cedt"), 0, 10, 19, 24, 8, 4, -1, StripSet::kFont, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    {Tag("cedt"), 1, 34, 19, 96, 8, 16, -1, StripSet::kFont, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    {Tag("cedt"), 2, 10, 27, 120, 8, 20, -1, StripSet::kFont, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    {Tag("cswi"), 0, 7, 2, 86, 15, 1, -1, StripSet::kLogo, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
};
static_assert(CountControls(kCommonRows) == 12, "the panel base's twelve standard controls");

// ---- Effect panels --------------------------------------------------------------------------------
inline constexpr ControlRow kFx000Rows[] = {
    Text(150, 36, 220, "No effect selected", LabelAt::kCentre),
};

inline constexpr ControlRow kFx002Rows[] = {
    Knob(0, 154, 43, 35, "Trim"),
    Knob(1, 199, 6, 37, "High", Scale::kBipolar),
    Knob(2, 199, 43, 36, "Low", Scale::kBipolar),
    Knob(3, 248, 43, 34, "Attack"),
    Knob(4, 296, 43, 33, "Sensitivity"),
    AmtKnob(0, 343, 41, 38, "Output"),
    Led(0, 279, 19, 9, 32, nullptr),
    Text(290, 19, 40, "L/R Link"),
    Text(146, 10, 44, "PRE EQ"),
};
static_assert(CountControls(kFx002Rows) == 7, "Dyna Compressor: five knobs, an amount knob, an LED");

inline constexpr ControlRow kFx200Rows[] = {
    Knob(0, 190, 43, 43, "SC Freq"),
    Knob(1, 227, 43, 44, "SC Q"),
    Knob(2, 274, 6, 35, "Threshold"),
    Knob(3, 274, 43, 34, "Ratio"),
    Knob(4, 311, 6, 37, "Attack"),
    Knob(5, 311, 43, 38, "Release"),
    Knob(6, 348, 6, 36, "Knee"),
    Knob(7, 348, 43, 45, "Output"),
    Led(0, 140, 44, 44, 40, "Sidechain"),
    Led(1, 205, 8, 49, 39, "Lookahead"),
    Led(2, 205, 21, 55, 41, "Trig. Monitor"),
    {Tag("swit"), 0, 140, 6, 28, 12, 4, 32, StripSet::kEnvSource, -1, "Source", LabelAt::kBelow, Scale::kNone,
     "L R|R|L|L+R"},
    {Tag("swit"), 1, 170, 6, 28, 12, 2, 33, StripSet::kEnvDetect, -1, "Detect", LabelAt::kBelow, Scale::kNone,
     "Peak|RMS"},
    {Tag("swit"), 2, 153, 57, 34, 12, 4, 42, StripSet::kSidechainType, -1, "SC Filter", LabelAt::kBelow,
     Scale::kNone, "Notch|HP|BP|LP"},
};
static_assert(CountControls(kFx200Rows) == 14, "Compressor: eight knobs, three LEDs, three switches");

inline constexpr ControlRow kFx091Rows[] = {
    Knob(0, 150, 6, 32, "Ratio"),
    Knob(1, 150, 43, 33, "Threshold"),
    Knob(2, 191, 6, 34, "Attack"),
    Knob(3, 191, 43, 35, "Release"),
    Knob(4, 233, 43, 36, "Low", Scale::kBipolar),
    Knob(5, 270, 43, 37, "Mid", Scale::kBipolar),
    Knob(6, 307, 43, 38, "High", Scale::kBipolar),
    AmtKnob(0, 347, 41, 39, "Gain Adj."),
    Text(233, 30, 101, "BAND OFFSET", LabelAt::kCentre),
};
static_assert(CountControls(kFx091Rows) == 8, "Multi Band Limiter: seven knobs and an amount knob");

inline constexpr ControlRow kFx201Rows[] = {
    Knob(0, 174, 43, 32, "Threshold"),
    Knob(1, 248, 43, 33, "Ceiling"),
    Knob(2, 321, 43, 34, "Release"),
};
static_assert(CountControls(kFx201Rows) == 3, "Mastering Limiter: three knobs");

inline constexpr ControlRow kFx006Rows[] = {
    Knob(0, 146, 43, 37, "Low Cut"),
    Knob(1, 220, 43, 36, "Drive"),
    Knob(2, 348, 43, 47, "Direct"),
    AmtKnob(0, 144, 4, 38, "Output"),
    AmtKnob(1, 181, 41, 34, "Wah Range"),
    SlideSwitch(215, 4, 38, 35, "O.Drive|Hi-Gain", StripSet::kSlideSwitchDrive),
    Led(0, 178, 13, 24, 32, "Wah"),
    Led(1, 340, 13, 39, 48, "Cabinet"),
    {Tag("eqgr"), 0, 254, 16, 84, 57, 3, -1, StripSet::kNone, -1, "TONE", LabelAt::kAbove, Scale::kNone, nullptr},
};
static_assert(CountControls(kFx006Rows) == 9, "OverDrive + Wah: three knobs, two amount knobs, a switch, two LEDs, a graph");

inline constexpr ControlRow kFx007Rows[] = {
    Knob(0, 282, 6, 32, "Trim"),
    Knob(1, 282, 43, 35, "Freq"),
    Knob(2, 315, 43, 36, "Q"),
    Knob(3, 348, 43, 37, "Gain", Scale::kBipolar),
    {Tag("slsw"), 0, 313, 13, 24, 9, 2, 33, StripSet::kSlideSwitchType, -1, "Type", LabelAt::kBelow, Scale::kNone,
     "Peak|Shelf"},
    Led(0, 170, 69, 16, -1, "1"),
    Led(1, 198, 69, 16, -1, "2"),
    Led(2, 226, 69, 16, -1, "3"),
    Led(3, 254, 69, 16, -1, "4"),
    {Tag("eqgr"), 0, 147, 9, 125, 55, 4, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    Text(142, 69, 26, "Band"),
};
static_assert(CountControls(kFx007Rows) == 10, "4 Band EQ: four knobs, a switch, four LEDs, a graph");

inline constexpr ControlRow kFx011Rows[] = {
    Knob(0, 152, 43, 37, "Trim"),
    Knob(1, 201, 43, 38, "Low", Scale::kBipolar),
    Knob(2, 201, 6, 39, "High", Scale::kBipolar),
    Knob(3, 299, 6, 34, "Delay L"),
    Knob(4, 299, 43, 35, "Delay R"),
    AmtKnob(0, 248, 41, 32, "Blend"),
    AmtKnob(1, 248, 4, 33, "Emphasis"),
    AmtKnob(2, 346, 41, 36, "Depth"),
    Text(146, 10, 44, "EQ"),
    Text(336, 14, 46, "ENHANCE", LabelAt::kCentre),
};
static_assert(CountControls(kFx011Rows) == 8, "Exciter/Enhancer: five knobs and three amount knobs");

inline constexpr ControlRow kFx014Rows[] = {
    Knob(0, 167, 43, 34, "High Damp"),
    Knob(1, 222, 43, 35, "Resolution"),
    AmtKnob(0, 220, 4, 33, "Rate"),
    AmtKnob(1, 330, 41, 36, "Output"),
    AmtKnob(2, 275, 41, 37, "LFO Freq"),
    AmtKnob(3, 275, 4, 38, "LFO Depth"),
    Led(0, 157, 15, 40, 32, "Pre LPF"),
};
static_assert(CountControls(kFx014Rows) == 7, "Decimator: two knobs, four amount knobs, an LED");

inline constexpr ControlRow kFx013Rows[] = {
    Knob(0, 348, 43, 39, "Top", Scale::kSteps5),
    Knob(1, 301, 43, 40, "Center", Scale::kSteps5),
    Knob(2, 254, 43, 41, "Bottom", Scale::kSteps5),
    Knob(3, 301, 6, 42, "Formant", Scale::kBipolar),
    Knob(4, 348, 6, 43, "Resonance"),
    AmtKnob(0, 252, 4, 33, "Manual"),
    AmtKnob(1, 206, 41, 34, "LFO Rate"),
    SlideSwitch(200, 3, 38, 32, "LFO|Manual"),
    Led(0, 142, 68, 51, 35, "Tempo Sync"),
    Lcd(0, 149, 47, 37, "Base Note"),
};
static_assert(CountControls(kFx013Rows) == 10, "Talking Modulator: five knobs, two amount knobs, a switch, an LED, an LCD");

inline constexpr ControlRow kFx020Rows[] = {
    Knob(0, 150, 43, 34, "Shape", Scale::kBipolar),
    Knob(1, 254, 6, 35, "L-R Phase", Scale::kBipolar),
    Knob(2, 301, 6, 32, "Delay"),
    Knob(3, 301, 43, 41, "Depth"),
    Knob(4, 348, 6, 42, "Feedback", Scale::kBipolar),
    Knob(5, 348, 43, 43, "High Damp"),
    AmtKnob(0, 252, 41, 36, "LFO Rate"),
    SlideSwitch(148, 3, 27, 33, "Sine|Tri"),
    Led(0, 193, 68, 51, 37, "Tempo Sync"),
    Lcd(0, 202, 47, 39, "Base Note"),
};
static_assert(CountControls(kFx020Rows) == 10, "Flanger: six knobs, an amount knob, a switch, an LED, an LCD");

inline constexpr ControlRow kFx023Rows[] = {
    Knob(0, 150, 43, 33, "Shape", Scale::kBipolar),
    Knob(1, 254, 6, 34, "L-R Phase", Scale::kBipolar),
    Knob(2, 301, 6, 40, "Manual"),
    Knob(3, 348, 6, 42, "Resonance"),
    Knob(4, 348, 43, 43, "High Damp"),
    AmtKnob(0, 252, 41, 35, "LFO Rate"),
    AmtKnob(1, 299, 41, 41, "Depth"),
    SlideSwitch(148, 3, 27, 32, "Sine|Tri"),
    Led(0, 193, 68, 51, 36, "Tempo Sync"),
    Lcd(0, 202, 47, 38, "Base Note"),
};
static_assert(CountControls(kFx023Rows) == 10, "Phaser: five knobs, two amount knobs, a switch, an LED, an LCD");

inline constexpr ControlRow kFx999Rows[] = {
    Knob(0, 174, 43, 32, "High Damp"),
    Knob(1, 248, 43, 33, "Stereo"),
    AmtKnob(0, 319, 41, 34, "Intensity"),
};
static_assert(CountControls(kFx999Rows) == 3, "Ensemble: two knobs and an amount knob");

inline constexpr ControlRow kFx018Rows[] = {
    Knob(0, 150, 6, 34, "Depth"),
    Knob(1, 150, 43, 33, "Time"),
    Knob(2, 187, 6, 36, "Pan", Scale::kBipolar),
    Knob(3, 187, 43, 35, "Level"),
    Knob(4, 348, 6, 32, "LFO Rate"),
    AmtKnob(0, 346, 41, 49, "Feedback"),
    Led(0, 228, 70, 24, -1, "1"),
    Led(1, 253, 70, 24, -1, "2"),
    Led(2, 279, 70, 24, -1, "3"),
    Led(3, 305, 70, 24, -1, "4"),
    {Tag("mtap"), 0, 221, 5, 113, 60, 4, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
};
static_assert(CountControls(kFx018Rows) == 11, "Multitap: five knobs, an amount knob, four LEDs, the tap view");

inline constexpr ControlRow kFx044Rows[] = {
    Knob(0, 203, 43, 33, "L Time"),
    Knob(1, 251, 43, 34, "R Time"),
    Knob(2, 343, 6, 37, "High Damp"),
    Knob(3, 298, 6, 38, "Low Damp"),
    Knob(4, 343, 43, 40, "Spread"),
    AmtKnob(0, 201, 4, 35, "L Feedback"),
    AmtKnob(1, 249, 4, 36, "R Feedback"),
    AmtKnob(2, 296, 41, 39, "Input"),
    SlideSwitch(148, 3, 36, 32, "Cross|Stereo"),
    Led(0, 146, 68, 50, 41, "Tempo Sync"),
    Lcd(0, 152, 46, 43, "Base Note"),
};
static_assert(CountControls(kFx044Rows) == 11, "Stereo/Cross Delay: five knobs, three amount knobs, a switch, an LED, an LCD");

inline constexpr ControlRow kFx049Rows[] = {
    Knob(0, 212, 43, 36, "L Level"),
    Knob(1, 244, 43, 39, "C Level"),
    Knob(2, 276, 43, 42, "R Level"),
    Knob(3, 317, 43, 47, "Spread"),
    Knob(4, 352, 6, 44, "High Damp"),
    Knob(5, 352, 43, 45, "Low Damp"),
    AmtKnob(0, 151, 41, 46, "Input"),
    AmtKnob(1, 315, 4, 43, "Feedback"),
    Lcd(0, 211, 8, 34, "L", LabelAt::kAbove),
    Lcd(1, 211, 24, 35, nullptr, LabelAt::kNone),
    Lcd(2, 243, 8, 37, "C", LabelAt::kAbove),
    Lcd(3, 243, 24, 38, nullptr, LabelAt::kNone),
    Lcd(4, 275, 8, 40, "R", LabelAt::kAbove),
    Lcd(5, 275, 24, 41, nullptr, LabelAt::kNone),
    Text(178, 8, 30, "Note"),
    Text(178, 24, 30, "Times"),
};
static_assert(CountControls(kFx049Rows) == 14, "LCR Delay: six knobs, two amount knobs, six LCDs");

inline constexpr ControlRow kFx052Rows[] = {
    Knob(0, 158, 43, 34, "Pre Delay"),
    Knob(1, 158, 6, 35, "PD Thru"),
    Knob(2, 219, 43, 36, "Trim"),
    Knob(3, 280, 6, 38, "High", Scale::kBipolar),
    Knob(4, 280, 43, 37, "Low", Scale::kBipolar),
    Knob(5, 341, 6, 33, "High Damp"),
    Knob(6, 341, 43, 32, "Reverb Time"),
    Text(213, 10, 44, "PRE EQ", LabelAt::kCentre),
};
static_assert(CountControls(kFx052Rows) == 7, "Reverbs: seven knobs");

// ---- Pop-up layers --------------------------------------------------------------------------------
inline constexpr ControlRow kZModRows[] = {
    {Tag("knob"), 0, 36, 40, kKnobSize, kKnobSize, 127, -1, StripSet::kKnob, -1, "Amount", LabelAt::kBelow,
     Scale::kBipolar, nullptr},
    {Tag("clcd"), 0, 7, 17, 78, 8, 13, -1, StripSet::kFont, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    {Tag("butt"), 0, 3, 3, kLampSize, kLampSize, 1, -1, StripSet::kZModClose, -1, nullptr, LabelAt::kNone,
     Scale::kNone, nullptr},
    Text(15, 4, 64, "ZMOD SOURCE", LabelAt::kCentre),
};
static_assert(CountControls(kZModRows) == 3, "ZMod layer: amount knob, source display, close box");

inline constexpr ControlRow kGlobalRows[] = {
    {Tag("btn "), 0, 200, 27, 40, 11, 2, -1, StripSet::kFixed, kGlobalButtonPolarity, nullptr, LabelAt::kNone,
     Scale::kNone, "-|+"},
    {Tag("btn "), 1, 200, 40, 40, 11, 2, -1, StripSet::kFixed, kGlobalButtonPolarity, nullptr, LabelAt::kNone,
     Scale::kNone, "-|+"},
    {Tag("btn "), 2, 200, 53, 40, 11, 2, -1, StripSet::kFixed, kGlobalButtonPolarity, nullptr, LabelAt::kNone,
     Scale::kNone, "-|+"},
    {Tag("btn "), 3, 200, 66, 40, 11, 2, -1, StripSet::kFixed, kGlobalButtonPolarity, nullptr, LabelAt::kNone,
     Scale::kNone, "-|+"},
    {Tag("btn "), 4, 269, 27, 30, 11, 2, -1, StripSet::kFixed, kGlobalButtonEnable, "Control Chg.", LabelAt::kRight,
     Scale::kNone, "On|Off"},
    {Tag("btn "), 5, 269, 40, 30, 11, 2, -1, StripSet::kFixed, kGlobalButtonEnable, "Program Chg.", LabelAt::kRight,
     Scale::kNone, "On|Off"},
    {Tag("btn "), 6, 269, 53, 30, 11, 2, -1, StripSet::kFixed, kGlobalButtonEnable, "Pressure", LabelAt::kRight,
     Scale::kNone, "On|Off"},
    {Tag("btn "), 7, 347, 27, 30, 11, 2, -1, StripSet::kFixed, kGlobalButtonEnable, nullptr, LabelAt::kNone,
     Scale::kNone, "On|Off"},
    {Tag("btn "), 8, 349, 66, 30, 11, 1, -1, StripSet::kFixed, kGlobalButtonClose, nullptr, LabelAt::kNone,
     Scale::kNone, "Close"},
    {Tag("edit"), 0, 40, 28, 120, 8, 20, -1, StripSet::kFixed, kCmnLcdCharGray, "CC1", LabelAt::kLeft,
     Scale::kNone, nullptr},
    {Tag("edit"), 1, 40, 41, 120, 8, 20, -1, StripSet::kFixed, kCmnLcdCharGray, "CC2", LabelAt::kLeft,
     Scale::kNone, nullptr},
    {Tag("edit"), 2, 40, 54, 120, 8, 20, -1, StripSet::kFixed, kCmnLcdCharGray, "CC3", LabelAt::kLeft,
     Scale::kNone, nullptr},
    {Tag("edit"), 3, 40, 67, 120, 8, 20, -1, StripSet::kFixed, kCmnLcdCharGray, "CC4", LabelAt::kLeft,
     Scale::kNone, nullptr},
    Text(8, 3, 150, "GLOBAL SETTINGS"),
    Text(40, 16, 120, "ZMod controller"),
    Text(196, 16, 48, "Polarity", LabelAt::kCentre),
    Text(269, 16, 72, "MIDI receive"),
    Text(340, 16, 44, "Focus", LabelAt::kCentre),
    Text(340, 39, 44, "on click", LabelAt::kCentre),
};
static_assert(CountControls(kGlobalRows) == 13, "global settings: nine buttons and four texts");

inline constexpr ControlRow kProgListRows[] = {
    {Tag("butt"), 0, 152, 68, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonWrite, nullptr, LabelAt::kNone,
     Scale::kNone, "Write"},
    {Tag("butt"), 1, 209, 68, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonFile, nullptr, LabelAt::kNone,
     Scale::kNone, "File"},
    {Tag("butt"), 2, 266, 68, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonOk, nullptr, LabelAt::kNone,
     Scale::kNone, "OK"},
    {Tag("butt"), 3, 323, 68, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonCancel, nullptr, LabelAt::kNone,
     Scale::kNone, "Cancel"},
    {Tag("butt"), 4, 152, 55, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonLoadBank, nullptr, LabelAt::kNone,
     Scale::kNone, "Load Bank"},
    {Tag("butt"), 5, 209, 55, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonSaveBank, nullptr, LabelAt::kNone,
     Scale::kNone, "Save Bank"},
    {Tag("butt"), 6, 266, 55, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonLoadProg, nullptr, LabelAt::kNone,
     Scale::kNone, "Load Prog"},
    {Tag("butt"), 7, 323, 55, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonSaveProg, nullptr, LabelAt::kNone,
     Scale::kNone, "Save Prog"},
    {Tag("butt"), 8, 323, 68, 55, 11, 2, -1, StripSet::kFixed, kProgListButtonClose, nullptr, LabelAt::kNone,
     Scale::kNone, "Close"},
    {Tag("sbar"), 0, 134, 1, 13, 78, 8, -1, StripSet::kFixed, kProgListScrollBarButtons, nullptr, LabelAt::kNone,
     Scale::kNone, nullptr},
    {kTagWindow, 0, 8, 4, 126, 72, 0, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    Text(156, 6, 220, "PROGRAMS"),
    Text(156, 18, 220, "Click a program to select it."),
    Text(156, 28, 220, "Write stores the edit buffer."),
};
static_assert(CountControls(kProgListRows) == 10, "program list: nine buttons and the scroll bar");

// The About layer has no control: its two lines are drawn in code, right-aligned at x 378.
inline constexpr ControlRow kAboutRows[] = {
    {kTagWindow, 0, 140, 25, 242, 23, 0, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
};

// ---- Which rows each background shows ------------------------------------------------------------
struct LayoutRef
{
    const ControlRow* rows;
    int32_t count;
};
template <int N>
constexpr LayoutRef Rows(const ControlRow (&rows)[N])
{
    return {rows, N};
}

struct PanelLayout
{
    int32_t firstBackground;  // the first of its six skin backgrounds, or a single image
    bool hasCommonRows;       // an effect panel: the twelve standard controls too
    LayoutRef own;
};

inline constexpr PanelLayout kPanels[] = {
    {kFx000BackMainLeft, true, Rows(kFx000Rows)},
    {kFx002BackMainLeft, true, Rows(kFx002Rows)},
    {kFx006BackMainLeft, true, Rows(kFx006Rows)},
    {kFx007BackMainLeft, true, Rows(kFx007Rows)},
    {kFx011BackMainLeft, true, Rows(kFx011Rows)},
    {kFx013BackMainLeft, true, Rows(kFx013Rows)},
    {kFx014BackMainLeft, true, Rows(kFx014Rows)},
    {kFx018BackMainLeft, true, Rows(kFx018Rows)},
    {kFx020BackMainLeft, true, Rows(kFx020Rows)},
    {kFx023BackMainLeft, true, Rows(kFx023Rows)},
    {kFx044BackMainLeft, true, Rows(kFx044Rows)},
    {kFx049BackMainLeft, true, Rows(kFx049Rows)},
    {kFx052BackMainLeft, true, Rows(kFx052Rows)},
    {kFx091BackMainLeft, true, Rows(kFx091Rows)},
    {kFx999BackMainLeft, true, Rows(kFx999Rows)},
    {kFx200BackMainLeft, true, Rows(kFx200Rows)},
    {kFx201BackMainLeft, true, Rows(kFx201Rows)},
    {kZModBackMainLeft, false, Rows(kZModRows)},
    {kZModNoAmtBackMainLeft, false, Rows(kZModRows)},  // drawn without the amount knob
    {kGlobalBack, false, Rows(kGlobalRows)},
    {kProgListBack, false, Rows(kProgListRows)},
    {kCmnAbout, false, Rows(kAboutRows)},
};

// The panel or layer whose background an image is, or null.
constexpr const PanelLayout* PanelOfBackground(int32_t id)
{
    for (const PanelLayout& p : kPanels)
    {
        const bool group = p.hasCommonRows || p.firstBackground == kZModBackMainLeft ||
                           p.firstBackground == kZModNoAmtBackMainLeft;
        if (id == p.firstBackground || (group && id > p.firstBackground && id < p.firstBackground + kNumSkins))
            return &p;
    }
    return nullptr;
}

}  // namespace nuvq::skins
