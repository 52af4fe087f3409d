#include "editor/panels/CFx000ControlLayer.h"

CFx000ControlLayer::CFx000ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CR4417FxControlLayer(effect, effectCode, bitmaps)
{
    m_nFirstBackground = nuvq::skins::kFx000BackMainLeft;
}

bool CFx000ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == nuvq::skins::Tag("cknb") && control->m_nIndex == 0)
        return true;
    return CR4417FxControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}
