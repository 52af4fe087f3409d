// The editor's threads against a plug-in under load: the audio thread processes, switches
// effects and receives MIDI program changes while the UI thread gets mouse input and the idle
// thread ticks. A watchdog ends the process if anything deadlocks.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/CR4417FxVst.h"
#include "editor/CR4417FxVstEditor.h"
#include "tests/core/UnitPlugin.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "dsp/EffectParams.h"
#include "tests/support/EffectTypeValue.h"

namespace
{

// Guards g_hostCallers, which the host callback may fill from the audio, UI and idle threads at
// once.
std::mutex g_callersGuard;
std::set<DWORD> g_hostCallers;

// Notes which thread called the host. It answers audioMasterVersion with 2400 and every other
// opcode with 0.
VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    {
        std::lock_guard<std::mutex> guard(g_callersGuard);
        g_hostCallers.insert(GetCurrentThreadId());
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The UI of the plug-in as the editor will run it: the idle pass takes what the core's
// notifications raised.
class PluginUiEditor : public TickingEditor
{
public:
    explicit PluginUiEditor(CR4417FxVstEditor* notified) : m_notified(notified) {}
    // Takes the changes that the core's notifications raised and ORs their kinds into the total,
    // then counts the tick as TickingEditor does.
    void OnIdle() override
    {
        const CR4417FxVstEditor::CChanges changes = m_notified->TakeChanges();
        m_seenKinds.fetch_or(changes.kinds);
        TickingEditor::OnIdle();
    }
    uint32_t SeenKinds() const { return m_seenKinds.load(); }

private:
    CR4417FxVstEditor* m_notified;
    // Atomic because the idle thread writes it while the test thread reads it.
    std::atomic<uint32_t> m_seenKinds{0};
};

TEST(EditorStress, AudioUiAndIdleThreadsRunTogetherWithoutDeadlockOrHostCallsFromTheIdleThread)
{
    // Sixty seconds against a ten-second loop, so only a hang sets it off.
    const DeadlockWatchdog watchdog("EditorStress", 60000);

    CR4417FxVst plugin(RecordingHost);
    plugin.setSampleRate(48000.0f);
    plugin.resume();
    auto* notified = static_cast<CR4417FxVstEditor*>(plugin.getEditor());
    ASSERT_NE(notified, nullptr);
    HWND host = MakeHostWindow();
    PluginUiEditor editor(notified);
    ASSERT_TRUE(editor.open(host));
    editor.idle();

    nuvq_test::AudioLoop audio(plugin, 0.1f,
        [&plugin](int n)
        {
            // Every 16th block steps the effect type through all kinds; every 24th block sends
            // program change n / 24.
            if (n % 16 == 0)
                plugin.setParameter(kParamFxType, nuvq_test::TypeValue((n / 16) % kNumEffectTypes));
            if (n % 24 == 0)
                nuvq_test::SendProgramChange(plugin, n / 24);
        });

    const ULONGLONG end = GetTickCount64() + 10000;
    int moves = 0;
    while (GetTickCount64() < end)
    {
        // The pointer sweeps x from 0 to kWidth-1 and starts over.
        const int x = moves % TickingEditor::kWidth;
        SendMessageA(editor.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 40));
        // Every 50th move adds a click and invalidates the window, so painting joins the load.
        if (moves % 50 == 0)
        {
            SendMessageA(editor.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 40));
            SendMessageA(editor.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 40));
            InvalidateRect(editor.GetHandle(), nullptr, FALSE);
        }
        editor.idle();
        PumpMessages();
        ++moves;
    }
    audio.Stop();
    // A tick after the audio has stopped shows the idle thread is still alive before its id is
    // read.
    ASSERT_TRUE(editor.WaitTicks(1));
    const DWORD idleThread = editor.GetIdleThreadId();
    const int ticks = editor.Ticks();
    editor.close();
    DestroyWindow(host);

    EXPECT_GT(audio.Blocks(), 100);
    EXPECT_GT(ticks, 100) << "the idle thread kept ticking";
    EXPECT_NE(editor.SeenKinds() & CR4417FxVstEditor::kChangedEffect, 0u) << "effect changes reached the idle pass";
    std::lock_guard<std::mutex> guard(g_callersGuard);
    // Read under the same guard the callback writes under.
    EXPECT_EQ(g_hostCallers.count(idleThread), 0u) << "the idle thread called the host";
}

}  // namespace
