#include "editor/panels/CFx000ControlLayer.h"

#include "core/EffectTypeTable.h"
#include "toolkit/controls/OrvControlCommon.h"
#include "toolkit/drawing/COrvOffscreenContext.h"

namespace
{
// The body is a vertical gradient with horizontal grain: every row is one colour between the
// groove after the common controls and the right edge, so a clean band left of the text,
// repeated across it, paints the plain body there.
constexpr int kCleanBandX = 140;
constexpr int kCleanBandWidth = 8;
// The label's glyphs reach a little above its row and below its baseline.
constexpr int kTextAbove = 2;
constexpr int kTextHeight = 14;
}  // namespace

CFx000ControlLayer::CFx000ControlLayer(CR4417FxVst* effect, int32_t effectCode, COrvBmp* const* bitmaps)
    : CR4417FxControlLayer(effect, effectCode, bitmaps)
{
    m_nFirstBackground = nuvq::skins::kFx000BackMainLeft;
}

bool CFx000ControlLayer::OnControlLButtonDblClk(
    COrvControl* control, COrvMouse* mouse, int x, int y, ModifierKeys modifiers)
{
    if (control != nullptr && control->m_nTag == nuvq::skins::kTagDryWet && control->m_nIndex == 0)
        return true;
    return CR4417FxControlLayer::OnControlLButtonDblClk(control, mouse, x, y, modifiers);
}

bool CFx000ControlLayer::IsStandIn() const { return EffectIndexOf(m_nEffectCode) > 0; }

void CFx000ControlLayer::Refresh()
{
    CR4417FxControlLayer::Refresh();
    if (IsStandIn())
        CoverNoEffectText();
}

void CFx000ControlLayer::CoverNoEffectText()
{
    COrvBmp* back = GetBackBitmap(GetBackground());
    COrvOffscreenContext* context = GetContext();
    if (context == nullptr || !OrvHasPixels(back))
        return;
    const nuvq::skins::ControlRow& text = nuvq::skins::kFx000Rows[0];
    const int top = text.y - kTextAbove;
    for (int x = text.x; x < text.x + text.width; x += kCleanBandWidth)
    {
        const int width = text.x + text.width - x < kCleanBandWidth ? text.x + text.width - x : kCleanBandWidth;
        context->DrawBitmap(x, top, width, kTextHeight, back, kCleanBandX, top);
    }
}
