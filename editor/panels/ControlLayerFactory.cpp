#include "editor/panels/ControlLayerFactory.h"

#include <iterator>
#include <new>

#include "core/EffectTypeTable.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFx002ControlLayer.h"
#include "editor/panels/CFx006ControlLayer.h"
#include "editor/panels/CFx007ControlLayer.h"
#include "editor/panels/CFx011ControlLayer.h"
#include "editor/panels/CFx013ControlLayer.h"
#include "editor/panels/CFx014ControlLayer.h"
#include "editor/panels/CFx018ControlLayer.h"
#include "editor/panels/CFx020ControlLayer.h"
#include "editor/panels/CFx023ControlLayer.h"
#include "editor/panels/CFx044ControlLayer.h"
#include "editor/panels/CFx049ControlLayer.h"
#include "editor/panels/CFx052ControlLayer.h"
#include "editor/panels/CFx091ControlLayer.h"
#include "editor/panels/CFx200ControlLayer.h"
#include "editor/panels/CFx201ControlLayer.h"
#include "editor/panels/CFx999ControlLayer.h"

namespace
{

using PanelMaker = CR4417FxControlLayer* (*)(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps);

template <class Panel>
CR4417FxControlLayer* Make(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    return new (std::nothrow) Panel(effect, effectCode, bitmaps);
}

// The panel class of each effect type, in the registry's order.
constexpr PanelMaker kPanelClasses[] = {
    Make<CFx000ControlLayer>,  // No Effect
    Make<CFx002ControlLayer>,  // Dyna Compressor
    Make<CFx200ControlLayer>,  // Compressor
    Make<CFx091ControlLayer>,  // Multi Band Limiter
    Make<CFx201ControlLayer>,  // Mastering Limiter
    Make<CFx006ControlLayer>,  // OverDrive/Hi.Gain + Wah
    Make<CFx007ControlLayer>,  // 4 Band EQ
    Make<CFx011ControlLayer>,  // Exciter/Enhancer
    Make<CFx013ControlLayer>,  // Talking Modulator
    Make<CFx014ControlLayer>,  // Decimator
    Make<CFx020ControlLayer>,  // Flanger
    Make<CFx023ControlLayer>,  // Phaser
    Make<CFx999ControlLayer>,  // Vandrix Ensemble
    Make<CFx018ControlLayer>,  // Multitap Chorus/Delay
    Make<CFx044ControlLayer>,  // Stereo/Cross Delay
    Make<CFx049ControlLayer>,  // LCR BPM Delay
    Make<CFx052ControlLayer>,  // Reverb Hall
    Make<CFx053ControlLayer>,  // Reverb Smooth Hall
    Make<CFx054ControlLayer>,  // Reverb Wet Plate
    Make<CFx055ControlLayer>,  // Reverb Dry Plate
};
static_assert(std::size(kPanelClasses) == kNumEffectTypes, "one panel class per effect type of the registry");

}  // namespace

CR4417FxControlLayer* NewControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
{
    const int32_t type = EffectIndexOf(effectCode);
    const PanelMaker make = type < 0 ? Make<CFx000ControlLayer> : kPanelClasses[type];
    return make(effect, effectCode, bitmaps);
}
