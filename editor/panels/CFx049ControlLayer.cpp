#include "editor/panels/CFx049ControlLayer.h"

#include <iterator>

#include "dsp/effects/CFx049Dsp.h"

namespace {

constexpr CFxRowControlLayer::ZModAt kZMod[] = {{0, 190}, {1, 213}};

}  // namespace

CFx049ControlLayer::CFx049ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CFxRowControlLayer(effect, effectCode, bitmaps,
          Design{nuvq::skins::Rows(nuvq::skins::kFx049Rows), &CFx049Dsp::kTable, nullptr, 0, nullptr, 0, kZMod,
              std::size(kZMod)})
{
}

bool CFx049ControlLayer::OnControlLButtonDown(COrvControl* control, COrvMouse* mouse, int x, int y,
    ModifierKeys modifiers)
{
    return RevertOnCtrlClick(control, mouse, x, y, modifiers);
}
