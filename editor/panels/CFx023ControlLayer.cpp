#include "editor/panels/CFx023ControlLayer.h"

#include "dsp/effects/CFx023Dsp.h"

namespace {

using nuvq::skins::Tag;

// L-R Phase: 0.2 degree per knob step over its 360 degrees.
constexpr CFxRowControlLayer::KnobSpec kKnobs[] = {{1, 1800, 10, 1}};
constexpr CFxRowControlLayer::TempoSwap kSwaps[] = {
    {Tag("akno"), 0, CFx023Dsp::kTempoSync, CFx023Dsp::kLfoTimes, true}};
constexpr CFxRowControlLayer::ZModAt kZMod[] = {{0, 149}, {1, 199}};

}  // namespace

CFx023ControlLayer::CFx023ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps,
          MakeDesign(nuvq::skins::kFx023Rows, CFx023Dsp::kTable, kKnobs, kSwaps, kZMod))
{
}
