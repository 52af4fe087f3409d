// What every control of the editor sends before the host port: the port drops a beginEdit of a
// gesture already open and an endEdit of none, so what the host hears always balances; a control
// that sends such a call is out of step with its own gestures, and the port's count of them must
// stay zero. The editor in a host window, driven by window messages: every dragging control,
// every way a drag ends, and keys held, released, left by the focus or interrupted by a press.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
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
    // A click on a row's control gives it the keyboard focus; the key window, or null.
    HWND FocusByClick(const ControlRow& r)
    {
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Send(WM_LBUTTONUP, x, y);
        Pass();
        PumpMessages();  // the focus moves through the window's queue
        const HWND keys = GetFocus();
        return keys != nullptr && IsChild(m_editor->GetHandle(), keys) ? keys : nullptr;
    }
    // A key pressed (0 repeats) or held (its keyboard repeats after the first), and let go.
    static void KeyDown(HWND keys, WPARAM key, int repeats)
    {
        if (repeats == 0)
            SendMessageA(keys, WM_KEYDOWN, key, 1);
        for (int i = 0; i < repeats; ++i)
            SendMessageA(keys, WM_KEYDOWN, key, 1 | (1 << 30));
    }
    static void KeyUp(HWND keys, WPARAM key)
    {
        SendMessageA(keys, WM_KEYUP, key, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
    }
    // The pass that shows what changed, and what the key window held back for the host.
    void Settle()
    {
        Pass();
        m_editor->idle();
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

// The host turns Tempo Sync over while a knob's gesture runs (a drag or a held key), whether the
// idle pass has shown the flip yet or not: the gesture ends there, and the rest of the drag or the
// held key's repeats write nothing, neither the parameter the knob moves now nor the one it began.
TEST_F(ControlGestures, ATempoSyncFlipEndsTheGestureAndTheRestOfItWritesNothing)
{
    for (const auto& [c, sync] : nuvq_test::kTempoSyncControls)
        for (const bool byKey : {false, true})
            for (const bool shownFirst : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (byKey ? " / held key" : " / drag") +
                    (shownFirst ? " / flip shown first" : " / flip not shown yet"));
                Show(c.effectType);
                const ControlRow& r = *c.row;
                m_plugin->setParameter(sync, 0.0f);
                Pass();
                HWND keys = nullptr;
                POINT at{};
                if (byKey)
                {
                    keys = FocusByClick(r);
                    ASSERT_NE(keys, nullptr);
                    nuvq_test::TakeHostCalls();
                    KeyDown(keys, VK_UP, 0);
                    KeyDown(keys, VK_UP, 1);
                }
                else
                {
                    ASSERT_TRUE(StartDrag(c, at)) << "no press on the control began a gesture";
                    Move(c, at, 3);
                }
                const float began = m_plugin->getParameter(r.param);
                m_plugin->setParameter(sync, 1.0f);
                if (shownFirst)
                    Pass();
                const int32_t synced = m_editor->GetControlLayer()->GetControlParam(r.kind, r.index);
                ASSERT_NE(synced, r.param);
                const float before = m_plugin->getParameter(synced);
                if (byKey)
                {
                    KeyDown(keys, VK_UP, 5);
                    KeyUp(keys, VK_UP);
                }
                else
                {
                    Move(c, at, 5);
                    Send(WM_LBUTTONUP, at.x, at.y);
                }
                Settle();
                EXPECT_EQ(m_plugin->getParameter(synced), before) << "the parameter the flip handed over";
                EXPECT_EQ(m_plugin->getParameter(r.param), began) << "the parameter the gesture began on";
                const std::vector<HostCall> calls = nuvq_test::TakeHostCalls();
                EXPECT_TRUE(GesturesBalanced(calls, nuvq_test::Automation::kOnlyInItsGesture));
                EXPECT_EQ(nuvq_test::GestureOf(calls, r.param), "BAE");
                EXPECT_EQ(nuvq_test::GestureOf(calls, synced), "");
            }
}

// A load while a key is held on the Dry/Wet knob (a program chunk, a program the host picks, a
// MIDI program change) ends the key's gesture before the next repeat: what was loaded stays.
TEST_F(ControlGestures, AKeyHeldAcrossALoadKeepsWhatWasLoaded)
{
    const ControlRow& dryWet = nuvq_test::RowIn(nuvq::skins::kCommonRows, "cknb", 0);
    constexpr float kShown = 0.51f, kInChunk = 0.2f;
    using Load = void (*)(CR4417FxVst&, const std::vector<uint8_t>&);
    const struct
    {
        const char* name;
        Load load;
    } loads[] = {
        {"program chunk",
            [](CR4417FxVst& p, const std::vector<uint8_t>& chunk)
            { p.setChunk(const_cast<uint8_t*>(chunk.data()), static_cast<VstInt32>(chunk.size()), true); }},
        {"program change", [](CR4417FxVst& p, const std::vector<uint8_t>&) { p.setProgram(5); }},
        {"MIDI program change",
            [](CR4417FxVst& p, const std::vector<uint8_t>&) { nuvq_test::SendProgramChange(p, 5); }},
    };
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.name);
        m_plugin->setProgram(0);
        Show(nuvq_test::kGestureControls[0].effectType);
        m_plugin->setParameter(kParamDryWet, kInChunk);
        const std::vector<uint8_t> chunk = nuvq_test::ChunkOf(*m_plugin, true);
        m_plugin->setParameter(kParamDryWet, kShown);
        Pass();
        const HWND keys = FocusByClick(dryWet);
        ASSERT_NE(keys, nullptr);
        nuvq_test::TakeHostCalls();
        KeyDown(keys, VK_UP, 0);
        KeyDown(keys, VK_UP, 1);
        load.load(*m_plugin, chunk);
        const float loaded = m_plugin->getParameter(kParamDryWet);
        ASSERT_GT(std::fabs(loaded - kShown), 0.05f) << "the load changes the value";
        // One repeat before the idle pass has shown the load, then the rest.
        KeyDown(keys, VK_UP, 1);
        Pass();
        KeyDown(keys, VK_UP, 2);
        KeyUp(keys, VK_UP);
        Settle();
        EXPECT_EQ(m_plugin->getParameter(kParamDryWet), loaded);
        const std::vector<HostCall> calls = nuvq_test::TakeHostCalls();
        EXPECT_TRUE(GesturesBalanced(calls, nuvq_test::Automation::kOnlyInItsGesture));
        EXPECT_EQ(nuvq_test::GestureOf(calls, kParamDryWet), "BAE") << "the gesture before the load, and no other";
    }
}

// A key steps from the value the parameter holds, not from the one the knob last showed: the host
// moved it since, and the idle pass has not shown that yet.
TEST_F(ControlGestures, AKeyStepsFromTheParametersValueNotTheLastShownOne)
{
    const ControlRow& dryWet = nuvq_test::RowIn(nuvq::skins::kCommonRows, "cknb", 0);
    Show(nuvq_test::kGestureControls[0].effectType);
    m_plugin->setParameter(kParamDryWet, 0.5f);
    Pass();
    const HWND keys = FocusByClick(dryWet);
    ASSERT_NE(keys, nullptr);
    m_plugin->setParameter(kParamDryWet, 0.2f);
    KeyDown(keys, VK_UP, 0);
    KeyUp(keys, VK_UP);
    Settle();
    EXPECT_NEAR(m_plugin->getParameter(kParamDryWet), 0.21f, 1e-4f) << "one coarse step up from 0.2";
}

}  // namespace
