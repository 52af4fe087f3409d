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
#include "dsp/common/DspMath.h"
#include "editor/CR4417FxVstEditor.h"
#include "editor/panels/CR4417FxControlLayer.h"
#include "editor/skins/PanelLayouts.h"
#include "tests/editor/panels/PanelWindowFixture.h"
#include "tests/support/GestureBalance.h"
#include "tests/support/GestureControls.h"

namespace
{
using nuvq::skins::ControlRow;
using nuvq::skins::Tag;
using nuvq_test::HostCall;

constexpr int32_t kFocusOnClickSetting = 8;

using ControlCase = nuvq_test::GestureControl;
const auto& kControls = nuvq_test::kGestureControls;

enum class EndWay
{
    kRelease,
    kCaptureTaken,
    kCancelMode,
    kEffectChange,
    kChunkLoad,
    kEditorClosed,
};
const struct
{
    EndWay way;
    const char* name;
} kEndWays[] = {
    {EndWay::kRelease, "release"},
    {EndWay::kCaptureTaken, "capture_taken"},
    {EndWay::kCancelMode, "cancel_mode"},
    {EndWay::kEffectChange, "effect_change"},
    {EndWay::kChunkLoad, "chunk_load"},
    {EndWay::kEditorClosed, "editor_closed"},
};

using nuvq_test::GesturesBalanced;

class ControlGestures : public PanelWindowFixtureOf<>, public nuvq_test::GestureDriver
{
protected:
    void SetUp() override
    {
        PanelWindowFixtureOf::SetUp();
        if (HasFatalFailure())
            return;
        m_other = CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_other, nullptr);
        m_plugin->SetGlobalParam(kFocusOnClickSetting, 1);
        Pass();
    }
    void TearDown() override
    {
        if (GetCapture() != nullptr)
            ReleaseCapture();
        DestroyWindow(m_other);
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

    HWND m_other = nullptr;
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
            switch (way)
            {
            case EndWay::kRelease:
                break;
            case EndWay::kCaptureTaken:
                SetCapture(m_other);
                ReleaseCapture();
                break;
            case EndWay::kCancelMode:
                SendMessageA(m_editor->GetHandle(), WM_CANCELMODE, 0, 0);
                break;
            case EndWay::kEffectChange:
                ChangeEffect(c.effectType == 2 ? 3 : 2);
                Pass();
                break;
            case EndWay::kChunkLoad:
                m_plugin->setChunk(const_cast<uint8_t*>(chunk.data()), static_cast<VstInt32>(chunk.size()), true);
                Pass();
                break;
            case EndWay::kEditorClosed:
                m_editor->close();
                break;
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
    const struct
    {
        const ControlCase& control;
        WPARAM keys[2];  // one of them moves the control from wherever it is
    } cases[] = {
        {kControls[0], {VK_DOWN, VK_UP}},
        {kControls[1], {VK_DOWN, VK_UP}},
        {kControls[2], {VK_LEFT, VK_RIGHT}},
        {kControls[3], {VK_SPACE, VK_SPACE}},  // a click toggles it too: space always does
        {kControls[5], {VK_DOWN, VK_UP}},
    };
    for (const auto& c : cases)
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
