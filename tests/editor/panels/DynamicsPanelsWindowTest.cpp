// The dynamics panels in the plug-in's editor, opened in a host window the way a DAW does it and
// driven by mouse messages through the window: a drag on a knob moves its parameter by the
// expected amount inside one begin/end edit pair, and the Mastering Limiter's Ctrl+click revert
// is one pair too, also when the button comes up outside the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <vector>

#include "core/CR4417FxVst.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CFxRowControlLayer.h"
#include "tests/editor/EditorHostFixture.h"
#include "tests/editor/panels/DynamicsPanelCases.h"
#include "base/COrvLocks.h"
#include "base/OrvModule.h"
#include "editor/COrvVstEditor.h"
#include "toolkit/window/EditorTestSupport.h"

namespace
{

using namespace nuvq::dynamicstest;

using nuvq_test::HostCall;
std::vector<HostCall> TakeCalls() { return nuvq_test::TakeHostCalls(); }

class DynamicsPanelWindow : public RecordedEditorFixtureOf<::testing::TestWithParam<PanelCase>>
{
protected:
    void SetUp() override
    {
        EditorHostFixtureOf::SetUp();
        if (HasFatalFailure())
            return;
        OrvKnobMode.store(COrvCtrlKnob::kDragLinear);
        m_plugin->setParameter(15, StepToValue(GetParam().type, kNumEffectTypes, 0));
        ASSERT_TRUE(m_editor->open(m_host));
        for (int i = 0; i < 4 && m_editor->GetPanelCode() != m_plugin->GetEffectCode(); ++i)
            Pass();
        m_panel = dynamic_cast<CFxRowControlLayer*>(m_editor->GetControlLayer());
        ASSERT_NE(m_panel, nullptr) << GetParam().name;
    }
    void Send(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageA(m_editor->GetHandle(), message, keys, MAKELPARAM(x, y));
    }
    // The centre of an own control in window coordinates (the panel sits at the origin).
    POINT CentreOf(const ControlCase& c)
    {
        COrvControl* control = m_panel->GetOwnControl(KindOf(c.kind), c.index);
        EXPECT_NE(control, nullptr);
        const OrvRect r = control != nullptr ? control->GetRect() : OrvRect{0, 0, 0, 0};
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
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

TEST_P(DynamicsPanelWindow, DraggingAKnobUpTenPixelsMovesItsParameterAHundredPositions)
{
    const ControlCase* knob = nullptr;
    for (const ControlCase& c : GetParam().controls)
        if (knob == nullptr && c.curve == Curve::kLinear && std::string(c.kind) == "knob")
            knob = &c;
    ASSERT_NE(knob, nullptr);
    // A start on the coarse drag's grid of 10, which a drag keeps.
    const int32_t start = knob->max / 40 * 10;
    m_plugin->setParameter(knob->param, StepToValue(start, knob->max + 1, 0));
    Pass();
    ASSERT_EQ(m_panel->GetOwnControl(KindOf(knob->kind), knob->index)->GetValue(), start);
    TakeCalls();

    const POINT at = CentreOf(*knob);
    Send(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
    for (int dy = 1; dy <= 10; ++dy)
        Send(WM_MOUSEMOVE, at.x, at.y - dy, MK_LBUTTON);
    Send(WM_LBUTTONUP, at.x, at.y - 10);

    EXPECT_FLOAT_EQ(m_plugin->getParameter(knob->param), StepToValue(start + 100, knob->max + 1, 0));
    ExpectOneEditOf(TakeCalls(), knob->param);
    Pass();
    EXPECT_EQ(m_panel->GetOwnControl(KindOf(knob->kind), knob->index)->GetValue(), start + 100);
}

TEST_P(DynamicsPanelWindow, CtrlClickRevertsInOneEditPairEvenWhenReleasedOutside)
{
    const ControlCase& knob = GetParam().controls[0];
    const float stored = m_plugin->GetParameter(m_plugin->getProgram(), knob.param);
    m_plugin->setParameter(knob.param, stored > 0.5f ? 0.1f : 0.9f);
    Pass();
    TakeCalls();

    const POINT at = CentreOf(knob);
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

INSTANTIATE_TEST_SUITE_P(Dynamics, DynamicsPanelWindow, ::testing::ValuesIn(DynamicsPanels()), CaseName);

}  // namespace
