// Every edit gesture the host sees closes exactly once, however it ends. NUV-Q.dll's editor in a
// host window, driven by real mouse messages at the layout rows' positions: each kind of control
// is dragged, and the drag is ended by each of the ways a musician or a host can end it. The host
// must see one endEdit for every beginEdit, no automation after a gesture's end, and a value a
// chunk loaded mid-drag must survive the rest of the drag.

#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HostEditorFixture.h"
#include "HostEditorWindow.h"
#include "VstTestHost.h"
#include "core/ProgramData.h"
#include "dsp/EffectParams.h"
#include "editor/skins/PanelLayouts.h"
#include "support/GestureBalance.h"
#include "support/EffectTypeValue.h"
#include "support/GestureControls.h"

namespace
{
using nuvq::skins::ControlRow;

using nuvq_test::TypeValue;
using ControlCase = nuvq_test::GestureControl;

using EndWay = nuvq_test::GestureEnd;
const auto& kEndWays = nuvq_test::kGestureEnds;

const auto& kControls = nuvq_test::kGestureControls;

int CountOf(const std::vector<VstTestHost::CallbackRecord>& calls, VstInt32 opcode)
{
    int n = 0;
    for (const auto& c : calls)
        n += c.opcode == opcode ? 1 : 0;
    return n;
}

class HostGesture : public HostEditorFixture, public nuvq_test::GestureDriver
{
protected:
    void SetUp() override
    {
        HostEditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenOtherWindow());
    }
    void TearDown() override
    {
        CloseOtherWindow();
        HostEditorFixture::TearDown();
    }

    // The panel of type shown (the idle thread builds it within a few ticks).
    void ShowEffect(int type)
    {
        if (m_window->IsOpen() == false)
        {
            ASSERT_TRUE(m_window->Open()) << m_window->Error();
        }
        m_host.SetParameter(kParamFxType, TypeValue(type));
        Settle();
    }
    // The host's loop turned until the idle thread has run a few passes and their host calls
    // arrived (they wait for the host's idle call).
    void Settle(DWORD milliseconds = 100)
    {
        const DWORD until = GetTickCount() + milliseconds;
        m_window->TurnUntil([&] { return GetTickCount() >= until; }, 2000);
    }
    void ProcessBlock()
    {
        std::vector<float> in(256, 0.1f), outL(256), outR(256);
        m_host.ProcessReplacing(in.data(), in.data(), outL.data(), outR.data(), 256);
    }
    std::vector<float> Parameters()
    {
        std::vector<float> values;
        for (VstInt32 i = 0; i < 64; ++i)
            values.push_back(m_host.GetParameter(i));
        return values;
    }

    void Mouse(UINT message, POINT at, WPARAM keys) override { m_window->Post(message, at.x, at.y, keys); }
    void ForgetHostCalls() override { m_host.ClearRecords(); }
    bool HeardBeginEdit() override
    {
        m_window->Turn();
        return CountOf(m_host.Sequence(), audioMasterBeginEdit) > 0;
    }
    // Ends the running drag the given way; the rest of the drag's messages follow as a hand
    // would send them.
    void End(EndWay way, const ControlCase& c, POINT& at, int otherType, DWORD settle = 100)
    {
        if (!EndThroughWindows(way, m_window->EditorWindow()))
        {
            switch (way)
            {
            case EndWay::kEffectChange:
                m_host.SetParameter(kParamFxType, TypeValue(otherType));
                break;
            case EndWay::kMidiProgramChange:
                m_host.SendProgramChange(5);
                ProcessBlock();
                break;
            case EndWay::kChunkLoad:
                m_host.SetChunk(m_chunk, true);
                m_loaded = Parameters();
                break;
            case EndWay::kEditorClosed:
                m_window->Close();
                break;
            default:  // the windows' own ends, made above
                break;
            }
        }
        if (m_window->IsOpen())
        {
            Move(c, at, 5);
            m_window->Post(WM_LBUTTONUP, at.x, at.y);
        }
        Settle(settle);
    }

    // A drag on the control of its effect's panel, ended the given way (another effect: the
    // second or third type); with a switch parameter (flipSync >= 0) the host turns it over
    // mid-drag first. calls: what the host heard from the press on.
    void DragAndEnd(
        const ControlCase& c, EndWay way, VstInt32 flipSync, std::vector<VstTestHost::CallbackRecord>& calls)
    {
        ShowEffect(c.effectType);
        m_chunk = m_host.GetChunk(true);
        POINT at{};
        ASSERT_TRUE(StartDrag(c, at)) << "no press on the control began a gesture";
        Move(c, at, 3);
        m_window->Turn();
        if (flipSync >= 0)
        {
            FlipTempoSync(flipSync);
            Move(c, at, 2);
        }
        End(way, c, at, c.effectType == 2 ? 3 : 2);
        calls = m_host.Sequence();
    }
    // Each beginEdit matched by an endEdit of the same index.
    static void ExpectEveryBeginEnded(const std::vector<VstTestHost::CallbackRecord>& calls)
    {
        EXPECT_TRUE(nuvq_test::GesturesBalanced(calls)) << calls.size() << " calls";
        EXPECT_EQ(CountOf(calls, audioMasterBeginEdit), CountOf(calls, audioMasterEndEdit));
    }
    // The host turns a Tempo Sync switch over, as its automation would, and the editor shows it.
    void FlipTempoSync(VstInt32 sync)
    {
        m_host.SetParameter(sync, m_host.GetParameter(sync) < 0.5f ? 1.0f : 0.0f);
        Settle(50);
    }
    // Focus on click, from the bank's global settings.
    void UseFocusOnClick()
    {
        std::vector<uint8_t> bank = m_host.GetChunk(false);
        ASSERT_EQ(bank.size(), sizeof(BankChunk));
        bank[offsetof(BankChunk, global) + offsetof(GlobalParamBlock, focusOnClick)] = 1;
        m_host.SetChunk(bank, false);
    }
    // A click gives the control of a row the keyboard focus; the window that holds it, or null.
    HWND FocusByClick(const ControlRow& r)
    {
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        m_window->Post(WM_LBUTTONUP, x, y);
        Settle();
        const HWND keys = GetFocus();
        return keys != nullptr && IsChild(m_window->EditorWindow(), keys) ? keys : nullptr;
    }
    // The first press of a key, then the keyboard's repeats of it (bit 30: the key was down),
    // and the window runs them.
    void PressAndRepeat(HWND keys, WPARAM key, int repeats)
    {
        PostMessageA(keys, WM_KEYDOWN, key, 1);
        for (int i = 0; i < repeats; ++i)
            PostMessageA(keys, WM_KEYDOWN, key, 1 | (1 << 30));
        m_window->Turn();
    }

    std::vector<uint8_t> m_chunk;
    std::vector<float> m_loaded;
};

TEST_F(HostGesture, EveryControlKindClosesItsGestureOnceHoweverTheDragEnds)
{
    for (const ControlCase& c : kControls)
    {
        for (const auto& [way, wayName] : kEndWays)
        {
            SCOPED_TRACE(std::string(c.name) + " / " + wayName);
            std::vector<VstTestHost::CallbackRecord> calls;
            ASSERT_NO_FATAL_FAILURE(DragAndEnd(c, way, -1, calls));
            EXPECT_TRUE(nuvq_test::GesturesBalanced(calls, true)) << ::testing::PrintToString(calls.size()) << " calls";
            EXPECT_GE(CountOf(calls, audioMasterEndEdit), 1);
            if (way == EndWay::kChunkLoad)
            {
                const std::vector<float> now = Parameters();
                for (VstInt32 i = 0; i < 64; ++i)
                    EXPECT_EQ(now[i], m_loaded[i]) << "parameter " << i << " was written after the chunk loaded";
            }
            if (way == EndWay::kEditorClosed)
            {
                ASSERT_TRUE(m_window->Open()) << m_window->Error();
            }
            Settle();
        }
    }
}

// A knob that Tempo Sync hands to a second parameter ends the gesture of the parameter its drag
// began on, whether the switch turned meanwhile (host automation, as a program or effect change
// would turn it too) or not, and however the drag ends.
TEST_F(HostGesture, ATempoSyncKnobEndsTheParameterItsDragBeganOnHoweverTheDragEnds)
{
    for (const auto& [c, sync] : nuvq_test::kTempoSyncControls)
    {
        for (const bool flip : {true, false})
        {
            for (const auto& [way, wayName] : kEndWays)
            {
                SCOPED_TRACE(std::string(c.name) + (flip ? " / Tempo Sync flipped / " : " / ") + wayName);
                std::vector<VstTestHost::CallbackRecord> calls;
                ASSERT_NO_FATAL_FAILURE(DragAndEnd(c, way, flip ? sync : -1, calls));
                ExpectEveryBeginEnded(calls);
                if (way == EndWay::kEditorClosed)
                {
                    ASSERT_TRUE(m_window->Open()) << m_window->Error();
                }
                Settle();
            }
        }
    }
}

// The same for a key held on such a knob: the switch turning between its key-down and key-up
// leaves the gesture on the parameter the key began.
TEST_F(HostGesture, ATempoSyncKnobsKeyEndsTheParameterItBeganOn)
{
    UseFocusOnClick();
    for (const auto& [c, sync] : nuvq_test::kTempoSyncControls)
    {
        SCOPED_TRACE(c.name);
        ShowEffect(c.effectType);
        const ControlRow& r = *c.row;
        for (const WPARAM key : {VK_DOWN, VK_UP})
        {
            const HWND keys = FocusByClick(r);
            ASSERT_NE(keys, nullptr);
            m_host.ClearRecords();
            PressAndRepeat(keys, key, 1);
            FlipTempoSync(sync);
            PostMessageA(keys, WM_KEYDOWN, key, 1 | (1 << 30));
            PostMessageA(keys, WM_KEYUP, key, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
            Settle();
            const std::vector<VstTestHost::CallbackRecord> calls = m_host.Sequence();
            EXPECT_GE(CountOf(calls, audioMasterBeginEdit), 1) << "the key moved the knob";
            ExpectEveryBeginEnded(calls);
        }
    }
}

// The host turning Tempo Sync over mid-drag ends the drag's gesture there: the rest of the drag,
// however it ends, automates nothing outside an open gesture on its own parameter.
TEST_F(HostGesture, ATempoSyncFlipMidDragAutomatesNothingOutsideAGestureOnItsOwnParameter)
{
    for (const auto& [c, sync] : nuvq_test::kTempoSyncControls)
        for (const auto& [way, wayName] : kEndWays)
        {
            SCOPED_TRACE(std::string(c.name) + " / Tempo Sync flipped / " + wayName);
            std::vector<VstTestHost::CallbackRecord> calls;
            ASSERT_NO_FATAL_FAILURE(DragAndEnd(c, way, sync, calls));
            EXPECT_TRUE(nuvq_test::GesturesBalanced(calls, nuvq_test::Automation::kOnlyInItsGesture))
                << calls.size() << " calls";
            if (way == EndWay::kEditorClosed)
            {
                ASSERT_TRUE(m_window->Open()) << m_window->Error();
            }
            Settle();
        }
}

// A key held on the Dry/Wet knob while the host loads a program chunk or picks a program, or a
// MIDI program change arrives: the held key's repeats after it write nothing over what was loaded.
TEST_F(HostGesture, AKeyHeldAcrossALoadKeepsTheLoadedValue)
{
    UseFocusOnClick();
    const ControlRow& dryWet = nuvq_test::RowIn(nuvq::skins::kCommonRows, "cknb", 0);
    enum class Load
    {
        kChunk,
        kProgram,
        kMidiProgram,
    };
    const struct
    {
        Load load;
        const char* name;
    } loads[] = {{Load::kChunk, "program chunk"}, {Load::kProgram, "program change"},
        {Load::kMidiProgram, "MIDI program change"}};
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.name);
        m_host.Dispatch(effSetProgram, 0, 0);
        ShowEffect(kControls[0].effectType);
        m_host.SetParameter(kParamDryWet, 0.2f);
        const std::vector<uint8_t> chunk = m_host.GetChunk(true);
        m_host.SetParameter(kParamDryWet, 0.51f);
        Settle();
        const HWND keys = FocusByClick(dryWet);
        ASSERT_NE(keys, nullptr);
        m_host.ClearRecords();
        PressAndRepeat(keys, VK_UP, 1);
        switch (load.load)
        {
        case Load::kChunk:
            m_host.SetChunk(chunk, true);
            break;
        case Load::kProgram:
            m_host.Dispatch(effSetProgram, 0, 5);
            break;
        case Load::kMidiProgram:
            m_host.SendProgramChange(5);
            ProcessBlock();
            break;
        }
        const float loaded = m_host.GetParameter(kParamDryWet);
        for (int i = 0; i < 3; ++i)
            PostMessageA(keys, WM_KEYDOWN, VK_UP, 1 | (1 << 30));
        PostMessageA(keys, WM_KEYUP, VK_UP, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
        Settle();
        EXPECT_EQ(m_host.GetParameter(kParamDryWet), loaded);
        const std::vector<VstTestHost::CallbackRecord> calls = m_host.Sequence();
        EXPECT_TRUE(nuvq_test::GesturesBalanced(calls, nuvq_test::Automation::kOnlyInItsGesture));
    }
}

TEST_F(HostGesture, AThousandRandomGesturesInterleavedWithHostEventsLeaveNoneOpen)
{
    const ControlCase common[] = {kControls[0], kControls[2], kControls[3]};
    std::mt19937 random(20261215);
    m_host.ClearRecords();
    std::vector<VstTestHost::CallbackRecord> all;
    int started = 0;
    for (int gesture = 0; gesture < 1000; ++gesture)
    {
        const ControlCase& c = common[random() % 3];
        const EndWay way = kEndWays[random() % std::size(kEndWays)].way;
        m_chunk = m_host.GetChunk(true);
        POINT at{};
        if (!m_window->IsOpen())
        {
            ASSERT_TRUE(m_window->Open()) << m_window->Error();
        }
        if (StartDrag(c, at))
            ++started;
        const std::vector<VstTestHost::CallbackRecord> first = m_host.Sequence();
        m_host.ClearRecords();
        Move(c, at, static_cast<int>(random() % 4));
        const int type = static_cast<int>(random() % kNumEffectTypes);
        // The ending event, or none: the drag goes on to a plain release.
        End(random() % 4 != 0 ? way : EndWay::kRelease, c, at, type, 20);
        all.insert(all.end(), first.begin(), first.end());
        const std::vector<VstTestHost::CallbackRecord> rest = m_host.Sequence();
        all.insert(all.end(), rest.begin(), rest.end());
        m_host.ClearRecords();
    }
    if (!m_window->IsOpen())
    {
        ASSERT_TRUE(m_window->Open()) << m_window->Error();
    }
    Settle();
    const std::vector<VstTestHost::CallbackRecord> last = m_host.Sequence();
    all.insert(all.end(), last.begin(), last.end());
    EXPECT_GT(started, 500) << "most presses start a drag";
    EXPECT_TRUE(nuvq_test::GesturesBalanced(all, true));
    EXPECT_EQ(CountOf(all, audioMasterBeginEdit), CountOf(all, audioMasterEndEdit));
}

// What the host heard of one parameter, a run of automation as one 'A': "BAE" is one gesture.
std::string GestureString(const std::vector<VstTestHost::CallbackRecord>& calls, VstInt32 param)
{
    std::string s;
    for (const auto& c : calls)
    {
        if (c.index != param)
            continue;
        const char what = c.opcode == audioMasterAutomate ? 'A'
            : c.opcode == audioMasterBeginEdit            ? 'B'
            : c.opcode == audioMasterEndEdit              ? 'E'
                                                          : '?';
        if (what != '?' && (s.empty() || s.back() != 'A' || what != 'A'))
            s += what;
    }
    return s;
}

// Keys change a focused control as a musician holds them: a key-down, its repeats and its
// key-up are one gesture, however many steps it made; the focus going elsewhere ends a key still
// held. Hosts in touch mode record the ramp between the two.
TEST_F(HostGesture, KeyboardChangesAreOneGesturePerKeyDownToKeyUpOrFocusLoss)
{
    // Focus on click, from the bank's global settings.
    std::vector<uint8_t> bank = m_host.GetChunk(false);
    ASSERT_EQ(bank.size(), sizeof(BankChunk));
    bank[offsetof(BankChunk, global) + offsetof(GlobalParamBlock, focusOnClick)] = 1;
    m_host.SetChunk(bank, false);
    for (const auto& c : nuvq_test::kGestureKeyCases)
    {
        SCOPED_TRACE(c.control.name);
        ShowEffect(c.control.effectType);
        const ControlRow& r = *c.control.row;
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        for (const bool release : {true, false})
        {
            SCOPED_TRACE(release ? "key-up" : "focus loss");
            std::string heard;
            for (WPARAM key : c.keys)
            {
                // A click gives the control the keyboard focus (its own gesture is not counted).
                m_window->Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                m_window->Post(WM_LBUTTONUP, x, y);
                Settle();
                const HWND keys = GetFocus();
                ASSERT_NE(keys, nullptr);
                ASSERT_TRUE(IsChild(m_window->EditorWindow(), keys)) << "the control holds the focus";
                m_host.ClearRecords();
                PressAndRepeat(keys, key, 3);
                if (release)
                    PostMessageA(keys, WM_KEYUP, key, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
                else
                    SetFocus(GetAncestor(m_window->EditorWindow(), GA_ROOT));
                Settle();
                const std::string one = GestureString(m_host.Sequence(), r.param);
                EXPECT_TRUE(one.empty() || one == "BAE") << "one key: " << one;
                heard += one;
            }
            EXPECT_FALSE(heard.empty()) << "a key moved the control";
        }
    }
}

}  // namespace
