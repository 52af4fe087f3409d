#include "editor/panels/CFx020ControlLayer.h"

#include "dsp/effects/CFx020Dsp.h"

namespace {

using nuvq::skins::Tag;

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr CFxRowControlLayer::KnobSpec kKnobs[] = {{1, 1800, 10, 1}};
constexpr CFxRowControlLayer::TempoSwap kSwaps[] = {
    {Tag("akno"), 0, CFx020Dsp::kTempoSync, CFx020Dsp::kLfoTimes, true}};
constexpr CFxRowControlLayer::ZModAt kZMod[] = {{0, 149}};

}  // namespace

CFx020ControlLayer::CFx020ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps,
          MakeDesign(nuvq::skins::kFx020Rows, CFx020Dsp::kTable, kKnobs, kSwaps, kZMod))
{
}
