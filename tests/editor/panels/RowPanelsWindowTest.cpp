// The row panels in the plug-in's editor, opened in a host window the way a DAW does it and driven
// by mouse messages through the window: a drag on every knob moves its parameter along its curve
// inside one begin/end edit pair, and a Ctrl+click revert is one pair too, also when the button
// comes up outside the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "tests/editor/panels/PanelWindowFixture.h"
#include "tests/editor/panels/RowPanelCases.h"

namespace
{

using namespace nuvq::rowpaneltest;

using nuvq_test::HostCall;
std::vector<HostCall> TakeCalls() { return nuvq_test::TakeHostCalls(); }

class RowPanelWindow : public PanelWindowFixtureOf<::testing::TestWithParam<RowPanel>>
{
protected:
    void SetUp() override
    {
        PanelWindowFixtureOf::SetUp();
        if (HasFatalFailure())
            return;
        ChangeEffect(GetParam().type);
        for (int i = 0; i < 4 && m_editor->GetPanelCode() != m_plugin->GetEffectCode(); ++i)
            Pass();
        m_panel = dynamic_cast<CFxRowControlLayer*>(m_editor->GetControlLayer());
        ASSERT_NE(m_panel, nullptr) << GetParam().name;
    }
    COrvControl* Control(const RowControl& c) { return m_panel->GetOwnControl(KindOf(c.kind), c.index); }
    // One begin/end pair for param around at least one automate of it, nothing else.
    static void ExpectOneEditOf(const std::vector<HostCall>& calls, VstInt32 param)
    {
        ASSERT_GE(calls.size(), 3u) << ::testing::PrintToString(calls);
        EXPECT_EQ(calls.front(), (HostCall{audioMasterBeginEdit, param}));
        EXPECT_EQ(calls.back(), (HostCall{audioMasterEndEdit, param}));
        for (size_t i = 1; i + 1 < calls.size(); ++i)
            EXPECT_EQ(calls[i], (HostCall{audioMasterAutomate, param})) << "call " << i;
    }

    CFxRowControlLayer* m_panel = nullptr;
};

TEST_P(RowPanelWindow, DraggingAKnobUpTenPixelsMovesItsParameterAHundredPositions)
{
    int dragged = 0;
    for (const RowControl& c : GetParam().controls)
    {
        if (!c.IsKnob() || !c.HasCurve())
            continue;
        SCOPED_TRACE(Name(c));
        ++dragged;
        // A start on the coarse drag's grid of 10, which a drag keeps.
        const int32_t start = c.max / 40 * 10;
        m_plugin->setParameter(c.param, static_cast<float>(ExpectedValue(c, start)));
        Pass();
        ASSERT_EQ(Control(c)->GetValue(), start);
        TakeCalls();

        Drag(Control(c)->GetRect(), -10, 10);
        PumpMessages();

        const float end = static_cast<float>(ExpectedValue(c, start + 100));
        if (c.curve == Curve::kLinear)
        {
            EXPECT_FLOAT_EQ(m_plugin->getParameter(c.param), StepToValue(start + 100, c.max + 1, 0));
        }
        EXPECT_NEAR(m_plugin->getParameter(c.param), end, 0.00001f);
        const std::vector<HostCall> calls = TakeCalls();
        ExpectOneEditOf(calls, c.param);
        float last = -1.0f;
        EXPECT_EQ(nuvq_test::GestureOf(calls, c.param, &last), "BAE");
        EXPECT_NEAR(last, end, 0.00001f) << "the host is told the value the drag ended on";
        Pass();
        EXPECT_EQ(Control(c)->GetValue(), start + 100);
    }
    EXPECT_GT(dragged, 0) << "every row panel has a knob on a curve";
}

TEST_P(RowPanelWindow, CtrlClickRevertsInOneEditPairEvenWhenReleasedOutside)
{
    if (!GetParam().revertsOnCtrlClick)
        return;  // only the common controls revert here, as the panel test shows
    const RowControl& knob = GetParam().controls[0];
    const float stored = m_plugin->GetParameter(m_plugin->getProgram(), knob.param);
    m_plugin->setParameter(knob.param, stored > 0.5f ? 0.1f : 0.9f);
    Pass();
    TakeCalls();

    const POINT at = CentreOf(Control(knob)->GetRect());
    Send(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | MK_CONTROL);
    Send(WM_MOUSEMOVE, 1000, -50, MK_LBUTTON | MK_CONTROL);
    Send(WM_LBUTTONUP, 1000, -50, MK_CONTROL);

    EXPECT_FLOAT_EQ(m_plugin->getParameter(knob.param), stored);
    // Every revert is its own gesture for the host: exactly one pair around the automate.
    EXPECT_EQ(TakeCalls(),
        (std::vector<HostCall>{
            {audioMasterBeginEdit, knob.param}, {audioMasterAutomate, knob.param}, {audioMasterEndEdit, knob.param}}));
    EXPECT_EQ(g_pOrvMouse->GetCaptureListener(), nullptr) << "the consumed press starts no drag";
}

INSTANTIATE_TEST_SUITE_P(Rows, RowPanelWindow, ::testing::ValuesIn(RowPanels()), CaseName);

}  // namespace
