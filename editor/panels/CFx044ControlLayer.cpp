#include "editor/panels/CFx044ControlLayer.h"

#include "dsp/effects/CFx044Dsp.h"

namespace {

using nuvq::skins::Tag;

// The delay knobs: two steps per millisecond of 0..680, so each step of the effect has a position.
constexpr CFxRowControlLayer::KnobSpec kKnobs[] = {{0, 1360, 10, 1}, {1, 1360, 10, 1}};
constexpr CFxRowControlLayer::TempoSwap kSwaps[] = {
    {Tag("knob"), 0, CFx044Dsp::kTempoSync, CFx044Dsp::kLeftTimes, false},
    {Tag("knob"), 1, CFx044Dsp::kTempoSync, CFx044Dsp::kRightTimes, false}};
constexpr CFxRowControlLayer::ZModAt kZMod[] = {{0, 100}, {1, 281}, {2, 184}};

}  // namespace

CFx044ControlLayer::CFx044ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps,
          MakeDesign(nuvq::skins::kFx044Rows, CFx044Dsp::kTable, kKnobs, kSwaps, kZMod))
{
}

bool CFx044ControlLayer::OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}
