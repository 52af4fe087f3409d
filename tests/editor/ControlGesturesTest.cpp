// What every control of the editor sends before the host port: the port drops a beginEdit of a
// gesture already open and an endEdit of none, so what the host hears always balances; a control
// that sends such a call is out of step with its own gestures, and the port's count of them must
// stay zero. The editor in a host window, driven by window messages: every dragging control,
// every way a drag ends, and keys held, released, left by the focus or interrupted by a press.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/CR4417FxVst.h"
#include "core/ProgramData.h"
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/core/UnitPlugin.h"
#include "tests/editor/panels/PanelWindowFixture.h"
#include "tests/support/GestureBalance.h"
#include "tests/support/GestureControls.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq_test::HostCall;

using ControlCase = nuvq_test::GestureControl;
const auto& kControls = nuvq_test::kGestureControls;

using EndWay = nuvq_test::GestureEnd;
const auto& kEndWays = nuvq_test::kGestureEnds;

using nuvq_test::GesturesBalanced;

class ControlGestures : public PanelWindowFixtureOf<>, public nuvq_test::GestureDriver
{
protected:
    void SetUp() override
    {
        PanelWindowFixtureOf::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenOtherWindow());
        m_plugin->SetGlobalParam(kGlobalFocusOnClick, 1);
        Pass();
    }
    void TearDown() override
    {
        CloseOtherWindow();
        PanelWindowFixtureOf::TearDown();
    }
    uint32_t Dropped() { return m_editor->GetHostPort().GetDroppedGestureCalls(); }
    void Show(int32_t type)
    {
        if (m_editor->GetHandle() == nullptr)
        {
            ASSERT_TRUE(m_editor->open(m_host));
        }
        ChangeEffect(type);
        for (int i = 0; i < 4 && m_editor->GetPanelCode() != m_plugin->GetEffectCode(); ++i)
            Pass();
        Pass();
        ASSERT_EQ(m_editor->GetPanelCode(), m_plugin->GetEffectCode());
    }
    void Mouse(UINT message, POINT at, WPARAM keys) override { Send(message, at.x, at.y, keys); }
    void ForgetHostCalls() override { nuvq_test::TakeHostCalls(); }
    bool HeardBeginEdit() override
    {
        for (const HostCall& call : nuvq_test::HostCallsHeard())
            if (call.opcode == audioMasterBeginEdit)
                return true;
        return false;
    }
};

TEST_F(ControlGestures, NoControlSendsACallThePortMustDropHoweverItsDragEnds)
{
    for (const ControlCase& c : kControls)
        for (const auto& [way, wayName] : kEndWays)
        {
            SCOPED_TRACE(std::string(c.name) + " / " + wayName);
            Show(c.effectType);
            const std::vector<uint8_t> chunk = nuvq_test::ChunkOf(*m_plugin, true);
            const uint32_t before = Dropped();
            POINT at{};
            ASSERT_TRUE(StartDrag(c, at)) << "no press on the control began a gesture";
            Move(c, at, 3);
            if (!EndThroughWindows(way, m_editor->GetHandle()))
            {
                switch (way)
                {
                case EndWay::kEffectChange:
                    ChangeEffect(c.effectType == 2 ? 3 : 2);
                    Pass();
                    break;
                case EndWay::kMidiProgramChange:
                    nuvq_test::SendProgramChange(*m_plugin, 5);
                    Pass();
                    break;
                case EndWay::kChunkLoad:
                    m_plugin->setChunk(const_cast<uint8_t*>(chunk.data()), static_cast<VstInt32>(chunk.size()), true);
                    Pass();
                    break;
                case EndWay::kEditorClosed:
                    m_editor->close();
                    break;
                default:  // the windows' own ends, made above
                    break;
                }
            }
            if (m_editor->GetHandle() != nullptr)
            {
                Move(c, at, 3);
                Send(WM_LBUTTONUP, at.x, at.y);
                Pass();
            }
            EXPECT_EQ(Dropped(), before) << "calls the port had to drop";
            EXPECT_TRUE(GesturesBalanced(nuvq_test::TakeHostCalls()));
        }
}

TEST_F(ControlGestures, KeysAreOneGesturePerKeyDownToKeyUpFocusLossOrPress)
{
    enum class KeyEnd
    {
        kKeyUp,
        kFocusLoss,
        kPressWhileHeld,
    };
    const struct
    {
        KeyEnd end;
        const char* name;
    } ends[] = {{KeyEnd::kKeyUp, "key-up"}, {KeyEnd::kFocusLoss, "focus loss"},
        {KeyEnd::kPressWhileHeld, "a press while held"}};
    for (const auto& c : nuvq_test::kGestureKeyCases)
        for (const auto& e : ends)
        {
            SCOPED_TRACE(std::string(c.control.name) + " / " + e.name);
            Show(c.control.effectType);
            const ControlRow& r = *c.control.row;
            const int x = r.x + r.width / 2, y = r.y + r.height / 2;
            const uint32_t before = Dropped();
            int gestures = 0;
            for (WPARAM key : c.keys)
            {
                Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                Send(WM_LBUTTONUP, x, y);
                Pass();
                PumpMessages();  // the focus moves through the window's queue
                const HWND keys = GetFocus();
                ASSERT_NE(keys, nullptr);
                ASSERT_TRUE(IsChild(m_editor->GetHandle(), keys)) << "the control holds the focus";
                nuvq_test::TakeHostCalls();
                SendMessageA(keys, WM_KEYDOWN, key, 1);
                for (int i = 0; i < 3; ++i)
                    SendMessageA(keys, WM_KEYDOWN, key, 1 | (1 << 30));
                switch (e.end)
                {
                case KeyEnd::kKeyUp:
                    SendMessageA(keys, WM_KEYUP, key, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
                    break;
                case KeyEnd::kFocusLoss:
                    SetFocus(m_host);
                    PumpMessages();
                    break;
                case KeyEnd::kPressWhileHeld:
                    Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                    Send(WM_LBUTTONUP, x, y);
                    SendMessageA(keys, WM_KEYUP, key, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
                    break;
                }
                Pass();
                // The key window is no editor window: what it held back reaches the host at the
                // host's next effEditIdle.
                m_editor->idle();
                const std::vector<HostCall> calls = nuvq_test::TakeHostCalls();
                EXPECT_TRUE(GesturesBalanced(calls));
                const std::string heard = nuvq_test::GestureOf(calls, r.param);
                if (e.end != KeyEnd::kPressWhileHeld)
                {
                    EXPECT_TRUE(heard.empty() || heard == "BAE") << heard;
                }
                gestures += heard.empty() ? 0 : 1;
            }
            EXPECT_GT(gestures, 0) << "a key moved the control";
            EXPECT_EQ(Dropped(), before) << "calls the port had to drop";
        }
}

}  // namespace
