#pragma once
// The colours of the three looks and of the pop-up layers that have no skin. Light falls from the
// top left everywhere: raised parts are lit on their upper left and cast their shadow down and to
// the right; recessed windows are shaded on their upper left edge.

namespace nuvq::artwork
{

struct Rgb
{
    double r, g, b;
};

constexpr Rgb Hex(unsigned v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }

struct Look
{
    Rgb bodyTop, bodyBottom;  // the panel's vertical gradient
    Rgb cheek;                // the end cheek of the left or right variant
    Rgb label;                // printed texts and scale marks
    Rgb accent;               // captions, rules
    Rgb lcdBack, lcdText;     // display windows
    Rgb knobSkirtLit, knobSkirtShade, knobCapLit, knobCapShade, knobPointer;
    Rgb lamp;      // the lit colour of LEDs
    bool brushed;  // fine horizontal grain in the body
};

// Main: light brushed body, dark displays with cyan text, black knobs with silver caps.
constexpr Look kLookMain = {Hex(0xE6E8E3), Hex(0xC3C7C0), Hex(0x2E3236), Hex(0x23272B), Hex(0x1F5FB8), Hex(0x0B171C),
    Hex(0x5FE3FF), Hex(0x4A4E53), Hex(0x141618), Hex(0xF4F5F2), Hex(0x9FA3A0), Hex(0x15171A), Hex(0x3AA8FF), true};
// ZR-77: graphite body, pale green displays with black text, aluminium knobs, orange marks.
constexpr Look kLookZr77 = {Hex(0x3A3D42), Hex(0x1E2024), Hex(0x8A8F96), Hex(0xE4E4DC), Hex(0xF0703A), Hex(0xC4D1AE),
    Hex(0x111111), Hex(0xDCDFE2), Hex(0x7E8388), Hex(0x34373B), Hex(0x17181B), Hex(0xFF6A2A), Hex(0xFF3B2B), false};
// Vandrix: dark wine body, amber displays with black text, cream knobs with dark pointers.
constexpr Look kLookVndx4 = {Hex(0x45303A), Hex(0x23181D), Hex(0xB08A4A), Hex(0xF1E6CC), Hex(0xE0B04E), Hex(0xE8D49C),
    Hex(0x111111), Hex(0xD9B76A), Hex(0x7A6230), Hex(0xF6EEDC), Hex(0xBDAF90), Hex(0x2A1A12), Hex(0xFF3B2B), false};

constexpr const Look& LookOf(int look) { return look == 0 ? kLookMain : (look == 1 ? kLookZr77 : kLookVndx4); }

// The skin-independent pop-ups (global settings, program list, About): neutral slate.
constexpr Look kLookPopup = {Hex(0x2F353B), Hex(0x2F353B), Hex(0x2F353B), Hex(0xDDE3E8), Hex(0x5FC8F0), Hex(0x0E1316),
    Hex(0xFFFFFF), Hex(0x6A7178), Hex(0x22272C), Hex(0x4A5158), Hex(0x2A2F34), Hex(0xFFFFFF), Hex(0x5FC8F0), false};

}  // namespace nuvq::artwork
