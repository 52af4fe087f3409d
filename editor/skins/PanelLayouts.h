#pragma once
// Where every control of every effect panel and pop-up layer sits, what it moves (by the
// parameter's index name) and what is printed beside it. The panels build their controls from
// these rows and the artwork generator draws each background from the same rows, so a control
// and its picture cannot disagree.
// Portable: no Windows header.

#include "dsp/EffectParams.h"
#include "dsp/effects/CFx002Dsp.h"
#include "dsp/effects/CFx006Dsp.h"
#include "dsp/effects/CFx007Dsp.h"
#include "dsp/effects/CFx011Dsp.h"
#include "dsp/effects/CFx013Dsp.h"
#include "dsp/effects/CFx014Dsp.h"
#include "dsp/effects/CFx018Dsp.h"
#include "dsp/effects/CFx020Dsp.h"
#include "dsp/effects/CFx023Dsp.h"
#include "dsp/effects/CFx044Dsp.h"
#include "dsp/effects/CFx049Dsp.h"
#include "dsp/effects/CFx091Dsp.h"
#include "dsp/effects/CFx200Dsp.h"
#include "dsp/effects/CFx201Dsp.h"
#include "dsp/effects/CFx999Dsp.h"
#include "dsp/effects/CFxReverbDsp.h"
#include "editor/skins/BitmapIds.h"

#include <cstdint>

namespace nuvq::skins
{

// A control's kind as four characters, the first in the top byte ('knob', 'led ', ...).
constexpr int kTagChars = 4;
constexpr int kTagCharBits = 8;                               // one character of a tag
constexpr int kTagTopShift = (kTagChars - 1) * kTagCharBits;  // the first character's place in the tag
using TagText = char[kTagChars + 1];                          // the four characters and their NUL

constexpr uint32_t Tag(const TagText& s)
{
    uint32_t tag = 0;
    for (int i = 0; i < kTagChars; ++i)
        tag = (tag << kTagCharBits) | static_cast<uint8_t>(s[i]);
    return tag;
}

// A tag's four characters again, terminated: what a trace prints of a kind or an effect code.
struct TagName
{
    TagText text;
};
constexpr TagName NameOfTag(uint32_t tag)
{
    TagName name{};
    for (int i = 0; i < kTagChars; ++i)
        name.text[i] = static_cast<char>(tag >> (kTagTopShift - i * kTagCharBits));
    return name;
}

// The kinds of row, each named once here: every row and every comparison takes these names, so a
// misspelt kind does not compile. The factory builds one control class per kind.
// The effect panels' own controls.
constexpr uint32_t kTagKnob = Tag("knob");
constexpr uint32_t kTagAmtKnob = Tag("akno");
constexpr uint32_t kTagLed = Tag("led ");
constexpr uint32_t kTagSwitch = Tag("swit");  // a push switch stepping its row's states
constexpr uint32_t kTagSlideSwitch = Tag("slsw");
constexpr uint32_t kTagLcd = Tag("lcd ");
constexpr uint32_t kTagEqGraph = Tag("eqgr");
constexpr uint32_t kTagTapView = Tag("mtap");
// The twelve standard controls every effect panel shows: kinds of their own, so that a panel's
// own knob 0 is never taken for the Dry/Wet knob.
constexpr uint32_t kTagDryWet = Tag("cknb");
constexpr uint32_t kTagGainFader = Tag("chfd");
constexpr uint32_t kTagBypass = Tag("cled");
constexpr uint32_t kTagMeter = Tag("cvmt");
constexpr uint32_t kTagProgramText = Tag("cedt");
constexpr uint32_t kTagLogo = Tag("cswi");
// The pop-up layers' controls: the ZMod source display, the push buttons of the ZMod close box and
// the program list, the global settings' buttons, texts and the program list's scroll bar.
constexpr uint32_t kTagSourceLcd = Tag("clcd");
constexpr uint32_t kTagButton = Tag("butt");
constexpr uint32_t kTagSettingsButton = Tag("btn ");
constexpr uint32_t kTagEditText = Tag("edit");
constexpr uint32_t kTagScrollBar = Tag("sbar");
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
    {kCmnSwitchTolmLogoMainLeft, kCmnSwitchTolmLogoMainRight, kCmnSwitchTolmLogoZr77Left, kCmnSwitchTolmLogoZr77Right,
        kCmnSwitchTolmLogoVndx4Left, kCmnSwitchTolmLogoVndx4Right},
    // The right-hand skins show the left-hand switch pictures.
    {kFx200EnvSrcMainLeft, kFx200EnvSrcMainLeft, kFx200EnvSrcZr77Left, kFx200EnvSrcZr77Left, kFx200EnvSrcVndx4Left,
        kFx200EnvSrcVndx4Left},
    {kFx200EnvDetMainLeft, kFx200EnvDetMainLeft, kFx200EnvDetZr77Left, kFx200EnvDetZr77Left, kFx200EnvDetVndx4Left,
        kFx200EnvDetVndx4Left},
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
    kBelow,   // centred under the control
    kAbove,   // centred over it
    kRight,   // inside the control's rectangle, right of its lamp (LEDs and slide switches)
    kLeft,    // right-aligned, ending left of the control
    kInside,  // a text row: left-aligned in its box
    kCentre,  // a text row: centred in its box
};

// The marks printed around a knob.
enum class Scale : uint8_t
{
    kNone,
    kLinear,   // eleven ticks, the ends longer
    kBipolar,  // eleven ticks, the centre longer
    kSteps5,   // five detents
};

// Which position of a two-position slide switch turns its parameter on: the lower one (position
// 0) on most panels, the upper one where the positions count the parameter's own steps.
enum class SwitchOn : uint8_t
{
    kLower,
    kUpper,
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
    int16_t bitmap;     // the image when strip is kFixed
    const char* label;  // printed on the background
    LabelAt labelAt;
    Scale scale;
    const char* states;  // state or position words, '|' between them, the highest or upper first; or null
    SwitchOn switchOn = SwitchOn::kLower;  // slide switches: the position that turns the parameter on

    constexpr bool IsControl() const { return kind != kTagText && kind != kTagWindow; }

    // Named construction: Row(kTagKnob, 0).At(x, y).Size(w, h).Frames(n).Moves(param)...
    constexpr ControlRow At(int16_t left, int16_t top) const
    {
        ControlRow r = *this;
        r.x = left;
        r.y = top;
        return r;
    }
    constexpr ControlRow Size(int16_t w, int16_t h) const
    {
        ControlRow r = *this;
        r.width = w;
        r.height = h;
        return r;
    }
    constexpr ControlRow Label(const char* text, LabelAt at) const
    {
        ControlRow r = *this;
        r.label = text;
        r.labelAt = at;
        return r;
    }
    constexpr ControlRow Image(int16_t id) const
    {
        ControlRow r = Strip(StripSet::kFixed);
        r.bitmap = id;
        return r;
    }
    constexpr ControlRow Frames(int16_t n) const
    {
        ControlRow r = *this;
        r.frames = n;
        return r;
    }
    constexpr ControlRow Moves(int32_t p) const
    {
        ControlRow r = *this;
        r.param = static_cast<int8_t>(p);
        return r;
    }
    constexpr ControlRow Strip(StripSet set) const
    {
        ControlRow r = *this;
        r.strip = set;
        return r;
    }
    constexpr ControlRow Scaled(Scale marks) const
    {
        ControlRow r = *this;
        r.scale = marks;
        return r;
    }
    constexpr ControlRow States(const char* words) const
    {
        ControlRow r = *this;
        r.states = words;
        return r;
    }
};

// A row of a kind and index with nothing else set: no parameter, picture, label or marks.
constexpr ControlRow Row(uint32_t kind, int8_t index)
{
    return {kind, index, 0, 0, 0, 0, 0, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr};
}

// Knob pictures are 27 x 27; an amount knob adds its arc width (2) around and its margin (2) above
// and below.
constexpr int16_t kKnobSize = 27;
constexpr int16_t kAmtKnobSize = kKnobSize + 4;
constexpr int16_t kLampSize = 9;
constexpr int16_t kKnobFrames = 127;  // one per step of a knob's turn

// The LCD font draws 6 x 8 characters; a value LCD shows four of them, one per frame. The white
// font of the pop-ups' lines is a pixel taller.
constexpr int16_t kFontCharWidth = 6;
constexpr int16_t kFontCharHeight = 8;
constexpr int16_t kWhiteFontCharHeight = 9;
constexpr int16_t kLcdChars = 4;

constexpr ControlRow Knob(
    int8_t index, int16_t x, int16_t y, int8_t param, const char* label, Scale scale = Scale::kLinear)
{
    return {kTagKnob, index, x, y, kKnobSize, kKnobSize, kKnobFrames, param, StripSet::kKnob, -1, label,
        LabelAt::kBelow, scale, nullptr};
}
constexpr ControlRow AmtKnob(
    int8_t index, int16_t x, int16_t y, int8_t param, const char* label, Scale scale = Scale::kLinear)
{
    return {kTagAmtKnob, index, x, y, kAmtKnobSize, kAmtKnobSize, kKnobFrames, param, StripSet::kKnob, -1, label,
        LabelAt::kBelow, scale, nullptr};
}
constexpr ControlRow Led(int8_t index, int16_t x, int16_t y, int16_t width, int8_t param, const char* label)
{
    return {kTagLed, index, x, y, width, kLampSize, 2, param, StripSet::kLed, -1, label,
        width > kLampSize ? LabelAt::kRight : LabelAt::kBelow, Scale::kNone, nullptr};
}
constexpr ControlRow SlideSwitch(int16_t x, int16_t y, int16_t width, int8_t param, const char* states,
    StripSet strip = StripSet::kSlideSwitch, SwitchOn on = SwitchOn::kLower)
{
    return {kTagSlideSwitch, 0, x, y, width, 2 * kLampSize, 2, param, strip, -1, nullptr, LabelAt::kRight, Scale::kNone,
        states, on};
}
constexpr ControlRow Lcd(
    int8_t index, int16_t x, int16_t y, int8_t param, const char* label, LabelAt at = LabelAt::kAbove)
{
    return {kTagLcd, index, x, y, kLcdChars * kFontCharWidth, kFontCharHeight, kLcdChars, param, StripSet::kFont, -1,
        label, at, Scale::kNone, nullptr};
}
constexpr ControlRow Text(int16_t x, int16_t y, int16_t width, const char* text, LabelAt at = LabelAt::kInside)
{
    return {kTagText, 0, x, y, width, kFontCharHeight, 0, -1, StripSet::kNone, -1, text, at, Scale::kNone, nullptr};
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
// The three program texts, by their rows' index: the program's number, its name (edited in place)
// and the effect's name. A parameter's help borrows all three while it shows.
enum ProgramText : int8_t
{
    kProgramNumberText,
    kProgramNameText,
    kEffectNameText,
};
constexpr int kNumProgramTexts = kEffectNameText + 1;
inline constexpr ProgramText kProgramTexts[kNumProgramTexts] = {kProgramNumberText, kProgramNameText, kEffectNameText};

inline constexpr ControlRow kCommonRows[] = {
    Row(kTagDryWet, 0)
        .At(8, 41)
        .Size(kAmtKnobSize, kAmtKnobSize)
        .Frames(kKnobFrames)
        .Moves(kParamDryWet)
        .Strip(StripSet::kKnob)
        .Label("Dry/Wet", LabelAt::kBelow)
        .Scaled(Scale::kLinear),
    Row(kTagGainFader, 0)
        .At(55, 46)
        .Size(78, 10)
        .Frames(1)
        .Moves(kParamInputGain)
        .Image(kCmnHFaderTop)
        .Label("IN", LabelAt::kLeft),
    Row(kTagGainFader, 1)
        .At(55, 65)
        .Size(78, 10)
        .Frames(1)
        .Moves(kParamOutputGain)
        .Image(kCmnHFaderTop)
        .Label("OUT", LabelAt::kLeft),
    Row(kTagBypass, 0)
        .At(97, 4)
        .Size(34, kLampSize)
        .Frames(2)
        .Moves(kParamBypass)
        .Strip(StripSet::kLed)
        .Label("Bypass", LabelAt::kRight),
    Row(kTagMeter, 0).At(55, 41).Size(78, 1).Frames(1).Image(kCmnVuMeter),
    Row(kTagMeter, 1).At(55, 42).Size(78, 1).Frames(1).Image(kCmnVuMeter),
    Row(kTagMeter, 2).At(55, 60).Size(78, 1).Frames(1).Image(kCmnVuMeter),
    Row(kTagMeter, 3).At(55, 61).Size(78, 1).Frames(1).Image(kCmnVuMeter),
    Row(kTagProgramText, kProgramNumberText).At(10, 19).Size(24, 8).Frames(4).Strip(StripSet::kFont),
    Row(kTagProgramText, kProgramNameText).At(34, 19).Size(96, 8).Frames(16).Strip(StripSet::kFont),
    Row(kTagProgramText, kEffectNameText).At(10, 27).Size(120, 8).Frames(20).Strip(StripSet::kFont),
    Row(kTagLogo, 0).At(7, 2).Size(86, 15).Frames(1).Strip(StripSet::kLogo),
};
constexpr int kNumStandardControls = 12;
static_assert(CountControls(kCommonRows) == kNumStandardControls, "the panel base's twelve standard controls");

// ---- Effect panels --------------------------------------------------------------------------------
inline constexpr ControlRow kFx000Rows[] = {
    Text(150, 36, 220, "No effect selected", LabelAt::kCentre),
};

inline constexpr ControlRow kFx002Rows[] = {
    Knob(0, 154, 43, CFx002Dsp::kTrim, "Trim"),
    Knob(1, 199, 6, CFx002Dsp::kHighGain, "High", Scale::kBipolar),
    Knob(2, 199, 43, CFx002Dsp::kLowGain, "Low", Scale::kBipolar),
    Knob(3, 248, 43, CFx002Dsp::kAttack, "Attack"),
    Knob(4, 296, 43, CFx002Dsp::kSensitivity, "Sensitivity"),
    AmtKnob(0, 343, 41, CFx002Dsp::kOutputLevel, "Output"),
    Led(0, 279, 19, 9, CFx002Dsp::kLink, nullptr),
    Text(290, 19, 40, "L/R Link"),
    Text(146, 10, 44, "PRE EQ"),
};

inline constexpr ControlRow kFx200Rows[] = {
    Knob(0, 190, 43, CFx200Dsp::kSidechainFreq, "SC Freq"),
    Knob(1, 227, 43, CFx200Dsp::kSidechainQ, "SC Q"),
    Knob(2, 274, 6, CFx200Dsp::kThreshold, "Threshold"),
    Knob(3, 274, 43, CFx200Dsp::kRatio, "Ratio"),
    Knob(4, 311, 6, CFx200Dsp::kAttack, "Attack"),
    Knob(5, 311, 43, CFx200Dsp::kRelease, "Release"),
    Knob(6, 348, 6, CFx200Dsp::kKneeWidth, "Knee"),
    Knob(7, 348, 43, CFx200Dsp::kOutputGain, "Output"),
    Led(0, 140, 44, 44, CFx200Dsp::kSidechain, "Sidechain"),
    Led(1, 205, 8, 49, CFx200Dsp::kLookahead, "Lookahead"),
    Led(2, 205, 21, 55, CFx200Dsp::kTriggerMonitor, "Trig. Monitor"),
    Row(kTagSwitch, 0)
        .At(140, 6)
        .Size(28, 12)
        .Frames(4)
        .Moves(CFx200Dsp::kEnvelopeSource)
        .Strip(StripSet::kEnvSource)
        .Label("Source", LabelAt::kBelow)
        .States("L R|R|L|L+R"),
    Row(kTagSwitch, 1)
        .At(170, 6)
        .Size(28, 12)
        .Frames(2)
        .Moves(CFx200Dsp::kEnvelopeDetect)
        .Strip(StripSet::kEnvDetect)
        .Label("Detect", LabelAt::kBelow)
        .States("Peak|RMS"),
    Row(kTagSwitch, 2)
        .At(153, 57)
        .Size(34, 12)
        .Frames(4)
        .Moves(CFx200Dsp::kSidechainType)
        .Strip(StripSet::kSidechainType)
        .Label("SC Filter", LabelAt::kBelow)
        .States("Notch|HP|BP|LP"),
};

inline constexpr ControlRow kFx091Rows[] = {
    Knob(0, 150, 6, CFx091Dsp::kRatio, "Ratio"),
    Knob(1, 150, 43, CFx091Dsp::kThreshold, "Threshold"),
    Knob(2, 191, 6, CFx091Dsp::kAttack, "Attack"),
    Knob(3, 191, 43, CFx091Dsp::kRelease, "Release"),
    Knob(4, 233, 43, CFx091Dsp::kLowOffset, "Low", Scale::kBipolar),
    Knob(5, 270, 43, CFx091Dsp::kMidOffset, "Mid", Scale::kBipolar),
    Knob(6, 307, 43, CFx091Dsp::kHighOffset, "High", Scale::kBipolar),
    AmtKnob(0, 347, 41, CFx091Dsp::kGainAdjust, "Gain Adj."),
    Text(233, 30, 101, "BAND OFFSET", LabelAt::kCentre),
};

inline constexpr ControlRow kFx201Rows[] = {
    Knob(0, 174, 43, CFx201Dsp::kThreshold, "Threshold"),
    Knob(1, 248, 43, CFx201Dsp::kCeiling, "Ceiling"),
    Knob(2, 321, 43, CFx201Dsp::kRelease, "Release"),
};

inline constexpr ControlRow kFx006Rows[] = {
    Knob(0, 146, 43, CFx006Dsp::kPreLowCut, "Low Cut"),
    Knob(1, 220, 43, CFx006Dsp::kDrive, "Drive"),
    Knob(2, 348, 43, CFx006Dsp::kDirectMix, "Direct"),
    AmtKnob(0, 144, 4, CFx006Dsp::kOutputLevel, "Output"),
    AmtKnob(1, 181, 41, CFx006Dsp::kSweepRange, "Wah Range"),
    SlideSwitch(215, 4, 38, CFx006Dsp::kDriveMode, "O.Drive|Hi-Gain", StripSet::kSlideSwitchDrive),
    Led(0, 178, 13, 24, CFx006Dsp::kWah, "Wah"),
    Led(1, 340, 13, 39, CFx006Dsp::kCabinet, "Cabinet"),
    Row(kTagEqGraph, 0).At(254, 16).Size(84, 57).Frames(3).Label("TONE", LabelAt::kAbove),
};

inline constexpr ControlRow kFx007Rows[] = {
    Knob(0, 282, 6, CFx007Dsp::kTrim, "Trim"),
    Knob(1, 282, 43, CFx007Dsp::kBand1Freq, "Freq"),
    Knob(2, 315, 43, CFx007Dsp::kBand1Q, "Q"),
    Knob(3, 348, 43, CFx007Dsp::kBand1Gain, "Gain", Scale::kBipolar),
    Row(kTagSlideSwitch, 0)
        .At(313, 13)
        .Size(24, 9)
        .Frames(2)
        .Moves(CFx007Dsp::kBand1Type)
        .Strip(StripSet::kSlideSwitchType)
        .Label("Type", LabelAt::kBelow)
        .States("Peak|Shelf"),
    Led(0, 170, 69, 16, -1, "1"),
    Led(1, 198, 69, 16, -1, "2"),
    Led(2, 226, 69, 16, -1, "3"),
    Led(3, 254, 69, 16, -1, "4"),
    Row(kTagEqGraph, 0).At(147, 9).Size(125, 55).Frames(4),
    Text(142, 69, 26, "Band"),
};

inline constexpr ControlRow kFx011Rows[] = {
    Knob(0, 152, 43, CFx011Dsp::kTrim, "Trim"),
    Knob(1, 201, 43, CFx011Dsp::kLowGain, "Low", Scale::kBipolar),
    Knob(2, 201, 6, CFx011Dsp::kHighGain, "High", Scale::kBipolar),
    Knob(3, 299, 6, CFx011Dsp::kDelayLeft, "Delay L"),
    Knob(4, 299, 43, CFx011Dsp::kDelayRight, "Delay R"),
    AmtKnob(0, 248, 41, CFx011Dsp::kBlend, "Blend"),
    AmtKnob(1, 248, 4, CFx011Dsp::kPoint, "Emphasis"),
    AmtKnob(2, 346, 41, CFx011Dsp::kDepth, "Depth"),
    Text(146, 10, 44, "EQ"),
    Text(336, 14, 46, "ENHANCE", LabelAt::kCentre),
};

inline constexpr ControlRow kFx014Rows[] = {
    Knob(0, 167, 43, CFx014Dsp::kHighDamp, "High Damp"),
    Knob(1, 222, 43, CFx014Dsp::kResolution, "Resolution"),
    AmtKnob(0, 220, 4, CFx014Dsp::kSampleRate, "Rate"),
    AmtKnob(1, 330, 41, CFx014Dsp::kOutputLevel, "Output"),
    AmtKnob(2, 275, 41, CFx014Dsp::kLfoFreq, "LFO Freq"),
    AmtKnob(3, 275, 4, CFx014Dsp::kLfoDepth, "LFO Depth"),
    Led(0, 157, 15, 40, CFx014Dsp::kPreLpf, "Pre LPF"),
};

inline constexpr ControlRow kFx013Rows[] = {
    Knob(0, 348, 43, CFx013Dsp::kVoiceTop, "Top", Scale::kSteps5),
    Knob(1, 301, 43, CFx013Dsp::kVoiceCenter, "Center", Scale::kSteps5),
    Knob(2, 254, 43, CFx013Dsp::kVoiceBottom, "Bottom", Scale::kSteps5),
    Knob(3, 301, 6, CFx013Dsp::kFormantShift, "Formant", Scale::kBipolar),
    Knob(4, 348, 6, CFx013Dsp::kResonance, "Resonance"),
    AmtKnob(0, 252, 4, CFx013Dsp::kManualVoice, "Manual"),
    AmtKnob(1, 206, 41, CFx013Dsp::kLfoFreq, "LFO Rate"),
    // The positions are the sweep mode's own steps: the upper one is LFO (1).
    SlideSwitch(200, 3, 38, CFx013Dsp::kSweepMode, "LFO|Manual", StripSet::kSlideSwitch, SwitchOn::kUpper),
    Led(0, 142, 68, 51, CFx013Dsp::kTempoSync, "Tempo Sync"),
    Lcd(0, 149, 47, CFx013Dsp::kBaseNote, "Base Note"),
};

inline constexpr ControlRow kFx020Rows[] = {
    Knob(0, 150, 43, CFx020Dsp::kLfoShape, "Shape", Scale::kBipolar),
    Knob(1, 254, 6, CFx020Dsp::kLfoPhase, "L-R Phase", Scale::kBipolar),
    Knob(2, 301, 6, CFx020Dsp::kDelayTime, "Delay"),
    Knob(3, 301, 43, CFx020Dsp::kDepth, "Depth"),
    Knob(4, 348, 6, CFx020Dsp::kFeedback, "Feedback", Scale::kBipolar),
    Knob(5, 348, 43, CFx020Dsp::kHighDamp, "High Damp"),
    AmtKnob(0, 252, 41, CFx020Dsp::kLfoFreq, "LFO Rate"),
    SlideSwitch(148, 3, 27, CFx020Dsp::kLfoWaveform, "Tri|Sine"),
    Led(0, 193, 68, 51, CFx020Dsp::kTempoSync, "Tempo Sync"),
    Lcd(0, 202, 47, CFx020Dsp::kBaseNote, "Base Note"),
};

inline constexpr ControlRow kFx023Rows[] = {
    Knob(0, 150, 43, CFx023Dsp::kLfoShape, "Shape", Scale::kBipolar),
    Knob(1, 254, 6, CFx023Dsp::kLfoPhase, "L-R Phase", Scale::kBipolar),
    Knob(2, 301, 6, CFx023Dsp::kManual, "Manual"),
    Knob(3, 348, 6, CFx023Dsp::kResonance, "Resonance", Scale::kBipolar),
    Knob(4, 348, 43, CFx023Dsp::kHighDamp, "High Damp"),
    AmtKnob(0, 252, 41, CFx023Dsp::kLfoFreq, "LFO Rate"),
    AmtKnob(1, 299, 41, CFx023Dsp::kDepth, "Depth"),
    SlideSwitch(148, 3, 27, CFx023Dsp::kLfoWaveform, "Tri|Sine"),
    Led(0, 193, 68, 51, CFx023Dsp::kTempoSync, "Tempo Sync"),
    Lcd(0, 202, 47, CFx023Dsp::kBaseNote, "Base Note"),
};

inline constexpr ControlRow kFx999Rows[] = {
    Knob(0, 174, 43, CFx999Dsp::kHighDamp, "High Damp"),
    Knob(1, 248, 43, CFx999Dsp::kStereo, "Stereo"),
    AmtKnob(0, 319, 41, CFx999Dsp::kIntensity, "Intensity"),
};

inline constexpr ControlRow kFx018Rows[] = {
    Knob(0, 150, 6, CFx018Dsp::kTap1Depth, "Depth"),
    Knob(1, 150, 43, CFx018Dsp::kTap1DelayTime, "Time"),
    Knob(2, 187, 6, CFx018Dsp::kTap1Pan, "Pan", Scale::kBipolar),
    Knob(3, 187, 43, CFx018Dsp::kTap1Level, "Level"),
    Knob(4, 348, 6, CFx018Dsp::kLfoFreq, "LFO Rate"),
    AmtKnob(0, 346, 41, CFx018Dsp::kFeedback, "Feedback"),
    Led(0, 228, 70, 24, -1, "1"),
    Led(1, 253, 70, 24, -1, "2"),
    Led(2, 279, 70, 24, -1, "3"),
    Led(3, 305, 70, 24, -1, "4"),
    Row(kTagTapView, 0).At(221, 5).Size(113, 60).Frames(4),
};

inline constexpr ControlRow kFx044Rows[] = {
    Knob(0, 203, 43, CFx044Dsp::kLeftDelayTime, "L Time"),
    Knob(1, 251, 43, CFx044Dsp::kRightDelayTime, "R Time"),
    Knob(2, 343, 6, CFx044Dsp::kHighDamp, "High Damp"),
    Knob(3, 298, 6, CFx044Dsp::kLowDamp, "Low Damp"),
    Knob(4, 343, 43, CFx044Dsp::kSpread, "Spread", Scale::kBipolar),
    AmtKnob(0, 201, 4, CFx044Dsp::kLeftFeedback, "L Feedback"),
    AmtKnob(1, 249, 4, CFx044Dsp::kRightFeedback, "R Feedback"),
    AmtKnob(2, 296, 41, CFx044Dsp::kInputTrim, "Input"),
    SlideSwitch(148, 3, 36, CFx044Dsp::kMode, "Stereo|Cross"),
    Led(0, 146, 68, 50, CFx044Dsp::kTempoSync, "Tempo Sync"),
    Lcd(0, 152, 46, CFx044Dsp::kBaseNote, "Base Note"),
};

inline constexpr ControlRow kFx049Rows[] = {
    Knob(0, 212, 43, CFx049Dsp::kLeftLevel, "L Level"),
    Knob(1, 244, 43, CFx049Dsp::kLeftLevel + CFx049Dsp::kTapRows, "C Level"),
    Knob(2, 276, 43, CFx049Dsp::kRightLevel, "R Level"),
    Knob(3, 317, 43, CFx049Dsp::kSpread, "Spread"),
    Knob(4, 352, 6, CFx049Dsp::kHighDamp, "Hi Damp"),
    Knob(5, 352, 43, CFx049Dsp::kLowDamp, "Lo Damp"),
    AmtKnob(0, 151, 41, CFx049Dsp::kInputTrim, "Input"),
    AmtKnob(1, 315, 4, CFx049Dsp::kFeedback, "Feedback"),
    Lcd(0, 211, 8, CFx049Dsp::kLeftNote, "L", LabelAt::kAbove),
    Lcd(1, 211, 24, CFx049Dsp::kLeftTimes, nullptr, LabelAt::kNone),
    Lcd(2, 243, 8, CFx049Dsp::kLeftNote + CFx049Dsp::kTapRows, "C", LabelAt::kAbove),
    Lcd(3, 243, 24, CFx049Dsp::kLeftTimes + CFx049Dsp::kTapRows, nullptr, LabelAt::kNone),
    Lcd(4, 275, 8, CFx049Dsp::kLeftNote + 2 * CFx049Dsp::kTapRows, "R", LabelAt::kAbove),
    Lcd(5, 275, 24, CFx049Dsp::kLeftTimes + 2 * CFx049Dsp::kTapRows, nullptr, LabelAt::kNone),
    Text(178, 8, 30, "Note"),
    Text(178, 24, 30, "Times"),
};

inline constexpr ControlRow kFx052Rows[] = {
    Knob(0, 158, 43, CFxReverbDsp::kPreDelay, "Pre Delay"),
    Knob(1, 158, 6, CFxReverbDsp::kPreDelayThru, "PD Thru"),
    Knob(2, 219, 43, CFxReverbDsp::kTrim, "Trim"),
    Knob(3, 280, 6, CFxReverbDsp::kHighGain, "High", Scale::kBipolar),
    Knob(4, 280, 43, CFxReverbDsp::kLowGain, "Low", Scale::kBipolar),
    Knob(5, 341, 6, CFxReverbDsp::kHighDamp, "High Damp"),
    Knob(6, 341, 43, CFxReverbDsp::kReverbTime, "Reverb Time"),
    Text(213, 10, 44, "PRE EQ", LabelAt::kCentre),
};

// ---- Pop-up layers --------------------------------------------------------------------------------
inline constexpr ControlRow kZModRows[] = {
    Row(kTagKnob, 0)
        .At(36, 40)
        .Size(kKnobSize, kKnobSize)
        .Frames(127)
        .Strip(StripSet::kKnob)
        .Label("Amount", LabelAt::kBelow)
        .Scaled(Scale::kBipolar),
    Row(kTagSourceLcd, 0).At(7, 17).Size(78, 8).Frames(13).Strip(StripSet::kFont),
    Row(kTagButton, 0).At(3, 3).Size(kLampSize, kLampSize).Frames(1).Strip(StripSet::kZModClose),
    Text(15, 4, 64, "ZMOD SOURCE", LabelAt::kCentre),
};

inline constexpr ControlRow kGlobalRows[] = {
    Row(kTagSettingsButton, 0).At(200, 27).Size(40, 11).Frames(2).Image(kGlobalButtonPolarity).States("-|+"),
    Row(kTagSettingsButton, 1).At(200, 40).Size(40, 11).Frames(2).Image(kGlobalButtonPolarity).States("-|+"),
    Row(kTagSettingsButton, 2).At(200, 53).Size(40, 11).Frames(2).Image(kGlobalButtonPolarity).States("-|+"),
    Row(kTagSettingsButton, 3).At(200, 66).Size(40, 11).Frames(2).Image(kGlobalButtonPolarity).States("-|+"),
    Row(kTagSettingsButton, 4)
        .At(269, 27)
        .Size(30, 11)
        .Frames(2)
        .Image(kGlobalButtonEnable)
        .Label("Control Chg.", LabelAt::kRight)
        .States("On|Off"),
    Row(kTagSettingsButton, 5)
        .At(269, 40)
        .Size(30, 11)
        .Frames(2)
        .Image(kGlobalButtonEnable)
        .Label("Program Chg.", LabelAt::kRight)
        .States("On|Off"),
    Row(kTagSettingsButton, 6)
        .At(269, 53)
        .Size(30, 11)
        .Frames(2)
        .Image(kGlobalButtonEnable)
        .Label("Pressure", LabelAt::kRight)
        .States("On|Off"),
    Row(kTagSettingsButton, 7).At(347, 27).Size(30, 11).Frames(2).Image(kGlobalButtonEnable).States("On|Off"),
    Row(kTagSettingsButton, 8).At(349, 66).Size(30, 11).Frames(1).Image(kGlobalButtonClose).States("Close"),
    Row(kTagEditText, 0).At(40, 28).Size(120, 8).Frames(20).Image(kCmnLcdCharGray).Label("CC1", LabelAt::kLeft),
    Row(kTagEditText, 1).At(40, 41).Size(120, 8).Frames(20).Image(kCmnLcdCharGray).Label("CC2", LabelAt::kLeft),
    Row(kTagEditText, 2).At(40, 54).Size(120, 8).Frames(20).Image(kCmnLcdCharGray).Label("CC3", LabelAt::kLeft),
    Row(kTagEditText, 3).At(40, 67).Size(120, 8).Frames(20).Image(kCmnLcdCharGray).Label("CC4", LabelAt::kLeft),
    Text(8, 3, 150, "GLOBAL SETTINGS"),
    Text(40, 16, 120, "ZMod controller"),
    Text(196, 16, 48, "Polarity", LabelAt::kCentre),
    Text(269, 16, 72, "MIDI receive"),
    // Both words above their switch: under it, "on click" would read on with the label beside
    // the switch to its left.
    Text(340, 8, 44, "Focus", LabelAt::kCentre),
    Text(340, 16, 44, "on click", LabelAt::kCentre),
};

inline constexpr ControlRow kProgListRows[] = {
    Row(kTagButton, 0).At(152, 68).Size(55, 11).Frames(2).Image(kProgListButtonWrite).States("Write"),
    Row(kTagButton, 1).At(209, 68).Size(55, 11).Frames(2).Image(kProgListButtonFile).States("File"),
    Row(kTagButton, 2).At(266, 68).Size(55, 11).Frames(2).Image(kProgListButtonOk).States("OK"),
    Row(kTagButton, 3).At(323, 68).Size(55, 11).Frames(2).Image(kProgListButtonCancel).States("Cancel"),
    Row(kTagButton, 4).At(152, 55).Size(55, 11).Frames(2).Image(kProgListButtonLoadBank).States("Load Bank"),
    Row(kTagButton, 5).At(209, 55).Size(55, 11).Frames(2).Image(kProgListButtonSaveBank).States("Save Bank"),
    Row(kTagButton, 6).At(266, 55).Size(55, 11).Frames(2).Image(kProgListButtonLoadProg).States("Load Prog"),
    Row(kTagButton, 7).At(323, 55).Size(55, 11).Frames(2).Image(kProgListButtonSaveProg).States("Save Prog"),
    Row(kTagButton, 8).At(323, 68).Size(55, 11).Frames(2).Image(kProgListButtonClose).States("Close"),
    Row(kTagScrollBar, 0).At(134, 1).Size(13, 78).Frames(8).Image(kProgListScrollBarButtons),
    // The list's window holds its eight rows of 9 pixels from y 5, the last one down to y 76.
    {kTagWindow, 0, 8, 4, 126, 73, 0, -1, StripSet::kNone, -1, nullptr, LabelAt::kNone, Scale::kNone, nullptr},
    Text(156, 6, 220, "PROGRAMS"),
};
// The program list's two lines of help under its title, by mode (browse, write, file). The list
// draws them in the display font: one printed background cannot say what each mode does.
inline constexpr int16_t kProgListHintX = 156;
inline constexpr int16_t kProgListHintY = 18;
inline constexpr int16_t kProgListHintStep = 10;
inline constexpr int kProgListHintLines = 2;
inline constexpr const char* kProgListHints[][kProgListHintLines] = {
    {"Click a program to select it.", "Write stores the edit buffer."},
    {"Click the program to write to.", "OK stores the edit buffer there."},
    {"Click a program to select it.", "Load or save a bank or program."},
};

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
        const bool group =
            p.hasCommonRows || p.firstBackground == kZModBackMainLeft || p.firstBackground == kZModNoAmtBackMainLeft;
        if (id == p.firstBackground || (group && id > p.firstBackground && id < p.firstBackground + kNumSkins))
            return &p;
    }
    return nullptr;
}

}  // namespace nuvq::skins
