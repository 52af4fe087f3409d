// Every effect type in every skin, its panel built by the editor's panel table over a real plug-in
// and the generated skin images, checked control by control against the rows it is made from:
// each control has its layout row (the common rows or the panel's own, the same rows the artwork
// is drawn from) and every control row its control; it sits in the row's rectangle and moves the
// parameter the row names; that parameter has its row in the effect, a switch's states are the
// row's steps, an LCD shows a row hinted as a base note or a count, and a knob turned to its ends
// reaches the parameter's ends and, on a row with a log taper, meets the taper's geometric middle
// half way round; a knob over a range centred on 0 has its centre tick.
#include <cmath>
#include <memory>
#include <string>

#include "core/CR4417FxVst.h"
#include "core/EffectTypeTable.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/common/DspMath.h"
#include "editor/panels/CFx000ControlLayer.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "editor/panels/ControlLayerFactory.h"
#include "tests/editor/panels/PanelTestSupport.h"

namespace
{

using namespace nuvq::paneltest;
using nuvq::skins::ControlRow;
using nuvq::skins::Tag;

class PanelTable : public PanelTest<CFx000ControlLayer>
{
protected:
    void TearDown() override
    {
        m_layer.reset();
        PanelTest::TearDown();
    }
    CR4417FxControlLayer* Build(int32_t type, int32_t skin)
    {
        m_plugin->setParameter(15, StepToValue(type, kNumEffectTypes, 0));
        m_plugin->setParameter(13, (static_cast<float>(skin) + 0.5f) / kNumSkins);
        m_layer.reset(NewControlLayer(m_plugin.get(), m_plugin->GetEffectCode(), m_table));
        if (!m_layer || !m_layer->Create(nullptr))
            return nullptr;
        m_layer->Show(false);
        m_layer->RequestRefresh(true);
        return m_layer.get();
    }
    const EffectParamDesc* ParamRow(int32_t param)
    {
        const CR4417FxDsp* dsp = m_plugin->GetDsp(CR4417FxVst::GetEffectIndex(m_plugin->GetEffectCode()));
        return dsp != nullptr ? dsp->GetParamDesc(param) : nullptr;
    }

    // The parameter's value after the control is set to a position.
    float Turn(CR4417FxControlLayer& panel, COrvControl& control, int32_t param, int32_t position)
    {
        panel.OnControlValueChanged(&control, position);
        return m_plugin->getParameter(param);
    }
    void CheckParamRow(CR4417FxControlLayer& panel, COrvControl& control, const ControlRow& row)
    {
        const bool knob = row.kind == Tag("knob") || row.kind == Tag("akno") || row.kind == Tag("cknb");
        if (row.param < 0)
            return;
        if (row.param < kFirstEffectParam)
        {
            // The common knob and faders run over their whole parameter.
            if (knob || row.kind == Tag("chfd"))
            {
                EXPECT_EQ(Turn(panel, control, row.param, control.GetMax()), 1.0f);
                EXPECT_EQ(Turn(panel, control, row.param, 0), 0.0f);
            }
            return;
        }
        const EffectParamDesc* desc = ParamRow(row.param);
        ASSERT_NE(desc, nullptr) << "the parameter a control moves has its row in the effect";
        if (row.kind == Tag("swit") || row.kind == Tag("slsw") || row.kind == Tag("led "))
        {
            EXPECT_EQ(desc->Steps(), row.frames) << "a switch shows as many states as its row has steps";
        }
        if (row.kind == Tag("lcd "))
        {
            EXPECT_NE(desc->hint, ParamHint::kNone) << "an LCD shows a base note or a count";
        }
        // Amount knobs draw their ZMod ring over the marks and keep their own.
        if (row.kind == Tag("knob") && desc->kind == ParamKind::kContinuous && desc->minimum < 0.0f &&
            desc->minimum == -desc->maximum)
        {
            EXPECT_EQ(row.scale, nuvq::skins::Scale::kBipolar)
                << "a knob from -x to +x has its centre tick: " << desc->name;
        }
        if (!knob || dynamic_cast<CFxRowControlLayer*>(&panel) == nullptr)
            return;
        const int32_t max = control.GetMax();
        EXPECT_EQ(Turn(panel, control, row.param, max), 1.0f);
        EXPECT_EQ(Turn(panel, control, row.param, 0), 0.0f);
        if (desc->taper == ParamTaper::kLog)
        {
            const double lo = desc->taperLo, hi = desc->taperHi;
            ASSERT_EQ(max % 2, 0);
            EXPECT_NEAR(Turn(panel, control, row.param, max / 2), (std::sqrt(lo * hi) - lo) / (hi - lo), 2e-5);
        }
    }

    std::unique_ptr<CR4417FxControlLayer> m_layer;
};

// The row of a control among the common rows and the panel's own; null when it has none.
const ControlRow* RowOf(const nuvq::skins::PanelLayout& layout, const COrvControl& control)
{
    for (const ControlRow& row : nuvq::skins::kCommonRows)
        if (row.kind == control.m_nTag && row.index == control.m_nIndex)
            return &row;
    for (int32_t i = 0; i < layout.own.count; ++i)
    {
        const ControlRow& row = layout.own.rows[i];
        if (row.IsControl() && row.kind == control.m_nTag && row.index == control.m_nIndex)
            return &row;
    }
    return nullptr;
}

std::string Name(const ControlRow& row)
{
    const char kind[5] = {static_cast<char>(row.kind >> 24), static_cast<char>(row.kind >> 16),
        static_cast<char>(row.kind >> 8), static_cast<char>(row.kind), '\0'};
    return std::string(kind) + std::to_string(row.index);
}

TEST_F(PanelTable, EveryControlOfEveryPanelInEverySkinFollowsItsRows)
{
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
    {
        for (int32_t skin = 0; skin < kNumSkins; ++skin)
        {
            SCOPED_TRACE(std::string(EffectTypeTable[type].longName) + " in " + kSkinFileNames[skin]);
            CR4417FxControlLayer* panel = Build(type, skin);
            ASSERT_NE(panel, nullptr);
            const nuvq::skins::PanelLayout* layout = nuvq::skins::PanelOfBackground(panel->GetFirstBackground());
            ASSERT_NE(layout, nullptr);
            ASSERT_TRUE(layout->hasCommonRows);
            // A row panel reads the same rows the artwork is drawn from.
            if (auto* rowPanel = dynamic_cast<CFxRowControlLayer*>(panel))
            {
                EXPECT_EQ(rowPanel->GetTable().rows, layout->own.rows);
            }

            const auto& controls = panel->GetControls();
            EXPECT_EQ(
                static_cast<int>(controls.size()),
                nuvq::skins::CountControls(nuvq::skins::kCommonRows) +
                    [&]
                    {
                        int n = 0;
                        for (int32_t i = 0; i < layout->own.count; ++i)
                            n += layout->own.rows[i].IsControl() ? 1 : 0;
                        return n;
                    }())
                << "one control per control row";
            for (COrvControl* control : controls)
            {
                const ControlRow* row = RowOf(*layout, *control);
                ASSERT_NE(row, nullptr) << "a control without a row";
                SCOPED_TRACE(Name(*row));
                const OrvRect& rect = control->GetRect();
                EXPECT_EQ(rect.left, row->x);
                EXPECT_EQ(rect.top, row->y);
                if (row->width > 0)
                {
                    EXPECT_EQ(rect.right - rect.left, row->width);
                }
                // A fader's rectangle is as high as its cap; its row gives the track's height.
                if (row->height > 0 && row->kind != Tag("chfd"))
                {
                    EXPECT_EQ(rect.bottom - rect.top, row->height);
                }
                EXPECT_EQ(panel->GetControlParam(row->kind, row->index), row->param);
                CheckParamRow(*panel, *control, *row);
            }
        }
    }
}

}  // namespace
